// The one-line form of a record. Inserts may come from outside (user names,
// roles, request strings), so every character that could end, split or fake
// a line is escaped.
#include "KelStandinControl.h"

#include <cstdio>
#include <limits>
#include <string>

namespace kelstandin {
namespace {

// The named escape of a unit into `escape`, or 0 when it has none: the
// record's quote and backslash, and the names of cmake/Rules.cmake.
std::size_t namedEscapeOf(unsigned long unit, char (&escape)[16]) {
    const char* named = nullptr;
    switch (unit) {
        case '"': named = "\\\""; break;
        case '\\': named = "\\\\"; break;
        case '\n': named = "\\n"; break;
        case '\r': named = "\\r"; break;
        case '\t': named = "\\t"; break;
        case 0: named = "\\0"; break;
        default: return 0;
    }
    std::snprintf(escape, sizeof escape, "%s", named);
    return std::char_traits<char>::length(named);
}

// The escaped form of the code point made of `count` units at `units[i]`
// into `escape`, or 0 when it is shown as it is: each unit as \uXXXX.
std::size_t escapeOf(const Units& units, std::size_t i, std::size_t count, unsigned long point,
                     char (&escape)[16]) {
    if (count == 1) {
        if (const std::size_t named = namedEscapeOf(point, escape))
            return named;
    }
    if (!escapedWhenShown(point))
        return 0;
    std::size_t length = 0;
    for (std::size_t k = 0; k < count; ++k)
        length += static_cast<std::size_t>(
            std::snprintf(escape + length, sizeof escape - length, "\\u%04X",
                          static_cast<unsigned int>(units[i + k]) & 0xFFFFu));
    return length;
}

// Escapes the units into `out`; false when they would show as more than
// `most` characters, counted as shown: an escape by its length, a character
// (a surrogate pair too) as one.
bool appendEscapedUnits(std::string& out, const Units& units, std::size_t most) {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned long unit = static_cast<unsigned long>(units[i]) & 0xFFFFu;
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() &&
                          (units[i + 1] & 0xFC00u) == 0xDC00u;
        const unsigned long point =
            pair ? 0x10000 + ((unit - 0xD800) << 10) + ((units[i + 1] & 0x3FFu)) : unit;
        const std::size_t count = pair ? 2 : 1;
        char escape[16];
        const std::size_t escaped = escapeOf(units, i, count, point, escape);
        const std::size_t width = escaped != 0 ? escaped : 1;
        if (shown + width > most)
            return false;
        shown += width;
        if (escaped != 0)
            out.append(escape, escaped);
        else
            out += toUtf8(units.substr(i, count));
        i += count - 1;
    }
    return true;
}

std::string quotedUnits(const Units& units) {
    std::string out = "\"";
    appendEscapedUnits(out, units, std::numeric_limits<std::size_t>::max());
    return out + "\"";
}

std::string quotedText(const std::string& text) {
    return quotedUnits(fromUtf8(text));
}

}  // namespace

std::string shownText(const std::string& text, std::size_t most) {
    std::string out;
    if (!appendEscapedUnits(out, fromUtf8(text), most))
        out += "...";
    return out;
}

std::string formatRecord(const Record& record) {
    std::string line =
        record.kind + " token=" + std::to_string(record.token) + " " + quotedText(record.function);
    if (record.kind == "Error" || record.kind == "Exception") {
        char message[16];
        std::snprintf(message, sizeof message, "0x%08X", static_cast<unsigned int>(record.message));
        line += std::string(" message=") + message + " source=" + quotedUnits(record.source) +
                " at " + quotedText(record.file) + ":" + std::to_string(record.line);
    }
    for (const Insert& insert : record.inserts) {
        switch (insert.kind) {
            case Insert::Bool: line += insert.flag ? " true" : " false"; break;
            case Insert::Text:
            case Insert::StdString: line += " " + quotedText(insert.text); break;
            case Insert::Wide: line += " " + quotedUnits(insert.wide); break;
            case Insert::Int: line += " " + std::to_string(insert.number); break;
            case Insert::Unsigned64:
                line += " " + std::to_string(static_cast<unsigned long long>(insert.number));
                break;
            case Insert::End: break;
        }
    }
    return line;
}

}  // namespace kelstandin
