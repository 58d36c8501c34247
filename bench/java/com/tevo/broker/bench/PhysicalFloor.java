package com.tevo.broker.bench;

/**
 * WebAdminBrokerProxy's native methods as the physical floor: the JNI calls of {@link JniFloor}
 * and the platform string operations that the interfaces force (the conversions, the strings the
 * platform calls take, by value or by reference, the answer map's nodes, the destructions), with no
 * security manager, initialisation data or cache work.
 */
public final class PhysicalFloor {
    static { System.loadLibrary("WebAdminBench"); }

    /**
     * One lookup's strings; a string of the user name's units, made as the method makes its role.
     */
    public native String getWebUserRole(String data, String userName);

    /** The strings of the user's lookup and of the generic entry's, then the user name. */
    public native String getGenericWebUserRole(String data, String userName);

    public native boolean _isBrokerEGReadAuthorized(
        String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    /** The answer kept by {@link JniFloor#keepAnswer}, made in a map, then its array. */
    public native String[] _processWebByPassRequest(
        int requestType, String first, String second, String third);
}
