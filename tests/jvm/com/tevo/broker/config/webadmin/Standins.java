package com.tevo.broker.config.webadmin;

import com.tevo.broker.standin.StandinControl;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** The stand-in platform as each test starts it, and its trace records as tests compare them. */
final class Standins {
    private static final Pattern TOKEN = Pattern.compile(" token=(-?\\d+) ");

    private Standins() {}

    /** Nothing scripted, trace gate closed, nothing captured or instrumented, records dropped. */
    static void reset() {
        StandinControl.setSink("discard", null);
        StandinControl.setLogFilter(0);
        StandinControl.captureRecords(false);
        StandinControl.setInstrumented(false);
        StandinControl.resetInstrumentation();
        StandinControl.clearUsers();
        StandinControl.setMissValue(null);
        StandinControl.clearPolicy();
        StandinControl.clearBypassAnswers();
    }

    /** Opens the trace gate and keeps the records written from now on. */
    static void traceOn() {
        StandinControl.setLogFilter(3);
        StandinControl.captureRecords(true);
    }

    /**
     * The records kept since the last call, with each trace token renamed t1, t2, ... in order of
     * first appearance (0 stays 0), so that a test states which records share a token without
     * depending on the tokens handed out.
     */
    static List<String> tracedLines() {
        Map<String, String> names = new HashMap<>();
        List<String> lines = new ArrayList<>();
        for (String line : StandinControl.takeRecordLines()) {
            Matcher token = TOKEN.matcher(line);
            if (token.find() && !token.group(1).equals("0")) {
                String name = names.computeIfAbsent(token.group(1), t -> "t" + (names.size() + 1));
                line = line.substring(0, token.start(1)) + name + line.substring(token.end(1));
            }
            lines.add(line);
        }
        return lines;
    }

    /** A Java string literal for a record line: the name in double quotes. */
    static String quoted(String text) {
        return "\"" + text + "\"";
    }
}
