/*
 * Runs dialogs from in-memory and resource templates and checks how values pass between their
 * controls and the members of the dialog class. Where a modal dialog needs input, a DialogDriver
 * is set up before DoModal, because DoModal returns only when the dialog has ended; the driver
 * finds the window by its title, works the controls and reports its failures as the text that Join
 * returns. The modeless tests create the dialog with CreateIndirect and call UpdateData
 * themselves. CDataDlg and BuildDataDialog share the control IDs, so they must be changed
 * together.
 */
#include "Framework/DataExchange.h"
#include "Framework/Dialog.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/DialogTemplate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qwtest::DialogDriver;
using qwtest::DialogTemplate;

enum {
    kName = 100, kCount, kSize, kCheck, kRadio0, kRadio1, kRadio2, kGroupEnd, kPick, kCombo, kList, kBuffer
};

void BuildDataDialog(DialogTemplate &t)
{
    t.Add(DialogTemplate::Edit, kName, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 5, 80, 12);
    t.Add(DialogTemplate::Edit, kCount, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 20, 80, 12);
    t.Add(DialogTemplate::Edit, kSize, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 35, 80, 12);
    t.Add(DialogTemplate::Button, kCheck, "Prüfen", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 50, 80, 10);
    t.Add(DialogTemplate::Button, kRadio0, "A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 62, 30, 10);
    t.Add(DialogTemplate::Button, kRadio1, "B", BS_AUTORADIOBUTTON, 40, 62, 30, 10);
    t.Add(DialogTemplate::Button, kRadio2, "C", BS_AUTORADIOBUTTON, 75, 62, 30, 10);
    // WS_GROUP on this control ends the group that kRadio0 began, so the group is exactly A, B and
    // C. It has to be added right after them.
    t.Add(DialogTemplate::Static, kGroupEnd, "Farbe", WS_GROUP, 5, 75, 40, 10);
    t.Add(DialogTemplate::ComboBox, kPick, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 87, 80, 60);
    t.Add(DialogTemplate::ComboBox, kCombo, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 5, 102, 80, 60);
    t.Add(DialogTemplate::ListBox, kList, "", LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 95, 5, 60, 40);
    t.Add(DialogTemplate::Edit, kBuffer, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 95, 50, 60, 12);
    t.Add(DialogTemplate::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 95, 100, 40, 14);
    t.Add(DialogTemplate::Button, IDCANCEL, "Abbrechen", WS_TABSTOP, 140, 100, 50, 14);
}

class CDataDlg : public CDialog {
public:
    explicit CDataDlg(CWnd *pParent = nullptr) : CDialog()
    {
        m_pParentWnd = pParent;
        strcpy(m_buf, "abc");
    }

    CString m_name = "Max";
    int m_count = 5;
    UINT m_size = 7;
    int m_check = 1;
    int m_radio = 2;
    int m_pick = 1;
    CString m_comboText = "Be";
    CString m_listText = "zwei";
    char m_buf[8];

protected:
    // The lists are filled before the base class call, because that call copies the members to the
    // controls: selecting index 1 or "zwei" needs the items to be there already.
    BOOL OnInitDialog() override
    {
        for (const char *s : {"Rot", "Grün", "Blau"})
            SendDlgItemMessageA(m_hWnd, kPick, CB_ADDSTRING, 0, (LPARAM)s);
        for (const char *s : {"Alpha", "Beta"})
            SendDlgItemMessageA(m_hWnd, kCombo, CB_ADDSTRING, 0, (LPARAM)s);
        for (const char *s : {"eins", "zwei", "drei"})
            SendDlgItemMessageA(m_hWnd, kList, LB_ADDSTRING, 0, (LPARAM)s);
        return CDialog::OnInitDialog();
    }

    // Runs in both directions: UpdateData(FALSE) fills the controls and UpdateData(TRUE) reads
    // them. The DDV_ checks get no control ID, so each stands directly after the DDX_ call of its
    // field, which is how a failed check can lead the focus back to that field.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, kName, m_name);
        DDV_MaxChars(pDX, m_name, 10);
        DDX_Text(pDX, kCount, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 100);
        DDX_Text(pDX, kSize, m_size);
        DDX_Check(pDX, kCheck, m_check);
        DDX_Radio(pDX, kRadio0, m_radio);
        DDX_CBIndex(pDX, kPick, m_pick);
        DDX_CBString(pDX, kCombo, m_comboText);
        DDX_LBString(pDX, kList, m_listText);
        // The size counts the terminating null, so 7 characters fit into the 8 bytes.
        DDX_Text(pDX, kBuffer, m_buf, sizeof(m_buf));
    }
};

// Keeps an application object alive for each test; its name is the title under which the driver
// finds the validation message boxes.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() : app("FwDlgTest") {}
    CWinApp app;
};

TEST_F(DialogTest, MemoryTemplateDialogExchangesDataBothWays)
{
    // Both template formats must lead to the same result, so each round builds a fresh template
    // and dialog.
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
        DialogTemplate t("Daten", 200, 120, extended);
        BuildDataDialog(t);
        CDataDlg dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
        std::string loaded;
        DialogDriver driver([&loaded](DialogDriver &d) {
            HWND h = d.WaitDialog("Daten");
            if (!h)
                return;
            loaded = d.GetText(h, kName) + "|" + d.GetText(h, kCount) + "|" + d.GetText(h, kSize) + "|" +
                     std::to_string(d.GetCheck(h, kCheck)) + std::to_string(d.GetCheck(h, kRadio0)) +
                     std::to_string(d.GetCheck(h, kRadio2)) + "|" + std::to_string(d.GetSelection(h, kPick)) +
                     "|" + d.GetText(h, kCombo) + "|" + std::to_string(d.GetSelection(h, kList)) + "|" +
                     d.GetText(h, kBuffer);
            d.SetText(h, kName, "Moritz");
            // The blanks around 42 are skipped when the number is read. The size below,
            // 4000000000, is above the largest int, 2147483647, but fits an unsigned member.
            d.SetText(h, kCount, " 42 ");
            d.SetText(h, kSize, "4000000000");
            d.Press(h, kCheck);
            d.Press(h, kRadio0);
            d.Select(h, kPick, 2);
            d.SetText(h, kCombo, "Gamma");
            d.Select(h, kList, 2);
            d.SetText(h, kBuffer, "toolongtext");
            d.Click(h, IDOK);
            d.WaitGone(h);
        });
        EXPECT_EQ(IDOK, dlg.DoModal());
        // Join comes before the check of loaded, since the driver fills that string while the
        // dialog runs.
        EXPECT_EQ("", driver.Join());
        // In the group 101 the check box is on, the first radio button off and the third on, as
        // m_radio is 2. The combo text "Be" has selected "Beta", which starts with it, and "zwei"
        // is list item 1.
        EXPECT_EQ("Max|5|7|101|1|Beta|1|abc", loaded);
        EXPECT_EQ("Moritz", dlg.m_name);
        EXPECT_EQ(42, dlg.m_count);
        EXPECT_EQ(4000000000u, dlg.m_size);
        EXPECT_EQ(0, dlg.m_check);
        EXPECT_EQ(0, dlg.m_radio);
        EXPECT_EQ(2, dlg.m_pick);
        EXPECT_EQ("Gamma", dlg.m_comboText);
        EXPECT_EQ("drei", dlg.m_listText);
        EXPECT_STREQ("toolong", dlg.m_buf); // cut to the buffer
        EXPECT_EQ(nullptr, dlg.m_hWnd);
    }
}

TEST_F(DialogTest, InvalidFieldKeepsTheDialogOpenWithTheFocusOnIt)
{
    DialogTemplate t("Daten", 200, 120);
    BuildDataDialog(t);
    CDataDlg dlg;
    dlg.InitModalIndirect(t.Get());
    DialogDriver driver([](DialogDriver &d) {
        HWND h = d.WaitDialog("Daten");
        if (!h)
            return;
        // Each case breaks one field. 12x is no number, 500 is a number outside 1 to 100, and
        // 99999999999 does not fit an int, so it gets the same message as 12x instead of the range
        // message. The name has 12 characters where 10 are allowed.
        struct Case {
            int field;
            const char *text;
            const char *message;
        } cases[] = {
            {kCount, "12x", "Geben Sie eine ganze Zahl ein."},
            {kCount, "500", "Geben Sie eine ganze Zahl zwischen 1 und 100 ein."},
            {kCount, "99999999999", "Geben Sie eine ganze Zahl ein."},
            {kSize, "-1", "Geben Sie eine positive ganze Zahl ein."},
            {kName, "elf Zeichen!", "Geben Sie höchstens 10 Zeichen ein."},
        };
        // OK must bring up a message box and leave the dialog open. Each round ends with a valid
        // field, as the exchange runs field by field and an earlier bad one would report first.
        for (const Case &c : cases) {
            d.SetText(h, c.field, c.text);
            d.Click(h, IDOK);
            HWND box = d.WaitDialog("FwDlgTest");
            if (!box)
                return;
            if (d.AllTexts(box).find(c.message) == std::string::npos)
                d.Fail(std::string("message for ") + c.text + ": " + d.AllTexts(box));
            d.Click(box, IDOK);
            d.WaitGone(box);
            if (!IsWindowVisible(h))
                d.Fail(std::string("dialog closed after ") + c.text);
            HWND field = GetDlgItem(h, c.field);
            // The focus may reach the field only some time after the box has gone, so it is polled
            // for.
            if (!d.WaitUntil([&] { return d.Focus(h) == field; }))
                d.Fail(std::string("focus not on the field after ") + c.text);
            // Put the field right again for the next case.
            d.SetText(h, c.field, c.field == kName ? "ok" : "50");
        }
        d.Click(h, IDOK);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(50, dlg.m_count);
    EXPECT_EQ(50u, dlg.m_size);
    EXPECT_EQ("ok", dlg.m_name);
}

TEST_F(DialogTest, ModalLoopDisablesItsOwnerAndEnablesItAgain)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr));
    DialogTemplate t("Daten", 200, 120);
    BuildDataDialog(t);
    CDataDlg dlg(&owner);
    dlg.InitModalIndirect(t.Get());
    HWND hOwner = owner.m_hWnd;
    DialogDriver driver([hOwner](DialogDriver &d) {
        HWND h = d.WaitDialog("Daten");
        if (!h)
            return;
        if (IsWindowEnabled(hOwner))
            d.Fail("owner enabled while the dialog runs");
        if (GetWindow(h, GW_OWNER) != hOwner)
            d.Fail("dialog not owned by the owner");
        d.SetText(h, kName, "verworfen");
        d.Click(h, IDCANCEL);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_TRUE(IsWindowEnabled(hOwner));
    EXPECT_EQ("Max", dlg.m_name); // cancel keeps the members
    owner.DestroyWindow();
}

// Ends itself while it is still being initialised, so DoModal returns without a driver. The second
// EndDialog call must not replace the result 5 of the first.
class CEndingDlg : public CDialog {
public:
    bool initRan = false;

protected:
    BOOL OnInitDialog() override
    {
        initRan = true;
        EndDialog(5);
        EndDialog(6);
        return CDialog::OnInitDialog();
    }
};

TEST_F(DialogTest, FirstEndDialogResultWinsAndFailuresReturnMinusOne)
{
    DialogTemplate t("Ende", 100, 50);
    CEndingDlg dlg;
    dlg.InitModalIndirect(t.Get());
    EXPECT_EQ(5, dlg.DoModal());
    EXPECT_TRUE(dlg.initRan);

    // No dialog template is expected under this ID, so creation fails and DoModal gives -1.
    CDialog missing(0x7FF1);
    EXPECT_EQ(-1, missing.DoModal());
}

class CResourceDlg : public CDialog {
public:
    CResourceDlg() : CDialog(200) {}
    CString m_text = "vorbelegt";

protected:
    void DoDataExchange(CDataExchange *pDX) override { DDX_Text(pDX, 100, m_text); }
};

TEST_F(DialogTest, DialogStringAndMenuResourcesLoad)
{
    CResourceDlg dlg;
    std::string shown;
    DialogDriver driver([&shown](DialogDriver &d) {
        HWND h = d.WaitDialog("Aus der Ressource");
        if (!h)
            return;
        shown = d.GetText(h, 100);
        d.SetText(h, 100, "geändert");
        d.Click(h, IDOK);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("vorbelegt", shown);
    EXPECT_EQ("geändert", dlg.m_text);

    CString text;
    EXPECT_TRUE(text.LoadString(201));
    EXPECT_EQ("Größe prüfen", text);

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(202));
    CMenu *file = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(3, file->GetMenuItemCount());
    char item[32] = "";
    file->GetMenuString(300, item, sizeof(item), MF_BYCOMMAND);
    EXPECT_STREQ("&Öffnen", item);
    // file came from GetSubMenu as a temporary object and must not be used after this call.
    CMenu::DeleteTempMap();
}

TEST_F(DialogTest, ModelessDialogIsAFrameworkWindow)
{
    DialogTemplate t("Ohne Modus", 200, 120);
    BuildDataDialog(t);
    CDataDlg dlg;
    // CreateIndirect returns with OnInitDialog already run. No modal loop follows, so the test
    // talks to the dialog directly and destroys it itself.
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    CString text;
    dlg.GetDlgItemText(kCount, text);
    EXPECT_EQ("5", text); // OnInitDialog filled the fields
    dlg.SetDlgItemText(kCount, "77");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(77, dlg.m_count);
    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

// Keeps the list filling of CDataDlg but replaces its exchange, so only the combo box and the list
// box take part.
class CExactDlg : public CDataDlg {
public:
    CString m_exactCombo = "Be";
    CString m_exactList = "zw";
    int m_listIndex = -1;

protected:
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_CBStringExact(pDX, kCombo, m_exactCombo);
        DDX_LBStringExact(pDX, kList, m_exactList);
        // Runs after the exact string exchange on the same list box, so when the controls are
        // filled the index has the last word on the selection; it must agree with the string, as 2
        // does with "drei".
        DDX_LBIndex(pDX, kList, m_listIndex);
    }
};

TEST_F(DialogTest, ExactStringExchangeSelectsOnlyEqualItems)
{
    DialogTemplate t("Genau", 200, 120);
    BuildDataDialog(t);
    CExactDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    // "Be" only starts "Beta": the combo keeps no selection but shows the
    // text; the list box selects nothing.
    EXPECT_EQ(CB_ERR, SendDlgItemMessageA(dlg.m_hWnd, kCombo, CB_GETCURSEL, 0, 0));
    CString text;
    dlg.GetDlgItemText(kCombo, text);
    EXPECT_EQ("Be", text);
    EXPECT_EQ(LB_ERR, SendDlgItemMessageA(dlg.m_hWnd, kList, LB_GETCURSEL, 0, 0));

    dlg.m_exactCombo = "Beta";
    dlg.m_exactList = "drei";
    dlg.m_listIndex = 2;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(1, SendDlgItemMessageA(dlg.m_hWnd, kCombo, CB_GETCURSEL, 0, 0));
    // Moves the selection without touching the members, so the read that follows must replace
    // "drei" and 2 by "eins" and 0.
    SendDlgItemMessageA(dlg.m_hWnd, kList, LB_SETCURSEL, 0, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ("Beta", dlg.m_exactCombo);
    EXPECT_EQ("eins", dlg.m_exactList);
    EXPECT_EQ(0, dlg.m_listIndex);
    dlg.DestroyWindow();
}

} // namespace
