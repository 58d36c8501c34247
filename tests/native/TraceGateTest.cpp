// The trace gate: closed, no trace operation is reached at all; read anew at
// every record, so a filter changed during a call decides each record by
// itself, and a record written after no entry carries the token 0.
#include "BridgeFixture.h"

#include <set>

namespace bridgetest {
namespace {

using TraceGateTest = BridgeTest;

using kelstandin::Op;

const std::set<Op> kTraceOperations = {Op::WriteEntry,   Op::WriteExit,     Op::FastEntryItem,
                                       Op::FastExitItem, Op::FastTraceItem, Op::TraceItem};

enum class Export {
    IsBrokerEGReadAuthorized,
    IsDataCaptureReadAuthorized,
    ProcessWebByPassRequest
};

std::string nameOf(Export which) {
    switch (which) {
        case Export::IsBrokerEGReadAuthorized: return "IsBrokerEGReadAuthorized";
        case Export::IsDataCaptureReadAuthorized: return "IsDataCaptureReadAuthorized";
        case Export::ProcessWebByPassRequest: return "ProcessWebByPassRequest";
    }
    return "?";
}

class GateClosedTest : public BridgeTest, public ::testing::WithParamInterface<Export> {
protected:
    // The export's result, told as text so that results compare.
    std::string callWith(bool gateOpen) {
        gateOpen ? openTraceGate() : closeTraceGate();
        switch (GetParam()) {
            case Export::IsBrokerEGReadAuthorized:
                return std::to_string(isBrokerEGReadAuthorized(java(KELW("b")), java(KELW("g")),
                                                               java(KELW("u")), java(KELW("r"))));
            case Export::IsDataCaptureReadAuthorized:
                return std::to_string(isDataCaptureReadAuthorized(java(KELW("r"))));
            case Export::ProcessWebByPassRequest: break;
        }
        const jobjectArray answer =
            processWebByPassRequest(1, java(KELW("a")), java(KELW("b")), java(KELW("c")));
        std::string text;
        for (const jobject element : iJni.elementsOf(answer))
            text += kelstandin::toUtf8(iJni.unitsOf(element)) + ";";
        return text;
    }
};

TEST_P(GateClosedTest, NoTraceOperationAndTheSameResult) {
    kelstandin::grantBrokerEGRead(Units(KELW("b")), Units(KELW("g")), Units(KELW("u")),
                                  Units(KELW("r")));
    kelstandin::grantDataCaptureRead(Units(KELW("r")));
    kelstandin::setBypassAnswer(1, {{Units(KELW("k")), Units(KELW("v"))}});
    const std::string resultWithTracing = callWith(true);
    kelstandin::takeRecords();
    std::vector<Op> reached;
    kelstandin::setHook([&](Op op) { reached.push_back(op); });

    EXPECT_EQ(callWith(false), resultWithTracing);

    kelstandin::setHook(nullptr);
    EXPECT_FALSE(reached.empty());
    for (const Op op : reached)
        EXPECT_EQ(kTraceOperations.count(op), 0u) << kelstandin::opName(op);
    EXPECT_TRUE(kelstandin::takeRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(Exports, GateClosedTest,
                         ::testing::Values(Export::IsBrokerEGReadAuthorized,
                                           Export::IsDataCaptureReadAuthorized,
                                           Export::ProcessWebByPassRequest),
                         [](const auto& info) { return nameOf(info.param); });

// ---- the gate changed during a call ---------------------------------------

struct ToggleCase {
    const char* name;
    bool startOpen;
    Op at;           // the gate flips when this operation is reached...
    int occurrence;  // ...for this time
    std::vector<ExpectedRecord> records;
};

void PrintTo(const ToggleCase& param, std::ostream* out) {
    *out << param.name;
}

const Units kFirst(KELW("b")), kSecond(KELW("g"));

class GateToggledTest : public BridgeTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(GateToggledTest, EachRecordIsDecidedByItself) {
    const ToggleCase& param = GetParam();
    param.startOpen ? openTraceGate() : closeTraceGate();
    int seen = 0;
    kelstandin::setHook([&](Op op) {
        if (op == param.at && ++seen == param.occurrence)
            param.startOpen ? closeTraceGate() : openTraceGate();
    });

    isBrokerEGReadAuthorized(java(kFirst), java(kSecond), nullptr, nullptr);

    EXPECT_EQ(describe(param.records), capturedRecords());
}

const std::vector<Insert> kEntryInserts = {wide(kFirst), wide(kSecond), wide(Units()),
                                           wide(Units()), end()};

INSTANTIATE_TEST_SUITE_P(
    IsBrokerEGReadAuthorized, GateToggledTest,
    ::testing::Values(
        // The first conversion started without an entry, so its exit carries 0.
        ToggleCase{"OpenedInTheFirstConversion",
                   false,
                   Op::StringFromUnits,
                   1,
                   {{"FastExit", kToKelWstring, 0, {wide(kFirst), end()}},
                    {"writeEntry", kToKelWstring, 1, {}},
                    {"FastExit", kToKelWstring, 1, {wide(kSecond), end()}},
                    {"FastEntry", kIsBrokerEGReadAuthorized, 2, kEntryInserts},
                    {"FastExit", kIsBrokerEGReadAuthorized, 2, {flag(false), end()}}}},
        ToggleCase{"ClosedInTheFirstConversion",
                   true,
                   Op::StringFromUnits,
                   1,
                   {{"writeEntry", kToKelWstring, 1, {}}}},
        ToggleCase{"OpenedAtTheQuery",
                   false,
                   Op::IsBrokerEGReadAuthorized,
                   1,
                   {{"FastExit", kIsBrokerEGReadAuthorized, 0, {flag(false), end()}}}},
        ToggleCase{"ClosedAtTheQuery",
                   true,
                   Op::IsBrokerEGReadAuthorized,
                   1,
                   {{"writeEntry", kToKelWstring, 1, {}},
                    {"FastExit", kToKelWstring, 1, {wide(kFirst), end()}},
                    {"writeEntry", kToKelWstring, 2, {}},
                    {"FastExit", kToKelWstring, 2, {wide(kSecond), end()}},
                    {"FastEntry", kIsBrokerEGReadAuthorized, 3, kEntryInserts}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceGateTest, DataCaptureExitWithoutEntryCarriesTokenZero) {
    closeTraceGate();
    kelstandin::setHook([](Op op) {
        if (op == Op::GetDataAuthorization)
            openTraceGate();
    });

    isDataCaptureReadAuthorized(java(KELW("r")));

    EXPECT_EQ(describe({{"FastExit", kIsDataCaptureReadAuthorized, 0, {flag(false), end()}}}),
              capturedRecords());
}

}  // namespace
}  // namespace bridgetest
