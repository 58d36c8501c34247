package com.tevo.broker.probe;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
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
            return in == null ? "(unknown)" : new String(in.readAllBytes(), StandardCharsets.UTF_8).strip();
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
            code = run(args, out, err);
        } catch (Throwable e) {
            // Even the one error line could not be made (out of memory): a fixed one, and a
            // failure.
            err.println("webadmin-probe: failed");
            code = ProbeError.FAILED;
        }
        System.exit(code);
    }

    /** Runs one command line and returns its exit code. */
    public static int run(String[] args, PrintStream out, PrintStream err) {
        Options options = null;
        boolean json = List.of(args).contains("--json");
        if (json) {
            // Every line on standard error a JSON object: the stand-ins' own too.
            Platform.holdNotices();
        }
        try {
            options = Options.parse(args);
            json = options.json;
            int code = new WebAdminProbe(out, err).run(options);
            if (out.checkError()) {
                throw ProbeError.failure("cannot write the answer to standard output", null);
            }
            if (json) {
                for (String notice : Platform.takeNotices()) {
                    err.println(Json.write(Map.of("notice", Text.shown(notice, Text.MESSAGE_LIMIT))));
                }
            }
            return code;
        } catch (ProbeError e) {
            if (!e.trace.isEmpty()) {
                Answer.printTrace(out, e.trace);
            }
            printError(err, json, e.exitCode, e.getMessage());
            if (options != null && options.verbose && e.getCause() != null) {
                e.getCause().printStackTrace(err);
            }
            return e.exitCode;
        } catch (RuntimeException | Error e) {
            // Out of memory, say: still one line and a failure, never an answer.
            printError(err, json, ProbeError.FAILED, "failed: " + e);
            return ProbeError.FAILED;
        }
    }

    // One line whatever the message holds: escaped, cut, or one JSON object.
    private static void printError(PrintStream err, boolean json, int exitCode, String message) {
        String line = Text.shown(message, Text.MESSAGE_LIMIT);
        if (json) {
            Map<String, Object> error = new LinkedHashMap<>();
            error.put("error", line);
            error.put("exitCode", exitCode);
            // The stand-ins' lines go into the one line of the error.
            List<Object> notices = new ArrayList<>();
            for (String notice : Platform.takeNotices()) {
                notices.add(Text.shown(notice, Text.MESSAGE_LIMIT));
            }
            if (!notices.isEmpty()) {
                error.put("notices", notices);
            }
            err.println(Json.write(error));
        } else {
            err.println("webadmin-probe: " + line);
        }
    }

    private int run(Options options) throws ProbeError {
        if (options.help != null) {
            out.print(options.help);
            return ANSWERED;
        }
        if (options.version) {
            out.print(version());
            return ANSWERED;
        }
        if (options.completion) {
            out.print(Options.completionScript());
            return ANSWERED;
        }
        if (options.command == null) {
            throw ProbeError.badInput("no command given (see 'webadmin-probe --help')");
        }
        if (options.command == Command.DOCTOR) {
            return doctor(options);
        }
        platform.configure(options.configFile);
        if (options.command == Command.DEMO) {
            return demo(options);
        }
        ask(options);
        return ANSWERED;
    }

    // The tool's version, and the library's as its file on java.library.path tells it.
    private static String version() {
        return "webadmin-probe " + VERSION + "\nlibrary " + Doctor.libraryFile()
                                                        .map(LibraryVersion::of)
                                                        .orElse("not found on java.library.path")
            + "\n";
    }

    private void ask(Options options) throws ProbeError {
        if (options.trace) {
            platform.openTraceGate();
        }
        new Queries(platform, options)
            .ask(options.command, options.arguments)
            .print(out, options.json);
    }

    private int doctor(Options options) {
        Doctor doctor = new Doctor();
        doctor.run(platform, options).print(out, options.json);
        if (doctor.problems().isEmpty()) {
            return ANSWERED;
        }
        printError(err, options.json, doctor.exitCode(),
            "doctor: " + String.join("; ", doctor.problems()));
        return doctor.exitCode();
    }

    // Each line of the session runs as it would from the shell, with the
    // demo's own options added; the platform stays configured as loaded.
    private int demo(Options demoOptions) throws ProbeError {
        if (!platform.usesTheSample()) {
            String note = "the demo asks about the names of the embedded sample configuration"
                + " (users alice, carol and erin, broker BRK1, request types 1 and 2), which "
                + Text.shown(platform.configuration(), Text.MESSAGE_LIMIT) + " may not hold: ask"
                + " about your own with role, eg-read, datacapture-read and bypass";
            out.println(demoOptions.json ? Json.write(Map.of("note", note)) : "note: " + note + "\n");
        }
        for (String line : DEMO) {
            Options options = Options.parse(line.split(" "));
            options.configFile = demoOptions.configFile;
            options.trace |= demoOptions.trace;
            options.json = demoOptions.json;
            options.verbose = demoOptions.verbose;
            if (!options.json) {
                out.println("$ webadmin-probe " + line);
            }
            if (options.command == Command.DOCTOR) {
                int code = doctor(options);
                if (code != ANSWERED) {
                    return code;
                }
            } else {
                ask(options);
            }
            if (!options.json) {
                out.println();
            }
        }
        return ANSWERED;
    }
}
