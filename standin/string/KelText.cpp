// The stand-ins' one text layer: UTF-8 and UTF-16, strictly where a caller
// reports what is wrong and with U+FFFD where text is only shown; the one
// integer syntax; and which characters must be escaped wherever outside text
// is shown (records, notices), so that none ends, splits or disguises a line.
#include "KelRules.h"
#include "KelStandinControl.h"

namespace kelstandin {
namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0: no overlong
// forms, no surrogates, nothing above U+10FFFF, nothing cut short.
std::size_t sequenceLength(const std::string& text, std::size_t i) {
    // Past the end this yields 0, which is no continuation byte, so a sequence cut short fails the
    // range tests without bounds checks of its own. It also means an `i` at the end would look
    // like a one-byte character; callers must keep `i` inside the text.
    const auto byte = [&text](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    const unsigned lead = byte(i);
    if (lead < 0x80)
        return 1;
    const auto continuation = [&](std::size_t at, unsigned low, unsigned high) {
        return byte(at) >= low && byte(at) <= high;
    };
    // C0 and C1 are left out because they could only spell values below 0x80, which is an overlong
    // form.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // Only the second byte's range varies. After E0, anything below A0 would encode a value
        // under 0x800; after ED, anything above 9F would be a surrogate.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 90 starts at U+10000, the first value that needs four bytes, and F4 8F ends at
        // U+10FFFF.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF) &&
                       continuation(i + 3, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

// Values from 0x10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits
// 0x3D give D83D and low ten bits 0x200 give DE00.
void appendPoint(Units& units, unsigned long point) {
    if (point >= 0x10000) {
        point -= 0x10000;
        units.push_back(static_cast<KelWchar>(0xD800 + (point >> 10)));
        units.push_back(static_cast<KelWchar>(0xDC00 + (point & 0x3FF)));
    } else {
        units.push_back(static_cast<KelWchar>(point));
    }
}

// The code point of a well-formed sequence of `length` bytes at `i`.
unsigned long pointAt(const std::string& text, std::size_t i, std::size_t length) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    if (length == 1)
        return lead;
    // The mask strips the length marker from the lead byte, leaving 5, 4 or 3 bits for lengths 2,
    // 3 and 4. For E2 82 AC: 2, then 0x82, then 0x20AC.
    unsigned long point = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    return point;
}

}  // namespace

// On failure `units` holds what was decoded before the bad sequence, and `at`, if given, receives
// that sequence's byte offset. On success `at` is not written.
bool decodeUtf8(const std::string& text, Units& units, std::size_t* at) {
    units.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            if (at != nullptr)
                *at = i;
            return false;
        }
        appendPoint(units, pointAt(text, i, length));
        i += length;
    }
    return true;
}

Units fromUtf8(const std::string& text) {
    Units units;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        appendPoint(units, length == 0 ? 0xFFFD : pointAt(text, i, length));
        // A bad sequence costs one byte and one U+FFFD, so decoding picks up again at the next
        // good character: E2 82 41 gives two replacements and then "A".
        i += length == 0 ? 1 : length;
    }
    return units;
}

std::string toUtf8(const Units& units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        unsigned long point = static_cast<unsigned long>(units[i]) & 0xFFFFu;
        // The bound is tested before the next unit is read. A valid pair is joined and `++i`
        // consumes its second half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < units.size() &&
            (units[i + 1] & 0xFC00u) == 0xDC00u) {
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (point >= 0xD800 && point < 0xE000) {
            point = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        // Each value takes the shortest form that holds it, and surrogates are already replaced,
        // so decodeUtf8 accepts whatever this produces.
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return text;
}

bool escapedWhenShown(unsigned long point) {
    for (const kelrules::PointRange& range : kelrules::kEscapedPoints)
        if (point >= range.first && point <= range.last)
            return true;
    return false;
}

// Takes an optional sign and decimal digits, nothing else, not even spaces; leading zeros are
// allowed. `value` is written only on success.
bool parseInt32(const std::string& text, int& value) {
    std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const bool negative = i == 1 && text[0] == '-';
    // Refuses the empty text as well as a sign with no digits, since `i` equals the size in both
    // cases.
    if (i == text.size())
        return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Tested at each digit, so the next multiplication starts from at most 2147483648 and
        // cannot overflow, however long the text is.
        if (magnitude > 2147483648LL)
            return false;
    }
    // The lower limit is one further from zero: "-2147483648" passes and "2147483648" does not.
    // The sign is applied in long long, before narrowing, because int cannot hold that magnitude
    // as a positive number.
    if (magnitude > (negative ? 2147483648LL : 2147483647LL))
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace kelstandin
