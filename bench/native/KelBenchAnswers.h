// The bypass answers that the JNI floor turns into a String[]: the same pairs
// as the stand-in's scripted answers, kept here in ascending key order, so the
// floor makes the very array the method returns and does nothing else.
#pragma once

#include "KelStandinControl.h"

#include <utility>
#include <vector>

namespace kelbench {

typedef std::vector<std::pair<kelstandin::Units, kelstandin::Units>> Pairs;

// Replaces the answer of `type`; made while no floor call is in flight.
void keepFloorAnswer(int type, const Pairs& entries);
// The answer of `type` in ascending key order; empty when none was kept.
const Pairs& floorAnswer(int type);

}  // namespace kelbench
