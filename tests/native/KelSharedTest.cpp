// KelShared as another module sees it: linked against the library that
// exports it, deriving from it and calling it from many threads.
#include "KelShared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using Results = std::vector<KelShareCount>;

constexpr KelShareCount kLargest = std::numeric_limits<KelShareCount>::max();
constexpr KelShareCount kSmallest = std::numeric_limits<KelShareCount>::min();

void shareTimes(KelShared& object, int times) {
    for (int i = 0; i < times; ++i) {
        object.share();
    }
}

// Reaching the largest count through share() would take 2^31 calls, so the
// count is written into the object's storage, right after the vtable pointer
// as both the Itanium and the Microsoft layouts place it. The first result
// of the case then shows whether the write landed on the count.
void overwriteCount(KelShared& object, KelShareCount count) {
    static_assert(sizeof(KelShared) == 2 * sizeof(void*), "a vtable pointer and the count");
    std::memcpy(reinterpret_cast<unsigned char*>(&object) + sizeof(void*), &count, sizeof count);
}

struct CountCase {
    const char* name;
    std::function<Results()> run;
    Results expected;
};

const CountCase kCountCases[] = {
    {"a new object shares to 1 and releases to 0",
     [] {
         KelShared object;
         return Results{object.share(), object.release()};
     },
     {1, 0}},
    {"release on a new object goes below 0 and the next share returns 0",
     [] {
         KelShared object;
         return Results{object.release(), object.share()};
     },
     {-1, 0}},
    {"an object released to 0 stays usable",
     [] {
         KelShared object;
         return Results{object.share(), object.release(), object.share()};
     },
     {1, 0, 1}},
    {"a copy constructed at 3 continues from 3 and the source stays at 3",
     [] {
         KelShared source;
         shareTimes(source, 3);
         KelShared copy(source);
         return Results{copy.share(), source.share()};
     },
     {4, 4}},
    {"assignment at 3 overwrites the target's own count and the source stays at 3",
     [] {
         KelShared source;
         shareTimes(source, 3);
         KelShared target;
         shareTimes(target, 7);
         target = source;
         return Results{target.share(), source.share()};
     },
     {4, 4}},
    {"self-assignment keeps the count",
     [] {
         KelShared object;
         shareTimes(object, 3);
         const KelShared& same = object;
         object = same;
         return Results{object.share()};
     },
     {4}},
    {"share wraps from the largest count to the smallest and release wraps back",
     [] {
         KelShared object;
         overwriteCount(object, kLargest - 1);
         return Results{object.share(), object.share(), object.release()};
     },
     {kLargest, kSmallest, kLargest}},
};

TEST(KelSharedCount, FollowsEachCase) {
    for (const CountCase& c : kCountCases) {
        EXPECT_EQ(c.run(), c.expected) << c.name;
    }
}

TEST(KelSharedCount, AssignmentReturnsTheTarget) {
    KelShared source;
    KelShared target;
    EXPECT_EQ(&(target = source), &target);
    const KelShared& same = target;
    EXPECT_EQ(&(target = same), &target);
}

// Defined here, in another module than KelShared: it needs the library's
// constructors, destructor, vtable and type information.
class Derived : public KelShared {
public:
    explicit Derived(bool& destroyed) : iDestroyed(destroyed) {}
    ~Derived() override { iDestroyed = true; }

private:
    bool& iDestroyed;
};

TEST(KelSharedAcrossModules, DerivedObjectIsSharedAndDeletedThroughTheBase) {
    bool destroyed = false;
    std::unique_ptr<KelShared> object = std::make_unique<Derived>(destroyed);
    EXPECT_EQ(object->share(), 1);
    EXPECT_EQ(object->share(), 2);
    const KelShared& base = *object;
    EXPECT_EQ(typeid(base), typeid(Derived));
    EXPECT_NE(dynamic_cast<Derived*>(object.get()), nullptr);

    // Deleted with the count at 2: the destructor ignores it.
    object.reset();
    EXPECT_TRUE(destroyed);
}

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 20000;
constexpr int kCalls = kThreads * kCallsPerThread;

// Every thread makes its calls on the same object at once and keeps its
// results; all results come back sorted.
Results resultsOfConcurrentCalls(KelShared& object, KelShareCount (KelShared::*call)()) {
    std::promise<void> start;
    std::shared_future<void> started = start.get_future().share();
    std::vector<Results> perThread(kThreads);
    std::vector<std::thread> threads;
    for (Results& results : perThread) {
        threads.emplace_back([&object, call, started, &results] {
            results.reserve(kCallsPerThread);
            started.wait();
            for (int i = 0; i < kCallsPerThread; ++i) {
                results.push_back((object.*call)());
            }
        });
    }
    start.set_value();
    for (std::thread& thread : threads) {
        thread.join();
    }
    Results all;
    for (const Results& results : perThread) {
        all.insert(all.end(), results.begin(), results.end());
    }
    std::sort(all.begin(), all.end());
    return all;
}

Results countsFrom(KelShareCount first) {
    Results counts(kCalls);
    std::iota(counts.begin(), counts.end(), first);
    return counts;
}

TEST(KelSharedConcurrency, SharesFromManyThreadsReturnEachCountOnce) {
    KelShared object;
    EXPECT_EQ(resultsOfConcurrentCalls(object, &KelShared::share), countsFrom(1));
    EXPECT_EQ(object.share(), kCalls + 1);
}

TEST(KelSharedConcurrency, ReleasesFromManyThreadsReturnEachCountOnce) {
    KelShared object;
    shareTimes(object, kCalls);
    EXPECT_EQ(resultsOfConcurrentCalls(object, &KelShared::release), countsFrom(0));
    EXPECT_EQ(object.release(), -1);
}

}  // namespace
