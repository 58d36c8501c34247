package com.tevo.broker.probe;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** What the doctor says of a library's signature, read from the certificate table. */
class SignatureTest {
    private static final int HEADER = 0x80;
    private static final int OPTIONAL = HEADER + 24;
    private static final int SECURITY = OPTIONAL + 112 + 4 * 8;
    private static final int TABLE = 0x180;

    // A PE32+ image of 0x200 bytes with 16 data directories, all empty, changed by edit.
    private static ByteBuffer image(Consumer<ByteBuffer> edit) {
        ByteBuffer image = ByteBuffer.allocate(0x200).order(ByteOrder.LITTLE_ENDIAN);
        image.putShort(0, (short) 0x5a4d).putInt(0x3c, HEADER).putInt(HEADER, 0x00004550);
        image.putShort(OPTIONAL, (short) 0x20b).putInt(OPTIONAL + 108, 16);
        edit.accept(image);
        return image;
    }

    // A certificate table of size bytes at offset, a PKCS #7 WIN_CERTIFICATE of that length.
    private static Consumer<ByteBuffer> table(int offset, int size, int type) {
        return image -> {
            image.putInt(SECURITY, offset).putInt(SECURITY + 4, size);
            if (offset + 8 <= image.limit()) {
                image.putInt(offset, size).putShort(offset + 4, (short) 0x0200);
                image.putShort(offset + 6, (short) type);
            }
        };
    }

    static Stream<Arguments> files() {
        return Stream.of(Arguments.of("signed", image(table(TABLE, 0x80, 2)),
                             "signed: a certificate table of 128 bytes"
                                 + " (whether Windows trusts it: Get-AuthenticodeSignature)"),
            Arguments.of("no certificate table", image(image -> {}),
                "not signed: the DLL has no certificate table"
                    + " (a release is signed before it is deployed: docs/deploying-windows.md)"),
            Arguments.of("a table past the end", image(table(TABLE, 0x200, 2)),
                "not signed: its certificate table (512 bytes at 384) lies outside the file"),
            Arguments.of("a table too small", image(table(TABLE, 4, 2)),
                "not signed: its certificate table (4 bytes at 384) lies outside the file"),
            Arguments.of("an X.509 certificate only", image(table(TABLE, 0x80, 1)),
                "not signed: its certificate table holds no PKCS #7 signature"),
            Arguments.of("too few data directories",
                image(image -> image.putInt(OPTIONAL + 108, 4)),
                "unknown: the file is neither a DLL nor a shared object"),
            Arguments.of("a 32-bit image", image(image -> {
                image.putShort(OPTIONAL, (short) 0x10b).putInt(OPTIONAL + 92, 16);
                image.putInt(OPTIONAL + 96 + 32, TABLE).putInt(OPTIONAL + 96 + 36, 0x80);
                image.putInt(TABLE, 0x80).putShort(TABLE + 4, (short) 0x200);
                image.putShort(TABLE + 6, (short) 2);
            }),
                "signed: a certificate table of 128 bytes"
                    + " (whether Windows trusts it: Get-AuthenticodeSignature)"),
            Arguments.of("a header past the end", image(image -> image.putInt(0x3c, 0x7ffffff0)),
                "unknown: the file is neither a DLL nor a shared object"),
            Arguments.of("a shared object",
                ByteBuffer.wrap(new byte[] {0x7f, 'E', 'L', 'F', 2, 1, 1, 0}),
                "none: a shared object carries no Authenticode signature"),
            Arguments.of("two bytes", ByteBuffer.wrap(new byte[] {'M', 'Z'}),
                "unknown: the file is neither a DLL nor a shared object"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("files")
    void saysWhatTheCertificateTableHolds(String name, ByteBuffer file, String said) {
        assertEquals(said, Signature.of(file));
    }
}
