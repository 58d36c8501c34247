package com.tevo.broker.probe;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * Command-line tool: loads the WebAdminAccess library into this JVM, over the
 * stand-in platform, and asks it questions through the real peer class.
 */
public final class WebAdminProbe {
    static final int ANSWERED = 0;
    /** The one line of a failure that nobody foresaw; --verbose adds its stack trace. */
    static final String UNEXPECTED =
        "failed unexpectedly (run again with --verbose for the stack trace)";
    /** The one line of an answer that standard output did not take. */
    static final String CANNOT_WRITE = "cannot write the answer to standard output";
    /** The project's version, which the build writes into the jar. */
    private static final String VERSION = projectVersion();

    /** The demo's session: every command, each case the sample configuration shows. */
    private static final List<String> DEMO = List.of("doctor", "role webusers alice",
        "role webusers carol", "role webusers erin", "role audit erin",
        "eg-read BRK1 default alice admin", "eg-read BRK1 payments alice admin",
        "datacapture-read orders.store", "datacapture-read payroll.store", "bypass 1 BRK1 default",
        "bypass 2 BRK1 default", "--trace role webusers carol");

    private final PrintStream out;
    private final PrintStream err;
    private final Platform platform = new Platform();

    private WebAdminProbe(PrintStream out, PrintStream err) {
        this.out = out;
        this.err = err;
    }

    private static String projectVersion() {
        try (var in = WebAdminProbe.class.getResourceAsStream("version.txt")) {
            return in == null ? "(unknown)"
                              : new String(in.readAllBytes(), StandardCharsets.UTF_8).strip();
        } catch (java.io.IOException e) {
            return "(unknown)";
        }
    }

    public static void main(String[] args) {
        // The records and the answers are UTF-8 whatever the locale.
        PrintStream out =
            new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
        PrintStream err =
            new PrintStream(new FileOutputStream(FileDescriptor.err), true, StandardCharsets.UTF_8);
        int code;
        try {
            code = run(Arguments.ofProcess(args), out, err);
        } catch (Throwable e) {
            // Even the one error line could not be made (out of memory): a fixed one, and a
            // failure.
            err.println("webadmin-probe: " + UNEXPECTED);
            code = ProbeError.FAILED;
        }
        System.exit(code);
    }

    /** Runs one command line and returns its exit code. */
    public static int run(String[] args, PrintStream out, PrintStream err) {
        return run(Arguments.of(args), out, err);
    }

    private static int run(Arguments args, PrintStream out, PrintStream err) {
        // The stand-ins' own lines are said by the tool, in its form, once it knows which.
        Platform.holdNotices();
        Options options = Options.parse(args);
        Report report = new Report(err, options);
        try {
            if (options.refusal != null) {
                throw options.refusal;
            }
            int code = new WebAdminProbe(out, err).run(options);
            if (out.checkError()) {
                throw ProbeError.failure(CANNOT_WRITE, null);
            }
            report.notices();
            return code;
        } catch (ProbeError e) {
            ProbeError failure = e;
            if (!e.trace.isEmpty() && !options.json) {
                try {
                    Answer.printTrace(out, e.trace);
                } catch (ProbeError unwritten) {
                    failure = unwritten;
                }
            }
            report.error(failure);
            return failure.exitCode;
        } catch (RuntimeException | Error e) {
            // Out of memory, say: still one line and a failure, never an answer.
            report.error(ProbeError.failure(UNEXPECTED, e));
            return ProbeError.FAILED;
        }
    }

    /** What the tool says on standard error: the stand-ins' notices and one error at most. */
    private static final class Report {
        private final PrintStream err;
        private final Options options;

        Report(PrintStream err, Options options) {
            this.err = err;
            this.options = options;
        }

        void notices() {
            for (String notice : takeHeldNotices()) {
                err.println(options.json ? Json.write(Map.of("notice", notice)) : notice);
            }
        }

        // The stand-ins' lines and the JVM's warnings, each under the name of who said it.
        private List<String> takeHeldNotices() {
            List<String> notices = new ArrayList<>();
            for (String notice : Platform.takeHeldNotices()) {
                notices.add((options.json ? "" : "stand-in platform: ")
                    + Text.shown(notice, Text.MESSAGE_LIMIT));
            }
            for (String warning : Platform.takeJvmWarnings()) {
                notices.add((options.json ? "" : "webadmin-probe: ")
                    + "the JVM warns: " + Text.shown(warning, Text.MESSAGE_LIMIT));
            }
            return notices;
        }

        // One line whatever the message holds: escaped, cut, or one JSON object. With
        // --verbose, what the JVM said of the failure and its stack trace come with it.
        void error(ProbeError e) {
            String line = Text.shown(e.getMessage(), Text.MESSAGE_LIMIT);
            List<String> described = options.verbose ? e.described : List.of();
            List<String> stack =
                options.verbose && e.getCause() != null ? stackTraceOf(e.getCause()) : List.of();
            if (!options.json) {
                notices();
                err.println("webadmin-probe: " + line);
                described.forEach(err::println);
                stack.forEach(err::println);
                return;
            }
            Map<String, Object> error = new LinkedHashMap<>();
            error.put("error", line);
            error.put("exitCode", e.exitCode);
            if (!e.trace.isEmpty()) {
                error.put("trace", e.trace);
            }
            if (!described.isEmpty()) {
                error.put("described", described);
            }
            if (!stack.isEmpty()) {
                error.put("stackTrace", stack);
            }
            // The stand-ins' lines go into the one line of the error.
            List<String> notices = takeHeldNotices();
            if (!notices.isEmpty()) {
                error.put("notices", notices);
            }
            err.println(Json.write(error));
        }

        private static List<String> stackTraceOf(Throwable e) {
            StringWriter text = new StringWriter();
            e.printStackTrace(new PrintWriter(text));
            return List.of(text.toString().split("\\R"));
        }
    }

    private int run(Options options) throws ProbeError {
        if (options.helpTopic != null) {
            String text = Options.helpOn(options.helpTopic);
            printText(options, text, "help", "topic", options.helpTopic, "text", text);
        } else if (options.version) {
            String library = Doctor.libraryFile()
                                 .map(LibraryVersion::of)
                                 .orElse("not found on java.library.path");
            printText(options, "webadmin-probe " + VERSION + "\nlibrary " + library + "\n",
                "version", "version", VERSION, "library", library);
        } else if (options.completion) {
            String script = Options.completionScript();
            printText(options, script, "generate-completion", "script", script);
        } else if (options.json && Platform.streamOfTheRecords() != null) {
            // Records are lines of their own, which would break the one object per line.
            throw ProbeError.badInput("KEL_LOG_FILE names the tool's "
                + Platform.streamOfTheRecords() + ", where with --json every line is a JSON"
                + " object: name another file, or leave it unset and use --trace for the records"
                + " inside the answer's object");
        } else if (options.command == Command.DOCTOR) {
            return doctor(options);
        } else {
            platform.configure(options.configFile);
            if (options.command == Command.DEMO) {
                demo(options);
            } else {
                ask(options);
            }
        }
        return ANSWERED;
    }

    // A text as it is, or with --json one object: the command, then the fields named.
    private void printText(Options options, String text, String command, String... fields) {
        if (!options.json) {
            out.print(text);
            return;
        }
        Map<String, Object> object = new LinkedHashMap<>();
        object.put("command", command);
        for (int i = 0; i + 1 < fields.length; i += 2) {
            object.put(fields[i], fields[i + 1]);
        }
        out.println(Json.write(object));
    }

    private void ask(Options options) throws ProbeError {
        if (options.trace) {
            platform.openTraceGate();
        }
        new Queries(platform, options)
            .ask(options.command, options.arguments)
            .print(out, options.json);
    }

    private int doctor(Options options) throws ProbeError {
        Doctor doctor = new Doctor();
        doctor.run(platform, options).print(out, options.json);
        if (doctor.problems().isEmpty()) {
            return ANSWERED;
        }
        throw ProbeError.withCode(
            doctor.exitCode(), "doctor: " + String.join("; ", doctor.problems()));
    }

    // Each line of the session runs as it would from the shell, with the
    // demo's own options added; the platform stays configured as loaded.
    private void demo(Options demoOptions) throws ProbeError {
        if (!platform.usesTheSample()) {
            String note = "the demo asks about the names of the embedded sample configuration"
                + " (users alice, carol and erin, broker BRK1, request types 1 and 2), which "
                + Text.shown(platform.configuration(), Text.MESSAGE_LIMIT) + " may not hold: ask"
                + " about your own with role, eg-read, datacapture-read and bypass";
            out.println(
                demoOptions.json ? Json.write(Map.of("note", note)) : "note: " + note + "\n");
        }
        for (String line : DEMO) {
            Options options = Options.parse(line.split(" "));
            if (options.refusal != null) {
                throw options.refusal;
            }
            options.configFile = demoOptions.configFile;
            options.trace |= demoOptions.trace;
            options.json = demoOptions.json;
            options.verbose = demoOptions.verbose;
            if (!options.json) {
                out.println("$ webadmin-probe " + line);
            }
            if (options.command == Command.DOCTOR) {
                doctor(options);
            } else {
                ask(options);
            }
            if (!options.json) {
                out.println();
            }
        }
    }
}
