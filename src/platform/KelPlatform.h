// Character type, wide literals and import/export markers shared by the
// declarations of the platform libraries.
#pragma once

#if defined(_WIN32)
typedef wchar_t KelWchar;
#define KELW(text) L##text
#else
// wchar_t is 32 bits here; the platform's strings are UTF-16 everywhere.
typedef char16_t KelWchar;
#define KELW(text) u##text
#endif

static_assert(sizeof(KelWchar) == 2, "KelWchar must be a 16-bit UTF-16 code unit");

#if defined(_WIN32)
#define KEL_EXPORT __declspec(dllexport)
#define KEL_IMPORT __declspec(dllimport)
#else
#define KEL_EXPORT __attribute__((visibility("default")))
#define KEL_IMPORT __attribute__((visibility("default")))
#endif

// Each library defines its KEL_BUILDING_* macro while it is compiled; every
// other module sees the same declarations as imports.
#if defined(KEL_BUILDING_STRING)
#define KEL_STRING_API KEL_EXPORT
#else
#define KEL_STRING_API KEL_IMPORT
#endif

#if defined(KEL_BUILDING_SUPPORT)
#define KEL_SUPPORT_API KEL_EXPORT
#else
#define KEL_SUPPORT_API KEL_IMPORT
#endif

#if defined(KEL_BUILDING_DEPLOY)
#define KEL_DEPLOY_API KEL_EXPORT
#else
#define KEL_DEPLOY_API KEL_IMPORT
#endif
