// A configuration's limits hold exactly: a file of the largest size and a
// line of the longest length load, one byte more is refused, naming the line
// or the file as a whole.
#include "KelStandinControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

using kelstandin::kConfigByteLimit;
using kelstandin::kConfigLineLimit;

struct Bound {
    const char* name;
    std::string (*file)();
    const char* error;  // after the path; empty when the file loads
};

// A statement line of exactly `length` bytes before its line end.
std::string statementOf(std::size_t length) {
    const std::string head = "bypass 1 k ";
    return head + std::string(length - head.size(), 'v');
}

// Comment lines of the longest length, then blank lines, to `size` bytes.
std::string fileOf(std::size_t size) {
    std::string file;
    file.reserve(size);
    const std::string comment = "#" + std::string(kConfigLineLimit - 1, 'x') + "\n";
    while (file.size() + comment.size() <= size)
        file += comment;
    file.append(size - file.size(), '\n');
    return file;
}

const Bound kBounds[] = {
    {"LineAtTheLimit", [] { return statementOf(kConfigLineLimit) + "\n"; }, ""},
    {"LineAtTheLimitThenCrLf", [] { return statementOf(kConfigLineLimit) + "\r\n"; }, ""},
    {"LastLineAtTheLimitWithNoLineEnd", [] { return "#\n" + statementOf(kConfigLineLimit); }, ""},
    {"LineOnePastTheLimit", [] { return "#\n" + statementOf(kConfigLineLimit + 1) + "\n"; },
     ":2: line longer than the limit of 65536 bytes"},
    {"CommentOnePastTheLimit", [] { return "#" + std::string(kConfigLineLimit, 'x'); },
     ":1: line longer than the limit of 65536 bytes"},
    {"FileAtTheLimit", [] { return fileOf(kConfigByteLimit); }, ""},
    {"FileOnePastTheLimit", [] { return fileOf(kConfigByteLimit + 1); },
     ": larger than the limit of 67108864 bytes"},
};

class ConfigLimitsTest : public ::testing::TestWithParam<Bound> {};

TEST_P(ConfigLimitsTest, HoldsAtTheBoundAndRefusesOnePast) {
    // Other builds may run the same test at once.
    const std::string path = ::testing::TempDir() + "limits-" +
                             std::to_string(std::random_device()()) + "-" + GetParam().name +
                             ".conf";
    { std::ofstream(path, std::ios::binary) << GetParam().file(); }
    std::string error;
    const bool loaded = kelstandin::loadConfig(path, &error);
    std::remove(path.c_str());
    const std::string expected = GetParam().error;
    if (expected.empty()) {
        EXPECT_TRUE(loaded) << error;
    } else {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(path + expected, error);
    }
    kelstandin::clearBypassAnswers();
}

INSTANTIATE_TEST_SUITE_P(Bounds, ConfigLimitsTest, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
