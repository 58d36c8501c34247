# Asserts on a build configured with an MSVC-style driver that every compile
# line of the bridge, KelShared and the stand-ins carries the MSVC options and
# no GNU-only option (the version resource's line neither), that no stand-in directory is on the bridge's compile
# lines, and that no GNU link option reaches the build.
# Usage: cmake -DBUILD_DIR=DIR -DSOURCE_DIR=DIR -P CheckMsvcOptions.cmake
cmake_minimum_required(VERSION 3.25)
set(required /W4 /permissive- /EHsc /utf-8 /Zc:__cplusplus)
# What GCC and Clang read and an MSVC-style driver does not (clang-cl reads
# -Wall as every warning there is; cl rejects it).
set(gnu_only "^-(W[a-z]|f[a-z]|std=|pthread$|g[0-9]?$|O[0-3s]?$|shared$|Wl,)")
set(bridge_sources src/Config/WebAdminAccess/KelWebAdminAccess.cpp
                   src/Config/WebAdminAccess/KelJavaBoundary.cpp src/shared/KelShared.cpp)
set(expected_sources ${bridge_sources} standin/string/KelWstring.cpp standin/support/KelLog.cpp
                     standin/deployment/KelDeploy.cpp)

set(failures "")
file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(seen "")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  string(JSON command GET "${commands}" ${index} command)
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

foreach(file IN LISTS expected_sources)
  if(NOT file IN_LIST seen)
    string(APPEND failures "${file}: not compiled by the build\n")
  endif()
endforeach()

file(READ "${BUILD_DIR}/build.ninja" ninja)
string(REGEX MATCHALL "-Wl,[^ ]*" gnu_link_options "${ninja}")
foreach(option IN LISTS gnu_link_options)
  string(APPEND failures "build.ninja: GNU link option ${option}\n")
endforeach()

if(failures)
  message(FATAL_ERROR "The MSVC-style build gets options it should not:\n${failures}")
endif()
list(LENGTH seen compiled)
message(STATUS "${compiled} compile lines with MSVC options only")
