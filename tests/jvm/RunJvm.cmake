# Runs a JVM, echoes all it printed, and fails the run on what -Xcheck:jni
# reports: HotSpot prints its JNI warnings on standard output and still exits 0.
#
#   cmake -DLOG=<file> [-DALLOW_LOCAL_REFS_WARNING=ON] -P RunJvm.cmake -- <command>...
#
# ALLOW_LOCAL_REFS_WARNING tolerates "WARNING: JNI local refs: N, exceeds
# capacity: M" and nothing else: a native method that keeps one local
# reference per element of a large array draws it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptHelpers.cmake)
webadmin_words_after_dashes(command)
if(NOT command OR NOT LOG)
  message(FATAL_ERROR "usage: cmake -DLOG=<file> -P RunJvm.cmake -- <command>...")
endif()

# One file for both streams keeps the JVM's lines in the order it wrote them.
execute_process(COMMAND ${command} OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE status)
file(READ ${LOG} output)

# Tolerated warnings come with a stack trace each, thousands of lines that
# would bury the test report: they are left in the log file only.
set(tolerated_warning "WARNING: JNI local refs: [0-9]+, exceeds capacity: [0-9]+")
set(shown "${output}")
if(ALLOW_LOCAL_REFS_WARNING)
  string(REGEX REPLACE "(^|\n)${tolerated_warning}(\n\tat [^\n]*)*" "" shown "${output}")
endif()
file(WRITE ${LOG}.shown "${shown}")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${LOG}.shown)
file(REMOVE ${LOG}.shown)

set(check_prefixes "WARNING in native method|FATAL ERROR in native method|WARNING: JNI local refs")
string(REGEX MATCHALL "\n(${check_prefixes})[^\n]*" reports "\n${output}")
set(offending)
set(tolerated 0)
foreach(report IN LISTS reports)
  string(STRIP "${report}" report)
  if(ALLOW_LOCAL_REFS_WARNING AND report MATCHES "^${tolerated_warning}$")
    math(EXPR tolerated "${tolerated} + 1")
  else()
    list(APPEND offending "${report}")
  endif()
endforeach()

if(tolerated GREATER 0)
  message(STATUS "${tolerated} local reference capacity warning(s) tolerated; all in ${LOG}")
endif()
if(offending)
  list(JOIN offending "\n  " lines)
  message(FATAL_ERROR "the JVM's JNI checks reported:\n  ${lines}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the JVM run failed: ${status}")
endif()
