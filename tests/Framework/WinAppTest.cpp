#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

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

namespace {

// A main window whose timer is always due again when its handler returns,
// as work done in slices is: the queue never empties.
class CBusyTimerWnd : public CWnd {
public:
    int updates = 0;
    int ticks = 0;
    int updatesAtInput = -1;

protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        ++updates;
        return 0;
    }
    void OnTimer(UINT_PTR)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 3 * USER_TIMER_MINIMUM)
            ;
        ++ticks;
        if (ticks == 5) {
            // Input arrives while the timer keeps the queue busy.
            updatesAtInput = updates;
            ::PostMessageA(m_hWnd, WM_APP, 0, 0);
        } else if (ticks > 5 && updates > updatesAtInput) {
            PostQuitMessage(0);
        } else if (ticks == 300) {
            PostQuitMessage(1);
        }
    }
    LRESULT OnApp(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBusyTimerWnd, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_TIMER()
    ON_MESSAGE(WM_APP, OnApp)
END_MESSAGE_MAP()

} // namespace

TEST_F(WinAppTest, BarsFollowInputWhileATimerKeepsTheQueueBusy)
{
    CBusyTimerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "busy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    app.m_pMainWnd = &wnd;
    ASSERT_NE(0u, wnd.SetTimer(1, USER_TIMER_MINIMUM, nullptr));
    // ExitInstance's result is the quit code: 0 once the bars were updated
    // after the input, 1 when 300 ticks went by without that.
    EXPECT_EQ(0, app.Run());
    EXPECT_GT(wnd.updates, wnd.updatesAtInput);
    app.m_pMainWnd = nullptr;
    wnd.DestroyWindow();
}
