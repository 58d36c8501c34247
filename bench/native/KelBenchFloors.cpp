// Floors of the benchmarks: native methods with the Java signatures of
// WebAdminBrokerProxy's four. EmptyFloor does nothing at all, the cost of a
// JNI call alone. JvmLimitFloor makes only the JNI calls that the JVM itself
// requires (GetStringLength and GetStringRegion, the result's calls, no test
// for exceptions) and allocates nothing of its own. JniFloor makes exactly the
// JNI calls that each method must make, in the method's order, and nothing
// else: for each string argument GetStringChars, GetStringLength and
// ReleaseStringChars; for the role NewString alone; for the bypass array
// FindClass, NewObjectArray, and for each element NewString with the test for
// an exception that the method makes after it, SetObjectArrayElement and its
// sweep. PhysicalFloor makes the same JNI calls and, besides, the string
// operations that the platform's interfaces force on the method: each argument
// converted to a KelWstring (an optional one held as an empty string that is
// given the conversion by assignment), the strings that the platform calls
// take, by value or by reference, each made once, the answers' strings (the
// role value holding its answer, the generic role's copy of the user name, the
// answer map's nodes), the result's units read for NewString, and every
// destruction; it asks no security manager, initialisation data or cache.
// PlatformFloor makes the method's JNI and platform calls and string
// operations, with its arguments, in its order (tests/instructions/
// FloorCallsTest.cpp compares them): the method's distance from it is the
// library's own cost.
#include "com_tevo_broker_bench_EmptyFloor.h"
#include "com_tevo_broker_bench_JniFloor.h"
#include "com_tevo_broker_bench_JvmLimitFloor.h"
#include "com_tevo_broker_bench_PhysicalFloor.h"
#include "com_tevo_broker_bench_PlatformFloor.h"

#include "KelBenchFloors.h"

#include "KelDeploy.h"
#include "KelSupport.h"
#include "KelWstring.h"

#include <jni.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kelbench::Pairs;
using kelbench::Units;

// The answers that the bypass floor turns into a String[]: the pairs scripted
// for the stand-in, in ascending key order, so that the floor makes the very
// array that the method returns and does nothing else.
std::map<int, Pairs> gAnswers;

const Pairs& answerOf(int type) {
    static const Pairs none;
    const auto answer = gAnswers.find(type);
    return answer != gAnswers.end() ? answer->second : none;
}

Units unitsOf(JNIEnv* env, jstring text) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    Units units(chars, static_cast<std::size_t>(env->GetStringLength(text)));
    env->ReleaseStringChars(text, chars);
    return units;
}

Pairs pairsOf(JNIEnv* env, jobjectArray flatPairs) {
    Pairs pairs;
    const jsize length = env->GetArrayLength(flatPairs);
    for (jsize i = 0; i + 1 < length; i += 2) {
        const auto key = static_cast<jstring>(env->GetObjectArrayElement(flatPairs, i));
        const auto value = static_cast<jstring>(env->GetObjectArrayElement(flatPairs, i + 1));
        pairs.emplace_back(unitsOf(env, key), unitsOf(env, value));
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    return pairs;
}

void touchString(JNIEnv* env, jstring text) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    env->GetStringLength(text);
    env->ReleaseStringChars(text, chars);
}

void touchOptional(JNIEnv* env, jstring text) {
    if (text != nullptr)
        touchString(env, text);
}

// The units that an answer string is made from.
struct UnitsSpan {
    const jchar* units;
    jsize length;
};

UnitsSpan spanOf(const Units& units) {
    return {units.data(), static_cast<jsize>(units.size())};
}

UnitsSpan spanOf(const KelWstring& text) {
    return {reinterpret_cast<const jchar*>(text.c_str()), static_cast<jsize>(text.length())};
}

// What a conversion of one answer string costs the JVM: the string and the
// test for an exception that NewString may have left.
jstring newAnswerString(JNIEnv* env, UnitsSpan span) {
    const jstring text = env->NewString(span.units, span.length);
    env->ExceptionOccurred();
    return text;
}

void storeElement(JNIEnv* env, jobjectArray array, jsize index, jstring element) {
    env->SetObjectArrayElement(array, index, element);
    env->ExceptionCheck();
}

// The String[] of an answer, keys at even indexes.
template <typename Answer>
jobjectArray newAnswerArray(JNIEnv* env, const Answer& answer) {
    const jclass stringClass = env->FindClass("java/lang/String");
    env->ExceptionCheck();
    const jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(2 * answer.size()), stringClass, nullptr);
    env->ExceptionCheck();
    jsize index = 0;
    for (const auto& entry : answer) {
        storeElement(env, array, index, newAnswerString(env, spanOf(entry.first)));
        storeElement(env, array, index + 1, newAnswerString(env, spanOf(entry.second)));
        index += 2;
    }
    return array;
}

// ---- the physical floor's string operations ----

KelWstring converted(JNIEnv* env, jstring text) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    const jsize length = env->GetStringLength(text);
    KelWstring units(reinterpret_cast<const KelWchar*>(chars), static_cast<unsigned int>(length));
    env->ReleaseStringChars(text, chars);
    return units;
}

// The method's contract for an optional argument: an empty string, given the
// converted one by assignment when the argument is not null.
void assignOptional(JNIEnv* env, jstring text, KelWstring& into) {
    if (text != nullptr)
        into = converted(env, text);
}

// The platform calls, reached through pointers that the compiler cannot see
// through, so that every argument is made, copied and destroyed as for the
// platform itself. They do nothing with what they get.
void takeFourCopies(KelWstring, KelWstring, KelWstring, KelWstring) {}
void takeTwo(const KelWstring&, const KelWstring&) {}
void takeLookup(const KelWstring&, const KelWstring&, KelWstring&, const KelWstring&) {}
void takeRequest(KelWstring, KelWstring, std::map<KelWstring, KelWstring>&, KelWstring) {}

void (*volatile gSecurityManagerQuery)(KelWstring, KelWstring, KelWstring,
                                       KelWstring) = takeFourCopies;
void (*volatile gDataAuthorization)(const KelWstring&, const KelWstring&) = takeTwo;
void (*volatile gUserLookup)(const KelWstring&, const KelWstring&, KelWstring&,
                             const KelWstring&) = takeLookup;
void (*volatile gBypassRequest)(KelWstring, KelWstring, std::map<KelWstring, KelWstring>&,
                                KelWstring) = takeRequest;

// The role lookups' strings, each made once: the lookups take them by
// reference, so one key and one empty string serve both. The role value is
// made holding the answer, the cheapest way it can receive it: the user's own
// role (the benchmarks script roles of the user name's length) or the generic
// role "*", which then takes a copy of the user name. The result is made from
// the role's units.
jstring physicalRole(JNIEnv* env, jstring jData, jstring jUserName, bool generic) {
    const KelWstring userName = converted(env, jUserName);
    const KelWstring data = converted(env, jData);
    const KelWstring key(KELW("role"));
    const KelWstring empty(static_cast<const KelWchar*>(nullptr));
    KelWstring role = generic ? KelWstring(KELW("*")) : userName;
    gUserLookup(userName, key, role, empty);
    if (generic) {
        gUserLookup(KelWstring(KELW("*")), key, role, empty);
        role = userName;
    }
    const UnitsSpan result = spanOf(role);
    return env->NewString(result.units, result.length);
}

}  // namespace

// Like the answer map: one value per key, the last given, in key order.
void kelbench::keepAnswer(int type, const Pairs& pairs) {
    std::map<Units, Units> ordered;
    for (const auto& pair : pairs)
        ordered[pair.first] = pair.second;
    gAnswers[type] = Pairs(ordered.begin(), ordered.end());
}

JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_EmptyFloor_getWebUserRole(JNIEnv*, jobject,
                                                                               jstring, jstring) {
    return nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_EmptyFloor__1isBrokerEGReadAuthorized(
    JNIEnv*, jobject, jstring, jstring, jstring, jstring) {
    return JNI_FALSE;
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_bench_EmptyFloor__1isDataCaptureReadAuthorized(JNIEnv*, jobject, jstring) {
    return JNI_FALSE;
}

JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_bench_EmptyFloor__1processWebByPassRequest(
    JNIEnv*, jobject, jint, jstring, jstring, jstring) {
    return nullptr;
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_JniFloor_keepAnswer(JNIEnv* env, jclass,
                                                                      jint type,
                                                                      jobjectArray flatPairs) {
    kelbench::keepAnswer(type, pairsOf(env, flatPairs));
}

// The method's JNI calls in its order: the user name's characters are given
// back before the data's are asked for, so the result is made from a copy of
// the user name's units kept in a buffer that is reused from call to call, as
// the method makes its role from a copy. The benchmarks script roles of the
// user name's length, so this NewString copies as much as the method's.
JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_JniFloor_getWebUserRole(JNIEnv* env, jobject,
                                                                             jstring data,
                                                                             jstring userName) {
    thread_local Units user;
    const jchar* chars = env->GetStringChars(userName, nullptr);
    user.assign(chars, static_cast<std::size_t>(env->GetStringLength(userName)));
    env->ReleaseStringChars(userName, chars);
    touchString(env, data);
    return env->NewString(user.data(), static_cast<jsize>(user.size()));
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_JniFloor__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring first, jstring second, jstring third, jstring fourth) {
    touchString(env, first);
    touchString(env, second);
    touchOptional(env, third);
    touchOptional(env, fourth);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_JniFloor__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring resource) {
    touchString(env, resource);
    return JNI_TRUE;
}

JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_bench_JniFloor__1processWebByPassRequest(
    JNIEnv* env, jobject, jint type, jstring first, jstring second, jstring third) {
    touchString(env, first);
    touchString(env, second);
    touchOptional(env, third);
    return newAnswerArray(env, answerOf(type));
}

JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_PhysicalFloor_getWebUserRole(
    JNIEnv* env, jobject, jstring data, jstring userName) {
    return physicalRole(env, data, userName, false);
}

JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_PhysicalFloor_getGenericWebUserRole(
    JNIEnv* env, jobject, jstring data, jstring userName) {
    return physicalRole(env, data, userName, true);
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_PhysicalFloor__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring jFirst, jstring jSecond, jstring jThird, jstring jFourth) {
    const KelWstring first = converted(env, jFirst);
    const KelWstring second = converted(env, jSecond);
    KelWstring third;
    KelWstring fourth;
    assignOptional(env, jThird, third);
    assignOptional(env, jFourth, fourth);
    gSecurityManagerQuery(first, second, third, fourth);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_PhysicalFloor__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring jResource) {
    const KelWstring resource = converted(env, jResource);
    const KelWstring broker(static_cast<const KelWchar*>(nullptr));
    gDataAuthorization(broker, resource);
    return JNI_TRUE;
}

// The answer's nodes are made at the end of the map, in key order, each key
// and value once in its node, as the cheapest filling of the map would.
JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_bench_PhysicalFloor__1processWebByPassRequest(
    JNIEnv* env, jobject, jint type, jstring jFirst, jstring jSecond, jstring jThird) {
    const KelWstring first = converted(env, jFirst);
    const KelWstring second = converted(env, jSecond);
    KelWstring third;
    assignOptional(env, jThird, third);
    std::map<KelWstring, KelWstring> answer;
    gBypassRequest(first, second, answer, third);
    for (const auto& entry : answerOf(type)) {
        answer.emplace_hint(
            answer.end(), std::piecewise_construct,
            std::forward_as_tuple(reinterpret_cast<const KelWchar*>(entry.first.data()),
                                  static_cast<unsigned int>(entry.first.size())),
            std::forward_as_tuple(reinterpret_cast<const KelWchar*>(entry.second.data()),
                                  static_cast<unsigned int>(entry.second.size())));
    }
    return newAnswerArray(env, answer);
}

// ---- the platform floor: the physical floor's work with the platform's calls ----

// The method's platform calls, with the method's arguments, and nothing of
// the library's own: no trace gate, no records, no boundary.
JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_PlatformFloor__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring jFirst, jstring jSecond, jstring jThird, jstring jFourth) {
    const KelWstring first = converted(env, jFirst);
    const KelWstring second = converted(env, jSecond);
    KelWstring third;
    KelWstring fourth;
    assignOptional(env, jThird, third);
    assignOptional(env, jFourth, fourth);
    return KelDeployManagerSecurityManager::instance()->isBrokerEGReadAuthorized(first, second,
                                                                                 third, fourth)
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_PlatformFloor__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring jResource) {
    const KelWstring resource = converted(env, jResource);
    const KelWstring empty(static_cast<const KelWchar*>(nullptr));
    return KelDeployManagerSecurityManager::instance()->getDataAuthorization(empty, resource, true,
                                                                             false, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

// The user's lookup, then the generic entry's when it gives none; the role
// "*" takes a copy of the user's name, no role answers the empty string. Each
// lookup is given its own key "role" and empty string, made for it and
// released after it, as the method must give them. The method makes no test
// for an exception after its NewString: the result, null or not, goes back as
// it is.
JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_PlatformFloor_getWebUserRole(
    JNIEnv* env, jobject, jstring jData, jstring jUserName) {
    const KelWstring userName = converted(env, jUserName);
    const KelWstring data = converted(env, jData);
    const KelInitialisationData initialisationData(data, true, true);
    const KelWchar* const none = nullptr;
    KelWstring role;
    bool found = initialisationData.getWebUserNameValue(userName, KelWstring(KELW("role")), role,
                                                        false, KelWstring(none));
    if (!found || role.length() == 0)
        found = initialisationData.getWebUserNameValue(
            KelWstring(KELW("*")), KelWstring(KELW("role")), role, false, KelWstring(none));
    if (!found)
        return env->NewStringUTF("");
    if (role.equals(KELW("*")))
        role = userName;
    const UnitsSpan result = spanOf(role);
    return env->NewString(result.units, result.length);
}

JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_bench_PlatformFloor__1processWebByPassRequest(
    JNIEnv* env, jobject, jint type, jstring jFirst, jstring jSecond, jstring jThird) {
    const KelWstring first = converted(env, jFirst);
    const KelWstring second = converted(env, jSecond);
    KelWstring third;
    assignOptional(env, jThird, third);
    std::map<KelWstring, KelWstring> answer;
    KelDeployManagerCache::getKelDeployManagerCache()->processWebByPassRequest(
        static_cast<KelDeployManagerCache::webBypassRequestType>(type), first, second, answer,
        third);
    return newAnswerArray(env, answer);
}

// ---- the JVM's own limit: only the JNI calls the JVM requires ----------------

namespace {

// Where GetStringRegion copies the units, which holds nothing to give back and
// allocates nothing per call: a string that fits is copied to the stack, a
// longer one to a buffer of the thread's that only grows, so the floor's cost
// is the JVM's alone once the longest string has been seen.
constexpr jsize kStackUnits = 4096;

struct Region {
    jchar onStack[kStackUnits];
    const jchar* units;
    jsize length;
};

void copyRegion(JNIEnv* env, jstring text, Region& region) {
    region.length = env->GetStringLength(text);
    jchar* into = region.onStack;
    if (region.length > kStackUnits) {
        thread_local std::vector<jchar> longer;
        if (longer.size() < static_cast<std::size_t>(region.length))
            longer.resize(static_cast<std::size_t>(region.length));
        into = longer.data();
    }
    env->GetStringRegion(text, 0, region.length, into);
    region.units = into;
}

void regionOf(JNIEnv* env, jstring text) {
    Region region;
    copyRegion(env, text, region);
}

void regionOfOptional(JNIEnv* env, jstring text) {
    if (text != nullptr)
        regionOf(env, text);
}

}  // namespace

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_JvmLimitFloor__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring first, jstring second, jstring third, jstring fourth) {
    regionOf(env, first);
    regionOf(env, second);
    regionOfOptional(env, third);
    regionOfOptional(env, fourth);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_tevo_broker_bench_JvmLimitFloor__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring resource) {
    regionOf(env, resource);
    return JNI_TRUE;
}

// The result made from the user name's units, as the JNI floor's.
JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_JvmLimitFloor_getWebUserRole(
    JNIEnv* env, jobject, jstring data, jstring userName) {
    regionOf(env, data);
    Region user;
    copyRegion(env, userName, user);
    return env->NewString(user.units, user.length);
}

// The same String[] as the JNI floor's, without a test for exceptions.
JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_bench_JvmLimitFloor__1processWebByPassRequest(
    JNIEnv* env, jobject, jint type, jstring first, jstring second, jstring third) {
    regionOf(env, first);
    regionOf(env, second);
    regionOfOptional(env, third);
    const Pairs& answer = answerOf(type);
    const jclass stringClass = env->FindClass("java/lang/String");
    const jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(2 * answer.size()), stringClass, nullptr);
    jsize index = 0;
    for (const auto& entry : answer) {
        env->SetObjectArrayElement(
            array, index++,
            env->NewString(entry.first.data(), static_cast<jsize>(entry.first.size())));
        env->SetObjectArrayElement(
            array, index++,
            env->NewString(entry.second.data(), static_cast<jsize>(entry.second.size())));
    }
    return array;
}
