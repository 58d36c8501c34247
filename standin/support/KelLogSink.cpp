// Where the support stand-in's records go: standard error, a file every
// record is appended to (KEL_LOG_FILE), or nowhere; and to the capture and the
// hook of tests and tools. Each record is one write of one whole line.
#include "KelLogSink.h"
#include "KelRecords.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelstandin {
namespace {

#ifdef _WIN32
// Opened for appending only, so that the system puts each write at the end.
class AppendFile {
public:
    static std::unique_ptr<AppendFile> open(const std::string& path, std::string& why) {
        kelstandin::Units units;
        if (!kelstandin::decodeUtf8(path, units)) {
            why = "its name is not valid UTF-8";
            return nullptr;
        }
        const std::wstring name(units.begin(), units.end());
        const HANDLE handle = CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            why = lastError();
            return nullptr;
        }
        return std::unique_ptr<AppendFile>(new AppendFile(handle));
    }
    ~AppendFile() { CloseHandle(iHandle); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // The bytes written; 0, and why, when none.
    std::size_t write(const std::string& line, std::string& why) {
        DWORD written = 0;
        if (!WriteFile(iHandle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
            why = lastError();
        return written;
    }

private:
    explicit AppendFile(HANDLE handle) : iHandle(handle) {}

    static std::string lastError() { return "system error " + std::to_string(GetLastError()); }

    HANDLE iHandle;
};
#else
// Opened with O_APPEND, so that the system puts each write at the end, and
// without blocking: a FIFO without a reader, or one that is full, fails at
// once instead of holding up every call.
class AppendFile {
public:
    static std::unique_ptr<AppendFile> open(const std::string& path, std::string& why) {
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Opened without blocking, a FIFO that nobody reads fails with ENXIO,
            // whose own text ("No such device or address") names nothing a user sees.
            why = errno == ENXIO ? "it is a FIFO with no reader" : std::strerror(errno);
            return nullptr;
        }
        return std::unique_ptr<AppendFile>(new AppendFile(fd));
    }
    ~AppendFile() { ::close(iFd); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // One write of the whole line: a second write could land after another
    // process's record and tear this one. The bytes written; 0, and why, when none.
    std::size_t write(const std::string& line, std::string& why) {
        ssize_t written;
        do {
            written = ::write(iFd, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written >= 0)
            return static_cast<std::size_t>(written);
        why =
            errno == EAGAIN || errno == EWOULDBLOCK ? "writing would block" : std::strerror(errno);
        return 0;
    }

private:
    explicit AppendFile(int fd) : iFd(fd) {}

    int iFd;
};
#endif

// Changed only under the mutex; `heard` follows the rest, so that a record
// that nothing would see is dropped without the lock.
struct SinkState {
    std::mutex mutex;
    Sink sink = Sink::StandardError;
    std::string path;
    std::unique_ptr<AppendFile> file;
    // Why the file sink loses records; said once on standard error.
    std::string problem;
    bool capture = false;
    std::vector<Record> captured;
    std::function<void(const Record&)> hook;
    std::atomic<bool> heard{true};

    SinkState() {
        // Empty is unset, as a shell's `KEL_LOG_FILE= command` means it.
        const char* named = std::getenv("KEL_LOG_FILE");
        if (named != nullptr && *named != '\0')
            openFile(named);
        updateHeard();
    }

    // A file that cannot be opened loses the records, and says so.
    void openFile(const std::string& named) {
        sink = Sink::File;
        path = named;
        problem.clear();
        std::string why;
        file = AppendFile::open(path, why);
        if (file == nullptr)
            lose("cannot be opened: " + why);
    }

    void lose(const std::string& why) {
        if (!problem.empty())
            return;
        problem = why;
        warn("records to '" + shownText(path, kShownText) + "' are lost: " + why);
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
        updateHeard();
        lose("a line was cut short after " + std::to_string(written) + " of its " +
             std::to_string(line.size()) + " bytes; no more records are written there");
    }

    void updateHeard() {
        const bool written = sink == Sink::StandardError || (sink == Sink::File && file != nullptr);
        heard.store(written || capture || hook != nullptr);
    }
};

SinkState& sinkState() {
    static SinkState state;
    return state;
}

// Formats the record and hands it to the sink, the capture and the hook.
void publishRecord(SinkState& state, Record& record) {
    record.text = formatRecord(record);
    const std::string line = record.text + '\n';
    std::function<void(const Record&)> hook;
    {
        // One write per record under the lock, so lines never interleave.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.write(line);
        hook = state.hook;
        if (state.capture)
            state.captured.push_back(record);
    }
    if (hook)
        hook(record);
}

}  // namespace

namespace {

struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool held = false;  // notices() only
};

// The stand-ins' own lines, written at once or held for a tool that says
// them in its own form (webadmin-probe --json).
Lines& notices() {
    static Lines state;
    return state;
}

// Said at the first platform call, not while the libraries load: a tool may
// hold them first.
Lines& deferred() {
    static Lines state;
    return state;
}

}  // namespace

std::atomic<bool> gNoticesDeferred{false};

void warn(const std::string& message) {
    Lines& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.held)
        state.lines.push_back(message);
    else
        std::fprintf(stderr, "stand-in platform: %s\n", message.c_str());
}

void deferNotice(const std::string& message) {
    Lines& state = deferred();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.lines.push_back(message);
    gNoticesDeferred.store(true);
}

void sayDeferredNotices() {
    std::vector<std::string> lines;
    {
        Lines& state = deferred();
        const std::lock_guard<std::mutex> lock(state.mutex);
        lines.swap(state.lines);
        gNoticesDeferred.store(false);
    }
    for (const std::string& line : lines)
        warn(line);
}

void holdNotices(bool on) {
    Lines& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.held = on;
}

std::vector<std::string> takeNotices() {
    sayDeferredNotices();
    Lines& state = notices();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::string> lines;
    lines.swap(state.lines);
    return lines;
}

void writeRecord(Record& record) {
    SinkState& state = sinkState();
    if (state.heard.load())
        publishRecord(state, record);
}

void setSink(Sink sink, const std::string& path) {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.file.reset();
    state.path.clear();
    state.problem.clear();
    state.sink = sink;
    if (sink == Sink::File)
        state.openFile(path);
    state.updateHeard();
}

std::string sinkDescription() {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    switch (state.sink) {
        case Sink::StandardError: return "standard error";
        case Sink::Discard: return "nowhere";
        case Sink::File: break;
    }
    const std::string file = "file '" + shownText(state.path, kShownText) + "'";
    return state.problem.empty() ? file : file + ", lost: " + state.problem;
}

void captureRecords(bool on) {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.capture = on;
    state.captured.clear();
    state.updateHeard();
}

std::vector<Record> takeRecords() {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<Record> records;
    records.swap(state.captured);
    return records;
}

void setRecordHook(std::function<void(const Record&)> hook) {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hook = std::move(hook);
    state.updateHeard();
}

}  // namespace kelstandin
