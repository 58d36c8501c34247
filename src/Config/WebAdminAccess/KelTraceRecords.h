// The bridge's trace records. Each is written only when the trace gate, read
// anew for it, is open, and each is built, given its inserts and released at
// once; nothing is built behind a closed gate.
//
//   const int token = writeEntryCall("javaStringToKelWstring");        // KelLog::writeEntry
//   writeExitCall("javaStringToKelWstring", token);                    // KelLog::writeExit
//   const int token = writeEntryRecord(kTraceName, first, second);     // FastEntryItem
//   writeTraceRecord(kTraceName, token, "looked up user; exists", user, found);  // FastTraceItem
//   writeExitRecord(kTraceName, token, answer);                        // FastExitItem
//   writeTraceItem(kTraceName, token, "Throwing exception", ...);      // TraceItem
//
// A fast record ends with the end marker; a TraceItem takes none. The token is
// 0 when the gate was closed at the entry, and the later records carry it so.
// Each helper is the gate's test, inlined where it is called; the record
// behind it is built out of line, on the cold path (KelColdPath.h), so that a
// record behind a closed gate costs one load and one branch.
#pragma once

#include "KelColdPath.h"
#include "KelRules.h"
#include "KelSupport.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace kelbridge {

// The effective log filter level from which the trace gate is open.
constexpr int kTraceGateLevel = kelrules::kTraceGateLevel;
constexpr const KelLog::FastItem::MagicInsert* kEndMarker = nullptr;

// The filter is a plain static of the support library, as its declaration
// stands, which another thread may set while a call runs (against the real
// platform, the platform's own writer). Each gate test reads it once with a
// relaxed atomic load, so that the read is defined and sees the old level or
// the new; C++17 has no atomic access to a plain object, the compilers do.
inline int effectiveLogFilter() {
    static_assert(sizeof(KelLog::iEffectiveLogFilter) == sizeof(int), "the filter is an int");
#if defined(_MSC_VER) && !defined(__clang__)
    return __iso_volatile_load32(
        reinterpret_cast<const volatile int*>(&KelLog::iEffectiveLogFilter));
#else
    return static_cast<int>(__atomic_load_n(&KelLog::iEffectiveLogFilter, __ATOMIC_RELAXED));
#endif
}

inline bool traceGateOpen() {
    return effectiveLogFilter() >= kTraceGateLevel;
}

// The entry record of writeEntry; its token, or 0 behind a closed gate.
inline int writeEntryCall(const char* traceName) {
    return traceGateOpen() ? KelLog::writeEntry(traceName) : 0;
}

inline void writeExitCall(const char* traceName, int token) {
    if (traceGateOpen())
        KelLog::writeExit(traceName, token);
}

// ---- the records, built behind an open gate ----

template <typename... Inserts>
KEL_COLD_PATH int writeOpenEntryRecord(const char* traceName, const Inserts&... inserts) {
    int token = 0;
    {
        KelLog::FastEntryItem item(traceName, &token, true);
        (item << ... << inserts) << kEndMarker;
    }
    return token;
}

template <typename... Inserts>
KEL_COLD_PATH void writeOpenTraceRecord(const char* traceName, int token,
                                        const Inserts&... inserts) {
    KelLog::FastTraceItem item(traceName, token, true);
    (item << ... << inserts) << kEndMarker;
}

template <typename Result>
KEL_COLD_PATH void writeOpenExitRecord(const char* traceName, int token, const Result& result) {
    KelLog::FastExitItem item(traceName, token, true);
    item << result << kEndMarker;
}

template <typename... Inserts>
KEL_COLD_PATH void writeOpenTraceItem(const char* traceName, int token, const Inserts&... inserts) {
    KelLog::TraceItem item(traceName, token);
    (item << ... << inserts);
}

// ---- the gate's tests ----

template <typename... Inserts>
inline int writeEntryRecord(const char* traceName, const Inserts&... inserts) {
    return traceGateOpen() ? writeOpenEntryRecord(traceName, inserts...) : 0;
}

template <typename... Inserts>
inline void writeTraceRecord(const char* traceName, int token, const Inserts&... inserts) {
    if (traceGateOpen())
        writeOpenTraceRecord(traceName, token, inserts...);
}

template <typename Result>
inline void writeExitRecord(const char* traceName, int token, const Result& result) {
    if (traceGateOpen())
        writeOpenExitRecord(traceName, token, result);
}

template <typename... Inserts>
inline void writeTraceItem(const char* traceName, int token, const Inserts&... inserts) {
    if (traceGateOpen())
        writeOpenTraceItem(traceName, token, inserts...);
}

}  // namespace kelbridge
