// The native heap figures of the memory check, read from the counting heap
// that ./run-benchmarks preloads into the check's JVM.
#include "com_tevo_broker_bench_MemoryCheck.h"

#include <dlfcn.h>
#include <jni.h>

namespace {

template <typename Function>
Function* counter(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_DEFAULT, name));
}

void throwNotPreloaded(JNIEnv* env) {
    const jclass type = env->FindClass("java/lang/IllegalStateException");
    if (type != nullptr)
        env->ThrowNew(type, "the counting heap is not preloaded, as ./run-benchmarks preloads it");
}

// A count that is not there throws IllegalStateException and answers -1.
long long countOf(JNIEnv* env, const char* name) {
    long long (*read)() = counter<long long()>(name);
    if (read != nullptr)
        return read();
    throwNotPreloaded(env);
    return -1;
}

}  // namespace

JNIEXPORT jlong JNICALL Java_com_tevo_broker_bench_MemoryCheck_heldBytes(JNIEnv* env, jclass) {
    return static_cast<jlong>(countOf(env, "webadminBenchHeldBytes"));
}

JNIEXPORT jlong JNICALL Java_com_tevo_broker_bench_MemoryCheck_heldBlocks(JNIEnv* env, jclass) {
    return static_cast<jlong>(countOf(env, "webadminBenchHeldBlocks"));
}

JNIEXPORT jlong JNICALL Java_com_tevo_broker_bench_MemoryCheck_peakBytes(JNIEnv* env, jclass) {
    return static_cast<jlong>(countOf(env, "webadminBenchPeakBytes"));
}

JNIEXPORT void JNICALL Java_com_tevo_broker_bench_MemoryCheck_resetPeak(JNIEnv* env, jclass) {
    void (*reset)() = counter<void()>("webadminBenchResetPeak");
    if (reset != nullptr)
        reset();
    else
        throwNotPreloaded(env);
}
