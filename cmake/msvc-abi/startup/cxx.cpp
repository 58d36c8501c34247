// The C++ part of the start-up library that a /MD module links statically:
// the replaceable allocation functions, std::nothrow, the virtual table of
// type_info and the cache of its names, and the thread-safe initialisation
// of function-local statics.
#include <windows.h>

#include <malloc.h>
#include <climits>
#include <cstdlib>
#include <new>
#include <typeinfo>

extern "C" int __cdecl _callnewh(size_t);

namespace std {
const nothrow_t nothrow{};
}

// The compiler's type descriptors point at type_info's virtual table, which
// no compiler emits: a slot for the complete object locator (none), then the
// scalar deleting destructor, never run, since type descriptors are static.
extern "C" void* __cdecl kel_type_info_deleting_destructor(void* self, unsigned int) {
    return self;
}
__asm__(
    ".section .rdata,\"dr\"\n"
    ".p2align 3\n"
    "    .quad 0\n"
    ".globl \"??_7type_info@@6B@\"\n"
    "\"??_7type_info@@6B@\":\n"
    "    .quad kel_type_info_deleting_destructor\n"
    ".text\n");

struct __type_info_node {
    __declspec(align(16)) unsigned char header[16];
};
__type_info_node __type_info_root_node;
// VCRUNTIME140's __std_type_info_name keeps its names in a list whose head
// (an SLIST_HEADER) this is.
static_assert(sizeof(__type_info_node) == 16 && alignof(__type_info_node) == 16,
              "the runtime's head of the list of undecorated names");

namespace {

[[noreturn]] void throwOutOfMemory(size_t size) {
    if (size == SIZE_MAX)
        throw std::bad_array_new_length();
    throw std::bad_alloc();
}

// Asks the new handler for room until it gives up, as the standard says.
template <class Allocate>
void* allocateOrThrow(size_t size, Allocate allocate) {
    for (;;) {
        if (void* block = allocate(size != 0 ? size : 1))
            return block;
        if (_callnewh(size) == 0)
            throwOutOfMemory(size);
    }
}

void* allocate(size_t size) {
    return allocateOrThrow(size, [](size_t bytes) { return std::malloc(bytes); });
}

void* allocate(size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, [alignment](size_t bytes) {
        return _aligned_malloc(bytes, static_cast<size_t>(alignment));
    });
}

template <class... Arguments>
void* allocateOrNull(Arguments... arguments) noexcept {
    try {
        return allocate(arguments...);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* __CRTDECL operator new(size_t size) {
    return allocate(size);
}
void* __CRTDECL operator new[](size_t size) {
    return allocate(size);
}
void* __CRTDECL operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void* __CRTDECL operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void __CRTDECL operator delete(void* block) noexcept {
    std::free(block);
}
void __CRTDECL operator delete[](void* block) noexcept {
    std::free(block);
}
void __CRTDECL operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void __CRTDECL operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void __CRTDECL operator delete(void* block, size_t) noexcept {
    std::free(block);
}
void __CRTDECL operator delete[](void* block, size_t) noexcept {
    std::free(block);
}

void* __CRTDECL operator new(size_t size, std::align_val_t alignment) {
    return allocate(size, alignment);
}
void* __CRTDECL operator new[](size_t size, std::align_val_t alignment) {
    return allocate(size, alignment);
}
void* __CRTDECL operator new(size_t size, std::align_val_t alignment,
                             const std::nothrow_t&) noexcept {
    return allocateOrNull(size, alignment);
}
void* __CRTDECL operator new[](size_t size, std::align_val_t alignment,
                               const std::nothrow_t&) noexcept {
    return allocateOrNull(size, alignment);
}
void __CRTDECL operator delete(void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __CRTDECL operator delete[](void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __CRTDECL operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    _aligned_free(block);
}
void __CRTDECL operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    _aligned_free(block);
}
void __CRTDECL operator delete(void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __CRTDECL operator delete[](void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
}

// Function-local statics. A guard is 0 before its initialisation, -1 while
// one thread runs it, and then the epoch at which it completed; each thread
// keeps the last epoch it saw, so that the compiler's fast path can skip the
// lock once a static is known to be done.
extern "C" {
int _Init_global_epoch = INT_MIN;
__declspec(thread) int _Init_thread_epoch = INT_MIN;
}

namespace {
SRWLOCK guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE guardDone = CONDITION_VARIABLE_INIT;
}  // namespace

extern "C" void __cdecl _Init_thread_header(int* const guard) noexcept {
    AcquireSRWLockExclusive(&guardLock);
    if (*guard == 0) {
        *guard = -1;  // this thread runs the initialisation
    } else {
        while (*guard == -1)
            SleepConditionVariableSRW(&guardDone, &guardLock, INFINITE, 0);
        if (*guard == 0)
            *guard = -1;  // the other thread's initialisation threw: this one tries
        else
            _Init_thread_epoch = _Init_global_epoch;
    }
    ReleaseSRWLockExclusive(&guardLock);
}

extern "C" void __cdecl _Init_thread_footer(int* const guard) noexcept {
    AcquireSRWLockExclusive(&guardLock);
    ++_Init_global_epoch;
    *guard = _Init_global_epoch;
    _Init_thread_epoch = _Init_global_epoch;
    ReleaseSRWLockExclusive(&guardLock);
    WakeAllConditionVariable(&guardDone);
}

extern "C" void __cdecl _Init_thread_abort(int* const guard) noexcept {
    AcquireSRWLockExclusive(&guardLock);
    *guard = 0;
    ReleaseSRWLockExclusive(&guardLock);
    WakeAllConditionVariable(&guardDone);
}
