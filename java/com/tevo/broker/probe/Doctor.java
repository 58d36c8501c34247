package com.tevo.broker.probe;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.function.Consumer;

/** Checks that the library loads and that each native method answers. */
final class Doctor {
    private static final String LIBRARY = "WebAdminAccess";
    private static final String[] PLATFORM_LIBRARIES = {"KelString", "KelSupport", "KelDeploy"};
    private static final Path MAPS = Path.of("/proc/self/maps");

    private final Answer answer = new Answer(Command.DOCTOR);
    private final List<Object> checks = new ArrayList<>();
    private final List<String> problems = new ArrayList<>();
    private final List<String[]> rows = new ArrayList<>();
    private boolean badInput;

    /** The problems found by the last run; none when everything is in place. */
    List<String> problems() { return problems; }

    /** 2 when the configuration was bad input, else 1; for a run with problems. */
    int exitCode() { return badInput ? ProbeError.BAD_INPUT : ProbeError.FAILED; }

    Answer run(Platform platform, Options options) {
        WebAdminBrokerProxy proxy = checkLibrary();
        report("jvm",
            System.getProperty("java.vm.name") + " " + System.getProperty("java.runtime.version")
                + " (" + System.getProperty("java.home") + ")");
        report("os",
            System.getProperty("os.name") + " " + System.getProperty("os.version") + " "
                + System.getProperty("os.arch"));
        if (proxy != null) {
            checkPlatformLibraries();
        }
        boolean configured = checkConfiguration(platform, options);
        if (proxy != null && configured) {
            checkExports(platform, options, proxy);
        }
        if (configured) {
            // After the calls: records that they lost are a problem too.
            checkRecords();
        }
        answer.field("checks", checks).field("problems", problems);
        Answer.table(rows).forEach(answer::line);
        int found = problems.size();
        answer.line(found == 0 ? "all checks passed"
                               : found + (found == 1 ? " problem found" : " problems found"));
        return answer;
    }

    /**
     * The library's file as System.loadLibrary finds it, if it is there: in the first directory
     * of java.library.path that holds it.
     */
    static Optional<Path> libraryFile() {
        String file = System.mapLibraryName(LIBRARY);
        for (String directory :
            System.getProperty("java.library.path", "").split(File.pathSeparator)) {
            Path candidate = Path.of(directory.isEmpty() ? "." : directory, file);
            if (Files.isRegularFile(candidate)) {
                return Optional.of(candidate);
            }
        }
        return Optional.empty();
    }

    private WebAdminBrokerProxy checkLibrary() {
        String path = System.getProperty("java.library.path", "");
        String file = System.mapLibraryName(LIBRARY);
        Optional<Path> found = libraryFile();
        if (found.isEmpty()) {
            problem("library", file + " is not on java.library.path (" + path + ")");
            return null;
        }
        try {
            WebAdminBrokerProxy proxy = Queries.loadLibrary();
            report("library", shown(found.get()));
            report("version", LibraryVersion.of(found.get()));
            report("signature", Signature.of(found.get()));
            return proxy;
        } catch (ProbeError e) {
            problem("library", shown(found.get()) + " does not load: " + e.getCause().getMessage());
            return null;
        }
    }

    // The platform libraries come with the library, through the system loader;
    // the process's memory map tells which files it chose.
    private void checkPlatformLibraries() {
        List<String> mapped;
        try {
            mapped = Files.readAllLines(MAPS);
        } catch (IOException e) {
            report("platform", "libraries loaded; their files are not visible on this system");
            return;
        }
        for (String name : PLATFORM_LIBRARIES) {
            String file = System.mapLibraryName(name);
            Optional<String> path = mapped.stream()
                                        .map(Doctor::mappedPath)
                                        .filter(p -> p.endsWith("/" + file))
                                        .findFirst();
            if (path.isPresent()) {
                report("platform", shown(Path.of(path.get())));
            } else {
                problem("platform", file + " is not loaded");
            }
        }
    }

    // A line of the map is address, permissions, offset, device, inode and the path, which
    // may hold spaces: the path is the sixth field to the end of the line.
    private static String mappedPath(String line) {
        String[] fields = line.trim().split("\\s+", 6);
        return fields.length == 6 ? fields[5] : "";
    }

    private boolean checkConfiguration(Platform platform, Options options) {
        try {
            platform.configure(options.configFile);
            String unread = Platform.environment("KEL_STANDIN_CONFIG");
            report("configuration",
                platform.configuration()
                    + (options.configFile != null && unread != null
                            ? " (--config; KEL_STANDIN_CONFIG=" + Text.shown(unread, 256)
                                + " is not read)"
                            : ""));
            // What the variable gave, before --trace opens the gate: the gate itself is the
            // one line of its own, after the calls.
            String filter = Platform.logFilter();
            int invalid = filter.indexOf(NOT_A_LEVEL);
            if (invalid < 0) {
                report("log filter", filter);
            } else {
                problem("log filter",
                    filter.substring(0, invalid + NOT_A_LEVEL.length())
                        + "); set KEL_LOG_FILTER to a level, such as 3 to open the trace gate,"
                        + " or unset it");
            }
            if (options.trace) {
                platform.openTraceGate();
            }
            return true;
        } catch (ProbeError e) {
            badInput |= e.exitCode == ProbeError.BAD_INPUT;
            problem("configuration", e.getMessage());
            return false;
        }
    }

    private void checkRecords() {
        try {
            String sink = Platform.sink();
            reportOrFix("records", sink, sink.contains(", lost: "),
                "set KEL_LOG_FILE to a file this user may create and append to, or unset it");
        } catch (ProbeError e) {
            problem("records", e.getMessage());
        }
    }

    // Each native method is called once with harmless arguments: a missing
    // export shows as an UnsatisfiedLinkError at its first call.
    private void checkExports(Platform platform, Options options, WebAdminBrokerProxy proxy) {
        Map<String, Consumer<WebAdminBrokerProxy>> calls = new LinkedHashMap<>();
        calls.put("getWebUserRole", p -> p.getWebUserRole("", ""));
        calls.put(
            "_isBrokerEGReadAuthorized", p -> p._isBrokerEGReadAuthorized("", "", null, null));
        calls.put("_isDataCaptureReadAuthorized", p -> p._isDataCaptureReadAuthorized(""));
        calls.put("_processWebByPassRequest", p -> p._processWebByPassRequest(0, "", "", null));
        List<String> records;
        try {
            platform.startRecording();
            calls.forEach((name, call) -> checkExport(name, call, proxy));
            records = platform.stopRecording();
        } catch (ProbeError e) {
            problem("trace gate", e.getMessage());
            return;
        }
        String filter = options.trace ? "--trace" : filterSetting();
        report("trace gate",
            records.isEmpty()
                ? "closed (" + filter + "): the calls wrote no trace records"
                : "open (" + filter + "): the calls wrote " + records.size() + " records");
        if (options.trace) {
            answer.trace(records);
        }
    }

    private void checkExport(
        String name, Consumer<WebAdminBrokerProxy> call, WebAdminBrokerProxy proxy) {
        try {
            call.accept(proxy);
            report("export", name + " resolves");
        } catch (UnsatisfiedLinkError e) {
            problem("export", name + " does not resolve: " + e.getMessage());
        } catch (RuntimeException | Error e) {
            problem("export", name + " resolves but raised " + e);
        }
    }

    // The platform's words for a log filter that is not a level; what follows them there is
    // the gate's state at load, which the trace gate line tells as it is after the calls.
    private static final String NOT_A_LEVEL = " is not a 32-bit integer";

    private static String filterSetting() {
        String value = Platform.environment("KEL_LOG_FILTER");
        return value == null ? "KEL_LOG_FILTER unset" : "KEL_LOG_FILTER=" + Text.shown(value, 64);
    }

    // A problem, with what fixes it, or a plain report.
    private void reportOrFix(String check, String detail, boolean failed, String fix) {
        if (failed) {
            problem(check, detail + "; " + fix);
        } else {
            report(check, detail);
        }
    }

    private void report(String check, String detail) {
        record(check, true, detail);
        rows.add(new String[] {check, detail});
    }

    private void problem(String check, String detail) {
        record(check, false, detail);
        rows.add(new String[] {check, "FAILED: " + detail});
        problems.add(check + ": " + detail);
    }

    private void record(String check, boolean ok, String detail) {
        Map<String, Object> entry = new LinkedHashMap<>();
        entry.put("check", check);
        entry.put("ok", ok);
        entry.put("detail", detail);
        checks.add(entry);
    }

    // The file itself, wherever the tool runs from: links and ".." resolved.
    private static String shown(Path path) {
        try {
            return path.toRealPath().toString();
        } catch (IOException e) {
            return path.toAbsolutePath().normalize().toString();
        }
    }
}
