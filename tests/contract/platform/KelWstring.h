// The string library as the platform promises it to the bridge: exactly the
// operations it may use, with their types and constness, and nothing more.
// Special members the platform does not promise are deleted. Compiled
// against, never linked.
#pragma once

#include <functional>

// The platform's character type; the name is not the platform's and ends here.
#if defined(_WIN32)
#define KEL_CONTRACT_CHAR wchar_t
#else
#define KEL_CONTRACT_CHAR char16_t
#endif

class KelWstring {
public:
    KelWstring();
    KelWstring(const KEL_CONTRACT_CHAR* units, unsigned int length);
    KelWstring(const KEL_CONTRACT_CHAR* text);
    KelWstring(const KelWstring& other);
    KelWstring& operator=(const KelWstring& other);
    ~KelWstring();

    bool equals(const KEL_CONTRACT_CHAR* text) const;
    const KEL_CONTRACT_CHAR* c_str() const;
    unsigned int length() const;
};

namespace std {
template <>
struct less<KelWstring> {
    bool operator()(const KelWstring& left, const KelWstring& right) const;
};
}  // namespace std

#undef KEL_CONTRACT_CHAR
