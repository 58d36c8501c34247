// Internal to the support and deployment stand-ins: the units their scripts
// keep, looked up with views of the caller's strings, without copies of them.
#pragma once

#include "KelStandinControl.h"
#include "KelStringInternals.h"
#include "KelWstring.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace kelstandin {

// Whether two runs of `size` bytes, at least `Chunk` and at most twice that,
// are equal, compared as two chunks that may overlap.
template <std::size_t Chunk>
bool sameTwoChunks(const void* left, const void* right, std::size_t size) {
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    return std::memcmp(a, b, Chunk) == 0 &&
           std::memcmp(a + size - Chunk, b + size - Chunk, Chunk) == 0;
}

// Whether the units of two strings of one length, 16 units at most, are equal:
// fixed-size comparisons that the compiler makes in registers.
inline bool sameShortUnits(const KelWchar* left, const KelWchar* right, std::size_t length) {
    const std::size_t size = length * sizeof(KelWchar);
    if (size >= 16)
        return sameTwoChunks<16>(left, right, size);
    if (size >= 8)
        return sameTwoChunks<8>(left, right, size);
    if (size >= 4)
        return sameTwoChunks<4>(left, right, size);
    return size == 0 || sameTwoChunks<2>(left, right, size);
}

// Orders strings by length, then by their bytes: not the string type's order,
// but a total one that tells two strings apart fastest. A lookup that finds
// its key compares equal strings, the short ones without a library call.
struct UnitsLess {
    using is_transparent = void;

    static constexpr std::size_t kShortUnits = 16;

    int compare(UnitsView left, UnitsView right) const {
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        if (left.size() <= kShortUnits && sameShortUnits(left.data(), right.data(), left.size()))
            return 0;
        return std::memcmp(left.data(), right.data(), left.size() * sizeof(KelWchar));
    }

    bool operator()(UnitsView left, UnitsView right) const { return compare(left, right) < 0; }
};

// Keys kept sorted by the three-way `compare` of Order. A lookup halves the
// range with one comparison a step and stops at the first equal key, where a
// search by `less` alone compares once more to tell equal from greater.
template <typename Key, typename Value, typename Order = UnitsLess>
class ExactTable {
public:
    // The value of `key`, made with Value() when the key is new.
    Value& operator[](const Key& key) {
        const auto at = std::lower_bound(iEntries.begin(), iEntries.end(), key,
                                         [](const Entry& entry, const Key& probe) {
                                             return Order().compare(entry.first, probe) < 0;
                                         });
        if (at != iEntries.end() && Order().compare(at->first, key) == 0)
            return at->second;
        return iEntries.insert(at, Entry(key, Value()))->second;
    }

    // The value of the key equal to `probe`, or null.
    template <typename Probe>
    const Value* find(const Probe& probe) const {
        std::size_t low = 0;
        std::size_t high = iEntries.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const int order = Order().compare(iEntries[middle].first, probe);
            if (order == 0)
                return &iEntries[middle].second;
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return nullptr;
    }

    // The value of `key`, which orders after every key held or equals the
    // last: a whole table is made from keys in order in one pass, where
    // operator[] would move the entries after each new key.
    Value& appendInOrder(const Key& key) {
        if (iEntries.empty() || Order().compare(iEntries.back().first, key) != 0)
            iEntries.emplace_back(key, Value());
        return iEntries.back().second;
    }

    void clear() { iEntries.clear(); }

private:
    typedef std::pair<Key, Value> Entry;
    std::vector<Entry> iEntries;
};

inline Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

}  // namespace kelstandin
