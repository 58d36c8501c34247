# A build against the broker's real platform refuses, at configure time and
# in one line that names the setting and the fix, what cannot be that
# platform: our own declarations or any other directory of this source tree, a
# directory without the platform's three headers, and libraries that are
# missing or not given (which would fail only at link time, or not at all).
# A relative path is taken from the build tree, and the build uses the paths
# as checked.
function(webadmin_refuse setting problem)
  message(FATAL_ERROR "${setting} ${problem} (docs/deploying-windows.md, step 2)")
endfunction()

function(webadmin_check_real_platform)
  set(include_dir "${WEBADMIN_PLATFORM_INCLUDE_DIR}")
  cmake_path(ABSOLUTE_PATH include_dir BASE_DIRECTORY "${PROJECT_BINARY_DIR}" NORMALIZE)
  # The build tree may lie inside the source tree; what a build wrote there is not the source's.
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${include_dir}" NORMALIZE inside)
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${include_dir}" NORMALIZE in_build)
  if(inside AND NOT in_build)
    webadmin_refuse(WEBADMIN_PLATFORM_INCLUDE_DIR
                    "is ${include_dir}, inside this source tree: give the directory of the broker's own platform headers")
  endif()
  foreach(header IN ITEMS KelWstring.h KelSupport.h KelDeploy.h)
    if(NOT EXISTS "${include_dir}/${header}")
      webadmin_refuse(WEBADMIN_PLATFORM_INCLUDE_DIR
                      "(${include_dir}) has no ${header}: give the directory that holds the broker's KelWstring.h, KelSupport.h and KelDeploy.h")
    endif()
  endforeach()

  if(WEBADMIN_PLATFORM_LIBRARIES STREQUAL "")
    webadmin_refuse(WEBADMIN_PLATFORM_LIBRARIES
                    "is empty: give the paths of the platform's string, support and deployment libraries, separated by ';'")
  endif()
  set(libraries "")
  foreach(library IN LISTS WEBADMIN_PLATFORM_LIBRARIES)
    set(file "${library}")
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${PROJECT_BINARY_DIR}" NORMALIZE)
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
      webadmin_refuse(WEBADMIN_PLATFORM_LIBRARIES
                      "names ${library}, which is not a file: give the path of each of the platform's libraries")
    endif()
    list(APPEND libraries "${file}")
  endforeach()
  set(WEBADMIN_PLATFORM_INCLUDE_DIR "${include_dir}" PARENT_SCOPE)
  set(WEBADMIN_PLATFORM_LIBRARIES "${libraries}" PARENT_SCOPE)
endfunction()
