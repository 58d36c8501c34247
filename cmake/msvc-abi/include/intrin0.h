/* The runtime's reduced intrinsics header: here, the compiler's full one. */
#pragma once
#include <intrin.h>
