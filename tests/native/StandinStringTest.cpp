// The stand-in string type: every length, across the inline limit of 15
// units and back, keeps exactly its units whichever way it is made or
// assigned; equality with a NUL-terminated text and the answer map's order
// hold at every position. Sources sit in blocks of exactly their size, so a
// copy that reads past its units is caught under ASan and memcheck. The
// stand-ins' lookups, which compare short keys in fixed-size pieces, find a
// key at every length and miss one that differs in a single unit anywhere.
#include "KelDeploy.h"
#include "KelStandinControl.h"
#include "KelWstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelstandin::Units;

constexpr unsigned int kLongest = 40;

// Units that differ at every position and from one length to the next.
Units unitsOf(unsigned int length, unsigned int salt = 0) {
    Units units;
    for (unsigned int i = 0; i < length; ++i)
        units += static_cast<KelWchar>(0xD7F0 + (i * 7 + length + salt) % 32);
    return units;
}

// The units in a block of their own size: no unit, not even a NUL, follows.
std::unique_ptr<KelWchar[]> exactBlock(const Units& units) {
    std::unique_ptr<KelWchar[]> block(new KelWchar[units.size() == 0 ? 1 : units.size()]);
    units.copy(block.get(), units.size());
    return block;
}

Units contentOf(const KelWstring& text) {
    EXPECT_EQ(text.c_str()[text.length()], KelWchar()) << "the units end with a NUL";
    return Units(text.c_str(), text.length());
}

std::string lengths(unsigned int from, unsigned int to) {
    return std::to_string(from) + " units over " + std::to_string(to);
}

TEST(StandinString, EveryLengthKeepsItsUnitsWhicheverWayItIsMade) {
    for (unsigned int length = 0; length <= kLongest; ++length) {
        SCOPED_TRACE(std::to_string(length) + " units");
        const Units units = unitsOf(length);
        const auto block = exactBlock(units);
        const KelWstring fromUnits(block.get(), length);
        EXPECT_EQ(contentOf(fromUnits), units);
        const KelWstring fromText(Units(units).c_str());
        EXPECT_EQ(contentOf(fromText), units);
        const KelWstring copy(fromUnits);
        EXPECT_EQ(contentOf(copy), units);
        EXPECT_NE(copy.c_str(), fromUnits.c_str()) << "a copy has units of its own";
    }
    EXPECT_EQ(KelWstring(static_cast<const KelWchar*>(nullptr)).length(), 0u);
    EXPECT_EQ(contentOf(KelWstring()), Units());
}

TEST(StandinString, AssignmentKeepsTheSourcesUnitsAtEveryPairOfLengths) {
    for (unsigned int from = 0; from <= kLongest; ++from) {
        for (unsigned int to = 0; to <= kLongest; ++to) {
            SCOPED_TRACE(lengths(from, to));
            const auto block = exactBlock(unitsOf(to, 1));
            KelWstring target(block.get(), to);
            const KelWstring source(unitsOf(from).c_str());
            target = source;
            EXPECT_EQ(contentOf(target), unitsOf(from));
            EXPECT_EQ(contentOf(source), unitsOf(from)) << "the source is left as it was";
        }
    }
}

TEST(StandinString, SelfAssignmentLeavesTheUnitsAsTheyWere) {
    for (unsigned int length = 0; length <= kLongest; ++length) {
        SCOPED_TRACE(std::to_string(length) + " units");
        KelWstring text(unitsOf(length).c_str());
        const KelWstring& same = text;
        text = same;
        EXPECT_EQ(contentOf(text), unitsOf(length));
    }
}

TEST(StandinString, EqualsOnlyTheTextThatEndsWhereTheStringDoes) {
    for (unsigned int length = 0; length <= kLongest; ++length) {
        SCOPED_TRACE(std::to_string(length) + " units");
        const Units units = unitsOf(length);
        const KelWstring text(units.c_str());
        EXPECT_TRUE(text.equals(units.c_str()));
        EXPECT_FALSE(text.equals((units + KelWchar('x')).c_str())) << "a longer text";
        if (length == 0)
            continue;
        EXPECT_FALSE(text.equals(units.substr(0, length - 1).c_str())) << "a shorter text";
        for (unsigned int at = 0; at < length; ++at) {
            Units other = units;
            other[at] = static_cast<KelWchar>(other[at] + 1);
            EXPECT_FALSE(text.equals(other.c_str())) << "differs at " << at;
        }
    }
    // A NUL unit inside the string ends the text it is compared with there.
    const Units withNul{KelWchar('a'), KelWchar(), KelWchar('b')};
    EXPECT_FALSE(KelWstring(withNul.data(), 3).equals(KELW("a")));
    EXPECT_TRUE(KelWstring(withNul.data(), 1).equals(KELW("a")));
}

TEST(StandinString, AnswerMapOrdersByUnitValuesAShorterPrefixFirst) {
    struct OrderCase {
        Units left;
        Units right;
        bool less;
    };
    const OrderCase cases[] = {
        {Units(), Units(), false},
        {Units(), unitsOf(1), true},
        {unitsOf(20), unitsOf(20) + KelWchar(), true},
        {Units{KelWchar(0x0041)}, Units{KelWchar(0xFFFF)}, true},
        {Units{KelWchar(0xFFFF)}, Units{KelWchar(0x0041), KelWchar(0x0041)}, false},
        {unitsOf(30) + KelWchar(0x7FFF), unitsOf(30) + KelWchar(0x8000), true},
        {unitsOf(30), unitsOf(30), false},
    };
    for (const OrderCase& order : cases) {
        const KelWstring left(order.left.data(), static_cast<unsigned int>(order.left.size()));
        const KelWstring right(order.right.data(), static_cast<unsigned int>(order.right.size()));
        SCOPED_TRACE(lengths(static_cast<unsigned int>(order.left.size()),
                             static_cast<unsigned int>(order.right.size())));
        EXPECT_EQ(std::less<KelWstring>()(left, right), order.less);
    }
}

bool dataCaptureReadGranted(const Units& resource) {
    const auto block = exactBlock(resource);
    const KelWstring asked(block.get(), static_cast<unsigned int>(resource.size()));
    return KelDeployManagerSecurityManager::instance()->getDataAuthorization(KelWstring(), asked,
                                                                             true, false, false);
}

TEST(StandinLookup, FindsTheExactKeyAtEveryLengthAndMissesEveryOneUnitChange) {
    kelstandin::clearPolicy();
    for (unsigned int length = 0; length <= kLongest; ++length)
        kelstandin::grantDataCaptureRead(unitsOf(length, 2));
    for (unsigned int length = 0; length <= kLongest; ++length) {
        SCOPED_TRACE(std::to_string(length) + " units");
        const Units granted = unitsOf(length, 2);
        EXPECT_TRUE(dataCaptureReadGranted(granted));
        for (unsigned int at = 0; at < length; ++at) {
            Units other = granted;
            other[at] = static_cast<KelWchar>(other[at] ^ 0x0100);
            EXPECT_FALSE(dataCaptureReadGranted(other)) << "differs at " << at;
        }
    }
    kelstandin::clearPolicy();
}

}  // namespace
