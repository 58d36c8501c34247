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
 * left out of its line.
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
        final boolean logY;
        final List<String> series;
        final double[] x;
        final Double[][] y;

        Figure(String name, String title, String xLabel, String yLabel, boolean logY,
            List<String> series, double[] x, Double[][] y) {
            this.name = name;
            this.title = title;
            this.xLabel = xLabel;
            this.yLabel = yLabel;
            this.logY = logY;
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
                        out.write(
                            line[i] == null ? "\t?" : String.format(Locale.ROOT, "\t%g", line[i]));
                    }
                    out.write("\n");
                }
            }
            String script = String.join("\n", "set terminal svg size 800,500 dynamic",
                "set output '" + svg + "'", "set datafile missing '?'",
                "set title '" + figure.title.replace("'", "") + "' noenhanced",
                "set xlabel '" + figure.xLabel + "'", "set ylabel '" + figure.yLabel + "'",
                "set logscale x", figure.logY ? "set logscale y" : "unset logscale y",
                "set key left top noenhanced", "set grid",
                "plot for [i=2:" + (figure.series.size() + 1) + "] '" + data
                    + "' using 1:i with linespoints title columnhead(i)",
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
