// Calls one native method a given number of times along one path through
// the fake JNIEnv, every call with the same arguments and the same scripted
// answer, for callgrind to count: count-instructions runs it twice, with two
// counts, so that what the first call alone does (the platform's singletons
// made, the fake's first allocations) cancels out. With
// WEBADMIN_COUNT_ALLOCATIONS=1 in its environment it prints at the end the
// allocations made for the library, in number and bytes: its own code's, and
// those the string library makes when the library's code calls it (a
// conversion, a copy for a call by value), which are the library's as much.
// Telling them needs a walk of the stack at each allocation, so the walk is
// made only then, never under callgrind.
//
//   webadmin_call_loop METHOD PATH GATE CALLS
//     METHOD PATH  eg-read granted|refused|granted-without-user|granted-long
//                  datacapture-read granted|refused|granted-long
//                  role own|generic|none|generic-long
//                  bypass none|one|many|many-with-third|many-long
//     GATE         open or closed: the trace gate during the calls
// A path ending in -long takes strings of 1,000 units (bypass: and an answer
// of 1,000 entries), so that a cost that grows with them shows.
#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include <link.h>
#include <unwind.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

using bridgetest::Method;
using kelstandin::Units;

// ---- the library's own allocations ------------------------------------------

std::atomic<long> gBridgeAllocations{0};
std::atomic<long> gBridgeBytes{0};

// The code of a shared object, found once before the calls.
struct Code {
    const char* name;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;

    bool holds(std::uintptr_t address) const { return address >= start && address < end; }
};

Code gLibrary{"libWebAdminAccess"};
Code gStrings{"libKelString"};
bool gCounting = false;

int findCode(dl_phdr_info* info, std::size_t, void* wanted) {
    Code& code = *static_cast<Code*>(wanted);
    // The program itself comes first, with an empty name.
    const bool wantsProgram = code.name[0] == '\0';
    if (info->dlpi_name == nullptr ||
        (wantsProgram ? info->dlpi_name[0] != '\0'
                      : std::strstr(info->dlpi_name, code.name) == nullptr))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            code.start = info->dlpi_addr + segment.p_vaddr;
            code.end = code.start + segment.p_memsz;
        }
    }
    return 1;
}

// The walk from an allocation in the string library outwards: to the frame of
// the string library's code that called operator new, past the string
// library's frames, to the first frame of other code, which asked for the
// string.
struct Walk {
    std::uintptr_t allocatorsCaller;
    bool reached = false;
    bool forTheLibrary = false;
};

_Unwind_Reason_Code step(_Unwind_Context* context, void* state) {
    Walk& walk = *static_cast<Walk*>(state);
    const std::uintptr_t at = _Unwind_GetIP(context);
    if (!walk.reached) {
        walk.reached = at == walk.allocatorsCaller;
        return _URC_NO_REASON;
    }
    if (gStrings.holds(at - 1))
        return _URC_NO_REASON;
    walk.forTheLibrary = gLibrary.holds(at - 1);
    return _URC_END_OF_STACK;
}

// The library's own code asked for it, or the string library on its behalf.
bool madeForTheLibrary(void* caller) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    if (gLibrary.holds(at - 1))
        return true;
    if (!gStrings.holds(at - 1))
        return false;
    Walk walk{at};
    _Unwind_Backtrace(step, &walk);
    return walk.forTheLibrary;
}

void* allocate(std::size_t size, void* caller) {
    if (gCounting && madeForTheLibrary(caller)) {
        gBridgeAllocations.fetch_add(1);
        gBridgeBytes.fetch_add(static_cast<long>(size));
    }
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

}  // namespace

// Every allocation of the process comes here; the caller's address, and the
// stack above it, tell whose code asked for it.
void* operator new(std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}

void* operator new[](std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// ---- the paths --------------------------------------------------------------

// Strings longer than a KelWstring holds inline, as real names often are.
// The JVM's loop (bench/java/.../CallLoop.java) asks the same.
const Units kBroker = kelstandin::fromUtf8("BRK1.production.broker");
const Units kGroup = kelstandin::fromUtf8("payments-execution-group");
const Units kUser = kelstandin::fromUtf8("alice.administrator");
const Units kRole = kelstandin::fromUtf8("administrator");
const Units kSection = kelstandin::fromUtf8("webusers.production");

// The same, padded to 1,000 units. The JVM's loop pads them alike.
constexpr std::size_t kLongUnits = 1000;

Units padded(const Units& units) {
    Units longer = units;
    longer.resize(kLongUnits, static_cast<KelWchar>('-'));
    return longer;
}

const Units kLongBroker = padded(kBroker);
const Units kLongGroup = padded(kGroup);
const Units kLongUser = padded(kUser);
const Units kLongRole = padded(kRole);
const Units kLongSection = padded(kSection);
constexpr int kLongAnswer = 1000;

// A path: its scripted platform, its arguments (null for a Java null) and
// the answer every call must give.
struct Path {
    const char* method;
    const char* name;
    Method native;
    void (*script)();
    std::vector<const Units*> arguments;
    bool granted;                // the yes/no methods
    std::size_t answerElements;  // bypass: the array's length
};

const Units kNoUnits;

void grantQuery() {
    kelstandin::grantBrokerEGRead(kBroker, kGroup, kUser, kRole);
}

void grantQueryWithoutUser() {
    kelstandin::grantBrokerEGRead(kBroker, kGroup, Units(), Units());
}

void grantResource() {
    kelstandin::grantDataCaptureRead(kGroup);
}

void scriptNothing() {}

void ownRole() {
    kelstandin::setUserValue(kSection, kUser, kelstandin::fromUtf8("role"), kRole);
}

void genericRole() {
    kelstandin::setUserValue(kSection, kelstandin::fromUtf8("*"), kelstandin::fromUtf8("role"),
                             kRole);
}

void bypassEntries(int count) {
    std::vector<std::pair<Units, Units>> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(kelstandin::fromUtf8("key." + std::to_string(i)),
                             kelstandin::fromUtf8("value of entry " + std::to_string(i)));
    kelstandin::setBypassAnswer(1, entries);
}

void bypassOne() {
    bypassEntries(1);
}

void bypassMany() {
    bypassEntries(10);
}

void grantLongQuery() {
    kelstandin::grantBrokerEGRead(kLongBroker, kLongGroup, kLongUser, kLongRole);
}

void grantLongResource() {
    kelstandin::grantDataCaptureRead(kLongGroup);
}

// The generic role maps the user to himself: the answer is a copy of the user name.
void genericRoleOfLongUser() {
    kelstandin::setUserValue(kLongSection, kelstandin::fromUtf8("*"), kelstandin::fromUtf8("role"),
                             kelstandin::fromUtf8("*"));
}

void bypassLong() {
    bypassEntries(kLongAnswer);
}

const Path kPaths[] = {
    {"eg-read",
     "granted",
     Method::BrokerEGRead,
     grantQuery,
     {&kBroker, &kGroup, &kUser, &kRole},
     true,
     0},
    {"eg-read",
     "refused",
     Method::BrokerEGRead,
     scriptNothing,
     {&kBroker, &kGroup, &kUser, &kRole},
     false,
     0},
    {"eg-read",
     "granted-without-user",
     Method::BrokerEGRead,
     grantQueryWithoutUser,
     {&kBroker, &kGroup, nullptr, nullptr},
     true,
     0},
    {"datacapture-read", "granted", Method::DataCaptureRead, grantResource, {&kGroup}, true, 0},
    {"datacapture-read", "refused", Method::DataCaptureRead, scriptNothing, {&kGroup}, false, 0},
    {"role", "own", Method::WebUserRole, ownRole, {&kSection, &kUser}, true, 0},
    {"role", "generic", Method::WebUserRole, genericRole, {&kSection, &kUser}, true, 0},
    {"role", "none", Method::WebUserRole, scriptNothing, {&kSection, &kUser}, true, 0},
    {"bypass",
     "none",
     Method::WebByPassRequest,
     scriptNothing,
     {&kBroker, &kGroup, nullptr},
     true,
     0},
    {"bypass", "one", Method::WebByPassRequest, bypassOne, {&kBroker, &kGroup, nullptr}, true, 2},
    {"bypass",
     "many",
     Method::WebByPassRequest,
     bypassMany,
     {&kBroker, &kGroup, nullptr},
     true,
     20},
    {"bypass",
     "many-with-third",
     Method::WebByPassRequest,
     bypassMany,
     {&kBroker, &kGroup, &kUser},
     true,
     20},
    {"eg-read",
     "granted-long",
     Method::BrokerEGRead,
     grantLongQuery,
     {&kLongBroker, &kLongGroup, &kLongUser, &kLongRole},
     true,
     0},
    {"datacapture-read",
     "granted-long",
     Method::DataCaptureRead,
     grantLongResource,
     {&kLongGroup},
     true,
     0},
    {"role",
     "generic-long",
     Method::WebUserRole,
     genericRoleOfLongUser,
     {&kLongSection, &kLongUser},
     true,
     0},
    {"bypass",
     "many-long",
     Method::WebByPassRequest,
     bypassLong,
     {&kLongBroker, &kLongGroup, &kLongUser},
     true,
     2 * kLongAnswer},
};

const Path* pathNamed(const char* method, const char* name) {
    for (const Path& path : kPaths)
        if (std::strcmp(path.method, method) == 0 && std::strcmp(path.name, name) == 0)
            return &path;
    return nullptr;
}

// The answer the path promises: yes or no, a string, or an array of that length.
bool answeredAsScripted(FakeJni& jni, const Path& path, const bridgetest::Answer& answer) {
    if (jni.exceptionPending())
        return false;
    switch (path.native) {
        case Method::BrokerEGRead:
        case Method::DataCaptureRead: return (answer.flag == JNI_TRUE) == path.granted;
        case Method::WebUserRole: return answer.object != nullptr;
        case Method::WebByPassRequest:
            return answer.object != nullptr &&
                   jni.elementsOf(static_cast<jobjectArray>(answer.object)).size() ==
                       path.answerElements;
    }
    return false;
}

int usage() {
    std::fprintf(stderr, "usage: webadmin_call_loop METHOD PATH open|closed CALLS\n");
    for (const Path& path : kPaths)
        std::fprintf(stderr, "  %s %s\n", path.method, path.name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return usage();
    const Path* path = pathNamed(argv[1], argv[2]);
    const bool open = std::strcmp(argv[3], "open") == 0;
    char* end = nullptr;
    const long calls = std::strtol(argv[4], &end, 10);
    if (path == nullptr || (!open && std::strcmp(argv[3], "closed") != 0) || *end != '\0' ||
        calls < 0)
        return usage();

    dl_iterate_phdr(findCode, &gLibrary);
    dl_iterate_phdr(findCode, &gStrings);
    if (gLibrary.end == 0 || gStrings.end == 0) {
        std::fprintf(stderr,
                     "webadmin_call_loop: the library's or the string library's code is"
                     " not loaded\n");
        return 1;
    }
    const char* const counting = std::getenv("WEBADMIN_COUNT_ALLOCATIONS");
    gCounting = counting != nullptr && std::strcmp(counting, "1") == 0;
    // Records are written, as a broker writes them, where nobody keeps them.
    kelstandin::setSink(kelstandin::Sink::File, "/dev/null");
    kelstandin::setLogFilter(open ? KelLog::kTrace : KelLog::kWarning);
    path->script();

    FakeJni jni;
    for (long i = 0; i < calls; ++i) {
        jni.reset();
        std::vector<jstring> strings;
        for (const Units* units : path->arguments)
            strings.push_back(units != nullptr ? jni.newString(*units) : nullptr);
        const bridgetest::Answer answer =
            bridgetest::callNativeMethod(&jni, path->native, strings, 1);
        if (!answeredAsScripted(jni, *path, answer)) {
            std::fprintf(stderr, "webadmin_call_loop: call %ld gave another answer\n", i);
            return 1;
        }
    }
    if (gCounting)
        std::printf("bridge allocations %ld bytes %ld\n", gBridgeAllocations.load(),
                    gBridgeBytes.load());
    return 0;
}
