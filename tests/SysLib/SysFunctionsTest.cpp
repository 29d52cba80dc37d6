// Tests of the system functions.
#include "SysLib/SysFunctions.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>
#include <vector>

using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

TEST(SysFunctions, Versions)
{
    // The major version is in the high 16 bits, so the shift leaves a plain number: 0x000A0000
    // gives 10.
    DWORD kernel = Sys_GetKernelVersion();
    EXPECT_GE(kernel >> 16, 5u);
    // A second call must report the same value as the first.
    EXPECT_EQ(kernel, Sys_GetKernelVersion());
    EXPECT_GE(Sys_GetOsVersion() >> 16, 5u);
    int wow64 = Sys_IsWow64();
    EXPECT_TRUE(wow64 == 0 || wow64 == 1);
}

// Redirection entry points that record what they are asked.
std::vector<std::string> g_calls;
// A marker that is only compared, never dereferenced. Disable hands it out and Revert checks that
// the same value comes back.
PVOID const kSaved = reinterpret_cast<PVOID>(0x1234);
BOOL WINAPI Disable(PVOID *old)
{
    g_calls.push_back("disable");
    *old = kSaved;
    return TRUE;
}
// The argument becomes part of the recorded text, so a call with 0 would fail the comparisons
// below.
BOOLEAN WINAPI Enable(BOOLEAN on)
{
    g_calls.push_back(on ? "enable" : "enable(0)");
    return TRUE;
}
BOOL WINAPI Revert(PVOID old)
{
    g_calls.push_back(old == kSaved ? "revert saved" : "revert other");
    return TRUE;
}

TEST(SysFunctions, SystemLibrariesComeFromTheSystemFolderOnly)
{
    char system[MAX_PATH] = "";
    ASSERT_NE(0u, GetSystemDirectoryA(system, MAX_PATH));
    HMODULE library = Sys_LoadSystemLibrary("uxtheme.dll");
    ASSERT_NE(nullptr, library);
    char loaded[MAX_PATH] = "";
    ASSERT_NE(0u, GetModuleFileNameA(library, loaded, MAX_PATH));
    // Only the leading part, as long as the system folder's path, is compared, and case is ignored
    // because Windows paths may differ in it.
    EXPECT_EQ(0, _strnicmp(system, loaded, strlen(system))) << loaded;
    FreeLibrary(library);

    // A library that only the current folder holds is not found.
    TempDir dir;
    char exe[MAX_PATH] = "";
    ASSERT_NE(0u, GetModuleFileNameA(nullptr, exe, MAX_PATH));
    // A copy of the running test program is a valid image, so a null result below comes from the
    // search and not from bad contents.
    ASSERT_TRUE(CopyFileA(exe, dir.File("notsystem.dll").c_str(), FALSE));
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    EXPECT_EQ(nullptr, Sys_LoadSystemLibrary("notsystem.dll"));
    // The current folder belongs to the whole process, and Windows does not delete a folder while
    // it is current, so this comes before dir goes out of scope.
    SetCurrentDirectoryA(previous);
}

TEST(SysFunctions, RedirectionNests)
{
    Sys_SetWow64RedirectionEntries(Disable, Enable, Revert);
    g_calls.clear();
    Sys_Wow64Redirection(0);  // nothing entered: nothing happens
    Sys_Wow64Redirection(1);
    Sys_Wow64Redirection(1);
    Sys_Wow64Redirection(-1);
    Sys_Wow64Redirection(0);
    Sys_Wow64Redirection(0);
    // Three levels were entered and two left. Only the outermost entry made a call; the inner
    // ones, even the -1, made none.
    EXPECT_EQ((std::vector<std::string>{"disable"}), g_calls);
    // This leaves the outermost level, which reverts with the value that Disable stored.
    Sys_Wow64Redirection(0);
    EXPECT_EQ((std::vector<std::string>{"disable", "revert saved"}), g_calls);
    // One leave too many is ignored, so the count stays at 2.
    Sys_Wow64Redirection(0);
    EXPECT_EQ(2u, g_calls.size());

    // A level entered to turn redirection on gives nothing saved back.
    Sys_Wow64Redirection(-1);
    Sys_Wow64Redirection(0);
    EXPECT_EQ((std::vector<std::string>{"disable", "revert saved", "enable"}), g_calls);
    Sys_SetWow64RedirectionEntries(nullptr, nullptr, nullptr);
    Sys_Wow64Redirection(1);
    Sys_Wow64Redirection(0);
}

TEST(SysFunctions, SecurityObjectNames)
{
    // Each expected text is the tail of its name, in the case it was given. HKEY_LOCAL_MACHINE
    // loses 11 characters and HKEY_USERS loses 5, while names without such a prefix stay whole.
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE", "MACHINE\\SOFTWARE"},
        {"hkey_current_user", "current_user"},
        {"HKEY_CLASSES_ROOT", "CLASSES_ROOT"},
        {"HKEY_USERS\\x", "USERS\\x"},
        {"HKEY_CURRENT_CONFIG", "CONFIG"},
        {"MACHINE\\x", "MACHINE\\x"},
        {"foo", "foo"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected, Sys_SecurityObjectNameA(c.name)) << c.name;
        // Widening character by character is enough because the names are plain ASCII.
        std::wstring wide(c.name, c.name + strlen(c.name));
        std::wstring expected(c.expected, c.expected + strlen(c.expected));
        EXPECT_EQ(expected, Sys_SecurityObjectNameW(wide.c_str())) << c.name;
    }
    EXPECT_EQ(nullptr, Sys_SecurityObjectNameA(nullptr));
}

TEST(SysFunctions, ProcessImageName)
{
    char name[MAX_PATH + 2];
    // The fill shows that the zero at the start and the flag behind the terminator are written by
    // the calls.
    memset(name, 'x', sizeof name);
    SetLastError(0);
    // A size of 2 is refused with an error code, yet the buffer still ends up as an empty string.
    EXPECT_EQ(0, Sys_GetProcessImageNameA(GetCurrentProcessId(), name, 2));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(0, name[0]);

    int length = Sys_GetProcessImageNameA(GetCurrentProcessId(), name, sizeof name);
    ASSERT_GT(length, 0);
    EXPECT_EQ(static_cast<size_t>(length), strlen(name));
    std::string path(name);
    EXPECT_NE(std::string::npos, path.find("SysLibTests.exe"));
    // The character after the terminator holds the WOW64 flag: with a length of 20, name[20] is 0
    // and name[21] is the flag.
    EXPECT_EQ(Sys_IsWow64(), name[length + 1]);

    wchar_t wide[MAX_PATH + 2];
    int wideLength = Sys_GetProcessImageNameW(GetCurrentProcessId(), wide, MAX_PATH + 2);
    EXPECT_EQ(length, wideLength);
    EXPECT_EQ(static_cast<wchar_t>(Sys_IsWow64()), wide[wideLength + 1]);

    EXPECT_EQ(0, Sys_GetProcessImageNameA(0xFFFFFFF0, name, sizeof name));
}

TEST(SysFunctions, ComputerNames)
{
    char expected[MAX_COMPUTERNAME_LENGTH + 1];
    // On input this is the buffer size; on success it becomes the length without the terminator.
    DWORD size = sizeof expected;
    ASSERT_TRUE(GetComputerNameA(expected, &size));
    char name[64];
    int length = Sys_GetComputerNameA(name, sizeof name, ComputerNameNetBIOS);
    EXPECT_EQ(static_cast<int>(size), length);
    EXPECT_STREQ(expected, name);
    wchar_t wide[64];
    // The wide variant takes its size in characters, not bytes.
    EXPECT_EQ(length, Sys_GetComputerNameW(wide, 64, ComputerNameNetBIOS));
    EXPECT_EQ(std::wstring(expected, expected + length), wide);
    SetLastError(0);
    EXPECT_EQ(0, Sys_GetComputerNameA(name, 0, ComputerNameNetBIOS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // Too small: empty and 0.
    EXPECT_EQ(0, Sys_GetComputerNameA(name, 1, ComputerNameNetBIOS));
    EXPECT_STREQ("", name);
}

TEST(SysFunctions, AdministratorChecksAgree)
{
    // The answers depend on the account running the tests, so only the range 0 to 1 is checked.
    int token = Sys_TokenIsAdmin(nullptr);
    EXPECT_TRUE(token == 0 || token == 1);
    int member = Sys_IsAdmin();
    EXPECT_TRUE(member == 0 || member == 1);
    EXPECT_EQ(0, Sys_EnablePrivilege(nullptr, "SeNoSuchPrivilege", TRUE));
}

TEST(SysFunctions, FileOwner)
{
    TempDir dir;
    std::string path = dir.File("owned.txt");
    ASSERT_TRUE(WriteFileBytes(path, "x"));
    char name[256];
    char domain[256];
    int result = Sys_GetObjectOwnerA(path.c_str(), SE_FILE_OBJECT, name, sizeof name, domain, sizeof domain);
    // Without a readable owner there is nothing to compare, so the test is skipped rather than
    // failed.
    if (result == -1)
        GTEST_SKIP() << "file owners cannot be read here";
    ASSERT_EQ(0, result);
    ASSERT_GT(strlen(name), 0u);
    // A buffer exactly as long as the name has no room for its terminator.
    char small[256];
    // For a 5-character name, size 5 gives -3 and size 6 gives 0. A null domain buffer with size 0
    // is accepted when only the name is wanted.
    EXPECT_EQ(-3, Sys_GetObjectOwnerA(path.c_str(), SE_FILE_OBJECT, small, static_cast<int>(strlen(name)), nullptr,
                                      0));
    EXPECT_EQ(0, Sys_GetObjectOwnerA(path.c_str(), SE_FILE_OBJECT, small, static_cast<int>(strlen(name)) + 1,
                                     nullptr, 0));
    EXPECT_STREQ(name, small);
    EXPECT_EQ(-1, Sys_GetObjectOwnerA(dir.File("missing").c_str(), SE_FILE_OBJECT, name, sizeof name, nullptr, 0));
}

} // namespace
