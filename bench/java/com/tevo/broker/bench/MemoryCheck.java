package com.tevo.broker.bench;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Memory of the native methods: the peak resident size while the largest answer map is built, and
 * that resident size and native heap stay flat across many calls. Run in a JVM of its own whose
 * heap is fixed and touched at start (-Xms = -Xmx, -XX:+AlwaysPreTouch), so that resident growth is
 * native growth. Prints Markdown.
 */
public final class MemoryCheck {
    static { System.loadLibrary("WebAdminBench"); }

    private static final int LARGEST = 100_000;
    private static final int SMALL = 10;
    private static final int LARGEST_CALLS = 5;

    private final Report report = new Report();
    private final Scenario scenario = Scenario.scripted();
    private final WebAdminBrokerProxy proxy = new WebAdminBrokerProxy();
    private long folded;

    public static void main(String[] args) throws IOException {
        MemoryCheck check = new MemoryCheck();
        check.largestMap();
        check.steadyState(Long.getLong("bench.memoryCalls", 10_000_000L));
        check.report.note(String.format("Checksum of the answers: %d.", check.folded));
        check.report.printTargets();
    }

    /** Bytes of the native heap in use, in every malloc arena. */
    private static native long nativeHeapInUse();

    /** Gives free native memory back to the system. */
    private static native void releaseFreeNativeMemory();

    /** VmHWM and VmRSS of this process, in KiB. */
    private static long[] residentKiB() throws IOException {
        long peak = 0;
        long now = 0;
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmHWM:")) {
                peak = kib(line);
            } else if (line.startsWith("VmRSS:")) {
                now = kib(line);
            }
        }
        return new long[] {peak, now};
    }

    /** Lowers the peak resident size to the present one, so that a later peak is the calls' own. */
    private static void resetPeak() throws IOException {
        Files.writeString(Path.of("/proc/self/clear_refs"), "5");
    }

    private static long kib(String line) { return Long.parseLong(line.replaceAll("[^0-9]", "")); }

    private void largestMap() throws IOException {
        scenario.bypassAnswer(LARGEST, LARGEST);
        String[] args = Scenario.BYPASS;
        releaseFreeNativeMemory();
        resetPeak();
        long[] before = residentKiB();
        long heapBefore = nativeHeapInUse();
        for (int i = 0; i < LARGEST_CALLS; i++) {
            folded +=
                Calls.folded(proxy._processWebByPassRequest(LARGEST, args[0], args[1], args[2]));
        }
        long[] after = residentKiB();
        long heapAfter = nativeHeapInUse();
        report.section("Memory: the largest answer map (100,000 entries)");
        report.header(
            "", "before the calls (peak reset)", "after " + LARGEST_CALLS + " calls", "growth");
        report.row("peak resident size (VmHWM), KiB", before[0], after[0], after[0] - before[0]);
        report.row("resident size (VmRSS), KiB", before[1], after[1], after[1] - before[1]);
        report.row("native heap in use, KiB", heapBefore / 1024, heapAfter / 1024,
            (heapAfter - heapBefore) / 1024);
    }

    private void steadyState(long calls) throws IOException {
        scenario.bypassAnswer(SMALL, SMALL);
        callEach(calls / 10);
        long[] before = residentKiB();
        long heapBefore = nativeHeapInUse();
        callEach(calls);
        long[] after = residentKiB();
        long heapAfter = nativeHeapInUse();
        report.section(
            String.format("Memory: %,d calls of each native method, trace gate closed", calls));
        report.header("", "after warm-up", "after the calls", "growth");
        report.row("resident size (VmRSS), KiB", before[1], after[1], after[1] - before[1]);
        report.row("native heap in use, bytes", heapBefore, heapAfter, heapAfter - heapBefore);
        report.target(String.format("native heap growth across %,d calls, KiB", 4 * calls),
            (heapAfter - heapBefore) / 1024.0, 1024, true);
        report.target(String.format("resident growth across %,d calls, KiB", 4 * calls),
            after[1] - before[1], 1024, true);
    }

    private void callEach(long calls) {
        String[] eg = Scenario.BROKER_EG;
        String[] bypass = Scenario.BYPASS;
        for (long i = 0; i < calls; i++) {
            folded += Calls.folded(proxy._isBrokerEGReadAuthorized(eg[0], eg[1], eg[2], eg[3]));
            folded += Calls.folded(proxy._isDataCaptureReadAuthorized(Scenario.RESOURCE));
            folded += Calls.folded(proxy.getWebUserRole(Scenario.SECTION, Scenario.USER));
            folded += Calls.folded(
                proxy._processWebByPassRequest(SMALL, bypass[0], bypass[1], bypass[2]));
        }
    }
}
