package com.tevo.broker.bench;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** What the figures were measured on, read where they are measured. */
final class Machine {
    private Machine() {}

    /** CPU model, cores, memory and Java runtime, in one line. */
    static String describe() {
        String model = field(lines("/proc/cpuinfo"), "model name", ":");
        long memoryKiB =
            Long.parseLong(field(lines("/proc/meminfo"), "MemTotal", ":").replaceAll("[^0-9]", ""));
        return String.format("%s, %d cores, %.0f GiB memory; %s %s (%s)", model,
            Runtime.getRuntime().availableProcessors(), memoryKiB / 1048576.0,
            System.getProperty("java.vm.name"), System.getProperty("java.runtime.version"),
            System.getProperty("os.name") + " " + System.getProperty("os.version"));
    }

    /** glibc's allocator settings that ./run-benchmarks gives, as this JVM received them. */
    static String allocatorSetting() {
        List<String> settings = new ArrayList<>();
        for (String name :
            List.of("MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_")) {
            String value = System.getenv(name);
            settings.add(String.format("`%s=%s`", name, value == null ? "(not set)" : value));
        }
        return String.join(", ", settings);
    }

    /** The load averages over 1, 5 and 15 minutes, as the kernel gives them: "1.02/0.88/0.61". */
    static String loadAverage() {
        String[] fields = lines("/proc/loadavg").get(0).split(" ");
        return fields.length < 3 ? "unknown" : fields[0] + "/" + fields[1] + "/" + fields[2];
    }

    private static List<String> lines(String path) {
        try {
            return Files.readAllLines(Path.of(path));
        } catch (IOException e) {
            return List.of("unknown");
        }
    }

    private static String field(List<String> lines, String name, String separator) {
        for (String line : lines) {
            if (line.startsWith(name)) {
                return line.substring(line.indexOf(separator) + 1).trim();
            }
        }
        return "unknown " + name;
    }
}
