// A record is written as one line: an insert from outside cannot split it
// or forge another, whatever units it holds.
#include "BridgeFixture.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace bridgetest {
namespace {

using kelstandin::Record;

using RecordLineTest = BridgeTest;

const Units kNewlineAndNul{KelWchar('a'), KelWchar('\n'), KelWchar('b'), KelWchar(0),
                           KelWchar('c')};

TEST_F(RecordLineTest, NewlineAndNulInAnInsertAreEscaped) {
    isDataCaptureReadAuthorized(java(kNewlineAndNul));

    const std::vector<Record> records = kelstandin::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    const Record& entry = records[2];
    EXPECT_EQ(entry.text, "FastEntry token=" + std::to_string(entry.token) + " \"" +
                              kIsDataCaptureReadAuthorized + "\" \"a\\nb\\0c\"");
    EXPECT_EQ(kelstandin::formatRecord(entry), entry.text);
}

TEST_F(RecordLineTest, EachRecordIsOneLineOfTheSink) {
    // Other builds may run this test at the same time.
    const std::string path =
        ::testing::TempDir() + "record-lines-" + std::to_string(std::random_device()()) + ".log";
    std::remove(path.c_str());
    kelstandin::setSink(kelstandin::Sink::File, path);

    isDataCaptureReadAuthorized(java(kNewlineAndNul));

    kelstandin::setSink(kelstandin::Sink::Discard);
    const std::vector<Record> records = kelstandin::takeRecords();
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    std::vector<std::string> written;
    for (const Record& record : records)
        written.push_back(record.text);
    EXPECT_EQ(lines, written);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace bridgetest
