// The find, replace, confirmation and options dialogs: their pure rules
// (tokens, "Wort hervorheben", remembered positions, moving off the hit),
// and the dialogs run against a real view as a user works them.
#include "Editor/Dialogs/FindDialog.h"
#include "Editor/Dialogs/ReplaceConfirmDialog.h"
#include "Editor/Dialogs/ReplaceDialog.h"
#include "Editor/Dialogs/SearchDialogSupport.h"
#include "Editor/Dialogs/ViewOptionsDialog.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/WinApp.h"

#include "tests/Editor/SearchCommands/SearchViewTest.h"
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using qwtest::DialogDriver;

const char *const kFindTitle = "Text suchen";
const char *const kReplaceTitle = "Ändern";
const char *const kConfirmTitle = "Text ändern ?";
const char *const kOptionsTitle = "Konfiguration";

// The caret comes back through the last parameter. "\[]" is three characters put in at 2, and
// since it encloses something the caret stops one short of its end, 2 + 3 - 1 = 4. Positions
// outside the text are drawn to its nearer end: 99 counts as 4 and -3 as 0.
TEST(SearchDialogRules, TokensAreInsertedAtTheCaret)
{
    int caret = -1;
    EXPECT_EQ(L"ab\\[]cd", SearchDlg_InsertToken(L"abcd", 2, ID_PATTERN_TOKEN_CHAR_SET, caret));
    EXPECT_EQ(4, caret); // between the brackets
    EXPECT_EQ(L"abcd\\w", SearchDlg_InsertToken(L"abcd", 99, ID_PATTERN_TOKEN_WORD, caret));
    EXPECT_EQ(6, caret);
    EXPECT_EQ(L"?x", SearchDlg_InsertToken(L"x", -3, ID_PATTERN_TOKEN_FIRST, caret));
    EXPECT_EQ(1, caret);
    EXPECT_EQ(L"x", SearchDlg_InsertToken(L"x", 1, ID_PATTERN_TOKEN_FIRST - 1, caret)); // no token
    // Every id of the menu has its text, the enclosing ones two closing
    // characters with the caret before the last.
    int tokens = 0;
    for (int id = ID_PATTERN_TOKEN_FIRST; id <= ID_PATTERN_TOKEN_LAST; ++id) {
        const char *text = SearchDlg_TokenText(id);
        ASSERT_NE(nullptr, text) << id;
        const std::wstring inserted = SearchDlg_InsertToken(L"", 0, id, caret);
        EXPECT_EQ(std::wstring(text, text + strlen(text)), inserted) << id;
        // The comparison relies on the enclosing tokens having the highest ids, from
        // ID_PATTERN_TOKEN_CHAR_SET up to the last.
        EXPECT_EQ((int)inserted.size() - (id >= ID_PATTERN_TOKEN_CHAR_SET ? 1 : 0), caret) << id;
        ++tokens;
    }
    EXPECT_EQ(21, tokens);
}

// The second argument says whether patterns are on: with it false "a*b" is ordinary text, with it
// true a star, a question mark or a backslash token makes the text a pattern. With the first
// argument false even a plain word is refused.
TEST(SearchDialogRules, MarkWordIsOfferedOnlyForPlainTexts)
{
    EXPECT_TRUE(SearchDlg_MarkWordEnabled(true, false, L"a*b"));
    EXPECT_FALSE(SearchDlg_MarkWordEnabled(true, true, L"a*b"));
    EXPECT_FALSE(SearchDlg_MarkWordEnabled(true, true, L"a\\w"));
    EXPECT_FALSE(SearchDlg_MarkWordEnabled(true, true, L"a?"));
    EXPECT_TRUE(SearchDlg_MarkWordEnabled(true, true, L"word"));
    EXPECT_FALSE(SearchDlg_MarkWordEnabled(false, false, L"word"));
    // A character the 8-bit code page lacks is itself, not a '?'.
    EXPECT_TRUE(SearchDlg_MarkWordEnabled(true, true, L"\u0141ukasz"));
    // The star sits at index 255, just past the part that is examined, so the text still counts as
    // plain.
    const std::wstring late = std::wstring(255, L'\u03B1') + L"*"; // only the first 255 characters count
    EXPECT_TRUE(SearchDlg_MarkWordEnabled(true, true, late));
}

// The cases mark limits of left - 99 to right - 101 for x and top - 9 to bottom - 101 for y: 1280
// - 100 = 1180 is refused and 1179 accepted. They follow the given rectangle, which is why x =
// 1500 fits the second monitor.
TEST(SearchDialogRules, RememberedPositionsMustLieOnTheScreen)
{
    const RECT screen = {0, 0, 1280, 1024};
    EXPECT_FALSE(SearchDlg_PositionFits(-100, 50, screen));
    EXPECT_TRUE(SearchDlg_PositionFits(-99, -9, screen));
    EXPECT_FALSE(SearchDlg_PositionFits(0, -10, screen));
    EXPECT_FALSE(SearchDlg_PositionFits(1180, 50, screen));
    EXPECT_TRUE(SearchDlg_PositionFits(1179, 923, screen));
    EXPECT_FALSE(SearchDlg_PositionFits(100, 924, screen));
    const RECT second = {1280, 0, 2560, 1024}; // a monitor right of the first
    EXPECT_TRUE(SearchDlg_PositionFits(1500, 100, second));
}

TEST(SearchDialogRules, ADialogOverTheHitMovesAboveOrBelowIt)
{
    const RECT dialog = {100, 100, 400, 300}; // 200 high
    int top = 0;
    // The hit's top left inside: below it in the upper half of the screen.
    EXPECT_TRUE(SearchDlg_TopClearOfHit(dialog, RECT{150, 120, 190, 136}, 16, 512, top));
    // Half a line of 16 leads from the hit's top to its middle at 128; a whole line and 10 more
    // give 154, which is 18 below the hit's bottom edge at 136.
    EXPECT_EQ(120 + 8 + 16 + 10, top);
    // Only the bottom right inside: measured from the hit's bottom.
    EXPECT_TRUE(SearchDlg_TopClearOfHit(dialog, RECT{50, 80, 150, 110}, 16, 512, top));
    EXPECT_EQ(110 - 8 + 16 + 10, top);
    // In the lower half the dialog goes above the hit.
    const RECT low = {100, 600, 400, 800};
    EXPECT_TRUE(SearchDlg_TopClearOfHit(low, RECT{150, 700, 190, 716}, 16, 512, top));
    // Here the dialog's own height of 200 comes off too: top 482, bottom 682, again 18 clear of
    // the hit at 700.
    EXPECT_EQ(700 + 8 - 16 - 10 - 200, top);
    // Clear of the hit already: no move.
    EXPECT_FALSE(SearchDlg_TopClearOfHit(dialog, RECT{500, 500, 540, 516}, 16, 512, top));
}

// The bits 0x300000 hold a two-bit mode, so 0x100000 is mode 1 and both bits set are mode 3, for
// which the buttons are off. The two masks differ by just these bits, 0xFE0F + 0x300000 =
// 0x30FE0F; leaving them out keeps a mode the buttons do not offer from being overwritten.
TEST(ViewOptionsRules, CaretWordButtonsAndTheMaskSent)
{
    EXPECT_TRUE(ViewOptions_CaretWordEnabled(VIEWOPT_CARET_WORD | 0x100000));
    EXPECT_FALSE(ViewOptions_CaretWordEnabled(VIEWOPT_CARET_WORD | 0x300000)); // mode 3
    EXPECT_FALSE(ViewOptions_CaretWordEnabled(0x100000));                      // feature not announced
    EXPECT_EQ(0xFE0Fu, ViewOptions_SentMask(false));
    EXPECT_EQ(0x30FE0Fu, ViewOptions_SentMask(true));
}

// The dialogs on a view with a text, without remembered positions.
class SearchDialogs : public qwtest::SearchViewTest {
protected:
    void SetUp() override
    {
        SearchViewTest::SetUp();
        // Remembered positions are held outside the fixture and outlive a single dialog, so every
        // kind is reset, or one test's position would reach the next.
        for (int kind = 0; kind < SEARCHDLG_KINDS; ++kind)
            SearchDlg_SetRemembered((SearchDialogKind)kind, 0, 0, false);
    }
};

// Waits for a message box of the program, checks its text and closes it.
void ExpectMessage(DialogDriver &d, const std::string &text)
{
    HWND box = d.WaitDialog(AfxGetApp()->m_pszAppName);
    if (!box)
        return;
    // A substring search, so an empty text accepts whatever box appears.
    if (d.AllTexts(box).find(text) == std::string::npos)
        d.Fail("message: " + d.AllTexts(box));
    d.Click(box, IDOK);
    d.WaitGone(box);
}

TEST_F(SearchDialogs, FindReportsMissesAndMalformedPatternsAndClosesOnAHit)
{
    Load("alpha beta\r\nbeta");
    view->AddFindHistory("older");
    view->AddFindHistory("beta");
    // Taken before the dialog opens, to compare with the list after a failed search; neither a
    // second filling nor the missed "gamma" may add to it.
    const int entries = view->GetFindHistory().Count();
    DialogDriver driver([entries](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kFindTitle);
        if (!dlg)
            return;
        if (d.GetText(dlg, IDC_FIND_TEXT) != "alpha")
            d.Fail("initial text: " + d.GetText(dlg, IDC_FIND_TEXT));
        if (d.GetCheck(dlg, IDC_FIND_FORWARDS) != BST_CHECKED)
            d.Fail("not forwards");
        d.SetText(dlg, IDC_FIND_TEXT, "gamma");
        d.Click(dlg, IDOK);
        ExpectMessage(d, "Text wurde nicht gefunden !");
        if (SendDlgItemMessageA(dlg, IDC_FIND_TEXT, CB_GETCOUNT, 0, 0) != entries)
            d.Fail("history entries listed more than once");
        d.Press(dlg, IDC_FIND_PATTERNS);
        // The set opened by "\[" is never closed, which is an error only while patterns are on;
        // the box is pressed before and after for that reason.
        d.SetText(dlg, IDC_FIND_TEXT, "\\[be");
        d.Click(dlg, IDOK);
        ExpectMessage(d, "Der Suchausdruck ist fehlerhaft");
        d.Press(dlg, IDC_FIND_PATTERNS);
        d.SetText(dlg, IDC_FIND_TEXT, "beta");
        d.Click(dlg, IDC_FIND_NEXT); // found, the dialog stays
        if (!d.WaitUntil([&] { return IsWindowVisible(dlg) && d.GetText(dlg, IDC_FIND_TEXT) == "beta"; }))
            d.Fail("dialog gone after Weitersuchen");
        d.Click(dlg, IDC_FIND_NEXT);
        d.Click(dlg, IDOK); // finds the second line's beta again and closes
        d.WaitGone(dlg);
    });
    EXPECT_EQ(IDOK, view->ShowFindDialog());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("1:0-4", Selection());
    EXPECT_EQ("beta", view->GetLastFindText());
}

TEST_F(SearchDialogs, PatternMenuTokensGoIntoTheTextAndDisableMarking)
{
    Load("abcd");
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kFindTitle);
        if (!dlg)
            return;
        // All three steps run in one go on the test thread, which also runs the dialog, so no
        // other input is handled between placing the caret at 2 and inserting the token.
        d.OnTestThread([&] {
            HWND combo = GetDlgItem(dlg, IDC_FIND_TEXT);
            SetWindowTextA(combo, "abcd");
            SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(2, 2));
            SendMessageA(dlg, WM_COMMAND, ID_PATTERN_TOKEN_CHAR_SET, 0); // "Zeichen Aus&wahl"
        });
        if (d.GetText(dlg, IDC_FIND_TEXT) != "ab\\[]cd")
            d.Fail("token: " + d.GetText(dlg, IDC_FIND_TEXT));
        DWORD start = 0;
        SendDlgItemMessageA(dlg, IDC_FIND_TEXT, CB_GETEDITSEL, (WPARAM)&start, 0);
        if (start != 4)
            d.Fail("caret not between the brackets: " + std::to_string(start));
        // The script did not press this box: inserting a token switches patterns on by itself, and
        // that in turn takes marking away.
        if (d.GetCheck(dlg, IDC_FIND_PATTERNS) != BST_CHECKED)
            d.Fail("patterns not checked");
        if (IsWindowEnabled(GetDlgItem(dlg, IDC_FIND_MARK_WORD)))
            d.Fail("marking offered for a pattern");
        // The text stays the same, but with patterns off "\[" is literal and marking is offered
        // again, as SearchDlg_MarkWordEnabled is expected to rule.
        d.Press(dlg, IDC_FIND_PATTERNS);
        if (!IsWindowEnabled(GetDlgItem(dlg, IDC_FIND_MARK_WORD)))
            d.Fail("marking not offered for plain text");
        d.Click(dlg, IDCANCEL);
        d.WaitGone(dlg);
    });
    EXPECT_EQ(IDCANCEL, view->ShowFindDialog());
    EXPECT_EQ("", driver.Join());
}

TEST_F(SearchDialogs, RememberedPositionOffTheScreenIsIgnored)
{
    Load("abc");
    // -100 is the first x refused on a screen starting at 0, and 40 fits. The second pass shows
    // that a remembered position is used at all, without which the first would prove little.
    for (int x : {-100, 40}) {
        SearchDlg_SetRemembered(SEARCHDLG_FIND, x, 60, true);
        RECT where = {};
        DialogDriver driver([&](DialogDriver &d) {
            HWND dlg = d.WaitDialog(kFindTitle);
            if (!dlg)
                return;
            GetWindowRect(dlg, &where);
            d.Click(dlg, IDCANCEL);
            d.WaitGone(dlg);
        });
        view->ShowFindDialog();
        EXPECT_EQ("", driver.Join());
        if (x < 0)
            EXPECT_NE(-100, where.left);
        else
            EXPECT_EQ(40, where.left);
    }
}

TEST_F(SearchDialogs, TextOutsideTheCodePageIsFoundFromItsDialogForm)
{
    // The dialog shows "Ωmega" as it is, not a look-alike, and searching
    // with it finds the text it was opened with.
    Load("\xce\xa9mega x \xce\xa9mega");
    view->SetOptions(VIEWOPT_FIND_WHOLE_TEXT, VIEWOPT_FIND_WHOLE_TEXT);
    // Columns count characters, not UTF-8 bytes: five for the first word, then blank, x and blank,
    // so the second word runs from 8 to 13 and is selected.
    view->SetCursorPos(8, 0, 0);
    view->SetCursorPos(13, 0, CARET_EXTEND);
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kFindTitle);
        if (!dlg)
            return;
        wchar_t text[16] = L"";
        // Read with the wide call, since GetText gives 8-bit text in which the Omega could be
        // lost.
        GetDlgItemTextW(dlg, IDC_FIND_TEXT, text, 16);
        if (std::wstring(text) != L"\u03A9mega")
            d.Fail("dialog text: " + d.GetText(dlg, IDC_FIND_TEXT));
        d.Click(dlg, IDOK);
        if (!d.WaitGone(dlg))
            ExpectMessage(d, "");
    });
    EXPECT_EQ(IDOK, view->ShowFindDialog());
    EXPECT_EQ("", driver.Join());
    // The search starts from the second word, finds no other one behind it and comes round to the
    // first.
    EXPECT_EQ("0:0-5", Selection());
}

TEST_F(SearchDialogs, ConfirmationLoopReplacesSkipsAndCancels)
{
    Load("a1 a2 a3 a4");
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kReplaceTitle);
        if (!dlg)
            return;
        if (IsWindowEnabled(GetDlgItem(dlg, IDC_REPLACE_SELECTION)))
            d.Fail("scope offered without a selection");
        d.SetText(dlg, IDC_FIND_TEXT, "a");
        d.SetText(dlg, IDC_REPLACE_TEXT, "b");
        d.Click(dlg, IDOK);
        // The four answers meet a1 to a4 in turn: a1 and a3 are changed, a2 is skipped, and Cancel
        // leaves a4 as it is.
        for (int answer : {IDYES, IDNO, IDYES, IDCANCEL}) {
            HWND ask = d.WaitDialog(kConfirmTitle);
            if (!ask)
                return;
            d.Click(ask, answer);
            // Without this wait the next round could find the dialog just answered instead of a
            // new one.
            d.WaitGone(ask);
        }
        d.WaitGone(dlg);
    });
    EXPECT_EQ(IDOK, view->ShowReplaceDialog());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("b1 a2 b3 a4", Text());
}

TEST_F(SearchDialogs, ReplaceAllCountsAndStaysOpen)
{
    Load("x x\r\nx\r\nx");
    view->SetCursorPos(0, 1, 0);
    view->SetCursorPos(1, 2, CARET_EXTEND); // over two lines: the selection is the scope
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kReplaceTitle);
        if (!dlg)
            return;
        if (d.GetCheck(dlg, IDC_REPLACE_SELECTION) != BST_CHECKED)
            d.Fail("selection not chosen as scope");
        d.SetText(dlg, IDC_FIND_TEXT, "q");
        d.Click(dlg, IDC_FIND_NEXT);
        ExpectMessage(d, "Text wurde nicht gefunden !");
        d.SetText(dlg, IDC_FIND_TEXT, "x");
        d.SetText(dlg, IDC_REPLACE_TEXT, "yy");
        d.Click(dlg, IDC_FIND_NEXT);
        ExpectMessage(d, "Es wurden  2  Änderung(en) durchgeführt !");
        if (!IsWindowVisible(dlg))
            d.Fail("dialog closed");
        d.Click(dlg, IDCANCEL);
        d.WaitGone(dlg);
    });
    EXPECT_EQ(IDCANCEL, view->ShowReplaceDialog());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("x x\r\nyy\r\nyy", Text());
    // One step back restores both lines, so replacing all must form a single undo unit.
    view->UndoRedo(-1);
    EXPECT_EQ("x x\r\nx\r\nx", Text());
}

TEST_F(SearchDialogs, OptionsDialogChecksTheTabWidthAndKeepsCaretWordModeThree)
{
    // The second argument is the mask of options to change; VIEWOPT_VIRTUAL_SPACE is in the mask
    // but not in the value, so it starts switched off.
    view->SetOptions(0x300000 | VIEWOPT_LINEWISE, 0x300000 | VIEWOPT_LINEWISE | VIEWOPT_VIRTUAL_SPACE);
    view->SetTabWidth(4);
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kOptionsTitle);
        if (!dlg)
            return;
        if (IsWindowEnabled(GetDlgItem(dlg, IDC_OPTIONS_CARET_WORD_NONE)))
            d.Fail("caret-word buttons enabled with mode 3");
        if (d.GetCheck(dlg, IDC_OPTIONS_LINEWISE) != BST_CHECKED || d.GetText(dlg, IDC_OPTIONS_TAB_WIDTH) != "4")
            d.Fail("options not shown");
        d.SetText(dlg, IDC_OPTIONS_TAB_WIDTH, "33");
        d.Click(dlg, IDOK);
        ExpectMessage(d, "Tabulator muss zwischen 1 und 32 liegen !");
        if (!d.WaitUntil([&] { return d.Focus(dlg) == GetDlgItem(dlg, IDC_OPTIONS_TAB_WIDTH); }))
            d.Fail("focus not on the tab width");
        d.SetText(dlg, IDC_OPTIONS_TAB_WIDTH, "8");
        d.Press(dlg, IDC_OPTIONS_VIRTUAL_SPACE);
        d.Press(dlg, IDC_OPTIONS_LINEWISE);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    EXPECT_EQ(IDOK, view->ShowOptionsDialog());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(8, CTextView::GetTabWidth());
    EXPECT_EQ(VIEWOPT_VIRTUAL_SPACE, ViewOptions & (VIEWOPT_VIRTUAL_SPACE | VIEWOPT_LINEWISE));
    // Mode 3 has no usable button in the dialog, so OK must leave both of its bits as they were.
    EXPECT_EQ(0x300000u, ViewOptions & 0x300000);
    // The tab width is static in CTextView and would carry over into later tests.
    view->SetTabWidth(4);
}

TEST_F(SearchDialogs, EveryTextOfTheSearchDialogsIsShownWhole)
{
    const struct {
        const char *title;
        std::function<void()> open;
    } dialogs[] = {
        {kFindTitle, [&] { view->ShowFindDialog(); }},
        {kReplaceTitle, [&] { view->ShowReplaceDialog(); }},
        {kConfirmTitle,
         [&] {
             // Opened directly, without a replacement in progress, so the view has to be handed to
             // it first.
             CReplaceConfirmDialog confirm;
             confirm.m_view = view;
             confirm.DoModal();
         }},
        {kOptionsTitle, [&] { view->ShowOptionsDialog(); }},
    };
    for (const auto &dialog : dialogs) {
        std::string cut;
        DialogDriver driver([&](DialogDriver &d) {
            HWND dlg = d.WaitDialog(dialog.title);
            if (!dlg)
                return;
            cut = qwtest::CutOffTexts(dlg);
            d.Click(dlg, IDCANCEL);
            d.WaitGone(dlg);
        });
        dialog.open();
        EXPECT_EQ("", driver.Join()) << dialog.title;
        EXPECT_EQ("", cut) << dialog.title;
    }
}

} // namespace
