package com.tevo.broker.probe;

import java.util.ArrayList;
import java.util.List;

/** One command line: the options, the command and its arguments. */
final class Options {
    /** The stand-in configuration file; null for the embedded sample. */
    String configFile;
    boolean trace;
    boolean json;
    boolean verbose;
    boolean help;
    /** --help config: the configuration's statements. */
    boolean configHelp;
    /** Null when the line names no command. */
    Command command;
    final List<String> arguments = new ArrayList<>();

    /**
     * Options may stand anywhere; "--" ends them. A negative number is an
     * argument (a request type), not an option.
     */
    static Options parse(String[] args) throws ProbeError {
        Options options = new Options();
        List<String> words = new ArrayList<>();
        boolean optionsEnded = false;
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            if (optionsEnded || !arg.startsWith("-") || arg.equals("-") || arg.matches("-\\d+")) {
                words.add(arg);
            } else if (arg.equals("--")) {
                optionsEnded = true;
            } else if (arg.equals("--config")) {
                if (i + 1 == args.length) {
                    throw ProbeError.badInput("--config needs a FILE");
                }
                options.configFile = args[++i];
            } else if (arg.startsWith("--config=")) {
                options.configFile = arg.substring("--config=".length());
            } else {
                options.setFlag(arg);
            }
        }
        if (options.help && words.size() == 1 && words.get(0).equals("config")) {
            options.configHelp = true;
        } else if (!words.isEmpty()) {
            options.command = Command.named(words.get(0));
            options.arguments.addAll(words.subList(1, words.size()));
        }
        return options;
    }

    private void setFlag(String arg) throws ProbeError {
        switch (arg) {
            case "--trace": trace = true; break;
            case "--json": json = true; break;
            case "--verbose": verbose = true; break;
            case "--help":
            case "-h": help = true; break;
            default:
                throw ProbeError.badInput(
                    "unknown option " + Text.quoted(arg) + " (see 'webadmin-probe --help')");
        }
    }

    private static String limits() {
        return Platform.CONFIG_BYTE_LIMIT / (1 << 20) + " MiB, each line at most "
            + Platform.CONFIG_LINE_LIMIT / (1 << 10) + " KiB.\n\n";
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

    static String help() {
        StringBuilder text = new StringBuilder();
        text.append("Usage: webadmin-probe [OPTIONS] COMMAND [ARGUMENTS]\n\n")
            .append("Loads the WebAdminAccess library into this JVM, over the stand-in platform,\n")
            .append("and asks it questions through WebAdminBrokerProxy.\n\nCommands:\n");
        for (Command command : Command.values()) {
            String line = command.name + " " + command.arguments;
            text.append(String.format("  %-46s %s\n", line, command.summary));
        }
        return text.append("\nOptions:\n")
            .append("  --config FILE  configure the stand-in platform from FILE instead of the\n")
            .append("                 embedded sample (sample-platform.conf)\n")
            .append("  --trace        open the trace gate (log filter 3) and print the call's\n")
            .append("                 records under the answer\n")
            .append("  --json         print answers as JSON, one object a line\n")
            .append("  --verbose      print the stack trace of a failure\n")
            .append("  --help, -h     this help; with a COMMAND, that command's; with config,\n")
            .append("                 the configuration's statements\n\n")
            .append("Environment (read by the stand-in platform when it loads):\n")
            .append("  KEL_STANDIN_CONFIG  a configuration file to use instead of the embedded\n")
            .append("                      sample (--config wins over it)\n")
            .append("  KEL_LOG_FILE        a file every record is also appended to, one line\n")
            .append("                      each; one that cannot be opened or written is\n")
            .append("                      reported once on standard error\n")
            .append("  KEL_LOG_FILTER      the log filter level, an integer (3 or more opens the\n")
            .append("                      trace gate); anything else keeps the gate closed\n\n")
            .append("A configuration file is UTF-8 (a byte order mark may open it), at most\n")
            .append(limits())
            .append("Errors are one line on standard error (a JSON object with --json); outside\n")
            .append("text in them is escaped and cut to " + Text.QUOTED_LIMIT
                + " characters, the line to " + Text.MESSAGE_LIMIT + ".\n\n")
            .append("Exit codes: 0 answered, 1 the library failed or could not be loaded, or\n")
            .append("the answer could not be written, 2 bad input (command line, configuration\n")
            .append("file or KEL_STANDIN_CONFIG).\n")
            .toString();
    }
}
