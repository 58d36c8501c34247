// A library with the bridge's exports, for trying the exports check on each
// form it reads where no Windows runtime is at hand: an ELF library, and DLLs
// as a MinGW-style and an MSVC-style compiler decorate the names. No C++
// library, no runtime start-up, and on Windows imports from import libraries
// made of .def files. WEBADMIN_PLANT_EXPORT adds an export the check must
// refuse, WEBADMIN_PLANT_MISSING leaves out a native method it must miss,
// WEBADMIN_PLANT_IMPORT imports a DLL it must refuse.
#include <stddef.h>

#if defined(_WIN32)
#define WEBADMIN_FIXTURE_EXPORT __declspec(dllexport)
#define WEBADMIN_FIXTURE_IMPORT __declspec(dllimport)
#else
#define WEBADMIN_FIXTURE_EXPORT __attribute__((visibility("default")))
#define WEBADMIN_FIXTURE_IMPORT
#endif

class WEBADMIN_FIXTURE_EXPORT KelShared {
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

#if defined(_WIN32)
// What the virtual destructor's deleting variant calls, and what the type
// information of a MinGW build points to: the runtime would give them (an
// ELF library leaves them to the C++ library it needs).
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
#if defined(__MINGW32__)
__asm__(
    ".data\n"
    ".globl _ZTVN10__cxxabiv117__class_type_infoE\n"
    "_ZTVN10__cxxabiv117__class_type_infoE:\n"
    "    .quad 0, 0, 0\n");
#endif
#endif

// Imports as the build makes them: a runtime, the system and a platform DLL
// (which DLL gives each name is the import libraries' choice).
extern "C" WEBADMIN_FIXTURE_IMPORT unsigned long GetTickCount();
extern "C" WEBADMIN_FIXTURE_IMPORT void* memset(void*, int, size_t);
extern "C" WEBADMIN_FIXTURE_IMPORT void* malloc(size_t);
WEBADMIN_FIXTURE_IMPORT int kelStringUnits();
#if defined(WEBADMIN_PLANT_IMPORT)
extern "C" WEBADMIN_FIXTURE_IMPORT int plantedImport();
#endif

static int touchImports() {
    void* block = malloc(4);
    memset(block, 0, 4);
    int sum = static_cast<int>(GetTickCount()) + kelStringUnits();
#if defined(WEBADMIN_PLANT_IMPORT)
    sum += plantedImport();
#endif
    return sum;
}

extern "C" {
WEBADMIN_FIXTURE_EXPORT int
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole() {
    return touchImports();
}
WEBADMIN_FIXTURE_EXPORT int
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized() {
    return 1;
}
WEBADMIN_FIXTURE_EXPORT int
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized() {
    return 2;
}
#if !defined(WEBADMIN_PLANT_MISSING)
WEBADMIN_FIXTURE_EXPORT int
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest() {
    return 3;
}
#endif
#if defined(WEBADMIN_PLANT_EXPORT)
WEBADMIN_FIXTURE_EXPORT int kelPlantedExport() {
    return 4;
}
#endif
}
