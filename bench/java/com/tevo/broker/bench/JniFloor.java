package com.tevo.broker.bench;

/**
 * WebAdminBrokerProxy's native methods, making only the JNI calls that each must make: the
 * conversion calls of every string argument and the calls that make its result.
 */
public final class JniFloor {
    static { System.loadLibrary("WebAdminBench"); }

    /** A string of the user name's units, made as the method makes its role. */
    public native String getWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    /** Keeps the answer to {@code type} that the bypass floor returns: keys at even indexes. */
    static native void keepAnswer(int type, String[] flatPairs);

    /** The array of the answer kept for {@code requestType}, keys ascending. */
    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
