package com.tevo.broker.probe;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Optional;

/**
 * The version of a library file as its platform shows it, read from the file itself: the
 * fixed file version of a DLL's version resource; the name under which a shared object is
 * installed (libX.so.1.2.3, which its links point to) with the soname in its dynamic section.
 */
final class LibraryVersion {
    private static final byte[] ELF_MAGIC = {0x7f, 'E', 'L', 'F'};
    private static final byte[] VERSION_KEY =
        "VS_VERSION_INFO\0".getBytes(StandardCharsets.UTF_16LE);
    private static final int FIXED_INFO_SIGNATURE = 0xFEEF04BD;
    private static final int SHT_DYNAMIC = 6;
    private static final long DT_SONAME = 14;

    private LibraryVersion() {}

    /** The version of the library file at path, or why it cannot be told. */
    static String of(Path path) {
        try {
            Path file = path.toRealPath();
            ByteBuffer bytes =
                ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
            Optional<String> version = startsWith(bytes, 0, ELF_MAGIC)
                ? sharedObjectVersion(file, bytes)
                : resourceVersion(bytes);
            return version.orElse("unknown: " + file.getFileName() + " carries no version");
        } catch (IOException | RuntimeException e) {
            return "unknown: " + path + " cannot be read (" + e + ")";
        }
    }

    // Little-endian 64-bit ELF only, as the library is built.
    private static Optional<String> sharedObjectVersion(Path file, ByteBuffer elf) {
        String name = file.getFileName().toString();
        int dot = name.indexOf(".so.");
        if (elf.get(4) != 2 || elf.get(5) != 1 || dot < 0) {
            return Optional.empty();
        }
        String version = name.substring(dot + ".so.".length());
        return Optional.of(soname(elf)
                               .map(soname -> version + " (soname " + soname + ")")
                               .orElse(version + " (no soname)"));
    }

    private static Optional<String> soname(ByteBuffer elf) {
        long sections = elf.getLong(0x28);
        int entrySize = Short.toUnsignedInt(elf.getShort(0x3a));
        int count = Short.toUnsignedInt(elf.getShort(0x3c));
        for (int i = 0; i < count; i++) {
            int section = Math.toIntExact(sections + (long) i * entrySize);
            if (elf.getInt(section + 4) == SHT_DYNAMIC) {
                int strings = sectionOffset(elf, sections, entrySize, elf.getInt(section + 0x28));
                return dynamicString(elf, sectionOffset(elf, section), strings, DT_SONAME);
            }
        }
        return Optional.empty();
    }

    private static int sectionOffset(ByteBuffer elf, long sections, int entrySize, int index) {
        return sectionOffset(elf, Math.toIntExact(sections + (long) index * entrySize));
    }

    private static int sectionOffset(ByteBuffer elf, int section) {
        return Math.toIntExact(elf.getLong(section + 0x18));
    }

    // The dynamic section is a list of (tag, value) pairs that ends with tag 0.
    private static Optional<String> dynamicString(
        ByteBuffer elf, int dynamic, int strings, long tag) {
        for (int entry = dynamic; elf.getLong(entry) != 0; entry += 16) {
            if (elf.getLong(entry) == tag) {
                int start = Math.toIntExact(strings + elf.getLong(entry + 8));
                int end = start;
                while (elf.get(end) != 0) {
                    end++;
                }
                byte[] text = new byte[end - start];
                elf.get(start, text);
                return Optional.of(new String(text, StandardCharsets.US_ASCII));
            }
        }
        return Optional.empty();
    }

    // The version resource starts with its length, value length and type (three 16-bit
    // words), its key "VS_VERSION_INFO" and then, 32-bit aligned, the fixed file info.
    private static Optional<String> resourceVersion(ByteBuffer image) {
        for (int key = 6; key + VERSION_KEY.length + 16 <= image.limit(); key += 2) {
            int info = (key + VERSION_KEY.length + 3) & ~3;
            if (startsWith(image, key, VERSION_KEY) && image.getInt(info) == FIXED_INFO_SIGNATURE) {
                int high = image.getInt(info + 8);
                int low = image.getInt(info + 12);
                String version = (high >>> 16) + "." + (high & 0xffff) + "." + (low >>> 16);
                return Optional.of((low & 0xffff) == 0 ? version : version + "." + (low & 0xffff));
            }
        }
        return Optional.empty();
    }

    private static boolean startsWith(ByteBuffer bytes, int offset, byte[] prefix) {
        if (offset + prefix.length > bytes.limit()) {
            return false;
        }
        for (int i = 0; i < prefix.length; i++) {
            if (bytes.get(offset + i) != prefix[i]) {
                return false;
            }
        }
        return true;
    }
}
