// The benchmarks' floors make exactly the calls they name: for every path
// that the benchmarks measure, the platform floor (d) makes the method's JNI
// calls, string operations and platform calls, with the same arguments, in
// the same order, and nothing else; the JNI floor (b) makes the method's JNI
// calls alone. A floor that leaves out a call of the method's contract, or
// makes one more, would put its cost on the wrong side of "the library's own".
// Called through the fake JNIEnv, the stand-ins instrumented, the gate closed.
// The JVM's limit (j) allocates nothing of its own along the same paths, with
// short strings and with strings longer than its stack buffer: an allocation
// there would count against the JVM what is the floor's.
#include "FakeJni.h"
#include "KelBenchFloors.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include "com_tevo_broker_bench_JniFloor.h"
#include "com_tevo_broker_bench_JvmLimitFloor.h"
#include "com_tevo_broker_bench_PlatformFloor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The allocations made while a floor's own code runs; the JNI functions it
// calls pause the count (see LimitEnv).
long gOwnAllocations = 0;
bool gCounting = false;

void* countedAllocation(std::size_t size) {
    if (gCounting)
        ++gOwnAllocations;
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}

void* operator new[](std::size_t size) {
    return countedAllocation(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using bridgetest::Method;
using kelstandin::fromUtf8;
using kelstandin::toUtf8;
using kelstandin::Units;

const Units kBroker = fromUtf8("broker01");
const Units kGroup = fromUtf8("eg-00001");
const Units kUser = fromUtf8("webuser1");
const Units kRole = fromUtf8("operator");  // as long as the user name, as the benchmarks script it
const Units kVisitor = fromUtf8("visitor1");
const Units kSection = fromUtf8("webadmin");
const Units kResource = fromUtf8("capture1");
const Units kThird = fromUtf8("props-01");
constexpr jint kType = 3;

// A native method's JNI calls and, in their place among them, its string
// operations and platform calls; what each platform call received; its answer.
struct Observed {
    std::vector<std::string> sequence;
    std::vector<std::string> platformArguments;
    std::string answer;
};

// A native method called with Java strings, as the method or a floor.
using Native = std::function<bridgetest::Answer(JNIEnv*, const std::vector<jstring>&)>;

bool actsOnAString(const std::string& function) {
    return function.find("String") != std::string::npos;
}

std::string describe(const FakeJni& jni, const FakeJni::Call& call, bool resultByLength) {
    std::string line = call.function;
    if (call.function == "NewString" && resultByLength)
        return line + " of " + std::to_string(call.number) + " units";
    if (actsOnAString(call.function) && call.object != nullptr)
        line += " \"" + toUtf8(jni.unitsOf(static_cast<jobject>(const_cast<void*>(call.object)))) +
                "\"";
    if (!call.text.empty())
        line += " " + call.text;
    if (call.number != 0)
        line += " " + std::to_string(call.number);
    return line;
}

std::string describe(const kelstandin::Call& call) {
    std::string line = kelstandin::opName(call.op);
    for (const Units& text : call.strings)
        line += " \"" + toUtf8(text) + "\"";
    for (const bool flag : call.flags)
        line += flag ? " true" : " false";
    return line + " " + std::to_string(call.number);
}

std::string describe(const FakeJni& jni, Method method, const bridgetest::Answer& answer) {
    if (bridgetest::answersBoolean(method))
        return answer.flag == JNI_TRUE ? "true" : "false";
    if (answer.object == nullptr)
        return "null";
    if (method == Method::WebUserRole)
        return "\"" + toUtf8(jni.unitsOf(answer.object)) + "\"";
    std::string elements;
    for (const jobject element : jni.elementsOf(static_cast<jobjectArray>(answer.object)))
        elements += " \"" + toUtf8(jni.unitsOf(element)) + "\"";
    return "[" + elements + " ]";
}

// Calls one native method once and observes it. With `jniOnly`, the string
// operations and platform calls are left out of the sequence; with
// `resultByLength`, a NewString is told by its length alone.
Observed observe(Method method, const Native& native, const std::vector<const Units*>& arguments,
                 bool jniOnly, bool resultByLength) {
    FakeJni jni;
    std::vector<jstring> strings;
    for (const Units* units : arguments)
        strings.push_back(units != nullptr ? jni.newString(*units) : nullptr);
    std::vector<std::pair<std::size_t, std::string>> operations;
    kelstandin::resetInstrumentation();
    kelstandin::setHook([&](kelstandin::Op op) {
        operations.emplace_back(jni.calls().size(), kelstandin::opName(op));
    });
    kelstandin::setInstrumented(true);
    const bridgetest::Answer answer = native(&jni, strings);
    kelstandin::setInstrumented(false);
    Observed observed;
    std::size_t next = 0;
    for (std::size_t i = 0; i <= jni.calls().size(); ++i) {
        for (; next < operations.size() && operations[next].first == i; ++next)
            if (!jniOnly)
                observed.sequence.push_back("platform: " + operations[next].second);
        if (i < jni.calls().size())
            observed.sequence.push_back("JNI: " + describe(jni, jni.calls()[i], resultByLength));
    }
    for (const kelstandin::Call& call : kelstandin::takeCalls())
        if (!jniOnly)
            observed.platformArguments.push_back(describe(call));
    kelstandin::resetInstrumentation();
    observed.answer = describe(jni, method, answer);
    return observed;
}

// ---- the floors, called as the JVM calls them ----

bridgetest::Answer flag(jboolean answer) {
    bridgetest::Answer given;
    given.flag = answer;
    return given;
}

bridgetest::Answer object(jobject answer) {
    bridgetest::Answer given;
    given.object = answer;
    return given;
}

struct Floors {
    Native jni;
    Native platform;
    Native limit;
};

Floors floorsOf(Method method) {
    switch (method) {
        case Method::BrokerEGRead:
            return {
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(Java_com_tevo_broker_bench_JniFloor__1isBrokerEGReadAuthorized(
                        env, nullptr, s[0], s[1], s[2], s[3]));
                },
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(Java_com_tevo_broker_bench_PlatformFloor__1isBrokerEGReadAuthorized(
                        env, nullptr, s[0], s[1], s[2], s[3]));
                },
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(Java_com_tevo_broker_bench_JvmLimitFloor__1isBrokerEGReadAuthorized(
                        env, nullptr, s[0], s[1], s[2], s[3]));
                }};
        case Method::DataCaptureRead:
            return {
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(Java_com_tevo_broker_bench_JniFloor__1isDataCaptureReadAuthorized(
                        env, nullptr, s[0]));
                },
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(
                        Java_com_tevo_broker_bench_PlatformFloor__1isDataCaptureReadAuthorized(
                            env, nullptr, s[0]));
                },
                [](JNIEnv* env, const std::vector<jstring>& s) {
                    return flag(
                        Java_com_tevo_broker_bench_JvmLimitFloor__1isDataCaptureReadAuthorized(
                            env, nullptr, s[0]));
                }};
        case Method::WebUserRole:
            return {[](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(Java_com_tevo_broker_bench_JniFloor_getWebUserRole(
                            env, nullptr, s[0], s[1]));
                    },
                    [](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(Java_com_tevo_broker_bench_PlatformFloor_getWebUserRole(
                            env, nullptr, s[0], s[1]));
                    },
                    [](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(Java_com_tevo_broker_bench_JvmLimitFloor_getWebUserRole(
                            env, nullptr, s[0], s[1]));
                    }};
        case Method::WebByPassRequest:
            return {[](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(Java_com_tevo_broker_bench_JniFloor__1processWebByPassRequest(
                            env, nullptr, kType, s[0], s[1], s[2]));
                    },
                    [](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(
                            Java_com_tevo_broker_bench_PlatformFloor__1processWebByPassRequest(
                                env, nullptr, kType, s[0], s[1], s[2]));
                    },
                    [](JNIEnv* env, const std::vector<jstring>& s) {
                        return object(
                            Java_com_tevo_broker_bench_JvmLimitFloor__1processWebByPassRequest(
                                env, nullptr, kType, s[0], s[1], s[2]));
                    }};
    }
    return {};
}

// ---- the JVM's limit, and its allocations ----

// The JNI functions that the JVM's limit calls, those of the fake JNIEnv
// with GetStringRegion beside them (the fake has none: the library never
// reads a region), each a pause in the count of the floor's allocations:
// what they allocate is the JVM's. Any other function is a null slot.
class LimitEnv : public JNIEnv {
public:
    explicit LimitEnv(FakeJni& fake) : iFake(fake) {
        iTable.GetStringLength = &GetStringLength;
        iTable.GetStringRegion = &GetStringRegion;
        iTable.NewString = &NewString;
        iTable.FindClass = &FindClass;
        iTable.NewObjectArray = &NewObjectArray;
        iTable.SetObjectArrayElement = &SetObjectArrayElement;
        functions = &iTable;
    }

private:
    class Paused {
    public:
        Paused() : iWas(gCounting) { gCounting = false; }
        ~Paused() { gCounting = iWas; }
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;

    private:
        bool iWas;
    };

    static FakeJni& fakeOf(JNIEnv* env) { return static_cast<LimitEnv*>(env)->iFake; }

    static jsize JNICALL GetStringLength(JNIEnv* env, jstring text) {
        const Paused paused;
        return fakeOf(env).GetStringLength(text);
    }
    static void JNICALL GetStringRegion(JNIEnv* env, jstring text, jsize start, jsize length,
                                        jchar* into) {
        const Paused paused;
        const Units units = fakeOf(env).unitsOf(text);
        ASSERT_LE(static_cast<std::size_t>(start) + static_cast<std::size_t>(length), units.size());
        std::copy_n(units.begin() + start, length, into);
    }
    static jstring JNICALL NewString(JNIEnv* env, const jchar* units, jsize length) {
        const Paused paused;
        return fakeOf(env).NewString(units, length);
    }
    static jclass JNICALL FindClass(JNIEnv* env, const char* name) {
        const Paused paused;
        return fakeOf(env).FindClass(name);
    }
    static jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize length, jclass type,
                                               jobject initial) {
        const Paused paused;
        return fakeOf(env).NewObjectArray(length, type, initial);
    }
    static void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index,
                                              jobject element) {
        const Paused paused;
        fakeOf(env).SetObjectArrayElement(array, index, element);
    }

    FakeJni& iFake;
    JNINativeInterface_ iTable{};
};

// The allocations of one call of the floor's own code.
long ownAllocations(Method method, const std::vector<const Units*>& arguments) {
    FakeJni fake;
    std::vector<jstring> strings;
    for (const Units* units : arguments)
        strings.push_back(units != nullptr ? fake.newString(*units) : nullptr);
    const Native limit = floorsOf(method).limit;
    LimitEnv env(fake);
    gOwnAllocations = 0;
    gCounting = true;
    limit(&env, strings);
    gCounting = false;
    return gOwnAllocations;
}

// ---- the benchmarked paths ----

struct Path {
    const char* name;
    Method method;
    std::vector<const Units*> arguments;  // null: a Java null
    // The JNI floor makes the role's result from the user name's units, of
    // the role's length: its NewString is compared by length.
    bool resultByLength;
};

void PrintTo(const Path& path, std::ostream* out) {
    *out << path.name;
}

void scriptThePlatform() {
    kelstandin::setSink(kelstandin::Sink::Discard);
    kelstandin::setLogFilter(KelLog::kWarning);
    kelstandin::grantBrokerEGRead(kBroker, kGroup, kUser, kRole);
    kelstandin::grantBrokerEGRead(kBroker, kGroup, Units(), Units());
    kelstandin::grantDataCaptureRead(kResource);
    kelstandin::setUserValue(kSection, kUser, fromUtf8("role"), kRole);
    kelstandin::setUserValue(kSection, fromUtf8("*"), fromUtf8("role"), fromUtf8("*"));
    const std::vector<std::pair<Units, Units>> entries = {
        {fromUtf8("entry000002"), fromUtf8("value-000002")},
        {fromUtf8("entry000000"), fromUtf8("value-000000")},
        {fromUtf8("entry000001"), fromUtf8("value-000001")}};
    kelstandin::setBypassAnswer(kType, entries);
    kelbench::Pairs pairs;
    for (const auto& entry : entries)
        pairs.emplace_back(kelbench::Units(entry.first.begin(), entry.first.end()),
                           kelbench::Units(entry.second.begin(), entry.second.end()));
    kelbench::keepAnswer(kType, pairs);
}

class FloorCallsTest : public testing::TestWithParam<Path> {
protected:
    static void SetUpTestSuite() { scriptThePlatform(); }

    static void TearDownTestSuite() {
        kelstandin::clearPolicy();
        kelstandin::clearUsers();
        kelstandin::clearBypassAnswers();
    }

    Observed method(bool jniOnly) const {
        const Path& path = GetParam();
        return observe(
            path.method,
            [&](JNIEnv* env, const std::vector<jstring>& strings) {
                return bridgetest::callNativeMethod(env, path.method, strings, kType);
            },
            path.arguments, jniOnly, jniOnly && path.resultByLength);
    }
};

TEST_P(FloorCallsTest, ThePlatformFloorMakesTheMethodsCallsAndNothingElse) {
    const Path& path = GetParam();
    const Observed floor =
        observe(path.method, floorsOf(path.method).platform, path.arguments, false, false);
    const Observed method = this->method(false);
    EXPECT_EQ(floor.sequence, method.sequence);
    EXPECT_EQ(floor.platformArguments, method.platformArguments);
    EXPECT_EQ(floor.answer, method.answer);
    EXPECT_FALSE(method.platformArguments.empty()) << "the path asks the platform";
}

// Short strings are copied to the stack; one longer than the stack buffer
// grows the thread's buffer once, and calls after it allocate nothing.
TEST_P(FloorCallsTest, TheJvmLimitAllocatesNothingOfItsOwn) {
    const Path& path = GetParam();
    EXPECT_EQ(ownAllocations(path.method, path.arguments), 0) << "strings of 8 units";
    constexpr std::size_t kLongerThanTheStack = 5000;
    std::vector<Units> longer;
    std::vector<const Units*> longArguments;
    longer.reserve(path.arguments.size());
    for (const Units* units : path.arguments) {
        longer.push_back(units != nullptr ? Units(kLongerThanTheStack, units->front()) : Units());
        longArguments.push_back(units != nullptr ? &longer.back() : nullptr);
    }
    ownAllocations(path.method, longArguments);
    EXPECT_EQ(ownAllocations(path.method, longArguments), 0) << "strings of 5,000 units";
}

TEST_P(FloorCallsTest, TheJniFloorMakesTheMethodsJniCallsAndNothingElse) {
    const Path& path = GetParam();
    const Observed floor =
        observe(path.method, floorsOf(path.method).jni, path.arguments, true, path.resultByLength);
    EXPECT_EQ(floor.sequence, method(true).sequence);
}

INSTANTIATE_TEST_SUITE_P(
    BenchmarkedPaths, FloorCallsTest,
    testing::Values(
        Path{"EGReadGranted", Method::BrokerEGRead, {&kBroker, &kGroup, &kUser, &kRole}, false},
        Path{"EGReadWithoutUser",
             Method::BrokerEGRead,
             {&kBroker, &kGroup, nullptr, nullptr},
             false},
        Path{"DataCaptureGranted", Method::DataCaptureRead, {&kResource}, false},
        Path{"OwnRole", Method::WebUserRole, {&kSection, &kUser}, true},
        Path{"GenericRole", Method::WebUserRole, {&kSection, &kVisitor}, true},
        Path{"Bypass", Method::WebByPassRequest, {&kBroker, &kGroup, &kThird}, false},
        Path{"BypassWithoutThird", Method::WebByPassRequest, {&kBroker, &kGroup, nullptr}, false}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
