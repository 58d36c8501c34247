// A library shaped as the bridge is for the hardening check, built in each of
// the ways the check must tell apart: native methods called through a
// pointer, a local buffer that stack protectors guard, and a formatting call
// that the C library's checked forms replace. WEBADMIN_UNMARKED_FIRST or
// WEBADMIN_UNMARKED_SECOND leaves one method without its indirect-branch
// landing pad; WEBADMIN_NO_NATIVE_METHODS leaves none to read.
#include <cstdio>

namespace {
int describe(int value) {
    char text[64];
    std::snprintf(text, sizeof text, "value %d", value);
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
extern "C" int plantedDescribe(int value) {
    return describe(value);
}
#else
extern "C" WEBADMIN_FIRST_MARK int Java_planted_Native_first(int value) {
    return describe(value);
}
extern "C" WEBADMIN_SECOND_MARK int Java_planted_Native_second(int value) {
    return describe(value + 1);
}
#endif
