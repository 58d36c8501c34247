package com.tevo.broker.probe;

import java.util.Iterator;
import java.util.List;
import java.util.Map;

/** Writes strings, booleans, numbers, null, lists and maps as one line of JSON. */
final class Json {
    private Json() {}

    static String write(Object value) {
        StringBuilder out = new StringBuilder();
        append(out, value);
        return out.toString();
    }

    private static void append(StringBuilder out, Object value) {
        if (value == null || value instanceof Boolean || value instanceof Number) {
            out.append(value);
        } else if (value instanceof String) {
            appendString(out, (String) value);
        } else if (value instanceof Map) {
            out.append('{');
            Iterator<? extends Map.Entry<?, ?>> entries = ((Map<?, ?>) value).entrySet().iterator();
            while (entries.hasNext()) {
                Map.Entry<?, ?> entry = entries.next();
                appendString(out, entry.getKey().toString());
                out.append(':');
                append(out, entry.getValue());
                out.append(entries.hasNext() ? "," : "");
            }
            out.append('}');
        } else {
            out.append('[');
            Iterator<?> items = ((List<?>) value).iterator();
            while (items.hasNext()) {
                append(out, items.next());
                out.append(items.hasNext() ? "," : "");
            }
            out.append(']');
        }
    }

    // The characters of the escaped set (cmake/Rules.cmake) are escaped in its spelling, NUL as
    // \\u0000 (JSON has no \\0), so that any Java string comes out as valid JSON on one line
    // that shows nothing invisible; a decoder gets the string back as it was.
    private static void appendString(StringBuilder out, String text) {
        out.append('"');
        for (int i = 0; i < text.length();) {
            int point = text.codePointAt(i);
            if (point == '"' || point == '\\') {
                out.append('\\').append((char) point);
            } else if (point == 0) {
                out.append(Text.unitEscapes(point));
            } else if (Text.escapeOf(point) != null) {
                out.append(Text.escapeOf(point));
            } else {
                out.appendCodePoint(point);
            }
            i += Character.charCount(point);
        }
        out.append('"');
    }
}
