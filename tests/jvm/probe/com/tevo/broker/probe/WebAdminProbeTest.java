package com.tevo.broker.probe;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tevo.broker.standin.StandinControl;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The tool end to end against the embedded sample configuration: in this JVM
 * through WebAdminProbe.run, and as the processes a user starts (the jar and
 * the wrapper), whose exit codes and streams are the real ones.
 */
class WebAdminProbeTest {
    @TempDir static Path files;

    /** What one run printed and returned. */
    record Run(int exitCode, String out, String err) {
        List<String> errLines() {
            return err.isEmpty() ? List.of() : List.of(err.split("\n"));
        }
    }

    static Run probe(String... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        int exitCode = WebAdminProbe.run(args, new PrintStream(out, true, StandardCharsets.UTF_8),
            new PrintStream(err, true, StandardCharsets.UTF_8));
        return new Run(
            exitCode, out.toString(StandardCharsets.UTF_8), err.toString(StandardCharsets.UTF_8));
    }

    static Arguments answers(String expected, String... args) {
        return Arguments.of(String.join(" ", args), args, expected);
    }

    static Stream<Arguments> answersOfTheSample() {
        return Stream.of(answers("role: admin\n", "role", "webusers", "alice"),
            answers("role: carol\n", "role", "webusers", "carol"), // generic role: own name
            answers("role: viewer\n", "role", "webusers", "erin"), // the generic entry's
            answers("role: none (empty string)\n", "role", "audit", "erin"),
            // A section that the configuration names in no spelling.
            answers("role: none (empty string)\n", "role", "Nowhere", "alice"),
            answers("read authorised: yes\n", "eg-read", "BRK1", "default", "alice", "admin"),
            answers("read authorised: no\n", "eg-read", "BRK1", "payments", "alice", "admin"),
            // Left out, USER and ROLE go as null and stand for the empty strings granted.
            answers("read authorised: yes\n", "eg-read", "BRK1", "default"),
            answers("read authorised: no\n", "eg-read", "BRK1", "default", "alice"),
            answers("read authorised: yes\n", "datacapture-read", "audit trail"),
            answers("read authorised: no\n", "datacapture-read", "payroll.store"),
            answers("KEY            VALUE\n"
                    + "name           BRK1\n"
                    + "storage class  standard\n"
                    + "version        2.4.1\n",
                "bypass", "1", "BRK1", "default"),
            answers("no key/value pairs\n", "bypass", "2", "BRK1", "default", "third"),
            answers("no key/value pairs\n", "bypass", "-7", "BRK1", "default"),
            answers(
                "{\"command\":\"role\",\"data\":\"webusers\",\"user\":\"carol\",\"role\":\"carol\"}\n",
                "--json", "role", "webusers", "carol"),
            answers("{\"command\":\"role\",\"data\":\"webusers\",\"user\":\"o\\\"neil\\t\","
                    + "\"role\":\"viewer\"}\n",
                "role", "webusers", "o\"neil\t", "--json"),
            answers("{\"command\":\"eg-read\",\"broker\":\"BRK1\",\"executionGroup\":\"default\","
                    + "\"user\":null,\"role\":null,\"authorised\":true}\n",
                "--json", "eg-read", "BRK1", "default"),
            answers("{\"command\":\"datacapture-read\",\"resource\":\"orders.store\","
                    + "\"authorised\":true}\n",
                "--json", "datacapture-read", "orders.store"),
            answers(
                "{\"command\":\"bypass\",\"type\":0,\"first\":\"a\",\"second\":\"b\",\"third\":null,"
                    + "\"pairs\":[[\"state\",\"running\"],[\"uptime\",\"3h12m\"]]}\n",
                "--json", "bypass", "0", "a", "b"),
            // "--" ends the options, so an argument may look like one.
            answers("role: viewer\n", "role", "--", "webusers", "--json"),
            // At the byte bound of a line, one past it is refused (bad input).
            answers("role: viewer\n", "role", "webusers",
                "x".repeat((1 << 20) - "rolewebusers".length())));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("answersOfTheSample")
    void answersFromTheSampleConfiguration(String line, String[] args, String expected) {
        Run run = probe(args);
        assertAll(()
                      -> assertEquals(expected, run.out()),
            () -> assertEquals("", run.err()), () -> assertEquals(0, run.exitCode()));
    }

    static Stream<Arguments> badInput() {
        return Stream.of(answers("unknown command 'frob' (see 'webadmin-probe --help')", "frob"),
            answers("no command given (see 'webadmin-probe --help')"),
            answers("unknown option '--wat' (see 'webadmin-probe --help')", "role", "a", "--wat"),
            answers("--config needs a FILE (see 'webadmin-probe --help')", "role", "a", "b",
                "--config"),
            // The nearest command is offered.
            answers("unknown command 'rol'; did you mean 'role'? (see 'webadmin-probe --help')",
                "rol", "webusers", "alice"),
            answers(
                "help: no command or topic 'frob' (see 'webadmin-probe --help')", "help", "frob"),
            answers("help: no command or topic 'ROLE'; did you mean 'role'? (see 'webadmin-probe"
                    + " --help')",
                "help", "ROLE"),
            answers("help: no command or topic 'Config'; did you mean 'config'? (see"
                    + " 'webadmin-probe --help')",
                "help", "Config"),
            answers("unknown option '--jsn'; did you mean '--json'? (see 'webadmin-probe --help')",
                "--jsn", "role", "webusers", "alice"),
            answers("role: missing argument USER ('webusers' was taken for DATA; usage:"
                    + " webadmin-probe [OPTIONS] role DATA USER)",
                "role", "webusers"),
            // --config takes the word after it, which may have been meant for the command.
            answers("role: missing argument USER ('webusers' was taken for DATA; 'alice' was"
                    + " taken for the FILE of --config; usage: webadmin-probe [OPTIONS] role DATA"
                    + " USER)",
                "role", "webusers", "--config", "alice"),
            answers("eg-read: missing argument BROKER (usage: webadmin-probe [OPTIONS] eg-read "
                    + "BROKER EXECUTION_GROUP [USER] [ROLE])",
                "eg-read"),
            answers("datacapture-read: too many arguments ('a' was taken for RESOURCE, and 'b' is"
                    + " more than it takes; usage: webadmin-probe [OPTIONS] datacapture-read"
                    + " RESOURCE)",
                "datacapture-read", "a", "b"),
            answers("eg-read: too many arguments ('a' was taken for BROKER, 'b' for"
                    + " EXECUTION_GROUP, 'c' for USER, 'd' for ROLE, and 'e' is more than it takes;"
                    + " usage: webadmin-probe [OPTIONS] eg-read BROKER EXECUTION_GROUP [USER]"
                    + " [ROLE])",
                "eg-read", "a", "b", "c", "d", "e", "f"),
            answers("doctor: too many arguments ('now' is more than it takes; usage: webadmin-probe"
                    + " [OPTIONS] doctor)",
                "doctor", "now"),
            // A word before the command is no option: named, never dropped.
            answers("unknown command 'foo', before the command 'role': only options may stand"
                    + " before it (usage: webadmin-probe [OPTIONS] role DATA USER)",
                "foo", "role", "webusers", "alice"),
            answers("unknown command 'alice', before the command 'role': only options may stand"
                    + " before it (usage: webadmin-probe [OPTIONS] role DATA USER)",
                "alice", "bob", "role", "webusers", "carol"),
            answers("unknown command 'foo', before the command 'bypass': only options may stand"
                    + " before it (usage: webadmin-probe [OPTIONS] bypass TYPE FIRST SECOND"
                    + " [THIRD])",
                "--trace", "foo", "bar", "bypass", "1", "BRK1", "default"),
            answers("unknown command 'foo', before the command 'doctor': only options may stand"
                    + " before it (usage: webadmin-probe [OPTIONS] doctor)",
                "foo", "doctor"),
            answers("unknown command 'foo', before the command 'help': only options may stand"
                    + " before it (usage: webadmin-probe help [COMMAND | config])",
                "foo", "help", "role"),
            answers("unknown command 'webusers', before the command 'role': only options may stand"
                    + " before it (usage: webadmin-probe [OPTIONS] role DATA USER)",
                "webusers", "alice", "role"),
            answers("unknown command 'rol', before the command 'role': only options may stand"
                    + " before it; did you mean 'role'? (usage: webadmin-probe [OPTIONS] role DATA"
                    + " USER)",
                "rol", "role", "webusers", "alice"),
            // A command in another case is refused, naming the command.
            answers("unknown command 'ROLE'; did you mean 'role'? (see 'webadmin-probe --help')",
                "ROLE", "webusers", "alice"),
            answers("unknown command 'Generate-Completion'; did you mean 'generate-completion'?"
                    + " (see 'webadmin-probe --help')",
                "Generate-Completion"),
            // An option that takes no value is refused with one, whatever the value.
            answers("--trace takes no value: '--trace=true' (see 'webadmin-probe --help')",
                "--trace=true", "role", "webusers", "alice"),
            answers("--trace takes no value: '--trace=x' (see 'webadmin-probe --help')", "role",
                "webusers", "alice", "--trace=x"),
            answers("--json takes no value: '--json=false' (see 'webadmin-probe --help')",
                "--json=false", "role", "webusers", "alice"),
            answers("-h takes no value: '-h=' (see 'webadmin-probe --help')", "-h=", "role"),
            answers("--version takes no value: '--version=1' (see 'webadmin-probe --help')",
                "--version=1"),
            // A short option gets the short option of its letter, and no other.
            answers("unknown option '-v'; did you mean '-V'? (see 'webadmin-probe --help')", "-v"),
            answers("unknown option '-H'; did you mean '-h'? (see 'webadmin-probe --help')", "-H",
                "role"),
            answers("unknown option '-j' (see 'webadmin-probe --help')", "-j", "role", "webusers",
                "alice"),
            answers("unknown option '-x' (see 'webadmin-probe --help')", "-x"),
            answers("unknown option '--vers'; did you mean '--version'? (see 'webadmin-probe"
                    + " --help')",
                "--vers"),
            answers("unknown option '--ver'; did you mean '--verbose' or '--version'? (see"
                    + " 'webadmin-probe --help')",
                "--ver"),
            answers("unknown option '--JSON'; did you mean '--json'? (see 'webadmin-probe --help')",
                "--JSON", "role", "webusers", "alice"),
            answers(
                "bypass: request type 'one' is not a 32-bit integer", "bypass", "one", "a", "b"),
            answers("bypass: request type '2147483648' is not a 32-bit integer", "bypass",
                "2147483648", "a", "b"),
            answers("bypass: request type '' is not a 32-bit integer", "bypass", "", "a", "b"),
            answers("bypass: request type '+' is not a 32-bit integer", "bypass", "+", "a", "b"),
            // 2^64 + 1: one, were the digits let overflow.
            answers("bypass: request type '18446744073709551617' is not a 32-bit integer", "bypass",
                "18446744073709551617", "a", "b"),
            // A help topic is one word.
            answers(helpUsage("role"), "help", "role", "extra"),
            answers(helpUsage("config"), "help", "config", "extra"),
            answers(helpUsage("help"), "help", "help", "config"),
            answers("generate-completion: too many arguments ('extra' is more than it takes; usage:"
                    + " webadmin-probe generate-completion)",
                "generate-completion", "extra"),
            answers("config is a help topic, not a command (see 'webadmin-probe help config')",
                "config"),
            // "--" ends the options: what follows is an argument, never the command or --json.
            answers("'--' ends the options, and every word after it is an argument: the command"
                    + " comes before it (usage: webadmin-probe [OPTIONS] COMMAND [--] [ARGUMENTS])",
                "--", "role", "webusers", "alice"),
            answers(
                "role: too many arguments ('webusers' was taken for DATA, '--json' for USER, and"
                    + " 'extra' is more than it takes; usage: webadmin-probe [OPTIONS] role DATA"
                    + " USER)",
                "role", "--", "webusers", "--json", "extra"),
            // An option counts once, before the command or after it.
            answers("--config is given more than once (see 'webadmin-probe --help')", "--config",
                "a.conf", "role", "--config", "b.conf", "webusers", "alice"),
            answers("--config is given more than once (see 'webadmin-probe --help')", "--config",
                "a.conf", "--config", "b.conf", "role", "webusers", "alice"),
            answers("--trace is given more than once (see 'webadmin-probe --help')", "--trace",
                "role", "webusers", "--trace", "alice"),
            answers("--config needs a FILE (see 'webadmin-probe --help')", "--config=", "role",
                "webusers", "alice"),
            answers("too many arguments: 65 words (a command line of the tool holds at most 64"
                    + " words, 1 MiB in all)",
                Stream.generate(() -> "word").limit(65).toArray(String[] ::new)),
            // At the bound the line is parsed: it is refused for its first word.
            answers("unknown command 'word' (see 'webadmin-probe --help')",
                Stream.generate(() -> "word").limit(64).toArray(String[] ::new)),
            answers("too many arguments: 1048577 bytes (a command line of the tool holds at most"
                    + " 64 words, 1 MiB in all)",
                "role", "webusers", "x".repeat((1 << 20) - "rolewebusers".length() + 1)));
    }

    static String helpUsage(String topic) {
        return "help: too many arguments ('" + topic + "' was taken for COMMAND, and '"
            + (topic.equals("help") ? "config" : "extra")
            + "' is more than it takes; usage: webadmin-probe help [COMMAND | config])";
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("badInput")
    void badInputIsOneErrorLineAndExit2(String line, String[] args, String message) {
        Run run = probe(args);
        assertAll(()
                      -> assertEquals(List.of("webadmin-probe: " + message), run.errLines()),
            () -> assertEquals("", run.out()), () -> assertEquals(2, run.exitCode()));
    }

    // With a configuration of one's own, the demo says plainly whose names it asks about.
    @Test
    void theDemoSaysItAsksAboutTheSampleWhenAnotherConfigurationIsInUse() throws IOException {
        Path own =
            Files.writeString(files.resolve("own-broker.conf"), "user ops olga role admin\n");
        Run run = probe("--config", own.toString(), "demo");
        assertAll(()
                      -> assertEquals(0, run.exitCode(), run.err()),
            ()
                -> assertTrue(run.out().startsWith("note: the demo asks about the names of the"
                                  + " embedded sample configuration"),
                    run.out()),
            ()
                -> assertTrue(run.out().contains("own-broker.conf may not hold"), run.out()),
            () -> assertFalse(probe("demo").out().startsWith("note:"), "with the sample"));
    }

    @Test
    void theVersionIsTheToolsAndTheLibrarysAsItsFileSays() {
        Run run = probe("--version");
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertEquals("", run.err()),
            ()
                -> assertTrue(
                    run.out().matches(
                        "webadmin-probe \\d+\\.\\d+\\.\\d+\\nlibrary \\d+\\.\\d+\\.\\d+"
                        + " \\(soname libWebAdminAccess\\.so\\.\\d+\\); Test build, .*\\n"),
                    run.out()));
    }

    static long openDescriptors() throws IOException {
        try (Stream<Path> open = Files.list(Path.of("/proc/self/fd"))) {
            return open.count();
        }
    }

    // Each call holds the process's standard error and gives it back: after the first round
    // (the JVM keeps open what it opens at first use) more calls leave nothing open.
    @Test
    void theToolsCallsLeaveNoDescriptorOpen() throws IOException {
        List<String[]> calls = List.of(new String[] {"role", "webusers", "alice"},
            new String[] {"eg-read", "BRK1", "default", "alice", "admin"},
            new String[] {"datacapture-read", "payments"}, new String[] {"bypass", "0", "a", "b"},
            new String[] {"doctor"});
        calls.forEach(WebAdminProbeTest::probe);
        long before = openDescriptors();
        for (int round = 0; round < 10; ++round) {
            calls.forEach(WebAdminProbeTest::probe);
        }
        assertEquals(before, openDescriptors(), "descriptors open after ten rounds of calls");
    }

    // A user or broker name may begin with '@': it is a name, never a file of arguments.
    @Test
    void anArgumentBeginningWithAnAtSignIsAName() {
        assertEquals(new Run(0, "role: viewer\n", ""), probe("role", "webusers", "@nobody"));
    }

    // The exit codes --help gives are README's, meaning for meaning.
    @Test
    void theHelpGivesTheExitCodesOfReadme() throws IOException {
        Path readme = Path.of(System.getProperty("probe.wrapper")).resolveSibling("README.md");
        List<String> rows = Files.readAllLines(readme)
                                .stream()
                                .filter(line -> line.matches("\\| [0-9] \\| .* \\|"))
                                .map(line -> line.replaceAll("^\\| ([0-9]) \\| (.*) \\|$", "$1 $2"))
                                .toList();
        String help = probe("--help").out();
        String codes = help.substring(help.indexOf("\nExit codes:\n") + 1)
                           .split("\n\n")[0]
                           .replaceAll("\\s+", " ");
        assertAll(()
                      -> assertEquals(3, rows.size(), rows.toString()),
            () -> assertEquals("Exit codes: " + String.join(" ", rows), codes));
    }

    @Test
    void theCompletionScriptCompletesTheCommands() {
        Run run = probe("generate-completion");
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertTrue(run.out().contains("\ncomplete -F _webadmin_probe webadmin-probe\n"),
                    run.out()),
            ()
                -> assertTrue(run.out().contains("datacapture-read"), "the commands"),
            () -> assertTrue(run.out().contains("--config"), "the options"));
    }

    @Test
    void helpConfigGivesEveryStatementWithItsFields() {
        Run run = probe("--help", "config");
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertEquals("", run.err()),
            ()
                -> assertTrue(
                    Stream
                        .of("user SECTION USER KEY VALUE",
                            "grant-eg BROKER EXECUTION_GROUP USER ROLE",
                            "grant-datacapture RESOURCE", "bypass TYPE KEY VALUE")
                        .allMatch(statement -> run.out().contains("\n  " + statement + "\n")),
                    run.out()));
    }

    // The help's example, fed to the stand-ins' reader exactly as printed (indented, as a
    // configuration may be), loads and answers as its comment and its statements say.
    @Test
    void theExampleOfTheConfigurationsHelpAnswersAsItSays() throws IOException {
        String help = probe("--help", "config").out();
        String heading = "\nExample:\n\n";
        assertTrue(help.contains(heading), help);
        Path file = Files.writeString(files.resolve("help-example.conf"),
            help.substring(help.indexOf(heading) + heading.length()));
        String config = "--config=" + file;
        assertAll(
            ()
                -> assertEquals("role: admin\n", probe(config, "role", "webusers", "alice").out()),
            ()
                -> assertEquals("role: viewer\n", probe(config, "role", "webusers", "erin").out()),
            ()
                -> assertEquals("read authorised: yes\n",
                    probe(config, "eg-read", "BRK1", "default", "alice", "admin").out()),
            ()
                -> assertEquals("read authorised: no\n",
                    probe(config, "eg-read", "BRK1", "default", "erin", "viewer").out()),
            ()
                -> assertEquals("read authorised: yes\n",
                    probe(config, "datacapture-read", "audit trail").out()),
            ()
                -> assertTrue(probe("--json", config, "bypass", "1", "BRK1", "default")
                                  .out()
                                  .contains("\"pairs\":[[\"version\",\"2.4.1\"]]"),
                    "bypass 1"));
    }

    static Stream<Arguments> brokenConfigurations() {
        return Stream.of(
            Arguments.of("absent", null, ": cannot be read: No such file or directory"),
            Arguments.of("unknown statement",
                "# users\nuser webusers alice role admin\nfrob webusers bob role admin\n",
                ":3: unknown statement 'frob' (the statements: user, grant-eg, grant-datacapture"
                    + " or bypass)"),
            Arguments.of("a statement one letter off",
                "# users\nuser webusers alice role admin\n  usr webusers bob role admin\n",
                ":3: unknown statement 'usr' at column 3; did you mean 'user'?"),
            Arguments.of("a statement in the wrong case", "User webusers bob role admin\n",
                ":1: unknown statement 'User' at column 1; did you mean 'user'?"),
            Arguments.of("a section in the wrong case",
                "user webusers alice role admin\nuser WebUsers bob role admin\n",
                ":2: section 'WebUsers' at column 6 differs only in case from 'webusers' (line 1);"
                    + " did you mean 'webusers'?"),
            Arguments.of("a key in the wrong case", "user webusers alice Role admin\n",
                ":1: key 'Role' at column 21 differs only in case from the one the library asks"
                    + " for; did you mean 'role'?"),
            Arguments.of("an inline comment", "user webusers alice role admin # the boss\n",
                ":1: 'user' takes SECTION USER KEY VALUE, not 7 fields: '#' at column 32 starts"
                    + " no comment (a comment is a line of its own)"),
            Arguments.of("curly quotes", "grant-datacapture \u201caudit trail\u201d\n",
                ":1: a curly quote at column 19; did you mean a straight quote (\")?"),
            Arguments.of("a curly quote that closes a field", "bypass 1 version 2.4.1\u201d\n",
                ":1: a curly quote at column 23; did you mean a straight quote (\")?"),
            // Only a file that is a configuration has its words repeated.
            Arguments.of("one word of another file", "S3cr3t-P4ss_w0rd\n",
                ":1: not a configuration file (no line is a statement: user, grant-eg,"
                    + " grant-datacapture or bypass)"),
            Arguments.of("a word before a statement", "\n# x\nS3cr3t\nuser webusers a role b\n",
                ":3: unknown statement 'S3cr3t' (the statements: user, grant-eg, grant-datacapture"
                    + " or bypass)"),
            Arguments.of("short statement", "\n\ngrant-eg BRK1 default alice\n",
                ":3: 'grant-eg' takes BROKER EXECUTION_GROUP USER ROLE, not 3 fields"),
            Arguments.of("one field", "grant-datacapture a b\nbypass 1\n",
                ":1: 'grant-datacapture' takes RESOURCE, not 2 fields"),
            Arguments.of("one field short", "bypass 1 key\n",
                ":1: 'bypass' takes TYPE KEY VALUE, not 2 fields"),
            Arguments.of("a key the library never asks for", "user webusers dave rank admin\n",
                ":1: key 'rank' is not one the library asks for (role)"),
            Arguments.of("a user's key given twice",
                "user webusers alice role admin\n# again\nuser webusers alice role guest\n",
                ":3: a second 'user' for the same SECTION USER KEY (the first is at line 1)"),
            Arguments.of("a grant given twice", "grant-datacapture a\ngrant-datacapture a\n",
                ":2: a second 'grant-datacapture' for the same RESOURCE (the first is at line 1)"),
            Arguments.of("a bypass key given twice, the type spelt two ways",
                "bypass 1 name a\nbypass +1 name b\n",
                ":2: a second 'bypass' for the same TYPE KEY (the first is at line 1)"),
            Arguments.of("open quote", "grant-datacapture orders.store\nuser \"web users\n",
                ":2: unterminated quoted field"),
            Arguments.of("a backslash that ends a quoted field's line",
                "grant-datacapture \"audit\\\ngrant-datacapture b\n",
                ":1: unterminated quoted field"),
            Arguments.of("request type", "bypass 0 state up\nbypass zero state up\n",
                ":2: request type 'zero' is not a 32-bit integer"));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("brokenConfigurations")
    void aBrokenConfigurationFileIsBadInputWithItsLineNumber(
        String name, String content, String message) throws IOException {
        // Short enough to be shown whole: a path is cut to 64 characters in an error.
        Path file = files.resolve(Integer.toHexString(name.hashCode()) + ".conf");
        if (content != null) {
            Files.writeString(file, content);
        }
        Run run = probe("--config", file.toString(), "role", "webusers", "alice");
        assertAll(()
                      -> assertEquals(List.of("webadmin-probe: " + file + message), run.errLines()),
            () -> assertEquals("", run.out()), () -> assertEquals(2, run.exitCode()));
    }

    @Test
    void aConfigurationFileReplacesTheSample() throws IOException {
        Path file = files.resolve("own.conf");
        Files.writeString(file, "user webusers alice role guest\n");
        assertEquals(
            "role: guest\n", probe("--config", file.toString(), "role", "webusers", "alice").out());
        assertEquals("role: none (empty string)\n",
            probe("--config=" + file, "role", "webusers", "bob").out());
        assertEquals("role: operator\n", probe("role", "webusers", "bob").out());
    }

    // Tokens depend on the records written earlier in this JVM.
    static List<String> withoutTokens(String text) {
        return List.of(text.replaceAll("token=[1-9][0-9]*", "token=N").split("\n"));
    }

    @Test
    void traceShowsTheRecordsOfTheCallUnderTheAnswer() {
        String method =
            "\"Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole\"";
        Run run = probe("--trace", "role", "webusers", "carol");
        assertEquals(
            List.of("role: carol", "trace: 8 records",
                "  writeEntry token=N \"javaStringToKelWstring\"",
                "  FastExit token=N \"javaStringToKelWstring\" \"carol\"",
                "  writeEntry token=N \"javaStringToKelWstring\"",
                "  FastExit token=N \"javaStringToKelWstring\" \"webusers\"",
                "  FastEntry token=N " + method + " \"webusers\" \"carol\"",
                "  FastTrace token=N " + method + " \"looked up user; exists\" \"carol\" true",
                "  FastTrace token=N " + method
                    + " \"role is generic; mapping username to role\" \"carol\"",
                "  FastExit token=N " + method + " \"carol\""),
            withoutTokens(run.out()));
        assertEquals("", run.err());
    }

    @Test
    void traceInJsonIsAnArrayOfRecordLines() {
        Run run = probe("--trace", "--json", "datacapture-read", "orders.store");
        String method =
            "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized";
        assertEquals(
            List.of("{\"command\":\"datacapture-read\",\"resource\":\"orders.store\","
                + "\"authorised\":true,\"trace\":["
                + "\"writeEntry token=N \\\"javaStringToKelWstring\\\"\","
                + "\"FastExit token=N \\\"javaStringToKelWstring\\\" \\\"orders.store\\\"\","
                + "\"FastEntry token=N \\\"" + method + "\\\" \\\"orders.store\\\"\","
                + "\"FastExit token=N \\\"" + method + "\\\" true\"]}"),
            withoutTokens(run.out()));
    }

    static Stream<Arguments> libraryFailures() {
        return Stream.of(
            Arguments.of("GetWebUserNameValue", new String[] {"role", "webusers", "alice"},
                "getWebUserRole raised java.lang.RuntimeException: 0xC0009999 "
                    + "KelInitialisationDataBase::getWebUserNameValue: injected fault"),
            Arguments.of("IsBrokerEGReadAuthorized", new String[] {"eg-read", "BRK1", "default"},
                "_isBrokerEGReadAuthorized raised java.lang.RuntimeException: 0xC0009999 "
                    + "KelDeployManagerSecurityManager::isBrokerEGReadAuthorized: injected fault"),
            Arguments.of("GetDataAuthorization", new String[] {"datacapture-read", "orders.store"},
                "_isDataCaptureReadAuthorized raised java.lang.RuntimeException: 0xC0009999 "
                    + "KelDeployManagerSecurityManager::getDataAuthorization: injected fault"),
            Arguments.of("StringFromUnits", new String[] {"bypass", "1", "BRK1", "default"},
                "_processWebByPassRequest raised java.lang.OutOfMemoryError: "
                    + "native memory exhausted"));
    }

    // The platform raises inside the call; the library hands the exception to Java.
    static Run probeWithFault(String op, String... args) {
        StandinControl.setInstrumented(true);
        try {
            StandinControl.failOp(op, 1);
            return probe(args);
        } finally {
            StandinControl.resetInstrumentation();
            StandinControl.setInstrumented(false);
        }
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("libraryFailures")
    void aJavaExceptionFromTheLibraryIsOneErrorLineAndExit1(
        String op, String[] args, String message) {
        Run run = probeWithFault(op, args);
        assertAll(()
                      -> assertEquals(List.of("webadmin-probe: " + message), run.errLines()),
            () -> assertEquals("", run.out()), () -> assertEquals(1, run.exitCode()));
    }

    @Test
    void verboseAddsTheStackTraceAndTheRecordsOfTheFailedCall() {
        Run run =
            probeWithFault("IsBrokerEGReadAuthorized", "--verbose", "eg-read", "BRK1", "default");
        List<String> err = run.errLines();
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertEquals("java.lang.RuntimeException: 0xC0009999 "
                        + "KelDeployManagerSecurityManager::isBrokerEGReadAuthorized: injected fault",
                    err.get(1)),
            ()
                -> assertEquals("\tat com.tevo.broker.config.webadmin.WebAdminBrokerProxy"
                        + "._isBrokerEGReadAuthorized(Native Method)",
                    err.get(2)),
            ()
                -> assertTrue(run.out().startsWith("trace: 1 record\n  Exception token=0 "
                                  + "\"KelDeployManagerSecurityManager::isBrokerEGReadAuthorized\" "
                                  + "message=0xC0009999"),
                    run.out()));
    }

    // Every way of asking for help prints it, runs nothing and needs no argument: each
    // topic in each form, against the first line it must print.
    static Stream<Arguments> helpForms() {
        Map<String, String> firstLines = new java.util.LinkedHashMap<>();
        firstLines.put("role", "Usage: webadmin-probe [OPTIONS] role DATA USER");
        firstLines.put("eg-read",
            "Usage: webadmin-probe [OPTIONS] eg-read BROKER EXECUTION_GROUP [USER] [ROLE]");
        firstLines.put(
            "datacapture-read", "Usage: webadmin-probe [OPTIONS] datacapture-read RESOURCE");
        firstLines.put(
            "bypass", "Usage: webadmin-probe [OPTIONS] bypass TYPE FIRST SECOND [THIRD]");
        firstLines.put("doctor", "Usage: webadmin-probe [OPTIONS] doctor");
        firstLines.put("demo", "Usage: webadmin-probe [OPTIONS] demo");
        firstLines.put("help", "Usage: webadmin-probe help [COMMAND | config]");
        firstLines.put("generate-completion", "Usage: webadmin-probe generate-completion");
        firstLines.put("config",
            "A configuration (--config FILE, KEL_STANDIN_CONFIG) is one statement a line,");
        List<Arguments> forms = new ArrayList<>();
        String tool = "Usage: webadmin-probe [OPTIONS] COMMAND [ARGUMENTS]";
        for (String[] form : List.of(new String[] {"help"}, new String[] {"--help"},
                 new String[] {"-h"}, new String[] {"--json", "help"})) {
            forms.add(answers(tool, form));
        }
        firstLines.forEach((topic, firstLine) -> {
            forms.add(answers(firstLine, "help", topic));
            forms.add(answers(firstLine, topic, "--help"));
            forms.add(answers(firstLine, "--help", topic));
            forms.add(answers(firstLine, topic, "-h"));
            forms.add(answers(firstLine, "-h", topic));
            forms.add(answers(firstLine, "--json", "help", topic));
        });
        // Help wins over the arguments that stand with it.
        forms.add(answers("Usage: webadmin-probe [OPTIONS] role DATA USER", "--help", "role",
            "webusers", "alice"));
        forms.add(answers("Usage: webadmin-probe [OPTIONS] doctor", "doctor", "--help", "extra"));
        return forms.stream();
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("helpForms")
    void everyFormOfHelpPrintsItAndRunsNothing(String line, String[] args, String firstLine) {
        Run run = probe(args);
        // With --json the help is the text of one object.
        String text = line.startsWith("--json")
            ? run.out()
                  .replaceFirst("^\\{\"command\":\"help\",\"topic\":\"[a-z-]*\",\"text\":\"", "")
                  .replace("\\n", "\n")
            : run.out();
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertEquals("", run.err()),
            ()
                -> assertTrue(text.startsWith(firstLine + "\n"), run.out()),
            () -> assertFalse(run.out().contains("role: admin"), "no command runs"));
    }

    @Test
    void helpListsEveryCommandAndDescribesTheArguments() {
        String tool = probe("--help").out();
        String bypass = probe("help", "bypass").out();
        assertAll(()
                      -> assertTrue(Stream
                                        .of("role", "eg-read", "datacapture-read", "bypass",
                                            "doctor", "demo", "help", "generate-completion")
                                        .allMatch(name -> tool.contains("\n  " + name + " ")),
                          tool),
            ()
                -> assertTrue(bypass.contains("\nArguments:\n      TYPE ")
                        && bypass.contains("\n      THIRD "),
                    bypass));
    }

    // A reader that went away (a pipe closed by `head -n 1`) ends the answer at the first write
    // that fails: none is tried after it, however many lines are left.
    @Test
    void anAnswerEndsAtTheFirstFailedWrite() {
        int[] writes = {0};
        PrintStream closed = new PrintStream(new java.io.OutputStream() {
            @Override
            public void write(int b) throws IOException {
                write(new byte[] {(byte) b}, 0, 1);
            }

            @Override
            public void write(byte[] bytes, int offset, int length) throws IOException {
                writes[0]++;
                throw new IOException("Broken pipe");
            }
        }, false, StandardCharsets.UTF_8);
        Answer answer = new Answer(Command.BYPASS);
        for (int i = 0; i < 1000; i++) {
            answer.line("key" + i + " value");
        }
        answer.trace(java.util.Collections.nCopies(1000, "record"));
        ProbeError error = org.junit.jupiter.api.Assertions.assertThrows(
            ProbeError.class, () -> answer.print(closed, false));
        assertAll(()
                      -> assertEquals(1, writes[0]),
            () -> assertEquals(WebAdminProbe.CANNOT_WRITE, error.getMessage()));
    }

    // ---- the processes a user starts ------------------------------------------

    static Run start(List<String> command, Map<String, String> environment)
        throws IOException, InterruptedException {
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().keySet().removeIf(name -> name.startsWith("KEL_"));
        builder.environment().putAll(environment);
        Path out = Files.createTempFile(files, "out", ".txt");
        Path err = Files.createTempFile(files, "err", ".txt");
        Process process = builder.redirectOutput(out.toFile()).redirectError(err.toFile()).start();
        int exitCode = process.waitFor();
        return new Run(exitCode, Files.readString(out), Files.readString(err));
    }

    static List<String> jar(String libraryPath, List<String> args) {
        return jar(libraryPath, args.toArray(new String[0]));
    }

    static List<String> jar(String libraryPath, String... args) {
        List<String> command = new ArrayList<>(
            List.of(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-Djava.library.path=" + libraryPath, "-cp", System.getProperty("probe.classpath"),
                WebAdminProbe.class.getName()));
        command.addAll(List.of(args));
        return command;
    }

    static final String LIBRARY_PATH = System.getProperty("probe.libraryPath");

    // A configuration FIFO without a writer blocks the tool's first question; a signal
    // still ends it and every process it started, with nothing on standard output (SIGQUIT
    // too, through the wrapper: no thread dump; SIGKILL of the wrapper ends its JVM). It is
    // sent once a thread waits in the FIFO's open, so that the test cannot pass by signalling
    // too early. The wrapper is started as from a terminal: in a session of its own, with
    // SIGQUIT not blocked (a JVM blocks it for its children), and is signalled as a terminal's
    // keys signal it, its whole process group at once; SIGKILL comes to it alone.
    @ParameterizedTest(name = "[{index}] {0} SIG{1}")
    @org.junit.jupiter.params.provider.CsvSource(
        {"jar, TERM", "jar, INT", "wrapper, QUIT", "wrapper, INT", "wrapper, HUP", "wrapper, KILL"})
    void
    aConfigurationThatBlocksDoesNotOutliveASignal(String launcher, String signal) throws Exception {
        Path fifo = files.resolve("blocking-" + launcher + signal + ".fifo");
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.toString()).start().waitFor());
        List<String> question = List.of("role", "webusers", "alice");
        List<String> command = new ArrayList<>(List.of("setsid", "perl", "-MPOSIX", "-e",
            "sigprocmask(SIG_UNBLOCK, POSIX::SigSet->new(SIGQUIT)) or die; exec @ARGV or die",
            System.getProperty("probe.wrapper")));
        command.addAll(question);
        ProcessBuilder builder =
            new ProcessBuilder(launcher.equals("jar") ? jar(LIBRARY_PATH, question) : command);
        builder.environment().put("KEL_STANDIN_CONFIG", fifo.toString());
        builder.environment().put("WEBADMIN_PROBE_BUILD", System.getProperty("probe.build"));
        Path out = files.resolve(launcher + signal + ".out");
        Path err = files.resolve(launcher + signal + ".err");
        builder.redirectError(err.toFile()).redirectOutput(out.toFile());
        Process process = builder.start();
        List<ProcessHandle> started = new ArrayList<>();
        try {
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(120);
            while (!waitsForAWriter(process.toHandle()) && System.nanoTime() < deadline) {
                assertTrue(process.isAlive(), "the tool ended before it opened the FIFO");
                Thread.sleep(20);
            }
            assertTrue(waitsForAWriter(process.toHandle()), "the tool never opened the FIFO");
            process.descendants().forEach(started::add);
            assertEquals(0,
                new ProcessBuilder("kill", "-" + signal, "--",
                    (launcher.equals("jar") || signal.equals("KILL") ? "" : "-") + process.pid())
                    .start()
                    .waitFor());
            assertTrue(process.waitFor(60, TimeUnit.SECONDS), "SIG" + signal + " did not end it");
            for (ProcessHandle child : started) {
                child.onExit().get(60, TimeUnit.SECONDS);
            }
            assertEquals("", Files.readString(out));
            assertEquals("", Files.readString(err));
        } finally {
            process.destroyForcibly();
            started.forEach(ProcessHandle::destroyForcibly);
        }
    }

    // Whether the process, or one it started, waits in a FIFO's open.
    private static boolean waitsForAWriter(ProcessHandle process) throws IOException {
        for (ProcessHandle handle : (Iterable<ProcessHandle>) Stream.concat(
                 Stream.of(process), process.descendants())::iterator) {
            if (waitsForAWriter(handle.pid())) {
                return true;
            }
        }
        return false;
    }

    private static boolean waitsForAWriter(long pid) throws IOException {
        try (Stream<Path> tasks = Files.list(Path.of("/proc", String.valueOf(pid), "task"))) {
            return tasks.anyMatch(task -> {
                try {
                    return Files.readString(task.resolve("wchan")).equals("wait_for_partner");
                } catch (IOException e) {
                    return false;
                }
            });
        } catch (java.nio.file.NoSuchFileException e) {
            return false;
        }
    }

    // A heap too small for the answer's array: the library gives null after describing
    // what stopped it, which the tool reports as the failure it is, in one line: HotSpot's
    // own head of the description ("Exception in thread ...") is held with the rest.
    @Test
    void aNullAnswerIsAFailureOfOneLine() throws Exception {
        Path config = files.resolve("million-entries.conf");
        try (var out = Files.newBufferedWriter(config)) {
            for (int i = 0; i < 1_000_000; i++) {
                out.write(String.format("bypass 5 k%07d v%n", i));
            }
        }
        List<String> command = new ArrayList<>(
            jar(LIBRARY_PATH, "--config", config.toString(), "bypass", "5", "a", "b"));
        command.add(1, "-Xmx6m");
        Run run = start(command, Map.of());
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertEquals("", run.out()),
            ()
                -> assertEquals("webadmin-probe: _processWebByPassRequest gave no answer: the JVM"
                        + " could not make the answer's array (out of memory?)\n",
                    run.err()));
    }

    // ---- JSON on both streams, and one line without it ---------------------------

    static boolean isOneJsonObject(String line) {
        return line.startsWith("{") && line.endsWith("}") && !line.contains("\n");
    }

    @Test
    void theVersionInJsonIsOneObject() {
        Run run = probe("--json", "--version");
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertEquals("", run.err()),
            ()
                -> assertTrue(run.out().matches(
                                  "\\{\"command\":\"version\",\"version\":\"\\d+\\.\\d+\\.\\d+\","
                                  + "\"library\":\"\\d+\\.\\d+\\.\\d+ .*\"\\}\\n"),
                    run.out()));
    }

    // A failed call's records and stack trace go inside the one object of its error.
    @Test
    void aFailureInJsonCarriesItsTraceAndStackInsideItsObject() {
        Run run = probeWithFault(
            "IsBrokerEGReadAuthorized", "--json", "--trace", "--verbose", "eg-read", "BRK1", "x");
        List<String> err = run.errLines();
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertEquals("", run.out()),
            ()
                -> assertEquals(1, err.size(), run.err()),
            ()
                -> assertTrue(isOneJsonObject(err.get(0)), run.err()),
            ()
                -> assertTrue(err.get(0).startsWith("{\"error\":\"_isBrokerEGReadAuthorized raised "
                                  + "java.lang.RuntimeException: 0xC0009999 "),
                    run.err()),
            ()
                -> assertTrue(err.get(0).contains(",\"trace\":[\"writeEntry token="), run.err()),
            ()
                -> assertTrue(err.get(0).contains(",\"stackTrace\":[\"java.lang.RuntimeException: "
                                  + "0xC0009999 "),
                    run.err()));
    }

    static List<Path> librariesIn(Path directory) throws IOException {
        Path build = Path.of(System.getProperty("probe.build"));
        List<Path> copies = new ArrayList<>();
        for (Path from : List.of(build.resolve("standin"), build.resolve("standin/jni"),
                 build.resolve("src/Config/WebAdminAccess"))) {
            try (Stream<Path> libraries = Files.list(from)) {
                for (Path library : (Iterable<Path>) libraries.filter(
                         p -> p.getFileName().toString().matches("lib.*\\.so.*"))::iterator) {
                    copies.add(Files.copy(library, directory.resolve(library.getFileName()),
                        java.nio.file.StandardCopyOption.REPLACE_EXISTING,
                        java.nio.file.LinkOption.NOFOLLOW_LINKS));
                }
            }
        }
        return copies;
    }

    // A library whose program headers ask for an executable stack: HotSpot warns on its own
    // standard error as it loads it, and the tool says the warning in its form.
    @ParameterizedTest(name = "[{index}] {0}")
    @org.junit.jupiter.params.provider.ValueSource(strings = {"text", "--json"})
    void theJvmsWarningAboutALibraryIsOneLineOfTheTools(String form) throws Exception {
        Path damaged = Files.createDirectories(files.resolve("exec-stack-" + form));
        librariesIn(damaged);
        Path library = damaged.resolve("libWebAdminAccess.so").toRealPath();
        Files.copy(library, damaged.resolve("copy.so"));
        Files.move(damaged.resolve("copy.so"), damaged.resolve("libWebAdminAccess.so"),
            java.nio.file.StandardCopyOption.REPLACE_EXISTING);
        askForAnExecutableStack(damaged.resolve("libWebAdminAccess.so"));
        List<String> args = new ArrayList<>(List.of("role", "webusers", "alice"));
        if (form.equals("--json")) {
            args.add(0, "--json");
        }
        Run run =
            start(jar(damaged.toString(), args), Map.of("LD_LIBRARY_PATH", damaged.toString()));
        List<String> err = run.errLines();
        assertAll(()
                      -> assertEquals(0, run.exitCode(), run.err()),
            ()
                -> assertEquals(1, err.size(), run.err()),
            ()
                -> assertTrue(form.equals("--json")
                        ? err.get(0).startsWith("{\"notice\":\"the JVM warns: ")
                            && isOneJsonObject(err.get(0))
                        : err.get(0).startsWith("webadmin-probe: the JVM warns: "),
                    run.err()),
            () -> assertTrue(err.get(0).contains("might have disabled stack guard"), run.err()));
    }

    // Section headers that the loader never reads, damaged: the library loads and answers,
    // and --version and the doctor say in the tool's words that its version is unknown.
    @Test
    void aLibraryWithDamagedSectionHeadersHasAnUnknownVersionAndStillAnswers() throws Exception {
        Path damaged = Files.createDirectories(files.resolve("damaged-sections"));
        librariesIn(damaged);
        Path library = damaged.resolve("libWebAdminAccess.so").toRealPath();
        java.nio.ByteBuffer bytes = java.nio.ByteBuffer.wrap(Files.readAllBytes(library))
                                        .order(java.nio.ByteOrder.LITTLE_ENDIAN);
        Files.write(library, bytes.putLong(0x28, -16).array());
        Map<String, String> environment = Map.of("LD_LIBRARY_PATH", damaged.toString());
        Run version = start(jar(damaged.toString(), "--version"), environment);
        Run doctor = start(jar(damaged.toString(), "doctor"), environment);
        String unknown = "unknown: libWebAdminAccess.so.1.0.0 cannot be read: its section-header"
            + " table (";
        assertAll(()
                      -> assertEquals(0, version.exitCode(), version.err()),
            ()
                -> assertEquals("", version.err()),
            ()
                -> assertTrue(version.out().contains("\nlibrary " + unknown), version.out()),
            ()
                -> assertEquals(0, doctor.exitCode(), doctor.err()),
            ()
                -> assertTrue(doctor.out().contains("\nversion        " + unknown), doctor.out()),
            () -> assertTrue(doctor.out().endsWith("\nall checks passed\n"), doctor.out()));
    }

    // Sets PF_X in the PT_GNU_STACK program header of a 64-bit little-endian ELF file.
    static void askForAnExecutableStack(Path elf) throws IOException {
        java.nio.ByteBuffer bytes = java.nio.ByteBuffer.wrap(Files.readAllBytes(elf))
                                        .order(java.nio.ByteOrder.LITTLE_ENDIAN);
        long headers = bytes.getLong(0x20);
        int size = Short.toUnsignedInt(bytes.getShort(0x36));
        int count = Short.toUnsignedInt(bytes.getShort(0x38));
        for (int i = 0; i < count; i++) {
            int at = (int) headers + i * size;
            if (bytes.getInt(at) == 0x6474e551) {
                bytes.putInt(at + 4, bytes.getInt(at + 4) | 1);
            }
        }
        Files.write(elf, bytes.array());
    }

    // What nobody foresaw (here, standard output failing in a way PrintStream does not
    // swallow) is one fixed line; --verbose adds its stack trace, inside the object with --json.
    static Run probeWithBrokenOutput(String... args) {
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        PrintStream broken = new PrintStream(new ByteArrayOutputStream()) {
            @Override
            public void println(String line) {
                throw new IllegalStateException("standard output is gone");
            }
        };
        int exitCode =
            WebAdminProbe.run(args, broken, new PrintStream(err, true, StandardCharsets.UTF_8));
        return new Run(exitCode, "", err.toString(StandardCharsets.UTF_8));
    }

    @Test
    void anUnexpectedFailureIsOneFixedLine() {
        String line =
            "webadmin-probe: failed unexpectedly (run again with --verbose for the stack trace)";
        Run plain = probeWithBrokenOutput("role", "webusers", "alice");
        Run verbose = probeWithBrokenOutput("--verbose", "role", "webusers", "alice");
        Run json = probeWithBrokenOutput("--json", "--verbose", "role", "webusers", "alice");
        assertAll(()
                      -> assertEquals(new Run(1, "", line + "\n"), plain),
            ()
                -> assertEquals(line, verbose.errLines().get(0)),
            ()
                -> assertEquals("java.lang.IllegalStateException: standard output is gone",
                    verbose.errLines().get(1)),
            ()
                -> assertEquals(1, json.errLines().size(), json.err()),
            ()
                -> assertTrue(json.err().startsWith("{\"error\":\"failed unexpectedly (run again "
                                  + "with --verbose for the stack trace)\",\"exitCode\":1,"
                                  + "\"stackTrace\":[\"java.lang.IllegalStateException: standard "
                                  + "output is gone\","),
                    json.err()));
    }

    // ---- completion ----------------------------------------------------------

    // The directory completion runs in, which holds only the files that it offers.
    static Path completing() throws IOException {
        return Files.createDirectories(files.resolve("completing"));
    }

    static final String COMPLETION_HEADING =
        "Bash completion in this shell (add the line to ~/.bashrc to keep it):";

    // The command the help prints, one whole line under its heading, the last of the help.
    static String completionLine(String help) {
        List<String> lines = help.lines().toList();
        assertEquals(COMPLETION_HEADING, lines.get(lines.size() - 2), help);
        String line = lines.get(lines.size() - 1);
        assertTrue(line.startsWith("  source <(") && line.endsWith(" generate-completion)"), help);
        return line.strip();
    }

    // The help's command, run as printed, makes completion that offers what fits.
    static List<String> completions(String... words) throws Exception {
        Map<String, String> build =
            Map.of("WEBADMIN_PROBE_BUILD", System.getProperty("probe.build"));
        Run help = start(List.of(System.getProperty("probe.wrapper"), "--help"), build);
        return completions(completionLine(help.out()), build, words);
    }

    static List<String> completions(String line, Map<String, String> environment, String... words)
        throws Exception {
        String script = line + "\n"
            + "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\";"
            + " COMP_POINT=${#COMP_LINE}\n"
            + "_webadmin_probe 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
        List<String> command = new ArrayList<>(List.of("bash", "-c", script, "bash"));
        command.addAll(List.of(words));
        ProcessBuilder builder = new ProcessBuilder(command).directory(completing().toFile());
        builder.environment().remove("WEBADMIN_PROBE_BUILD");
        builder.environment().putAll(environment);
        Process process = builder.redirectError(ProcessBuilder.Redirect.DISCARD).start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, process.waitFor());
        return out.lines().filter(offered -> !offered.isEmpty()).sorted().toList();
    }

    @Test
    void completionOffersTopicsAfterHelpAndCommandsAfterOptions() throws Exception {
        List<String> topics = completions("webadmin-probe", "help", "");
        assertAll(
            ()
                -> assertEquals(List.of("bypass", "config", "datacapture-read", "demo", "doctor",
                                    "eg-read", "generate-completion", "help", "role"),
                    topics),
            ()
                -> assertEquals(List.of("doctor"),
                    completions("webadmin-probe", "--config", "a.conf", "--json", "do")),
            ()
                -> assertEquals(List.of("--verbose", "--version"),
                    completions("webadmin-probe", "role", "--ver")),
            () -> assertEquals(List.of(), completions("webadmin-probe", "role", "")));
    }

    // The FILE of --config, either form, as bash splits the line ('=' breaks words) or not:
    // names with blanks and glob characters come whole, never split or expanded.
    static Stream<Arguments> configCompletions() {
        return Stream.of(
            Arguments.of(List.of("--config", "completable"),
                List.of("completable broker.conf", "completable-b*r.conf", "completable-bar.conf")),
            Arguments.of(List.of("--config", "completable-b*"), List.of("completable-b*r.conf")),
            Arguments.of(List.of("--config", "completable\\ "), List.of("completable broker.conf")),
            Arguments.of(List.of("--config", "'completable b"), List.of("completable broker.conf")),
            Arguments.of(
                List.of("--config", "=", "completable\\ "), List.of("completable broker.conf")),
            Arguments.of(List.of("--config", "="),
                List.of("completable broker.conf", "completable-b*r.conf", "completable-bar.conf")),
            Arguments.of(List.of("--config=completable-b"),
                List.of("--config=completable-b*r.conf", "--config=completable-bar.conf")));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("configCompletions")
    void completionOffersFileNamesAsTheyAreAfterConfig(List<String> typed, List<String> offered)
        throws Exception {
        for (String name :
            List.of("completable broker.conf", "completable-b*r.conf", "completable-bar.conf")) {
            Files.writeString(completing().resolve(name), "");
        }
        List<String> words = new ArrayList<>(List.of("webadmin-probe"));
        words.addAll(typed);
        assertEquals(offered, completions(words.toArray(new String[0])));
    }

    // Whatever the wrapper's path holds, the completion line stays one line, shows nothing
    // that moves the terminal or shows as nothing, and bash reads the path back exactly.
    static Stream<String> wrapperPaths() {
        return Stream.of("/opt/web admin/webadmin-probe", "/opt/it's $HOME/webadmin-probe",
            "/opt/back\\slash/webadmin-probe", "/opt/two\nlines/webadmin-probe",
            "/opt/\u001b[31mred\u001b[0m/webadmin-probe", "/opt/zero\u200bwidth/webadmin-probe",
            "/opt/tag\udb40\udc01/webadmin-probe", "/opt/caf\u00e9 \ud83d\ude00/webadmin-probe");
    }

    // Named by number alone: a path here may move the terminal.
    @ParameterizedTest(name = "[{index}]")
    @MethodSource("wrapperPaths")
    void theCompletionLineNamesAnyWrapperPathOnOneLine(String wrapper) throws Exception {
        List<String> command = jar(LIBRARY_PATH, "--help");
        command.add(1, "-Dwebadmin.probe.wrapper=" + wrapper);
        String line = completionLine(start(command, Map.of("LC_ALL", "C.UTF-8")).out());
        String word =
            line.substring("source <(".length(), line.lastIndexOf(" generate-completion)"));
        ProcessBuilder echo = new ProcessBuilder("bash", "-c", "printf '%s' " + word);
        echo.environment().put("LC_ALL", "C.UTF-8");
        Process shell = echo.redirectError(ProcessBuilder.Redirect.INHERIT).start();
        String read = new String(shell.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertAll(()
                      -> assertEquals(0, shell.waitFor()),
            ()
                -> assertEquals(wrapper, read, line),
            ()
                -> assertTrue(
                    line.codePoints().allMatch(point -> Text.escapeOf(point) == null), line));
    }

    // ---- the checkout's scripts ---------------------------------------------------

    static Arguments script(
        List<String> line, Map<String, String> environment, int exitCode, String out, String err) {
        return Arguments.of(String.join(" ", line), line, environment, false, exitCode, out, err);
    }

    // A help that cannot be written is lost: said in one line, and the script fails.
    static Arguments scriptToAFullDisk(List<String> line) {
        return Arguments.of(String.join(" ", line) + " >/dev/full", line, Map.of(), true, 1, "",
            ".*: No space left on device\n");
    }

    static Stream<Arguments> scriptLines() {
        String sections = ".*\n  brokerEG .*\n  dataCapture .*\n  role .*\n  bypass .*"
            + "\n  entries .*\n  lengths .*\n  threads .*\n";
        String legs = "(?s).*passed, failed or skipped.*\n  linux .*\n  asan .*\n  tsan .*"
            + "\n  fuzz .*\n  windows .*\n  msvc-abi .*\n  coverage .*";
        String bench = "run-benchmarks: %s \\(see ./run-benchmarks --help\\)\n";
        return Stream.of(
            script(List.of("run-benchmarks", "--help"), Map.of(), 0,
                "(?s)Usage: ./run-benchmarks \\[RESULTS.md\\]\n.*Measures every native method"
                    + sections,
                ""),
            script(List.of("run-benchmarks", "-h"), Map.of(), 0,
                "(?s)Usage: ./run-benchmarks .*" + sections, ""),
            script(List.of("run-benchmarks", "help"), Map.of(), 2, "",
                String.format(bench,
                    "'help' is not a results file: give a Markdown file's path, ending in .md")),
            script(List.of("run-benchmarks", "--frob"), Map.of(), 2, "",
                String.format(bench, "unknown option '--frob'")),
            script(List.of("run-benchmarks", "a.md", "b.md"), Map.of(), 2, "",
                String.format(bench, "one results file at most, not 2")),
            script(List.of("run-benchmarks"), Map.of("BENCH_OPTS", "-Dbench.sections=role,bypas"),
                2, "", String.format(bench, "unknown section 'bypas' in BENCH_OPTS")),
            // A word with a control character is shown in bash's quoting: one line, read back.
            script(List.of("run-benchmarks"),
                Map.of("BENCH_OPTS", "-Dbench.sections=role,by\rpass"), 2, "",
                String.format(bench, "unknown section \\$'by\\\\rpass' in BENCH_OPTS")),
            script(List.of("run-tests", "--help"), Map.of(), 0, legs, ""),
            scriptToAFullDisk(List.of("run-tests", "--help")),
            scriptToAFullDisk(List.of("run-benchmarks", "--help")),
            script(List.of("run-tests", "linux", "-h"), Map.of(), 0, legs, ""),
            script(List.of("run-tests", "frob"), Map.of(), 2, "",
                "run-tests: unknown leg 'frob' \\(see ./run-tests --help\\)\n"),
            script(List.of("run-tests", "fr\nob"), Map.of(), 2, "",
                "run-tests: unknown leg \\$'fr\\\\nob' \\(see ./run-tests --help\\)\n"),
            // A leg asked for by name that cannot run says so, and why, and fails the run.
            script(List.of("run-tests", "msvc-abi"), Map.of(), 3,
                "\nrun-tests:\n  msvc-abi  skipped: WEBADMIN_MSVC_STL is not set .*\n", ""));
    }

    // Help and bad usage install and build nothing: cmake, apt-get and dpkg-query (which the
    // check of what is installed asks first) on the PATH leave a mark when run.
    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("scriptLines")
    void theScriptsHelpAndBadUsageRunNothing(String name, List<String> line,
        Map<String, String> environment, boolean outputToFull, int exitCode, String out, String err)
        throws Exception {
        Path bin = Files.createDirectories(files.resolve("marking-bin"));
        Path mark = files.resolve("ran-" + line.get(0));
        for (String tool : List.of("cmake", "apt-get", "dpkg-query")) {
            Path fake = Files.writeString(
                bin.resolve(tool), "#!/bin/sh\necho \"$0 $*\" >>'" + mark + "'\nexit 1\n");
            fake.toFile().setExecutable(true);
        }
        List<String> command = new ArrayList<>(line);
        command.set(
            0, Path.of(System.getProperty("probe.wrapper")).resolveSibling(line.get(0)).toString());
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().remove("WEBADMIN_MSVC_STL");
        builder.environment().remove("BENCH_OPTS");
        builder.environment().put("PATH", bin + ":" + System.getenv("PATH"));
        builder.environment().putAll(environment);
        Path outFile = Files.createTempFile(files, "out", ".txt");
        Path errFile = Files.createTempFile(files, "err", ".txt");
        Process process =
            builder.redirectOutput(outputToFull ? Path.of("/dev/full").toFile() : outFile.toFile())
                .redirectError(errFile.toFile())
                .start();
        Run run = new Run(process.waitFor(), Files.readString(outFile), Files.readString(errFile));
        assertAll(()
                      -> assertEquals(exitCode, run.exitCode(), run.err()),
            ()
                -> assertTrue(
                    out.isEmpty() ? run.out().isEmpty() : run.out().matches(out), run.out()),
            ()
                -> assertTrue(
                    err.isEmpty() ? run.err().isEmpty() : run.err().matches(err), run.err()),
            () -> assertFalse(Files.exists(mark), () -> "ran: " + readOrEmpty(mark)));
    }

    static String readOrEmpty(Path file) {
        try {
            return Files.readString(file);
        } catch (IOException e) {
            return "";
        }
    }

    // README says of the legs what the script's help says.
    @Test
    void readmeSaysWhatRunTestsSaysOfTheLegs() throws Exception {
        String readme = Files.readString(
            Path.of(System.getProperty("probe.wrapper")).resolveSibling("README.md"));
        assertTrue(
            readme.replaceAll("\\s+", " ").contains("one line per leg: passed, failed or skipped"),
            "README");
    }

    // ---- the doctor's paths -----------------------------------------------------

    // "..", after a link, is resolved as the system resolves it, not by cutting the text.
    @Test
    void theDoctorNamesTheFilesItLoadedWherevereItRunsFrom() throws Exception {
        Path real = Files.createDirectories(files.resolve("real/inner"));
        Path config = Files.writeString(
            files.resolve("real/resolved.conf"), "user webusers alice role admin\n");
        Path link = files.resolve("linked");
        Files.deleteIfExists(link);
        Files.createSymbolicLink(link, real);
        ProcessBuilder builder =
            new ProcessBuilder(jar(LIBRARY_PATH, "--config", "linked/../resolved.conf", "doctor"))
                .directory(files.toFile());
        builder.environment().keySet().removeIf(name -> name.startsWith("KEL_"));
        Process process = builder.redirectErrorStream(true).start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, process.waitFor(), out);
        Path library = Path.of(LIBRARY_PATH.split(":")[0], "libWebAdminAccess.so").toRealPath();
        assertAll(
            ()
                -> assertTrue(out.contains("\nconfiguration  " + config.toRealPath() + "\n"), out),
            () -> assertTrue(out.startsWith("library        " + library + "\n"), out));
    }

    // ---- the wrapper, wherever it sits and whoever runs it ------------------------

    @ParameterizedTest(name = "[{index}] {0}")
    @org.junit.jupiter.params.provider.ValueSource(strings = {"text", "--json"})
    void aBuildDirectoryThatCannotBeWrittenIsNamedWithItsFix(String form) throws Exception {
        // A file's child: no user may make it, root included.
        String build = file("a-file", "").resolve("build").toString();
        List<String> command = new ArrayList<>(List.of(System.getProperty("probe.wrapper")));
        if (form.equals("--json")) {
            command.add("--json");
        }
        command.addAll(List.of("role", "webusers", "alice"));
        Run run = start(command, Map.of("WEBADMIN_PROBE_BUILD", build));
        String message = "cannot write the build directory " + build
            + ": set WEBADMIN_PROBE_BUILD to a directory this user may write";
        assertEquals(new Run(1, "",
                         form.equals("--json") ? "{\"error\":\"" + message + "\",\"exitCode\":1}\n"
                                               : "webadmin-probe: " + message + "\n"),
            run);
    }

    // The wrapper's own lines, before the tool exists, are JSON with --json too: a failed
    // build is one object that names its log.
    @Test
    void aFailedBuildInJsonIsOneObjectNamingItsLog() throws Exception {
        Path build = files.resolve("failing-build");
        Run run = start(List.of(System.getProperty("probe.wrapper"), "--json", "role", "a", "b"),
            Map.of("WEBADMIN_PROBE_BUILD", build.toString(), "CXX", "/nonexistent/c++"));
        List<String> err = run.errLines();
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertEquals("", run.out()),
            ()
                -> assertEquals(2, err.size(), run.err()),
            ()
                -> assertTrue(err.stream().allMatch(WebAdminProbeTest::isOneJsonObject), run.err()),
            ()
                -> assertEquals("{\"notice\":\"configuring " + build + "\"}", err.get(0)),
            ()
                -> assertTrue(err.get(1).startsWith("{\"error\":\"build failed: cmake --fresh ")
                        && err.get(1).endsWith(
                            "; its log: " + build + "/webadmin-probe-build.log\",\"exitCode\":1}"),
                    err.get(1)),
            () -> assertTrue(Files.size(build.resolve("webadmin-probe-build.log")) > 0));
    }

    // A checkout under a directory whose name holds a quote and a dollar sign builds and
    // answers: every command of the build takes its paths as they are. Its path is long, and
    // the completion line of its help, pasted as printed, loads the completion. A build
    // directory whose build files were removed is configured afresh, once.
    @Test
    void aCheckoutUnderAnAwkwardDirectoryBuildsAndAnswers() throws Exception {
        Path source = Path.of(System.getProperty("probe.wrapper")).getParent();
        Path clone = Files.createDirectories(files.resolve("it's $here and a name long enough"))
                         .resolve("for a path of more than eighty characters")
                         .resolve("checkout");
        assertTrue(clone.resolve("webadmin-probe").toString().length() > 80, clone.toString());
        Process copy = new ProcessBuilder("bash", "-c",
            "cd \"$1\" && if git rev-parse 2>/dev/null; then git ls-files -z --cached --others"
                + " --exclude-standard | xargs -0 cp --parents -t \"$2\"; else tar -cf -"
                + " --exclude=./build . | tar -xf - -C \"$2\"; fi",
            "bash", source.toString(), Files.createDirectories(clone).toString())
                           .redirectErrorStream(true)
                           .start();
        String copied = new String(copy.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, copy.waitFor(), copied);
        List<String> command =
            List.of(clone.resolve("webadmin-probe").toString(), "role", "webusers", "carol");
        // Built with a TMPDIR that is gone, where the compiler would fail to make its files.
        Run run = start(command, Map.of("TMPDIR", files.resolve("gone").toString()));
        String configuring = "webadmin-probe: configuring " + clone.resolve("build/probe") + "\n";
        assertEquals(new Run(0, "role: carol\n", configuring), run);
        Run help = start(List.of(clone.resolve("webadmin-probe").toString(), "--help"), Map.of());
        assertEquals(List.of("demo"),
            completions(completionLine(help.out()), Map.of(), "webadmin-probe", "dem"));
        Path build = clone.resolve("build/probe");
        removeTree(build.resolve("CMakeFiles"));
        assertEquals(new Run(0, "role: carol\n", configuring), start(command, Map.of()));
        // When configuring afresh fails too, one line says what to remove.
        removeTree(build.resolve("CMakeFiles"));
        List<String> json = new ArrayList<>(command);
        json.add(1, "--json");
        Run broken = start(json, Map.of("CXX", "/nonexistent/c++"));
        assertEquals(new Run(1, "",
                         "{\"notice\":\"configuring " + build + "\"}\n"
                             + "{\"error\":\"build failed: its configuration is damaged and"
                             + " configuring afresh failed too; its log: " + build
                             + "/webadmin-probe-build.log; remove " + build
                             + ", or set WEBADMIN_PROBE_BUILD to another directory\","
                             + "\"exitCode\":1}\n"),
            broken);
    }

    private static void removeTree(Path top) throws IOException {
        try (Stream<Path> paths = Files.walk(top)) {
            paths.sorted(java.util.Comparator.reverseOrder())
                .forEach(path -> path.toFile().delete());
        }
    }

    // The wrapper in a poor environment, run from bash as a user would: $1 is the wrapper,
    // $2 a directory of the test's own. Each answers, or fails in one line of its own.
    static Stream<Arguments> poorEnvironments() {
        String notOurs = "holds %s, which is left as it is: set WEBADMIN_PROBE_BUILD to a"
            + " directory that is empty, new, or this checkout's build";
        String descriptors = "the tool needs 16 open files at once; this process may have 15"
            + " \\(ulimit -n\\): raise it";
        String carol =
            "{\"command\":\"role\",\"data\":\"webusers\",\"user\":\"carol\",\"role\":\"carol\"}\n";
        // The build directory's contents after the run, compared with what they were.
        String untouched = "; status=$?; [ \"$(ls -A build)\" = \"$kept\" ] && cmp -s build/"
            + "\"$kept\" \"$2/kept\" || exit 99; exit $status";
        // The wrapper's options (%1$s) and the signal (%2$s) sent to its JVM once that waits,
        // with core files allowed: none is left where it ran. HotSpot's summary is all that
        // reaches standard output, and its report is in the build directory. pgrep runs without
        // the sanitizer's runtime that the asan leg preloads, under which it never returns.
        String crashOfTheJvm = "cd \"$2\" && ulimit -Sc \"$(ulimit -Hc)\" && rm -f fifo && mkfifo"
            + " fifo && { \"$1\" %1$s --config fifo role webusers carol >summary & w=$!; n=0; until"
            + " for p in $(env -u LD_PRELOAD pgrep -P $w); do grep -qs wait_for_partner"
            + " /proc/$p/task/*/wchan && j=$p; done; [ -n \"${j-}\" ]; do n=$((n + 1));"
            + " [ $n -lt 2400 ] || exit 98; sleep 0.05; done; kill -%2$s $j; wait $w; status=$?;"
            + " [ \"$(head -c 2 summary)\" = '#' ] && rm summary"
            + " \"$WEBADMIN_PROBE_BUILD/hs_err_pid$j.log\" || exit 97; [ \"$(ls)\" = fifo ] || exit 99;"
            + " exit $status; }";
        return Stream.of(Arguments.of("sh runs the wrapper", "sh \"$1\" role webusers carol", 0,
                             "role: carol\n", ""),
            Arguments.of("a locale that is not installed",
                "LC_ALL=xx_XX.UTF-8 \"$1\" role webusers carol", 0, "role: carol\n", ""),
            Arguments.of("a locale that is not installed, with --json",
                "LANG=xx_XX.UTF-8 \"$1\" --json role webusers carol", 0, carol, ""),
            Arguments.of("a TMPDIR that is gone, with --json",
                "TMPDIR=\"$2/gone\" \"$1\" --json role webusers carol", 0, carol, ""),
            Arguments.of("a working directory that was removed",
                "mkdir \"$2/removed\" && cd \"$2/removed\" && rmdir \"$2/removed\" && \"$1\""
                    + " role webusers carol",
                0, "role: carol\n",
                "sh: 0: getcwd\\(\\) failed: No such file or directory\nwebadmin-probe: the"
                    + " current directory no longer exists: the tool runs in an empty one\n"),
            Arguments.of("ulimit -n 15", "ulimit -n 15; \"$1\" role webusers carol", 1, "",
                "webadmin-probe: " + descriptors + "\n"),
            Arguments.of("ulimit -n 15, with --json",
                "ulimit -n 15; \"$1\" --json role webusers carol", 1, "",
                "\\{\"error\":\"" + descriptors + "\",\"exitCode\":1\\}\n"),
            Arguments.of("ulimit -n 16, what the tool needs with a configuration and a log",
                "echo 'user webusers alice role guest' >\"$2/guest.conf\"; ulimit -n 16;"
                    + " KEL_LOG_FILE=\"$2/log\" KEL_LOG_FILTER=3 \"$1\" --config \"$2/guest.conf\""
                    + " role webusers alice && [ -s \"$2/log\" ]",
                0, "role: guest\n", ""),
            Arguments.of("another project's build directory",
                "mkdir -p \"$2/other/build\" && cd \"$2/other\" && kept=CMakeCache.txt && printf"
                    + " 'CMAKE_HOME_DIRECTORY:INTERNAL=%s\\nCMAKE_PROJECT_NAME:STATIC=Other\\n'"
                    + " \"$2\" | tee build/CMakeCache.txt >\"$2/kept\" && WEBADMIN_PROBE_BUILD=build"
                    + " \"$1\" role webusers carol" + untouched,
                1, "",
                "webadmin-probe: .*/other/build "
                    + String.format(notOurs, "the CMake build of Other from .*") + "\n"),
            Arguments.of("a directory of somebody's files",
                "mkdir -p \"$2/notes/build\" && cd \"$2/notes\" && kept=notes.txt && echo mine |"
                    + " tee build/notes.txt >\"$2/kept\" && WEBADMIN_PROBE_BUILD=build \"$1\" --json"
                    + " role webusers carol" + untouched,
                1, "",
                "\\{\"error\":\".*/notes/build "
                    + String.format(notOurs, "files that are not a build")
                    + "\",\"exitCode\":1\\}\n"),
            // scripts/ensure-packages over a dpkg-query and an apt-get of the test's own, which
            // answer as Debian's do for a package on hold and for a failed install.
            Arguments.of("a package on hold is installed",
                "mkdir -p \"$2/bin\" && printf '#!/bin/sh\\ncase \"$*\" in *db:Status-Status*) echo"
                    + " installed;; *) echo \"hold ok installed\";; esac\\n' >\"$2/bin/dpkg-query\""
                    + " && printf '#!/bin/sh\\nexit 100\\n' >\"$2/bin/apt-get\" && chmod +x"
                    + " \"$2/bin/\"* && PATH=\"$2/bin:$PATH\" \"${1%/*}/scripts/ensure-packages\" held",
                0, "", ""),
            Arguments.of("an install that apt-get fails",
                "mkdir -p \"$2/bin\" && printf '#!/bin/sh\\necho not-installed\\n'"
                    + " >\"$2/bin/dpkg-query\" && printf '#!/bin/sh\\nexit 100\\n' >\"$2/bin/apt-get\""
                    + " && chmod +x \"$2/bin/\"* && PATH=\"$2/bin:$PATH\""
                    + " \"${1%/*}/scripts/ensure-packages\" absent >&2",
                1, "",
                "(Installing: absent\ncannot install absent: apt-get failed|Missing packages; run:"
                    + " sudo apt-get install -y absent)\n"),
            // A first configure of the wrapper's cut short, and a torn cache in a directory
            // it locked, are its own: configured afresh (here with no compiler, to fail fast).
            Arguments.of("a first configure that was cut short",
                "mkdir -p \"$2/cut/CMakeFiles\" && touch \"$2/cut/webadmin-probe-build.log\" &&"
                    + " WEBADMIN_PROBE_BUILD=\"$2/cut\" CXX=/nonexistent/c++ \"$1\" --json"
                    + " role webusers carol",
                1, "",
                "\\{\"notice\":\"configuring .*/cut\"\\}\n\\{\"error\":\"build failed: cmake --fresh .*\\}\n"),
            Arguments.of("a torn cache in a directory the wrapper locked",
                "mkdir -p \"$2/torn\" && touch \"$2/torn/webadmin-probe.lock\" && printf CMAKE_HO"
                    + " >\"$2/torn/CMakeCache.txt\" && WEBADMIN_PROBE_BUILD=\"$2/torn\""
                    + " CXX=/nonexistent/c++ \"$1\" --json role webusers carol",
                1, "",
                "\\{\"notice\":\"configuring .*/torn\"\\}\n\\{\"error\":\"build failed: cmake --fresh .*\\}\n"),
            Arguments.of("CMake's files alone, of a configure that was not the wrapper's",
                "mkdir -p \"$2/theirs/CMakeFiles\" && WEBADMIN_PROBE_BUILD=\"$2/theirs\" \"$1\""
                    + " role webusers carol",
                1, "",
                "webadmin-probe: .*/theirs " + String.format(notOurs, "files that are not a build")
                    + "\n"),
            // Shown as the tool shows names; the JSON line is UTF-8 (read strictly).
            Arguments.of("a build directory named with ESC, U+202E and the byte 0xE9",
                "d=\"$2/\"$'x\\e\\u202e\\xe9'; mkdir -p \"$d\" && touch \"$d/f\" &&"
                    + " WEBADMIN_PROBE_BUILD=\"$d\" \"$1\" --json role webusers carol",
                1, "",
                "\\{\"error\":\".*/x\\\\u001B\\\\u202E\ufffd holds files that are not a build.*\\}\n"),
            // The JVM crashes under a signal sent to it alone once it waits in a FIFO's open:
            // the wrapper names the report.
            Arguments.of("a crash of the JVM", String.format(crashOfTheJvm, "", "SEGV"), 1, "",
                "webadmin-probe: the JVM crashed; its report: .*/hs_err_pid[0-9]+\\.log\n"),
            Arguments.of("a crash of the JVM, with --json",
                String.format(crashOfTheJvm, "--json", "BUS"), 1, "",
                "\\{\"error\":\"the JVM crashed; its report: .*/hs_err_pid[0-9]+\\.log\","
                    + "\"exitCode\":1\\}\n"),
            // The tool's own error with exit code 1 stands alone.
            Arguments.of("an answer to a full disk, with --json",
                "\"$1\" --json role webusers carol >/dev/full", 1, "",
                "\\{\"error\":\"cannot write the answer to standard output\",\"exitCode\":1\\}\n"),
            Arguments.of("a JVM that cannot start, with --json",
                "JAVA_TOOL_OPTIONS=-XX:+NoSuchFlag \"$1\" --json role webusers carol", 1, "",
                "(\\{\"notice\":\"the JVM says: [^\\n]*\"\\}\n)+\\{\"error\":\"the JVM ended before"
                    + " the tool could answer \\(exit code 1\\)\",\"exitCode\":1\\}\n"));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("poorEnvironments")
    void theWrapperInAPoorEnvironmentAnswersOrSaysWhyInOneLine(
        String name, String script, int exitCode, String out, String err) throws Exception {
        Path own =
            Files.createDirectories(files.resolve("poor-" + Integer.toHexString(name.hashCode())));
        Run run = start(List.of("bash", "-c", script, "bash", System.getProperty("probe.wrapper"),
                            own.toString()),
            Map.of("WEBADMIN_PROBE_BUILD", System.getProperty("probe.build")));
        assertAll(()
                      -> assertEquals(exitCode, run.exitCode(), run.err()),
            ()
                -> assertEquals(out, run.out()),
            () -> assertTrue(run.err().matches(err), run.err()));
    }

    // A run that waits for another's build says so, once, then answers.
    @Test
    void aWaitForTheBuildLockIsSaid() throws Exception {
        String build = System.getProperty("probe.build");
        Process holder = new ProcessBuilder(
            "flock", Path.of(build, "webadmin-probe.lock").toString(), "-c", "echo held; sleep 2")
                             .start();
        try {
            assertEquals("held\n",
                new String(holder.getInputStream().readNBytes(5), StandardCharsets.UTF_8));
            Run run =
                start(List.of(System.getProperty("probe.wrapper"), "role", "webusers", "carol"),
                    Map.of("WEBADMIN_PROBE_BUILD", build));
            assertEquals(new Run(0, "role: carol\n",
                             "webadmin-probe: waiting for another run's build in " + build + "\n"),
                run);
        } finally {
            holder.destroyForcibly();
        }
    }

    @Test
    void aLinkToTheWrapperRunsTheToolOfItsCheckout() throws Exception {
        Path link = files.resolve("webadmin-probe-link");
        Files.createSymbolicLink(link, Path.of(System.getProperty("probe.wrapper")));
        Run run = start(List.of(link.toString(), "role", "webusers", "carol"),
            Map.of("WEBADMIN_PROBE_BUILD", System.getProperty("probe.build")));
        assertEquals(new Run(0, "role: carol\n", ""), run);
    }

    // A configure that was cut short leaves a cache behind, as does one for
    // another checkout; neither may keep the wrapper from building.
    @Test
    void aBuildDirectoryLeftByAnUnfinishedConfigureIsConfiguredAfresh() throws Exception {
        Path build = Files.createDirectories(files.resolve("unfinished-build"));
        Files.writeString(build.resolve("CMakeCache.txt"),
            "CMAKE_HOME_DIRECTORY:INTERNAL=/nowhere/else\nCMAKE_PROJECT_NAME:STATIC=WebAdminAccess\n");
        Run run = start(List.of(System.getProperty("probe.wrapper"), "role", "webusers", "carol"),
            Map.of("WEBADMIN_PROBE_BUILD", build.toString()));
        assertEquals(
            new Run(0, "role: carol\n", "webadmin-probe: configuring " + build + "\n"), run);
    }

    @Test
    void theWrapperBuildsIfNeededAndRunsTheDemo() throws Exception {
        List<String> command = List.of(System.getProperty("probe.wrapper"), "demo");
        Run run = start(command, Map.of("WEBADMIN_PROBE_BUILD", System.getProperty("probe.build")));
        assertAll(()
                      -> assertEquals("", run.err()),
            ()
                -> assertEquals(0, run.exitCode()),
            ()
                -> assertTrue(run.out().startsWith("$ webadmin-probe doctor\nlibrary "), run.out()),
            ()
                -> assertTrue(run.out().contains("\nall checks passed\n\n$ webadmin-probe role "
                                  + "webusers alice\nrole: admin\n\n"),
                    run.out()),
            ()
                -> assertTrue(run.out().contains("\n$ webadmin-probe bypass 1 BRK1 default\n"
                                  + "KEY            VALUE\nname           BRK1\n"),
                    run.out()),
            ()
                -> assertTrue(run.out().endsWith("\"role is generic; mapping username to role\" "
                                  + "\"carol\"\n  FastExit token=3 \"Java_com_tevo_broker_config_"
                                  + "webadmin_WebAdminBrokerProxy_getWebUserRole\" \"carol\"\n\n"),
                    run.out()));
    }

    static Stream<Arguments> traceGates() {
        return Stream.of(
            Arguments.of(Map.of(), List.of(),
                "trace gate     closed \\(KEL_LOG_FILTER unset\\): the calls wrote no trace records"),
            Arguments.of(Map.of("KEL_LOG_FILTER", "2"), List.of(),
                "trace gate     closed \\(KEL_LOG_FILTER=2\\): the calls wrote no trace records"),
            Arguments.of(Map.of("KEL_LOG_FILTER", "3"), List.of(),
                "trace gate     open \\(KEL_LOG_FILTER=3\\): the calls wrote [1-9][0-9]* records"),
            Arguments.of(Map.of(), List.of("--trace"),
                "trace gate     open \\(--trace\\): the calls wrote [1-9][0-9]* records"));
    }

    // What became of each variable, as it is: KEL_STANDIN_CONFIG beside --config is not read;
    // with --trace and a log filter that is not a level, the gate is said once: the log filter
    // line says what the variable gave, the gate line that --trace opened it.
    @Test
    void theDoctorTellsWhatBecameOfEachVariable() throws Exception {
        String sample = Path.of(System.getProperty("probe.wrapper"))
                            .resolveSibling("config/sample-platform.conf")
                            .toString();
        Run run = start(jar(LIBRARY_PATH, "--trace", "--config", sample, "doctor"),
            Map.of("KEL_LOG_FILTER", "abc", "KEL_STANDIN_CONFIG", "/nonexistent/B.conf"));
        List<String> rows =
            run.out().lines().takeWhile(line -> !line.startsWith("trace: ")).toList();
        List<String> gate = rows.stream()
                                .filter(row
                                    -> row.startsWith("log filter ")
                                        || row.startsWith("trace gate ") || row.contains("closed"))
                                .toList();
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertTrue(rows.contains("configuration  " + sample
                                  + " (--config; KEL_STANDIN_CONFIG=/nonexistent/B.conf is not"
                                  + " read)"),
                    run.out()),
            ()
                -> assertEquals(2, gate.size(), run.out()),
            ()
                -> assertEquals("log filter     FAILED: level 0 (KEL_LOG_FILTER 'abc' is not a"
                        + " 32-bit integer); set KEL_LOG_FILTER to a level, such as 3 to open the"
                        + " trace gate, or unset it",
                    gate.get(0)),
            ()
                -> assertTrue(
                    gate.get(1).matches("trace gate     open \\(--trace\\): the calls wrote"
                        + " [1-9][0-9]* records"),
                    gate.get(1)));
    }

    @ParameterizedTest(name = "{0} {1}")
    @MethodSource("traceGates")
    void doctorReportsTheTraceGateAndEveryExport(
        Map<String, String> environment, List<String> options, String gate) throws Exception {
        List<String> args = new ArrayList<>(options);
        args.add("doctor");
        Run run = start(jar(LIBRARY_PATH, args.toArray(new String[0])), environment);
        assertAll(()
                      -> assertEquals(0, run.exitCode()),
            ()
                -> assertEquals("", run.err()),
            ()
                -> assertTrue(run.out().lines().anyMatch(line -> line.matches(gate)), run.out()),
            ()
                -> assertTrue(run.out().contains("\nexport         getWebUserRole resolves\n"
                                  + "export         _isBrokerEGReadAuthorized resolves\n"
                                  + "export         _isDataCaptureReadAuthorized resolves\n"
                                  + "export         _processWebByPassRequest resolves\n"),
                    run.out()),
            ()
                -> assertTrue(
                    run.out().contains("\nconfiguration  sample-platform.conf (embedded)\n"),
                    run.out()));
    }

    // Only the control's library is found: the WebAdminAccess library is missing.
    static String withoutTheLibrary() {
        return LIBRARY_PATH.substring(LIBRARY_PATH.indexOf(':') + 1);
    }

    @Test
    void doctorFailsClearlyWithoutTheLibrary() throws Exception {
        Run run = start(jar(withoutTheLibrary(), "doctor"), Map.of());
        String missing =
            "libWebAdminAccess.so is not on java.library.path (" + withoutTheLibrary() + ")";
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertTrue(
                    run.out().startsWith("library        FAILED: " + missing + "\n"), run.out()),
            ()
                -> assertTrue(run.out().endsWith("\n1 problem found\n"), run.out()),
            ()
                -> assertEquals(
                    List.of("webadmin-probe: doctor: library: " + missing), run.errLines()));
    }

    @Test
    void aQuestionFailsClearlyWithoutTheLibrary() throws Exception {
        Run run = start(jar(withoutTheLibrary(), "role", "webusers", "alice"), Map.of());
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertEquals("", run.out()),
            ()
                -> assertEquals(List.of("webadmin-probe: cannot load the WebAdminAccess library: "
                                    + "no WebAdminAccess in java.library.path: "
                                    + withoutTheLibrary() + " (see 'webadmin-probe doctor')"),
                    run.errLines()));
    }

    @Test
    void theProcessExitsWithTheCodeOfBadInput() throws Exception {
        Run run = start(jar(LIBRARY_PATH, "bypass", "x", "a", "b"), Map.of());
        assertAll(()
                      -> assertEquals(2, run.exitCode()),
            ()
                -> assertEquals("", run.out()),
            ()
                -> assertEquals(
                    List.of("webadmin-probe: bypass: request type 'x' is not a 32-bit integer"),
                    run.errLines()));
        assertFalse(run.err().contains("\tat "));
    }

    // ---- invisible characters ------------------------------------------------

    // A name that holds a character that shows as nothing would pass for another name: each
    // kind of the escaped set shows escaped in the answer for people and in its JSON, in the
    // one spelling of the records (a character above U+FFFF as its two units).
    static Stream<Arguments> invisibleCharacters() {
        return Stream.of(Arguments.of("a control", "\u0007", "\\u0007"),
            Arguments.of("NUL", "\u0000", "\\0"), Arguments.of("C1", "\u0085", "\\u0085"),
            Arguments.of("a paragraph separator", "\u2029", "\\u2029"),
            Arguments.of("a zero-width space", "\u200b", "\\u200B"),
            Arguments.of("a word joiner", "\u2060", "\\u2060"),
            Arguments.of("an invisible operator", "\u2062", "\\u2062"),
            Arguments.of("a soft hyphen", "\u00ad", "\\u00AD"),
            Arguments.of("a byte-order mark", "\ufeff", "\\uFEFF"),
            Arguments.of("the Mongolian vowel separator", "\u180e", "\\u180E"),
            Arguments.of("an interlinear annotation mark", "\ufff9", "\\uFFF9"),
            Arguments.of(
                "a format character above U+FFFF (a tag)", "\udb40\udc01", "\\uDB40\\uDC01"),
            Arguments.of("a noncharacter", "\ufdd0", "\\uFDD0"),
            Arguments.of("the last noncharacter", "\udbff\udfff", "\\uDBFF\\uDFFF"),
            Arguments.of("a lone surrogate", "\udc00", "\\uDC00"));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("invisibleCharacters")
    void anInvisibleCharacterInANameShowsEscaped(String kind, String character, String shown)
        throws IOException {
        Path ownName = file("own-role.conf", "user webusers * role *\n");
        String name = "admin" + character;
        String json = shown.equals("\\0") ? "\\u0000" : shown;
        assertAll(()
                      -> assertEquals("role: admin" + shown + "\n",
                          probe("--config", ownName.toString(), "role", "webusers", name).out()),
            ()
                -> assertTrue(
                    probe("--json", "--config", ownName.toString(), "role", "webusers", name)
                        .out()
                        .endsWith(",\"role\":\"admin" + json + "\"}\n"),
                    kind));
    }

    // The set is whole: every format character and noncharacter this JVM knows shows escaped;
    // letters, marks and symbols of every plane show as they are (a format character of a
    // later Unicode than the JVM's is unassigned to it).
    @Test
    void everyFormatCharacterAndNoncharacterIsEscapedAndNothingVisible() {
        List<String> raw = new ArrayList<>();
        List<String> hidden = new ArrayList<>();
        for (int point = 0; point <= Character.MAX_CODE_POINT; point++) {
            int type = Character.getType(point);
            boolean invisible = type == Character.FORMAT || type == Character.CONTROL
                || type == Character.LINE_SEPARATOR || type == Character.PARAGRAPH_SEPARATOR
                || type == Character.SURROGATE || (point >= 0xFDD0 && point <= 0xFDEF)
                || (point & 0xFFFE) == 0xFFFE;
            String text = new String(Character.toChars(point));
            boolean escaped = !Text.escaped(text).equals(text);
            if (invisible && !escaped) {
                raw.add(String.format("U+%04X", point));
            } else if (!invisible && escaped && type != Character.UNASSIGNED) {
                hidden.add(String.format("U+%04X", point));
            }
        }
        assertAll(()
                      -> assertEquals(List.of(), raw, "shown raw"),
            () -> assertEquals(List.of(), hidden, "escaped though visible"));
    }

    // ---- hostile input ------------------------------------------------------

    /**
     * One hostile run: what it is given, and the one line it must leave on standard error. The
     * JVM may be given options of its own; with byte escapes, each argument goes through bash's
     * printf %b first, so that it may hold bytes that are not UTF-8.
     */
    record Hostile(String name, Map<String, String> environment, List<String> args,
        boolean outputToFull, int exitCode, String errLine, String out, List<String> jvm,
        boolean byteEscapes) {
        @Override
        public String toString() {
            return name;
        }

        Hostile withJvm(String... options) {
            return new Hostile(name, environment, args, outputToFull, exitCode, errLine, out,
                List.of(options), byteEscapes);
        }

        Hostile withByteEscapes() {
            return new Hostile(
                name, environment, args, outputToFull, exitCode, errLine, out, jvm, true);
        }

        List<String> command() {
            List<String> command = new ArrayList<>(jar(LIBRARY_PATH, args));
            command.addAll(1, jvm);
            if (byteEscapes) {
                command.addAll(0,
                    List.of("bash", "-c",
                        "words=(); for w in \"$@\"; do printf -v w '%b' \"$w\"; words+=(\"$w\");"
                            + " done; exec \"${words[@]}\"",
                        "bash"));
            }
            return command;
        }
    }

    static Path file(String name, byte[] content) throws IOException {
        return Files.write(files.resolve(name), content);
    }

    static Path file(String name, String content) throws IOException {
        return file(name, content.getBytes(StandardCharsets.UTF_8));
    }

    static Hostile hostile(String name, Map<String, String> environment, List<String> args,
        int exitCode, String errLine, String out) {
        return new Hostile(
            name, environment, args, false, exitCode, errLine, out, List.of(), false);
    }

    static Hostile configured(
        String name, Path config, int exitCode, String errLine, String out, String... question) {
        List<String> args = new ArrayList<>(List.of("--config", config.toString()));
        args.addAll(List.of(question));
        return hostile(name, Map.of(), args, exitCode, errLine, out);
    }

    static Path fifo() throws IOException, InterruptedException {
        Path fifo = files.resolve("no-reader.fifo");
        Files.deleteIfExists(fifo);
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.toString()).start().waitFor());
        return fifo;
    }

    static List<String> args(String... words) { return List.of(words); }

    static Stream<Hostile> hostileCases() throws IOException, InterruptedException {
        String lineLimit = "line longer than the limit of 65536 bytes";
        Path bigFile = file("big.conf", "#\n".repeat((64 << 19) + 1));
        Path longLine = file("long-line.conf",
            "bypass "
                + "7".repeat(60_000) + " a b\n");
        Path escapes = file("escapes.conf", "bypass \u001b[2J\u001b]0;owned\u0007 a b\n");
        Path passwords =
            file("passwords.conf", "root:$6$secretsalt$hashhashhash:0:0::/root:/bin/sh\n");
        byte[] overlong = {'g', 'r', 'a', 'n', 't', '-', 'd', 'a', 't', 'a', 'c', 'a', 'p', 't',
            'u', 'r', 'e', ' ', 'a', (byte) 0xC0, (byte) 0xAE, 'b', '\n'};
        Path ownName = file("own-name.conf", "user webusers * role *\n");
        Path secret = file("secret.conf", "\nS3cr3t-P4ss_w0rd\n\n");
        Path guest = file("guest.conf", "user webusers alice role guest\n");
        Path missing = files.resolve("missing.conf");
        String lost = "stand-in platform: records to '.*' are lost: ";
        String role = "\"Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole\"";
        String recordsOfAlice = "writeEntry token=1 \"javaStringToKelWstring\"\n"
            + "FastExit token=1 \"javaStringToKelWstring\" \"alice\"\n"
            + "writeEntry token=2 \"javaStringToKelWstring\"\n"
            + "FastExit token=2 \"javaStringToKelWstring\" \"webusers\"\n"
            + "FastEntry token=3 " + role + " \"webusers\" \"alice\"\n"
            + "FastTrace token=3 " + role + " \"looked up user; exists\" \"alice\" true\n"
            + "FastExit token=3 " + role + " \"admin\"\n";
        Map<String, String> badEnvironment = Map.of("KEL_STANDIN_CONFIG", "/dev/zero");
        String badEnvironmentError = "KEL_STANDIN_CONFIG: /dev/zero:1: " + lineLimit;
        return Stream.of(
            configured("--config /dev/zero", Path.of("/dev/zero"), 2,
                "webadmin-probe: /dev/zero:1: " + lineLimit, "", "role", "webusers", "alice"),
            hostile("KEL_STANDIN_CONFIG=/dev/zero", badEnvironment,
                args("role", "webusers", "alice"), 2, "webadmin-probe: " + badEnvironmentError, ""),
            hostile("KEL_STANDIN_CONFIG=/dev/zero with --json", badEnvironment,
                args("--json", "role", "webusers", "alice"), 2,
                "\\{\"error\":\"" + badEnvironmentError + "\",\"exitCode\":2\\}", ""),
            hostile("doctor with KEL_STANDIN_CONFIG=/dev/zero", badEnvironment, args("doctor"), 2,
                "webadmin-probe: doctor: configuration: " + badEnvironmentError, null),
            hostile("doctor --json with KEL_STANDIN_CONFIG=/dev/zero", badEnvironment,
                args("--json", "doctor"), 2,
                "\\{\"error\":\"doctor: configuration: " + badEnvironmentError
                    + "\",\"exitCode\":2\\}",
                null),
            configured("a file over the size limit", bigFile, 2,
                "webadmin-probe: .*big.conf: larger than the limit of 67108864 bytes", "", "role",
                "webusers", "alice"),
            configured("a directory", files, 2,
                "webadmin-probe: .*: cannot be read: Is a directory", "", "role", "a", "b"),
            configured("a 60,000-character bad field is cut", longLine, 2,
                "webadmin-probe: .*long-line.conf:1: request type '7{64}\\.\\.\\.' is not a "
                    + "32-bit integer",
                "", "role", "a", "b"),
            configured("terminal escapes from a file", escapes, 2,
                "webadmin-probe: .*escapes.conf:1: request type "
                    + "'\\\\u001B\\[2J\\\\u001B\\]0;owned\\\\u0007' is not a 32-bit integer",
                "", "role", "a", "b"),
            configured("a password file is not repeated", passwords, 2,
                "webadmin-probe: .*passwords.conf:1: not a configuration file \\(no line is a "
                    + "statement: user, grant-eg, grant-datacapture or bypass\\)",
                "", "role", "a", "b"),
            hostile("a one-word KEL_STANDIN_CONFIG is not repeated",
                Map.of("KEL_STANDIN_CONFIG", secret.toString()), args("role", "webusers", "alice"),
                2,
                "webadmin-probe: KEL_STANDIN_CONFIG: .*secret.conf:2: not a configuration file "
                    + "\\(no line is a statement: user, grant-eg, grant-datacapture or bypass\\)",
                ""),
            configured("a one-word --config is not repeated", secret, 2,
                "webadmin-probe: .*secret.conf:2: not a configuration file \\(no line is a "
                    + "statement: user, grant-eg, grant-datacapture or bypass\\)",
                "", "role", "a", "b"),
            configured("an overlong '.'", file("overlong.conf", overlong), 2,
                "webadmin-probe: .*overlong.conf:1: not valid UTF-8 \\(byte 0xC0 at column 20\\)",
                "", "role", "a", "b"),
            configured("a byte order mark",
                file("bom.conf", "\ufeffuser webusers alice role guest\n"), 0, null,
                "role: guest\n", "role", "webusers", "alice"),
            configured("a comment that is not UTF-8",
                file("latin-comment.conf",
                    new byte[] {'#', ' ', 'c', 'a', 'f', (byte) 0xE9, '\n', 'u', 's', 'e', 'r', ' ',
                        'a', ' ', 'b', ' ', 'r', 'o', 'l', 'e', ' ', 'c', '\n'}),
                2,
                "webadmin-probe: .*latin-comment.conf:1: not valid UTF-8 \\(byte 0xE9 at column 6\\)",
                "", "role", "a", "b"),
            configured("LF after a line that CR ended",
                file("mixed-ends.conf",
                    "user webusers alice role guest\ruser webusers bob role x\nuser webusers carol"
                        + " role y\r\n"),
                0, null, "role: y\n", "role", "webusers", "carol"),
            // Keys that a joining of their fields, with a blank or without, would make one.
            configured("keys whose fields meet",
                file("meeting-keys.conf",
                    "user a \"b c\" role x\nuser \"a b\" c role y\nuser a bc role z\n"
                        + "user ab c role w\n"),
                0, null, "role: w\n", "role", "ab", "c"),
            configured("CR line ends",
                file("cr.conf",
                    "# users\ruser webusers alice role guest\ruser webusers bob role x\r"),
                0, null, "role: x\n", "role", "webusers", "bob"),
            configured("a user name that forges a second answer", ownName, 0, null,
                "role: x\\nrole: admin\\u202E\n", "role", "webusers", "x\nrole: admin\u202e"),
            hostile("a line break in an unknown command", Map.of(), args("ro\nle\u001b[1m"), 2,
                "webadmin-probe: unknown command 'ro\\\\nle\\\\u001B\\[1m' \\(see 'webadmin-probe --help'\\)",
                ""),
            hostile("a 100,000-character unknown option is cut", Map.of(),
                args("--"
                    + "x".repeat(100_000)),
                2,
                "webadmin-probe: unknown option '-{2}x{62}\\.\\.\\.' \\(see 'webadmin-probe --help'\\)",
                ""),
            // The bounds count what is shown: an escape by its length.
            hostile("an unknown option of control characters is cut as shown", Map.of(),
                args("--"
                    + "\u0001".repeat(5_000)),
                2,
                "webadmin-probe: unknown option '-{2}(\\\\u0001){10}\\.\\.\\.' \\(see "
                    + "'webadmin-probe --help'\\)",
                ""),
            hostile("a long configuration path is cut in its error", Map.of(),
                args("--config", files.resolve("d".repeat(200)).resolve("x.conf").toString(),
                    "role", "a", "b"),
                2, "webadmin-probe: /.{63}\\.\\.\\.: cannot be read: No such file or directory",
                ""),
            hostile("an error with --json", Map.of(), args("--json", "frob"), 2,
                "\\{\"error\":\"unknown command 'frob' \\(see 'webadmin-probe --help'\\)\",\"exitCode\":2\\}",
                ""),
            hostile("doctor on a missing configuration", Map.of(),
                args("--config", missing.toString(), "doctor"), 2,
                "webadmin-probe: doctor: configuration: .*missing.conf: cannot be read: No such "
                    + "file or directory",
                null),
            hostile("non-ASCII digits in a request type", Map.of(),
                args("bypass", "\u0661", "a", "b"), 2,
                "webadmin-probe: bypass: request type '\u0661' is not a 32-bit integer", ""),
            hostile("a blank in a request type", Map.of(), args("bypass", " 1", "a", "b"), 2,
                "webadmin-probe: bypass: request type ' 1' is not a 32-bit integer", ""),
            hostile("a request type with a plus sign", Map.of(), args("bypass", "+0", "a", "b"), 0,
                null, "KEY     VALUE\nstate   running\nuptime  3h12m\n"),
            hostile("KEL_STANDIN_CONFIG wins over the sample",
                Map.of("KEL_STANDIN_CONFIG", guest.toString()), args("role", "webusers", "alice"),
                0, null, "role: guest\n"),
            hostile("a sink FIFO without a reader", Map.of("KEL_LOG_FILE", fifo().toString()),
                args("--trace", "datacapture-read", "orders.store"), 0,
                lost + "cannot be opened: it is a FIFO with no reader", null),
            hostile("a sink that cannot be written", Map.of("KEL_LOG_FILE", "/dev/full"),
                args("--trace", "datacapture-read", "orders.store"), 0,
                lost + "No space left on device", null),
            hostile("a sink in a missing directory",
                Map.of("KEL_LOG_FILE", missing.resolve("x.log").toString()),
                args("datacapture-read", "orders.store"), 0,
                lost + "cannot be opened: Not a directory|" + lost
                    + "cannot be opened: No such file or directory",
                "read authorised: yes\n"),
            // The answer goes to a file opened without O_APPEND: a record written through a
            // descriptor of its own would overwrite it.
            hostile("records to the tool's own standard output",
                Map.of("KEL_LOG_FILE", "/dev/stdout", "KEL_LOG_FILTER", "3"),
                args("role", "webusers", "alice"), 0, null, recordsOfAlice + "role: admin\n"),
            hostile("records to /dev/fd/1",
                Map.of("KEL_LOG_FILE", "/dev/fd/1", "KEL_LOG_FILTER", "3"),
                args("role", "webusers", "alice"), 0, null, recordsOfAlice + "role: admin\n"),
            hostile("records to standard output with --json",
                Map.of("KEL_LOG_FILE", "/dev/stdout", "KEL_LOG_FILTER", "3"),
                args("--json", "--trace", "role", "webusers", "alice"), 2,
                "\\{\"error\":\"KEL_LOG_FILE names the tool's standard output, where with --json"
                    + " every line is a JSON object: .*\",\"exitCode\":2\\}",
                ""),
            hostile("records to standard error with --json",
                Map.of("KEL_LOG_FILE", "/dev/stderr", "KEL_LOG_FILTER", "3"),
                args("--json", "doctor"), 2,
                "\\{\"error\":\"KEL_LOG_FILE names the tool's standard error, .*\",\"exitCode\":2\\}",
                ""),
            new Hostile("an answer that cannot be written", Map.of(),
                args("role", "webusers", "alice"), true, 1,
                "webadmin-probe: cannot write the answer to standard output", null, List.of(),
                false));
    }

    // What a user gives by mistake, or what a name may be: each is taken as it is, or refused
    // in one line, and never answered for another name.
    static Stream<Hostile> namesAndLines() throws IOException, InterruptedException {
        Path latin1 = files.resolve("caf");
        assertEquals(0,
            new ProcessBuilder("bash", "-c",
                "echo 'user webusers alice role x' >\"$1\"$'\\xe9'.conf", "bash", latin1.toString())
                .start()
                .waitFor());
        Path guest = file("guest.conf", "user webusers alice role guest\n");
        Path spelt = file("spelt.conf",
            "# users\nuser Zeta a role b\nuser \"W\u00e9b Users\" alice role admin\n  user alpha a"
                + " role b\n");
        Path blocking = files.resolve("no-writer.fifo");
        Files.deleteIfExists(blocking);
        assertEquals(0, new ProcessBuilder("mkfifo", blocking.toString()).start().waitFor());
        String notUtf8 =
            "webadmin-probe: argument 3 is not valid UTF-8 \\(byte 0xE9 at position 4\\):"
            + " names are passed on exactly as given, and this one cannot be";
        String quote = ":1: a quote inside a field at column %d \\(a quoted field is whole between"
            + " blanks\\)";
        return Stream.of(hostile("a name that is not UTF-8", Map.of(),
                             args("role", "webusers", "jos\\xe9"), 2, notUtf8, "")
                             .withByteEscapes(),
            hostile("a name that is not UTF-8, with --json", Map.of(),
                args("--json", "role", "webusers", "jos\\xe9"), 2,
                "\\{\"error\":\"argument 4 is not valid UTF-8 .*\",\"exitCode\":2\\}", "")
                .withByteEscapes(),
            hostile("an existing file whose name is not UTF-8", Map.of(),
                args("--config", latin1 + "\\xe9.conf", "role", "webusers", "alice"), 2,
                "webadmin-probe: argument 2 is not valid UTF-8 \\(byte 0xE9 at position "
                    + (latin1.toString().length() + 1)
                    + "\\): a file of that name cannot be passed on; give it a UTF-8 name or a"
                    + " link with one",
                "")
                .withByteEscapes(),
            // The bounds of the process's own line: the first word is read too, the 64th is
            // the last read, the 65th refuses the line unread.
            hostile("a first word that is not UTF-8", Map.of(),
                args("\\xe9role", "webusers", "alice"), 2,
                "webadmin-probe: argument 1 is not valid UTF-8 \\(byte 0xE9 at position 1\\):"
                    + " names are passed on exactly as given, and this one cannot be",
                "")
                .withByteEscapes(),
            hostile("64 words, the last not UTF-8", Map.of(),
                Stream.concat(Stream.generate(() -> "word").limit(63), Stream.of("jos\\xe9"))
                    .toList(),
                2,
                "webadmin-probe: argument 64 is not valid UTF-8 \\(byte 0xE9 at position 4\\):"
                    + " names are passed on exactly as given, and this one cannot be",
                "")
                .withByteEscapes(),
            hostile("65 words", Map.of(), Stream.generate(() -> "word").limit(65).toList(), 2,
                "webadmin-probe: too many arguments: 65 words \\(a command line of the tool"
                    + " holds at most 64 words, 1 MiB in all\\)",
                ""),
            // Refused before the parser, in a heap far smaller than the parser would take.
            hostile("40,000 arguments", Map.of(),
                Stream.generate(() -> "word").limit(40_000).toList(), 2,
                "webadmin-probe: too many arguments: 40000 words \\(a command line of the tool"
                    + " holds at most 64 words, 1 MiB in all\\)",
                "")
                .withJvm("-Xmx24m"),
            hostile("--json after '--' is a name", Map.of("KEL_LOG_FILTER", "abc"),
                args("role", "webusers", "--", "--json"), 0,
                "stand-in platform: KEL_LOG_FILTER 'abc' is not a 32-bit integer: level 0, the"
                    + " trace gate closed",
                "role: viewer\n"),
            hostile("--config never reads KEL_STANDIN_CONFIG",
                Map.of("KEL_STANDIN_CONFIG", blocking.toString()),
                args("--config", guest.toString(), "role", "webusers", "alice"), 0, null,
                "role: guest\n"),
            hostile("a section in another case", Map.of(), args("role", "WebUsers", "alice"), 2,
                "webadmin-probe: role: no section 'WebUsers' in sample-platform.conf \\(embedded\\);"
                    + " did you mean 'webusers' \\(line 10, column 6\\)\\?",
                ""),
            hostile("a section in another case, from KEL_STANDIN_CONFIG",
                Map.of("KEL_STANDIN_CONFIG", spelt.toString()), args("role", "ALPHA", "alice"), 2,
                "webadmin-probe: role: no section 'ALPHA' in .*spelt.conf \\(from"
                    + " KEL_STANDIN_CONFIG\\); did you mean 'alpha' \\(line 4, column 8\\)\\?",
                ""),
            hostile("a section in another case, not ASCII",
                Map.of("KEL_STANDIN_CONFIG", spelt.toString()), args("role", "w\u00e9B users", "a"),
                2,
                "webadmin-probe: role: no section .* did you mean 'W\u00e9b Users' \\(line 3, column 6\\)\\?",
                ""),
            hostile("an empty KEL_LOG_FILE is unset", Map.of("KEL_LOG_FILE", ""),
                args("datacapture-read", "orders.store"), 0, null, "read authorised: yes\n"),
            hostile("an empty KEL_LOG_FILTER is unset", Map.of("KEL_LOG_FILTER", ""),
                args("--json", "role", "webusers", "alice"), 0, null, null),
            configured("a quote that opens inside a field", file("q1.conf", "bypass 1 k\"v w\"\n"),
                2, "webadmin-probe: .*q1.conf" + String.format(quote, 11), "", "role", "a", "b"),
            configured("a quote that closes inside a field", file("q2.conf", "bypass 1 \"k\"v\n"),
                2, "webadmin-probe: .*q2.conf" + String.format(quote, 12), "", "role", "a", "b"),
            configured("a quoted field glued to the next",
                file("q3.conf", "grant-eg BRK1 \"default\"alice admin\n"), 2,
                "webadmin-probe: .*q3.conf" + String.format(quote, 23), "", "role", "a", "b"));
    }

    static List<Hostile> filterCases() {
        List<Hostile> cases = new ArrayList<>();
        // With --json, the stand-ins' own line is a JSON object too.
        for (String value : List.of("2147483648", "3x", "abc", " 3", "\u0663")) {
            cases.add(hostile("KEL_LOG_FILTER=" + value, Map.of("KEL_LOG_FILTER", value),
                args("--json", "role", "webusers", "alice"), 0,
                "\\{\"notice\":\"KEL_LOG_FILTER '.*' is not a 32-bit integer: level 0, the "
                    + "trace gate closed\"\\}",
                null));
        }
        cases.add(hostile("KEL_LOG_FILTER=abc without --json", Map.of("KEL_LOG_FILTER", "abc"),
            args("role", "webusers", "alice"), 0,
            "stand-in platform: KEL_LOG_FILTER 'abc' is not a 32-bit integer: level 0, the "
                + "trace gate closed",
            "role: admin\n"));
        // An error and the stand-ins' lines: one JSON object, the lines in it.
        cases.add(hostile("doctor --json with KEL_LOG_FILTER=abc", Map.of("KEL_LOG_FILTER", "abc"),
            args("--json", "doctor"), 1,
            "\\{\"error\":\"doctor: log filter: .*\",\"exitCode\":1,\"notices\":\\[\"KEL_LOG_FILTER"
                + " 'abc' is not a 32-bit integer: level 0, the trace gate closed\"\\]\\}",
            null));
        return cases;
    }

    // The doctor's verdict is true: a log filter that is not a level, or records that go
    // nowhere, are problems it names with what to fix, and it exits 1.
    static Stream<Arguments> doctorProblems() {
        return Stream.of(Arguments.of(Map.of("KEL_LOG_FILTER", "3x"),
                             "webadmin-probe: doctor: log filter: level 0 \\(KEL_LOG_FILTER '3x' is"
                                 + " not a 32-bit integer\\); set KEL_LOG_FILTER to a level.*"),
            Arguments.of(Map.of("KEL_LOG_FILE", "/nonexistent-directory/records.log"),
                "webadmin-probe: doctor: records: file '/nonexistent-directory/records.log', lost:"
                    + " cannot be opened: .*; set KEL_LOG_FILE to a file .*"),
            // The file takes no record of the doctor's own calls.
            Arguments.of(Map.of("KEL_LOG_FILE", "/dev/full", "KEL_LOG_FILTER", "3"),
                "webadmin-probe: doctor: records: file '/dev/full', lost: No space left on device;"
                    + " set KEL_LOG_FILE to a file .*"));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("doctorProblems")
    void theDoctorFailsOnWhatKeepsRecordsFromBeingWritten(
        Map<String, String> environment, String errorLine) throws Exception {
        Run run = start(jar(LIBRARY_PATH, "doctor"), environment);
        List<String> lines = run.errLines();
        assertAll(()
                      -> assertEquals(1, run.exitCode()),
            ()
                -> assertTrue(run.out().endsWith("1 problem found\n"), run.out()),
            ()
                -> assertTrue(
                    !lines.isEmpty() && lines.get(lines.size() - 1).matches(errorLine), run.err()));
    }

    // Libraries in a directory whose name holds a space: each platform row names a file that
    // exists, the whole path.
    @Test
    void theDoctorShowsPlatformPathsWithSpacesWhole() throws Exception {
        Path spaced = Files.createDirectories(files.resolve("with space"));
        Path build = Path.of(System.getProperty("probe.build"));
        for (Path directory : List.of(build.resolve("standin"), build.resolve("standin/jni"),
                 build.resolve("src/Config/WebAdminAccess"))) {
            try (Stream<Path> libraries = Files.list(directory)) {
                for (Path library : (Iterable<Path>) libraries.filter(
                         p -> p.getFileName().toString().matches("lib.*\\.so.*"))::iterator) {
                    Files.copy(library, spaced.resolve(library.getFileName()),
                        java.nio.file.StandardCopyOption.REPLACE_EXISTING,
                        java.nio.file.LinkOption.NOFOLLOW_LINKS);
                }
            }
        }
        Run run =
            start(jar(spaced.toString(), "doctor"), Map.of("LD_LIBRARY_PATH", spaced.toString()));
        List<String> platform = Stream.of(run.out().split("\n"))
                                    .filter(line -> line.startsWith("platform "))
                                    .map(line -> line.substring("platform".length()).trim())
                                    .toList();
        assertAll(()
                      -> assertEquals(0, run.exitCode(), run.err()),
            ()
                -> assertEquals(3, platform.size(), run.out()),
            ()
                -> assertTrue(platform.stream().allMatch(
                                  p -> p.contains("with space/") && Files.exists(Path.of(p))),
                    run.out()));
    }

    static Stream<Hostile> hostileInput() throws IOException, InterruptedException {
        return Stream.of(hostileCases(), filterCases().stream(), namesAndLines())
            .flatMap(cases -> cases);
    }

    // Each run is a process of its own, since the platform reads KEL_* as it loads.
    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("hostileInput")
    void hostileInputIsOneClearLineAndTheRightExitCode(Hostile hostile) throws Exception {
        ProcessBuilder builder = new ProcessBuilder(hostile.command());
        builder.environment().keySet().removeIf(name -> name.startsWith("KEL_"));
        builder.environment().putAll(hostile.environment());
        Path out = Files.createTempFile(files, "out", ".txt");
        Path err = Files.createTempFile(files, "err", ".txt");
        builder
            .redirectOutput(hostile.outputToFull() ? new java.io.File("/dev/full") : out.toFile())
            .redirectError(err.toFile())
            .redirectInput(ProcessBuilder.Redirect.from(new java.io.File("/dev/null")));
        Process process = builder.start();
        // Generous: a run that does not end has hung or grown without bound.
        boolean ended = process.waitFor(120, TimeUnit.SECONDS);
        if (!ended) {
            process.destroyForcibly().waitFor();
        }
        Run run = new Run(ended ? process.exitValue() : -1, Files.readString(out),
            Files.readString(err, StandardCharsets.UTF_8));
        assertAll(()
                      -> assertTrue(ended, "still running after 120 s"),
            ()
                -> assertEquals(hostile.exitCode(), run.exitCode(), run.err()),
            ()
                -> assertEquals(
                    hostile.errLine() == null ? 0 : 1, run.errLines().size(), run.err()),
            ()
                -> assertTrue(
                    hostile.errLine() == null || run.err().matches(hostile.errLine() + "\n"),
                    run.err()),
            () -> assertTrue(hostile.out() == null || hostile.out().equals(run.out()), run.out()));
    }
}
