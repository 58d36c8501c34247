# The bridge and KelShared, whose sources are listed here once, and
# webadmin_add_bridge(), which makes a library of them: the library that
# ships, and the tests' second bridge with the other failure message.
set(WEBADMIN_BRIDGE_SOURCES src/Config/WebAdminAccess/KelWebAdminAccess.cpp
                            src/Config/WebAdminAccess/KelJavaBoundary.cpp src/shared/KelShared.cpp)

# webadmin_add_bridge(NAME FAILURE_MESSAGE): the shared library NAME, from the
# object library NAMEObjects (compiled without being linked, against any set
# of platform declarations). FAILURE_MESSAGE says what Java is told of a
# platform failure: ReadBack, what our stand-ins' exceptions were built with;
# PlatformLog, nothing but what the real platform promises. The caller links
# the platform libraries.
function(webadmin_add_bridge name failure_message)
  set(sources ${WEBADMIN_BRIDGE_SOURCES}
              src/Config/WebAdminAccess/KelFailureMessage${failure_message}.cpp)
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${name}Objects OBJECT ${sources})
  target_compile_definitions(${name}Objects PRIVATE KEL_BUILDING_WEBADMINACCESS)
  target_link_libraries(${name}Objects PRIVATE JniHeaders KelJniHolders WebAdminRules
                                               WebAdminBrokerProxyHeaders KelPlatformHeaders)
  add_library(${name} SHARED)
  # Modules that derive from KelShared include its header, which stands alone,
  # and link the library.
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src/shared>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # That header needs C++17: a module built to an older standard is raised to it.
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_link_libraries(${name} PRIVATE ${name}Objects KelPlatformHeaders)
endfunction()
