/*
 * Checks what insertions do to the text, the caret, the modified flag and the undo steps of a text
 * view that is driven by direct calls. The tests load their text with InsertTextZ without undo
 * flags, which leaves no step, then make the edits under test and walk UndoRedo back (-1) and
 * forth (1). After each stage the whole text is compared as one flattened string. ViewOptions is
 * shared beyond a single view and changes how selections and insertions behave, so tests that
 * alter it put the old value back.
 */
#include "Editor/View/TextView.h"

#include "Editor/Doc/TextCommands.h"
#include "Editor/View/SearchModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Closes each line with "|", so blank lines and line counts show in a comparison: "a", an empty
// line and "b" give "a||b|".
std::string AllText(CTextView &view)
{
    std::string text;
    for (int line = 0; line < view.GetLineCount(); ++line) {
        int length = 0;
        const char *p = view.GetLineText(line, &length);
        text += std::string(p, length) + "|";
    }
    return text;
}

class TextViewInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = ViewOptions;
        // Both options start cleared, so that results do not depend on what ViewOptions held
        // before.
        SetOptions(0);
        view.InsertTextZ("hello world\r\nsecond\r\nthird", 0, 0, TEXT_UTF8);
        view.SetModified(0);
    }
    void TearDown() override { ViewOptions = saved; }
    void SetOptions(unsigned options) { view.SetOptions(options, VIEWOPT_LINEWISE | VIEWOPT_PLAIN_DELETE_UNDO); }

    unsigned saved = 0;
    CTextView view{2048, 50000, 0, "TextViewInsert"};
};

TEST_F(TextViewInsert, RecordedInsertionsAreUndoneAndRedone)
{
    struct Case {
        const char *text;
        int column;
        int line;
        int flags;
        const char *inserted;
    } cases[] = {
        {"ab", 5, 0, 0, "helloab world|second|third|"},
        {"a\r\nb", 2, 1, 0, "hello world|sea|bcond|third|"},
        {"a\r\nb\r\n", 0, 1, 0, "hello world|a|b|second|third|"},
        {"new", 0, 1, TEXT_AS_LINES, "hello world|new|second|third|"},
        {"x\r\ny", 4, 9, 0, "hello world|second|third|\tx|y|"},
        {"pad", 12, 2, 0, "hello world|second|third\t\tpad|"},
    };
    const std::string original = AllText(view);
    for (const Case &c : cases) {
        view.InsertTextZ(c.text, c.column, c.line, c.flags | TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE);
        EXPECT_EQ(c.inserted, AllText(view)) << c.text;
        EXPECT_EQ(1, view.UndoRedo(-1)) << c.text;
        // Padding put before the text stays; the text itself is gone.
        std::string undone = AllText(view);
        if (std::string(c.text) == "pad")
            EXPECT_EQ("hello world|second|third\t\t|", undone);
        else
            EXPECT_EQ(original, undone) << c.text;
        EXPECT_EQ(1, view.UndoRedo(1)) << c.text;
        EXPECT_EQ(c.inserted, AllText(view)) << c.text;
        // Undone a second time so that the next case starts from the original text.
        EXPECT_EQ(1, view.UndoRedo(-1)) << c.text;
        if (std::string(c.text) == "pad")
            view.SetLineText("third", 2, TEXT_UTF8);
    }
}

TEST_F(TextViewInsert, PairedInsertionsAreOneStepAndPointsAloneWriteNothing)
{
    const std::string original = AllText(view);
    // Without a completed record undo cannot reach the "A"; it is still there when the last
    // UndoRedo below returns 0.
    view.InsertTextZ("A", 0, 0, TEXT_UTF8 | TEXTOP_UNDO_POINTS); // no record completed
    view.InsertTextZ("B", 0, 1, TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE);
    view.InsertTextZ("C", 0, 2, TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE | TEXTOP_UNDO_PAIRED);
    EXPECT_EQ("Ahello world|Bsecond|Cthird|", AllText(view));
    // UndoRedo returns the number of records it walked. The paired flag ties "C" to the record of
    // "B", so one call takes back both.
    EXPECT_EQ(2, view.UndoRedo(-1));
    EXPECT_EQ("Ahello world|second|third|", AllText(view));
    EXPECT_EQ(0, view.UndoRedo(-1));
}

TEST_F(TextViewInsert, InsertAtCaretReplacesTheSelectionAsOneStep)
{
    view.SetCursorPos(6, 0, 0);
    view.SelectTo(11, 0);
    EXPECT_EQ(1, view.InsertAtCaret("big\r\nnew", TEXT_UTF8));
    EXPECT_EQ("hello big|new|second|third|", AllText(view));
    EXPECT_EQ(CPoint(3, 1), view.GetCursorPos()); // after the text
    EXPECT_EQ(0, view.GetSelectionMode());
    EXPECT_EQ(1, view.IsModified());

    // Two records, the deletion of "world" and the insertion, joined into one step. Undoing them
    // reaches the state in which the flag was cleared, so the view counts as unmodified again.
    EXPECT_EQ(2, view.UndoRedo(-1));
    EXPECT_EQ("hello world|second|third|", AllText(view));
    EXPECT_EQ(0, view.IsModified());
    EXPECT_EQ(2, view.UndoRedo(1));
    EXPECT_EQ("hello big|new|second|third|", AllText(view));

    // Without a selection only the insertion is undone.
    view.SetCursorPos(0, 2, 0);
    SetOptions(VIEWOPT_PLAIN_DELETE_UNDO);
    view.InsertAtCaret(L"\u00e4", TEXT_UTF16);
    EXPECT_EQ(CPoint(0, 2), view.GetCursorPos()); // before the text
    // The UTF-16 character is stored as UTF-8, here as two bytes.
    EXPECT_EQ("hello big|new|\xc3\xa4second|third|", AllText(view));
    EXPECT_EQ(1, view.UndoRedo(-1));
    EXPECT_EQ("hello big|new|second|third|", AllText(view));
}

TEST(TextViewInsertLimit, RefusedInsertionLeavesNoUndoStep)
{
    const unsigned saved = ViewOptions;
    ViewOptions &= ~(VIEWOPT_LINEWISE | VIEWOPT_PLAIN_DELETE_UNDO);
    // Room for four lines at most. Three are loaded, so a text with one line break would still
    // fit, while those below with two or three breaks are refused.
    CTextView view{2048, 4, 0, "TextViewInsert"};
    view.InsertTextZ("one\r\ntwo\r\nthree", 0, 0, TEXT_UTF8);
    view.SetModified(0);
    // A recorded step from before the refusals, by which the undo calls below can tell whether a
    // refusal left a step of its own.
    view.InsertTextZ("X", 0, 0, TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE);

    // Three more lines do not fit: the selection is gone, nothing went in,
    // and undo brings the selection back as a step of its own.
    view.SetCursorPos(0, 1, 0);
    view.SelectTo(3, 1);
    EXPECT_EQ(0, view.InsertAtCaret("a\r\nb\r\nc\r\nd", TEXT_UTF8));
    EXPECT_EQ("Xone||three|", AllText(view));
    EXPECT_EQ(1, view.UndoRedo(-1));
    EXPECT_EQ("Xone|two|three|", AllText(view));
    EXPECT_EQ(1, view.UndoRedo(-1));
    EXPECT_EQ("one|two|three|", AllText(view));
    EXPECT_EQ(0, view.IsModified());
    EXPECT_EQ(1, view.UndoRedo(1));

    // Without a selection a refusal leaves the ring and the flag alone.
    view.SetModified(0);
    // A refusal is reported as -1 here but as 0 by InsertAtCaret.
    EXPECT_EQ(-1, view.InsertTextZ("a\r\nb\r\nc", 0, 0, TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE));
    EXPECT_EQ(0, view.InsertAtCaret("a\r\nb\r\nc", TEXT_UTF8));
    EXPECT_EQ(0, view.IsModified());
    EXPECT_EQ(1, view.UndoRedo(-1)); // the "X" again, nothing of the refusals
    EXPECT_EQ("one|two|three|", AllText(view));
    ViewOptions = saved;
}

// A text that ends in a line break leaves the caret at the start of the
// line after it, at the end of the text as inside it: a second insertion
// follows the first.
TEST_F(TextViewInsert, TheCaretFollowsATextEndingInALineBreak)
{
    const struct {
        int line;
        const char *twice;
        CPoint caret;
    } cases[] = {
        {3, "hello world|second|third|AAA|BBB|AAA|BBB|", CPoint(0, 7)},
        {1, "hello world|AAA|BBB|AAA|BBB|second|third|", CPoint(0, 5)},
    };
    for (const auto &c : cases) {
        view.SetCursorPos(0, c.line, 0);
        view.InsertAtCaret("AAA\r\nBBB\r\n", TEXT_UTF8);
        EXPECT_EQ(CPoint(0, c.line + 2), view.GetCursorPos()) << c.line;
        view.InsertAtCaret("AAA\r\nBBB\r\n", TEXT_UTF8);
        EXPECT_EQ(c.twice, AllText(view)) << c.line;
        EXPECT_EQ(c.caret, view.GetCursorPos()) << c.line;
        EXPECT_EQ(1, view.UndoRedo(-1));
        EXPECT_EQ(1, view.UndoRedo(-1));
        EXPECT_EQ("hello world|second|third|", AllText(view)) << c.line;
    }
}

// Every way an empty text takes the place of a selection deletes it as a
// step of its own: undo brings the selection's text back, the next undo
// the step before it, and redo walks the same way forwards.  Without a
// selection nothing changes and no step is left.
TEST(TextViewEmptyInsertion, ReplacesTheSelectionAsAnUndoableStep)
{
    const unsigned saved = ViewOptions;
    const std::string first = "hello world|||second|third|";
    const std::string typed = "Zhello world|||second|third|";
    struct Case {
        const char *name;
        unsigned options;
        CPoint anchor, caret; // no selection when equal
        std::function<void(CTextView &)> insert;
        const char *inserted; // the text afterwards
    } cases[] = {
        {"UTF-8 text", 0, CPoint(7, 0), CPoint(12, 0), [](CTextView &v) { v.InsertAtCaret("", TEXT_UTF8); },
         "Zhello |||second|third|"},
        {"UTF-16 text (paste, drop)", 0, CPoint(3, 3), CPoint(1, 0),
         [](CTextView &v) { v.InsertAtCaret(L"", TEXT_UTF16); }, "Zond|third|"},
        {"8-bit text (spelling suggestion)", VIEWOPT_PLAIN_DELETE_UNDO, CPoint(0, 3), CPoint(6, 3),
         [](CTextView &v) { v.InsertAtCaret("", 0); }, "Zhello world||||third|"},
        {"line-wise selection", VIEWOPT_LINEWISE, CPoint(2, 1), CPoint(2, 3),
         [](CTextView &v) { v.InsertAtCaret("", TEXT_UTF8); }, "Zhello world|third|"},
        {"replacement of the selected match", 0, CPoint(7, 0), CPoint(8, 0),
         [](CTextView &v) { v.Replace("w", "", REPLACE_CURRENT | REPLACE_UTF8); }, "Zhello orld|||second|third|"},
        {"multiplied blank lines", 0, CPoint(0, 1), CPoint(0, 3),
         [](CTextView &v) { TextCommand_Multiply(v, 2, "//"); }, "Zhello world|second|third|"},
        {"no selection", 0, CPoint(3, 3), CPoint(3, 3), [](CTextView &v) { v.InsertAtCaret("", TEXT_UTF8); },
         nullptr},
        {"recorded insertion at a cell", 0, CPoint(3, 3), CPoint(3, 3),
         [](CTextView &v) { v.InsertTextZ("", 2, 4, TEXT_UTF8 | TEXTOP_UNDO_POINTS | TEXTOP_UNDO_COMPLETE); },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the view is built. Each case gets a new view, so no undo records carry over
        // from the case before.
        ViewOptions = (saved & ~(VIEWOPT_LINEWISE | VIEWOPT_PLAIN_DELETE_UNDO)) | c.options;
        CTextView view{2048, 50000, 0, "TextViewInsert"};
        view.InsertTextZ("hello world\r\n\r\n\r\nsecond\r\nthird", 0, 0, TEXT_UTF8);
        view.SetModified(0);
        view.SetCursorPos(0, 0, 0);
        // Gives the undo walk an earlier step, which must survive the empty insertion.
        view.EditChar('Z', 1);
        view.SetCursorPos(c.anchor.x, c.anchor.y, 0);
        view.SelectTo(c.caret.x, c.caret.y);
        c.insert(view);
        // The texts from the last step back to the first.
        std::vector<std::string> steps = {typed, first};
        // With no selection the list stays at two texts, so a stray empty step would make the walk
        // below fail.
        if (c.inserted)
            steps.insert(steps.begin(), c.inserted);
        EXPECT_EQ(steps[0], AllText(view));
        for (size_t i = 1; i < steps.size(); ++i) {
            // A step may consist of more than one record, so only "at least one" is required.
            EXPECT_GE(view.UndoRedo(-1), 1) << "undo " << i;
            EXPECT_EQ(steps[i], AllText(view)) << "undo " << i;
        }
        EXPECT_EQ(0, view.UndoRedo(-1));
        EXPECT_EQ(0, view.IsModified());
        // Redo from steps[i] leads to steps[i - 1]; with three texts i runs 2, 1.
        for (size_t i = steps.size() - 1; i > 0; --i) {
            EXPECT_GE(view.UndoRedo(1), 1) << "redo " << i;
            EXPECT_EQ(steps[i - 1], AllText(view)) << "redo " << i;
        }
        EXPECT_EQ(0, view.UndoRedo(1));
    }
    ViewOptions = saved;
}

TEST_F(TextViewInsert, LineWiseSelectionInsertsTextWithBreaksAsLines)
{
    SetOptions(VIEWOPT_LINEWISE);
    view.SetCursorPos(3, 1, 0);
    view.InsertAtCaret("line\r\n", TEXT_UTF8);
    EXPECT_EQ("hello world|line|second|third|", AllText(view));
    view.SetCursorPos(3, 1, 0);
    view.InsertAtCaret("word", TEXT_UTF8); // no break: into the line
    EXPECT_EQ("hello world|linworde|second|third|", AllText(view));
}

} // namespace

namespace {

TEST_F(TextViewInsert, TheCaretStaysWithItsTextWhenLinesGoInAboveIt)
{
    view.SetCursorPos(2, 2, 0);
    view.InsertTextZ("new\r\n", 0, 0, TEXT_UTF8);
    EXPECT_EQ(CPoint(2, 3), view.GetCursorPos());
    view.EditChar('X', 1);
    EXPECT_EQ("new|hello world|second|thXird|", AllText(view));
    view.DeleteRange(0, 0, 0, 1, 0);
    EXPECT_EQ(CPoint(3, 2), view.GetCursorPos());
    view.EditChar('Y', 1);
    EXPECT_EQ("hello world|second|thXYird|", AllText(view));
}

} // namespace
