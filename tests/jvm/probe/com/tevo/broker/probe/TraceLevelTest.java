package com.tevo.broker.probe;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.tevo.broker.standin.StandinControl;
import org.junit.jupiter.api.Test;

/** The level that the tool's --trace sets is the lowest at which the library writes records. */
class TraceLevelTest {
    @Test
    void theToolsTraceLevelIsTheLowestThatOpensTheGate() throws ProbeError {
        StandinControl.setSink("discard", "");
        StandinControl.captureRecords(true);
        try {
            StandinControl.setLogFilter(Rules.TRACE_GATE_LEVEL - 1);
            Queries.loadLibrary()._isDataCaptureReadAuthorized("resource");
            assertEquals(0, StandinControl.takeRecordLines().length, "below the tool's level");
            StandinControl.setLogFilter(Rules.TRACE_GATE_LEVEL);
            Queries.loadLibrary()._isDataCaptureReadAuthorized("resource");
            assertEquals(4, StandinControl.takeRecordLines().length, "at the tool's level");
        } finally {
            StandinControl.captureRecords(false);
            StandinControl.setLogFilter(0);
        }
    }
}
