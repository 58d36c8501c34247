package com.tevo.broker.bench;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import com.tevo.broker.standin.StandinControl;
import java.util.function.ToLongFunction;

/**
 * Calls one native method along one path a given number of times in the JVM, every call with the
 * same arguments and answer, for callgrind to count (tests/instructions/count-instructions, run
 * by ./run-benchmarks). The paths, arguments and answers are those of the native harness's loop
 * (tests/instructions/CallLoop.cpp).
 *
 * <p>Usage: {@code CallLoop METHOD PATH open|closed CALLS}
 */
public final class CallLoop {
    private static final String BROKER = "BRK1.production.broker";
    private static final String GROUP = "payments-execution-group";
    private static final String USER = "alice.administrator";
    private static final String ROLE = "administrator";
    private static final String SECTION = "webusers.production";
    /**
     * The paths ending in -long: strings of 1,000 units, padded as the native harness pads them.
     */
    private static final int LONG_UNITS = 1_000;
    private static final int LONG_ANSWER = 1_000;
    private static final String LONG_BROKER = padded(BROKER);
    private static final String LONG_GROUP = padded(GROUP);
    private static final String LONG_USER = padded(USER);
    private static final String LONG_ROLE = padded(ROLE);
    private static final String LONG_SECTION = padded(SECTION);

    private CallLoop() {}

    private static String padded(String text) {
        return text + "-".repeat(LONG_UNITS - text.length());
    }

    /** Scripts the platform for the path; the call, which answers 1 when it answers as scripted. */
    private static ToLongFunction<WebAdminBrokerProxy> path(String method, String path) {
        switch (method + " " + path) {
            case "eg-read granted":
                StandinControl.grantBrokerEGRead(BROKER, GROUP, USER, ROLE);
                return p -> p._isBrokerEGReadAuthorized(BROKER, GROUP, USER, ROLE) ? 1 : 0;
            case "eg-read refused":
                return p -> p._isBrokerEGReadAuthorized(BROKER, GROUP, USER, ROLE) ? 0 : 1;
            case "eg-read granted-without-user":
                StandinControl.grantBrokerEGRead(BROKER, GROUP, "", "");
                return p -> p._isBrokerEGReadAuthorized(BROKER, GROUP, null, null) ? 1 : 0;
            case "datacapture-read granted":
                StandinControl.grantDataCaptureRead(GROUP);
                return p -> p._isDataCaptureReadAuthorized(GROUP) ? 1 : 0;
            case "datacapture-read refused":
                return p -> p._isDataCaptureReadAuthorized(GROUP) ? 0 : 1;
            case "role own":
                StandinControl.setUserValue(SECTION, USER, "role", ROLE);
                return p -> p.getWebUserRole(SECTION, USER).equals(ROLE) ? 1 : 0;
            case "role generic":
                StandinControl.setUserValue(SECTION, "*", "role", ROLE);
                return p -> p.getWebUserRole(SECTION, USER).equals(ROLE) ? 1 : 0;
            case "role none": return p -> p.getWebUserRole(SECTION, USER).isEmpty() ? 1 : 0;
            case "bypass none":
                return p -> p._processWebByPassRequest(1, BROKER, GROUP, null).length == 0 ? 1 : 0;
            case "bypass one":
                scriptBypass(1);
                return p -> p._processWebByPassRequest(1, BROKER, GROUP, null).length == 2 ? 1 : 0;
            case "bypass many":
                scriptBypass(10);
                return p -> p._processWebByPassRequest(1, BROKER, GROUP, null).length == 20 ? 1 : 0;
            case "bypass many-with-third":
                scriptBypass(10);
                return p -> p._processWebByPassRequest(1, BROKER, GROUP, USER).length == 20 ? 1 : 0;
            case "eg-read granted-long":
                StandinControl.grantBrokerEGRead(LONG_BROKER, LONG_GROUP, LONG_USER, LONG_ROLE);
                return p
                    -> p._isBrokerEGReadAuthorized(LONG_BROKER, LONG_GROUP, LONG_USER, LONG_ROLE)
                    ? 1
                    : 0;
            case "datacapture-read granted-long":
                StandinControl.grantDataCaptureRead(LONG_GROUP);
                return p -> p._isDataCaptureReadAuthorized(LONG_GROUP) ? 1 : 0;
            case "role generic-long":
                StandinControl.setUserValue(LONG_SECTION, "*", "role", "*");
                return p -> p.getWebUserRole(LONG_SECTION, LONG_USER).equals(LONG_USER) ? 1 : 0;
            case "bypass many-long":
                scriptBypass(LONG_ANSWER);
                return p
                    -> p._processWebByPassRequest(1, LONG_BROKER, LONG_GROUP, LONG_USER).length
                        == 2 * LONG_ANSWER
                    ? 1
                    : 0;
            default: return null;
        }
    }

    private static void scriptBypass(int entries) {
        String[] keysAndValues = new String[2 * entries];
        for (int k = 0; k < entries; k++) {
            keysAndValues[2 * k] = "key." + k;
            keysAndValues[2 * k + 1] = "value of entry " + k;
        }
        StandinControl.setBypassAnswer(1, keysAndValues);
    }

    public static void main(String[] args) {
        ToLongFunction<WebAdminBrokerProxy> call = args.length == 4 ? path(args[0], args[1]) : null;
        if (call == null || !(args[2].equals("open") || args[2].equals("closed"))) {
            System.err.println("usage: CallLoop METHOD PATH open|closed CALLS (the paths of"
                + " tests/instructions/CallLoop.cpp)");
            System.exit(2);
        }
        long calls = Long.parseLong(args[3]);
        StandinControl.setSink("file", "/dev/null");
        StandinControl.setLogFilter(args[2].equals("open") ? Scenario.TRACE : Scenario.QUIET);
        WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();
        long answered = 0;
        for (long i = 0; i < calls; i++) {
            answered += call.applyAsLong(proxy);
        }
        if (answered != calls) {
            System.err.println("CallLoop: " + (calls - answered) + " calls gave another answer");
            System.exit(1);
        }
    }
}
