package com.tevo.broker.probe;

/**
 * Outside text as the tool shows it to people: every character that could end, split or
 * disguise a line (control characters, line and paragraph separators, direction overrides, lone
 * surrogates) is shown escaped, so that what a user, a file or the library supplied can never
 * pass for another line or move the terminal.
 */
final class Text {
    /** Outside text quoted in a message is cut to this many characters. */
    static final int QUOTED_LIMIT = 64;
    /** A whole error message is cut to this many characters. */
    static final int MESSAGE_LIMIT = 1024;

    private Text() {}

    /** The text with every such character escaped. */
    static String escaped(String text) {
        StringBuilder out = new StringBuilder(text.length());
        appendEscaped(out, text, Integer.MAX_VALUE);
        return out.toString();
    }

    /** The text escaped and cut after {@code most} characters, "..." marking the cut. */
    static String shown(String text, int most) {
        StringBuilder out = new StringBuilder(Math.min(text.length(), most) + 3);
        if (!appendEscaped(out, text, most)) {
            out.append("...");
        }
        return out.toString();
    }

    /** Outside text inside a message: escaped, cut, in single quotes. */
    static String quoted(String text) { return "'" + shown(text, QUOTED_LIMIT) + "'"; }

    /**
     * True when the whole text was appended within {@code most} characters, counted as shown:
     * an escape by its length, a character (a surrogate pair too) as one.
     */
    private static boolean appendEscaped(StringBuilder out, String text, int most) {
        int shown = 0;
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            boolean pair = Character.isHighSurrogate(c) && i + 1 < text.length()
                && Character.isLowSurrogate(text.charAt(i + 1));
            String escape = pair ? null : escapeOf(c);
            int width = escape == null ? 1 : escape.length();
            if (shown + width > most) {
                return false;
            }
            shown += width;
            if (pair) {
                out.append(c).append(text.charAt(++i));
            } else {
                out.append(escape == null ? String.valueOf(c) : escape);
            }
        }
        return true;
    }

    /** How a character is shown escaped, or null when it is shown as it is. */
    private static String escapeOf(char c) {
        if (c == '\n') {
            return "\\n";
        } else if (c == '\r') {
            return "\\r";
        } else if (c == '\t') {
            return "\\t";
        } else if (escapedWhenShown(c)) {
            return c < 0x100 ? String.format("\\x%02X", (int) c)
                             : String.format("\\u%04X", (int) c);
        }
        return null;
    }

    private static boolean escapedWhenShown(char c) {
        for (int[] range : Rules.ESCAPED_UNITS) {
            if (c >= range[0] && c <= range[1]) {
                return true;
            }
        }
        return false;
    }
}
