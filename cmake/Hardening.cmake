# What ships is hardened, every target of the build alike: on Windows a DLL
# that takes a random, high base (ASLR) and a non-executable heap and stack
# (DEP); MSVC-style builds add Control Flow Guard and its guard of exception
# continuations, shadow-stack compatibility (CET), the security development
# checks and, with cl, the Spectre mitigation. On Linux full RELRO with
# immediate binding, a non-executable stack, strong stack protectors, stack
# clash protection, indirect-branch tracking and shadow stacks (CET), and the
# checked forms of the C library's string and memory functions. The
# sanitizer and fuzz builds instrument the code themselves and take none of
# it, nor does the coverage build. webadmin_hardening (cmake/TargetOptions.cmake)
# gives every target the options; tests/hardening reads the result from the
# built files.

# Control Flow Guard's checks call through the C runtime's dispatch pointer
# and its load configuration: Microsoft's runtime has both, and so has the
# start-up library of the MSVC-ABI cross-build (its toolchain turns the option
# on). On by default for cl; for clang-cl elsewhere, turn it on where the
# runtime is Microsoft's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(control_flow_guard ON)
else()
  set(control_flow_guard OFF)
endif()
option(WEBADMIN_CONTROL_FLOW_GUARD "MSVC-style builds: compile and link with /guard:cf"
       ${control_flow_guard})
unset(control_flow_guard)
# The guard of exception continuations rides on the same load configuration:
# cl has it from 19.27 (Visual Studio 2019 16.7), clang-cl and lld-link from 12.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(minimum 19.27)
else()
  set(minimum 12)
endif()
set(WEBADMIN_EH_CONTINUATION_GUARD OFF)
if(MSVC AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL minimum)
  set(WEBADMIN_EH_CONTINUATION_GUARD ON)
endif()
unset(minimum)
