// The two authorisation queries: their records, in order, and what the
// security manager receives.
#include "BridgeFixture.h"

namespace bridgetest {
namespace {

using kelstandin::Call;
using kelstandin::Op;

const Units kBroker(KELW("broker")), kGroup(KELW("group")), kUser(KELW("user")),
    kRole(KELW("role"));

// A null optional argument is not converted, so it leaves no conversion
// records, and stands for the empty string in its own place.
struct BrokerEGCase {
    const char* name;
    bool thirdGiven;
    bool fourthGiven;
    std::vector<Units> converted;  // in order of conversion
    std::vector<Units> asked;      // what the entry record shows and the security manager gets
};

void PrintTo(const BrokerEGCase& param, std::ostream* out) {
    *out << param.name;
}

class BrokerEGReadTest : public BridgeTest, public ::testing::WithParamInterface<BrokerEGCase> {};

TEST_P(BrokerEGReadTest, RecordsAndQueryFollowTheArguments) {
    const BrokerEGCase& param = GetParam();
    kelstandin::grantBrokerEGRead(param.asked[0], param.asked[1], param.asked[2], param.asked[3]);

    const jboolean answer = isBrokerEGReadAuthorized(java(kBroker), java(kGroup),
                                                     param.thirdGiven ? java(kUser) : nullptr,
                                                     param.fourthGiven ? java(kRole) : nullptr);

    EXPECT_EQ(answer, JNI_TRUE);
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<ExpectedRecord> expected;
    int token = 1;
    for (const Units& converted : param.converted)
        for (const ExpectedRecord& record : toKelWstringRecords(token++, converted))
            expected.push_back(record);
    std::vector<Insert> shown;
    for (const Units& value : param.asked)
        shown.push_back(wide(value));
    shown.push_back(end());
    expected.push_back({"FastEntry", kIsBrokerEGReadAuthorized, token, shown});
    expected.push_back({"FastExit", kIsBrokerEGReadAuthorized, token, {flag(true), end()}});
    EXPECT_EQ(describe(expected), capturedRecords());

    const std::vector<Call> calls = kelstandin::takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, Op::IsBrokerEGReadAuthorized);
    EXPECT_EQ(calls[0].strings, param.asked);
}

INSTANTIATE_TEST_SUITE_P(OptionalArguments, BrokerEGReadTest,
                         ::testing::Values(BrokerEGCase{"AllFour",
                                                        true,
                                                        true,
                                                        {kBroker, kGroup, kUser, kRole},
                                                        {kBroker, kGroup, kUser, kRole}},
                                           BrokerEGCase{"NullThirdAndFourth",
                                                        false,
                                                        false,
                                                        {kBroker, kGroup},
                                                        {kBroker, kGroup, Units(), Units()}},
                                           BrokerEGCase{"NullThirdOnly",
                                                        false,
                                                        true,
                                                        {kBroker, kGroup, kRole},
                                                        {kBroker, kGroup, Units(), kRole}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bridgetest
