/* Wine's <corecrt.h>, with what the universal CRT's also declares and
   Microsoft's STL relies on: the import macros, the multibyte state and the
   invalid-parameter handlers. */
#pragma once
#include_next <corecrt.h>
#include <vcruntime.h>

#ifndef _CRTIMP
#define _CRTIMP __declspec(dllimport)
#endif
#ifndef _DCRTIMP
#define _DCRTIMP _ACRTIMP
#endif
#ifndef _ACRTIMP_ALT
#define _ACRTIMP_ALT _ACRTIMP
#endif
#ifndef _CRT_STDIO_INLINE
#define _CRT_STDIO_INLINE __inline
#endif
#ifndef _CRT_WARNING
#define _CRT_WARNING(description)
#endif
#ifndef _CRT_SECURE_INVALID_PARAMETER
#define _CRT_SECURE_INVALID_PARAMETER(expr) _invalid_parameter_noinfo_noreturn()
#endif

_CRT_BEGIN_C_HEADER
#ifndef _MBSTATET_DEFINED
#define _MBSTATET_DEFINED
/* The C++ library's layouts and decorated names (std::fpos) hold this struct. */
typedef struct _Mbstatet {
    unsigned long _Wchar;
    unsigned short _Byte;
    unsigned short _State;
} _Mbstatet;
#endif
_ACRTIMP void __cdecl _invalid_parameter_noinfo(void);
_ACRTIMP __declspec(noreturn) void __cdecl _invalid_parameter_noinfo_noreturn(void);
_ACRTIMP __declspec(noreturn) void __cdecl _invoke_watson(wchar_t const*, wchar_t const*,
                                                          wchar_t const*, unsigned int, uintptr_t);
_CRT_END_C_HEADER
