// The fake JNIEnv itself: a fault it fails to inject or a trap it fails to
// spring would let every bridge test pass vacuously.
#include "FakeJni.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using kelstandin::Units;

TEST(FakeJniTest, UninstalledFunctionsTrapWithTheirName) {
    FakeJni jni;
    EXPECT_NONFATAL_FAILURE(jni.GetVersion(), "unexpected JNI call: GetVersion");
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
    EXPECT_EQ(chars[0], FakeJni::kPoison);
    EXPECT_EQ(jni.callNames(), (std::vector<std::string>{"GetStringChars", "ReleaseStringChars"}));
}

TEST(FakeJniTest, FailNextFailsTheChosenOccurrenceOnce) {
    FakeJni jni;
    jni.failNext(FakeJni::Failable::NewString, 2);
    const jchar unit = u'x';
    EXPECT_NE(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.pendingClass(), "java/lang/OutOfMemoryError");
    jni.ExceptionClear();
    EXPECT_NE(jni.NewString(&unit, 1), nullptr);
    EXPECT_EQ(jni.faultsInjected(), 1);
}

TEST(FakeJniTest, GetStringCharsCanFailWithNothingPending) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    jni.failNext(FakeJni::Failable::GetStringChars, 1, FakeJni::Leaves::Nothing);
    EXPECT_EQ(jni.GetStringChars(text, nullptr), nullptr);
    EXPECT_FALSE(jni.exceptionPending());
}

TEST(FakeJniTest, FailCallCountsEveryCallAndSkipsThoseThatCannotFail) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    jni.failCall(2);
    EXPECT_NE(jni.FindClass("java/lang/String"), nullptr);
    EXPECT_EQ(jni.GetStringLength(text), 1);
    EXPECT_EQ(jni.faultsInjected(), 0);
    jni.failCall(1);
    EXPECT_EQ(jni.FindClass("java/lang/String"), nullptr);
    EXPECT_EQ(jni.pendingClass(), "java/lang/NoClassDefFoundError");
    jni.ExceptionClear();
}

TEST(FakeJniTest, CallsOtherThanExceptionFunctionsAndReleasesFailWhilePending) {
    FakeJni jni;
    const jstring text = jni.newString(Units(KELW("a")));
    const jchar* chars = jni.GetStringChars(text, nullptr);
    jni.setPending("java/lang/IllegalStateException", "pending");
    jni.ExceptionCheck();
    jni.ReleaseStringChars(text, chars);
    EXPECT_NONFATAL_FAILURE(jni.GetStringLength(text),
                            "GetStringLength called while java/lang/IllegalStateException");
    jni.ExceptionDescribe();
    EXPECT_FALSE(jni.exceptionPending());
}

}  // namespace
