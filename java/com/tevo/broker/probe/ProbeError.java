package com.tevo.broker.probe;

import java.util.List;

/** Why a run stops: bad input (exit 2) or a failure of the library or its loading (exit 1). */
final class ProbeError extends Exception {
    private static final long serialVersionUID = 1L;

    static final int FAILED = 1;
    static final int BAD_INPUT = 2;

    final int exitCode;
    /** The records of the failed call, shown with --trace or --verbose; else empty. */
    final transient List<String> trace;
    /** What the JVM wrote of the failure on standard error, shown with --verbose. */
    final transient List<String> described;

    private ProbeError(
        int exitCode, String message, Throwable cause, List<String> trace, List<String> described) {
        super(message, cause);
        this.exitCode = exitCode;
        this.trace = trace;
        this.described = described;
    }

    static ProbeError badInput(String message) { return withCode(BAD_INPUT, message); }

    static ProbeError withCode(int exitCode, String message) {
        return new ProbeError(exitCode, message, null, List.of(), List.of());
    }

    static ProbeError failure(String message, Throwable cause) {
        return new ProbeError(FAILED, message, cause, List.of(), List.of());
    }

    static ProbeError failure(
        String message, Throwable cause, List<String> trace, List<String> described) {
        return new ProbeError(FAILED, message, cause, trace, described);
    }
}
