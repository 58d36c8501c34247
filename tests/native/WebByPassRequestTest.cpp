// _processWebByPassRequest: what the cache receives, the flat key/value array
// it gives back, the exception sweeps while the array is built, and the
// failures that end the call.
#include "BridgeFixture.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <utility>

namespace bridgetest {
namespace {

using kelstandin::Call;
using kelstandin::Op;
using Entries = std::vector<std::pair<Units, Units>>;

// The three texts differ, so a string handed on in the wrong place, or twice, shows in the entry
// record and in the call the cache receives.
const Units kFirst(KELW("broker")), kSecond(KELW("group")), kThird(KELW("resource"));
constexpr jint kType = 1;

// How an array reads: each element as its units, or null.
std::vector<std::string> elements(const FakeJni& jni, jobjectArray array) {
    std::vector<std::string> shown;
    for (const jobject element : jni.elementsOf(array))
        shown.push_back(describeString(jni, element));
    return shown;
}

// Keys at the even indexes, each value right after its key.
std::vector<std::string> flattened(const Entries& sorted) {
    // A list of n entries gives 2n texts: entry i has its key at 2i and its value at 2i + 1. The
    // entries must already be in the order the array should have, as nothing is sorted here.
    std::vector<std::string> shown;
    for (const auto& [key, value] : sorted) {
        shown.push_back(describe(wide(key)));
        shown.push_back(describe(wide(value)));
    }
    return shown;
}

// Each Java string is read with three calls and released before the next one is begun, with no
// exception call in between. Three strings give nine calls and two give six; the fixed indexes in
// the one-entry test count on that.
std::vector<std::string> conversionCalls(int strings) {
    std::vector<std::string> calls;
    for (int i = 0; i < strings; ++i)
        calls.insert(calls.end(), {"GetStringChars", "GetStringLength", "ReleaseStringChars"});
    return calls;
}

// One element: made, tested for an exception, stored, swept.
std::vector<std::string> storeCalls(bool storeFails) {
    // A normal store makes four calls and one that raises makes six. The string is tested before
    // it is stored, so a failed NewString never reaches SetObjectArrayElement.
    std::vector<std::string> calls{"NewString", "ExceptionOccurred", "SetObjectArrayElement",
                                   "ExceptionCheck"};
    if (storeFails)
        calls.insert(calls.end(), {"ExceptionDescribe", "ExceptionClear"});
    return calls;
}

// Item is deduced from the first argument alone, since a braced list takes no part in deduction.
// That is what lets callers write append(calls, {"FindClass", ...}) with plain literals.
template <typename Item>
void append(std::vector<Item>& items, const std::vector<Item>& more) {
    items.insert(items.end(), more.begin(), more.end());
}

// A null third string shows as the empty string.
ExpectedRecord entryRecord(int token, bool thirdGiven) {
    // The request type is not among the items, which are the three strings and the end mark. A
    // test of the type has to look at the cache's call instead.
    return {"FastEntry",
            kProcessWebByPassRequest,
            token,
            {wide(kFirst), wide(kSecond), wide(thirdGiven ? kThird : Units()), end()}};
}

// The conversions of the strings given, then the entry record.
std::vector<ExpectedRecord> entryRecords(int token, bool thirdGiven) {
    // The conversions take tokens 1, 2 and 3 in argument order and the method's entry takes the
    // next one. Callers must pass the matching number: 4 with the third string, 3 without it.
    std::vector<ExpectedRecord> records = toKelWstringRecords(1, kFirst);
    append(records, toKelWstringRecords(2, kSecond));
    if (thirdGiven)
        append(records, toKelWstringRecords(3, kThird));
    records.push_back(entryRecord(token, thirdGiven));
    return records;
}

// Making one Java string writes an entry and an exit under one token, with no items in either.
// Each further string has a token of its own, counted on from the method's.
std::vector<ExpectedRecord> toJavaStringRecords(int token) {
    return {{"writeEntry", kToJavaString, token, {}}, {"writeExit", kToJavaString, token, {}}};
}

ExpectedRecord exitRecord(int token) {
    return {"writeExit", kProcessWebByPassRequest, token, {}};
}

// The records of this method alone, without those of the conversions.
std::vector<std::string> ownRecords() {
    // Filtering comes before describing, and that changes the token labels: the entry that is 4 in
    // the full list is 1 here, being the first token left. Compare the result only with records
    // labelled the same way.
    std::vector<kelstandin::Record> own;
    for (const kelstandin::Record& record : kelstandin::takeRecords())
        if (record.function == kProcessWebByPassRequest)
            own.push_back(record);
    return describe(own);
}

class WebByPassRequestTest : public BridgeTest {
protected:
    jobjectArray request(jint type = kType) {
        return processWebByPassRequest(type, java(kFirst), java(kSecond), java(kThird));
    }

    // ASSERT_EQ needs a function that returns void, so the checks here are EXPECT_EQ and do not
    // stop the helper. With no call recorded, at(0) throws and the test still fails, where an
    // unchecked index would read past the end.
    Call cacheCall() {
        const std::vector<Call> calls = kelstandin::takeCalls();
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls.at(0).op, Op::ProcessWebByPassRequest);
        return calls.at(0);
    }
};

TEST_F(WebByPassRequestTest, EmptyAnswerGivesAnEmptyArray) {
    // No answer is set for the type, so there is nothing to store. The caller gets an array of
    // length zero and not null, which stands for a failure, and the exit record follows the entry
    // directly because no Java string is made.
    const jobjectArray array = request();

    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(iJni.elementsOf(array).empty());
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<ExpectedRecord> expected = entryRecords(4, true);
    expected.push_back(exitRecord(4));
    EXPECT_EQ(describe(expected), capturedRecords());
}

// Keys that a signed, a byte-wise or a code-point (UTF-8) comparison would
// order differently from the unsigned 16-bit units of the string type.
const Entries kSortedAnswer{
    {Units(), KELW("value of the empty key")},
    {KELW("a"), Units()},
    {KELW("ab"), KELW("v-ab")},
    {KELW("b"), KELW("v-b")},
    {Units{u'k', 0x007F}, KELW("v-7F")},
    {Units{u'k', 0x0080}, KELW("v-80")},
    {Units{u'k', 0x00FF}, KELW("v-FF")},
    {Units{u'k', 0x0100}, KELW("v-100")},
    {Units{u'k', 0x7FFF}, KELW("v-7FFF")},
    {Units{u'k', 0x8000}, KELW("v-8000")},
    {Units{u'k', 0xD83D, 0xDE00}, Units{0xDC00}},
    {Units{u'k', 0xE000}, KELW("v-E000")},
    {Units{u'k', 0xFFFF}, KELW("v-FFFF")},
};

TEST_F(WebByPassRequestTest, AnswerComesBackAsKeyValuePairsInAscendingUnitOrder) {
    // Reversing the thirteen entries and rotating by 5 puts the 0x0100 key first, runs down to the
    // empty key, then goes from 0xFFFF down to 0x7FFF. The sorted result can therefore not come
    // from keeping or reversing the order of insertion.
    Entries scrambled = kSortedAnswer;
    std::reverse(scrambled.begin(), scrambled.end());
    std::rotate(scrambled.begin(), scrambled.begin() + 5, scrambled.end());
    kelstandin::setBypassAnswer(kType, scrambled);

    const jobjectArray array = request();

    ASSERT_NE(array, nullptr);
    EXPECT_FALSE(iJni.exceptionPending());
    EXPECT_EQ(flattened(kSortedAnswer), elements(iJni, array));
}

// The cache fills the caller's map: a key it gives twice holds the value given
// last, a long one as well as a short one.
TEST_F(WebByPassRequestTest, AKeyGivenTwiceKeepsTheValueGivenLast) {
    // The second value is longer than the first for both keys, so replacing it also has to make
    // room. Four pairs go in and two keys remain, which gives an array of four elements.
    const Units longKey(40, u'k');
    kelstandin::setBypassAnswer(kType, {{KELW("a"), KELW("first")},
                                        {longKey, KELW("short first")},
                                        {KELW("a"), KELW("second, longer than the first")},
                                        {longKey, Units(30, u'v')}});

    const jobjectArray array = request();

    ASSERT_NE(array, nullptr);
    EXPECT_EQ(
        flattened({{KELW("a"), KELW("second, longer than the first")}, {longKey, Units(30, u'v')}}),
        elements(iJni, array));
}

// Many entries of random units, inserted in random order; the expected order
// is that of std::u16string, unit by unit and unsigned.
TEST_F(WebByPassRequestTest, ManyRandomEntriesComeBackSorted) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> unit(0, 0xFFFF), size(0, 6);
    std::map<Units, Units> answer;
    // The loop counts distinct keys and not rounds: a key drawn twice overwrites its value and
    // leaves the size as it was. Sizes start at 0, so the empty key can be drawn too. With 1000
    // entries the array holds 2000 elements.
    while (answer.size() < 1000) {
        Units key(static_cast<std::size_t>(size(random)), u'\0');
        for (KelWchar& c : key)
            c = static_cast<KelWchar>(unit(random));
        answer[key] = Units{static_cast<KelWchar>(unit(random)), u'v'};
    }
    const Entries sorted(answer.begin(), answer.end());
    Entries scrambled = sorted;
    std::shuffle(scrambled.begin(), scrambled.end(), random);
    kelstandin::setBypassAnswer(kType, scrambled);

    const jobjectArray array = request();

    ASSERT_NE(array, nullptr);
    EXPECT_EQ(flattened(sorted), elements(iJni, array));
}

struct ThirdCase : NamedCase {
    bool given;
};

class WebByPassThirdStringTest : public WebByPassRequestTest,
                                 public ::testing::WithParamInterface<ThirdCase> {};

// A null third string is not converted and stands for the empty string, in
// the entry record and for the cache alike.
TEST_P(WebByPassThirdStringTest, CacheAndEntryRecordGetTheThirdString) {
    const bool given = GetParam().given;

    const jobjectArray array =
        processWebByPassRequest(kType, java(kFirst), java(kSecond), given ? java(kThird) : nullptr);

    ASSERT_NE(array, nullptr);
    // Without the third string one conversion falls away, so the method's own token moves from 4
    // to 3, for its entry and its exit alike.
    const int token = given ? 4 : 3;
    std::vector<ExpectedRecord> expected = entryRecords(token, given);
    expected.push_back(exitRecord(token));
    EXPECT_EQ(describe(expected), capturedRecords());
    EXPECT_EQ(cacheCall().strings, (std::vector<Units>{kFirst, kSecond, given ? kThird : Units()}));
}

INSTANTIATE_TEST_SUITE_P(Optional, WebByPassThirdStringTest,
                         ::testing::Values(ThirdCase{{"Given"}, true}, ThirdCase{{"Null"}, false}),
                         CaseName());

class WebByPassRequestTypeTest : public WebByPassRequestTest,
                                 public ::testing::WithParamInterface<jint> {};

TEST_P(WebByPassRequestTypeTest, RequestTypeReachesTheCacheUnchanged) {
    const jint type = GetParam();
    // The answer is filed under the type and its value is the type in decimal, so an answer
    // fetched for another type would not match, quite apart from the number checked on the call.
    const Entries answer{{KELW("type"), kelstandin::fromUtf8(std::to_string(type))}};
    kelstandin::setBypassAnswer(type, answer);

    const jobjectArray array = request(type);

    ASSERT_NE(array, nullptr);
    EXPECT_EQ(flattened(answer), elements(iJni, array));
    EXPECT_EQ(cacheCall().number, static_cast<long long>(type));
}

INSTANTIATE_TEST_SUITE_P(NamedAndUnnamed, WebByPassRequestTypeTest,
                         ::testing::Values(0, 1, -1, INT_MIN, INT_MAX));

struct NoArrayCase : NamedCase {
    FakeJni::Failable failing;
};

class WebByPassNoArrayTest : public WebByPassRequestTest,
                             public ::testing::WithParamInterface<NoArrayCase> {};

// The JVM's exception is described and cleared: the Java caller gets null
// with nothing pending, and the exit is written all the same.
TEST_P(WebByPassNoArrayTest, NullWithNothingPendingAndTheExitWritten) {
    kelstandin::setBypassAnswer(kType, {{KELW("key"), KELW("value")}});
    iJni.failNext(GetParam().failing);

    const jobjectArray array = request();

    EXPECT_EQ(array, nullptr);
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<ExpectedRecord> expected = entryRecords(4, true);
    expected.push_back(exitRecord(4));
    EXPECT_EQ(describe(expected), capturedRecords());
}

INSTANTIATE_TEST_SUITE_P(JvmFailures, WebByPassNoArrayTest,
                         ::testing::Values(NoArrayCase{{"FindClass"}, FakeJni::Failable::FindClass},
                                           NoArrayCase{{"NewObjectArray"},
                                                       FakeJni::Failable::NewObjectArray}),
                         CaseName());

// The conversation when the array cannot be made: each step is tested, and
// the first that raised is the last, described and cleared.
TEST_F(WebByPassRequestTest, NoArrayMakesExactlyTheseJniCalls) {
    kelstandin::setBypassAnswer(kType, {{KELW("key"), KELW("value")}});
    iJni.failNext(FakeJni::Failable::FindClass);

    EXPECT_EQ(request(), nullptr);
    std::vector<std::string> calls = conversionCalls(3);
    append(calls, {"FindClass", "ExceptionCheck", "ExceptionDescribe", "ExceptionClear"});
    EXPECT_EQ(calls, iJni.callNames());
    kelstandin::takeRecords();

    iJni.failNext(FakeJni::Failable::NewObjectArray);
    iJni.clearCalls();
    EXPECT_EQ(request(), nullptr);
    calls = conversionCalls(3);
    append(calls, {"FindClass", "ExceptionCheck", "NewObjectArray", "ExceptionCheck",
                   "ExceptionDescribe", "ExceptionClear"});
    EXPECT_EQ(calls, iJni.callNames());
}

class WebByPassFailingStoreTest : public WebByPassRequestTest,
                                  public ::testing::WithParamInterface<int> {};

// A store that raises is swept, and every other element is still stored.
TEST_P(WebByPassFailingStoreTest, SweptAndTheWalkGoesOn) {
    const int failing = GetParam();  // 1-based, among the four stores
    const Entries answer{{KELW("k1"), KELW("v1")}, {KELW("k2"), KELW("v2")}};
    kelstandin::setBypassAnswer(kType, answer);
    iJni.failNext(FakeJni::Failable::SetObjectArrayElement, failing);

    const jobjectArray array = request();

    ASSERT_NE(array, nullptr);
    EXPECT_FALSE(iJni.exceptionPending());
    std::vector<std::string> expected = flattened(answer);
    expected[static_cast<std::size_t>(failing - 1)] = "null";
    EXPECT_EQ(expected, elements(iJni, array));
    std::vector<ExpectedRecord> records = entryRecords(4, true);
    for (int store = 1; store <= 4; ++store)
        append(records, toJavaStringRecords(4 + store));
    records.push_back(exitRecord(4));
    EXPECT_EQ(describe(records), capturedRecords());
}

INSTANTIATE_TEST_SUITE_P(EachStore, WebByPassFailingStoreTest, ::testing::Values(1, 2, 3, 4));

// The conversation around a store that raises: described and cleared at
// once, before the next element is made.
TEST_F(WebByPassRequestTest, AFailedStoreMakesExactlyTheseJniCalls) {
    kelstandin::setBypassAnswer(kType, {{KELW("k1"), KELW("v1")}, {KELW("k2"), KELW("v2")}});
    iJni.failNext(FakeJni::Failable::SetObjectArrayElement, 2);

    ASSERT_NE(request(), nullptr);
    std::vector<std::string> calls = conversionCalls(3);
    append(calls, {"FindClass", "ExceptionCheck", "NewObjectArray", "ExceptionCheck"});
    for (int store = 1; store <= 4; ++store)
        append(calls, storeCalls(store == 2));
    EXPECT_EQ(calls, iJni.callNames());
}

struct RaisedCase : NamedCase {
    std::function<void(FakeJni&)> arm;
    std::string message;
    int storesMade;
};

class WebByPassRaisedTest : public WebByPassRequestTest,
                            public ::testing::WithParamInterface<RaisedCase> {};

// A raised failure ends the walk at once: no exit, the map and every string
// released (the fixture counts them), and a Java exception with its message.
TEST_P(WebByPassRaisedTest, NoExitAndAJavaExceptionPending) {
    const RaisedCase& param = GetParam();
    kelstandin::setBypassAnswer(
        kType, {{KELW("k1"), KELW("v1")}, {KELW("k2"), KELW("v2")}, {KELW("k3"), KELW("v3")}});
    param.arm(iJni);

    const jobjectArray array = request();

    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(), param.message);
    const std::vector<std::string> names = iJni.callNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SetObjectArrayElement"), param.storesMade);
    EXPECT_EQ(describe({entryRecord(1, true)}), ownRecords()) << "the entry record alone";
}

const std::string kNewStringFailed = "0xC0001116 KelWstringTojavaString: NewString() failed";

// Strings are made and stored one at a time, key then value, so a failure of NewString number n
// leaves n - 1 stores: 0 for the first key, 1 for its value, 5 for the last of the six strings.
INSTANTIATE_TEST_SUITE_P(
    Failures, WebByPassRaisedTest,
    ::testing::Values(
        RaisedCase{{"FirstKey"},
                   [](FakeJni& jni) { jni.failNext(FakeJni::Failable::NewString, 1); },
                   kNewStringFailed,
                   0},
        RaisedCase{{"FirstValue"},
                   [](FakeJni& jni) { jni.failNext(FakeJni::Failable::NewString, 2); },
                   kNewStringFailed,
                   1},
        RaisedCase{{"LastValue"},
                   [](FakeJni& jni) { jni.failNext(FakeJni::Failable::NewString, 6); },
                   kNewStringFailed,
                   5},
        RaisedCase{{"Cache"},
                   [](FakeJni&) { kelstandin::failOp(Op::ProcessWebByPassRequest); },
                   "0xC0009999 KelDeployManagerCache::processWebByPassRequest: injected fault",
                   0}),
    CaseName());

// The whole conversation with the JVM for one entry and a null third string:
// one sweep per step, and no local reference deleted.
TEST_F(WebByPassRequestTest, OneEntryMakesExactlyTheseJniCalls) {
    kelstandin::setBypassAnswer(kType, {{KELW("key"), KELW("value")}});

    const jobjectArray array = processWebByPassRequest(kType, java(kFirst), java(kSecond), nullptr);

    ASSERT_NE(array, nullptr);
    EXPECT_EQ(flattened({{KELW("key"), KELW("value")}}), elements(iJni, array));
    std::vector<std::string> expected = conversionCalls(2);
    append(expected, {"FindClass", "ExceptionCheck", "NewObjectArray", "ExceptionCheck"});
    append(expected, storeCalls(false));
    append(expected, storeCalls(false));
    EXPECT_EQ(expected, iJni.callNames());

    // Two conversions fill indexes 0 to 5, so FindClass is at 6 and NewObjectArray at 8, with
    // length 2 for one key and one value. The stores are at 12 and 16, each two after the
    // NewString that made its string. The size check comes first because these indexes are not
    // bounds-checked.
    const std::vector<FakeJni::Call>& calls = iJni.calls();
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls[6].text, "java/lang/String");
    EXPECT_EQ(calls[8].text, "java/lang/String") << "the element class is the one found";
    EXPECT_EQ(calls[8].number, 2);
    EXPECT_EQ(calls[8].object, array);
    for (const std::size_t store : {12u, 16u}) {
        EXPECT_EQ(calls[store].object, array);
        EXPECT_EQ(calls[store].number, static_cast<long>(store == 12u ? 0 : 1));
        EXPECT_EQ(iJni.elementsOf(array).at(store == 12u ? 0 : 1), calls[store - 2].object)
            << "the string just made is stored";
    }

    std::vector<ExpectedRecord> records = entryRecords(3, false);
    append(records, toJavaStringRecords(4));
    append(records, toJavaStringRecords(5));
    records.push_back(exitRecord(3));
    EXPECT_EQ(describe(records), capturedRecords());
}

}  // namespace
}  // namespace bridgetest
