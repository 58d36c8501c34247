// Floors of the benchmarks: native methods with the Java signatures of
// WebAdminBrokerProxy's four. EmptyFloor does nothing at all, the cost of a
// JNI call alone. JniFloor makes exactly the JNI calls that each method must
// make and nothing else: for each string argument GetStringChars,
// GetStringLength and ReleaseStringChars; for each result string NewString
// followed by the exception test the method must make; for the bypass array
// FindClass, NewObjectArray and SetObjectArrayElement with their sweeps.
#include "com_tevo_broker_bench_EmptyFloor.h"
#include "com_tevo_broker_bench_JniFloor.h"

#include <jni.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::basic_string<jchar> Units;
typedef std::vector<std::pair<Units, Units>> Pairs;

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

// Like the answer map: one value per key, the last given, in key order.
Pairs inKeyOrder(JNIEnv* env, jobjectArray flatPairs) {
    std::map<Units, Units> ordered;
    const jsize length = env->GetArrayLength(flatPairs);
    for (jsize i = 0; i + 1 < length; i += 2) {
        const auto key = static_cast<jstring>(env->GetObjectArrayElement(flatPairs, i));
        const auto value = static_cast<jstring>(env->GetObjectArrayElement(flatPairs, i + 1));
        ordered[unitsOf(env, key)] = unitsOf(env, value);
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    return Pairs(ordered.begin(), ordered.end());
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

// What a conversion of one answer string costs the JVM: the string and the
// test for an exception that NewString may have left.
jstring newAnswerString(JNIEnv* env, const Units& units) {
    const jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                        static_cast<jsize>(units.size()));
    env->ExceptionOccurred();
    return text;
}

void storeElement(JNIEnv* env, jobjectArray array, jsize index, jstring element) {
    env->SetObjectArrayElement(array, index, element);
    env->ExceptionCheck();
}

}  // namespace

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
    gAnswers[type] = inKeyOrder(env, flatPairs);
}

// The result is made from the user name's units, held until it is made: the
// benchmarks script roles of the user name's length, so this NewString copies
// as much as the method's.
JNIEXPORT jstring JNICALL Java_com_tevo_broker_bench_JniFloor_getWebUserRole(JNIEnv* env, jobject,
                                                                             jstring data,
                                                                             jstring userName) {
    const jchar* chars = env->GetStringChars(userName, nullptr);
    const jsize length = env->GetStringLength(userName);
    touchString(env, data);
    const jstring result = env->NewString(chars, length);
    env->ReleaseStringChars(userName, chars);
    return result;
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
    const Pairs& answer = answerOf(type);
    const jclass stringClass = env->FindClass("java/lang/String");
    env->ExceptionCheck();
    const jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(2 * answer.size()), stringClass, nullptr);
    env->ExceptionCheck();
    jsize index = 0;
    for (const auto& entry : answer) {
        storeElement(env, array, index, newAnswerString(env, entry.first));
        storeElement(env, array, index + 1, newAnswerString(env, entry.second));
        index += 2;
    }
    return array;
}
