package com.tevo.broker.probe;

import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;

/** The four questions, each asked of the library with one native call. */
final class Queries {
    private final Platform platform;
    private final Options options;
    private WebAdminBrokerProxy proxy;

    Queries(Platform platform, Options options) {
        this.platform = platform;
        this.options = options;
    }

    /**
     * The peer class loads the library when it is first used. What the JVM says as it loads
     * (a warning about the file) is the tool's to say: one line with the failure, else a notice.
     */
    static WebAdminBrokerProxy loadLibrary() throws ProbeError {
        Platform.Kept<WebAdminBrokerProxy> loaded =
            Platform.keepingStandardError(WebAdminBrokerProxy::new);
        if (loaded.failure() instanceof LinkageError) {
            throw ProbeError.failure("cannot load the WebAdminAccess library: "
                    + loaded.failure().getMessage() + " (see 'webadmin-probe doctor')",
                loaded.failure(), List.of(), loaded.said());
        }
        if (!loaded.said().isEmpty()) {
            Platform.jvmWarning(String.join(" ", loaded.said()));
        }
        return loaded.valueOrThrow();
    }

    Answer ask(Command command, List<String> args) throws ProbeError {
        switch (command) {
            case ROLE: return role(args.get(0), args.get(1));
            case EG_READ:
                return brokerEGRead(args.get(0), args.get(1), optional(args, 2), optional(args, 3));
            case DATACAPTURE_READ: return dataCaptureRead(args.get(0));
            case BYPASS:
                return bypass(
                    requestType(args.get(0)), args.get(1), args.get(2), optional(args, 3));
            default: throw new IllegalArgumentException(command.name + " asks no question");
        }
    }

    private Answer role(String data, String user) throws ProbeError {
        Answer answer = new Answer(Command.ROLE).field("data", data).field("user", user);
        String role = call(answer, "getWebUserRole", p -> p.getWebUserRole(data, user));
        // A section asked in another case than the file's finds nothing: the slip is named.
        String[] meant = role.isEmpty() ? platform.sectionInOtherCase(data) : null;
        if (meant != null) {
            throw ProbeError.badInput("role: no section " + Text.quoted(data) + " in "
                + Text.shown(platform.configuration(), Text.MESSAGE_LIMIT) + "; did you mean "
                + Text.quoted(meant[0]) + " (line " + meant[1] + ", column " + meant[2] + ")?");
        }
        return answer.field("role", role)
            .line("role: " + (role.isEmpty() ? "none (empty string)" : role));
    }

    private Answer brokerEGRead(String broker, String executionGroup, String user, String role)
        throws ProbeError {
        Answer answer = new Answer(Command.EG_READ)
                            .field("broker", broker)
                            .field("executionGroup", executionGroup)
                            .field("user", user)
                            .field("role", role);
        boolean authorised = call(answer, "_isBrokerEGReadAuthorized",
            p -> p._isBrokerEGReadAuthorized(broker, executionGroup, user, role));
        return authorised(answer, authorised);
    }

    private Answer dataCaptureRead(String resource) throws ProbeError {
        Answer answer = new Answer(Command.DATACAPTURE_READ).field("resource", resource);
        boolean authorised = call(
            answer, "_isDataCaptureReadAuthorized", p -> p._isDataCaptureReadAuthorized(resource));
        return authorised(answer, authorised);
    }

    private Answer bypass(int type, String first, String second, String third) throws ProbeError {
        Answer answer = new Answer(Command.BYPASS)
                            .field("type", type)
                            .field("first", first)
                            .field("second", second)
                            .field("third", third);
        String[] flat = call(answer, "_processWebByPassRequest",
            p -> p._processWebByPassRequest(type, first, second, third));
        List<Object> pairs = new ArrayList<>();
        List<String[]> rows = new ArrayList<>();
        rows.add(new String[] {"KEY", "VALUE"});
        for (int i = 0; i + 1 < flat.length; i += 2) {
            pairs.add(List.of(flat[i], flat[i + 1]));
            rows.add(new String[] {Text.escaped(flat[i]), Text.escaped(flat[i + 1])});
        }
        answer.field("pairs", pairs);
        if (pairs.isEmpty()) {
            return answer.line("no key/value pairs");
        }
        Answer.table(rows).forEach(answer::line);
        return answer;
    }

    private static Answer authorised(Answer answer, boolean authorised) {
        return answer.field("authorised", authorised)
            .line("read authorised: " + (authorised ? "yes" : "no"));
    }

    // Calls the library once. Its records go under the answer when traced,
    // under the error of a failed call when traced or verbose.
    private <T> T call(Answer answer, String method, Function<WebAdminBrokerProxy, T> question)
        throws ProbeError {
        if (proxy == null) {
            proxy = loadLibrary();
        }
        platform.startRecording();
        // The JVM writes the head of an exception that the library describes straight to
        // standard error, the rest through System.err: both are kept, and shown with --verbose,
        // so that a failure stays one line.
        Platform.Kept<T> called = Platform.keepingStandardError(() -> question.apply(proxy));
        List<String> records = platform.stopRecording();
        if (options.trace) {
            answer.trace(records);
        }
        List<String> shown = options.trace || options.verbose ? records : List.of();
        if (called.failure() != null) {
            throw ProbeError.failure(
                method + " raised " + called.failure(), called.failure(), shown, called.said());
        }
        if (called.value() == null) {
            // The library describes and clears what stopped it, and answers null.
            throw ProbeError.failure(method + " gave no answer: the JVM could not make the"
                    + " answer's array (out of memory?)",
                null, shown, called.said());
        }
        return called.value();
    }

    private static String optional(List<String> args, int index) {
        return index < args.size() ? args.get(index) : null;
    }

    private static int requestType(String text) throws ProbeError {
        Integer type = Platform.int32(text);
        if (type == null) {
            throw ProbeError.badInput(
                "bypass: request type " + Text.quoted(text) + " is not a 32-bit integer");
        }
        return type;
    }
}
