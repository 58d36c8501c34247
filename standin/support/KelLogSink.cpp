// Where the support stand-in's records go: standard error, a file every
// record is appended to (KEL_LOG_FILE), or nowhere; and to the capture and the
// hook of tests and tools (KelRecordCapture.cpp). Each record is one write of
// one whole line.
#include "KelLogSink.h"

#include "KelAppendFile.h"
#include "KelNotices.h"
#include "KelRecords.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kelstandin {
namespace {

// Changed only under the mutex; `writes` follows the rest, so that a record
// that the sink would not write costs no lock.
struct SinkState {
    std::mutex mutex;
    Sink sink = Sink::StandardError;
    std::string path;
    std::unique_ptr<AppendFile> file;
    // Why the file sink loses records; said once.
    std::string problem;
    std::atomic<bool> writes{true};

    // The file of KEL_LOG_FILE is opened as the library loads; why it cannot
    // be is said at the first platform call, when a tool may hold the line.
    SinkState() {
        // Empty is unset, as a shell's `KEL_LOG_FILE= command` means it.
        const char* named = std::getenv("KEL_LOG_FILE");
        if (named != nullptr && *named != '\0' && !openFile(named))
            sayAtFirstCall(Waiting::LogFile, lossOf(problem));
        updateWrites();
    }

    // A file that cannot be opened loses the records.
    bool openFile(const std::string& named) {
        sink = Sink::File;
        path = named;
        problem.clear();
        std::string why;
        file = AppendFile::open(path, why);
        if (file == nullptr)
            problem = "cannot be opened: " + why;
        return file != nullptr;
    }

    std::string lossOf(const std::string& why) const {
        return "records to '" + shownText(path, kShownText) + "' are lost: " + why;
    }

    // Said once: the first reason is the one to fix.
    void lose(const std::string& why) {
        if (!problem.empty())
            return;
        problem = why;
        sayNotice(lossOf(why));
    }

    // A line written in part is cut, and the next record would be glued
    // onto it: the file gets no more records. A line not written at all
    // (a full pipe) is lost alone.
    void write(const std::string& line) {
        if (sink == Sink::StandardError) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
            return;
        }
        if (sink != Sink::File || file == nullptr)
            return;
        std::string why;
        const std::size_t written = file->write(line, why);
        if (written == line.size())
            return;
        if (written == 0) {
            lose(why);
            return;
        }
        file.reset();
        updateWrites();
        lose("a line was cut short after " + std::to_string(written) + " of its " +
             std::to_string(line.size()) + " bytes; no more records are written there");
    }

    void updateWrites() {
        writes.store(sink == Sink::StandardError || (sink == Sink::File && file != nullptr));
    }
};

SinkState& sinkState() {
    static SinkState state;
    return state;
}

[[maybe_unused]] const bool gSinkOpened = (sinkState(), true);

}  // namespace

void writeRecord(Record& record) {
    SinkState& state = sinkState();
    const bool written = state.writes.load();
    if (!written && !captureListens())
        return;
    record.text = formatRecord(record);
    if (written) {
        // One write per record under the lock, so lines never interleave.
        const std::string line = record.text + '\n';
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.write(line);
    }
    captureRecord(record);
}

void setSink(Sink sink, const std::string& path) {
    SinkState& state = sinkState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.file.reset();
    state.path.clear();
    state.problem.clear();
    state.sink = sink;
    if (sink == Sink::File && !state.openFile(path))
        sayNotice(state.lossOf(state.problem));
    state.updateWrites();
}

std::string sinkDescription() {
    SinkState& state = sinkState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    switch (state.sink) {
        case Sink::StandardError: return "standard error";
        case Sink::Discard: return "nowhere";
        case Sink::File: break;
    }
    const std::string file = "file '" + shownText(state.path, kShownText) + "'";
    return state.problem.empty() ? file : file + ", lost: " + state.problem;
}

}  // namespace kelstandin
