// Holds the characters of a Java string, as GetStringChars hands them out,
// and gives them back with ReleaseStringChars when it goes.
//
//   const KelScopedStringChars chars(env, text);
//   if (chars.get() == nullptr)
//       ...;  // the JVM could not supply them; it has normally set an exception
//   copy(chars.get(), env->GetStringLength(text));
//
// The characters are valid only while the holder lives, so they are copied
// inside its scope. The holder is neither copied nor moved: one holder, one
// ReleaseStringChars. Shared by the bridge and the stand-ins' control library.
#pragma once

#include <jni.h>

class KelScopedStringChars {
public:
    KelScopedStringChars(JNIEnv* env, jstring text)
        : iEnv(env), iText(text), iChars(env->GetStringChars(text, nullptr)) {}
    ~KelScopedStringChars() {
        // Characters the JVM never handed out are not given back.
        if (iChars != nullptr)
            iEnv->ReleaseStringChars(iText, iChars);
    }
    KelScopedStringChars(const KelScopedStringChars&) = delete;
    KelScopedStringChars& operator=(const KelScopedStringChars&) = delete;

    // Null when the JVM could not supply the characters.
    const jchar* get() const { return iChars; }

private:
    JNIEnv* iEnv;
    jstring iText;
    const jchar* iChars;
};
