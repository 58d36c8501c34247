#include "BridgeFixture.h"

#include <cstdio>
#include <map>

namespace bridgetest {
namespace {

// Bytes as units, each its own unsigned value, so that narrow text quotes as wide text does.
Units unitsOfBytes(const std::string& bytes) {
    Units units;
    for (const char byte : bytes)
        units.push_back(static_cast<KelWchar>(static_cast<unsigned char>(byte)));
    return units;
}

// Gives each distinct non-zero token a label in order of first appearance.
class TokenLabels {
public:
    std::string operator()(int token) {
        if (token == 0)
            return "0";
        // emplace() leaves a known token's entry alone and returns it, so the new number counts
        // only for a first appearance: tokens 57, 12, 57 give #1, #2, #1.
        const auto found = iLabels.emplace(token, static_cast<int>(iLabels.size()) + 1).first;
        return "#" + std::to_string(found->second);
    }

private:
    std::map<int, int> iLabels;
};

// File, line and source have no counterpart in an expected row and are not printed by describe(),
// so a test that cares about them must check them itself.
kelstandin::Record asRecord(const ExpectedRecord& expected) {
    kelstandin::Record record;
    record.kind = expected.kind;
    record.function = expected.function;
    record.token = expected.token;
    record.message = expected.message;
    record.inserts = expected.inserts;
    return record;
}

}  // namespace

std::string quoted(const Units& units) {
    std::string out = "\"";
    for (const KelWchar unit : units) {
        const unsigned int value = static_cast<unsigned int>(unit) & 0xFFFFu;
        if (value >= 0x20 && value < 0x7F && value != '"' && value != '\\') {
            out += static_cast<char>(value);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", value);
            out += escape;
        }
    }
    return out + "\"";
}

Insert wide(const Units& units) {
    Insert insert(Insert::Wide);
    insert.wide = units;
    return insert;
}

Insert text(const char* value) {
    Insert insert(Insert::Text);
    insert.text = value;
    return insert;
}

Insert flag(bool value) {
    Insert insert(Insert::Bool);
    insert.flag = value;
    return insert;
}

Insert number(int value) {
    Insert insert(Insert::Int);
    insert.number = value;
    return insert;
}

Insert unsigned64(std::uint64_t value) {
    Insert insert(Insert::Unsigned64);
    // The largest values turn negative here, and describe() casts them back: 18446744073709551615
    // is held as -1 and printed in full again.
    insert.number = static_cast<long long>(value);
    return insert;
}

Insert stdString(const std::string& value) {
    Insert insert(Insert::StdString);
    insert.text = value;
    return insert;
}

Insert end() {
    return Insert(Insert::End);
}

std::string describe(const Insert& insert) {
    switch (insert.kind) {
        case Insert::Bool: return insert.flag ? "true" : "false";
        case Insert::Text: return "text" + quoted(unitsOfBytes(insert.text));
        case Insert::Wide: return "wide" + quoted(insert.wide);
        case Insert::Int: return "int:" + std::to_string(insert.number);
        case Insert::Unsigned64:
            return "u64:" + std::to_string(static_cast<unsigned long long>(insert.number));
        case Insert::StdString: return "string" + quoted(unitsOfBytes(insert.text));
        case Insert::End: return "end";
    }
    return "?";
}

std::vector<std::string> describe(const std::vector<kelstandin::Record>& records) {
    // Labels start afresh with each call, so both lists must be described whole: tokens 90, 91, 90
    // match table labels 1, 2, 1.
    TokenLabels label;
    std::vector<std::string> lines;
    for (const kelstandin::Record& record : records) {
        std::string line = record.kind + " " + record.function + " token=" + label(record.token);
        if (record.kind == "Error" || record.kind == "Exception") {
            char number[16];
            std::snprintf(number, sizeof number, " 0x%08X",
                          static_cast<unsigned int>(record.message));
            line += number;
        }
        for (const Insert& insert : record.inserts)
            line += " " + describe(insert);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> describe(const std::vector<ExpectedRecord>& records) {
    std::vector<kelstandin::Record> asWritten;
    for (const ExpectedRecord& record : records)
        asWritten.push_back(asRecord(record));
    return describe(asWritten);
}

std::string describeString(const FakeJni& jni, jobject string) {
    return string == nullptr ? "null" : describe(wide(jni.unitsOf(string)));
}

std::vector<ExpectedRecord> toKelWstringRecords(int token, const Units& units) {
    return {{"writeEntry", kToKelWstring, token, {}},
            {"FastExit", kToKelWstring, token, {wide(units), end()}}};
}

void BridgeTest::SetUp() {
    iFilterAtStart = kelstandin::logFilter();
    kelstandin::setInstrumented(true);
    kelstandin::resetInstrumentation();
    kelstandin::setSink(kelstandin::Sink::Discard);
    kelstandin::captureRecords(true);
    kelstandin::setRecordHook(nullptr);
    kelstandin::clearUsers();
    kelstandin::setMissValue(nullptr);
    kelstandin::clearPolicy();
    kelstandin::clearBypassAnswers();
    openTraceGate();
    // Read last, so that whatever the resets above do to the count stays out of the test's
    // difference.
    iLiveStringsAtStart = kelstandin::liveStrings();
}

void BridgeTest::TearDown() {
    kelstandin::setRecordHook(nullptr);
    kelstandin::resetInstrumentation();
    // EXPECT, not ASSERT: the lines below must still restore the global state when a check fails.
    EXPECT_EQ(kelstandin::liveStrings(), iLiveStringsAtStart)
        << "every KelWstring made for a call is released by its end";
    EXPECT_EQ(iJni.charactersHeld(), 0) << "Java characters are given back";
    kelstandin::captureRecords(false);
    kelstandin::setLogFilter(iFilterAtStart);
}

}  // namespace bridgetest
