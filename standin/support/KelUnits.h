// Internal to the support and deployment stand-ins: the units their scripts
// keep, and the tables that find them by a view of a caller's string.
#pragma once

#include "KelStandinControl.h"
#include "KelWstring.h"

#include <functional>
#include <map>
#include <string_view>

namespace kelstandin {

typedef std::basic_string_view<KelWchar> UnitsView;

// The units of `text`, valid while it lives unchanged.
inline UnitsView viewOf(const KelWstring& text) {
    return UnitsView(text.c_str(), text.length());
}

inline Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

// A string of the platform holding the units.
inline KelWstring stringOf(UnitsView units) {
    return KelWstring(units.data(), static_cast<unsigned int>(units.size()));
}

// Keyed by units in the string type's order, found by a view without a copy.
template <typename Value>
using UnitsMap = std::map<Units, Value, std::less<>>;

}  // namespace kelstandin
