// The sections of a C file in the running editor: the format binds the C
// scanner of Scan.dll, the next and previous section commands move the
// caret through the functions, the section list filters and chooses one,
// and an edit shows in the next list.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

LRESULT Cell(int column, int line)
{
    return column + line * 65536;
}

LRESULT Caret(HWND frame)
{
    return SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
}

// Runs a section command and waits until the caret stands on the cell.
bool MovesTo(HWND frame, WPARAM command, int column, int line)
{
    SendWithin(frame, WM_COMMAND, command, 0);
    return WaitFor([&] { return Caret(frame) == Cell(column, line); });
}

// Presses Ctrl with the key (the editor in the foreground) and waits until
// the caret stands on the cell.
bool KeyMovesTo(HWND frame, WORD key, int column, int line)
{
    PressChord(VK_CONTROL, key);
    return WaitFor([&] { return Caret(frame) == Cell(column, line); });
}

// The shipped configuration, with its scanner values, imported anew.
bool ImportShippedConfiguration()
{
    EditorProcess import;
    DWORD exitCode = 1;
    return import.Start("-A") && import.WaitForExit(kEventWaitMs, exitCode);
}

} // namespace

TEST(Sections, CommandsMoveThroughTheFunctionsOfACFile)
{
    ASSERT_TRUE(ImportShippedConfiguration());

    TempDir dir;
    std::string path = dir.File("sections.c");
    ASSERT_TRUE(CopyFileA(FixturePath("editor\\sections.c").c_str(), path.c_str(), FALSE));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(Cell(0, 0), Caret(frame));

    // The functions start on lines 5, 10 and 15: Ctrl + numeric-pad plus
    // and minus go to the next and the previous one; after the last there
    // is no next.
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    EXPECT_TRUE(KeyMovesTo(frame, VK_ADD, 0, 5));
    EXPECT_TRUE(KeyMovesTo(frame, VK_ADD, 0, 10));
    EXPECT_TRUE(MovesTo(frame, ID_SCAN_NEXT_SECTION, 0, 15));
    EXPECT_TRUE(MovesTo(frame, ID_SCAN_NEXT_SECTION, 0, 15));
    EXPECT_TRUE(KeyMovesTo(frame, VK_SUBTRACT, 0, 10));

    // The list from the toolbar's "Abschnitte" button: "bet" leaves one
    // entry, Down selects it, Enter chooses it.
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    HWND toolbar = ToolbarOf(frame);
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(ToolbarButtonEnabled(toolbar, ID_SCAN_SECTIONS));
    ASSERT_TRUE(ClickToolbarButton(editor.Process(), toolbar, ID_SCAN_SECTIONS));
    HWND popup = editor.WaitForDialog("");
    ASSERT_NE(nullptr, popup);
    HWND filter = GetDlgItem(popup, IDC_SECTION_FILTER);
    HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
    EXPECT_EQ(3, SendWithin(list, LB_GETCOUNT, 0, 0));
    SendWithin(filter, WM_SETTEXT, 0, (LPARAM) "bet");
    PostMessageA(list, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(list, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup); }));
    EXPECT_TRUE(WaitFor([&] { return Caret(frame) == Cell(0, 10); }));

    // A function typed before "beta" moves it and the rest one line down.
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    for (char c : std::string("int zeta(void) { return 0; }\r"))
        SendWithin(view, WM_CHAR, (unsigned char)c, 1);
    EXPECT_TRUE(MovesTo(frame, ID_SCAN_NEXT_SECTION, 0, 16));
    EXPECT_TRUE(MovesTo(frame, ID_SCAN_PREVIOUS_SECTION, 0, 11));
    EXPECT_TRUE(MovesTo(frame, ID_SCAN_PREVIOUS_SECTION, 0, 10));

    // Saved, the editor leaves without a question.
    SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Sections, An8051FileShowsTheCyclesOfTheSelectionInTheStatusBar)
{
    ASSERT_TRUE(ImportShippedConfiguration());

    TempDir dir;
    std::string path = dir.File("timer.a51");
    ASSERT_TRUE(WriteFileBytes(path, "start:  nop\r\n        mul ab\r\n        nop\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    auto anyPaneShows = [&](const std::string &text) {
        for (int pane = 0; pane < 8; ++pane)
            if (PaneText(editor, frame, pane) == text)
                return true;
        return false;
    };
    // One cycle for "nop", four for "mul ab".
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 2));
    EXPECT_TRUE(WaitFor([&] { return anyPaneShows("5 Zyklen"); }));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 3));
    EXPECT_TRUE(WaitFor([&] { return anyPaneShows("6 Zyklen"); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
