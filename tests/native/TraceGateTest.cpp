// The trace gate: open from level 3 of the log filter up; closed, no trace
// operation is reached at all and the answer is the same; read anew at every
// record, so a filter changed during a call decides each record by itself,
// and a record written after no entry carries the token 0.
#include "BridgeFixture.h"

#include <climits>
#include <set>

namespace bridgetest {
namespace {

using kelstandin::Op;

const std::set<Op> kTraceOperations = {Op::WriteEntry,   Op::WriteExit,     Op::FastEntryItem,
                                       Op::FastExitItem, Op::FastTraceItem, Op::TraceItem};

const Units kFirst(KELW("b")), kSecond(KELW("g")), kData(KELW("webusers")), kAlice(KELW("alice"));
constexpr jint kType = 1;

// One call: its method and strings, a null pointer standing for a Java null.
struct CallCase : NamedCase {
    Method method;
    std::vector<const KelWchar*> strings;
};

class GateTest : public BridgeTest {
protected:
    // The stand-ins' answers for every row: each call below meets one of them.
    void SetUp() override {
        BridgeTest::SetUp();
        kelstandin::grantBrokerEGRead(kFirst, kSecond, Units(KELW("u")), Units(KELW("r")));
        kelstandin::grantDataCaptureRead(Units(KELW("r")));
        kelstandin::setUserValue(kData, kAlice, KELW("role"), KELW("*"));
        kelstandin::setUserValue(kData, KELW("*"), KELW("role"), KELW("viewer"));
        kelstandin::setBypassAnswer(kType, {{KELW("k2"), KELW("v2")}, {KELW("k1"), KELW("v1")}});
    }

    // The answer of the call, told as text so that answers compare.
    std::string callAndDescribe(const CallCase& row) {
        std::vector<jstring> strings;
        for (const KelWchar* units : row.strings)
            strings.push_back(units != nullptr ? java(units) : nullptr);
        const Answer answer = call(row.method, strings, kType);
        if (answersBoolean(row.method))
            return answer.flag == JNI_TRUE ? "true" : "false";
        if (row.method == Method::WebUserRole || answer.object == nullptr)
            return describeString(iJni, answer.object);
        std::string elements = "array";
        for (const jobject element : iJni.elementsOf(static_cast<jobjectArray>(answer.object)))
            elements += " " + describeString(iJni, element);
        return elements;
    }
};

// ---- the gate closed --------------------------------------------------------

struct ClosedCase : CallCase {
    std::string answer;
};

class GateClosedTest : public GateTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(GateClosedTest, NoTraceOperationAndTheSameAnswer) {
    EXPECT_EQ(callAndDescribe(GetParam()), GetParam().answer) << "tracing on";
    EXPECT_FALSE(capturedRecords().empty());
    std::vector<Op> reached;
    kelstandin::setHook([&](Op op) { reached.push_back(op); });
    closeTraceGate();

    EXPECT_EQ(callAndDescribe(GetParam()), GetParam().answer) << "tracing off";

    kelstandin::setHook(nullptr);
    EXPECT_FALSE(reached.empty());
    for (const Op op : reached)
        EXPECT_EQ(kTraceOperations.count(op), 0u) << kelstandin::opName(op);
    EXPECT_TRUE(capturedRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, GateClosedTest,
    ::testing::Values(
        ClosedCase{
            {{"BrokerEGRead"}, Method::BrokerEGRead, {KELW("b"), KELW("g"), KELW("u"), KELW("r")}},
            "true"},
        ClosedCase{{{"DataCaptureRead"}, Method::DataCaptureRead, {KELW("r")}}, "true"},
        ClosedCase{{{"OwnGenericRole"}, Method::WebUserRole, {KELW("webusers"), KELW("alice")}},
                   "wide\"alice\""},
        ClosedCase{{{"GenericEntryRole"}, Method::WebUserRole, {KELW("webusers"), KELW("bob")}},
                   "wide\"viewer\""},
        ClosedCase{{{"NoRole"}, Method::WebUserRole, {KELW("other"), KELW("alice")}}, "wide\"\""},
        ClosedCase{
            {{"WebByPassRequest"}, Method::WebByPassRequest, {KELW("a"), KELW("b"), KELW("c")}},
            "array wide\"k1\" wide\"v1\" wide\"k2\" wide\"v2\""}),
    CaseName());

// ---- the levels of the filter -------------------------------------------------

class GateLevelTest : public GateTest, public ::testing::WithParamInterface<int> {};

TEST_P(GateLevelTest, OpenFromLevelThreeUp) {
    const int level = GetParam();
    kelstandin::setLogFilter(level);

    isDataCaptureReadAuthorized(java(KELW("r")));

    EXPECT_EQ(capturedRecords().size(), level >= KelLog::kTrace ? 4u : 0u) << "level " << level;
}

INSTANTIATE_TEST_SUITE_P(Levels, GateLevelTest,
                         ::testing::Values(KelLog::kOff, KelLog::kWarning, KelLog::kTrace,
                                           KelLog::kDebug, INT_MAX));

// ---- the gate changed during a call -------------------------------------------

struct ToggleCase : CallCase {
    bool startOpen;
    Op at;           // the gate flips when this operation is reached...
    int occurrence;  // ...for this time
    std::vector<ExpectedRecord> records;
};

class GateToggledTest : public GateTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(GateToggledTest, EachRecordIsDecidedByItself) {
    const ToggleCase& param = GetParam();
    param.startOpen ? openTraceGate() : closeTraceGate();
    int seen = 0;
    kelstandin::setHook([&](Op op) {
        if (op == param.at && ++seen == param.occurrence)
            param.startOpen ? closeTraceGate() : openTraceGate();
    });

    callAndDescribe(param);

    EXPECT_EQ(describe(param.records), capturedRecords());
}

const CallCase kBrokerEG{
    {"BrokerEGRead"}, Method::BrokerEGRead, {KELW("b"), KELW("g"), nullptr, nullptr}};
const std::vector<Insert> kEntryInserts = {wide(kFirst), wide(kSecond), wide(Units()),
                                           wide(Units()), end()};

INSTANTIATE_TEST_SUITE_P(
    Calls, GateToggledTest,
    ::testing::Values(
        // The first conversion started without an entry, so its exit carries 0.
        ToggleCase{{{"BrokerEGOpenedInTheFirstConversion"}, kBrokerEG.method, kBrokerEG.strings},
                   false,
                   Op::StringFromUnits,
                   1,
                   {{"FastExit", kToKelWstring, 0, {wide(kFirst), end()}},
                    {"writeEntry", kToKelWstring, 1, {}},
                    {"FastExit", kToKelWstring, 1, {wide(kSecond), end()}},
                    {"FastEntry", kIsBrokerEGReadAuthorized, 2, kEntryInserts},
                    {"FastExit", kIsBrokerEGReadAuthorized, 2, {flag(false), end()}}}},
        ToggleCase{{{"BrokerEGClosedInTheFirstConversion"}, kBrokerEG.method, kBrokerEG.strings},
                   true,
                   Op::StringFromUnits,
                   1,
                   {{"writeEntry", kToKelWstring, 1, {}}}},
        ToggleCase{{{"BrokerEGOpenedAtTheQuery"}, kBrokerEG.method, kBrokerEG.strings},
                   false,
                   Op::IsBrokerEGReadAuthorized,
                   1,
                   {{"FastExit", kIsBrokerEGReadAuthorized, 0, {flag(false), end()}}}},
        ToggleCase{{{"BrokerEGClosedAtTheQuery"}, kBrokerEG.method, kBrokerEG.strings},
                   true,
                   Op::IsBrokerEGReadAuthorized,
                   1,
                   {{"writeEntry", kToKelWstring, 1, {}},
                    {"FastExit", kToKelWstring, 1, {wide(kFirst), end()}},
                    {"writeEntry", kToKelWstring, 2, {}},
                    {"FastExit", kToKelWstring, 2, {wide(kSecond), end()}},
                    {"FastEntry", kIsBrokerEGReadAuthorized, 3, kEntryInserts}}},
        ToggleCase{{{"DataCaptureOpenedAtTheQuery"}, Method::DataCaptureRead, {KELW("x")}},
                   false,
                   Op::GetDataAuthorization,
                   1,
                   {{"FastExit", kIsDataCaptureReadAuthorized, 0, {flag(false), end()}}}},
        ToggleCase{{{"WebUserRoleOpenedAfterTheEntry"},
                    Method::WebUserRole,
                    {KELW("other"), KELW("alice")}},
                   false,
                   Op::InitialisationData,
                   1,
                   {{"FastTrace",
                     kGetWebUserRole,
                     0,
                     {text("looked up user; exists"), wide(kAlice), flag(false), end()}},
                    {"FastTrace",
                     kGetWebUserRole,
                     0,
                     {text("looked up generic; exists"), flag(false), end()}},
                    {"FastExit", kGetWebUserRole, 0, {wide(Units()), end()}}}},
        ToggleCase{{{"WebByPassOpenedAtTheCache"},
                    Method::WebByPassRequest,
                    {KELW("a"), KELW("b"), KELW("c")}},
                   false,
                   Op::ProcessWebByPassRequest,
                   1,
                   {{"writeEntry", kToJavaString, 1, {}},
                    {"writeExit", kToJavaString, 1, {}},
                    {"writeEntry", kToJavaString, 2, {}},
                    {"writeExit", kToJavaString, 2, {}},
                    {"writeEntry", kToJavaString, 3, {}},
                    {"writeExit", kToJavaString, 3, {}},
                    {"writeEntry", kToJavaString, 4, {}},
                    {"writeExit", kToJavaString, 4, {}},
                    {"writeExit", kProcessWebByPassRequest, 0, {}}}}),
    CaseName());

}  // namespace
}  // namespace bridgetest
