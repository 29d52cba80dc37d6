/*
 * Exercises CTextView as a plain object with no window behind it: the line hooks, the colour
 * entries stored under a settings name, and the calls that set, read, measure and delete lines.
 * The hook callbacks append to one string, so a single comparison checks which lines were reported
 * and in what order. Views built with the same name share colour entries, so each test uses names
 * of its own.
 */
#include "Editor/View/TextView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HookLog {
    std::string events;
};

// The view hands `user` back untouched, which lets a plain function reach the test's HookLog
// without a global.
void __cdecl RecordInserted(CTextView *, INT_PTR user, int line)
{
    reinterpret_cast<HookLog *>(user)->events += "+" + std::to_string(line);
}

void __cdecl RecordDeleted(CTextView *, INT_PTR user, int line)
{
    reinterpret_cast<HookLog *>(user)->events += "-" + std::to_string(line);
}

TEST(TextView, HooksReturnThePreviousCallback)
{
    CTextView view(2048, 50000, 0, "TextViewHooks");
    EXPECT_EQ(nullptr, view.ClearHook(VIEWHOOK_CARETMOVED)); // never set
    EXPECT_EQ(nullptr, view.SetHook(9, (ViewHookProc)RecordInserted, 0));
    EXPECT_EQ(nullptr, view.SetHook(0, (ViewHookProc)RecordInserted, 0));

    HookLog log;
    EXPECT_EQ(nullptr, view.SetHook(VIEWHOOK_LINEINSERTED, (ViewHookProc)RecordInserted, (INT_PTR)&log));
    view.SetHook(VIEWHOOK_LINEDELETED, (ViewHookProc)RecordDeleted, (INT_PTR)&log);
    view.InsertTextZ("a\r\nb\r\nc", 0, 0, TEXT_UTF8);
    EXPECT_EQ(3, view.GetLineCount());
    view.DeleteRange(0, 1, 0, 2, 0);
    EXPECT_EQ(2, view.GetLineCount());
    EXPECT_EQ("+0+1+2-2", log.events);
    EXPECT_EQ((ViewHookProc)RecordInserted, view.ClearHook(VIEWHOOK_LINEINSERTED));
}

TEST(TextView, AddsItsColourEntriesToANewTable)
{
    CTextView marks(2048, 50000, 0, "TextViewMarks");
    COLORREF text = 0, background = 0;
    int style = 0;
    ASSERT_EQ(1, marks.GetColor(3, text, background, style));
    // A COLORREF holds blue, green, red from the high byte down, so this is red FF, green FF, blue
    // C8: a light yellow.
    EXPECT_EQ((COLORREF)0xC8FFFF, background);
    EXPECT_STREQ("Markierung", marks.GetSettings()->colors.m_entries[1].name);

    CTextView plain(2048, 50000, TEXTVIEW_NO_WORD_MARKS, "TextViewNoMarks");
    EXPECT_EQ(2, plain.GetSettings()->colorCount); // "Standard" and "Markierung" only

    // A second view of a name finds the entries there already.
    CTextView again(2048, 50000, 0, "TextViewMarks");
    // Still four, not eight, although the constructor ran twice for this name.
    EXPECT_EQ(4, again.GetSettings()->colorCount);
}

TEST(TextView, LinesForTheScannerAndTheDocument)
{
    CObject *created = RUNTIME_CLASS(CTextView)->CreateObject();
    CTextView *view = static_cast<CTextView *>(created);
    // Counted after the creation, so `before` includes this view and must drop by one when it is
    // deleted.
    int before = CTextView::GetLiveViewCount();
    EXPECT_GE(before, 1);
    EXPECT_EQ(2048, view->GetColumnCount());

    EXPECT_EQ(0, view->SetLineText("erste", 0, TEXT_UTF8));
    EXPECT_EQ(1, view->SetLineText("zweite\tZeile", 5, TEXT_UTF8)); // appended
    EXPECT_EQ(1, view->SetModified(0));
    int length = 0;
    EXPECT_STREQ("erste", GetViewLineCallback(view, 0, &length));
    EXPECT_EQ(5, length);
    // A line index out of range also resets the length, so the 5 from the call above does not
    // survive.
    EXPECT_EQ(nullptr, GetViewLineCallback(view, -1, &length));
    EXPECT_EQ(0, length);
    // The tab at offset 6 fills columns 6 and 7, which puts the character after it, offset 7, at
    // column 8.
    EXPECT_EQ(8, view->OffsetToColumn(1, 7));
    EXPECT_EQ(7, view->ColumnToOffset(1, 8));

    char buffer[32];
    // Column 7 lies inside the tab: the tab is taken whole.
    EXPECT_EQ(12, view->GetTextToBuffer(buffer, sizeof(buffer), 2, 0, 7, 1, TEXT_UTF8));
    // "ste" gives 3, the line break 2 and "zweite" with its tab 7, together 12; the terminating
    // null is not counted.
    EXPECT_STREQ("ste\r\nzweite\t", buffer);

    // The columns reach past the widest line, which is held whole.
    const std::string wide(70000, 'w');
    EXPECT_EQ(1, view->InsertText(wide.data(), 0, 2, TEXT_AS_LINES | TEXT_UTF8, (int)wide.size()));
    EXPECT_EQ(70000, view->GetLineLength(2));
    EXPECT_GT(view->GetColumnCount(), 70000);

    view->SetModified(1);
    EXPECT_EQ(1, view->DeleteAll());
    EXPECT_EQ(0, view->GetLineCount());
    // Deleting everything also takes back the widening that the long line caused.
    EXPECT_EQ(2048, view->GetColumnCount());
    EXPECT_EQ(0, view->DeleteAll()); // an empty view: the flag, caret at the start
    EXPECT_EQ(CPoint(0, 0), view->GetCursorPos());

    EXPECT_EQ(1, view->SetEditable(0));
    EXPECT_EQ(1, view->IsReadOnly());
    // No window owns this view, so the test has to delete it.
    delete view;
    EXPECT_EQ(before - 1, CTextView::GetLiveViewCount());
}

} // namespace
