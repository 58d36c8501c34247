// Internal to the support and deployment stand-ins: their own lines on
// standard error ("stand-in platform: ..."), such as a log filter that is not
// a level, records lost, or a configuration that did not load.
//
// A line is said at once, or kept while a tool holds the lines to say them in
// its own form (holdNotices, takeHeldNotices). A line about how the stand-ins
// loaded waits for the first platform call instead, not the loading, so that
// a tool may hold it first, or withdraw it to report it in its own words;
// any other program still sees it, once.
#pragma once

#include "KelStandinControl.h"

#include <atomic>
#include <string>

namespace kelstandin {

KEL_SUPPORT_API void sayNotice(const std::string& line);

// What a waiting line is about; a second line about the same replaces the first.
enum class Waiting { LogFilter, LogFile, EnvironmentConfig };
KEL_SUPPORT_API void sayAtFirstCall(Waiting about, const std::string& line);
// The caller reports it itself: the stand-ins no longer say it.
KEL_SUPPORT_API void withdrawNotice(Waiting about);

// Polled at every platform call: one load while nothing waits.
KEL_SUPPORT_API extern std::atomic<bool> gNoticesWaiting;
KEL_SUPPORT_API void sayWaitingNotices();
inline void sayNoticesDue() {
    if (gNoticesWaiting.load(std::memory_order_relaxed))
        sayWaitingNotices();
}

}  // namespace kelstandin
