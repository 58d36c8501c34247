package com.tevo.broker.probe;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Path;

/**
 * Whether a library file is signed, as far as the file itself tells: a DLL carries its
 * Authenticode signature in the certificate table that the security entry of its data
 * directories names (a file offset and a size), as a WIN_CERTIFICATE holding PKCS #7 signed
 * data. Whether Windows trusts the signature is for Windows to say (Get-AuthenticodeSignature).
 */
final class Signature {
    private static final int PE_SIGNATURE = 0x00004550; // "PE\0\0"
    private static final int PE32 = 0x10b;
    private static final int PE32_PLUS = 0x20b;
    private static final int SECURITY_DIRECTORY = 4;
    private static final int CERTIFICATE_REVISION_2 = 0x0200;
    private static final int CERTIFICATE_PKCS_SIGNED_DATA = 0x0002;
    private static final int WIN_CERTIFICATE_HEADER = 8;

    private Signature() {}

    /**
     * What the library file at path says of its signature, from the head of the file that the
     * version reader reads too (a certificate table beyond it is taken for one outside the file).
     */
    static String of(Path path) {
        try (LibraryVersion.Image image = LibraryVersion.Image.open(path)) {
            return of(image.head(LibraryVersion.MOST_READ));
        } catch (IOException e) {
            return "unknown: " + Text.shown(path.toString(), Text.QUOTED_LIMIT)
                + " cannot be read: " + LibraryVersion.reasonOf(e);
        }
    }

    static String of(ByteBuffer file) {
        ByteBuffer image = file.order(ByteOrder.LITTLE_ENDIAN);
        if (LibraryVersion.isSharedObject(image)) {
            return "none: a shared object carries no Authenticode signature";
        }
        int directory = securityDirectory(image);
        if (directory < 0) {
            return "unknown: the file is neither a DLL nor a shared object";
        }
        long offset = Integer.toUnsignedLong(image.getInt(directory));
        long size = Integer.toUnsignedLong(image.getInt(directory + 4));
        if (size == 0) {
            return "not signed: the DLL has no certificate table"
                + " (a release is signed before it is deployed: docs/deploying-windows.md)";
        }
        if (size < WIN_CERTIFICATE_HEADER || offset + size > image.limit()) {
            return "not signed: its certificate table (" + size + " bytes at " + offset
                + ") lies outside the file";
        }
        int at = (int) offset;
        if (Short.toUnsignedInt(image.getShort(at + 4)) != CERTIFICATE_REVISION_2
            || Short.toUnsignedInt(image.getShort(at + 6)) != CERTIFICATE_PKCS_SIGNED_DATA) {
            return "not signed: its certificate table holds no PKCS #7 signature";
        }
        return "signed: a certificate table of " + size
            + " bytes (whether Windows trusts it: Get-AuthenticodeSignature)";
    }

    // The security entry of a PE image's data directories, or -1 for a file that is none.
    private static int securityDirectory(ByteBuffer image) {
        if (image.limit() < 0x40 || image.getShort(0) != 0x5a4d) { // "MZ"
            return -1;
        }
        long header = Integer.toUnsignedLong(image.getInt(0x3c));
        long optional = header + 24;
        if (optional + 2 > image.limit() || image.getInt((int) header) != PE_SIGNATURE) {
            return -1;
        }
        // NumberOfRvaAndSizes, then the data directories, by the optional header's format.
        int magic = Short.toUnsignedInt(image.getShort((int) optional));
        long count;
        if (magic == PE32_PLUS) {
            count = optional + 108;
        } else if (magic == PE32) {
            count = optional + 92;
        } else {
            return -1;
        }
        long entry = count + 4 + SECURITY_DIRECTORY * 8L;
        if (entry + 8 > image.limit()
            || Integer.toUnsignedLong(image.getInt((int) count)) <= SECURITY_DIRECTORY) {
            return -1;
        }
        return (int) entry;
    }
}
