# CPack runs this on the staged files of a release archive: it adds the
# deployment README and then SHA256SUMS, the sums of every file beside it in
# the form `sha256sum -c` reads. Symbolic links are not summed: their target is.
# An MSVC-style build stages two archives, each in a directory of its own
# component: the release, and the symbols (the PDB), which unpack into the
# same directory and so carry their sums as SHA256SUMS-symbols.
function(write_sums root sums_file)
  file(GLOB_RECURSE files RELATIVE ${root} LIST_DIRECTORIES false ${root}/*)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK ${root}/${file})
      file(SHA256 ${root}/${file} sum)
      string(APPEND sums "${sum}  ${file}\n")
    endif()
  endforeach()
  file(WRITE ${root}/${sums_file} "${sums}")
endfunction()

foreach(staged IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  if(CPACK_ARCHIVE_COMPONENT_INSTALL)
    set(release ${staged}/Unspecified/${CPACK_PACKAGE_FILE_NAME})
    write_sums(${staged}/symbols/${CPACK_PACKAGE_FILE_NAME} SHA256SUMS-symbols)
  else()
    set(release ${staged})
  endif()
  file(COPY_FILE ${CPACK_WEBADMIN_DEPLOY_README} ${release}/README.md)
  write_sums(${release} SHA256SUMS)
endforeach()
