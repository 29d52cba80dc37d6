/*
 * Drives a CTextEdit through keystrokes, caret moves, selections and undo, and compares the text
 * and caret with what each step must leave. The Editor fixture fills a line store, attaches the
 * edit to it and counts beeps in a global that a new fixture resets. Tests read the store back as
 * one string in which '|' closes each line, so "ab|cd|" is two lines. Many then undo and redo,
 * since both texts have to come back exactly.
 */
#include "Editor/Edit/TextEdit.h"

#include "Editor/Edit/AnsiDirty.h"

#include "tests/Editor/StoreText.h"
#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

int g_beeps = 0;
void CountBeep() { ++g_beeps; }

struct Editor {
    explicit Editor(std::initializer_list<const char *> lines, int maxLength = 1000, int maxCount = 100000)
        : store(maxLength, maxCount), edit(store)
    {
        // Filling goes straight to the store, past the edit, so the starting text leaves no undo
        // step and a full undo stops at it.
        for (const char *line : lines)
            store.InsertLine(store.GetCount(), line, (int)strlen(line));
        edit.SetBeep(CountBeep);
        g_beeps = 0;
    }
    std::string Text() const { return StoreText(store); }
    // The cast keeps a byte such as 0xE4 from being sign-extended into a huge character code where
    // char is signed.
    void Type(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            edit.EditChar((unsigned char)*k, true);
    }
    void Caret(int x, int y) { edit.SetCursorPos(x, y, 0); }
    // Must stay declared before edit: members are constructed in declaration order, and edit's
    // constructor receives this store.
    CLineStore store;
    CTextEdit edit;
};

#define EXPECT_CARET(e, x, y)                      \
    do {                                           \
        EXPECT_EQ(x, (e).edit.GetCaretColumn());   \
        EXPECT_EQ(y, (e).edit.GetCaretLine());     \
    } while (0)

} // namespace

// Five keys make three steps, "ab", " " and "cd", as a change between letters and blanks starts a
// new one. UndoRedo returns 2, 1 and 2 going back, then 2 + 1 + 2 = 5 for three steps redone in
// one call.
TEST(TextEdit, TypingRunsUndoAsWordsAndBlanks)
{
    Editor e({""});
    e.Type("ab cd");
    EXPECT_EQ("ab cd|", e.Text());
    EXPECT_EQ(2, e.edit.UndoRedo(-1));
    EXPECT_EQ("ab |", e.Text());
    EXPECT_EQ(1, e.edit.UndoRedo(-1));
    EXPECT_EQ("ab|", e.Text());
    EXPECT_EQ(2, e.edit.UndoRedo(-1));
    EXPECT_EQ("|", e.Text());
    EXPECT_CARET(e, 0, 0);
    EXPECT_FALSE(e.edit.IsModified());
    EXPECT_EQ(5, e.edit.UndoRedo(3));
    EXPECT_EQ("ab cd|", e.Text());
    EXPECT_CARET(e, 5, 0);
    EXPECT_TRUE(e.edit.IsModified());
}

// Undo and redo of a run of typed characters repaint the whole line the
// run was typed on: the caret's cells alone would miss the run's start.
TEST(TextEdit, UndoAndRedoOfTypingRepaintTheirLine)
{
    Editor e({"eins", "Zeile zwei"});
    e.Caret(0, 1);
    e.Type("XYZUVW");
    for (int step : {-1, 1}) {
        // Drops the marks left by the typing, or by the undo before the redo, so that what is read
        // next comes from this one step.
        e.edit.TakeDirty();
        EXPECT_EQ(6, e.edit.UndoRedo(step));
        const unsigned dirty = e.edit.TakeDirty();
        int first = -1, last = -1;
        ASSERT_TRUE(Dirty_LineSpan(dirty, first, last)) << step;
        EXPECT_TRUE(first <= 1 && (last == -1 || last >= 1)) << step;
        EXPECT_EQ(0u, dirty & (DIRTY_CARET_CELLS | DIRTY_CARET_LINE)) << step;
    }
    EXPECT_EQ("eins|XYZUVWZeile zwei|", e.Text());
}

// The blanks bring the caret to column 3 and the tab to column 4. A lone tab after "a" also ends
// at 4, so it can replace them. Undo brings both blanks back, hence the caret at 3 and not at 1.
TEST(TextEdit, TabAfterBlanksReplacesThemAndUndoesInOneStep)
{
    Editor e({"a"});
    e.Caret(1, 0);
    e.Type("  \t");
    EXPECT_EQ("a\t|", e.Text());
    EXPECT_CARET(e, 4, 0);
    e.edit.UndoRedo(-1);
    EXPECT_EQ("a  |", e.Text());
    EXPECT_CARET(e, 3, 0);
    e.edit.UndoRedo(1);
    EXPECT_EQ("a\t|", e.Text());
    EXPECT_CARET(e, 4, 0);
}

// The new line takes over the old indentation, with four blanks written as one tab of width 4. At
// column 2 the split falls inside the indentation: the two blanks to its right move down and
// nothing is added.
TEST(TextEdit, EnterCarriesTheIndentation)
{
    struct Case {
        int column;
        const char *text;
        int caretX;
    } cases[] = {
        {2, "  |  ab|", 0},     // left of the indentation: none
        {6, "    ab|\t|", 4},   // at the end: one tab of width 4
        {5, "    a|\tb|", 4},
    };
    for (const Case &c : cases) {
        Editor e({"    ab"});
        e.Caret(c.column, 0);
        EXPECT_EQ(1, e.edit.EditChar(13, true));
        EXPECT_EQ(c.text, e.Text()) << c.column;
        EXPECT_CARET(e, c.caretX, 1);
        e.edit.UndoRedo(-1);
        EXPECT_EQ("    ab|", e.Text());
        EXPECT_CARET(e, c.column, 0);
    }
}

// Enter needs memory for a second line. If the old line were cut before that failed, the 600
// characters of the tail would be gone, so the key must do nothing but beep and return 0.
TEST(TextEdit, EnterThatCannotMakeItsLineKeepsTheTail)
{
    const std::string tail(600, 't');
    Editor e({("HEAD" + tail).c_str()});
    e.Caret(4, 0);
    {
        // The new line's record cannot be made; the copies of the text
        // (a few bytes smaller) still can.
        CAllocFailure noMemory(CLineStore::BlockSize((int)tail.size()) - 1);
        EXPECT_EQ(0, e.edit.EditChar('\r', true));
    }
    EXPECT_EQ("HEAD" + tail + "|", e.Text());
    EXPECT_CARET(e, 4, 0);
    EXPECT_EQ(1, g_beeps);
}

// For an "x" at column 10, tabs reach columns 4 and 8 and two blanks reach 10. The padding belongs
// to the same step as the "x", so one undo leaves "ab" without trailing whitespace.
TEST(TextEdit, VirtualSpacePadsWithTabsAndBlanks)
{
    Editor e({"ab"});
    e.edit.SetViewOptions(VIEWOPT_VIRTUAL_SPACE);
    e.Caret(10, 0);
    EXPECT_CARET(e, 10, 0);
    e.Type("x");
    EXPECT_EQ("ab\t\t  x|", e.Text());
    EXPECT_CARET(e, 11, 0);
    EXPECT_EQ(1, e.edit.UndoRedo(-1));
    EXPECT_EQ("ab|", e.Text());
    e.edit.UndoRedo(1);
    EXPECT_EQ("ab\t\t  x|", e.Text());
}

TEST(TextEdit, JoinsAndTheirLimits)
{
    Editor e({"ab", "cd"});
    e.Caret(0, 0);
    EXPECT_EQ(0, e.edit.EditChar(8, true)); // first line, column 0
    EXPECT_EQ(1, g_beeps);
    e.Caret(2, 1);
    EXPECT_EQ(0, e.edit.EditChar(7, true)); // end of the last line
    EXPECT_EQ(2, g_beeps);
    e.Caret(0, 1);
    EXPECT_EQ(1, e.edit.EditChar(8, true));
    EXPECT_EQ("abcd|", e.Text());
    EXPECT_CARET(e, 2, 0);
    e.edit.EditChar(13, true);
    e.Caret(2, 0);
    EXPECT_EQ(1, e.edit.EditChar(7, true));
    EXPECT_EQ("abcd|", e.Text());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("ab|cd|", e.Text());
    // These two steps undo the Enter, giving "abcd", and then the first join, which gives the same
    // text as before the call.
    e.edit.UndoRedo(-2);
    EXPECT_EQ("ab|cd|", e.Text());

    // A join that would exceed the maximum line length is refused.
    Editor small({"abc", "def"}, 5);
    // Joining would give 3 + 3 = 6 characters against a limit of 5. The beep count below is 1
    // because building small reset it from 2.
    small.Caret(3, 0);
    EXPECT_EQ(0, small.edit.EditChar(7, true));
    EXPECT_EQ("abc|def|", small.Text());
    EXPECT_EQ(1, g_beeps);
}

TEST(TextEdit, DeleteJoinWithVirtualSpaceUndoesWithoutPadding)
{
    Editor e({"ab", "cd"});
    e.edit.SetViewOptions(VIEWOPT_VIRTUAL_SPACE);
    e.Caret(6, 0);
    EXPECT_EQ(1, e.edit.EditChar(7, true));
    EXPECT_EQ("ab\t  cd|", e.Text());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("ab|cd|", e.Text());
    e.edit.UndoRedo(1);
    EXPECT_EQ("ab\t  cd|", e.Text());
}

TEST(TextEdit, OverwriteAndReadOnlyAndVeto)
{
    Editor e({"abc"});
    e.edit.SetOverwrite(true);
    // X and Y replace "b" and "c"; Z and W find no character left and extend the line. The four
    // form one typing run, so a single undo restores the replaced letters too.
    e.Caret(1, 0);
    e.Type("XYZW");
    EXPECT_EQ("aXYZW|", e.Text());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("abc|", e.Text());

    e.edit.SetReadOnly(true);
    EXPECT_EQ(0, e.edit.EditChar('q', true));
    EXPECT_EQ(0, e.edit.EditChar('\t', true));
    EXPECT_EQ(1, g_beeps); // Tab is silent
    EXPECT_EQ(0, e.edit.UndoRedo(1));
    e.edit.SetReadOnly(false);

    // The callback refuses each key by returning 0. The undo count is compared as well, since a
    // refused edit must not leave a record behind.
    int undoBefore = e.edit.GetUndoRing().UndoCount();
    e.edit.SetVeto([](void *, int, int, int) { return 0; }, nullptr);
    for (unsigned c : {(unsigned)'q', 7u, 8u, 13u, 9u})
        EXPECT_EQ(0, e.edit.EditChar(c, true)) << c;
    EXPECT_EQ("abc|", e.Text());
    EXPECT_EQ(undoBefore, e.edit.GetUndoRing().UndoCount());
}

TEST(TextEdit, PastTheLastLine)
{
    Editor e({"ab"});
    e.Caret(0, 5);
    EXPECT_CARET(e, 0, 1);
    e.Type("x");
    EXPECT_EQ("ab|x|", e.Text());
    e.Caret(0, 5);
    e.edit.EditChar(13, true);
    EXPECT_EQ("ab|x||", e.Text());
    EXPECT_CARET(e, 0, 3);
    e.edit.UndoRedo(-2);
    EXPECT_EQ("ab|", e.Text());
}

TEST(TextEdit, SelectionDeleteAndBlockIndent)
{
    Editor e({"one", "two", "three"});
    e.Caret(1, 0);
    e.edit.SetCursorPos(2, 1, CARET_EXTEND);
    EXPECT_EQ(2, e.edit.GetSelectionMode());
    // Typing over a selection records two steps, the deletion and then the character, so the first
    // undo gives "oo" and the second the original lines.
    e.Type("X");
    EXPECT_EQ("oXo|three|", e.Text());
    EXPECT_EQ(0, e.edit.GetSelectionMode());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("oo|three|", e.Text());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("one|two|three|", e.Text());

    e.Caret(0, 0);
    e.edit.SetCursorPos(1, 1, CARET_EXTEND);
    EXPECT_EQ(1, e.edit.BlockIndent(false));
    EXPECT_EQ("\tone|\ttwo|three|", e.Text());
    int first = 0, end = 0;
    EXPECT_EQ(2, e.edit.GetSelectedLines(first, end));
    EXPECT_EQ(0, first);
    EXPECT_EQ(2, end);
    EXPECT_EQ(1, e.edit.BlockIndent(true));
    // The second outdent finds nothing to take off, yet it returns 1 and records a step of its
    // own; two undos are therefore needed to get back to the indented text.
    EXPECT_EQ(1, e.edit.BlockIndent(true));
    EXPECT_EQ("one|two|three|", e.Text());
    EXPECT_EQ(2, e.edit.UndoRedo(-1));
    EXPECT_EQ(2, e.edit.UndoRedo(-1));
    EXPECT_EQ("\tone|\ttwo|three|", e.Text());
    e.edit.UndoRedo(-1);
    EXPECT_EQ("one|two|three|", e.Text());
}

// A selection starting beyond its line's end: the text after it is moved to
// the start column by padding, and undo and redo give back both texts and
// the caret exactly.
TEST(TextEdit, DeletingFromBeyondALineEndPadsTheLine)
{
    Editor e({"ab", "cdef", "gh"});
    e.edit.SetViewOptions(VIEWOPT_VIRTUAL_SPACE);
    const std::string original = e.Text();
    // From column 6 of "ab" to column 2 of "cdef", what remains is "ef", which has to start at
    // column 6: a tab to 4, then two blanks.
    e.Caret(6, 0);
    e.edit.SetCursorPos(2, 1, CARET_EXTEND);
    EXPECT_EQ(1, e.edit.DeleteSelection(false));
    EXPECT_EQ("ab\t  ef|gh|", e.Text());
    EXPECT_CARET(e, 6, 0);
    EXPECT_EQ(1, e.edit.UndoRedo(-1));
    EXPECT_EQ(original, e.Text());
    EXPECT_CARET(e, 6, 0);
    EXPECT_FALSE(e.edit.IsModified());
    EXPECT_EQ(1, e.edit.UndoRedo(1));
    EXPECT_EQ("ab\t  ef|gh|", e.Text());
    EXPECT_CARET(e, 6, 0);
    EXPECT_EQ(1, e.edit.UndoRedo(-1));
    EXPECT_EQ(original, e.Text());

    // Typing over such a selection puts the character at the start column.
    e.Caret(6, 0);
    e.edit.SetCursorPos(2, 1, CARET_EXTEND);
    e.Type("X");
    EXPECT_EQ("ab\t  Xef|gh|", e.Text());
    while (e.edit.UndoRedo(-1)) {
    }
    EXPECT_EQ(original, e.Text());
}

// Block indentation shifts the text from the anchor to the caret: the first
// line from the selection's start, the last one only when the selection
// reaches into it.  The selection then covers the whole lines.
TEST(TextEdit, BlockIndentShiftsTheSelectedText)
{
    // In the first case the tab goes in at column 3, before "cd", while the lines below are
    // shifted from column 0. The last case outdents from column 2 and takes the blank there; "x"
    // stays out because the caret stands at its column 0.
    const struct {
        int anchorX, anchorY, caretX, caretY;
        bool outdent;
        const char *expected;
    } cases[] = {
        {3, 0, 1, 2, false, "ab \tcd|\t  ef|\tgh|x|"},
        {1, 2, 3, 0, false, "ab \tcd|\t  ef|\tgh|x|"},   // backwards
        {0, 0, 0, 2, false, "\tab cd|\t  ef|gh|x|"},      // the last line not reached
        {0, 1, 2, 2, true, "ab cd|ef|gh|x|"},              // outdent: two blanks off
        {2, 0, 0, 3, true, "abcd|ef|gh|x|"},               // blanks after the start taken
    };
    for (const auto &c : cases) {
        Editor e({"ab cd", "  ef", "gh", "x"});
        e.Caret(c.anchorX, c.anchorY);
        e.edit.SetCursorPos(c.caretX, c.caretY, CARET_EXTEND);
        EXPECT_EQ(1, e.edit.BlockIndent(c.outdent)) << c.expected;
        EXPECT_EQ(c.expected, e.Text());
        const bool forward = c.caretY > c.anchorY;
        const int first = forward ? c.anchorY : c.caretY;
        const int last = forward ? c.caretY : c.anchorY;
        const int end = (forward ? c.caretX : c.anchorX) > 0 ? last + 1 : last;
        int anchorX = -1, anchorY = -1;
        e.edit.GetAnchor(anchorX, anchorY);
        EXPECT_EQ(0, anchorX);
        EXPECT_EQ(forward ? first : end, anchorY) << c.expected;
        EXPECT_CARET(e, 0, forward ? end : first);
        EXPECT_EQ(2, e.edit.UndoRedo(-1));
        EXPECT_EQ("ab cd|  ef|gh|x|", e.Text());
        EXPECT_EQ(2, e.edit.UndoRedo(1));
        EXPECT_EQ(c.expected, e.Text());
    }
}

// Lines written directly to the store are recorded only by these calls. The text before serves
// undo and the text after serves redo, so one call precedes the changes and the other follows
// them.
TEST(TextEdit, SnapshotsMakeACommandOneStep)
{
    Editor e({"a", "b", "c"});
    EXPECT_EQ(2, e.edit.UndoSnapshotBefore(0, 2));
    e.store.ReplaceLine(0, "B", 1);
    e.store.ReplaceLine(1, "A", 1);
    EXPECT_EQ(2, e.edit.UndoSnapshotAfter(0, 2));
    EXPECT_EQ(2, e.edit.UndoRedo(-1));
    EXPECT_EQ("a|b|c|", e.Text());
    EXPECT_EQ(2, e.edit.UndoRedo(1));
    EXPECT_EQ("B|A|c|", e.Text());
    EXPECT_EQ(0, e.edit.UndoSnapshotBefore(2, 2));
}

TEST(TextEdit, RingHoldsTheLast127Records)
{
    Editor e({""});
    // '.' and 'a' alternate so that neighbours do not merge into one typing run. After 130 keys
    // the three oldest records are gone, and a full undo stops at the characters they typed,
    // ".a.".
    for (int i = 0; i < 130; ++i)
        e.edit.EditChar(i % 2 ? 'a' : '.', true);
    EXPECT_EQ(127, e.edit.GetUndoRing().UndoCount());
    while (e.edit.UndoRedo(-1)) {
    }
    EXPECT_EQ(std::string(".a.", 3) + "|", e.Text());
    // A new change drops the redo records.
    e.Type("z");
    EXPECT_EQ(0, e.edit.GetUndoRing().RedoCount());
}

TEST(TextEdit, CaretMoves)
{
    Editor e({"abc", "x", "abcdefghijkl", "\tz"});
    e.Caret(3, 0);
    e.edit.SetCursorPos(1, 0, CARET_RELATIVE);
    EXPECT_CARET(e, 0, 1);
    e.edit.SetCursorPos(-1, 0, CARET_RELATIVE);
    EXPECT_CARET(e, 3, 0);
    e.Caret(10, 2);
    e.edit.SetCursorPos(0, -1, CARET_RELATIVE);
    EXPECT_CARET(e, 1, 1);
    e.edit.SetCursorPos(0, 1, CARET_RELATIVE);
    EXPECT_CARET(e, 10, 2);
    // The tab fills columns 0 to 3. A caret put inside it goes to its start, and one step right
    // crosses it whole, to column 4.
    e.Caret(2, 3);
    EXPECT_CARET(e, 0, 3);
    e.edit.SetCursorPos(1, 0, CARET_RELATIVE);
    EXPECT_CARET(e, 4, 3);
    e.Caret(7, 9);
    EXPECT_CARET(e, 0, 4);

    Editor home({"    ab"});
    home.Caret(6, 0);
    // Home goes to the first non-blank column, 4, and from there to 0; at 0 it returns to 4.
    for (int expected : {4, 0, 4}) {
        home.edit.MoveHome(false);
        EXPECT_CARET(home, expected, 0);
    }
}

TEST(TextEdit, WordStopTablesAndMoves)
{
    EXPECT_EQ(0x318F9Cu, CTextEdit::WordStopTable(0));
    EXPECT_EQ(0x318FBEu, CTextEdit::WordStopTable(VIEWOPT_STOP_BLANK_PUNCT));
    EXPECT_EQ(0x73E318u, CTextEdit::WordStopTable(VIEWOPT_UNDERSCORE_SEPARATES));
    EXPECT_EQ(0x73E318u | 0x84000u,
              CTextEdit::WordStopTable(VIEWOPT_UNDERSCORE_SEPARATES | VIEWOPT_STOP_CAMEL));
    EXPECT_EQ(0x318F9Cu & 0x8639Eu, CTextEdit::WordStopTable(VIEWOPT_STOP_WORD_STARTS));
    const struct {
        unsigned c;
        int cls;
    } classes[] = {{' ', 0}, {'.', 1}, {'_', 2}, {'a', 3}, {'7', 3}, {'Q', 4}, {0xC4, 4}, {0xE4, 3}, {0xB0, 1}};
    for (auto c : classes)
        EXPECT_EQ(c.cls, CTextEdit::WordClass(c.c)) << c.c;

    // Forward from column 0 the stops are the end of "foo_bar" at 7, "baz" at 10, the ')' at 13,
    // the line's end at 14 and then the next line. Neither the underscore nor the '(' at 9 is a
    // stop.
    Editor e({"foo_bar  (baz)", "next"});
    std::string stops;
    e.Caret(0, 0);
    for (int i = 0; i < 5; ++i) {
        e.edit.MoveWord(true, false);
        stops += std::to_string(e.edit.GetCaretColumn()) + "," + std::to_string(e.edit.GetCaretLine()) + " ";
    }
    EXPECT_EQ("7,0 10,0 13,0 14,0 0,1 ", stops);
    e.edit.MoveWord(false, false);
    EXPECT_CARET(e, 14, 0);
    e.edit.MoveWord(false, true);
    EXPECT_CARET(e, 13, 0);
    EXPECT_EQ(1, e.edit.GetSelectionMode());
}

// Random edits of every kind, then undo everything: the original comes back
// byte for byte; redo everything gives the edited text again.
TEST(TextEdit, RandomEditsUndoAndRedoExactly)
{
    std::mt19937 random(20261214);
    for (int round = 0; round < 4; ++round) {
        Editor e({"int main()", "{", "    return 0;", "}", "", "\tx = y;"});
        e.edit.SetViewOptions(round % 2 ? VIEWOPT_VIRTUAL_SPACE : 0);
        e.edit.SetOverwrite(round == 2);
        const std::string original = e.Text();
        const char alphabet[] = "ab _.(){}\t\t  \r\r\b\b\b\x07\x07xyz";
        int edits = 0;
        // Many more steps could push the first records out of the ring of 127, and undo would no
        // longer reach the original.
        for (int step = 0; step < 120; ++step) {
            int what = random() % 10;
            if (what == 0) {
                e.Caret(random() % 14, random() % (e.store.GetCount() + 2));
            } else if (what == 1) {
                e.Caret(random() % 14, random() % (e.store.GetCount() + 1));
                e.edit.SetCursorPos(random() % 14, random() % (e.store.GetCount() + 1), CARET_EXTEND);
                if (random() % 2)
                    edits += e.edit.DeleteSelection(false);
                else
                    edits += e.edit.BlockIndent(random() % 2 != 0);
            } else {
                edits += e.edit.EditChar((unsigned char)alphabet[random() % (sizeof(alphabet) - 1)], true);
            }
        }
        // Keeps the test from passing on edits that were nearly all refused.
        ASSERT_GT(edits, 40);
        const std::string edited = e.Text();
        while (e.edit.UndoRedo(-1)) {
        }
        EXPECT_EQ(original, e.Text()) << round;
        EXPECT_FALSE(e.edit.IsModified());
        while (e.edit.UndoRedo(1)) {
        }
        EXPECT_EQ(edited, e.Text()) << round;
    }
}

TEST(TextEdit, BracketPartnersWithinTheVisibleLines)
{
    Editor e({"if (a[1] == (b)) {", "  x;", "}"});
    const int none[4] = {-1, -1, -1, -1};
    e.edit.SetBrackets("([{", ")]}", none);
    e.edit.SetViewOptions(VIEWOPT_BRACKETS);
    int x = 0, y = 0, direction = 0;
    const struct {
        int column, line;
        bool shown;
        int partnerX, partnerY;
    } cases[] = {
        {3, 0, true, 15, 0},  // '(' finds the ')' after the nested pair
        {15, 0, true, 3, 0},  // and back
        {17, 0, true, 0, 2},  // '{' across lines
        {0, 2, true, 17, 0},
        {1, 0, false, 0, 0},  // no bracket under the caret
    };
    for (const auto &c : cases) {
        e.Caret(c.column, c.line);
        EXPECT_EQ(c.shown, e.edit.GetBracketPair(x, y, direction)) << c.column << "," << c.line;
        if (c.shown) {
            EXPECT_EQ(c.partnerX, x);
            EXPECT_EQ(c.partnerY, y);
        }
    }
    // A partner above the visible lines shows no pair.
    e.edit.SetVisibleLines(1, 2);
    e.Caret(0, 2);
    EXPECT_FALSE(e.edit.GetBracketPair(x, y, direction));
    // Brackets in an excluded colour do not count.
    e.edit.SetVisibleLines(0, 2);
    const int excluded[4] = {5, -1, -1, -1};
    e.edit.SetBrackets("(", ")", excluded);
    TextLine *line = e.store.GetLineForUpdate(0);
    ASSERT_TRUE(e.store.SetLineColours(line, (unsigned char *)calloc(line->length, 1)));
    e.store.LineColours(line)[12] = 5; // the '(' of "(b)"
    e.edit.SetViewOptions(VIEWOPT_BRACKETS | VIEWOPT_BRACKET_RANGES);
    e.Caret(3, 0);
    EXPECT_TRUE(e.edit.GetBracketPair(x, y, direction));
    EXPECT_EQ(14, x); // the ')' of "(b)" now closes the first
    EXPECT_EQ(0, y);
    EXPECT_EQ(1, direction);
}

TEST(TextEdit, WordAndLineSelectionByClicks)
{
    Editor e({"call(foo_bar, x) +=  y"});
    // Column 4 is the '(' right after "call" and column 16 the blank right after ')': there the
    // piece ending at that column is taken. Column 20 is a blank after another blank, so nothing
    // is selected.
    struct {
        int column;
        const char *selected;
    } cases[] = {{7, "foo_bar"}, {5, "foo_bar"}, {4, "call"}, {16, ")"}, {18, "+="}, {20, ""}};
    for (const auto &c : cases) {
        e.Caret(0, 0);
        e.edit.SelectWordAt(c.column, 0);
        int sx = 0, sy = 0;
        e.edit.GetSelectionStart(sx, sy);
        char *text = nullptr;
        int n = e.store.GetText(&text, sx, 0, e.edit.GetCaretColumn(), 0, TEXT_UTF8);
        EXPECT_EQ(c.selected, std::string(e.edit.GetSelectionMode() ? text : "", e.edit.GetSelectionMode() ? n : 0))
            << c.column;
        free(text);
    }
    e.edit.SetViewOptions(VIEWOPT_UNDERSCORE_SEPARATES);
    EXPECT_EQ(3, e.edit.ScanWord(0, 5, true));

    // A third click within 300 ms on the double-clicked cell selects the line.
    e.edit.OnDoubleClick(7, 0, 1000);
    // Too late by 1 ms, at 301 ms after the double click; the next click is in time but on column
    // 8. The last comes exactly 300 ms later, which still counts.
    EXPECT_EQ(0, e.edit.OnClick(7, 0, 1301));
    e.edit.OnDoubleClick(7, 0, 2000);
    EXPECT_EQ(0, e.edit.OnClick(8, 0, 2100));
    e.edit.OnDoubleClick(7, 0, 3000);
    EXPECT_EQ(1, e.edit.OnClick(7, 0, 3300));
    int first = 0, end = 0;
    EXPECT_EQ(1, e.edit.GetSelectedLines(first, end));

    // The ends are given in reverse and still work: column 2 is inside, while column 9, the end,
    // is not.
    EXPECT_EQ(1, e.edit.SetSavedSelection(9, 0, 2, 0));
    EXPECT_TRUE(e.edit.InSavedSelection(2, 0));
    EXPECT_FALSE(e.edit.InSavedSelection(9, 0));
}
