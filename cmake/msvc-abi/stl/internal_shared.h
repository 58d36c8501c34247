/* The CRT's internal header that some of Microsoft's STL sources include.
   The pieces of msvcprt.lib's static part built here need only know that no
   global is kept per application domain. */
#pragma once
#ifndef __PURE_APPDOMAIN_GLOBAL
#define __PURE_APPDOMAIN_GLOBAL
#endif
