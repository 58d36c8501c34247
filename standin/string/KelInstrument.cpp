// Instrumentation shared by all three stand-ins. The string library is the
// lowest of them, so the fault plan and the call log live here.
#include "KelLiveStrings.h"
#include "KelStandinControl.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace kelstandin {

std::atomic<bool> gInstrumented{false};
std::atomic<long> gLiveStrings{0};

namespace {

struct FaultPlan {
    long pointsPassed = 0;
    long injected = 0;
    long failAt = 0;  // absolute point number, 0 when disarmed
    bool opArmed = false;
    Op op = Op::StringFromUnits;
    int remaining = 0;
    kelstandin::Thrown opThrows = kelstandin::Thrown::Platform;
    std::string what;
    std::function<void(Op)> hook;
    std::vector<Call> calls;
};

std::mutex gMutex;
FaultPlan gPlan;

}  // namespace

const char* opName(Op op) {
    switch (op) {
        case Op::StringFromUnits: return "KelWstring(units, length)";
        case Op::StringFromText: return "KelWstring(text)";
        case Op::StringCopy: return "KelWstring(const KelWstring&)";
        case Op::StringAssign: return "KelWstring::operator=";
        case Op::WriteEntry: return "KelLog::writeEntry";
        case Op::WriteExit: return "KelLog::writeExit";
        case Op::FastEntryItem: return "KelLog::FastEntryItem";
        case Op::FastExitItem: return "KelLog::FastExitItem";
        case Op::FastTraceItem: return "KelLog::FastTraceItem";
        case Op::TraceItem: return "KelLog::TraceItem";
        case Op::ErrorItem: return "KelLog::ErrorItem";
        case Op::ExceptionDetails: return "KelExceptionDetails";
        case Op::RecoverableException: return "KelRecoverableException";
        case Op::ThrowSelf: return "KelRecoverableException::throwSelf";
        case Op::InitialisationData: return "KelInitialisationData";
        case Op::GetWebUserNameValue: return "KelInitialisationDataBase::getWebUserNameValue";
        case Op::SecurityManagerInstance: return "KelDeployManagerSecurityManager::instance";
        case Op::IsBrokerEGReadAuthorized:
            return "KelDeployManagerSecurityManager::isBrokerEGReadAuthorized";
        case Op::GetDataAuthorization:
            return "KelDeployManagerSecurityManager::getDataAuthorization";
        case Op::CacheInstance: return "KelDeployManagerCache::getKelDeployManagerCache";
        case Op::ProcessWebByPassRequest: return "KelDeployManagerCache::processWebByPassRequest";
    }
    return "unknown operation";
}

void setInstrumented(bool on) {
    gInstrumented.store(on);
}

void resetInstrumentation() {
    std::lock_guard<std::mutex> lock(gMutex);
    gPlan = FaultPlan();
}

void setHook(std::function<void(Op)> hook) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPlan.hook = std::move(hook);
}

void failAtPoint(long n) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPlan.failAt = n > 0 ? gPlan.pointsPassed + n : 0;
}

namespace {

void armOp(Op op, int occurrence, Thrown thrown, const std::string& what) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPlan.opArmed = occurrence > 0;
    gPlan.op = op;
    gPlan.remaining = occurrence;
    gPlan.opThrows = thrown;
    gPlan.what = what;
}

}  // namespace

void failOp(Op op, int occurrence) {
    armOp(op, occurrence, Thrown::Platform, std::string());
}

void failOpWithStdException(Op op, const std::string& what, int occurrence) {
    armOp(op, occurrence, Thrown::StdException, what);
}

void failOpWithForeignException(Op op, int occurrence) {
    armOp(op, occurrence, Thrown::Foreign, std::string());
}

long faultPointsPassed() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPlan.pointsPassed;
}

long faultsInjected() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPlan.injected;
}

long liveStrings() {
    return gLiveStrings.load();
}

std::vector<Call> takeCalls() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<Call> calls;
    calls.swap(gPlan.calls);
    return calls;
}

void recordCall(Call call) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPlan.calls.push_back(std::move(call));
}

bool instrumentedFaultPoint(Op op) {
    std::function<void(Op)> hook;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        hook = gPlan.hook;
    }
    // The hook may call back into the control functions, so it runs unlocked.
    if (hook)
        hook(op);
    std::lock_guard<std::mutex> lock(gMutex);
    const long point = ++gPlan.pointsPassed;
    bool fail = false;
    if (gPlan.failAt != 0 && point == gPlan.failAt) {
        gPlan.failAt = 0;
        fail = true;
    }
    Thrown thrown = Thrown::Platform;
    if (gPlan.opArmed && gPlan.op == op && --gPlan.remaining == 0) {
        gPlan.opArmed = false;
        fail = true;
        thrown = gPlan.opThrows;
    }
    if (fail)
        ++gPlan.injected;
    if (thrown == Thrown::StdException)
        throw std::runtime_error(gPlan.what);
    if (thrown == Thrown::Foreign)
        throw ForeignFailure{op};
    return fail;
}

Units fromUtf8(const std::string& text) {
    Units units;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        unsigned long point = lead < 0x80 ? lead : 0xFFFD;
        if (extra != 0 && i + extra < text.size()) {
            point = lead & (0x3Fu >> extra);
            for (std::size_t k = 1; k <= extra; ++k)
                point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
            i += extra;
        }
        ++i;
        if (point >= 0x10000) {
            point -= 0x10000;
            units.push_back(static_cast<KelWchar>(0xD800 + (point >> 10)));
            units.push_back(static_cast<KelWchar>(0xDC00 + (point & 0x3FF)));
        } else {
            units.push_back(static_cast<KelWchar>(point));
        }
    }
    return units;
}

std::string toUtf8(const Units& units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        unsigned long point = static_cast<unsigned long>(units[i]) & 0xFFFFu;
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < units.size() &&
            (units[i + 1] & 0xFC00u) == 0xDC00u) {
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (point >= 0xD800 && point < 0xE000) {
            point = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return text;
}

}  // namespace kelstandin
