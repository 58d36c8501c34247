// Internal to the string stand-in: the count of live KelWstring objects, kept
// only while instrumented or asked for alone (countLiveStrings).
#pragma once

#include "KelStandinControl.h"

#include <atomic>

namespace kelstandin {

extern std::atomic<long> gLiveStrings;
extern std::atomic<bool> gCountingLiveStrings;

inline void countString(int change) {
    if (instrumented() || gCountingLiveStrings.load(std::memory_order_relaxed))
        gLiveStrings.fetch_add(change);
}

}  // namespace kelstandin
