/* Wine's <time.h>, with C11's timespec and the thread-safe conversions,
   as the universal CRT has them (the STL's clocks and conditions use them). */
#pragma once
#include_next <time.h>

#ifndef _CRT_TIMESPEC_DEFINED
#define _CRT_TIMESPEC_DEFINED
_CRT_BEGIN_C_HEADER
struct timespec {
    time_t tv_sec;
    long tv_nsec;
};
struct _timespec64 {
    __time64_t tv_sec;
    long tv_nsec;
};
#ifndef TIME_UTC
#define TIME_UTC 1
#endif
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64*, int);
_ACRTIMP errno_t __cdecl _localtime64_s(struct tm*, __time64_t const*);
_ACRTIMP errno_t __cdecl _gmtime64_s(struct tm*, __time64_t const*);
/* time_t is 64 bits here, so each is the 64-bit function. */
__inline int __cdecl timespec_get(struct timespec* now, int base) {
    return _timespec64_get((struct _timespec64*)now, base);
}
__inline errno_t __cdecl localtime_s(struct tm* into, time_t const* when) {
    return _localtime64_s(into, when);
}
__inline errno_t __cdecl gmtime_s(struct tm* into, time_t const* when) {
    return _gmtime64_s(into, when);
}
_CRT_END_C_HEADER
#endif
