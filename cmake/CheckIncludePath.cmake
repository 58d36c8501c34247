# Fails when a directory at or under FORBIDDEN is on the include path listed
# in the file INCLUDE_PATH (a CMake list).
# Usage: cmake -DINCLUDE_PATH=FILE -DFORBIDDEN=DIR -P CheckIncludePath.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${INCLUDE_PATH}" directories)
foreach(directory IN LISTS directories)
  cmake_path(IS_PREFIX FORBIDDEN "${directory}" NORMALIZE forbidden)
  if(forbidden)
    message(FATAL_ERROR "${directory} is on the bridge's include path; it is under ${FORBIDDEN}, "
                        "which the bridge may not see")
  endif()
endforeach()
