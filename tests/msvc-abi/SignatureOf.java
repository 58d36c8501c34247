package com.tevo.broker.probe;

import java.nio.file.Path;

/**
 * The doctor's signature line for a file, and whether it opens as expected: the rehearsal
 * reads its signed and its unsigned DLL with the doctor's own code.
 * Usage: SignatureOf EXPECTED-START FILE
 */
final class SignatureOf {
    private SignatureOf() {}

    public static void main(String[] args) {
        String said = Signature.of(Path.of(args[1]));
        System.out.println(args[1] + ": " + said);
        if (!said.startsWith(args[0])) {
            System.err.println("SignatureOf: expected a line that opens with '" + args[0] + "'");
            System.exit(1);
        }
    }
}
