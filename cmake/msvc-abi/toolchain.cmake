# Cross-build for x86_64-pc-windows-msvc on Linux, under the MSVC C++ ABI:
# clang-cl and lld-link, Microsoft's STL headers, Wine's CRT and Windows
# headers completed by the headers beside this file, and import libraries of
# Wine's builtin runtime DLLs (the universal CRT through its api-ms-win-crt-*
# sets, as a /MD build imports it) with the start-up library of startup/.
# tests/msvc-abi/run makes the runtime directory (those libraries, a copy of
# include/) and configures with this file; a build by hand passes the same
# cache variables:
#   WEBADMIN_MSVC_STL          Microsoft's STL: its stl/ directory (inc/, src/)
#   WEBADMIN_MSVC_ABI_RUNTIME  the runtime directory that tests/msvc-abi/run made
#   WEBADMIN_WINE_INCLUDE      Wine's include/wine (msvcrt/, windows/)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
foreach(setting WEBADMIN_MSVC_STL WEBADMIN_MSVC_ABI_RUNTIME WEBADMIN_WINE_INCLUDE)
  if("${${setting}}" STREQUAL "")
    message(FATAL_ERROR "${setting} is not set: tests/msvc-abi/run sets it (cmake/msvc-abi/toolchain.cmake says what it is)")
  endif()
endforeach()
# Trial builds read this file again and need the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WEBADMIN_MSVC_STL WEBADMIN_MSVC_ABI_RUNTIME
     WEBADMIN_WINE_INCLUDE)
# And so do the builds that tests configure with this file (a consumer of the package).
set(WEBADMIN_TOOLCHAIN_SETTINGS -DWEBADMIN_MSVC_STL=${WEBADMIN_MSVC_STL}
    -DWEBADMIN_MSVC_ABI_RUNTIME=${WEBADMIN_MSVC_ABI_RUNTIME} -DWEBADMIN_WINE_INCLUDE=${WEBADMIN_WINE_INCLUDE})

find_program(WEBADMIN_CLANG_CL NAMES clang-cl-16 clang-cl-14 clang-cl REQUIRED)
find_program(WEBADMIN_LLD_LINK NAMES lld-link-16 lld-link-14 lld-link REQUIRED)
find_program(WEBADMIN_LLVM_LIB NAMES llvm-lib-16 llvm-lib-14 llvm-lib REQUIRED)
find_program(WEBADMIN_LLVM_RC NAMES llvm-rc-16 llvm-rc-14 llvm-rc REQUIRED)
set(CMAKE_C_COMPILER ${WEBADMIN_CLANG_CL})
set(CMAKE_CXX_COMPILER ${WEBADMIN_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_LINKER ${WEBADMIN_LLD_LINK})
set(CMAKE_AR ${WEBADMIN_LLVM_LIB})
set(CMAKE_RC_COMPILER ${WEBADMIN_LLVM_RC})
# lld-link embeds no manifest, and there is no manifest tool.
set(CMAKE_MT "")

# The runtime's headers: the STL, then ours, then Wine's. _MSC_VER is that of
# the toolset whose STL this is (19.33). The flags are command-line text: each
# path is quoted, for a directory whose name has a space.
set(runtime_includes
    "-imsvc \"${WEBADMIN_MSVC_STL}/inc\" -imsvc \"${WEBADMIN_MSVC_ABI_RUNTIME}/include\""
    "-imsvc \"${WEBADMIN_WINE_INCLUDE}/msvcrt\" -imsvc \"${WEBADMIN_WINE_INCLUDE}/windows\""
    "-DWINE_UNICODE_NATIVE -fms-compatibility-version=19.33")
string(JOIN " " runtime_includes ${runtime_includes})
set(CMAKE_C_FLAGS_INIT "${runtime_includes}")
set(CMAKE_CXX_FLAGS_INIT "${runtime_includes}")
set(CMAKE_RC_FLAGS_INIT "-I \"${WEBADMIN_WINE_INCLUDE}/windows\"")
unset(runtime_includes)

# No default libraries: the start-up library first (the entry points and the
# allocation functions), then the Visual C++ runtime before the universal
# CRT, as a /MD build takes them.
set(runtime_link "/nodefaultlib \"/libpath:${WEBADMIN_MSVC_ABI_RUNTIME}\" /manifest:no")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${runtime_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${runtime_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${runtime_link}")
unset(runtime_link)
set(runtime_libraries "msvcstartup.lib vcruntime140.lib ucrt.lib msvcp140.lib kernel32.lib advapi32.lib user32.lib")
set(CMAKE_C_STANDARD_LIBRARIES "${runtime_libraries}" CACHE STRING "The libraries every C module links")
set(CMAKE_CXX_STANDARD_LIBRARIES "${runtime_libraries}" CACHE STRING "The libraries every C++ module links")
unset(runtime_libraries)

# The start-up library has the runtime's Control Flow Guard symbols.
set(WEBADMIN_CONTROL_FLOW_GUARD ON CACHE BOOL "MSVC-style builds: compile and link with /guard:cf")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# FindThreads takes Windows threads, as on a Windows host: a trial static
# library would otherwise "find" POSIX threads.
foreach(check CMAKE_HAVE_LIBC_PTHREAD CMAKE_HAVE_PTHREADS_CREATE CMAKE_HAVE_PTHREAD_CREATE)
  set(${check} "" CACHE INTERNAL "Windows threads only")
endforeach()

# Tests under Wine, as the MinGW-w64 leg runs them, in a prefix of the build tree.
set(WEBADMIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(WEBADMIN_WINE_ENV
    /usr/bin/env -u DISPLAY -u WAYLAND_DISPLAY
    WINEPREFIX=${WEBADMIN_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WEBADMIN_WINE_ENV} wine)
