/* A /MD console program's entry point: the CRT's arguments and environment,
   the module's initialisers, then main and exit. */
#include <corecrt_startup.h>
#include <stdlib.h>
#include <windows.h>

int __kel_module_initialize(void);
int main(int, char**, char**);

int mainCRTStartup(void) {
    _set_app_type(_crt_console_app);
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initialize_narrow_environment();
    if (!__kel_module_initialize())
        exit(255);
    exit(main(*__p___argc(), *__p___argv(), _get_initial_narrow_environment()));
}
