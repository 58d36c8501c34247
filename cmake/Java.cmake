# The JDK and how every Java part of the build (the peer class, the stand-ins'
# control, the tool, the tests, the benchmarks) compiles and runs: javac's
# options, the class path and the library path, and the environment files
# that the scripts (webadmin-probe, run-benchmarks) source.

# The JDK in use is JAVA_HOME's; without it, the one whose javac is on PATH.
if(NOT DEFINED ENV{JAVA_HOME})
  find_program(WEBADMIN_JAVAC javac REQUIRED)
  file(REAL_PATH "${WEBADMIN_JAVAC}" javac_path)
  cmake_path(GET javac_path PARENT_PATH java_bin)
  cmake_path(GET java_bin PARENT_PATH java_home)
  set(ENV{JAVA_HOME} "${java_home}")
endif()
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
include(UseJava)
set(CMAKE_JAVA_COMPILE_FLAGS -Xlint:all -Werror)

# webadmin_class_path(VAR JAR...): the jars, each a jar target or a file, joined for -cp.
function(webadmin_class_path var)
  set(jars)
  foreach(jar IN LISTS ARGN)
    if(TARGET ${jar})
      list(APPEND jars "$<TARGET_PROPERTY:${jar},JAR_FILE>")
    else()
      list(APPEND jars ${jar})
    endif()
  endforeach()
  list(JOIN jars ":" path)
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# webadmin_library_path(VAR TARGET...): the directories of the native
# libraries, joined for java.library.path.
function(webadmin_library_path var)
  set(directories ${ARGN})
  list(TRANSFORM directories REPLACE "(.+)" "$<TARGET_FILE_DIR:\\1>")
  list(JOIN directories ":" path)
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# webadmin_java_environment(FILE PREFIX JARS target... LIBRARIES target...
#                           [MORE NAME=VALUE...]): a file of lines NAME=VALUE,
# PREFIX_JAVA, PREFIX_CLASSPATH and PREFIX_LIBRARY_PATH (and the MORE lines),
# for a script to read (scripts/environment.sh) instead of building the paths
# itself. The values stand as they are, unquoted: a path may hold any quote or $.
function(webadmin_java_environment file prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "JARS;LIBRARIES;MORE")
  webadmin_class_path(class_path ${arg_JARS})
  webadmin_library_path(library_path ${arg_LIBRARIES})
  set(content "${prefix}_JAVA=${Java_JAVA_EXECUTABLE}\n")
  string(APPEND content "${prefix}_CLASSPATH=${class_path}\n")
  string(APPEND content "${prefix}_LIBRARY_PATH=${library_path}\n")
  foreach(line IN LISTS arg_MORE)
    string(APPEND content "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()
