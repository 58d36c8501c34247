package com.tevo.broker.probe;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileSystemException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Optional;

/**
 * The version of a library file as its platform shows it, read from the file itself: the
 * fixed file version of a DLL's version resource; the name under which a shared object is
 * installed (libX.so.1.2.3, which its links point to) with the soname in its dynamic section.
 * A test build says so after the version: a DLL in its resource's SpecialBuild string, a
 * shared object in a section of its own.
 *
 * <p>The file may be anything: every offset and size it gives is checked against the file
 * before it is used, and only bounded pieces of it are read, so that a damaged or huge file
 * answers "unknown" and why, never an exception.
 */
final class LibraryVersion {
    /** The most bytes read of a file at once: a piece of an ELF file, the head of a DLL. */
    static final int MOST_READ = 16 << 20;

    private static final byte[] ELF_MAGIC = {0x7f, 'E', 'L', 'F'};
    private static final byte[] VERSION_KEY =
        "VS_VERSION_INFO\0".getBytes(StandardCharsets.UTF_16LE);
    private static final int FIXED_INFO_SIGNATURE = 0xFEEF04BD;
    private static final int FIXED_INFO_SIZE = 52;
    private static final byte[] SPECIAL_BUILD_KEY =
        "SpecialBuild\0".getBytes(StandardCharsets.UTF_16LE);
    private static final int VS_FF_SPECIALBUILD = 0x20;
    private static final String MARK_SECTION = ".webadmin.build";
    private static final int ELF_HEADER_SIZE = 64;
    private static final int SECTION_HEADER_SIZE = 64;
    private static final int SHT_DYNAMIC = 6;
    private static final long DT_SONAME = 14;

    private LibraryVersion() {}

    /** Why a file cannot be read as what it claims to be, in the tool's words. */
    static final class Unreadable extends Exception {
        private static final long serialVersionUID = 1L;

        Unreadable(String why) { super(why, null, false, false); }
    }

    /** The version of the library file at path, or "unknown" and why it cannot be told. */
    static String of(Path path) {
        Path file = path;
        try {
            file = path.toRealPath();
            try (Image image = Image.open(file)) {
                return versionOf(file.getFileName().toString(), image)
                    .orElse("unknown: " + file.getFileName() + " carries no version");
            }
        } catch (Unreadable e) {
            return "unknown: " + file.getFileName() + " cannot be read: " + e.getMessage();
        } catch (IOException e) {
            return "unknown: " + Text.shown(path.toString(), Text.QUOTED_LIMIT)
                + " cannot be read: " + reasonOf(e);
        }
    }

    /** The system's reason, without the names of Java's exceptions. */
    static String reasonOf(IOException e) {
        if (e instanceof NoSuchFileException) {
            return "no such file";
        } else if (e instanceof AccessDeniedException) {
            return "permission denied";
        } else if (e instanceof FileSystemException
            && ((FileSystemException) e).getReason() != null) {
            return ((FileSystemException) e).getReason();
        }
        return e.getMessage() == null ? "a read failed" : e.getMessage();
    }

    static Optional<String> versionOf(String name, Image image) throws Unreadable, IOException {
        ByteBuffer head = image.head(ELF_HEADER_SIZE);
        return isSharedObject(head) ? sharedObjectVersion(name, image)
                                    : resourceVersion(image.head(MOST_READ));
    }

    /** Whether the file's bytes are an ELF object's, not a DLL's. */
    static boolean isSharedObject(ByteBuffer bytes) { return startsWith(bytes, 0, ELF_MAGIC); }

    // Little-endian 64-bit ELF only, as the library is built.
    private static Optional<String> sharedObjectVersion(String name, Image image)
        throws Unreadable, IOException {
        ByteBuffer header = image.head(ELF_HEADER_SIZE);
        int dot = name.indexOf(".so.");
        if (header.limit() < ELF_HEADER_SIZE || header.get(4) != 2 || header.get(5) != 1
            || dot < 0) {
            return Optional.empty();
        }
        String version = name.substring(dot + ".so.".length());
        Sections sections = Sections.of(image, header);
        String shown = sections.soname()
                           .map(soname -> version + " (soname " + soname + ")")
                           .orElse(version + " (no soname)");
        return Optional.of(sections.mark().map(mark -> shown + "; " + mark).orElse(shown));
    }

    /** The section-header table of an ELF file, each entry checked as it is read. */
    private static final class Sections {
        private final Image image;
        private final ByteBuffer table;
        private final int count;
        private final int names;

        private Sections(Image image, ByteBuffer table, int count, int names) {
            this.image = image;
            this.table = table;
            this.count = count;
            this.names = names;
        }

        static Sections of(Image image, ByteBuffer header) throws Unreadable, IOException {
            long offset = header.getLong(0x28);
            int entrySize = Short.toUnsignedInt(header.getShort(0x3a));
            int count = Short.toUnsignedInt(header.getShort(0x3c));
            int names = Short.toUnsignedInt(header.getShort(0x3e));
            if (count == 0) {
                return new Sections(image, ByteBuffer.allocate(0), 0, 0);
            }
            if (entrySize != SECTION_HEADER_SIZE) {
                throw new Unreadable("its section headers are " + entrySize + " bytes each, not "
                    + SECTION_HEADER_SIZE);
            }
            if (names >= count) {
                throw new Unreadable("its section names are in section " + names + " of " + count);
            }
            ByteBuffer table =
                image.piece(offset, (long) count * entrySize, "its section-header table");
            return new Sections(image, table, count, names);
        }

        // The header of section `index`, which the table holds whole.
        private int at(int index) { return index * SECTION_HEADER_SIZE; }

        private ByteBuffer contents(int index, String what) throws Unreadable, IOException {
            return image.piece(table.getLong(at(index) + 0x18), table.getLong(at(index) + 0x20),
                what + " (section " + index + ")");
        }

        private String name(int index, ByteBuffer strings) throws Unreadable {
            return stringAt(strings, Integer.toUnsignedLong(table.getInt(at(index))),
                "the name of section " + index);
        }

        // The section named by the section-name table as MARK_SECTION.
        Optional<String> mark() throws Unreadable, IOException {
            if (count == 0) {
                return Optional.empty();
            }
            ByteBuffer strings = contents(names, "its section names");
            for (int i = 0; i < count; i++) {
                if (MARK_SECTION.equals(name(i, strings))) {
                    ByteBuffer mark = contents(i, "its build mark");
                    return Optional.of(stringAt(mark, 0, "its build mark", true));
                }
            }
            return Optional.empty();
        }

        // The dynamic section is a list of (tag, value) pairs that ends with tag 0; its
        // strings are in the section its header links to.
        Optional<String> soname() throws Unreadable, IOException {
            for (int i = 0; i < count; i++) {
                if (table.getInt(at(i) + 4) != SHT_DYNAMIC) {
                    continue;
                }
                long link = Integer.toUnsignedLong(table.getInt(at(i) + 0x28));
                if (link >= count) {
                    throw new Unreadable(
                        "its dynamic section's strings are in section " + link + " of " + count);
                }
                ByteBuffer dynamic = contents(i, "its dynamic section");
                for (int entry = 0; entry + 16 <= dynamic.limit() && dynamic.getLong(entry) != 0;
                     entry += 16) {
                    if (dynamic.getLong(entry) == DT_SONAME) {
                        ByteBuffer strings = contents((int) link, "its dynamic strings");
                        return Optional.of(
                            stringAt(strings, dynamic.getLong(entry + 8), "its soname"));
                    }
                }
                return Optional.empty();
            }
            return Optional.empty();
        }
    }

    private static String stringAt(ByteBuffer bytes, long start, String what) throws Unreadable {
        return stringAt(bytes, start, what, false);
    }

    // A NUL-terminated ASCII string inside `bytes`; one that runs to the end is whole only
    // where `toTheEnd` allows it.
    private static String stringAt(ByteBuffer bytes, long start, String what, boolean toTheEnd)
        throws Unreadable {
        if (start < 0 || start >= bytes.limit()) {
            throw new Unreadable(what + " lies outside its table");
        }
        int end = (int) start;
        while (end < bytes.limit() && bytes.get(end) != 0) {
            end++;
        }
        if (end == bytes.limit() && !toTheEnd) {
            throw new Unreadable(what + " runs past the end of its table");
        }
        byte[] text = new byte[end - (int) start];
        bytes.get((int) start, text);
        return Text.shown(new String(text, StandardCharsets.US_ASCII), Text.MESSAGE_LIMIT);
    }

    // The version resource starts with its length, value length and type (three 16-bit
    // words), its key "VS_VERSION_INFO" and then, 32-bit aligned, the fixed file info.
    private static Optional<String> resourceVersion(ByteBuffer image) throws Unreadable {
        for (int key = 6; key + VERSION_KEY.length <= image.limit(); key += 2) {
            if (!startsWith(image, key, VERSION_KEY)) {
                continue;
            }
            int info = (key + VERSION_KEY.length + 3) & ~3;
            if (info + FIXED_INFO_SIZE > image.limit()) {
                throw new Unreadable("its version resource is cut short");
            }
            if (image.getInt(info) != FIXED_INFO_SIGNATURE) {
                continue;
            }
            int high = image.getInt(info + 8);
            int low = image.getInt(info + 12);
            String version = (high >>> 16) + "." + (high & 0xffff) + "." + (low >>> 16);
            if ((low & 0xffff) != 0) {
                version += "." + (low & 0xffff);
            }
            boolean special = (image.getInt(info + 28) & VS_FF_SPECIALBUILD) != 0;
            return Optional.of(special ? version + "; " + specialBuild(image, info) : version);
        }
        return Optional.empty();
    }

    // A String entry of the StringFileInfo: its key, then, 32-bit aligned, its UTF-16 value.
    private static String specialBuild(ByteBuffer image, int from) {
        for (int key = from; key + SPECIAL_BUILD_KEY.length <= image.limit(); key += 2) {
            if (startsWith(image, key, SPECIAL_BUILD_KEY)) {
                StringBuilder value = new StringBuilder();
                int at = (key + SPECIAL_BUILD_KEY.length + 3) & ~3;
                for (; at + 1 < image.limit() && image.getChar(at) != 0
                     && value.length() < Text.MESSAGE_LIMIT;
                     at += 2) {
                    value.append(image.getChar(at));
                }
                return Text.shown(value.toString(), Text.MESSAGE_LIMIT);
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

    /** A file read in pieces of at most MOST_READ bytes, each checked against its size. */
    static final class Image implements AutoCloseable {
        private final FileChannel channel;
        private final long size;

        private Image(FileChannel channel) throws IOException {
            this.channel = channel;
            this.size = channel.size();
        }

        static Image open(Path file) throws IOException {
            FileChannel channel = FileChannel.open(file, StandardOpenOption.READ);
            try {
                return new Image(channel);
            } catch (IOException e) {
                channel.close();
                throw e;
            }
        }

        /** The first bytes of the file, at most `most` of them. */
        ByteBuffer head(int most) throws IOException { return read(0, (int) Math.min(most, size)); }

        /** The `length` bytes at `offset`, which must lie inside the file. */
        ByteBuffer piece(long offset, long length, String what) throws Unreadable, IOException {
            if (offset < 0 || length < 0 || offset > size || length > size - offset) {
                throw new Unreadable(what + " (" + Long.toUnsignedString(length) + " bytes at "
                    + Long.toUnsignedString(offset) + ") lies outside the file of " + size
                    + " bytes");
            }
            if (length > MOST_READ) {
                throw new Unreadable(what + " (" + length + " bytes) is larger than " + MOST_READ
                    + " bytes, the most read of a library");
            }
            ByteBuffer bytes = read(offset, (int) length);
            if (bytes.limit() != length) {
                throw new Unreadable("the file was shortened while it was read");
            }
            return bytes;
        }

        private ByteBuffer read(long offset, int length) throws IOException {
            ByteBuffer bytes = ByteBuffer.allocate(length).order(ByteOrder.LITTLE_ENDIAN);
            while (bytes.hasRemaining()) {
                if (channel.read(bytes, offset + bytes.position()) < 0) {
                    break; // shortened while read: what is there is all there is
                }
            }
            return bytes.flip();
        }

        @Override
        public void close() throws IOException {
            channel.close();
        }
    }
}
