// The one boundary of a native library's JNI methods: it runs a method's
// work, and whatever C++ exception ends it becomes a pending Java exception,
// so that none reaches the JVM; the method then answers `failed` (false,
// zero or null). A Java exception already pending is kept: it is the first
// and truest account of what went wrong. How a C++ exception is told in Java
// is the library's own: `describe(env)` runs in the handler, with the
// exception in flight (`throw;` rethrows it), and raises the Java exception
// (src/jni/KelThrow.h); it must not throw.
//
//   return kelWithinJniBoundary(env, jstring(nullptr), [&] { return ...; },
//                               [](JNIEnv* env) noexcept { reportFailure(env); });
//
// Shared by the native libraries that talk to Java.
#pragma once

#include <jni.h>

template <typename Result, typename Work, typename Describe>
Result kelWithinJniBoundary(JNIEnv* env, Result failed, Work work, Describe describe) noexcept {
    try {
        return work();
    } catch (...) {
        if (!env->ExceptionCheck())
            describe(env);
    }
    return failed;
}
