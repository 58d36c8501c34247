# Configures the project against platforms that cannot be the broker's, one
# row each, and expects each configure to fail with its one-line refusal; a
# platform that may be the broker's must not be refused, and the build
# compiles with its include directory as the check took it.
# Usage: cmake -DSOURCE_DIR=DIR -DWORK=DIR -DGENERATOR=NAME -P CheckPlatformRefusals.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})

# Each row, its fields separated by '^': a name, the include directory, the
# libraries ('|' between them), what the refusal says ("" for a platform
# that must pass the check; a platform's refusal also points to the
# deploying document), and other settings ('|' between them). Each row's
# build tree holds a platform (its path has a space): @platform@ has the
# three headers and libraries, @partial@ two of the headers. A relative path
# is given with its type, which CMake keeps as it is; it is taken from the
# build tree (@sources@ is the source tree from there), and each configure
# runs in another directory.
set(libraries "@platform@/lib/KelString.lib|@platform@/lib/KelSupport.lib|@platform@/lib/KelDeploy.lib")
set(rows
  "our declarations^${SOURCE_DIR}/src/platform^${libraries}^WEBADMIN_PLATFORM_INCLUDE_DIR is .*/src/platform, inside this source tree^"
  "another directory of the tree^${SOURCE_DIR}/build/../docs^${libraries}^WEBADMIN_PLATFORM_INCLUDE_DIR is .*/docs, inside this source tree^"
  "a header missing^@partial@/include^${libraries}^WEBADMIN_PLATFORM_INCLUDE_DIR \\(.*/partial platform/include\\) has no KelDeploy.h^"
  "no directory^@platform@/nowhere^${libraries}^WEBADMIN_PLATFORM_INCLUDE_DIR \\(.*/nowhere\\) has no KelWstring.h^"
  "no libraries^@platform@/include^^WEBADMIN_PLATFORM_LIBRARIES is empty^"
  "a library missing^@platform@/include^@platform@/lib/KelString.lib|@platform@/lib/KelGone.lib^WEBADMIN_PLATFORM_LIBRARIES names .*/KelGone.lib, which is not a file^"
  "a directory for a library^@platform@/include^@platform@/lib^WEBADMIN_PLATFORM_LIBRARIES names .*/lib, which is not a file^"
  "our declarations by a relative path^@sources@/src/platform^${libraries}^WEBADMIN_PLATFORM_INCLUDE_DIR is .*/src/platform, inside this source tree^"
  "relative paths from the build tree^a platform/include^a platform/lib/KelString.lib|a platform/lib/KelSupport.lib|a platform/lib/KelDeploy.lib^^"
  "a rehearsal by another compiler than clang-cl^@platform@/include^${libraries}^WEBADMIN_RELEASE_REHEARSAL rehearses the release with clang-cl^-DWEBADMIN_RELEASE=ON|-DWEBADMIN_RELEASE_REHEARSAL=ON"
  "a platform that may be the broker's^@platform@/include^${libraries}^^")

set(failures "")
set(index 0)
foreach(row IN LISTS rows)
  math(EXPR index "${index} + 1")
  set(build ${WORK}/build-${index})
  foreach(header IN ITEMS KelWstring.h KelSupport.h KelDeploy.h)
    file(WRITE "${build}/a platform/include/${header}" "")
  endforeach()
  foreach(library IN ITEMS KelString KelSupport KelDeploy)
    file(WRITE "${build}/a platform/lib/${library}.lib" "")
  endforeach()
  file(WRITE "${build}/partial platform/include/KelWstring.h" "")
  file(WRITE "${build}/partial platform/include/KelSupport.h" "")

  string(REPLACE "@platform@" "${build}/a platform" row "${row}")
  string(REPLACE "@partial@" "${build}/partial platform" row "${row}")
  cmake_path(RELATIVE_PATH SOURCE_DIR BASE_DIRECTORY "${build}" OUTPUT_VARIABLE sources)
  string(REPLACE "@sources@" "${sources}" row "${row}")
  string(REPLACE "^" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 include_dir)
  list(GET fields 2 platform_libraries)
  list(GET fields 3 refusal)
  list(GET fields 4 settings)
  string(REPLACE "|" ";" platform_libraries "${platform_libraries}")
  string(REPLACE "|" ";" settings "${settings}")
  if(refusal MATCHES "^WEBADMIN_PLATFORM_")
    string(APPEND refusal ".*docs/deploying-windows.md")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                          "-DWEBADMIN_PLATFORM_INCLUDE_DIR:PATH=${include_dir}"
                          "-DWEBADMIN_PLATFORM_LIBRARIES=${platform_libraries}" ${settings}
                          -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps a message's lines: compare the words.
  string(REGEX REPLACE "[ \n\t]+" " " said "${output}")
  if(refusal STREQUAL "")
    # Taken: the bridge compiles with the include directory as checked.
    cmake_path(ABSOLUTE_PATH include_dir BASE_DIRECTORY "${build}" NORMALIZE OUTPUT_VARIABLE checked)
    set(commands "")
    if(EXISTS "${build}/compile_commands.json")
      file(READ "${build}/compile_commands.json" commands)
    endif()
    string(FIND "${commands}" "${checked}" at)
    if(NOT result EQUAL 0)
      string(APPEND failures "${name}: not configured:\n${output}\n")
    elseif(at EQUAL -1)
      string(APPEND failures "${name}: configured, but the build does not compile with ${checked}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${name}: configured, not refused\n")
  elseif(NOT said MATCHES "${refusal}")
    string(APPEND failures "${name}: not refused as \"${refusal}\":\n${output}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH rows count)
message(STATUS "${count} platforms: each refused as it should be, or taken")
