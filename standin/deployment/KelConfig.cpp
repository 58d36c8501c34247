// The stand-in platform's configuration file. Its language is described for
// users in one place, `webadmin-probe --help config` (Options.configHelp in
// the tool); this file reads it and says why a file does not load.
#include "KelRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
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

// A column as a person counts it: in characters, from 1. The text before
// `at` is valid UTF-8, so each character has one byte that is not 10xxxxxx.
std::size_t columnOf(const std::string& line, std::size_t at) {
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i)
        column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return column;
}

std::string atColumn(const std::string& line, std::size_t at) {
    return " at column " + std::to_string(columnOf(line, at));
}

// A field as written: its text, where it starts in the line, and whether it
// was quoted (a quoted field is taken as it is).
struct Field {
    std::string text;
    std::size_t at;
    bool quoted;
};

// A quote that opens after a non-blank, or closes before one, would split or
// join fields where the line shows no blank.
std::string quoteInsideField(const std::string& line, std::size_t at) {
    return "a quote inside a field" + atColumn(line, at) +
           " (a quoted field is whole between blanks)";
}

// The typographic double quotes an editor or a word processor puts for ".
bool curlyQuoteAt(const std::string& text, std::size_t at) {
    static const char* const kCurly[] = {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"};
    for (const char* curly : kCurly)
        if (text.compare(at, 3, curly) == 0)
            return true;
    return false;
}

// An unquoted field that opens or closes with a curly quote was meant to be quoted.
bool curlyQuoted(const Field& field, std::size_t& at) {
    if (field.quoted || field.text.size() < 3)
        return false;
    const std::size_t last = field.text.size() - 3;
    if (!curlyQuoteAt(field.text, 0) && !curlyQuoteAt(field.text, last))
        return false;
    at = field.at + (curlyQuoteAt(field.text, 0) ? 0 : last);
    return true;
}

bool splitFields(const std::string& text, std::vector<Field>& fields, std::string& why) {
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            return true;
        Field field{std::string(), i, text[i] == '"'};
        if (field.quoted) {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                field.text += text[i];
            }
            if (i == text.size()) {
                why = "unterminated quoted field";
                return false;
            }
            if (++i < text.size() && !isBlank(text[i])) {
                why = quoteInsideField(text, i - 1);
                return false;
            }
        } else {
            for (; i < text.size() && !isBlank(text[i]); ++i) {
                if (text[i] == '"') {
                    why = quoteInsideField(text, i);
                    return false;
                }
                field.text += text[i];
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
    why = std::string("not valid UTF-8 (byte ") + byte + atColumn(text, at) + ")";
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

// ASCII letters only: the case a section or key may be mistyped in.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = lowerAscii(c);
    return text;
}

// Whether one edit (a letter added, dropped, changed, or two neighbours
// swapped) turns `given` into `known`, case aside: the slips of a typist.
bool oneSlipFrom(const std::string& given, const std::string& known) {
    const std::string a = lowerCase(given);
    const std::string& b = known;
    if (a == b)
        return true;
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    const auto sameFrom = [&](std::size_t i, std::size_t j) {
        return i <= a.size() && j <= b.size() && a.compare(i, std::string::npos, b, j) == 0;
    };
    const bool swapped = head + 1 < a.size() && a.size() == b.size() && a[head] == b[head + 1] &&
                         a[head + 1] == b[head] && sameFrom(head + 2, head + 2);
    return swapped || sameFrom(head + 1, head + 1) || sameFrom(head, head + 1) ||
           sameFrom(head + 1, head);
}

std::string meant(const std::string& name) {
    return "; did you mean " + quoted(name) + "?";
}

// The statement a mistyped word was probably meant to be, if any.
const StatementForm* nearestForm(const std::string& verb) {
    for (const StatementForm& form : kStatements)
        if (oneSlipFrom(verb, form.verb))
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

bool plainWord(const std::string& text) {
    return text.size() <= 32 && text.find_first_not_of(
                                    "abcdefghijklmnopqrstuvwxyz"
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos;
}

// A statement that is none of the four; a line of some other file (a password
// file, say) is not repeated.
std::string unknownStatement(const std::string& line, const Field& verb) {
    if (!plainWord(verb.text))
        return std::string("not a statement (") + kStatementList + ")";
    const std::string why = "unknown statement '" + verb.text + "'";
    if (const StatementForm* form = nearestForm(verb.text))
        return why + atColumn(line, verb.at) + meant(form->verb);
    return why + " (the statements: " + kStatementList + ")";
}

// Too many fields, one of which opens with '#': a comment meant to end the line.
std::string inlineComment(const std::string& line, const std::vector<Field>& fields) {
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (!fields[i].quoted && fields[i].text[0] == '#')
            return ": '#'" + atColumn(line, fields[i].at) +
                   " starts no comment (a comment is a line of its own)";
    return std::string();
}

bool checkStatement(const std::string& line, const std::vector<Field>& fields, std::string& why) {
    const std::string& verb = fields[0].text;
    const StatementForm* form = formOf(verb);
    if (form == nullptr) {
        why = unknownStatement(line, fields[0]);
        return false;
    }
    for (const Field& field : fields) {
        std::size_t at = 0;
        if (curlyQuoted(field, at)) {
            why = "a curly quote" + atColumn(line, at) + "; did you mean a straight quote (\")?";
            return false;
        }
    }
    if (fields.size() != form->arity + 1) {
        why = "'" + verb + "' takes " + form->fields + ", not " + fieldCount(fields.size() - 1);
        if (fields.size() > form->arity + 1)
            why += inlineComment(line, fields);
        return false;
    }
    if (verb == "user" && fields[3].text != kRoleKey) {
        const Field& key = fields[3];
        why =
            lowerCase(key.text) == kRoleKey
                ? "key " + quoted(key.text) + atColumn(line, key.at) +
                      " differs only in case from the one the library asks for" + meant(kRoleKey)
                : "key " + quoted(key.text) + " is not one the library asks for (" + kRoleKey + ")";
        return false;
    }
    int type = 0;
    if (verb == "bypass" && !parseInt32(fields[1].text, type)) {
        why = "request type " + quoted(fields[1].text) + " is not a 32-bit integer";
        return false;
    }
    return true;
}

// Whether `a` sorts before `b` once both are in lower case.
bool beforeInLowerCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) <
               static_cast<unsigned char>(lowerAscii(y));
    });
}

// The sections of a loaded configuration, one spelling each, sorted as in
// lower case: kept for as long as the file is in use, in less than half the
// memory of the table they were read with (0.17 GB for 3.5 million sections).
class LoadedSections {
public:
    explicit LoadedSections(std::vector<SectionName> names = {}) : iNames(std::move(names)) {
        std::sort(iNames.begin(), iNames.end(), [](const SectionName& a, const SectionName& b) {
            return beforeInLowerCase(a.spelling, b.spelling);
        });
    }

    std::optional<SectionName> inOtherCase(const std::string& section) const {
        const auto first = std::lower_bound(iNames.begin(), iNames.end(), section,
                                            [](const SectionName& name, const std::string& text) {
                                                return beforeInLowerCase(name.spelling, text);
                                            });
        if (first == iNames.end() || beforeInLowerCase(section, first->spelling) ||
            first->spelling == section)
            return std::nullopt;
        return *first;
    }

    // Those of the configuration loaded last, under `lock`. Never destroyed,
    // as the stores are not: a question may come as the process exits.
    static LoadedSections& current(std::unique_lock<std::mutex>& lock) {
        static std::mutex mutex;
        static auto* const sections = new LoadedSections();
        lock = std::unique_lock<std::mutex>(mutex);
        return *sections;
    }

private:
    std::vector<SectionName> iNames;
};

// The library asks for a section by its exact name: two that differ only in
// case are one name mistyped. Each is kept as first spelt, and where, to say
// so then and when a question in another case was probably meant for it.
class Sections {
public:
    bool mistyped(const std::string& line, const std::vector<Field>& fields, int lineNumber,
                  std::string& why) {
        if (fields[0].text != "user")
            return false;
        const Field& section = fields[1];
        std::string folded = lowerCase(section.text);
        auto first = iFirst.find(folded);
        if (first == iFirst.end())
            first = iFirst
                        .emplace(std::move(folded),
                                 SectionName{section.text, lineNumber, columnOf(line, section.at)})
                        .first;
        const SectionName& name = first->second;
        if (name.spelling == section.text)
            return false;
        why = "section " + quoted(section.text) + atColumn(line, section.at) +
              " differs only in case from " + quoted(name.spelling) + " (line " +
              std::to_string(name.line) + ")" + meant(name.spelling);
        return true;
    }

    // Each node given up as it is taken, so that the two forms are never whole at once.
    LoadedSections loaded() {
        std::vector<SectionName> names;
        names.reserve(iFirst.size());
        while (!iFirst.empty())
            names.push_back(std::move(iFirst.extract(iFirst.begin()).mapped()));
        return LoadedSections(std::move(names));
    }

private:
    std::unordered_map<std::string, SectionName> iFirst;
};

// What a file configures, gathered statement by statement. Both stores are
// then built whole and published once: each statement costs the same however
// many came before it.
struct Script {
    std::vector<UserEntry> users;
    PolicyScript policy;
    Sections sections;

    void add(const std::vector<Field>& fields) {
        std::vector<Units> f;
        for (const Field& field : fields)
            f.push_back(fromUtf8(field.text));
        const std::string& verb = fields[0].text;
        if (verb == "user") {
            users.push_back({f[1], f[2], f[3], f[4]});
        } else if (verb == "grant-eg") {
            policy.brokerEGRead.push_back({f[1], f[2], f[3], f[4]});
        } else if (verb == "grant-datacapture") {
            policy.dataCaptureRead.push_back(f[1]);
        } else {
            int type = 0;
            parseInt32(fields[1].text, type);
            policy.bypassAnswers[type].emplace_back(f[2], f[3]);
        }
    }

    void apply() {
        LoadedSections loaded = sections.loaded();
        replaceUsers(users);
        replacePolicy(policy);
        std::unique_lock<std::mutex> lock;
        std::swap(LoadedSections::current(lock), loaded);
    }
};

// The file is opened close-on-exec (not inherited on Windows): a child process
// started by another thread while it is read gets no descriptor of it.
#ifdef _WIN32
constexpr char kReadMode[] = "rbN";
#else
constexpr char kReadMode[] = "rbe";
#endif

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
    bool seen(const std::vector<Field>& fields, int lineNumber, std::string& why) {
        const StatementForm& form = *formOf(fields[0].text);
        std::string key = fields[0].text;
        for (std::size_t i = 1; i <= form.keyFields; ++i) {
            std::string field = fields[i].text;
            int type = 0;
            if (fields[0].text == "bypass" && i == 1 && parseInt32(field, type))
                field = std::to_string(type);
            key += '\n' + std::to_string(field.size()) + ':' + field;
        }
        const auto placed = iFirst.emplace(std::move(key), lineNumber);
        if (placed.second)
            return false;
        why = "a second '" + fields[0].text + "' for the same " + keyNames(form) +
              " (the first is at line " + std::to_string(placed.first->second) + ")";
        return true;
    }

private:
    std::unordered_map<std::string, int> iFirst;
};

bool isStatementLine(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first != std::string::npos && text[first] != '#';
}

// Whether any line still to come opens with one of the statements.
bool statementFollows(LineReader& reader) {
    std::string text;
    std::string why;
    while (reader.next(text, why)) {
        std::vector<Field> fields;
        if (isStatementLine(text) && splitFields(text, fields, why) &&
            formOf(fields[0].text) != nullptr)
            return true;
        why.clear();
    }
    return false;
}

// Fills `script`; on failure says why, with the line it names (0 for the file as a whole).
bool readStatements(std::FILE* file, Script& script, std::string& why, int& lineNumber) {
    auto reader = std::make_unique<LineReader>(file);
    Repeats repeats;
    bool statementSeen = false;
    std::string text;
    for (lineNumber = 1; reader->next(text, why); ++lineNumber) {
        if (lineNumber == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        if (!checkUtf8(text, why))
            return false;
        if (!isStatementLine(text))
            continue;
        std::vector<Field> fields;
        if (!splitFields(text, fields, why))
            return false;
        // A file that opens with no statement and holds none is some other
        // file given by mistake: none of its words is repeated.
        const std::string& verb = fields[0].text;
        if (!statementSeen && formOf(verb) == nullptr && nearestForm(verb) == nullptr &&
            !statementFollows(*reader)) {
            why = std::string("not a configuration file (no line is a statement: ") +
                  kStatementList + ")";
            return false;
        }
        statementSeen = true;
        if (!checkStatement(text, fields, why) ||
            script.sections.mistyped(text, fields, lineNumber, why) ||
            repeats.seen(fields, lineNumber, why))
            return false;
        script.add(fields);
    }
    if (reader->failedAsAWhole())
        lineNumber = 0;
    return why.empty();
}

}  // namespace

std::optional<SectionName> sectionInOtherCase(const std::string& section) {
    std::unique_lock<std::mutex> lock;
    return LoadedSections::current(lock).inOtherCase(section);
}

bool loadConfig(const std::string& path, std::string* error) {
    std::string why;
    int line = 0;
    Script script;
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), kReadMode));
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
