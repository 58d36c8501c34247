// Holds the characters of a Java string, as GetStringChars hands them out,
// with their count, and gives them back with ReleaseStringChars when it goes.
//
//   const KelScopedStringChars chars(env, text);
//   if (chars.get() == nullptr)
//       ...;  // the JVM could not supply them; it has normally set an exception
//   copy(chars.get(), chars.size());
//
// The count is taken after the characters, and only when there are some. The
// characters are valid only while the holder lives, so they are copied inside
// its scope. The holder is neither copied nor moved: one holder, one
// ReleaseStringChars. Shared by the native libraries that talk to Java.
#pragma once

#include <jni.h>

class KelScopedStringChars {
public:
    KelScopedStringChars(JNIEnv* env, jstring text)
        : iEnv(env),
          iText(text),
          iChars(env->GetStringChars(text, nullptr)),
          iSize(iChars != nullptr ? env->GetStringLength(text) : 0) {}
    ~KelScopedStringChars() {
        // Characters the JVM never handed out are not given back.
        if (iChars != nullptr)
            iEnv->ReleaseStringChars(iText, iChars);
    }
    KelScopedStringChars(const KelScopedStringChars&) = delete;
    KelScopedStringChars& operator=(const KelScopedStringChars&) = delete;

    // Null when the JVM could not supply the characters.
    const jchar* get() const { return iChars; }
    // The number of characters; 0 when there are none to read.
    jsize size() const { return iSize; }

private:
    JNIEnv* iEnv;
    jstring iText;
    const jchar* iChars;
    jsize iSize;
};
