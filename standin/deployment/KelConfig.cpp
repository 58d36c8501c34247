// The stand-in platform's configuration file. Its language is described for
// users in one place, `webadmin-probe --help config` (Options.configHelp in
// the tool); this file reads it and says why a file does not load.
#include "KelRecords.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelstandin {
namespace {

// Outside text in a message is cut to this many characters.
constexpr std::size_t kShownField = 64;

std::string quoted(const std::string& text) {
    return "'" + shownText(text, kShownField) + "'";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A quote that opens after a non-blank, or closes before one, would split or
// join fields where the line shows no blank.
bool quoteInsideField(std::size_t column, std::string& why) {
    why = "a quote inside a field at column " + std::to_string(column) +
          " (a quoted field is whole between blanks)";
    return false;
}

bool splitFields(const std::string& text, std::vector<std::string>& fields, std::string& why) {
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            return true;
        std::string field;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                field += text[i];
            }
            if (i == text.size()) {
                why = "unterminated quoted field";
                return false;
            }
            if (++i < text.size() && !isBlank(text[i]))
                return quoteInsideField(i, why);
        } else {
            for (; i < text.size() && !isBlank(text[i]); ++i) {
                if (text[i] == '"')
                    return quoteInsideField(i + 1, why);
                field += text[i];
            }
        }
        fields.push_back(std::move(field));
    }
}

bool checkUtf8(const std::string& text, std::string& why) {
    Units units;
    std::size_t at = 0;
    if (decodeUtf8(text, units, &at))
        return true;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
    why =
        std::string("not valid UTF-8 (byte ") + byte + " at column " + std::to_string(at + 1) + ")";
    return false;
}

// The statements, their fields by name, and how many of the fields make the
// statement's key: a second statement with the same key is refused.
struct StatementForm {
    const char* verb;
    const char* fields;
    std::size_t arity;
    std::size_t keyFields;
};

constexpr StatementForm kStatements[] = {
    {"user", "SECTION USER KEY VALUE", 4, 3},
    {"grant-eg", "BROKER EXECUTION_GROUP USER ROLE", 4, 4},
    {"grant-datacapture", "RESOURCE", 1, 1},
    {"bypass", "TYPE KEY VALUE", 3, 2},
};
constexpr char kStatementList[] = "user, grant-eg, grant-datacapture or bypass";
// The one key of a user's entries that the library asks for.
constexpr char kRoleKey[] = "role";

const StatementForm* formOf(const std::string& verb) {
    for (const StatementForm& form : kStatements)
        if (verb == form.verb)
            return &form;
    return nullptr;
}

// The names of the fields that make a statement's key: "SECTION USER KEY".
std::string keyNames(const StatementForm& form) {
    const std::string names = form.fields;
    std::size_t end = 0;
    for (std::size_t n = 0; n < form.keyFields; ++n)
        end = names.find(' ', end + (n == 0 ? 0 : 1));
    return names.substr(0, end);
}

std::string fieldCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

bool checkStatement(const std::vector<std::string>& fields, std::string& why) {
    const std::string& verb = fields[0];
    const StatementForm* form = formOf(verb);
    if (form == nullptr) {
        // A line of some other file (a password file, say) is not repeated.
        const bool word =
            verb.size() <= 32 && verb.find_first_not_of(
                                     "abcdefghijklmnopqrstuvwxyz"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos;
        why = word ? "unknown statement '" + verb + "' (the statements: " + kStatementList + ")"
                   : std::string("not a statement (") + kStatementList + ")";
        return false;
    }
    if (fields.size() != form->arity + 1) {
        why = "'" + verb + "' takes " + form->fields + ", not " + fieldCount(fields.size() - 1);
        return false;
    }
    if (verb == "user" && fields[3] != kRoleKey) {
        why = "key " + quoted(fields[3]) + " is not one the library asks for (" + kRoleKey + ")";
        return false;
    }
    int type = 0;
    if (verb == "bypass" && !parseInt32(fields[1], type)) {
        why = "request type " + quoted(fields[1]) + " is not a 32-bit integer";
        return false;
    }
    return true;
}

// What a file configures, gathered statement by statement. Both stores are
// then built whole and published once: each statement costs the same however
// many came before it.
struct Script {
    std::vector<UserEntry> users;
    PolicyScript policy;

    void add(const std::vector<std::string>& fields) {
        std::vector<Units> f;
        for (const std::string& field : fields)
            f.push_back(fromUtf8(field));
        const std::string& verb = fields[0];
        if (verb == "user") {
            users.push_back({f[1], f[2], f[3], f[4]});
        } else if (verb == "grant-eg") {
            policy.brokerEGRead.push_back({f[1], f[2], f[3], f[4]});
        } else if (verb == "grant-datacapture") {
            policy.dataCaptureRead.push_back(f[1]);
        } else {
            int type = 0;
            parseInt32(fields[1], type);
            policy.bypassAnswers[type].emplace_back(f[2], f[3]);
        }
    }

    void apply() const {
        replaceUsers(users);
        replacePolicy(policy);
    }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads a file line by line within the limits; a line ends at LF, CR LF or CR.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : iFile(file) {}

    // False at the end of the file or on an error, which `why` then names.
    bool next(std::string& line, std::string& why) {
        line.clear();
        while (true) {
            if (iAt == iFilled && !fill(why))
                return !line.empty() && why.empty();
            const char c = iBuffer[iAt++];
            if (iAfterCr && c == '\n') {
                iAfterCr = false;
                continue;
            }
            iAfterCr = c == '\r';
            if (c == '\n' || c == '\r')
                return true;
            if (line.size() == kConfigLineLimit) {
                why =
                    "line longer than the limit of " + std::to_string(kConfigLineLimit) + " bytes";
                return false;
            }
            line += c;
        }
    }

    // The file could not be read, or is too large: no line is to blame.
    bool failedAsAWhole() const { return iFailedAsAWhole; }

private:
    bool fill(std::string& why) {
        iAt = 0;
        iFilled = std::fread(iBuffer, 1, sizeof iBuffer, iFile);
        iTotal += iFilled;
        if (std::ferror(iFile)) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            iFailedAsAWhole = true;
            return false;
        }
        if (iTotal > kConfigByteLimit) {
            why = "larger than the limit of " + std::to_string(kConfigByteLimit) + " bytes";
            iFailedAsAWhole = true;
            return false;
        }
        return iFilled != 0;
    }

    std::FILE* iFile;
    char iBuffer[1 << 16];
    std::size_t iAt = 0;
    std::size_t iFilled = 0;
    std::size_t iTotal = 0;
    bool iAfterCr = false;
    bool iFailedAsAWhole = false;
};

// A statement that gives again what an earlier one gave (the same user's key,
// grant, or bypass key of a request type) would make one of them silently
// lost: it is refused, naming the first.
class Repeats {
public:
    bool seen(const std::vector<std::string>& fields, int lineNumber, std::string& why) {
        const StatementForm& form = *formOf(fields[0]);
        std::string key = fields[0];
        for (std::size_t i = 1; i <= form.keyFields; ++i) {
            std::string field = fields[i];
            int type = 0;
            if (fields[0] == "bypass" && i == 1 && parseInt32(field, type))
                field = std::to_string(type);
            key += '\n' + std::to_string(field.size()) + ':' + field;
        }
        const auto placed = iFirst.emplace(std::move(key), lineNumber);
        if (placed.second)
            return false;
        why = "a second '" + fields[0] + "' for the same " + keyNames(form) +
              " (the first is at line " + std::to_string(placed.first->second) + ")";
        return true;
    }

private:
    std::unordered_map<std::string, int> iFirst;
};

// Fills `script`; on failure says why, with the line it names (0 for the file as a whole).
bool readStatements(std::FILE* file, Script& script, std::string& why, int& lineNumber) {
    auto reader = std::make_unique<LineReader>(file);
    Repeats repeats;
    std::string text;
    for (lineNumber = 1; reader->next(text, why); ++lineNumber) {
        if (lineNumber == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        std::vector<std::string> fields;
        const std::size_t first = text.find_first_not_of(" \t");
        if (!checkUtf8(text, why))
            return false;
        if (first == std::string::npos || text[first] == '#')
            continue;
        if (!splitFields(text, fields, why) || !checkStatement(fields, why) ||
            repeats.seen(fields, lineNumber, why))
            return false;
        script.add(fields);
    }
    if (reader->failedAsAWhole())
        lineNumber = 0;
    return why.empty();
}

}  // namespace

bool loadConfig(const std::string& path, std::string* error) {
    std::string why;
    int line = 0;
    Script script;
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        why = std::string("cannot be read: ") + std::strerror(errno);
    } else if (readStatements(file.get(), script, why, line)) {
        script.apply();
        return true;
    }
    if (error != nullptr)
        *error = shownText(path, kShownField) +
                 (line != 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
    return false;
}

namespace {

// The platform is configured from a file named in the environment, if any;
// a file that does not load leaves it empty, and says so once, at the first
// platform call, unless a tool takes the outcome first to say it itself.
EnvironmentConfig configureFromEnvironment() {
    EnvironmentConfig outcome;
    const char* path = std::getenv("KEL_STANDIN_CONFIG");
    if (path == nullptr || *path == '\0')
        return outcome;
    outcome.named = true;
    outcome.path = path;
    try {
        loadConfig(path, &outcome.error);
    } catch (const std::bad_alloc&) {
        outcome.error = outcome.path + ": out of memory while loading";
    }
    if (!outcome.error.empty())
        sayAtFirstCall(Waiting::EnvironmentConfig,
                       "KEL_STANDIN_CONFIG: " + shownText(outcome.error, 1024));
    return outcome;
}

EnvironmentConfig& environmentConfig() {
    static EnvironmentConfig config;
    return config;
}

void loadFromEnvironment() {
    environmentConfig() = configureFromEnvironment();
}

// Registered as the library loads; run at the first platform call.
[[maybe_unused]] const bool gLoaderRegistered = (setEnvironmentLoader(&loadFromEnvironment), true);

}  // namespace

EnvironmentConfig takeEnvironmentConfig() {
    loadEnvironmentOnce();
    withdrawNotice(Waiting::EnvironmentConfig);
    return environmentConfig();
}

}  // namespace kelstandin
