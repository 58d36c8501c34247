# CPack runs this in an MSVC-style build once the release archive is made: the
# library's PDB in an archive of its own beside it, …-symbols.zip, under the
# release's top directory so that it unpacks beside the DLL, with its sums in
# SHA256SUMS-symbols (the release's SHA256SUMS is not overwritten).
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseSums.cmake)
# Without -C (plain cpack, or cpack --preset) no configuration is named.
if(CPACK_BUILD_CONFIG)
  set(config ${CPACK_BUILD_CONFIG})
else()
  set(config ${CPACK_WEBADMIN_DEFAULT_CONFIG})
endif()
file(READ ${CPACK_WEBADMIN_SYMBOLS_LIST}${config}.txt pdb)
set(stage ${CPACK_TOPLEVEL_DIRECTORY}/symbols)
file(REMOVE_RECURSE ${stage})
file(COPY ${pdb} DESTINATION ${stage}/${CPACK_PACKAGE_FILE_NAME}/bin)
write_sums(${stage}/${CPACK_PACKAGE_FILE_NAME} SHA256SUMS-symbols)
set(archive ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-symbols.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${CPACK_PACKAGE_FILE_NAME}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "symbols: ${archive}")
