// A counting C++ heap for the memory check, preloaded into its JVM so that it
// replaces operator new and delete for every module that takes them from the
// C++ runtime: the library, the stand-ins and the benchmarks' own. The JVM's
// own heaps do not pass here, so the count is the native heap those modules
// hold, block for block.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> gHeldBytes{0};
std::atomic<long long> gHeldBlocks{0};
std::atomic<long long> gPeakBytes{0};

void* counted(void* block) {
    if (block != nullptr) {
        const long long held =
            gHeldBytes.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
            static_cast<long long>(malloc_usable_size(block));
        gHeldBlocks.fetch_add(1);
        long long peak = gPeakBytes.load();
        while (held > peak && !gPeakBytes.compare_exchange_weak(peak, held)) {
        }
    }
    return block;
}

void uncounted(void* block) noexcept {
    if (block != nullptr) {
        gHeldBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
        gHeldBlocks.fetch_sub(1);
        std::free(block);
    }
}

void* tryAllocate(std::size_t size, std::size_t alignment) noexcept {
    const std::size_t bytes = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t))
        return counted(std::malloc(bytes));
    void* block = nullptr;
    return counted(posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr);
}

// As the standard allocation functions: the new-handler is called until it
// gives up, and then std::bad_alloc is thrown.
void* allocate(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* block = tryAllocate(size, alignment))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

// What the memory check reads, found by name in the process.
extern "C" __attribute__((visibility("default"))) long long webadminBenchHeldBytes() {
    return gHeldBytes.load();
}

extern "C" __attribute__((visibility("default"))) long long webadminBenchHeldBlocks() {
    return gHeldBlocks.load();
}

extern "C" __attribute__((visibility("default"))) long long webadminBenchPeakBytes() {
    return gPeakBytes.load();
}

extern "C" __attribute__((visibility("default"))) void webadminBenchResetPeak() {
    gPeakBytes.store(gHeldBytes.load());
}

#define KEL_BENCH_REPLACES __attribute__((visibility("default")))

KEL_BENCH_REPLACES void* operator new(std::size_t size) {
    return allocate(size, kPlain);
}
KEL_BENCH_REPLACES void* operator new[](std::size_t size) {
    return allocate(size, kPlain);
}
KEL_BENCH_REPLACES void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kPlain);
}
KEL_BENCH_REPLACES void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kPlain);
}
KEL_BENCH_REPLACES void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
KEL_BENCH_REPLACES void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
KEL_BENCH_REPLACES void* operator new(std::size_t size, std::align_val_t alignment,
                                      const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
KEL_BENCH_REPLACES void* operator new[](std::size_t size, std::align_val_t alignment,
                                        const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}

KEL_BENCH_REPLACES void operator delete(void* block) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete(void* block, std::size_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block, std::size_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete(void* block, const std::nothrow_t&) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block, const std::nothrow_t&) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete(void* block, std::align_val_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block, std::align_val_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete(void* block, std::align_val_t,
                                        const std::nothrow_t&) noexcept {
    uncounted(block);
}
KEL_BENCH_REPLACES void operator delete[](void* block, std::align_val_t,
                                          const std::nothrow_t&) noexcept {
    uncounted(block);
}
