package com.tevo.broker.bench;

import com.tevo.broker.bench.Harness.Body;
import com.tevo.broker.bench.Harness.Timings;
import com.tevo.broker.bench.Harness.Variant;
import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import com.tevo.broker.standin.StandinControl;
import java.util.List;

/**
 * Each native method of WebAdminBrokerProxy against its floors, measured side by side in one run:
 * (a) an empty native method, (b) the JNI calls the method must make, (c) plain Java where the
 * answer can be had without native code; then the growth in answer size, in string length and in
 * threads. Prints Markdown.
 */
public final class Benchmarks {
    private static final int[] ENTRIES = {0, 10, 1_000, 100_000};
    private static final int[] UNITS = {8, 64, 4_096, 1_000_000};
    private static final int[] THREADS = {1, 2, 4, 8};
    private static final int THREAD_ENTRIES = 10;
    private static final String METHOD = "method, gate closed";
    private static final int FLOOR = 1;

    private final Harness harness;
    private final Harness threadHarness;
    private final Report report = new Report();
    private final Scenario scenario = Scenario.scripted();
    private final EmptyFloor empty = new EmptyFloor();
    private final JniFloor jni = new JniFloor();
    private final WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();

    private Benchmarks(int roundMillis, int warmupRounds, int rounds) {
        harness = new Harness(roundMillis, warmupRounds, rounds);
        threadHarness = new Harness(5L * roundMillis, 2, Math.max(3, rounds / 2));
    }

    public static void main(String[] args) throws InterruptedException {
        Benchmarks benchmarks = new Benchmarks(Integer.getInteger("bench.roundMillis", 20),
            Integer.getInteger("bench.warmupRounds", 10), Integer.getInteger("bench.rounds", 15));
        benchmarks.run();
    }

    private void run() throws InterruptedException {
        report.note(
            "Times are medians of the rounds in ns per call, ± half the interquartile range;"
            + " ratios are medians of the round-by-round ratios to floor (b), with their"
            + " interquartile range.");
        if (selected("brokerEG")) {
            brokerEG();
        }
        if (selected("dataCapture")) {
            dataCapture();
        }
        if (selected("role")) {
            role("user with a role of his own", Scenario.USER);
            role("user without an entry, generic role", Scenario.VISITOR);
        }
        if (selected("bypass")) {
            bypass();
        }
        if (selected("entries")) {
            entriesGrowth();
        }
        if (selected("lengths")) {
            lengthGrowth();
        }
        if (selected("threads")) {
            threads();
        }
        report.printTargets();
    }

    /** Whether a section is to run: all are, unless bench.sections names some (for profiling). */
    private static boolean selected(String section) {
        String sections = System.getProperty("bench.sections", "");
        return sections.isEmpty() || List.of(sections.split(",")).contains(section);
    }

    private void brokerEG() {
        String[] args = Scenario.BROKER_EG;
        double ratio =
            methodTable("`_isBrokerEGReadAuthorized`: four strings of 8 units, answer true",
                List.of(new Variant("(a) empty native method", Calls.brokerEG(empty, args)),
                    new Variant("(b) JNI floor", Calls.brokerEG(jni, args)),
                    new Variant(METHOD, Calls.brokerEG(proxy, args)),
                    new Variant("method, gate open, records discarded",
                        Calls.traced(Calls.brokerEG(proxy, args)))));
        report.target("`_isBrokerEGReadAuthorized` ÷ floor (b)", ratio, 1.3, true);
    }

    private void dataCapture() {
        String resource = Scenario.RESOURCE;
        double ratio =
            methodTable("`_isDataCaptureReadAuthorized`: one string of 8 units, answer true",
                List.of(new Variant("(a) empty native method", Calls.dataCapture(empty, resource)),
                    new Variant("(b) JNI floor", Calls.dataCapture(jni, resource)),
                    new Variant(METHOD, Calls.dataCapture(proxy, resource)),
                    new Variant("method, gate open, records discarded",
                        Calls.traced(Calls.dataCapture(proxy, resource)))));
        report.target("`_isDataCaptureReadAuthorized` ÷ floor (b)", ratio, 1.3, true);
    }

    private void role(String which, String user) {
        String data = Scenario.SECTION;
        double ratio = methodTable("`getWebUserRole`: " + which + ", strings of 8 units",
            List.of(new Variant("(a) empty native method", Calls.role(empty, data, user)),
                new Variant("(b) JNI floor", Calls.role(jni, data, user)),
                new Variant("(c) plain Java, HashMap", Calls.role(scenario.java, data, user)),
                new Variant(METHOD, Calls.role(proxy, data, user)),
                new Variant("method, gate open, records discarded",
                    Calls.traced(Calls.role(proxy, data, user)))));
        report.target("`getWebUserRole` (" + which + ") ÷ floor (b)", ratio, 1.5, true);
    }

    private void bypass() {
        int type = 1_000;
        scenario.bypassAnswer(type, type);
        String[] args = Scenario.BYPASS;
        double ratio = methodTable("`_processWebByPassRequest`: an answer of 1,000 entries",
            List.of(new Variant("(a) empty native method", Calls.bypass(empty, type, args)),
                new Variant("(b) JNI floor, the same String[]", Calls.bypass(jni, type, args)),
                new Variant("(c) plain Java, TreeMap", Calls.bypass(scenario.java, type, args)),
                new Variant(METHOD, Calls.bypass(proxy, type, args)),
                new Variant("method, gate open, records discarded",
                    Calls.traced(Calls.bypass(proxy, type, args)))));
        report.target("`_processWebByPassRequest`, n = 1,000, ÷ floor (b)", ratio, 1.2, true);
    }

    /** Prints one method's table; answers the method's ratio to floor (b), the gate closed. */
    private double methodTable(String title, List<Variant> variants) {
        Timings timings = harness.compare(variants);
        report.section(title);
        report.header("variant", "ns/call", "× floor (b)");
        int method = -1;
        for (int v = 0; v < variants.size(); v++) {
            report.row(variants.get(v).name, Report.nanos(timings.of(v)),
                Report.ratio(timings.ratio(v, FLOOR)));
            method = variants.get(v).name.equals(METHOD) ? v : method;
        }
        return timings.ratio(method, FLOOR).median;
    }

    private void entriesGrowth() {
        String[] args = Scenario.BYPASS;
        report.section("`_processWebByPassRequest`: growth in the number of entries n");
        report.header("n", "(b) JNI floor ns/call", "method ns/call", "method × floor (b)",
            "(b) ns/entry", "method ns/entry", "(c) plain Java ns/call");
        double[] floorPerEntry = new double[ENTRIES.length];
        double[] methodPerEntry = new double[ENTRIES.length];
        double floorAtZero = 0;
        double methodAtZero = 0;
        for (int i = 0; i < ENTRIES.length; i++) {
            int n = ENTRIES[i];
            scenario.bypassAnswer(n, n);
            Timings timings =
                harness.compare(List.of(new Variant("floor", Calls.bypass(jni, n, args)),
                    new Variant("method", Calls.bypass(proxy, n, args)),
                    new Variant("java", Calls.bypass(scenario.java, n, args))));
            double floor = timings.of(0).median;
            double method = timings.of(1).median;
            if (n == 0) {
                floorAtZero = floor;
                methodAtZero = method;
            } else {
                floorPerEntry[i] = (floor - floorAtZero) / n;
                methodPerEntry[i] = (method - methodAtZero) / n;
            }
            report.row(String.format("%,d", n), Report.nanos(timings.of(0)),
                Report.nanos(timings.of(1)), Report.ratio(timings.ratio(1, 0)),
                n == 0 ? "" : Report.nanos(floorPerEntry[i]),
                n == 0 ? "" : Report.nanos(methodPerEntry[i]), Report.nanos(timings.of(2)));
        }
        int last = ENTRIES.length - 1;
        report.note(String.format(
            "Cost per entry at n = 100,000 ÷ at n = 1,000: method %.2f, floor (b) %.2f.",
            methodPerEntry[last] / methodPerEntry[last - 1],
            floorPerEntry[last] / floorPerEntry[last - 1]));
        report.target("bypass: per-entry cost at n = 100,000 ÷ at n = 1,000 (linear)",
            methodPerEntry[last] / methodPerEntry[last - 1], 1.5, true);
    }

    private void lengthGrowth() {
        report.section("Growth in the length of the argument strings (units)");
        report.header("method", "units", "(b) JNI floor ns/call", "method ns/call",
            "method × floor (b)", "(b) ns/unit", "method ns/unit");
        lengthRows("`_isBrokerEGReadAuthorized`, 4 strings", units -> {
            String[] args = {Scenario.text(units, 0), Scenario.text(units, 1),
                Scenario.text(units, 2), Scenario.text(units, 3)};
            StandinControl.grantBrokerEGRead(args[0], args[1], args[2], args[3]);
            return List.of(Calls.brokerEG(jni, args), Calls.brokerEG(proxy, args));
        });
        lengthRows("`_isDataCaptureReadAuthorized`, 1 string", units -> {
            String resource = Scenario.text(units, 4);
            StandinControl.grantDataCaptureRead(resource);
            return List.of(Calls.dataCapture(jni, resource), Calls.dataCapture(proxy, resource));
        });
        lengthRows("`getWebUserRole`, 2 strings, generic role", units -> {
            String data = Scenario.text(units, 5);
            String user = Scenario.text(units, 6);
            scenario.role(data, user, Scenario.GENERIC);
            return List.of(Calls.role(jni, data, user), Calls.role(proxy, data, user));
        });
        lengthRows("`_processWebByPassRequest`, 3 strings, 10 entries", units -> {
            String[] args = {
                Scenario.text(units, 7), Scenario.text(units, 8), Scenario.text(units, 9)};
            scenario.bypassAnswer(THREAD_ENTRIES, THREAD_ENTRIES);
            return List.of(
                Calls.bypass(jni, THREAD_ENTRIES, args), Calls.bypass(proxy, THREAD_ENTRIES, args));
        });
    }

    /** Makes the floor's and the method's body for strings of a given length. */
    private interface LengthCase {
        List<Body> bodies(int units);
    }

    private void lengthRows(String method, LengthCase lengthCase) {
        double floorAtShortest = 0;
        double methodAtShortest = 0;
        double[] methodPerUnit = new double[UNITS.length];
        for (int i = 0; i < UNITS.length; i++) {
            int units = UNITS[i];
            List<Body> bodies = lengthCase.bodies(units);
            Timings timings = harness.compare(
                List.of(new Variant("floor", bodies.get(0)), new Variant("method", bodies.get(1))));
            double floor = timings.of(0).median;
            double call = timings.of(1).median;
            String floorPerUnit = "";
            String methodPerUnitText = "";
            if (i == 0) {
                floorAtShortest = floor;
                methodAtShortest = call;
            } else {
                methodPerUnit[i] = (call - methodAtShortest) / (units - UNITS[0]);
                floorPerUnit =
                    String.format("%.3f", (floor - floorAtShortest) / (units - UNITS[0]));
                methodPerUnitText = String.format("%.3f", methodPerUnit[i]);
            }
            report.row(method, String.format("%,d", units), Report.nanos(timings.of(0)),
                Report.nanos(timings.of(1)), Report.ratio(timings.ratio(1, 0)), floorPerUnit,
                methodPerUnitText);
        }
        int last = UNITS.length - 1;
        report.target(method + ": per-unit cost at 1,000,000 ÷ at 4,096 (linear)",
            methodPerUnit[last] / methodPerUnit[last - 1], 1.5, true);
    }

    private void threads() throws InterruptedException {
        report.section(
            "Throughput in threads, trace gate closed (calls per µs; in brackets, the median"
            + " of the round-by-round ratios to one thread)");
        report.header("method", "variant", "1 thread", "2 threads", "4 threads", "8 threads");
        scenario.bypassAnswer(THREAD_ENTRIES, THREAD_ENTRIES);
        String[] eg = Scenario.BROKER_EG;
        String[] bypass = Scenario.BYPASS;
        threadRows(
            "`_isBrokerEGReadAuthorized`", Calls.brokerEG(jni, eg), Calls.brokerEG(proxy, eg));
        threadRows("`_isDataCaptureReadAuthorized`", Calls.dataCapture(jni, Scenario.RESOURCE),
            Calls.dataCapture(proxy, Scenario.RESOURCE));
        threadRows("`getWebUserRole`", Calls.role(jni, Scenario.SECTION, Scenario.USER),
            Calls.role(proxy, Scenario.SECTION, Scenario.USER));
        threadRows("`_processWebByPassRequest`, 10 entries",
            Calls.bypass(jni, THREAD_ENTRIES, bypass), Calls.bypass(proxy, THREAD_ENTRIES, bypass));
    }

    private void threadRows(String method, Body floor, Body call) throws InterruptedException {
        threadRow(method, "(b) JNI floor", floor);
        double scaling = threadRow(method, "method", call);
        report.target(method + ": 8 threads ÷ 1 thread", scaling, 6.0, false);
    }

    /** Prints one row; answers the throughput of the most threads over that of one. */
    private double threadRow(String method, String variant, Body body) throws InterruptedException {
        double[][] rates = threadHarness.throughput(body, THREADS);
        String[] cells = new String[THREADS.length + 2];
        cells[0] = method;
        cells[1] = variant;
        double scaling = 0;
        for (int i = 0; i < THREADS.length; i++) {
            double[] ratios = new double[rates[i].length];
            for (int r = 0; r < ratios.length; r++) {
                ratios[r] = rates[i][r] / rates[0][r];
            }
            scaling = Harness.Summary.of(ratios).median;
            cells[i + 2] =
                String.format("%.2f (%.2f)", Harness.Summary.of(rates[i]).median / 1e6, scaling);
        }
        report.row((Object[]) cells);
        return scaling;
    }
}
