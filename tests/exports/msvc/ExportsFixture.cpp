// A DLL with the bridge's exports as an MSVC-style compiler decorates them,
// for trying the exports check on that decoration where no Windows runtime
// is at hand: no C++ library, no runtime start-up, and imports from import
// libraries made of .def files. WEBADMIN_PLANT_EXPORT adds an export the
// check must refuse, WEBADMIN_PLANT_IMPORT a DLL it must refuse.
#include <stddef.h>

class __declspec(dllexport) KelShared {
public:
    KelShared();
    KelShared(const KelShared& other);
    virtual ~KelShared();
    KelShared& operator=(const KelShared& other);
    long share();
    long release();

private:
    long iShareCount;
};

KelShared::KelShared() : iShareCount(0) {}
KelShared::KelShared(const KelShared& other) : iShareCount(other.iShareCount) {}
KelShared::~KelShared() {}
KelShared& KelShared::operator=(const KelShared& other) {
    iShareCount = other.iShareCount;
    return *this;
}
long KelShared::share() {
    return ++iShareCount;
}
long KelShared::release() {
    return --iShareCount;
}

// What the virtual destructor's deleting variant calls; the runtime would give it.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}

// Imports as a /MD build makes them: the Visual C++ runtime, the universal
// CRT, the system and a platform DLL.
extern "C" __declspec(dllimport) unsigned long __stdcall GetTickCount();
extern "C" __declspec(dllimport) void* __cdecl memset(void*, int, size_t);
extern "C" __declspec(dllimport) void* __cdecl malloc(size_t);
__declspec(dllimport) int kelStringUnits();
#if defined(WEBADMIN_PLANT_IMPORT)
extern "C" __declspec(dllimport) int __cdecl _getch();
#endif

static int touchImports() {
    void* block = malloc(4);
    memset(block, 0, 4);
    int sum = static_cast<int>(GetTickCount()) + kelStringUnits();
#if defined(WEBADMIN_PLANT_IMPORT)
    sum += _getch();
#endif
    return sum;
}

extern "C" {
__declspec(
    dllexport) int Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole() {
    return touchImports();
}
__declspec(
    dllexport) int Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized() {
    return 1;
}
__declspec(
    dllexport) int Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized() {
    return 2;
}
__declspec(
    dllexport) int Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest() {
    return 3;
}
#if defined(WEBADMIN_PLANT_EXPORT)
__declspec(dllexport) int kelPlantedExport() {
    return 4;
}
#endif
}
