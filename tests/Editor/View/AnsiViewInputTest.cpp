// Input of the cell view driven by posted messages: keys reach the editing
// engine through the view's hooks, the position requests and the wheel
// move the view.
#include "Editor/View/AnsiView.h"
#include "Editor/App/InstanceRequest.h"
#include "Editor/Edit/TextEdit.h"

#include "tests/Editor/StoreText.h"

#include "tests/Editor/ViewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A cell view that edits a line store through the engine.
class CEditingView : public CAnsiView {
public:
    CEditingView() : CAnsiView("InputTest", 300, 0), store(1000, 2000000), edit(store) {}

    // The engine owns the caret; the view holds a copy that Sync refreshes. Moving one without the
    // other would leave the view scrolling and painting for an old position.
    int SetCursorPos(int x, int y, unsigned flags) override
    {
        edit.SetCursorPos(x, y, flags);
        Sync();
        return 1;
    }
    // The order of the tests matters: Ctrl+Tab has to reach the base class, which switches panes,
    // before a Tab can count as text. A Tab over a selection indents its lines, with Shift passed
    // on as the flag. Character 127, which Windows sends for Ctrl+Backspace, is treated as a plain
    // Backspace (8).
    int OnCharHook(UINT character, UINT flags) override
    {
        if (character == '\t' && (GetKeyState(VK_CONTROL) & 0x8000))
            return CAnsiView::OnCharHook(character, flags);
        if (character == '\t' && edit.GetSelectionMode() == 2)
            edit.BlockIndent((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        else
            edit.EditChar(character == 127 ? 8 : character, true);
        Sync();
        return 0;
    }
    int OnKeyDownHook(UINT key, UINT) override
    {
        int handled = edit.OnKeyDown(key, (m_keyState & 1) != 0, (m_keyState & 2) != 0);
        Sync();
        return handled;
    }
    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override
    {
        // Recorded before the early return, so lines past the end of the text and lines scrolled
        // out to the side are noted too.
        printed.push_back({line, rect});
        int length = 0;
        const char *text = store.GetLineText(line, &length);
        if (!text || firstColumn >= length)
            return 0;
        // One character more than the whole columns, so that a cell cut by the pane's edge is
        // still painted.
        int count = length - firstColumn < columns + 1 ? length - firstColumn : columns + 1;
        // One attribute more than there are characters: the last one is for the rest of the row.
        std::basic_string<unsigned short> attributes(count + 1, 0);
        // The low twelve flag bits are replaced by CELLS_UTF8, the higher ones pass through. The
        // drawn width comes back in pixels and is turned into cells.
        return DrawCells(pDC, rect, text + firstColumn, attributes.data(), count, (flags & 0xFFFFF000) | CELLS_UTF8,
                         4) / GetCellWidth();
    }
    void OnDraw(CDC *pDC) override
    {
        ++draws;
        CAnsiView::OnDraw(pDC);
    }
    // Has to follow every change to the store or the engine, since the view is not told of them:
    // without it the view keeps the old line count and caret. The engine's dirty bits are added to
    // those the view has already gathered, except DIRTY_BATCH.
    void Sync()
    {
        m_dirty |= edit.TakeDirty() & ~DIRTY_BATCH;
        SetLineCount(store.GetCount());
        m_caretColumn = edit.GetCaretColumn();
        m_caretLine = edit.GetCaretLine();
    }
    std::string Text() const { return StoreText(store); }

    // Where a line was painted last since `printed` was cleared; top -1000 when not.
    RECT PrintedAt(int line) const
    {
        RECT rect = {-1000, -1000, -1000, -1000};
        // No stop at the first match: the last painting of the line wins.
        for (const auto &p : printed)
            if (p.first == line)
                rect = p.second;
        return rect;
    }

    // Declared before the engine because members are built in this order and the engine's
    // constructor takes the store.
    CLineStore store;
    CTextEdit edit;
    int draws = 0;
    std::vector<std::pair<int, RECT>> printed;
};

class InputView : public qwtest::ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        view = host.Place(new CEditingView);
        ASSERT_NE(nullptr, view);
        view->edit.SetBeep(nullptr);
        view->SetCaretMode(AVCARET_VISIBLE | AVCARET_THIN);
    }
    // Lines go straight into the store and past the engine, so they leave no undo steps: undoing
    // everything leads back to the loaded text.
    void Load(std::initializer_list<const char *> lines)
    {
        for (const char *line : lines)
            view->store.InsertLine(view->store.GetCount(), line, (int)strlen(line));
        view->Sync();
    }
    // Posts the whole script first and then pumps, so the messages arrive in order through the
    // queue. The letters that stand for keys cannot be typed as text.
    void Keys(const char *script)
    {
        // '<' Left, '>' Right, '^' Up, 'v' Down, 'H' Home, 'E' End,
        // 'D' Delete, '\b' Backspace, '\r' Enter, others typed.
        for (const char *k = script; *k; ++k) {
            UINT key = 0;
            switch (*k) {
            case '<': key = VK_LEFT; break;
            case '>': key = VK_RIGHT; break;
            case '^': key = VK_UP; break;
            case 'v': key = VK_DOWN; break;
            case 'H': key = VK_HOME; break;
            case 'E': key = VK_END; break;
            case 'D': key = VK_DELETE; break;
            default: break;
            }
            // Characters are posted as WM_CHAR directly, without a key press before them. The cast
            // keeps bytes above 127 from turning into negative values.
            if (key)
                PostMessageA(view->m_hWnd, WM_KEYDOWN, key, 1);
            else
                PostMessageA(view->m_hWnd, WM_CHAR, (unsigned char)*k, 1);
        }
        host.Pump();
    }

    CEditingView *view = nullptr;
};

TEST_F(InputView, TypedKeysEditAndUndoRestoresEveryByte)
{
    Load({"int f()", "{", "    return 1;", "}"});
    const std::string original = view->Text();
    // After "12;", Enter and "x++;" the nine Backspaces take 4 characters, the automatic indent in
    // one step, the line break and "12;". Home twice and Tab put a tab at column 0, two Lefts go
    // back over it to the end of "{", and Delete joins the lines. The rest adds "tail" below "}"
    // and turns f() into g().
    Keys("vvE\b2;\rx++;\b\b\b\b\b\b\b\b\bHH\t<<Dv\rtail^^^E\b\b\bg()");
    EXPECT_EQ("int g()|{\t    return |}|tail|", view->Text());
    EXPECT_EQ(CPoint(7, 0), view->GetCursorPos());
    const std::string edited = view->Text();
    // UndoRedo reports whether it did a step, so each loop runs to the end of the history.
    while (view->edit.UndoRedo(-1)) {
    }
    EXPECT_EQ(original, view->Text());
    while (view->edit.UndoRedo(1)) {
    }
    EXPECT_EQ(edited, view->Text());
}

TEST_F(InputView, PageDownWithRepeatsMovesAndPaintsOnce)
{
    std::string line = "Zeile";
    for (int i = 0; i < 2000; ++i)
        view->store.InsertLine(i, line.c_str(), (int)line.size());
    view->Sync();
    // Paints what is pending before the counter is cleared, or that painting would be counted with
    // the one for the keys.
    view->UpdateWindow();
    host.Pump();
    const int page = view->GetPageSize().cy - 1;
    view->draws = 0;
    // The low word of lParam is the repeat count: one message stands for 12 presses. Each page
    // moves by one line less than the visible rows, and painting happens before the call returns.
    view->SendMessageA(WM_KEYDOWN, VK_NEXT, 12);
    EXPECT_EQ(12 * page, view->GetCursorPos().y);
    EXPECT_EQ(1, view->draws);
}

TEST_F(InputView, CtrlTabSwitchesToThePaneThatShowsTheCaret)
{
    for (int i = 0; i < 500; ++i)
        view->store.InsertLine(i, "abcdefgh", 8);
    view->Sync();
    ASSERT_EQ(2, view->SetSplit(AVS_SPLIT_ROWS, 0x1230080));
    view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, MAKELONG(2, 300));
    ASSERT_EQ(0, view->GetActivePane());
    ASSERT_GT(view->GetScrollOrigin().y, 0);

    // A sent WM_CHAR carries no key states, and the hook asks GetKeyState. Setting the thread's
    // key table makes Ctrl look pressed; it is cleared again so that later messages do not see it.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    view->SendMessageA(WM_CHAR, '\t', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);

    // The bottom pane is active and has scrolled to the caret.
    EXPECT_EQ(2, view->GetActivePane());
    const int top = view->GetScrollOrigin().y;
    EXPECT_LE(top, 300);
    EXPECT_GT(top + view->GetPageSize().cy, 300);
    EXPECT_EQ("abcdefgh|", view->Text().substr(0, 9));
}

TEST_F(InputView, PositionRequestsAndWheel)
{
    for (int i = 0; i < 500; ++i)
        view->store.InsertLine(i, "abcdefgh", 8);
    view->Sync();
    EXPECT_EQ(0, view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, MAKELONG(3, 40)));
    EXPECT_EQ(MAKELONG(3, 40), view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    // Positions are packed with the column in the low word and the line in the high word. The
    // answer is where the caret stood before, (3, 40), not the new end (5, 41).
    EXPECT_EQ(MAKELONG(3, 40), view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_SELECTTO, MAKELONG(5, 41)));
    EXPECT_EQ(2, view->edit.GetSelectionMode());
    view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_SCROLLTO, MAKELONG(0, 100));
    EXPECT_EQ(MAKELONG(0, 100), view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0));
    // The line half is signed: 40000 reads as a negative line, clamped to 0.
    view->SendMessageA(WM_VIEW_REQUEST, VIEWREQ_SCROLLTO, MAKELONG(0, 40000));
    EXPECT_EQ(0, view->GetScrollOrigin().y);
    EXPECT_EQ(0, view->SendMessageA(WM_VIEW_REQUEST, 6, 0));

    view->SendMessageA(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), 0);
    EXPECT_EQ(3, view->GetScrollOrigin().y);
    // keybd_event changes the key state of the whole system, so the release must follow. With
    // Shift the origin goes from 3 to 12, although the delta is just -1.
    keybd_event(VK_SHIFT, 0, 0, 0);
    view->SendMessageA(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, (WORD)-1), 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    host.Pump();
    EXPECT_EQ(12, view->GetScrollOrigin().y);
    EXPECT_EQ((LRESULT)(DLGC_WANTARROWS | DLGC_WANTCHARS), view->SendMessageA(WM_GETDLGCODE, 0, 0));
}

TEST_F(InputView, ClickPlacesTheCaretAndDragSelects)
{
    Load({"first line", "second line", "third line"});
    view->UpdateWindow();
    const int cw = view->GetCellWidth(), ch = view->GetCellHeight(), margin = view->GetMarginWidth();
    view->SendMessageA(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(margin + 3 * cw, ch + ch / 2));
    EXPECT_EQ(CPoint(3, 1), view->GetCursorPos());
    view->SendMessageA(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(margin + 5 * cw, 2 * ch + ch / 2));
    view->SendMessageA(WM_LBUTTONUP, 0, MAKELPARAM(margin + 5 * cw, 2 * ch + ch / 2));
    EXPECT_EQ(CPoint(5, 2), view->GetCursorPos());
    EXPECT_EQ(2, view->edit.GetSelectionMode());
    Keys("X");
    // The selection runs as a stream from (3, 1) to (5, 2): "sec" stays, "X" replaces "ond line"
    // and "third", and " line" follows on the same line.
    EXPECT_EQ("first line|secX line|", view->Text());
}

// What the context menu showed: its item texts, read while it is open.
std::string g_menuItems;

// Runs from the message loop of the open menu. While no menu window is found it returns and the
// next tick tries again; once found, the timer is stopped so that the items are read once. EndMenu
// closes the menu, without which the sent WM_RBUTTONUP would not return.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup)
        return;
    KillTimer(nullptr, id);
    HMENU menu = (HMENU)SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0);
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
        g_menuItems += std::string(text) + ";";
    }
    EndMenu();
}

TEST_F(InputView, RightClickOpensTheMenuAndHoldingDragScrolls)
{
    for (int i = 0; i < 300; ++i)
        view->store.InsertLine(i, "Zeile", 5);
    view->Sync();
    view->UpdateWindow();
    const int ch = view->GetCellHeight();
    const LPARAM press = MAKELPARAM(view->GetMarginWidth() + 40, 5 * ch);
    const int column = 40 / view->GetCellWidth();
    EXPECT_EQ(CPoint(-1, -1), view->GetRButtonCell());

    g_menuItems.clear();
    // Started before the click, because sending the release blocks while the menu is open. Without
    // a window the system picks the timer id, which the callback gets as well.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadOpenMenu);
    view->SendMessageA(WM_RBUTTONDOWN, MK_RBUTTON, press);
    view->SendMessageA(WM_RBUTTONUP, 0, press);
    // Also covers the case that no menu appeared and the callback never stopped the timer.
    KillTimer(nullptr, timer);
    EXPECT_EQ("&Seite einrichten;&Farben einstellen;Schri&ften einstellen;", g_menuItems);
    EXPECT_EQ(CPoint(column, 5), view->GetRButtonCell());

    // Held still for five timer ticks: the hand cursor and drag-scrolling.
    POINT screen = {LOWORD(press), HIWORD(press)};
    ClientToScreen(view->m_hWnd, &screen);
    // WM_TIMER carries no position, so the real pointer is put on the pressed point.
    SetCursorPos(screen.x, screen.y);
    view->SendMessageA(WM_RBUTTONDOWN, MK_RBUTTON, press);
    for (int i = 0; i < 5; ++i)
        view->SendMessageA(WM_TIMER, ID_TIMER_AUTOSCROLL, 0);
    // LoadCursor returns the same shared handle for a system cursor each time, so handles can be
    // compared; passing the hand again changes nothing.
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), view->SetPaneCursor(LoadCursor(nullptr, IDC_HAND)));
    // From row 5 up to row -2, above the window: the text follows the pointer by 7 lines.
    view->SendMessageA(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(LOWORD(press), 5 * ch - 7 * ch));
    EXPECT_EQ(7, view->GetScrollOrigin().y);
    g_menuItems.clear();
    view->SendMessageA(WM_RBUTTONUP, 0, MAKELPARAM(LOWORD(press), 5 * ch - 7 * ch));
    EXPECT_EQ("", g_menuItems); // ending a drag opens no menu
    EXPECT_EQ(7, view->GetScrollOrigin().y);
    EXPECT_NE(view->m_hWnd, GetCapture());

    // The cell of a press counts from the scrolled origin.
    timer = SetTimer(nullptr, 0, 50, ReadOpenMenu);
    view->SendMessageA(WM_RBUTTONDOWN, MK_RBUTTON, press);
    view->SendMessageA(WM_RBUTTONUP, 0, press);
    KillTimer(nullptr, timer);
    EXPECT_EQ(CPoint(column, 12), view->GetRButtonCell());
}

// Dragging by part of a cell shifts the painted cells by pixels; whole
// cells scroll; the release shows the cell grid again.
TEST_F(InputView, DragScrollingMovesByPixels)
{
    for (int i = 0; i < 300; ++i)
        view->store.InsertLine(i, "Zeile", 5);
    view->Sync();
    view->UpdateWindow();
    const int cw = view->GetCellWidth(), ch = view->GetCellHeight();
    const int margin = view->GetMarginWidth();
    const int x = margin + 100, y = 5 * ch;
    view->SendMessageA(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    view->SendMessageA(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x, y + 4)); // begins drag-scrolling
    ASSERT_EQ(LoadCursor(nullptr, IDC_HAND), view->SetPaneCursor(LoadCursor(nullptr, IDC_HAND)));

    const int rows = view->GetPageSize().cy;
    const struct {
        // Distance from the press, not from the move before, and counted against the pointer:
        // positive values pull the text left and up.
        int dx, dy;
        int originX, originY;
        int left, top; // of line 0 (or the first line shown) as painted
    } moves[] = {
        {0, ch / 2, 0, 0, margin, -(ch / 2)},              // offset only: everything moves up
        {cw + cw / 2, ch / 2, 1, 0, margin - cw / 2, -(ch / 2)},
        {cw + cw / 2, 2 * ch + 1, 1, 2, margin - cw / 2, -1},
        {-3 * cw, -ch / 2, 0, 0, margin, 0},               // below 0: the grid
    };
    for (const auto &m : moves) {
        view->printed.clear();
        view->SendMessageA(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x - m.dx, y - m.dy));
        EXPECT_EQ(CPoint(m.originX, m.originY), view->GetScrollOrigin()) << m.dx << "," << m.dy;
        const RECT first = view->PrintedAt(m.originY);
        EXPECT_EQ(m.left, first.left) << m.dx << "," << m.dy;
        EXPECT_EQ(m.top, first.top) << m.dx << "," << m.dy;
        // A row shifted up brings one more line into the pane.
        EXPECT_EQ(m.top < 0, view->PrintedAt(m.originY + rows).top > -1000) << m.dx << "," << m.dy;
    }

    view->SendMessageA(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x - cw - cw / 2, y - ch - ch / 2));
    // Cleared after the last move, so the positions below can come only from the painting that the
    // release causes. The half cell left over is dropped and the origin stays at (1, 1).
    view->printed.clear();
    view->SendMessageA(WM_RBUTTONUP, 0, MAKELPARAM(x - cw - cw / 2, y - ch - ch / 2));
    EXPECT_EQ(CPoint(1, 1), view->GetScrollOrigin());
    EXPECT_EQ(margin, view->PrintedAt(1).left);
    EXPECT_EQ(0, view->PrintedAt(1).top);
}

} // namespace
