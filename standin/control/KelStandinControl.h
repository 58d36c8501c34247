// Test-only control of the stand-in platform libraries: instrumentation,
// fault injection, record capture and scripted answers. Nothing here is part
// of the platform's declared interfaces; production code never includes it.
//
// Scripting (store, policy, bypass answers, sink) may happen while calls
// into the platform are in flight, from any thread, a hook's included: each
// edit is whole, and a call sees the stores as they were before it or after.
// Instrumentation (fault points, recorded calls) is meant for one thread.
#pragma once

#include "KelPlatform.h"
#include "KelRules.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelstandin {

typedef std::basic_string<KelWchar> Units;

// Every operation of the stand-ins that can be made to fail, the one list
// that the enumeration, the operations' names in messages (opName) and their
// names for the control JNI library (the enumerators' own) are made from:
// X(enumerator, what the platform calls it).
#define KEL_STANDIN_OPS(X)                                                                   \
    X(StringFromUnits, "KelWstring(units, length)")                                          \
    X(StringFromText, "KelWstring(text)")                                                    \
    X(StringCopy, "KelWstring(const KelWstring&)")                                           \
    X(StringAssign, "KelWstring::operator=")                                                 \
    X(WriteEntry, "KelLog::writeEntry")                                                      \
    X(WriteExit, "KelLog::writeExit")                                                        \
    X(FastEntryItem, "KelLog::FastEntryItem")                                                \
    X(FastExitItem, "KelLog::FastExitItem")                                                  \
    X(FastTraceItem, "KelLog::FastTraceItem")                                                \
    X(TraceItem, "KelLog::TraceItem")                                                        \
    X(ErrorItem, "KelLog::ErrorItem")                                                        \
    X(ExceptionDetails, "KelExceptionDetails")                                               \
    X(RecoverableException, "KelRecoverableException")                                       \
    /* "fails" by returning instead of throwing */                                           \
    X(ThrowSelf, "KelRecoverableException::throwSelf")                                       \
    X(InitialisationData, "KelInitialisationData")                                           \
    X(GetWebUserNameValue, "KelInitialisationDataBase::getWebUserNameValue")                 \
    X(SecurityManagerInstance, "KelDeployManagerSecurityManager::instance")                  \
    X(IsBrokerEGReadAuthorized, "KelDeployManagerSecurityManager::isBrokerEGReadAuthorized") \
    X(GetDataAuthorization, "KelDeployManagerSecurityManager::getDataAuthorization")         \
    X(CacheInstance, "KelDeployManagerCache::getKelDeployManagerCache")                      \
    X(ProcessWebByPassRequest, "KelDeployManagerCache::processWebByPassRequest")

enum class Op {
#define KEL_STANDIN_OP_ENUMERATOR(enumerator, platformName) enumerator,
    KEL_STANDIN_OPS(KEL_STANDIN_OP_ENUMERATOR)
#undef KEL_STANDIN_OP_ENUMERATOR
};

// ---- string library: instrumentation and faults --------------------------

KEL_STRING_API const char* opName(Op op);

// While on, every fault point is counted, offered to the hook and checked
// against the fault plan, and live KelWstring objects are counted.
KEL_STRING_API void setInstrumented(bool on);
// The switch itself, read inline: while it is off, a fault point costs one load.
KEL_STRING_API extern std::atomic<bool> gInstrumented;
inline bool instrumented() {
    return gInstrumented.load(std::memory_order_relaxed);
}
// Clears the fault plan, the counters, the hook and the recorded calls.
KEL_STRING_API void resetInstrumentation();
// Called at every fault point, before the fault decision.
KEL_STRING_API void setHook(std::function<void(Op)> hook);
// The n-th fault point from now (1-based) fails once; 0 disarms.
KEL_STRING_API void failAtPoint(long n);
// The given occurrence (1-based) of `op` from now fails once.
KEL_STRING_API void failOp(Op op, int occurrence = 1);
// As failOp, but the operation throws a plain std::exception, neither
// std::bad_alloc nor the platform's, whose what() holds `what` byte for byte.
KEL_STRING_API void failOpWithStdException(Op op, const std::string& what, int occurrence = 1);
// As failOp, but the operation throws a ForeignFailure, which derives from
// nothing: what a library written in another style might throw.
struct ForeignFailure {
    Op op;
};
KEL_STRING_API void failOpWithForeignException(Op op, int occurrence = 1);
// What an armed operation throws.
enum class Thrown { Platform, StdException, Foreign };
KEL_STRING_API long faultPointsPassed();
KEL_STRING_API long faultsInjected();
// Live KelWstring objects made or released while instrumented, or while
// counted alone: counting is safe for calls side by side, unlike the rest of
// the instrumentation.
KEL_STRING_API long liveStrings();
KEL_STRING_API void countLiveStrings(bool on);

// What a platform operation received, recorded while instrumented.
struct Call {
    Op op;
    std::vector<Units> strings;
    std::vector<bool> flags;
    long long number = 0;  // a request type, an exception type value
};
KEL_STRING_API std::vector<Call> takeCalls();

// Used by the stand-ins themselves: faultPoint tells whether this point must
// fail (instrumentedFaultPoint does the work once the switch is on); recordCall, made only while
// instrumented, logs what an operation got. The string library fails with std::bad_alloc, the
// others with a KelRecoverableException carrying kInjectedFault; a fault armed by
// failOpWithStdException throws from instrumentedFaultPoint itself.
KEL_STRING_API bool instrumentedFaultPoint(Op op);
inline bool faultPoint(Op op) {
    return instrumented() && instrumentedFaultPoint(op);
}
KEL_STRING_API void recordCall(Call call);
constexpr int kInjectedFault = static_cast<int>(0xC0009999u);

// ---- support library: records ---------------------------------------------

struct Insert {
    enum Kind { Bool, Text, Wide, Int, Unsigned64, StdString, End };
    explicit Insert(Kind of) : kind(of) {}

    Kind kind;
    bool flag = false;
    long long number = 0;
    std::string text;  // Text and StdString
    Units wide;        // Wide
};

struct Record {
    std::string kind;  // writeEntry, writeExit, FastEntry, FastExit, FastTrace, Trace, Error,
                       // Exception
    std::string function;
    int token = 0;
    std::string file;  // Error and Exception only
    int line = 0;
    Units source;
    int message = 0;
    std::vector<Insert> inserts;
    std::string text;  // the line as written to the sink, without its newline
};

enum class Sink { StandardError, File, Discard };
KEL_SUPPORT_API void setSink(Sink sink, const std::string& path = std::string());
// Keeps every record in memory as well, for takeRecords().
KEL_SUPPORT_API void captureRecords(bool on);
KEL_SUPPORT_API std::vector<Record> takeRecords();
// Called with each record after it is written.
KEL_SUPPORT_API void setRecordHook(std::function<void(const Record&)> hook);
KEL_SUPPORT_API void setLogFilter(int level);
// The stand-ins' own lines (a log filter that is not a level, records lost)
// are kept instead of written while held; takeHeldNotices gives them, and those
// still waiting for the first platform call, oldest first.
KEL_SUPPORT_API void holdNotices(bool on);
KEL_SUPPORT_API std::vector<std::string> takeHeldNotices();
// The effective log filter now: as KEL_LOG_FILTER gave it, unless set since.
KEL_SUPPORT_API int logFilter();
// Where records go now, in words: "standard error", "file PATH", "nowhere", and
// why, when KEL_LOG_FILE could not be opened or written.
KEL_SUPPORT_API std::string sinkDescription();
// What became of KEL_LOG_FILTER: empty when unset, else the level it gave or why it gave none.
KEL_SUPPORT_API std::string logFilterSetting();
// The line a record is written as; outside text is escaped so it stays one line.
KEL_SUPPORT_API std::string formatRecord(const Record& record);
// Outside UTF-8 text for a message: escaped as in a record, without the quotes,
// and cut after `most` characters, so that it shows as part of one short line.
KEL_SUPPORT_API std::string shownText(const std::string& text, std::size_t most);

// ---- support library: initialisation data ----------------------------------

KEL_SUPPORT_API void clearUsers();
KEL_SUPPORT_API void setUserValue(const Units& section, const Units& user, const Units& key,
                                  const Units& value);
// Replaces every user entry at once, in one pass over `entries`.
struct UserEntry {
    Units section, user, key, value;
};
KEL_SUPPORT_API void replaceUsers(const std::vector<UserEntry>& entries);
// A failed lookup writes this into the value when set; otherwise it leaves
// the value alone.
KEL_SUPPORT_API void setMissValue(const Units* value);

// ---- deployment library: policy and bypass answers --------------------------

KEL_DEPLOY_API void clearPolicy();
KEL_DEPLOY_API void grantBrokerEGRead(const Units& broker, const Units& executionGroup,
                                      const Units& user, const Units& role);
KEL_DEPLOY_API void grantDataCaptureRead(const Units& resource);
// The answer to every request of `type`, inserted in the order given.
KEL_DEPLOY_API void setBypassAnswer(int type, const std::vector<std::pair<Units, Units>>& entries);
KEL_DEPLOY_API void clearBypassAnswers();
// Replaces the whole policy and every bypass answer at once.
struct PolicyScript {
    std::vector<std::array<Units, 4>> brokerEGRead;  // broker, execution group, user, role
    std::vector<Units> dataCaptureRead;
    std::map<int, std::vector<std::pair<Units, Units>>> bypassAnswers;
};
KEL_DEPLOY_API void replacePolicy(const PolicyScript& script);

// Replaces users, policy and bypass answers with those of a configuration
// file; on failure leaves them unchanged and says why, with the line number.
// The file must be valid UTF-8 (a byte order mark may open it), at most
// kConfigByteLimit bytes, each line at most kConfigLineLimit bytes.
constexpr std::size_t kConfigByteLimit = kelrules::kConfigByteLimit;
constexpr std::size_t kConfigLineLimit = kelrules::kConfigLineLimit;
KEL_DEPLOY_API bool loadConfig(const std::string& path, std::string* error);
// A section of the configuration loaded last that differs from `section`
// only in case, as first spelt there and where; none when `section` is
// spelt as there, or no section matches it in any spelling.
struct SectionName {
    std::string spelling;
    int line;
    std::size_t column;
};
KEL_DEPLOY_API std::optional<SectionName> sectionInOtherCase(const std::string& section);
// What became of KEL_STANDIN_CONFIG when the stand-ins loaded. A file that
// did not load is said on standard error at the first platform call; from
// this call on, the caller says it instead.
struct EnvironmentConfig {
    bool named = false;  // the variable was set and not empty
    std::string path;
    std::string error;  // empty when the file loaded
};
KEL_DEPLOY_API EnvironmentConfig takeEnvironmentConfig();
// The file KEL_STANDIN_CONFIG names is never read from now on, unless it has
// been: for a caller that configures the platform itself (a file of its own
// may be all it can read, where the environment's would block).
KEL_SUPPORT_API void forgoEnvironmentConfig();

// ---- the text layer: one UTF-8, one integer syntax, one escaping rule ------

// Strict UTF-8 (no overlong forms, surrogates, code points above U+10FFFF or
// cut sequences), for text whose caller says what is wrong with it: false at
// the first ill-formed sequence, whose byte offset goes to *at.
KEL_STRING_API bool decodeUtf8(const std::string& text, Units& units, std::size_t* at = nullptr);
// For text that is only shown or compared: each ill-formed byte is U+FFFD.
KEL_STRING_API Units fromUtf8(const std::string& text);
// A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
KEL_STRING_API std::string toUtf8(const Units& units);
// Whether a code point (a lone surrogate too) must be shown escaped wherever
// outside text is shown: the set of cmake/Rules.cmake, which the tool's
// escaping shares.
KEL_STRING_API bool escapedWhenShown(unsigned long point);
// One integer syntax for every level and request type: an optional sign, then
// ASCII digits only, within the range of int.
KEL_STRING_API bool parseInt32(const std::string& text, int& value);

}  // namespace kelstandin
