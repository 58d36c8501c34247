// A record is written as one line: an insert from outside cannot split it
// or forge another, whatever units it holds.
#include "BridgeFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bridgetest {
namespace {

using kelstandin::Record;

using RecordLineTest = BridgeTest;

const Units kNewlineAndNul{KelWchar('a'), KelWchar('\n'), KelWchar('b'), KelWchar(0),
                           KelWchar('c')};

// Other builds may run these tests at the same time.
std::string freshLogPath(const char* name) {
    const std::string path =
        ::testing::TempDir() + name + "-" + std::to_string(std::random_device()()) + ".log";
    std::remove(path.c_str());
    return path;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(RecordLineTest, NewlineAndNulInAnInsertAreEscaped) {
    isDataCaptureReadAuthorized(java(kNewlineAndNul));

    const std::vector<Record> records = kelstandin::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    const Record& entry = records[2];
    EXPECT_EQ(entry.text, "FastEntry token=" + std::to_string(entry.token) + " \"" +
                              kIsDataCaptureReadAuthorized + "\" \"a\\nb\\0c\"");
    EXPECT_EQ(kelstandin::formatRecord(entry), entry.text);
}

// A right-to-left override, an isolate or a direction mark in a name would
// turn the rest of the line around in a terminal: each shows escaped.
TEST_F(RecordLineTest, DirectionControlsInAnInsertAreEscaped) {
    const Units name{KelWchar('a'), KelWchar(0x202E), KelWchar('b'),    KelWchar(0x2066),
                     KelWchar('c'), KelWchar(0x200F), KelWchar(0x061C), KelWchar(0x2069)};
    isDataCaptureReadAuthorized(java(name));

    const std::vector<Record> records = kelstandin::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].text, "FastEntry token=" + std::to_string(records[2].token) + " \"" +
                                   kIsDataCaptureReadAuthorized +
                                   "\" \"a\\u202Eb\\u2066c\\u200F\\u061C\\u2069\"");
}

// A character that shows as nothing would let one name pass for another: a
// format character (one above U+FFFF too, as its two units) and a
// noncharacter show escaped; a pair that makes a visible character does not.
TEST_F(RecordLineTest, InvisibleCharactersInAnInsertAreEscaped) {
    const Units name{KelWchar('a'),    KelWchar(0x200B), KelWchar(0x00AD),
                     KelWchar(0xDB40), KelWchar(0xDC01), KelWchar(0xFFFE),
                     KelWchar('b'),    KelWchar(0xD83D), KelWchar(0xDE00)};
    isDataCaptureReadAuthorized(java(name));

    const std::vector<Record> records = kelstandin::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].text, "FastEntry token=" + std::to_string(records[2].token) + " \"" +
                                   kIsDataCaptureReadAuthorized +
                                   "\" \"a\\u200B\\u00AD\\uDB40\\uDC01\\uFFFEb\xF0\x9F\x98\x80\"");
}

TEST_F(RecordLineTest, EachRecordIsOneLineOfTheSink) {
    const std::string path = freshLogPath("record-lines");
    kelstandin::setSink(kelstandin::Sink::File, path);

    isDataCaptureReadAuthorized(java(kNewlineAndNul));

    kelstandin::setSink(kelstandin::Sink::Discard);
    const std::vector<Record> records = kelstandin::takeRecords();
    std::vector<std::string> written;
    for (const Record& record : records)
        written.push_back(record.text);
    EXPECT_EQ(linesOf(path), written);
    std::remove(path.c_str());
}

// A record that nothing would see is dropped unwritten; each listener alone,
// set after such a spell, receives every record again, formatted.
TEST_F(RecordLineTest, EachListenerAloneReceivesTheRecords) {
    const jstring resource = java(KELW("orders"));
    kelstandin::captureRecords(false);
    isDataCaptureReadAuthorized(resource);

    std::vector<std::string> hooked;
    kelstandin::setRecordHook([&hooked](const Record& record) {
        EXPECT_EQ(record.text, kelstandin::formatRecord(record));
        hooked.push_back(record.text);
    });
    isDataCaptureReadAuthorized(resource);
    kelstandin::setRecordHook(nullptr);
    EXPECT_EQ(hooked.size(), 4u) << "the hook";

    const std::string path = freshLogPath("record-listeners");
    kelstandin::setSink(kelstandin::Sink::File, path);
    isDataCaptureReadAuthorized(resource);
    kelstandin::setSink(kelstandin::Sink::Discard);
    EXPECT_EQ(linesOf(path).size(), 4u) << "the file";
    std::remove(path.c_str());

    kelstandin::captureRecords(true);
    isDataCaptureReadAuthorized(resource);
    EXPECT_EQ(kelstandin::takeRecords().size(), 4u) << "the capture";
}

#ifndef _WIN32
// A pipe that takes only part of a line cuts it; a record after it would be
// glued onto the cut one, so the sink writes no more, and says why.
TEST(RecordSinkTest, ALineCutShortInAPipeEndsTheSink) {
    const std::string path = freshLogPath("record-fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    kelstandin::setSink(kelstandin::Sink::File, path);
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const std::string longer(static_cast<std::size_t>(capacity) * 2, 'x');
    std::string read;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<std::size_t>(got));
    };
    KelLog::writeExit(longer.c_str(), 1);
    drain();
    const std::size_t cut = read.size();
    // The pipe has room again: only the sink's own end keeps the next record out.
    KelLog::writeExit("after the cut", 2);
    drain();
    const std::string said = kelstandin::sinkDescription();
    kelstandin::setSink(kelstandin::Sink::Discard);
    close(reader);
    std::remove(path.c_str());
    EXPECT_EQ(cut, static_cast<std::size_t>(capacity)) << "the part the pipe took";
    EXPECT_EQ(read.find("after the cut"), std::string::npos);
    EXPECT_NE(said.find("lost: a line was cut short after"), std::string::npos) << said;
}

// Processes that share one file each append their records: a record is one
// write of its whole line, so none tears, however long.
TEST(RecordSinkTest, LongRecordsFromManyProcessesStayWholeLines) {
    constexpr int kProcesses = 12;
    constexpr int kRecords = 30;
    constexpr std::size_t kLength = 120000;
    const std::string path = freshLogPath("record-processes");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kelstandin::captureRecords(false);
            kelstandin::setSink(kelstandin::Sink::File, path);
            const std::string function(kLength, static_cast<char>('a' + p));
            for (int token = 1; token <= kRecords; ++token)
                KelLog::writeExit(function.c_str(), token);
            std::_Exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::map<char, int> whole;
    int torn = 0;
    for (const std::string& line : linesOf(path)) {
        const std::size_t quote = line.find('"');
        const char letter =
            quote != std::string::npos && quote + 1 < line.size() ? line[quote + 1] : 0;
        const bool isWhole =
            line.compare(0, 16, "writeExit token=") == 0 && line.size() == quote + kLength + 2 &&
            line.find_first_not_of(letter, quote + 1) == line.size() - 1 && line.back() == '"';
        isWhole ? ++whole[letter] : ++torn;
    }
    EXPECT_EQ(torn, 0);
    for (int p = 0; p < kProcesses; ++p)
        EXPECT_EQ(whole[static_cast<char>('a' + p)], kRecords) << "process " << p;
    std::remove(path.c_str());
}
#endif

}  // namespace
}  // namespace bridgetest
