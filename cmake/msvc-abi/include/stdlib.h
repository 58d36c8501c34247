/* Wine's <stdlib.h>, as the universal CRT's is: atexit, _onexit and
   at_quick_exit belong to each module (the start-up library defines them),
   they are not imports; quick_exit and the abort behaviour are the CRT's. */
#pragma once
#define atexit __kel_wine_atexit
#define _onexit __kel_wine_onexit
#include_next <stdlib.h>
#undef atexit
#undef _onexit
#include <errno.h>

_CRT_BEGIN_C_HEADER
int __cdecl atexit(void(__cdecl*)(void));
_onexit_t __cdecl _onexit(_onexit_t);
int __cdecl at_quick_exit(void(__cdecl*)(void));
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
#ifndef _WRITE_ABORT_MSG
#define _WRITE_ABORT_MSG 0x1
#define _CALL_REPORTFAULT 0x2
#endif
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int, unsigned int);
_CRT_END_C_HEADER
