package com.tevo.broker.probe;

import com.tevo.broker.standin.StandinControl;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Supplier;

/** The stand-in platform under the library: its configuration and its trace records. */
final class Platform {
    static final String SAMPLE = "sample-platform.conf";
    static final String EMBEDDED_SAMPLE = SAMPLE + " (embedded)";

    private static final List<String> JVM_WARNINGS = new ArrayList<>();

    private String configuration = "none loaded";

    /**
     * Replaces the platform's users, grants and bypass answers with those of
     * the file; with none, the platform keeps what KEL_STANDIN_CONFIG gave it
     * when it loaded, else it gets the embedded sample. The tool shows the
     * records itself, so from now on they go to no sink unless KEL_LOG_FILE
     * names a file.
     */
    void configure(String file) throws ProbeError {
        if (file != null) {
            // Before any other call: the environment's file may be one that blocks.
            control(StandinControl::forgoEnvironmentConfig);
        }
        if (environment("KEL_LOG_FILE") == null) {
            control(() -> StandinControl.setSink("discard", ""));
        }
        if (file != null) {
            load(file, file);
            configuration = resolved(file);
            return;
        }
        String[] fromEnvironment = ask(StandinControl::takeEnvironmentConfig);
        if (fromEnvironment != null) {
            keepFromEnvironment(fromEnvironment[0], fromEnvironment[1]);
            return;
        }
        // The control reads files only, so the sample inside the jar is read from a copy.
        Path copy = copyOfSample();
        try {
            load(copy.toString(), EMBEDDED_SAMPLE);
        } finally {
            try {
                Files.deleteIfExists(copy);
            } catch (IOException e) {
                copy.toFile().deleteOnExit();
            }
        }
        configuration = EMBEDDED_SAMPLE;
    }

    // Why the file did not load is the tool's to say: the platform, asked, no longer says it.
    private void keepFromEnvironment(String path, String error) throws ProbeError {
        if (!error.isEmpty()) {
            throw ProbeError.badInput("KEL_STANDIN_CONFIG: " + error);
        }
        configuration = resolved(path) + " (from KEL_STANDIN_CONFIG)";
    }

    // The file the platform opened, links and ".." resolved as the system resolved them; as
    // given when this JVM cannot name it (a name its locale cannot encode).
    private static String resolved(String file) {
        try {
            return Path.of(file).toRealPath().toString();
        } catch (IOException | RuntimeException e) {
            return file;
        }
    }

    /**
     * Which of the process's own streams KEL_LOG_FILE names ("standard output", "standard
     * error"), by any name of the same file; null for none. The platform writes the records to
     * that stream then, in order with the tool's lines.
     */
    static String streamOfTheRecords() {
        String file = environment("KEL_LOG_FILE");
        if (file == null) {
            return null;
        }
        String[][] streams = {
            {"/proc/self/fd/1", "standard output"}, {"/proc/self/fd/2", "standard error"}};
        for (String[] stream : streams) {
            try {
                if (Files.isSameFile(Path.of(file), Path.of(stream[0]))) {
                    return stream[1];
                }
            } catch (IOException | RuntimeException e) {
                // Not a file this process can see: not one of its streams.
            }
        }
        return null;
    }

    /** A variable of the environment; null when it is unset or empty, as the platform takes it. */
    static String environment(String name) {
        String value = System.getenv(name);
        return value == null || value.isEmpty() ? null : value;
    }

    /**
     * What a piece of work gave or raised, and the lines the process wrote to its standard error
     * meanwhile: the JVM writes some (its warnings as a library loads, the head of an exception
     * the library describes) straight to the descriptor.
     */
    record Kept<T>(T value, Throwable failure, List<String> said) {
        /** The value, or the failure raised again as it was. */
        T valueOrThrow() {
            if (failure instanceof RuntimeException) {
                throw(RuntimeException) failure;
            }
            if (failure instanceof Error) {
                throw(Error) failure;
            }
            return value;
        }
    }

    /**
     * Runs the work with the process's standard error held; what it gave or raised comes back
     * with what was written meanwhile. Without the control library nothing is held.
     */
    static <T> Kept<T> keepingStandardError(Supplier<T> work) {
        boolean held;
        try {
            held = StandinControl.holdStandardError();
        } catch (LinkageError e) {
            held = false;
        }
        T value = null;
        Throwable failure = null;
        try {
            value = work.get();
        } catch (RuntimeException | Error e) {
            failure = e;
        }
        String said = "";
        if (held) {
            System.err.flush();
            said = StandinControl.releaseStandardError();
        }
        return new Kept<>(
            value, failure, said.isBlank() ? List.of() : List.of(said.strip().split("\\R")));
    }

    /** The effective log filter level and what KEL_LOG_FILTER gave. */
    static String logFilter() throws ProbeError {
        int level = ask(StandinControl::logFilter);
        String setting = ask(StandinControl::logFilterSetting);
        return "level " + level
            + (setting.isEmpty() ? " (KEL_LOG_FILTER unset)" : " (" + setting + ")");
    }

    /**
     * The platform's one integer syntax, which the tool takes for request types too: the value,
     * or null when the text is none.
     */
    static Integer int32(String text) throws ProbeError {
        long value = ask(() -> StandinControl.parseInt32(text));
        return value == Long.MIN_VALUE ? null : (int) value;
    }

    /** Where the platform writes records now. */
    static String sink() throws ProbeError { return ask(StandinControl::sinkDescription); }

    /** What configure loaded, for the doctor. */
    String configuration() { return configuration; }

    /**
     * Keeps the stand-ins' own lines for the tool to say (with --json, as JSON). Without the
     * control library there is nothing to keep, and the run says so itself.
     */
    static void holdNotices() {
        try {
            StandinControl.holdNotices(true);
        } catch (LinkageError e) {
            // No stand-ins: no notices.
        }
    }

    /** A warning of the JVM's, kept for the tool to say with the stand-ins' lines. */
    static synchronized void jvmWarning(String line) { JVM_WARNINGS.add(line); }

    /** The JVM's warnings kept, oldest first. */
    static synchronized List<String> takeJvmWarnings() {
        List<String> warnings = List.copyOf(JVM_WARNINGS);
        JVM_WARNINGS.clear();
        return warnings;
    }

    /** The stand-ins' lines kept since holdNotices, oldest first. */
    static List<String> takeHeldNotices() {
        try {
            return List.of(StandinControl.takeHeldNotices());
        } catch (LinkageError | RuntimeException e) {
            return List.of();
        }
    }

    /**
     * The section of the configuration in use that differs from {@code section} only in case:
     * its spelling there, its line and its column; null when there is none.
     */
    String[] sectionInOtherCase(String section) throws ProbeError {
        return ask(() -> StandinControl.sectionInOtherCase(section));
    }

    /** Whether configure loaded the embedded sample, whose names the demo asks about. */
    boolean usesTheSample() { return EMBEDDED_SAMPLE.equals(configuration); }

    void openTraceGate() throws ProbeError {
        control(() -> StandinControl.setLogFilter(Rules.TRACE_GATE_LEVEL));
    }

    /** Starts keeping the records written from now on. */
    void startRecording() throws ProbeError { control(() -> StandinControl.captureRecords(true)); }

    /** The records written since startRecording, one line each. */
    List<String> stopRecording() throws ProbeError {
        String[] lines = ask(StandinControl::takeRecordLines);
        control(() -> StandinControl.captureRecords(false));
        return Arrays.asList(lines);
    }

    // The control library loads with its class; without it nothing can be configured.
    private static <T> T ask(Supplier<T> question) throws ProbeError {
        try {
            return question.get();
        } catch (LinkageError e) {
            throw ProbeError.failure(
                "cannot load the stand-in control library: " + e.getMessage(), e);
        }
    }

    private static void control(Runnable action) throws ProbeError {
        ask(() -> {
            action.run();
            return null;
        });
    }

    // The control's message starts with the path it read ("path:line: why",
    // "path: cannot be read"); the user knows that file as `shownAs`. A file too large for the
    // memory the process may have is said as KEL_STANDIN_CONFIG's is.
    private static void load(String path, String shownAs) throws ProbeError {
        try {
            control(() -> StandinControl.loadConfig(path));
        } catch (IllegalArgumentException e) {
            String message = e.getMessage();
            throw ProbeError.badInput(
                message.startsWith(path) ? shownAs + message.substring(path.length()) : message);
        } catch (OutOfMemoryError e) {
            throw ProbeError.badInput(shownAs + ": out of memory while loading");
        }
    }

    private static Path copyOfSample() throws ProbeError {
        try (InputStream sample = Platform.class.getResourceAsStream(SAMPLE)) {
            if (sample == null) {
                throw ProbeError.failure("the jar holds no " + SAMPLE, null);
            }
            Path copy = Files.createTempFile("webadmin-probe-", ".conf");
            Files.copy(sample, copy, StandardCopyOption.REPLACE_EXISTING);
            return copy;
        } catch (IOException e) {
            throw ProbeError.failure("cannot copy the embedded " + SAMPLE + ": " + e, e);
        }
    }
}
