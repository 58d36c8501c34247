package com.tevo.broker.probe;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.function.Predicate;
import picocli.CommandLine;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;
import picocli.CommandLine.Model.UsageMessageSpec;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.ParseResult;
import picocli.CommandLine.ScopeType;

/**
 * One command line, parsed once by picocli: the options, which may stand anywhere and end at
 * "--", the command and its arguments, or a request for help, the version or the completion
 * script. Everything the run does, how it reports an error included, comes from that parse. A
 * line that cannot run carries its refusal: one message that says the next step.
 */
final class Options {
    static final String TOOL = "webadmin-probe";
    /** The help topic of the configuration language, which is no command. */
    static final String CONFIG_TOPIC = "config";
    private static final String SEE_HELP = " (see '" + TOOL + " --help')";
    private static final String HELP = "help";
    private static final String COMPLETION = "generate-completion";
    private static final List<String> OPTIONS =
        List.of("--config", "--trace", "--json", "--verbose", "--help", "--version");
    // Every spelling of the options, for the nearest to a mistyped one.
    private static final List<String> SPELLINGS =
        List.of("--config", "--trace", "--json", "--verbose", "--help", "-h", "--version", "-V");
    // The options that take no value, in every spelling.
    private static final List<String> FLAGS =
        List.of("--trace", "--json", "--verbose", "--help", "-h", "--version", "-V");

    /** The stand-in configuration file; null for the embedded sample. */
    String configFile;
    boolean trace;
    boolean json;
    boolean verbose;
    /** The help to print instead of running: "" the tool's, a command's name, or "config". */
    String helpTopic;
    boolean version;
    boolean completion;
    /** Null when the line names no command. */
    Command command;
    final List<String> arguments = new ArrayList<>();
    /** Why the line cannot run; null when it can. */
    ProbeError refusal;

    /** A line of the tool's own making, such as the demo's. */
    static Options parse(String... words) { return parse(Arguments.of(words)); }

    static Options parse(Arguments given) {
        Options options = new Options();
        List<String> words = given.words;
        if (given.tooMany()) {
            // Parsed only as far as any line of the tool reaches, to learn how to answer.
            words = words.subList(0, Math.min(words.size(), Arguments.MOST_WORDS));
        }
        ParseResult top;
        try {
            // A value given to an option that takes none is the tool's to refuse, in its words.
            top = commandLine().parseArgs(
                words.stream().filter(word -> !isValuedFlag(word)).toArray(String[] ::new));
        } catch (ParameterException e) {
            // Unmatched and repeated words are allowed, every argument is optional to picocli
            // and the tool refuses the malformed options itself: nothing is known to come here.
            options.refusal = ProbeError.badInput("the command line cannot be read" + SEE_HELP);
            return options;
        }
        ParseResult sub = top.subcommand();
        options.json = matched(top, sub, "--json");
        options.verbose = matched(top, sub, "--verbose");
        options.trace = matched(top, sub, "--trace");
        options.version = matched(top, sub, "--version");
        options.configFile = configOf(top, sub);
        try {
            if (given.tooMany()) {
                String size = given.words.size() > Arguments.MOST_WORDS
                    ? given.words.size() + " words"
                    : given.bytes + " bytes";
                throw ProbeError.badInput("too many arguments: " + size + " (a command line of"
                    + " the tool holds at most " + Arguments.MOST_WORDS + " words, "
                    + (Arguments.MOST_BYTES >> 20) + " MiB in all)");
            }
            if (given.invalid != null) {
                throw ProbeError.badInput(notUtf8(given, words));
            }
            options.decide(words, top, sub);
        } catch (ProbeError e) {
            options.refusal = e;
        }
        return options;
    }

    // What the parse asks for, or why it cannot run.
    private void decide(List<String> words, ParseResult top, ParseResult sub) throws ProbeError {
        for (String option : OPTIONS) {
            if (count(top, option) + (sub == null ? 0 : count(sub, option)) > 1) {
                throw ProbeError.badInput(option + " is given more than once" + SEE_HELP);
            }
        }
        String valued = firstOption(words, Options::isValuedFlag);
        if (valued != null) {
            throw ProbeError.badInput(valued.substring(0, valued.indexOf('='))
                + " takes no value: " + Text.quoted(valued) + SEE_HELP);
        }
        String unknown = firstOption(words, Options::isUnknownOption);
        if (unknown != null) {
            throw ProbeError.badInput(
                "unknown option " + Text.quoted(unknown) + optionSuggestionFor(unknown) + SEE_HELP);
        }
        if (matched(top, sub, "--config") && configFile == null) {
            throw ProbeError.badInput("--config needs a FILE" + SEE_HELP);
        }
        if (sub == null) {
            decideWithoutCommand(words, top);
            return;
        }
        String name = sub.commandSpec().name();
        if (!top.unmatched().isEmpty()) {
            String first = top.unmatched().get(0);
            throw ProbeError.badInput("unknown command " + Text.quoted(first)
                + ", before the command " + Text.quoted(name) + ": only options may stand before it"
                + suggestionFor(first, commandNames()) + " (usage: " + usageOf(sub) + ")");
        }
        if (top.isUsageHelpRequested() || sub.isUsageHelpRequested()) {
            helpTopic = name;
        } else if (version) {
            return;
        } else if (name.equals(HELP)) {
            helpTopic = helpTopicOf(sub);
        } else if (name.equals(COMPLETION)) {
            checkNoneLeft(sub, name);
            completion = true;
        } else if (name.equals(CONFIG_TOPIC)) {
            throw ProbeError.badInput(
                "config is a help topic, not a command (see '" + TOOL + " help config')");
        } else {
            command = Command.named(name);
            checkNoneLeft(sub, name);
            for (PositionalParamSpec positional : sub.matchedPositionals()) {
                arguments.add(positional.getValue());
            }
            if (arguments.size() < command.fewest()) {
                // "--config" as a word of its own takes the next: perhaps the argument missed.
                String file = configFile != null && words.contains("--config")
                    ? Text.quoted(configFile) + " was taken for the FILE of --config; "
                    : "";
                throw ProbeError.badInput(name + ": missing argument "
                    + command.arguments.get(arguments.size()).label() + " (" + takenFor(sub, "; ")
                    + file + "usage: " + command.usage() + ")");
            }
        }
    }

    private void decideWithoutCommand(List<String> words, ParseResult top) throws ProbeError {
        if (!top.unmatched().isEmpty()) {
            String first = top.unmatched().get(0);
            int endOfOptions = words.indexOf("--");
            if (endOfOptions >= 0 && words.indexOf(first) > endOfOptions) {
                throw ProbeError.badInput("'--' ends the options, and every word after it is an"
                    + " argument: the command comes before it (usage: " + TOOL
                    + " [OPTIONS] COMMAND [--] [ARGUMENTS])");
            }
            throw ProbeError.badInput("unknown command " + Text.quoted(first)
                + suggestionFor(first, commandNames()) + SEE_HELP);
        }
        if (top.isUsageHelpRequested()) {
            helpTopic = "";
        } else if (!version) {
            throw ProbeError.badInput("no command given" + SEE_HELP);
        }
    }

    // help, help COMMAND, help config, and nothing more.
    private static String helpTopicOf(ParseResult help) throws ProbeError {
        checkNoneLeft(help, HELP);
        String topic = help.matchedPositionalValue(0, "");
        if (!topic.isEmpty() && !helpTopics().contains(topic)) {
            throw ProbeError.badInput("help: no command or topic " + Text.quoted(topic)
                + suggestionFor(topic, helpTopics()) + SEE_HELP);
        }
        return topic;
    }

    private static void checkNoneLeft(ParseResult sub, String name) throws ProbeError {
        if (!sub.unmatched().isEmpty()) {
            throw ProbeError.badInput(name + ": too many arguments (" + takenFor(sub, ", and ")
                + Text.quoted(sub.unmatched().get(0))
                + " is more than it takes; usage: " + usageOf(sub) + ")");
        }
    }

    // "'webusers' was taken for DATA, 'alice' for USER" and the separator; "" for no argument.
    private static String takenFor(ParseResult sub, String separator) {
        List<PositionalParamSpec> given = sub.matchedPositionals();
        if (given.isEmpty()) {
            return "";
        }
        List<String> taken = new ArrayList<>();
        for (PositionalParamSpec positional : given) {
            taken.add(Text.quoted(positional.getValue())
                + (taken.isEmpty() ? " was taken for " : " for ") + positional.paramLabel());
        }
        return String.join(", ", taken) + separator;
    }

    // Every word that may stand as the command, for the nearest to a mistyped one.
    private static List<String> commandNames() {
        List<String> names = new ArrayList<>();
        for (Command known : Command.values()) {
            names.add(known.name);
        }
        names.add(HELP);
        names.add(COMPLETION);
        return names;
    }

    // What help takes: every command, and the configuration.
    private static List<String> helpTopics() {
        List<String> topics = commandNames();
        topics.add(CONFIG_TOPIC);
        return topics;
    }

    private static String usageOf(ParseResult sub) {
        return sub.commandSpec().usageMessage().customSynopsis()[0].substring("Usage: ".length());
    }

    private static boolean matched(ParseResult top, ParseResult sub, String option) {
        return top.hasMatchedOption(option) || (sub != null && sub.hasMatchedOption(option));
    }

    private static int count(ParseResult result, String option) {
        return (int) result.matchedOptions()
            .stream()
            .filter(matched -> matched.longestName().equals(option))
            .count();
    }

    // The FILE exactly as given (picocli's File would drop a trailing '/'); null when none.
    private static String configOf(ParseResult top, ParseResult sub) {
        ParseResult where = sub != null && sub.hasMatchedOption("--config") ? sub : top;
        if (!where.hasMatchedOption("--config")) {
            return null;
        }
        List<String> given = where.matchedOption("--config").originalStringValues();
        return given.isEmpty() || given.get(0).isEmpty() ? null : given.get(0);
    }

    // A word the JVM could not take as given: which one, and for a file what that means.
    private static String notUtf8(Arguments given, List<String> words) {
        int at = given.invalidAt - 1;
        boolean file = (at > 0 && words.get(at - 1).equals("--config"))
            || words.get(at).startsWith("--config=");
        return given.invalid
            + (file ? ": a file of that name cannot be passed on; give it a UTF-8 name or a link"
                        + " with one"
                    : ": names are passed on exactly as given, and this one cannot be");
    }

    /** The bash completion script of the tool. */
    static String completionScript() {
        return Completion.script(commandNames(), helpTopics(), SPELLINGS);
    }

    /** The help on a topic of {@link #helpTopic}. */
    static String helpOn(String topic) {
        CommandLine line = commandLine();
        if (topic.isEmpty()) {
            // After picocli's text, which would wrap a long line: the command to paste whole.
            return line.getUsageMessage() + "Bash completion in this shell (add the line to"
                + " ~/.bashrc to keep it):\n  " + completionCommand() + "\n";
        }
        return topic.equals(CONFIG_TOPIC) ? configHelp()
                                          : line.getSubcommands().get(topic).getUsageMessage();
    }

    // The first word before "--" that is such an option.
    private static String firstOption(List<String> words, Predicate<String> such) {
        for (String word : words) {
            if (word.equals("--")) {
                return null;
            }
            if (such.test(word)) {
                return word;
            }
        }
        return null;
    }

    // "--trace=true", "-h=x": an option that takes no value, given one.
    private static boolean isValuedFlag(String word) {
        int equals = word.indexOf('=');
        return equals > 0 && FLAGS.contains(word.substring(0, equals));
    }

    private static boolean isUnknownOption(String word) {
        boolean looksLikeOne = word.startsWith("-") && !word.equals("-") && !word.matches("-\\d+");
        return looksLikeOne && !SPELLINGS.contains(word) && !word.startsWith("--config=");
    }

    // A short option is one letter: the short option of that letter in the other case, or
    // none, since a letter is too little to guess a long one from. A long one: the options it
    // begins, else the nearest.
    private static String optionSuggestionFor(String given) {
        boolean isShort = given.length() == 2;
        List<String> fitting = isShort ? shortOf(given) : beginning(given);
        if (fitting.isEmpty()) {
            return isShort ? "" : suggestionFor(given, OPTIONS);
        }
        List<String> quoted = fitting.stream().map(Text::quoted).toList();
        return "; did you mean " + String.join(" or ", quoted) + "?";
    }

    private static List<String> shortOf(String given) {
        return SPELLINGS.stream()
            .filter(spelling -> spelling.length() == 2)
            .filter(spelling -> spelling.equalsIgnoreCase(given))
            .toList();
    }

    // The long options that a word begins, whatever its case.
    private static List<String> beginning(String word) {
        String lower = word.toLowerCase(Locale.ROOT);
        return OPTIONS.stream().filter(option -> option.startsWith(lower)).toList();
    }

    // The nearest of the names, whatever the case, if it is near: at most two edits away.
    private static String suggestionFor(String given, List<String> names) {
        String nearest = null;
        int best = 3;
        String lower = given.toLowerCase(Locale.ROOT);
        for (String name : names) {
            int distance = distance(lower, name);
            if (distance < best) {
                best = distance;
                nearest = name;
            }
        }
        return nearest == null ? "" : "; did you mean " + Text.quoted(nearest) + "?";
    }

    // Levenshtein's distance, cut short for long words: only small ones matter.
    private static int distance(String a, String b) {
        if (Math.abs(a.length() - b.length()) > 2 || a.length() > 64) {
            return Integer.MAX_VALUE;
        }
        int[] previous = new int[b.length() + 1];
        int[] current = new int[b.length() + 1];
        for (int j = 0; j <= b.length(); j++) {
            previous[j] = j;
        }
        for (int i = 1; i <= a.length(); i++) {
            current[0] = i;
            for (int j = 1; j <= b.length(); j++) {
                int substitution = previous[j - 1] + (a.charAt(i - 1) == b.charAt(j - 1) ? 0 : 1);
                current[j] = Math.min(substitution, Math.min(previous[j], current[j - 1]) + 1);
            }
            int[] swap = previous;
            previous = current;
            current = swap;
        }
        return previous[b.length()];
    }

    // Words that picocli does not match are the tool's to name; repeated options are counted,
    // not overwritten; arguments are counted by the tool, which names the one missing.
    private static CommandLine commandLine() {
        CommandSpec tool = CommandSpec.create().name(TOOL);
        usage(tool, "Usage: " + TOOL + " [OPTIONS] COMMAND [ARGUMENTS]")
            .description("Loads the WebAdminAccess library into this JVM, over the stand-in"
                + " platform, and asks it questions through WebAdminBrokerProxy.")
            .commandListHeading("%nCommands:%n")
            .footer(footer());
        addSharedOptions(tool);
        CommandLine line = new CommandLine(tool);
        for (Command command : Command.values()) {
            line.addSubcommand(command.name, new CommandLine(commandSpec(command)));
        }
        CommandSpec help = CommandSpec.create().name(HELP);
        usage(help, "Usage: " + TOOL + " help [COMMAND | config]")
            .description("help on the tool, on a COMMAND, or on the configuration", "",
                "Prints the help of the tool, of a COMMAND, or of the configuration language"
                    + "\n(help config), as --help does.");
        help.addPositional(PositionalParamSpec.builder()
                               .paramLabel("COMMAND")
                               .index("0")
                               .type(String.class)
                               .required(false)
                               .description("a command, or config for the configuration language")
                               .build());
        line.addSubcommand(HELP, new CommandLine(help));
        CommandSpec completion = CommandSpec.create().name(COMPLETION);
        usage(completion, "Usage: " + TOOL + " generate-completion")
            .description("the bash completion script of the tool", "",
                "Prints the script that completes the tool's commands, options, help topics\n"
                    + "and the FILE of --config in bash. --help shows the line that loads it.");
        line.addSubcommand(COMPLETION, new CommandLine(completion));
        CommandSpec config = CommandSpec.create().name(CONFIG_TOPIC);
        usage(config, "Usage: " + TOOL + " help config").hidden(true);
        line.addSubcommand(CONFIG_TOPIC, new CommandLine(config));
        // A user or broker name may begin with '@': it is never a file of arguments.
        line.setExpandAtFiles(false);
        line.setUnmatchedArgumentsAllowed(true);
        line.setOverwrittenOptionsAllowed(true);
        return line;
    }

    private static UsageMessageSpec usage(CommandSpec command, String synopsis) {
        return command.usageMessage()
            .synopsisHeading("")
            .customSynopsis(synopsis, "")
            .parameterListHeading("%nArguments:%n")
            .optionListHeading("%nOptions:%n")
            .abbreviateSynopsis(true);
    }

    private static CommandSpec commandSpec(Command command) {
        CommandSpec subcommand = CommandSpec.create().name(command.name);
        usage(subcommand, "Usage: " + command.usage())
            .description(command.summary, "", command.description);
        for (int i = 0; i < command.arguments.size(); i++) {
            Command.Argument argument = command.arguments.get(i);
            subcommand.addPositional(PositionalParamSpec.builder()
                                         .paramLabel(argument.label())
                                         .index(String.valueOf(i))
                                         .arity("1")
                                         .required(false)
                                         .type(String.class)
                                         .description(argument.description()
                                             + (argument.optional() ? " (optional)" : ""))
                                         .build());
        }
        return subcommand;
    }

    // Options that may stand before or after the command, each command's too.
    private static void addSharedOptions(CommandSpec tool) {
        tool.addOption(OptionSpec.builder("--config")
                           .paramLabel("FILE")
                           .hideParamSyntax(true)
                           .type(File.class) // completed as a file name
                           .arity("0..1")
                           .scopeType(ScopeType.INHERIT)
                           .description("configure the stand-in platform from FILE instead of the"
                               + " embedded sample (sample-platform.conf); see help config")
                           .build());
        tool.addOption(OptionSpec.builder("--trace")
                           .scopeType(ScopeType.INHERIT)
                           .description("open the trace gate (log filter 3) and show the call's"
                               + " records with the answer")
                           .build());
        tool.addOption(OptionSpec.builder("--json")
                           .scopeType(ScopeType.INHERIT)
                           .description("print JSON, one object a line, on both streams")
                           .build());
        tool.addOption(OptionSpec.builder("--verbose")
                           .scopeType(ScopeType.INHERIT)
                           .description("show the stack trace of a failure")
                           .build());
        tool.addOption(OptionSpec.builder("-h", "--help")
                           .usageHelp(true)
                           .scopeType(ScopeType.INHERIT)
                           .description("show this help, or a COMMAND's, and run nothing")
                           .build());
        tool.addOption(OptionSpec.builder("-V", "--version")
                           .versionHelp(true)
                           .scopeType(ScopeType.INHERIT)
                           .description("show the tool's version and the library's")
                           .build());
    }

    private static String limits() {
        return Rules.CONFIG_BYTE_LIMIT / (1 << 20) + " MiB, each line at most "
            + Rules.CONFIG_LINE_LIMIT / (1 << 10) + " KiB.\n\n";
    }

    // The command a user types to load the completion: the wrapper's own path, which it
    // passes in, quoted for bash.
    private static String completionCommand() {
        return "source <(" + forBash(System.getProperty("webadmin.probe.wrapper", TOOL))
            + " generate-completion)";
    }

    // A word as bash reads it back. One with a character that would break the line or show as
    // nothing takes bash's $'...' form, that character as its code point: the command stays
    // one line that names the word exactly.
    private static String forBash(String word) {
        if (word.matches("[A-Za-z0-9_./+-]+")) {
            return word;
        }
        if (word.codePoints().noneMatch(point -> Text.escapeOf(point) != null)) {
            return "'" + word.replace("'", "'\\''") + "'";
        }
        StringBuilder quoted = new StringBuilder("$'");
        for (int point : word.codePoints().toArray()) {
            if (point == '\\' || point == '\'') {
                quoted.append('\\').appendCodePoint(point);
            } else if (Text.escapeOf(point) == null) {
                quoted.appendCodePoint(point);
            } else {
                quoted.append(String.format(point > 0xFFFF ? "\\U%08X" : "\\u%04X", point));
            }
        }
        return quoted.append('\'').toString();
    }

    private static String footer() {
        return "\nEnvironment (read by the stand-in platform; empty is unset):\n"
            + "  KEL_STANDIN_CONFIG  a configuration file to use instead of the embedded\n"
            + "                      sample; --config wins, and then it is not read\n"
            + "  KEL_LOG_FILE        a file every record is also appended to, one line each\n"
            + "  KEL_LOG_FILTER      the log filter level, an integer (3 or more opens the\n"
            + "                      trace gate)\n\n"
            + "Exit codes:\n"
            + "  0  answered\n"
            + "  1  the library failed or could not be loaded, the answer could not be\n"
            + "     written, or the doctor found a problem\n"
            + "  2  bad input: the command line, a name that is not UTF-8, or the\n"
            + "     configuration\n";
    }

    /**
     * The configuration language of the stand-in platform, described here only: README points
     * here, and the platform's reader (KelConfig.cpp) refers to it.
     */
    static String configHelp() {
        return "A configuration (--config FILE, KEL_STANDIN_CONFIG) is one statement a line,\n"
            + "its fields separated by blanks or tabs:\n\n"
            + "  user SECTION USER KEY VALUE\n"
            + "      USER's entry KEY in the initialisation data SECTION (the DATA of role).\n"
            + "      KEY must be role, the one key the library asks for. USER * is the\n"
            + "      generic entry, for every user without one; VALUE * stands for the\n"
            + "      user's own name.\n"
            + "  grant-eg BROKER EXECUTION_GROUP USER ROLE\n"
            + "      USER with ROLE may read EXECUTION_GROUP of BROKER (\"\" for a USER or\n"
            + "      ROLE left out).\n"
            + "  grant-datacapture RESOURCE\n"
            + "      the data capture RESOURCE may be read.\n"
            + "  bypass TYPE KEY VALUE\n"
            + "      a key/value pair of the answer to bypass requests of TYPE, an integer\n"
            + "      (an optional sign and ASCII digits, within 32 bits).\n\n"
            + "A field in double quotes may hold blanks; inside them a backslash takes the next\n"
            + "character as it is (\\\" and \\\\), and \"\" is the empty field. A quoted field stands\n"
            + "whole between blanks: a quote inside a field is refused. A line whose first\n"
            + "character other than a blank is # is a comment; blank lines are skipped.\n\n"
            + "A statement that gives again what an earlier one gave (a USER's KEY in a\n"
            + "SECTION, a grant, a KEY of a TYPE) is refused, naming the line of the first,\n"
            + "and so is a SECTION that differs from an earlier one only in case. A field not\n"
            + "in quotes may not open or close with a curly quote.\n"
            + "The file is UTF-8 (a byte order mark may open it; lines end with LF, CR LF or\n"
            + "CR), at most " + limits()
            + "Any error names the file and the line, and the column (in characters) where it\n"
            + "points at a word or a character; the exit code is 2. A file that opens with a\n"
            + "word that is no statement and holds none is not a configuration file: none of\n"
            + "its words is repeated.\n\n"
            + "Example:\n\n"
            + "  # web users: alice is an admin, everyone else a viewer\n"
            + "  user webusers alice role admin\n"
            + "  user webusers * role viewer\n"
            + "  grant-eg BRK1 default alice admin\n"
            + "  grant-datacapture \"audit trail\"\n"
            + "  bypass 1 version 2.4.1\n";
    }
}
