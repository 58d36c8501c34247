// A DLL shaped as the bridge is for the hardening check's PE reads, built in
// each of the ways the check must tell apart: a native method that keeps a
// buffer on its stack (the /GS cookie guards it), calls through a pointer
// (Control Flow Guard checks the call) and catches what that call throws
// (the catch's continuation is what the EH continuation guard lists). The
// load configuration and the guard's pointers come from the MSVC-ABI
// start-up library's guard.c; the cookie and the frame handler are defined
// here, where no runtime is linked: the DLL is read, never run.
// WEBADMIN_WRITABLE_CODE adds a section that is both writable and executable.
extern "C" {
unsigned long long __security_cookie = 0x00002B992DDFA232ull;
void __cdecl __security_check_cookie(unsigned long long) {}
int __CxxFrameHandler3() {
    return 0;
}

__declspec(dllexport) int Java_planted_Native_first(int (*callback)(char*, int), int value) {
    char text[64];
    for (int i = 0; i < value && i < 64; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    try {
        return callback(text, value);
    } catch (...) {
        return -1;
    }
}
}

#if defined(WEBADMIN_WRITABLE_CODE)
__asm__(
    ".section .wx,\"xw\"\n"
    "    ret\n");
#endif
