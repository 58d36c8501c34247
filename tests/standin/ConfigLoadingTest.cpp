// Loading a configuration costs the same for each statement however many
// came before it. The work is counted as allocations, which this program
// counts for the stand-ins too: a store rebuilt for each statement allocates
// in proportion to all those before it. Work that allocates nothing, such as
// moving the keys of a sorted array, is counted by the check of instructions.
#include "KelStandinControl.h"
#include "Statements.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<long> gAllocations{0};

void* countedAllocation(std::size_t size) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = countedAllocation(size))
        return block;
    throw std::bad_alloc();
}

// A sort's temporary buffer is taken without exceptions and given back with
// the plain delete: both forms must come from this program's allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

long allocationsToLoad(int statements) {
    const std::string path =
        loading::writeStatements({loading::Statement::User, loading::Statement::GrantEg,
                                  loading::Statement::GrantDataCapture, loading::Statement::Bypass},
                                 statements);
    std::string error;
    const long before = gAllocations.load();
    const bool loaded = kelstandin::loadConfig(path, &error);
    const long work = gAllocations.load() - before;
    std::remove(path.c_str());
    EXPECT_TRUE(loaded) << error;
    return work;
}

TEST(ConfigLoadingTest, WorkGrowsLinearlyWithTheStatements) {
    const long small = allocationsToLoad(1000);
    const long large = allocationsToLoad(4000);
    ASSERT_GT(small, 1000) << "the allocations of the stand-ins are not counted";
    // Linear work grows 4 times; work for each statement that grows with those
    // before it, 16 times.
    EXPECT_LT(static_cast<double>(large) / small, 6.0) << small << " then " << large;
    kelstandin::clearUsers();
    kelstandin::clearPolicy();
    kelstandin::clearBypassAnswers();
}

}  // namespace
