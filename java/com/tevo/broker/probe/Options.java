package com.tevo.broker.probe;

import java.util.ArrayList;
import java.util.List;
import picocli.AutoComplete;
import picocli.CommandLine;
import picocli.CommandLine.MissingParameterException;
import picocli.CommandLine.Model.ArgSpec;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.ParseResult;
import picocli.CommandLine.ScopeType;
import picocli.CommandLine.UnmatchedArgumentException;

/**
 * One command line, parsed by picocli: the options, which may stand anywhere and end at "--",
 * the command and its arguments, or a request for help, the version or the completion script.
 * Every usage error is one message that says the next step.
 */
final class Options {
    static final String TOOL = "webadmin-probe";
    private static final String SEE_HELP = " (see '" + TOOL + " --help')";

    /** The stand-in configuration file; null for the embedded sample. */
    String configFile;
    boolean trace;
    boolean json;
    boolean verbose;
    /** Help to print instead of running: the tool's, a command's, or the configuration's. */
    String help;
    boolean version;
    boolean completion;
    /** Null when the line names no command. */
    Command command;
    final List<String> arguments = new ArrayList<>();

    static Options parse(String[] args) throws ProbeError {
        CommandLine line = commandLine();
        if (args.length == 2 && List.of(args).contains("config")
            && (List.of(args).contains("--help") || List.of(args).contains("-h"))) {
            Options options = new Options();
            options.help = configHelp();
            return options;
        }
        ParseResult top;
        try {
            top = line.parseArgs(args);
        } catch (ParameterException e) {
            // An unknown option is the first thing to say, before any argument it displaced.
            String unknown = unknownOption(args);
            throw ProbeError.badInput(unknown != null
                    ? "unknown option " + Text.quoted(unknown) + suggestionFor(unknown, OPTIONS)
                        + SEE_HELP
                    : messageOf(e));
        }
        Options options = new Options();
        ParseResult sub = top.subcommand();
        options.configFile = sub != null && sub.hasMatchedOption("--config")
            ? sub.matchedOptionValue("--config", null)
            : top.matchedOptionValue("--config", null);
        options.trace = matched(top, sub, "--trace");
        options.json = matched(top, sub, "--json");
        options.verbose = matched(top, sub, "--verbose");
        options.version = matched(top, sub, "--version");
        if (sub == null) {
            options.help = matched(top, null, "--help") ? line.getUsageMessage() : null;
            return options;
        }
        String name = sub.commandSpec().name();
        if (name.equals("help")) {
            String topic = sub.matchedPositionalValue(0, "");
            options.help = helpOn(line, topic.isEmpty() ? List.of() : List.of(topic));
            return options;
        }
        if (name.equals("generate-completion")) {
            options.completion = true;
            return options;
        }
        options.command = Command.named(name);
        if (sub.hasMatchedOption("--help")) {
            options.help = line.getSubcommands().get(name).getUsageMessage();
        }
        for (PositionalParamSpec positional : sub.matchedPositionals()) {
            options.arguments.add(positional.getValue());
        }
        return options;
    }

    /** The bash completion script of the tool, for {@code source <(webadmin-probe generate-completion)}. */
    static String completionScript() { return AutoComplete.bash(TOOL, commandLine()); }

    private static boolean matched(ParseResult top, ParseResult sub, String option) {
        return top.hasMatchedOption(option) || (sub != null && sub.hasMatchedOption(option));
    }

    // help, help COMMAND, help config.
    private static String helpOn(CommandLine line, List<String> topic) throws ProbeError {
        if (topic.isEmpty()) {
            return line.getUsageMessage();
        }
        if (topic.size() == 1 && topic.get(0).equals("config")) {
            return configHelp();
        }
        CommandLine command = line.getSubcommands().get(topic.get(0));
        if (topic.size() > 1 || command == null) {
            throw ProbeError.badInput("help: no command or topic " + Text.quoted(String.join(" ", topic))
                + SEE_HELP);
        }
        return command.getUsageMessage();
    }

    private static String messageOf(ParameterException e) {
        CommandLine where = e.getCommandLine();
        boolean atTop = where.getParent() == null;
        String command = where.getCommandName();
        if (e instanceof MissingParameterException) {
            ArgSpec missing = ((MissingParameterException) e).getMissing().get(0);
            if (missing.isOption()) {
                return ((OptionSpec) missing).longestName() + " needs a " + missing.paramLabel()
                    + SEE_HELP;
            }
            return command + ": missing argument " + missing.paramLabel() + " (usage: "
                + Command.usageOf(command) + ")";
        }
        if (e instanceof UnmatchedArgumentException) {
            UnmatchedArgumentException unmatched = (UnmatchedArgumentException) e;
            String first = unmatched.getUnmatched().get(0);
            if (atTop) {
                List<String> commands = new ArrayList<>();
                for (Command known : Command.values()) {
                    commands.add(known.name);
                }
                return "unknown command " + Text.quoted(first) + suggestionFor(first, commands)
                    + SEE_HELP;
            }
            return command + ": too many arguments (usage: " + Command.usageOf(command) + ")";
        }
        return Text.shown(e.getMessage(), Text.MESSAGE_LIMIT) + SEE_HELP;
    }

    // The nearest command or option, the questions before help.
    private static final List<String> OPTIONS =
        List.of("--config", "--trace", "--json", "--verbose", "--help", "-h", "--version", "-V");

    // The first word before "--" that looks like an option and is none of ours.
    private static String unknownOption(String[] args) {
        for (String arg : args) {
            if (arg.equals("--")) {
                return null;
            }
            boolean looksLikeOne = arg.startsWith("-") && !arg.equals("-") && !arg.matches("-\\d+");
            if (looksLikeOne && !OPTIONS.contains(arg) && !arg.startsWith("--config=")) {
                return arg;
            }
        }
        return null;
    }

    // The nearest of the names, if it is near: at most two edits away.
    private static String suggestionFor(String given, List<String> names) {
        String nearest = null;
        int best = 3;
        for (String name : names) {
            int distance = distance(given, name);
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

    private static CommandLine commandLine() {
        CommandSpec tool = CommandSpec.create().name(TOOL).mixinStandardHelpOptions(true);
        tool.usageMessage()
            .synopsisHeading("")
            .customSynopsis("Usage: " + TOOL + " [OPTIONS] COMMAND [ARGUMENTS]", "")
            .description("Loads the WebAdminAccess library into this JVM, over the stand-in"
                    + " platform, and asks it questions through WebAdminBrokerProxy.")
            .commandListHeading("%nCommands:%n")
            .optionListHeading("%nOptions:%n")
            .footer(footer());
        addSharedOptions(tool);
        CommandLine line = new CommandLine(tool);
        for (Command command : Command.values()) {
            line.addSubcommand(command.name, new CommandLine(commandSpec(command)));
        }
        CommandSpec help = CommandSpec.create().name("help");
        help.usageMessage().description("Help on the tool, on a COMMAND, or on the configuration"
            + " (help config).");
        help.addPositional(PositionalParamSpec.builder().paramLabel("TOPIC").arity("0..1")
                               .type(String.class).build());
        line.addSubcommand("help", new CommandLine(help));
        CommandSpec completion = CommandSpec.create().name("generate-completion");
        completion.usageMessage().hidden(true);
        line.addSubcommand("generate-completion", new CommandLine(completion));
        // A user or broker name may begin with '@': it is never a file of arguments.
        line.setExpandAtFiles(false);
        return line;
    }

    private static CommandSpec commandSpec(Command command) {
        CommandSpec subcommand = CommandSpec.create().name(command.name).mixinStandardHelpOptions(true);
        subcommand.usageMessage()
            .synopsisHeading("")
            .customSynopsis("Usage: " + command.usage(), "")
            .description(command.summary, "", command.description)
            .optionListHeading("%nOptions:%n");
        String[] names = command.arguments.isEmpty() ? new String[0] : command.arguments.split(" ");
        for (int i = 0; i < names.length; i++) {
            boolean optional = names[i].startsWith("[");
            subcommand.addPositional(PositionalParamSpec.builder()
                                   .paramLabel(names[i].replaceAll("[\\[\\]]", ""))
                                   .index(String.valueOf(i))
                                   .arity(optional ? "0..1" : "1")
                                   .required(!optional)
                                   .type(String.class)
                                   .build());
        }
        return subcommand;
    }

    // Options that may stand before or after the command, each command's too.
    private static void addSharedOptions(CommandSpec tool) {
        tool.addOption(OptionSpec.builder("--config").paramLabel("FILE").type(String.class)
                           .scopeType(ScopeType.INHERIT)
                           .description("configure the stand-in platform from FILE instead of the"
                               + " embedded sample (sample-platform.conf); see help config")
                           .build());
        tool.addOption(OptionSpec.builder("--trace").scopeType(ScopeType.INHERIT)
                           .description("open the trace gate (log filter 3) and print the call's"
                               + " records under the answer")
                           .build());
        tool.addOption(OptionSpec.builder("--json").scopeType(ScopeType.INHERIT)
                           .description("print answers as JSON, one object a line; errors too")
                           .build());
        tool.addOption(OptionSpec.builder("--verbose").scopeType(ScopeType.INHERIT)
                           .description("print the stack trace of a failure")
                           .build());
    }

    private static String limits() {
        return Platform.CONFIG_BYTE_LIMIT / (1 << 20) + " MiB, each line at most "
            + Platform.CONFIG_LINE_LIMIT / (1 << 10) + " KiB.\n\n";
    }

    private static String footer() {
        return "\nEnvironment (read by the stand-in platform):\n"
            + "  KEL_STANDIN_CONFIG  a configuration file to use instead of the embedded\n"
            + "                      sample (--config wins over it), read at the first call\n"
            + "  KEL_LOG_FILE        a file every record is also appended to, one line\n"
            + "                      each; one that cannot be opened or written is\n"
            + "                      reported once on standard error\n"
            + "  KEL_LOG_FILTER      the log filter level, an integer (3 or more opens the\n"
            + "                      trace gate); anything else keeps the gate closed\n\n"
            + "Errors are one line on standard error (a JSON object with --json); outside\n"
            + "text in them is escaped and cut to " + Text.QUOTED_LIMIT
            + " characters as shown, the line to " + Text.MESSAGE_LIMIT + ".\n\n"
            + "Exit codes: 0 answered, 1 the library failed or could not be loaded, or\n"
            + "the answer could not be written, 2 bad input (command line, configuration\n"
            + "file or KEL_STANDIN_CONFIG).\n\n"
            + "Bash completion: source <(" + TOOL + " generate-completion)\n";
    }

    /** The configuration language, as README.md gives it too. */
    static String configHelp() {
        return "A configuration (--config FILE, KEL_STANDIN_CONFIG) is one statement a line,\n"
            + "its fields separated by blanks or tabs:\n\n"
            + "  user SECTION USER KEY VALUE\n"
            + "      USER's entry KEY in the initialisation data SECTION (the DATA of role);\n"
            + "      KEY is role, the one the library asks for. USER * is the generic entry,\n"
            + "      for every user without one; VALUE * stands for the user's own name.\n"
            + "  grant-eg BROKER EXECUTION_GROUP USER ROLE\n"
            + "      USER with ROLE may read EXECUTION_GROUP of BROKER (\"\" for a USER or\n"
            + "      ROLE left out).\n"
            + "  grant-datacapture RESOURCE\n"
            + "      the data capture RESOURCE may be read.\n"
            + "  bypass TYPE KEY VALUE\n"
            + "      a key/value pair of the answer to bypass requests of TYPE, an integer\n"
            + "      (an optional sign and ASCII digits, within 32 bits).\n\n"
            + "A field in double quotes may hold blanks; inside them a backslash takes the next\n"
            + "character as it is (\\\" and \\\\). A line whose first character other than a blank\n"
            + "is # is a comment; blank lines are skipped. A statement that gives again what\n"
            + "an earlier one gave (a USER's KEY in a SECTION, a grant, a KEY of a TYPE) is\n"
            + "refused, naming the line of the first. The file is UTF-8 (a byte order mark\n"
            + "may open it; lines end with LF, CR LF or CR), at most " + limits()
            + "Any error names the file and the line; the exit code is 2.\n";
    }
}
