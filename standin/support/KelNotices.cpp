#include "KelNotices.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace kelstandin {
namespace {

struct Notices {
    std::mutex mutex;
    std::map<Waiting, std::string> waiting;
    bool held = false;
    std::vector<std::string> kept;
};

Notices& notices() {
    static Notices state;
    return state;
}

void sayLocked(Notices& state, const std::string& line) {
    if (state.held)
        state.kept.push_back(line);
    else
        std::fprintf(stderr, "stand-in platform: %s\n", line.c_str());
}

}  // namespace

std::atomic<bool> gNoticesWaiting{false};

void sayNotice(const std::string& line) {
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    sayLocked(state, line);
}

void sayAtFirstCall(Waiting about, const std::string& line) {
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.waiting[about] = line;
    gNoticesWaiting.store(true);
}

void withdrawNotice(Waiting about) {
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.waiting.erase(about);
}

void sayWaitingNotices() {
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& line : state.waiting)
        sayLocked(state, line.second);
    state.waiting.clear();
    gNoticesWaiting.store(false);
}

void holdNotices(bool on) {
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.held = on;
}

std::vector<std::string> takeHeldNotices() {
    sayWaitingNotices();
    Notices& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::string> lines;
    lines.swap(state.kept);
    return lines;
}

}  // namespace kelstandin
