#include "KelWstring.h"

#include "KelLiveStrings.h"
#include "KelStandinControl.h"

#include <new>
#include <string>

namespace {

typedef std::char_traits<KelWchar> Traits;

// The string library reports failure as the allocator would.
void allocationPoint(kelstandin::Op op) {
    if (kelstandin::faultPoint(op))
        throw std::bad_alloc();
}

}  // namespace

using kelstandin::Op;

KelWstring::KelWstring() : iUnits(iInline), iLength(0), iCapacity(kInlineUnits), iInline{} {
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
    } else {
        Traits::move(iUnits, units, length);
    }
    iUnits[length] = KelWchar();
    iLength = length;
}

bool KelWstring::equals(const KelWchar* text) const {
    return Traits::length(text) == iLength && Traits::compare(iUnits, text, iLength) == 0;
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
