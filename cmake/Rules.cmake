# The rules that the library, the stand-ins and the tool share, stated here
# once and generated at configure time into a C++ header (KelRules.h, target
# WebAdminRules) and a Java class (com.tevo.broker.probe.Rules), so that no
# two sources can drift apart.

# The effective log filter level from which the trace gate is open.
set(WEBADMIN_TRACE_GATE_LEVEL 3)
# The stand-ins' largest configuration file and its longest line, in bytes.
math(EXPR WEBADMIN_CONFIG_BYTE_LIMIT "64 << 20")
math(EXPR WEBADMIN_CONFIG_LINE_LIMIT "64 << 10")
# The characters shown escaped wherever outside text is shown (records, the
# tool's answers and messages, its JSON, the wrapper's lines), closed ranges
# FIRST-LAST of code points: the controls (C0, DEL, C1), the line and
# paragraph separators, every format character (general category Cf: the soft
# hyphen, the Arabic number signs and letter mark, the Mongolian vowel
# separator, the zero-width space and joiners, the direction marks, embeddings,
# overrides and isolates, the word joiner and the invisible operators, the
# byte-order mark, the interlinear annotation marks, and those above U+FFFF up
# to the tags), the noncharacters (U+FDD0-U+FDEF and the last two of every
# plane), and lone surrogates (a pair is the character it makes).
# One spelling everywhere: \n, \r and \t by name, NUL as \0 (\u0000 in JSON,
# which has no \0), every other one as \uXXXX of its UTF-16 units in
# upper-case hex, so that a character above U+FFFF is its two units
# (\uDB40\uDC01), as JSON spells it. The wrapper reads this list as written.
set(WEBADMIN_ESCAPED_POINTS
    0x0000-0x001F 0x007F-0x009F 0x00AD-0x00AD 0x0600-0x0605 0x061C-0x061C 0x06DD-0x06DD
    0x070F-0x070F 0x0890-0x0891 0x08E2-0x08E2 0x180E-0x180E 0x200B-0x200F 0x2028-0x202E
    0x2060-0x2064 0x2066-0x206F 0xD800-0xDFFF 0xFDD0-0xFDEF 0xFEFF-0xFEFF 0xFFF9-0xFFFB
    0xFFFE-0xFFFF 0x110BD-0x110BD 0x110CD-0x110CD 0x13430-0x1343F 0x1BCA0-0x1BCA3
    0x1D173-0x1D17A 0xE0001-0xE0001 0xE0020-0xE007F 0x1FFFE-0x1FFFF 0x2FFFE-0x2FFFF
    0x3FFFE-0x3FFFF 0x4FFFE-0x4FFFF 0x5FFFE-0x5FFFF 0x6FFFE-0x6FFFF 0x7FFFE-0x7FFFF
    0x8FFFE-0x8FFFF 0x9FFFE-0x9FFFF 0xAFFFE-0xAFFFF 0xBFFFE-0xBFFFF 0xCFFFE-0xCFFFF
    0xDFFFE-0xDFFFF 0xEFFFE-0xEFFFF 0xFFFFE-0xFFFFF 0x10FFFE-0x10FFFF)
# The one integer syntax of levels and request types is no table but code:
# the string stand-in's parseInt32, which the tool calls through the
# stand-ins' control.

set(ranges)
foreach(range IN LISTS WEBADMIN_ESCAPED_POINTS)
  string(REPLACE "-" ", " range "${range}")
  list(APPEND ranges "{${range}}")
endforeach()
list(JOIN ranges ", " WEBADMIN_ESCAPED_POINT_RANGES)

set(WEBADMIN_RULES_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated/include)
set(WEBADMIN_RULES_JAVA ${PROJECT_BINARY_DIR}/generated/java/com/tevo/broker/probe/Rules.java)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KelRules.h.in ${WEBADMIN_RULES_INCLUDE_DIR}/KelRules.h
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Rules.java.in ${WEBADMIN_RULES_JAVA} @ONLY)

add_library(WebAdminRules INTERFACE)
target_include_directories(WebAdminRules INTERFACE ${WEBADMIN_RULES_INCLUDE_DIR})
