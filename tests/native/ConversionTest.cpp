// The two string conversions: units pass unchanged both ways, the Java
// characters are held only while they are copied, and a failed NewString is
// reported as a KelRecoverableException, or a KelUnreachable should its
// throwSelf return.
#include "BridgeFixture.h"

#include <algorithm>

namespace bridgetest {
namespace {

using ConversionTest = BridgeTest;

using kelstandin::Op;
using kelstandin::Record;

// Every unit value, NUL and both surrogate halves included, in 100,000 units.
Units everyUnitValue() {
    Units units(100000, KelWchar());
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<KelWchar>(i & 0xFFFFu);
    return units;
}

struct UnitsCase {
    const char* name;
    Units units;
};

void PrintTo(const UnitsCase& param, std::ostream* out) {
    *out << param.name;
}

const UnitsCase kUnitsCases[] = {
    {"Empty", Units()},
    {"NulUnits", Units{KelWchar(0), KelWchar('a'), KelWchar(0), KelWchar(0)}},
    {"UnpairedSurrogates",
     Units{KelWchar(0xDC00), KelWchar('x'), KelWchar(0xD800), KelWchar(0xDBFF)}},
    {"SurrogatePairAndBeyondLatin", Units(KELW("\U0001F600\u00E9\uFFFF"))},
    {"HundredThousandUnits", everyUnitValue()},
};

class UnitsTest : public BridgeTest, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(UnitsTest, JavaToKelWstringKeepsEveryUnit) {
    const Units& units = GetParam().units;
    const jstring resource = java(units);

    isDataCaptureReadAuthorized(resource);

    const std::vector<kelstandin::Call> calls = kelstandin::takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].strings[1] == units) << "the security manager got other units";
    const std::vector<Record> records = kelstandin::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[1].inserts[0].wide == units) << "the conversion's exit record";
    EXPECT_TRUE(records[2].inserts[0].wide == units) << "the entry record";
    // The characters are got, measured and given back, in that order, and nothing else.
    const std::vector<FakeJni::Call>& jniCalls = iJni.calls();
    EXPECT_EQ(iJni.callNames(), (std::vector<std::string>{"GetStringChars", "GetStringLength",
                                                          "ReleaseStringChars"}));
    for (const FakeJni::Call& call : jniCalls)
        EXPECT_EQ(call.object, resource) << call.function;
}

TEST_P(UnitsTest, KelWstringToJavaKeepsEveryUnit) {
    const Units& units = GetParam().units;
    kelstandin::setBypassAnswer(0, {{units, units}});

    const jobjectArray answer =
        processWebByPassRequest(0, java(KELW("a")), java(KELW("b")), nullptr);

    ASSERT_NE(answer, nullptr);
    const std::vector<jobject>& elements = iJni.elementsOf(answer);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_TRUE(iJni.unitsOf(elements[0]) == units) << "the key";
    EXPECT_TRUE(iJni.unitsOf(elements[1]) == units) << "the value";
    EXPECT_FALSE(iJni.exceptionPending());
}

INSTANTIATE_TEST_SUITE_P(Units, UnitsTest, ::testing::ValuesIn(kUnitsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionTest, EmptyKelWstringGivesAJavaStringOfLengthZeroNotNull) {
    kelstandin::setBypassAnswer(0, {{Units(), Units()}});

    const jobjectArray answer =
        processWebByPassRequest(0, java(KELW("a")), java(KELW("b")), nullptr);

    ASSERT_NE(answer, nullptr);
    for (const jobject element : iJni.elementsOf(answer)) {
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(iJni.unitsOf(element).empty());
    }
}

// ---- a failed NewString ----------------------------------------------------

// A request whose answer has one pair, so the first NewString converts the key.
class NewStringFailureTest : public BridgeTest {
protected:
    jobjectArray requestFailingAtTheKey() {
        kelstandin::setBypassAnswer(0, {{Units(KELW("key")), Units(KELW("value"))}});
        iJni.failNext(FakeJni::Failable::NewString);
        return processWebByPassRequest(0, java(KELW("first")), java(KELW("second")), nullptr);
    }

    // The raise site, as the details of the failure carry it.
    static const Record& detailsOf(const std::vector<Record>& records) {
        for (const Record& record : records)
            if (record.kind == "Exception")
                return record;
        static const Record kNone;
        ADD_FAILURE() << "no Exception record";
        return kNone;
    }

    // The records of the request up to the failing conversion's entry.
    static std::vector<ExpectedRecord> recordsBeforeTheKey() {
        std::vector<ExpectedRecord> expected = toKelWstringRecords(1, Units(KELW("first")));
        for (const ExpectedRecord& record : toKelWstringRecords(2, Units(KELW("second"))))
            expected.push_back(record);
        expected.push_back(
            {"FastEntry",
             kProcessWebByPassRequest,
             3,
             {wide(Units(KELW("first"))), wide(Units(KELW("second"))), wide(Units()), end()}});
        expected.push_back({"writeEntry", kToJavaString, 4, {}});
        return expected;
    }
};

TEST_F(NewStringFailureTest, ExitThenRaiseRecordThenDetailsAndARuntimeException) {
    const jobjectArray answer = requestFailingAtTheKey();

    EXPECT_EQ(answer, nullptr);
    const std::vector<Record> records = kelstandin::takeRecords();
    const Record& details = detailsOf(records);
    EXPECT_NE(details.file.find("KelWebAdminAccess"), std::string::npos) << details.file;
    EXPECT_TRUE(details.source == Units(KELW("KelSupport"))) << "the default log source";
    std::vector<ExpectedRecord> expected = recordsBeforeTheKey();
    expected.push_back({"writeExit", kToJavaString, 4, {}});
    expected.push_back({"Trace",
                        kToJavaString,
                        4,
                        {text("Throwing exception"), text(details.file.c_str()),
                         number(details.line), text("0xC0001116L"), text("NewString() failed")}});
    expected.push_back({"Exception",
                        kToJavaString,
                        4,
                        {text("NewString() failed")},
                        static_cast<int>(0xC0001116u)});
    // No exit record for the method: the failure ends its work.
    EXPECT_EQ(describe(expected), describe(records));

    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(), "0xC0001116 KelWstringTojavaString: NewString() failed");
}

// The JVM's exception is described and cleared before the conversion
// reports; only the boundary's own exception is pending at the end.
TEST_F(NewStringFailureTest, DescribesAndClearsTheJavaExceptionFirst) {
    requestFailingAtTheKey();

    std::vector<std::string> names = iJni.callNames();
    const auto newString = std::find(names.begin(), names.end(), "NewString");
    ASSERT_NE(newString, names.end());
    EXPECT_EQ(
        std::vector<std::string>(newString, names.end()),
        (std::vector<std::string>{"NewString", "ExceptionOccurred", "ExceptionDescribe",
                                  "ExceptionClear", "ExceptionCheck", "FindClass", "ThrowNew"}));
    const auto describeCall = std::find_if(
        iJni.calls().begin(), iJni.calls().end(),
        [](const FakeJni::Call& call) { return call.function == "ExceptionDescribe"; });
    EXPECT_EQ(describeCall->text, "java/lang/OutOfMemoryError");
}

TEST_F(NewStringFailureTest, RaiseRecordIsDecidedByTheGateReadAfterTheExit) {
    kelstandin::setRecordHook([](const Record& record) {
        if (record.kind == "writeExit" && record.function == kToJavaString)
            closeTraceGate();
    });

    requestFailingAtTheKey();

    std::vector<ExpectedRecord> expected = recordsBeforeTheKey();
    expected.push_back({"writeExit", kToJavaString, 4, {}});
    expected.push_back({"Exception",
                        kToJavaString,
                        4,
                        {text("NewString() failed")},
                        static_cast<int>(0xC0001116u)});
    EXPECT_EQ(describe(expected), capturedRecords());
}

TEST_F(NewStringFailureTest, GateClosedLeavesOnlyTheDetails) {
    closeTraceGate();

    requestFailingAtTheKey();

    EXPECT_EQ(describe({{"Exception",
                         kToJavaString,
                         0,
                         {text("NewString() failed")},
                         static_cast<int>(0xC0001116u)}}),
              capturedRecords());
    EXPECT_EQ(iJni.pendingMessage(), "0xC0001116 KelWstringTojavaString: NewString() failed");
}

// Should throwSelf return, a KelUnreachable carries the raise site; its
// error record is written before the details go, whatever the gate.
struct UnreachableCase {
    const char* name;
    bool gateOpen;
};

void PrintTo(const UnreachableCase& param, std::ostream* out) {
    *out << param.name;
}

class ThrowSelfReturnsTest : public NewStringFailureTest,
                             public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(ThrowSelfReturnsTest, KelUnreachableCarriesTheRaiseSite) {
    if (!GetParam().gateOpen)
        closeTraceGate();
    kelstandin::failOp(Op::ThrowSelf);

    const jobjectArray answer = requestFailingAtTheKey();

    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(kelstandin::faultsInjected(), 1);
    const std::vector<Record> records = kelstandin::takeRecords();
    const Record& details = detailsOf(records);
    std::vector<ExpectedRecord> expected;
    if (GetParam().gateOpen) {
        expected = recordsBeforeTheKey();
        expected.push_back({"writeExit", kToJavaString, 4, {}});
        expected.push_back(
            {"Trace",
             kToJavaString,
             4,
             {text("Throwing exception"), text(details.file.c_str()), number(details.line),
              text("0xC0001116L"), text("NewString() failed")}});
    }
    expected.push_back({"Error",
                        "KelUnreachable",
                        0,
                        {text("KelUnreachable thrown"), stdString(details.file),
                         unsigned64(static_cast<std::uint64_t>(details.line))},
                        static_cast<int>(0xC0000840u)});
    expected.push_back({"Exception",
                        kToJavaString,
                        GetParam().gateOpen ? 4 : 0,
                        {text("NewString() failed")},
                        static_cast<int>(0xC0001116u)});
    EXPECT_EQ(describe(expected), describe(records));

    const Record& error = records[records.size() - 2];
    EXPECT_EQ(error.file, details.file);
    EXPECT_EQ(error.line, details.line);
    EXPECT_TRUE(error.source.empty());
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(), "0xC0000840 KelUnreachable thrown at " + details.file + ":" +
                                         std::to_string(details.line));
}

INSTANTIATE_TEST_SUITE_P(TraceGate, ThrowSelfReturnsTest,
                         ::testing::Values(UnreachableCase{"Open", true},
                                           UnreachableCase{"Closed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bridgetest
