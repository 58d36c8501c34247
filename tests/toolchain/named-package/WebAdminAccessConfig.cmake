# A package that only names the library, for configuring the consumer with a
# toolchain whose library cannot be built here: its target carries the header
# and nothing to link.
add_library(WebAdminAccess::WebAdminAccess INTERFACE IMPORTED)
set_target_properties(WebAdminAccess::WebAdminAccess PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/../../../src/shared)
