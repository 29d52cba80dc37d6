// The selection dialogs: the entry list and its insert positions, the
// type-ahead search, and the real combo and list dialogs run modal, which
// return the chosen entries and leave everything as it was on Abbrechen.
#include "Controls/Select/ComboSelectDialog.h"
#include "Controls/Select/ListSelectDialog.h"
#include "Controls/Select/SelectTypeAhead.h"
#include "Controls/Select/TreeSelectDialog.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// The caption RunDialog waits for. A dialog that was given another one by SetTitle is not found
// under it, so the test that sets "Obst" runs its own DialogDriver.
const char kTitle[] = "Auswahl";

// Copies the texts into strings so that the expectations compare contents, not pointers. The loop
// stays below Count(), because Text returns null for an index outside the list and a std::string
// must not be built from null.
std::vector<std::string> Texts(const CSelectEntries &entries)
{
    std::vector<std::string> texts;
    for (int i = 0; i < entries.Count(); ++i)
        texts.push_back(entries.Text(i));
    return texts;
}

// Ends the test program when a dialog run outlives its limit, so that a
// dialog that hangs fails at once instead of blocking the whole suite.
class TimeLimit {
public:
    // The event is manual-reset and starts unsignalled. The thread starts in the body, after the
    // limit and the event have been set, because Watch reads both through the pointer it is given.
    explicit TimeLimit(DWORD limitMs) : m_limitMs(limitMs), m_done(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        m_watch = m_done ? CreateThread(nullptr, 0, Watch, this, 0, nullptr) : nullptr;
        // This failure does not stop the test; the dialog then runs without a limit.
        EXPECT_NE(nullptr, m_watch) << "no watch over the time limit";
    }
    // The order matters: the signal wakes Watch, the wait lets it return, and only then are the
    // handles closed. Watch still reads this object and m_done until it returns, so neither may go
    // away earlier.
    ~TimeLimit()
    {
        if (m_watch) {
            SetEvent(m_done);
            WaitForSingleObject(m_watch, INFINITE);
            CloseHandle(m_watch);
        }
        if (m_done)
            CloseHandle(m_done);
    }
    // A copy would close the same handles a second time, while the thread would go on pointing at
    // the first object.
    TimeLimit(const TimeLimit &) = delete;
    TimeLimit &operator=(const TimeLimit &) = delete;

private:
    static DWORD WINAPI Watch(LPVOID self)
    {
        const TimeLimit *limit = (const TimeLimit *)self;
        // Only a real timeout ends the program. A signalled event, and equally a failed wait, lets
        // the thread return quietly.
        if (WaitForSingleObject(limit->m_done, limit->m_limitMs) != WAIT_TIMEOUT)
            return 0;
        // There is no current test outside a running one, hence the "?" fallbacks in the message.
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        fprintf(stderr, "%s.%s: the dialog did not end within %lu ms\n", test ? test->test_suite_name() : "?",
                test ? test->name() : "?", (unsigned long)limit->m_limitMs);
        // TerminateProcess does not flush the C runtime's buffers, so the message has to be
        // written out first.
        fflush(stderr);
        // The test's own thread may be stuck inside DoModal and cannot be unwound from here, so
        // the whole process ends, with a nonzero code that counts as failure.
        TerminateProcess(GetCurrentProcess(), 3);
        return 0;
    }
    DWORD m_limitMs;
    HANDLE m_done;
    HANDLE m_watch;
};

// Runs the dialog while `steps` drive it; returns DoModal's result.
INT_PTR RunDialog(CSelectDialog &dialog, const std::function<void(DialogDriver &, HWND)> &steps)
{
    // Declared before the driver, so it is destroyed after it: the 20 seconds cover the dialog run
    // and the Join below.
    TimeLimit limit(20000);
    // The driver has to exist before DoModal, which does not return until the dialog ends. The
    // steps must therefore close the dialog themselves, or the time limit strikes.
    DialogDriver driver([&](DialogDriver &d) {
        if (HWND window = d.WaitDialog(kTitle))
            steps(d, window);
    });
    const INT_PTR result = dialog.DoModal();
    // Join returns the driver's failure text, empty when all went well. Callers look at the
    // variables their steps filled only after this point.
    EXPECT_EQ("", driver.Join());
    return result;
}

// Gives the indices 0 to 2 the values 10, 20 and 30, so a test that mixes up index and value
// fails.
void AddFruit(CSelectDialog &dialog)
{
    dialog.AddEntry(-1, 10, "Apfel");
    dialog.AddEntry(-1, 20, "Birne");
    dialog.AddEntry(-1, 30, "Kirsche");
}

// Clicks the list entry at `index` with real mouse messages.
void ClickEntry(DialogDriver &d, HWND list, int index)
{
    // The list box captures the mouse on the press and tracks it until the release, so both
    // messages have to be sent.
    d.OnTestThread([&] {
        RECT item;
        SendMessageA(list, LB_GETITEMRECT, index, (LPARAM)&item);
        // The rectangle is in the list's client coordinates, as the mouse messages expect. The
        // point lies 40 pixels in from the left and at half height: top 16 and bottom 32 give y =
        // 24.
        const LPARAM at = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
    });
}

} // namespace

TEST(SelectEntries, InsertPositionsFindAndCopy)
{
    CSelectEntries entries;
    const struct {
        int position;
        int value;
        const char *text;
    } adds[] = {{-1, 5, "beta"}, {SELECT_INSERT_BY_TEXT, 9, "Alpha"}, {SELECT_INSERT_BY_TEXT, 1, "Gamma"},
                {SELECT_INSERT_BY_TEXT, 2, "BETA"}, {SELECT_INSERT_BY_VALUE, 3, "drei"}, {99, 0, "ende"},
                {1, 7, "zwei"}};
    // Step by step: beta; Alpha goes before it; Gamma after it; BETA between beta and Gamma; drei
    // to the front; ende to the end; and zwei to index 1, which pushes Alpha and all behind it one
    // place back.
    for (const auto &add : adds)
        entries.Add(add.position, add.value, add.text, 0);
    // An equal text goes after its equal; "drei" before the first greater
    // value (Alpha's 9); a too large index appends.
    EXPECT_EQ((std::vector<std::string>{"drei", "zwei", "Alpha", "beta", "BETA", "Gamma", "ende"}), Texts(entries));

    // With false the case has to match, which only index 4 does. With true it is ignored, and the
    // first match, "beta" at 3, wins.
    EXPECT_EQ(4, entries.Find("BETA", false));
    EXPECT_EQ(3, entries.Find("BETA", true));
    EXPECT_EQ(-1, entries.Find("delta", true));
    // Four bytes hold three characters and the terminating zero, so "drei" is cut to "dre" and the
    // copy still counts as a success.
    char small[4];
    EXPECT_TRUE(entries.CopyText(0, small, sizeof small));
    EXPECT_STREQ("dre", small);
    // Seven entries have the indices 0 to 6, so 7 is the first one past the end.
    EXPECT_FALSE(entries.CopyText(7, small, sizeof small));
    EXPECT_EQ(nullptr, entries.Text(-1));

    // The values in ascending order are ende 0, Gamma 1, BETA 2, drei 3, beta 5, zwei 7 and Alpha
    // 9.
    entries.SortByValue();
    EXPECT_EQ((std::vector<std::string>{"ende", "Gamma", "BETA", "drei", "beta", "zwei", "Alpha"}), Texts(entries));
    entries.SortByText();
    // Only the two ends are checked, so the order of the equal texts beta and BETA is left open
    // here.
    EXPECT_EQ("Alpha", Texts(entries).front());
    EXPECT_EQ("zwei", Texts(entries).back());
}

TEST(SelectTypeAhead, StepsPrefixesAndRestarts)
{
    // The b entries sit at 1, 2 and 3. "\xC4rger" and "\xD7x" are there for the checks of letters
    // above 0x7F at the end.
    CSelectEntries entries;
    for (const char *text : {"Anton", "Berta", "bruno", "Bernd", "\xC4rger", "\xD7x"})
        entries.Add(-1, 0, text, 0);
    CSelectTypeAhead search;
    // Repeating the first letter steps through the entries with it, wrapping.
    EXPECT_EQ(1, search.Feed('b', 1000, entries, 0));
    // Feed takes the key, its time in milliseconds, the list and the current index, and returns
    // the index to select or -1. The search starts behind the current entry, so from 1 it finds
    // bruno at 2.
    EXPECT_EQ(2, search.Feed('b', 1100, entries, 1));
    EXPECT_EQ(3, search.Feed('b', 1200, entries, 2));
    EXPECT_EQ(1, search.Feed('B', 1300, entries, 3));
    // A pause starts a new search; further letters narrow it and may stay
    // on the current entry.
    EXPECT_EQ(2, search.Feed('b', 5000, entries, 1));
    // A fresh object, because a search keeps the letters typed so far and the time of the last
    // key.
    CSelectTypeAhead prefix;
    // The text grows to "b", "be", "ber", "bern" and "bernq". Berta at 1 fits the first three,
    // Bernd at 3 the fourth, and no entry the last. The gaps of 500, 400, 900 and 100 ms all
    // continue the same search.
    const struct {
        unsigned char key;
        DWORD tick;
        int current;
        int expected;
    } steps[] = {{'b', 1000, 0, 1}, {'e', 1500, 1, 1}, {'r', 1900, 1, 1}, {'n', 2800, 1, 3}, {'q', 2900, 3, -1}};
    for (const auto &step : steps)
        EXPECT_EQ(step.expected, prefix.Feed(step.key, step.tick, entries, step.current)) << step.key;
    // Letters above 0x7F fold down to their capitals; the division sign does not.
    CSelectTypeAhead umlaut;
    EXPECT_EQ(4, umlaut.Feed(0xE4, 1000, entries, 0));
    // Folding by 0x20 like the other letters would turn 0xF7 into 0xD7 and find "\xD7x" at 5; -1
    // shows that it stays as it is. The late tick keeps the letter before it out of this search.
    EXPECT_EQ(-1, umlaut.Feed(0xF7, 9000, entries, 0));
    EXPECT_EQ(0xD7, SelectTypeAhead_Fold(0xD7));
    EXPECT_EQ(0xF7, SelectTypeAhead_Fold(0xF7));
    EXPECT_EQ(0xC4, SelectTypeAhead_Fold(0xE4));
}

TEST(SelectDialog, SizeAdjustmentAndReopenPlace)
{
    // With SELECT_SIZE_SCALE the number is a scale, and 694 doubles 347. Without the flag it is
    // added, 301 + 99 = 400, and 0 leaves the size alone.
    EXPECT_EQ(694, SelectDialog_AdjustedSize(347, SELECT_SIZE_SCALE | 694, 347));
    EXPECT_EQ(400, SelectDialog_AdjustedSize(301, 99, 301));
    EXPECT_EQ(200, SelectDialog_AdjustedSize(200, 0, 347));
    // A remembered place may lie up to 20 pixels beyond the left or top edge, and more than 50
    // pixels must remain before the right and bottom ones: 1024 - 973 = 51 passes, while 1024 -
    // 974 = 50 does not.
    EXPECT_TRUE(SelectDialog_PlaceUsable({-20, -20}, 1280, 1024));
    EXPECT_TRUE(SelectDialog_PlaceUsable({1229, 973}, 1280, 1024));
    EXPECT_FALSE(SelectDialog_PlaceUsable({-21, 0}, 1280, 1024));
    EXPECT_FALSE(SelectDialog_PlaceUsable({0, 974}, 1280, 1024));
}

TEST(ComboSelectDialog, ChoosesAnEntryOrFreeText)
{
    CComboSelectDialog dialog;
    AddFruit(dialog);
    dialog.SetPrompt("Obst:");
    // Preselects Birne. The steps read the selection before changing it, so both the starting
    // state and the result are checked.
    dialog.current = 1;
    std::string shownPrompt;
    int shown = -1;
    EXPECT_EQ(IDOK, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                  shownPrompt = d.GetText(window, IDC_SELECT_PROMPT);
                  shown = d.GetSelection(window, IDC_SELECT_COMBO_LIST);
                  d.Select(window, IDC_SELECT_COMBO_LIST, 2);
                  d.Click(window, IDOK);
              }));
    EXPECT_EQ("Obst:", shownPrompt);
    EXPECT_EQ(1, shown);
    EXPECT_STREQ("Kirsche", dialog.GetResultText());
    EXPECT_EQ(30, dialog.GetResultValue());
    EXPECT_EQ(2, dialog.current);

    CComboSelectDialog free;
    AddFruit(free);
    // In this mode the box has an edit field that accepts text outside the list, and resultText
    // supplies what it shows at the start.
    free.mode = 1;
    free.resultText = "Banane";
    free.widthAdjust = SELECT_SIZE_SCALE | 694; // twice the width
    std::string shownText;
    RECT client = {}, combo = {};
    EXPECT_EQ(IDOK, RunDialog(free, [&](DialogDriver &d, HWND window) {
                  shownText = d.GetText(window, IDC_SELECT_COMBO_EDIT);
                  GetClientRect(window, &client);
                  GetWindowRect(GetDlgItem(window, IDC_SELECT_COMBO_EDIT), &combo);
                  // GetWindowRect gives screen coordinates. Mapping the rectangle as two points
                  // brings it into the dialog's client area, where it can be compared with
                  // `client`.
                  MapWindowPoints(nullptr, window, (POINT *)&combo, 2);
                  d.SetText(window, IDC_SELECT_COMBO_EDIT, "Quitte");
                  d.Click(window, IDOK);
              }));
    EXPECT_EQ("Banane", shownText);
    // The combo box widened with the dialog and still ends near its right edge.
    EXPECT_GT(combo.right, client.right * 4 / 5);
    EXPECT_STREQ("Quitte", free.GetResultText());
    // Quitte is not in the list, so there is no entry to take a value or an index from: the value
    // is 0 and the index -1.
    EXPECT_EQ(0, free.GetResultValue());
    EXPECT_EQ(-1, free.current);
}

TEST(ComboSelectDialog, CancelClearsTheResultUnlessNotAllowed)
{
    CComboSelectDialog dialog;
    AddFruit(dialog);
    dialog.SetTitle("Obst");
    // Driven without RunDialog, which waits for the default title.
    DialogDriver driver([&](DialogDriver &d) {
        if (HWND window = d.WaitDialog("Obst")) {
            d.Select(window, IDC_SELECT_COMBO_LIST, 1);
            d.Click(window, IDCANCEL);
        }
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    // The selection made before the cancel is dropped: the text is empty and current is -1, not 1.
    // The entries themselves stay in the dialog.
    EXPECT_STREQ("", dialog.GetResultText());
    EXPECT_EQ(-1, dialog.current);
    EXPECT_EQ(3, dialog.GetEntryCount());

    CComboSelectDialog forced;
    AddFruit(forced);
    forced.cancelAllowed = 0;
    bool cancelVisible = true;
    EXPECT_EQ(IDOK, RunDialog(forced, [&](DialogDriver &d, HWND window) {
                  cancelVisible = IsWindowVisible(GetDlgItem(window, IDCANCEL)) != FALSE;
                  // The hidden button cannot be clicked, so its command is sent directly, which is
                  // also how the Escape key reaches a dialog. With cancelling forbidden it ends
                  // the run as OK, with the first entry as the result.
                  d.OnTestThread([&] { SendMessageA(window, WM_COMMAND, IDCANCEL, 0); });
              }));
    EXPECT_FALSE(cancelVisible);
    EXPECT_STREQ("Apfel", forced.GetResultText());
}

TEST(ListSelectDialog, SingleAndMultipleChoice)
{
    CListSelectDialog single;
    AddFruit(single);
    EXPECT_EQ(IDOK, RunDialog(single, [&](DialogDriver &d, HWND window) {
                  d.Select(window, IDC_SELECT_LIST_SINGLE, 1);
                  d.OnTestThread([&] {
                      // The notification a list box sends its parent on a double click. It carries
                      // no index, so the entry has to be selected beforehand; the dialog then ends
                      // as if OK had been pressed.
                      SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_SELECT_LIST_SINGLE, LBN_DBLCLK),
                                   (LPARAM)GetDlgItem(window, IDC_SELECT_LIST_SINGLE));
                  });
              }));
    EXPECT_STREQ("Birne", single.GetResultText());
    EXPECT_EQ(20, single.GetResultValue());
    EXPECT_TRUE(single.GetEntryMark(1));
    EXPECT_FALSE(single.GetEntryMark(0));

    CListSelectDialog multiple;
    AddFruit(multiple);
    multiple.mode = 1;
    // The last argument is the mark, so Pflaume is already selected when the list opens.
    multiple.AddEntry(-1, 40, "Pflaume", 1);
    EXPECT_EQ(IDOK, RunDialog(multiple, [&](DialogDriver &d, HWND window) {
                  HWND list = GetDlgItem(window, IDC_SELECT_LIST_MULTIPLE);
                  // In a multiple-selection list box this adds Apfel to the selection and leaves
                  // Pflaume selected.
                  d.OnTestThread([&] { SendMessageA(list, LB_SETSEL, TRUE, 0); });
                  d.Click(window, IDOK);
              }));
    EXPECT_TRUE(multiple.GetEntryMark(0));
    EXPECT_FALSE(multiple.GetEntryMark(1));
    EXPECT_TRUE(multiple.GetEntryMark(3));
    EXPECT_STREQ("Apfel", multiple.GetResultText());
}

TEST(ListSelectDialog, ClicksMarkAndCancelKeepsTheMarks)
{
    CListSelectDialog marks;
    AddFruit(marks);
    marks.mode = 3;
    marks.AddEntry(-1, 40, "Pflaume", 1);
    // Clicks toggle the first and the last entry, then the button ends the run.
    const auto toggleFirstAndLast = [&](int button) {
        return RunDialog(marks, [&](DialogDriver &d, HWND window) {
            HWND list = GetDlgItem(window, IDC_SELECT_LIST_MARKS);
            ClickEntry(d, list, 0);
            ClickEntry(d, list, 3);
            d.Click(window, button);
        });
    };
    // The entries start as 0, 0, 0, 1. The clicks would make that 1, 0, 0, 0, but cancelling keeps
    // the old marks, so the same clicks have the same effect in the next run.
    EXPECT_EQ(IDCANCEL, toggleFirstAndLast(IDCANCEL));
    EXPECT_FALSE(marks.GetEntryMark(0));
    EXPECT_TRUE(marks.GetEntryMark(3));
    EXPECT_EQ(IDOK, toggleFirstAndLast(IDOK));
    EXPECT_TRUE(marks.GetEntryMark(0));
    EXPECT_FALSE(marks.GetEntryMark(3));
    // Pflaume was clicked last and lost its mark, yet it is the result: the text follows the last
    // click, not the marks.
    EXPECT_STREQ("Pflaume", marks.GetResultText());

    EXPECT_EQ(IDOK, RunDialog(marks, [&](DialogDriver &d, HWND window) {
                  // Starts with only Apfel marked, so the command has three entries left to mark.
                  d.OnTestThread([&] { SendMessageA(window, WM_COMMAND, IDC_SELECT_ALL, 0); });
                  d.Click(window, IDOK);
              }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(marks.GetEntryMark(i)) << i;

    CListSelectDialog one;
    AddFruit(one);
    // This mode allows a single mark, so clicking Birne takes it away from Pflaume.
    one.mode = 2;
    one.AddEntry(-1, 40, "Pflaume", 1);
    EXPECT_EQ(IDOK, RunDialog(one, [&](DialogDriver &d, HWND window) {
                  ClickEntry(d, GetDlgItem(window, IDC_SELECT_LIST_ONE_MARK), 1);
                  d.Click(window, IDOK);
              }));
    EXPECT_TRUE(one.GetEntryMark(1));
    EXPECT_FALSE(one.GetEntryMark(3));
    EXPECT_STREQ("Birne", one.GetResultText());
}

TEST(ListSelectDialog, TypeAheadSelectsByKeys)
{
    CListSelectDialog dialog;
    for (const char *text : {"Anton", "Berta", "Bruno", "C\xE4sar"})
        dialog.AddEntry(SELECT_INSERT_BY_TEXT, 0, text);
    dialog.current = 0;
    std::vector<int> selections;
    EXPECT_EQ(IDOK, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                  HWND list = GetDlgItem(window, IDC_SELECT_LIST_SINGLE);
                  for (char key : {'b', 'b', 'b'}) {
                      // Each key goes straight to the list, and the selection is read after it.
                      // How fast the keys follow does not matter: a repeated b and a b after a
                      // pause both move on from the current entry.
                      d.OnTestThread([&] { SendMessageA(list, WM_CHAR, (WPARAM)key, 0); });
                      selections.push_back(d.GetSelection(window, IDC_SELECT_LIST_SINGLE));
                  }
                  d.Click(window, IDOK);
              }));
    // The first letter repeated steps through its entries and wraps.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), selections);
    EXPECT_STREQ("Berta", dialog.GetResultText());
}

namespace {

// Walks the top-level items from the first one, which is row 0. Past the last row it returns null.
HTREEITEM RowItem(HWND tree, int row)
{
    HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    while (item && row-- > 0)
        item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item);
    return item;
}

std::string CellText(HWND tree, HTREEITEM item, int column)
{
    char text[256] = "";
    TVITEMA request = {};
    // TLIF_CELL asks for a single cell of the row, and cChildren then carries the column number
    // instead of a child count.
    request.mask = TVIF_TEXT | TLIF_CELL;
    request.hItem = item;
    request.cChildren = column;
    request.pszText = text;
    request.cchTextMax = sizeof text;
    // The buffer starts empty, so a request that fills in nothing yields an empty string. Texts
    // longer than 255 characters are cut.
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&request);
    return text;
}

// The tree's rows as the user reads them: column 0 of each.
std::vector<std::string> Rows(HWND tree)
{
    std::vector<std::string> rows;
    for (HTREEITEM item = RowItem(tree, 0); item;
         item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item))
        rows.push_back(CellText(tree, item, 0));
    return rows;
}

// A point on the text of a row's cell, in the tree's client coordinates.
LPARAM CellPoint(HWND tree, int row, int column)
{
    RECT rect = {};
    const UINT item = (UINT)(UINT_PTR)RowItem(tree, row);
    // TVM_GETITEMRECT reads the item from the start of the rectangle it is going to fill, so the
    // handle has to be placed there before the call.
    memcpy(&rect, &item, sizeof item);
    // The column travels in the top byte of the 32-bit WPARAM value: column 1 gives 0x01000081.
    SendMessageA(tree, TVM_GETITEMRECT, 0x81 | ((WPARAM)column << 24), (LPARAM)&rect);
    return MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2);
}

void Mouse(HWND window, std::initializer_list<UINT> messages, LPARAM at)
{
    // The key state describes the moment after the message: the left button is held on a press and
    // no longer on the release.
    for (UINT message : messages)
        SendMessageA(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
}

void ClickCell(DialogDriver &d, HWND tree, int row, int column)
{
    d.OnTestThread([&] { Mouse(tree, {WM_LBUTTONDOWN, WM_LBUTTONUP}, CellPoint(tree, row, column)); });
}

void DoubleClickCell(DialogDriver &d, HWND tree, int row, int column)
{
    d.OnTestThread([&] {
        // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of
        // another WM_LBUTTONDOWN, so the first click is complete before it.
        Mouse(tree, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, CellPoint(tree, row, column));
    });
}

// Clicks a column's header item with the mouse.
void ClickHeader(DialogDriver &d, HWND tree, int column)
{
    d.OnTestThread([&] {
        // The header is a window of its own. Its item rectangles are relative to it, and the click
        // must go to it, not to the tree.
        HWND header = (HWND)SendMessageA(tree, TLM_GETHEADER, 0, 0);
        RECT rect = {};
        if (!header || !SendMessageA(header, HDM_GETITEMRECT, (WPARAM)column, (LPARAM)&rect))
            return d.Fail("no header item " + std::to_string(column));
        Mouse(header, {WM_LBUTTONDOWN, WM_LBUTTONUP}, MAKELPARAM((rect.left + rect.right) / 2, rect.bottom / 2));
    });
}

void Key(DialogDriver &d, HWND window, UINT key)
{
    d.OnTestThread([&] {
        SendMessageA(window, WM_KEYDOWN, key, 1);
        // The two top bits mark a key that was down and is now being released, as in a real
        // WM_KEYUP; the low 1 is the repeat count.
        SendMessageA(window, WM_KEYUP, key, 0xC0000001);
    });
}

UINT StateImage(HWND tree, int row)
{
    // The mask keeps the bits that hold the number of the state image, and the result is not
    // shifted: image 2 reads as 0x2000.
    return (UINT)SendMessageA(tree, TVM_GETITEMSTATE, (WPARAM)RowItem(tree, row), 0xF000);
}

// Edits a cell as the user does: a double click opens the editor, the
// text is typed over and Return ends the edit.
void EditCell(DialogDriver &d, HWND tree, int row, int column, const char *text)
{
    DoubleClickCell(d, tree, row, column);
    d.OnTestThread([&] {
        HWND editor = (HWND)SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0);
        // Catches a double click that opened no editor, which would otherwise show up only later
        // as a wrong cell text.
        if (!editor || !IsWindowVisible(editor))
            return d.Fail("no editor on row " + std::to_string(row) + " column " + std::to_string(column));
        SetWindowTextA(editor, text);
        // Sent directly to the editor, Return bypasses the dialog's message loop, which could
        // otherwise take it as a press of the default button.
        SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    });
}


// Erde, Mars, Merkur and Venus with their sizes; Erde and Venus marked.
void AddPlanets(CTreeSelectDialog &dialog)
{
    dialog.AddColumn("Name", 100);
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one.
    dialog.AddColumn("Gr\xF6\xDF" "e", 60);
    const struct {
        const char *name;
        const char *size;
        BYTE mark;
    } planets[] = {{"Venus", "gross", 1}, {"Erde", "mittel", 1}, {"Merkur", "klein", 0}, {"Mars", "Klein", 0}};
    for (const auto &planet : planets) {
        // The index is valid only until the next insertion, so the cell is set at once. The four
        // calls return 0, 0, 1 and 1 and leave the order Erde, Mars, Merkur, Venus.
        const int index = dialog.AddEntry(SELECT_INSERT_BY_TEXT, 0, planet.name, planet.mark);
        dialog.SetCellText(index, 1, planet.size);
    }
}

const std::vector<std::string> kPlanets = {"Erde", "Mars", "Merkur", "Venus"};

// The column has to exist, since GetCellText returns null for a missing one.
std::vector<std::string> EntryCells(const CTreeSelectDialog &dialog, int column)
{
    std::vector<std::string> cells;
    for (int i = 0; i < dialog.GetEntryCount(); ++i)
        cells.push_back(dialog.GetCellText(i, column));
    return cells;
}

std::vector<int> EntryMarks(const CTreeSelectDialog &dialog)
{
    std::vector<int> marks;
    for (int i = 0; i < dialog.GetEntryCount(); ++i)
        marks.push_back(dialog.GetEntryMark(i));
    return marks;
}

} // namespace

TEST(TreeSelectDialog, CellsAndColumnsBeforeTheRun)
{
    CTreeSelectDialog dialog;
    AddPlanets(dialog);
    // Columns have to be added before the entries; once there are entries, a further one is
    // refused with -1.
    EXPECT_EQ(-1, dialog.AddColumn("zu sp\xE4t", 10));
    EXPECT_EQ(kPlanets, EntryCells(dialog, 0));
    EXPECT_EQ((std::vector<std::string>{"mittel", "Klein", "klein", "gross"}), EntryCells(dialog, 1));
    EXPECT_EQ(nullptr, dialog.GetCellText(0, 2));
    // Column 0 is the entry's own text, so GetEntryText sees the change too.
    EXPECT_TRUE(dialog.SetCellText(1, 0, "Roter Planet"));
    EXPECT_STREQ("Roter Planet", dialog.GetEntryText(1));
    EXPECT_FALSE(dialog.SetCellText(4, 1, "nirgends"));
    // Sorting the entries takes their cells along.
    dialog.SortByText();
    // The renamed entry moves from 1 to 2, behind Erde and Merkur, and its "Klein" goes with it.
    EXPECT_STREQ("Roter Planet", dialog.GetCellText(2, 0));
    EXPECT_STREQ("Klein", dialog.GetCellText(2, 1));
}

TEST(TreeSelectDialog, HeaderClicksSortAndReverseTheRows)
{
    // Sizes in order are gross, Klein, klein, mittel, hence Venus, Mars, Merkur, Erde. A second
    // click on the same column turns the whole order round, ties included, while a click on
    // another column starts ascending again. The first click on column 0 also sorts ascending, so
    // two are needed to reverse it.
    const struct {
        int mode;
        std::vector<int> clicks;
        std::vector<std::string> rows;
    } cases[] = {
        // Without regard to case, ties (Klein, klein) by the entries' order.
        {0, {1}, {"Venus", "Mars", "Merkur", "Erde"}},
        {0, {1, 1}, {"Erde", "Merkur", "Mars", "Venus"}},
        {0, {1, 0}, {"Erde", "Mars", "Merkur", "Venus"}},
        {0, {0, 0}, {"Venus", "Merkur", "Mars", "Erde"}},
        {SELECT_TREE_NOSORT, {1}, kPlanets},
        // The new-entry row stays last either way.
        {SELECT_TREE_NEWROW, {1, 1}, {"Erde", "Merkur", "Mars", "Venus", ""}},
    };
    for (const auto &c : cases) {
        CTreeSelectDialog dialog;
        AddPlanets(dialog);
        dialog.mode = c.mode;
        std::vector<std::string> shown;
        EXPECT_EQ(IDCANCEL, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                      HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
                      for (int column : c.clicks)
                          ClickHeader(d, tree, column);
                      // Read while the dialog is open, because the tree is gone after the run.
                      shown = Rows(tree);
                      d.Click(window, IDCANCEL);
                  }));
        EXPECT_EQ(c.rows, shown) << "mode " << c.mode << ", " << c.clicks.size() << " clicks";
        EXPECT_EQ(kPlanets, EntryCells(dialog, 0)) << "the entries keep their order";
    }
}

TEST(TreeSelectDialog, ChecksBecomeMarksOnlyOnOk)
{
    CTreeSelectDialog dialog;
    AddPlanets(dialog);
    dialog.mode = SELECT_TREE_CHECKBOXES;
    // Checks Mars with the blank key and ends with the button.
    const auto checkMars = [&](int button) {
        return RunDialog(dialog, [&](DialogDriver &d, HWND window) {
            HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
            // The click makes Mars the current row, which is the one the blank key toggles. Since
            // the cancelled run leaves Mars unmarked, the second run checks it again and does not
            // uncheck it.
            ClickCell(d, tree, 1, 0);
            Key(d, tree, VK_SPACE);
            d.Click(window, button);
        });
    };
    EXPECT_EQ(IDCANCEL, checkMars(IDCANCEL));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), EntryMarks(dialog));
    EXPECT_EQ(IDOK, checkMars(IDOK));
    EXPECT_EQ((std::vector<int>{1, 1, 0, 1}), EntryMarks(dialog));
    // Mars was the selected row, but with check boxes the result comes from the checks, and Venus
    // at 3 is the last of them.
    EXPECT_STREQ("Venus", dialog.GetResultText()) << "the last checked entry";
}

TEST(TreeSelectDialog, DoubleClickChoosesInAPlainListOrOneThatShowsTheMarks)
{
    // A plain list leaves the marks alone and returns only the chosen entry; one that shows the
    // marks adds a mark for it. With check boxes or editing, a double click does not end the
    // dialog, and the button has to.
    const struct {
        int mode;
        INT_PTR ends;
        const char *result;
        std::vector<int> marks;
    } cases[] = {
        {0, IDOK, "Mars", {1, 0, 0, 1}},
        {SELECT_TREE_STATEIMAGES, IDOK, "Mars", {1, 1, 0, 1}},
        {SELECT_TREE_CHECKBOXES, IDCANCEL, "", {1, 0, 0, 1}},
        {SELECT_TREE_EDIT, IDCANCEL, "", {1, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        CTreeSelectDialog dialog;
        AddPlanets(dialog);
        dialog.mode = c.mode;
        std::vector<UINT> shownStates;
        EXPECT_EQ(c.ends, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                      HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
                      for (int row = 0; row < 4; ++row)
                          shownStates.push_back(StateImage(tree, row));
                      DoubleClickCell(d, tree, 1, 0);
                      // In the first two cases the double click has already closed the window, so
                      // there is nothing left to click.
                      if (IsWindowVisible(window))
                          d.Click(window, IDCANCEL);
                  }));
        EXPECT_STREQ(c.result, dialog.GetResultText()) << "mode " << c.mode;
        EXPECT_EQ(c.marks, EntryMarks(dialog)) << "mode " << c.mode;
        if (c.mode == SELECT_TREE_STATEIMAGES) {
            // A marked entry shows 0x2000 and an unmarked one 0x1000. The states were read before
            // the double click, so Mars still counts as unmarked.
            EXPECT_EQ((std::vector<UINT>{0x2000, 0x1000, 0x1000, 0x2000}), shownStates);
        }
    }
}

TEST(TreeSelectDialog, EditedCellsAndNewEntriesReachTheEntriesOnlyOnOk)
{
    CTreeSelectDialog dialog;
    AddPlanets(dialog);
    dialog.mode = SELECT_TREE_EDIT | SELECT_TREE_NEWROW | SELECT_TREE_CHECKBOXES;
    std::vector<std::string> shown;
    const auto edit = [&](int button) {
        return RunDialog(dialog, [&](DialogDriver &d, HWND window) {
            HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
            EditCell(d, tree, 1, 1, "winzig");
            // With four planets, row 4 is the blank row for a new entry. Giving it a name makes it
            // an ordinary row and puts a new blank one at 5, so the next edit of row 4 reaches
            // Jupiter's size.
            EditCell(d, tree, 4, 0, "Jupiter");
            EditCell(d, tree, 4, 1, "riesig");
            shown = Rows(tree);
            d.Click(window, button);
        });
    };
    EXPECT_EQ(IDCANCEL, edit(IDCANCEL));
    // The tree shows the edits at once, although this run is cancelled and the entries below are
    // unchanged. Jupiter stays last instead of being sorted in.
    EXPECT_EQ((std::vector<std::string>{"Erde", "Mars", "Merkur", "Venus", "Jupiter", ""}), shown);
    EXPECT_EQ(kPlanets, EntryCells(dialog, 0));
    EXPECT_EQ((std::vector<std::string>{"mittel", "Klein", "klein", "gross"}), EntryCells(dialog, 1));

    EXPECT_EQ(IDOK, edit(IDOK));
    // The blank row left at the end does not become an entry.
    EXPECT_EQ((std::vector<std::string>{"Erde", "Mars", "Merkur", "Venus", "Jupiter"}), EntryCells(dialog, 0));
    EXPECT_EQ((std::vector<std::string>{"mittel", "winzig", "klein", "gross", "riesig"}), EntryCells(dialog, 1));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0}), EntryMarks(dialog)) << "a new entry comes unchecked";
    EXPECT_EQ(0, dialog.GetEntryValue(4));
}

TEST(TreeSelectDialog, WithoutColumnsTheEntriesFillOneEditableColumn)
{
    CTreeSelectDialog dialog;
    for (const char *name : {"Erde", "Mars"})
        dialog.AddEntry(-1, 0, name);
    dialog.mode = SELECT_TREE_EDIT;
    // Starts at -1 so that steps that never ran are not mistaken for a header of height 0.
    int headerHeight = -1;
    EXPECT_EQ(IDOK, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                  HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
                  RECT header = {};
                  GetWindowRect((HWND)SendMessageA(tree, TLM_GETHEADER, 0, 0), &header);
                  headerHeight = IsWindowVisible((HWND)SendMessageA(tree, TLM_GETHEADER, 0, 0))
                                     ? header.bottom - header.top
                                     : 0;
                  EditCell(d, tree, 1, 0, "Ares");
                  d.Click(window, IDOK);
              }));
    EXPECT_EQ(0, headerHeight) << "no header without columns";
    EXPECT_EQ((std::vector<std::string>{"Erde", "Ares"}), EntryCells(dialog, 0));
    EXPECT_STREQ("Ares", dialog.GetResultText()) << "the edited row stays selected";
}

TEST(TreeSelectDialog, DeleteAndEmptiedEntriesRemoveOnlyWhereTheOptionsSay)
{
    // With deletion allowed, Venus and Erde go and the emptied Merkur is dropped, leaving Mars.
    // Without it, the key and the command do nothing and only Merkur goes. Without
    // SELECT_TREE_DROPEMPTY too, Merkur stays as an entry with an empty name.
    const struct {
        int mode;
        std::vector<std::string> left;
    } cases[] = {
        {SELECT_TREE_EDIT | SELECT_TREE_DELETE | SELECT_TREE_DROPEMPTY, {"Mars"}},
        {SELECT_TREE_EDIT | SELECT_TREE_DROPEMPTY, {"Erde", "Mars", "Venus"}},
        {SELECT_TREE_EDIT, {"Erde", "Mars", "", "Venus"}},
    };
    for (const auto &c : cases) {
        CTreeSelectDialog dialog;
        AddPlanets(dialog);
        dialog.mode = c.mode;
        // The Delete key on Venus, the command on Erde, Merkur's cells emptied.
        const auto remove = [&](int button) {
            return RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
                // Venus, the last row, goes first, so Erde is still at row 0 for the second
                // deletion.
                ClickCell(d, tree, 3, 0);
                Key(d, tree, VK_DELETE);
                ClickCell(d, tree, 0, 0);
                d.OnTestThread([&] { SendMessageA(window, WM_COMMAND, IDC_SELECT_TREE_DELETE, 0); });
                // Merkur is at 2 in kPlanets. Where deleting works, Erde above it is gone and it
                // has moved up to row 1; the loss of Venus below does not shift it.
                const int merkur = (int)(std::find(kPlanets.begin(), kPlanets.end(), "Merkur") - kPlanets.begin()) -
                                   ((c.mode & SELECT_TREE_DELETE) ? 1 : 0);
                EditCell(d, tree, merkur, 0, "");
                // The row has to survive the emptying of its name for this second edit; emptied
                // entries are dropped only when the dialog ends with OK.
                EditCell(d, tree, merkur, 1, "");
                d.Click(window, button);
            });
        };
        EXPECT_EQ(IDCANCEL, remove(IDCANCEL));
        EXPECT_EQ(kPlanets, EntryCells(dialog, 0)) << "mode " << c.mode;
        EXPECT_EQ(IDOK, remove(IDOK));
        EXPECT_EQ(c.left, EntryCells(dialog, 0)) << "mode " << c.mode;
    }
}

TEST(TreeSelectDialog, ContextMenuOffersLoeschenForTheRowUnderTheMouse)
{
    CTreeSelectDialog dialog;
    AddPlanets(dialog);
    dialog.mode = SELECT_TREE_DELETE;
    std::string item;
    EXPECT_EQ(IDOK, RunDialog(dialog, [&](DialogDriver &d, HWND window) {
                  HWND tree = GetDlgItem(window, IDC_SELECT_TREE);
                  // Posted: the menu runs its own loop on the dialog's thread.
                  const LPARAM at = CellPoint(tree, 2, 0);
                  // No left click comes first, so the command has to act on Merkur, the row under
                  // the mouse, and not on an earlier selection.
                  PostMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, at);
                  PostMessageA(tree, WM_RBUTTONUP, 0, at);
                  HWND menu = nullptr;
                  // "#32768" is the window class of Windows menus. The posted click opens the menu
                  // at some later moment, so the steps wait until it is visible.
                  if (!d.WaitUntil([&] { return (menu = FindWindowA("#32768", nullptr)) && IsWindowVisible(menu); }))
                      return d.Fail("no context menu");
                  HMENU handle = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
                  char text[64] = "";
                  // Looks the item up by its command, whatever its position. The text comes back
                  // with the & that marks the access key.
                  GetMenuStringA(handle, IDC_SELECT_TREE_DELETE, text, sizeof text, MF_BYCOMMAND);
                  item = text;
                  // The menu's loop takes keys from the thread's queue, so they can be posted to
                  // the dialog. Down highlights the first item and Return chooses it.
                  PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
                  PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
                  // OK is clicked only once the menu has closed, because until then its loop still
                  // handles the thread's input.
                  if (d.WaitGone(menu))
                      d.Click(window, IDOK);
              }));
    EXPECT_EQ("&L\xF6schen", item);
    EXPECT_EQ((std::vector<std::string>{"Erde", "Mars", "Venus"}), EntryCells(dialog, 0));
}
