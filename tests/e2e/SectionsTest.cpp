// The sections of a C file in the running editor: the format binds the C
// scanner of Scan.dll, the next and previous section commands move the
// caret through the functions, the section list shows, filters and chooses
// one, its button opens it again after Escape, and an edit shows in the next
// list.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ScreenCheck.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// Opens the section list of the file's text with the mouse pointer in the
// middle of the screen; the popup, or null.
HWND OpenSectionList(EditorProcess &editor, HWND frame)
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    PostMessageA(frame, WM_COMMAND, ID_SCAN_SECTIONS, 0);
    return editor.WaitForDialog("", kEventWaitMs);
}

// For each line of the list (scrolled to its top) whether it shows text.
std::vector<bool> LinesWithText(HWND list)
{
    const Screenshot shot = CaptureClient(list);
    const int itemHeight = (int)SendWithin(list, LB_GETITEMHEIGHT, 0, 0);
    const int count = (int)SendWithin(list, LB_GETCOUNT, 0, 0);
    std::vector<bool> lines;
    for (int i = 0; i < count && !shot.Empty(); ++i) {
        const RECT row = {0, i * itemHeight, shot.width, (i + 1) * itemHeight};
        lines.push_back(InkPixels(shot, row, PixelOf(RGB(255, 255, 255))) > 0);
    }
    return lines;
}

// Where a shot shows anything but its background: whether it does, and
// whether all of it keeps off the shot's edges (a text cut by its window
// reaches them).
struct InkBox {
    bool drawn = false;
    bool inside = false;
};
InkBox InkBoxOf(const Screenshot &shot)
{
    InkBox box;
    if (shot.Empty())
        return box;
    const RECT whole = {0, 0, shot.width, shot.height};
    const DWORD background = DominantInk(shot, whole, kNoInk);
    box.inside = true;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) != background) {
                box.drawn = true;
                if (x == 0 || y == 0 || x == shot.width - 1 || y == shot.height - 1)
                    box.inside = false;
            }
    return box;
}

} // namespace

// The list draws the text of every section, in a C file and, filtered, in
// a Python file.
TEST(Sections, TheListShowsEverySectionAndWhatTheFilterLeaves)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const struct {
        const char *name;
        const char *text;
        const char *filter;
        std::vector<bool> shown;
    } cases[] = {
        {"list.c", "int alpha(int a)\r\n{\r\n}\r\nvoid beta(void)\r\n{\r\n}\r\nint gamma(void)\r\n{\r\n}\r\n",
         "", {true, true, true}},
        {"list.py", "class Shape:\r\n    def area(self):\r\n        pass\r\ndef draw():\r\n    pass\r\n"
                    "def redraw():\r\n    pass\r\n",
         "DRAW", {true, true, false}},
    };
    for (const auto &c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(nullptr, frame) << c.name;
        SetForegroundWindow(frame);
        HWND popup = OpenSectionList(editor, frame);
        ASSERT_NE(nullptr, popup) << c.name;
        HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
        SendWithin(GetDlgItem(popup, IDC_SECTION_FILTER), WM_SETTEXT, 0, (LPARAM)c.filter);
        EXPECT_TRUE(WaitFor([&] { return LinesWithText(list) == c.shown; })) << c.name;
        EXPECT_EQ(nullptr, FindWindowExA(popup, nullptr, "Static", nullptr)) << c.name << ": a whole list says nothing";
        PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(popup); })) << c.name;
        EXPECT_TRUE(editor.EndsByRequest(frame)) << c.name;
    }
}

TEST(Sections, CommandsMoveThroughTheFunctionsOfACFile)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());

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

// A source of 1,400 functions, four lines each: the list holds every one,
// the last one is found by its name, and the section keys move between
// functions far down the file.
TEST(Sections, EveryFunctionOfALargeSourceIsListedAndReached)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    const int functions = 1400;
    std::string text;
    for (int i = 1; i <= functions; ++i) {
        char function[80];
        snprintf(function, sizeof function, "int func_%04d(void)\r\n{\r\n    return %d;\r\n}\r\n", i, i);
        text += function;
    }
    auto lineOf = [](int function) { return 4 * (function - 1); };
    TempDir dir;
    const std::string path = dir.File("many.c");
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    // Ctrl + numeric-pad plus and minus from inside function 1,000.
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, lineOf(1000) + 1));
    EXPECT_TRUE(KeyMovesTo(frame, VK_ADD, 0, lineOf(1001)));
    EXPECT_TRUE(KeyMovesTo(frame, VK_ADD, 0, lineOf(1002)));
    EXPECT_TRUE(KeyMovesTo(frame, VK_SUBTRACT, 0, lineOf(1001)));

    // The list holds every function; typing the last one's name leaves it
    // alone, and Enter goes there.
    HWND popup = OpenSectionList(editor, frame);
    ASSERT_NE(nullptr, popup);
    HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
    EXPECT_EQ(functions, SendWithin(list, LB_GETCOUNT, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == popup; }));
    TypeUnits(L"func_1400");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup); }));
    EXPECT_TRUE(WaitFor([&] { return Caret(frame) == Cell(0, lineOf(functions)); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A source of 60,000 one-line functions: the scan stops at its bound of
// 50,000 calls, and the list says under its last line that it shows only
// the first 50,000 sections; previous section from the end of the file goes
// to the last of them.
TEST(Sections, AListCutAtTheBoundSaysSo)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    const int functions = 60000, listed = 50000;
    std::string text;
    for (int i = 1; i <= functions; ++i) {
        char function[64];
        snprintf(function, sizeof function, "int f_%05d(void) { return %d; }\r\n", i, i);
        text += function;
    }
    TempDir dir;
    const std::string path = dir.File("bound.c");
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    SetForegroundWindow(frame);

    HWND popup = OpenSectionList(editor, frame);
    ASSERT_NE(nullptr, popup);
    HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
    EXPECT_EQ(listed, SendWithin(list, LB_GETCOUNT, 0, 0));
    HWND note = FindWindowExA(popup, nullptr, "Static", nullptr);
    ASSERT_NE(nullptr, note) << "the list does not say that it was cut";
    EXPECT_EQ("Nur die ersten 50.000 Abschnitte", WindowTextOf(note));
    // The note stands under the list, inside the popup and on the screen,
    // and shows its whole text.
    RECT popupRect, listRect, noteRect;
    GetWindowRect(popup, &popupRect);
    GetWindowRect(list, &listRect);
    GetWindowRect(note, &noteRect);
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_LE(listRect.bottom, noteRect.top);
    EXPECT_GE(noteRect.left, popupRect.left);
    EXPECT_LE(noteRect.right, popupRect.right);
    EXPECT_LE(noteRect.bottom, popupRect.bottom);
    EXPECT_LE(popupRect.bottom, GetSystemMetrics(SM_CYSCREEN));
    InkBox ink;
    EXPECT_TRUE(WaitFor([&] {
        ink = InkBoxOf(CaptureClient(note));
        return ink.drawn && ink.inside;
    })) << "drawn " << ink.drawn << ", whole " << ink.inside;
    PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup); }));

    // Function i stands on line i - 1.  The view's requests carry lines of
    // 16 bits, signed when they move the caret: Ctrl+End goes to the end.
    auto caretLine = [&] { return (int)HIWORD((DWORD)Caret(frame)); };
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    PressChord(VK_CONTROL, VK_END);
    ASSERT_TRUE(WaitFor([&] { return caretLine() >= functions - 1; })) << caretLine();
    SendWithin(frame, WM_COMMAND, ID_SCAN_PREVIOUS_SECTION, 0);
    EXPECT_TRUE(WaitFor([&] { return caretLine() == listed - 1; })) << caretLine();
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Sections, An8051FileShowsTheCyclesOfTheSelectionInTheStatusBar)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());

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

// The toolbar's "Abschnitte" button clicked again after Escape closed its
// list opens the list anew at once: Home and Enter typed right after the
// click choose the first section there and put no line break into the
// text.
TEST(Sections, TheButtonOpensTheListAgainAfterEscape)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const std::string path = dir.File("sections.c");
    ASSERT_TRUE(CopyFileA(FixturePath("editor\\sections.c").c_str(), path.c_str(), FALSE));
    std::string original;
    ASSERT_TRUE(ReadFileBytes(path, original));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    HWND toolbar = ToolbarOf(frame);
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    const RECT rect = ToolbarButtonRect(editor.Process(), toolbar, ID_SCAN_SECTIONS);
    ASSERT_FALSE(IsRectEmpty(&rect));
    POINT button = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(toolbar, &button);
    auto click = [](POINT point) {
        SendMouse(point, MOUSEEVENTF_LEFTDOWN);
        SendMouse(point, MOUSEEVENTF_LEFTUP);
    };

    // A click into the third line of the text, then the button.
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    const int cellHeight = HIWORD(SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0));
    ASSERT_GT(cellHeight, 0);
    POINT inText = {40, 2 * cellHeight + cellHeight / 2};
    ClientToScreen(view, &inText);
    click(inText);
    ASSERT_TRUE(WaitFor([&] { return HIWORD(Caret(frame)) == 2; }));
    click(button);
    HWND popup = editor.WaitForDialog("");
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == popup; }));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup); }));

    click(button);
    PressKey(VK_HOME);
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return Caret(frame) == Cell(0, 5); })) << "the keys did not reach the list";
    EXPECT_EQ(original, SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
