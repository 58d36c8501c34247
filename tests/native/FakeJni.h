// A fake JNIEnv for testing native methods without a JVM.
//
//   FakeJni jni;
//   jstring text = jni.newString(KELW("abc"));
//   jni.failNext(FakeJni::Failable::NewString);
//   Java_..._method(&jni, nullptr, text);
//   EXPECT_EQ(jni.pendingClass(), "java/lang/RuntimeException");
//
// Only the functions a native method of this library may call are installed;
// every other slot of the function table reports its name as a test failure.
// Java strings and arrays are owned by the fake and live as long as it does;
// their handles are plain pointers into it. Every call is logged in order.
// Characters handed out by GetStringChars are a copy that is poisoned when it
// is released, so a read after release shows up as wrong units.
#pragma once

#include "KelStandinControl.h"

#include <jni.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FakeJni : public JNIEnv {
public:
    // The JNI functions that can be made to fail, as the JVM fails them.
    enum class Failable {
        GetStringChars,         // null, an OutOfMemoryError pending (or nothing: see failNext)
        NewString,              // null, an OutOfMemoryError pending
        NewStringUTF,           // null, an OutOfMemoryError pending
        FindClass,              // null, a NoClassDefFoundError pending
        NewObjectArray,         // null, an OutOfMemoryError pending
        SetObjectArrayElement,  // nothing stored, an ArrayStoreException pending
    };
    enum class Leaves { Exception, Nothing };

    // One JNI call: its name and the arguments that matter.
    struct Call {
        std::string function;
        const void* object = nullptr;  // the string, class or array acted on, or made
        std::string text;              // class name, or class and message of ThrowNew
        long number = 0;               // length or index
    };

    struct JavaException {
        std::string className;
        std::string message;
    };

    // Units a GetStringChars buffer holds after release.
    static constexpr jchar kPoison = 0xDEAD;

    FakeJni();
    ~FakeJni();
    FakeJni(const FakeJni&) = delete;
    FakeJni& operator=(const FakeJni&) = delete;
    // As new, keeping the memory it has: every object it gave is gone.
    void reset();

    // ---- Java objects owned by the fake ----
    jstring newString(const kelstandin::Units& units);
    kelstandin::Units unitsOf(jobject string) const;
    const std::vector<jobject>& elementsOf(jobjectArray array) const;
    // The class a FindClass call gave, or null.
    std::string classNameOf(jobject type) const;

    // ---- pending Java exception ----
    bool exceptionPending() const { return iPending.has_value(); }
    const std::optional<JavaException>& pending() const { return iPending; }
    std::string pendingClass() const { return iPending ? iPending->className : std::string(); }
    std::string pendingMessage() const { return iPending ? iPending->message : std::string(); }
    // As if an earlier JNI call had left this exception pending.
    void setPending(const std::string& className, const std::string& message);
    void clearPending() { iPending.reset(); }

    // ---- call log ----
    const std::vector<Call>& calls() const { return iCalls; }
    std::vector<std::string> callNames() const;
    void clearCalls() { iCalls.clear(); }

    // GetStringChars buffers not yet given back.
    int charactersHeld() const { return static_cast<int>(iHeld.size()); }

    // ---- failure injection ----
    // The occurrence-th call of `function` from now fails once.
    void failNext(Failable function, int occurrence = 1, Leaves leaves = Leaves::Exception);
    // The n-th JNI call from now (1-based, as numbered in calls()) fails once,
    // if it is one of the failable functions.
    void failCall(long n, Leaves leaves = Leaves::Exception);
    long faultsInjected() const { return iFaultsInjected; }

private:
    struct StringObject : _jstring {
        kelstandin::Units units;
    };
    struct ClassObject : _jclass {
        std::string name;
    };
    struct ArrayObject : _jobjectArray {
        std::vector<jobject> elements;
    };
    struct ThrowableObject : _jthrowable {
        JavaException exception;
    };
    struct HeldCharacters {
        jstring string;
        std::unique_ptr<jchar[]> buffer;
    };
    struct FaultPlan {
        std::optional<Failable> function;
        int remaining = 0;
        long callNumber = 0;  // absolute, 0 when disarmed
        Leaves leaves = Leaves::Exception;
    };

    static FakeJni& of(JNIEnv* env) { return *static_cast<FakeJni*>(env); }
    static void installFunctions(JNINativeInterface_& table);

    // Logs the call, checks that no exception is pending where that is not
    // allowed, and tells whether this call must fail.
    bool enter(const char* function, bool allowedWhilePending, std::optional<Failable> failable,
               Call call);
    const StringObject& stringAt(jobject string) const;
    ArrayObject& arrayAt(jobject array);
    jclass findClass(const std::string& name);
    jstring makeString(kelstandin::Units units);

    // The installed JNI functions; they reach the fake through their JNIEnv.
    struct Installed;
    friend struct Installed;

    JNINativeInterface_ iTable{};
    std::deque<StringObject> iStrings;
    std::deque<ClassObject> iClasses;
    std::deque<ArrayObject> iArrays;
    std::deque<ThrowableObject> iThrowables;
    std::vector<HeldCharacters> iHeld;
    std::vector<std::unique_ptr<jchar[]>> iReleased;  // kept, poisoned, so stale reads are seen
    std::optional<JavaException> iPending;
    std::vector<Call> iCalls;
    FaultPlan iPlan;
    long iFaultsInjected = 0;
};
