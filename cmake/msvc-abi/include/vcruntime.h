/* The Visual C++ runtime's <vcruntime.h>, written for this cross-build: the
   macros and types that the universal CRT's headers (here Wine's) and
   Microsoft's STL expect of it, with the layouts and calling conventions of
   the x64 MSVC ABI. */
#pragma once
#define _VCRUNTIME_H
#define _VCRUNTIME_DISABLED_WARNINGS
#define _VCRT_COMPILER_PREPROCESSOR 1

#include <sal.h>
#include <vadefs.h>

#ifndef _CRT_PACKING
#define _CRT_PACKING 8
#endif
#ifdef __cplusplus
#define _VCRT_EXTERN_C extern "C"
#define _CRT_BEGIN_C_HEADER __pragma(pack(push, _CRT_PACKING)) extern "C" {
#define _CRT_END_C_HEADER \
    }                     \
    __pragma(pack(pop))
#else
#define _VCRT_EXTERN_C
#define _CRT_BEGIN_C_HEADER __pragma(pack(push, _CRT_PACKING))
#define _CRT_END_C_HEADER __pragma(pack(pop))
#endif

/* Declarations */
#ifndef _VCRTIMP
#define _VCRTIMP __declspec(dllimport)
#endif
#ifndef _VCRT_NOALIAS
#define _VCRT_NOALIAS __declspec(noalias)
#endif
#ifndef _VCRT_RESTRICT
#define _VCRT_RESTRICT __declspec(restrict)
#endif
#ifndef _CRT_ALIGN
#define _CRT_ALIGN(bytes) __declspec(align(bytes))
#endif
#define _VCRT_ALIGN(bytes) __declspec(align(bytes))
#define _VCRT_ALLOCATOR __declspec(allocator)
#define _VCRT_JIT_INTRINSIC
#define _CRT_NOINLINE __declspec(noinline)
#define _CRTRESTRICT
#define _CRT_HYBRIDPATCHABLE
#define _CRT_GUARDOVERFLOW
#define _CRT_NOEXCEPT_FNPTR
#ifndef _CRT_SUPPRESS_RESTRICT
#define _CRT_SUPPRESS_RESTRICT
#endif
#ifdef __cplusplus
#define _CRT_SECURE_CPP_NOTHROW throw()
#else
#define _CRT_SECURE_CPP_NOTHROW
#endif

/* Calling conventions: x64 has one; the managed variants are plain here. */
#define __CRTDECL __cdecl
#define __CLRCALL_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_STDCALL __stdcall
#define __CLR_OR_THIS_CALL

/* Token pasting */
#define _CRT_STRINGIZE_(x) #x
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
#define _CRT_WIDE(s) _CRT_WIDE_(s)
#define _CRT_CONCATENATE_(a, b) a##b
#define _CRT_CONCATENATE(a, b) _CRT_CONCATENATE_(a, b)
#define _CRT_UNPARENTHESIZE_(...) __VA_ARGS__
#define _CRT_UNPARENTHESIZE(...) _CRT_UNPARENTHESIZE_ __VA_ARGS__
#define _CRT_UNUSED(x) (void)x

/* Deprecation: Wine's CRT headers mark nothing, so nothing is marked. */
#ifndef _CRT_DEPRECATE_TEXT
#define _CRT_DEPRECATE_TEXT(text) __declspec(deprecated(text))
#endif
#ifndef _CRT_INSECURE_DEPRECATE
#define _CRT_INSECURE_DEPRECATE(replacement)
#endif
#ifndef _CRT_INSECURE_DEPRECATE_MEMORY
#define _CRT_INSECURE_DEPRECATE_MEMORY(replacement)
#endif

/* The language level, as the STL reads it */
#ifndef _HAS_EXCEPTIONS
#define _HAS_EXCEPTIONS 1
#endif
#if defined(_MSVC_LANG)
#define _VCRT_LANG _MSVC_LANG
#elif defined(__cplusplus)
#define _VCRT_LANG __cplusplus
#else
#define _VCRT_LANG 0L
#endif
#define _CRT_HAS_CXX17 (_VCRT_LANG > 201402L)
#ifndef _HAS_CXX17
#define _HAS_CXX17 (_VCRT_LANG > 201402L)
#endif
#ifndef _HAS_CXX20
#define _HAS_CXX20 (_HAS_CXX17 && _VCRT_LANG > 201703L)
#endif
#ifndef _HAS_CXX23
#define _HAS_CXX23 (_HAS_CXX20 && _VCRT_LANG > 202002L)
#endif
#if defined(__cplusplus) && _VCRT_LANG >= 201703L
#define _NODISCARD [[nodiscard]]
#else
#define _NODISCARD
#endif
#if !defined(_VCRT_BUILD) && !defined(_VCRT_ALLOW_INTERNALS)
#define _VCRT_ALLOW_INTERNALS 0
#endif

/* The basic types of the x64 ABI */
#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned __int64 size_t;
#endif
#ifndef _PTRDIFF_T_DEFINED
#define _PTRDIFF_T_DEFINED
typedef __int64 ptrdiff_t;
#endif
#ifndef _INTPTR_T_DEFINED
#define _INTPTR_T_DEFINED
typedef __int64 intptr_t;
#endif
#ifndef _UINTPTR_T_DEFINED
#define _UINTPTR_T_DEFINED
typedef unsigned __int64 uintptr_t;
#endif
#if !defined(_WCHAR_T_DEFINED) && !defined(__cplusplus)
#define _WCHAR_T_DEFINED
typedef unsigned short wchar_t;
#endif
#ifdef __cplusplus
typedef bool __vcrt_bool;
#else
typedef _Bool __vcrt_bool;
#endif

#ifdef __cplusplus
extern "C++" {
template <typename _CountofType, size_t _SizeOfArray>
char (*__countof_helper(_CountofType (&_Array)[_SizeOfArray]))[_SizeOfArray];
}
#define __crt_countof(array) (sizeof(*__countof_helper(array)) + 0)
#else
#define __crt_countof(array) (sizeof(array) / sizeof((array)[0]))
#endif
#ifndef _countof
#define _countof __crt_countof
#endif

/* The stack cookie of /GS, defined by the start-up library */
_CRT_BEGIN_C_HEADER
extern uintptr_t __security_cookie;
void __cdecl __security_init_cookie(void);
void __cdecl __security_check_cookie(uintptr_t cookie);
__declspec(noreturn) void __cdecl __report_gsfailure(uintptr_t cookie);
_CRT_END_C_HEADER

/* The C++ library's own build sets these; for its users they are empty,
   but its satellite DLLs (msvcp140_1, msvcp140_2) are imports under /MD. */
#ifndef _CRTIMP2
#define _CRTIMP2
#endif
#ifndef _MRTIMP2
#define _MRTIMP2
#endif
#ifndef _PGLOBAL
#define _PGLOBAL
#endif
#ifndef _AGLOBAL
#define _AGLOBAL
#endif
#if defined(_DLL) && !defined(_STATIC_CPPLIB)
#define __VCRT_SATELLITE_IMPORT __declspec(dllimport)
#else
#define __VCRT_SATELLITE_IMPORT
#endif
#ifndef _CRT_SATELLITE_1
#define _CRT_SATELLITE_1 __VCRT_SATELLITE_IMPORT
#endif
#ifndef _CRT_SATELLITE_2
#define _CRT_SATELLITE_2 __VCRT_SATELLITE_IMPORT
#endif
#ifndef _CRT_SATELLITE_CODECVT_IDS
#define _CRT_SATELLITE_CODECVT_IDS __VCRT_SATELLITE_IMPORT
#endif
#ifndef _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
#define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
#endif
