package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.tevo.broker.standin.StandinControl;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The control class as tests and tools use it: configuration files and refused calls. */
class StandinControlTest extends StandinFixture {
    @TempDir Path directory;

    @BeforeEach
    void scriptOneGrant() {
        StandinControl.grantDataCaptureRead("scripted before");
    }

    @Test
    void aConfigurationFileReplacesUsersPolicyAndBypassAnswers() throws IOException {
        Path file = directory.resolve("platform.conf");
        Files.writeString(
                file,
                String.join(
                        "\n",
                        "# a comment",
                        "user office alice role admin",
                        "user office \"*\" role \"*\"",
                        "grant-eg broker eg1 alice \"\"",
                        "grant-datacapture \"capture/store 1\"",
                        "bypass -3 b 2",
                        "bypass -3 a 1",
                        ""));
        StandinControl.loadConfig(file.toString());
        assertEquals("admin", proxy.getWebUserRole("office", "alice"));
        assertEquals("zed", proxy.getWebUserRole("office", "zed"));
        assertTrue(proxy._isBrokerEGReadAuthorized("broker", "eg1", "alice", null));
        assertTrue(proxy._isDataCaptureReadAuthorized("capture/store 1"));
        assertFalse(proxy._isDataCaptureReadAuthorized("scripted before"));
        assertArrayEquals(
                new String[] {"a", "1", "b", "2"},
                proxy._processWebByPassRequest(-3, "x", "y", null));
    }

    @Test
    void aFaultyConfigurationFileIsRefusedWithItsLineAndChangesNothing() throws IOException {
        Path file = directory.resolve("faulty.conf");
        Files.writeString(file, "grant-datacapture fine\nfrobnicate now\n");
        IllegalArgumentException refusal =
                assertThrows(
                        IllegalArgumentException.class,
                        () -> StandinControl.loadConfig(file.toString()));
        assertEquals(file + ":2: unknown statement 'frobnicate' (the statements: user, grant-eg,"
                + " grant-datacapture or bypass)",
            refusal.getMessage());
        assertTrue(proxy._isDataCaptureReadAuthorized("scripted before"));
        assertFalse(proxy._isDataCaptureReadAuthorized("fine"));
    }

    @Test
    void aMissingConfigurationFileIsRefused() {
        Path file = directory.resolve("missing \u00e9.conf");
        IllegalArgumentException refusal =
                assertThrows(
                        IllegalArgumentException.class,
                        () -> StandinControl.loadConfig(file.toString()));
        assertEquals(file + ": cannot be read: No such file or directory", refusal.getMessage());
    }

    static Stream<Arguments> refusedCalls() {
        return Stream.of(
                arguments(
                        IllegalArgumentException.class,
                        "no stand-in operation is named 'isBrokerEGReadAuthorized'",
                        (Executable) () -> StandinControl.failOp("isBrokerEGReadAuthorized", 1)),
                arguments(
                        IllegalArgumentException.class,
                        "sink kind 'stdout' is none of \"stderr\", \"file\", \"discard\"",
                        (Executable) () -> StandinControl.setSink("stdout", null)),
                arguments(
                        NullPointerException.class,
                        "path is null",
                        (Executable) () -> StandinControl.setSink("file", null)),
                arguments(
                        IllegalArgumentException.class,
                        "keysAndValues holds 3 strings, not key/value pairs",
                        (Executable)
                                () ->
                                        StandinControl.setBypassAnswer(
                                                0, new String[] {"a", "b", "c"})),
                arguments(
                        NullPointerException.class,
                        "keysAndValues[1] is null",
                        (Executable)
                                () -> StandinControl.setBypassAnswer(0, new String[] {"a", null})),
                arguments(
                        NullPointerException.class,
                        "user is null",
                        (Executable) () -> StandinControl.setUserValue("s", null, "k", "v")));
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource("refusedCalls")
    void aCallItCannotCarryOutIsRefusedWithAJavaException(
            Class<? extends Throwable> type, String message, Executable call) {
        assertEquals(message, assertThrows(type, call).getMessage());
    }

    @Test
    void aFileSinkGetsOneLinePerRecordWhateverTheInserts() throws IOException {
        Path log = directory.resolve("records.log");
        StandinControl.setSink("file", log.toString());
        StandinControl.setLogFilter(3);
        proxy._isDataCaptureReadAuthorized("two\nlines");
        StandinControl.setSink("discard", null);
        var lines = Files.readAllLines(log);
        assertEquals(4, lines.size(), lines::toString);
        assertTrue(lines.get(2).startsWith("FastEntry token="), lines.get(2));
        assertTrue(lines.get(2).endsWith(" \"two\\nlines\""), lines.get(2));
    }
}
