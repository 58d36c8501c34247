package com.tevo.broker.config.webadmin;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Random;
import java.util.stream.Collectors;
import java.util.stream.IntStream;

/**
 * A bypass answer of n entries as the stand-in cache is scripted with it, in a scrambled order,
 * and the array the bridge must return for it. Keys "k0" to "k(n-1)" make many keys prefixes of
 * others, so that their string order differs from their numeric one.
 */
final class ScrambledAnswer {
    final String[] insertedKeysAndValues;
    final String[] expected;

    ScrambledAnswer(int entries, long seed) {
        String[] keys = new String[entries];
        String[] values = new String[entries];
        for (int i = 0; i < entries; ++i) {
            keys[i] = "k" + i;
            values[i] = "value of k" + i;
        }
        List<Integer> inserted =
                IntStream.range(0, entries).boxed().collect(Collectors.toList());
        Collections.shuffle(inserted, new Random(seed));
        insertedKeysAndValues = pairs(inserted, keys, values);
        Integer[] ascending = inserted.toArray(new Integer[0]);
        // String.compareTo orders by UTF-16 unit values, as the stand-in's less-than does.
        Arrays.sort(ascending, (a, b) -> keys[a].compareTo(keys[b]));
        expected = pairs(Arrays.asList(ascending), keys, values);
    }

    private static String[] pairs(List<Integer> order, String[] keys, String[] values) {
        String[] pairs = new String[2 * order.size()];
        int at = 0;
        for (int index : order) {
            pairs[at++] = keys[index];
            pairs[at++] = values[index];
        }
        return pairs;
    }
}
