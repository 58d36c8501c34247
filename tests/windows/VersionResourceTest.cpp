// Windows shows a DLL's version from its version resource: the fixed file and
// product versions, and the strings of its U.S. English, Unicode block.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kLibrary[] = L"WebAdminAccess.dll";

class VersionResource : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(kLibrary, &ignored);
        ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
        iInfo.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(kLibrary, 0, size, iInfo.data()));
    }

    const VS_FIXEDFILEINFO* fixedInfo() {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(iInfo.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    std::wstring text(const wchar_t* name) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(iInfo.data(), path.c_str(), &value, &length))
            return L"(missing)";
        const wchar_t* characters = static_cast<const wchar_t*>(value);
        return std::wstring(characters, wcsnlen(characters, length));
    }

private:
    std::vector<unsigned char> iInfo;
};

TEST_F(VersionResource, CarriesTheProjectVersion) {
    const VS_FIXEDFILEINFO* fixed = fixedInfo();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(WEBADMIN_VERSION_MINOR, WEBADMIN_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, WEBADMIN_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(text(L"FileVersion"), WEBADMIN_VERSION);
    EXPECT_EQ(text(L"ProductVersion"), WEBADMIN_VERSION);
}

// Built against our declarations: Windows shows the file as a special build,
// and says which compiler built it against what.
TEST_F(VersionResource, MarksATestBuild) {
    const VS_FIXEDFILEINFO* fixed = fixedInfo();
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(fixed->dwFileFlags & VS_FF_SPECIALBUILD, 0u);
    EXPECT_NE(fixed->dwFileFlagsMask & VS_FF_SPECIALBUILD, 0u);
    const std::wstring mark = text(L"SpecialBuild");
    EXPECT_EQ(mark.rfind(L"Test build, not for deployment: built by ", 0), 0u) << mark.c_str();
    EXPECT_NE(mark.find(WEBADMIN_COMPILER), std::wstring::npos) << mark.c_str();
    EXPECT_NE(mark.find(L"against the stand-in declarations"), std::wstring::npos) << mark.c_str();
}

TEST_F(VersionResource, NamesTheProductAndTheFile) {
    EXPECT_EQ(text(L"ProductName"), L"WebAdminAccess");
    EXPECT_EQ(text(L"OriginalFilename"), L"WebAdminAccess.dll");
    EXPECT_EQ(text(L"FileDescription"), WEBADMIN_DESCRIPTION);
}

}  // namespace
