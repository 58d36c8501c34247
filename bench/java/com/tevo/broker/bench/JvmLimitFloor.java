package com.tevo.broker.bench;

/**
 * WebAdminBrokerProxy's native methods making only the JNI calls that the JVM itself requires:
 * each string read with GetStringLength and GetStringRegion, the result made, no test for a
 * pending exception. No native method can answer for less; the JNI floor over this one is what
 * the calls the methods must make (GetStringChars and its release, the sweeps) cost.
 */
public final class JvmLimitFloor {
    static { System.loadLibrary("WebAdminBench"); }

    public native String getWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    /** The array of the answer kept by {@link JniFloor#keepAnswer}. */
    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
