// The stand-ins' stores under control edits made side by side, and made from
// inside a call: no edit is lost, and none waits on the call that made it.
#include "KelDeploy.h"
#include "KelStandinControl.h"
#include "KelSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelstandin::Op;
using kelstandin::Units;

Units unitsOf(const std::string& text) {
    return Units(text.begin(), text.end());
}

KelWstring stringOf(const std::string& text) {
    const Units units = unitsOf(text);
    return KelWstring(units.data(), static_cast<unsigned int>(units.size()));
}

bool dataCaptureReadable(const std::string& resource) {
    return KelDeployManagerSecurityManager::instance()->getDataAuthorization(
        KelWstring(), stringOf(resource), true, false, false);
}

class StandinStoreTest : public ::testing::Test {
protected:
    void SetUp() override { kelstandin::clearPolicy(); }
    void TearDown() override {
        kelstandin::resetInstrumentation();
        kelstandin::setInstrumented(false);
        kelstandin::clearPolicy();
        kelstandin::clearUsers();
    }
};

TEST_F(StandinStoreTest, EditsSideBySideLoseNone) {
    constexpr int kThreads = 4;
    constexpr int kGrantsEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kGrantsEach; ++i)
                kelstandin::grantDataCaptureRead(
                    unitsOf("store " + std::to_string(t) + "/" + std::to_string(i)));
        });
    for (std::thread& thread : threads)
        thread.join();
    int granted = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kGrantsEach; ++i)
            granted += dataCaptureReadable("store " + std::to_string(t) + "/" + std::to_string(i));
    EXPECT_EQ(kThreads * kGrantsEach, granted);
}

// The hook runs at the first string the lookup makes while it reads the
// users' store, and edits that store from there.
TEST_F(StandinStoreTest, AHookEditsAStoreFromInsideACall) {
    kelstandin::setUserValue(unitsOf("webusers"), unitsOf("alice"), unitsOf("role"),
                             unitsOf("admin"));
    const KelInitialisationData data(stringOf("webusers"), true, true);
    const KelWstring user = stringOf("alice");
    const KelWstring key = stringOf("role");
    const KelWstring none;
    KelWstring value;
    kelstandin::setInstrumented(true);
    bool edited = false;
    kelstandin::setHook([&](Op op) {
        if (op == Op::StringFromUnits && !edited) {
            edited = true;
            kelstandin::setUserValue(unitsOf("webusers"), unitsOf("bob"), unitsOf("role"),
                                     unitsOf("set from a hook"));
        }
    });
    // On a thread of its own, so that a call that waits on itself is seen, not joined.
    std::atomic<int> found{-1};
    std::thread lookup(
        [&] { found = data.getWebUserNameValue(user, key, value, false, none) ? 1 : 0; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (found.load() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (found.load() < 0) {
        ADD_FAILURE() << "the call waits on the edit its own hook made";
        std::_Exit(1);
    }
    lookup.join();
    EXPECT_EQ(found.load(), 1);
    EXPECT_TRUE(edited);
    kelstandin::setHook(nullptr);
    KelWstring bobs;
    EXPECT_TRUE(data.getWebUserNameValue(stringOf("bob"), key, bobs, false, none));
    EXPECT_TRUE(bobs.equals(stringOf("set from a hook").c_str()));
}

}  // namespace
