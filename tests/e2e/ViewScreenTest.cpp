// What the running editor's text view shows on the screen after edits: the
// colours of a C text after undo and after a line break inside a comment,
// the whole line after redo, one caret after a line break or a paste, the
// caret after pasting at the end, the rows of a selection an undo or a redo
// drops, Ctrl read with the key it came with, and the margin of a typed
// line.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ScreenCheck.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

LPARAM Cell(int column, int line)
{
    return column + line * 65536;
}

// The editor on a file, with its text view in the foreground, and what
// that view shows.
class ViewScreen : public ShownText {
public:
    bool Open(const std::string &path) { return OpenShownText(editor, path, *this); }
    LRESULT Caret() { return SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0); }
    void MoveTo(int column, int line) { SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(column, line)); }
    void Type(const std::string &text)
    {
        for (char c : text)
            SendWithin(view, WM_CHAR, (unsigned char)c, 1);
    }
    void Command(WPARAM id) { SendWithin(frame, WM_COMMAND, id, 0); }
    // The pixel rows of a line of the text (the view is not scrolled), in
    // the view's left half: the texts here are short, and the view draws
    // boxes of its own at its right edge.
    RECT Row(int line) const
    {
        RECT client = {};
        GetClientRect(view, &client);
        return {0, line * cellHeight, client.right / 2, (line + 1) * cellHeight};
    }
    // The colour most of a line's text is drawn in: what is not the line's
    // background (its most frequent colour; a comment's rows may have a
    // background of their own).
    DWORD InkOf(int line)
    {
        const Screenshot shot = CaptureClient(view);
        if (shot.Empty())
            return kNoInk;
        const RECT row = Row(line);
        return DominantInk(shot, row, DominantInk(shot, row, kNoInk));
    }
    // Waits until the line's text shows in the colour (the editor paints
    // some time after a command).
    bool Shows(int line, DWORD ink)
    {
        if (WaitFor([&] { return InkOf(line) == ink; }))
            return true;
        ADD_FAILURE() << "line " << line << " shows " << std::hex << InkOf(line) << ", not " << ink;
        return false;
    }
    // The caret bars the first lines show over a while, on white: the
    // system's caret inverts the cells to black, two pixels wide while
    // inserting.
    std::vector<POINT> CaretBars(int lines)
    {
        return CaretBarsSeen(view, FirstLines(lines), 0x000000, cellHeight, 3);
    }
    // The caret bars of one look.
    std::vector<POINT> CaretBarsNow(int lines)
    {
        return qwtest::CaretBars(CaptureClient(view), FirstLines(lines), 0x000000, cellHeight, 3);
    }
    RECT FirstLines(int lines) const
    {
        RECT text = Row(0);
        text.bottom = lines * cellHeight;
        return text;
    }
    bool Ends() { return editor.EndsByRequest(frame); }
    bool Saves(const std::string &path, const std::string &expected)
    {
        return WaitFor([&] { return SaveOver(frame, path) == expected; });
    }

    EditorProcess editor;
};

} // namespace

// Undoing a change of letter case over several lines gives the text its
// colours back: the comment shows in the comment's colour, not as code.
TEST(ViewScreen, UndoKeepsTheSyntaxColours)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const std::string path = dir.File("undo.c");
    const std::string text = "int gun;\r\n/* gun gun */\r\nint gun2;\r\n/* gun3 */\r\nint gun4;\r\n";
    ASSERT_TRUE(WriteFileBytes(path, text));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    const DWORD comment = screen.InkOf(1);
    const DWORD code = screen.InkOf(2);
    ASSERT_NE(kNoInk, comment);
    ASSERT_NE(comment, code) << "the comment and the code show in different colours";

    screen.MoveTo(0, 0);
    SendWithin(screen.frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 5));
    screen.Command(ID_TEXT_UPPER);
    ASSERT_TRUE(screen.Saves(path, "INT GUN;\r\n/* GUN GUN */\r\nINT GUN2;\r\n/* GUN3 */\r\nINT GUN4;\r\n"));
    screen.Command(ID_EDIT_UNDO);
    ASSERT_TRUE(screen.Saves(path, text));
    for (int line : {1, 3})
        EXPECT_TRUE(screen.Shows(line, comment));
    EXPECT_TRUE(screen.Shows(2, code));
    screen.Command(ID_EDIT_REDO);
    EXPECT_TRUE(screen.Shows(3, comment));
    EXPECT_TRUE(screen.Ends());
}

// A line break typed inside a block comment leaves the comment's further
// lines in the comment's colour.
TEST(ViewScreen, ALineBreakInsideACommentKeepsTheRestAComment)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const std::string path = dir.File("comment.c");
    ASSERT_TRUE(WriteFileBytes(path, "/* eins\r\n * zwei zwei\r\n * drei\r\n * vier */\r\nint x;\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    const DWORD comment = screen.InkOf(0);
    ASSERT_TRUE(screen.Shows(2, comment));
    const DWORD code = screen.InkOf(4);
    ASSERT_NE(comment, code);

    screen.MoveTo(7, 1);
    screen.Type("\r");
    ASSERT_TRUE(WaitFor([&] { return screen.Caret() == Cell(0, 2) || screen.Caret() == Cell(1, 2); }));
    // " * drei" and " * vier */" moved one line down.
    for (int line : {2, 3, 4})
        EXPECT_TRUE(screen.Shows(line, comment));
    EXPECT_TRUE(screen.Shows(5, code));
    screen.Command(kFileSaveCommand);
    EXPECT_TRUE(screen.Ends());
}

// Redoing typed characters repaints the whole line: it then looks like a
// line that holds the same text from the start.
TEST(ViewScreen, RedoRepaintsTheWholeLine)
{
    TempDir dir;
    const std::string path = dir.File("redo.txt");
    ASSERT_TRUE(WriteFileBytes(path, "XYZUVWZeile zwei\r\nZeile zwei\r\n\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    screen.MoveTo(0, 1);
    screen.Type("XYZUVW");
    screen.Command(ID_EDIT_UNDO);
    ASSERT_EQ(Cell(0, 1), screen.Caret());
    screen.Command(ID_EDIT_REDO);
    ASSERT_EQ(Cell(6, 1), screen.Caret());
    // The caret goes where it draws on neither line.
    screen.MoveTo(0, 2);
    auto rowsAlike = [&] {
        const Screenshot shot = CaptureClient(screen.view);
        if (shot.Empty())
            return false;
        const RECT row = screen.Row(0);
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x)
                if (shot.At(x, y) != shot.At(x, y + screen.cellHeight))
                    return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(rowsAlike));
    EXPECT_TRUE(screen.Saves(path, "XYZUVWZeile zwei\r\nXYZUVWZeile zwei\r\n\r\n"));
    EXPECT_TRUE(screen.Ends());
}

// A line break in the middle of a line and a paste at a line's start leave
// one caret on the screen, where the caret now stands.
TEST(ViewScreen, OneCaretAfterALineBreakAndAPaste)
{
    TempDir dir;
    const std::string path = dir.File("caret.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins zwei\r\n drei\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    // The view paints some time after the edit: the old screen may show a
    // moment longer, but a caret left behind stays in every look.
    auto oneCaretOn = [&](int line) {
        std::vector<POINT> bars;
        const bool one = WaitFor([&] {
            bars = screen.CaretBars(5);
            return bars.size() == 1 && bars[0].y == line * screen.cellHeight;
        });
        EXPECT_EQ(1u, bars.size());
        return one;
    };
    // A caret left behind is the image of a caret that showed while its
    // cells were drawn over: each edit waits for the blinking caret to show.
    auto caretShows = [&] { return WaitFor([&] { return !screen.CaretBarsNow(5).empty(); }); };

    screen.MoveTo(4, 0);
    ASSERT_TRUE(caretShows());
    screen.Type("\r");
    ASSERT_EQ(Cell(0, 1), screen.Caret());
    EXPECT_TRUE(oneCaretOn(1)) << "after the line break";

    // The pasted text starts with a blank, so that a caret left behind at
    // the old place would show whole.
    ASSERT_TRUE(PutClipboardText(" neu\r\n"));
    screen.MoveTo(0, 2);
    ASSERT_TRUE(caretShows());
    screen.Command(ID_EDIT_PASTE);
    ASSERT_EQ(Cell(0, 3), screen.Caret());
    EXPECT_TRUE(oneCaretOn(3)) << "after the paste";
    // (Saving repaints the view: only now.)
    EXPECT_TRUE(screen.Saves(path, "eins\r\n zwei\r\n neu\r\n drei\r\n"));
    EXPECT_TRUE(screen.Ends());
}

// A text ending in a line break pasted at the end leaves the caret at the
// start of the line after it, so that a second paste follows the first.
TEST(ViewScreen, PastingAtTheEndLeavesTheCaretOnTheNextLine)
{
    TempDir dir;
    const std::string path = dir.File("paste.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\nzwei\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    ASSERT_TRUE(PutClipboardText("AAA\r\nBBB\r\n"));
    screen.MoveTo(0, 2);
    screen.Command(ID_EDIT_PASTE);
    EXPECT_EQ(Cell(0, 4), screen.Caret());
    screen.Command(ID_EDIT_PASTE);
    EXPECT_EQ(Cell(0, 6), screen.Caret());
    EXPECT_TRUE(screen.Saves(path, "eins\r\nzwei\r\nAAA\r\nBBB\r\nAAA\r\nBBB\r\n"));
    EXPECT_TRUE(screen.Ends());
}

// An undo or a redo that drops a selection repaints its rows: once the
// caret has gone to the start, the row that was selected looks as it did
// before anything was selected there.
TEST(ViewScreen, UndoAndRedoRepaintTheSelectionTheyDrop)
{
    TempDir dir;
    const std::string path = dir.File("drop.txt");
    ASSERT_TRUE(WriteFileBytes(path, "first line\r\nsecond line\r\nlast line\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    auto rowPixels = [&](int line) {
        const Screenshot shot = CaptureClient(screen.view);
        std::vector<DWORD> pixels;
        const RECT row = screen.Row(line);
        for (int y = row.top; !shot.Empty() && y < row.bottom && y < shot.height; ++y)
            for (int x = row.left; x < row.right; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    const std::vector<DWORD> plainLast = rowPixels(2);
    ASSERT_FALSE(plainLast.empty());
    // Selects "last" with the keys and waits until the row shows it.
    auto selectLast = [&] {
        PressChord(VK_CONTROL, VK_END);
        PressKey(VK_UP);
        PressKey(VK_HOME);
        PressChord(VK_SHIFT, VK_CONTROL, VK_RIGHT);
        return WaitFor([&] { return screen.Caret() != Cell(0, 2) && rowPixels(2) != plainLast; });
    };

    // "first line" cut leaves its line empty: the lines below stay put.
    PressChord(VK_CONTROL, VK_HOME);
    PressChord(VK_SHIFT, VK_END);
    ASSERT_TRUE(WaitFor([&] { return screen.Caret() == Cell(10, 0); }));
    PressChord(VK_CONTROL, 'X');
    ASSERT_TRUE(WaitFor([&] { return screen.Caret() == Cell(0, 0); }));
    const struct {
        WORD key;
        const char *step;
    } steps[] = {{'Z', "undo"}, {'Y', "redo"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_TRUE(selectLast());
        PressChord(VK_CONTROL, step.key);
        ASSERT_TRUE(WaitFor([&] { return HIWORD(screen.Caret()) == 0; }));
        PressChord(VK_CONTROL, VK_HOME);
        EXPECT_TRUE(WaitFor([&] { return screen.Caret() == Cell(0, 0) && rowPixels(2) == plainLast; }))
            << "the row of the dropped selection still shows it";
    }
    EXPECT_TRUE(screen.Saves(path, "\r\nsecond line\r\nlast line\r\n"));
    EXPECT_TRUE(screen.Ends());
}

namespace {

// Receives the path the editor sends and, while the editor waits for the
// answer, presses Ctrl+Home and lets go of it: the keys reach the editor
// only after the answer, when the keyboard shows no key held any more.
LRESULT CALLBACK ChordWhileWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    INPUT input[4] = {};
    const WORD keys[4] = {VK_CONTROL, VK_HOME, VK_HOME, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        input[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_HOME ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    SendInput(4, input, sizeof(INPUT));
    SetWindowLongPtrA(window, GWLP_USERDATA, 1);
    return 1;
}

} // namespace

// Ctrl counts as it was when its key went down with Home, even when it was
// let go before the editor came to the key.
TEST(ViewScreen, CtrlCountsAsItWasWhenTheKeyWasPressed)
{
    TempDir dir;
    const std::string path = dir.File("keys.txt");
    ASSERT_TRUE(WriteFileBytes(path, "eins\r\nzwei\r\ndrei\r\n"));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    screen.MoveTo(3, 2);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ChordWhileWaiting;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QwTestChordWhileWaiting";
    RegisterClassA(&wc);
    HWND receiver = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                                  nullptr);
    ASSERT_NE(nullptr, receiver);
    PostMessageA(screen.frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_SEND_PATH, (LPARAM)receiver);
    EXPECT_TRUE(WaitFor([&] { return GetWindowLongPtrA(receiver, GWLP_USERDATA) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return screen.Caret() != Cell(3, 2); }));
    EXPECT_EQ(Cell(0, 0), screen.Caret());
    DestroyWindow(receiver);
    EXPECT_TRUE(screen.Ends());
}

namespace {

// The view's option word in the user's settings while the object lives.
class StoredViewFlags {
public:
    explicit StoredViewFlags(DWORD flags)
    {
        m_set = RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "Flags", REG_DWORD, &flags, sizeof flags) == ERROR_SUCCESS;
    }
    ~StoredViewFlags() { RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, "Flags"); }
    bool Set() const { return m_set; }

private:
    static constexpr const char *kKey = "Software\\QW\\Editor\\Text";
    bool m_set = false;
};

const DWORD kMarginGrey = 0xC0C0C0;

// The line-number margin of a view as the screen shows it.
class ShownMargin {
public:
    explicit ShownMargin(ViewScreen &screen) : m_screen(screen) {}

    // The margin's width: the grey columns at the left of the first line's
    // bottom row, where no figure reaches; 0 while none shows.
    int Width()
    {
        if (m_width == 0)
            WaitFor([&] {
                const Screenshot shot = CaptureClient(m_screen.view);
                int width = 0;
                while (!shot.Empty() && width < shot.width && shot.At(width, m_screen.cellHeight - 1) == kMarginGrey)
                    ++width;
                m_width = width;
                return width > 0;
            });
        return m_width;
    }
    std::vector<DWORD> Of(int line)
    {
        const Screenshot shot = CaptureClient(m_screen.view);
        std::vector<DWORD> pixels;
        for (int y = line * m_screen.cellHeight; !shot.Empty() && y < (line + 1) * m_screen.cellHeight; ++y)
            for (int x = 0; x < m_width && x < shot.width; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    }
    // The margin of a line once the editor has painted it and gone idle: a
    // figure shows, and two looks with the editor's answer between them
    // agree (the screen shows the window's drawing some time after it).
    std::vector<DWORD> Settled(int line)
    {
        std::vector<DWORD> last;
        EXPECT_TRUE(WaitFor([&] {
            SendWithin(m_screen.frame, WM_NULL, 0, 0);
            const std::vector<DWORD> first = Of(line);
            SendWithin(m_screen.frame, WM_NULL, 0, 0);
            last = Of(line);
            bool figure = false;
            for (DWORD pixel : last)
                figure |= pixel != kMarginGrey;
            return figure && first == last;
        }));
        return last;
    }

private:
    ViewScreen &m_screen;
    int m_width = 0;
};

struct TypedLine {
    int line;
    int from, to; // the columns selected before typing
    std::wstring typed;
};

} // namespace

// In an 8051 text the margin shows each line's machine cycles beside its
// number.  Typing that changes a line's instruction shows its new count, as
// a text that holds the new line from the start shows it.
TEST(ViewScreen, TheCycleMarginFollowsATypedLine)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    const StoredViewFlags lineNumbers(VIEWOPT_LINE_NUMBERS);
    ASSERT_TRUE(lineNumbers.Set());
    TempDir dir;
    const std::string before = "start:  nop\r\n        sjmp start\r\n        nop\r\n";
    const std::string after = "start:  nop\r\n        sjmp start,x\r\n        mul ab\r\n";
    // "sjmp" takes one operand; "mul ab" typed over "nop" stands after
    // the first letter replaced the selection.
    const std::vector<TypedLine> cases = {{1, 18, 18, L",x"}, {2, 8, 11, L"mul ab"}};

    std::vector<std::vector<DWORD>> expected;
    {
        const std::string path = dir.File("soll.a51");
        ASSERT_TRUE(WriteFileBytes(path, after));
        ViewScreen screen;
        ASSERT_TRUE(screen.Open(path));
        ShownMargin margin(screen);
        ASSERT_GT(margin.Width(), 0) << "no margin shown";
        for (const TypedLine &c : cases)
            expected.push_back(margin.Settled(c.line));
        ASSERT_TRUE(screen.Ends());
    }

    const std::string path = dir.File("zyklen.a51");
    ASSERT_TRUE(WriteFileBytes(path, before));
    ViewScreen screen;
    ASSERT_TRUE(screen.Open(path));
    ShownMargin margin(screen);
    ASSERT_GT(margin.Width(), 0) << "no margin shown";
    for (size_t i = 0; i < cases.size(); ++i) {
        const TypedLine &c = cases[i];
        SCOPED_TRACE(c.line);
        ASSERT_NE(expected[i], margin.Settled(c.line)) << "the line's cycles do not change";
        screen.MoveTo(c.from, c.line);
        SendWithin(screen.frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(c.to, c.line));
        // Key by key, as a user types: each key is painted on its own.
        for (size_t k = 0; k < c.typed.size(); ++k) {
            TypeUnits(c.typed.substr(k, 1));
            const int column = c.from + (int)k + 1;
            ASSERT_TRUE(WaitFor([&] { return screen.Caret() == Cell(column, c.line); }));
        }
        EXPECT_TRUE(WaitFor([&] { return margin.Of(c.line) == expected[i]; }))
            << "the margin shows the line's old cycles";
    }
    EXPECT_TRUE(screen.Saves(path, after));
    EXPECT_TRUE(screen.Ends());
}
