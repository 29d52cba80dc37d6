// The text view's settings and status text in the running editor: what is
// changed there is written when it ends and is there again after a restart,
// and the status bar shows the caret's position and the typing mode.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

const char kTextKey[] = "Software\\QW\\Editor\\Text";

LPARAM Cell(int column, int line)
{
    return MAKELPARAM(column, line);
}

// The view's option word and tab width as other programs can ask for them
// (a tab width out of range changes nothing and answers the present one).
unsigned Options(HWND frame)
{
    return (unsigned)SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETOPTIONS, 0);
}

int TabWidth(HWND frame)
{
    return (int)SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, 0);
}

std::string StringValue(const char *name)
{
    char value[300] = "";
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kTextKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "<none>";
    return value;
}

} // namespace

TEST(ViewSettings, ChangedInTheEditorAndThereAgainAfterARestart)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    // Values the run does not change come back as they were.
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "Copy3", REG_SZ, "gemerkt", 8);
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "DicName", REG_SZ, "deutsch", 8);
    {
        EditorProcess editor;
        HWND frame = editor.StartShown();
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        const unsigned before = Options(frame);
        ASSERT_EQ(0u, before & VIEWOPT_CARET_WORD_MODE) << std::hex << before;
        ASSERT_EQ(4, TabWidth(frame));

        // The caret-word switch (on the toolbar) and a new tab width.
        SendWithin(view, WM_COMMAND, ID_EDIT_CARET_WORD, 0);
        EXPECT_EQ(0x100000u, Options(frame) & VIEWOPT_CARET_WORD_MODE);
        EXPECT_EQ(4, SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, 7));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
    {
        EditorProcess again;
        HWND frame = again.StartShown();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(0x100000u, Options(frame) & VIEWOPT_CARET_WORD_MODE);
        EXPECT_EQ(7, TabWidth(frame));
        // Switched off again, it stays off.
        SendWithin(GetDlgItem(frame, AFX_IDW_PANE_FIRST), WM_COMMAND, ID_EDIT_CARET_WORD, 0);
        EXPECT_TRUE(again.EndsByRequest(frame));
    }
    EXPECT_EQ("gemerkt", StringValue("Copy3"));
    EXPECT_EQ("deutsch", StringValue("DicName"));
    {
        EditorProcess third;
        HWND frame = third.StartShown();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(0u, Options(frame) & VIEWOPT_CARET_WORD_MODE);
        EXPECT_EQ(7, TabWidth(frame));
        EXPECT_TRUE(third.EndsByRequest(frame));
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
}

TEST(ViewSettings, BadStoredValuesStartWithTheDefaults)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    const DWORD tooWide = 33;
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "Tabualtor", REG_DWORD, &tooWide, sizeof tooWide);
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "Flags", REG_SZ, "1024", 5);
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(4, TabWidth(frame));
    EXPECT_EQ(0x1849u, Options(frame) & 0xFFFFu);
    EXPECT_TRUE(editor.EndsByRequest(frame));
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
}

TEST(ViewSettings, StatusBarShowsTheCaretSelectionAndMode)
{
    TempDir dir;
    const std::string path = dir.File("status.txt");
    ASSERT_TRUE(WriteFileBytes(path, "erste Zeile\r\nzweite Zeile\r\ndritte Zeile\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    // The view has the focus in a shown editor; its panes follow the bar's
    // message pane.
    EXPECT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 1  Spalte: 1"; }))
        << PaneText(editor, frame, 1);
    EXPECT_EQ("Einf.", PaneText(editor, frame, 2));

    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(4, 1));
    EXPECT_EQ(" Zeile: 2  Spalte: 5", PaneText(editor, frame, 1));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(2, 2));
    EXPECT_EQ(" Zeile: 3  Spalte: 3 (Y:2)", PaneText(editor, frame, 1));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(9, 1));
    EXPECT_EQ(" Zeile: 2  Spalte: 10 (X:5)", PaneText(editor, frame, 1));

    SendWithin(view, WM_KEYDOWN, VK_INSERT, 1);
    EXPECT_EQ("Über.", PaneText(editor, frame, 2));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
