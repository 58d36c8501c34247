package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.tevo.broker.standin.StandinControl;
import com.tevo.broker.standin.StandinControl.Call;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** _processWebByPassRequest with small scripted answers of the stand-in cache. */
class BypassTest extends StandinFixture {
    @Test
    void anEmptyAnswerIsAnEmptyArrayNotNull() {
        String[] answer = proxy._processWebByPassRequest(0, "a", "b", "c");
        assertNotNull(answer);
        assertEquals(0, answer.length);
    }

    @Test
    void theAnswerComesBackInAscendingKeyOrderEachValueAfterItsKey() {
        StandinControl.setBypassAnswer(
                1,
                new String[] {
                    "name", "queue1",
                    "", "empty key",
                    "depth", "",
                    "Name", "upper case first",
                    "name2", "longer after its prefix",
                    "\u00e9t\u00e9", "after ASCII",
                    "\uFB01", "after the surrogates",
                    "\uD83D\uDE00", "a surrogate pair",
                    "dept", "a prefix first"
                });
        assertArrayEquals(
                new String[] {
                    "", "empty key",
                    "Name", "upper case first",
                    "dept", "a prefix first",
                    "depth", "",
                    "name", "queue1",
                    "name2", "longer after its prefix",
                    "\u00e9t\u00e9", "after ASCII",
                    "\uD83D\uDE00", "a surrogate pair",
                    "\uFB01", "after the surrogates"
                },
                proxy._processWebByPassRequest(1, "broker", "eg", null));
    }

    @ParameterizedTest(name = "request type {0}")
    @ValueSource(ints = {0, 1, -1, Integer.MIN_VALUE, Integer.MAX_VALUE})
    void theRequestTypeReachesTheCacheUnchanged(int type) {
        StandinControl.setBypassAnswer(type, new String[] {"type", Integer.toString(type)});
        StandinControl.setInstrumented(true);
        assertArrayEquals(
                new String[] {"type", Integer.toString(type)},
                proxy._processWebByPassRequest(type, "a", "b", "c"));
        Call[] calls = StandinControl.takeCalls();
        assertEquals(1, calls.length);
        assertEquals("ProcessWebByPassRequest", calls[0].op());
        assertEquals(type, calls[0].number());
        assertArrayEquals(new String[] {"a", "b", "c"}, calls[0].strings());
    }

    @Test
    void aNullThirdStringReachesTheCacheEmptyAndIsTracedEmpty() {
        StandinControl.setBypassAnswer(2, new String[] {"k", "v"});
        StandinControl.setInstrumented(true);
        traceOn();
        assertArrayEquals(
                new String[] {"k", "v"}, proxy._processWebByPassRequest(2, "a", "b", null));
        assertArrayEquals(new String[] {"a", "b", ""}, StandinControl.takeCalls()[0].strings());
        assertEquals(
                List.of(
                        "writeEntry token=t1 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t1 " + quoted(TO_KEL_WSTRING) + " \"a\"",
                        "writeEntry token=t2 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t2 " + quoted(TO_KEL_WSTRING) + " \"b\"",
                        "FastEntry token=t3 " + quoted(BYPASS) + " \"a\" \"b\" \"\"",
                        "writeEntry token=t4 " + quoted(TO_JAVA_STRING),
                        "writeExit token=t4 " + quoted(TO_JAVA_STRING),
                        "writeEntry token=t5 " + quoted(TO_JAVA_STRING),
                        "writeExit token=t5 " + quoted(TO_JAVA_STRING),
                        "writeExit token=t3 " + quoted(BYPASS)),
                tracedLines());
    }

    static Stream<Arguments> oddStrings() {
        StringBuilder long100000 = new StringBuilder();
        for (int i = 0; i < 100_000; ++i) {
            long100000.append((char) (0xFFFF - i * 13 % 0x10000));
        }
        return Stream.of(
                arguments("NUL units", "\u0000", "a\u0000b\u0000"),
                arguments("lone surrogates", "\uDC00", "\uD800x\uDBFF"),
                arguments("a pair and a reversed pair", "\uD83D\uDE00", "\uDE00\uD83D"),
                arguments("100,000 units", "long", long100000.toString()));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("oddStrings")
    void unitsRoundTripUnchangedThroughTheCache(String description, String key, String value) {
        StandinControl.setBypassAnswer(7, new String[] {key, value, value, key});
        StandinControl.setInstrumented(true);
        String[] answer = proxy._processWebByPassRequest(7, key, value, value + key);
        String[] expected =
                key.compareTo(value) < 0
                        ? new String[] {key, value, value, key}
                        : new String[] {value, key, key, value};
        assertArrayEquals(expected, answer);
        assertArrayEquals(
                new String[] {key, value, value + key}, StandinControl.takeCalls()[0].strings());
    }

    @Test
    void aNullRequiredStringIsRefusedNamingIt() {
        StandinControl.setInstrumented(true);
        NullPointerException noFirst =
                assertThrows(
                        NullPointerException.class,
                        () -> proxy._processWebByPassRequest(0, null, "b", "c"));
        assertEquals("_processWebByPassRequest: first is null", noFirst.getMessage());
        NullPointerException noSecond =
                assertThrows(
                        NullPointerException.class,
                        () -> proxy._processWebByPassRequest(0, "a", null, null));
        assertEquals("_processWebByPassRequest: second is null", noSecond.getMessage());
        assertEquals(0, StandinControl.takeCalls().length);
    }

    static Stream<Arguments> cacheFaults() {
        return Stream.of(
                arguments(
                        "ProcessWebByPassRequest",
                        1,
                        RuntimeException.class,
                        "0xC0009999 KelDeployManagerCache::processWebByPassRequest:"
                                + " injected fault"),
                arguments(
                        "CacheInstance",
                        1,
                        RuntimeException.class,
                        "0xC0009999 KelDeployManagerCache::getKelDeployManagerCache:"
                                + " injected fault"),
                arguments("StringFromUnits", 5, OutOfMemoryError.class, "native memory exhausted"));
    }

    @ParameterizedTest(name = "{0} #{1} raises")
    @MethodSource("cacheFaults")
    void aRaiseReleasesTheMapAndTheStringsAndWritesNoExit(
            String op, int occurrence, Class<? extends Throwable> type, String message) {
        StandinControl.setBypassAnswer(3, new String[] {"k1", "v1", "k2", "v2", "k3", "v3"});
        assertRaisesCleanly(
                op,
                occurrence,
                type,
                message,
                BYPASS,
                () -> proxy._processWebByPassRequest(3, "a", "b", null));
        assertEquals(6, proxy._processWebByPassRequest(3, "a", "b", null).length);
    }
}
