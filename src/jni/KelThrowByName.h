// Raises a Java exception of the named class with a message in modified
// UTF-8, as ThrowNew takes it. Callers never pair FindClass with ThrowNew
// themselves; when the class cannot be found, the JVM's own exception for
// that is left pending instead. It replaces nothing: call it only with no
// exception pending.
#pragma once

#include <jni.h>

inline void kelThrowByName(JNIEnv* env, const char* className, const char* message) noexcept {
    const jclass type = env->FindClass(className);
    if (type != nullptr)
        env->ThrowNew(type, message);
}
