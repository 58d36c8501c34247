# The rules that the library, the stand-ins and the tool share, stated here
# once and generated at configure time into a C++ header (KelRules.h, target
# WebAdminRules) and a Java class (com.tevo.broker.probe.Rules), so that no
# two sources can drift apart.

# The effective log filter level from which the trace gate is open.
set(WEBADMIN_TRACE_GATE_LEVEL 3)
# The stand-ins' largest configuration file and its longest line, in bytes.
math(EXPR WEBADMIN_CONFIG_BYTE_LIMIT "64 << 20")
math(EXPR WEBADMIN_CONFIG_LINE_LIMIT "64 << 10")
# The UTF-16 units shown escaped wherever outside text is shown, closed
# ranges FIRST-LAST: control characters, C1, the Arabic letter mark, the
# direction marks, line and paragraph separators, embeddings and overrides,
# isolates, and surrogates (a pair is shown as the character it makes).
set(WEBADMIN_ESCAPED_UNITS 0x0000-0x001F 0x007F-0x009F 0x061C-0x061C 0x200E-0x200F
                           0x2028-0x202E 0x2066-0x2069 0xD800-0xDFFF)
# The one integer syntax of levels and request types is no table but code:
# the string stand-in's parseInt32, which the tool calls through the
# stand-ins' control.

set(ranges)
foreach(range IN LISTS WEBADMIN_ESCAPED_UNITS)
  string(REPLACE "-" ", " range "${range}")
  list(APPEND ranges "{${range}}")
endforeach()
list(JOIN ranges ", " WEBADMIN_ESCAPED_UNIT_RANGES)

set(WEBADMIN_RULES_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated/include)
set(WEBADMIN_RULES_JAVA ${PROJECT_BINARY_DIR}/generated/java/com/tevo/broker/probe/Rules.java)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KelRules.h.in ${WEBADMIN_RULES_INCLUDE_DIR}/KelRules.h
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Rules.java.in ${WEBADMIN_RULES_JAVA} @ONLY)

add_library(WebAdminRules INTERFACE)
target_include_directories(WebAdminRules INTERFACE ${WEBADMIN_RULES_INCLUDE_DIR})
