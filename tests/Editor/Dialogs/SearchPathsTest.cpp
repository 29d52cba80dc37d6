// Every way a user finds and replaces, worked through the real dialogs on a
// view and held against a small model of what each path does: the find
// dialog forwards and backwards followed by F3, OK of "Ändern" answered
// "Ja", "Nein" and "Abbrechen", and "Alles ändern"; the whole text, from the
// caret, and the selection as the scope made in either direction; longer,
// shorter and empty replacements, with matches at both ends of the
// selection and just outside it.  Undo takes each replacing path back to
// the first text and redo forward again.
#include "Editor/Dialogs/SearchDialogSupport.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/WinApp.h"

#include "tests/Editor/SearchCommands/SearchViewTest.h"
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qwtest::DialogDriver;

// The text searched: "ab" at both ends of the selection from (2, 1) to
// (8, 2), inside it, and outside it before, on its lines and after.
const std::vector<std::string> kLines = {"ab q ab", "x ab ab", "ab ab abab y", "ab"};
const char *const kSearch = "ab";

struct Pos {
    int line, col;
    bool operator<(const Pos &o) const { return line < o.line || (line == o.line && col < o.col); }
    bool operator==(const Pos &o) const { return line == o.line && col == o.col; }
    bool operator<=(const Pos &o) const { return !(o < *this); }
};

const Pos kSelStart = {1, 2}, kSelEnd = {2, 8};

// Where the caret and the anchor stand at the start.
enum Start { CARET, SELECTED_FORWARDS, SELECTED_BACKWARDS, LAST_LINE_END };

const char *StartName(Start start)
{
    static const char *const names[] = {"caret at 2,1", "selected forwards", "selected backwards",
                                        "caret at the last line's end"};
    return names[start];
}

// The text view as the user's steps leave it, by the words of the search and
// replace rules: ASCII text without tabs, so columns are offsets.
struct Model {
    std::vector<std::string> lines = kLines;
    Pos caret = {}, anchor = {};
    Pos saved1 = {}, saved2 = {}; // the saved selection, ordered
    bool reversed = false;        // made from its end to its start
    bool backwards = false, wrap = false;

    explicit Model(Start start)
    {
        switch (start) {
        case CARET:
            caret = anchor = kSelStart;
            break;
        case SELECTED_FORWARDS:
            anchor = kSelStart;
            caret = kSelEnd;
            break;
        case SELECTED_BACKWARDS:
            anchor = kSelEnd;
            caret = kSelStart;
            break;
        case LAST_LINE_END:
            caret = anchor = Pos{3, 2};
            break;
        }
        // Opening "Ändern" saves the selection.
        reversed = caret < anchor;
        saved1 = reversed ? caret : anchor;
        saved2 = reversed ? anchor : caret;
    }
    int Count() const { return (int)lines.size(); }
    int Length(int line) const { return (int)lines[line].size(); }
    int SearchLength() const { return (int)std::string(kSearch).size(); }
    bool Match(Pos p, bool inSaved) const
    {
        const int n = SearchLength();
        return p.col + n <= Length(p.line) && lines[p.line].compare(p.col, n, kSearch) == 0 &&
               (!inSaved || (saved1 <= p && Pos{p.line, p.col + n} <= saved2));
    }
    // One character on, over line ends; past the last line's end the line
    // after the last.
    Pos Step(Pos p) const
    {
        if (p.col < Length(p.line))
            return Pos{p.line, p.col + 1};
        return Pos{p.line + 1, 0};
    }
    // Positions in text order between two positions (`to` excluded).
    bool FirstForwards(Pos from, Pos to, bool inSaved, Pos &found) const
    {
        for (Pos p = from; p < to && p.line < Count(); p = Step(p))
            if (Match(p, inSaved))
                return (found = p), true;
        return false;
    }
    bool LastBackwards(Pos from, Pos to, bool inSaved, Pos &found) const
    {
        // The candidates lie before `from`, down to `to` (included).
        bool any = false;
        for (Pos p = to; p < from && p.line < Count(); p = Step(p))
            if (Match(p, inSaved))
                found = p, any = true;
        return any;
    }
    // A search of the dialogs and of F3, by its mode bits.
    bool Find(int mode)
    {
        const bool inSaved = (mode & FIND_IN_SAVED_SELECTION) != 0;
        const Pos end = {Count(), 0}, top = {0, 0};
        Pos from = caret, found = {};
        if (mode & FIND_FROM_SAVED_SELECTION) {
            from = backwards ? saved2 : saved1;
        } else if (!backwards) {
            if (mode & FIND_SKIP_FORWARD)
                from = Step(from);
            // Forwards after the caret with F3 and when text is selected
            // forwards.
            if ((mode & FIND_NEXT) || (!(caret == anchor) && !(caret < anchor)))
                from = Step(from);
            if (from.line >= Count() && !wrap)
                return false;
            if (from.line >= Count())
                from = top;
        }
        bool hit;
        if (!backwards)
            hit = FirstForwards(from, end, inSaved, found) || (wrap && FirstForwards(top, from, inSaved, found));
        else
            hit = LastBackwards(from, top, inSaved, found) || (wrap && LastBackwards(end, from, inSaved, found));
        if (hit) {
            caret = found;
            anchor = Pos{found.line, found.col + SearchLength()};
        }
        return hit;
    }
    // An end of the saved selection (or the remembered caret) behind a
    // match replaced at `at` goes with the text; inside it, behind the
    // replacement.
    static void Follow(Pos &p, Pos at, int matched, int replaced)
    {
        if (p.line != at.line || p.col <= at.col)
            return;
        p.col = p.col >= at.col + matched ? p.col + replaced - matched : at.col + replaced;
    }
    void ReplaceAt(Pos at, const std::string &replacement)
    {
        lines[at.line].replace(at.col, SearchLength(), replacement);
        Follow(saved1, at, SearchLength(), (int)replacement.size());
        Follow(saved2, at, SearchLength(), (int)replacement.size());
    }
    // "Ja": the selected match goes, the caret behind its replacement (before
    // it backwards).
    void ReplaceSelected(const std::string &replacement)
    {
        const Pos at = caret < anchor ? caret : anchor;
        ReplaceAt(at, replacement);
        caret = anchor = backwards ? at : Pos{at.line, at.col + (int)replacement.size()};
    }
    // "Alles ändern": forwards from the caret (the selection's start with
    // the scope "Auswahl"), once round with the whole text; the selection
    // comes back in its direction, else the caret where it stood.
    int ReplaceAll(const std::string &replacement, bool inSaved)
    {
        Pos remembered = inSaved ? saved1 : caret, pos = remembered, found = {};
        bool wrapped = false;
        int count = 0;
        for (;;) {
            if (!FirstForwards(pos, Pos{Count(), 0}, inSaved, found)) {
                if (!wrap || wrapped)
                    break;
                wrapped = true;
                pos = Pos{0, 0};
                continue;
            }
            if (wrapped && remembered <= found)
                break;
            ReplaceAt(found, replacement);
            Follow(remembered, found, SearchLength(), (int)replacement.size());
            pos = Pos{found.line, found.col + (int)replacement.size()};
            ++count;
        }
        if (inSaved) {
            caret = reversed ? saved1 : saved2;
            anchor = reversed ? saved2 : saved1;
        } else {
            caret = anchor = remembered;
        }
        return count;
    }
    std::string Text() const
    {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\r\n" : "") + lines[i];
        return text;
    }
};

std::string Show(Pos caret, Pos anchor)
{
    return "caret " + std::to_string(caret.col) + "," + std::to_string(caret.line) + " anchor " +
           std::to_string(anchor.col) + "," + std::to_string(anchor.line);
}

// Answers to "Text ändern ?", one letter a question, the last one repeated:
// J "Ja", N "Nein", A "Abbrechen".  A run asks at most this many.
const int kMostQuestions = 12;

int AnswerAt(const std::string &answers, int question)
{
    const char letter = question >= kMostQuestions ? 'A'
                        : question < (int)answers.size() ? answers[question]
                                                          : answers.back();
    return letter == 'J' ? IDYES : letter == 'N' ? IDNO : IDCANCEL;
}

// What the replace loop of OK does in the model: the number of "Ja", and
// whether it said that nothing was found.
int ModelReplaceLoop(Model &model, const std::string &answers, bool inSaved, const std::string &replacement,
                     bool &notFound)
{
    int start = inSaved ? FIND_FROM_SAVED_SELECTION : 0, yes = 0;
    notFound = false;
    for (int question = 0;; ++question) {
        if (!model.Find((inSaved ? FIND_IN_SAVED_SELECTION : 0) | start)) {
            notFound = question == 0;
            return yes;
        }
        const int answer = AnswerAt(answers, question);
        if (answer == IDCANCEL)
            return yes;
        if (answer == IDYES) {
            model.ReplaceSelected(replacement);
            ++yes;
            start = 0;
        } else {
            start = model.backwards ? 0 : FIND_SKIP_FORWARD;
        }
    }
}

class SearchPaths : public qwtest::SearchViewTest {
protected:
    void SetUp() override
    {
        SearchViewTest::SetUp();
        for (int kind = 0; kind < SEARCHDLG_KINDS; ++kind)
            SearchDlg_SetRemembered((SearchDialogKind)kind, 0, 0, false);
    }
    void Begin(Start start)
    {
        view->DeleteAll();
        const Model model(start);
        Load(model.Text().c_str());
        view->SetCursorPos(model.anchor.col, model.anchor.line, 0);
        view->SetCursorPos(model.caret.col, model.caret.line, CARET_EXTEND);
    }
    std::string ViewSelection()
    {
        const CPoint caret = view->GetCursorPos(), anchor = view->GetAnchor();
        return Show(Pos{caret.y, caret.x}, Pos{anchor.y, anchor.x});
    }
    // Undo `steps` times back to the first text, with no step left, and
    // redo them again.
    void ExpectUndoAndRedo(int steps, const std::string &replaced)
    {
        for (int i = 0; i < steps; ++i)
            view->UndoRedo(-1);
        EXPECT_EQ(Model(CARET).Text(), Text()) << "after undo";
        EXPECT_EQ(0, view->GetEditor().GetUndoRing().UndoCount()) << "steps left to undo";
        for (int i = 0; i < steps; ++i)
            view->UndoRedo(1);
        EXPECT_EQ(replaced, Text()) << "after redo";
    }
    // Sets the direction and "Gesamten Text" of an open find or replace dialog.
    static void SetDirectionAndWrap(DialogDriver &d, HWND dlg, bool backwards, bool wrap)
    {
        d.Press(dlg, backwards ? IDC_FIND_BACKWARDS : IDC_FIND_FORWARDS);
        if ((d.GetCheck(dlg, IDC_FIND_WHOLE_TEXT) == BST_CHECKED) != wrap)
            d.Press(dlg, IDC_FIND_WHOLE_TEXT);
    }
    // The replace dialog's OK, with the answers given, from a start.
    void RunReplaceWithQuestions(Start start, bool backwards, bool wrap, const std::string &answers,
                                 const std::string &replacement)
    {
        const bool inSaved = start == SELECTED_FORWARDS || start == SELECTED_BACKWARDS;
        SCOPED_TRACE(std::string(StartName(start)) + (backwards ? ", backwards" : ", forwards") +
                     (wrap ? ", whole text" : "") + ", answers " + answers + ", by '" + replacement + "'");
        Model model(start);
        model.backwards = backwards;
        model.wrap = wrap;
        bool modelNotFound = false;
        const int yes = ModelReplaceLoop(model, answers, inSaved, replacement, modelNotFound);
        Begin(start);
        bool notFound = false;
        DialogDriver driver([&](DialogDriver &d) {
            HWND dlg = d.WaitDialog("Ändern");
            if (!dlg)
                return;
            if ((d.GetCheck(dlg, IDC_REPLACE_SELECTION) == BST_CHECKED) != inSaved)
                d.Fail("scope not preset");
            d.SetText(dlg, IDC_FIND_TEXT, kSearch);
            d.SetText(dlg, IDC_REPLACE_TEXT, replacement);
            SetDirectionAndWrap(d, dlg, backwards, wrap);
            d.Click(dlg, IDOK);
            const char *appName = AfxGetApp()->m_pszAppName;
            for (int question = 0; IsWindow(dlg); ++question) {
                HWND ask = nullptr, box = nullptr;
                if (!d.WaitUntil([&] {
                        return (ask = qwtest::FindDialog("Text ändern ?")) != nullptr ||
                               (box = qwtest::FindDialog(appName)) != nullptr || !IsWindow(dlg);
                    }))
                    return d.Fail("neither a question nor the end of the run");
                if (box) {
                    notFound = d.AllTexts(box).find("Text wurde nicht gefunden !") != std::string::npos;
                    d.Click(box, IDOK);
                    d.WaitGone(box);
                } else if (ask) {
                    d.Click(ask, AnswerAt(answers, question));
                    d.WaitGone(ask);
                }
            }
        });
        EXPECT_EQ(IDOK, view->ShowReplaceDialog());
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(modelNotFound, notFound);
        const std::string replaced = model.Text();
        EXPECT_EQ(replaced, Text());
        EXPECT_EQ(Show(model.caret, model.anchor), ViewSelection());
        ExpectUndoAndRedo(yes, replaced);
    }
    void RunReplaceWithQuestions(const char *replacement)
    {
        for (Start start : {CARET, SELECTED_FORWARDS, SELECTED_BACKWARDS})
            for (bool backwards : {false, true})
                for (const char *answers : {"J", "NJ", "JA"})
                    RunReplaceWithQuestions(start, backwards, start == CARET && !backwards, answers, replacement);
        // From the caret without wrapping round.
        RunReplaceWithQuestions(CARET, false, false, "J", replacement);
        RunReplaceWithQuestions(CARET, true, false, "NJ", replacement);
    }
};

TEST_F(SearchPaths, FindDialogThenF3)
{
    for (Start start : {CARET, SELECTED_FORWARDS, SELECTED_BACKWARDS, LAST_LINE_END})
        for (bool backwards : {false, true})
            for (bool wrap : {false, true}) {
                SCOPED_TRACE(std::string(StartName(start)) + (backwards ? ", backwards" : ", forwards") +
                             (wrap ? ", whole text" : ""));
                Model model(start);
                model.backwards = backwards;
                model.wrap = wrap;
                Begin(start);
                const bool modelFound = model.Find(0);
                bool found = true;
                DialogDriver driver([&](DialogDriver &d) {
                    HWND dlg = d.WaitDialog("Text suchen");
                    if (!dlg)
                        return;
                    d.SetText(dlg, IDC_FIND_TEXT, kSearch);
                    SetDirectionAndWrap(d, dlg, backwards, wrap);
                    d.Click(dlg, IDOK);
                    HWND box = nullptr;
                    if (!d.WaitUntil([&] {
                            return !IsWindow(dlg) || (box = qwtest::FindDialog(AfxGetApp()->m_pszAppName)) != nullptr;
                        }))
                        return d.Fail("neither found nor told");
                    if (!box)
                        return;
                    found = false;
                    d.Click(box, IDOK);
                    d.WaitGone(box);
                    d.Click(dlg, IDCANCEL);
                    d.WaitGone(dlg);
                });
                EXPECT_EQ(modelFound ? IDOK : IDCANCEL, view->ShowFindDialog());
                EXPECT_EQ("", driver.Join());
                EXPECT_EQ(modelFound, found);
                EXPECT_EQ(Show(model.caret, model.anchor), ViewSelection());
                for (int f3 = 1; f3 <= 3; ++f3) {
                    EXPECT_EQ(model.Find(FIND_NEXT) ? 1 : 0, view->FindNext()) << "F3 #" << f3;
                    EXPECT_EQ(Show(model.caret, model.anchor), ViewSelection()) << "F3 #" << f3;
                }
            }
}

TEST_F(SearchPaths, ReplaceWithQuestionsByALongerText)
{
    RunReplaceWithQuestions("xyz");
}

TEST_F(SearchPaths, ReplaceWithQuestionsByAShorterText)
{
    RunReplaceWithQuestions("a");
}

TEST_F(SearchPaths, ReplaceWithQuestionsByNothing)
{
    RunReplaceWithQuestions("");
}

TEST_F(SearchPaths, ReplaceAll)
{
    for (Start start : {CARET, SELECTED_FORWARDS, SELECTED_BACKWARDS})
        for (bool wrap : {false, true})
            for (const char *replacement : {"xyz", "a", ""}) {
                const bool inSaved = start != CARET;
                SCOPED_TRACE(std::string(StartName(start)) + (wrap ? ", whole text" : "") + ", by '" +
                             replacement + "'");
                Model model(start);
                model.wrap = wrap;
                const int count = model.ReplaceAll(replacement, inSaved);
                Begin(start);
                std::string told;
                DialogDriver driver([&](DialogDriver &d) {
                    HWND dlg = d.WaitDialog("Ändern");
                    if (!dlg)
                        return;
                    d.SetText(dlg, IDC_FIND_TEXT, kSearch);
                    d.SetText(dlg, IDC_REPLACE_TEXT, replacement);
                    SetDirectionAndWrap(d, dlg, false, wrap);
                    d.Click(dlg, IDC_FIND_NEXT);
                    HWND box = d.WaitDialog(AfxGetApp()->m_pszAppName);
                    if (!box)
                        return;
                    told = d.AllTexts(box);
                    d.Click(box, IDOK);
                    d.WaitGone(box);
                    d.Click(dlg, IDCANCEL);
                    d.WaitGone(dlg);
                });
                EXPECT_EQ(IDCANCEL, view->ShowReplaceDialog());
                EXPECT_EQ("", driver.Join());
                EXPECT_NE(std::string::npos, told.find("Es wurden  " + std::to_string(count) + "  Änderung(en)"))
                    << told;
                const std::string replaced = model.Text();
                EXPECT_EQ(replaced, Text());
                EXPECT_EQ(Show(model.caret, model.anchor), ViewSelection());
                ExpectUndoAndRedo(count ? 1 : 0, replaced);
            }
}

} // namespace
