# What ships is hardened, every target of the build alike: on Windows a DLL
# that takes a random, high base (ASLR) and a non-executable heap and stack
# (DEP), with Control Flow Guard from Microsoft's toolchain; on Linux full
# RELRO with immediate binding, a non-executable stack, stack protectors and
# the checked forms of the C library's string and memory functions. The
# sanitizer and fuzz builds instrument the code themselves and take none of
# it. tests/hardening reads the result from the built files.
if(NOT WEBADMIN_SANITIZER STREQUAL "" OR WEBADMIN_FUZZ)
  return()
endif()

if(MSVC)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:/guard:cf>")
  add_link_options(/guard:cf /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT)
elseif(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  # _FORTIFY_SOURCE needs an optimising build; a Debug build would only warn.
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>"
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()
