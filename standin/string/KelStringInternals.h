// Internal to the stand-ins: operations of the string stand-in that the
// support and deployment stand-ins use for their own work, each one call where
// the declared operations would take several. Not part of the platform: the
// bridge and the tests use the declared operations alone.
#pragma once

#include "KelPlatform.h"
#include "KelWstring.h"

#include <string_view>

namespace kelstandin {

typedef std::basic_string_view<KelWchar> UnitsView;

// The units and the length of `text`, valid while it lives unchanged.
KEL_STRING_API UnitsView unitsViewOf(const KelWstring& text);

// Gives `into` the units as `into = KelWstring(units, length)` would, with the
// same fault points in the same order and the same live-string counts, but
// without a temporary string for the caller to make and destroy.
KEL_STRING_API void assignUnitsTo(KelWstring& into, UnitsView units);

}  // namespace kelstandin
