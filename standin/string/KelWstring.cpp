#include "KelWstring.h"

#include "KelLiveStrings.h"
#include "KelStandinControl.h"

#include <algorithm>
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

// Unit by unit, as unsigned 16-bit values; a shorter prefix first.
bool std::less<KelWstring>::operator()(const KelWstring& left, const KelWstring& right) const {
    return std::lexicographical_compare(left.c_str(), left.c_str() + left.length(), right.c_str(),
                                        right.c_str() + right.length());
}
