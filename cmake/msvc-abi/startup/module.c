/* What the Visual C++ runtime's start-up library gives every module of a /MD
   build, and Wine's DLLs do not: the initialiser and terminator sections,
   the module's own atexit table, the TLS directory, the /GS cookie, _fltused
   and the instruction-set level. Each EXE or DLL links it through its entry
   point (exe_entry.c, dll_entry.c). */
#include <corecrt_startup.h>
#include <intrin.h>
#include <stdlib.h>
#include <windows.h>

_ACRTIMP void __cdecl _initterm(_PVFV const*, _PVFV const*);
_ACRTIMP int __cdecl _initterm_e(_PIFV const*, _PIFV const*);

/* The compiler puts initialisers in .CRT$XIU (C) and .CRT$XCU (C++); the
   linker sorts each group between the A and Z markers defined here. */
#pragma section(".CRT$XIA", long, read)
#pragma section(".CRT$XIZ", long, read)
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
#pragma section(".CRT$XPA", long, read)
#pragma section(".CRT$XPZ", long, read)
#pragma section(".CRT$XTA", long, read)
#pragma section(".CRT$XTZ", long, read)
#pragma section(".CRT$XLA", long, read)
#pragma section(".CRT$XLZ", long, read)
__declspec(allocate(".CRT$XIA")) _PIFV const __xi_a[] = {0};
__declspec(allocate(".CRT$XIZ")) _PIFV const __xi_z[] = {0};
__declspec(allocate(".CRT$XCA")) _PVFV const __xc_a[] = {0};
__declspec(allocate(".CRT$XCZ")) _PVFV const __xc_z[] = {0};
__declspec(allocate(".CRT$XPA")) _PVFV const __xp_a[] = {0};
__declspec(allocate(".CRT$XPZ")) _PVFV const __xp_z[] = {0};
__declspec(allocate(".CRT$XTA")) _PVFV const __xt_a[] = {0};
__declspec(allocate(".CRT$XTZ")) _PVFV const __xt_z[] = {0};

/* The TLS directory. The template of thread_local data lies between
   _tls_start (.tls) and _tls_end (.tls$ZZZ); there are no TLS callbacks,
   so thread_local objects must be constant-initialised. */
ULONG _tls_index = 0;
#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK const __xl_a = 0;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK const __xl_z = 0;
#pragma section(".rdata$T", long, read)
__declspec(allocate(".rdata$T")) IMAGE_TLS_DIRECTORY64 const _tls_used = {(ULONGLONG)&_tls_start,
                                                                          (ULONGLONG)&_tls_end,
                                                                          (ULONGLONG)&_tls_index,
                                                                          (ULONGLONG)(&__xl_a + 1),
                                                                          0,
                                                                          0};

/* The /GS cookie starts at the runtime's well-known default, which the
   loader replaces with a random one through the load configuration
   (guard.c) before any code of the module runs. */
uintptr_t __security_cookie = 0x00002B992DDFA232ull;
uintptr_t __security_cookie_complement = ~0x00002B992DDFA232ull;
void __cdecl __security_init_cookie(void) {}
void __cdecl __security_check_cookie(uintptr_t cookie) {
    if (cookie != __security_cookie)
        __report_gsfailure(cookie);
}

/* Every object that uses floating point refers to it. */
int _fltused = 0x9875;

/* The level that the STL's vectorised algorithms read: SSE4.2, AVX or AVX2
   where both the processor and the system's saved state have them. */
int __isa_available = 1;
int __isa_enabled = 1;
int __favor = 0;
static void kel_find_isa_level(void) {
    int ids[4];
    __cpuid(ids, 0);
    int const highest_leaf = ids[0];
    __cpuid(ids, 1);
    int level = 1;
    if (ids[2] & (1 << 20))
        level = 2;
    int const avx_saved = (ids[2] & (1 << 27)) && (ids[2] & (1 << 28)) && (_xgetbv(0) & 6) == 6;
    if (level == 2 && avx_saved) {
        level = 3;
        if (highest_leaf >= 7) {
            __cpuidex(ids, 7, 0);
            if (ids[1] & (1 << 5))
                level = 5;
        }
    }
    __isa_available = level;
    __isa_enabled = (1 << (level + 1)) - 1;
}

/* An EXE's atexit functions are the CRT's own list; a DLL keeps its own,
   run as it unloads. */
_onexit_table_t __kel_module_atexit_table;
int __kel_module_is_dll;

int __cdecl atexit(_PVFV function) {
    if (__kel_module_is_dll)
        return _register_onexit_function(&__kel_module_atexit_table, (_onexit_t)function);
    return _crt_atexit(function);
}
_onexit_t __cdecl _onexit(_onexit_t function) {
    int const failed = __kel_module_is_dll
                           ? _register_onexit_function(&__kel_module_atexit_table, function)
                           : _crt_atexit((_PVFV)function);
    return failed ? NULL : function;
}
int __cdecl at_quick_exit(_PVFV function) {
    return _crt_at_quick_exit(function);
}

int __kel_module_initialize(void) {
    kel_find_isa_level();
    if (__kel_module_is_dll)
        _initialize_onexit_table(&__kel_module_atexit_table);
    if (_initterm_e(__xi_a, __xi_z) != 0)
        return 0;
    _initterm(__xc_a, __xc_z);
    return 1;
}
