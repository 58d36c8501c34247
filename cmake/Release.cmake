# What a release holds: the library, KelShared.h and the CMake package that
# modules deriving from KelShared find with find_package(WebAdminAccess CONFIG).
# `cmake --install` puts them in a prefix; CPack makes the release archive of
# the target, with a deployment README and the SHA256SUMS of its files.
include(CMakePackageConfigHelpers)

set(WEBADMIN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/WebAdminAccess)

install(TARGETS WebAdminAccess EXPORT WebAdminAccessTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/shared/KelShared.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT WebAdminAccessTargets NAMESPACE WebAdminAccess::
        DESTINATION ${WEBADMIN_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/WebAdminAccessConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/WebAdminAccessConfig.cmake
                              INSTALL_DESTINATION ${WEBADMIN_PACKAGE_DIR})
# A module built against 1.x works with any later 1.y: the soname changes with
# the major version only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/WebAdminAccessConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/WebAdminAccessConfig.cmake
              ${PROJECT_BINARY_DIR}/package/WebAdminAccessConfigVersion.cmake
        DESTINATION ${WEBADMIN_PACKAGE_DIR})

# One archive of the target: a ZIP for Windows, a .tar.gz for Linux, written
# to packages/ in the build tree by `cmake --build <build> --target package`.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
string(TOLOWER ${CPACK_GENERATOR} archive_type)
string(REPLACE "tgz" "tar.gz" archive_type ${archive_type})
set(WEBADMIN_ARCHIVE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.${archive_type})
set(CPACK_SOURCE_GENERATOR "")
# Run on the staged files, just before they are archived.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-deploy.md.in
               ${PROJECT_BINARY_DIR}/package/README.md @ONLY)
set(CPACK_WEBADMIN_DEPLOY_README ${PROJECT_BINARY_DIR}/package/README.md)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ReleaseStaging.cmake)
include(CPack)
