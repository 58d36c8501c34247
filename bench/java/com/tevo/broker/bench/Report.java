package com.tevo.broker.bench;

import com.tevo.broker.bench.Harness.Summary;
import java.util.ArrayList;
import java.util.List;

/** Prints the results as Markdown tables and keeps the targets for the summary at the end. */
final class Report {
    private final List<String> targets = new ArrayList<>();
    /** Whether a target gives its spread in brackets, which the summary then explains. */
    private boolean spreadShown;

    void section(String title) { System.out.printf("%n### %s%n%n", title); }

    void header(String... columns) {
        System.out.println("| " + String.join(" | ", columns) + " |");
        StringBuilder rule = new StringBuilder("|");
        for (int i = 0; i < columns.length; i++) {
            rule.append(i == 0 ? "---|" : "---:|");
        }
        System.out.println(rule);
    }

    void row(Object... cells) {
        StringBuilder line = new StringBuilder("|");
        for (Object cell : cells) {
            line.append(' ').append(cell).append(" |");
        }
        System.out.println(line);
    }

    void note(String text) { System.out.printf("%n%s%n", text); }

    /** A measured value against a bound: met when {@code measured} is on the right side of it. */
    private void target(String what, double measured, String shown, double bound, boolean atMost) {
        boolean met = atMost ? measured <= bound : measured >= bound;
        targets.add(String.format("| %s | %s %.2f | %s | %s |", what, atMost ? "≤" : "≥", bound,
            shown, met ? "met" : "**missed**"));
    }

    /**
     * A figure taken run by run: the median of the runs that give one, with their extremes and
     * their number, so that the figure and its spread come from the same runs; no run giving one
     * counts as missed.
     */
    void target(String what, List<Double> byRun, double bound, boolean atMost) {
        Summary runs = ofRuns(byRun);
        if (runs == null) {
            targets.add(String.format("| %s | %s %.2f | — | **missed**, not measured: no run in"
                    + " which every row it needs counted |",
                what, atMost ? "≤" : "≥", bound));
            return;
        }
        spreadShown = true;
        target(what, runs.median,
            String.format("%.2f (%.2f–%.2f by run, %d of %d runs)", runs.median, runs.min, runs.max,
                counted(byRun).size(), byRun.size()),
            bound, atMost);
    }

    /** The values of the runs that give one; null when none does. */
    static Summary ofRuns(List<Double> byRun) {
        List<Double> counted = counted(byRun);
        return counted.isEmpty()
            ? null
            : Summary.of(counted.stream().mapToDouble(Double::doubleValue).toArray());
    }

    private static List<Double> counted(List<Double> byRun) {
        List<Double> counted = new ArrayList<>();
        byRun.forEach(value -> {
            if (value != null) {
                counted.add(value);
            }
        });
        return counted;
    }

    /** A count against a bound that it must not exceed. */
    void target(String what, long measured, long bound) {
        targets.add(String.format("| %s | ≤ %,d | %,d | %s |", what, bound, measured,
            measured <= bound ? "met" : "**missed**"));
    }

    /** A target whose measurement is null when no run counted. */
    void target(String what, Summary measured, double bound, boolean atMost) {
        if (measured == null) {
            // What could not be measured did not pass: it counts as missed.
            targets.add(String.format("| %s | %s %.2f | — | **missed**, not measured: the floors"
                    + " moved in every run |",
                what, atMost ? "≤" : "≥", bound));
        } else {
            spreadShown = true;
            target(what, measured.median,
                String.format(
                    "%.2f (%.2f–%.2f by round)", measured.median, measured.min, measured.max),
                bound, atMost);
        }
    }

    void printTargets(String title) {
        section(title);
        header("target", "bound", "measured", "");
        targets.forEach(System.out::println);
        if (!spreadShown) {
            return;
        }
        System.out.printf("%nIn brackets, the spread: for a ratio, the extremes of its"
            + " round-by-round values in the runs that count; for a slope or a ratio of per-unit"
            + " costs, the figure is taken run by run, from the runs in which every row it needs"
            + " counted, and given as the median of those runs with their extremes.%n");
    }

    static String nanos(double value) {
        return value >= 100_000 ? String.format("%,.0f", value) : String.format("%.1f", value);
    }

    /** The median, ± half the interquartile range; a dash when no run counted. */
    static String nanos(Summary summary) {
        return summary == null
            ? NONE
            : String.format("%s ±%.0f%%", nanos(summary.median), 50 * summary.spread());
    }

    /** The median ratio and its extremes; a dash when no run counted. */
    static String ratio(Summary summary) {
        return summary == null
            ? NONE
            : String.format("%.2f (%.2f–%.2f)", summary.median, summary.min, summary.max);
    }

    /** The median alone, or what stands in its place when its run did not count. */
    static String median(Summary summary) {
        return summary == null ? "moved" : String.format("%.2f", summary.median);
    }

    private static final String NONE = "—";
}
