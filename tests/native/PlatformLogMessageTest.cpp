// The bridge as a build against the real platform has it, which reads nothing
// back from a platform exception: a failure reaches Java as a
// RuntimeException whose message names the native method and sends the
// reader to the platform log. The records and the answer are those of any
// other build.
#include "BridgeFixture.h"

namespace bridgetest {
namespace {

using kelstandin::Op;

struct MethodCase {
    const char* javaMethod;
    Op op;
};

void PrintTo(const MethodCase& param, std::ostream* out) {
    *out << param.javaMethod;
}

const MethodCase kMethodCases[] = {
    {"getWebUserRole", Op::GetWebUserNameValue},
    {"_isBrokerEGReadAuthorized", Op::IsBrokerEGReadAuthorized},
    {"_isDataCaptureReadAuthorized", Op::GetDataAuthorization},
    {"_processWebByPassRequest", Op::ProcessWebByPassRequest},
};

class PlatformLogMessageTest : public BridgeTest, public ::testing::WithParamInterface<MethodCase> {
protected:
    // Whether the method answered as it does when it fails: null or false.
    bool answeredAsFailed(const char* javaMethod) {
        const std::string method = javaMethod;
        if (method == "getWebUserRole")
            return getWebUserRole(java(KELW("webusers")), java(KELW("carol"))) == nullptr;
        if (method == "_isBrokerEGReadAuthorized")
            return isBrokerEGReadAuthorized(java(KELW("b")), java(KELW("g")), nullptr, nullptr) ==
                   JNI_FALSE;
        if (method == "_isDataCaptureReadAuthorized")
            return isDataCaptureReadAuthorized(java(KELW("resource"))) == JNI_FALSE;
        return processWebByPassRequest(1, java(KELW("b")), java(KELW("d")), nullptr) == nullptr;
    }
};

TEST_P(PlatformLogMessageTest, NamesTheMethodAndThePlatformLog) {
    const MethodCase& param = GetParam();
    kelstandin::failOp(param.op);

    EXPECT_TRUE(answeredAsFailed(param.javaMethod));

    EXPECT_EQ(kelstandin::faultsInjected(), 1);
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(),
              std::string(param.javaMethod) +
                  ": the platform raised a failure; its record is in the platform log");
}

INSTANTIATE_TEST_SUITE_P(EachMethod, PlatformLogMessageTest, ::testing::ValuesIn(kMethodCases),
                         [](const auto& info) { return std::string(info.param.javaMethod); });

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
