// The stand-ins' stores under control edits made side by side, and made from
// inside a call: no edit is lost, none waits on a call of its own thread, and
// a replaced store is freed once no reader can hold it.
#include "KelDeploy.h"
#include "KelPublished.h"
#include "KelStandinControl.h"
#include "KelSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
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

// Runs `call` on a thread of its own and waits for it a while: a call that
// waits for ever is seen, and the process ends, instead of hanging the suite.
void endsOnItsOwn(const std::vector<std::function<void()>>& calls, const char* fault) {
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (const std::function<void()>& call : calls)
        threads.emplace_back([&] {
            call();
            ++ended;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ended.load() < static_cast<int>(calls.size()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended.load() < static_cast<int>(calls.size())) {
        ADD_FAILURE() << fault;
        std::_Exit(1);
    }
    for (std::thread& thread : threads)
        thread.join();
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
    bool found = false;
    endsOnItsOwn({[&] { found = data.getWebUserNameValue(user, key, value, false, none); }},
                 "the call waits on the edit its own hook made");
    EXPECT_TRUE(found);
    EXPECT_TRUE(edited);
    kelstandin::setHook(nullptr);
    KelWstring bobs;
    EXPECT_TRUE(data.getWebUserNameValue(stringOf("bob"), key, bobs, false, none));
    EXPECT_TRUE(bobs.equals(stringOf("set from a hook").c_str()));
}

// Two calls on two threads, each inside a read of the store that the other
// one's hook edits: the users' store lives in the support library, the
// policy in the deployment library. Neither edit may wait for the other call.
TEST_F(StandinStoreTest, CrossedHooksOnTwoThreadsWaitOnNeither) {
    kelstandin::setUserValue(unitsOf("webusers"), unitsOf("alice"), unitsOf("role"),
                             unitsOf("admin"));
    kelstandin::setBypassAnswer(1, {{unitsOf("key"), unitsOf("value")}});
    const KelInitialisationData data(stringOf("webusers"), true, true);
    const std::thread::id none{};
    std::atomic<std::thread::id> lookupThread{none};
    std::atomic<std::thread::id> bypassThread{none};
    std::atomic<int> inside{0};
    std::atomic<bool> lookupEdited{false};
    std::atomic<bool> bypassEdited{false};
    // Each hook edits once, when both calls are inside their reads.
    const auto editOnce = [&](std::atomic<bool>& edited, const std::function<void()>& edit) {
        if (edited.exchange(true))
            return;
        ++inside;
        while (inside.load() < 2)
            std::this_thread::yield();
        edit();
    };
    kelstandin::setInstrumented(true);
    kelstandin::setHook([&](Op op) {
        if (op != Op::StringFromUnits)
            return;
        if (std::this_thread::get_id() == lookupThread.load())
            editOnce(lookupEdited, [] { kelstandin::grantDataCaptureRead(unitsOf("crossed")); });
        else if (std::this_thread::get_id() == bypassThread.load())
            editOnce(bypassEdited, [] {
                kelstandin::setUserValue(unitsOf("webusers"), unitsOf("bob"), unitsOf("role"),
                                         unitsOf("crossed"));
            });
    });
    bool found = false;
    std::map<KelWstring, KelWstring> answer;
    endsOnItsOwn({[&] {
                      const KelWstring user = stringOf("alice");
                      const KelWstring key = stringOf("role");
                      KelWstring value;
                      lookupThread = std::this_thread::get_id();
                      found = data.getWebUserNameValue(user, key, value, false, KelWstring());
                  },
                  [&] {
                      const KelWstring empty;
                      bypassThread = std::this_thread::get_id();
                      KelDeployManagerCache::getKelDeployManagerCache()->processWebByPassRequest(
                          static_cast<KelDeployManagerCache::webBypassRequestType>(1), empty, empty,
                          answer, empty);
                  }},
                 "an edit made from inside a call waits on the other thread's call");
    kelstandin::setHook(nullptr);
    kelstandin::setInstrumented(false);
    EXPECT_TRUE(lookupEdited && bypassEdited);
    EXPECT_TRUE(found);
    EXPECT_EQ(answer.size(), 1u);
    EXPECT_TRUE(dataCaptureReadable("crossed"));
    KelWstring bobs;
    EXPECT_TRUE(
        data.getWebUserNameValue(stringOf("bob"), stringOf("role"), bobs, false, KelWstring()));
    EXPECT_TRUE(bobs.equals(stringOf("crossed").c_str()));
}

// A store that counts its copies alive, for what the stores free and when.
struct CountedStore {
    static std::atomic<int> alive;
    int value = 0;
    CountedStore() { ++alive; }
    CountedStore(const CountedStore& other) : value(other.value) { ++alive; }
    CountedStore& operator=(const CountedStore&) = delete;
    ~CountedStore() { --alive; }
};
std::atomic<int> CountedStore::alive{0};

// Each edit frees the stores replaced before the last flip once no reader is
// counted in the phase before it: with no reader left, only the store in
// place and the one it replaced are alive after each edit.
TEST(PublishedStoreTest, AReaderThatEndsIsCountedOut) {
    const int before = CountedStore::alive;
    kelstandin::Published<CountedStore> store;
    EXPECT_EQ(store.read()->value, 0);
    for (int i = 1; i <= 4; ++i) {
        store.edit([&](CountedStore& edited) { edited.value = i; });
        EXPECT_EQ(store.read()->value, i);
        EXPECT_EQ(CountedStore::alive - before, 2) << "after edit " << i;
    }
}

// A reader still inside its read keeps its store, however many edits its own
// thread makes meanwhile; once it ends, the next edits free it. It reads
// after a flip, so that it is counted in the phase an edit does not check
// first.
TEST(PublishedStoreTest, AHeldReaderKeepsItsStore) {
    const int before = CountedStore::alive;
    kelstandin::Published<CountedStore> store;
    store.edit([](CountedStore& edited) { edited.value = 1; });
    {
        const auto held = store.read();
        for (int i = 2; i <= 6; ++i)
            store.edit([&](CountedStore& edited) { edited.value = i; });
        EXPECT_EQ(held->value, 1);
        EXPECT_EQ(CountedStore::alive - before, 6);
    }
    store.edit([](CountedStore& edited) { edited.value = 7; });
    store.edit([](CountedStore& edited) { edited.value = 8; });
    EXPECT_EQ(store.read()->value, 8);
    EXPECT_EQ(CountedStore::alive - before, 2);
}

}  // namespace
