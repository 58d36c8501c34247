# Debian packages of each kind of run, sourced by the run scripts. clang-cl
# (clang-tools), lld-link (lld) and llvm-undname (llvm) check the build for
# Microsoft's compiler; LLVM 14's and 16's (clang-tools-16, lld-16, llvm-16)
# build the DLLs the hardening check is tried on, read in both forms of
# llvm-readobj.
WEBADMIN_BUILD_PACKAGES=(g++ cmake ninja-build openjdk-17-jdk-headless libpicocli-java)
WEBADMIN_TEST_PACKAGES=(googletest libgtest-dev junit5 libasan8 libubsan1 libtsan2 valgrind
                        clang clang-tools lld llvm clang-tools-16 lld-16 llvm-16 python3)
# The fuzz leg: clang with libFuzzer and the sanitizer runtimes.
WEBADMIN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Windows leg: the MinGW-w64 cross compiler and Wine to run its tests.
WEBADMIN_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64)
# The MSVC-ABI leg: clang-cl 16, lld-link and LLVM's tools (16; and 14's
# llvm-readobj, whose output the hardening check also reads), Wine with its
# headers and builtin DLLs, and MinGW-w64's libucrt.a (only read, for which
# api-ms-win-crt-* set has each function of the universal CRT); git copies the
# checkout for the release rehearsal and checks it out as Windows does,
# osslsigncode and openssl sign the rehearsal's DLL.
WEBADMIN_MSVC_ABI_PACKAGES=(clang-16 clang-tools-16 lld-16 llvm-16 clang-tools lld llvm wine wine64 libwine-dev
                            mingw-w64-x86-64-dev python3 git osslsigncode openssl)
# The coverage leg: gcovr writes the report.
WEBADMIN_COVERAGE_PACKAGES=(gcovr)
# The benchmarks: callgrind counts instructions, gnuplot draws the plots.
WEBADMIN_BENCH_PACKAGES=(valgrind python3 gnuplot-nox)
