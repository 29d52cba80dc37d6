// The colours of lines far down a long C text, reached at once after
// opening it: the end by Ctrl+End, a line by F10, the end by dragging the
// scroll bar's thumb.  A block comment opens near the top and closes in the
// middle, so lines above its end show the comment's colour and lines below
// it the code's, on the screen and in the colour ids the view reports.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ScreenCheck.h"

#include "Editor/View/AnsiView.h"
#include "Editor/View/TextView.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qwtest;

namespace {

// Lines (fewer than 32768: cells travel as 16-bit lines) and the comment's
// first and last line.
const int kLines = 30000;
const int kCommentFirst = 1;
const int kCommentLast = 15000;
const int kInputEdit = 1008; // the edit of the number input dialog

std::string LongCText()
{
    std::string text;
    for (int line = 0; line < kLines; ++line) {
        if (line == kCommentFirst)
            text += "/* the comment opens";
        else if (line == kCommentLast)
            text += "   and closes */";
        else
            text += "x = y + z;";
        text += "\r\n";
    }
    return text;
}

LPARAM Cell(int column, int line)
{
    return column + line * 65536;
}

// The editor on the text, and what its view shows of a line.
class FarLines : public ShownText {
public:
    bool Open(const std::string &path) { return OpenShownText(editor, path, *this); }
    int FirstShownLine() { return HIWORD(SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0)); }
    // The ink of a shown line's text (kNoInk when it is not shown).
    DWORD InkOf(int line)
    {
        const int row = line - FirstShownLine();
        const Screenshot shot = CaptureClient(view);
        if (shot.Empty() || row < 0 || (row + 1) * cellHeight > shot.height)
            return kNoInk;
        const RECT rect = {0, row * cellHeight, shot.width / 2, (row + 1) * cellHeight};
        return DominantInk(shot, rect, DominantInk(shot, rect, kNoInk));
    }
    int ColourIdOf(int line) { return (int)SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCOLORID, Cell(1, line)); }
    // Waits until the line shows in the ink and reports the colour id of
    // the code or the comment.
    void ExpectShows(int line, DWORD ink, int id, const char *jump)
    {
        EXPECT_TRUE(WaitFor([&] { return InkOf(line) == ink; }))
            << jump << ": line " << line << " shows " << std::hex << InkOf(line) << ", not " << ink;
        EXPECT_EQ(id, ColourIdOf(line)) << jump << ": line " << line;
    }

    EditorProcess editor;
};

// The view's vertical scroll bar.
HWND VerticalBar(HWND view)
{
    HWND found = nullptr;
    for (HWND child = GetWindow(view, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (_stricmp(name, "ScrollBar") == 0 && (GetWindowLongA(child, GWL_STYLE) & SBS_VERT) &&
            IsWindowVisible(child))
            found = child;
    }
    return found;
}

void PressCtrlEnd(FarLines &screen)
{
    PressChord(VK_CONTROL, VK_END);
    ASSERT_TRUE(WaitFor([&] { return HIWORD(SendWithin(screen.frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0)) >= kLines - 1; }));
}

void GoToLineBeforeTheCommentEnds(FarLines &screen)
{
    PressKey(VK_F10);
    HWND dialog = screen.editor.WaitForDialog("Springe zu Zeile");
    ASSERT_NE(nullptr, dialog);
    SetDlgItemTextA(dialog, kInputEdit, std::to_string(kCommentLast - 4).c_str());
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(WaitFor([&] {
        return SendWithin(screen.frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(0, kCommentLast - 5);
    }));
}

// The view shows the top of the text, so the thumb lies just below the
// bar's upper arrow.
void DragTheThumbToTheEnd(FarLines &screen)
{
    HWND bar = VerticalBar(screen.view);
    ASSERT_NE(nullptr, bar);
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(bar, &rect));
    const int x = (rect.left + rect.right) / 2;
    const POINT thumb = {x, rect.top + GetSystemMetrics(SM_CYVSCROLL) + 2};
    const POINT end = {x, rect.bottom - GetSystemMetrics(SM_CYVSCROLL) - 1};
    DragMouse(thumb, end);
    ASSERT_TRUE(WaitFor([&] { return screen.FirstShownLine() > kLines - 200; }))
        << "the first line shown is " << screen.FirstShownLine();
}

} // namespace

TEST(FarLinesColour, LinesReachedAtOnceShowTheColoursOfTheWholeText)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const std::string path = dir.File("long.c");
    ASSERT_TRUE(WriteFileBytes(path, LongCText()));
    const struct {
        const char *name;
        std::function<void(FarLines &)> jump;
        int comment; // a shown line in the comment, -1 none
        int code;    // a shown line of code below it
    } jumps[] = {
        {"Ctrl+End", PressCtrlEnd, -1, kLines - 3},
        {"F10", GoToLineBeforeTheCommentEnds, kCommentLast - 2, kCommentLast + 2},
        {"thumb", DragTheThumbToTheEnd, -1, kLines - 3},
    };
    for (const auto &j : jumps) {
        FarLines screen;
        ASSERT_TRUE(screen.Open(path)) << j.name;
        // The top of the text is what a fresh colouring shows anyway.
        const DWORD code = screen.InkOf(0);
        const DWORD comment = screen.InkOf(kCommentFirst + 1);
        const int codeId = screen.ColourIdOf(0);
        const int commentId = screen.ColourIdOf(kCommentFirst + 1);
        ASSERT_NE(code, comment) << "the comment and the code show in different colours";
        ASSERT_NE(codeId, commentId);

        j.jump(screen);
        if (HasFailure())
            return;
        if (j.comment >= 0)
            screen.ExpectShows(j.comment, comment, commentId, j.name);
        screen.ExpectShows(j.code, code, codeId, j.name);
        EXPECT_TRUE(screen.editor.EndsByRequest(screen.frame)) << j.name;
    }
}
