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
# A test build's archive says so in its name (…-windows-x64-mingw-test.zip).
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
if(WEBADMIN_TEST_BUILD)
  string(APPEND CPACK_PACKAGE_FILE_NAME -${WEBADMIN_TEST_BUILD_TAG})
endif()
string(TOLOWER ${CPACK_GENERATOR} archive_type)
string(REPLACE "tgz" "tar.gz" archive_type ${archive_type})
set(WEBADMIN_ARCHIVE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.${archive_type})
set(CPACK_SOURCE_GENERATOR "")
# MSVC-style builds write the library's debug information to a PDB, which
# crash-dump analysis needs and a deployment does not: once the release
# archive is made, the PDB goes into an archive of its own, …-symbols.zip,
# which unpacks beside the DLL.
if(MSVC)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/symbols-$<CONFIG>.txt
       CONTENT "$<TARGET_PDB_FILE:WebAdminAccess>")
  set(CPACK_WEBADMIN_SYMBOLS_LIST ${PROJECT_BINARY_DIR}/package/symbols-)
  set(CPACK_WEBADMIN_DEFAULT_CONFIG ${CMAKE_BUILD_TYPE})
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ReleaseSymbols.cmake)
endif()
# The README's first lines say whether the archive may be deployed.
if(WEBADMIN_TEST_BUILD)
  set(WEBADMIN_README_TITLE "${PROJECT_NAME} ${PROJECT_VERSION}: test build, not for deployment")
  set(WEBADMIN_README_KIND
      "${WEBADMIN_TEST_BUILD_MARK}. It is for testing only: beside the broker's platform \
libraries it does not load, or does not work. ${WEBADMIN_TEST_BUILD_REASONS} A release to deploy \
is built by Microsoft's C++ compiler against the real platform (the preset `msvc-release`; \
`docs/deploying-windows.md` in the sources).")
else()
  set(WEBADMIN_README_TITLE "${PROJECT_NAME} ${PROJECT_VERSION}")
  set(WEBADMIN_README_KIND
      "A release build, against the broker's platform libraries, by ${CMAKE_CXX_COMPILER_ID} \
${CMAKE_CXX_COMPILER_VERSION}. To deploy it, put the library in a directory on the broker's Java \
virtual machine's `java.library.path`, where the broker's platform libraries are found too \
(`docs/deploying-windows.md` in the sources gives the steps and the checks).")
endif()
# Run on the staged files, just before they are archived.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-deploy.md.in
               ${PROJECT_BINARY_DIR}/package/README.md @ONLY)
set(CPACK_WEBADMIN_DEPLOY_README ${PROJECT_BINARY_DIR}/package/README.md)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ReleaseStaging.cmake)
include(CPack)
