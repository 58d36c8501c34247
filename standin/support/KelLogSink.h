// Internal to the support stand-in: where its records go.
#pragma once

#include "KelStandinControl.h"

#include <cstddef>
#include <string>

namespace kelstandin {

// Outside text in the stand-ins' own messages is cut to this many characters.
constexpr std::size_t kShownText = 256;

// Formats the record and hands it to the sink and the capture, unless
// neither would see it.
void writeRecord(Record& record);

// The capture's part (KelRecordCapture.cpp): whether it keeps records or has
// a hook, and the handing over.
bool captureListens();
void captureRecord(const Record& record);

}  // namespace kelstandin
