// Where the bridge meets the JVM's failures: what a native method does after
// a JNI call that can fail, and the guard that stops every C++ exception
// before it reaches the JVM.
//
//   JNIEXPORT jstring JNICALL Java_..._getWebUserRole(JNIEnv* env, jobject, jstring data, ...) {
//       if (refusedAsNull(env, data, "getWebUserRole: data is null"))
//           return nullptr;
//       return callGuarded(env, "getWebUserRole", jstring(nullptr), [&] { return ...; });
//   }
//
// The five failure policies, each under its one name:
//   throwIfNoCharacters    throw a C++ exception: characters that GetStringChars
//                          could not give end the work, and the guard reports it;
//   describeClearAndRaise  describe, clear and raise: a Java exception that a call
//                          left pending is described and cleared, and the caller's
//                          own failure is raised in its place;
//   describeAndSweep       describe and sweep: a pending Java exception is
//                          described and cleared, and the work goes on;
//   leavePendingForJava    leave pending for Java: the call's result, null with
//                          its exception pending, goes to the Java caller as it is;
//   refusedAsNull          refuse with an exception: a null required argument gets
//                          a NullPointerException before any work is done.
// The guard (callGuarded) turns whatever C++ exception ends the work into a
// pending Java exception, keeping one that is already pending. kelThrowByName
// (src/jni) is the one place that finds an exception's class and throws it.
#pragma once

#include <jni.h>

namespace kelbridge {

// GetStringChars gave no characters; the JVM has normally set an exception.
struct JavaCharactersUnavailable {};

inline const jchar* throwIfNoCharacters(const jchar* characters) {
    if (characters == nullptr)
        throw JavaCharactersUnavailable();
    return characters;
}

// Only the pending exception decides, not the call's result. The two policies
// ask the same question in the two JNI calls their call sequences have always
// made, which the tests pin: ExceptionOccurred here, after the conversions'
// JNI calls; ExceptionCheck in describeAndSweep, after the bypass answer's.
template <typename Raise>
void describeClearAndRaise(JNIEnv* env, Raise raise) {
    if (env->ExceptionOccurred() == nullptr)
        return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    raise();
}

// So that the next JNI call starts with nothing pending.
inline void describeAndSweep(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

template <typename Result>
Result leavePendingForJava(Result result) {
    return result;
}

// True when the argument is null and the call refused.
bool refusedAsNull(JNIEnv* env, jstring argument, const char* message) noexcept;

// Turns the exception in flight, which ended the native method `javaMethod`,
// into a pending Java exception.
void reportCurrentException(JNIEnv* env, const char* javaMethod) noexcept;

// Runs the work of the native method `javaMethod`. Whatever it raises becomes
// a pending Java exception and the method answers `failed` (false or null).
template <typename Result, typename Work>
Result callGuarded(JNIEnv* env, const char* javaMethod, Result failed, Work work) noexcept {
    try {
        return work();
    } catch (...) {
        reportCurrentException(env, javaMethod);
        return failed;
    }
}

}  // namespace kelbridge
