package com.tevo.broker.probe;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.tevo.broker.standin.StandinControl;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * The rules that the tool and the stand-ins both apply, written once in Java and once in C++,
 * held equal: which characters are shown escaped, the one integer syntax, the configuration's
 * limits, and the log filter level that opens the trace gate.
 */
class SharedRulesTest {
    @Test
    void theToolEscapesWhatTheStandinsEscape() {
        List<String> differing = new ArrayList<>();
        for (int unit = 0; unit <= 0xFFFF; unit++) {
            String alone = String.valueOf((char) unit);
            boolean toolEscapes = !Text.escaped(alone).equals(alone);
            // The tool's \n, \r and \t are escapes too; a lone surrogate is one for both.
            if (toolEscapes != StandinControl.escapedWhenShown(unit)) {
                differing.add(String.format("U+%04X", unit));
            }
        }
        assertEquals(List.of(), differing, "escaped by one of the two only");
    }

    @Test
    void theToolReadsIntegersAsTheStandinsDo() {
        for (String text : new String[] {"0", "7", "-1", "+3", "2147483647", "-2147483648",
                 "2147483648", "-2147483649", "", "+", "-", " 1", "1 ", "0x1", "1e3", "٣",
                 "00000000000000000000042", "99999999999999999999"}) {
            long standin = StandinControl.parseInt32(text);
            Integer tool = Text.int32(text);
            assertEquals(standin == Long.MIN_VALUE ? null : Long.valueOf(standin),
                tool == null ? null : Long.valueOf(tool), "'" + text + "'");
        }
    }

    @Test
    void theToolStatesTheStandinsLimits() {
        assertArrayEquals(new long[] {Platform.CONFIG_BYTE_LIMIT, Platform.CONFIG_LINE_LIMIT},
            StandinControl.configLimits());
    }

    @Test
    void theToolsTraceFilterIsTheLowestThatOpensTheGate() throws ProbeError {
        StandinControl.setSink("discard", "");
        StandinControl.captureRecords(true);
        try {
            StandinControl.setLogFilter(Platform.TRACE_FILTER - 1);
            Queries.loadLibrary()._isDataCaptureReadAuthorized("resource");
            assertEquals(0, StandinControl.takeRecordLines().length, "below the tool's level");
            StandinControl.setLogFilter(Platform.TRACE_FILTER);
            Queries.loadLibrary()._isDataCaptureReadAuthorized("resource");
            assertEquals(4, StandinControl.takeRecordLines().length, "at the tool's level");
        } finally {
            StandinControl.captureRecords(false);
            StandinControl.setLogFilter(0);
        }
    }
}
