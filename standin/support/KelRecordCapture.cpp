// The records a test or a tool keeps (captureRecords, takeRecords) and the
// hook it has called with each record, whatever the sink does with it.
#include "KelLogSink.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace kelstandin {
namespace {

struct Capture {
    std::mutex mutex;
    bool keeping = false;
    std::vector<Record> kept;
    std::function<void(const Record&)> hook;
    // Whether either would see a record; follows the rest, read without the lock.
    std::atomic<bool> listens{false};

    void updateListens() { listens.store(keeping || hook != nullptr); }
};

Capture& capture() {
    static Capture state;
    return state;
}

}  // namespace

bool captureListens() {
    return capture().listens.load();
}

void captureRecord(const Record& record) {
    Capture& state = capture();
    std::function<void(const Record&)> hook;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.keeping)
            state.kept.push_back(record);
        hook = state.hook;
    }
    // Outside the lock: the hook may capture or look at records itself.
    if (hook)
        hook(record);
}

void captureRecords(bool on) {
    Capture& state = capture();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.keeping = on;
    state.kept.clear();
    state.updateListens();
}

std::vector<Record> takeRecords() {
    Capture& state = capture();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<Record> records;
    records.swap(state.kept);
    return records;
}

void setRecordHook(std::function<void(const Record&)> hook) {
    Capture& state = capture();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.hook = std::move(hook);
    state.updateListens();
}

}  // namespace kelstandin
