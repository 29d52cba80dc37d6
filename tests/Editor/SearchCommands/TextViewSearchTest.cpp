// Finding and replacing in a real text view: where a search starts from
// the caret and the selection, replace-all of every match as one undo step
// and its scope, the veto and a read-only view, and the find history with
// its registry value.
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/SearchCommands/SearchViewTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SearchView : public qwtest::SearchViewTest {
protected:
    void SetSearch(unsigned bits) { view->SetOptions(bits, VIEWOPT_FIND_BITS); }
};

TEST_F(SearchView, FindStartsAtTheCaretAndFindNextAfterIt)
{
    Load("ab ab\r\nab");
    EXPECT_EQ(1, view->Find("ab", FIND_UTF8));
    EXPECT_EQ("0:0-2", Selection()); // caret at the match's start, anchor at its end
    EXPECT_EQ(1, view->Find("ab", FIND_UTF8));
    EXPECT_EQ("0:0-2", Selection()); // the same match again
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("0:3-5", Selection());
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("1:0-2", Selection());
    EXPECT_EQ(0, view->FindNext()); // no wrap: caret and selection stay
    EXPECT_EQ("1:0-2", Selection());
    SetSearch(VIEWOPT_FIND_WHOLE_TEXT);
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("0:0-2", Selection());
    SetSearch(VIEWOPT_FIND_BACKWARDS | VIEWOPT_FIND_WHOLE_TEXT);
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("1:0-2", Selection()); // backwards from the start wraps to the end
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("0:3-5", Selection());
}

TEST_F(SearchView, FindNextAtTheLastLinesEndStopsUnlessTheWholeTextIsSearched)
{
    Load("ab\r\nx ab");
    view->SetCursorPos(4, 1, 0);
    EXPECT_EQ(0, view->Find("ab", FIND_UTF8 | FIND_SKIP_FORWARD));
    EXPECT_EQ(0, view->FindNext());
    EXPECT_EQ("1:4-4", Selection());
    SetSearch(VIEWOPT_FIND_WHOLE_TEXT);
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("0:0-2", Selection());
    // On the line after the last, where Strg+Ende goes when the text ends
    // in a line break.
    SetSearch(0);
    view->SetCursorPos(0, 2, 0);
    ASSERT_EQ(2, view->GetCursorPos().y);
    EXPECT_EQ(0, view->FindNext());
    EXPECT_EQ(0, view->GetSelectionMode());
    SetSearch(VIEWOPT_FIND_WHOLE_TEXT);
    EXPECT_EQ(1, view->FindNext());
    EXPECT_EQ("0:0-2", Selection());
}

TEST_F(SearchView, SkipModesMoveTheStartByOneCharacter)
{
    Load("aaa");
    view->SetCursorPos(1, 0, 0);
    EXPECT_EQ(1, view->Find("a", FIND_UTF8 | FIND_SKIP_FORWARD));
    EXPECT_EQ("0:2-3", Selection());
    SetSearch(VIEWOPT_FIND_BACKWARDS);
    view->SetCursorPos(2, 0, 0);
    EXPECT_EQ(1, view->Find("a", FIND_UTF8 | FIND_SKIP_BACK));
    EXPECT_EQ("0:0-1", Selection());
}

TEST_F(SearchView, ReplaceAllOfAByAaMakesThreeReplacementsWithAndWithoutWrap)
{
    for (unsigned wrap : {0u, VIEWOPT_FIND_WHOLE_TEXT}) {
        SetSearch(wrap);
        view->DeleteAll();
        Load("aaa");
        EXPECT_EQ(3, view->Replace("a", "aa", REPLACE_ALL | REPLACE_UTF8)) << wrap;
        EXPECT_EQ("aaaaaa", Text()) << wrap;
    }
    // From the middle, without wrap only what lies behind the caret changes.
    SetSearch(0);
    view->DeleteAll();
    Load("a a a");
    view->SetCursorPos(2, 0, 0);
    EXPECT_EQ(2, view->Replace("a", "bb", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ("a bb bb", Text());
    EXPECT_EQ(CPoint(2, 0), view->GetCursorPos());
    // With wrap the rest follows and the caret keeps its place in the text.
    SetSearch(VIEWOPT_FIND_WHOLE_TEXT);
    EXPECT_EQ(1, view->Replace("a", "ccc", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ("ccc bb bb", Text());
    EXPECT_EQ(CPoint(4, 0), view->GetCursorPos());
}

TEST_F(SearchView, ReplaceAllReplacesEveryMatchOfALongTextAsOneUndoStep)
{
    // 20,000 matches, twice as many as a run once stopped at.
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += i % 3 ? "alpha x alpha\r\n" : "alpha alpha\r\n";
    text.resize(text.size() - 2);
    Load(text.c_str());
    EXPECT_EQ(20000, view->Replace("alpha", "beta", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_TRUE(view->IsModified());
    const std::string replaced = Text();
    EXPECT_EQ(std::string::npos, replaced.find("alpha"));
    EXPECT_EQ(0u, replaced.find("beta beta\r\nbeta x beta\r\n"));
    EXPECT_EQ(replaced.size() - strlen("beta x beta\r\nbeta beta"), replaced.rfind("beta x beta\r\nbeta beta"));
    view->UndoRedo(-1);
    EXPECT_TRUE(text == Text()); // (no diff of 10,000 lines on failure)
    EXPECT_FALSE(view->IsModified());
    view->UndoRedo(1);
    EXPECT_TRUE(replaced == Text());
}

TEST_F(SearchView, ReplaceAllOfAnEmptyMatchReplacesItOncePerPlace)
{
    // A pattern that matches no character: each place takes the
    // replacement once, even where the place is found again behind it.
    const struct {
        const char *pattern;
        const char *replacement;
        unsigned wrap;
        int count;
        const char *text;
    } cases[] = {
        {"\\e", ";", 0, 3, "ab;\r\n;\r\ncd;"},
        {"\\e", ";", VIEWOPT_FIND_WHOLE_TEXT, 3, "ab;\r\n;\r\ncd;"},
        {"\\e", "", 0, 3, "ab\r\n\r\ncd"},
        {"\\a", "> ", 0, 3, "> ab\r\n> \r\n> cd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" by '") + c.replacement + "'");
        SetSearch(VIEWOPT_FIND_PATTERNS | c.wrap);
        view->DeleteAll();
        Load("ab\r\n\r\ncd");
        EXPECT_EQ(c.count, view->Replace(c.pattern, c.replacement, REPLACE_ALL | REPLACE_UTF8));
        EXPECT_EQ(c.text, Text());
    }
}

TEST_F(SearchView, ReplaceAllSearchesOnBehindEachReplacementAsItNowStands)
{
    // The next match is searched in the text as the replacements left it:
    // what stands before it (a word character, a line start) is the
    // replacement's, and the caret and the selection's end move with it.
    const struct {
        const char *text;
        const char *search;
        const char *replacement;
        unsigned bits;
        int mode;
        int caret;    // column on line 0
        int selectTo; // the saved selection's end on line 0, -1: none
        int count;
        const char *result;
        const char *selection; // afterwards, as Selection() tells it
    } cases[] = {
        // A word character put in front ends the next whole word.
        {" -- ", "-", "w", VIEWOPT_FIND_WHOLE_WORDS, 0, 0, -1, 1, " w- ", "0:0-0"},
        // What is put in front of a match decides whether a word or a line
        // starts there.
        {"bbb", "\\gb", "-", VIEWOPT_FIND_PATTERNS, 0, 0, -1, 3, "---", "0:0-0"},
        {"xxx", "\\ax", "", VIEWOPT_FIND_PATTERNS, 0, 0, -1, 3, "", "0:0-0"},
        {",,a", "\\a,", "\r\n", VIEWOPT_FIND_PATTERNS, 0, 0, -1, 2, "\r\n\r\na", "0:0-0"},
        // Wrapping round to the caret, which moves onto the line broken off.
        {"a,b,c", ",", ";\r\n", VIEWOPT_FIND_WHOLE_TEXT, 0, 2, -1, 2, "a;\r\nb;\r\nc", "1:0-0"},
        // Within the selection of one line, whose end moves with the text.
        {"a a a a", "a", "bb", 0, REPLACE_IN_SAVED_SELECTION | REPLACE_RESTORE_SELECTION, 2, 5, 2, "a bb bb a",
         "0:7-2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + std::string(": ") + c.search + " by '" + c.replacement + "'");
        SetSearch(c.bits);
        view->DeleteAll();
        Load(c.text);
        view->SetCursorPos(c.caret, 0, 0);
        if (c.selectTo >= 0) {
            view->SetCursorPos(c.selectTo, 0, CARET_EXTEND);
            view->SaveSelection();
        }
        EXPECT_EQ(c.count, view->Replace(c.search, c.replacement, REPLACE_ALL | REPLACE_UTF8 | c.mode));
        EXPECT_EQ(c.result, Text());
        EXPECT_EQ(c.selection, Selection());
    }
}

std::vector<CPoint> s_vetoAsked;

int __cdecl NoteVetoCell(CTextView *, INT_PTR, int column, int line, int)
{
    s_vetoAsked.push_back(CPoint(column, line));
    return 1;
}

TEST_F(SearchView, ReplaceAllAsksTheVetoForEachMatchWhereItStandsThen)
{
    // The second match lies behind a tab on the line the first one broke
    // off: five characters, then the tab to column 8 (with stops of 4 or 8).
    Load("a\ta");
    s_vetoAsked.clear();
    view->SetHook(VIEWHOOK_CHANGEVETO, reinterpret_cast<ViewHookProc>(NoteVetoCell), 0);
    EXPECT_EQ(2, view->Replace("a", "x\r\nyyyyy", REPLACE_ALL | REPLACE_UTF8));
    view->ClearHook(VIEWHOOK_CHANGEVETO);
    EXPECT_EQ("x\r\nyyyyy\tx\r\nyyyyy", Text());
    EXPECT_EQ((std::vector<CPoint>{CPoint(0, 0), CPoint(8, 1)}), s_vetoAsked);
}

TEST_F(SearchView, ReplaceAllOnALongLineIsOneUndoStepByteForByte)
{
    // 30,000 matches on one line, put in place and broken into lines.
    CTextView *longView = host.Place(new CTextView(1 << 20, 100000, 0, "SearchTest"), 500, 400);
    ASSERT_NE(nullptr, longView);
    view = longView;
    std::string line;
    for (int i = 0; i < 30000; ++i)
        line += i % 2 ? "{\"k\":1}," : "[\xC3\xA4\t2],";
    line.pop_back();
    Load(line.c_str());
    const struct {
        const char *replacement;
        int lines;
    } cases[] = {{", ", 1}, {",\r\n", 30000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.replacement);
        EXPECT_EQ(29999, view->Replace(",", c.replacement, REPLACE_ALL | REPLACE_UTF8));
        EXPECT_EQ(c.lines, view->GetLineCount());
        std::string expected;
        for (char ch : line)
            expected += ch == ',' ? std::string(c.replacement) : std::string(1, ch);
        const std::string replaced = Text();
        EXPECT_TRUE(expected == replaced); // (no diff of 300 KB on failure)
        view->UndoRedo(-1);
        EXPECT_TRUE(line == Text());
        EXPECT_EQ(1, view->GetLineCount());
        EXPECT_FALSE(view->IsModified());
        view->UndoRedo(1);
        EXPECT_TRUE(replaced == Text());
        view->UndoRedo(-1);
    }
}

TEST_F(SearchView, ReplaceAllThatChangesNothingLeavesNoUndoStep)
{
    // Its only matching line would break into more lines than the view
    // holds; the step that can be redone stays.
    view = host.Place(new CTextView(2048, 4, 0, "SearchTest"), 500, 400);
    ASSERT_NE(nullptr, view);
    view->GetEditor().SetBeep(nullptr);
    Load("a,b,c,d,e");
    view->EditChar('z', 1);
    view->UndoRedo(-1);
    const CUndoRing &ring = view->GetEditor().GetUndoRing();
    ASSERT_EQ(1, ring.RedoCount());
    EXPECT_EQ(0, view->Replace(",", "\r\n", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ(1, view->ReplaceLeftLineWhole());
    EXPECT_EQ("a,b,c,d,e", Text());
    EXPECT_EQ(0, ring.UndoCount());
    EXPECT_EQ(1, ring.RedoCount());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(SearchView, ReplaceAllLeavesALineWholeWhoseNewLinesDoNotFit)
{
    // A view of at most four lines: the first line's breaks fit, the
    // second's would make five; it stays as it was and the run ends there.
    view = host.Place(new CTextView(2048, 4, 0, "SearchTest"), 500, 400);
    ASSERT_NE(nullptr, view);
    view->GetEditor().SetBeep(nullptr);
    Load("a,b\r\nc,d,e\r\nf,g");
    EXPECT_EQ(1, view->Replace(",", "\r\n", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ("a\r\nb\r\nc,d,e\r\nf,g", Text());
    // The replace dialog says which line stayed: it is the third now.
    EXPECT_EQ(3, view->ReplaceLeftLineWhole());
    view->UndoRedo(-1);
    EXPECT_EQ("a,b\r\nc,d,e\r\nf,g", Text());
    // A run that puts every line in leaves none.
    EXPECT_EQ(1, view->Replace("d", "D", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ(0, view->ReplaceLeftLineWhole());
}

TEST_F(SearchView, ReplaceOneReplacesTheSelectedMatchAsOneStep)
{
    Load("one two one");
    EXPECT_EQ(0, view->Replace("one", "1", REPLACE_CURRENT | REPLACE_UTF8)); // nothing selected
    EXPECT_EQ(1, view->Replace("one", "1", REPLACE_FIND_FIRST | REPLACE_UTF8));
    EXPECT_EQ("1 two one", Text());
    EXPECT_EQ(CPoint(1, 0), view->GetCursorPos()); // behind the replacement
    EXPECT_EQ(1, view->Find("one", FIND_UTF8));
    EXPECT_EQ(1, view->Replace(nullptr, nullptr, REPLACE_CURRENT)); // the last replacement again
    EXPECT_EQ("1 two 1", Text());
    view->UndoRedo(-1);
    EXPECT_EQ("1 two one", Text());
    view->UndoRedo(-1);
    EXPECT_EQ("one two one", Text());
}

TEST_F(SearchView, ReplaceWithinTheSavedSelectionRestoresIt)
{
    // The selection from (2, 0) to (1, 2) comes back in the direction it
    // was made in, its end moved with the text.
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "made backwards" : "made forwards");
        view->DeleteAll();
        Load("a a\r\na a\r\na a");
        const CPoint start(2, 0), end(1, 2), movedEnd(2, 2);
        view->SetCursorPos(backwards ? end.x : start.x, backwards ? end.y : start.y, 0);
        view->SetCursorPos(backwards ? start.x : end.x, backwards ? start.y : end.y, CARET_EXTEND);
        view->SaveSelection();
        EXPECT_EQ(4, view->Replace("a", "bb",
                                   REPLACE_ALL | REPLACE_UTF8 | REPLACE_RESTORE_SELECTION |
                                       REPLACE_IN_SAVED_SELECTION));
        EXPECT_EQ("a bb\r\nbb bb\r\nbb a", Text());
        EXPECT_EQ(backwards ? start : movedEnd, view->GetCursorPos());
        EXPECT_EQ(backwards ? movedEnd : start, view->GetAnchor());
    }
    // Finding within the saved selection skips what lies outside it.
    view->SetCursorPos(0, 0, 0);
    EXPECT_EQ(0, view->Find("a", FIND_UTF8 | FIND_IN_SAVED_SELECTION));
    EXPECT_EQ(1, view->Find("b", FIND_UTF8 | FIND_IN_SAVED_SELECTION));
    EXPECT_EQ("0:2-3", Selection());
}

TEST_F(SearchView, FindWithinTheSavedSelectionTakesOnlyMatchesWhollyInIt)
{
    // Ends inside a tab (columns 1 to 3 of "a<TAB>a a") and past a line's end.
    const int tabWidth = view->SetTabWidth(4);
    Load("a\ta a\r\nb");
    const struct {
        int x1, y1, x2, y2;
        const char *search;
        const char *found; // as Selection() tells it, null: none
    } cases[] = {
        {1, 0, 3, 0, "\t", "0:1-4"},
        {1, 0, 3, 0, "a", nullptr},
        {5, 0, 100, 0, "a", "0:6-7"},
        {100, 0, 1, 1, "a", nullptr},
        {100, 0, 1, 1, "b", "1:0-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                     std::to_string(c.y2) + ": " + c.search);
        view->SetCursorPos(0, 0, 0);
        view->SetSavedSelection(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(c.found ? 1 : 0, view->Find(c.search, FIND_UTF8 | FIND_IN_SAVED_SELECTION));
        EXPECT_EQ(c.found ? c.found : "0:0-0", Selection());
    }
    view->SetTabWidth(tabWidth);
}

int __cdecl RefuseLineOne(CTextView *, INT_PTR, int, int line, int)
{
    return line != 1;
}

TEST_F(SearchView, VetoEndsReplaceAllAndReadOnlyRefuses)
{
    Load("a\r\na\r\na");
    view->SetHook(VIEWHOOK_CHANGEVETO, reinterpret_cast<ViewHookProc>(RefuseLineOne), 0);
    EXPECT_EQ(1, view->Replace("a", "b", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ("b\r\na\r\na", Text());
    view->ClearHook(VIEWHOOK_CHANGEVETO);
    view->SetEditable(0);
    EXPECT_EQ(0, view->Replace("a", "b", REPLACE_ALL | REPLACE_UTF8));
    EXPECT_EQ("b\r\na\r\na", Text());
}

TEST_F(SearchView, HistoryKeepsSixteenTextsAndIsSaved)
{
    Load("text");
    for (int i = 1; i <= 17; ++i)
        view->AddFindHistory(("t" + std::to_string(i)).c_str());
    const CFindHistory &history = view->GetFindHistory();
    EXPECT_EQ(FIND_HISTORY_SIZE, history.Count());
    EXPECT_STREQ("t17", history.At(0));
    EXPECT_STREQ("t2", history.At(15)); // the oldest went
    ViewOptions &= ~VIEWOPT_CHANGED;
    view->AddFindHistory("t17");
    EXPECT_FALSE(ViewOptions & VIEWOPT_CHANGED); // the most recent again: unchanged
    view->AddFindHistory("t5");
    EXPECT_STREQ("t5", history.At(0));
    EXPECT_EQ(FIND_HISTORY_SIZE, history.Count());
    EXPECT_EQ("t5", view->GetLastFindText());
    // Every character is kept, also those the 8-bit code page lacks; a
    // text is cut after 256 characters, not within one.
    const std::string lukasz = "\xC5\x81ukasz", alpha = "\xCE\xB1";
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += alpha;
    view->AddFindHistory(longText.c_str());
    view->AddFindHistory(lukasz.c_str());
    EXPECT_EQ(lukasz, history.At(0));
    EXPECT_EQ(longText.substr(0, 2 * FIND_HISTORY_TEXT_MAX), history.At(1));
    // Closing the view writes the history; a new view reads it.
    host.Close();
    ASSERT_TRUE(host.Open());
    view = PlaceView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(FIND_HISTORY_SIZE, view->GetFindHistory().Count());
    EXPECT_EQ(lukasz, view->GetFindHistory().At(0));
    EXPECT_EQ(longText.substr(0, 2 * FIND_HISTORY_TEXT_MAX), view->GetFindHistory().At(1));
    EXPECT_STREQ("t5", view->GetFindHistory().At(2));
}

} // namespace
