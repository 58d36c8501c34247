# One sanitizer for the whole build (bridge, stand-ins and tests), chosen by
# the sanitizer presets:
#   address  AddressSanitizer with UndefinedBehaviorSanitizer; every report is fatal
#   thread   ThreadSanitizer
set(WEBADMIN_SANITIZER "" CACHE STRING "Sanitizer for the whole build: address, thread or empty")
set_property(CACHE WEBADMIN_SANITIZER PROPERTY STRINGS "" address thread)

if(MSVC AND NOT WEBADMIN_SANITIZER STREQUAL "")
  message(FATAL_ERROR "WEBADMIN_SANITIZER takes GNU-style options; ${CMAKE_CXX_COMPILER} reads MSVC's")
elseif(WEBADMIN_SANITIZER STREQUAL "address")
  set(WEBADMIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(WEBADMIN_SANITIZER STREQUAL "thread")
  set(WEBADMIN_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT WEBADMIN_SANITIZER STREQUAL "")
  message(FATAL_ERROR "WEBADMIN_SANITIZER must be address, thread or empty, not ${WEBADMIN_SANITIZER}")
endif()

# The libFuzzer target (tests/fuzz): clang builds everything with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage. The
# runtime is the shared one, so that the bridge and the stand-ins, shared
# libraries linked with --no-undefined, find the sanitizers' symbols in it.
option(WEBADMIN_FUZZ "Build the libFuzzer target of the native methods (clang only)" OFF)
if(WEBADMIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR MSVC OR NOT WEBADMIN_SANITIZER STREQUAL "")
    message(FATAL_ERROR "WEBADMIN_FUZZ needs clang with its GNU-style driver and no WEBADMIN_SANITIZER")
  endif()
  set(WEBADMIN_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
    OUTPUT_VARIABLE fuzz_runtime OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  cmake_path(GET fuzz_runtime PARENT_PATH WEBADMIN_FUZZ_RUNTIME_DIR)
endif()

# What a test that starts a JVM adds to its ENVIRONMENT_MODIFICATION. A JVM is
# not built with the sanitizer, so its runtime must be preloaded for the
# sanitized libraries to load, and the C++ runtime with it: the java launcher
# loads that only later, too late for the sanitizer to intercept a throw.
# LeakSanitizer is off there: it fails at JVM exit. HotSpot takes SIGSEGV for
# its own checks and SIGBUS for a mapped file cut short, and reports a crash
# by either, so the sanitizer leaves both signals alone.
set(WEBADMIN_JVM_SANITIZER_ENVIRONMENT)
if(WEBADMIN_SANITIZER STREQUAL "address")
  foreach(library asan stdc++)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${library}.so
                    OUTPUT_VARIABLE ${library}_runtime OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set(WEBADMIN_JVM_SANITIZER_ENVIRONMENT
      "LD_PRELOAD=set:${asan_runtime}:${stdc++_runtime}"
      "ASAN_OPTIONS=set:detect_leaks=0:handle_segv=0:handle_sigbus=0")
endif()

# Coverage (preset coverage, GCC): every counter updated atomically, since the
# tests call from many threads at once; tests/coverage writes the report.
option(WEBADMIN_COVERAGE "Build with gcc's coverage counters for a coverage report" OFF)
if(WEBADMIN_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT WEBADMIN_SANITIZER STREQUAL "" OR WEBADMIN_FUZZ)
    message(FATAL_ERROR "WEBADMIN_COVERAGE needs gcc, and no sanitizer or fuzzing")
  endif()
endif()

# A build whose code is instrumented is tested for what it instruments: it is
# not hardened, and runs neither memcheck nor instruction counts, nor the
# checks of the release and of other builds.
if(NOT WEBADMIN_SANITIZER STREQUAL "" OR WEBADMIN_FUZZ OR WEBADMIN_COVERAGE)
  set(WEBADMIN_INSTRUMENTED ON)
else()
  set(WEBADMIN_INSTRUMENTED OFF)
endif()
