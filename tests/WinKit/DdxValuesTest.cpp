/*
 * Runs the dialog data exchange functions against real controls in a shown modeless dialog. The
 * fixture builds the dialog and its lists; a test then passes a lambda with one or more exchanges
 * to Load, which moves variables into the controls, or to Save, which reads them back. Both expect
 * success. SaveRefused is the counterpart for bad input: the exchange blocks in a message box
 * while a second thread reads and closes it. GoogleTest builds a new fixture for each test, so
 * control contents do not carry over between tests.
 */
#include "WinKit/DdxValues.h"

#include "Framework/ComboBox.h"
#include "Framework/Dialog.h"
#include "Framework/WinApp.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/DialogTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using qwtest::DialogDriver;
using qwtest::DialogTemplate;

namespace {

// The ids run on without gaps, in the same order as the template below. A range exchange is given
// just the id of its first field and finds the labels, the second field and the operator control
// around it. Inserting an id inside one of these groups would break that.
enum {
    kReal = 100,
    kIntLabel1, kIntFrom, kIntLabel2, kIntTo, kIntOp,
    kRealLabel1, kRealFrom, kRealLabel2, kRealTo, kRadio0, kRadio1, kRadioEnd,
    kDate, kTime, kDateTime, kInt, kBuffer, kCombo,
};

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;

using Exchange = std::function<void(CDataExchange *)>;

// A modeless dialog with the controls of every exchange kind, in the order
// that the range exchanges expect.
class DdxTest : public ::testing::Test {
protected:
    // The application name is also the caption that SaveRefused waits for. The dialog's own title
    // is "Werte", so the two windows cannot be mixed up.
    DdxTest() : app("DdxTest"), t("Werte", 260, 200)
    {
        t.Add(DialogTemplate::Edit, kReal, "", kEditStyle, 5, 5, 120, 12);
        t.Add(DialogTemplate::Static, kIntLabel1, "?", 0, 5, 20, 30, 10);
        t.Add(DialogTemplate::Edit, kIntFrom, "", kEditStyle, 40, 20, 40, 12);
        t.Add(DialogTemplate::Static, kIntLabel2, "?", 0, 85, 20, 30, 10);
        t.Add(DialogTemplate::Edit, kIntTo, "", kEditStyle, 120, 20, 40, 12);
        // A drop-down list has no edit field, so the operator is one of the listed entries or no
        // selection.
        t.Add(DialogTemplate::ComboBox, kIntOp, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 165, 20, 60, 60);
        t.Add(DialogTemplate::Static, kRealLabel1, "?", 0, 5, 35, 30, 10);
        t.Add(DialogTemplate::Edit, kRealFrom, "", kEditStyle, 40, 35, 40, 12);
        t.Add(DialogTemplate::Static, kRealLabel2, "?", 0, 85, 35, 30, 10);
        t.Add(DialogTemplate::Edit, kRealTo, "", kEditStyle, 120, 35, 40, 12);
        // WS_GROUP starts the radio group here, and the same style on kRadioEnd closes it after
        // the second button.
        t.Add(DialogTemplate::Button, kRadio0, "keiner", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 165, 35, 40, 10);
        t.Add(DialogTemplate::Button, kRadio1, "von-bis", BS_AUTORADIOBUTTON, 210, 35, 40, 10);
        t.Add(DialogTemplate::Static, kRadioEnd, "", WS_GROUP, 5, 48, 10, 10);
        t.Add(DialogTemplate::Edit, kDate, "", kEditStyle, 5, 60, 120, 12);
        t.Add(DialogTemplate::Edit, kTime, "", kEditStyle, 5, 75, 120, 12);
        t.Add(DialogTemplate::Edit, kDateTime, "", kEditStyle, 5, 90, 160, 12);
        t.Add(DialogTemplate::Edit, kInt, "", kEditStyle, 5, 105, 60, 12);
        t.Add(DialogTemplate::Edit, kBuffer, "", kEditStyle, 5, 120, 60, 12);
        // Unlike the operator list, this style has an edit field, so its text need not be one of
        // the list entries.
        t.Add(DialogTemplate::ComboBox, kCombo, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 5, 135,
              80, 60);
        EXPECT_TRUE(dialog.CreateIndirect(t.Get()));
        // SaveRefused compares a field with GetFocus, so the dialog has to be visible and in the
        // foreground.
        ShowWindow(dialog.m_hWnd, SW_SHOW);
        SetForegroundWindow(dialog.m_hWnd);
        // Three entries for the three operators that the integer range test allows; their
        // positions matter, not their wording.
        for (const char *op : {"keiner", "gleich", "von-bis"})
            SendMessageA(Item(kIntOp), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(op));
        for (const char *item : {"Alpha", "Beta"})
            SendMessageA(Item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Destroys the window while the dialog object and the application object still exist, as
    // members are destroyed after this body.
    ~DdxTest() override { dialog.DestroyWindow(); }

    HWND Item(int id) { return GetDlgItem(dialog.m_hWnd, id); }
    void SetText(int id, const char *text) { SetWindowTextA(Item(id), text); }
    std::string Text(int id)
    {
        char text[256];
        GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }

    // FALSE means from variable to control, TRUE from control to variable. The lambdas capture by
    // reference, so a save changes the test's own variables.
    void Load(const Exchange &exchange) { Run(FALSE, exchange); }
    void Save(const Exchange &exchange) { Run(TRUE, exchange); }

    // Saves a field that must be refused: returns the message shown (its box
    // closed by a driver thread) and checks that the exchange failed with the
    // focus on the field.
    std::string SaveRefused(int field, const Exchange &exchange)
    {
        // Written by the driver thread and read here after Join, which orders the two accesses.
        std::string message;
        // The driver has to start before the exchange, because the message box holds this thread
        // until someone closes it.
        DialogDriver driver([&message](DialogDriver &d) {
            HWND box = d.WaitDialog("DdxTest");
            // Without a box the message stays empty, and the caller's search for the expected text
            // then fails.
            if (!box)
                return;
            // The texts must be collected before the click, which destroys the box.
            message = d.AllTexts(box);
            d.Click(box, IDOK);
            d.WaitGone(box);
        });
        CDataExchange dx(&dialog, TRUE);
        exchange(&dx);
        EXPECT_EQ("", driver.Join());
        // A refused exchange returns normally and sets this flag, so the test goes on and can
        // check the focus.
        EXPECT_TRUE(dx.m_bFailed);
        EXPECT_EQ(Item(field), GetFocus());
        return message;
    }

    // Declared first, so it is constructed before the dialog and destroyed after it.
    CWinApp app;
    DialogTemplate t;
    CDialog dialog;

private:
    void Run(BOOL save, const Exchange &exchange)
    {
        CDataExchange dx(&dialog, save);
        exchange(&dx);
        EXPECT_FALSE(dx.m_bFailed);
    }
};

} // namespace

TEST_F(DdxTest, RealsLoadRoundedAndGrouped)
{
    // Exact halves go to the even digit, so 2.5 becomes "2", and rounding may open a new group, as
    // 999.9951 becomes "1 000.00". Decimals stop at nine even if 12 are asked for. NaN is shown as
    // an empty field. The 20-digit case prints the nearest double, which ends in 168 instead of
    // 890.
    struct Case {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {1234567.891, 2, "1 234 567.89"},
        {2.5, 0, "2"},
        {2.6, 0, "3"},
        {-12.5, 1, "-12.5"},
        {0.05, 2, "0.05"},
        {999.9951, 2, "1 000.00"},
        {3e9, 2, "3 000 000 000.00"},
        // At most four group separators; beyond 2^63 without overflow.
        {12345678901234567890.0, 0, "12345678 901 234 567 168"},
        {1.5, 12, "1.500000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, ""},
    };
    for (const Case &c : cases) {
        double value = c.value;
        Load([&](CDataExchange *dx) { Ddx_Double(dx, kReal, value, c.decimals); });
        EXPECT_EQ(c.text, Text(kReal)) << c.value;
    }
    float small = 2.5f;
    Load([&](CDataExchange *dx) { Ddx_Float(dx, kReal, small, 2); });
    EXPECT_EQ("2.50", Text(kReal));
    double share = 0.25;
    // Loading multiplies by the scale: 0.25 * 100 is shown as "25.0".
    Load([&](CDataExchange *dx) { Ddx_DoubleScaled(dx, kReal, share, 1, 100.0); });
    EXPECT_EQ("25.0", Text(kReal));
}

TEST_F(DdxTest, UnchangedTextIsNotSetAgain)
{
    // Setting a text clears an edit field's modified flag.
    double value = 1.5;
    Load([&](CDataExchange *dx) { Ddx_Double(dx, kReal, value, 2); });
    int number = 42;
    Load([&](CDataExchange *dx) { Ddx_Int(dx, kInt, number); });
    // Sets the flags by hand as a marker: if the second load set the same text again, they would
    // be cleared.
    SendMessageA(Item(kReal), EM_SETMODIFY, TRUE, 0);
    SendMessageA(Item(kInt), EM_SETMODIFY, TRUE, 0);
    Load([&](CDataExchange *dx) {
        Ddx_Double(dx, kReal, value, 2);
        Ddx_Int(dx, kInt, number);
    });
    EXPECT_TRUE(SendMessageA(Item(kReal), EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessageA(Item(kInt), EM_GETMODIFY, 0, 0));
    // A different value must still get through: "1.50" becomes "2.00", and setting the text clears
    // the flag.
    value = 2;
    Load([&](CDataExchange *dx) { Ddx_Double(dx, kReal, value, 2); });
    EXPECT_FALSE(SendMessageA(Item(kReal), EM_GETMODIFY, 0, 0));
    EXPECT_EQ("2.00", Text(kReal));
}

TEST_F(DdxTest, RealsSaveWhatUsersType)
{
    // Comma and point both serve as the decimal sign, and blanks are ignored, even between the
    // sign and the digits. Decimals beyond the given number are dropped: 12.345 with two decimals
    // is saved as 12.34. The last case reads back the grouped text that the load test expects.
    struct Case {
        const char *text;
        int decimals;
        double value;
    } cases[] = {
        {"-12,5", 2, -12.5},   {"1 234.5", 2, 1234.5},  {"12.345", 2, 12.34}, {"2.5", 0, 2},
        {" - 7 ", 0, -7},      {".5", 1, 0.5},          {"12.", 2, 12},       {"3 000 000 000", 0, 3e9},
        {"12345678 901 234 567 168", 0, 12345678901234567168.0},
    };
    for (const Case &c : cases) {
        SetText(kReal, c.text);
        // No case expects 99, so a save that leaves the variable alone is noticed.
        double value = 99;
        Save([&](CDataExchange *dx) { Ddx_Double(dx, kReal, value, c.decimals); });
        // The tolerance grows with the value, as a fixed one would be too strict for the 20-digit
        // number or too loose for 0.5.
        EXPECT_NEAR(c.value, value, std::fabs(c.value) * 1e-12) << c.text;
    }
    SetText(kReal, "1,25");
    float small = 0;
    Save([&](CDataExchange *dx) { Ddx_Float(dx, kReal, small, 2); });
    EXPECT_EQ(1.25f, small);
    SetText(kReal, "12,5");
    double share = 0;
    // Saving divides by the scale: 12.5 / 100 is 0.125, and with a scale of 10 the same text gives
    // 1.25.
    Save([&](CDataExchange *dx) { Ddx_DoubleScaled(dx, kReal, share, 1, 100.0); });
    EXPECT_DOUBLE_EQ(0.125, share);
    float scaled = 0;
    Save([&](CDataExchange *dx) { Ddx_FloatScaled(dx, kReal, scaled, 1, 10.0); });
    EXPECT_EQ(1.25f, scaled);
}

TEST_F(DdxTest, IntRangeWithOperatorList)
{
    // Bit n allows operator n, so 0x23 has bits 0, 1 and 5 set. The list position counts the set
    // bits below the operator: operator 5 is at position 2, not 5.
    const UINT allowed = 0x23; // none, "=" and from-to
    // The operator decides which fields are enabled: 0 none, 1 the first, 5 both. The labels
    // follow it, with "Von :" and "Bis :" for a range and a single "Wert :" otherwise.
    struct Case {
        int op;
        int position;
        const char *label1, *label2;
        bool from, to;
    } cases[] = {
        {5, 2, "Von :", "Bis :", true, true},
        {1, 1, "Wert :", "", true, false},
        {0, 0, "Wert :", "", false, false},
        {3, 0, "Wert :", "", true, false}, // not allowed: shown as the first choice
    };
    for (const Case &c : cases) {
        // Both numbers are written even when their field ends up disabled, so the text checks
        // below hold for each operator.
        int from = 3, to = -9, op = c.op;
        Load([&](CDataExchange *dx) { Ddx_IntRange(dx, kIntFrom, from, to, op, allowed); });
        EXPECT_EQ("3", Text(kIntFrom));
        EXPECT_EQ("-9", Text(kIntTo));
        EXPECT_EQ(c.position, SendMessageA(Item(kIntOp), CB_GETCURSEL, 0, 0)) << c.op;
        EXPECT_EQ(c.label1, Text(kIntLabel1)) << c.op;
        EXPECT_EQ(c.label2, Text(kIntLabel2)) << c.op;
        // The double negation turns the Windows BOOL into a bool, which the comparison needs.
        EXPECT_EQ(c.from, !!IsWindowEnabled(Item(kIntFrom))) << c.op;
        EXPECT_EQ(c.to, !!IsWindowEnabled(Item(kIntTo))) << c.op;
    }

    // Position 2 is the third set bit of the mask, operator 5. CB_SETCURSEL sends no selection
    // notification, so the save itself has to bring the labels and the enabled state up to date.
    // The loop's last case left the second field disabled.
    SendMessageA(Item(kIntOp), CB_SETCURSEL, 2, 0);
    SetText(kIntFrom, " 4 ");
    SetText(kIntTo, "8");
    int from = 0, to = 0, op = 0;
    Save([&](CDataExchange *dx) { Ddx_IntRange(dx, kIntFrom, from, to, op, allowed); });
    EXPECT_EQ(5, op);
    EXPECT_EQ(4, from);
    EXPECT_EQ(8, to);
    EXPECT_TRUE(IsWindowEnabled(Item(kIntTo)));
    // One value: the second field is not needed, whatever it holds.
    SendMessageA(Item(kIntOp), CB_SETCURSEL, 1, 0);
    SetText(kIntTo, "egal");
    Save([&](CDataExchange *dx) { Ddx_IntRange(dx, kIntFrom, from, to, op, allowed); });
    EXPECT_EQ(1, op);
    EXPECT_EQ(4, from);
    EXPECT_EQ("Wert :", Text(kIntLabel1));
    EXPECT_FALSE(IsWindowEnabled(Item(kIntTo)));
}

TEST_F(DdxTest, RealRangeWithRadioGroup)
{
    // With bits 0 and 5 set, the first button stands for operator 0 and the second for operator 5.
    // The mask maps buttons as it maps list positions.
    const UINT allowed = 0x21; // none and from-to
    double from = 1.5, to = 2.25;
    int op = 5;
    Load([&](CDataExchange *dx) { Ddx_RealRange(dx, kRealFrom, from, to, op, 2, allowed); });
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(Item(kRadio0), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageA(Item(kRadio1), BM_GETCHECK, 0, 0));
    EXPECT_EQ("1.50", Text(kRealFrom));
    EXPECT_EQ("2.25", Text(kRealTo));
    EXPECT_EQ("Von :", Text(kRealLabel1));
    EXPECT_EQ("Bis :", Text(kRealLabel2));

    SetText(kRealFrom, "-1,5");
    SetText(kRealTo, "1 000");
    Save([&](CDataExchange *dx) { Ddx_RealRange(dx, kRealFrom, from, to, op, 2, allowed); });
    EXPECT_EQ(5, op);
    EXPECT_DOUBLE_EQ(-1.5, from);
    EXPECT_DOUBLE_EQ(1000, to);

    // BM_SETCHECK does not clear the other buttons of a group as a click does, so both states are
    // set here.
    SendMessageA(Item(kRadio1), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(Item(kRadio0), BM_SETCHECK, BST_CHECKED, 0);
    // An empty field is accepted here because operator 0 needs no value; with operator 5 this
    // field would have to hold a number.
    SetText(kRealFrom, "");
    Save([&](CDataExchange *dx) { Ddx_RealRange(dx, kRealFrom, from, to, op, 2, allowed); });
    EXPECT_EQ(0, op);
    EXPECT_FALSE(IsWindowEnabled(Item(kRealFrom)));
    EXPECT_FALSE(IsWindowEnabled(Item(kRealTo)));
    EXPECT_EQ("Wert :", Text(kRealLabel1));
    EXPECT_EQ("", Text(kRealLabel2));
}

TEST_F(DdxTest, DatesAndTimes)
{
    DateRec date = {2024, 3, 5};
    Load([&](CDataExchange *dx) { Ddx_Date(dx, kDate, date, DATE_WITH_WEEKDAY); });
    EXPECT_EQ("Di 5.März 2024", Text(kDate));
    SetText(kDate, "2024-03-06");
    int count = 0;
    // The exchange passes on the number of date parts read, here year, month and day.
    Save([&](CDataExchange *dx) { count = Ddx_Date(dx, kDate, date, 0); });
    EXPECT_EQ(3, count);
    EXPECT_EQ(6, date.day);
    SetText(kDate, "7 Mar 2025");
    Save([&](CDataExchange *dx) { Ddx_DateCopy(dx, kDate, date, DATE_ENGLISH); });
    EXPECT_EQ(2025, date.year);
    EXPECT_EQ(7, date.day);

    TimeRec time = {9, 5, 7};
    Load([&](CDataExchange *dx) { Ddx_Time(dx, kTime, time, TRUE); });
    EXPECT_EQ("09:05", Text(kTime));
    // With seconds left out, a save stores 0, whereas Time_FromText on its own would fill in the
    // current second.
    SetText(kTime, "10:20");
    Save([&](CDataExchange *dx) { Ddx_Time(dx, kTime, time, TRUE); });
    EXPECT_EQ(10, time.hour);
    EXPECT_EQ(20, time.minute);
    EXPECT_EQ(0, time.second);

    // The 7 marks the reserved member: saving has to reset it to 0.
    DateTimeRec dateTime = {{2024, 3, 5}, {13, 45, 10}, 7};
    // The date flags share one argument with the flags for the whole text, so they are shifted
    // past those.
    const UINT withWeekday = DATE_WITH_WEEKDAY << DATETIME_DATE_FLAGS_SHIFT;
    Load([&](CDataExchange *dx) { Ddx_DateTime(dx, kDateTime, dateTime, DATETIME_NO_SECONDS | withWeekday); });
    EXPECT_EQ("Di 5.März 2024  13:45", Text(kDateTime));
    SetText(kDateTime, "Mi 6.3.2024 14:50");
    Save([&](CDataExchange *dx) { Ddx_DateTime(dx, kDateTime, dateTime, DATETIME_NO_SECONDS | withWeekday); });
    EXPECT_EQ(6, dateTime.date.day);
    EXPECT_EQ(14, dateTime.time.hour);
    EXPECT_EQ(50, dateTime.time.minute);
    EXPECT_EQ(0, dateTime.time.second);
    EXPECT_EQ(0, dateTime.reserved);
    // Without a weekday the time starts after three fields, and in the text above after four. The
    // exchange has to find out for itself where the date ends.
    SetText(kDateTime, "6. April 2024 14:50:30");
    Save([&](CDataExchange *dx) { Ddx_DateTime(dx, kDateTime, dateTime, 0); });
    EXPECT_EQ(4, dateTime.date.month);
    EXPECT_EQ(30, dateTime.time.second);

    // Marked again, because saving just the time must also reset it while the date stays as it is.
    dateTime.reserved = 7;
    Load([&](CDataExchange *dx) { Ddx_TimeOfDateTime(dx, kTime, dateTime, FALSE); });
    EXPECT_EQ("14:50:30", Text(kTime));
    SetText(kTime, "8:01:02");
    Save([&](CDataExchange *dx) { Ddx_TimeOfDateTime(dx, kTime, dateTime, FALSE); });
    EXPECT_EQ(8, dateTime.time.hour);
    EXPECT_EQ(2, dateTime.time.second);
    EXPECT_EQ(4, dateTime.date.month);
    EXPECT_EQ(0, dateTime.reserved);
}

TEST_F(DdxTest, TimeValues)
{
    CTime value(2024, 3, 5, 13, 45, 10);
    Load([&](CDataExchange *dx) { Ddx_DateCTime(dx, kDate, value, 0); });
    EXPECT_EQ("5.März 2024", Text(kDate));
    // Saving a date into a CTime replaces the date and keeps 13:45:10.
    SetText(kDate, "6.4.2025");
    Save([&](CDataExchange *dx) { Ddx_DateCTime(dx, kDate, value, 0); });
    EXPECT_TRUE(value == CTime(2025, 4, 6, 13, 45, 10));

    Load([&](CDataExchange *dx) { Ddx_TimeCTime(dx, kTime, value, FALSE); });
    EXPECT_EQ("13:45:10", Text(kTime));
    SetText(kTime, "23:59");
    // The reverse case: the date stays, and the seconds become 0 instead of keeping their old 10.
    Save([&](CDataExchange *dx) { Ddx_TimeCTime(dx, kTime, value, TRUE); });
    EXPECT_TRUE(value == CTime(2025, 4, 6, 23, 59, 0));

    Load([&](CDataExchange *dx) { Ddx_DateTimeCTime(dx, kDateTime, value, DATE_ENGLISH << DATETIME_DATE_FLAGS_SHIFT); });
    EXPECT_EQ("6.April 2025  23:59:00", Text(kDateTime));
    SetText(kDateTime, "1.Sep.2026  06:07:08");
    Save([&](CDataExchange *dx) { Ddx_DateTimeCTime(dx, kDateTime, value, 0); });
    EXPECT_TRUE(value == CTime(2026, 9, 1, 6, 7, 8));
}

TEST_F(DdxTest, IntegersTextBuffersAndComboTexts)
{
    int number = -42;
    Load([&](CDataExchange *dx) { Ddx_Int(dx, kInt, number); });
    EXPECT_EQ("-42", Text(kInt));
    SetText(kInt, " 17 ");
    Save([&](CDataExchange *dx) { Ddx_Int(dx, kInt, number); });
    EXPECT_EQ(17, number);

    char buffer[8] = "abc";
    Load([&](CDataExchange *dx) { Ddx_TextBuffer(dx, kBuffer, buffer, sizeof buffer); });
    EXPECT_EQ("abc", Text(kBuffer));
    // Eight bytes hold seven characters and the terminator, so the text is cut to "toolong".
    SetText(kBuffer, "toolongtext");
    Save([&](CDataExchange *dx) { Ddx_TextBuffer(dx, kBuffer, buffer, sizeof buffer); });
    EXPECT_STREQ("toolong", buffer);

    HWND combo = Item(kCombo);
    CString text;
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    Save([&](CDataExchange *dx) { Ddx_ComboText(dx, kCombo, text); });
    EXPECT_EQ("Beta", text);
    // "Gamma" is not in the list, so loading must put it into the edit field instead of selecting
    // an entry.
    text = "Gamma";
    Load([&](CDataExchange *dx) { Ddx_ComboText(dx, kCombo, text); });
    EXPECT_EQ("Gamma", Text(kCombo));
    // Removes the selection first, so that the save has to take the typed text and not a list
    // entry.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetText(kCombo, "Delta");
    Save([&](CDataExchange *dx) { Ddx_ComboText(dx, kCombo, text); });
    EXPECT_EQ("Delta", text);
}

TEST_F(DdxTest, RefreshEditTextKeepsTheSelection)
{
    CComboBox combo;
    // Attaches a C++ object to the existing control. The object is local and the window outlives
    // it, so it must be detached at the end of the test.
    ASSERT_TRUE(combo.SubclassWindow(Item(kCombo)));
    combo.SetCurSel(0);
    combo.SetEditSel(1, 3);
    Combo_RefreshEditText(&combo);
    EXPECT_EQ("Alpha", Text(kCombo));
    // The low word holds the start of the selection and the high word its end.
    const DWORD selection = combo.GetEditSel();
    EXPECT_EQ(1, LOWORD(selection));
    EXPECT_EQ(3, HIWORD(selection));

    HWND edit = GetWindow(combo.m_hWnd, GW_CHILD);
    ASSERT_NE(nullptr, edit);
    // Clearing the selection also empties the edit field, so the free text has to be set after
    // this.
    combo.SetCurSel(-1);
    SetWindowTextA(edit, "frei");
    Combo_RefreshEditText(&combo);
    EXPECT_EQ("frei", Text(kCombo));
    combo.UnsubclassWindow();
}

TEST_F(DdxTest, BadFieldsAreRefusedWithTheFocusOnThem)
{
    const char *needNumber = "Geben Sie eine Zahl ein.";
    const char *needInteger = "Geben Sie eine ganze Zahl ein.";
    const char *needDate = "Geben Sie ein gültiges Datum ein.";
    const char *needTime = "Geben Sie eine gültige Uhrzeit ein.";
    // Start values that the refused saves must leave as they are; they are compared after the
    // loop.
    double real = 7;
    int number = 7, from = 7, to = 7, op = 5;
    DateRec date = {2024, 1, 1};
    TimeRec time = {1, 2, 3};
    CTime value(2024, 3, 5, 13, 45, 10);
    const CTime before = value;
    // The message is searched for within the collected texts, because these also hold the other
    // texts of the box. "31.2.2024" has three readable parts but names no real day. "1.1.1900" is
    // a real date but lies before the range of CTime. In the last case the date is good and the
    // time alone is refused.
    struct Case {
        int field;
        const char *text;
        const char *message;
        Exchange exchange;
    } cases[] = {
        {kReal, "abc", needNumber, [&](CDataExchange *dx) { Ddx_Double(dx, kReal, real, 2); }},
        {kReal, "12x", needNumber, [&](CDataExchange *dx) { Ddx_Double(dx, kReal, real, 2); }},
        {kReal, "1.2.3", needNumber, [&](CDataExchange *dx) { Ddx_Double(dx, kReal, real, 2); }},
        {kInt, "12x", needInteger, [&](CDataExchange *dx) { Ddx_Int(dx, kInt, number); }},
        {kDate, "31.2.2024", needDate, [&](CDataExchange *dx) { Ddx_Date(dx, kDate, date, 0); }},
        {kDate, "5.Xyz.2024", needDate, [&](CDataExchange *dx) { Ddx_Date(dx, kDate, date, 0); }},
        {kDate, "1.1.1900", needDate, [&](CDataExchange *dx) { Ddx_DateCTime(dx, kDate, value, 0); }},
        {kTime, "ab:cd", needTime, [&](CDataExchange *dx) { Ddx_Time(dx, kTime, time, FALSE); }},
        {kDateTime, "5.3.2024 12:xx", needTime, [&](CDataExchange *dx) { Ddx_DateTimeCTime(dx, kDateTime, value, 0); }},
    };
    for (const Case &c : cases) {
        SetText(c.field, c.text);
        EXPECT_NE(std::string::npos, SaveRefused(c.field, c.exchange).find(c.message)) << c.text;
        SetText(c.field, "");
    }
    EXPECT_EQ(7, real);
    EXPECT_EQ(7, number);
    EXPECT_EQ(1, date.day);
    EXPECT_EQ(1, time.hour);
    EXPECT_TRUE(value == before);

    // A range refuses the field that its operator needs; the exchange stops there.
    SendMessageA(Item(kIntOp), CB_SETCURSEL, 2, 0);
    SetText(kIntFrom, "1");
    SetText(kIntTo, "x");
    std::string message = SaveRefused(kIntTo, [&](CDataExchange *dx) {
        Ddx_IntRange(dx, kIntFrom, from, to, op, 0x23);
        // Once the first exchange has failed, this one must do nothing, or the focus could move
        // away from kIntTo.
        Ddx_Int(dx, kInt, number);
    });
    EXPECT_NE(std::string::npos, message.find(needInteger));
    EXPECT_EQ(7, to);
}
