// The caller link: the accelerator copy in which F4 asks for a lookup, and
// the word or one-line selection sent to the caller window.
#include "Editor/App/InstanceRequest.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two independent parts are checked here. The accelerator part builds tables, passes them to
// CAcceleratorCopy and reads the resulting table back entry by entry. The lookup part joins a
// document, its view and a message-only window: OnLookupAtCaret takes text from the view and sends
// it as WM_COPYDATA, and CallerProc appends it to Received. That message is sent, not posted, so
// the tests can read Received right after the call without a message loop.
HACCEL TableOf(std::vector<ACCEL> entries)
{
    return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

std::vector<ACCEL> EntriesOf(HACCEL table)
{
    // With no destination the call returns the number of entries, which sizes the vector for the
    // second call.
    std::vector<ACCEL> entries(CopyAcceleratorTableA(table, nullptr, 0));
    CopyAcceleratorTableA(table, entries.data(), static_cast<int>(entries.size()));
    return entries;
}

// The texts a window of this thread received as lookups.
std::vector<std::string> Received;

LRESULT CALLBACK CallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        // cbData counts the terminating zero: "beta_1" arrives as 7 bytes and is kept as 6
        // characters. The test for more than 0 keeps the subtraction from wrapping to a huge
        // length.
        if (data->dwData == COPYDATA_LOOKUP && data->cbData > 0)
            Received.push_back(std::string(static_cast<const char *>(data->lpData), data->cbData - 1));
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CallerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = CallerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QwCallerLinkTest";
        // The class stays registered between tests of one process. Later calls fail and the first
        // registration goes on serving, so the result is not checked.
        RegisterClassA(&wc);
        caller = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, caller);
        Received.clear();
        view = new CTextView;
        doc.m_bAutoDelete = FALSE;
        doc.AddView(view);
        doc.callerWindow = caller;
    }
    void TearDown() override
    {
        // The view leaves the document before it is deleted, because the document is a member and
        // outlives it.
        doc.RemoveView(view);
        delete view;
        DestroyWindow(caller);
    }

    HWND caller = nullptr;
    CTextDoc doc;
    CTextView *view = nullptr;
};

} // namespace

TEST(CallerAccelerators, F4GivesTheLookupInTheCopy)
{
    HACCEL withF4 = TableOf({{FVIRTKEY | FCONTROL, 'P', 1}, {ACCEL_PLAIN_KEY, VK_F4, 2}, {ACCEL_PLAIN_KEY, VK_F1, 3}});
    CAcceleratorCopy copy;
    ASSERT_TRUE(copy.Create(withF4, VK_F4, ID_LOOKUP_AT_CARET));
    std::vector<ACCEL> entries = EntriesOf(copy.Get());
    // Still three entries: the command of the F4 entry is replaced in place, 2 by
    // ID_LOOKUP_AT_CARET, and nothing is appended.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(VK_F4, entries[1].key);
    EXPECT_EQ(ID_LOOKUP_AT_CARET, entries[1].cmd);
    EXPECT_EQ(3, entries[2].cmd); // the rest stays
    DestroyAcceleratorTable(withF4);

    // Ctrl+F4 is another key: a plain F4 is added.
    HACCEL withoutF4 = TableOf({{FVIRTKEY | FCONTROL | FNOINVERT, VK_F4, 5}});
    ASSERT_TRUE(copy.Create(withoutF4, VK_F4, ID_LOOKUP_AT_CARET));
    entries = EntriesOf(copy.Get());
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(5, entries[0].cmd);
    // Bit 0x80 is masked out, so the check holds whether or not the table reports it.
    EXPECT_EQ(ACCEL_PLAIN_KEY, entries[1].fVirt & ~0x80);
    EXPECT_EQ(ID_LOOKUP_AT_CARET, entries[1].cmd);
    DestroyAcceleratorTable(withoutF4);
}

TEST_F(CallerLink, SendsTheWordAtTheCaretOrTheSelectionOfOneLine)
{
    ASSERT_GE(view->InsertTextZ("alpha beta_1 gamma\nsecond line", 0, 0, 0), 0);
    // Column 8 is the "t" of beta_1, which spans columns 6 to 11; the underscore and the digit
    // belong to the word.
    view->MoveCursor(8, 0, false);
    doc.OnLookupAtCaret();
    view->MoveCursor(1, 0, false);
    view->MoveCursor(12, 0, true); // "lpha beta_1", blanks kept
    doc.OnLookupAtCaret();
    view->MoveCursor(3, 1, true); // over two lines: the word at the caret
    doc.OnLookupAtCaret();
    EXPECT_EQ(std::vector<std::string>({"beta_1", "lpha beta_1", "second"}), Received);

    // No word there, no caller, or a caller that is gone: nothing is sent.
    Received.clear();
    view->MoveCursor(18, 0, false);
    view->MoveCursor(18, 0, false);
    ASSERT_GE(view->InsertTextZ("  ", 18, 0, 0), 0);
    // The first line was 18 characters long, so column 19 lies between the two added blanks. At
    // column 18 the caret would still touch "gamma".
    view->MoveCursor(19, 0, false);
    doc.OnLookupAtCaret();
    DestroyWindow(caller);
    view->MoveCursor(2, 0, false);
    doc.OnLookupAtCaret();
    EXPECT_TRUE(Received.empty());
}

TEST_F(CallerLink, LongWordsAreCut)
{
    const std::string word(300, 'w');
    ASSERT_GE(view->InsertTextZ(word.c_str(), 0, 0, 0), 0);
    view->MoveCursor(5, 0, false);
    doc.OnLookupAtCaret();
    ASSERT_EQ(1u, Received.size());
    // The letters are all alike, so this pins the length of 259, not which end of the word is
    // dropped.
    EXPECT_EQ(std::string(259, 'w'), Received[0]);
}
