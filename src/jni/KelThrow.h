// Raises a Java exception of a named class, in one of two forms. Callers
// never pair FindClass with ThrowNew themselves; when the class (or its
// constructor) cannot be found, or the message cannot be made, the JVM's own
// exception for that is left pending instead. Neither replaces anything: call
// them only with no exception pending.
//
//   kelThrowByName(env, "java/lang/NullPointerException", "data is null");
//   kelThrowExactText(env, "java/lang/IllegalArgumentException", units, length);
//
// Shared by the native libraries that talk to Java.
#pragma once

#include <jni.h>

// The message goes through ThrowNew, which reads modified UTF-8: give it
// printable ASCII, which both encodings spell alike.
inline void kelThrowByName(JNIEnv* env, const char* className, const char* message) noexcept {
    const jclass type = env->FindClass(className);
    if (type != nullptr)
        env->ThrowNew(type, message);
}

// The message is made by NewString from UTF-16 units, so that any text (a
// file name, say) arrives exactly as it is.
inline void kelThrowExactText(JNIEnv* env, const char* className, const jchar* message,
                              jsize length) noexcept {
    const jclass type = env->FindClass(className);
    if (type == nullptr)
        return;
    const jmethodID constructor = env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V");
    if (constructor == nullptr)
        return;
    const jstring text = env->NewString(message, length);
    if (text == nullptr)
        return;
    const jobject exception = env->NewObject(type, constructor, text);
    if (exception != nullptr)
        env->Throw(static_cast<jthrowable>(exception));
}
