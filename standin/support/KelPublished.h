// A store of the stand-ins that control functions replace whole while calls
// read it without a lock. A call reads the store through a Reader, which
// keeps it alive until the Reader goes, so a store replaced during calls is
// freed only after the last of them ends, and the next call sees the new one.
//
//   kelstandin::Published<Users> gUsers;
//   const auto users = gUsers.read();            // in a call
//   users->entries.find(...);
//   auto edited = gUsers.copy(); ...; gUsers.replace(std::move(edited));
//
// Readers count themselves in one of two phases, in counters spread over
// cache lines by the reading thread's stack, so that calls side by side
// share no cache line; replace() flips the phase and waits for the readers of
// the old one before it frees the old store. Replacements are serialised;
// each waits for calls that are running, which are short.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace kelstandin {

template <typename Store>
class Published {
    static constexpr unsigned kShards = 32;  // the top 5 bits of the mixed page
    struct alignas(64) Count {
        std::atomic<long> readers{0};
    };

public:
    class Reader {
    public:
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ~Reader() { iCount->readers.fetch_sub(1, std::memory_order_release); }

        const Store& operator*() const { return *iStore; }
        const Store* operator->() const { return iStore; }

    private:
        friend class Published;
        Reader(const Store* store, Count* count) : iStore(store), iCount(count) {}

        const Store* iStore;
        Count* iCount;
    };

    Published() : iStore(new Store()) {}
    ~Published() { delete iStore.load(); }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    Reader read() const {
        // Threads' stacks lie a power of two apart: the page of this frame is
        // mixed (Fibonacci hashing) so that their shards differ.
        char here;
        const std::uint64_t page = reinterpret_cast<std::uintptr_t>(&here) >> 12;
        const unsigned shard = static_cast<unsigned>((page * 0x9E3779B97F4A7C15u) >> 59);
        for (;;) {
            const unsigned phase = iPhase.load();
            Count& count = iCounts[phase][shard];
            count.readers.fetch_add(1);
            // Counted in the phase that replace() waits for, or out again.
            if (iPhase.load() == phase)
                return Reader(iStore.load(), &count);
            count.readers.fetch_sub(1);
        }
    }

    // What a control function edits before it replaces the store with it.
    std::unique_ptr<Store> copy() const { return std::make_unique<Store>(*read()); }

    void replace(std::unique_ptr<Store> store) {
        const std::lock_guard<std::mutex> lock(iReplacing);
        const Store* old = iStore.exchange(store.release());
        const unsigned phase = iPhase.load();
        iPhase.store(1 - phase);
        for (const Count& count : iCounts[phase])
            while (count.readers.load() != 0)
                std::this_thread::yield();
        delete old;
    }

private:
    std::atomic<const Store*> iStore;
    std::atomic<unsigned> iPhase{0};
    mutable Count iCounts[2][kShards];
    std::mutex iReplacing;
};

}  // namespace kelstandin
