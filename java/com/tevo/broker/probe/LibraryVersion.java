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
 * A test build says so after the version: a DLL in its resource's SpecialBuild string, a
 * shared object in a section of its own.
 */
final class LibraryVersion {
    private static final byte[] ELF_MAGIC = {0x7f, 'E', 'L', 'F'};
    private static final byte[] VERSION_KEY =
        "VS_VERSION_INFO\0".getBytes(StandardCharsets.UTF_16LE);
    private static final int FIXED_INFO_SIGNATURE = 0xFEEF04BD;
    private static final byte[] SPECIAL_BUILD_KEY =
        "SpecialBuild\0".getBytes(StandardCharsets.UTF_16LE);
    private static final int VS_FF_SPECIALBUILD = 0x20;
    private static final String MARK_SECTION = ".webadmin.build";
    private static final int SHT_DYNAMIC = 6;
    private static final long DT_SONAME = 14;

    private LibraryVersion() {}

    /** The version of the library file at path, or why it cannot be told. */
    static String of(Path path) {
        try {
            Path file = path.toRealPath();
            ByteBuffer bytes =
                ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
            Optional<String> version =
                isSharedObject(bytes) ? sharedObjectVersion(file, bytes) : resourceVersion(bytes);
            return version.orElse("unknown: " + file.getFileName() + " carries no version");
        } catch (IOException | RuntimeException e) {
            return "unknown: " + path + " cannot be read (" + e + ")";
        }
    }

    /** Whether the file's bytes are an ELF object's, not a DLL's. */
    static boolean isSharedObject(ByteBuffer bytes) { return startsWith(bytes, 0, ELF_MAGIC); }

    // Little-endian 64-bit ELF only, as the library is built.
    private static Optional<String> sharedObjectVersion(Path file, ByteBuffer elf) {
        String name = file.getFileName().toString();
        int dot = name.indexOf(".so.");
        if (elf.get(4) != 2 || elf.get(5) != 1 || dot < 0) {
            return Optional.empty();
        }
        String version = name.substring(dot + ".so.".length());
        String shown = soname(elf)
                           .map(soname -> version + " (soname " + soname + ")")
                           .orElse(version + " (no soname)");
        return Optional.of(markSection(elf).map(mark -> shown + "; " + mark).orElse(shown));
    }

    // The section named by the section-name string table (e_shstrndx) as MARK_SECTION.
    private static Optional<String> markSection(ByteBuffer elf) {
        long sections = elf.getLong(0x28);
        int entrySize = Short.toUnsignedInt(elf.getShort(0x3a));
        int count = Short.toUnsignedInt(elf.getShort(0x3c));
        int names =
            sectionOffset(elf, sections, entrySize, Short.toUnsignedInt(elf.getShort(0x3e)));
        for (int i = 0; i < count; i++) {
            int section = Math.toIntExact(sections + (long) i * entrySize);
            if (MARK_SECTION.equals(asciiAt(elf, names + elf.getInt(section)))) {
                return Optional.of(asciiAt(elf, sectionOffset(elf, section)));
            }
        }
        return Optional.empty();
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
                return Optional.of(asciiAt(elf, Math.toIntExact(strings + elf.getLong(entry + 8))));
            }
        }
        return Optional.empty();
    }

    private static String asciiAt(ByteBuffer bytes, int start) {
        int end = start;
        while (end < bytes.limit() && bytes.get(end) != 0) {
            end++;
        }
        byte[] text = new byte[end - start];
        bytes.get(start, text);
        return new String(text, StandardCharsets.US_ASCII);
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
                if ((low & 0xffff) != 0) {
                    version += "." + (low & 0xffff);
                }
                boolean special = (image.getInt(info + 28) & VS_FF_SPECIALBUILD) != 0;
                return Optional.of(special ? version + "; " + specialBuild(image, info) : version);
            }
        }
        return Optional.empty();
    }

    // A String entry of the StringFileInfo: its key, then, 32-bit aligned, its UTF-16 value.
    private static String specialBuild(ByteBuffer image, int from) {
        for (int key = from; key + SPECIAL_BUILD_KEY.length <= image.limit(); key += 2) {
            if (startsWith(image, key, SPECIAL_BUILD_KEY)) {
                StringBuilder value = new StringBuilder();
                int at = (key + SPECIAL_BUILD_KEY.length + 3) & ~3;
                for (; at + 1 < image.limit() && image.getChar(at) != 0; at += 2) {
                    value.append(image.getChar(at));
                }
                return value.toString();
            }
        }
        return "a special build";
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
