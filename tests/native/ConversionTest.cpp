// The two string conversions: units pass unchanged both ways, the Java
// characters are held only while they are copied, and a failed NewString is
// reported as a KelRecoverableException, or a KelUnreachable should its
// throwSelf return.
#include "BridgeFixture.h"

#include <algorithm>

namespace bridgetest {
namespace {

using ConversionTest = BridgeTest;

using kelstandin::Call;
using kelstandin::Op;
using kelstandin::Record;

// Every unit value, NUL and both surrogate halves included, in 100,000 units.
Units everyUnitValue() {
    // 100,000 is more than the 65,536 possible values, so they wrap: index 65,536 holds 0 again
    // and the last index, 99,999, holds 34,463.
    Units units(100000, KelWchar());
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<KelWchar>(i & 0xFFFFu);
    return units;
}

struct UnitsCase : NamedCase {
    Units units;
};

// The inner braces fill the NamedCase base. NulUnits begins with a zero, so a conversion that
// measured up to a terminator would find length 0 instead of 4; UnpairedSurrogates has a low half
// with nothing before it and high halves with no low half after them, which a detour through
// strict UTF-8 could not carry.
const UnitsCase kUnitsCases[] = {
    {{"Empty"}, Units()},
    {{"NulUnits"}, Units{KelWchar(0), KelWchar('a'), KelWchar(0), KelWchar(0)}},
    {{"UnpairedSurrogates"},
     Units{KelWchar(0xDC00), KelWchar('x'), KelWchar(0xD800), KelWchar(0xDBFF)}},
    {{"SurrogatePairAndBeyondLatin"}, Units(KELW("\U0001F600\u00E9\uFFFF"))},
    {{"HundredThousandUnits"}, everyUnitValue()},
};

class UnitsTest : public BridgeTest, public ::testing::WithParamInterface<UnitsCase> {};

// Follows one argument to three places: the call that reaches the security manager, the exit
// record of the conversion and the entry record of the method. The answer itself is ignored, as no
// policy is set for the resource.
TEST_P(UnitsTest, JavaToKelWstringKeepsEveryUnit) {
    const Units& units = GetParam().units;
    const jstring resource = java(units);

    isDataCaptureReadAuthorized(resource);

    const std::vector<kelstandin::Call> calls = kelstandin::takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].strings.size(), 2u);
    // Comparing inside EXPECT_TRUE makes a mismatch print this short message rather than up to
    // 100,000 units.
    EXPECT_TRUE(calls[0].strings[1] == units) << "the security manager got other units";
    const std::vector<Record> records = kelstandin::takeRecords();
    // Records 0 and 1 are the conversion's pair, as in toKelWstringRecords(), and record 2 is the
    // method's entry. Each size is asserted before indexing, because reading past the end would be
    // undefined.
    ASSERT_EQ(records.size(), 4u);
    ASSERT_EQ(records[1].inserts.size(), 2u);
    EXPECT_TRUE(records[1].inserts[0].wide == units) << "the conversion's exit record";
    ASSERT_EQ(records[2].inserts.size(), 2u);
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
    // The 0 here is the request type and must equal the one passed to processWebByPassRequest()
    // below, or the answer would not be found.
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

INSTANTIATE_TEST_SUITE_P(Units, UnitsTest, ::testing::ValuesIn(kUnitsCases), CaseName());

// The Empty row of UnitsTest compares units only; here a null element is ruled out explicitly
// before its units are read.
TEST_F(ConversionTest, EmptyKelWstringGivesAJavaStringOfLengthZeroNotNull) {
    kelstandin::setBypassAnswer(0, {{Units(), Units()}});

    const jobjectArray answer =
        processWebByPassRequest(0, java(KELW("a")), java(KELW("b")), nullptr);

    ASSERT_NE(answer, nullptr);
    const std::vector<jobject>& elements = iJni.elementsOf(answer);
    ASSERT_EQ(elements.size(), 2u);
    for (const jobject element : elements) {
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(iJni.unitsOf(element).empty());
    }
}

// ---- a failed NewString ----------------------------------------------------

enum class Gate { Open, Closed, ClosedAfterTheExit };

// A failed NewString under each state of the gate, with throwSelf throwing
// or returning: the records and the Java exception that each calls for.
struct NewStringFailureCase : NamedCase {
    // Closed takes effect before the request starts, ClosedAfterTheExit in the middle of it,
    // through a record hook.
    Gate gate;
    bool throwSelfReturns;
};

class NewStringFailureTest : public BridgeTest,
                             public ::testing::WithParamInterface<NewStringFailureCase> {
protected:
    // A request whose answer has one pair, so the first NewString converts the key.
    jobjectArray requestFailingAtTheKey() {
        // One pair needs two NewString calls, key first, so the failure armed here ends the
        // request before the value is reached. The java() arguments are made after arming and must
        // not use the failure up.
        kelstandin::setBypassAnswer(0, {{Units(KELW("key")), Units(KELW("value"))}});
        iJni.failNext(FakeJni::Failable::NewString);
        return processWebByPassRequest(0, java(KELW("first")), java(KELW("second")), nullptr);
    }

    // The records of the request up to the failing conversion's entry.
    static std::vector<ExpectedRecord> recordsBeforeTheKey() {
        std::vector<ExpectedRecord> expected = toKelWstringRecords(1, Units(KELW("first")));
        for (const ExpectedRecord& record : toKelWstringRecords(2, Units(KELW("second"))))
            expected.push_back(record);
        // The null third argument has no conversion records of its own, yet appears in the entry
        // as an empty wide insert. Label 3 follows the two conversions' labels 1 and 2.
        expected.push_back(
            {"FastEntry",
             kProcessWebByPassRequest,
             3,
             {wide(Units(KELW("first"))), wide(Units(KELW("second"))), wide(Units()), end()}});
        expected.push_back({"writeEntry", kToJavaString, 4, {}});
        return expected;
    }
};

// Builds the expected records from the state of the gate and compares them whole, then checks the
// native exception made, the Java exception left pending and the order of the JNI calls. With the
// gate open and throwSelf throwing, nine records are expected; with the gate closed, only the
// Exception record.
TEST_P(NewStringFailureTest, ReportedWithTheRaiseSiteAndARuntimeException) {
    const NewStringFailureCase& param = GetParam();
    if (param.gate == Gate::Closed)
        closeTraceGate();
    // The hook closes the gate as the conversion's exit is written, so entry and exit are still
    // recorded but the Trace record that would follow is not. TearDown() removes the hook.
    if (param.gate == Gate::ClosedAfterTheExit)
        kelstandin::setRecordHook([](const Record& record) {
            if (record.kind == "writeExit" && record.function == kToJavaString)
                closeTraceGate();
        });
    if (param.throwSelfReturns)
        kelstandin::failOp(Op::ThrowSelf);

    const jobjectArray answer = requestFailingAtTheKey();

    EXPECT_EQ(answer, nullptr);
    const std::vector<Record> records = kelstandin::takeRecords();
    // The raise site's file and line are taken from this record and reused below for the Trace
    // row, the Error row and the Java message, so the test doesn't depend on a fixed line number.
    const auto details = std::find_if(records.begin(), records.end(), [](const Record& record) {
        return record.kind == "Exception";
    });
    ASSERT_NE(details, records.end()) << "no Exception record";
    EXPECT_NE(details->file.find("KelWebAdminAccess"), std::string::npos) << details->file;
    EXPECT_TRUE(details->source == Units(KELW("KelSupport"))) << "the default log source";
    // The exit comes before the raise record; no exit record for the method,
    // as the failure ends its work.
    std::vector<ExpectedRecord> expected;
    if (param.gate != Gate::Closed) {
        expected = recordsBeforeTheKey();
        expected.push_back({"writeExit", kToJavaString, 4, {}});
    }
    if (param.gate == Gate::Open)
        expected.push_back(
            {"Trace",
             kToJavaString,
             4,
             {text("Throwing exception"), text(details->file.c_str()), number(details->line),
              text("0xC0001116L"), text("NewString() failed")}});
    // Should throwSelf return, a KelUnreachable carries the raise site; its
    // error record is written before the details go, whatever the gate.
    if (param.throwSelfReturns)
        expected.push_back({"Error",
                            "KelUnreachable",
                            0,
                            {text("KelUnreachable thrown"), stdString(details->file),
                             unsigned64(static_cast<std::uint64_t>(details->line))},
                            static_cast<int>(0xC0000840u)});
    // The token is the one the conversion got at its entry, hence still 4 if the gate closes
    // later, and 0 if it was closed from the start. The code doesn't fit a positive int;
    // describe() casts it back to print 0xC0001116.
    expected.push_back({"Exception",
                        kToJavaString,
                        param.gate == Gate::Closed ? 0 : 4,
                        {text("NewString() failed")},
                        static_cast<int>(0xC0001116u)});
    EXPECT_EQ(describe(expected), describe(records));

    if (param.throwSelfReturns) {
        // The Error record stands directly before the Exception record, so it is second from the
        // end; the size check keeps the subtraction from wrapping below zero. describe() leaves
        // out file, line and source, so they are compared here.
        ASSERT_GE(records.size(), 2u);
        const Record& error = records[records.size() - 2];
        EXPECT_EQ(error.file, details->file);
        EXPECT_EQ(error.line, details->line);
        EXPECT_TRUE(error.source.empty());
    }
    const std::vector<Call> calls = kelstandin::takeCalls();
    const auto raised = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
        return call.op == Op::RecoverableException;
    });
    ASSERT_NE(raised, calls.end()) << "no KelRecoverableException made";
    EXPECT_EQ(raised->number, 4) << "the exception type value";
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    // The message carries the code of the exception that reached the boundary: 0xC0000840 with
    // file and line if throwSelf returned, otherwise 0xC0001116 with the conversion's name.
    EXPECT_EQ(iJni.pendingMessage(), param.throwSelfReturns
                                         ? "0xC0000840 KelUnreachable thrown at " + details->file +
                                               ":" + std::to_string(details->line)
                                         : "0xC0001116 KelWstringTojavaString: NewString() failed");

    // The JVM's exception is described and cleared before the conversion
    // reports; only the boundary's own exception is pending at the end.
    const std::vector<std::string> names = iJni.callNames();
    // Starting at the first NewString drops the calls that converted the arguments. The list is
    // exact to its end, so a further NewString for the value would fail it.
    const auto newString = std::find(names.begin(), names.end(), "NewString");
    ASSERT_NE(newString, names.end());
    EXPECT_EQ(
        std::vector<std::string>(newString, names.end()),
        (std::vector<std::string>{"NewString", "ExceptionOccurred", "ExceptionDescribe",
                                  "ExceptionClear", "ExceptionCheck", "FindClass", "ThrowNew"}));
    const auto described = std::find_if(
        iJni.calls().begin(), iJni.calls().end(),
        [](const FakeJni::Call& call) { return call.function == "ExceptionDescribe"; });
    ASSERT_NE(described, iJni.calls().end());
    // The text shows which exception was described: the JVM's own, not the RuntimeException thrown
    // afterwards.
    EXPECT_EQ(described->text, "java/lang/OutOfMemoryError");
}

// ThrowSelf returning is paired with the open and the closed gate only, which makes five rows of
// the six combinations.
INSTANTIATE_TEST_SUITE_P(
    GateAndThrowSelf, NewStringFailureTest,
    ::testing::Values(NewStringFailureCase{{"GateOpen"}, Gate::Open, false},
                      NewStringFailureCase{{"GateClosed"}, Gate::Closed, false},
                      NewStringFailureCase{
                          {"GateClosedAfterTheExit"}, Gate::ClosedAfterTheExit, false},
                      NewStringFailureCase{{"ThrowSelfReturnsGateOpen"}, Gate::Open, true},
                      NewStringFailureCase{{"ThrowSelfReturnsGateClosed"}, Gate::Closed, true}),
    CaseName());

}  // namespace
}  // namespace bridgetest
