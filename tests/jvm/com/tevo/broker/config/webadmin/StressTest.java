package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.tevo.broker.standin.StandinControl;
import java.io.BufferedReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.SplittableRandom;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Sixteen threads make mixed calls of all four native methods for a bounded time while the trace
 * gate opens and closes under them. Every answer is checked, and afterwards every line that the
 * file sink received: each must be one whole record, and each exit record must carry the answer
 * of the call whose entry record holds its token.
 */
class StressTest extends StandinFixture {
    private static final int THREADS = 16;
    private static final long RUN_MILLIS = 1000 * Long.getLong("webadmin.stress.seconds", 20);
    private static final long GATE_OPEN_MILLIS = 20;
    private static final long GATE_CLOSED_MILLIS = 80;

    /** One call, its answer, and how its entry and exit records show in the trace. */
    private record Call(
            String function, String[] arguments, int requestType, Object answer, String exit) {
        /** Its entry record's inserts: every string argument, a null one as empty. */
        String entry() {
            StringBuilder inserts = new StringBuilder();
            for (String argument : arguments) {
                inserts.append(' ').append(shown(argument == null ? "" : argument));
            }
            return function + inserts;
        }
    }

    private static final String NUL_AND_LONE_SURROGATES = "a\u0000\uD800b\uDC00";
    private static final String PAIRED_SURROGATES = "\uD83D\uDE00";

    private static final List<Call> CALLS = new ArrayList<>();

    static {
        egRead("broker", "eg1", "alice", "admin", true);
        egRead("broker", "eg1", "alice", "viewer", false);
        egRead("broker", "eg2", null, null, true);
        egRead("broker", "eg2", null, "x", false);
        egRead("broker", NUL_AND_LONE_SURROGATES, PAIRED_SURROGATES, null, true);
        dataCaptureRead("store1", true);
        dataCaptureRead("store2", false);
        dataCaptureRead(NUL_AND_LONE_SURROGATES, true);
        role("office", "alice", "admin");
        role("office", "bob", "bob");
        role("office", "carol", "viewer");
        role("open", NUL_AND_LONE_SURROGATES, NUL_AND_LONE_SURROGATES);
        role("open", PAIRED_SURROGATES, PAIRED_SURROGATES);
        role("closed", "frank", "");
        for (int type = 0; type < 4; ++type) {
            bypass(type, "first", "second", type % 2 == 0 ? null : "third");
        }
        bypass(-5, NUL_AND_LONE_SURROGATES, "", null);
    }

    private static void egRead(String broker, String eg, String user, String role, boolean yes) {
        CALLS.add(new Call(EG_READ, new String[] {broker, eg, user, role}, 0, yes, " " + yes));
    }

    private static void dataCaptureRead(String resource, boolean yes) {
        CALLS.add(new Call(DATA_CAPTURE_READ, new String[] {resource}, 0, yes, " " + yes));
    }

    private static void role(String data, String user, String role) {
        CALLS.add(new Call(ROLE, new String[] {data, user}, 0, role, " " + shown(role)));
    }

    private static void bypass(int type, String first, String second, String third) {
        CALLS.add(
                new Call(
                        BYPASS,
                        new String[] {first, second, third},
                        type,
                        bypassAnswer(type, true),
                        ""));
    }

    /** type + 1 entries, inserted with descending keys; sorted ascending when expected. */
    private static String[] bypassAnswer(int type, boolean sorted) {
        int entries = Math.max(type + 1, 0);
        String[] keysAndValues = new String[2 * entries];
        for (int i = 0; i < entries; ++i) {
            int key = sorted ? i : type - i;
            keysAndValues[2 * i] = "key" + key;
            keysAndValues[2 * i + 1] = key % 2 == 0 ? "value " + type + "/" + key : "";
        }
        return keysAndValues;
    }

    /** A string as the record line shows it. */
    private static String shown(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); ++i) {
            char unit = text.charAt(i);
            if (Character.isHighSurrogate(unit)
                    && i + 1 < text.length()
                    && Character.isLowSurrogate(text.charAt(i + 1))) {
                out.append(unit).append(text.charAt(++i));
            } else if (Character.isSurrogate(unit)) {
                out.append(String.format("\\u%04X", (int) unit));
            } else if (unit == 0) {
                out.append("\\0");
            } else if (unit == '"' || unit == '\\') {
                out.append('\\').append(unit);
            } else {
                out.append(unit);
            }
        }
        return out.append('"').toString();
    }

    @BeforeEach
    void script() {
        scriptRoles();
        StandinControl.grantBrokerEGRead("broker", "eg1", "alice", "admin");
        StandinControl.grantBrokerEGRead("broker", "eg2", "", "");
        StandinControl.grantBrokerEGRead("broker", NUL_AND_LONE_SURROGATES, PAIRED_SURROGATES, "");
        StandinControl.grantDataCaptureRead("store1");
        StandinControl.grantDataCaptureRead(NUL_AND_LONE_SURROGATES);
        StandinControl.setUserValue("office", "carol", "role", "");
        for (int type = 0; type < 4; ++type) {
            StandinControl.setBypassAnswer(type, bypassAnswer(type, false));
        }
    }

    private void callAndCheck(Call call) {
        String[] a = call.arguments();
        if (call.function().equals(EG_READ)) {
            assertEquals(call.answer(), proxy._isBrokerEGReadAuthorized(a[0], a[1], a[2], a[3]));
        } else if (call.function().equals(DATA_CAPTURE_READ)) {
            assertEquals(call.answer(), proxy._isDataCaptureReadAuthorized(a[0]));
        } else if (call.function().equals(ROLE)) {
            assertEquals(call.answer(), proxy.getWebUserRole(a[0], a[1]));
        } else {
            assertArrayEquals(
                    (String[]) call.answer(),
                    proxy._processWebByPassRequest(call.requestType(), a[0], a[1], a[2]));
        }
    }

    /** Calls until told to stop; returns how many calls it made. */
    private long callUntilStopped(int thread, AtomicBoolean stop) {
        SplittableRandom random = new SplittableRandom(thread);
        long calls = 0;
        while (!stop.get()) {
            Call call = CALLS.get(random.nextInt(CALLS.size()));
            try {
                callAndCheck(call);
            } catch (AssertionError wrong) {
                throw new AssertionError(call.entry() + ": " + wrong.getMessage(), wrong);
            }
            ++calls;
        }
        return calls;
    }

    @Test
    void sixteenThreadsGetEveryAnswerRightAndWriteOnlyWholeRecords(@TempDir Path directory)
            throws Exception {
        Path trace = directory.resolve("trace.log");
        StandinControl.setSink("file", trace.toString());
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        CyclicBarrier start = new CyclicBarrier(THREADS + 1);
        AtomicBoolean stop = new AtomicBoolean();
        long calls = 0;
        long started;
        long elapsed;
        try {
            List<Future<Long>> threads = new ArrayList<>();
            for (int thread = 0; thread < THREADS; ++thread) {
                int seed = thread;
                threads.add(
                        pool.submit(
                                () -> {
                                    start.await();
                                    return callUntilStopped(seed, stop);
                                }));
            }
            start.await();
            started = System.nanoTime();
            openAndCloseTheGateUntil(started + RUN_MILLIS * 1_000_000, threads);
            stop.set(true);
            elapsed = System.nanoTime() - started;
            for (Future<Long> thread : threads) {
                calls += thread.get();
            }
        } finally {
            stop.set(true);
            pool.shutdownNow();
            StandinControl.setLogFilter(0);
            StandinControl.setSink("discard", null);
        }
        long lines = checkTrace(trace);
        System.out.printf(
                "stress: %d threads, %d calls in %.1f s: %.0f calls/s; %d trace lines checked%n",
                THREADS, calls, elapsed / 1e9, calls / (elapsed / 1e9), lines);
    }

    /** Toggles the trace gate until the deadline, or until a thread has ended early. */
    private static void openAndCloseTheGateUntil(long deadline, List<Future<Long>> threads)
            throws InterruptedException {
        while (System.nanoTime() < deadline && threads.stream().noneMatch(Future::isDone)) {
            StandinControl.setLogFilter(3);
            Thread.sleep(GATE_OPEN_MILLIS);
            StandinControl.setLogFilter(0);
            Thread.sleep(GATE_CLOSED_MILLIS);
        }
    }

    private static final Pattern STRING = Pattern.compile("\"(?:[^\"\\\\]|\\\\.)*\"");
    private static final Pattern RECORD =
            Pattern.compile(
                    "(writeEntry|writeExit|FastEntry|FastExit|FastTrace) token=(\\d+)"
                            + " (" + STRING + ")((?: (?:true|false|-?\\d+|" + STRING + "))*)");

    /**
     * Reads the trace back: every line one whole record, every entry of a native method with a
     * token of its own, and every exit that has a token carrying the answer of that call.
     */
    private static long checkTrace(Path trace) throws Exception {
        Map<String, String> exitByEntry = new HashMap<>();
        for (Call call : CALLS) {
            exitByEntry.put(call.entry(), call.exit());
        }
        Map<String, String> open = new HashMap<>();
        long lines = 0;
        try (BufferedReader reader = Files.newBufferedReader(trace, StandardCharsets.UTF_8)) {
            for (String line; (line = reader.readLine()) != null; ++lines) {
                Matcher record = RECORD.matcher(line);
                if (!record.matches()) {
                    fail("not one whole record: " + line);
                }
                checkRecord(record, exitByEntry, open, line);
            }
        }
        assertTrue(lines > 0, "the trace gate was open for a while, so records were written");
        return lines;
    }

    private static void checkRecord(
            Matcher record,
            Map<String, String> exitByEntry,
            Map<String, String> open,
            String line) {
        String kind = record.group(1);
        String token = record.group(2);
        String name = record.group(3);
        String function = name.substring(1, name.length() - 1);
        String inserts = record.group(4);
        String key = function + " " + token;
        if (kind.equals("FastEntry") || kind.equals("writeEntry")) {
            // A conversion's exit is not compared: its call is not known.
            String exit = function.startsWith(PREFIX) ? exitByEntry.get(function + inserts) : "";
            assertNotNull(exit, "an entry record of no call made: " + line);
            assertNull(open.put(key, exit), "a token given twice: " + line);
        } else if (token.equals("0")) {
            return;
        } else if (kind.equals("FastTrace")) {
            assertTrue(open.containsKey(key), "an in-function record without its entry: " + line);
        } else {
            String exit = open.remove(key);
            assertNotNull(exit, "an exit record without its entry: " + line);
            if (function.startsWith(PREFIX)) {
                assertEquals(exit, inserts, line);
            }
        }
    }
}
