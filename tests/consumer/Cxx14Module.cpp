// A module whose own build asks for C++14: the package's stated requirement
// builds it as C++17, which KelShared.h needs, instead of leaving it to fail
// inside the header.
#include <KelShared.h>

#if defined(_MSVC_LANG)
static_assert(_MSVC_LANG >= 201703L, "the package raises the module's standard to C++17");
#else
static_assert(__cplusplus >= 201703L, "the package raises the module's standard to C++17");
#endif

namespace {

class Cache : public KelShared {};

}  // namespace

void shareOneCache() {
    Cache* const cache = new Cache();
    cache->share();
    if (cache->release() == 0)
        delete cache;
}
