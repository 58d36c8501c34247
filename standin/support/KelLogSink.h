// Internal to the support stand-in: where its records go, and how it speaks
// to standard error itself.
#pragma once

#include "KelStandinControl.h"

#include <cstddef>
#include <string>

namespace kelstandin {

// Outside text in the stand-ins' own messages is cut to this many characters.
constexpr std::size_t kShownText = 256;

// One line of the stand-ins' own on standard error, or held (holdNotices).
void warn(const std::string& message);
// Formats the record and hands it to the sink, the capture and the hook,
// unless none of them would see it.
void writeRecord(Record& record);

}  // namespace kelstandin
