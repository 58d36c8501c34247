#include "KelRecords.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using kelstandin::Insert;
using kelstandin::Op;

namespace {

// Outside text in the stand-ins' own messages is cut to this many characters.
constexpr std::size_t kShownText = 256;

void warn(const std::string& message) {
    std::fprintf(stderr, "stand-in platform: %s\n", message.c_str());
}

// What KEL_LOG_FILTER gave, kept for the doctor; a value that is not an
// integer keeps the gate closed and says so once.
std::string& filterSetting() {
    static std::string setting;
    return setting;
}

KelLog::LogFilter filterFromEnvironment() {
    const char* text = std::getenv("KEL_LOG_FILTER");
    if (text == nullptr)
        return static_cast<KelLog::LogFilter>(0);
    const std::string shown = "KEL_LOG_FILTER '" + kelstandin::shownText(text, kShownText) + "'";
    int level = 0;
    if (!kelstandin::parseInt32(text, level)) {
        filterSetting() = shown + " is not a 32-bit integer: level 0, the trace gate closed";
        warn(filterSetting());
        return static_cast<KelLog::LogFilter>(0);
    }
    filterSetting() = shown + ": level " + std::to_string(level);
    return static_cast<KelLog::LogFilter>(level);
}

#ifdef _WIN32
// Opened for appending only, so that the system puts each write at the end.
class AppendFile {
public:
    static std::unique_ptr<AppendFile> open(const std::string& path, std::string& why) {
        const kelstandin::Units units = kelstandin::fromUtf8(path);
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

    bool write(const std::string& line, std::string& why) {
        DWORD written = 0;
        if (!WriteFile(iHandle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
            why = lastError();
            return false;
        }
        if (written != line.size()) {
            why = "the line was cut short";
            return false;
        }
        return true;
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
            why = std::strerror(errno);
            return nullptr;
        }
        return std::unique_ptr<AppendFile>(new AppendFile(fd));
    }
    ~AppendFile() { ::close(iFd); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // One write of the whole line: a second write could land after another
    // process's record and tear this one.
    bool write(const std::string& line, std::string& why) {
        ssize_t written;
        do {
            written = ::write(iFd, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            why = errno == EAGAIN || errno == EWOULDBLOCK ? "writing would block"
                                                          : std::strerror(errno);
            return false;
        }
        if (static_cast<std::size_t>(written) != line.size()) {
            why = "the line was cut short";
            return false;
        }
        return true;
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
    kelstandin::Sink sink = kelstandin::Sink::StandardError;
    std::string path;
    std::unique_ptr<AppendFile> file;
    // Why the file sink loses records; said once on standard error.
    std::string problem;
    bool capture = false;
    std::vector<kelstandin::Record> captured;
    std::function<void(const kelstandin::Record&)> hook;
    std::atomic<bool> heard{true};

    SinkState() {
        if (const char* named = std::getenv("KEL_LOG_FILE"))
            openFile(named);
        updateHeard();
    }

    // A file that cannot be opened loses the records, and says so.
    void openFile(const std::string& named) {
        sink = kelstandin::Sink::File;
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
        warn("records to '" + kelstandin::shownText(path, kShownText) + "' are lost: " + why);
    }

    void write(const std::string& line) {
        std::string why;
        if (sink == kelstandin::Sink::StandardError) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        } else if (sink == kelstandin::Sink::File && file != nullptr && !file->write(line, why)) {
            lose(why);
        }
    }

    void updateHeard() {
        const bool written = sink == kelstandin::Sink::StandardError ||
                             (sink == kelstandin::Sink::File && file != nullptr);
        heard.store(written || capture || hook != nullptr);
    }
};

SinkState& sinkState() {
    static SinkState state;
    return state;
}

std::atomic<int> gLastToken{0};
constexpr std::size_t kUsualInserts = 6;

// Formats the record and hands it to the sink, the capture and the hook.
void publishRecord(SinkState& state, kelstandin::Record& record) {
    record.text = kelstandin::formatRecord(record);
    const std::string line = record.text + '\n';
    std::function<void(const kelstandin::Record&)> hook;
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

void appendInsert(KelLog::Record* record, Insert insert) {
    record->iData.inserts.push_back(std::move(insert));
}

Insert textInsert(Insert::Kind kind, const char* text) {
    Insert insert{kind};
    insert.text = text != nullptr ? text : "";
    return insert;
}

}  // namespace

KelLog::LogFilter KelLog::iEffectiveLogFilter = filterFromEnvironment();
KelWstring KelLog::iDefaultLogSource(KELW("KelSupport"));

namespace kelstandin {

std::atomic<const std::string*> gOwedNotice{nullptr};

void oweNotice(const std::string& line) {
    delete gOwedNotice.exchange(new std::string(line));
}

void takeNotice() noexcept {
    delete gOwedNotice.exchange(nullptr);
}

void writeOwedNotice() noexcept {
    if (const std::string* line = gOwedNotice.exchange(nullptr)) {
        warn(*line);
        delete line;
    }
}

int nextTraceToken() {
    int token;
    do {
        token = gLastToken.fetch_add(1) + 1;
    } while (token == 0);
    return token;
}

KelLog::Record* beginRecord(Op op, const char* kind, const char* function, int token) {
    supportPoint(op);
    auto* record = new KelLog::Record();
    record->iData.kind = kind;
    record->iData.function = function != nullptr ? function : "";
    record->iData.token = token;
    // Room for the inserts of nearly every record, so that they are not moved as it grows.
    record->iData.inserts.reserve(kUsualInserts);
    return record;
}

KelLog::Record* beginSourcedRecord(Op op, const char* kind, const char* file, int line,
                                   const char* function, const KelWstring& source, int message,
                                   int token) {
    KelLog::Record* record = beginRecord(op, kind, function, token);
    record->iData.file = file != nullptr ? file : "";
    record->iData.line = line;
    record->iData.source.assign(source.c_str(), source.length());
    record->iData.message = message;
    return record;
}

void finishRecord(KelLog::Record* record) noexcept {
    SinkState& state = sinkState();
    try {
        if (state.heard.load())
            publishRecord(state, record->iData);
    } catch (...) {
        // A record that cannot be written is lost; the caller goes on.
    }
    delete record;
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

void setLogFilter(int level) {
    KelLog::iEffectiveLogFilter = static_cast<KelLog::LogFilter>(level);
}

int logFilter() {
    return static_cast<int>(KelLog::iEffectiveLogFilter);
}

std::string logFilterSetting() {
    return filterSetting();
}

bool parseInt32(const std::string& text, int& value) {
    std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const bool negative = i == 1 && text[0] == '-';
    if (i == text.size())
        return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    if (magnitude > (negative ? 2147483648LL : 2147483647LL))
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace kelstandin

int KelLog::writeEntry(const char* function) {
    const int token = kelstandin::nextTraceToken();
    kelstandin::finishRecord(
        kelstandin::beginRecord(Op::WriteEntry, "writeEntry", function, token));
    return token;
}

void KelLog::writeExit(const char* function, int token) {
    kelstandin::finishRecord(kelstandin::beginRecord(Op::WriteExit, "writeExit", function, token));
}

KelLog::Item::Item(Record* record) : iRecord(record) {}

KelLog::Item::~Item() {
    kelstandin::finishRecord(iRecord);
}

KelLog::Item& KelLog::Item::operator<<(const char* text) {
    appendInsert(iRecord, textInsert(Insert::Text, text));
    return *this;
}

KelLog::Item& KelLog::Item::operator<<(int value) {
    Insert insert{Insert::Int};
    insert.number = value;
    appendInsert(iRecord, insert);
    return *this;
}

KelLog::Item& KelLog::Item::operator<<(std::uint64_t value) {
    Insert insert{Insert::Unsigned64};
    insert.number = static_cast<long long>(value);
    appendInsert(iRecord, insert);
    return *this;
}

KelLog::Item& KelLog::Item::operator<<(const std::string& text) {
    Insert insert{Insert::StdString};
    insert.text = text;
    appendInsert(iRecord, std::move(insert));
    return *this;
}

KelLog::FastItem::FastItem(Record* record) : iRecord(record) {}

KelLog::FastItem::~FastItem() {
    kelstandin::finishRecord(iRecord);
}

KelLog::FastItem& KelLog::FastItem::operator<<(const bool& value) {
    Insert insert{Insert::Bool};
    insert.flag = value;
    appendInsert(iRecord, insert);
    return *this;
}

KelLog::FastItem& KelLog::FastItem::operator<<(const char* text) {
    appendInsert(iRecord, textInsert(Insert::Text, text));
    return *this;
}

KelLog::FastItem& KelLog::FastItem::operator<<(const KelWstring& text) {
    Insert insert{Insert::Wide};
    insert.wide.assign(text.c_str(), text.length());
    appendInsert(iRecord, std::move(insert));
    return *this;
}

KelLog::FastItem& KelLog::FastItem::operator<<(const MagicInsert*) {
    appendInsert(iRecord, Insert{Insert::End});
    return *this;
}

KelLog::FastEntryItem::FastEntryItem(const char* function, int* token, bool)
    : FastItem(kelstandin::beginRecord(Op::FastEntryItem, "FastEntry", function, 0)) {
    *token = iRecord->iData.token = kelstandin::nextTraceToken();
}

KelLog::FastEntryItem::~FastEntryItem() = default;

KelLog::FastExitItem::FastExitItem(const char* function, int token, bool)
    : FastItem(kelstandin::beginRecord(Op::FastExitItem, "FastExit", function, token)) {}

KelLog::FastExitItem::~FastExitItem() = default;

KelLog::FastTraceItem::FastTraceItem(const char* function, int token, bool)
    : FastItem(kelstandin::beginRecord(Op::FastTraceItem, "FastTrace", function, token)) {}

KelLog::FastTraceItem::~FastTraceItem() = default;

KelLog::TraceItem::TraceItem(const char* function, int token)
    : Item(kelstandin::beginRecord(Op::TraceItem, "Trace", function, token)) {}

KelLog::TraceItem::~TraceItem() = default;

KelLog::ErrorItem::ErrorItem(const char* file, int line, const char* function,
                             const KelWstring& source, int message, int token)
    : Item(kelstandin::beginSourcedRecord(Op::ErrorItem, "Error", file, line, function, source,
                                          message, token)) {}

KelLog::ErrorItem::~ErrorItem() = default;
