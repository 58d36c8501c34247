// A function on a path that a call takes only when something is wrong or
// traced (a failure raised, a record written behind the open trace gate): out
// of line and, where the compiler can, laid apart from the code that skips it,
// so that the path that does not take it pays for its test alone, with no
// frame, no stack canary and no spilled registers of its own.
//
//   [[noreturn]] KEL_COLD_PATH void raiseNewStringFailed(const char* file, int line, int token);
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define KEL_COLD_PATH __declspec(noinline)
#else
#define KEL_COLD_PATH __attribute__((cold, noinline))
#endif
