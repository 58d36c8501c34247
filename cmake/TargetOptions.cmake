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

# What ships is hardened (cmake/Hardening.cmake); an instrumented build is not.
function(webadmin_hardening target)
  if(WEBADMIN_INSTRUMENTED)
    return()
  endif()
  if(MSVC)
    if(WEBADMIN_CONTROL_FLOW_GUARD)
      target_compile_options(${target} BEFORE PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:/guard:cf>")
      target_link_options(${target} BEFORE PRIVATE /guard:cf)
    endif()
    target_link_options(${target} BEFORE PRIVATE /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT)
  elseif(WIN32)
    target_link_options(${target} BEFORE PRIVATE -Wl,--dynamicbase -Wl,--high-entropy-va
                                                 -Wl,--nxcompat)
  elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    # _FORTIFY_SOURCE needs an optimising build; a Debug build would only warn.
    target_compile_options(${target} BEFORE PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>"
      "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(${target} BEFORE PRIVATE -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  endif()
endfunction()

function(webadmin_target_options target)
  webadmin_warnings(${target})
  webadmin_instrumentation(${target})
  webadmin_hardening(${target})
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
