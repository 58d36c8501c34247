// The bridge as a build against the real platform has it, which reads nothing
// back from a platform exception: a failure reaches Java as a
// RuntimeException whose message names the native method and sends the
// reader to the platform log. The records and the answer are those of any
// other build.
#include "BridgeFixture.h"

namespace bridgetest {
namespace {

using kelstandin::Op;

struct MethodCase : NamedCase {
    Method method;
    Op op;
};

// Each method and the platform operation that fails in it.
const MethodCase kMethodCases[] = {
    {{"getWebUserRole"}, Method::WebUserRole, Op::GetWebUserNameValue},
    {{"_isBrokerEGReadAuthorized"}, Method::BrokerEGRead, Op::IsBrokerEGReadAuthorized},
    {{"_isDataCaptureReadAuthorized"}, Method::DataCaptureRead, Op::GetDataAuthorization},
    {{"_processWebByPassRequest"}, Method::WebByPassRequest, Op::ProcessWebByPassRequest},
};

class PlatformLogMessageTest : public BridgeTest, public ::testing::WithParamInterface<MethodCase> {
protected:
    // Whether the method answered as it does when it fails: null or false.
    bool answeredAsFailed(Method method) {
        std::vector<jstring> strings{java(KELW("webusers")), java(KELW("carol"))};
        strings.resize(requiredStrings(method) + optionalStrings(method));
        const Answer answer = call(method, strings, 1);
        return answersBoolean(method) ? answer.flag == JNI_FALSE : answer.object == nullptr;
    }
};

TEST_P(PlatformLogMessageTest, NamesTheMethodAndThePlatformLog) {
    const MethodCase& param = GetParam();
    kelstandin::failOp(param.op);

    EXPECT_TRUE(answeredAsFailed(param.method));

    EXPECT_EQ(kelstandin::faultsInjected(), 1);
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(),
              std::string(javaNameOf(param.method)) +
                  ": the platform raised a failure; its record is in the platform log");
}

INSTANTIATE_TEST_SUITE_P(EachMethod, PlatformLogMessageTest, ::testing::ValuesIn(kMethodCases),
                         CaseName());

// The message belongs to platform exceptions alone: the bridge's own
// failures read as in any other build.
TEST_F(BridgeTest, AnUnreachableThrowSelfReadsAsInAnyBuild) {
    kelstandin::setBypassAnswer(1, {{Units(KELW("k")), Units(KELW("v"))}});
    iJni.failNext(FakeJni::Failable::NewString);
    kelstandin::failOp(Op::ThrowSelf);

    EXPECT_EQ(processWebByPassRequest(1, java(KELW("b")), java(KELW("d")), nullptr), nullptr);

    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage().rfind("0xC0000840 KelUnreachable thrown at ", 0), 0u)
        << iJni.pendingMessage();
}

}  // namespace
}  // namespace bridgetest
