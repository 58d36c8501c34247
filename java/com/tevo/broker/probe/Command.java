package com.tevo.broker.probe;

import java.util.List;

/** The tool's commands: their names, arguments and help. */
enum Command {
    ROLE("role", "the role of web user USER in initialisation data DATA",
        "Calls getWebUserRole(DATA, USER) once and prints the role: the one found for\n"
            + "USER, else the one of the generic entry \"*\". A generic role \"*\" comes back\n"
            + "as USER's own name, no role at all as the empty string. On the stand-in\n"
            + "platform, a DATA that the configuration spells only in another case is bad\n"
            + "input, with the section as spelt there.",
        required("DATA",
            "the initialisation data; on the stand-in platform, a SECTION of the"
                + " configuration (see help config)"),
        required("USER", "the web user's name")),
    EG_READ("eg-read", "may USER with ROLE read an execution group",
        "Calls _isBrokerEGReadAuthorized once and prints whether the security manager\n"
            + "authorises reading.",
        required("BROKER", "the broker's name"),
        required("EXECUTION_GROUP", "the execution group's name"),
        optional("USER", "the web user; left out, null, which stands for the empty string"),
        optional("ROLE", "the user's role; left out, null, which stands for the empty string")),
    DATACAPTURE_READ("datacapture-read", "may a data capture resource be read",
        "Calls _isDataCaptureReadAuthorized(RESOURCE) once and prints whether reading\n"
            + "the data capture resource is authorised.",
        required("RESOURCE", "the data capture resource's name")),
    BYPASS("bypass", "the answer to a web bypass request",
        "Calls _processWebByPassRequest once and prints the answer's key/value pairs as\n"
            + "a table, keys ascending.",
        required("TYPE",
            "the request type, a 32-bit integer: an optional sign and ASCII digits"
                + " (0 status, 1 properties, 2 resources; any other is passed as it is)"),
        required("FIRST", "the request's first string"),
        required("SECOND", "the request's second string"),
        optional("THIRD", "the request's third string; left out, null")),
    DOCTOR("doctor", "check that the library loads and answers",
        "Loads the library and reports where it was found, the JVM and the platform\n"
            + "libraries, whether each of the four native methods resolves (each is\n"
            + "called once), the trace gate's state, the configuration in use, and what\n"
            + "became of each KEL_* variable. Exits 1 when anything is missing, 2 when the\n"
            + "configuration is bad input."),
    DEMO("demo", "a short session of every command",
        "Runs doctor, then each question a few times against the configuration in use\n"
            + "(the embedded sample unless --config is given), printing each command line\n"
            + "before its output; the last one is traced.");

    /** One argument of a command, as its usage and help show it. */
    record Argument(String label, boolean optional, String description) {}

    final String name;
    final String summary;
    final String description;
    final List<Argument> arguments;

    Command(String name, String summary, String description, Argument... arguments) {
        this.name = name;
        this.summary = summary;
        this.description = description;
        this.arguments = List.of(arguments);
    }

    private static Argument required(String label, String description) {
        return new Argument(label, false, description);
    }

    private static Argument optional(String label, String description) {
        return new Argument(label, true, description);
    }

    /** The command of that name, or null. */
    static Command named(String name) {
        for (Command command : values()) {
            if (command.name.equals(name)) {
                return command;
            }
        }
        return null;
    }

    /** How many arguments the command needs at least. */
    int fewest() {
        return (int) arguments.stream().filter(argument -> !argument.optional()).count();
    }

    String usage() {
        StringBuilder usage = new StringBuilder("webadmin-probe [OPTIONS] ").append(name);
        for (Argument argument : arguments) {
            usage.append(' ').append(
                argument.optional() ? "[" + argument.label() + "]" : argument.label());
        }
        return usage.toString();
    }
}
