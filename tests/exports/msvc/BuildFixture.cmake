# Builds ExportsFixture.cpp into DIR/WebAdminAccess.dll with clang-cl and
# lld-link, against import libraries made by llvm-dlltool.
# Usage: cmake -DCLANG_CL=... -DLLD_LINK=... -DDLLTOOL=... -DDIR=... [-DPLANT=export|import]
#              -P BuildFixture.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ScriptHelpers.cmake)

# Each imported DLL and the names taken from it.
set(imports "KERNEL32.dll:GetTickCount" "VCRUNTIME140.dll:memset"
            "api-ms-win-crt-heap-l1-1-0.dll:malloc" "KelString.dll:?kelStringUnits@@YAHXZ"
            "msvcrt.dll:_getch")
set(libraries "")
foreach(import IN LISTS imports)
  string(REPLACE ":" ";" import "${import}")
  list(GET import 0 dll)
  list(GET import 1 name)
  string(REGEX REPLACE "\\.dll$" "" base "${dll}")
  file(WRITE "${DIR}/${base}.def" "LIBRARY ${dll}\nEXPORTS\n${name}\n")
  webadmin_run(${DLLTOOL} -m i386:x86-64 -d ${base}.def -l ${base}.lib WORKING_DIRECTORY "${DIR}")
  list(APPEND libraries ${base}.lib)
endforeach()

set(definitions "")
if(PLANT STREQUAL "export")
  set(definitions /DWEBADMIN_PLANT_EXPORT)
elseif(PLANT STREQUAL "import")
  set(definitions /DWEBADMIN_PLANT_IMPORT)
endif()
# Paths go after "--": clang-cl would read a leading slash as an option.
webadmin_run(${CLANG_CL} --target=x86_64-pc-windows-msvc /nologo /c /GR- /W4 ${definitions}
    /FoExportsFixture.obj -- ${CMAKE_CURRENT_LIST_DIR}/ExportsFixture.cpp WORKING_DIRECTORY "${DIR}")
webadmin_run(${LLD_LINK} /nologo /dll /noentry /nodefaultlib /out:WebAdminAccess.dll ExportsFixture.obj
    ${libraries} WORKING_DIRECTORY "${DIR}")