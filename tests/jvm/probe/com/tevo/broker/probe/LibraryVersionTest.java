package com.tevo.broker.probe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The version reader on damaged and huge files: the library of this build with its headers
 * broken one way at a time, DLL images cut short, and sparse files of 3 GiB. Each answers its
 * version or "unknown" and why, never an exception.
 */
class LibraryVersionTest {
    @TempDir static Path files;

    static final String SO = "libWebAdminAccess.so.1.0.0";
    static final String UNREADABLE = "unknown: " + SO + " cannot be read: ";
    static final Path LIBRARY =
        Path.of(System.getProperty("probe.build"), "src/Config/WebAdminAccess", SO);

    /** The bytes of this build's library, changed by edit. */
    static byte[] library(Consumer<ByteBuffer> edit) {
        try {
            ByteBuffer elf =
                ByteBuffer.wrap(Files.readAllBytes(LIBRARY)).order(ByteOrder.LITTLE_ENDIAN);
            edit.accept(elf);
            return elf.array();
        } catch (IOException e) {
            throw new java.io.UncheckedIOException(e);
        }
    }

    // The file offset of the header of the first section of that type, or of section `index`.
    static int section(ByteBuffer elf, int index) { return (int) elf.getLong(0x28) + index * 64; }

    static int sectionOfType(ByteBuffer elf, int type) {
        int count = Short.toUnsignedInt(elf.getShort(0x3c));
        for (int i = 0; i < count; i++) {
            if (elf.getInt(section(elf, i) + 4) == type) {
                return i;
            }
        }
        throw new AssertionError("no section of type " + type);
    }

    // Sets the value of the dynamic section's DT_SONAME entry.
    static Consumer<ByteBuffer> soname(long value) {
        return elf -> {
            int dynamic = (int) elf.getLong(section(elf, sectionOfType(elf, 6)) + 0x18);
            for (int entry = dynamic; elf.getLong(entry) != 0; entry += 16) {
                if (elf.getLong(entry) == 14) {
                    elf.putLong(entry + 8, value);
                }
            }
        };
    }

    static Consumer<ByteBuffer> namesSection(int field, long value) {
        return elf
            -> elf.putLong(section(elf, Short.toUnsignedInt(elf.getShort(0x3e))) + field, value);
    }

    // A DLL's head: "MZ", then a version resource whose key starts at `key`, its fixed info
    // giving 1.2.3.4 and `flags`, then `tail`, the file cut after `length` bytes.
    static byte[] dll(int flags, String tail, int length) {
        ByteBuffer image = ByteBuffer.allocate(0x400).order(ByteOrder.LITTLE_ENDIAN);
        image.putShort(0, (short) 0x5a4d);
        int key = 0x106;
        image.put(key, "VS_VERSION_INFO\0".getBytes(StandardCharsets.UTF_16LE));
        int info = (key + 32 + 3) & ~3;
        image.putInt(info, 0xFEEF04BD).putInt(info + 8, 0x00010002).putInt(info + 12, 0x00030004);
        image.putInt(info + 28, flags);
        image.put(info + 52, tail.getBytes(StandardCharsets.UTF_16LE));
        byte[] bytes = new byte[Math.min(length, image.capacity())];
        image.get(0, bytes);
        return bytes;
    }

    static Arguments damaged(String name, byte[] content, String said) {
        return Arguments.of(name, SO, content, 0L, said);
    }

    static Stream<Arguments> images() {
        int size = (int) LIBRARY.toFile().length();
        String special = "SpecialBuild\0\0Test\u202e build\0";
        return Stream.of(
            damaged("the library as built", library(elf -> {}),
                "1\\.0\\.0 \\(soname libWebAdminAccess\\.so\\.1\\); Test build, not for deployment: .*"),
            damaged("section headers past the end", library(elf -> elf.putLong(0x28, size)),
                UNREADABLE + "its section-header table \\(\\d+ bytes at " + size
                    + "\\) lies outside the file of " + size + " bytes"),
            // At the bound: the table's last byte one past the file's.
            damaged("section headers one byte past the end",
                library(elf -> elf.putLong(0x28, size + 1 - 64L * elf.getShort(0x3c))),
                UNREADABLE + "its section-header table \\(\\d+ bytes at \\d+\\) lies outside the"
                    + " file of " + size + " bytes"),
            damaged("a section-header offset that overflows",
                library(elf -> elf.putLong(0x28, -16)),
                UNREADABLE + "its section-header table \\(\\d+ bytes at 18446744073709551600\\)"
                    + " lies outside the file of " + size + " bytes"),
            damaged("section headers of one byte", library(elf -> elf.putShort(0x3a, (short) 1)),
                UNREADABLE + "its section headers are 1 bytes each, not 64"),
            damaged("a section-name table that is no section",
                library(elf -> elf.putShort(0x3e, (short) 0xffff)),
                UNREADABLE + "its section names are in section 65535 of \\d+"),
            damaged("section names past the end", library(namesSection(0x18, 1L << 62)),
                UNREADABLE + "its section names \\(section \\d+\\) \\(\\d+ bytes at " + (1L << 62)
                    + "\\) lies outside the file of " + size + " bytes"),
            damaged("section names larger than the file", library(namesSection(0x20, -1)),
                UNREADABLE + "its section names \\(section \\d+\\) \\(18446744073709551615 bytes"
                    + " at \\d+\\) lies outside the file of " + size + " bytes"),
            damaged("a section name past its table",
                library(elf -> elf.putInt(section(elf, 1), 0x7fffffff)),
                UNREADABLE + "the name of section 1 lies outside its table"),
            damaged("a dynamic section linked to no section",
                library(elf -> elf.putInt(section(elf, sectionOfType(elf, 6)) + 0x28, 9999)),
                UNREADABLE + "its dynamic section's strings are in section 9999 of \\d+"),
            damaged("a soname past its strings", library(soname(1L << 40)),
                UNREADABLE + "its soname lies outside its table"),
            damaged("a soname at a negative offset", library(soname(-1)),
                UNREADABLE + "its soname lies outside its table"),
            damaged("the library cut in half",
                java.util.Arrays.copyOf(library(elf -> {}), size / 2),
                UNREADABLE + "its section-header table .* lies outside the file of " + (size / 2)
                    + " bytes"),
            damaged("an ELF header cut short", new byte[] {0x7f, 'E', 'L', 'F', 2, 1},
                "unknown: " + SO + " carries no version"),
            damaged("an empty file", new byte[0], "unknown: " + SO + " carries no version"),
            Arguments.of("the library followed by a 3 GiB hole", SO, library(elf -> {}), 3L << 30,
                "1.0.0 \\(soname libWebAdminAccess.so.1\\); Test build.*"),
            Arguments.of("3 GiB of nothing", SO, new byte[0], 3L << 30,
                "unknown: " + SO + " carries no version"),
            Arguments.of(
                "a DLL's version", "WebAdminAccess.dll", dll(0, "", 0x400), 0L, "1\\.2\\.3\\.4"),
            Arguments.of("a DLL's version block cut short", "WebAdminAccess.dll", dll(0, "", 0x140),
                0L,
                "unknown: WebAdminAccess.dll cannot be read: its version resource is cut short"),
            Arguments.of("a DLL's special build, a control in it", "WebAdminAccess.dll",
                dll(0x20, special, 0x400), 0L, "1\\.2\\.3\\.4; Test\\\\u202E build"),
            Arguments.of("a DLL's special build cut short", "WebAdminAccess.dll",
                dll(0x20, special, 0x1a0), 0L, "1\\.2\\.3\\.4; Test\\\\u202E.*"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("images")
    void aLibraryFileAnswersItsVersionOrWhyNot(
        String name, String fileName, byte[] content, long size, String said) throws IOException {
        Path directory =
            Files.createDirectories(files.resolve(Integer.toHexString(name.hashCode())));
        Path file = Files.write(directory.resolve(fileName), content);
        if (size > 0) {
            try (RandomAccessFile sparse = new RandomAccessFile(file.toFile(), "rw")) {
                sparse.setLength(size);
            }
        }
        String version = LibraryVersion.of(file);
        assertTrue(version.matches(said), version);
        assertEquals(-1, version.indexOf("Exception"), version);
    }
}
