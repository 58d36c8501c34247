# CPack runs this on the staged files of a release archive: it adds the
# deployment README and then SHA256SUMS, the sums of every file beside it.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseSums.cmake)
foreach(staged IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(COPY_FILE ${CPACK_WEBADMIN_DEPLOY_README} ${staged}/README.md)
  write_sums(${staged} SHA256SUMS)
endforeach()
