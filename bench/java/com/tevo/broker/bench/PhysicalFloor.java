package com.tevo.broker.bench;

/**
 * WebAdminBrokerProxy's native methods as the physical floor: the JNI calls of {@link JniFloor}
 * and the platform string operations that the interfaces force (the conversions, the strings the
 * platform calls take, by value or by reference, each made once, the answers' strings: the role
 * value holding its answer and the answer map's nodes, the destructions), with no security manager,
 * initialisation data or cache work.
 */
public final class PhysicalFloor {
    static { System.loadLibrary("WebAdminBench"); }

    /** One lookup's strings and the role value made holding the user's own role. */
    public native String getWebUserRole(String data, String userName);

    /** The strings of both lookups, the key and the empty string shared, the role value "*". */
    public native String getGenericWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    /** The answer kept by {@link JniFloor#keepAnswer}, made in a map, then its array. */
    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
