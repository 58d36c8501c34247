package com.tevo.broker.bench;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * Times calls side by side. Each body is calibrated and warmed up; then in every round each body
 * runs once, the order turning from round to round, so that a drift of the machine touches all of
 * them alike. Ratios are taken round by round, between runs that lay seconds apart at most.
 */
final class Harness {
    /** Makes the measured call {@code iterations} times and folds its results into its answer. */
    interface Body {
        long run(int iterations);
    }

    /** A named body and the number of calls that one of its runs makes. */
    static final class Variant {
        final String name;
        final Body body;
        int iterations;

        Variant(String name, Body body) {
            this.name = name;
            this.body = body;
        }
    }

    /** Median, quartiles and extremes of a sample. */
    static final class Summary {
        final double median;
        final double lowQuartile;
        final double highQuartile;
        final double min;
        final double max;

        private Summary(double[] sorted) {
            this.median = quantile(sorted, 0.5);
            this.lowQuartile = quantile(sorted, 0.25);
            this.highQuartile = quantile(sorted, 0.75);
            this.min = sorted[0];
            this.max = sorted[sorted.length - 1];
        }

        static Summary of(double[] sample) {
            double[] sorted = sample.clone();
            Arrays.sort(sorted);
            return new Summary(sorted);
        }

        /** Interquartile range relative to the median. */
        double spread() { return (highQuartile - lowQuartile) / median; }

        private static double quantile(double[] sorted, double q) {
            double position = q * (sorted.length - 1);
            int below = (int) Math.floor(position);
            int above = Math.min(below + 1, sorted.length - 1);
            return sorted[below] + (position - below) * (sorted[above] - sorted[below]);
        }
    }

    private static final int FIRST_WARMUP_FACTOR = 4;
    /**
     * A run makes at least this many calls, though it then lasts longer than a round: one call
     * alone would give a round the noise of one call.
     */
    private static final int LEAST_CALLS_PER_RUN = 5;

    // Every result is folded into this field, so that no measured call can be dropped as dead.
    private static volatile long sink;

    private final long roundNanos;
    private final int warmupRounds;
    private final int rounds;

    Harness(long roundMillis, int warmupRounds, int rounds) {
        this.roundNanos = roundMillis * 1_000_000L;
        this.warmupRounds = warmupRounds;
        this.rounds = rounds;
    }

    /**
     * Nanoseconds per call of each variant, round by round. Each variant is calibrated and warmed
     * up at length the first time, until the JIT has compiled it for good, and warmed up again
     * every time, since other measurements ran in between.
     */
    double[][] compare(List<Variant> variants) {
        for (Variant variant : variants) {
            int warmups = warmupRounds;
            if (variant.iterations == 0) {
                variant.iterations = callsPerRun(variant.body, roundNanos);
                warmups *= FIRST_WARMUP_FACTOR;
            }
            for (int w = 0; w < warmups; w++) {
                timeRun(variant.body, variant.iterations);
            }
        }
        double[][] nanosPerCall = new double[variants.size()][rounds];
        for (int r = 0; r < rounds; r++) {
            // The garbage of the rounds before is collected before this one, not inside it: the
            // young generation (./run-benchmarks sizes it) holds what one round makes.
            System.gc();
            for (int k = 0; k < variants.size(); k++) {
                int v = (r + k) % variants.size();
                Variant variant = variants.get(v);
                nanosPerCall[v][r] =
                    (double) timeRun(variant.body, variant.iterations) / variant.iterations;
            }
        }
        return nanosPerCall;
    }

    /**
     * Calls per second of each body with each number of threads making the call side by side,
     * indexed body by body, then thread count by thread count. Bodies and thread counts take turns
     * within every round, so that a drift of the machine touches all of them alike.
     */
    double[][] throughput(List<Body> bodies, int[] threads) throws InterruptedException {
        int[] chunks = new int[bodies.size()];
        for (int b = 0; b < bodies.size(); b++) {
            chunks[b] = callsPerRun(bodies.get(b), 1_000_000L);
        }
        double[][] rates = new double[bodies.size() * threads.length][rounds];
        for (int r = 0; r < rounds; r++) {
            for (int b = 0; b < bodies.size(); b++) {
                for (int t = 0; t < threads.length; t++) {
                    rates[b * threads.length + t][r] =
                        throughputRound(bodies.get(b), chunks[b], threads[t]);
                }
            }
        }
        return rates;
    }

    private double throughputRound(Body body, int chunk, int threads) throws InterruptedException {
        CountDownLatch start = new CountDownLatch(1);
        double[] rates = new double[threads];
        AtomicBoolean stop = new AtomicBoolean();
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            int index = t;
            Thread worker = new Thread(() -> {
                awaitQuietly(start);
                long calls = 0;
                long folded = 0;
                long begin = System.nanoTime();
                while (!stop.get()) {
                    folded += body.run(chunk);
                    calls += chunk;
                }
                rates[index] = calls * 1e9 / (System.nanoTime() - begin);
                sink += folded;
            });
            worker.start();
            workers.add(worker);
        }
        start.countDown();
        Thread.sleep(roundNanos / 1_000_000L);
        stop.set(true);
        for (Thread worker : workers) {
            worker.join();
        }
        return Arrays.stream(rates).sum();
    }

    private static void awaitQuietly(CountDownLatch latch) {
        try {
            latch.await();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** Calls that make one run last about {@code nanos}. */
    private static int callsPerRun(Body body, long nanos) {
        int iterations = 1;
        long elapsed;
        while ((elapsed = timeRun(body, iterations)) < nanos / 8 && iterations < (1 << 28)) {
            iterations *= 2;
        }
        return (int) Math.max(LEAST_CALLS_PER_RUN,
            Math.min(Integer.MAX_VALUE, (double) iterations * nanos / Math.max(elapsed, 1)));
    }

    private static long timeRun(Body body, int iterations) {
        long begin = System.nanoTime();
        long folded = body.run(iterations);
        long elapsed = System.nanoTime() - begin;
        sink += folded;
        return elapsed;
    }
}
