// The native heap figures of the memory check.
#include "com_tevo_broker_bench_MemoryCheck.h"

#include <jni.h>
#include <malloc.h>

// Bytes that malloc has handed out and not yet taken back, in every arena.
JNIEXPORT jlong JNICALL Java_com_tevo_broker_bench_MemoryCheck_nativeHeapInUse(JNIEnv*, jclass) {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<jlong>(info.uordblks + info.hblkhd);
}

// Gives free native memory back to the system, so that a later peak of the
// resident size shows what the calls need, not what they found free.
JNIEXPORT void JNICALL Java_com_tevo_broker_bench_MemoryCheck_releaseFreeNativeMemory(JNIEnv*,
                                                                                      jclass) {
    malloc_trim(0);
}
