// What the bridge's own units share of KelWebAdminAccess.cpp: KelUnreachable,
// thrown by value when a platform operation that must throw returns instead.
// Its members are defined there, beside the native methods and the two string
// conversions.
#pragma once

#include <cstdint>
#include <string>

struct KelUnreachable {
    KelUnreachable(const char* file, std::uint64_t line);
    KelUnreachable(const KelUnreachable& other);
    ~KelUnreachable();

    std::uint64_t iLine;
    std::string iFile;
};
