package com.tevo.broker.config.webadmin;

/** The web administration's way into the broker's native platform. */
public class WebAdminBrokerProxy {
    static {
        System.loadLibrary("WebAdminAccess");
    }

    /** The role of {@code userName}, the user name itself for the generic role, or "". */
    public native String getWebUserRole(String data, String userName);

    /** The security manager's answer; {@code third} and {@code fourth} may be null. */
    public native boolean _isBrokerEGReadAuthorized(
            String first, String second, String third, String fourth);

    public native boolean _isDataCaptureReadAuthorized(String resource);

    /** Key/value pairs of the answer, keys ascending; null when no array can be made. */
    public native String[] _processWebByPassRequest(
            int requestType, String first, String second, String third);
}
