// The stand-ins' one text layer: strict UTF-8 where a caller says what is
// wrong, U+FFFD where text is only shown, and one integer syntax.
#include "BridgeFixture.h"

#include <string>

namespace bridgetest {
namespace {

struct Utf8Case : NamedCase {
    std::string bytes;
    std::size_t badAt;  // npos when well-formed
    Units shown;        // as fromUtf8 gives it
};

constexpr std::size_t kWellFormed = std::string::npos;
constexpr KelWchar kReplacement = 0xFFFD;

const Utf8Case kUtf8Cases[] = {
    {{"Ascii"}, "a/b", kWellFormed, {KelWchar('a'), KelWchar('/'), KelWchar('b')}},
    {{"TwoBytes"}, "\xC3\xA9", kWellFormed, {KelWchar(0xE9)}},
    {{"FourBytesMakeAPair"}, "\xF0\x9F\x98\x80", kWellFormed, {KelWchar(0xD83D), KelWchar(0xDE00)}},
    // An overlong "/" must not pass for one.
    {{"OverlongSlash"}, "\xC0\xAF", 0, {kReplacement, kReplacement}},
    // A bad continuation swallows nothing after it.
    {{"BadContinuation"}, "\xE2\x28\xA1", 0, {kReplacement, KelWchar('('), kReplacement}},
    {{"AboveTheLastCodePoint"},
     "\xF4\x90\x80\x80",
     0,
     {kReplacement, kReplacement, kReplacement, kReplacement}},
    {{"NoSuchLead"},
     "\xFF\xBF\xBF\xBF",
     0,
     {kReplacement, kReplacement, kReplacement, kReplacement}},
    {{"EncodedSurrogate"},
     "x\xED\xA0\x80",
     1,
     {KelWchar('x'), kReplacement, kReplacement, kReplacement}},
    {{"CutShort"}, "ab\xE2\x82", 2, {KelWchar('a'), KelWchar('b'), kReplacement, kReplacement}},
};

class StandinUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StandinUtf8Test, StrictWhereReportedReplacedWhereShown) {
    const Utf8Case& param = GetParam();
    Units decoded;
    std::size_t at = kWellFormed;
    EXPECT_EQ(kelstandin::decodeUtf8(param.bytes, decoded, &at), param.badAt == kWellFormed);
    EXPECT_EQ(at, param.badAt);
    if (param.badAt == kWellFormed) {
        EXPECT_EQ(decoded, param.shown);
    }
    EXPECT_EQ(kelstandin::fromUtf8(param.bytes), param.shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, StandinUtf8Test, ::testing::ValuesIn(kUtf8Cases), CaseName());

struct ToUtf8Case : NamedCase {
    Units units;
    std::string bytes;
};

// A pair is one character; a surrogate that pairs with nothing, which UTF-8
// cannot carry, is the replacement character's three bytes.
const ToUtf8Case kToUtf8Cases[] = {
    {{"Pair"}, {KelWchar(0xD83D), KelWchar(0xDE00)}, "\xF0\x9F\x98\x80"},
    {{"LoneHigh"},
     {KelWchar('a'), KelWchar(0xD800), KelWchar('b')},
     "a\xEF\xBF\xBD"
     "b"},
    {{"HighAtTheEnd"}, {KelWchar('a'), KelWchar(0xDBFF)}, "a\xEF\xBF\xBD"},
    {{"LoneLow"},
     {KelWchar('a'), KelWchar(0xDC00), KelWchar('b')},
     "a\xEF\xBF\xBD"
     "b"},
    {{"LastLowAlone"}, {KelWchar(0xDFFF)}, "\xEF\xBF\xBD"},
    {{"ReversedPair"}, {KelWchar(0xDE00), KelWchar(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {{"BesideTheSurrogates"}, {KelWchar(0xD7FF), KelWchar(0xE000)}, "\xED\x9F\xBF\xEE\x80\x80"},
};

class StandinToUtf8Test : public ::testing::TestWithParam<ToUtf8Case> {};

TEST_P(StandinToUtf8Test, WhatUtf8CannotCarryComesBackAsTheReplacement) {
    EXPECT_EQ(kelstandin::toUtf8(GetParam().units), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Units, StandinToUtf8Test, ::testing::ValuesIn(kToUtf8Cases), CaseName());

}  // namespace
}  // namespace bridgetest
