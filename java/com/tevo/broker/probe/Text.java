package com.tevo.broker.probe;

/**
 * Outside text as the tool shows it to people: every character that could end, split or
 * disguise a line, or that shows as nothing (the set of cmake/Rules.cmake: controls, line and
 * paragraph separators, format characters, noncharacters, lone surrogates), is shown escaped, so
 * that what a user, a file or the library supplied can never pass for another line, another
 * name, or move the terminal.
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
        for (int i = 0; i < text.length();) {
            int point = text.codePointAt(i);
            int units = Character.charCount(point);
            String escape = escapeOf(point);
            int width = escape == null ? 1 : escape.length();
            if (shown + width > most) {
                return false;
            }
            shown += width;
            if (escape == null) {
                out.append(text, i, i + units);
            } else {
                out.append(escape);
            }
            i += units;
        }
        return true;
    }

    /**
     * How a character is shown escaped, or null when it is shown as it is: spelled as
     * cmake/Rules.cmake says, as the records spell it.
     */
    static String escapeOf(int point) {
        switch (point) {
            case '\n': return "\\n";
            case '\r': return "\\r";
            case '\t': return "\\t";
            case 0: return "\\0";
            default: return escapedWhenShown(point) ? unitEscapes(point) : null;
        }
    }

    /** Each UTF-16 unit of the character as \\uXXXX, as JSON spells it too. */
    static String unitEscapes(int point) {
        StringBuilder escape = new StringBuilder(12);
        for (char unit : Character.toChars(point)) {
            escape.append(String.format("\\u%04X", (int) unit));
        }
        return escape.toString();
    }

    static boolean escapedWhenShown(int point) {
        for (int[] range : Rules.ESCAPED_POINTS) {
            if (point >= range[0] && point <= range[1]) {
                return true;
            }
        }
        return false;
    }
}
