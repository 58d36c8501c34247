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

    private ProbeError(int exitCode, String message, Throwable cause, List<String> trace) {
        super(message, cause);
        this.exitCode = exitCode;
        this.trace = trace;
    }

    static ProbeError badInput(String message) {
        return new ProbeError(BAD_INPUT, message, null, List.of());
    }

    static ProbeError failure(String message, Throwable cause) {
        return new ProbeError(FAILED, message, cause, List.of());
    }

    static ProbeError failure(String message, Throwable cause, List<String> trace) {
        return new ProbeError(FAILED, message, cause, trace);
    }
}
