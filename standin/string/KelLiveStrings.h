// Internal to the string stand-in: the count of live KelWstring objects, kept
// only while instrumented. Every string operation tests the switch inline, so
// with instrumentation off the count costs one load and no call.
#pragma once

#include "KelStandinControl.h"

#include <atomic>

namespace kelstandin {

extern std::atomic<long> gLiveStrings;

inline void countString(int change) {
    if (instrumented())
        gLiveStrings.fetch_add(change);
}

}  // namespace kelstandin
