/* Under clang, Wine's <winnt.h> defines _InterlockedCompareExchange128, the
   compiler's builtin, as a function of its own: its definition gets another
   name here, so that the SDK's name stays the builtin. */
#pragma once
#define _InterlockedCompareExchange128 __kel_wine_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
