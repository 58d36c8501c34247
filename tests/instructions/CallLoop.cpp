// Calls one native method a given number of times through the fake JNIEnv,
// every call with the same arguments and the same scripted answer, for
// callgrind to count: count-instructions runs it twice, with two counts, so
// that what the first call alone does (the platform's singletons made, the
// fake's first allocations) cancels out.
//
//   webadmin_call_loop METHOD GATE CALLS
//     METHOD  eg-read, datacapture-read, role, bypass
//     GATE    open or closed: the trace gate during the calls
#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using bridgetest::Method;
using kelstandin::Units;

struct MethodName {
    const char* name;
    Method method;
};
constexpr MethodName kNames[] = {{"eg-read", Method::BrokerEGRead},
                                 {"datacapture-read", Method::DataCaptureRead},
                                 {"role", Method::WebUserRole},
                                 {"bypass", Method::WebByPassRequest}};

// Answers every call: granted, found, ten entries. Strings longer than a
// KelWstring holds inline, as real names often are. The JVM's loop
// (bench/java/.../CallLoop.java) asks the same.
std::vector<Units> scriptedArguments(Method method) {
    const Units broker = kelstandin::fromUtf8("BRK1.production.broker");
    const Units group = kelstandin::fromUtf8("payments-execution-group");
    const Units user = kelstandin::fromUtf8("alice.administrator");
    const Units role = kelstandin::fromUtf8("administrator");
    const Units section = kelstandin::fromUtf8("webusers.production");
    switch (method) {
        case Method::BrokerEGRead:
            kelstandin::grantBrokerEGRead(broker, group, user, role);
            return {broker, group, user, role};
        case Method::DataCaptureRead: kelstandin::grantDataCaptureRead(group); return {group};
        case Method::WebUserRole:
            kelstandin::setUserValue(section, user, kelstandin::fromUtf8("role"), role);
            return {section, user};
        case Method::WebByPassRequest: {
            std::vector<std::pair<Units, Units>> entries;
            for (int i = 0; i < 10; ++i)
                entries.emplace_back(kelstandin::fromUtf8("key." + std::to_string(i)),
                                     kelstandin::fromUtf8("value of entry " + std::to_string(i)));
            kelstandin::setBypassAnswer(1, entries);
            return {broker, group, Units()};
        }
    }
    return {};
}

int usage() {
    std::fprintf(stderr,
                 "usage: webadmin_call_loop eg-read|datacapture-read|role|bypass open|closed "
                 "CALLS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return usage();
    const MethodName* chosen = nullptr;
    for (const MethodName& name : kNames)
        if (std::strcmp(argv[1], name.name) == 0)
            chosen = &name;
    const bool open = std::strcmp(argv[2], "open") == 0;
    char* end = nullptr;
    const long calls = std::strtol(argv[3], &end, 10);
    if (chosen == nullptr || (!open && std::strcmp(argv[2], "closed") != 0) || *end != '\0' ||
        calls < 0)
        return usage();

    // Records are written, as a broker writes them, where nobody keeps them.
    kelstandin::setSink(kelstandin::Sink::File, "/dev/null");
    kelstandin::setLogFilter(open ? KelLog::kTrace : KelLog::kWarning);
    const std::vector<Units> arguments = scriptedArguments(chosen->method);

    FakeJni jni;
    for (long i = 0; i < calls; ++i) {
        jni.reset();
        std::vector<jstring> strings;
        for (const Units& units : arguments)
            strings.push_back(jni.newString(units));
        const bridgetest::Answer answer =
            bridgetest::callNativeMethod(&jni, chosen->method, strings, 1);
        if (jni.exceptionPending() || (answer.object == nullptr && answer.flag != JNI_TRUE)) {
            std::fprintf(stderr, "webadmin_call_loop: call %ld failed\n", i);
            return 1;
        }
    }
    return 0;
}
