// Internal to the support stand-in: the record behind every item.
#pragma once

#include "KelNotices.h"
#include "KelStandinControl.h"
#include "KelSupport.h"

#include <atomic>
#include <string>

class KelLog::Record {
public:
    kelstandin::Record iFields;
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

// Raises at a failing fault point of the support or deployment stand-in.
inline void supportPoint(Op op) {
    loadEnvironmentOnce();
    sayNoticesDue();
    if (faultPoint(op))
        raiseInjectedFault(op);
}

}  // namespace kelstandin
