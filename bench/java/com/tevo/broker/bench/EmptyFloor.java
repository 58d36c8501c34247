package com.tevo.broker.bench;

/** WebAdminBrokerProxy's native methods, doing nothing: the cost of a JNI call alone. */
public final class EmptyFloor {
    static { System.loadLibrary("WebAdminBench"); }

    public native String getWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
