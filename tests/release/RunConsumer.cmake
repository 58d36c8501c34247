# Installs the library into a fresh prefix, builds the consumer project against
# that prefix alone and runs it.
#
#   cmake -DBUILD_DIR=<build tree> -DCONFIG=<config> -DWORK=<scratch dir>
#         -DCONSUMER=<consumer source> -DSOURCE_TREE=<library source tree>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler>
#         [-DTOOLCHAIN=<file> [-DTOOLCHAIN_SETTINGS=<-Dname=value>|...]]
#         -DTARGET_KIND=Windows|ELF -DPLATFORM_LIBRARIES=<file>|<file>...
#         -P RunConsumer.cmake -- [<emulator>...]
#
# The consumer and the toolchain are copied into WORK first, so that any path
# into SOURCE_TREE in the consumer's build comes from the package and fails;
# the build's paths are read through CMake's file API, whatever the generator.
# The platform libraries are the broker's: the consumer finds them at run time
# only, beside it on Windows (a cross-build runs it under the emulator), on
# the library path elsewhere.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptHelpers.cmake)
webadmin_words_after_dashes(emulator)
string(REPLACE "|" ";" platform_libraries "${PLATFORM_LIBRARIES}")
string(REPLACE "|" ";" toolchain_settings "${TOOLCHAIN_SETTINGS}")

set(prefix ${WORK}/prefix)
set(binary ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${CONSUMER}/ DESTINATION ${WORK}/source)
webadmin_run(${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix ${prefix})

set(configure -S ${WORK}/source -B ${binary} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${CONFIG}
              -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(TOOLCHAIN)
  # A cross toolchain finds packages inside the target's root only: the
  # package's directory is named instead.
  file(COPY_FILE ${TOOLCHAIN} ${WORK}/toolchain.cmake)
  file(GLOB package_dir LIST_DIRECTORIES true ${prefix}/*/cmake/WebAdminAccess)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake ${toolchain_settings}
              -DWebAdminAccess_DIR=${package_dir})
else()
  list(APPEND configure -DCMAKE_PREFIX_PATH=${prefix})
endif()
list(GET platform_libraries 0 platform_library)
cmake_path(GET platform_library PARENT_PATH platform_dir)
if(TARGET_KIND STREQUAL "ELF")
  # The linker follows the library's own dependencies to the platform libraries.
  list(APPEND configure -DCMAKE_EXE_LINKER_FLAGS=-Wl,-rpath-link,${platform_dir})
endif()
file(WRITE ${binary}/.cmake/api/v1/query/codemodel-v2 "")
webadmin_run(${CMAKE_COMMAND} ${configure})
webadmin_run(${CMAKE_COMMAND} --build ${binary} --config ${CONFIG})

file(GLOB replies ${binary}/.cmake/api/v1/reply/*.json)
foreach(reply IN LISTS replies)
  file(READ ${reply} paths)
  string(REPLACE "${BUILD_DIR}" "<build>" paths "${paths}")
  # What the toolchain was given is the toolchain's, wherever it lies.
  foreach(setting IN LISTS toolchain_settings)
    string(REGEX REPLACE "^-D[^=]+=" "" given "${setting}")
    string(REPLACE "${given}" "<toolchain>" paths "${paths}")
  endforeach()
  # The tree itself or a path below it: a sibling directory whose name only
  # begins with the tree's (<source>-anything) is no leak.
  string(FIND "${paths}" "${SOURCE_TREE}/" leak)
  if(leak EQUAL -1)
    string(FIND "${paths}" "\"${SOURCE_TREE}\"" leak)
  endif()
  if(NOT leak EQUAL -1)
    string(SUBSTRING "${paths}" ${leak} 200 around)
    message(FATAL_ERROR "the consumer's build reaches into the source tree: ${around}")
  endif()
endforeach()

# Where the generator put it: a multi-configuration one adds a directory.
file(GLOB_RECURSE consumer LIST_DIRECTORIES false
     ${binary}/webadmin_consumer ${binary}/webadmin_consumer.exe)
list(FILTER consumer EXCLUDE REGEX "/CMakeFiles/")
if(NOT consumer)
  message(FATAL_ERROR "the consumer's build made no webadmin_consumer in ${binary}")
endif()
cmake_path(GET consumer PARENT_PATH consumer_dir)
if(TARGET_KIND STREQUAL "Windows")
  file(GLOB dlls ${prefix}/bin/*.dll)
  file(COPY ${dlls} ${platform_libraries} DESTINATION ${consumer_dir})
else()
  set(ENV{LD_LIBRARY_PATH} "${platform_dir}:$ENV{LD_LIBRARY_PATH}")
endif()
webadmin_run(${emulator} ${consumer})
