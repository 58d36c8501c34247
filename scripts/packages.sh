# Debian packages of each kind of run, sourced by the run scripts.
WEBADMIN_BUILD_PACKAGES=(g++ cmake ninja-build openjdk-17-jdk-headless)
WEBADMIN_TEST_PACKAGES=(googletest libgtest-dev junit5 libasan8 libubsan1 libtsan2 valgrind)
