// What the bridge's own units share of KelWebAdminAccess.cpp: the platform
// message numbers it writes, and KelUnreachable, thrown by value when a
// platform operation that must throw returns instead. Its members are defined
// there, beside the native methods and the two string conversions.
#pragma once

#include <cstdint>
#include <string>

// Each number once, for the records and the texts that show it alike: a
// number is spelt into a text by KEL_MESSAGE_TEXT (0xC0001116 -> "0xC0001116").
#define KEL_MESSAGE_NEW_STRING_FAILED 0xC0001116  // making a Java string failed
#define KEL_MESSAGE_UNREACHABLE 0xC0000840        // the error record of KelUnreachable
#define KEL_MESSAGE_TEXT(number) KEL_MESSAGE_SPELT(number)
#define KEL_MESSAGE_SPELT(number) #number

// As the records take them.
constexpr int kNewStringFailed = static_cast<int>(KEL_MESSAGE_NEW_STRING_FAILED);
constexpr int kUnreachable = static_cast<int>(KEL_MESSAGE_UNREACHABLE);

struct KelUnreachable {
    KelUnreachable(const char* file, std::uint64_t line);
    KelUnreachable(const KelUnreachable& other);
    ~KelUnreachable();

    std::uint64_t iLine;
    std::string iFile;
};
