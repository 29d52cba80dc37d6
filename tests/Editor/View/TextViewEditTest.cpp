// Typing into a real text view: posted keys change the line store through
// the view's hooks; the undo and redo commands walk the whole way back and
// forth byte for byte; the change veto stops typing.
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Editor/ViewHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class TypingView : public qwtest::ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        view = host.Place(new CTextView(2048, 50000, 0, "TypingTest"), 500, 400);
        ASSERT_NE(nullptr, view);
        view->GetEditor().SetBeep(nullptr);
        view->SetCaretMode(AVCARET_VISIBLE | AVCARET_THIN);
    }
    std::string Text()
    {
        char *text = nullptr;
        // The buffer comes from GetText and belongs to the caller, hence the free below.
        int length = view->GetText(&text, 0, 0, 0, view->GetLineCount(), TEXT_UTF8);
        std::string all(text ? text : "", length);
        free(text);
        return all;
    }
    // Posting only queues the message. The key takes effect when Type pumps the queue, in the
    // order posted, so cursor keys posted before a Type call act before its characters.
    void Post(UINT message, WPARAM key) { PostMessageA(view->m_hWnd, message, key, 1); }
    void Type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            Post(WM_CHAR, (unsigned char)*c);
        host.Pump();
    }

    CTextView *view = nullptr;
};

TEST_F(TypingView, TypingUndoAllAndRedoAll)
{
    const std::string original = "def f(x):\r\n    return x\r\n";
    view->InsertTextZ(original.c_str(), 0, 0, TEXT_UTF8);
    view->SetModified(0);
    Post(WM_KEYDOWN, VK_DOWN);
    Post(WM_KEYDOWN, VK_END);
    Type(" + 1\r# done\rif x:\r\tpass");
    Post(WM_KEYDOWN, VK_HOME);
    Post(WM_KEYDOWN, VK_HOME);
    // The caret stands at column 0 of "\t\tpass": the first backspace joins the line to "\tif x:",
    // the second removes the colon, and the delete key below takes one of the two tabs.
    Type("\b\b");
    Post(WM_KEYDOWN, VK_DELETE);
    Type("Z\x7f");
    EXPECT_EQ("def f(x):\r\n    return x + 1\r\n\t# done\r\n\tif x\tpass\r\n", Text());
    EXPECT_TRUE(view->IsModified());
    const std::string edited = Text();

    int guard = 0;
    // The guard ends the loop should undo never report 0.
    while (view->UndoRedo(-1) && ++guard < 200) {
    }
    EXPECT_EQ(original, Text());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(CPoint(12, 1), view->GetCursorPos());

    // Far more redos than there are steps; the surplus ones must change nothing.
    for (int i = 0; i < 200; ++i)
        view->SendMessageA(WM_COMMAND, ID_EDIT_REDO, 0);
    EXPECT_EQ(edited, Text());
    EXPECT_TRUE(view->IsModified());
    // The last step was \x7f removing the "Z", so one undo brings just that letter back.
    view->SendMessageA(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ("def f(x):\r\n    return x + 1\r\n\t# done\r\n\tif xZ\tpass\r\n", Text());
}

// Returning 0 refuses the change. `user` carries the address of the caller's counter, which must
// live as long as the hook is set.
int __cdecl RefuseLineZero(CTextView *, INT_PTR user, int, int line, int)
{
    ++*reinterpret_cast<int *>(user);
    return line != 0;
}

TEST_F(TypingView, VetoAndReadOnlyKeepTheText)
{
    view->InsertTextZ("abc\r\ndef", 0, 0, TEXT_UTF8);
    int asked = 0;
    view->SetHook(VIEWHOOK_CHANGEVETO, (ViewHookProc)RefuseLineZero, (INT_PTR)&asked);
    Type("xy");
    EXPECT_EQ("abc\r\ndef\r\n", Text());
    EXPECT_EQ(2, asked);
    Post(WM_KEYDOWN, VK_DOWN);
    Type("xy");
    EXPECT_EQ("abc\r\nxydef\r\n", Text());
    view->ClearHook(VIEWHOOK_CHANGEVETO);

    view->SetEditable(0);
    Type("q\b\r");
    EXPECT_EQ("abc\r\nxydef\r\n", Text());
    // Undo is refused too, although "xy" was typed before.
    EXPECT_EQ(0, view->UndoRedo(-1));
}

TEST_F(TypingView, TabOnAMultiLineSelectionIndentsTheBlock)
{
    view->InsertTextZ("a\r\nb\r\nc", 0, 0, TEXT_UTF8);
    view->MoveCursor(0, 0, false);
    view->SelectTo(0, 2);
    Type("\t");
    EXPECT_EQ("\ta\r\n\tb\r\nc\r\n", Text());
    int first = 0, end = 0;
    EXPECT_EQ(2, view->GetSelectedLines(first, end));
    view->SendMessageA(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ("a\r\nb\r\nc\r\n", Text());
    view->DeleteAll();
    EXPECT_EQ(0, view->UndoRedo(-1));
}

} // namespace
