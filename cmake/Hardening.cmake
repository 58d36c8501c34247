# What ships is hardened, every target of the build alike: on Windows a DLL
# that takes a random, high base (ASLR) and a non-executable heap and stack
# (DEP), with Control Flow Guard from Microsoft's compiler; on Linux full
# RELRO with immediate binding, a non-executable stack, stack protectors and
# the checked forms of the C library's string and memory functions. The
# sanitizer and fuzz builds instrument the code themselves and take none of
# it, nor does the coverage build. webadmin_hardening (cmake/TargetOptions.cmake)
# gives every target the options; tests/hardening reads the result from the
# built files.

# Control Flow Guard's checks call through the C runtime's dispatch pointer
# and its load configuration: Microsoft's runtime has both. On by default for
# cl only; off by default for clang-cl, whose cross-build here links against a
# start-up shim without them (on a Windows host, turn the option on).
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(control_flow_guard ON)
else()
  set(control_flow_guard OFF)
endif()
option(WEBADMIN_CONTROL_FLOW_GUARD "MSVC-style builds: compile and link with /guard:cf"
       ${control_flow_guard})
unset(control_flow_guard)
