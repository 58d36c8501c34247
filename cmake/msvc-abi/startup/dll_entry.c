/* A /MD DLL's entry point: its initialisers as it loads, its atexit table
   (the destructors of its static objects) as it unloads. */
#include <corecrt_startup.h>
#include <windows.h>

int __kel_module_initialize(void);
extern int __kel_module_is_dll;
extern _onexit_table_t __kel_module_atexit_table;

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            __kel_module_is_dll = 1;
            return __kel_module_initialize() ? TRUE : FALSE;
        case DLL_PROCESS_DETACH: _execute_onexit_table(&__kel_module_atexit_table); return TRUE;
        default: return TRUE;
    }
}
