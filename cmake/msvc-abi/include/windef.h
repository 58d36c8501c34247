/* Wine's <windef.h> defines "inline" as a macro for MSVC-style compilers;
   the Windows SDK's does not, and Microsoft's STL refuses such a macro. */
#pragma once
#include_next <windef.h>
#ifdef __cplusplus
#undef inline
#endif
