// Internal to the support and deployment stand-ins: the units their scripts
// keep, looked up with views of the caller's strings, without copies of them.
#pragma once

#include "KelStandinControl.h"
#include "KelWstring.h"

#include <cstring>
#include <string_view>

namespace kelstandin {

typedef std::basic_string_view<KelWchar> UnitsView;

// Orders strings by length, then by their bytes: not the string type's order,
// but a total one that tells two strings apart fastest.
struct UnitsLess {
    using is_transparent = void;

    int compare(UnitsView left, UnitsView right) const {
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        return std::memcmp(left.data(), right.data(), left.size() * sizeof(KelWchar));
    }

    bool operator()(UnitsView left, UnitsView right) const { return compare(left, right) < 0; }
};

inline Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

inline UnitsView viewOf(const KelWstring& text) {
    return UnitsView(text.c_str(), text.length());
}

inline KelWstring stringOf(UnitsView units) {
    return KelWstring(units.data(), static_cast<unsigned int>(units.size()));
}

}  // namespace kelstandin
