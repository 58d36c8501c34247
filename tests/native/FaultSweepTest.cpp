// Fault sweep of the four native methods. One call is made again and again,
// each time with a failure injected at another of its fallible operations:
// every JNI call the fake JNIEnv can fail, every fault point of the stand-ins,
// and every pair of the two, which reaches the failure paths (the raise of a
// failed conversion, throwSelf returning, the boundary's own JNI calls).
// After each run the call must have let no C++ exception through, released
// every KelWstring and the Java characters, and left Java exactly the answer,
// the pending exception (or none) and the exit record that the faults call for.
#include "BridgeFixture.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>

namespace bridgetest {
namespace {

using kelstandin::Op;
using Leaves = FakeJni::Leaves;

std::string shownAnswer(jboolean answer) {
    return answer == JNI_TRUE ? "true" : answer == JNI_FALSE ? "false" : "neither true nor false";
}

std::string shownElement(FakeJni& jni, jobject element) {
    return element == nullptr ? "null" : quoted(jni.unitsOf(element));
}

// Everything of a call that Java or the trace can see, in a form that compares.
struct Outcome {
    std::string result;  // true, false, null, a string, or "array" with its elements
    std::vector<std::string> elements;
    std::string pendingClass;
    std::string pendingMessage;
    bool exitWritten = false;  // the method's own exit record
    int unreachableRecords = 0;

    bool operator==(const Outcome& other) const {
        return result == other.result && elements == other.elements &&
               pendingClass == other.pendingClass && pendingMessage == other.pendingMessage &&
               exitWritten == other.exitWritten && unreachableRecords == other.unreachableRecords;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "{result " << outcome.result;
    for (const std::string& element : outcome.elements)
        out << " " << element;
    return out << ", pending '" << outcome.pendingClass << "' '" << outcome.pendingMessage
               << "', exit " << (outcome.exitWritten ? "written" : "none")
               << ", KelUnreachable error records " << outcome.unreachableRecords << "}";
}

// The raise site's file and line are the bridge's own business.
std::string withoutRaiseSite(const std::string& message) {
    static const std::string kUnreachable = "0xC0000840 KelUnreachable thrown at ";
    return message.compare(0, kUnreachable.size(), kUnreachable) == 0 ? kUnreachable + "<site>"
                                                                      : message;
}

// One call's arguments and the stand-ins' scripted answers.
struct Scenario {
    const char* name;
    Method method;
    bool traceOn;
    std::vector<std::optional<Units>> arguments;  // the Java strings; nullopt is null
    std::function<void()> script;
    std::vector<std::string> answer;  // result and elements, without a fault
    jint requestType = 7;
};

// Fills the result and the elements of `outcome`.
void callOnce(const Scenario& scenario, FakeJni& jni, const std::vector<jstring>& strings,
              Outcome& outcome) {
    const Answer answer = callNativeMethod(&jni, scenario.method, strings, scenario.requestType);
    if (answersBoolean(scenario.method)) {
        outcome.result = shownAnswer(answer.flag);
    } else if (scenario.method == Method::WebUserRole || answer.object == nullptr) {
        outcome.result = shownElement(jni, answer.object);
    } else {
        outcome.result = "array";
        for (const jobject element : jni.elementsOf(static_cast<jobjectArray>(answer.object)))
            outcome.elements.push_back(shownElement(jni, element));
    }
}

// Where to fail: the n-th JNI call and the n-th fault point of the stand-ins
// from the start of the call, 0 for none.
struct Plan {
    long jniCall = 0;
    Leaves leaves = Leaves::Exception;
    long platformPoint = 0;
};

struct FiredJniFault {
    std::string function;
    long callNumber;
    long index;  // of SetObjectArrayElement
};

struct FiredPlatformFault {
    Op op;
    long jniCallsBefore;
};

struct Attempt {
    Outcome outcome;
    std::vector<std::string> jniCalls;  // in order
    long platformPoints = 0;
    std::optional<FiredJniFault> jniFault;
    std::optional<FiredPlatformFault> platformFault;
    bool escaped = false;
    long stringsLeft = 0;
    int charactersHeld = 0;
};

void noteRecords(Method method, const std::vector<kelstandin::Record>& records, Outcome& outcome) {
    for (const kelstandin::Record& record : records) {
        if (record.function == traceNameOf(method) &&
            (record.kind == "FastExit" || record.kind == "writeExit"))
            outcome.exitWritten = true;
        if (record.kind == "Error" && record.function == "KelUnreachable" &&
            record.message == static_cast<int>(0xC0000840u))
            ++outcome.unreachableRecords;
    }
}

Attempt runOnce(const Scenario& scenario, const Plan& plan) {
    FakeJni jni;
    std::vector<jstring> arguments;
    for (const std::optional<Units>& argument : scenario.arguments)
        arguments.push_back(argument ? jni.newString(*argument) : nullptr);

    kelstandin::resetInstrumentation();
    std::vector<FiredPlatformFault> points;
    kelstandin::setHook([&](Op op) {
        points.push_back({op, static_cast<long>(jni.calls().size())});
    });
    kelstandin::setLogFilter(scenario.traceOn ? KelLog::kTrace : KelLog::kWarning);
    kelstandin::takeRecords();
    const long stringsAtStart = kelstandin::liveStrings();
    jni.failCall(plan.jniCall, plan.leaves);
    kelstandin::failAtPoint(plan.platformPoint);

    Attempt run;
    try {
        callOnce(scenario, jni, arguments, run.outcome);
    } catch (...) {
        run.escaped = true;
    }
    kelstandin::setHook(nullptr);

    run.outcome.pendingClass = jni.pendingClass();
    run.outcome.pendingMessage = withoutRaiseSite(jni.pendingMessage());
    noteRecords(scenario.method, kelstandin::takeRecords(), run.outcome);
    run.jniCalls = jni.callNames();
    run.platformPoints = kelstandin::faultPointsPassed();
    if (plan.jniCall != 0 && jni.faultsInjected() != 0) {
        const FakeJni::Call& call = jni.calls().at(static_cast<std::size_t>(plan.jniCall - 1));
        run.jniFault = FiredJniFault{call.function, plan.jniCall, call.number};
    }
    if (plan.platformPoint != 0 && kelstandin::faultsInjected() != 0)
        run.platformFault = points.at(static_cast<std::size_t>(plan.platformPoint - 1));
    run.stringsLeft = kelstandin::liveStrings() - stringsAtStart;
    run.charactersHeld = jni.charactersHeld();
    return run;
}

bool isStringOperation(Op op) {
    return op == Op::StringFromUnits || op == Op::StringFromText || op == Op::StringCopy ||
           op == Op::StringAssign;
}

using JavaException = FakeJni::JavaException;

// The expected outcome as it is worked out: a C++ exception on its way to the
// boundary, and the Java exception already pending, are kept apart.
struct Expectation {
    Outcome outcome;
    std::optional<JavaException> raise;
    std::optional<JavaException> pending;
};

JavaException platformRaise(Op op) {
    if (op == Op::ThrowSelf)
        return {"java/lang/RuntimeException", "0xC0000840 KelUnreachable thrown at <site>"};
    // The string library fails as the allocator does.
    if (isStringOperation(op))
        return {"java/lang/OutOfMemoryError", "native memory exhausted"};
    return {"java/lang/RuntimeException",
            "0xC0009999 " + std::string(kelstandin::opName(op)) + ": injected fault"};
}

void failedByJvm(Expectation& expected, const FiredJniFault& fault, const Scenario& scenario,
                 Leaves leaves) {
    const std::string fakeMessage = "FakeJni: " + fault.function + " failed";
    const JavaException outOfMemory{"java/lang/OutOfMemoryError", fakeMessage};
    if (fault.function == "GetStringChars") {
        if (leaves == Leaves::Exception)
            expected.pending = outOfMemory;
        expected.raise = {"java/lang/OutOfMemoryError", "GetStringChars() gave no characters"};
    } else if (fault.function == "NewString" && scenario.method == Method::WebByPassRequest) {
        // Described and cleared, then raised as the conversion's own failure.
        expected.raise = {"java/lang/RuntimeException",
                          "0xC0001116 KelWstringTojavaString: NewString() failed"};
    } else if (fault.function == "NewString" || fault.function == "NewStringUTF") {
        // The role's string goes to the Java caller with its exception.
        expected.outcome.result = "null";
        expected.pending = outOfMemory;
    } else if (fault.function == "FindClass" && expected.pending) {
        // The class of the exception to throw cannot be found: its error is pending instead.
        expected.pending = JavaException{"java/lang/NoClassDefFoundError", fakeMessage};
    } else if (fault.function == "FindClass" || fault.function == "NewObjectArray") {
        // Described, cleared, and answered with null.
        expected.outcome.result = "null";
        expected.outcome.elements.clear();
    } else if (fault.function == "SetObjectArrayElement") {
        // Described and cleared; the walk goes on and the element stays null.
        expected.outcome.elements.at(static_cast<std::size_t>(fault.index)) = "null";
    } else {
        ADD_FAILURE() << "no expectation for a failing " << fault.function;
    }
}

// The outcome that the faults which fired call for, from the outcome without them.
Outcome expectedOutcome(const Scenario& scenario, const Outcome& clean, const Attempt& run,
                        Leaves leaves) {
    Expectation expected{clean, std::nullopt, std::nullopt};
    if (!clean.pendingClass.empty())
        expected.pending = JavaException{clean.pendingClass, clean.pendingMessage};
    const bool jniFirst =
        run.jniFault &&
        (!run.platformFault || run.platformFault->jniCallsBefore >= run.jniFault->callNumber);
    if (jniFirst)
        failedByJvm(expected, *run.jniFault, scenario, leaves);
    // A platform fault raises at once, on a failure path too, in place of
    // what that path was about to raise.
    if (run.platformFault) {
        expected.raise = platformRaise(run.platformFault->op);
        if (run.platformFault->op == Op::ThrowSelf)
            ++expected.outcome.unreachableRecords;
    }
    if (expected.raise) {
        expected.outcome.result = answersBoolean(scenario.method) ? "false" : "null";
        expected.outcome.elements.clear();
        expected.outcome.exitWritten = false;
        // An exception already pending is kept; else the boundary throws its own.
        if (!expected.pending)
            expected.pending = expected.raise;
    }
    // A JNI fault after a platform fault can only be the boundary's FindClass.
    if (run.jniFault && !jniFirst)
        failedByJvm(expected, *run.jniFault, scenario, leaves);
    if (expected.pending) {
        expected.outcome.pendingClass = expected.pending->className;
        expected.outcome.pendingMessage = expected.pending->message;
    }
    return expected.outcome;
}

std::string describePlan(const Attempt& run, const Plan& plan) {
    std::string text;
    if (run.jniFault)
        text += "JNI call " + std::to_string(plan.jniCall) + " (" + run.jniFault->function +
                (plan.leaves == Leaves::Nothing ? ", nothing pending" : "") + ") fails";
    if (run.platformFault)
        text += std::string(text.empty() ? "" : ", ") + "platform point " +
                std::to_string(plan.platformPoint) + " (" +
                kelstandin::opName(run.platformFault->op) + ") fails";
    return text.empty() ? "no fault" : text;
}

struct Counts {
    long jniFaults = 0;
    long platformFaults = 0;
    long pairs = 0;
};

class FaultSweep : public BridgeTest {
protected:
    // Runs with this plan and checks what the call left; false once a check failed.
    bool runAndCheck(const Scenario& scenario, const Outcome& clean, const Plan& plan,
                     Attempt* made = nullptr) {
        const Attempt run = runOnce(scenario, plan);
        const bool planFired =
            (plan.jniCall == 0 || run.jniFault) && (plan.platformPoint == 0 || run.platformFault);
        if (planFired) {
            SCOPED_TRACE(std::string(scenario.name) + ": " + describePlan(run, plan));
            EXPECT_FALSE(run.escaped) << "a C++ exception reached the JVM";
            EXPECT_EQ(run.stringsLeft, 0) << "KelWstring objects left alive";
            EXPECT_EQ(run.charactersHeld, 0) << "Java characters not given back";
            EXPECT_EQ(run.outcome, expectedOutcome(scenario, clean, run, plan.leaves));
        }
        if (made != nullptr)
            *made = run;
        return planFired && !HasFailure();
    }

    // Every single JNI fault, every single platform fault, and every pair of
    // a JNI fault with a platform fault; returns what was swept.
    Counts sweep(const Scenario& scenario) {
        scenario.script();
        const Attempt cleanAttempt = runOnce(scenario, Plan());
        EXPECT_FALSE(cleanAttempt.escaped);
        std::vector<std::string> answer{cleanAttempt.outcome.result};
        answer.insert(answer.end(), cleanAttempt.outcome.elements.begin(),
                      cleanAttempt.outcome.elements.end());
        EXPECT_EQ(answer, scenario.answer) << scenario.name;
        const Outcome clean = cleanAttempt.outcome;

        Counts counts;
        long mostJniCalls = static_cast<long>(cleanAttempt.jniCalls.size());
        long mostPoints = cleanAttempt.platformPoints;
        for (long point = 1; point <= cleanAttempt.platformPoints; ++point) {
            Attempt run;
            if (!runAndCheck(scenario, clean, Plan{0, Leaves::Exception, point}, &run))
                return counts;
            ++counts.platformFaults;
            mostJniCalls = std::max(mostJniCalls, static_cast<long>(run.jniCalls.size()));
        }
        for (long call = 1; call <= static_cast<long>(cleanAttempt.jniCalls.size()); ++call) {
            std::vector<Leaves> ways{Leaves::Exception};
            if (cleanAttempt.jniCalls[static_cast<std::size_t>(call - 1)] == "GetStringChars")
                ways.push_back(Leaves::Nothing);
            for (const Leaves leaves : ways) {
                Attempt run;
                if (runAndCheck(scenario, clean, Plan{call, leaves, 0}, &run)) {
                    ++counts.jniFaults;
                    mostPoints = std::max(mostPoints, run.platformPoints);
                } else if (HasFailure()) {
                    return counts;
                }
            }
        }
        for (long call = 1; call <= mostJniCalls; ++call) {
            for (long point = 1; point <= mostPoints; ++point) {
                if (runAndCheck(scenario, clean, Plan{call, Leaves::Exception, point}))
                    ++counts.pairs;
                else if (HasFailure())
                    return counts;
            }
        }
        return counts;
    }

    void sweepAll(const char* methodName, const std::vector<Scenario>& scenarios) {
        Counts total;
        for (const Scenario& scenario : scenarios) {
            const Counts counts = sweep(scenario);
            total.jniFaults += counts.jniFaults;
            total.platformFaults += counts.platformFaults;
            total.pairs += counts.pairs;
            if (HasFailure())
                return;
        }
        std::cout << "fault sweep of " << methodName << ": " << scenarios.size()
                  << " argument sets, " << total.jniFaults << " JNI failures, "
                  << total.platformFaults << " platform faults, " << total.pairs
                  << " pairs of both: " << total.jniFaults + total.platformFaults + total.pairs
                  << " points swept" << std::endl;
        EXPECT_GT(total.platformFaults, 0);
        EXPECT_GT(total.jniFaults, 0);
    }
};

const Units kBroker(KELW("broker")), kGroup(KELW("group")), kUser(KELW("alice")),
    kRole(KELW("role")), kData(KELW("webusers"));

TEST_F(FaultSweep, IsBrokerEGReadAuthorized) {
    const auto grant = [] { kelstandin::grantBrokerEGRead(kBroker, kGroup, kUser, kRole); };
    sweepAll("_isBrokerEGReadAuthorized", {{"granted, tracing on",
                                            Method::BrokerEGRead,
                                            true,
                                            {kBroker, kGroup, kUser, kRole},
                                            grant,
                                            {"true"}},
                                           {"granted, tracing off",
                                            Method::BrokerEGRead,
                                            false,
                                            {kBroker, kGroup, kUser, kRole},
                                            grant,
                                            {"true"}},
                                           {"null third and fourth, denied",
                                            Method::BrokerEGRead,
                                            true,
                                            {kBroker, kGroup, std::nullopt, std::nullopt},
                                            grant,
                                            {"false"}},
                                           {"null first",
                                            Method::BrokerEGRead,
                                            true,
                                            {std::nullopt, kGroup, kUser, kRole},
                                            grant,
                                            {"false"}}});
}

TEST_F(FaultSweep, IsDataCaptureReadAuthorized) {
    const auto grant = [] { kelstandin::grantDataCaptureRead(kData); };
    sweepAll("_isDataCaptureReadAuthorized",
             {{"granted, tracing on", Method::DataCaptureRead, true, {kData}, grant, {"true"}},
              {"granted, tracing off", Method::DataCaptureRead, false, {kData}, grant, {"true"}},
              {"null resource", Method::DataCaptureRead, true, {std::nullopt}, grant, {"false"}}});
}

TEST_F(FaultSweep, GetWebUserRole) {
    const auto roles = [] {
        kelstandin::setUserValue(kData, kUser, KELW("role"), KELW("*"));
        kelstandin::setUserValue(kData, KELW("*"), KELW("role"), KELW("viewer"));
    };
    sweepAll(
        "getWebUserRole",
        {{"own generic role, tracing on",
          Method::WebUserRole,
          true,
          {kData, kUser},
          roles,
          {"\"alice\""}},
         {"own generic role, tracing off",
          Method::WebUserRole,
          false,
          {kData, kUser},
          roles,
          {"\"alice\""}},
         {"generic entry's role",
          Method::WebUserRole,
          true,
          {kData, Units(KELW("bob"))},
          roles,
          {"\"viewer\""}},
         {"no role at all",
          Method::WebUserRole,
          true,
          {Units(KELW("other")), kUser},
          roles,
          {"\"\""}},
         {"null user name", Method::WebUserRole, true, {kData, std::nullopt}, roles, {"null"}}});
}

TEST_F(FaultSweep, ProcessWebByPassRequest) {
    const auto answers = [] {
        kelstandin::setBypassAnswer(7, {{KELW("b"), KELW("2")}, {KELW("a"), KELW("")}});
    };
    sweepAll("_processWebByPassRequest", {{"two entries, tracing on",
                                           Method::WebByPassRequest,
                                           true,
                                           {kBroker, kGroup, kUser},
                                           answers,
                                           {"array", "\"a\"", "\"\"", "\"b\"", "\"2\""}},
                                          {"two entries, tracing off",
                                           Method::WebByPassRequest,
                                           false,
                                           {kBroker, kGroup, kUser},
                                           answers,
                                           {"array", "\"a\"", "\"\"", "\"b\"", "\"2\""}},
                                          {"empty answer, null third",
                                           Method::WebByPassRequest,
                                           true,
                                           {kBroker, kGroup, std::nullopt},
                                           answers,
                                           {"array"},
                                           -3},
                                          {"null second",
                                           Method::WebByPassRequest,
                                           true,
                                           {kBroker, std::nullopt, kUser},
                                           answers,
                                           {"null"}}});
}

}  // namespace
}  // namespace bridgetest
