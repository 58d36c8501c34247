// A store of the stand-ins that control functions edit while calls read it.
//
//   kelstandin::Published<Users>& users = ...;      // made once, never destroyed
//   const auto held = users.read();                  // in a call
//   held->entries.find(...);
//   users.edit([&](Users& store) { ... });            // in a control function
//
// Calls side by side must not wait on each other here: the stand-ins stand
// for a platform whose calls scale with threads, and the benchmarks' thread
// figures measure that. So a reader takes no lock and touches no line that
// another reader writes: it counts itself in one of two phases, in a counter
// picked by its thread's stack among kShards on lines of their own, then
// reads the store's pointer. An edit copies the store, changes the copy and
// puts it in place in one step under iEditing, so that edits side by side
// lose nothing; then, under iReplacing, it flips the phase and waits for the
// readers of the old one, after which no reader can hold a store that was
// replaced before the flip, and those are freed.
//
// The facts it rests on:
// - Every access to the phase, the counters and the pointer is sequentially
//   consistent. A reader counts itself, then checks that the phase has not
//   flipped; an edit exchanges the pointer, then flips: whichever comes first
//   in the single total order, either the edit waits for the reader, or the
//   reader sees the flip, counts itself again in the new phase, and then
//   reads the new pointer. (A release decrement and an acquire wait would
//   order the reader's use before the free only under C++20's rules.)
// - The pointer is exchanged before the phase flips, and a store retired
//   before a flip is freed only after that flip's wait.
// - Flips and waits are serialised (iReplacing), and iEditing is never held
//   while waiting: an edit made on a thread that is itself inside a read (a
//   hook of the instrumentation, run in a call) puts the copy in place and
//   leaves the old store to the next edit that may wait; it never waits on
//   itself, and it never waits for iReplacing.
// - The store is made on first use and never destroyed: JVM daemon threads
//   may still be inside a call while the process exits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelstandin {

// How many reads this thread is inside, for an edit that must not wait on itself.
inline thread_local int tReadsHeld = 0;

template <typename Store>
class Published {
    static constexpr unsigned kShardBits = 5;
    static constexpr unsigned kShards = 1u << kShardBits;
    struct alignas(64) Count {
        std::atomic<long> readers{0};
    };

public:
    class Reader {
    public:
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ~Reader() {
            iCount->readers.fetch_sub(1);
            --tReadsHeld;
        }

        const Store& operator*() const { return *iStore; }
        const Store* operator->() const { return iStore; }

    private:
        friend class Published;
        Reader(const Store* store, Count* count) : iStore(store), iCount(count) { ++tReadsHeld; }

        const Store* iStore;
        Count* iCount;
    };

    Published() : iStore(new Store()) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    Reader read() const {
        // Threads' stacks lie a power of two apart: the page of this frame is
        // mixed (Fibonacci hashing), and its top bits pick the shard.
        char here;
        const std::uint64_t page = reinterpret_cast<std::uintptr_t>(&here) >> 12;
        const unsigned shard =
            static_cast<unsigned>((page * 0x9E3779B97F4A7C15u) >> (64 - kShardBits));
        for (;;) {
            const unsigned phase = iPhase.load();
            Count& count = iCounts[phase][shard];
            count.readers.fetch_add(1);
            // Counted in the phase that an edit waits for, or out again.
            if (iPhase.load() == phase)
                return Reader(iStore.load(), &count);
            count.readers.fetch_sub(1);
        }
    }

    // `change` edits a copy of the store, which then replaces it. It must not
    // edit a store itself: it runs under iEditing.
    template <typename Change>
    void edit(Change change) {
        std::vector<const Store*> replaced;
        {
            const std::lock_guard<std::mutex> lock(iEditing);
            auto edited = std::make_unique<Store>(*iStore.load());
            change(*edited);
            iRetired.push_back(iStore.exchange(edited.release()));
            if (tReadsHeld > 0)
                return;
            replaced.swap(iRetired);
        }
        const std::lock_guard<std::mutex> lock(iReplacing);
        const unsigned phase = iPhase.load();
        iPhase.store(1 - phase);
        for (const Count& count : iCounts[phase])
            while (count.readers.load() != 0)
                std::this_thread::yield();
        for (const Store* store : replaced)
            delete store;
    }

private:
    std::atomic<const Store*> iStore;
    std::atomic<unsigned> iPhase{0};
    mutable Count iCounts[2][kShards];
    std::mutex iEditing;
    std::vector<const Store*> iRetired;  // under iEditing
    std::mutex iReplacing;
};

}  // namespace kelstandin
