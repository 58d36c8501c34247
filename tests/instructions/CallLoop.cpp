// Calls one native method a given number of times along one path through
// the fake JNIEnv, every call with the same arguments and the same scripted
// answer, for callgrind to count: count-instructions runs it twice, with two
// counts, so that what the first call alone does (the platform's singletons
// made, the fake's first allocations) cancels out. At the end it prints the
// allocations that the library's own code made, in number and bytes.
//
//   webadmin_call_loop METHOD PATH GATE CALLS
//     METHOD PATH  eg-read granted|refused|granted-without-user
//                  datacapture-read granted|refused
//                  role own|generic|none
//                  bypass none|one|many|many-with-third
//     GATE         open or closed: the trace gate during the calls
#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include <link.h>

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

// The library's code, found once before the calls: every allocation is
// checked against it, so the check is two comparisons.
std::uintptr_t gLibraryStart = 0;
std::uintptr_t gLibraryEnd = 0;

int findTheLibrary(dl_phdr_info* info, std::size_t, void*) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libWebAdminAccess") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            gLibraryStart = info->dlpi_addr + segment.p_vaddr;
            gLibraryEnd = gLibraryStart + segment.p_memsz;
        }
    }
    return 1;
}

bool inTheLibrary(void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= gLibraryStart && at < gLibraryEnd;
}

void* allocate(std::size_t size, void* caller) {
    if (inTheLibrary(caller)) {
        gBridgeAllocations.fetch_add(1);
        gBridgeBytes.fetch_add(static_cast<long>(size));
    }
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

}  // namespace

// Every allocation of the process comes here; the caller's address tells
// whose code asked for it.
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

    dl_iterate_phdr(findTheLibrary, nullptr);
    if (gLibraryEnd == 0) {
        std::fprintf(stderr, "webadmin_call_loop: the library's code is not loaded\n");
        return 1;
    }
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
    std::printf("bridge allocations %ld bytes %ld\n", gBridgeAllocations.load(),
                gBridgeBytes.load());
    return 0;
}
