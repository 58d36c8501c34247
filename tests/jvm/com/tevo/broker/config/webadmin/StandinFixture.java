package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tevo.broker.standin.StandinControl;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.function.Executable;

/**
 * What every JVM test of the native methods starts from, and what several of them share: the
 * stand-in platform reset before and after each test, the peer class, the trace names, a common
 * store of roles, the trace records as tests compare them, and the check of a raised failure.
 *
 * <pre>
 * class RoleTest extends StandinFixture {
 *     &#64;Test
 *     void ...() {
 *         scriptRoles();
 *         traceOn();
 *         assertEquals("admin", proxy.getWebUserRole("office", "alice"));
 *         assertEquals(List.of(...), tracedLines());
 *     }
 * }
 * </pre>
 */
abstract class StandinFixture {
    static final String PREFIX = "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_";
    static final String EG_READ = PREFIX + "_1isBrokerEGReadAuthorized";
    static final String DATA_CAPTURE_READ = PREFIX + "_1isDataCaptureReadAuthorized";
    static final String ROLE = PREFIX + "getWebUserRole";
    static final String BYPASS = PREFIX + "_1processWebByPassRequest";
    static final String TO_KEL_WSTRING = "javaStringToKelWstring";
    static final String TO_JAVA_STRING = "KelWstringTojavaString";

    private static final Pattern TOKEN = Pattern.compile(" token=(-?\\d+) ");

    final WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();

    /** Nothing scripted, trace gate closed, nothing captured or instrumented, records dropped. */
    @BeforeEach
    @AfterEach
    void resetTheStandins() {
        StandinControl.setSink("discard", null);
        StandinControl.setLogFilter(0);
        StandinControl.captureRecords(false);
        StandinControl.setInstrumented(false);
        StandinControl.resetInstrumentation();
        StandinControl.clearUsers();
        StandinControl.setMissValue(null);
        StandinControl.clearPolicy();
        StandinControl.clearBypassAnswers();
    }

    /**
     * Section "office": alice's own role, bob's generic role and a generic entry with a plain role.
     * Section "open": a generic entry with the generic role.
     */
    static void scriptRoles() {
        StandinControl.setUserValue("office", "alice", "role", "admin");
        StandinControl.setUserValue("office", "bob", "role", "*");
        StandinControl.setUserValue("office", "*", "role", "viewer");
        StandinControl.setUserValue("open", "*", "role", "*");
    }

    /** Opens the trace gate and keeps the records written from now on. */
    static void traceOn() {
        StandinControl.setLogFilter(3);
        StandinControl.captureRecords(true);
    }

    /**
     * The records kept since the last call, with each trace token renamed t1, t2, ... in order of
     * first appearance (0 stays 0), so that a test states which records share a token without
     * depending on the tokens handed out.
     */
    static List<String> tracedLines() {
        Map<String, String> names = new HashMap<>();
        List<String> lines = new ArrayList<>();
        for (String line : StandinControl.takeRecordLines()) {
            Matcher token = TOKEN.matcher(line);
            if (token.find() && !token.group(1).equals("0")) {
                String name = names.computeIfAbsent(token.group(1), t -> "t" + (names.size() + 1));
                line = line.substring(0, token.start(1)) + name + line.substring(token.end(1));
            }
            lines.add(line);
        }
        return lines;
    }

    /** A Java string literal for a record line: the name in double quotes. */
    static String quoted(String text) {
        return "\"" + text + "\"";
    }

    /**
     * Makes the given occurrence of a stand-in operation fail during {@code call}, with the trace
     * gate open, and checks the failure as Java sees it: the exception's type and message, every
     * KelWstring released, and no exit record of the native method {@code traceName}.
     */
    static void assertRaisesCleanly(
            String op,
            int occurrence,
            Class<? extends Throwable> type,
            String message,
            String traceName,
            Executable call) {
        traceOn();
        StandinControl.setInstrumented(true);
        long liveBefore = StandinControl.liveStrings();
        StandinControl.failOp(op, occurrence);
        assertEquals(message, assertThrows(type, call).getMessage());
        assertEquals(liveBefore, StandinControl.liveStrings(), "KelWstring objects left alive");
        List<String> lines = tracedLines();
        assertFalse(
                lines.stream()
                        .anyMatch(
                                line ->
                                        (line.startsWith("FastExit ")
                                                        || line.startsWith("writeExit "))
                                                && line.contains(quoted(traceName))),
                () -> "an exit record was written: " + lines);
    }
}
