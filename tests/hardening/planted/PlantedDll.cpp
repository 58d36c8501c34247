// A DLL shaped as the bridge is for the hardening check's PE reads, built in
// each of the ways the check must tell apart: a native method that keeps a
// buffer on its stack (the /GS cookie guards it) and calls through a pointer
// (Control Flow Guard checks the call). The load configuration and the
// guard's pointers come from the MSVC-ABI start-up library's guard.c; the
// cookie is defined here, where no runtime is linked.
// WEBADMIN_WRITABLE_CODE adds a section that is both writable and executable.
extern "C" {
unsigned long long __security_cookie = 0x00002B992DDFA232ull;
void __cdecl __security_check_cookie(unsigned long long) {}

__declspec(dllexport) int Java_planted_Native_first(int (*callback)(char*, int), int value) {
    char text[64];
    for (int i = 0; i < value && i < 64; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return callback(text, value);
}
}

#if defined(WEBADMIN_WRITABLE_CODE)
__asm__(
    ".section .wx,\"xw\"\n"
    "    ret\n");
#endif
