package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.tevo.broker.standin.StandinControl;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The native methods called from eight threads at once, every answer checked. */
class ConcurrencyTest extends StandinFixture {
    private static final int THREADS = 8;
    private static final int CALLS = 10_000;

    private record BrokerEGQuery(
            String broker, String eg, String user, String role, boolean granted) {}

    private record DataCaptureQuery(String resource, boolean granted) {}

    private record RoleQuery(String data, String user, String role) {}

    private static final BrokerEGQuery[] BROKER_EG_QUERIES = {
        new BrokerEGQuery("broker", "eg1", "alice", "admin", true),
        new BrokerEGQuery("broker", "eg1", "alice", "viewer", false),
        new BrokerEGQuery("broker", "eg2", null, null, true),
        new BrokerEGQuery("broker", "eg2", null, "x", false),
        new BrokerEGQuery("broker", "eg3", "bob", null, true),
        new BrokerEGQuery("other", "eg1", "alice", "admin", false),
        new BrokerEGQuery("broker", "eg\u0000", "\uD800", "\uDC00", true),
    };

    private static final DataCaptureQuery[] DATA_CAPTURE_QUERIES = {
        new DataCaptureQuery("store1", true),
        new DataCaptureQuery("store2", false),
        new DataCaptureQuery("", false),
        new DataCaptureQuery("store\uDBFF", true),
        new DataCaptureQuery("store", false),
    };

    private static final RoleQuery[] ROLE_QUERIES = {
        new RoleQuery("office", "alice", "admin"),
        new RoleQuery("office", "bob", "bob"),
        new RoleQuery("office", "frank", "viewer"),
        new RoleQuery("open", "frank", "frank"),
        new RoleQuery("open", "\uD83D\uDE00", "\uD83D\uDE00"),
        new RoleQuery("closed", "frank", ""),
    };

    @BeforeEach
    void script() {
        scriptRoles();
        StandinControl.grantBrokerEGRead("broker", "eg1", "alice", "admin");
        StandinControl.grantBrokerEGRead("broker", "eg2", "", "");
        StandinControl.grantBrokerEGRead("broker", "eg3", "bob", "");
        StandinControl.grantBrokerEGRead("broker", "eg\u0000", "\uD800", "\uDC00");
        StandinControl.grantDataCaptureRead("store1");
        StandinControl.grantDataCaptureRead("store\uDBFF");
        for (int type = 0; type < THREADS; ++type) {
            StandinControl.setBypassAnswer(type, bypassAnswer(type));
        }
    }

    /** type + 1 entries, inserted with descending keys. */
    private static String[] bypassAnswer(int type) {
        String[] keysAndValues = new String[2 * (type + 1)];
        for (int i = 0; i <= type; ++i) {
            keysAndValues[2 * i] = "key" + (type - i);
            keysAndValues[2 * i + 1] = "value " + type + "/" + (type - i);
        }
        return keysAndValues;
    }

    private static String[] expectedBypassAnswer(int type) {
        String[] expected = new String[2 * (type + 1)];
        for (int i = 0; i <= type; ++i) {
            expected[2 * i] = "key" + i;
            expected[2 * i + 1] = "value " + type + "/" + i;
        }
        return expected;
    }

    private interface ThreadWork {
        void run(int thread);
    }

    /** Starts the work on every thread at once and rethrows the first failure. */
    private static void onEightThreadsAtOnce(ThreadWork work) throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        CyclicBarrier start = new CyclicBarrier(THREADS);
        try {
            List<Future<?>> done = new ArrayList<>();
            for (int thread = 0; thread < THREADS; ++thread) {
                int index = thread;
                done.add(
                        pool.submit(
                                () -> {
                                    start.await();
                                    work.run(index);
                                    return null;
                                }));
            }
            for (Future<?> thread : done) {
                try {
                    thread.get();
                } catch (ExecutionException failure) {
                    if (failure.getCause() instanceof Error error) {
                        throw error;
                    }
                    throw failure;
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }

    @Test
    void bothAuthorisationQueriesAnswerAsThePolicyGrants() throws Exception {
        onEightThreadsAtOnce(
                thread -> {
                    for (int i = 0; i < CALLS; ++i) {
                        BrokerEGQuery eg =
                                BROKER_EG_QUERIES[(thread + i) % BROKER_EG_QUERIES.length];
                        assertEquals(
                                eg.granted(),
                                proxy._isBrokerEGReadAuthorized(
                                        eg.broker(), eg.eg(), eg.user(), eg.role()),
                                eg::toString);
                        DataCaptureQuery data =
                                DATA_CAPTURE_QUERIES[(thread + i) % DATA_CAPTURE_QUERIES.length];
                        assertEquals(
                                data.granted(),
                                proxy._isDataCaptureReadAuthorized(data.resource()),
                                data::toString);
                    }
                });
    }

    @Test
    void roleLookupsAnswerFromTheStore() throws Exception {
        onEightThreadsAtOnce(
                thread -> {
                    for (int i = 0; i < CALLS; ++i) {
                        RoleQuery query = ROLE_QUERIES[(thread + i) % ROLE_QUERIES.length];
                        assertEquals(
                                query.role(),
                                proxy.getWebUserRole(query.data(), query.user()),
                                query::toString);
                    }
                });
    }

    @Test
    void bypassRequestsGetTheirOwnAnswers() throws Exception {
        onEightThreadsAtOnce(
                thread -> {
                    for (int i = 0; i < CALLS / 5; ++i) {
                        int type = (thread + i) % THREADS;
                        assertArrayEquals(
                                expectedBypassAnswer(type),
                                proxy._processWebByPassRequest(type, "a", "b", null),
                                () -> "request type " + type);
                    }
                });
    }

    private static final Pattern EG_RECORD =
            Pattern.compile("(FastEntry|FastExit) token=(\\d+) \"" + EG_READ + "\"(.*)");

    @Test
    void withTheGateOpenEveryExitRecordCarriesItsOwnCallsTokenAndAnswer() throws Exception {
        traceOn();
        int calls = 1_000;
        onEightThreadsAtOnce(
                thread -> {
                    for (int i = 0; i < calls; ++i) {
                        BrokerEGQuery eg =
                                BROKER_EG_QUERIES[(thread + i) % BROKER_EG_QUERIES.length];
                        proxy._isBrokerEGReadAuthorized(eg.broker(), eg.eg(), eg.user(), eg.role());
                    }
                });
        Map<String, String> grantedByEntry = new HashMap<>();
        for (BrokerEGQuery eg : BROKER_EG_QUERIES) {
            grantedByEntry.put(entryInserts(eg), " " + eg.granted());
        }
        Map<String, String> entries = new HashMap<>();
        Map<String, String> exits = new HashMap<>();
        for (String line : StandinControl.takeRecordLines()) {
            Matcher record = EG_RECORD.matcher(line);
            if (record.matches()) {
                Map<String, String> into = record.group(1).equals("FastEntry") ? entries : exits;
                assertNull(into.put(record.group(2), record.group(3)), line);
            }
        }
        assertEquals(THREADS * calls, entries.size());
        assertEquals(entries.keySet(), exits.keySet());
        entries.forEach(
                (token, inserts) ->
                        assertEquals(grantedByEntry.get(inserts), exits.get(token), inserts));
    }

    /** The inserts of an entry record as its line shows them. */
    private static String entryInserts(BrokerEGQuery eg) {
        StringBuilder inserts = new StringBuilder();
        for (String value : new String[] {eg.broker(), eg.eg(), eg.user(), eg.role()}) {
            String shown =
                    value == null
                            ? ""
                            : value.replace("\u0000", "\\0")
                                    .replace("\uD800", "\\uD800")
                                    .replace("\uDC00", "\\uDC00");
            inserts.append(" \"").append(shown).append('"');
        }
        return inserts.toString();
    }
}
