package com.tevo.broker.bench;

/**
 * WebAdminBrokerProxy's native methods as the platform floor: the JNI calls of {@link JniFloor},
 * the conversions, and the very platform calls of the method with its arguments (the security
 * manager, the initialisation data, the deployment manager cache), with nothing of the library's
 * own: no trace gate, no records, no exception boundary. The method over this floor is the
 * library's own cost.
 */
public final class PlatformFloor {
    static { System.loadLibrary("WebAdminBench"); }

    public native String getWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
