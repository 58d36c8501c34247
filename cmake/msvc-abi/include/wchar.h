/* <wchar.h> as the universal CRT gives it, over Wine's wide-character
   headers. Its mbstate_t is the CRT's struct _Mbstatet (Wine's is an int),
   which is part of the C++ library's layouts and decorated names. */
#pragma once
#define __WINE_WCHAR_H
#include <corecrt_wctype.h>
#include <corecrt_wdirect.h>
#include <corecrt_wio.h>
#include <corecrt_wprocess.h>
#include <corecrt_wstdio.h>
#include <corecrt_wstdlib.h>
#include <corecrt_wstring.h>
#include <corecrt_wtime.h>
#include <string.h>
#include <sys/stat.h>

#ifndef WCHAR_MIN
#define WCHAR_MIN 0x0000U
#define WCHAR_MAX 0xffffU
#endif

_CRT_BEGIN_C_HEADER
typedef _Mbstatet mbstate_t;

#ifndef _WLOCALE_DEFINED
#define _WLOCALE_DEFINED
_ACRTIMP wchar_t* __cdecl _wsetlocale(int, wchar_t const*);
#endif
_ACRTIMP wint_t __cdecl btowc(int);
_ACRTIMP int __cdecl wctob(wint_t);
_ACRTIMP size_t __cdecl mbrlen(char const*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbrtowc(wchar_t*, char const*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t*, char const**, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcrtomb(char*, wchar_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcsrtombs(char*, wchar_t const**, size_t, mbstate_t*);
_ACRTIMP errno_t __cdecl wmemcpy_s(wchar_t*, size_t, wchar_t const*, size_t);
_ACRTIMP errno_t __cdecl wmemmove_s(wchar_t*, size_t, wchar_t const*, size_t);
_ACRTIMP long double __cdecl wcstold(wchar_t const*, wchar_t**);

/* What the universal CRT defines inline. */
__inline int __cdecl fwide(FILE* stream, int mode) {
    (void)stream;
    return mode;
}
__inline int __cdecl mbsinit(mbstate_t const* state) {
    return state == NULL || state->_Wchar == 0;
}
__inline wchar_t const* __cdecl __kel_wmemchr(wchar_t const* units, wchar_t unit, size_t count) {
    for (; count != 0; ++units, --count)
        if (*units == unit)
            return units;
    return NULL;
}
__inline int __cdecl wmemcmp(wchar_t const* left, wchar_t const* right, size_t count) {
    for (; count != 0; ++left, ++right, --count)
        if (*left != *right)
            return *left < *right ? -1 : 1;
    return 0;
}
__inline wchar_t* __cdecl wmemcpy(wchar_t* into, wchar_t const* from, size_t count) {
    return (wchar_t*)memcpy(into, from, count * sizeof(wchar_t));
}
__inline wchar_t* __cdecl wmemmove(wchar_t* into, wchar_t const* from, size_t count) {
    return (wchar_t*)memmove(into, from, count * sizeof(wchar_t));
}
__inline wchar_t* __cdecl wmemset(wchar_t* into, wchar_t unit, size_t count) {
    for (size_t i = 0; i < count; ++i)
        into[i] = unit;
    return into;
}
__inline int __cdecl vfwscanf(FILE* stream, wchar_t const* format, va_list arguments) {
    return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stream, format, NULL,
                                   arguments);
}
__inline int __cdecl vwscanf(wchar_t const* format, va_list arguments) {
    return vfwscanf(stdin, format, arguments);
}
__inline int __cdecl vswscanf(wchar_t const* text, wchar_t const* format, va_list arguments) {
    return __stdio_common_vswscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, text, (size_t)-1, format,
                                   NULL, arguments);
}
#ifndef __cplusplus
__inline wchar_t* __cdecl wmemchr(wchar_t const* units, wchar_t unit, size_t count) {
    return (wchar_t*)__kel_wmemchr(units, unit, count);
}
#endif
_CRT_END_C_HEADER

#ifdef __cplusplus
extern "C++" {
inline wchar_t const* __cdecl wmemchr(wchar_t const* units, wchar_t unit, size_t count) {
    return __kel_wmemchr(units, unit, count);
}
inline wchar_t* __cdecl wmemchr(wchar_t* units, wchar_t unit, size_t count) {
    return const_cast<wchar_t*>(__kel_wmemchr(units, unit, count));
}
}
#endif
