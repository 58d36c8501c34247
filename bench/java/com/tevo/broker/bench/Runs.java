package com.tevo.broker.bench;

import com.tevo.broker.bench.Harness.Summary;
import java.util.ArrayList;
import java.util.List;

/**
 * The runs of one measurement, made minutes apart in one invocation: each run's values variant by
 * variant and round by round, and the load average when the run began. A run counts only when
 * none of its floors moved more than the bound between rounds; a floor's movement is the spread
 * of the medians of each three consecutive rounds, so that a slow phase shows and one disturbed
 * round alone does not.
 */
final class Runs {
    /**
     * The most a floor may move between rounds, its highest phase over its lowest less one, for a
     * run to count.
     */
    static final double BOUND =
        Double.parseDouble(System.getProperty("bench.floorMovement", "0.10"));

    private final int[] floors;
    private final List<double[][]> runs = new ArrayList<>();
    private final List<String> loads = new ArrayList<>();
    /** How many times each run was measured again because its floors moved. */
    private final List<Integer> retakes = new ArrayList<>();

    /** Runs whose variants at {@code floors} must hold still. */
    Runs(int... floors) { this.floors = floors; }

    void add(double[][] valuesByVariant, String load) {
        runs.add(valuesByVariant);
        loads.add(load);
        retakes.add(0);
    }

    /** Whether the last run added moved, so that it does not count. */
    boolean lastMoved() { return !counts(runs.size() - 1); }

    /** The last run, measured again, in place of the one whose floors moved. */
    void retakeLast(double[][] valuesByVariant) {
        int last = runs.size() - 1;
        runs.set(last, valuesByVariant);
        retakes.set(last, retakes.get(last) + 1);
    }

    /** The largest movement of any floor between the phases of one run. */
    double movement(int run) {
        double largest = 0;
        for (int floor : floors) {
            double[] values = runs.get(run)[floor];
            double low = Double.MAX_VALUE;
            double high = 0;
            for (int r = 0; r + 3 <= values.length; r++) {
                double phase =
                    Summary.of(new double[] {values[r], values[r + 1], values[r + 2]}).median;
                low = Math.min(low, phase);
                high = Math.max(high, phase);
            }
            largest = Math.max(largest, high / low - 1);
        }
        return largest;
    }

    boolean counts(int run) { return movement(run) <= BOUND; }

    boolean anyCounts() {
        for (int run = 0; run < runs.size(); run++) {
            if (counts(run)) {
                return true;
            }
        }
        return false;
    }

    /** A variant's values in the rounds of the runs that count; null when none counts. */
    Summary of(int variant) { return pooled(variant, -1); }

    /** Round-by-round ratios of one variant to another in the runs that count; null when none. */
    Summary ratio(int variant, int reference) { return pooled(variant, reference); }

    int size() { return runs.size(); }

    /** The median of a variant's rounds in one run; null when that run does not count. */
    Double medianIn(int run, int variant) {
        return counts(run) ? Summary.of(runs.get(run)[variant]).median : null;
    }

    /** The median round-by-round ratio of one run; null when that run does not count. */
    Summary ratioIn(int run, int variant, int reference) {
        return counts(run) ? Summary.of(ratios(run, variant, reference)) : null;
    }

    /** The movement of each run, those that do not count marked so. */
    String movements() {
        List<String> cells = new ArrayList<>();
        for (int run = 0; run < runs.size(); run++) {
            String retaken = retakes.get(run) == 0
                ? ""
                : String.format(" (measured %d times)", retakes.get(run) + 1);
            cells.add(String.format("%.0f%%%s%s", 100 * movement(run), retaken,
                counts(run) ? "" : " (floors moved: not counted)"));
        }
        return String.join(", ", cells);
    }

    /** A line that says how many runs there were, how still their floors were, and the load. */
    String note() {
        return String.format(
            "%d runs of %d rounds; floors moved between rounds by %s (bound %.0f%%);"
                + " load average at the start of each run: %s.",
            runs.size(), runs.get(0)[0].length, movements(), 100 * BOUND, String.join(", ", loads));
    }

    /** The same without the movements, for a table that gives them row by row. */
    String conditions() {
        return String.format("%d runs of %d rounds in every row; a run counts when its floors moved"
                + " by %.0f%% at most; load average at the start of each run: %s.",
            runs.size(), runs.get(0)[0].length, 100 * BOUND, String.join(", ", loads));
    }

    private double[] ratios(int run, int variant, int reference) {
        double[] values = runs.get(run)[variant];
        double[] ratios = new double[values.length];
        for (int r = 0; r < values.length; r++) {
            ratios[r] = reference < 0 ? values[r] : values[r] / runs.get(run)[reference][r];
        }
        return ratios;
    }

    private Summary pooled(int variant, int reference) {
        List<Double> sample = new ArrayList<>();
        for (int run = 0; run < runs.size(); run++) {
            if (counts(run)) {
                for (double value : ratios(run, variant, reference)) {
                    sample.add(value);
                }
            }
        }
        return sample.isEmpty()
            ? null
            : Summary.of(sample.stream().mapToDouble(Double::doubleValue).toArray());
    }
}
