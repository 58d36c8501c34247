// The failure boundary of the authorisation queries: whatever the platform,
// the string library or the JVM fails with becomes a pending Java exception
// and a false answer; nothing escapes to the JVM, no exit record is written
// and every string made for the call is released (the fixture checks that).
#include "BridgeFixture.h"

namespace bridgetest {
namespace {

using kelstandin::Op;
using kelstandin::Record;

// Shared by the tests that make a query fail: it asks with fixed strings and looks through the
// records and JNI calls left behind.
class QueryTest : public BridgeTest {
protected:
    // The strings are fixed, so a test that wants a true answer in the absence of a failure must
    // grant exactly these. Any method other than DataCaptureRead is asked as the broker query.
    jboolean ask(Method query) {
        if (query == Method::DataCaptureRead)
            return isDataCaptureReadAuthorized(java(KELW("resource")));
        return isBrokerEGReadAuthorized(java(KELW("b")), java(KELW("g")), java(KELW("u")),
                                        java(KELW("r")));
    }

    // The function name is compared too, because the string conversions write records of their own
    // under another name.
    bool recorded(const std::vector<Record>& records, const char* kind, Method query) {
        for (const Record& record : records)
            if (record.kind == kind && record.function == traceNameOf(query))
                return true;
        return false;
    }

    // The JNI calls that end the call, as many as `expected` has.
    std::vector<std::string> lastCalls(const std::vector<std::string>& expected) {
        const std::vector<std::string> names = iJni.callNames();
        // With fewer calls than expected, all are returned: the subtraction below would go before
        // the start of the list, and the comparison then fails showing what was really called.
        if (names.size() < expected.size())
            return names;
        return std::vector<std::string>(names.end() - expected.size(), names.end());
    }
};

// ---- a raise inside the call -----------------------------------------------

struct RaiseCase : NamedCase {
    // One fault in one query, and what must be left afterwards.
    Method query;
    Op op;
    // Counted from 1 within the call: the operation fails the time it is reached with this number.
    int occurrence;
    // Whether the query's own entry record is already written when the fault strikes. It is false
    // for faults in the conversions and in the entry record itself.
    bool entryWritten;
    const char* javaClass;
    // The whole text expected on the Java exception. In PlainStdException each byte is judged
    // alone, so the two bytes C3 A9 become two question marks, while the tilde, 0x7E, is the last
    // character kept.
    std::string message;
    // When set, the operation throws a plain std::exception with this what().
    const char* plainWhat = nullptr;
    kelstandin::Thrown thrown = kelstandin::Thrown::Platform;
};

// The text of an injected platform error as it must arrive in Java: the code, the operation's name
// and the reason.
std::string injected(Op op) {
    return std::string("0xC0009999 ") + kelstandin::opName(op) + ": injected fault";
}

const char kRuntime[] = "java/lang/RuntimeException";
const char kOutOfMemory[] = "java/lang/OutOfMemoryError";
// A string operation that runs out of memory gives this fixed text, not the name of the operation
// that failed.
const char kNoMemory[] = "native memory exhausted";

// Occurrences follow from the order of the call. The broker query converts four strings and each
// conversion passes FastExitItem once, so occurrence 2 is the exit record of the second conversion
// and 5 is the query's own. A conversion added or removed shifts these numbers. The literal in
// PlainStdException is split because a hexadecimal escape takes in every hex digit after it: \x1F
// followed directly by b would be read as one longer escape.
const RaiseCase kRaiseCases[] = {
    {{"FirstConversionOutOfMemory"},
     Method::BrokerEGRead,
     Op::StringFromUnits,
     1,
     false,
     kOutOfMemory,
     kNoMemory},
    {{"ThirdConversionOutOfMemory"},
     Method::BrokerEGRead,
     Op::StringFromUnits,
     3,
     false,
     kOutOfMemory,
     kNoMemory},
    {{"OptionalAssignmentOutOfMemory"},
     Method::BrokerEGRead,
     Op::StringAssign,
     2,
     false,
     kOutOfMemory,
     kNoMemory},
    {{"ConversionExitRecord"},
     Method::BrokerEGRead,
     Op::FastExitItem,
     2,
     false,
     kRuntime,
     injected(Op::FastExitItem)},
    {{"EntryRecord"},
     Method::BrokerEGRead,
     Op::FastEntryItem,
     1,
     false,
     kRuntime,
     injected(Op::FastEntryItem)},
    {{"SecurityManagerInstance"},
     Method::BrokerEGRead,
     Op::SecurityManagerInstance,
     1,
     true,
     kRuntime,
     injected(Op::SecurityManagerInstance)},
    {{"QueryArgumentCopy"}, Method::BrokerEGRead, Op::StringCopy, 3, true, kOutOfMemory, kNoMemory},
    {{"BrokerEGQuery"},
     Method::BrokerEGRead,
     Op::IsBrokerEGReadAuthorized,
     1,
     true,
     kRuntime,
     injected(Op::IsBrokerEGReadAuthorized)},
    {{"BrokerEGExitRecord"},
     Method::BrokerEGRead,
     Op::FastExitItem,
     5,
     true,
     kRuntime,
     injected(Op::FastExitItem)},
    {{"DataCaptureConversion"},
     Method::DataCaptureRead,
     Op::StringFromUnits,
     1,
     false,
     kOutOfMemory,
     kNoMemory},
    {{"DataCaptureEmptyString"},
     Method::DataCaptureRead,
     Op::StringFromText,
     1,
     true,
     kOutOfMemory,
     kNoMemory},
    {{"DataCaptureQuery"},
     Method::DataCaptureRead,
     Op::GetDataAuthorization,
     1,
     true,
     kRuntime,
     injected(Op::GetDataAuthorization)},
    // The message keeps printable ASCII, 0x20 to 0x7E, and shows every other byte as '?'.
    {{"PlainStdException"},
     Method::DataCaptureRead,
     Op::GetDataAuthorization,
     1,
     true,
     kRuntime,
     "a?b c~d?e??f?",
     "a\x1F"
     "b c~d\x7F"
     "e\xC3\xA9"
     "f\xFF",
     kelstandin::Thrown::StdException},
    // A type that derives from nothing is stopped all the same.
    {{"ForeignException"},
     Method::BrokerEGRead,
     Op::IsBrokerEGReadAuthorized,
     1,
     true,
     kRuntime,
     "unknown native exception",
     nullptr,
     kelstandin::Thrown::Foreign},
};

class RaiseTest : public QueryTest, public ::testing::WithParamInterface<RaiseCase> {};

// Arms one fault of the kind the case names, asks, and checks the answer, the pending exception,
// the last JNI calls and the records.
TEST_P(RaiseTest, BecomesAPendingJavaExceptionWithoutAnExitRecord) {
    const RaiseCase& param = GetParam();
    // Both queries are granted, whichever is asked, so that a false answer can only come from the
    // fault.
    kelstandin::grantBrokerEGRead(Units(KELW("b")), Units(KELW("g")), Units(KELW("u")),
                                  Units(KELW("r")));
    kelstandin::grantDataCaptureRead(Units(KELW("resource")));
    switch (param.thrown) {
        case kelstandin::Thrown::Platform: kelstandin::failOp(param.op, param.occurrence); break;
        case kelstandin::Thrown::StdException:
            kelstandin::failOpWithStdException(param.op, param.plainWhat, param.occurrence);
            break;
        case kelstandin::Thrown::Foreign:
            kelstandin::failOpWithForeignException(param.op, param.occurrence);
            break;
    }

    const jboolean answer = ask(param.query);

    // Shows that the armed operation was really reached as often as the case says.
    EXPECT_EQ(kelstandin::faultsInjected(), 1);
    EXPECT_EQ(answer, JNI_FALSE);
    EXPECT_EQ(iJni.pendingClass(), param.javaClass);
    EXPECT_EQ(iJni.pendingMessage(), param.message);
    // The check comes first because FindClass and ThrowNew may not be called while an exception is
    // pending. Nothing follows ThrowNew, so no JNI call is made with the new exception pending.
    EXPECT_EQ(lastCalls({"ExceptionCheck", "FindClass", "ThrowNew"}),
              (std::vector<std::string>{"ExceptionCheck", "FindClass", "ThrowNew"}));
    const std::vector<Record> records = kelstandin::takeRecords();
    // Compared both ways: an entry record that should not have been written fails the case just as
    // a lost one does.
    EXPECT_EQ(recorded(records, "FastEntry", param.query), param.entryWritten);
    // An exit record that fails is never written, so any exit record is a fault.
    EXPECT_FALSE(recorded(records, "FastExit", param.query));
}

INSTANTIATE_TEST_SUITE_P(Platform, RaiseTest, ::testing::ValuesIn(kRaiseCases), CaseName());

// The Java exception that was pending first is the truest account: kept.
TEST_F(QueryTest, AJavaExceptionAlreadyPendingIsKept) {
    // The hook makes a Java exception pending at the same operation that is set to fail, so the
    // native error is caught with that exception already there.
    kelstandin::setHook([this](Op op) {
        if (op == Op::IsBrokerEGReadAuthorized)
            iJni.setPending("java/lang/IllegalStateException", "pending before the raise");
    });
    kelstandin::failOp(Op::IsBrokerEGReadAuthorized);

    EXPECT_EQ(ask(Method::BrokerEGRead), JNI_FALSE);

    EXPECT_EQ(iJni.pendingClass(), "java/lang/IllegalStateException");
    EXPECT_EQ(iJni.pendingMessage(), "pending before the raise");
    // The release belongs to the conversion of the last argument. After it comes only the check,
    // which finds the exception and ends the matter: a FindClass or ThrowNew here would mean that
    // it was replaced.
    EXPECT_EQ(lastCalls({"ReleaseStringChars", "ExceptionCheck"}),
              (std::vector<std::string>{"ReleaseStringChars", "ExceptionCheck"}));
}

// Every platform operation a query reaches, failed in turn: each failure
// ends the call the same clean way.
TEST_F(QueryTest, EveryFaultPointFailsTheCallCleanly) {
    for (const Method query : {Method::BrokerEGRead, Method::DataCaptureRead}) {
        // Taken before the first call, so that strings the test itself keeps alive do not count as
        // leaked.
        const long liveAtStart = kelstandin::liveStrings();
        iJni.clearPending();
        kelstandin::resetInstrumentation();
        // A first run without faults only counts the operations passed; that number is the upper
        // limit of the loop below.
        ask(query);
        const long points = kelstandin::faultPointsPassed();
        // With no points the loop would not run at all and the test would pass without checking
        // anything.
        ASSERT_GT(points, 0);
        for (long point = 1; point <= points; ++point) {
            SCOPED_TRACE("fault point " + std::to_string(point));
            // Each round starts afresh: the count of points begins again at 1, old records are
            // dropped, and the last round's exception is cleared, as it would otherwise be kept in
            // place of the new one.
            kelstandin::resetInstrumentation();
            kelstandin::takeRecords();
            iJni.clearPending();
            kelstandin::failAtPoint(point);

            const jboolean answer = ask(query);

            // Nothing is granted here, so the answer would be false even without a fault. This
            // count and the pending exception are what prove that the fault struck and was
            // reported.
            EXPECT_EQ(kelstandin::faultsInjected(), 1);
            EXPECT_EQ(answer, JNI_FALSE);
            // The class depends on the operation that failed: running out of memory in a string
            // operation gives OutOfMemoryError, a platform error RuntimeException.
            EXPECT_TRUE(iJni.pendingClass() == kRuntime || iJni.pendingClass() == kOutOfMemory)
                << iJni.pendingClass();
            EXPECT_FALSE(recorded(kelstandin::takeRecords(), "FastExit", query));
            // Strings made before the fault must be gone again, however far the call had come.
            EXPECT_EQ(kelstandin::liveStrings(), liveAtStart);
            EXPECT_EQ(iJni.charactersHeld(), 0);
        }
    }
    // The last round leaves its exception pending.
    iJni.clearPending();
}

// ---- null required arguments ------------------------------------------------

struct NullCase : NamedCase {
    Method method;
    // One entry for each string the method takes. BrokerEGSecond leaves the third and fourth null
    // as well, yet the second is named, because the last two are optional.
    std::vector<bool> given;  // each string in Java order: given, or null
    std::string message;
};

class NullArgumentTest : public BridgeTest, public ::testing::WithParamInterface<NullCase> {};

// A missing required string must be refused before anything else happens, even when the other
// strings are given.
TEST_P(NullArgumentTest, RefusedBeforeAnyConversionPlatformCallOrRecord) {
    std::vector<jstring> strings;
    for (const bool given : GetParam().given)
        strings.push_back(given ? java(KELW("given")) : nullptr);

    const Answer answer = call(GetParam().method, strings);

    // Both halves of the answer are checked for every method, though the queries answer by the
    // flag and getWebUserRole by the object.
    EXPECT_EQ(answer.flag, JNI_FALSE);
    EXPECT_EQ(answer.object, nullptr);
    EXPECT_EQ(iJni.pendingClass(), "java/lang/NullPointerException");
    EXPECT_EQ(iJni.pendingMessage(), GetParam().message);
    // The complete list of JNI calls, not just its end: a GetStringChars here would mean that a
    // conversion had begun before the null was noticed.
    EXPECT_EQ(iJni.callNames(), (std::vector<std::string>{"FindClass", "ThrowNew"}));
    EXPECT_EQ(kelstandin::faultPointsPassed(), 0) << "a platform operation was reached";
    EXPECT_TRUE(kelstandin::takeRecords().empty());
}

// Where both required strings are null, the first one is named.
INSTANTIATE_TEST_SUITE_P(RequiredStrings, NullArgumentTest,
                         ::testing::Values(NullCase{{"BrokerEGFirst"},
                                                    Method::BrokerEGRead,
                                                    {false, true, true, true},
                                                    "_isBrokerEGReadAuthorized: first is null"},
                                           NullCase{{"BrokerEGSecond"},
                                                    Method::BrokerEGRead,
                                                    {true, false, false, false},
                                                    "_isBrokerEGReadAuthorized: second is null"},
                                           NullCase{{"BrokerEGBoth"},
                                                    Method::BrokerEGRead,
                                                    {false, false, false, false},
                                                    "_isBrokerEGReadAuthorized: first is null"},
                                           NullCase{
                                               {"DataCaptureResource"},
                                               Method::DataCaptureRead,
                                               {false},
                                               "_isDataCaptureReadAuthorized: resource is null"},
                                           NullCase{{"WebUserRoleBoth"},
                                                    Method::WebUserRole,
                                                    {false, false},
                                                    "getWebUserRole: data is null"}),
                         CaseName());

// ---- GetStringChars gives no characters ---------------------------------------

struct NoCharactersCase : NamedCase {
    int occurrence;  // which conversion gets no characters
    // Whether the failed GetStringChars leaves an exception pending, as a JVM does, or only
    // returns null.
    FakeJni::Leaves leaves;
    // The end of the list of JNI calls. With an exception pending it stops at ExceptionCheck; with
    // none, FindClass and ThrowNew follow.
    std::vector<std::string> lastCalls;
    std::string message;
};

class NoCharactersTest : public QueryTest,
                         public ::testing::WithParamInterface<NoCharactersCase> {};

// The pointer is never read and the call fails: the JVM's OutOfMemoryError
// stays pending, or the bridge raises one when the JVM left nothing.
TEST_P(NoCharactersTest, FailsTheCallWithoutReadingThroughNull) {
    const NoCharactersCase& param = GetParam();
    // The query is granted, so that false can only come from the failed conversion.
    kelstandin::grantBrokerEGRead(Units(KELW("b")), Units(KELW("g")), Units(KELW("u")),
                                  Units(KELW("r")));
    iJni.failNext(FakeJni::Failable::GetStringChars, param.occurrence, param.leaves);

    EXPECT_EQ(ask(Method::BrokerEGRead), JNI_FALSE);

    EXPECT_EQ(iJni.pendingClass(), "java/lang/OutOfMemoryError");
    EXPECT_EQ(iJni.pendingMessage(), param.message);
    EXPECT_EQ(lastCalls(param.lastCalls), param.lastCalls);
    std::vector<ExpectedRecord> expected;
    // Conversions before the failing one leave all their records; the failing one leaves its entry
    // alone. Occurrence 2 gives the full set for token 1, then a single writeEntry for token 2.
    // The text is that of the first argument, so the loop fits occurrences 1 and 2; a later one
    // would need the other arguments' texts as well.
    for (int label = 1; label < param.occurrence; ++label)
        for (const ExpectedRecord& record : toKelWstringRecords(label, Units(KELW("b"))))
            expected.push_back(record);
    expected.push_back({"writeEntry", kToKelWstring, param.occurrence, {}});
    // The whole list is compared, so it also shows that the query wrote no entry record of its
    // own.
    EXPECT_EQ(describe(expected), capturedRecords());
    EXPECT_TRUE(kelstandin::takeCalls().empty()) << "the security manager was asked";
}

// In the second case the list begins with ReleaseStringChars: the first string's characters are
// given back before the second string's are asked for, so none are held when the failure comes.
INSTANTIATE_TEST_SUITE_P(Conversions, NoCharactersTest,
                         ::testing::Values(NoCharactersCase{{"FirstWithTheJvmException"},
                                                            1,
                                                            FakeJni::Leaves::Exception,
                                                            {"GetStringChars", "ExceptionCheck"},
                                                            "FakeJni: GetStringChars failed"},
                                           NoCharactersCase{{"SecondWithTheJvmException"},
                                                            2,
                                                            FakeJni::Leaves::Exception,
                                                            {"ReleaseStringChars", "GetStringChars",
                                                             "ExceptionCheck"},
                                                            "FakeJni: GetStringChars failed"},
                                           NoCharactersCase{{"FirstWithNothingPending"},
                                                            1,
                                                            FakeJni::Leaves::Nothing,
                                                            {"GetStringChars", "ExceptionCheck",
                                                             "FindClass", "ThrowNew"},
                                                            "GetStringChars() gave no characters"}),
                         CaseName());

}  // namespace
}  // namespace bridgetest
