// Internal to the support stand-in: the record behind every item.
#pragma once

#include "KelStandinControl.h"
#include "KelSupport.h"

#include <atomic>
#include <string>

class KelLog::Record {
public:
    kelstandin::Record iData;
};

namespace kelstandin {

// Starts a record of `kind`, after its fault point; raises when the point fails.
KelLog::Record* beginRecord(Op op, const char* kind, const char* function, int token);
// Writes the record to the sink (and the capture) and frees it.
void finishRecord(KelLog::Record* record) noexcept;
// Starts a record that also names where it came from: the error and exception records.
KelLog::Record* beginSourcedRecord(Op op, const char* kind, const char* file, int line,
                                   const char* function, const KelWstring& source, int message,
                                   int token);
int nextTraceToken();
// Raises the KelRecoverableException of an injected fault at `op`; exported,
// since the deployment stand-in raises it too.
[[noreturn]] KEL_SUPPORT_API void raiseInjectedFault(Op op);
// A line the stand-ins owe standard error about how they loaded. It is
// written at the first platform call, not while they load, so that a tool
// can take it first and report it in its own words; any other program still
// sees it, once.
KEL_SUPPORT_API extern std::atomic<const std::string*> gOwedNotice;
KEL_SUPPORT_API void oweNotice(const std::string& line);
// The caller reports the notice itself: the stand-ins no longer write it.
KEL_SUPPORT_API void takeNotice() noexcept;
KEL_SUPPORT_API void writeOwedNotice() noexcept;

// How the deployment stand-in configures the platform from the environment
// (KEL_STANDIN_CONFIG). It registers it as it loads, and it runs once, before
// the first platform call or store replaced, not while the library loads: a
// file that blocks (a FIFO without a writer) then blocks a call, which a
// signal can end, not the loading of the library, which holds the loader's lock.
using EnvironmentLoader = void (*)();
KEL_SUPPORT_API extern std::atomic<EnvironmentLoader> gEnvironmentLoader;
KEL_SUPPORT_API void setEnvironmentLoader(EnvironmentLoader loader);
// Runs the loader unless it has run; other threads wait until it has.
KEL_SUPPORT_API void loadEnvironment();
inline void loadEnvironmentOnce() {
    if (gEnvironmentLoader.load(std::memory_order_acquire) != nullptr)
        loadEnvironment();
}

// A line of the stand-ins' own that waits for the first platform call, so
// that a tool may hold it first; said by sayDeferredNotices.
KEL_SUPPORT_API void deferNotice(const std::string& message);
KEL_SUPPORT_API void sayDeferredNotices();
KEL_SUPPORT_API extern std::atomic<bool> gNoticesDeferred;

// Raises at a failing fault point of the support or deployment stand-in.
inline void supportPoint(Op op) {
    loadEnvironmentOnce();
    if (gNoticesDeferred.load(std::memory_order_relaxed))
        sayDeferredNotices();
    if (gOwedNotice.load(std::memory_order_relaxed) != nullptr)
        writeOwedNotice();
    if (faultPoint(op))
        raiseInjectedFault(op);
}

}  // namespace kelstandin
