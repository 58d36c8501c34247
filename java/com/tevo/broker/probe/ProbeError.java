package com.tevo.broker.probe;

import java.util.List;

/** Why a run stops: bad input (exit 2) or a failure of the library or its loading (exit 1). */
final class ProbeError extends Exception {
    private static final long serialVersionUID = 1L;

    static final int FAILED = 1;
    static final int BAD_INPUT = 2;

    final int exitCode;
    /** The records of the failed call, shown with --trace or --verbose; else empty. */
    final List<String> trace;
    /** The platform has said it on standard error already, in the same words. */
    final boolean reported;

    private ProbeError(
        int exitCode, String message, Throwable cause, List<String> trace, boolean reported) {
        super(message, cause);
        this.exitCode = exitCode;
        this.trace = trace;
        this.reported = reported;
    }

    private ProbeError(int exitCode, String message, Throwable cause, List<String> trace) {
        this(exitCode, message, cause, trace, false);
    }

    static ProbeError badInput(String message) {
        return new ProbeError(BAD_INPUT, message, null, List.of());
    }

    /** Bad input that the platform reported itself when it loaded. */
    static ProbeError badInputReported(String message) {
        return new ProbeError(BAD_INPUT, message, null, List.of(), true);
    }

    static ProbeError failure(String message, Throwable cause) {
        return new ProbeError(FAILED, message, cause, List.of());
    }

    static ProbeError failure(String message, Throwable cause, List<String> trace) {
        return new ProbeError(FAILED, message, cause, trace);
    }
}
