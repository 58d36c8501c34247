# Builds ExportsFixture.cpp into DIR as the library of one form the exports
# check reads: linux, an ELF library (CXX: g++ or clang++); mingw, a DLL of
# MinGW-w64's g++ (CXX); msvc, a DLL of clang-cl (CXX) and lld-link
# (LLD_LINK). The DLLs import from import libraries made by llvm-dlltool.
# Usage: cmake -DFORM=linux|mingw|msvc -DCXX=... [-DLLD_LINK=...] [-DDLLTOOL=...]
#              -DDIR=... [-DPLANT=export|missing|import] -P BuildFixture.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ScriptHelpers.cmake)
set(source ${CMAKE_CURRENT_LIST_DIR}/ExportsFixture.cpp)

set(definitions "")
if(PLANT STREQUAL "export")
  set(definitions WEBADMIN_PLANT_EXPORT)
elseif(PLANT STREQUAL "missing")
  set(definitions WEBADMIN_PLANT_MISSING)
elseif(PLANT STREQUAL "import")
  set(definitions WEBADMIN_PLANT_IMPORT)
endif()

# Each imported DLL and the names taken from it, as each build imports them
# (some import libraries name a DLL in lower case, which Windows takes for
# the same); the planted import is a DLL that the check allows neither build.
if(FORM STREQUAL "msvc")
  set(imports "KERNEL32.dll:GetTickCount" "VCRUNTIME140.dll:memset"
              "api-ms-win-crt-heap-l1-1-0.dll:malloc" "KelString.dll:?kelStringUnits@@YAHXZ"
              "msvcrt.dll:plantedImport")
elseif(FORM STREQUAL "mingw")
  set(imports "kernel32.dll:GetTickCount" "msvcrt.dll:memset,malloc"
              "KelString.dll:_Z14kelStringUnitsv" "libstdc++-6.dll:plantedImport")
endif()
set(libraries "")
foreach(import IN LISTS imports)
  string(REPLACE ":" ";" import "${import}")
  list(GET import 0 dll)
  list(GET import 1 names)
  string(REPLACE "," "\n" names "${names}")
  string(REGEX REPLACE "\\.dll$" "" base "${dll}")
  file(WRITE "${DIR}/${base}.def" "LIBRARY ${dll}\nEXPORTS\n${names}\n")
  webadmin_run(${DLLTOOL} -m i386:x86-64 -d ${base}.def -l ${base}.lib WORKING_DIRECTORY "${DIR}")
  list(APPEND libraries ${base}.lib)
endforeach()

if(FORM STREQUAL "linux")
  list(TRANSFORM definitions PREPEND -D)
  webadmin_run(${CXX} -O2 -Wall -Wextra -fPIC -shared -fvisibility=hidden ${definitions}
               -o libWebAdminAccess.so ${source} WORKING_DIRECTORY "${DIR}")
elseif(FORM STREQUAL "mingw")
  # No runtime, so no entry point either (-e 0).
  list(TRANSFORM definitions PREPEND -D)
  webadmin_run(${CXX} -O2 -Wall -Wextra -c ${definitions} -o ExportsFixture.o ${source}
               WORKING_DIRECTORY "${DIR}")
  webadmin_run(${CXX} -shared -nostdlib -Wl,-e,0 -o WebAdminAccess.dll ExportsFixture.o ${libraries}
               WORKING_DIRECTORY "${DIR}")
else()
  list(TRANSFORM definitions PREPEND /D)
  # Paths go after "--": clang-cl would read a leading slash as an option.
  webadmin_run(${CXX} --target=x86_64-pc-windows-msvc /nologo /c /GR- /W4 ${definitions}
               /FoExportsFixture.obj -- ${source} WORKING_DIRECTORY "${DIR}")
  webadmin_run(${LLD_LINK} /nologo /dll /noentry /nodefaultlib /out:WebAdminAccess.dll
               ExportsFixture.obj ${libraries} WORKING_DIRECTORY "${DIR}")
endif()
