# Whether this build may be deployed. Only a build against the broker's real
# platform may be, and on Windows only one by Microsoft's compiler: the bridge
# and the platform DLLs share C++ objects and exceptions, so they must share
# its ABI and runtime. Every other build is a test build and says so where a
# person looks: the archive's name, the first lines of its README, the DLL's
# version resource (SpecialBuild) and webadmin-probe doctor.
#
# Sets:
#   WEBADMIN_TEST_BUILD         ON for a test build
#   WEBADMIN_TEST_BUILD_TAG     what the archive name carries, e.g. mingw-test
#   WEBADMIN_TEST_BUILD_MARK    one line: "Test build, not for deployment: ..."
#   WEBADMIN_TEST_BUILD_REASONS why, in sentences, for the archive's README
set(WEBADMIN_TEST_BUILD OFF)
set(WEBADMIN_TEST_BUILD_TAG "")
set(WEBADMIN_TEST_BUILD_MARK "")
set(WEBADMIN_TEST_BUILD_REASONS "")

set(compiler "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
if(MINGW)
  set(compiler "${compiler} (MinGW-w64)")
  set(compiler_tag mingw)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  set(compiler "clang-cl ${CMAKE_CXX_COMPILER_VERSION}")
  set(compiler_tag clang-cl)
else()
  string(TOLOWER "${CMAKE_CXX_COMPILER_ID}" compiler_tag)
endif()

set(built_against "")
if(WIN32 AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(WEBADMIN_TEST_BUILD ON)
  set(WEBADMIN_TEST_BUILD_TAG ${compiler_tag}-test)
  string(APPEND WEBADMIN_TEST_BUILD_REASONS
         "It was built by ${compiler}, not by Microsoft's C++ compiler, which built the "
         "broker's platform DLLs: the two do not share the C++ ABI, runtime and heap that "
         "the library and the platform DLLs exchange objects and exceptions through.")
endif()
if(WEBADMIN_STANDINS)
  set(WEBADMIN_TEST_BUILD ON)
  if(WEBADMIN_TEST_BUILD_TAG STREQUAL "")
    set(WEBADMIN_TEST_BUILD_TAG standin-test)
  endif()
  set(built_against " against the stand-in declarations of the platform libraries")
  if(NOT WEBADMIN_TEST_BUILD_REASONS STREQUAL "")
    string(APPEND WEBADMIN_TEST_BUILD_REASONS " ")
  endif()
  string(APPEND WEBADMIN_TEST_BUILD_REASONS
         "It was built against the project's own stand-in declarations of the platform "
         "libraries (src/platform, linked with the stand-ins of standin/), not against the "
         "broker's platform headers and libraries, whose names and decoration it must import.")
endif()
# The release path rehearsed where Microsoft's compiler does not run: a
# clang-cl build under the MSVC ABI (cmake/msvc-abi) against a platform
# outside the tree takes every release step, and stays a test build by name,
# README and version resource, whatever the compiler.
option(WEBADMIN_RELEASE_REHEARSAL
       "With WEBADMIN_RELEASE: rehearse the release with clang-cl; the result is a test build" OFF)
if(WEBADMIN_RELEASE_REHEARSAL)
  set(WEBADMIN_TEST_BUILD ON)
  if(WEBADMIN_TEST_BUILD_TAG STREQUAL "")
    set(WEBADMIN_TEST_BUILD_TAG rehearsal-test)
  endif()
  if(NOT WEBADMIN_TEST_BUILD_REASONS STREQUAL "")
    string(APPEND WEBADMIN_TEST_BUILD_REASONS " ")
  endif()
  string(APPEND WEBADMIN_TEST_BUILD_REASONS
         "It was configured as a rehearsal of the release (WEBADMIN_RELEASE_REHEARSAL), not as the release.")
endif()
if(WEBADMIN_TEST_BUILD)
  set(WEBADMIN_TEST_BUILD_MARK "Test build, not for deployment: built by ${compiler}${built_against}")
endif()

# The release workflow (preset msvc-release) asks for a build that may be
# deployed, and is refused anything else at configure time; a rehearsal only
# by clang-cl against a platform of its own.
option(WEBADMIN_RELEASE "Configure only a build that may be deployed" OFF)
if(WEBADMIN_RELEASE AND WEBADMIN_RELEASE_REHEARSAL)
  if(NOT compiler_tag STREQUAL "clang-cl" OR WEBADMIN_STANDINS)
    message(FATAL_ERROR
            "WEBADMIN_RELEASE_REHEARSAL rehearses the release with clang-cl against a platform "
            "outside the tree (tests/msvc-abi/run); this build is by ${compiler}${built_against}.")
  endif()
  message(STATUS "A rehearsal of the release: ${WEBADMIN_TEST_BUILD_MARK}")
elseif(WEBADMIN_RELEASE AND WEBADMIN_TEST_BUILD)
  message(FATAL_ERROR
          "WEBADMIN_RELEASE is on, but this would be a test build. ${WEBADMIN_TEST_BUILD_REASONS} "
          "Build with Microsoft's compiler (cl, x64) and give WEBADMIN_PLATFORM_INCLUDE_DIR and "
          "WEBADMIN_PLATFORM_LIBRARIES (docs/deploying-windows.md).")
endif()
unset(compiler)
unset(compiler_tag)
unset(built_against)
