// The benchmarks' scripting of the stand-ins, through their control API, and
// the native heap figure of the memory check. Called only between timed runs.
#include "com_tevo_broker_bench_Script.h"

#include "KelBenchAnswers.h"
#include "KelStandinControl.h"

#include <jni.h>
#include <malloc.h>

#include <map>

using kelstandin::Units;

namespace {

Units unitsOf(JNIEnv* env, jstring text) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    Units units(reinterpret_cast<const KelWchar*>(chars),
                static_cast<std::size_t>(env->GetStringLength(text)));
    env->ReleaseStringChars(text, chars);
    return units;
}

// Pairs from a flat array of keys at even indexes and values at odd ones.
kelbench::Pairs pairsOf(JNIEnv* env, jobjectArray flat) {
    kelbench::Pairs pairs;
    const jsize length = env->GetArrayLength(flat);
    for (jsize i = 0; i + 1 < length; i += 2) {
        const auto key = static_cast<jstring>(env->GetObjectArrayElement(flat, i));
        const auto value = static_cast<jstring>(env->GetObjectArrayElement(flat, i + 1));
        pairs.emplace_back(unitsOf(env, key), unitsOf(env, value));
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    return pairs;
}

// The answer map keeps one value per key, the last inserted, in key order.
kelbench::Pairs inKeyOrder(const kelbench::Pairs& pairs) {
    std::map<Units, Units> ordered;
    for (const auto& pair : pairs)
        ordered[pair.first] = pair.second;
    return kelbench::Pairs(ordered.begin(), ordered.end());
}

std::map<int, kelbench::Pairs> gFloorAnswers;

}  // namespace

namespace kelbench {

void keepFloorAnswer(int type, const Pairs& entries) {
    gFloorAnswers[type] = inKeyOrder(entries);
}

const Pairs& floorAnswer(int type) {
    static const Pairs none;
    const auto answer = gFloorAnswers.find(type);
    return answer != gFloorAnswers.end() ? answer->second : none;
}

}  // namespace kelbench

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_setLogFilter(JNIEnv*, jclass,
                                                                     jint level) {
    kelstandin::setLogFilter(level);
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_discardRecords(JNIEnv*, jclass) {
    kelstandin::setSink(kelstandin::Sink::Discard);
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_setUserValue(JNIEnv* env, jclass,
                                                                     jstring section, jstring user,
                                                                     jstring key, jstring value) {
    kelstandin::setUserValue(unitsOf(env, section), unitsOf(env, user), unitsOf(env, key),
                             unitsOf(env, value));
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_grantBrokerEGRead(
    JNIEnv* env, jclass, jstring broker, jstring executionGroup, jstring user, jstring role) {
    kelstandin::grantBrokerEGRead(unitsOf(env, broker), unitsOf(env, executionGroup),
                                  unitsOf(env, user), unitsOf(env, role));
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_grantDataCaptureRead(JNIEnv* env, jclass,
                                                                             jstring resource) {
    kelstandin::grantDataCaptureRead(unitsOf(env, resource));
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_Script_setBypassAnswer(JNIEnv* env, jclass,
                                                                        jint type,
                                                                        jobjectArray flatPairs) {
    const kelbench::Pairs pairs = pairsOf(env, flatPairs);
    kelstandin::setBypassAnswer(type, pairs);
    kelbench::keepFloorAnswer(type, pairs);
}

// Bytes that malloc has handed out and not yet taken back, in every arena.
JNIEXPORT jlong JNICALL Java_com_tevo_broker_bench_Script_nativeHeapInUse(JNIEnv*, jclass) {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<jlong>(info.uordblks + info.hblkhd);
}
