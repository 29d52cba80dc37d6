/*
 * Checks how the number dialog parses and formats its text, then runs the number and text dialogs
 * for real. DoModal blocks the test, so a DialogDriver script finds the dialog by its title,
 * records what it shows, types and clicks a button. Results are compared only after Join, when the
 * script has finished writing to the shared locals.
 */
#include "WinKit/InputDialogLayout.h"
#include "WinKit/NumberInputDialog.h"
#include "WinKit/TextInputDialog.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using qwtest::DialogDriver;

TEST(NumberInput, ParsesPrefixSuffixAndDecimalForms)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"  -0x1F", -31}, {"1Fh", 31},    {"101b", 5},   {"17o", 15},          {"0b", 0},
        {"12abc", 12},    {"\t+0O17", 15}, {"0B110", 6}, {"FFH", 255},         {"19o", 19},
        {"abc", 0},       {"", 0},         {"-7", -7},   {"99999999999", -1},  {"0xFFFFFFFF", -1},
        {"4294967295", -1}, {"12 34", 12},     {"-2147483648", INT_MIN}, {"-0x80000000", INT_MIN},
        {"2147483648", INT_MIN}, {"-2147483647", -2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value, NumberInput_Parse(c.text)) << '"' << c.text << '"';
}

TEST(NumberInput, SetValueForms)
{
    struct Case {
        int value, form;
        const char *text;
    } cases[] = {
        {255, NUMBER_FORM_HEX_PREFIX, "0xFF"}, {255, NUMBER_FORM_HEX_SUFFIX, "FFh"},
        {5, NUMBER_FORM_BIN_SUFFIX, "101b"},   {-1, 7, "4294967295"},
        {-12, NUMBER_FORM_DECIMAL, "-12"},     {8, NUMBER_FORM_OCT_PREFIX, "0o10"},
        {2, NUMBER_FORM_BIN_PREFIX, "0b10"},   {-1, NUMBER_FORM_OCT_SUFFIX, "37777777777o"},
        {0, NUMBER_FORM_HEX_SUFFIX, "0h"},     {7, 99, "7"},
    };
    for (const Case &c : cases) {
        CNumberInputDialog dialog(nullptr);
        dialog.SetValue(c.value, c.form);
        EXPECT_STREQ(c.text, dialog.m_text) << c.value << " form " << c.form;
        EXPECT_EQ(c.value, dialog.GetValue());
        // What the dialog shows reads back as the value.
        EXPECT_EQ(c.value, NumberInput_Parse(dialog.m_text)) << c.text;
    }
}

TEST(NumberInput, DialogReadsTheTypedNumber)
{
    CNumberInputDialog dialog(nullptr);
    dialog.SetCaption("Gehe zu Zeile");
    dialog.SetPrompt("Zeilennummer:");
    dialog.SetValue(10, NUMBER_FORM_DECIMAL);
    std::string shown, prompt;
    LONG_PTR mark = 0;
    DialogDriver driver([&](DialogDriver &d) {
        HWND h = d.WaitDialog("Gehe zu Zeile");
        if (!h)
            return;
        shown = d.GetText(h, INPUT_DIALOG_EDIT);
        prompt = d.GetText(h, INPUT_DIALOG_PROMPT);
        mark = GetWindowLongPtrA(h, GWLP_USERDATA);
        d.SetText(h, INPUT_DIALOG_EDIT, "  -0x1F");
        d.Click(h, IDOK);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("10", shown);
    EXPECT_EQ("Zeilennummer:", prompt);
    EXPECT_EQ(NUMBER_INPUT_DIALOG_MARK, mark);
    // The typed text is parsed with its leading blanks, sign and prefix: -(1 * 16 + 15) = -31.
    EXPECT_EQ(-31, dialog.GetValue());
}

namespace {

// The defaults remain if the dialog never appears, so the comparisons in the tests then fail.
struct Seen {
    std::string text;
    LRESULT passwordChar = 0;
    LONG_PTR mark = 0;
    int width = 0;
    int editWidth = 0;
    HWND focus = nullptr;
    HWND edit = nullptr;
};

// Runs the text dialog, records what it shows and confirms it with a new text.
Seen RunTextDialog(CTextInputDialog &dialog, const char *title, const char *typed, int button = IDOK)
{
    Seen seen;
    DialogDriver driver([&](DialogDriver &d) {
        HWND h = d.WaitDialog(title);
        if (!h)
            return;
        seen.edit = GetDlgItem(h, INPUT_DIALOG_EDIT);
        seen.text = d.GetText(h, INPUT_DIALOG_EDIT);
        seen.passwordChar = SendMessageA(seen.edit, EM_GETPASSWORDCHAR, 0, 0);
        seen.mark = GetWindowLongPtrA(h, GWLP_USERDATA);
        RECT r;
        GetWindowRect(h, &r);
        seen.width = r.right - r.left;
        GetWindowRect(seen.edit, &r);
        seen.editWidth = r.right - r.left;
        // The focus may arrive after the dialog is already visible, so the script waits for it
        // before recording it.
        d.WaitUntil([&] { return d.Focus(h) == seen.edit; });
        seen.focus = d.Focus(h);
        d.SetText(h, INPUT_DIALOG_EDIT, typed);
        d.Click(h, button);
        d.WaitGone(h);
    });
    EXPECT_EQ(button, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    return seen;
}

} // namespace

TEST(TextInput, PlainAndPasswordFields)
{
    CTextInputDialog plain(nullptr, FALSE);
    plain.SetText("alt");
    plain.m_focus = 1;
    Seen seen = RunTextDialog(plain, "Dateinamen eingeben", "neu");
    EXPECT_EQ("alt", seen.text);
    EXPECT_EQ(0, seen.passwordChar);
    EXPECT_EQ(TEXT_INPUT_DIALOG_MARK, seen.mark);
    EXPECT_EQ(seen.edit, seen.focus);
    EXPECT_STREQ("neu", plain.GetText());
    char small[3];
    // Three bytes hold two characters and the terminator, so "neu" is cut to "ne" and 2 is
    // returned. A size of 0 gives 0.
    EXPECT_EQ(2, plain.GetTextInto(small, sizeof small));
    EXPECT_STREQ("ne", small);
    EXPECT_EQ(0, plain.GetTextInto(small, 0));

    CTextInputDialog password(nullptr, TRUE);
    password.SetCaption("Kennwort");
    seen = RunTextDialog(password, "Kennwort", "geheim");
    EXPECT_NE(0, seen.passwordChar);
    EXPECT_STREQ("geheim", password.GetText());

    // The plain template with its field made a password field at run time.
    CTextInputDialog recreated(nullptr, FALSE);
    recreated.SetCaption("Neu erzeugt");
    recreated.SetText("x");
    // The field must take on the password style without losing the text set beforehand.
    recreated.m_passwordRecreate = 1;
    seen = RunTextDialog(recreated, "Neu erzeugt", "y");
    EXPECT_NE(0, seen.passwordChar);
    EXPECT_EQ("x", seen.text);
    EXPECT_STREQ("y", recreated.GetText());

    CTextInputDialog cancelled(nullptr, FALSE);
    cancelled.SetText("bleibt");
    // Cancel drops the typed "weg", so the text set before the run stays.
    RunTextDialog(cancelled, "Dateinamen eingeben", "weg", IDCANCEL);
    EXPECT_STREQ("bleibt", cancelled.GetText());
}

TEST(TextInput, WidthAdjustmentDoublesTheDialog)
{
    CTextInputDialog normal(nullptr, FALSE);
    // The unadjusted dialog is measured first, as the base for the widths below.
    Seen base = RunTextDialog(normal, "Dateinamen eingeben", "");
    EXPECT_EQ(0, normal.m_widthAdjust);
    for (int adjustment : {354, INPUT_WIDTH_SET + 708}) {
        CTextInputDialog wide(nullptr, FALSE);
        // The member works both ways: it goes in as a request and comes out as the pixels really
        // added. If the base were 300 pixels wide, a doubled dialog would be 600 and the member
        // would read 300. The edit field must grow by that same amount.
        wide.m_widthAdjust = adjustment;
        Seen seen = RunTextDialog(wide, "Dateinamen eingeben", "");
        EXPECT_NEAR(2 * base.width, seen.width, 1) << adjustment;
        EXPECT_EQ(seen.width - base.width, wide.m_widthAdjust) << adjustment;
        EXPECT_EQ(base.editWidth + wide.m_widthAdjust, seen.editWidth) << adjustment;
    }
}
