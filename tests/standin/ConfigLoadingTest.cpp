// Loading a configuration costs the same for each statement however many
// came before it. The work is counted as allocations, which this program
// counts for the stand-ins too: a store rebuilt for each statement allocates
// in proportion to all those before it.
#include "KelStandinControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

// Temporary buffers of the standard algorithms come from the nothrow form;
// every form that reaches operator delete below must come from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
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

// Other builds may run these tests at the same time.
std::string freshPath(const char* name) {
    return ::testing::TempDir() + name + "-" + std::to_string(std::random_device()()) + ".conf";
}

// `count` statements of every kind, each with its own names.
std::string writeStatements(int count) {
    const std::string path = freshPath("statements");
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
            case 0: file << "user webusers user" << n << " role role" << n << "\n"; break;
            case 1: file << "grant-eg BRK" << n << " default user" << n << " admin\n"; break;
            case 2: file << "grant-datacapture \"store " << n << "\"\n"; break;
            default: file << "bypass " << i % 7 << " key" << n << " value" << n << "\n"; break;
        }
    }
    return path;
}

long allocationsToLoad(int statements) {
    const std::string path = writeStatements(statements);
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
