package com.tevo.broker.probe;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The words of the command line as the process was given them. The JVM decodes its arguments
 * by the locale and turns bytes that are not UTF-8 into U+FFFD, which would answer for another
 * name: on Linux the words are read again from the bytes the kernel holds, and a word that is
 * not valid UTF-8 is named, never passed on.
 */
final class Arguments {
    /** More words than any command line of the tool can hold is refused before it is parsed. */
    static final int MOST_WORDS = 64;
    static final int MOST_BYTES = 1 << 20;

    private static final Path COMMAND_LINE = Path.of("/proc/self/cmdline");

    /** The words as decoded; a word that is not UTF-8 as the JVM decoded it. */
    final List<String> words;
    /** Why a word cannot be passed on, with its position; null when every word can. */
    final String invalid;
    /** The 1-based position of that word; 0 when none. */
    final int invalidAt;
    /** The bytes of all the words, as far as they were counted. */
    final long bytes;

    private Arguments(List<String> words, String invalid, int invalidAt, long bytes) {
        this.words = words;
        this.invalid = invalid;
        this.invalidAt = invalidAt;
        this.bytes = bytes;
    }

    /** Words given as Java strings, which are taken as they are. */
    static Arguments of(String... words) {
        long bytes = 0;
        for (String word : words) {
            bytes += word.getBytes(StandardCharsets.UTF_8).length;
        }
        return new Arguments(List.of(words), null, 0, bytes);
    }

    /** The process's own arguments: the last {@code decoded.length} words of its command line. */
    static Arguments ofProcess(String[] decoded) {
        if (decoded.length > MOST_WORDS) {
            // Not read, not decoded again: the line is refused for its length alone.
            return new Arguments(List.of(decoded), null, 0, 0);
        }
        List<byte[]> raw = rawWords(decoded.length);
        if (raw == null) {
            return of(decoded);
        }
        CharsetDecoder strict = StandardCharsets.UTF_8.newDecoder()
                                    .onMalformedInput(CodingErrorAction.REPORT)
                                    .onUnmappableCharacter(CodingErrorAction.REPORT);
        List<String> words = new ArrayList<>(Arrays.asList(decoded));
        long bytes = 0;
        String invalid = null;
        int invalidAt = 0;
        for (int i = 0; i < raw.size(); ++i) {
            byte[] word = raw.get(i);
            bytes += word.length;
            try {
                words.set(i, strict.decode(ByteBuffer.wrap(word)).toString());
            } catch (CharacterCodingException e) {
                if (invalid == null) {
                    invalidAt = i + 1;
                    invalid = "argument " + invalidAt + " is not valid UTF-8 (" + firstBadByte(word)
                        + ")";
                }
            }
        }
        return new Arguments(List.copyOf(words), invalid, invalidAt, bytes);
    }

    // The last `count` NUL-ended words of the kernel's copy of the command line; null when it
    // cannot be read or does not hold them.
    private static List<byte[]> rawWords(int count) {
        byte[] line;
        try {
            line = Files.readAllBytes(COMMAND_LINE);
        } catch (IOException | SecurityException e) {
            return null;
        }
        List<byte[]> words = new ArrayList<>();
        int start = 0;
        for (int i = 0; i < line.length; ++i) {
            if (line[i] == 0) {
                words.add(Arrays.copyOfRange(line, start, i));
                start = i + 1;
            }
        }
        if (words.size() < count) {
            return null;
        }
        return words.subList(words.size() - count, words.size());
    }

    // "byte 0xE9 at position 4": the first byte that does not begin or continue a well-formed
    // sequence.
    private static String firstBadByte(byte[] word) {
        CharsetDecoder strict = StandardCharsets.UTF_8.newDecoder()
                                    .onMalformedInput(CodingErrorAction.REPORT)
                                    .onUnmappableCharacter(CodingErrorAction.REPORT);
        ByteBuffer in = ByteBuffer.wrap(word);
        java.nio.CharBuffer out = java.nio.CharBuffer.allocate(word.length + 1);
        strict.decode(in, out, true);
        int at = in.position();
        return String.format(
            "byte 0x%02X at position %d", word[Math.min(at, word.length - 1)] & 0xFF, at + 1);
    }

    boolean tooMany() { return words.size() > MOST_WORDS || bytes > MOST_BYTES; }
}
