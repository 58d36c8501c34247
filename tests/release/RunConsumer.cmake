# Installs the library into a fresh prefix, builds the consumer project against
# that prefix alone and runs it.
#
#   cmake -DBUILD_DIR=<build tree> -DCONFIG=<config> -DWORK=<scratch dir>
#         -DCONSUMER=<consumer source> -DSOURCE_TREE=<library source tree>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> [-DTOOLCHAIN=<file>]
#         -DPLATFORM_LIBRARIES=<file>|<file>... -P RunConsumer.cmake -- [<emulator>...]
#
# The consumer and the toolchain are copied into WORK first, so that any path
# into SOURCE_TREE in the consumer's build comes from the package and fails.
# The platform libraries are the broker's: the consumer finds them at run time
# only, beside it on Windows, on the library path elsewhere.
cmake_minimum_required(VERSION 3.25)
set(emulator)
set(in_emulator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(in_emulator)
    list(APPEND emulator "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(in_emulator TRUE)
  endif()
endforeach()
string(REPLACE "|" ";" platform_libraries "${PLATFORM_LIBRARIES}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

set(prefix ${WORK}/prefix)
set(binary ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${CONSUMER}/ DESTINATION ${WORK}/source)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix ${prefix})

set(configure -S ${WORK}/source -B ${binary} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${CONFIG}
              -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(TOOLCHAIN)
  # A cross toolchain finds packages inside the target's root only: the
  # package's directory is named instead.
  file(COPY_FILE ${TOOLCHAIN} ${WORK}/toolchain.cmake)
  file(GLOB package_dir LIST_DIRECTORIES true ${prefix}/*/cmake/WebAdminAccess)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake
              -DWebAdminAccess_DIR=${package_dir})
else()
  list(GET platform_libraries 0 platform_library)
  cmake_path(GET platform_library PARENT_PATH platform_dir)
  # The linker follows the library's own dependencies to the platform libraries.
  list(APPEND configure -DCMAKE_PREFIX_PATH=${prefix}
              -DCMAKE_EXE_LINKER_FLAGS=-Wl,-rpath-link,${platform_dir})
endif()
run(${CMAKE_COMMAND} ${configure})
run(${CMAKE_COMMAND} --build ${binary})

file(READ ${binary}/build.ninja build_rules)
string(REPLACE "${BUILD_DIR}" "<build>" build_rules "${build_rules}")
string(FIND "${build_rules}" "${SOURCE_TREE}" leak)
if(NOT leak EQUAL -1)
  string(SUBSTRING "${build_rules}" ${leak} 200 around)
  message(FATAL_ERROR "the consumer's build reaches into the source tree: ${around}")
endif()

if(TOOLCHAIN)
  file(GLOB dlls ${prefix}/bin/*.dll)
  file(COPY ${dlls} ${platform_libraries} DESTINATION ${binary})
  run(${emulator} ${binary}/webadmin_consumer.exe)
else()
  set(ENV{LD_LIBRARY_PATH} "${platform_dir}:$ENV{LD_LIBRARY_PATH}")
  run(${binary}/webadmin_consumer)
endif()
