# The options that every target of the build takes, set per target by the
# functions below. webadmin_options_for_every_target(), called once all
# targets exist (at the end of the top-level CMakeLists.txt), gives them to
# each target that compiles or links, third-party ones included, so that no
# file's place in the include order decides what a target gets. Each
# function's options go before the target's own.

# Warnings, in each driver's own words: MSVC and clang-cl read their own
# options (-Wall there is every warning there is), and the resource compiler
# of the DLL's version takes neither.
function(webadmin_warnings target)
  if(MSVC)
    target_compile_options(${target} BEFORE PRIVATE
                           "$<$<COMPILE_LANGUAGE:CXX>:/W4;/permissive-;/EHsc;/utf-8;/Zc:__cplusplus>")
  else()
    target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra>")
  endif()
endfunction()

# The sanitizer, fuzzing or coverage of an instrumented build (cmake/Sanitizers.cmake).
function(webadmin_instrumentation target)
  if(NOT WEBADMIN_SANITIZER STREQUAL "")
    target_compile_options(${target} BEFORE PRIVATE ${WEBADMIN_SANITIZER_FLAGS}
                                                    -fno-omit-frame-pointer)
    target_link_options(${target} BEFORE PRIVATE ${WEBADMIN_SANITIZER_FLAGS})
  elseif(WEBADMIN_FUZZ)
    target_compile_options(${target} BEFORE PRIVATE ${WEBADMIN_FUZZ_FLAGS}
                                                    -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
    target_link_options(${target} BEFORE PRIVATE ${WEBADMIN_FUZZ_FLAGS} -shared-libasan
                                                 -Wl,-rpath,${WEBADMIN_FUZZ_RUNTIME_DIR})
  elseif(WEBADMIN_COVERAGE)
    target_compile_options(${target} BEFORE PRIVATE --coverage -fprofile-update=atomic)
    target_link_options(${target} BEFORE PRIVATE --coverage)
  endif()
endfunction()

# Control Flow Guard and the guard of exception continuations, in the forms
# each toolset keeps both in: cl and link take two /guard: options, while
# lld-link keeps only the last /guard: option it is given (it takes the list
# /guard:cf,ehcont), and so does clang-cl before 16, whose compile takes the
# continuation guard as the front end's -ehcontguard.
function(webadmin_guard_options compile_out link_out)
  set(compile /guard:cf)
  set(link /guard:cf)
  if(WEBADMIN_EH_CONTINUATION_GUARD)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
      list(APPEND compile -Xclang -ehcontguard)
    else()
      list(APPEND compile /guard:ehcont)
    endif()
    cmake_path(GET CMAKE_LINKER FILENAME linker)
    if(linker MATCHES "^lld-link")
      set(link /guard:cf,ehcont)
    else()
      list(APPEND link /guard:ehcont)
    endif()
  endif()
  set(${compile_out} "${compile}" PARENT_SCOPE)
  set(${link_out} "${link}" PARENT_SCOPE)
endfunction()

# What ships is hardened (cmake/Hardening.cmake); an instrumented build is not.
function(webadmin_hardening target)
  if(WEBADMIN_INSTRUMENTED)
    return()
  endif()
  if(MSVC)
    # /sdl: the security development checks (with /GS, strong stack
    # protection); /ZH:SHA_256: source hashes in the PDB by SHA-256, not
    # 14.29's MD5 (clang-cl takes it from 16).
    target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/sdl;/ZH:SHA_256>")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
      # Spectre variant 1 (bounds-check bypass). clang-cl takes /Qspectre
      # and ignores it: clang's own answer, speculative load hardening, is
      # another mitigation at several times the cost, and not taken.
      target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/Qspectre>")
    endif()
    if(WEBADMIN_CONTROL_FLOW_GUARD)
      webadmin_guard_options(compile_guards link_guards)
      target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${compile_guards}>")
      target_link_options(${target} BEFORE PRIVATE ${link_guards})
    endif()
    # ASLR, DEP, shadow-stack compatibility; the PDB named in the DLL by its
    # file name alone, not by the build machine's path.
    target_link_options(${target} BEFORE PRIVATE /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT /CETCOMPAT
                                                 /PDBALTPATH:%_PDB%)
  elseif(WIN32)
    target_link_options(${target} BEFORE PRIVATE -Wl,--dynamicbase -Wl,--high-entropy-va
                                                 -Wl,--nxcompat)
  elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    # _FORTIFY_SOURCE needs an optimising build; a Debug build would only warn.
    target_compile_options(${target} BEFORE PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection=full>"
      "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(${target} BEFORE PRIVATE -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  endif()
endfunction()

# No path of the build machine in what ships: __FILE__ names a source by its
# path in the checkout (the trace records and exception details carry it).
function(webadmin_source_paths target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    file(TO_NATIVE_PATH "${PROJECT_SOURCE_DIR}/" checkout)
    target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/d1trimfile:${checkout}>")
  elseif(MSVC)
    target_compile_options(${target} BEFORE PRIVATE
                           "$<$<COMPILE_LANGUAGE:C,CXX>:/clang:-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=>")
  endif()
endfunction()

function(webadmin_target_options target)
  webadmin_warnings(${target})
  webadmin_instrumentation(${target})
  webadmin_hardening(${target})
  webadmin_source_paths(${target})
endfunction()

# Every target that compiles or links, in this directory and those below it.
function(webadmin_options_for_every_target)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        webadmin_target_options(${target})
      endif()
    endforeach()
    get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${below})
  endwhile()
endfunction()
