#include "KelRecords.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

using kelstandin::Insert;
using kelstandin::Op;

namespace {

KelLog::LogFilter filterFromEnvironment() {
    const char* text = std::getenv("KEL_LOG_FILTER");
    return static_cast<KelLog::LogFilter>(text != nullptr ? std::atoi(text) : 0);
}

// Binary, so that a record is its line and one '\n' on every platform: in text
// mode Windows would end each line with "\r\n".
std::FILE* openLogFile(const char* path) {
    return std::fopen(path, "ab");
}

// Changed only under the mutex; `heard` follows the rest, so that a record
// that nothing would see is dropped without the lock.
struct SinkState {
    std::mutex mutex;
    kelstandin::Sink sink = kelstandin::Sink::StandardError;
    std::FILE* file = nullptr;
    bool capture = false;
    std::vector<kelstandin::Record> captured;
    std::function<void(const kelstandin::Record&)> hook;
    std::atomic<bool> heard{true};

    SinkState() {
        if (const char* path = std::getenv("KEL_LOG_FILE")) {
            file = openLogFile(path);
            if (file != nullptr)
                sink = kelstandin::Sink::File;
        }
    }

    void updateHeard() {
        heard.store(sink != kelstandin::Sink::Discard || capture || hook != nullptr);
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
        std::FILE* out = state.sink == kelstandin::Sink::StandardError ? stderr
                         : state.sink == kelstandin::Sink::File        ? state.file
                                                                       : nullptr;
        if (out != nullptr) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fflush(out);
        }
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
    if (state.file != nullptr)
        std::fclose(state.file);
    state.file = nullptr;
    if (sink == Sink::File) {
        state.file = openLogFile(path.c_str());
        if (state.file == nullptr)
            sink = Sink::StandardError;
    }
    state.sink = sink;
    state.updateHeard();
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
