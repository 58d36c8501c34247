# The interface targets that the bridge, the stand-ins, the tools and the
# tests all use, defined before any of them.

# The JNI headers. Debian's JDK has jni_md.h for Linux only: a cross-build
# for Windows pairs the JDK's jni.h with a jni_md.h of ours; on Windows the
# JDK of JAVA_HOME has its own.
add_library(JniHeaders INTERFACE)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  target_include_directories(JniHeaders INTERFACE $ENV{JAVA_HOME}/include
                                                  ${PROJECT_SOURCE_DIR}/cmake/windows-jni)
elseif(WIN32)
  target_include_directories(JniHeaders INTERFACE $ENV{JAVA_HOME}/include
                                                  $ENV{JAVA_HOME}/include/win32)
else()
  find_package(JNI REQUIRED COMPONENTS JVM)
  target_include_directories(JniHeaders INTERFACE ${JNI_INCLUDE_DIRS})
endif()

# The platform libraries' declarations, for the bridge, the stand-ins and
# tests: ours, or the real platform's with its libraries.
add_library(KelPlatformHeaders INTERFACE)
if(WEBADMIN_STANDINS)
  target_include_directories(KelPlatformHeaders INTERFACE ${PROJECT_SOURCE_DIR}/src/platform)
  # Our declarations name the trace gate's level as the rules state it.
  target_link_libraries(KelPlatformHeaders INTERFACE WebAdminRules)
else()
  target_include_directories(KelPlatformHeaders INTERFACE ${WEBADMIN_PLATFORM_INCLUDE_DIR})
  target_link_libraries(KelPlatformHeaders INTERFACE ${WEBADMIN_PLATFORM_LIBRARIES})
endif()

# Scoped holders of what the JVM hands out and the one throw by name, for the
# bridge and the stand-ins' control library alike; they need the JNI headers only.
add_library(KelJniHolders INTERFACE)
target_include_directories(KelJniHolders INTERFACE ${PROJECT_SOURCE_DIR}/src/jni)
target_link_libraries(KelJniHolders INTERFACE JniHeaders)
