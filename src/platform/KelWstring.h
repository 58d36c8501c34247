// The string library: KelWstring, a value type over UTF-16 code units.
#pragma once

#include "KelPlatform.h"

#include <functional>

class KEL_STRING_API KelWstring {
public:
    KelWstring();
    // Copies exactly `length` units; the text need not be NUL-terminated.
    KelWstring(const KelWchar* units, unsigned int length);
    // NUL-terminated text; a null pointer gives the empty string.
    KelWstring(const KelWchar* text);
    KelWstring(const KelWstring& other);
    KelWstring& operator=(const KelWstring& other);
    ~KelWstring();

    bool equals(const KelWchar* text) const;
    // Valid while the string lives unchanged; holds length() units.
    const KelWchar* c_str() const;
    unsigned int length() const;

private:
    // Strings of up to kInlineUnits units, the names and short values that
    // pass most often, are kept in the object itself and never reach the heap.
    static constexpr unsigned int kInlineUnits = 15;

    void assignUnits(const KelWchar* units, unsigned int length);

    KelWchar* iUnits;  // iInline, or a heap block of iCapacity + 1 units
    unsigned int iLength;
    unsigned int iCapacity;
    KelWchar iInline[kInlineUnits + 1];
};

// Orders by code unit values, unit by unit, a shorter prefix first.
namespace std {
template <>
struct less<KelWstring> {
    KEL_STRING_API bool operator()(const KelWstring& left, const KelWstring& right) const;
};
}  // namespace std
