package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import com.tevo.broker.standin.StandinControl;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/**
 * An answer of 1,000,000 entries, in a JVM without -Xcheck:jni, whose check of local references
 * grows with the square of their number. Prints the call's wall time and the process's peak
 * resident memory for the record; neither is asserted.
 */
class BypassMillionEntriesTest extends StandinFixture {
    private static final int ENTRIES = 1_000_000;


    @Test
    void aMillionEntriesComeBackWholeInAscendingKeyOrder() throws IOException {
        ScrambledAnswer answer = new ScrambledAnswer(ENTRIES, 1);
        StandinControl.setBypassAnswer(6, answer.insertedKeysAndValues);
        long start = System.nanoTime();
        String[] result = proxy._processWebByPassRequest(6, "a", "b", "c");
        long elapsed = System.nanoTime() - start;
        System.out.printf(
                "%,d entries: the call took %,d ms; %s%n",
                ENTRIES, elapsed / 1_000_000, peakResidentMemory());
        assertArrayEquals(answer.expected, result);
    }

    private static String peakResidentMemory() throws IOException {
        Path status = Path.of("/proc/self/status");
        if (!Files.isReadable(status)) {
            return "peak resident memory unknown";
        }
        return Files.readAllLines(status).stream()
                .filter(line -> line.startsWith("VmHWM:"))
                .map(line -> "peak resident memory " + line.substring(6).trim())
                .findFirst()
                .orElse("peak resident memory unknown");
    }
}
