# What ships is hardened, every target of the build alike: on Windows a DLL
# that takes a random, high base (ASLR) and a non-executable heap and stack
# (DEP), with Control Flow Guard from Microsoft's compiler; on Linux full
# RELRO with immediate binding, a non-executable stack, stack protectors and
# the checked forms of the C library's string and memory functions. The
# sanitizer and fuzz builds instrument the code themselves and take none of
# it, nor does the coverage build. tests/hardening reads the result from the
# built files.
if(WEBADMIN_INSTRUMENTED)
  return()
endif()

# Control Flow Guard's checks call through the C runtime's dispatch pointer
# and its load configuration: Microsoft's runtime has both. On by default for
# cl; for clang-cl only where it links against that runtime (a Windows host),
# not against the start-up shim of a cross-build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(control_flow_guard ON)
else()
  set(control_flow_guard OFF)
endif()
option(WEBADMIN_CONTROL_FLOW_GUARD "MSVC-style builds: compile and link with /guard:cf"
       ${control_flow_guard})
unset(control_flow_guard)

if(MSVC)
  if(WEBADMIN_CONTROL_FLOW_GUARD)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:/guard:cf>")
    add_link_options(/guard:cf)
  endif()
  add_link_options(/DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT)
elseif(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  # _FORTIFY_SOURCE needs an optimising build; a Debug build would only warn.
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>"
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()
