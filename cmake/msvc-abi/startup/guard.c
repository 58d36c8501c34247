/* The load configuration and Control Flow Guard's pointers, which the
   runtime's start-up library gives a module. With /guard:cf the compiler
   calls through __guard_dispatch_icall_fptr (x64) and the linker fills in
   the __guard_* symbols: the table of valid call targets, its count and the
   guard flags. Until a loader that enforces CFG replaces them, the pointers
   lead to checks that let every call through. The load configuration also
   names the /GS cookie, for the loader to make it random. */
void __cdecl kel_guard_check_nothing(void) {}
__asm__(
    ".text\n"
    ".globl kel_guard_dispatch_directly\n"
    "kel_guard_dispatch_directly:\n"
    "    jmp *%rax\n");

/* Read-only, as the runtime's; a loader that enforces CFG makes the
   section writable while it replaces them. */
__asm__(
    ".section .00cfg,\"dr\"\n"
    ".p2align 3\n"
    ".globl __guard_check_icall_fptr\n"
    "__guard_check_icall_fptr:\n"
    "    .quad kel_guard_check_nothing\n"
    ".globl __guard_dispatch_icall_fptr\n"
    "__guard_dispatch_icall_fptr:\n"
    "    .quad kel_guard_dispatch_directly\n");

/* IMAGE_LOAD_CONFIG_DIRECTORY64 up to the EH continuation table (280 bytes),
   field by field with its offset. Written here in assembly: the guard flags
   are a 32-bit field that holds the value of a linker symbol. */
__asm__(
    ".section .rdata,\"dr\"\n"
    ".p2align 3\n"
    ".globl _load_config_used\n"
    "_load_config_used:\n"
    "    .long 280\n"                         /*   0 Size */
    "    .fill 84, 1, 0\n"                    /*   4 TimeDateStamp .. EditList */
    "    .quad __security_cookie\n"           /*  88 SecurityCookie */
    "    .quad 0, 0\n"                        /*  96 SEHandlerTable, SEHandlerCount (x86 only) */
    "    .quad __guard_check_icall_fptr\n"    /* 112 GuardCFCheckFunctionPointer */
    "    .quad __guard_dispatch_icall_fptr\n" /* 120 GuardCFDispatchFunctionPointer */
    "    .quad __guard_fids_table\n"          /* 128 GuardCFFunctionTable */
    "    .quad __guard_fids_count\n"          /* 136 GuardCFFunctionCount */
    "    .long __guard_flags\n"               /* 144 GuardFlags */
    "    .fill 12, 1, 0\n"                    /* 148 CodeIntegrity */
    "    .quad __guard_iat_table\n"           /* 160 GuardAddressTakenIatEntryTable */
    "    .quad __guard_iat_count\n"           /* 168 GuardAddressTakenIatEntryCount */
    "    .quad __guard_longjmp_table\n"       /* 176 GuardLongJumpTargetTable */
    "    .quad __guard_longjmp_count\n"       /* 184 GuardLongJumpTargetCount */
    "    .fill 72, 1, 0\n"              /* 192 DynamicValueRelocTable .. VolatileMetadataPointer */
    "    .quad __guard_eh_cont_table\n" /* 264 GuardEHContinuationTable */
    "    .quad __guard_eh_cont_count\n"); /* 272 GuardEHContinuationCount */
