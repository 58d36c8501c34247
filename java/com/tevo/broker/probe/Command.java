package com.tevo.broker.probe;

/** The tool's commands: their names, arguments and help. */
enum Command {
    ROLE("role", "DATA USER", 2, 2, "the role of web user USER in initialisation data DATA",
        "Calls getWebUserRole(DATA, USER) once and prints the role: the one found for\n"
            + "USER, else the one of the generic entry \"*\". A generic role \"*\" comes back\n"
            + "as USER's own name, no role at all as the empty string. On the stand-in\n"
            + "platform DATA names a section of the configuration."),
    EG_READ("eg-read", "BROKER EXECUTION_GROUP [USER] [ROLE]", 2, 4,
        "may USER with ROLE read an execution group",
        "Calls _isBrokerEGReadAuthorized once and prints whether the security manager\n"
            + "authorises reading. USER and ROLE left out are passed as null, which\n"
            + "stands for the empty string."),
    DATACAPTURE_READ("datacapture-read", "RESOURCE", 1, 1, "may a data capture resource be read",
        "Calls _isDataCaptureReadAuthorized(RESOURCE) once and prints whether reading\n"
            + "the data capture resource is authorised."),
    BYPASS("bypass", "TYPE FIRST SECOND [THIRD]", 3, 4, "the answer to a web bypass request",
        "Calls _processWebByPassRequest once and prints the answer's key/value pairs as\n"
            + "a table, keys ascending. TYPE is a 32-bit integer: an optional sign and\n"
            + "ASCII digits (0 status, 1 properties, 2 resources; any other is passed as it\n"
            + "is). THIRD left out is passed as null."),
    DOCTOR("doctor", "", 0, 0, "check that the library loads and answers",
        "Loads the library and reports where it was found, the JVM and the platform\n"
            + "libraries, whether each of the four native methods resolves (each is\n"
            + "called once), the trace gate's state, the configuration in use, and what\n"
            + "became of each KEL_* variable. Exits 1 when anything is missing, 2 when the\n"
            + "configuration is bad input."),
    DEMO("demo", "", 0, 0, "a short session of every command",
        "Runs doctor, then each question a few times against the configuration in use\n"
            + "(the embedded sample unless --config is given), printing each command line\n"
            + "before its output; the last one is traced.");

    final String name;
    final String arguments;
    final int fewest;
    final int most;
    final String summary;
    final String description;

    Command(
        String name, String arguments, int fewest, int most, String summary, String description) {
        this.name = name;
        this.arguments = arguments;
        this.fewest = fewest;
        this.most = most;
        this.summary = summary;
        this.description = description;
    }

    /** The command of that name; the parser has made sure there is one. */
    static Command named(String name) {
        for (Command command : values()) {
            if (command.name.equals(name)) {
                return command;
            }
        }
        throw new IllegalArgumentException("no command " + name);
    }

    static String usageOf(String name) { return named(name).usage(); }

    String usage() {
        return "webadmin-probe [OPTIONS] " + name + (arguments.isEmpty() ? "" : " " + arguments);
    }
}
