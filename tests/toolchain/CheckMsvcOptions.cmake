# Asserts on builds configured with an MSVC-style driver that every compile
# line of the project (bridge, KelShared, stand-ins, tests) carries the
# project's MSVC options, Control Flow Guard included, and the consumer's its
# own; that no line carries a GNU-only option (the version resource's line
# neither); that no stand-in directory is on the bridge's compile lines; that
# the library is linked with the hardening options; and that no GNU link
# option reaches the build.
# Usage: cmake -DBUILD_DIR=DIR -DCONSUMER_BUILD_DIR=DIR -DSOURCE_DIR=DIR
#              -DBRIDGE_SOURCES=<the bridge's sources, relative to SOURCE_DIR>
#              -P CheckMsvcOptions.cmake
cmake_minimum_required(VERSION 3.25)
# Both guards, in the forms the build's toolset keeps both in: clang-cl
# before 16 keeps only its last /guard: option, and takes the continuation
# guard as the front end's -ehcontguard; lld-link keeps only its last one.
file(GLOB compiler_files ${BUILD_DIR}/CMakeFiles/*/CMakeCXXCompiler.cmake)
list(GET compiler_files 0 compiler_file)
include(${compiler_file})
load_cache(${BUILD_DIR} READ_WITH_PREFIX build_ CMAKE_LINKER)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  set(compile_guards /guard:cf -Xclang -ehcontguard)
else()
  set(compile_guards /guard:cf /guard:ehcont)
endif()
cmake_path(GET build_CMAKE_LINKER FILENAME linker)
if(linker MATCHES "^lld-link")
  set(link_guards /guard:cf,ehcont)
else()
  set(link_guards /guard:cf /guard:ehcont)
endif()
set(project_options /W4 /permissive- /EHsc /utf-8 /Zc:__cplusplus /sdl /ZH:SHA_256 ${compile_guards})
set(consumer_options /W4 /WX /EHsc /permissive-)
set(library_link_options ${link_guards} /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT /CETCOMPAT
                         /PDBALTPATH:%_PDB%)
# What GCC and Clang read and an MSVC-style driver does not (clang-cl reads
# -Wall as every warning there is; cl rejects it).
set(gnu_only "^-(W[a-z]|f[a-z]|std=|pthread$|g[0-9]?$|O[0-3s]?$|shared$|Wl,)")
set(bridge_sources ${BRIDGE_SOURCES})
set(expected_sources ${bridge_sources} standin/string/KelWstring.cpp standin/support/KelLog.cpp
                     standin/deployment/KelDeploy.cpp tests/native/FakeJni.cpp
                     tests/native/KelSharedTest.cpp tests/consumer/SharedHolders.cpp)

set(failures "")
set(seen "")
# Every compile line of the build in DIR of a file in the source tree (not
# GoogleTest's, which has options of its own) against REQUIRED.
function(check_compile_lines dir)
  set(required ${ARGN})
  file(READ "${dir}/compile_commands.json" commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${commands}" ${index} file)
    string(JSON command GET "${commands}" ${index} command)
    cmake_path(IS_PREFIX SOURCE_DIR "${file}" NORMALIZE in_source)
    if(NOT in_source)
      continue()
    endif()
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${SOURCE_DIR}")
    list(APPEND seen "${file}")
    separate_arguments(arguments UNIX_COMMAND "${command}")
    foreach(option IN LISTS required)
      if(file MATCHES "\\.rc$" AND option IN_LIST arguments)
        string(APPEND failures "${file}: C++ option ${option} for the resource compiler\n")
      elseif(NOT file MATCHES "\\.rc$" AND NOT option IN_LIST arguments)
        string(APPEND failures "${file}: no ${option}\n")
      endif()
    endforeach()
    foreach(argument IN LISTS arguments)
      if(argument MATCHES "${gnu_only}")
        string(APPEND failures "${file}: GNU option ${argument}\n")
      endif()
    endforeach()
    if(file IN_LIST bridge_sources OR file MATCHES "^src/Config/WebAdminAccess/")
      string(FIND "${command}" "${SOURCE_DIR}/standin/" standin)
      if(NOT standin EQUAL -1)
        string(APPEND failures "${file}: a stand-in directory on its compile line\n")
      endif()
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
  set(seen "${seen}" PARENT_SCOPE)
endfunction()

check_compile_lines(${BUILD_DIR} ${project_options})
check_compile_lines(${CONSUMER_BUILD_DIR} ${consumer_options})
foreach(file IN LISTS expected_sources)
  if(NOT file IN_LIST seen)
    string(APPEND failures "${file}: not compiled by the build\n")
  endif()
endforeach()

# The builds are configured with Ninja: its rules hold the link lines.
foreach(dir IN ITEMS ${BUILD_DIR} ${CONSUMER_BUILD_DIR})
  file(READ "${dir}/build.ninja" ninja)
  string(REGEX MATCHALL "-Wl,[^ ]*" gnu_link_options "${ninja}")
  foreach(option IN LISTS gnu_link_options)
    string(APPEND failures "${dir}/build.ninja: GNU link option ${option}\n")
  endforeach()
endforeach()
file(READ "${BUILD_DIR}/build.ninja" ninja)
string(REGEX MATCH "\nbuild bin/WebAdminAccess\\.dll[^\n]*\n([ ][^\n]*\n)*" library_rule "${ninja}")
string(REGEX MATCH "\n  LINK_FLAGS = [^\n]*" library_link "${library_rule}")
if(library_link STREQUAL "")
  string(APPEND failures "build.ninja: no link line of bin/WebAdminAccess.dll\n")
endif()
separate_arguments(library_link UNIX_COMMAND "${library_link}")
foreach(option IN LISTS library_link_options)
  if(NOT option IN_LIST library_link)
    string(APPEND failures "WebAdminAccess.dll: not linked with ${option}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The MSVC-style build gets options it should not:\n${failures}")
endif()
list(LENGTH seen compiled)
message(STATUS "${compiled} compile lines with MSVC options only; the library linked hardened")
