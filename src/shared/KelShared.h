// Base class for objects whose lifetime several holders share. It carries one
// share count that any thread may raise with share() and lower with release();
// each returns the count that results. The class never deletes anything: what
// a holder does when release() returns a given value is its own business.
//
// The library exports the class whole, for other native modules to derive
// from or to use.
//
// The header stands alone: a module that derives from KelShared needs no other
// header of the broker and no JNI header.
#pragma once

#include <atomic>
#include <cstdint>

// KEL_BUILDING_WEBADMINACCESS is defined only while the library that exports
// KelShared is compiled; every other module imports the class.
#if defined(_WIN32) && defined(KEL_BUILDING_WEBADMINACCESS)
#define KEL_SHARED_API __declspec(dllexport)
#elif defined(_WIN32)
#define KEL_SHARED_API __declspec(dllimport)
#else
#define KEL_SHARED_API __attribute__((visibility("default")))
#endif

// The share count and the results of share() and release(): 32-bit signed on
// every platform; on 64-bit Windows that is long.
#if defined(_WIN32)
using KelShareCount = long;
#else
using KelShareCount = std::int32_t;
#endif

static_assert(sizeof(KelShareCount) == 4, "the share count is 32 bits wide");
static_assert(std::atomic<KelShareCount>::is_always_lock_free,
              "share and release must be lock-free");

class KEL_SHARED_API KelShared {
public:
    // The count starts at 0, so the first share() returns 1.
    KelShared();
    // The copy starts with the other object's count, not with 0.
    KelShared(const KelShared& other);
    // Does no work and ignores the count.
    virtual ~KelShared();
    KelShared& operator=(const KelShared& other);

    // Atomically raises the count by 1 and returns the new count; wraps from
    // the largest 32-bit value to the smallest.
    KelShareCount share();
    // Atomically lowers the count by 1 and returns the new count; goes below
    // 0 and wraps without any check, and never destroys the object.
    KelShareCount release();

private:
    // Microsoft's compiler warns that a member of an exported class has no DLL
    // interface (C4251): a module that used the member inline would compile
    // its own copy of std::atomic's code. The member is private and every
    // function that touches it is exported and compiled in the library, so
    // no module ever does; std::atomic<long> itself is all inline and lock-free.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4251)
#endif
    std::atomic<KelShareCount> iShareCount;
#if defined(_MSC_VER)
#pragma warning(pop)
#endif
};
