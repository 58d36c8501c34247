// The four native methods called side by side: threads, each with its own
// JNIEnv and its own arguments, while another thread opens and closes the
// trace gate and another replaces the platform's stores with equal ones.
// Every answer must be the caller's own, every string made must be released,
// and under ThreadSanitizer the run must show no race at all.
#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"
#include "NativeMethods.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bridgetest {
namespace {

using kelstandin::Units;

constexpr int kCallers = 8;
// Fewer in a build with coverage counters, which every thread updates
// atomically: there the rounds only need to run, not to meet each other often.
#if defined(WEBADMIN_CONCURRENT_ROUNDS)
constexpr int kRounds = WEBADMIN_CONCURRENT_ROUNDS;
#else
constexpr int kRounds = 400;
#endif
// Between two changes of the gate or the stores, so that the callers run
// between them rather than wait for a spinning thread.
constexpr std::chrono::microseconds kBetweenChanges{20};

Units units(const std::string& text) {
    return kelstandin::fromUtf8(text);
}

// What caller t is granted and answered, distinct for every caller.
struct CallerWorld {
    explicit CallerWorld(int t)
        : suffix(std::to_string(t)),
          section(units("section" + suffix)),
          user(units("user" + suffix)),
          role(units("role" + suffix)),
          broker(units("BRK" + suffix)),
          group(units("group" + suffix)),
          resource(units("capture" + suffix)),
          bypass{{units("name"), broker}, {units("owner"), user}} {}

    std::string suffix;
    Units section, user, role, broker, group, resource;
    std::vector<std::pair<Units, Units>> bypass;
};

std::vector<CallerWorld> callerWorlds() {
    std::vector<CallerWorld> worlds;
    for (int t = 0; t < kCallers; ++t)
        worlds.emplace_back(t);
    return worlds;
}

void replaceStores(const std::vector<CallerWorld>& worlds) {
    std::vector<kelstandin::UserEntry> users;
    kelstandin::PolicyScript policy;
    for (std::size_t t = 0; t < worlds.size(); ++t) {
        const CallerWorld& world = worlds[t];
        users.push_back({world.section, world.user, units("role"), world.role});
        policy.brokerEGRead.push_back({world.broker, world.group, world.user, world.role});
        policy.dataCaptureRead.push_back(world.resource);
        policy.bypassAnswers[static_cast<int>(t)] = world.bypass;
    }
    kelstandin::replaceUsers(users);
    kelstandin::replacePolicy(policy);
}

// One round of caller t: each method once granted, and once refused.
void callRound(FakeJni& jni, const CallerWorld& world, int t, const CallerWorld& other) {
    const auto call = [&jni](Method method, const std::vector<jstring>& strings, jint type = 0) {
        return callNativeMethod(&jni, method, strings, type);
    };
    const Answer role =
        call(Method::WebUserRole, {jni.newString(world.section), jni.newString(world.user)});
    ASSERT_NE(role.object, nullptr);
    EXPECT_EQ(jni.unitsOf(role.object), world.role);
    const Answer noRole =
        call(Method::WebUserRole, {jni.newString(world.section), jni.newString(other.user)});
    ASSERT_NE(noRole.object, nullptr);
    EXPECT_EQ(jni.unitsOf(noRole.object), Units());

    EXPECT_EQ(call(Method::BrokerEGRead, {jni.newString(world.broker), jni.newString(world.group),
                                          jni.newString(world.user), jni.newString(world.role)})
                  .flag,
              JNI_TRUE);
    EXPECT_EQ(call(Method::BrokerEGRead, {jni.newString(world.broker), jni.newString(world.group),
                                          jni.newString(other.user), nullptr})
                  .flag,
              JNI_FALSE);
    EXPECT_EQ(call(Method::DataCaptureRead, {jni.newString(world.resource)}).flag, JNI_TRUE);
    EXPECT_EQ(call(Method::DataCaptureRead, {jni.newString(other.resource + units("!"))}).flag,
              JNI_FALSE);

    const Answer bypass =
        call(Method::WebByPassRequest,
             {jni.newString(world.broker), jni.newString(world.group), nullptr}, t);
    ASSERT_NE(bypass.object, nullptr);
    const std::vector<jobject>& elements = jni.elementsOf(static_cast<jobjectArray>(bypass.object));
    ASSERT_EQ(elements.size(), 2 * world.bypass.size());
    for (std::size_t i = 0; i < world.bypass.size(); ++i) {
        EXPECT_EQ(jni.unitsOf(elements[2 * i]), world.bypass[i].first);
        EXPECT_EQ(jni.unitsOf(elements[2 * i + 1]), world.bypass[i].second);
    }
    EXPECT_FALSE(jni.exceptionPending()) << jni.pendingClass() << ": " << jni.pendingMessage();
    EXPECT_EQ(jni.charactersHeld(), 0);
    jni.clearCalls();
}

class ConcurrentCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        iFilterAtStart = kelstandin::logFilter();
        kelstandin::setInstrumented(false);
        // Every string the calls make is counted, so that one they leak is seen.
        kelstandin::countLiveStrings(true);
        kelstandin::setSink(kelstandin::Sink::Discard);
        kelstandin::captureRecords(false);
        kelstandin::setMissValue(nullptr);
        kelstandin::clearBypassAnswers();
    }
    void TearDown() override {
        kelstandin::countLiveStrings(false);
        kelstandin::setLogFilter(iFilterAtStart);
        kelstandin::clearUsers();
        kelstandin::clearPolicy();
        kelstandin::clearBypassAnswers();
    }

private:
    int iFilterAtStart = 0;
};

TEST_F(ConcurrentCallsTest, EveryCallerGetsItsOwnAnswersWhileTheGateFlipsAndStoresAreReplaced) {
    const std::vector<CallerWorld> worlds = callerWorlds();
    replaceStores(worlds);
    const long liveAtStart = kelstandin::liveStrings();

    std::atomic<int> running{kCallers};
    std::vector<std::thread> threads;
    for (int t = 0; t < kCallers; ++t) {
        threads.emplace_back([&, t] {
            FakeJni jni;
            const CallerWorld& other = worlds[(t + 1) % kCallers];
            for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round)
                callRound(jni, worlds[t], t, other);
            running.fetch_sub(1);
        });
    }
    long flips = 0;
    long replacements = 0;
    std::thread gate([&] {
        for (; running.load() > 0; ++flips) {
            kelstandin::setLogFilter(flips % 2 == 0 ? KelLog::kTrace : KelLog::kWarning);
            std::this_thread::sleep_for(kBetweenChanges);
        }
    });
    std::thread stores([&] {
        for (; running.load() > 0; ++replacements) {
            replaceStores(worlds);
            std::this_thread::sleep_for(kBetweenChanges);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    gate.join();
    stores.join();

    EXPECT_GT(flips, 1) << "the gate changed during the calls";
    EXPECT_GT(replacements, 1) << "the stores were replaced during the calls";
    EXPECT_EQ(kelstandin::liveStrings(), liveAtStart) << "strings the calls did not release";
}

}  // namespace
}  // namespace bridgetest
