// The two authorisation queries: their records, in order, and what the
// security manager receives.
#include "BridgeFixture.h"

#include <algorithm>

namespace bridgetest {
namespace {

using kelstandin::Call;
using kelstandin::Op;

// The four values differ, so two arguments passed on in the wrong order would show up in the
// comparisons below.
const Units kBroker(KELW("broker")), kGroup(KELW("group")), kUser(KELW("user")),
    kRole(KELW("role"));

// A null optional argument is not converted, so it leaves no conversion
// records, and stands for the empty string in its own place.
struct BrokerEGCase : NamedCase {
    // False passes a Java null as the user; fourthGiven does the same for the role.
    bool thirdGiven;
    bool fourthGiven;
    std::vector<Units> converted;  // in order of conversion
    std::vector<Units> asked;      // what the entry record shows and the security manager gets
};

class BrokerEGReadTest : public BridgeTest, public ::testing::WithParamInterface<BrokerEGCase> {};

// The expected records are built from the case: those of each conversion first, then the query's
// own entry and exit.
TEST_P(BrokerEGReadTest, RecordsAndQueryFollowTheArguments) {
    const BrokerEGCase& param = GetParam();
    // The grant holds the strings the security manager should get, with an empty one for each
    // null, so a true answer already depends on the right strings arriving.
    kelstandin::grantBrokerEGRead(param.asked[0], param.asked[1], param.asked[2], param.asked[3]);

    const jboolean answer = isBrokerEGReadAuthorized(java(kBroker), java(kGroup),
                                                     param.thirdGiven ? java(kUser) : nullptr,
                                                     param.fourthGiven ? java(kRole) : nullptr);

    EXPECT_EQ(answer, JNI_TRUE);
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<ExpectedRecord> expected;
    // Each conversion takes the next token and the query's own records take the one after the
    // last. AllFour gives 1 to 4 for the conversions and 5 for the query; NullThirdOnly converts
    // the role third, so it has 3 and the query 4, though the role stays the fourth string asked.
    int token = 1;
    for (const Units& converted : param.converted)
        for (const ExpectedRecord& record : toKelWstringRecords(token++, converted))
            expected.push_back(record);
    std::vector<Insert> shown;
    for (const Units& value : param.asked)
        shown.push_back(wide(value));
    shown.push_back(end());
    expected.push_back({"FastEntry", kIsBrokerEGReadAuthorized, token, shown});
    // The exit record carries the same token as the entry record, which ties the two together.
    expected.push_back({"FastExit", kIsBrokerEGReadAuthorized, token, {flag(true), end()}});
    EXPECT_EQ(describe(expected), capturedRecords());

    const std::vector<Call> calls = kelstandin::takeCalls();
    // An assertion and not an expectation, because calls[0] is read next and would not exist in an
    // empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, Op::IsBrokerEGReadAuthorized);
    EXPECT_EQ(calls[0].strings, param.asked);
}

INSTANTIATE_TEST_SUITE_P(OptionalArguments, BrokerEGReadTest,
                         ::testing::Values(BrokerEGCase{{"AllFour"},
                                                        true,
                                                        true,
                                                        {kBroker, kGroup, kUser, kRole},
                                                        {kBroker, kGroup, kUser, kRole}},
                                           BrokerEGCase{{"NullThirdAndFourth"},
                                                        false,
                                                        false,
                                                        {kBroker, kGroup},
                                                        {kBroker, kGroup, Units(), Units()}},
                                           BrokerEGCase{{"NullThirdOnly"},
                                                        false,
                                                        true,
                                                        {kBroker, kGroup, kRole},
                                                        {kBroker, kGroup, Units(), kRole}}),
                         CaseName());

// getDataAuthorization always gets the empty string first, the argument
// second and the flags true, false, false; the answer goes back unchanged.
struct DataCaptureCase : NamedCase {
    bool granted;
};

class DataCaptureReadTest : public BridgeTest,
                            public ::testing::WithParamInterface<DataCaptureCase> {};

TEST_P(DataCaptureReadTest, RecordsAndQueryFollowTheArgument) {
    const Units resource(KELW("capture"));
    if (GetParam().granted)
        kelstandin::grantDataCaptureRead(resource);

    const jboolean answer = isDataCaptureReadAuthorized(java(resource));

    EXPECT_EQ(answer, GetParam().granted ? JNI_TRUE : JNI_FALSE);
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<ExpectedRecord> expected = toKelWstringRecords(1, resource);
    // There is one conversion, with token 1, so the query's records have token 2. The entry record
    // shows the resource alone: neither the empty first string nor the three flags appear in it.
    expected.push_back({"FastEntry", kIsDataCaptureReadAuthorized, 2, {wide(resource), end()}});
    expected.push_back(
        {"FastExit", kIsDataCaptureReadAuthorized, 2, {flag(GetParam().granted), end()}});
    EXPECT_EQ(describe(expected), capturedRecords());

    const std::vector<Call> calls = kelstandin::takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, Op::GetDataAuthorization);
    EXPECT_EQ(calls[0].strings, (std::vector<Units>{Units(), resource}));
    EXPECT_EQ(calls[0].flags, (std::vector<bool>{true, false, false}));
}

INSTANTIATE_TEST_SUITE_P(Answers, DataCaptureReadTest,
                         ::testing::Values(DataCaptureCase{{"Granted"}, true},
                                           DataCaptureCase{{"Denied"}, false}),
                         CaseName());

using AuthorisationTest = BridgeTest;

TEST_F(AuthorisationTest, ADeniedBrokerEGReadIsAnOrdinaryFalse) {
    // The grant differs from the question in the role alone, so three matching strings out of four
    // must still give a refusal.
    kelstandin::grantBrokerEGRead(kBroker, kGroup, kUser, Units(KELW("other role")));

    EXPECT_EQ(isBrokerEGReadAuthorized(java(kBroker), java(kGroup), java(kUser), java(kRole)),
              JNI_FALSE);

    EXPECT_FALSE(iJni.exceptionPending());
    const std::vector<kelstandin::Record> records = kelstandin::takeRecords();
    ASSERT_FALSE(records.empty());
    // Described alone, the exit record has token 1; in the full list of the same call it would
    // come after four conversions and have 5.
    EXPECT_EQ(describe({records.back()}),
              describe({{"FastExit", kIsBrokerEGReadAuthorized, 1, {flag(false), end()}}}));
    for (const kelstandin::Record& record : records)
        EXPECT_TRUE(record.kind != "Error" && record.kind != "Exception") << record.text;
}

// The platform operations a query reaches after its entry record: the
// security manager is asked for anew, just before each query.
std::vector<Op> operationsAfterTheEntry(const std::vector<Op>& reached) {
    // Conversions do not reach FastEntryItem, so the first one found belongs to the query's entry
    // record. When there is none the result is empty, since entry + 1 would then lie past the end.
    const auto entry = std::find(reached.begin(), reached.end(), Op::FastEntryItem);
    return entry == reached.end() ? std::vector<Op>() : std::vector<Op>(entry + 1, reached.end());
}

TEST_F(AuthorisationTest, SecurityManagerIsAskedForJustBeforeEachQuery) {
    std::vector<Op> reached;
    // The hook sees every operation in order. The list is cleared between the two queries, so that
    // the second search cannot find the entry of the first.
    kelstandin::setHook([&](Op op) { reached.push_back(op); });

    isBrokerEGReadAuthorized(java(kBroker), java(kGroup), java(kUser), java(kRole));
    const std::vector<Op> brokerEG = operationsAfterTheEntry(reached);
    reached.clear();
    isDataCaptureReadAuthorized(java(kBroker));
    const std::vector<Op> dataCapture = operationsAfterTheEntry(reached);

    // The four arguments are copied after the security manager is fetched and before it is asked.
    EXPECT_EQ(brokerEG, (std::vector<Op>{Op::SecurityManagerInstance, Op::StringCopy,
                                         Op::StringCopy, Op::StringCopy, Op::StringCopy,
                                         Op::IsBrokerEGReadAuthorized, Op::FastExitItem}));
    // Here the empty first string is made before the security manager is fetched, so nothing
    // stands between fetching and asking.
    EXPECT_EQ(dataCapture, (std::vector<Op>{Op::StringFromText, Op::SecurityManagerInstance,
                                            Op::GetDataAuthorization, Op::FastExitItem}));
}

}  // namespace
}  // namespace bridgetest
