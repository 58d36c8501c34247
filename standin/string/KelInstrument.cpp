// Instrumentation shared by all three stand-ins. The string library is the
// lowest of them, so the fault plan and the call log live here.
#include "KelLiveStrings.h"
#include "KelStandinControl.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace kelstandin {

// This flag, the live count and the counting switch are atomics outside gMutex, so reading them
// never waits for a thread that is working on the plan.
std::atomic<bool> gInstrumented{false};
std::atomic<long> gLiveStrings{0};
// Checked separately at each string's construction and destruction, so the count is a balance only
// for strings whose whole life falls while counting is on: one made before and destroyed during it
// leaves -1.
std::atomic<bool> gCountingLiveStrings{false};

namespace {

// Everything here is read and written under gMutex. The defaults mean nothing armed, no hook and
// an empty log, which is what resetInstrumentation relies on.
struct FaultPlan {
    long pointsPassed = 0;
    long injected = 0;
    long failAt = 0;  // absolute point number, 0 when disarmed
    bool opArmed = false;
    Op op = Op::StringFromUnits;
    // Matching points still to come, counting the one that fails.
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
#define KEL_STANDIN_OP_CASE(enumerator, platformName) \
    case Op::enumerator: return platformName;
        KEL_STANDIN_OPS(KEL_STANDIN_OP_CASE)
#undef KEL_STANDIN_OP_CASE
    }
    return "unknown operation";
}

void setInstrumented(bool on) {
    gInstrumented.store(on);
}

// Drops the hook, the recorded calls and both armed faults along with the counters. The
// instrumented flag, the counting switch and the live-string count keep their values.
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
    // Counted from now: with 10 points passed, n = 3 stores 13, so the third point from here
    // fails. Zero or less disarms.
    gPlan.failAt = n > 0 ? gPlan.pointsPassed + n : 0;
}

namespace {

// One operation can be armed at a time, and a later call replaces the earlier one. An occurrence
// of zero or less disarms. The absolute point set by failAtPoint is untouched, so both can be
// pending together.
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

void countLiveStrings(bool on) {
    gCountingLiveStrings.store(on);
}

std::vector<Call> takeCalls() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<Call> calls;
    // The swap hands over the whole log and leaves an empty one in a single locked step, so no
    // call is lost or returned twice.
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
        // A copy is taken so that the hook can replace or clear itself through setHook while it is
        // still running.
        std::lock_guard<std::mutex> lock(gMutex);
        hook = gPlan.hook;
    }
    // The hook may call back into the control functions, so it runs unlocked.
    if (hook)
        hook(op);
    // The point is counted only after the hook returns, so a hook that calls failAtPoint(1) can
    // make this very point fail, provided no other point is passed in between.
    std::lock_guard<std::mutex> lock(gMutex);
    const long point = ++gPlan.pointsPassed;
    bool fail = false;
    if (gPlan.failAt != 0 && point == gPlan.failAt) {
        // Disarmed as it fires, so one request gives one failure.
        gPlan.failAt = 0;
        fail = true;
    }
    Thrown thrown = Thrown::Platform;
    // The order of the tests matters: the countdown moves only for the armed operation. With
    // remaining = 2, the first match lowers it to 1 and passes, the second reaches 0 and fails.
    if (gPlan.opArmed && gPlan.op == op && --gPlan.remaining == 0) {
        gPlan.opArmed = false;
        fail = true;
        thrown = gPlan.opThrows;
    }
    // Counted once even when both faults fall on the same point; the operation's kind of failure
    // then decides what happens.
    if (fail)
        ++gPlan.injected;
    // Still Platform unless the operation fault fired, so a failAtPoint fault comes back as true
    // and the caller raises its own error, as allocationPoint does with std::bad_alloc. The two
    // throws below leave directly from here, and the lock guard releases gMutex.
    if (thrown == Thrown::StdException)
        throw std::runtime_error(gPlan.what);
    if (thrown == Thrown::Foreign)
        throw ForeignFailure{op};
    return fail;
}

}  // namespace kelstandin
