/* The machine-dependent part of the JNI headers for 64-bit Windows, used with
   the JDK's own jni.h: Debian's JDK carries only its Linux counterpart.

   JNI native methods are exported from the DLL and use the platform's
   standard calling convention, which on x64 is the one convention there is
   and adds no decoration to the exported names. Windows is LLP64: long is
   32 bits wide, so jint is long, and a 64-bit jlong needs long long. */
#ifndef WEBADMIN_WINDOWS_JNI_MD_H
#define WEBADMIN_WINDOWS_JNI_MD_H

#if !defined(_WIN64)
#error "This jni_md.h is for 64-bit Windows targets only"
#endif

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#ifdef __cplusplus
#define WEBADMIN_JNI_MD_CHECK(condition, message) static_assert(condition, message)
#else
#define WEBADMIN_JNI_MD_CHECK(condition, message) _Static_assert(condition, message)
#endif
WEBADMIN_JNI_MD_CHECK(sizeof(jint) == 4, "jint must be 32 bits wide");
WEBADMIN_JNI_MD_CHECK(sizeof(jlong) == 8, "jlong must be 64 bits wide");
WEBADMIN_JNI_MD_CHECK(sizeof(jbyte) == 1, "jbyte must be 8 bits wide");
#undef WEBADMIN_JNI_MD_CHECK

#endif
