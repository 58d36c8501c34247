// Where the bridge meets the JVM's failures: what a native method does after
// a JNI call that can fail, and its part of the one boundary (src/jni) that
// stops every C++ exception before it reaches the JVM.
//
//   JNIEXPORT jstring JNICALL Java_..._getWebUserRole(JNIEnv* env, jobject, jstring data, ...) {
//       if (refuseIfNull(env, data, "getWebUserRole: data is null"))
//           return nullptr;
//       return callGuarded(env, "getWebUserRole", jstring(nullptr), [&] { return ...; });
//   }
//
// The failure policies, each under its one name:
//   throwIfNoCharacters    throw a C++ exception: characters that GetStringChars
//                          could not give end the work, and the boundary reports it;
//   describeClearAndRaise  describe, clear and raise: a Java exception that a call
//                          left pending is described and cleared, and the caller's
//                          own failure is raised in its place;
//   describeAndSweep       describe and sweep: a pending Java exception is
//                          described and cleared, and the work goes on;
//   refuseIfNull           refuse with an exception: a null required argument gets
//                          a NullPointerException before any work is done.
// A result that a JNI call made, null with its exception pending, otherwise
// goes to the Java caller as it is. The boundary (callGuarded) turns whatever
// C++ exception ends the work into a pending Java exception, keeping one that
// is already pending.
#pragma once

#include "KelJniBoundary.h"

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
// ask the same question with different JNI calls, each part of its method's
// call sequence: ExceptionOccurred here, after the conversions' JNI calls;
// ExceptionCheck in describeAndSweep, after the bypass answer's.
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

// True when the argument is null, and then a NullPointerException is pending.
bool refuseIfNull(JNIEnv* env, jstring argument, const char* message) noexcept;

// Raises the Java exception that tells the C++ exception in flight, which
// ended the native method `javaMethod`; nothing is pending yet.
void reportCurrentException(JNIEnv* env, const char* javaMethod) noexcept;

// Runs the work of the native method `javaMethod`. Whatever it raises becomes
// a pending Java exception and the method answers `failed` (false or null).
template <typename Result, typename Work>
Result callGuarded(JNIEnv* env, const char* javaMethod, Result failed, Work work) noexcept {
    return kelWithinJniBoundary(env, failed, work, [javaMethod](JNIEnv* failedEnv) noexcept {
        reportCurrentException(failedEnv, javaMethod);
    });
}

}  // namespace kelbridge
