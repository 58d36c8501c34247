# What the project's `cmake -P` scripts share: the words after "--", and
# running a command that must succeed.
#
#   include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptHelpers.cmake)
#   webadmin_words_after_dashes(command)
#   webadmin_run(${command} WORKING_DIRECTORY ${dir})

# The script's arguments after the first "--", as a list in VAR.
function(webadmin_words_after_dashes var)
  set(words)
  set(after FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(after)
      list(APPEND words "${CMAKE_ARGV${i}}")
    elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
      set(after TRUE)
    endif()
  endforeach()
  set(${var} "${words}" PARENT_SCOPE)
endfunction()

# Runs the command (optionally in WORKING_DIRECTORY); a failure ends the
# script with the command, its status and what it printed.
function(webadmin_run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "WORKING_DIRECTORY" "")
  set(where)
  if(arg_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} ${where} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN arg_UNPARSED_ARGUMENTS " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}")
  endif()
endfunction()
