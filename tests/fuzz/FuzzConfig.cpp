// libFuzzer target: the stand-ins' configuration reader and their integer
// parser, each held to what the language says rather than to what the code
// does. The input is a file of raw bytes, a file made from the language's
// grammar (statements of every kind, quoting and escapes, blanks, the three
// line ends, comments, a byte order mark, words that are one slip from a
// known one, lines at the line limit), or a string for the integer parser.
//
// The oracle is the language read afresh, line by line, as the help states
// it: a file it takes must load and answer exactly as its statements say; a
// file it refuses must be refused with the error of its first bad line,
// column and all, and leave the stores as they were; a section of the file
// loaded last asked in another case is said with its spelling and place. An integer must be
// taken with its value exactly when it is an optional sign and ASCII digits
// within the range of int.
#include "KelDeploy.h"
#include "KelStandinControl.h"
#include "KelSupport.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kelstandin::Units;

// Prints what differed and aborts. libFuzzer takes the abort as a crash and keeps the input that
// led to it. Because this doesn't return, the checks that call it can go on as if the tested
// condition held.
[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "the language is broken: %s\n", what.c_str());
    std::abort();
}

// ---- the language, as the help states it ------------------------------------

const char kStatementList[] = "user, grant-eg, grant-datacapture or bypass";

// One kind of statement. arity must equal the number of names in fields, and the first keyFields
// of them make a statement unique, so keyFields must not exceed arity. For bypass that means TYPE
// and KEY: a second line with the same two is refused even when its value differs. The verb must
// be in lower case, since oneSlip lowers only the word it is given.
struct Form {
    std::string verb;
    std::string fields;
    std::size_t arity;
    std::size_t keyFields;
};

const std::vector<Form>& forms() {
    static const std::vector<Form> all = {{"user", "SECTION USER KEY VALUE", 4, 3},
                                          {"grant-eg", "BROKER EXECUTION_GROUP USER ROLE", 4, 4},
                                          {"grant-datacapture", "RESOURCE", 1, 1},
                                          {"bypass", "TYPE KEY VALUE", 3, 2}};
    return all;
}

// Matches the verb exactly, case included, so 'User' finds no form here and is left for slipOf to
// recognise.
const Form* formNamed(const std::string& verb) {
    for (const Form& form : forms())
        if (form.verb == verb)
            return &form;
    return nullptr;
}

// An optional sign, then ASCII digits, within the range of int.
std::optional<int> integerOf(const std::string& text) {
    const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
    std::string digits = text.substr(sign ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Drops leading zeros but keeps the last digit, so '007' becomes '7' and '000' becomes '0'.
    // Without this the length test below would refuse a small number written with many zeros.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const bool negative = sign && text[0] == '-';
    const std::string bound = negative ? "2147483648" : "2147483647";
    // Compares as text before converting: with leading zeros gone, the longer number is the
    // larger, and at equal length the order of the characters is the numeric order. No more than
    // ten digits therefore reach stoll, which cannot overflow on them. '-2147483648' passes
    // against its own bound, while '2147483648' is refused.
    if (digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound))
        return std::nullopt;
    const long long magnitude = std::stoll(digits);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 (Unicode's
// table of well-formed byte sequences).
std::size_t sequenceAt(const std::string& text, std::size_t at) {
    // Gives 0x100 past the end of the text. That value fails every range test below, so a sequence
    // cut short, such as E2 82 at the end of a line, yields 0 without a separate length check.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0x100u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // Four lead bytes narrow the range of the second byte. E0 and F0 raise the lower bound to shut
    // out overlong forms, ED lowers the upper one to shut out surrogates (ED A0 80 fails), and F4
    // lowers it to stay within U+10FFFF (F4 90 80 80 fails). C0 and C1 have already failed as lead
    // bytes.
    if (lead == 0xE0)
        low = 0xA0;
    if (lead == 0xED)
        high = 0x9F;
    if (lead == 0xF0)
        low = 0x90;
    if (lead == 0xF4)
        high = 0x8F;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// Folds ASCII letters and leaves other bytes alone, whatever the locale. Two sections that differ
// in the case of an accented letter thus count as different sections, not as a slip.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return text;
}

// Case aside, one letter added, dropped or changed, or two neighbours swapped.
bool oneSlip(const std::string& given, const std::string& known) {
    const std::string a = lower(given);
    if (a == known)
        return true;
    // Tries each single edit of the given word against the known one. The loop runs one place past
    // the end so that a letter missing there is found too: 'bypas' becomes 'bypass' at i = 5.
    // 'usr' gains its 'e' at i = 2, and 'grant-ge' becomes 'grant-eg' by the swap at i = 6.
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (char c = ' '; c <= '~'; ++c) {
            if ((a.substr(0, i) + c + a.substr(i)) == known)
                return true;
            if (i < a.size() && (a.substr(0, i) + c + a.substr(i + 1)) == known)
                return true;
        }
        if (i < a.size() && (a.substr(0, i) + a.substr(i + 1)) == known)
            return true;
        if (i + 1 < a.size() && (a.substr(0, i) + a[i + 1] + a[i] + a.substr(i + 2)) == known)
            return true;
    }
    return false;
}

// Takes an exact match as a slip as well. The known verbs are more than two edits apart, so no
// word is one slip from two of them and the order of forms() doesn't matter.
const Form* slipOf(const std::string& verb) {
    for (const Form& form : forms())
        if (oneSlip(verb, form.verb))
            return &form;
    return nullptr;
}

// One field after unquoting. The column is that of its first character as written, which for a
// quoted field is the opening quote. The quoted mark has to survive the splitting, because a
// quoted '#' or curly quote is plain text while an unquoted one can get the line refused.
struct Token {
    std::string text;
    std::size_t column;  // in characters, from 1
    bool quoted;
};

// A line with the means to turn a byte offset into a column. For 'é b' the columns are 0, 0, 1, 2
// and then 3 for the end: both bytes of the é share a count, and the b at byte 3 is said to be at
// column 3. The columns must be filled before tokens() runs, which reads them for each field.
struct Line {
    std::string text;
    int number;
    // Characters before each byte: the column of byte i is columns[i] + 1.
    std::vector<std::size_t> columns;

    std::string at(std::size_t byte) const {
        return " at column " + std::to_string(columns[byte] + 1);
    }
};

std::string shown(const std::string& text) {
    return "'" + kelstandin::shownText(text, 64) + "'";
}

// A section as first spelt in a file, and where.
struct Spelt {
    std::string spelling;
    int line;
    std::size_t column;
};

// What a file configures, or why it is refused.
struct Verdict {
    bool loaded = true;
    int line = 0;
    std::string why;
    std::map<std::pair<std::string, std::string>, std::string> roles;  // section, user: role
    std::set<std::vector<std::string>> grants;                         // broker, eg, user, role
    std::set<std::string> resources;
    std::map<int, std::map<std::string, std::string>> bypass;  // type: key: value
    std::map<std::string, Spelt> sections;                     // by the section in lower case
};

// Splits the file on construction, then takes the lines in order while gathering the answer. An
// object serves for one call of verdict(): a second call would find the file's own statements in
// iKeys and refuse them as repeats.
class Language {
public:
    explicit Language(const std::string& file) { split(file); }

    Verdict verdict() {
        for (std::size_t i = 0; i < iLines.size() && iVerdict.loaded; ++i)
            take(i);
        return iVerdict;
    }

private:
    // Lines end at LF, CR LF or CR; the last may end with the file. A line
    // over the limit ends the reading there.
    void split(const std::string& file) {
        std::string text;
        bool open = false;
        for (std::size_t i = 0; i < file.size(); ++i) {
            const char c = file[i];
            if (c == '\n' || c == '\r') {
                // Swallows the LF of a CR LF so that the pair ends one line. The sequence LF CR,
                // by contrast, ends two lines, and CR CR LF two as well, which moves the line
                // numbers in later errors.
                if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                    ++i;
                iLines.push_back(text);
                text.clear();
                open = false;
                continue;
            }
            text += c;
            open = true;
            // Stores the line at one byte over the limit, which is enough for take() to refuse it
            // by its size. What follows is dropped, so no later line is judged; an earlier bad
            // line still wins, since lines are taken in order.
            if (text.size() > kelstandin::kConfigLineLimit) {
                iLines.push_back(text);
                return;
            }
        }
        // A line is pending here only if bytes came after the last line end. 'a' and 'a' followed
        // by LF both give one line, and an empty file gives none and is accepted with nothing
        // configured.
        if (open)
            iLines.push_back(text);
    }

    void refuse(int line, const std::string& why) {
        iVerdict.loaded = false;
        iVerdict.line = line;
        iVerdict.why = why;
    }

    // Splits into tokens, or refuses the line.
    bool tokens(const Line& line, std::vector<Token>& out, bool report) {
        const std::string& t = line.text;
        std::size_t i = 0;
        for (;;) {
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
                ++i;
            if (i == t.size())
                return true;
            Token token{std::string(), line.columns[i] + 1, t[i] == '"'};
            if (token.quoted) {
                ++i;
                for (;;) {
                    if (i == t.size()) {
                        if (report)
                            refuse(line.number, "unterminated quoted field");
                        return false;
                    }
                    if (t[i] == '"')
                        break;
                    // A backslash in a quoted field makes the next byte literal, whatever it is.
                    // As the last byte of the line it stands for itself, and the field is then
                    // refused as unterminated. Outside quotes a backslash has no special meaning.
                    if (t[i] == '\\' && i + 1 < t.size())
                        ++i;
                    token.text += t[i++];
                }
                ++i;
                // After the closing quote only a blank or the end of the line may follow. For
                // \"a\"b the error points at the closing quote, hence the step back by one.
                if (i < t.size() && t[i] != ' ' && t[i] != '\t') {
                    if (report)
                        refuse(line.number, quoteInside(line, i - 1));
                    return false;
                }
            } else {
                while (i < t.size() && t[i] != ' ' && t[i] != '\t') {
                    if (t[i] == '"') {
                        if (report)
                            refuse(line.number, quoteInside(line, i));
                        return false;
                    }
                    token.text += t[i++];
                }
            }
            out.push_back(token);
        }
    }

    static std::string quoteInside(const Line& line, std::size_t byte) {
        return "a quote inside a field" + line.at(byte) +
               " (a quoted field is whole between blanks)";
    }

    // Looks at the text as written, before any unquoting. A line that opens with a quoted '#' is
    // therefore a statement with an odd verb, not a comment.
    static bool isStatement(const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        return first != std::string::npos && text[first] != '#';
    }

    Line lineAt(std::size_t index) const {
        Line line{iLines[index], static_cast<int>(index) + 1, {}};
        // The byte order mark goes from the first line alone, and before columns are counted, so
        // the character after it is at column 1. On a later line the same three bytes are ordinary
        // text and become part of a field.
        if (index == 0 && line.text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.text.erase(0, 3);
        return line;
    }

    // Whether a line after `index`, up to one over the limit, opens with a statement.
    bool statementAfter(std::size_t index) {
        for (std::size_t i = index + 1; i < iLines.size(); ++i) {
            Line line = lineAt(i);
            if (line.text.size() > kelstandin::kConfigLineLimit)
                return false;
            // tokens() reads an entry for each field it starts, so the vector must have the right
            // size; zeros will do because no column from this look-ahead is reported. UTF-8 is not
            // checked here either, so a line with bad bytes can still count as a statement.
            line.columns.assign(line.text.size() + 1, 0);
            std::vector<Token> words;
            if (isStatement(line.text) && tokens(line, words, false) &&
                formNamed(words[0].text) != nullptr)
                return true;
        }
        return false;
    }

    // The order of the checks decides which error a line with several faults gets: length, UTF-8,
    // quoting, verb, then the statement's own rules. Length and UTF-8 come before the test for
    // blank lines and comments, so a comment has to meet both as well.
    void take(std::size_t index) {
        Line line = lineAt(index);
        const int number = line.number;
        // Measures the stored line rather than line.text, so a byte order mark counts towards the
        // limit on the first line.
        if (iLines[index].size() > kelstandin::kConfigLineLimit)
            return refuse(number, "line longer than the limit of " +
                                      std::to_string(kelstandin::kConfigLineLimit) + " bytes");
        std::size_t characters = 0;
        for (std::size_t i = 0; i < line.text.size();) {
            const std::size_t length = sequenceAt(line.text, i);
            if (length == 0) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X",
                              static_cast<unsigned char>(line.text[i]));
                return refuse(number, std::string("not valid UTF-8 (byte ") + byte + " at column " +
                                          std::to_string(characters + 1) + ")");
            }
            // Gives each byte of the sequence the count of characters before it, then counts the
            // sequence once. Columns in errors are thus in characters, not bytes.
            line.columns.insert(line.columns.end(), length, characters++);
            i += length;
        }
        line.columns.push_back(characters);
        if (!isStatement(line.text))
            return;
        std::vector<Token> words;
        if (!tokens(line, words, true))
            return;
        const Form* form = formNamed(words[0].text);
        // Applies to the first statement only. The whole file is disowned when its verb is neither
        // known nor one slip from a known one and no later line opens with a known verb. If any of
        // these holds, the error is about that verb instead, and from then on a strange verb is
        // reported as unknown.
        if (!iStatementSeen && form == nullptr && slipOf(words[0].text) == nullptr &&
            !statementAfter(index))
            return refuse(number, std::string("not a configuration file (no line is a "
                                              "statement: ") +
                                      kStatementList + ")");
        iStatementSeen = true;
        if (form == nullptr)
            return refuse(number, unknown(words[0]));
        statement(number, *form, words);
    }

    static std::string unknown(const Token& verb) {
        const std::string& v = verb.text;
        // Repeats the verb in the message only when it is at most 32 bytes of letters, digits, '-'
        // and '_'. 'frobnicate' is named, while a verb with ':' or '$' in it gets the general
        // message, without its text.
        const bool word =
            v.size() <= 32 && v.find_first_not_of(
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789-_") == std::string::npos;
        if (!word)
            return std::string("not a statement (") + kStatementList + ")";
        if (const Form* near = slipOf(v))
            return "unknown statement '" + v + "' at column " + std::to_string(verb.column) +
                   "; did you mean '" + near->verb + "'?";
        return "unknown statement '" + v + "' (the statements: " + kStatementList + ")";
    }

    // Looks for the UTF-8 forms of U+201C, U+201D and U+201E, each three bytes long, at one end of
    // the text. One in the middle of a field is left alone.
    static bool curlyEnd(const std::string& text, bool atStart) {
        for (const char* curly : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"})
            if (text.size() >= 3 && text.compare(atStart ? 0 : text.size() - 3, 3, curly) == 0)
                return true;
        return false;
    }

    // Checks curly quotes, field count, the key's name, the type, the spelling of the section and
    // then repeats. The reader must refuse for the same reason, so changing this order changes
    // which message is expected.
    void statement(int number, const Form& form, const std::vector<Token>& words) {
        for (const Token& word : words) {
            if (word.quoted || !(curlyEnd(word.text, true) || curlyEnd(word.text, false)))
                continue;
            // For a quote at the end, the column is that of the field's last character: an 'a'
            // followed by a curly quote, starting at column 6, gives 6 + 2 - 1 = 7.
            const std::size_t column =
                word.column + (curlyEnd(word.text, true) ? 0 : characters(word.text) - 1);
            return refuse(number, "a curly quote at column " + std::to_string(column) +
                                      "; did you mean a straight quote (\")?");
        }
        if (words.size() != form.arity + 1) {
            const std::size_t given = words.size() - 1;
            std::string why = "'" + form.verb + "' takes " + form.fields + ", not " +
                              std::to_string(given) + (given == 1 ? " field" : " fields");
            // Adds the hint when there are too many fields, at the first unquoted one that starts
            // with '#'. 'grant-datacapture r #x' has two fields where one is taken, and the hint
            // names column 21. An unquoted field has at least one character, so text[0] is a real
            // one.
            for (std::size_t i = 1; i < words.size() && words.size() > form.arity + 1; ++i)
                if (!words[i].quoted && words[i].text[0] == '#') {
                    why += ": '#' at column " + std::to_string(words[i].column) +
                           " starts no comment (a comment is a line of its own)";
                    break;
                }
            return refuse(number, why);
        }
        if (form.verb == "user" && words[3].text != "role") {
            if (lower(words[3].text) == "role")
                return refuse(number, "key " + shown(words[3].text) + " at column " +
                                          std::to_string(words[3].column) +
                                          " differs only in case from the one the library asks"
                                          " for; did you mean 'role'?");
            return refuse(
                number, "key " + shown(words[3].text) + " is not one the library asks for (role)");
        }
        std::optional<int> type;
        if (form.verb == "bypass") {
            type = integerOf(words[1].text);
            if (!type)
                return refuse(number,
                              "request type " + shown(words[1].text) + " is not a 32-bit integer");
        }
        if (form.verb == "user") {
            // emplace keeps the first spelling, with its place, and returns that entry for later
            // ones. 'WebUsers' after 'webusers' meets the entry of the first and is refused; the
            // same spelling again passes.
            const auto first = iVerdict.sections.emplace(
                lower(words[1].text), Spelt{words[1].text, number, words[1].column});
            const auto& [spelling, line, column] = first.first->second;
            if (spelling != words[1].text)
                return refuse(number, "section " + shown(words[1].text) + " at column " +
                                          std::to_string(words[1].column) +
                                          " differs only in case from " + shown(spelling) +
                                          " (line " + std::to_string(line) + "); did you mean " +
                                          shown(spelling) + "?");
        }
        // Starts with the verb so that different kinds of statement cannot collide, and keeps the
        // fields apart instead of joining them, so 'ab', 'c' and 'a', 'bc' remain two keys.
        std::vector<std::string> key{form.verb};
        // A bypass type enters the key by its value, not its spelling. 'bypass 01 k v' after
        // 'bypass +1 k w' is therefore a repeat, both having type 1 and key k.
        for (std::size_t i = 1; i <= form.keyFields; ++i)
            key.push_back(i == 1 && type ? std::to_string(*type) : words[i].text);
        const auto placed = iKeys.emplace(key, number);
        if (!placed.second) {
            // Cuts the list of names down to those of the key: 'SECTION USER KEY' for user, 'TYPE
            // KEY' for bypass. Where the key is the whole statement nthBlank finds no further
            // blank and returns npos, and substr keeps the full list.
            const std::string names = form.fields.substr(0, nthBlank(form.fields, form.keyFields));
            return refuse(number, "a second '" + form.verb + "' for the same " + names +
                                      " (the first is at line " +
                                      std::to_string(placed.first->second) + ")");
        }
        if (form.verb == "user")
            iVerdict.roles[{words[1].text, words[2].text}] = words[4].text;
        else if (form.verb == "grant-eg")
            iVerdict.grants.insert({words[1].text, words[2].text, words[3].text, words[4].text});
        else if (form.verb == "grant-datacapture")
            iVerdict.resources.insert(words[1].text);
        else
            iVerdict.bypass[*type][words[2].text] = words[3].text;
    }

    // Counts the bytes that are not UTF-8 continuation bytes. This equals the number of characters
    // because take() has already refused lines that are not well formed.
    static std::size_t characters(const std::string& text) {
        std::size_t count = 0;
        for (char c : text)
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    }

    // The first search starts at npos + 1, which wraps to 0. Asking for more blanks than there are
    // names would wrap the same way and start again from the front, so n must not exceed the
    // number of names.
    static std::size_t nthBlank(const std::string& names, std::size_t n) {
        std::size_t at = std::string::npos;
        for (std::size_t i = 0; i < n; ++i)
            at = names.find(' ', at + 1);
        return at;
    }

    std::vector<std::string> iLines;
    Verdict iVerdict;
    bool iStatementSeen = false;
    std::map<std::vector<std::string>, int> iKeys;
};

// ---- inputs made from the grammar --------------------------------------------

// Words that make statements meet: repeats, keys that differ in case or by a
// blank, integers of every form, quotes, escapes, comments and bad bytes.
const char* const kWords[] = {
    "a",
    "b",
    "a b",
    "",
    "*",
    "role",
    "Role",
    "ROLE",
    "webusers",
    "WebUsers",
    "é",
    "#",
    "#x",
    "\xE2\x80\x9C"
    "a"
    "\xE2\x80\x9D",
    "\xE2\x80\x9C"
    "a",
    "a"
    "\xE2\x80\x9D",
    "x\"y",
    "\\",
    "a\\",
    "\"",
    "\t",
    "\xC0\xAE",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xE2\x82",
    "\xEF\xBB\xBF",
    "1",
    "+1",
    "-1",
    "01",
    "-0",
    "+",
    "-",
    "1x",
    " 1",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967297",
    "99999999999999999999",
    "user",
    "usr",
    "User",
    "bypas",
    "grant-ge",
    "frobnicate",
    "S3cr3t-P4ss_w0rd",
    "root:$6$salt:0:0",
};

// One word in eight is random and the others come from the table, so that statements often share
// keys and reach the rules on repeats and case.
std::string word(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        return in.ConsumeRandomLengthString(12);
    return kWords[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)];
}

std::string blanks(FuzzedDataProvider& in, int least) {
    std::string text(static_cast<std::size_t>(least), ' ');
    for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n)
        text += in.ConsumeBool() ? ' ' : '\t';
    return text;
}

// A field written plainly, or quoted with its quotes and backslashes escaped
// (now and then a backslash before an ordinary character too).
std::string field(FuzzedDataProvider& in, const std::string& text) {
    // Two times in three the text is written bare, whatever it holds: a word with a blank then
    // splits into two fields, an empty one vanishes, and one with a quote inside makes the line
    // bad.
    if (in.ConsumeIntegralInRange(0, 2) != 0)
        return text;
    std::string written = "\"";
    for (char c : text) {
        // Works byte by byte, so an extra backslash may also fall inside a multi-byte character.
        // The line is then not valid UTF-8 and must be refused for that, before its quoting is
        // looked at.
        if (c == '"' || c == '\\' || in.ConsumeIntegralInRange(0, 15) == 0)
            written += '\\';
        written += c;
    }
    return written + (in.ConsumeIntegralInRange(0, 31) == 0 ? "" : "\"");
}

// A statement's words before they are written: its verb, then its fields.
using Words = std::vector<std::string>;

Words statementWords(FuzzedDataProvider& in) {
    // The range goes one past the last form; that extra pick takes a word from word() as the verb,
    // with two fields by default.
    const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, forms().size());
    Words words{pick < forms().size() ? forms()[pick].verb : word(in)};
    std::size_t count = pick < forms().size() ? forms()[pick].arity : 2;
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        count = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = word(in);
        // Index 2 is the KEY field of a user statement. Without this nudge nearly all user
        // statements would be refused for their key, and the rules behind that check would seldom
        // be reached.
        if (words[0] == "user" && i == 2 && in.ConsumeBool())
            text = "role";
        words.push_back(text);
    }
    return words;
}

// An earlier statement written again, as a near copy is: whole, with a
// character moved across the end of a field either way, one field in another
// case, or its last field changed.
Words againOf(FuzzedDataProvider& in, Words words) {
    if (words.size() < 2)
        return words;
    // Starts at 1, so the verb stays as it was and the copy is still a statement of the same kind.
    const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(1, words.size() - 1);
    const bool next = i + 1 < words.size();
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: break;
        case 1:
            // Turns 'ab', 'c' into 'a', 'bc'; the next case goes the other way. The joined text is
            // unchanged, so a reader that compared keys as one run of characters would wrongly see
            // a repeat.
            if (next && !words[i].empty()) {
                words[i + 1].insert(0, 1, words[i].back());
                words[i].pop_back();
            }
            break;
        case 2:
            if (next && !words[i + 1].empty()) {
                words[i] += words[i + 1][0];
                words[i + 1].erase(0, 1);
            }
            break;
        case 3: words[i] = in.ConsumeBool() ? upper(words[i]) : lower(words[i]); break;
        default: words.back() = word(in); break;
    }
    return words;
}

std::string lineOf(FuzzedDataProvider& in, const Words& words) {
    std::string line = blanks(in, 0) + field(in, words[0]);
    for (std::size_t i = 1; i < words.size(); ++i)
        line += blanks(in, 1) + field(in, words[i]);
    // A comment after the statement, as a person may write one.
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        line += blanks(in, 1) + field(in, "#" + word(in));
    return line + blanks(in, 0);
}

// A line of exactly the line limit, or one byte either side of it.
std::string lineNearTheLimit(FuzzedDataProvider& in) {
    const std::size_t length =
        kelstandin::kConfigLineLimit - 1 + in.ConsumeIntegralInRange<std::size_t>(0, 2);
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: return "#" + std::string(length - 1, 'x');
        case 1: {
            const std::string head = "bypass 1 k ";
            return head + std::string(length - head.size(), 'v');
        }
        default: {
            const std::string head = lineOf(in, statementWords(in));
            // The statement may already be longer than the wanted length. It is then left as it
            // is; the test also keeps the unsigned subtraction from wrapping to a huge count.
            return head + std::string(length > head.size() ? length - head.size() : 0, ' ');
        }
    }
}

std::string fileOf(FuzzedDataProvider& in) {
    std::string file = in.ConsumeIntegralInRange(0, 7) == 0 ? "\xEF\xBB\xBF" : "";
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\r", "\r\r\n"};
    std::vector<Words> written;
    // When the input runs out the provider returns the lowest value of each range, so the
    // remaining lines are written with the first choices and the loop still ends.
    for (int lines = in.ConsumeIntegralInRange(0, 12); lines > 0; --lines) {
        switch (in.ConsumeIntegralInRange(0, 15)) {
            case 0: file += blanks(in, 0) + "#" + word(in) + blanks(in, 0); break;
            case 1: file += blanks(in, 0); break;
            case 2: file += lineNearTheLimit(in); break;
            case 3: file += in.ConsumeRandomLengthString(24); break;
            default: {
                const bool again = !written.empty() && in.ConsumeIntegralInRange(0, 2) == 0;
                written.push_back(again
                                      ? againOf(in, written[in.ConsumeIntegralInRange<std::size_t>(
                                                        0, written.size() - 1)])
                                      : statementWords(in));
                file += lineOf(in, written.back());
                break;
            }
        }
        // Only the last line may go without a line end, one time in four, to try a file that stops
        // in the middle of a line.
        if (lines > 1 || in.ConsumeIntegralInRange(0, 3) != 0)
            file += ends[in.ConsumeIntegralInRange<std::size_t>(0, std::size(ends) - 1)];
    }
    return file;
}

// ---- the reader's verdict -----------------------------------------------------

Units units(const std::string& text) {
    return kelstandin::fromUtf8(text);
}

// Passes the length explicitly, since U+0000 is valid in a field and a terminated string would end
// at it. unitsOf reads back by length for the same reason.
KelWstring wide(const std::string& text) {
    const Units u = units(text);
    return KelWstring(u.data(), static_cast<unsigned int>(u.size()));
}

Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

// An entry that no file can hold: a lone surrogate is no UTF-8.
const Units kSentinel{0xD800};

// Asks for the user entry that checkReader plants before each load. True means that the users from
// before the load are still there.
bool sentinelHeld() {
    KelInitialisationData data(KelWstring(kSentinel.data(), 1), true, false);
    KelWstring value;
    return data.getWebUserNameValue(KelWstring(kSentinel.data(), 1), wide("role"), value, false,
                                    KelWstring());
}

void checkAnswers(const Verdict& expected) {
    for (const auto& [names, role] : expected.roles) {
        KelInitialisationData data(wide(names.first), true, false);
        KelWstring value;
        if (!data.getWebUserNameValue(wide(names.second), wide("role"), value, false,
                                      KelWstring()) ||
            unitsOf(value) != units(role))
            broken("the role of " + shown(names.second) + " in " + shown(names.first));
    }
    auto& manager = *KelDeployManagerSecurityManager::instance();
    for (const auto& grant : expected.grants)
        if (!manager.isBrokerEGReadAuthorized(wide(grant[0]), wide(grant[1]), wide(grant[2]),
                                              wide(grant[3])))
            broken("the grant to " + shown(grant[2]));
    for (const std::string& resource : expected.resources)
        if (!manager.getDataAuthorization(wide("b"), wide(resource), true, false, false))
            broken("the resource " + shown(resource));
    auto& cache = *KelDeployManagerCache::getKelDeployManagerCache();
    std::set<int> types{0, 1, -1};
    // Asks each configured type and a neighbour, which must answer with nothing unless it is
    // configured as well. For 2147483647 the neighbour is the one below, as adding 1 would
    // overflow int.
    for (const auto& entry : expected.bypass)
        types.insert({entry.first, entry.first + (entry.first < 2147483647 ? 1 : -1)});
    for (int type : types) {
        std::map<KelWstring, KelWstring> answer;
        cache.processWebByPassRequest(
            static_cast<KelDeployManagerCache::webBypassRequestType>(type), wide("a"), wide("b"),
            answer, wide("c"));
        std::map<Units, Units> got, want;
        for (const auto& pair : answer)
            got[unitsOf(pair.first)] = unitsOf(pair.second);
        const auto found = expected.bypass.find(type);
        if (found != expected.bypass.end())
            for (const auto& pair : found->second)
                want[units(pair.first)] = units(pair.second);
        if (got != want)
            broken("the bypass answer of type " + std::to_string(type));
    }
}

// A section asked as the file spells it is no slip; asked in another case, it
// is the file's spelling and place; no file holds a byte that is not UTF-8.
void checkSections(const std::map<std::string, Spelt>& sections) {
    if (kelstandin::sectionInOtherCase("\xFF"))
        broken("a section no file can hold found in another case");
    for (const auto& entry : sections) {
        const Spelt& spelt = entry.second;
        if (kelstandin::sectionInOtherCase(spelt.spelling))
            broken("the section " + shown(spelt.spelling) + " taken for a slip of itself");
        // Uses upper case if that changes the spelling, else the lower case the map is keyed by:
        // 'webusers' is asked as 'WEBUSERS', 'ROLE' as 'role'. A section without ASCII letters,
        // such as '1', has no other case and is skipped.
        const std::string other =
            upper(spelt.spelling) != spelt.spelling ? upper(spelt.spelling) : entry.first;
        if (other == spelt.spelling)
            continue;
        const auto found = kelstandin::sectionInOtherCase(other);
        if (!found || found->spelling != spelt.spelling || found->line != spelt.line ||
            found->column != spelt.column)
            broken("the section " + shown(spelt.spelling) + " asked as " + shown(other));
    }
}

// Runs one file through the oracle and the reader and compares them. The stores and loadedSections
// live on between inputs, so what is expected after a refused file depends on the last file loaded
// in this process.
void checkReader(const std::string& file) {
    // The sections of the file loaded last, which a refused file leaves.
    static std::map<std::string, Spelt> loadedSections;
    static const int descriptor = memfd_create("fuzz.conf", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    // One memory file is used for each input. It is emptied first so that a shorter file doesn't
    // keep the tail of a longer one, and pwrite at offset 0 doesn't depend on where the descriptor
    // stands.
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        broken("the file cannot be written");
    // Must come before loadConfig: a refused file has to leave this entry and a loaded one has to
    // remove it, and both are tested below.
    kelstandin::replaceUsers({{kSentinel, kSentinel, units("role"), kSentinel}});
    const Verdict expected = Language(file).verdict();
    std::string error;
    const bool loaded = kelstandin::loadConfig(path, &error);
    if (loaded != expected.loaded)
        broken(loaded ? "a file loaded that the language refuses at line " +
                            std::to_string(expected.line) + ": " + expected.why
                      : "a file refused that the language takes: " + error);
    if (!loaded) {
        const std::string want =
            path + (expected.line != 0 ? ":" + std::to_string(expected.line) : std::string()) +
            ": " + expected.why;
        if (error != want)
            broken("refused as\n  " + error + "\nwhere the language says\n  " + want);
        if (!sentinelHeld())
            broken("a refused file changed the stores");
        checkSections(loadedSections);
        return;
    }
    if (sentinelHeld())
        broken("a loaded file left an entry of the stores before it");
    checkAnswers(expected);
    // Updated after a successful load only, so that the refused branch above compares with the
    // sections that are still in force.
    loadedSections = expected.sections;
    checkSections(loadedSections);
}

// ---- the integer parser ---------------------------------------------------------

std::string integerText(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return in.ConsumeRandomLengthString(24);
    std::string text;
    const int sign = in.ConsumeIntegralInRange(0, 3);
    if (sign != 0)
        text += sign == 1 ? '-' : '+';
    text += std::string(in.ConsumeIntegralInRange<std::size_t>(0, 3), '0');
    // The number brings its own minus sign when negative, so '+-5' can arise and must be refused.
    // The other branch makes up to 22 digits, or none, which covers a bare sign and values past 64
    // bits.
    if (in.ConsumeBool())
        return text + std::to_string(in.ConsumeIntegral<long long>());
    for (int n = in.ConsumeIntegralInRange(0, 22); n > 0; --n)
        text += static_cast<char>('0' + in.ConsumeIntegralInRange(0, 9));
    return text;
}

void checkInteger(const std::string& text) {
    // A marker value: after a refusal it must still be there, which shows that the parser leaves
    // the output alone when it fails.
    int value = 12345;
    const bool taken = kelstandin::parseInt32(text, value);
    const std::optional<int> expected = integerOf(text);
    if (taken != expected.has_value() || (taken && value != *expected))
        broken("the integer " + shown(text) + " read as " +
               (taken ? std::to_string(value) : std::string("refused")));
    if (!taken && value != 12345)
        broken("a refused integer wrote its value");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelstandin::forgoEnvironmentConfig();
    kelstandin::setSink(kelstandin::Sink::Discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // One input in eight goes to the integer parser, one to the reader as raw bytes, the rest to
    // the grammar. The provider takes integers from the end of the data, so a raw input is the
    // file itself plus one last byte for the choice; a final character '1' (49, and 49 mod 8 = 1)
    // selects it.
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: checkInteger(integerText(in)); break;
        case 1: checkReader(in.ConsumeRemainingBytesAsString()); break;
        default: checkReader(fileOf(in)); break;
    }
    return 0;
}
