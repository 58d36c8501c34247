// The support stand-in's records: the log items that the platform's
// interface declares, each built into one record and written when it ends.
#include "KelLogSink.h"
#include "KelRecords.h"

#include <atomic>
#include <utility>

using kelstandin::Insert;
using kelstandin::Op;

namespace {

std::atomic<int> gLastToken{0};
constexpr std::size_t kUsualInserts = 6;

void appendInsert(KelLog::Record* record, Insert insert) {
    record->iFields.inserts.push_back(std::move(insert));
}

Insert textInsert(Insert::Kind kind, const char* text) {
    Insert insert{kind};
    insert.text = text != nullptr ? text : "";
    return insert;
}

}  // namespace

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
    record->iFields.kind = kind;
    record->iFields.function = function != nullptr ? function : "";
    record->iFields.token = token;
    // Room for the inserts of nearly every record, so that they are not moved as it grows.
    record->iFields.inserts.reserve(kUsualInserts);
    return record;
}

KelLog::Record* beginSourcedRecord(Op op, const char* kind, const char* file, int line,
                                   const char* function, const KelWstring& source, int message,
                                   int token) {
    KelLog::Record* record = beginRecord(op, kind, function, token);
    record->iFields.file = file != nullptr ? file : "";
    record->iFields.line = line;
    record->iFields.source.assign(source.c_str(), source.length());
    record->iFields.message = message;
    return record;
}

void finishRecord(KelLog::Record* record) noexcept {
    try {
        writeRecord(record->iFields);
    } catch (...) {
        // A record that cannot be written is lost; the caller goes on.
    }
    delete record;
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
    *token = iRecord->iFields.token = kelstandin::nextTraceToken();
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
