package com.tevo.broker.bench;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import com.tevo.broker.standin.StandinControl;

/**
 * Calls one native method a given number of times in the JVM, every call with the same
 * arguments and answer, for callgrind to count (tests/instructions/count-instructions, run by
 * ./run-benchmarks). The arguments and answers are those of the native harness's loop
 * (tests/instructions/CallLoop.cpp).
 *
 * <p>Usage: {@code CallLoop eg-read|datacapture-read|role|bypass open|closed CALLS}
 */
public final class CallLoop {
    private static final String BROKER = "BRK1.production.broker";
    private static final String GROUP = "payments-execution-group";
    private static final String USER = "alice.administrator";
    private static final String ROLE = "administrator";
    private static final String SECTION = "webusers.production";

    private CallLoop() {}

    public static void main(String[] args) {
        if (args.length != 3 || !(args[1].equals("open") || args[1].equals("closed"))) {
            System.err.println("usage: CallLoop eg-read|datacapture-read|role|bypass open|closed CALLS");
            System.exit(2);
        }
        long calls = Long.parseLong(args[2]);
        StandinControl.setSink("file", "/dev/null");
        StandinControl.setLogFilter(args[1].equals("open") ? Scenario.TRACE : Scenario.QUIET);
        WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();
        long answered = 0;
        switch (args[0]) {
            case "eg-read":
                StandinControl.grantBrokerEGRead(BROKER, GROUP, USER, ROLE);
                for (long i = 0; i < calls; i++) {
                    answered += proxy._isBrokerEGReadAuthorized(BROKER, GROUP, USER, ROLE) ? 1 : 0;
                }
                break;
            case "datacapture-read":
                StandinControl.grantDataCaptureRead(GROUP);
                for (long i = 0; i < calls; i++) {
                    answered += proxy._isDataCaptureReadAuthorized(GROUP) ? 1 : 0;
                }
                break;
            case "role":
                StandinControl.setUserValue(SECTION, USER, "role", ROLE);
                for (long i = 0; i < calls; i++) {
                    answered += proxy.getWebUserRole(SECTION, USER).equals(ROLE) ? 1 : 0;
                }
                break;
            case "bypass":
                String[] entries = new String[20];
                for (int k = 0; k < 10; k++) {
                    entries[2 * k] = "key." + k;
                    entries[2 * k + 1] = "value of entry " + k;
                }
                StandinControl.setBypassAnswer(1, entries);
                for (long i = 0; i < calls; i++) {
                    answered += proxy._processWebByPassRequest(1, BROKER, GROUP, "").length == 20 ? 1 : 0;
                }
                break;
            default:
                System.err.println("CallLoop: no method " + args[0]);
                System.exit(2);
        }
        if (answered != calls) {
            System.err.println("CallLoop: " + (calls - answered) + " calls gave another answer");
            System.exit(1);
        }
    }
}
