# webadmin_version_script(TARGET MAP): links the ELF shared library TARGET
# with the version script MAP, which lists its exports; a change to MAP
# relinks it. CMake escapes a '$' in a link option twice for Ninja (a
# checkout under "it's $here" would lose a part of the path), so the option
# is a raw link flag, quoted for the shell here.
function(webadmin_version_script target map)
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${map}")
  set_property(TARGET ${target} APPEND_STRING PROPERTY LINK_FLAGS
               " \"-Wl,--version-script=${quoted}\"")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
