# The archive check on small planted archives: one whose sums are right
# passes, and each whose sums file breaks one of its promises is refused with
# the line that names the file.
#
#   cmake -DWORK=<scratch dir> -P CheckArchiveRefusals.cmake
cmake_minimum_required(VERSION 3.25)

string(SHA256 a "a\n")
string(SHA256 c "c\n")

# An archive of top/a.txt, top/b/c.txt and top/SHA256SUMS holding SUMS, checked
# against that list: it passes when SAYS is empty, else fails saying SAYS.
function(row name sums says)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/stage/top/a.txt "a\n")
  file(WRITE ${dir}/stage/top/b/c.txt "c\n")
  file(WRITE ${dir}/stage/top/SHA256SUMS "${sums}")
  file(WRITE ${dir}/expected.txt "a.txt\nb/c.txt\nSHA256SUMS\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${dir}/top.tar.gz top
                  WORKING_DIRECTORY ${dir}/stage COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPACK=OFF -DARCHIVE=${dir}/top.tar.gz -DTOP=top
                          -DEXPECTED=${dir}/expected.txt -DWORK=${dir}/unpacked
                          -P ${CMAKE_CURRENT_LIST_DIR}/CheckArchive.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps a long message: compared with its blanks and line ends as one.
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  string(FIND "${flat}" "${says}" at)
  if(says STREQUAL "" AND NOT status EQUAL 0)
    message(SEND_ERROR "${name}: refused\n${output}")
  elseif(NOT says STREQUAL "" AND (status EQUAL 0 OR at EQUAL -1))
    message(SEND_ERROR "${name}: status ${status}, not refused saying '${says}'\n${output}")
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

row(every-file-summed-once "${a}  a.txt\n${c}  b/c.txt\n" "")
row(a-file-without-a-sum "${a}  a.txt\n" "SHA256SUMS has no sum for: b/c.txt")
row(a-sum-without-a-file "${a}  a.txt\n${c}  b/c.txt\n${c}  d.txt\n" "/top/d.txt")
row(a-wrong-sum "${c}  a.txt\n${c}  b/c.txt\n" "SHA256SUMS: a.txt has the sum ${a}")
row(a-file-listed-twice "${a}  a.txt\n${c}  b/c.txt\n${a}  a.txt\n"
    "SHA256SUMS: a.txt is listed twice")
row(not-a-sum-line "${a}  a.txt\n${c} b/c.txt\n" "SHA256SUMS: not a sum line: ${c} b/c.txt")
