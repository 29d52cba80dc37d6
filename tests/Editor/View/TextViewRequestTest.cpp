#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Support/TestSupport.h"

#include "Framework/CmdUI.h"
#include "Framework/WinApp.h"
#include "WinKit/Clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A command item that remembers what the update handler said.
struct RecordingCmdUI : CCmdUI {
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

class TextViewWindow : public qwtest::ViewHostTest {
protected:
    TextViewWindow() : ViewHostTest("TextViewRequests") {}
    void SetUp() override
    {
        ViewHostTest::SetUp();
        savedOptions = ViewOptions;
        savedTabWidth = CTextView::GetTabWidth();
    }
    void TearDown() override
    {
        host.Close();
        ViewOptions = savedOptions;
        ViewOptions &= ~VIEWOPT_CHANGED;
        ViewHostTest::TearDown();
    }

    // A view with a window; the window deletes its view when it goes.
    CTextView *Create(int flags = 0, const char *name = "TextRequests")
    {
        return host.Place(new CTextView(2048, 50000, flags, name));
    }

    unsigned savedOptions = 0;
    int savedTabWidth = 4;
};

TEST_F(TextViewWindow, OptionsAreSharedAndChangedOnlyByTheOwnThreadsBlocks)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    HWND hwnd = view->m_hWnd;
    EXPECT_EQ(VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD, ViewOptions & (VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD));
    ViewOptions &= ~(VIEWOPT_LINE_NUMBERS | VIEWOPT_CHANGED);
    const unsigned before = ViewOptions;
    EXPECT_EQ((LRESULT)before, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETOPTIONS, 0));

    // Line numbers on: the word outside the mask stays, the margin opens.
    ViewRequestArgs on = {(int)(0xFFFFFFFF), (int)VIEWOPT_LINE_NUMBERS, nullptr, nullptr};
    EXPECT_EQ((LRESULT)before, SendViewRequest(hwnd, VIEWREQ_SETOPTIONS, on));
    EXPECT_EQ(before | VIEWOPT_LINE_NUMBERS | VIEWOPT_CHANGED, ViewOptions);
    EXPECT_EQ(view->GetNumberMarginWidth(), view->GetMarginWidth());

    // The same word again changes nothing, not even the changed bit.
    ViewOptions &= ~VIEWOPT_CHANGED;
    EXPECT_EQ((LRESULT)(before | VIEWOPT_LINE_NUMBERS), SendViewRequest(hwnd, VIEWREQ_SETOPTIONS, on));
    EXPECT_EQ(0u, ViewOptions & VIEWOPT_CHANGED);

    // A block not handed over by SendViewRequest is never read: sent
    // directly, from another thread, or a pointer that is not valid here.
    ViewRequestArgs off = {0, (int)VIEWOPT_LINE_NUMBERS, nullptr, nullptr};
    const unsigned now = ViewOptions;
    EXPECT_EQ(0, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SETOPTIONS, (LPARAM)&off));
    LRESULT fromThread = -1;
    std::atomic<bool> done(false);
    std::thread other([&] {
        fromThread = SendViewRequest(hwnd, VIEWREQ_SETOPTIONS, off);
        done = true;
    });
    for (DWORD i = 0; i < qwtest::kEventWaitMs / 10 && !done; ++i) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // answers the sent message
        Sleep(10);
    }
    other.join();
    EXPECT_EQ(0, fromThread);
    for (UINT code : {VIEWREQ_SETOPTIONS, VIEWREQ_FIND, VIEWREQ_REPLACE, VIEWREQ_MARKWORD, VIEWREQ_MARKCARETWORD})
        EXPECT_EQ(0, SendMessageA(hwnd, WM_VIEW_REQUEST, code, 0x10)) << code;
    EXPECT_EQ(now, ViewOptions);
}

TEST_F(TextViewWindow, SelectToAnswersTheAnchorBeforeTheMove)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    HWND hwnd = view->m_hWnd;
    view->InsertTextZ("first line\r\nsecond line\r\nthird", 0, 0, TEXT_UTF8);
    view->SetCursorPos(3, 0, 0);
    // Without a selection the anchor is the caret before the move.
    EXPECT_EQ(MAKELONG(3, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, MAKELONG(5, 1)));
    EXPECT_EQ(MAKELONG(5, 1), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    EXPECT_EQ(MAKELONG(3, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, MAKELONG(2, 2)));
    EXPECT_EQ(MAKELONG(3, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
    EXPECT_EQ(2, view->GetSelectionMode());
}

// While the program waits for another one, the requests that would move
// the caret, the selection or the scroll origin or change the tab width are
// answered 0 and do nothing; those that read are answered.
TEST_F(TextViewWindow, RequestsThatChangeTheViewAreRefusedDuringAWaitForAProgram)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    HWND hwnd = view->m_hWnd;
    view->InsertTextZ("first line\r\nsecond line\r\nthird", 0, 0, TEXT_UTF8);
    view->SetCursorPos(1, 0, 0);
    view->SetCursorPos(4, 0, CARET_EXTEND);
    const int tabWidth = CTextView::GetTabWidth();
    {
        const CProgramWait waiting;
        for (UINT code : {VIEWREQ_MOVECURSOR, VIEWREQ_SCROLLTO, VIEWREQ_SELECTTO, VIEWREQ_SETTABWIDTH})
            EXPECT_EQ(0, SendMessageA(hwnd, WM_VIEW_REQUEST, code, code == VIEWREQ_SETTABWIDTH ? 8 : MAKELONG(2, 2)))
                << code;
        EXPECT_EQ(MAKELONG(4, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        EXPECT_EQ(MAKELONG(1, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
        EXPECT_EQ(0, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0));
        EXPECT_EQ(tabWidth, CTextView::GetTabWidth());
    }
    EXPECT_EQ(MAKELONG(1, 0), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, MAKELONG(2, 2)));
    EXPECT_EQ(MAKELONG(2, 2), SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
}

TEST_F(TextViewWindow, CellSizeAndTabWidthRequests)
{
    CTextView *view = Create();
    CTextView *twin = Create();
    ASSERT_TRUE(view && twin);
    HWND hwnd = view->m_hWnd;
    EXPECT_EQ(MAKELONG(view->GetCellWidth(), view->GetCellHeight()),
              SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0));
    EXPECT_GT(view->GetCellHeight(), 0);

    view->SetTabWidth(4);
    view->InsertTextZ("\tab\r\n  \tx", 0, 0, TEXT_UTF8);
    twin->InsertTextZ("a\tb", 0, 0, TEXT_UTF8);
    EXPECT_EQ(6, CLineStore::DisplayWidth(view->GetLine(0)));
    ViewOptions &= ~VIEWOPT_CHANGED;
    // Out of range or unchanged: nothing happens, the present width answers.
    for (int width : {0, 33, -1, 4}) {
        EXPECT_EQ(4, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, width)) << width;
        EXPECT_EQ(0u, ViewOptions & VIEWOPT_CHANGED) << width;
    }
    EXPECT_EQ(4, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, 8));
    EXPECT_EQ(8, CTextView::GetTabWidth());
    EXPECT_NE(0u, ViewOptions & VIEWOPT_CHANGED);
    // Every view of the settings measures its lines with the new width.
    EXPECT_EQ(10, CLineStore::DisplayWidth(view->GetLine(0)));
    EXPECT_EQ(9, CLineStore::DisplayWidth(view->GetLine(1)));
    EXPECT_EQ(8, view->GetLineStore().GetIndentWidth(1));
    EXPECT_EQ(9, CLineStore::DisplayWidth(twin->GetLine(0)));
    EXPECT_EQ(1, view->ColumnToOffset(0, 8));
    EXPECT_EQ(8, SendMessageA(hwnd, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, 32));
    view->SetTabWidth(savedTabWidth);
}

TEST_F(TextViewWindow, CaretWordTimerAndFocusNotifications)
{
    CTextView *plain = Create();
    CTextView *noCaretWord = Create(TEXTVIEW_NO_CARET_WORD);
    ASSERT_TRUE(plain && noCaretWord);
    // A running timer is the only one KillTimer succeeds on.
    EXPECT_TRUE(KillTimer(plain->m_hWnd, ID_TIMER_CARET_WORD));
    EXPECT_FALSE(KillTimer(noCaretWord->m_hWnd, ID_TIMER_CARET_WORD));

    SetForegroundWindow(host.Parent());
    host.notifications.clear();
    SetFocus(plain->m_hWnd);
    ASSERT_EQ(plain->m_hWnd, GetFocus());
    SetFocus(noCaretWord->m_hWnd);
    std::vector<UINT> gained;
    for (UINT code : host.notifications)
        if (code == VN_FOCUSGAINED || code == VN_FOCUSLOST)
            gained.push_back(code);
    EXPECT_EQ((std::vector<UINT>{VN_FOCUSGAINED, VN_FOCUSLOST, VN_FOCUSGAINED}), gained);
    // The focus timer runs only in the view with the focus.
    EXPECT_FALSE(KillTimer(plain->m_hWnd, ID_TIMER_FOCUS));
    EXPECT_TRUE(KillTimer(noCaretWord->m_hWnd, ID_TIMER_FOCUS));
}

TEST_F(TextViewWindow, CommandStates)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);

    // Paste: editable and text on the clipboard.
    ASSERT_TRUE(OpenClipboard(host.Parent()));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(text), "abc", 4);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
    RecordingCmdUI paste(ID_EDIT_PASTE);
    EXPECT_TRUE(view->OnCmdMsg(ID_EDIT_PASTE, CN_UPDATE_COMMAND_UI, &paste, nullptr));
    EXPECT_EQ(TRUE, paste.enabled);
    view->SetEditable(0);
    paste.DoUpdate(view, FALSE);
    EXPECT_EQ(FALSE, paste.enabled);
    view->SetEditable(1);
    ASSERT_TRUE(OpenClipboard(host.Parent()));
    EmptyClipboard();
    CloseClipboard();
    // The paste stays enabled until a look of its own found no text.
    ASSERT_TRUE(qwtest::WaitFor([] { return !Clip_HasText(); }));
    paste.DoUpdate(view, FALSE);
    EXPECT_EQ(FALSE, paste.enabled);

    // Cut, copy and delete follow the selection; undo and redo the ring.
    auto stateOf = [&](UINT id) {
        RecordingCmdUI item(id);
        item.DoUpdate(view, FALSE);
        return item.enabled;
    };
    view->InsertTextZ("some text", 0, 0, TEXT_UTF8);
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR, ID_EDIT_UNDO, ID_EDIT_REDO})
        EXPECT_EQ(FALSE, stateOf(id)) << id;
    view->SetCursorPos(0, 0, 0);
    view->SelectTo(4, 0);
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR})
        EXPECT_EQ(TRUE, stateOf(id)) << id;
    view->InsertAtCaret("any", TEXT_UTF8);
    EXPECT_EQ(TRUE, stateOf(ID_EDIT_UNDO));
    EXPECT_EQ(FALSE, stateOf(ID_EDIT_REDO));
    view->UndoRedo(-1);
    EXPECT_EQ(FALSE, stateOf(ID_EDIT_UNDO));
    EXPECT_EQ(TRUE, stateOf(ID_EDIT_REDO));
    EXPECT_EQ(FALSE, stateOf(ID_EDIT_FIND_NEXT)); // nothing searched yet

    // Caret-word highlight: available, not disabled, mode not 3; checked
    // while the mode is not 0.
    struct Case {
        unsigned options;
        int flags;
        int enabled;
        int checked;
    } cases[] = {
        {VIEWOPT_CARET_WORD | 0x000000, 0, TRUE, 0},
        {VIEWOPT_CARET_WORD | 0x100000, 0, TRUE, 1},
        {VIEWOPT_CARET_WORD | 0x300000, 0, FALSE, 1},
        {0x100000, 0, FALSE, 1},
        {VIEWOPT_CARET_WORD | 0x200000, TEXTVIEW_NO_CARET_WORD, FALSE, 1},
    };
    CTextView *noCaretWord = Create(TEXTVIEW_NO_CARET_WORD);
    for (const Case &c : cases) {
        CTextView *target = c.flags ? noCaretWord : view;
        ViewOptions = (ViewOptions & ~(VIEWOPT_CARET_WORD | VIEWOPT_CARET_WORD_MODE)) | c.options;
        RecordingCmdUI item(ID_EDIT_CARET_WORD);
        item.DoUpdate(target, FALSE);
        EXPECT_EQ(c.enabled, item.enabled) << std::hex << c.options;
        EXPECT_EQ(c.checked, item.checked) << std::hex << c.options;
    }
}

void __cdecl RecordColored(CTextView *, INT_PTR user, int line)
{
    reinterpret_cast<std::vector<int> *>(user)->push_back(line);
}

TEST(TextViewChanges, ChangedLinesGoToTheColouringAndClearingResetsTheScheme)
{
    CTextView view(2048, 50000, 0, "TextViewChanges");
    view.InsertTextZ("a\r\nb\r\nc", 0, 0, TEXT_UTF8);
    view.SetPlainColor(2);
    ASSERT_TRUE(view.GetScheme().IsPlain());

    std::vector<int> colored;
    view.SetHook(VIEWHOOK_LINECOLORED, (ViewHookProc)RecordColored, (INT_PTR)&colored);
    view.InsertTextZ("x", 0, 2, TEXT_UTF8);
    view.InsertTextZ("y", 0, 7, TEXT_UTF8); // past the end: a new last line
    view.SetLineText("z", 1, TEXT_UTF8);
    EXPECT_EQ((std::vector<int>{2, 3, 1}), colored);

    view.SetModified(1);
    EXPECT_EQ(1, view.DeleteAll());
    EXPECT_FALSE(view.GetScheme().IsPlain());
    EXPECT_EQ(0, view.GetLineCount());
}

} // namespace
