#include "KelWstring.h"

#include "KelLiveStrings.h"
#include "KelStandinControl.h"
#include "KelStringInternals.h"

#include <cstring>
#include <new>
#include <string>

namespace {

typedef std::char_traits<KelWchar> Traits;

// The string library reports failure as the allocator would.
void allocationPoint(kelstandin::Op op) {
    if (kelstandin::faultPoint(op))
        throw std::bad_alloc();
}

// Copies `size` bytes, at least `Chunk` and at most twice that, as two
// chunks that may overlap; both are read before either is written, so the
// source may overlap the target.
template <std::size_t Chunk>
void copyTwoChunks(void* to, const void* from, std::size_t size) {
    unsigned char head[Chunk];
    unsigned char tail[Chunk];
    std::memcpy(head, from, Chunk);
    std::memcpy(tail, static_cast<const unsigned char*>(from) + size - Chunk, Chunk);
    std::memcpy(to, head, Chunk);
    std::memcpy(static_cast<unsigned char*>(to) + size - Chunk, tail, Chunk);
}

// Copies the few units of an inline string with fixed-size moves, which the
// compiler makes in registers, instead of a call into the C library.
void copyShortUnits(KelWchar* to, const KelWchar* from, unsigned int length) {
    const std::size_t size = length * sizeof(KelWchar);
    static_assert(sizeof(KelWchar) == 2, "the chunks below are sized for 16-bit units");
    if (size >= 16)
        copyTwoChunks<16>(to, from, size);
    else if (size >= 8)
        copyTwoChunks<8>(to, from, size);
    else if (size >= 4)
        copyTwoChunks<4>(to, from, size);
    else if (size == 2)
        copyTwoChunks<2>(to, from, size);
}

}  // namespace

using kelstandin::Op;

// Only the terminator of the inline buffer is written: the units past the
// length are never read.
KelWstring::KelWstring() : iUnits(iInline), iLength(0), iCapacity(kInlineUnits) {
    iInline[0] = KelWchar();
    kelstandin::countString(+1);
}

KelWstring::KelWstring(const KelWchar* units, unsigned int length) : KelWstring() {
    allocationPoint(Op::StringFromUnits);
    assignUnits(units, length);
}

KelWstring::KelWstring(const KelWchar* text) : KelWstring() {
    allocationPoint(Op::StringFromText);
    if (text != nullptr)
        assignUnits(text, static_cast<unsigned int>(Traits::length(text)));
}

KelWstring::KelWstring(const KelWstring& other) : KelWstring() {
    allocationPoint(Op::StringCopy);
    assignUnits(other.iUnits, other.iLength);
}

KelWstring& KelWstring::operator=(const KelWstring& other) {
    allocationPoint(Op::StringAssign);
    assignUnits(other.iUnits, other.iLength);
    return *this;
}

KelWstring::~KelWstring() {
    if (iUnits != iInline)
        delete[] iUnits;
    kelstandin::countString(-1);
}

// A string that fails to grow is left as it was. The units may be this
// string's own (self-assignment), so they are moved, not copied.
void KelWstring::assignUnits(const KelWchar* units, unsigned int length) {
    if (length > iCapacity) {
        KelWchar* block = new KelWchar[length + 1];
        Traits::copy(block, units, length);
        if (iUnits != iInline)
            delete[] iUnits;
        iUnits = block;
        iCapacity = length;
    } else if (length <= kInlineUnits) {
        copyShortUnits(iUnits, units, length);
    } else {
        Traits::move(iUnits, units, length);
    }
    iUnits[length] = KelWchar();
    iLength = length;
}

// One pass: the text ends exactly where the string does, and no unit before differs.
bool KelWstring::equals(const KelWchar* text) const {
    for (unsigned int i = 0; i < iLength; ++i) {
        if (text[i] != iUnits[i] || text[i] == KelWchar())
            return false;
    }
    return text[iLength] == KelWchar();
}

const KelWchar* KelWstring::c_str() const {
    return iUnits;
}

unsigned int KelWstring::length() const {
    return iLength;
}

// The answer map compares keys at every step of an insertion: the units and
// lengths are read once, not through an exported call at every unit.
bool std::less<KelWstring>::operator()(const KelWstring& left, const KelWstring& right) const {
    const KelWchar* leftUnits = left.c_str();
    const KelWchar* rightUnits = right.c_str();
    const unsigned int leftLength = left.length();
    const unsigned int rightLength = right.length();
    const unsigned int common = leftLength < rightLength ? leftLength : rightLength;
    for (unsigned int i = 0; i < common; ++i) {
        const unsigned int a = static_cast<unsigned int>(leftUnits[i]) & 0xFFFFu;
        const unsigned int b = static_cast<unsigned int>(rightUnits[i]) & 0xFFFFu;
        if (a != b)
            return a < b;
    }
    return leftLength < rightLength;
}

kelstandin::UnitsView kelstandin::unitsViewOf(const KelWstring& text) {
    return UnitsView(text.c_str(), text.length());
}

// The string library's own way into a string, for the internal operations.
struct KelWstringInternals {
    static void assign(KelWstring& into, const KelWchar* units, unsigned int length) {
        into.assignUnits(units, length);
    }
};

// The units go straight into the string: no temporary is made, but its fault
// point and the assignment's are reached in their order, and a temporary
// would leave the live count as it found it.
void kelstandin::assignUnitsTo(KelWstring& into, UnitsView units) {
    allocationPoint(Op::StringFromUnits);
    allocationPoint(Op::StringAssign);
    KelWstringInternals::assign(into, units.data(), static_cast<unsigned int>(units.size()));
}
