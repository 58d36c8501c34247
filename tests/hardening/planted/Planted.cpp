// A library shaped as the bridge is for the hardening check, built in each of
// the ways the check must tell apart: native methods called through a
// pointer, a local buffer that stack protectors guard, and a copy that the C
// library's checked forms replace. WEBADMIN_UNMARKED_FIRST or
// WEBADMIN_UNMARKED_SECOND leaves one method without its indirect-branch
// landing pad; WEBADMIN_NO_NATIVE_METHODS leaves none to read.
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {
// The length comes from the caller, so that no compiler can prove the copy
// safe and leave out its check.
int describe(const char* name, std::size_t length) {
    char text[64];
    std::memcpy(text, name, length);
    text[sizeof text - 1] = '\0';
    return std::puts(text);
}
}  // namespace

#if defined(WEBADMIN_UNMARKED_FIRST)
#define WEBADMIN_FIRST_MARK __attribute__((nocf_check))
#else
#define WEBADMIN_FIRST_MARK
#endif
#if defined(WEBADMIN_UNMARKED_SECOND)
#define WEBADMIN_SECOND_MARK __attribute__((nocf_check))
#else
#define WEBADMIN_SECOND_MARK
#endif

#if defined(WEBADMIN_NO_NATIVE_METHODS)
extern "C" int plantedDescribe(const char* name, std::size_t length) {
    return describe(name, length);
}
#else
extern "C" WEBADMIN_FIRST_MARK int Java_planted_Native_first(const char* name, std::size_t length) {
    return describe(name, length);
}
extern "C" WEBADMIN_SECOND_MARK int Java_planted_Native_second(const char* name,
                                                               std::size_t length) {
    return describe(name + 1, length);
}
#endif
