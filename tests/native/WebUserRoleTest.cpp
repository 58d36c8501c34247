// getWebUserRole: the user lookup, the generic fallback, the mapping of the
// generic role to the user name, and how the Java result is made.
#include "BridgeFixture.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace bridgetest {
namespace {

using kelstandin::Call;
using kelstandin::Op;

// "*" plays two parts: it is the user name the generic lookup asks for, and the role value that is
// replaced by the caller's user name. An entry {kStar, kStar} brings both into one call.
const Units kData(KELW("webusers")), kAlice(KELW("alice")), kStar(KELW("*")),
    kRoleKey(KELW("role"));

// Labels of the tokens: the two conversions, then the method's own entry.
constexpr int kUserConversion = 1;
// The data is the first argument but the second to be converted, so it holds token 2. Swapping the
// conversions in the method would swap these two labels.
constexpr int kDataConversion = 2;
// The method's own entry, trace and exit records all carry this token.
constexpr int kEntry = 3;

// This is written after the user lookup whether or not it found something. The flag tells that an
// entry exists, not that its role is used: an empty role is reported as true and the generic
// lookup still follows.
ExpectedRecord lookedUpUser(const Units& userName, bool found) {
    return {"FastTrace",
            kGetWebUserRole,
            kEntry,
            {text("looked up user; exists"), wide(userName), flag(found), end()}};
}

// This appears only when the user lookup gave no role or an empty one. Unlike the record of the
// user lookup it holds no name, since the name asked for is fixed.
ExpectedRecord lookedUpGeneric(bool found) {
    return {"FastTrace",
            kGetWebUserRole,
            kEntry,
            {text("looked up generic; exists"), flag(found), end()}};
}

// This comes after the record of the lookup that returned "*", and holds the name that takes its
// place. Either lookup can lead to it.
ExpectedRecord mappedToUserName(const Units& userName) {
    return {"FastTrace",
            kGetWebUserRole,
            kEntry,
            {text("role is generic; mapping username to role"), wide(userName), end()}};
}

// The records up to the in-function ones: the user name is converted first,
// and the entry record lists the data argument first.
std::vector<ExpectedRecord> recordsThroughEntry(const Units& userName,
                                                const std::vector<ExpectedRecord>& inFunction) {
    // Failure tests use this list on its own, as such a call writes no exit; callRecords adds the
    // exit. inFunction must be in the order of writing, because the lists are compared as a whole.
    std::vector<ExpectedRecord> records = toKelWstringRecords(kUserConversion, userName);
    for (const ExpectedRecord& record : toKelWstringRecords(kDataConversion, kData))
        records.push_back(record);
    records.push_back({"FastEntry", kGetWebUserRole, kEntry, {wide(kData), wide(userName), end()}});
    records.insert(records.end(), inFunction.begin(), inFunction.end());
    return records;
}

// Every record of a call that got to its exit, in order.
std::vector<ExpectedRecord> callRecords(const Units& userName,
                                        const std::vector<ExpectedRecord>& inFunction,
                                        const Units& exitRole) {
    // exitRole is separate from the returned text because the two can differ. After two failed
    // lookups the exit shows whatever the role value holds while the caller gets "", and when
    // making the Java string fails the caller gets null.
    std::vector<ExpectedRecord> records = recordsThroughEntry(userName, inFunction);
    records.push_back({"FastExit", kGetWebUserRole, kEntry, {wide(exitRole), end()}});
    return records;
}

// The initialisation data is made once from the data argument; each lookup
// asks for "role" with the role value as it then stands (empty unless given),
// false and the empty string.
std::vector<std::string> expectedPlatformCalls(const std::vector<Units>& lookedUp,
                                               std::vector<Units> incomingRoles = {}) {
    // With no roles passed in, resizing fills in an empty one for each lookup. The test of
    // left-over values passes {Units(), leftOver}, one for each of its two lookups. The vector is
    // taken by value, so the caller's own is not resized.
    incomingRoles.resize(lookedUp.size());
    std::vector<std::string> calls{"InitialisationData " + describe(wide(kData)) + " true true"};
    for (std::size_t i = 0; i < lookedUp.size(); ++i)
        calls.push_back("GetWebUserNameValue " + describe(wide(lookedUp[i])) + " " +
                        describe(wide(kRoleKey)) + " " + describe(wide(incomingRoles[i])) + " " +
                        describe(wide(Units())) + " false");
    return calls;
}

// Each call becomes one line with its name, then its strings, then its flags, the same layout as
// expectedPlatformCalls. Comparing the two lists checks the number of calls, their order and their
// arguments at once.
std::vector<std::string> platformCalls() {
    std::vector<std::string> lines;
    for (const Call& call : kelstandin::takeCalls()) {
        std::string line =
            call.op == Op::InitialisationData ? "InitialisationData" : "GetWebUserNameValue";
        for (const Units& value : call.strings)
            line += " " + describe(wide(value));
        for (const bool value : call.flags)
            line += value ? " true" : " false";
        lines.push_back(line);
    }
    return lines;
}

// A user absent from roles has no entry, which is not the same as an entry with an empty role.
// lookedUp holds one user when the first lookup settles the answer and two otherwise. When result
// is empty, madeBy tells a role that was found or mapped as empty (NewString) from no usable role
// in either lookup (NewStringUTF).
struct RoleCase : NamedCase {
    Units userName;
    std::vector<std::pair<Units, Units>> roles;  // user -> role, under the data argument
    Units result;
    const char* madeBy;           // "NewString" or "NewStringUTF"
    std::vector<Units> lookedUp;  // the user of each lookup, in order
    std::vector<ExpectedRecord> inFunction;
};

class WebUserRoleTest : public BridgeTest, public ::testing::WithParamInterface<RoleCase> {
protected:
    // The parameter can already be read in SetUp, so the roles are in place before the test body
    // runs. They are filed under kData and "role", the pair the method is expected to ask with.
    void SetUp() override {
        BridgeTest::SetUp();
        for (const auto& [user, role] : GetParam().roles)
            kelstandin::setUserValue(kData, user, kRoleKey, role);
    }

    // The result is a new string of the JVM, made by the expected function
    // as the last JNI call, once both arguments were read.
    void expectResultMadeBy(jstring result, const std::string& madeBy) {
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(iJni.exceptionPending());
        EXPECT_EQ(describe(wide(GetParam().result)), describe(wide(iJni.unitsOf(result))));
        // Six calls read the two arguments and the seventh makes the result, with no exception
        // check among them. The assertion has to stop the helper on a mismatch, since back() on an
        // empty list is undefined.
        ASSERT_EQ(iJni.callNames(),
                  (std::vector<std::string>{"GetStringChars", "GetStringLength",
                                            "ReleaseStringChars", "GetStringChars",
                                            "GetStringLength", "ReleaseStringChars", madeBy}));
        const FakeJni::Call& made = iJni.calls().back();
        EXPECT_EQ(made.object, result);
        // NewStringUTF gets an empty C string, so its text is checked. NewString gets units and a
        // length, and the length must be the full one: 7 for kOddName, although its NUL unit
        // stands at index 4.
        if (madeBy == "NewStringUTF")
            EXPECT_EQ(made.text, "");
        else
            EXPECT_EQ(made.number, static_cast<long>(GetParam().result.size()));
    }
};

TEST_P(WebUserRoleTest, ResultRecordsAndLookupsFollowTheEntriesFound) {
    const RoleCase& param = GetParam();
    // The string is kept in a variable because the object itself is compared below, with the one
    // that the first JNI call was made on.
    const jstring userName = java(param.userName);

    const jstring result = getWebUserRole(java(kData), userName);

    expectResultMadeBy(result, param.madeBy);
    ASSERT_FALSE(iJni.calls().empty());
    EXPECT_EQ(iJni.calls().front().object, userName) << "the user name is converted first";
    EXPECT_EQ(describe(callRecords(param.userName, param.inFunction, param.result)),
              capturedRecords());
    // With no value written by a failed lookup, the generic lookup sees the
    // empty role that the user lookup left.
    EXPECT_EQ(expectedPlatformCalls(param.lookedUp), platformCalls());
}

// The two role names tell which lookup supplied the answer. In UserRole both entries exist and
// "admin" comes back after one lookup; in EmptyUserRoleGenericRole the user's entry is empty, so
// "*" is looked up as well and "viewer" comes back. kEmpty serves as a user name, a role and a
// result.
const Units kAdmin(KELW("admin")), kViewer(KELW("viewer")), kEmpty;

// The five ways out, in the order the method tries them; a found but empty
// user role counts as no user role.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WebUserRoleTest,
    ::testing::Values(
        RoleCase{{"UserRole"},
                 kAlice,
                 {{kAlice, kAdmin}, {kStar, kViewer}},
                 kAdmin,
                 "NewString",
                 {kAlice},
                 {lookedUpUser(kAlice, true)}},
        RoleCase{{"UserRoleGeneric"},
                 kAlice,
                 {{kAlice, kStar}, {kStar, kViewer}},
                 kAlice,
                 "NewString",
                 {kAlice},
                 {lookedUpUser(kAlice, true), mappedToUserName(kAlice)}},
        RoleCase{{"NoUserGenericRole"},
                 kAlice,
                 {{kStar, kViewer}},
                 kViewer,
                 "NewString",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, false), lookedUpGeneric(true)}},
        RoleCase{{"EmptyUserRoleGenericRole"},
                 kAlice,
                 {{kAlice, kEmpty}, {kStar, kViewer}},
                 kViewer,
                 "NewString",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, true), lookedUpGeneric(true)}},
        RoleCase{{"NoUserEmptyGenericRole"},
                 kAlice,
                 {{kStar, kEmpty}},
                 kEmpty,
                 "NewString",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, false), lookedUpGeneric(true)}},
        RoleCase{{"NoUserGenericRoleGeneric"},
                 kAlice,
                 {{kStar, kStar}},
                 kAlice,
                 "NewString",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, false), lookedUpGeneric(true), mappedToUserName(kAlice)}},
        RoleCase{{"EmptyUserRoleGenericRoleGeneric"},
                 kAlice,
                 {{kAlice, kEmpty}, {kStar, kStar}},
                 kAlice,
                 "NewString",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, true), lookedUpGeneric(true), mappedToUserName(kAlice)}},
        RoleCase{{"Neither"},
                 kAlice,
                 {},
                 kEmpty,
                 "NewStringUTF",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, false), lookedUpGeneric(false)}},
        RoleCase{{"EmptyUserRoleNoGeneric"},
                 kAlice,
                 {{kAlice, kEmpty}},
                 kEmpty,
                 "NewStringUTF",
                 {kAlice, kStar},
                 {lookedUpUser(kAlice, true), lookedUpGeneric(false)}}),
    CaseName());

// Lone surrogates, a pair and a NUL unit: the user name must come back unit for unit.
const Units kOddName{0xD83D, 0xDE00, u'n', 0xDC00, 0x0000, 0xD800, 0xFFFF};

// A role is mapped only when it is exactly one star: "a*", "**" and "* " come back as they are. A
// user named "*" has no path of its own, so after a miss the same name is simply looked up a
// second time. When "*" is mapped to an empty user name, the result is still made with NewString,
// because a role was found.
INSTANTIATE_TEST_SUITE_P(
    NamesAndRoles, WebUserRoleTest,
    ::testing::Values(RoleCase{{"UserNameStarNoEntry"},
                               kStar,
                               {},
                               kEmpty,
                               "NewStringUTF",
                               {kStar, kStar},
                               {lookedUpUser(kStar, false), lookedUpGeneric(false)}},
                      RoleCase{{"UserNameStarFindsTheGenericEntry"},
                               kStar,
                               {{kStar, kViewer}},
                               kViewer,
                               "NewString",
                               {kStar},
                               {lookedUpUser(kStar, true)}},
                      RoleCase{{"UserNameStarGenericRole"},
                               kStar,
                               {{kStar, kStar}},
                               kStar,
                               "NewString",
                               {kStar},
                               {lookedUpUser(kStar, true), mappedToUserName(kStar)}},
                      RoleCase{{"EmptyUserNameOwnEntry"},
                               kEmpty,
                               {{kEmpty, kAdmin}},
                               kAdmin,
                               "NewString",
                               {kEmpty},
                               {lookedUpUser(kEmpty, true)}},
                      RoleCase{{"EmptyUserNameGenericRole"},
                               kEmpty,
                               {{kStar, kStar}},
                               kEmpty,
                               "NewString",
                               {kEmpty, kStar},
                               {lookedUpUser(kEmpty, false), lookedUpGeneric(true),
                                mappedToUserName(kEmpty)}},
                      RoleCase{{"UserRoleContainingStar"},
                               kAlice,
                               {{kAlice, KELW("a*")}},
                               KELW("a*"),
                               "NewString",
                               {kAlice},
                               {lookedUpUser(kAlice, true)}},
                      RoleCase{{"UserRoleOfTwoStars"},
                               kAlice,
                               {{kAlice, KELW("**")}},
                               KELW("**"),
                               "NewString",
                               {kAlice},
                               {lookedUpUser(kAlice, true)}},
                      RoleCase{{"GenericRoleContainingStar"},
                               kAlice,
                               {{kStar, KELW("* ")}},
                               KELW("* "),
                               "NewString",
                               {kAlice, kStar},
                               {lookedUpUser(kAlice, false), lookedUpGeneric(true)}},
                      RoleCase{{"OddUserNameOwnGenericRole"},
                               kOddName,
                               {{kOddName, kStar}},
                               kOddName,
                               "NewString",
                               {kOddName},
                               {lookedUpUser(kOddName, true), mappedToUserName(kOddName)}},
                      RoleCase{{"OddUserNameGenericEntryRole"},
                               kOddName,
                               {{kStar, kStar}},
                               kOddName,
                               "NewString",
                               {kOddName, kStar},
                               {lookedUpUser(kOddName, false), lookedUpGeneric(true),
                                mappedToUserName(kOddName)}}),
    CaseName());

class WebUserRoleFailureTest : public BridgeTest {};

// One role value serves both lookups: what a failed user lookup wrote is what
// the generic lookup gets, and it stands in the exit record, though the answer is "".
TEST_F(WebUserRoleFailureTest, ValueLeftByFailedLookupsShowsInTheExitRecordOnly) {
    // No entry holds this text, so wherever it turns up a failed lookup must have written it.
    // setMissValue takes an address, and this local lives until the call under test is over.
    const Units leftOver(KELW("left by a miss"));
    kelstandin::setMissValue(&leftOver);

    const jstring result = getWebUserRole(java(kData), java(kAlice));

    ASSERT_NE(result, nullptr);
    // The answer follows from what the lookups reported, not from the role value. That value holds
    // text at this point, yet the caller gets an empty string.
    EXPECT_TRUE(iJni.unitsOf(result).empty());
    ASSERT_FALSE(iJni.calls().empty());
    EXPECT_EQ(iJni.calls().back().function, "NewStringUTF");
    EXPECT_FALSE(iJni.exceptionPending());
    EXPECT_EQ(describe(callRecords(kAlice, {lookedUpUser(kAlice, false), lookedUpGeneric(false)},
                                   leftOver)),
              capturedRecords());
    // The first lookup starts from an empty role and the second from the text the first one wrote,
    // so the role is not cleared between them.
    EXPECT_EQ(expectedPlatformCalls({kAlice, kStar}, {Units(), leftOver}), platformCalls());
}

// afterTheEntry starts right behind the item of the entry record; the steps of the two argument
// conversions before it are not compared. With missWritesAValue set, each failed lookup fills the
// role value, which adds a string made and a string assigned.
struct FaultPointCase : NamedCase {
    std::vector<std::pair<Units, Units>> roles;
    bool missWritesAValue;
    std::vector<Op> afterTheEntry;
};

std::vector<std::string> opNames(const std::vector<Op>& ops) {
    std::vector<std::string> names;
    for (const Op op : ops)
        names.push_back(kelstandin::opName(op));
    return names;
}

class WebUserRoleFaultPointTest : public BridgeTest,
                                  public ::testing::WithParamInterface<FaultPointCase> {};

// Every string that the call and the stand-ins make, copy or fill is a point
// where it can fail, reached in this order: the section's copy, each lookup's
// temporaries, and the answer a lookup writes as a string made and assigned.
TEST_P(WebUserRoleFaultPointTest, EachStringMadeOrFilledFailsAtItsPlaceInTheCall) {
    const FaultPointCase& param = GetParam();
    for (const auto& [user, role] : param.roles)
        kelstandin::setUserValue(kData, user, kRoleKey, role);
    // This is declared outside the if because its address is handed on: inside the block it would
    // be gone before the lookups run.
    const Units missValue(KELW("left by a miss"));
    if (param.missWritesAValue)
        kelstandin::setMissValue(&missValue);
    // The hook is set after the roles and the miss value, so the steps of that set-up stay out of
    // the list.
    std::vector<Op> reached;
    kelstandin::setHook([&](Op op) { reached.push_back(op); });

    getWebUserRole(java(kData), java(kAlice));

    // The hook holds a reference to reached and has to be removed before this function returns.
    // Left in place, it would write to a dead local at the next operation.
    kelstandin::setHook(nullptr);
    // The first entry item marks the start of the part compared, and what lies before it is
    // dropped. The assertion guards entry + 1, which is undefined on the end iterator.
    const auto entry = std::find(reached.begin(), reached.end(), Op::FastEntryItem);
    ASSERT_NE(entry, reached.end());
    EXPECT_EQ(opNames({entry + 1, reached.end()}), opNames(param.afterTheEntry));
}

// The copy of the section and the initialisation data stand in this list only, since both lookups
// share the data made here. The two texts after them are "role" and the empty string; the user
// name and the role value already exist as strings.
const std::vector<Op> kUntilTheUserLookup{Op::StringCopy, Op::InitialisationData,
                                          Op::StringFromText, Op::StringFromText,
                                          Op::GetWebUserNameValue};
// This has one text more than the user lookup, because "*" has to be made into a string too, while
// the user name was one already.
const std::vector<Op> kGenericLookup{Op::StringFromText, Op::StringFromText, Op::StringFromText,
                                     Op::GetWebUserNameValue};

// Parts are joined in the order given, which has to be the order in which the call reaches them.
std::vector<Op> joined(std::initializer_list<std::vector<Op>> parts) {
    std::vector<Op> all;
    for (const std::vector<Op>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The two StringAssign steps in the mapped case differ in meaning: the first fills the role with
// the "*" that was found, the second replaces it with the user name. A miss that writes nothing
// goes straight from the lookup to its trace record, while in the last case both misses make and
// assign a string first.
INSTANTIATE_TEST_SUITE_P(
    Lookups, WebUserRoleFaultPointTest,
    ::testing::Values(FaultPointCase{{"UserRole"},
                                     {{kAlice, kAdmin}},
                                     false,
                                     joined({kUntilTheUserLookup,
                                             {Op::StringFromUnits, Op::StringAssign,
                                              Op::FastTraceItem, Op::FastExitItem}})},
                      FaultPointCase{
                          {"GenericRoleMappedToTheUserName"},
                          {{kStar, kStar}},
                          false,
                          joined({kUntilTheUserLookup,
                                  {Op::FastTraceItem},
                                  kGenericLookup,
                                  {Op::StringFromUnits, Op::StringAssign, Op::FastTraceItem,
                                   Op::StringAssign, Op::FastTraceItem, Op::FastExitItem}})},
                      FaultPointCase{{"BothMissedWritingTheMissValue"},
                                     {},
                                     true,
                                     joined({kUntilTheUserLookup,
                                             {Op::StringFromUnits, Op::StringAssign},
                                             {Op::FastTraceItem},
                                             kGenericLookup,
                                             {Op::StringFromUnits, Op::StringAssign,
                                              Op::FastTraceItem, Op::FastExitItem}})}),
    CaseName());

// failing and failingName stand for the same JNI function, once to arm it and once as text, so
// they must agree in every case. exitRole is what the role value holds when the result is made,
// although the caller gets null.
struct ResultFailureCase : NamedCase {
    FakeJni::Failable failing;
    const char* failingName;
    std::vector<std::pair<Units, Units>> roles;
    std::vector<ExpectedRecord> inFunction;
    Units exitRole;
};

class WebUserRoleResultFailureTest : public BridgeTest,
                                     public ::testing::WithParamInterface<ResultFailureCase> {};

// The JVM's exception goes to the Java caller as it is: no sweep, no Java
// exception of the bridge's own, no error record, and the exit record still written.
TEST_P(WebUserRoleResultFailureTest, NullReturnedWithTheJvmExceptionPending) {
    const ResultFailureCase& param = GetParam();
    for (const auto& [user, role] : param.roles)
        kelstandin::setUserValue(kData, user, kRoleKey, role);
    // Reading the arguments uses neither NewString nor NewStringUTF, so the next call of the armed
    // function within the method is the one that makes the result.
    iJni.failNext(param.failing);

    const jstring result = getWebUserRole(java(kData), java(kAlice));

    EXPECT_EQ(result, nullptr);
    // The JVM's own OutOfMemoryError stays pending here, while a failed NewString in
    // _processWebByPassRequest reaches the caller as a RuntimeException. Sharing one way of making
    // strings between the two methods would change what Java callers catch.
    EXPECT_EQ(iJni.pendingClass(), "java/lang/OutOfMemoryError");
    EXPECT_EQ(iJni.pendingMessage(), std::string("FakeJni: ") + param.failingName + " failed");
    ASSERT_FALSE(iJni.calls().empty());
    EXPECT_EQ(iJni.calls().back().function, param.failingName)
        << "no JNI call follows the failed one";
    EXPECT_EQ(describe(callRecords(kAlice, param.inFunction, param.exitRole)), capturedRecords());
}

// In the mapped case the role has already been replaced when NewString fails, so the exit record
// shows the user name and not "*". In the last case neither lookup found anything, and the exit
// shows the role still empty.
INSTANTIATE_TEST_SUITE_P(
    MakingTheResult, WebUserRoleResultFailureTest,
    ::testing::Values(ResultFailureCase{{"NewStringOfUserRole"},
                                        FakeJni::Failable::NewString,
                                        "NewString",
                                        {{kAlice, kAdmin}},
                                        {lookedUpUser(kAlice, true)},
                                        kAdmin},
                      ResultFailureCase{{"NewStringOfGenericRoleMapped"},
                                        FakeJni::Failable::NewString,
                                        "NewString",
                                        {{kStar, kStar}},
                                        {lookedUpUser(kAlice, false), lookedUpGeneric(true),
                                         mappedToUserName(kAlice)},
                                        kAlice},
                      ResultFailureCase{{"NewStringUTFOfEmptyAnswer"},
                                        FakeJni::Failable::NewStringUTF,
                                        "NewStringUTF",
                                        {},
                                        {lookedUpUser(kAlice, false), lookedUpGeneric(false)},
                                        kEmpty}),
    CaseName());

// occurrence counts the calls of that one operation from 1, so 2 on the lookup means the generic
// one. inFunction lists the trace records written before the failure.
struct PlatformFailureCase : NamedCase {
    Op failing;
    int occurrence;
    std::vector<ExpectedRecord> inFunction;
};

class WebUserRolePlatformFailureTest : public BridgeTest,
                                       public ::testing::WithParamInterface<PlatformFailureCase> {};

// What the support library raises ends the work at once: no exit record,
// every string released (the fixture counts them), and a Java exception for the caller.
TEST_P(WebUserRolePlatformFailureTest, RaisedFailureEndsTheCallWithoutExitRecord) {
    const PlatformFailureCase& param = GetParam();
    // Only "*" has an entry, so the user lookup misses and the generic lookup is reached. With a
    // role for the user, the failure armed for the second lookup would not be met.
    kelstandin::setUserValue(kData, kStar, kRoleKey, kViewer);
    kelstandin::failOp(param.failing, param.occurrence);

    const jstring result = getWebUserRole(java(kData), java(kAlice));

    EXPECT_EQ(result, nullptr);
    // What the support library raised becomes a RuntimeException. Its message joins the code, the
    // name of the operation that failed and the text of the failure.
    EXPECT_EQ(iJni.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(iJni.pendingMessage(),
              "0xC0009999 " + std::string(kelstandin::opName(param.failing)) + ": injected fault");
    // The list stops short of an exit record. The record of the fault is added last, behind the
    // traces of the lookups that had returned.
    std::vector<ExpectedRecord> expected = recordsThroughEntry(kAlice, param.inFunction);
    // The stand-in describes its injected fault in a record of its own.
    expected.push_back({"Exception",
                        kelstandin::opName(param.failing),
                        0,
                        {text("injected fault")},
                        kelstandin::kInjectedFault});
    EXPECT_EQ(describe(expected), capturedRecords());
}

// A lookup that raises leaves no "looked up" record, because that is written only after it
// returns. The first two cases therefore have no trace record at all, and the third has only the
// user's miss.
INSTANTIATE_TEST_SUITE_P(
    SupportLibrary, WebUserRolePlatformFailureTest,
    ::testing::Values(PlatformFailureCase{{"InitialisationData"}, Op::InitialisationData, 1, {}},
                      PlatformFailureCase{{"UserLookup"}, Op::GetWebUserNameValue, 1, {}},
                      PlatformFailureCase{{"GenericLookup"},
                                          Op::GetWebUserNameValue,
                                          2,
                                          {lookedUpUser(kAlice, false)}}),
    CaseName());

}  // namespace
}  // namespace bridgetest
