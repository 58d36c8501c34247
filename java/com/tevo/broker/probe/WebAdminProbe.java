package com.tevo.broker.probe;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * Command-line tool: loads the WebAdminAccess library into this JVM, over the
 * stand-in platform, and asks it questions through the real peer class.
 */
public final class WebAdminProbe {
    static final int ANSWERED = 0;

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

    public static void main(String[] args) {
        // The records and the answers are UTF-8 whatever the locale.
        PrintStream out =
            new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
        PrintStream err =
            new PrintStream(new FileOutputStream(FileDescriptor.err), true, StandardCharsets.UTF_8);
        System.exit(run(args, out, err));
    }

    /** Runs one command line and returns its exit code. */
    public static int run(String[] args, PrintStream out, PrintStream err) {
        Options options = null;
        try {
            options = Options.parse(args);
            return new WebAdminProbe(out, err).run(options);
        } catch (ProbeError e) {
            if (!e.trace.isEmpty()) {
                Answer.printTrace(out, e.trace);
            }
            err.println("webadmin-probe: " + e.getMessage());
            if (options != null && options.verbose && e.getCause() != null) {
                e.getCause().printStackTrace(err);
            }
            return e.exitCode;
        }
    }

    private int run(Options options) throws ProbeError {
        if (options.help) {
            out.print(options.command == null ? Options.help() : options.command.help());
            return ANSWERED;
        }
        if (options.command == null) {
            throw ProbeError.badInput("no command given (see 'webadmin-probe --help')");
        }
        options.command.checkArgumentCount(options.arguments);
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
        err.println("webadmin-probe: doctor: " + String.join("; ", doctor.problems()));
        return ProbeError.FAILED;
    }

    // Each line of the session runs as it would from the shell, with the
    // demo's own options added; the platform stays configured as loaded.
    private int demo(Options demoOptions) throws ProbeError {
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
