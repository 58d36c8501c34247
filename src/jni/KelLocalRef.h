// Holds a local reference that a JNI function made, and deletes it with
// DeleteLocalRef when it goes, so that a loop that makes references does not
// outgrow the JVM's local reference capacity.
//
//   const KelLocalRef<jstring> element(env, env->NewString(units, length));
//   if (element.get() == nullptr)
//       ...;  // the JVM could not make it; it has set an exception
//   env->SetObjectArrayElement(array, i, element.get());
//
// release() hands the reference to the Java caller instead. Movable, so that
// a function can return one; never copied: one holder, one DeleteLocalRef.
// Shared by the native libraries that talk to Java.
#pragma once

#include <jni.h>

#include <utility>

template <typename Reference>
class KelLocalRef {
public:
    KelLocalRef(JNIEnv* env, Reference reference) : iEnv(env), iReference(reference) {}
    ~KelLocalRef() {
        if (iReference != nullptr)
            iEnv->DeleteLocalRef(iReference);
    }
    KelLocalRef(KelLocalRef&& other) noexcept
        : iEnv(other.iEnv), iReference(std::exchange(other.iReference, nullptr)) {}
    KelLocalRef(const KelLocalRef&) = delete;
    KelLocalRef& operator=(const KelLocalRef&) = delete;
    KelLocalRef& operator=(KelLocalRef&&) = delete;

    // Null when the JVM could not make the object.
    Reference get() const { return iReference; }
    // Hands the reference to the Java caller: it is no longer deleted here.
    Reference release() { return std::exchange(iReference, nullptr); }

private:
    JNIEnv* iEnv;
    Reference iReference;
};
