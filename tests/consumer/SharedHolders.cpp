// An object of a class derived from KelShared, shared and released by several
// threads at once, then deleted through the base when the last holder lets
// it go. Exits 0 when every count came out as it must.
#include <KelShared.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kChangesPerThread = 20000;
constexpr KelShareCount kAllShares = kThreads * kChangesPerThread;

std::atomic<int> gSessionsDestroyed{0};

class Session : public KelShared {
public:
    ~Session() override { gSessionsDestroyed.fetch_add(1); }
};

// Each thread calls change kChangesPerThread times on the object.
template <typename Change>
void fromEveryThread(Change change) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([change] {
            for (int i = 0; i < kChangesPerThread; ++i) {
                change();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

int failures = 0;

void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "webadmin_consumer: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    KelShared* session = new Session;
    expect(dynamic_cast<Session*>(session) != nullptr,
           "the derived class is not found from the base");
    expect(session->share() == 1, "the first share does not give 1");

    fromEveryThread([session] { session->share(); });
    expect(session->share() == kAllShares + 2, "shares from several threads were lost");
    fromEveryThread([session] { session->release(); });
    expect(session->release() == 1, "releases from several threads were lost");

    if (session->release() == 0) {
        delete session;
    }
    expect(gSessionsDestroyed.load() == 1,
           "deleting through the base missed the derived destructor");
    if (failures == 0) {
        std::printf("webadmin_consumer: %d threads shared and released one object\n", kThreads);
    }
    return failures == 0 ? 0 : 1;
}
