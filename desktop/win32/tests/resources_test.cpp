// What Windows reads from the two programs' files, read back as Windows
// reads it (under Wine): the manifests, the version resources and the icon.
//   win32_resources_test BBCOLOUR.EXE BBCOLOUR-CLI.EXE
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// WIDEN2 pastes L onto its argument; going through WIDEN lets the argument expand first, so
// WIDEN(BBCOLOUR_VERSION) becomes the wide form of the macro's value rather than of its name.
#define WIDEN2(s) L##s
#define WIDEN(s) WIDEN2(s)

namespace {

// Set by main from the command line before RUN_ALL_TESTS: index 0 is the windowed program and
// index 1 the console one, and every test reads these paths.
std::wstring program[2];  // bbcolour.exe, bbcolour-cli.exe

// A host path as Wine sees it: the root of the file system is drive Z:.
std::wstring WinePath(const char* path) {
    // Each byte is widened on its own and each slash becomes a backslash, so "/tmp/a.exe" becomes
    // "Z:\tmp\a.exe".
    std::wstring wide = L"Z:";
    for (const char* p = path; *p; ++p) wide += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return wide;
}

// Loads a program as a data file and image resource, so none of its code runs and only its
// resources are read; a failed load leaves module_ null, and Resource then finds nothing.
class Module {
public:
    explicit Module(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() {
        if (module_) FreeLibrary(module_);
    }
    // The bytes of resource `id` of `type`; empty when there is none.
    std::string Resource(LPCWSTR type, WORD id) const {
        // Each step runs only if the one before succeeded, so a missing module, resource or lock
        // all end in an empty string.
        HRSRC found = module_ ? FindResourceW(module_, MAKEINTRESOURCEW(id), type) : nullptr;
        HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
        const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        // The length comes from SizeofResource rather than a terminator, so the bytes may hold
        // NULs.
        return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
    }

private:
    HMODULE module_;
};

TEST(Manifest, WindowIsPerMonitorAwareThemedAndNotElevated) {
    const std::string manifest = Module(program[0]).Resource(RT_MANIFEST, 1);
    // Each fragment is searched for as raw text in the manifest; the streamed part names the
    // fragment that is missing.
    for (const char* part :
         {R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")", R"(publicKeyToken="6595b64144ccf1df")",
          ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
          R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)", R"(level="asInvoker")"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    EXPECT_EQ(manifest.find("longPathAware"), std::string::npos);
}

TEST(Manifest, CommandLineIsLongPathAwareAndNotElevated) {
    const std::string manifest = Module(program[1]).Resource(RT_MANIFEST, 1);
    for (const char* part : {">true</longPathAware>", R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
                             R"(level="asInvoker")"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    // "dpiAware" is also the start of "dpiAwareness", so this one check rules out both elements.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);  // no window
}

// Reads a string only from the table named 040904B0; a value that sits in another table, or is
// missing, reads as empty.
std::wstring VersionValue(const std::vector<char>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
    // The returned count includes the terminating NUL, so one less is kept; a zero count gives an
    // empty string.
    return std::wstring(value, length ? length - 1 : 0);
}

TEST(Version, BothProgramsNameTheProductItsVersionAndLicence) {
    const wchar_t* files[] = {L"bbcolour.exe", L"bbcolour-cli.exe"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        // A file with no version resource gives a size of 0, and the empty vector stops the test
        // at the assertion before GetFileVersionInfoW runs.
        std::vector<char> info(GetFileVersionInfoSizeW(program[i].c_str(), nullptr));
        ASSERT_FALSE(info.empty());
        ASSERT_TRUE(GetFileVersionInfoW(program[i].c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
        EXPECT_EQ(VersionValue(info, L"ProductName"), L"bbcolour");
        EXPECT_EQ(VersionValue(info, L"FileVersion"), WIDEN(BBCOLOUR_VERSION));
        EXPECT_EQ(VersionValue(info, L"ProductVersion"), WIDEN(BBCOLOUR_VERSION));
        EXPECT_EQ(VersionValue(info, L"OriginalFilename"), files[i]);
        EXPECT_EQ(VersionValue(info, L"LegalCopyright"), L"Copyright (c) 2026 The bbcolour developers");
        EXPECT_FALSE(VersionValue(info, L"FileDescription").empty());
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block "\\" is the VS_FIXEDFILEINFO; the ASSERT stops the test before a null
        // fixed could be read.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    }
}

TEST(Icon, WindowCarriesEverySizeWindowsAsksFor) {
    // The icon group: a 6-byte header, then 14 bytes per image (width 0 is 256).
    const std::string group = Module(program[0]).Resource(RT_GROUP_ICON, 1);
    ASSERT_GE(group.size(), 6u);
    // The image count is the little-endian word at bytes 4 and 5: bytes 08 00 give 8 images, so
    // the group must then be 6 + 14 × 8 = 118 bytes.
    const unsigned count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    ASSERT_EQ(group.size(), 6 + 14 * count);
    std::vector<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
        // In each entry, byte 0 is the width, byte 1 the height, and byte 6 the low byte of the
        // bit count.
        const int width = static_cast<unsigned char>(group[6 + 14 * i]);
        const int height = static_cast<unsigned char>(group[6 + 14 * i + 1]);
        const int bits = static_cast<unsigned char>(group[6 + 14 * i + 6]);
        EXPECT_EQ(width, height);
        EXPECT_EQ(bits, 32);
        sizes.push_back(width ? width : 256);
    }
    // Sizes are compared in the order the group stores them, so the same sizes in another order
    // also fail.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    EXPECT_TRUE(Module(program[1]).Resource(RT_GROUP_ICON, 1).empty());  // the console program has none
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so only the two program paths
    // are counted here.
    if (argc != 3) {
        fprintf(stderr, "usage: win32_resources_test BBCOLOUR.EXE BBCOLOUR-CLI.EXE\n");
        return 2;
    }
    program[0] = WinePath(argv[1]);
    program[1] = WinePath(argv[2]);
    return RUN_ALL_TESTS();
}
