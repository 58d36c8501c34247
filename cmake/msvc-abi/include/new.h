/* The runtime's <new.h>: the allocation functions and the new handler. */
#pragma once
#include <vcruntime_new.h>
#ifdef __cplusplus
extern "C++" {
typedef int(__cdecl* _PNH)(size_t);
_PNH __cdecl _query_new_handler(void);
_PNH __cdecl _set_new_handler(_PNH);
}
#endif
_CRT_BEGIN_C_HEADER
int __cdecl _set_new_mode(int);
_CRT_END_C_HEADER
