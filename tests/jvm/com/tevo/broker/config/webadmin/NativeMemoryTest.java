package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.management.ManagementFactory;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.management.ObjectName;
import org.junit.jupiter.api.Test;

/**
 * Java characters that are never given back: the JVM's own native memory must not grow with the
 * number of calls that hand long strings to the native methods. Native Memory Tracking counts what
 * the JVM allocates, the characters that GetStringChars hands out among it; this class runs in a
 * JVM of its own with it on. -Xcheck:jni reports no characters left unreleased, so this is the
 * only test that sees them.
 */
class NativeMemoryTest extends StandinFixture {
    private static final int UNITS = 1 << 14;
    private static final int FEW = 50;
    private static final int MANY = 4 * FEW;
    /** A category of the summary and its malloc, in bytes as "scale=b" gives them. */
    private static final Pattern CATEGORY =
            Pattern.compile(
                    "-\\s+(\\S[^(\\n]*?) \\(reserved=\\d+, committed=\\d+\\)\\s*"
                            + "\\(malloc=(\\d+) #");
    /** The compilers' arenas, which grow and shrink with compiling, not with calls. */
    private static final String ARENA_CHUNKS = "Arena Chunk";

    private final String text = longText('a');
    private final String other = longText('b');

    private static String longText(char first) {
        StringBuilder units = new StringBuilder(UNITS);
        for (int i = 0; i < UNITS; ++i) {
            units.append((char) (first + i % 0x5000));
        }
        return units.toString();
    }

    /** Every native method once, each of its strings one of the long ones. */
    private void callEachMethod(int times) {
        for (int i = 0; i < times; ++i) {
            proxy._isBrokerEGReadAuthorized(text, other, text, other);
            proxy._isDataCaptureReadAuthorized(text);
            proxy.getWebUserRole(text, other);
            proxy._processWebByPassRequest(1, text, other, text);
        }
    }

    /** Bytes that the JVM has allocated with malloc and not yet freed, but for its arenas. */
    private static long jvmMallocBytes() throws Exception {
        String summary =
                (String)
                        ManagementFactory.getPlatformMBeanServer()
                                .invoke(
                                        new ObjectName("com.sun.management:type=DiagnosticCommand"),
                                        "vmNativeMemory",
                                        new Object[] {new String[] {"summary", "scale=b"}},
                                        new String[] {String[].class.getName()});
        long bytes = 0;
        Matcher category = CATEGORY.matcher(summary);
        while (category.find()) {
            if (!category.group(1).equals(ARENA_CHUNKS)) {
                bytes += Long.parseLong(category.group(2));
            }
        }
        assertTrue(bytes > 0, () -> "no malloc figures in the summary:\n" + summary);
        return bytes;
    }

    @Test
    void manyCallsWithLongStringsDoNotGrowTheJvmsNativeMemory() throws Exception {
        callEachMethod(MANY);
        long start = jvmMallocBytes();
        callEachMethod(FEW);
        long afterFew = jvmMallocBytes();
        callEachMethod(MANY);
        long afterMany = jvmMallocBytes();
        long growthOverFew = afterFew - start;
        long growthOverMany = afterMany - afterFew;
        // Keeping the characters of one string a round would add 2 * UNITS bytes for each of
        // the extra rounds; half of that is far above what compiled code and arenas vary by.
        long extraRounds = MANY - FEW;
        long bound = extraRounds * UNITS;
        String growth =
                String.format(
                        "native memory grew by %,d bytes over %d rounds of calls and by %,d bytes"
                                + " over %d",
                        growthOverFew, FEW, growthOverMany, MANY);
        System.out.println(growth);
        assertTrue(
                growthOverMany - growthOverFew < bound, () -> growth + ": it grows with the calls");
    }
}
