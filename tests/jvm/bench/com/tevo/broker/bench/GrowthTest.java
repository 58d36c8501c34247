package com.tevo.broker.bench;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The figures of growth that the benchmarks' targets report, from runs made up here: each run of
 * a row gives the method's time, or null for a run whose floors moved, so that it does not count.
 */
class GrowthTest {
    private static final int ROUNDS = 6;
    private static final int[] UNITS = {8, 64, 4_096, 1_000_000};

    /** One row's runs: floors (b) and (d), then the method, whose rounds all take its time. */
    private static Runs row(Double... methodByRun) {
        Runs runs = new Runs(0, 1);
        for (Double method : methodByRun) {
            double[] floor = new double[ROUNDS];
            Arrays.fill(floor, 100);
            if (method == null) {
                // A slow second half: the medians of three rounds move by 100%.
                Arrays.fill(floor, ROUNDS / 2, ROUNDS, 200);
            }
            double[] times = new double[ROUNDS];
            Arrays.fill(times, method == null ? 1 : method);
            runs.add(new double[][] {floor, floor.clone(), times}, "0.00");
        }
        return runs;
    }

    /** The target line that Report prints for these run-by-run values, bound ≤ 1.50. */
    private static String targetLine(List<Double> byRun) {
        Report report = new Report();
        report.target("figure", byRun, 1.5, true);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream stdout = System.out;
        System.setOut(new PrintStream(out, true, StandardCharsets.UTF_8));
        try {
            report.printTargets("Targets");
        } finally {
            System.setOut(stdout);
        }
        return out.toString(StandardCharsets.UTF_8)
            .lines()
            .filter(line -> line.startsWith("| figure |"))
            .findFirst()
            .orElseThrow();
    }

    // Per-unit cost 1,000,000 ÷ 4,096: with t(8) = 100, t(4,096) = 100 + 4,088 × a and
    // t(1,000,000) = 100 + 999,992 × b, the quotient is b ÷ a.
    private static final double AT_4096_ONE = 100 + 4_088;
    private static final double AT_4096_TWO = 100 + 2 * 4_088;
    private static final double AT_MILLION_ONE = 100 + 999_992;
    private static final double AT_MILLION_TWO = 100 + 2 * 999_992;

    static Stream<Arguments> perUnitQuotients() {
        return Stream.of(arguments("every row counts in every run",
                             List.of(row(100.0, 100.0, 100.0), row(110.0, 110.0, 110.0),
                                 row(AT_4096_ONE, AT_4096_ONE, AT_4096_TWO),
                                 row(AT_MILLION_ONE, AT_MILLION_TWO, AT_MILLION_ONE)),
                             Arrays.asList(1.0, 2.0, 0.5),
                             "| figure | ≤ 1.50 | 1.00 (0.50–2.00 by run, 3 of 3 runs) | met |"),
            // Each row's own medians, over the runs that count for it, give 1 M: 1.5 units,
            // 4,096: 1 unit, a quotient of 1.50, met; the one run that has all three rows gives
            // 2.00, missed.
            arguments("the three rows count together in one run only",
                List.of(row(100.0, 100.0, 100.0), row(110.0, 110.0, 110.0),
                    row(null, AT_4096_ONE, AT_4096_ONE), row(AT_MILLION_ONE, null, AT_MILLION_TWO)),
                Arrays.asList(null, null, 2.0),
                "| figure | ≤ 1.50 | 2.00 (2.00–2.00 by run, 1 of 3 runs) | **missed** |"),
            arguments("the first row does not count where the others do",
                List.of(row(null, 100.0), row(110.0, 110.0), row(AT_4096_ONE, null),
                    row(AT_MILLION_ONE, AT_MILLION_ONE)),
                Arrays.asList(null, null),
                "| figure | ≤ 1.50 | — | **missed**, not measured: no run in which every row it"
                    + " needs counted |"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("perUnitQuotients")
    void thePerUnitQuotientComesFromTheRunsInWhichItsThreeRowsCount(
        String what, List<Runs> rows, List<Double> expected, String line) {
        List<Double> byRun = Growth.perUnitQuotientsByRun(UNITS, rows, 2);
        assertEquals(expected.size(), byRun.size());
        for (int run = 0; run < expected.size(); run++) {
            if (expected.get(run) == null) {
                assertEquals(null, byRun.get(run), "run " + run);
            } else {
                assertEquals(expected.get(run), byRun.get(run), 1e-9, "run " + run);
            }
        }
        assertEquals(line, targetLine(byRun));
    }

    @Test
    void aSlopeIsFittedOnlyToARunThatHasEveryPoint() {
        double[] n = {10, 100, 1_000};
        // Run 0 grows linearly; run 1 lost its last row, and its first two points alone would
        // give a slope of 2.
        List<Runs> rows =
            List.of(row(100.0, 100.0), row(110.0, 101.0), row(200.0, 200.0), row(1_100.0, null));
        List<Double> byRun = Growth.slopesByRun(n, rows, 2);
        assertEquals(2, byRun.size());
        assertEquals(1.0, byRun.get(0), 1e-9);
        assertEquals(null, byRun.get(1));
    }

    static Stream<Arguments> targets() {
        return Stream.of(arguments(Arrays.asList(0.5, 0.7, 0.71, null),
                             "| figure | ≤ 1.50 | 0.70 (0.50–0.71 by run, 3 of 4 runs) | met |"),
            arguments(Arrays.asList(1.2, null, 1.8, 2.0, 1.0),
                "| figure | ≤ 1.50 | 1.50 (1.00–2.00 by run, 4 of 5 runs) | met |"),
            arguments(Arrays.asList(1.4, 1.7, 1.6),
                "| figure | ≤ 1.50 | 1.60 (1.40–1.70 by run, 3 of 3 runs) | **missed** |"),
            arguments(new ArrayList<Double>(),
                "| figure | ≤ 1.50 | — | **missed**, not measured: no run in which every row it"
                    + " needs counted |"));
    }

    @ParameterizedTest
    @MethodSource("targets")
    void aTargetTakenRunByRunIsTheMedianOfItsRunsWithTheirExtremes(
        List<Double> byRun, String line) {
        assertEquals(line, targetLine(byRun));
    }
}
