# write_sums(ROOT FILE): the sums of every file below ROOT, in the form
# `sha256sum -c` reads, written to ROOT/FILE. Symbolic links are not summed:
# their target is.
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
