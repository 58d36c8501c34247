package com.tevo.broker.bench;

/** Scripts the stand-in platform libraries; called only between timed runs. */
final class Script {
    static {
        System.loadLibrary("WebAdminBench");
    }

    private Script() {}

    static native void setLogFilter(int level);

    /** Records are still built and formatted, then thrown away instead of written. */
    static native void discardRecords();

    static native void setUserValue(String section, String user, String key, String value);

    static native void grantBrokerEGRead(String broker, String executionGroup, String user, String role);

    static native void grantDataCaptureRead(String resource);

    /** The answer to every request of {@code type}: keys at even indexes, values at odd ones. */
    static native void setBypassAnswer(int type, String[] flatPairs);

    /** Bytes of the native heap in use, in every malloc arena. */
    static native long nativeHeapInUse();
}
