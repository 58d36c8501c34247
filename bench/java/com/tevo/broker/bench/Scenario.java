package com.tevo.broker.bench;

import com.tevo.broker.standin.StandinControl;

/**
 * The scripted answers of the benchmarks, given alike to the stand-ins, to the JNI floor and to
 * plain Java, and the arguments that ask for them.
 */
final class Scenario {
    static final int QUIET = 0;
    static final int TRACE = 3;

    static final String SECTION = "webadmin";
    /**
     * A user with a role of his own, as long as his name: the floor makes the name as the result.
     */
    static final String USER = "webuser1";
    static final String ROLE = "operator";
    /** A user without an entry, whom the generic role maps to himself. */
    static final String VISITOR = "visitor1";
    static final String GENERIC = "*";
    static final String[] BROKER_EG = {"broker01", "eg-00001", USER, ROLE};
    static final String RESOURCE = "capture1";
    static final String[] BYPASS = {"broker01", "eg-00001", "props-01"};

    final JavaAnswers java = new JavaAnswers();

    /** The standing answers; the gate closed and records thrown away when it opens. */
    static Scenario scripted() {
        StandinControl.setSink("discard", "");
        StandinControl.setLogFilter(QUIET);
        Scenario scenario = new Scenario();
        scenario.role(SECTION, USER, ROLE);
        scenario.role(SECTION, GENERIC, GENERIC);
        StandinControl.grantBrokerEGRead(BROKER_EG[0], BROKER_EG[1], BROKER_EG[2], BROKER_EG[3]);
        StandinControl.grantDataCaptureRead(RESOURCE);
        return scenario;
    }

    void role(String section, String user, String role) {
        StandinControl.setUserValue(section, user, "role", role);
        java.setRole(section, user, role);
    }

    /** Requests of {@code type} are answered with {@code count} entries. */
    void bypassAnswer(int type, int count) {
        String[] flat = entries(count);
        StandinControl.setBypassAnswer(type, flat);
        JniFloor.keepAnswer(type, flat);
        java.setBypassAnswer(type, flat);
    }

    /** Keys of 11 units and values of 12, given in ascending key order. */
    static String[] entries(int count) {
        String[] flat = new String[2 * count];
        for (int k = 0; k < count; k++) {
            flat[2 * k] = String.format("entry%06d", k);
            flat[2 * k + 1] = String.format("value-%06d", k);
        }
        return flat;
    }

    /** A text of {@code units} letters; different salts give different texts. */
    static String text(int units, int salt) {
        StringBuilder text = new StringBuilder(units);
        for (int i = 0; i < units; i++) {
            text.append((char) ('a' + (i + salt) % 26));
        }
        return text.toString();
    }
}
