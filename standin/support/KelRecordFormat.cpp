// The one-line form of a record. Inserts may come from outside (user names,
// roles, request strings), so every character that could end, split or fake
// a line is escaped.
#include "KelStandinControl.h"

#include <cstdio>

namespace kelstandin {
namespace {

void appendEscapedPoint(std::string& out, unsigned long point) {
    char buffer[24];
    switch (point) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case 0: out += "\\0"; return;
        default: break;
    }
    if (disguises(point)) {
        std::snprintf(buffer, sizeof buffer, "\\u%04lX", point);
        out += buffer;
        return;
    }
    out += toUtf8(Units(1, static_cast<KelWchar>(point < 0x10000 ? point : 0)));
}

// Escapes the units into `out`; false when `most` characters were written
// and some are left.
bool appendEscapedUnits(std::string& out, const Units& units, std::size_t most) {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < units.size(); ++i, ++shown) {
        if (shown == most)
            return false;
        const unsigned long unit = static_cast<unsigned long>(units[i]) & 0xFFFFu;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() &&
            (units[i + 1] & 0xFC00u) == 0xDC00u) {
            out += toUtf8(units.substr(i, 2));
            ++i;
        } else {
            appendEscapedPoint(out, unit);
        }
    }
    return true;
}

std::string quotedUnits(const Units& units) {
    std::string out = "\"";
    appendEscapedUnits(out, units, units.size());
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
