# Checks what a configured build says of itself: the name of its release
# archive and the first lines of the archive's README, as its generated CPack
# configuration holds them.
#
#   cmake -DBUILD_DIR=<build tree> -DNAME=<archive name without extension>
#         -DTEST_BUILD=ON|OFF -P CheckBuildKind.cmake
cmake_minimum_required(VERSION 3.25)
include(${BUILD_DIR}/CPackConfig.cmake)
set(failures "")
if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL NAME)
  string(APPEND failures "the archive is named ${CPACK_PACKAGE_FILE_NAME}, not ${NAME}\n")
endif()
file(STRINGS ${CPACK_WEBADMIN_DEPLOY_README} lines LIMIT_COUNT 3)
list(GET lines 0 title)
list(GET lines 2 first)
if(TEST_BUILD)
  if(NOT title MATCHES ": test build, not for deployment$")
    string(APPEND failures "the README's title does not say it is a test build: ${title}\n")
  endif()
  if(NOT first MATCHES "^Test build, not for deployment: built by .+")
    string(APPEND failures "the README does not open with why it is a test build: ${first}\n")
  endif()
else()
  file(READ ${CPACK_WEBADMIN_DEPLOY_README} readme)
  if(readme MATCHES "[Tt]est build")
    string(APPEND failures "the README of a release calls it a test build: ${title}\n")
  endif()
endif()
if(failures)
  message(FATAL_ERROR "${BUILD_DIR}:\n${failures}")
endif()
message(STATUS "${NAME}: ${title}")
