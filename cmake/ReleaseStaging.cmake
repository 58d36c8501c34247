# CPack runs this on the staged files of a release archive: it adds the
# deployment README and then SHA256SUMS, the sums of every file beside it in
# the form `sha256sum -c` reads. Symbolic links are not summed: their target is.
foreach(staged IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(COPY_FILE ${CPACK_WEBADMIN_DEPLOY_README} ${staged}/README.md)
  file(GLOB_RECURSE files RELATIVE ${staged} LIST_DIRECTORIES false ${staged}/*)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK ${staged}/${file})
      file(SHA256 ${staged}/${file} sum)
      string(APPEND sums "${sum}  ${file}\n")
    endif()
  endforeach()
  file(WRITE ${staged}/SHA256SUMS "${sums}")
endforeach()
