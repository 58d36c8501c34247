package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import com.tevo.broker.standin.StandinControl;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Answers of up to 10,000 entries under -Xcheck:jni. The bridge keeps every element string as a
 * local reference until it returns, so the JVM's checks warn that the local references exceed
 * their capacity: this class alone runs with that warning tolerated.
 */
class BypassLargeMapTest extends StandinFixture {

    @ParameterizedTest(name = "{0} entries")
    @ValueSource(ints = {15, 16, 17, 100, 1_000, 10_000})
    void aScrambledAnswerComesBackWholeInAscendingKeyOrder(int entries) {
        ScrambledAnswer answer = new ScrambledAnswer(entries, entries);
        StandinControl.setBypassAnswer(5, answer.insertedKeysAndValues);
        assertArrayEquals(answer.expected, proxy._processWebByPassRequest(5, "a", "b", "c"));
    }
}
