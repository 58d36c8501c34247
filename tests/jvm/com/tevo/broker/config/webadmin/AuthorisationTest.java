package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.tevo.broker.standin.StandinControl;
import com.tevo.broker.standin.StandinControl.Call;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The two read-authorisation queries, answered by the stand-in security manager's policy. */
class AuthorisationTest extends StandinFixture {
    private static final String BROKER_EG = "broker EG";
    private static final String DATA_CAPTURE = "data capture";

    @BeforeEach
    void grantAFew() {
        StandinControl.grantBrokerEGRead("broker", "eg1", "alice", "admin");
        StandinControl.grantBrokerEGRead("broker", "eg1", "", "");
        StandinControl.grantBrokerEGRead("broker", "eg2", "", "viewer");
        StandinControl.grantDataCaptureRead("capture/store1");
    }

    static Stream<Arguments> brokerEGQueries() {
        return Stream.of(
                arguments("broker", "eg1", "alice", "admin", true),
                arguments("broker", "eg1", "alice", "viewer", false),
                arguments("broker", "eg1", "bob", "admin", false),
                arguments("broker", "eg9", "alice", "admin", false),
                arguments("other", "eg1", "alice", "admin", false),
                arguments("broker", "eg1", null, null, true),
                arguments("broker", "eg1", "", "", true),
                arguments("broker", "eg2", null, "viewer", true),
                arguments("broker", "eg2", "viewer", null, false),
                arguments("broker", "eg1", "alice", null, false));
    }

    @ParameterizedTest(name = "({0}, {1}, {2}, {3}) -> {4}")
    @MethodSource("brokerEGQueries")
    void brokerEGReadIsAnsweredAsThePolicyGrantsWhateverTheTraceGate(
            String broker, String eg, String user, String role, boolean granted) {
        assertEquals(granted, proxy._isBrokerEGReadAuthorized(broker, eg, user, role));
        traceOn();
        assertEquals(granted, proxy._isBrokerEGReadAuthorized(broker, eg, user, role));
    }

    @ParameterizedTest(name = "\"{0}\" -> {1}")
    @MethodSource("dataCaptureQueries")
    void dataCaptureReadIsAnsweredAsThePolicyGrantsWhateverTheTraceGate(
            String resource, boolean granted) {
        assertEquals(granted, proxy._isDataCaptureReadAuthorized(resource));
        traceOn();
        assertEquals(granted, proxy._isDataCaptureReadAuthorized(resource));
    }

    static Stream<Arguments> dataCaptureQueries() {
        return Stream.of(
                arguments("capture/store1", true),
                arguments("capture/store2", false),
                arguments("CAPTURE/STORE1", false),
                arguments("", false));
    }

    @Test
    void nullOptionalArgumentsReachTheSecurityManagerEmptyAndInPlace() {
        StandinControl.setInstrumented(true);
        proxy._isBrokerEGReadAuthorized("broker", "eg2", null, "viewer");
        Call[] calls = StandinControl.takeCalls();
        assertEquals(1, calls.length);
        assertEquals("IsBrokerEGReadAuthorized", calls[0].op());
        assertArrayEquals(new String[] {"broker", "eg2", "", "viewer"}, calls[0].strings());
    }

    @Test
    void dataCaptureQueryPassesTheEmptyStringFirstAndReadOnlyFlags() {
        StandinControl.setInstrumented(true);
        proxy._isDataCaptureReadAuthorized("capture/store1");
        Call[] calls = StandinControl.takeCalls();
        assertEquals(1, calls.length);
        assertEquals("GetDataAuthorization", calls[0].op());
        assertArrayEquals(new String[] {"", "capture/store1"}, calls[0].strings());
        assertArrayEquals(new boolean[] {true, false, false}, calls[0].flags());
    }

    @Test
    void nullOptionalArgumentsAreTracedEmptyAndNotConverted() {
        traceOn();
        assertTrue(proxy._isBrokerEGReadAuthorized("broker", "eg1", null, null));
        assertEquals(
                List.of(
                        "writeEntry token=t1 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t1 " + quoted(TO_KEL_WSTRING) + " \"broker\"",
                        "writeEntry token=t2 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t2 " + quoted(TO_KEL_WSTRING) + " \"eg1\"",
                        "FastEntry token=t3 " + quoted(EG_READ) + " \"broker\" \"eg1\" \"\" \"\"",
                        "FastExit token=t3 " + quoted(EG_READ) + " true"),
                tracedLines());
    }

    static Stream<Arguments> nullRequiredArguments() {
        WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();
        return Stream.of(
                arguments(
                        "_isBrokerEGReadAuthorized: first is null",
                        (Executable) () -> proxy._isBrokerEGReadAuthorized(null, "eg1", "u", "r")),
                arguments(
                        "_isBrokerEGReadAuthorized: second is null",
                        (Executable) () -> proxy._isBrokerEGReadAuthorized("b", null, null, null)),
                arguments(
                        "_isDataCaptureReadAuthorized: resource is null",
                        (Executable) () -> proxy._isDataCaptureReadAuthorized(null)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("nullRequiredArguments")
    void aNullRequiredArgumentIsRefusedBeforeAnyRecordOrPlatformCall(
            String message, Executable call) {
        traceOn();
        StandinControl.setInstrumented(true);
        NullPointerException refusal = assertThrows(NullPointerException.class, call);
        assertEquals(message, refusal.getMessage());
        assertEquals(List.of(), tracedLines());
        assertEquals(0, StandinControl.takeCalls().length);
    }

    static Stream<Arguments> platformFaults() {
        return Stream.of(
                arguments(
                        BROKER_EG,
                        "SecurityManagerInstance",
                        RuntimeException.class,
                        "0xC0009999 KelDeployManagerSecurityManager::instance: injected fault"),
                arguments(
                        BROKER_EG,
                        "IsBrokerEGReadAuthorized",
                        RuntimeException.class,
                        "0xC0009999 KelDeployManagerSecurityManager::isBrokerEGReadAuthorized:"
                                + " injected fault"),
                arguments(
                        DATA_CAPTURE,
                        "GetDataAuthorization",
                        RuntimeException.class,
                        "0xC0009999 KelDeployManagerSecurityManager::getDataAuthorization:"
                                + " injected fault"),
                arguments(
                        BROKER_EG,
                        "FastEntryItem",
                        RuntimeException.class,
                        "0xC0009999 KelLog::FastEntryItem: injected fault"),
                arguments(
                        BROKER_EG, "StringCopy", OutOfMemoryError.class, "native memory exhausted"),
                arguments(
                        DATA_CAPTURE,
                        "StringFromText",
                        OutOfMemoryError.class,
                        "native memory exhausted"));
    }

    @ParameterizedTest(name = "{1} raises in the {0} query")
    @MethodSource("platformFaults")
    void aPlatformRaiseBecomesAJavaExceptionWithoutExitRecordOrLeakedString(
            String query, String op, Class<? extends Throwable> type, String message) {
        if (query.equals(BROKER_EG)) {
            assertRaisesCleanly(
                    op,
                    1,
                    type,
                    message,
                    EG_READ,
                    () -> proxy._isBrokerEGReadAuthorized("broker", "eg1", "alice", "admin"));
        } else {
            assertRaisesCleanly(
                    op,
                    1,
                    type,
                    message,
                    DATA_CAPTURE_READ,
                    () -> proxy._isDataCaptureReadAuthorized("capture/store1"));
        }
        assertTrue(proxy._isBrokerEGReadAuthorized("broker", "eg1", "alice", "admin"));
        assertTrue(proxy._isDataCaptureReadAuthorized("capture/store1"));
    }

    static Stream<Arguments> oddUnits() {
        return Stream.of(
                arguments("a NUL unit inside", "a\u0000b"),
                arguments("a NUL unit alone", "\u0000"),
                arguments("a lone high surrogate", "\uD800"),
                arguments("a lone low surrogate", "x\uDC00"),
                arguments("a low surrogate before a high one", "\uDFFF\uD800"),
                arguments("a pair, a NUL unit, a lone high", "\uD83D\uDE00\u0000\uDBFF"),
                arguments("a noncharacter, a BOM, a line separator", "\uFFFF\uFEFF\u2028"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("oddUnits")
    void odd16BitUnitsArriveUnchangedAndStillMatch(String description, String odd) {
        StandinControl.grantBrokerEGRead(odd, "eg", odd + odd, "r" + odd);
        StandinControl.grantDataCaptureRead(odd);
        StandinControl.setInstrumented(true);
        assertTrue(proxy._isBrokerEGReadAuthorized(odd, "eg", odd + odd, "r" + odd));
        assertTrue(proxy._isDataCaptureReadAuthorized(odd));
        assertFalse(proxy._isDataCaptureReadAuthorized(odd.substring(0, odd.length() - 1)));
        Call[] calls = StandinControl.takeCalls();
        assertArrayEquals(new String[] {odd, "eg", odd + odd, "r" + odd}, calls[0].strings());
        assertArrayEquals(new String[] {"", odd}, calls[1].strings());
    }

    @Test
    void aStringOf100000UnitsArrivesWhole() {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < 100_000; ++i) {
            text.append((char) (i * 7 % 0x10000));
        }
        String resource = text.toString();
        StandinControl.grantDataCaptureRead(resource);
        assertTrue(proxy._isDataCaptureReadAuthorized(resource));
        assertFalse(proxy._isDataCaptureReadAuthorized(resource.substring(1)));
    }
}
