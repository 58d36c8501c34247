// Internal to the support stand-in: the record behind every item.
#pragma once

#include "KelStandinControl.h"
#include "KelSupport.h"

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
// Raises at a failing fault point of the support or deployment stand-in.
inline void supportPoint(Op op) {
    if (faultPoint(op))
        raiseInjectedFault(op);
}

}  // namespace kelstandin
