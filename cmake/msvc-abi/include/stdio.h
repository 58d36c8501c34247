/* Wine's <stdio.h>, with the scanf forms that the universal CRT defines
   inline and the stream-buffer access that the STL's file buffers use. */
#pragma once
#include_next <stdio.h>

_CRT_BEGIN_C_HEADER
_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE*, char***, char***, int**);
#ifndef _NO_CRT_STDIO_INLINE
__inline int __cdecl vfscanf(FILE* stream, char const* format, va_list arguments) {
    return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stream, format, NULL,
                                  arguments);
}
__inline int __cdecl vscanf(char const* format, va_list arguments) {
    return vfscanf(stdin, format, arguments);
}
__inline int __cdecl vsscanf(char const* text, char const* format, va_list arguments) {
    return __stdio_common_vsscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, text, (size_t)-1, format, NULL,
                                  arguments);
}
#endif
_CRT_END_C_HEADER
