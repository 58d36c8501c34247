// The JVM loads the library with LoadLibrary and finds each native method with
// GetProcAddress under its JNI name, undecorated: x64 has one calling
// convention and decorates no name.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const wchar_t* name)
        : iModule(LoadLibraryW(name)), iError(GetLastError()) {}
    ~LoadedLibrary() {
        if (iModule != nullptr)
            FreeLibrary(iModule);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE module() const { return iModule; }
    DWORD error() const { return iError; }

private:
    HMODULE iModule;
    DWORD iError;
};

const char* const kNativeMethods[] = {
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized",
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest",
};

// The library by the name beside the test, or, as a JVM names it, by the full
// path in WEBADMIN_LOADER_DLL: Windows then looks for the library's own
// imports by the program's search order, not in the library's directory.
std::wstring libraryToLoad() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"WEBADMIN_LOADER_DLL", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : L"WebAdminAccess.dll";
}

class NativeMethodLookup : public testing::TestWithParam<const char*> {};

TEST_P(NativeMethodLookup, FindsTheMethodByItsJniName) {
    const LoadedLibrary library(libraryToLoad().c_str());
    ASSERT_NE(library.module(), nullptr) << "LoadLibraryW failed with error " << library.error();
    EXPECT_NE(GetProcAddress(library.module(), GetParam()), nullptr);
}

// Each case is named by the method's own part of its JNI name.
std::string methodPart(const testing::TestParamInfo<const char*>& info) {
    const std::string name = info.param;
    return name.substr(name.rfind("WebAdminBrokerProxy_") + sizeof "WebAdminBrokerProxy_" - 1);
}

INSTANTIATE_TEST_SUITE_P(WindowsLoader, NativeMethodLookup, testing::ValuesIn(kNativeMethods),
                         methodPart);

}  // namespace
