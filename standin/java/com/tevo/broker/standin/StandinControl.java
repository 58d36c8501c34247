package com.tevo.broker.standin;

/**
 * Test-only control of the stand-in platform libraries from Java: record capture, the log filter
 * and sink, scripted users, policy and bypass answers, instrumentation and fault injection.
 *
 * <p>Strings pass unit for unit in both directions, so NUL units and lone surrogates arrive as
 * they are. A null where a string is required is refused with a {@link NullPointerException}
 * naming the parameter. Scripting may happen while calls into the platform are in flight: each
 * edit is whole. Instrumentation is meant for one thread.
 */
public final class StandinControl {
    static { System.loadLibrary("KelStandinControlJni"); }

    private StandinControl() {}

    /**
     * What one platform operation received, recorded while instrumented.
     *
     * @param op the operation's name as {@link #failOp} takes it, e.g. "IsBrokerEGReadAuthorized"
     * @param strings the strings it received, in parameter order
     * @param flags the flags it received, in parameter order
     * @param number the number it received (the request type of a bypass request), else 0
     */
    public record Call(String op, String[] strings, boolean[] flags, long number) {}

    /**
     * Replaces users, policy and bypass answers with those of a configuration file.
     *
     * @throws IllegalArgumentException with the message "path:line: why" or "path: why" (cannot be
     *     read, too large)
     */
    public static native void loadConfig(String path);

    /**
     * A section of the configuration loaded last that differs from {@code section} only in case:
     * its spelling there, its line and its column; null when {@code section} is spelt as there or
     * matches no section in any spelling.
     */
    public static native String[] sectionInOtherCase(String section);

    /**
     * What became of KEL_STANDIN_CONFIG when the stand-ins loaded: null when it was unset or empty,
     * else its path and why it did not load ("" when it did). The stand-ins say why on standard
     * error at the first platform call; once this is called, the caller says it instead.
     */
    public static native String[] takeEnvironmentConfig();

    /**
     * The file KEL_STANDIN_CONFIG names is never read from now on, unless it has been: for a
     * caller that configures the platform from a file of its own.
     */
    public static native void forgoEnvironmentConfig();

    /**
     * Keeps whatever the process writes to its standard error descriptor from now on, the JVM's
     * own lines included, until {@link #releaseStandardError}.
     *
     * @return false when it is held already or cannot be redirected; nothing changes then
     */
    public static native boolean holdStandardError();

    /** Gives standard error back; what was written meanwhile (at most 1 MiB), as UTF-8. */
    public static native String releaseStandardError();

    /**
     * The stand-ins' one integer syntax (an optional sign, then ASCII digits, within 32 bits),
     * for the levels and request types of tools too: the value, or Long.MIN_VALUE when it is
     * refused.
     */
    public static native long parseInt32(String text);

    /** The support library's effective log filter now. */
    public static native int logFilter();

    /** What KEL_LOG_FILTER gave, in words; "" when it is unset. */
    public static native String logFilterSetting();

    /** Where records go now, in words, with why a file sink loses them, if it does. */
    public static native String sinkDescription();

    /** Keeps the stand-ins' own lines instead of writing them to standard error, or stops. */
    public static native void holdNotices(boolean on);

    /** The stand-ins' own lines held, and those not yet said, oldest first. */
    public static native String[] takeHeldNotices();

    /** Sets the support library's effective log filter; 3 or more opens the trace gate. */
    public static native void setLogFilter(int level);

    /** Keeps every record written from now on in memory as well; clears what was kept. */
    public static native void captureRecords(boolean on);

    /** The lines of the records kept since the last call, oldest first, as written. */
    public static native String[] takeRecordLines();

    /**
     * Where records are written.
     *
     * @param kind "stderr", "file" or "discard"
     * @param path the file records are appended to; read only for "file"
     */
    public static native void setSink(String kind, String path);

    public static native void clearUsers();

    /** Sets the value of {@code key} for {@code user} in the section that a data argument names. */
    public static native void setUserValue(String section, String user, String key, String value);

    /** What a failed lookup writes into its value; null leaves the value alone. */
    public static native void setMissValue(String valueOrNull);

    /** Denies every authorisation query from now on. */
    public static native void clearPolicy();

    public static native void grantBrokerEGRead(
        String broker, String executionGroup, String user, String role);

    public static native void grantDataCaptureRead(String resource);

    /**
     * The answer to every bypass request of {@code type}: keys at even indexes, each followed by
     * its value, inserted into the answer map in the order given.
     */
    public static native void setBypassAnswer(int type, String[] keysAndValues);

    public static native void clearBypassAnswers();

    /** Turns on or off fault points, call recording and the count of live strings. */
    public static native void setInstrumented(boolean on);

    /** The balance of KelWstring objects made and released while instrumented. */
    public static native long liveStrings();

    /**
     * The given occurrence (1-based) of {@code opName} from now fails once, while instrumented.
     *
     * @param opName the operation's name in the stand-ins' list of operations, e.g.
     *     "IsBrokerEGReadAuthorized" or "StringFromUnits"
     * @throws IllegalArgumentException for a name that is not in that list
     */
    public static native void failOp(String opName, int occurrence);

    /** Clears the fault plan, the counters and the recorded calls. */
    public static native void resetInstrumentation();

    /** The calls recorded since the last call, oldest first. */
    public static native Call[] takeCalls();
}
