package com.tevo.broker.bench;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import com.tevo.broker.standin.StandinControl;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Memory of the native methods, counted where it is held: the C++ heap of the library and the
 * stand-ins, through the counting operator new and delete that ./run-benchmarks preloads into this
 * JVM. The JVM's own heaps are not in the count. The peak while the largest answer maps are built,
 * and a check that can fail: the heap held must not grow with the number of calls, over two
 * numbers of calls, with every string longer than the units a KelWstring keeps in itself. Prints
 * Markdown.
 */
public final class MemoryCheck {
    static { System.loadLibrary("WebAdminBench"); }

    private static final int[] LARGEST = {100_000, 1_000_000};
    private static final int LARGEST_CALLS = 3;
    /** More than the 15 units that a KelWstring keeps in the object itself. */
    private static final int UNITS = 24;
    private static final int ENTRIES = 10;
    private static final int BYPASS_TYPE = 77;

    private final Report report = new Report();
    private final WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();
    private final String section = Scenario.text(UNITS, 10);
    private final String user = Scenario.text(UNITS, 11);
    private final String visitor = Scenario.text(UNITS, 12);
    private final String resource = Scenario.text(UNITS, 13);
    private final String[] brokerEG = {Scenario.text(UNITS, 14), Scenario.text(UNITS, 15),
        Scenario.text(UNITS, 16), Scenario.text(UNITS, 17)};
    private final String[] bypass = {
        Scenario.text(UNITS, 18), Scenario.text(UNITS, 19), Scenario.text(UNITS, 20)};
    private long folded;

    public static void main(String[] args) throws IOException {
        MemoryCheck check = new MemoryCheck();
        long calls = Long.getLong("bench.memoryCalls", 1_000_000L);
        check.largestMaps();
        check.heldAcrossCalls(calls);
        check.report.note(String.format("Checksum of the answers: %d.", check.folded));
        check.report.printTargets("Targets of the memory check");
    }

    /** Bytes and blocks of the C++ heap held now, and the most bytes held since the last reset. */
    private static native long heldBytes();

    private static native long heldBlocks();

    private static native long peakBytes();

    /** Starts the peak afresh from what is held now. */
    private static native void resetPeak();

    private MemoryCheck() {
        Scenario.scripted();
        StandinControl.setUserValue(section, user, "role", Scenario.text(UNITS, 21));
        StandinControl.setUserValue(section, Scenario.GENERIC, "role", Scenario.GENERIC);
        StandinControl.grantBrokerEGRead(brokerEG[0], brokerEG[1], brokerEG[2], brokerEG[3]);
        StandinControl.grantDataCaptureRead(resource);
    }

    /** The peak resident size (VmHWM) of this process, in KiB. */
    private static long peakResidentKiB() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmHWM:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        return 0;
    }

    /** Lowers the peak resident size to the present one, so that a later peak is the calls' own. */
    private static void resetPeakResident() throws IOException {
        Files.writeString(Path.of("/proc/self/clear_refs"), "5");
    }

    private void largestMaps() throws IOException {
        report.section("Memory: the largest answer maps");
        report.header("entries n", "C++ heap held before, bytes",
            "peak during " + LARGEST_CALLS + " calls, over that, bytes", "peak per entry, bytes",
            "held after the calls, over before, bytes", "peak resident size (VmHWM) growth, KiB");
        for (int n : LARGEST) {
            StandinControl.setBypassAnswer(n, Scenario.entries(n));
            long before = heldBytes();
            resetPeak();
            resetPeakResident();
            long residentBefore = peakResidentKiB();
            for (int i = 0; i < LARGEST_CALLS; i++) {
                folded += Calls.folded(
                    proxy._processWebByPassRequest(n, bypass[0], bypass[1], bypass[2]));
            }
            long peak = peakBytes() - before;
            long after = heldBytes() - before;
            report.row(String.format("%,d", n), String.format("%,d", before),
                String.format("%,d", peak), String.format("%.0f", (double) peak / n),
                String.format("%,d", after),
                String.format("%,d", peakResidentKiB() - residentBefore));
            report.target(String.format("C++ heap held after the calls of %,d entries, over before,"
                                  + " bytes",
                              n),
                after, 0);
            // Drops the script whole: an emptied one would keep its capacity.
            StandinControl.clearBypassAnswers();
        }
        report.note("Keys of 11 units and values of 12, kept in the strings themselves; the peak is"
            + " the answer map's nodes while the bridge makes the array.");
    }

    private void heldAcrossCalls(long calls) {
        String[] entries = new String[2 * ENTRIES];
        for (int i = 0; i < entries.length; i++) {
            entries[i] = String.format("%s-%02d", Scenario.text(UNITS, 22), i);
        }
        StandinControl.setBypassAnswer(BYPASS_TYPE, entries);
        long fewer = calls / 10;
        report.section(
            String.format("Memory: the C++ heap held across %,d and %,d calls", fewer, calls));
        report.header("", "held at the start, bytes (blocks)",
            String.format("growth over %,d calls, bytes (blocks)", fewer),
            String.format("growth over %,d calls, bytes (blocks)", calls));
        heldRow("trace gate closed", Scenario.QUIET, fewer, calls);
        heldRow("trace gate open, records discarded", Scenario.TRACE, fewer, calls);
        report.note(String.format("Each call of the sequence makes one call of every native method"
                + " and of both role lookups, all with strings of %d units and a bypass answer of"
                + " %d entries of more than %d units; after a warm-up of %,d calls, the heap held"
                + " is read before and after %,d calls, then after %,d more.",
            UNITS, ENTRIES, UNITS, fewer, fewer, calls));
    }

    /** A row of held growth; the target fails when more calls leave more held. */
    private void heldRow(String gate, int filter, long fewer, long more) {
        StandinControl.setLogFilter(filter);
        callEach(fewer);
        long startBytes = heldBytes();
        long startBlocks = heldBlocks();
        callEach(fewer);
        long fewerBytes = heldBytes() - startBytes;
        long fewerBlocks = heldBlocks() - startBlocks;
        callEach(more);
        long moreBytes = heldBytes() - startBytes - fewerBytes;
        long moreBlocks = heldBlocks() - startBlocks - fewerBlocks;
        StandinControl.setLogFilter(Scenario.QUIET);
        report.row(gate, String.format("%,d (%,d)", startBytes, startBlocks),
            String.format("%,d (%,d)", fewerBytes, fewerBlocks),
            String.format("%,d (%,d)", moreBytes, moreBlocks));
        report.target(String.format("%s: C++ heap growth over %,d calls less that over %,d, bytes",
                          gate, more, fewer),
            moreBytes - fewerBytes, 0);
    }

    private void callEach(long calls) {
        for (long i = 0; i < calls; i++) {
            folded += Calls.folded(proxy._isBrokerEGReadAuthorized(
                brokerEG[0], brokerEG[1], brokerEG[2], brokerEG[3]));
            folded += Calls.folded(proxy._isDataCaptureReadAuthorized(resource));
            folded += Calls.folded(proxy.getWebUserRole(section, user));
            folded += Calls.folded(proxy.getWebUserRole(section, visitor));
            folded += Calls.folded(
                proxy._processWebByPassRequest(BYPASS_TYPE, bypass[0], bypass[1], bypass[2]));
        }
    }
}
