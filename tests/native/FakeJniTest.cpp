// The fake JNIEnv itself: a fault it fails to inject or a trap it fails to
// spring would let every bridge test pass vacuously.
#include "FakeJni.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using kelstandin::Units;

// EXPECT_NONFATAL_FAILURE passes only when the statement reports exactly one nonfatal failure
// containing the text. A trap does not go through enter(), so these calls are not logged.
TEST(FakeJniTest, UninstalledFunctionsTrapWithTheirName) {
    FakeJni jni;
    EXPECT_NONFATAL_FAILURE(jni.GetVersion(), "unexpected JNI call: GetVersion");
    // The variadic wrapper in jni.h forwards to the CallVoidMethodV slot, so the reported name is
    // longer than the expected text, which need only be contained in it.
    EXPECT_NONFATAL_FAILURE(jni.CallVoidMethod(nullptr, nullptr), "CallVoidMethod");
    EXPECT_NONFATAL_FAILURE(jni.DeleteLocalRef(nullptr), "DeleteLocalRef");
}

TEST(FakeJniTest, ReleasedCharactersArePoisoned) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("ab")));
    const jchar* chars = jni.GetStringChars(text, nullptr);
    EXPECT_EQ(jni.charactersHeld(), 1);
    EXPECT_EQ(chars[0], u'a');
    jni.ReleaseStringChars(text, chars);
    EXPECT_EQ(jni.charactersHeld(), 0);
    // Reading after the release is defined only because the fake keeps the buffer; a real JVM may
    // have freed it.
    EXPECT_EQ(chars[0], FakeJni::kPoison);
    // newString() is absent from the log because it is a helper of the fake and not a JNI
    // function.
    EXPECT_EQ(jni.callNames(), (std::vector<std::string>{"GetStringChars", "ReleaseStringChars"}));
}

TEST(FakeJniTest, FailNextFailsTheChosenOccurrenceOnce) {
    FakeJni jni;
    jni.failNext(FakeJni::Failable::NewString, 2);
    const jchar unit = u'x';
    EXPECT_NE(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.pendingClass(), "java/lang/OutOfMemoryError");
    // Calling NewString with the error still pending would be a test failure of its own.
    jni.ExceptionClear();
    EXPECT_NE(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.faultsInjected(), 1);
}

TEST(FakeJniTest, GetStringCharsCanFailWithNothingPending) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    // Leaves::Nothing skips setPending(), yet the call still returns null and counts as an
    // injected fault.
    jni.failNext(FakeJni::Failable::GetStringChars, 1, FakeJni::Leaves::Nothing);
    EXPECT_EQ(jni.GetStringChars(text, nullptr), nullptr);
    EXPECT_FALSE(jni.exceptionPending());
}

TEST(FakeJniTest, FailCallCountsEveryCallAndSkipsThoseThatCannotFail) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    // The log is empty, so the plan is for call 2. That is GetStringLength, which has no Failable:
    // it succeeds and uses the plan up.
    jni.failCall(2);
    EXPECT_NE(jni.FindClass("java/lang/String"), nullptr);
    EXPECT_EQ(jni.GetStringLength(text), 1);
    EXPECT_EQ(jni.faultsInjected(), 0);
    // Two calls are logged by now, so this arms call 3, the next FindClass.
    jni.failCall(1);
    EXPECT_EQ(jni.FindClass("java/lang/String"), nullptr);
    EXPECT_EQ(jni.pendingClass(), "java/lang/NoClassDefFoundError");
    jni.ExceptionClear();
}

// Every function the fake installs, against the JVM's rule: while an
// exception is pending, only the exception functions and releases may run.
struct PendingCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* function;
    bool allowed;
    void (*call)(FakeJni& jni, jstring text, const jchar* chars, jobjectArray array, jclass type);
};

// Kept by hand: a function added in installFunctions() needs an entry here to be tested. A
// forbidden call must cause no failure besides the one about the pending exception, hence the
// valid arguments.
const PendingCase kPendingCases[] = {
    {"GetStringChars", false,
     [](FakeJni& jni, jstring text, const jchar*, jobjectArray, jclass) {
         jni.GetStringChars(text, nullptr);
     }},
    {"GetStringLength", false,
     [](FakeJni& jni, jstring text, const jchar*, jobjectArray, jclass) {
         jni.GetStringLength(text);
     }},
    {"ReleaseStringChars", true,
     [](FakeJni& jni, jstring text, const jchar* chars, jobjectArray, jclass) {
         jni.ReleaseStringChars(text, chars);
     }},
    {"NewString", false,
     [](FakeJni& jni, jstring, const jchar* chars, jobjectArray, jclass) {
         jni.NewString(chars, 1);
     }},
    {"NewStringUTF", false,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) { jni.NewStringUTF("a"); }},
    {"ExceptionOccurred", true,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) { jni.ExceptionOccurred(); }},
    {"ExceptionDescribe", true,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) { jni.ExceptionDescribe(); }},
    {"ExceptionClear", true,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) { jni.ExceptionClear(); }},
    {"ExceptionCheck", true,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) { jni.ExceptionCheck(); }},
    {"FindClass", false,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass) {
         jni.FindClass("java/lang/String");
     }},
    {"NewObjectArray", false,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass type) {
         jni.NewObjectArray(1, type, nullptr);
     }},
    {"SetObjectArrayElement", false,
     [](FakeJni& jni, jstring text, const jchar*, jobjectArray array, jclass) {
         jni.SetObjectArrayElement(array, 0, text);
     }},
    {"ThrowNew", false,
     [](FakeJni& jni, jstring, const jchar*, jobjectArray, jclass type) {
         // The class comes from FindClass, as an unknown one would add a second failure and
         // EXPECT_NONFATAL_FAILURE accepts just one.
         jni.ThrowNew(type, "second");
     }},
};

class FakeJniPendingTest : public ::testing::TestWithParam<PendingCase> {};

TEST_P(FakeJniPendingTest, OnlyExceptionFunctionsAndReleasesRunWhilePending) {
    const PendingCase& param = GetParam();
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    const jchar* chars = jni.GetStringChars(text, nullptr);
    const jclass type = jni.FindClass("java/lang/String");
    const jobjectArray array = jni.NewObjectArray(1, type, nullptr);
    // Set last, because the JNI calls above would themselves be reported while an exception is
    // pending.
    jni.setPending("java/lang/IllegalStateException", "pending");
    if (param.allowed) {
        // No expectation is needed: a failure reported by enter() fails this test directly.
        param.call(jni, text, chars, array, type);
    } else {
        EXPECT_NONFATAL_FAILURE(param.call(jni, text, chars, array, type),
                                "called while java/lang/IllegalStateException");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInstalledFunction, FakeJniPendingTest,
                         ::testing::ValuesIn(kPendingCases),
                         [](const ::testing::TestParamInfo<PendingCase>& info) {
                             // Without this generator the cases would be numbered instead of
                             // named.
                             return std::string(info.param.function);
                         });

}  // namespace
