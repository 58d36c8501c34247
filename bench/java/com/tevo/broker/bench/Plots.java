package com.tevo.broker.bench;

import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Locale;

/**
 * Plots of the growth tables: each a data file and an SVG drawn by gnuplot, in the directory that
 * {@code bench.plots} names (beside the results; no plots without it). A point with no figure is
 * left out, and its line broken there: no line is drawn across what was not measured.
 */
final class Plots {
    private final Path directory;

    private Plots(Path directory) { this.directory = directory; }

    static Plots fromProperty() {
        String named = System.getProperty("bench.plots", "");
        return new Plots(named.isEmpty() ? null : Path.of(named));
    }

    /** One line per series; {@code y[s][i]} is series s at {@code x[i]}, null for no figure. */
    static final class Figure {
        final String name;
        final String title;
        final String xLabel;
        final String yLabel;
        final boolean log;
        /** Drawn as a dashed line y = ideal × x, or not at all when null. */
        Double ideal;
        final List<String> series;
        final double[] x;
        final Double[][] y;

        /** Log-log when {@code log}, else linear axes from 0. */
        Figure(String name, String title, String xLabel, String yLabel, boolean log,
            List<String> series, double[] x, Double[][] y) {
            this.name = name;
            this.title = title;
            this.xLabel = xLabel;
            this.yLabel = yLabel;
            this.log = log;
            this.series = series;
            this.x = x;
            this.y = y;
        }
    }

    /** Draws the figure; the Markdown that shows it, or why there is none. */
    String draw(Figure figure) {
        if (directory == null) {
            return "(no plot: bench.plots names no directory)";
        }
        Path data = directory.resolve(figure.name + ".dat");
        Path svg = directory.resolve(figure.name + ".svg");
        try {
            Files.createDirectories(directory);
            try (Writer out = Files.newBufferedWriter(data, StandardCharsets.UTF_8)) {
                out.write("x");
                for (String series : figure.series) {
                    out.write("\t\"" + series.replace("\"", "'") + "\"");
                }
                out.write("\n");
                for (int i = 0; i < figure.x.length; i++) {
                    out.write(String.format(Locale.ROOT, "%g", figure.x[i]));
                    for (Double[] line : figure.y) {
                        out.write(line[i] == null ? "\tNaN"
                                                  : String.format(Locale.ROOT, "\t%g", line[i]));
                    }
                    out.write("\n");
                }
            }
            // NaN is undefined to gnuplot: the point is left out and the line broken there.
            String ideal = figure.ideal == null
                ? ""
                : String.format(
                    Locale.ROOT, ", %g * x with lines dashtype 2 title 'ideal'", figure.ideal);
            String script = String.join("\n", "set terminal svg size 800,500 dynamic",
                "set output '" + svg + "'",
                "set title '" + figure.title.replace("'", "") + "' noenhanced",
                "set xlabel '" + figure.xLabel + "'", "set ylabel '" + figure.yLabel + "'",
                figure.log ? "set logscale xy"
                           : "unset logscale; set xrange [0:*]; set yrange [0:*]",
                "set key left top noenhanced", "set grid",
                "plot for [i=2:" + (figure.series.size() + 1) + "] '" + data
                    + "' using 1:i with linespoints title columnhead(i)" + ideal,
                "");
            Process gnuplot = new ProcessBuilder("gnuplot").redirectErrorStream(true).start();
            gnuplot.getOutputStream().write(script.getBytes(StandardCharsets.UTF_8));
            gnuplot.getOutputStream().close();
            String said =
                new String(gnuplot.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            if (gnuplot.waitFor() != 0) {
                return "(no plot: gnuplot failed: " + said.strip() + ")";
            }
            return "![" + figure.title + "](" + svg.getFileName() + ")";
        } catch (IOException e) {
            return "(no plot: " + e.getMessage() + ")";
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return "(no plot: interrupted)";
        }
    }
}
