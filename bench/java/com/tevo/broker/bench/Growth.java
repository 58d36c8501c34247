package com.tevo.broker.bench;

import java.util.ArrayList;
import java.util.List;

/**
 * Figures of growth across the rows of a table (a slope, a ratio of per-unit costs), taken run by
 * run: a run gives the whole figure, from every row it needs, or none, so that the figure a target
 * reports and its spread come from the same runs.
 */
final class Growth {
    private Growth() {}

    /**
     * The slope of log(t(n) − t(0)) against log(n) by least squares: the exponent of the cost
     * that grows with n, 1 for linear growth; null with fewer than two points.
     */
    static Double slope(double[] n, Double[] time, Double atZero) {
        List<double[]> points = new ArrayList<>();
        for (int i = 0; i < n.length; i++) {
            if (time[i] != null && atZero != null && time[i] > atZero) {
                points.add(new double[] {Math.log(n[i]), Math.log(time[i] - atZero)});
            }
        }
        if (points.size() < 2) {
            return null;
        }
        double meanX = points.stream().mapToDouble(p -> p[0]).average().orElse(0);
        double meanY = points.stream().mapToDouble(p -> p[1]).average().orElse(0);
        double covariance = 0;
        double variance = 0;
        for (double[] point : points) {
            covariance += (point[0] - meanX) * (point[1] - meanY);
            variance += (point[0] - meanX) * (point[0] - meanX);
        }
        return covariance / variance;
    }

    /**
     * One variant's slope in each run: {@code rows} are n = 0 and then the {@code n} given; null
     * for a run in which any of the rows did not count, since a slope fitted to fewer points is
     * another figure.
     */
    static List<Double> slopesByRun(double[] n, List<Runs> rows, int variant) {
        List<Double> byRun = new ArrayList<>();
        for (int run = 0; run < rows.get(0).size(); run++) {
            Double atZero = rows.get(0).medianIn(run, variant);
            Double[] times = new Double[n.length];
            boolean whole = atZero != null;
            for (int i = 0; i < n.length; i++) {
                times[i] = rows.get(i + 1).medianIn(run, variant);
                whole &= times[i] != null;
            }
            byRun.add(whole ? slope(n, times, atZero) : null);
        }
        return byRun;
    }

    /**
     * One variant's cost per unit from the first row to the last, divided by that from the first
     * to the one before the last, in each run; null for a run in which any of those three rows did
     * not count.
     */
    static List<Double> perUnitQuotientsByRun(int[] units, List<Runs> rows, int variant) {
        int last = units.length - 1;
        List<Double> byRun = new ArrayList<>();
        for (int run = 0; run < rows.get(0).size(); run++) {
            Double first = rows.get(0).medianIn(run, variant);
            Double before = rows.get(last - 1).medianIn(run, variant);
            Double atLast = rows.get(last).medianIn(run, variant);
            byRun.add(first == null || before == null || atLast == null
                    ? null
                    : ((atLast - first) / (units[last] - units[0]))
                        / ((before - first) / (units[last - 1] - units[0])));
        }
        return byRun;
    }
}
