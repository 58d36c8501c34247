#include "KelRecords.h"

using kelstandin::Insert;
using kelstandin::Op;

namespace {

std::string joinedInserts(const std::vector<Insert>& inserts) {
    std::string text;
    for (const Insert& insert : inserts) {
        std::string part;
        switch (insert.kind) {
            case Insert::Text:
            case Insert::StdString: part = insert.text; break;
            case Insert::Wide: part = kelstandin::toUtf8(insert.wide); break;
            case Insert::Int: part = std::to_string(insert.number); break;
            case Insert::Unsigned64:
                part = std::to_string(static_cast<unsigned long long>(insert.number));
                break;
            case Insert::Bool: part = insert.flag ? "true" : "false"; break;
            case Insert::End: continue;
        }
        text += text.empty() ? part : " " + part;
    }
    return text;
}

}  // namespace

KelExceptionDetails::KelExceptionDetails(const char* file, int line, const char* function,
                                         const KelWstring& source, int message, int token)
    : Item(kelstandin::beginSourcedRecord(Op::ExceptionDetails, "Exception", file, line, function,
                                          source, message, token)) {}

KelExceptionDetails::~KelExceptionDetails() = default;

KelRecoverableException::KelRecoverableException(const KelExceptionDetails& details,
                                                 KelLog::Item::Type type) {
    kelstandin::supportPoint(Op::RecoverableException);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::RecoverableException, {}, {}, static_cast<long long>(type)});
    const kelstandin::Record& record = details.iRecord->iFields;
    iFile = record.file;
    iLine = record.line;
    iFunction = record.function;
    iMessage = record.message;
    iType = type;
    iText = joinedInserts(record.inserts);
}

KelRecoverableException::KelRecoverableException(const KelRecoverableException& other) = default;

KelRecoverableException::~KelRecoverableException() = default;

void KelRecoverableException::throwSelf() {
    // An injected fault here makes throwSelf return, which callers must survive.
    if (kelstandin::faultPoint(Op::ThrowSelf))
        return;
    throw *this;
}

const char* KelRecoverableException::file() const {
    return iFile.c_str();
}
int KelRecoverableException::line() const {
    return iLine;
}
const char* KelRecoverableException::function() const {
    return iFunction.c_str();
}
int KelRecoverableException::messageNumber() const {
    return iMessage;
}
KelLog::Item::Type KelRecoverableException::type() const {
    return iType;
}
const char* KelRecoverableException::text() const {
    return iText.c_str();
}

namespace kelstandin {

void raiseInjectedFault(Op op) {
    KelExceptionDetails details(__FILE__, __LINE__, opName(op), KelLog::iDefaultLogSource,
                                kInjectedFault, 0);
    details << "injected fault";
    throw KelRecoverableException(details, KelLog::Item::kError);
}

}  // namespace kelstandin
