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
// lose nothing.
//
// An edit never waits for a reader. It may be made from inside a read of any
// store, on its own thread (a hook of the instrumentation, run in a call),
// whichever library holds either store, so no count of the reads a thread is
// inside could tell it when waiting is safe. Instead each edit frees only what
// is already unreachable: the stores it replaced before the last flip of the
// phase, once no reader is counted in the phase before that flip; it then
// flips again. When readers are still counted there, the edit leaves every
// replaced store to a later one.
//
// The facts it rests on:
// - A store replaced before a flip is held only by readers counted in the
//   phase before that flip: a reader counts itself, then reads the pointer;
//   an edit exchanges the pointer, then reads the counters. That pair is what
//   needs sequential consistency (each side writes one location, then reads
//   the other's), so every access to the phase, the counters and the pointer
//   is sequentially consistent; then either the edit sees the reader's count,
//   or the reader reads the new pointer.
// - A reader counted in a phase that flipped before it counted holds off the
//   next flip, and with it every free, until it ends. That is safe, but it
//   would delay the frees for the whole read: so a reader that sees the phase
//   flipped counts itself again in the new one.
// - A reader's use of its store happens before the edit that frees it: its
//   decrement releases, and the edit's load that finds the counter zero
//   acquires.
// - Edits, flips and frees are serialised by iEditing, which readers never
//   take, and `change` runs under it, so it must not edit a store itself.
// - The store is made on first use and never destroyed: JVM daemon threads
//   may still be inside a call while the process exits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kelstandin {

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
        ~Reader() { iCount->readers.fetch_sub(1); }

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
        // mixed (Fibonacci hashing), and its top bits pick the shard.
        char here;
        const std::uint64_t page = reinterpret_cast<std::uintptr_t>(&here) >> 12;
        const unsigned shard =
            static_cast<unsigned>((page * 0x9E3779B97F4A7C15u) >> (64 - kShardBits));
        for (;;) {
            const unsigned phase = iPhase.load();
            Count& count = iCounts[phase][shard];
            count.readers.fetch_add(1);
            // Counted in the phase as it is, or again in the new one.
            if (iPhase.load() == phase)
                return Reader(iStore.load(), &count);
            count.readers.fetch_sub(1);
        }
    }

    // `change` edits a copy of the store, which then replaces it.
    template <typename Change>
    void edit(Change change) {
        const std::lock_guard<std::mutex> lock(iEditing);
        auto edited = std::make_unique<Store>(*iStore.load());
        change(*edited);
        // Room first, so that nothing can throw between the exchange and the keeping.
        iReplacedSinceFlip.reserve(iReplacedSinceFlip.size() + 1);
        iReplacedSinceFlip.emplace_back(iStore.exchange(edited.release()));
        const unsigned phase = iPhase.load();
        if (!drained(1 - phase))
            return;
        iReplacedBeforeFlip.clear();
        iReplacedBeforeFlip.swap(iReplacedSinceFlip);
        iPhase.store(1 - phase);
    }

private:
    bool drained(unsigned phase) const {
        for (const Count& count : iCounts[phase])
            if (count.readers.load() != 0)
                return false;
        return true;
    }

    std::atomic<const Store*> iStore;
    std::atomic<unsigned> iPhase{0};
    mutable Count iCounts[2][kShards];
    std::mutex iEditing;
    // Under iEditing: the stores replaced since the last flip, which readers
    // of either phase may hold, and those replaced before it, held at most by
    // readers counted in the phase before it.
    std::vector<std::unique_ptr<const Store>> iReplacedSinceFlip;
    std::vector<std::unique_ptr<const Store>> iReplacedBeforeFlip;
};

}  // namespace kelstandin
