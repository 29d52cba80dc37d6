/*
 * Checks how the page setup dialog turns a PrintSettings record into controls and back. The field
 * and flag rules are called directly with tables of cases; the dialog itself is worked by a script
 * that starts before DoModal, which returns only when the dialog has been closed. Join then yields
 * the script's complaints, empty if there are none, and the record is checked afterwards.
 */
#include "Editor/Dialogs/AnsiPageSetupDlg.h"

#include "Framework/WinApp.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qwtest::DialogDriver;

const char *const kTitle = "Seite einrichten";

// In the first case a blank and the eight characters of "Seite &N" follow three letters, so the
// caret ends at 3 + 1 + 8 = 12. In the "&D abc" case the caret stays at 2, before the added blank.
// Position 99 is taken as the end of "ab", and the caret lands at 2 + 2 = 4.
TEST(PageSetupFields, InsertionPutsBlanksAroundWordCodes)
{
    struct Case {
        const char *text;
        int position;
        int command;
        const char *expected;
        int caret;
    } cases[] = {
        {"abc", 3, ID_PAGE_FIELD_FIRST + 3, "abc Seite &N", 12},   // page number after a letter
        {"abc ", 4, ID_PAGE_FIELD_FIRST + 3, "abc Seite &N", 12},  // a blank already there
        {"abc", 0, ID_PAGE_FIELD_FIRST + 8, "&Labc", 2},           // "&L" before a letter: no blank
        {"abc", 0, ID_PAGE_FIELD_FIRST, "&D abc", 2},              // a blank after a word code
        {"ab", 1, ID_PAGE_FIELD_FIRST + 7, "a\\nb", 3},            // new line as it is
        {"ab", 99, ID_PAGE_FIELD_FIRST + 4, "ab&M", 4},            // position past the end
        {"", 0, ID_PAGE_FIELD_LAST, "&C", 2},
        {"x", 1, ID_PAGE_FIELD_LAST + 1, "x", 1},                  // no field command
    };
    for (const Case &c : cases) {
        // Starts at a value no case expects, so a call that leaves the caret unset fails.
        int caret = -1;
        EXPECT_EQ(c.expected, PageSetup_InsertField(c.text, c.position, c.command, caret)) << c.text << c.command;
        EXPECT_EQ(c.caret, caret) << c.text << c.command;
    }
}

TEST(PageSetupFields, FlagsAndChecks)
{
    // Check i stands for bit i: 0x2A is 2 + 8 + 32, so checks 1, 3 and 5. The first three are the
    // colour modes, of which only one may be checked; flags 3 sets two of them and keeps check 0.
    struct Case {
        int flags;
        int checks[7];
    } cases[] = {
        {3, {1, 0, 0, 0, 0, 0, 0}},       // black and white wins
        {0x2A, {0, 1, 0, 1, 0, 1, 0}},    // grey, wrap, frame
        {0x54, {0, 0, 1, 0, 1, 0, 1}},    // colour, same font, filled frame
        {0x08, {1, 0, 0, 1, 0, 0, 0}},    // no colour mode: black and white
    };
    for (const Case &c : cases) {
        int checks[7];
        PageSetup_FlagsToChecks(c.flags, checks);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(c.checks[i], checks[i]) << "flags " << c.flags << " check " << i;
    }
    int checks[7] = {1, 0, 0, 1, 1, 0, 1};
    // 1 + 8 + 16 + 64 = 89, which is 0x59.
    EXPECT_EQ(0x59, PageSetup_ChecksToFlags(checks));
}

class PageSetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        record.linesPerPage = 55;
        record.topMargin = 15;
        record.flags = PRINT_GREY | PRINT_WRAP;
        PrintSettings_SetText(record.header, "alt");
    }
    void TearDown() override
    {
        PrintSettings_SetText(record.header, nullptr);
        PrintSettings_SetText(record.footer, nullptr);
    }

    // The name is also the caption of the message boxes, which ExpectRefusal looks for.
    CWinApp app{"Editor"};
    PrintSettings record;
};

// Presses OK and expects the message box: its text and where the focus
// lands after it closes.
void ExpectRefusal(DialogDriver &d, HWND dlg, const char *message, int focusId)
{
    d.Click(dlg, IDOK);
    HWND box = d.WaitDialog("Editor");
    if (!box)
        return;
    if (d.AllTexts(box).find(message) == std::string::npos)
        d.Fail("message: " + d.AllTexts(box));
    d.Click(box, IDOK);
    d.WaitGone(box);
    if (!d.WaitUntil([&] { return d.Focus(dlg) == GetDlgItem(dlg, focusId); }))
        d.Fail("focus not on control " + std::to_string(focusId));
    if (qwtest::FindDialog("Editor"))
        d.Fail("a second message box");
}

TEST_F(PageSetupDialog, OutOfRangeValuesAreRefusedAndCancelKeepsTheRecord)
{
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        if (d.GetText(dlg, IDC_PAGE_LINES) != "55" || d.GetText(dlg, IDC_PAGE_HEADER) != "alt")
            d.Fail("record not shown");
        if (d.GetCheck(dlg, IDC_PAGE_GREY) != BST_CHECKED || d.GetCheck(dlg, IDC_PAGE_BLACK_WHITE) != BST_UNCHECKED ||
            d.GetCheck(dlg, IDC_PAGE_WRAP) != BST_CHECKED)
            d.Fail("flags not shown");
        // Both margins are out of range, yet a single message is expected and the focus goes to
        // the top margin.
        d.SetText(dlg, IDC_PAGE_TOP, "150");
        d.SetText(dlg, IDC_PAGE_RIGHT, "200");
        ExpectRefusal(d, dlg, "Die Ränder müssen zwischen 0 und 100 mm liegen !", IDC_PAGE_TOP);
        d.SetText(dlg, IDC_PAGE_TOP, "30");
        d.SetText(dlg, IDC_PAGE_RIGHT, "5");
        d.SetText(dlg, IDC_PAGE_LINES, "10");
        ExpectRefusal(d, dlg, "Die Zeilenanzahl muss zwischen 20 und 250 liegen !", IDC_PAGE_LINES);
        d.Click(dlg, IDCANCEL);
        d.WaitGone(dlg);
    });
    CAnsiPageSetupDlg dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal(record));
    EXPECT_EQ("", driver.Join());
    // The edits 30 and 5 were within range, so these lines show that Cancel drops valid values as
    // well. The 10 is the right margin PrintSettings starts with, as SetUp does not set it.
    EXPECT_EQ(15, record.topMargin);
    EXPECT_EQ(10, record.rightMargin);
    EXPECT_EQ(55, record.linesPerPage);
}

TEST_F(PageSetupDialog, OkStoresValuesFlagsAndInsertedFields)
{
    record.flags = PRINT_WRAP; // no colour mode: black and white is offered
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        d.SetText(dlg, IDC_PAGE_TOP, "0");
        d.SetText(dlg, IDC_PAGE_LEFT, "100");
        d.SetText(dlg, IDC_PAGE_LINES, "250");
        d.SetText(dlg, IDC_PAGE_HEADER, "Bericht");
        HWND header = GetDlgItem(dlg, IDC_PAGE_HEADER);
        SendMessageA(header, EM_SETSEL, 7, 7);
        SendMessageA(dlg, WM_COMMAND, ID_PAGE_FIELD_FIRST + 3, 0); // "&Seitennummer"
        if (d.GetText(dlg, IDC_PAGE_HEADER) != "Bericht Seite &N")
            d.Fail("inserted: " + d.GetText(dlg, IDC_PAGE_HEADER));
        DWORD from = 0, to = 0;
        SendMessageA(header, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
        // "Bericht" has 7 characters, the blank 1 and the field 8, which puts the caret at 16.
        if (from != 16 || to != 16)
            d.Fail("caret not after the code");
        if (d.Focus(dlg) != header)
            d.Fail("header edit without the focus");
        d.Press(dlg, IDC_PAGE_FRAME);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    CAnsiPageSetupDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal(record));
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(0, record.topMargin);
    EXPECT_EQ(100, record.leftMargin);
    EXPECT_EQ(250, record.linesPerPage);
    // PRINT_BLACK_WHITE was not in the record; it comes from the choice the dialog shows when no
    // colour mode is set.
    EXPECT_EQ(PRINT_BLACK_WHITE | PRINT_WRAP | PRINT_FRAME, record.flags);
    ASSERT_NE(nullptr, record.header);
    EXPECT_STREQ("Bericht Seite &N", record.header);
    // An empty footer edit has to leave the null pointer, not turn it into an empty string.
    EXPECT_EQ(nullptr, record.footer);
}

} // namespace
