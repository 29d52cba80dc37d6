#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An application object with its own registry key, removed afterwards.
class WinAppTest : public ::testing::Test {
protected:
    WinAppTest() : app("FwTestApp")
    {
        app.SetRegistryKey("QW_FrameworkTests");
    }
    ~WinAppTest() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW_FrameworkTests");
    }
    CWinApp app;
};

TEST_F(WinAppTest, NamesAndGlobals)
{
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_STREQ("FwTestApp", app.m_pszAppName);
    EXPECT_STREQ("QW_FrameworkTests", app.m_pszRegistryKey);
    EXPECT_STREQ("FwTestApp", app.m_pszProfileName);
    EXPECT_STREQ("FrameworkTests", app.m_pszExeName);
    EXPECT_EQ(GetModuleHandleA(nullptr), AfxGetInstanceHandle());
    EXPECT_EQ(GetModuleHandleA(nullptr), AfxGetResourceHandle());
    EXPECT_EQ(nullptr, AfxGetMainWnd());
}

TEST_F(WinAppTest, ProfileValuesRoundTripThroughTheRegistry)
{
    EXPECT_EQ(7u, app.GetProfileInt("Sec", "Num", 7));
    EXPECT_EQ("dflt", app.GetProfileString("Sec", "Str", "dflt"));

    ASSERT_TRUE(app.WriteProfileInt("Sec", "Num", -5));
    ASSERT_TRUE(app.WriteProfileString("Sec", "Str", "Grüße"));
    const BYTE blob[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(app.WriteProfileBinary("Sec", "Bin", blob, sizeof(blob)));

    EXPECT_EQ((UINT)-5, app.GetProfileInt("Sec", "Num", 0));
    EXPECT_EQ("Grüße", app.GetProfileString("Sec", "Str"));
    BYTE *data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app.GetProfileBinary("Sec", "Bin", &data, &size));
    ASSERT_EQ(sizeof(blob), size);
    EXPECT_EQ(0, memcmp(blob, data, size));
    delete[] data;

    // The values really are below Software\<key>\<profile>\<section>.
    char text[32];
    DWORD cb = sizeof(text);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, "Software\\QW_FrameworkTests\\FwTestApp\\Sec",
                                          "Str", RRF_RT_REG_SZ, nullptr, text, &cb));
    EXPECT_STREQ("Grüße", text);

    // A value of another type counts as missing.
    EXPECT_EQ(9u, app.GetProfileInt("Sec", "Str", 9));
    EXPECT_FALSE(app.GetProfileBinary("Sec", "Num", &data, &size));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, size);

    // A null value deletes the entry, a null entry the section.
    ASSERT_TRUE(app.WriteProfileString("Sec", "Str", nullptr));
    EXPECT_EQ("gone", app.GetProfileString("Sec", "Str", "gone"));
    ASSERT_TRUE(app.WriteProfileString("Sec", nullptr, nullptr));
    HKEY hKey;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QW_FrameworkTests\\FwTestApp\\Sec", 0,
                                           KEY_READ, &hKey));
}

TEST_F(WinAppTest, UnterminatedRegistryStringIsReadSafely)
{
    HKEY hKey = app.GetSectionKey("Raw");
    ASSERT_NE(nullptr, hKey);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(hKey, "S", 0, REG_SZ, (const BYTE *)"abc", 3));
    RegCloseKey(hKey);
    EXPECT_EQ("abc", app.GetProfileString("Raw", "S"));
}

TEST(WinAppNoKeyTest, ProfileWithoutRegistryKeyFails)
{
    CWinApp app("NoKey");
    EXPECT_EQ(3u, app.GetProfileInt("S", "E", 3));
    EXPECT_FALSE(app.WriteProfileInt("S", "E", 1));
    EXPECT_EQ(nullptr, app.GetAppRegistryKey());
}

} // namespace

namespace {

TEST(WaitCursorTest, NestedWaitCursorsRestoreTheCursorAtTheEnd)
{
    HCURSOR arrow = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    SetCursor(arrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(wait, GetCursor());
        {
            CWaitCursor inner;
            SetCursor(arrow); // as a dialog might do
            inner.Restore();
            EXPECT_EQ(wait, GetCursor());
        }
        EXPECT_EQ(wait, GetCursor()); // the outer one still wants it
    }
    EXPECT_EQ(arrow, GetCursor());
}

} // namespace
