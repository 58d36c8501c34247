// The failure boundary of the authorisation queries: whatever the platform,
// the string library or the JVM fails with becomes a pending Java exception
// and a false answer; nothing escapes to the JVM, no exit record is written
// and every string made for the call is released (the fixture checks that).
#include "BridgeFixture.h"

#include <functional>

namespace bridgetest {
namespace {

using kelstandin::Op;
using kelstandin::Record;

enum class Query { BrokerEG, DataCapture };

const char* traceNameOf(Query query) {
    return query == Query::BrokerEG ? kIsBrokerEGReadAuthorized : kIsDataCaptureReadAuthorized;
}

class QueryTest : public BridgeTest {
protected:
    jboolean ask(Query query) {
        if (query == Query::DataCapture)
            return isDataCaptureReadAuthorized(java(KELW("resource")));
        return isBrokerEGReadAuthorized(java(KELW("b")), java(KELW("g")), java(KELW("u")),
                                        java(KELW("r")));
    }

    bool recorded(const std::vector<Record>& records, const char* kind, Query query) {
        for (const Record& record : records)
            if (record.kind == kind && record.function == traceNameOf(query))
                return true;
        return false;
    }

    // The JNI calls that end the call, as many as `expected` has.
    std::vector<std::string> lastCalls(const std::vector<std::string>& expected) {
        const std::vector<std::string> names = iJni.callNames();
        if (names.size() < expected.size())
            return names;
        return std::vector<std::string>(names.end() - expected.size(), names.end());
    }
};

// ---- a raise inside the call -----------------------------------------------

struct RaiseCase {
    const char* name;
    Query query;
    Op op;
    int occurrence;
    bool entryWritten;
    const char* javaClass;
    std::string message;
};

void PrintTo(const RaiseCase& param, std::ostream* out) {
    *out << param.name;
}

std::string injected(Op op) {
    return std::string("0xC0009999 ") + kelstandin::opName(op) + ": injected fault";
}

const char kRuntime[] = "java/lang/RuntimeException";
const char kOutOfMemory[] = "java/lang/OutOfMemoryError";
const char kNoMemory[] = "native memory exhausted";

const RaiseCase kRaiseCases[] = {
    {"FirstConversionOutOfMemory", Query::BrokerEG, Op::StringFromUnits, 1, false, kOutOfMemory,
     kNoMemory},
    {"ThirdConversionOutOfMemory", Query::BrokerEG, Op::StringFromUnits, 3, false, kOutOfMemory,
     kNoMemory},
    {"OptionalAssignmentOutOfMemory", Query::BrokerEG, Op::StringAssign, 2, false, kOutOfMemory,
     kNoMemory},
    {"ConversionExitRecord", Query::BrokerEG, Op::FastExitItem, 2, false, kRuntime,
     injected(Op::FastExitItem)},
    {"EntryRecord", Query::BrokerEG, Op::FastEntryItem, 1, false, kRuntime,
     injected(Op::FastEntryItem)},
    {"SecurityManagerInstance", Query::BrokerEG, Op::SecurityManagerInstance, 1, true, kRuntime,
     injected(Op::SecurityManagerInstance)},
    {"QueryArgumentCopy", Query::BrokerEG, Op::StringCopy, 3, true, kOutOfMemory, kNoMemory},
    {"BrokerEGQuery", Query::BrokerEG, Op::IsBrokerEGReadAuthorized, 1, true, kRuntime,
     injected(Op::IsBrokerEGReadAuthorized)},
    {"BrokerEGExitRecord", Query::BrokerEG, Op::FastExitItem, 5, true, kRuntime,
     injected(Op::FastExitItem)},
    {"DataCaptureConversion", Query::DataCapture, Op::StringFromUnits, 1, false, kOutOfMemory,
     kNoMemory},
    {"DataCaptureEmptyString", Query::DataCapture, Op::StringFromText, 1, true, kOutOfMemory,
     kNoMemory},
    {"DataCaptureQuery", Query::DataCapture, Op::GetDataAuthorization, 1, true, kRuntime,
     injected(Op::GetDataAuthorization)},
};

class RaiseTest : public QueryTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(RaiseTest, BecomesAPendingJavaExceptionWithoutAnExitRecord) {
    const RaiseCase& param = GetParam();
    kelstandin::grantBrokerEGRead(Units(KELW("b")), Units(KELW("g")), Units(KELW("u")),
                                  Units(KELW("r")));
    kelstandin::grantDataCaptureRead(Units(KELW("resource")));
    kelstandin::failOp(param.op, param.occurrence);

    const jboolean answer = ask(param.query);

    EXPECT_EQ(kelstandin::faultsInjected(), 1);
    EXPECT_EQ(answer, JNI_FALSE);
    EXPECT_EQ(iJni.pendingClass(), param.javaClass);
    EXPECT_EQ(iJni.pendingMessage(), param.message);
    EXPECT_EQ(lastCalls({"ExceptionCheck", "FindClass", "ThrowNew"}),
              (std::vector<std::string>{"ExceptionCheck", "FindClass", "ThrowNew"}));
    const std::vector<Record> records = kelstandin::takeRecords();
    EXPECT_EQ(recorded(records, "FastEntry", param.query), param.entryWritten);
    // An exit record that fails is never written, so any exit record is a fault.
    EXPECT_FALSE(recorded(records, "FastExit", param.query));
}

INSTANTIATE_TEST_SUITE_P(Platform, RaiseTest, ::testing::ValuesIn(kRaiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The Java exception that was pending first is the truest account: kept.
TEST_F(QueryTest, AJavaExceptionAlreadyPendingIsKept) {
    kelstandin::setHook([this](Op op) {
        if (op == Op::IsBrokerEGReadAuthorized)
            iJni.setPending("java/lang/IllegalStateException", "pending before the raise");
    });
    kelstandin::failOp(Op::IsBrokerEGReadAuthorized);

    EXPECT_EQ(ask(Query::BrokerEG), JNI_FALSE);

    EXPECT_EQ(iJni.pendingClass(), "java/lang/IllegalStateException");
    EXPECT_EQ(iJni.pendingMessage(), "pending before the raise");
    EXPECT_EQ(lastCalls({"ReleaseStringChars", "ExceptionCheck"}),
              (std::vector<std::string>{"ReleaseStringChars", "ExceptionCheck"}));
}

// Every platform operation a query reaches, failed in turn: each failure
// ends the call the same clean way.
TEST_F(QueryTest, EveryFaultPointFailsTheCallCleanly) {
    for (const Query query : {Query::BrokerEG, Query::DataCapture}) {
        const long liveAtStart = kelstandin::liveStrings();
        iJni.clearPending();
        kelstandin::resetInstrumentation();
        ask(query);
        const long points = kelstandin::faultPointsPassed();
        ASSERT_GT(points, 0);
        for (long point = 1; point <= points; ++point) {
            SCOPED_TRACE("fault point " + std::to_string(point));
            kelstandin::resetInstrumentation();
            kelstandin::takeRecords();
            iJni.clearPending();
            kelstandin::failAtPoint(point);

            const jboolean answer = ask(query);

            EXPECT_EQ(kelstandin::faultsInjected(), 1);
            EXPECT_EQ(answer, JNI_FALSE);
            EXPECT_TRUE(iJni.pendingClass() == kRuntime || iJni.pendingClass() == kOutOfMemory)
                << iJni.pendingClass();
            EXPECT_FALSE(recorded(kelstandin::takeRecords(), "FastExit", query));
            EXPECT_EQ(kelstandin::liveStrings(), liveAtStart);
            EXPECT_EQ(iJni.charactersHeld(), 0);
        }
    }
    iJni.clearPending();
}

// ---- null required arguments ------------------------------------------------

class NullArgumentTest;

struct NullCase {
    const char* name;
    std::function<jboolean(NullArgumentTest&, jstring)> call;  // given one valid string
    std::string message;
};

void PrintTo(const NullCase& param, std::ostream* out) {
    *out << param.name;
}

class NullArgumentTest : public QueryTest, public ::testing::WithParamInterface<NullCase> {
public:
    jboolean brokerEG(jstring first, jstring second, jstring third, jstring fourth) {
        return isBrokerEGReadAuthorized(first, second, third, fourth);
    }
    jboolean dataCapture(jstring resource) { return isDataCaptureReadAuthorized(resource); }
};

TEST_P(NullArgumentTest, RefusedBeforeAnyConversionPlatformCallOrRecord) {
    const jboolean answer = GetParam().call(*this, java(KELW("given")));

    EXPECT_EQ(answer, JNI_FALSE);
    EXPECT_EQ(iJni.pendingClass(), "java/lang/NullPointerException");
    EXPECT_EQ(iJni.pendingMessage(), GetParam().message);
    EXPECT_EQ(iJni.callNames(), (std::vector<std::string>{"FindClass", "ThrowNew"}));
    EXPECT_EQ(kelstandin::faultPointsPassed(), 0) << "a platform operation was reached";
    EXPECT_TRUE(kelstandin::takeRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Queries, NullArgumentTest,
    ::testing::Values(NullCase{"BrokerEGFirst",
                               [](NullArgumentTest& test, jstring given) {
                                   return test.brokerEG(nullptr, given, given, given);
                               },
                               "_isBrokerEGReadAuthorized: first is null"},
                      NullCase{"BrokerEGSecond",
                               [](NullArgumentTest& test, jstring given) {
                                   return test.brokerEG(given, nullptr, nullptr, nullptr);
                               },
                               "_isBrokerEGReadAuthorized: second is null"},
                      NullCase{"BrokerEGBoth",
                               [](NullArgumentTest& test, jstring) {
                                   return test.brokerEG(nullptr, nullptr, nullptr, nullptr);
                               },
                               "_isBrokerEGReadAuthorized: first is null"},
                      NullCase{
                          "DataCaptureResource",
                          [](NullArgumentTest& test, jstring) { return test.dataCapture(nullptr); },
                          "_isDataCaptureReadAuthorized: resource is null"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- GetStringChars gives no characters ---------------------------------------

struct NoCharactersCase {
    const char* name;
    int occurrence;  // which conversion gets no characters
    FakeJni::Leaves leaves;
    std::vector<std::string> lastCalls;
    std::string message;
};

void PrintTo(const NoCharactersCase& param, std::ostream* out) {
    *out << param.name;
}

class NoCharactersTest : public QueryTest,
                         public ::testing::WithParamInterface<NoCharactersCase> {};

// The pointer is never read and the call fails: the JVM's OutOfMemoryError
// stays pending, or the bridge raises one when the JVM left nothing.
TEST_P(NoCharactersTest, FailsTheCallWithoutReadingThroughNull) {
    const NoCharactersCase& param = GetParam();
    kelstandin::grantBrokerEGRead(Units(KELW("b")), Units(KELW("g")), Units(KELW("u")),
                                  Units(KELW("r")));
    iJni.failNext(FakeJni::Failable::GetStringChars, param.occurrence, param.leaves);

    EXPECT_EQ(ask(Query::BrokerEG), JNI_FALSE);

    EXPECT_EQ(iJni.pendingClass(), "java/lang/OutOfMemoryError");
    EXPECT_EQ(iJni.pendingMessage(), param.message);
    EXPECT_EQ(lastCalls(param.lastCalls), param.lastCalls);
    std::vector<ExpectedRecord> expected;
    for (int label = 1; label < param.occurrence; ++label)
        for (const ExpectedRecord& record : toKelWstringRecords(label, Units(KELW("b"))))
            expected.push_back(record);
    expected.push_back({"writeEntry", kToKelWstring, param.occurrence, {}});
    EXPECT_EQ(describe(expected), capturedRecords());
    EXPECT_TRUE(kelstandin::takeCalls().empty()) << "the security manager was asked";
}

INSTANTIATE_TEST_SUITE_P(Conversions, NoCharactersTest,
                         ::testing::Values(NoCharactersCase{"FirstWithTheJvmException",
                                                            1,
                                                            FakeJni::Leaves::Exception,
                                                            {"GetStringChars", "ExceptionCheck"},
                                                            "FakeJni: GetStringChars failed"},
                                           NoCharactersCase{"SecondWithTheJvmException",
                                                            2,
                                                            FakeJni::Leaves::Exception,
                                                            {"ReleaseStringChars", "GetStringChars",
                                                             "ExceptionCheck"},
                                                            "FakeJni: GetStringChars failed"},
                                           NoCharactersCase{"FirstWithNothingPending",
                                                            1,
                                                            FakeJni::Leaves::Nothing,
                                                            {"GetStringChars", "ExceptionCheck",
                                                             "FindClass", "ThrowNew"},
                                                            "GetStringChars() gave no characters"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bridgetest
