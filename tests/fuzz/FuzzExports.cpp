// libFuzzer target: the four native methods through the fake JNIEnv. The
// input chooses the method, the trace gate, every argument (arbitrary UTF-16:
// NUL units, lone surrogates, lengths up to 4 Ki units, null), the request
// type, the stand-ins' answers (users and roles, policy, bypass entries) and
// now and then one failing JNI call or platform operation.
//
// Whatever the input, a call lets no C++ exception through, releases every
// KelWstring and the Java characters, breaks none of the JNI rules the fake
// checks, and leaves a Java exception pending only beside a failed result.
// When no fault fired, every string makes its round trip unit for unit: the
// platform receives the arguments as given, and the role and the bypass answer
// come back to Java exactly as the stand-ins hold them.
#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace {

using bridgetest::Answer;
using bridgetest::Method;
using kelstandin::Op;
using kelstandin::Units;
using Argument = std::optional<Units>;

constexpr int kShortMagnitude = 6;
// Past the inline buffer of a KelWstring and the bound of a failure's message,
// a longer string reaches no other code, only costs its copies and escapes.
constexpr int kLongestMagnitude = 12;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

void require(bool holds, const char* what) {
    if (!holds)
        broken(what);
}

// Short strings mostly; one in sixteen of a length of any order of magnitude
// up to 4 Ki units. The units repeat a pattern of up to 24 units from the input.
Units fuzzedUnits(FuzzedDataProvider& in) {
    const int magnitude = in.ConsumeIntegralInRange(0, 15) == 0
                              ? in.ConsumeIntegralInRange(0, kLongestMagnitude)
                              : in.ConsumeIntegralInRange(0, kShortMagnitude);
    const std::size_t length =
        in.ConsumeIntegralInRange<std::size_t>(0, (std::size_t{1} << magnitude) - 1);
    Units pattern;
    for (std::size_t i = 0, n = std::min<std::size_t>(length, 24); i < n; ++i)
        pattern.push_back(static_cast<KelWchar>(in.ConsumeIntegral<std::uint16_t>()));
    Units units;
    units.reserve(length);
    while (units.size() < length)
        units += pattern.substr(0, length - units.size());
    return units;
}

Argument fuzzedArgument(FuzzedDataProvider& in, int nullOneIn) {
    if (in.ConsumeIntegralInRange(1, nullOneIn) == 1)
        return std::nullopt;
    return fuzzedUnits(in);
}

Units orEmpty(const Argument& argument) {
    return argument ? *argument : Units();
}

// One of the given strings, or a new one.
Units reusedOrNew(FuzzedDataProvider& in, const std::vector<Units>& known) {
    const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, known.size());
    return pick < known.size() ? known[pick] : fuzzedUnits(in);
}

struct Input {
    Method method;
    bool traceOn;
    jint requestType;
    std::vector<Argument> arguments;  // in Java order, the required ones first
    std::size_t required = 0;
    long failingJniCall = 0;
    int charactersWithheld = 0;  // the n-th GetStringChars gives null with nothing pending
    long failingPlatformPoint = 0;
};

// The stand-ins' answers as scripted, to work out what a call must give.
struct Script {
    std::map<Units, std::map<Units, Units>> roles;  // section -> user -> role
    std::set<std::vector<Units>> brokerEGRead;
    std::set<Units> dataCaptureRead;
    std::map<Units, Units> bypass;  // the answer map: Units order is code unit order
};

Input fuzzedCall(FuzzedDataProvider& in) {
    Input call;
    call.method = bridgetest::kMethods[in.ConsumeIntegralInRange(0, bridgetest::kMethodCount - 1)];
    call.traceOn = in.ConsumeBool();
    call.requestType = in.ConsumeIntegral<jint>();
    call.required = bridgetest::requiredStrings(call.method);
    for (std::size_t i = 0; i < call.required; ++i)
        call.arguments.push_back(fuzzedArgument(in, 32));
    for (std::size_t i = 0; i < bridgetest::optionalStrings(call.method); ++i)
        call.arguments.push_back(fuzzedArgument(in, 3));
    // A JVM that fails a call leaves an exception pending; GetStringChars alone
    // may also just give null.
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        if (in.ConsumeBool())
            call.failingJniCall = in.ConsumeIntegralInRange(1, 64);
        else
            call.charactersWithheld = in.ConsumeIntegralInRange(1, 4);
    }
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        call.failingPlatformPoint = in.ConsumeIntegralInRange(1, 128);
    return call;
}

// Answers that the call's own strings are likely to meet.
Script scriptedAnswers(FuzzedDataProvider& in, const Input& call) {
    std::vector<Units> known{Units(KELW("*")), Units()};
    for (const Argument& argument : call.arguments)
        known.push_back(orEmpty(argument));
    // Each store is replaced whole, once: building it entry by entry would
    // copy it for every entry.
    Script script;
    std::vector<kelstandin::UserEntry> users;
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        users.push_back({reusedOrNew(in, known), reusedOrNew(in, known), Units(KELW("role")),
                         reusedOrNew(in, known)});
        script.roles[users.back().section][users.back().user] = users.back().value;
    }
    kelstandin::replaceUsers(users);
    const Units miss = fuzzedUnits(in);
    kelstandin::setMissValue(in.ConsumeBool() ? &miss : nullptr);
    kelstandin::PolicyScript policy;
    if (in.ConsumeBool()) {
        std::vector<Units> asked;
        for (const Argument& argument : call.arguments)
            asked.push_back(orEmpty(argument));
        asked.resize(4);
        policy.brokerEGRead.push_back({asked[0], asked[1], asked[2], asked[3]});
        script.brokerEGRead.insert(asked);
    }
    if (in.ConsumeBool()) {
        policy.dataCaptureRead.push_back(reusedOrNew(in, known));
        script.dataCaptureRead.insert(policy.dataCaptureRead.back());
    }
    std::vector<std::pair<Units, Units>>& entries = policy.bypassAnswers[call.requestType];
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
        std::vector<Units> keys;
        for (const auto& entry : entries)
            keys.push_back(entry.first);
        entries.emplace_back(reusedOrNew(in, keys), fuzzedUnits(in));
        script.bypass[entries.back().first] = entries.back().second;
    }
    kelstandin::replacePolicy(policy);
    return script;
}

// The role lookup as the bridge makes it: the user's own entry when it gives
// a role, else the generic entry's, the generic role standing for the user.
Units expectedRole(const Script& script, const Units& data, const Units& user) {
    const auto section = script.roles.find(data);
    if (section == script.roles.end())
        return Units();
    const auto own = section->second.find(user);
    const auto generic = section->second.find(KELW("*"));
    const Units* role = nullptr;
    if (own != section->second.end() && !own->second.empty())
        role = &own->second;
    else if (generic != section->second.end())
        role = &generic->second;
    if (role == nullptr)
        return Units();
    return *role == KELW("*") ? user : *role;
}

bool failed(const Input& call, const Answer& answer) {
    return bridgetest::answersBoolean(call.method) ? answer.flag != JNI_TRUE
                                                   : answer.object == nullptr;
}

bool exitWritten(const Input& call, const std::vector<kelstandin::Record>& records) {
    for (const kelstandin::Record& record : records)
        if (record.function == bridgetest::traceNameOf(call.method) &&
            (record.kind == "FastExit" || record.kind == "writeExit"))
            return true;
    return false;
}

const kelstandin::Call* onlyCallOf(const std::vector<kelstandin::Call>& calls, Op op) {
    const kelstandin::Call* found = nullptr;
    for (const kelstandin::Call& call : calls) {
        if (call.op == op) {
            require(found == nullptr, "the platform was asked once");
            found = &call;
        }
    }
    require(found != nullptr, "the platform was asked");
    return found;
}

// Without a fault: the right answer, and every string unit for unit.
void checkRoundTrip(FakeJni& jni, const Input& call, const Script& script, const Answer& result,
                    const std::vector<kelstandin::Call>& calls) {
    std::vector<Units> given;
    for (const Argument& argument : call.arguments)
        given.push_back(orEmpty(argument));
    switch (call.method) {
        case Method::BrokerEGRead:
            require(onlyCallOf(calls, Op::IsBrokerEGReadAuthorized)->strings == given,
                    "the security manager receives the four strings as given");
            require((result.flag == JNI_TRUE) == (script.brokerEGRead.count(given) != 0),
                    "the security manager's answer comes back");
            return;
        case Method::DataCaptureRead:
            require(onlyCallOf(calls, Op::GetDataAuthorization)->strings ==
                        std::vector<Units>{Units(), given[0]},
                    "the security manager receives the empty string and the resource");
            require((result.flag == JNI_TRUE) == (script.dataCaptureRead.count(given[0]) != 0),
                    "the security manager's answer comes back");
            return;
        case Method::WebUserRole:
            require(
                onlyCallOf(calls, Op::InitialisationData)->strings == std::vector<Units>{given[0]},
                "the initialisation data is made from the data argument");
            require(result.object != nullptr, "a role is always answered");
            require(jni.unitsOf(result.object) == expectedRole(script, given[0], given[1]),
                    "the role comes back unit for unit");
            return;
        case Method::WebByPassRequest: {
            const kelstandin::Call* asked = onlyCallOf(calls, Op::ProcessWebByPassRequest);
            require(asked->strings == given && asked->number == call.requestType,
                    "the cache receives the request as given");
            require(result.object != nullptr, "an array is answered");
            const std::vector<jobject>& elements =
                jni.elementsOf(static_cast<jobjectArray>(result.object));
            require(elements.size() == 2 * script.bypass.size(), "two elements per entry");
            std::size_t i = 0;
            for (const auto& [key, value] : script.bypass) {
                require(elements[i] != nullptr && jni.unitsOf(elements[i]) == key,
                        "each key comes back unit for unit, in order");
                require(elements[i + 1] != nullptr && jni.unitsOf(elements[i + 1]) == value,
                        "each value comes back unit for unit, after its key");
                i += 2;
            }
            return;
        }
    }
}

bool refused(const Input& call) {
    for (std::size_t i = 0; i < call.required; ++i)
        if (!call.arguments[i])
            return true;
    return false;
}

void armFaults(FakeJni& jni, const Input& call) {
    if (call.charactersWithheld != 0)
        jni.failNext(FakeJni::Failable::GetStringChars, call.charactersWithheld,
                     FakeJni::Leaves::Nothing);
    else
        jni.failCall(call.failingJniCall);
    kelstandin::failAtPoint(call.failingPlatformPoint);
}

void checkCall(FakeJni& jni, const Input& call, const Script& script, const Answer& result) {
    const std::vector<kelstandin::Record> records = kelstandin::takeRecords();
    const std::vector<kelstandin::Call> calls = kelstandin::takeCalls();
    const bool jniFault = jni.faultsInjected() != 0;
    const bool platformFault = kelstandin::faultsInjected() != 0;
    if (jni.exceptionPending())
        require(failed(call, result), "a pending Java exception comes with a failed result");
    if (platformFault) {
        require(jni.exceptionPending(), "a platform failure becomes a pending Java exception");
        require(!exitWritten(call, records), "a raise writes no exit record");
    }
    if (refused(call)) {
        require(jni.pendingClass() == "java/lang/NullPointerException" || jniFault,
                "a null required argument is refused");
        require(calls.empty() && records.empty(), "a refused call reaches no platform");
    } else if (!jniFault && !platformFault) {
        require(!jni.exceptionPending(), "no Java exception pending");
        require(exitWritten(call, records) == call.traceOn, "the exit record follows the gate");
        checkRoundTrip(jni, call, script, result, calls);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelstandin::setSink(kelstandin::Sink::Discard);
    kelstandin::captureRecords(true);
    kelstandin::setInstrumented(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Input call = fuzzedCall(in);
    const Script script = scriptedAnswers(in, call);

    // The fake reports a broken JNI rule as a test failure; collect them.
    testing::TestPartResultArray jniRulesBroken;
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &jniRulesBroken);
    // One fake for the whole run, as new for every input.
    static FakeJni jni;
    jni.reset();
    std::vector<jstring> arguments;
    for (const Argument& argument : call.arguments)
        arguments.push_back(argument ? jni.newString(*argument) : nullptr);

    kelstandin::setLogFilter(call.traceOn ? KelLog::kTrace : KelLog::kWarning);
    kelstandin::resetInstrumentation();
    kelstandin::takeRecords();
    const long stringsAtStart = kelstandin::liveStrings();
    armFaults(jni, call);
    const Answer result =
        bridgetest::callNativeMethod(&jni, call.method, arguments, call.requestType);

    require(kelstandin::liveStrings() == stringsAtStart, "every KelWstring is released");
    require(jni.charactersHeld() == 0, "the Java characters are given back");
    checkCall(jni, call, script, result);
    for (int i = 0; i < jniRulesBroken.size(); ++i)
        broken(jniRulesBroken.GetTestPartResult(i).message());
    return 0;
}
