// The text view's status panes and context menu: the position text sent to
// the main window while the view has the focus, and the menu's items, their
// images and their states.
#include "Editor/View/TextView.h"

#include "Editor/App/StatusPanes.h"
#include "Editor/View/ViewStatusText.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"
#include "WinKit/Clipboard.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ViewStatusText, PositionAndSelectionSize)
{
    struct Case {
        int caretColumn, caretLine;
        bool selection;
        int anchorColumn, anchorLine;
        const char *text;
    } cases[] = {
        {0, 0, false, 0, 0, " Zeile: 1  Spalte: 1"},
        {0, 7, true, 2, 5, " Zeile: 8  Spalte: 1 (Y:2)"},  // the later end at column 0
        {3, 7, true, 2, 5, " Zeile: 8  Spalte: 4 (Y:3)"},
        {2, 5, true, 3, 7, " Zeile: 6  Spalte: 3 (Y:3)"},  // the anchor is the later end
        {2, 3, true, 7, 3, " Zeile: 4  Spalte: 3 (X:5)"},
        {9, 99999, false, 0, 0, " Zeile: 100000  Spalte: 10"},
    };
    for (const Case &c : cases) {
        char text[256];
        const int length = ViewStatus_FormatPosition(text, sizeof text, c.caretColumn, c.caretLine, c.selection,
                                                     c.anchorColumn, c.anchorLine);
        EXPECT_STREQ(c.text, text);
        EXPECT_EQ((int)strlen(c.text), length);
    }
    // Cut to the buffer, always terminated.
    for (int capacity : {1, 10, 22, 25}) {
        char text[32];
        // The fill makes a missing terminator show: the compare below would run on into the x's.
        memset(text, 'x', sizeof text);
        // The full text has 26 characters, so each capacity here cuts it. Capacity 22 leaves 21
        // characters, ending at the blank before the bracket; capacity 1 leaves only the
        // terminator. The result is the length written, not the length the full text would need.
        const int length = ViewStatus_FormatPosition(text, capacity, 4, 1, true, 0, 1);
        EXPECT_EQ(capacity - 1, length) << capacity;
        EXPECT_EQ(std::string(" Zeile: 2  Spalte: 5 (X:4)").substr(0, capacity - 1), text) << capacity;
    }
    EXPECT_STREQ("Einf.", ViewStatus_ModeText(true));
    EXPECT_STREQ("Über.", ViewStatus_ModeText(false));
}

// A main window that records the pane requests it gets.
struct PaneCall {
    WPARAM code;
    // Stays -1 for requests that carry no text.
    int pane;
    std::string text;
    // Filled only from a list of user panes. A list with a count of 0 leaves it empty, which is
    // how the removal of the panes shows.
    std::vector<int> widths;
};
// Global because the window procedure has no way to the fixture. SetUp empties it, and TakeTexts
// empties it each time it has read it.
std::vector<PaneCall> s_calls;

// The structures behind lParam are the sender's, so texts and widths are copied into the record
// before the procedure returns.
LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creating the window also comes through here, and it succeeds only if those messages get
    // their default handling.
    if (message != WM_STATUS_PANES)
        return DefWindowProcA(window, message, wParam, lParam);
    PaneCall call = {wParam, -1, "", {}};
    if (wParam == STATUS_PANES_SET_TEXT) {
        const StatusPaneRequest *request = (const StatusPaneRequest *)lParam;
        call.pane = request->pane;
        call.text = request->text ? request->text : "<null>";
    } else if (wParam == STATUS_PANES_SET_USER) {
        const StatusPaneList *list = (const StatusPaneList *)lParam;
        for (int i = 0; i < list->count; ++i) {
            // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
            // procedure must return an LRESULT.
            EXPECT_EQ(0u, list->ids[i]);
            call.widths.push_back(list->widths[i]);
        }
    }
    s_calls.push_back(call);
    return 1;
}

// Puts a bare window in the place of the application's main window, so that what the view sends to
// its status panes ends in s_calls instead of in a real status bar.
class StatusView : public qwtest::ViewHostTest {
protected:
    StatusView() : ViewHostTest("StatusView") {}
    void SetUp() override
    {
        ViewHostTest::SetUp();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingFrameProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QwTestStatusFrame";
        // The class stays registered when a test ends. In a later test of the same process this
        // call fails and the first registration serves.
        RegisterClassA(&wc);
        HWND frame = CreateWindowExA(0, wc.lpszClassName, "Rahmen", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                     wc.hInstance, nullptr);
        ASSERT_NE(nullptr, frame);
        m_frame.Attach(frame);
        // Set before the view is placed, so that the view has a main window to send to from its
        // start.
        AfxGetApp()->m_pMainWnd = &m_frame;
        // Saved before the view is made, because making one adds highlight bits to the shared
        // options.
        m_options = ViewOptions;
        view = host.Place(new CTextView(2048, 50000, 0, "StatusText"));
        ASSERT_NE(nullptr, view);
        // Drops whatever was sent while the view was placed; each test starts with an empty
        // record.
        s_calls.clear();
    }
    // The order matters: the view goes while the frame still lives, so a last pane request finds a
    // window, and the application lets go of m_frame before its window is destroyed.
    void TearDown() override
    {
        host.Close();
        AfxGetApp()->m_pMainWnd = nullptr;
        DestroyWindow(m_frame.Detach());
        // Without the changed bit, a view made later does not write these options to the registry
        // when it goes.
        ViewOptions = m_options & ~VIEWOPT_CHANGED;
        ViewHostTest::TearDown();
    }
    // The texts sent since the last call, as "pane:text".
    std::vector<std::string> TakeTexts()
    {
        std::vector<std::string> texts;
        for (const PaneCall &call : s_calls)
            if (call.code == STATUS_PANES_SET_TEXT)
                texts.push_back(std::to_string(call.pane) + ":" + call.text);
        // Pane layouts are dropped here too, not only the texts returned. A test that wants to see
        // them must look at s_calls first.
        s_calls.clear();
        return texts;
    }
    // SetFocus delivers WM_SETFOCUS before it returns, so the requests that follow from the focus
    // are already recorded when this comes back.
    void Focus()
    {
        SetForegroundWindow(host.Parent());
        SetFocus(view->m_hWnd);
    }

    CTextView *view = nullptr;
    CWnd m_frame;
    unsigned m_options = 0;
};

TEST_F(StatusView, PanesFollowTheFocusAndTheCaret)
{
    view->InsertTextZ("erste Zeile\r\nzweite Zeile\r\ndritte", 0, 0, TEXT_UTF8);
    EXPECT_EQ(0, view->UpdateStatus()); // no focus, nothing sent
    EXPECT_TRUE(s_calls.empty());

    Focus();
    ASSERT_EQ(view->m_hWnd, GetFocus());
    ASSERT_FALSE(s_calls.empty());
    // The panes must exist before they get a text, so the layout comes first. It is checked before
    // TakeTexts, which would drop it.
    EXPECT_EQ(STATUS_PANES_SET_USER, s_calls[0].code);
    EXPECT_EQ((std::vector<int>{-22, -4}), s_calls[0].widths);
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 1  Spalte: 1", "1:Einf."}), TakeTexts());

    view->SetCursorPos(4, 1, 0);
    // Only the position changed, yet both panes are sent again; a change of the insert mode below
    // does the same.
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 2  Spalte: 5", "1:Einf."}), TakeTexts());
    // Unchanged: nothing goes out.
    EXPECT_EQ(0, view->UpdateStatus());
    view->SetCursorPos(4, 1, 0);
    EXPECT_TRUE(TakeTexts().empty());

    view->SelectTo(2, 2);
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 3  Spalte: 3 (Y:2)", "1:Einf."}), TakeTexts());
    // The selection goes, the caret stays: the text changes all the same.
    view->SetCursorPos(2, 2, 0);
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 3  Spalte: 3", "1:Einf."}), TakeTexts());

    view->OnKeyDownHook(VK_INSERT, 0);
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 3  Spalte: 3", "1:Über."}), TakeTexts());
    view->OnKeyDownHook(VK_INSERT, 0);
    // The second key brings insert mode back. Its texts are dropped here so that the loss of the
    // focus can be checked as exactly one request.
    TakeTexts();

    // Losing the focus removes the panes; no text follows.
    SetFocus(host.Parent());
    ASSERT_EQ(1u, s_calls.size());
    EXPECT_EQ(STATUS_PANES_SET_USER, s_calls[0].code);
    EXPECT_TRUE(s_calls[0].widths.empty());
    s_calls.clear();
    // The caret moves to where the text would differ, so the silence comes from the missing focus
    // and not from an unchanged position.
    view->SetCursorPos(0, 0, 0);
    EXPECT_EQ(0, view->UpdateStatus());
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(StatusView, CharactersThatWaitInTheQueueShowTheirPositionOnceTheLastIsTyped)
{
    view->InsertTextZ("abc", 0, 0, TEXT_UTF8);
    Focus();
    TakeTexts();
    // Characters queued faster than the view paints: the panes get the
    // position after the last one, once.
    for (char c : std::string("vwxyz"))
        ASSERT_TRUE(PostMessageA(view->m_hWnd, WM_CHAR, (WPARAM)c, 1));
    qwtest::ViewHost::Pump();
    // Five characters from column 0 leave the caret at column 5, shown as 6. An update after each
    // key would give five pairs of texts here instead of one.
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 1  Spalte: 6", "1:Einf."}), TakeTexts());
    // A single key shows at once.
    SendMessageA(view->m_hWnd, WM_CHAR, 'q', 1);
    // Sent rather than posted, the key is handled before SendMessage returns, with no other
    // character waiting: column 6, shown as 7.
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 1  Spalte: 7", "1:Einf."}), TakeTexts());
    SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ((std::vector<std::string>{"0: Zeile: 1  Spalte: 6", "1:Einf."}), TakeTexts());
}

// A status hook that writes line and column as it gets them, counted from 0. Its result is the
// state the view compares with the last one; user points to the test's own variable, so a test
// changes the state without setting the hook again.
int __cdecl FixedStatus(CTextView *, INT_PTR user, int column, int line, int lastState, char *text)
{
    (void)lastState;
    snprintf(text, 256, "Eigen %d/%d", line, column);
    return *(int *)user;
}

TEST_F(StatusView, TheStatusHookWritesTheTextAndDecidesByItsState)
{
    int state = 7;
    view->SetHook(VIEWHOOK_STATUSTEXT, (ViewHookProc)FixedStatus, (INT_PTR)&state);
    view->InsertTextZ("abc", 0, 0, TEXT_UTF8);
    Focus();
    // The hook replaces only the position text; the mode pane keeps the view's own.
    EXPECT_EQ((std::vector<std::string>{"0:Eigen 0/0", "1:Einf."}), TakeTexts());
    view->SetCursorPos(2, 0, 0); // the same state: nothing
    EXPECT_TRUE(TakeTexts().empty());
    state = 8;
    // With a new state the update goes out and returns 1. The text shows column 2, where the caret
    // went unreported under the old state.
    EXPECT_EQ(1, view->UpdateStatus());
    EXPECT_EQ((std::vector<std::string>{"0:Eigen 0/2", "1:Einf."}), TakeTexts());
}

TEST_F(StatusView, AKeyThatLeavesNothingToPaintStillUpdatesThePanes)
{
    int state = 7;
    view->SetHook(VIEWHOOK_STATUSTEXT, (ViewHookProc)FixedStatus, (INT_PTR)&state);
    view->InsertTextZ("abc", 0, 0, TEXT_UTF8);
    Focus();
    TakeTexts();
    // A key the text does not use paints nothing; the panes still show
    // the state the hook gives after it.
    state = 9;
    // The caret stays at 0/0, so only the new state can have caused the update.
    SendMessageA(view->m_hWnd, WM_KEYDOWN, VK_F9, 1);
    EXPECT_EQ((std::vector<std::string>{"0:Eigen 0/0", "1:Einf."}), TakeTexts());
}

// A view whose context menu items can be read without showing the menu.
class MenuView : public CTextView {
public:
    explicit MenuView(int flags) : CTextView(2048, 50000, flags, "StatusText") {}
    using CTextView::FillContextMenu;
    // The client point of a cell's middle.
    POINT PointOf(int column, int line) const
    {
        // Aims at the middle of the cell, so that rounding cannot hit a neighbour. With a margin
        // of 20 and cells 8 wide, column 5 gives 20 + 40 + 4 = 64. The scroll position is not
        // taken into account, so the view must stand at its origin.
        return {GetMarginWidth() + column * GetCellWidth() + GetCellWidth() / 2,
                line * GetCellHeight() + GetCellHeight() / 2};
    }
};

struct MenuItem {
    UINT id;
    std::string text;
    bool enabled;
    bool image;
};

std::vector<MenuItem> ReadMenu(HMENU menu)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // The images are looked for among the check mark bitmaps: an item counts as having one
        // when its bitmap for the unchecked state is set.
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_CHECKMARKS | MIIM_FTYPE;
        // Windows copies the text only into a buffer given to it, and changes cch to the length
        // copied; both are therefore set anew for each item.
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, (UINT)i, TRUE, &info);
        // A separator has no text or command of its own to compare, so it gets a fixed entry that
        // the expected lists can name.
        if (info.fType & MFT_SEPARATOR)
            items.push_back({0, "-", true, false});
        else
            items.push_back({info.wID, text, !(info.fState & MFS_GRAYED), info.hbmpUnchecked != nullptr});
    }
    return items;
}

// A null text leaves the clipboard empty. The function returns nothing because ASSERT_TRUE needs
// that.
void PutClipboardText(HWND owner, const char *text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    if (text) {
        // SetClipboardData wants a movable block, and CF_TEXT ends at its NUL, hence the extra
        // byte.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
        memcpy(GlobalLock(block), text, strlen(text) + 1);
        GlobalUnlock(block);
        // From here the block belongs to the system and must not be freed.
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

TEST_F(StatusView, ContextMenuItemsImagesAndStates)
{
    MenuView *menuView = host.Place(new MenuView(0));
    MenuView *readOnly = host.Place(new MenuView(TEXTVIEW_READ_ONLY));
    ASSERT_TRUE(menuView && readOnly);
    for (CTextView *v : {(CTextView *)menuView, (CTextView *)readOnly})
        v->InsertTextZ("wort   zwei", 0, 0, TEXT_UTF8);
    // Any text will do: it lets the paste item be enabled where the view can be written to.
    PutClipboardText(host.Parent(), "x");

    // In "wort   zwei" column 1 lies in the first word and column 5 in the blanks. Without a
    // selection the copy item gets the id for copying a word; on blanks it keeps that id but is
    // greyed and reads as the plain copy. Read-only greys paste and replace.
    struct Case {
        const char *what;
        MenuView *view;
        bool select;
        int column;       // the clicked cell's column on line 0
        bool ownMenu;
        UINT copyId;
        const char *copyText;
        bool cut, copy, paste, replace;
    } cases[] = {
        {"selection", menuView, true, 1, true, ID_EDIT_COPY, "&Kopieren", true, true, true, true},
        {"on a word", menuView, false, 1, true, ID_EDIT_COPY_WORD, "&Kopiere Wort", false, true, true, true},
        {"on blanks", menuView, false, 5, true, ID_EDIT_COPY_WORD, "&Kopieren", false, false, true, true},
        {"given menu", menuView, false, 1, false, ID_EDIT_COPY_WORD, "&Kopiere Wort", false, true, true, true},
        {"read-only", readOnly, false, 1, true, ID_EDIT_COPY_WORD, "&Kopiere Wort", false, true, false, false},
    };
    for (const Case &c : cases) {
        // Removes the selection an earlier case left in the same view.
        c.view->SetCursorPos(0, 0, 0);
        if (c.select)
            c.view->SelectTo(4, 0);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        const POINT at = c.view->PointOf(c.column, 0);
        EXPECT_FALSE(c.view->FillContextMenu(menu, at.x, at.y, c.ownMenu));
        const std::vector<MenuItem> items = ReadMenu(menu.GetSafeHmenu());
        // Fatal, as the loop below indexes arrays of nine with the item's number.
        ASSERT_EQ(9u, items.size()) << c.what;
        const UINT ids[] = {ID_EDIT_CUT, c.copyId, ID_EDIT_PASTE, ID_EDIT_CLEAR, 0,
                            ID_EDIT_FIND, ID_EDIT_REPLACE, 0, ID_VIEW_OPTIONS};
        const char *texts[] = {"&Ausschneiden", c.copyText, "&Einfügen", "&Löschen", "-",
                               "&Suchen", "&Erset&zen", "-", "&Einstellungen"};
        // Delete follows cut, since both need a selection in a view that can be changed.
        const bool enabled[] = {c.cut, c.copy, c.paste, c.cut, true, true, c.replace, true, true};
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(ids[i], items[i].id) << c.what << " item " << i;
            EXPECT_EQ(texts[i], items[i].text) << c.what << " item " << i;
            EXPECT_EQ(enabled[i], items[i].enabled) << c.what << " item " << i;
            // Images on cut, copy, paste, delete and find, and only in a
            // menu of the view's own.
            const bool imaged = i <= 3 || i == 5;
            EXPECT_EQ(c.ownMenu && imaged, items[i].image) << c.what << " item " << i;
        }
        menu.DestroyMenu();
    }

    // Paste needs text on the clipboard.
    PutClipboardText(host.Parent(), nullptr);
    // The paste stays enabled until a look of its own found no text.
    ASSERT_TRUE(qwtest::WaitFor([] { return !Clip_HasText(); }));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menuView->FillContextMenu(menu, 0, 0, false);
    EXPECT_FALSE(ReadMenu(menu.GetSafeHmenu())[2].enabled);
    menu.DestroyMenu();
}

// The start values cannot come from a real call, so a hook that never ran shows. The result is
// what the hook hands back to the view: 0 lets the view add its items, 1 keeps them out.
struct MenuHookCall {
    int column = -1, line = -1;
    std::string word = "<none>";
    int result = 0;
};

// The word is null when the point is not on a misspelt word. It is copied so that the test can
// read it after the menu is filled.
int __cdecl RecordMenuHook(CTextView *, INT_PTR user, HMENU, int column, int line, const char *word)
{
    MenuHookCall *call = (MenuHookCall *)user;
    call->column = column;
    call->line = line;
    call->word = word ? word : "<none>";
    return call->result;
}

TEST_F(StatusView, TheMenuHookGetsTheMisspeltWordAndMayTakeTheMenu)
{
    MenuView *menuView = host.Place(new MenuView(0));
    ASSERT_NE(nullptr, menuView);
    menuView->InsertTextZ("ein Wrot hier", 0, 0, TEXT_UTF8);
    // Bytes 4 to 7 carry the misspelling mark, in the colours of a line
    // that was read (so that they are not coloured again).
    menuView->GetColorAt(0, 0);
    CLineStore &store = menuView->GetLineStore();
    TextLine *line = store.GetLineForUpdate(0);
    // One colour byte per byte of the line, all zero, so only the bytes set below count as
    // misspelt and no dictionary is needed.
    ASSERT_TRUE(store.SetLineColours(line, (unsigned char *)calloc((size_t)line->length, 1)));
    for (int i = 4; i < 8; ++i)
        store.LineColours(line)[i] = COLOR_MISSPELT;
    MenuHookCall call;
    menuView->SetHook(VIEWHOOK_CONTEXTMENU, (ViewHookProc)RecordMenuHook, (INT_PTR)&call);

    // Column 5 lies inside the marked word, columns 1 and 9 in the correct words on either side.
    struct Case {
        int column;
        const char *word;
    } cases[] = {{5, "Wrot"}, {1, "<none>"}, {9, "<none>"}};
    for (const Case &c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        const POINT at = menuView->PointOf(c.column, 0);
        EXPECT_FALSE(menuView->FillContextMenu(menu, at.x, at.y, true));
        EXPECT_EQ(c.column, call.column);
        EXPECT_EQ(0, call.line);
        EXPECT_EQ(c.word, call.word) << c.column;
        menu.DestroyMenu();
    }
    // The word of the last menu that found one is selected on demand.
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    POINT at = menuView->PointOf(6, 0);
    call.result = 1; // the owner takes the menu: the view adds nothing
    EXPECT_TRUE(menuView->FillContextMenu(menu, at.x, at.y, true));
    EXPECT_EQ(0, GetMenuItemCount(menu.GetSafeHmenu()));
    menu.DestroyMenu();
    // The view remembers the word even though the hook took the menu, so the owner's own menu can
    // still act on it.
    EXPECT_EQ(1, menuView->SelectContextWord());
    char *text = nullptr;
    const CPoint anchor = menuView->GetAnchor();
    // The selection reaches from the anchor to the caret, so the text between them is the selected
    // word. The buffer is the caller's to free.
    menuView->GetText(&text, anchor.x, anchor.y, menuView->GetCursorPos().x, 0, TEXT_UTF8);
    EXPECT_STREQ("Wrot", text);
    free(text);
}

TEST_F(StatusView, CopyWordPutsTheWordUnderTheMenuOnTheClipboard)
{
    MenuView *menuView = host.Place(new MenuView(0));
    ASSERT_NE(nullptr, menuView);
    menuView->InsertTextZ("eins zwei_drei vier", 0, 0, TEXT_UTF8);
    // A text that differs from the expected word, so a copy that did nothing would show.
    PutClipboardText(host.Parent(), "alt");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const POINT at = menuView->PointOf(8, 0);
    // Filling the menu is what notes the word at the point; the command sent below carries no
    // position. Column 8 lies in "zwei_drei", which counts as one word with its underscore.
    menuView->FillContextMenu(menu, at.x, at.y, false);
    menu.DestroyMenu();
    SendMessageA(menuView->m_hWnd, WM_COMMAND, ID_EDIT_COPY_WORD, 0);
    ASSERT_TRUE(OpenClipboard(host.Parent()));
    HANDLE data = GetClipboardData(CF_TEXT);
    // Copied while the clipboard is still open. The handle stays the clipboard's, so it is
    // unlocked but not freed.
    std::string copied = data ? (const char *)GlobalLock(data) : "<none>";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ("zwei_drei", copied);
}

} // namespace
