package com.tevo.broker.probe;

import java.io.PrintStream;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** What one command found: its fields for JSON, its lines for people, and the trace of its call. */
final class Answer {
    private final Map<String, Object> fields = new LinkedHashMap<>();
    private final List<String> lines = new ArrayList<>();
    private List<String> trace;

    Answer(Command command) { fields.put("command", command.name); }

    /** Adds a field to the JSON form only. */
    Answer field(String name, Object value) {
        fields.put(name, value);
        return this;
    }

    /** Adds a line to the text form only. */
    Answer line(String text) {
        lines.add(text);
        return this;
    }

    /** The records of the call, shown under the answer. */
    void trace(List<String> records) { trace = records; }

    /** Prints the answer; a stream that fails (a reader that went away) ends it at once. */
    void print(PrintStream out, boolean json) throws ProbeError {
        if (json) {
            Map<String, Object> object = new LinkedHashMap<>(fields);
            if (trace != null) {
                object.put("trace", trace);
            }
            printLine(out, Json.write(object));
            return;
        }
        // Outside text may hold anything; each line shows as one line.
        for (String line : lines) {
            printLine(out, Text.escaped(line));
        }
        if (trace != null) {
            printTrace(out, trace);
        }
    }

    static void printTrace(PrintStream out, List<String> records) throws ProbeError {
        int count = records.size();
        printLine(out,
            "trace: "
                + (count == 0 ? "no records" : count + (count == 1 ? " record" : " records")));
        for (String record : records) {
            printLine(out, "  " + Text.escaped(record));
        }
    }

    // PrintStream keeps going after a failed write; the answer stops at the first one.
    private static void printLine(PrintStream out, String line) throws ProbeError {
        out.println(line);
        if (out.checkError()) {
            throw ProbeError.failure(WebAdminProbe.CANNOT_WRITE, null);
        }
    }

    /** Two columns, the first as wide as its widest cell. */
    static List<String> table(List<String[]> rows) {
        int width = 0;
        for (String[] row : rows) {
            width = Math.max(width, row[0].length());
        }
        List<String> table = new ArrayList<>();
        for (String[] row : rows) {
            table.add(String.format("%-" + width + "s  %s", row[0], row[1]).stripTrailing());
        }
        return table;
    }
}
