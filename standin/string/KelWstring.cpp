#include "KelWstring.h"

#include "KelStandinControl.h"

#include <new>

namespace kelstandin {
void countString(int change);
}

namespace {

// The string library reports failure as the allocator would.
void allocationPoint(kelstandin::Op op) {
    if (kelstandin::faultPoint(op))
        throw std::bad_alloc();
}

}  // namespace

using kelstandin::Op;

KelWstring::KelWstring() {
    kelstandin::countString(+1);
}

KelWstring::KelWstring(const KelWchar* units, unsigned int length) {
    allocationPoint(Op::StringFromUnits);
    iUnits.assign(units, length);
    kelstandin::countString(+1);
}

KelWstring::KelWstring(const KelWchar* text) {
    allocationPoint(Op::StringFromText);
    if (text != nullptr)
        iUnits.assign(text);
    kelstandin::countString(+1);
}

KelWstring::KelWstring(const KelWstring& other) {
    allocationPoint(Op::StringCopy);
    iUnits = other.iUnits;
    kelstandin::countString(+1);
}

KelWstring& KelWstring::operator=(const KelWstring& other) {
    allocationPoint(Op::StringAssign);
    iUnits = other.iUnits;
    return *this;
}

KelWstring::~KelWstring() {
    kelstandin::countString(-1);
}

bool KelWstring::equals(const KelWchar* text) const {
    return iUnits.compare(text) == 0;
}

const KelWchar* KelWstring::c_str() const {
    return iUnits.c_str();
}

unsigned int KelWstring::length() const {
    return static_cast<unsigned int>(iUnits.size());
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
