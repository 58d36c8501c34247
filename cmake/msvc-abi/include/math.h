/* Wine's <math.h>, completed as the universal CRT's is for C++: the
   long double functions (long double is double on x64), the C99 functions
   that Wine's lacks, float_t and double_t, and classification and
   comparison as overloaded functions where C has macros. */
#pragma once
#include_next <math.h>

_CRT_BEGIN_C_HEADER
typedef float float_t;
typedef double double_t;

_ACRTIMP short __cdecl _dtest(double*);
_ACRTIMP short __cdecl _fdtest(float*);
_ACRTIMP short __cdecl _ldtest(long double*);
_ACRTIMP short __cdecl _ldclass(long double);
_ACRTIMP int __cdecl _ldsign(long double);
_ACRTIMP int __cdecl _dpcomp(double, double);
_ACRTIMP int __cdecl _fdpcomp(float, float);
_ACRTIMP int __cdecl _ldpcomp(long double, long double);

_ACRTIMP double __cdecl erfc(double);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP double __cdecl nan(char const*);
_ACRTIMP float __cdecl nanf(char const*);
_ACRTIMP double __cdecl nexttoward(double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);

/* The long double functions that the universal CRT exports. */
_ACRTIMP long double __cdecl acoshl(long double);
_ACRTIMP long double __cdecl asinhl(long double);
_ACRTIMP long double __cdecl atanhl(long double);
_ACRTIMP long double __cdecl cbrtl(long double);
_ACRTIMP long double __cdecl copysignl(long double, long double);
_ACRTIMP long double __cdecl erfl(long double);
_ACRTIMP long double __cdecl erfcl(long double);
_ACRTIMP long double __cdecl exp2l(long double);
_ACRTIMP long double __cdecl expm1l(long double);
_ACRTIMP long double __cdecl fdiml(long double, long double);
_ACRTIMP long double __cdecl fmal(long double, long double, long double);
_ACRTIMP long double __cdecl fmaxl(long double, long double);
_ACRTIMP long double __cdecl fminl(long double, long double);
_ACRTIMP int __cdecl ilogbl(long double);
_ACRTIMP long double __cdecl lgammal(long double);
_ACRTIMP long long __cdecl llrintl(long double);
_ACRTIMP long long __cdecl llroundl(long double);
_ACRTIMP long double __cdecl log1pl(long double);
_ACRTIMP long double __cdecl log2l(long double);
_ACRTIMP long double __cdecl logbl(long double);
_ACRTIMP long __cdecl lrintl(long double);
_ACRTIMP long __cdecl lroundl(long double);
_ACRTIMP long double __cdecl nanl(char const*);
_ACRTIMP long double __cdecl nearbyintl(long double);
_ACRTIMP long double __cdecl nextafterl(long double, long double);
_ACRTIMP long double __cdecl nexttowardl(long double, long double);
_ACRTIMP long double __cdecl remainderl(long double, long double);
_ACRTIMP long double __cdecl remquol(long double, long double, int*);
_ACRTIMP long double __cdecl rintl(long double);
_ACRTIMP long double __cdecl roundl(long double);
_ACRTIMP long double __cdecl scalblnl(long double, long);
_ACRTIMP long double __cdecl scalbnl(long double, int);
_ACRTIMP long double __cdecl tgammal(long double);
_ACRTIMP long double __cdecl truncl(long double);

/* The ones that the universal CRT defines inline over the double functions. */
#define KEL_LONG_DOUBLE_OF(name, double_name)          \
    __inline long double __cdecl name(long double x) { \
        return double_name((double)x);                 \
    }
#define KEL_LONG_DOUBLE_OF2(name, double_name)                        \
    __inline long double __cdecl name(long double x, long double y) { \
        return double_name((double)x, (double)y);                     \
    }
KEL_LONG_DOUBLE_OF(acosl, acos)
KEL_LONG_DOUBLE_OF(asinl, asin)
KEL_LONG_DOUBLE_OF(atanl, atan)
KEL_LONG_DOUBLE_OF(ceill, ceil)
KEL_LONG_DOUBLE_OF(cosl, cos)
KEL_LONG_DOUBLE_OF(coshl, cosh)
KEL_LONG_DOUBLE_OF(expl, exp)
KEL_LONG_DOUBLE_OF(fabsl, fabs)
KEL_LONG_DOUBLE_OF(floorl, floor)
KEL_LONG_DOUBLE_OF(logl, log)
KEL_LONG_DOUBLE_OF(log10l, log10)
KEL_LONG_DOUBLE_OF(sinl, sin)
KEL_LONG_DOUBLE_OF(sinhl, sinh)
KEL_LONG_DOUBLE_OF(sqrtl, sqrt)
KEL_LONG_DOUBLE_OF(tanl, tan)
KEL_LONG_DOUBLE_OF(tanhl, tanh)
KEL_LONG_DOUBLE_OF2(atan2l, atan2)
KEL_LONG_DOUBLE_OF2(fmodl, fmod)
KEL_LONG_DOUBLE_OF2(hypotl, _hypot)
KEL_LONG_DOUBLE_OF2(powl, pow)
#undef KEL_LONG_DOUBLE_OF
#undef KEL_LONG_DOUBLE_OF2
__inline long double __cdecl frexpl(long double x, int* exponent) {
    return frexp((double)x, exponent);
}
__inline long double __cdecl ldexpl(long double x, int exponent) {
    return ldexp((double)x, exponent);
}
__inline long double __cdecl modfl(long double x, long double* whole) {
    double part;
    long double const fraction = modf((double)x, &part);
    *whole = part;
    return fraction;
}
_CRT_END_C_HEADER

#ifdef __cplusplus
#undef fpclassify
#undef signbit
#undef isfinite
#undef isinf
#undef isnan
#undef isnormal
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered
#define _FP_LT 1
#define _FP_EQ 2
#define _FP_GT 4
extern "C++" {
inline int fpclassify(float x) noexcept {
    return _fdtest(&x);
}
inline int fpclassify(double x) noexcept {
    return _dtest(&x);
}
inline int fpclassify(long double x) noexcept {
    return _ldtest(&x);
}
inline bool signbit(float x) noexcept {
    return _fdsign(x) != 0;
}
inline bool signbit(double x) noexcept {
    return _dsign(x) != 0;
}
inline bool signbit(long double x) noexcept {
    return _ldsign(x) != 0;
}
inline int _fpcomp(float x, float y) noexcept {
    return _fdpcomp(x, y);
}
inline int _fpcomp(double x, double y) noexcept {
    return _dpcomp(x, y);
}
inline int _fpcomp(long double x, long double y) noexcept {
    return _ldpcomp(x, y);
}

/* Mixed arguments compare in the wider type, integers as double. */
template <class _Ty>
struct _Kel_fp_rank {
    static constexpr int value = 1;
    typedef double type;
};
template <>
struct _Kel_fp_rank<float> {
    static constexpr int value = 0;
    typedef float type;
};
template <>
struct _Kel_fp_rank<long double> {
    static constexpr int value = 2;
    typedef long double type;
};
template <class _T1, class _T2>
struct _Kel_fp_common {
    typedef typename _Kel_fp_rank<_T1>::type _R1;
    typedef typename _Kel_fp_rank<_T2>::type _R2;
    typedef decltype(true ? _R1() : _R2()) type;
};
template <class _T1, class _T2>
inline int _fpcomp(_T1 x, _T2 y) noexcept {
    typedef typename _Kel_fp_common<_T1, _T2>::type _Tw;
    return _fpcomp(static_cast<_Tw>(x), static_cast<_Tw>(y));
}
template <class _Ty>
inline bool isfinite(_Ty x) noexcept {
    return fpclassify(x) <= 0;
}
template <class _Ty>
inline bool isinf(_Ty x) noexcept {
    return fpclassify(x) == FP_INFINITE;
}
template <class _Ty>
inline bool isnan(_Ty x) noexcept {
    return fpclassify(x) == FP_NAN;
}
template <class _Ty>
inline bool isnormal(_Ty x) noexcept {
    return fpclassify(x) == FP_NORMAL;
}
template <class _T1, class _T2>
inline bool isgreater(_T1 x, _T2 y) noexcept {
    return (_fpcomp(x, y) & _FP_GT) != 0;
}
template <class _T1, class _T2>
inline bool isgreaterequal(_T1 x, _T2 y) noexcept {
    return (_fpcomp(x, y) & (_FP_EQ | _FP_GT)) != 0;
}
template <class _T1, class _T2>
inline bool isless(_T1 x, _T2 y) noexcept {
    return (_fpcomp(x, y) & _FP_LT) != 0;
}
template <class _T1, class _T2>
inline bool islessequal(_T1 x, _T2 y) noexcept {
    return (_fpcomp(x, y) & (_FP_LT | _FP_EQ)) != 0;
}
template <class _T1, class _T2>
inline bool islessgreater(_T1 x, _T2 y) noexcept {
    return (_fpcomp(x, y) & (_FP_LT | _FP_GT)) != 0;
}
template <class _T1, class _T2>
inline bool isunordered(_T1 x, _T2 y) noexcept {
    return _fpcomp(x, y) == 0;
}
}
#endif
