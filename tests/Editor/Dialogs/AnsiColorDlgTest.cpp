/*
 * Works the colour dialog through real windows and checks what it writes back into a colour table,
 * then checks swatch sizing and painting without a dialog. In the dialog tests a DialogDriver
 * script is started first, because DoModal holds the test thread until the script closes the
 * dialog. The script notes its complaints with Fail, and Join hands them back as text, so an empty
 * string means it found nothing wrong. Values the script fills in are read only after Join.
 */
#include "Editor/Dialogs/AnsiColorDlg.h"

#include "Framework/WinApp.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qwtest::DialogDriver;

const char *const kTitle = "Farben einstellen";

// Selects a list item and tells the dialog, as a click does.
void Choose(DialogDriver &d, HWND dlg, int id, int index)
{
    d.Select(dlg, id, index);
    // A list box sends no LBN_SELCHANGE when its selection is set by message, so the notification
    // is sent by hand with the list as its sender.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)GetDlgItem(dlg, id));
}

std::string SelectedEntry(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_COLOR_ENTRIES);
    int item = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (item < 0)
        return "";
    char text[256] = "";
    SendMessageA(list, LB_GETTEXT, item, (LPARAM)text);
    return text;
}

// Joins the texts in the order the list shows them, each followed by a semicolon, so a missing,
// extra or reordered entry changes the result.
std::string ListedEntries(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_COLOR_ENTRIES);
    std::string all;
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessageA(list, LB_GETTEXT, i, (LPARAM)text);
        all += text;
        all += ';';
    }
    return all;
}

class ColorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Table order is Standard, Kommentar, Wort, while the tests expect the list as Kommentar,
        // Standard, Wort. A position in the list is therefore not an index into m_entries.
        CColorTable::Add(table, COLOR_SYSTEM, COLOR_SYSTEM, "Standard", 1, 0);
        CColorTable::Add(table, 0x008000, COLOR_SYSTEM, "Kommentar", 2, 0);
        CColorTable::Add(table, 0x123456, 0x00FFFF, "Wort", 3, COLOR_STYLE_PRINT | 0x10 | COLOR_STYLE_ITALIC);
    }

    CWinApp app;
    CColorTable table;
};

TEST_F(ColorDialog, OkWritesTheEditedEntryBack)
{
    // Kept as a pointer: the later EXPECT_EQ compares addresses, so the entry must still hold the
    // very same name string, not an equal copy.
    const char *nameBefore = table.m_entries[1].name;
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        if (SelectedEntry(dlg) != "Kommentar")
            d.Fail("first entry shown: " + SelectedEntry(dlg));
        if (d.GetSelection(dlg, IDC_COLOR_TX_SWATCHES) != 15 || d.GetSelection(dlg, IDC_COLOR_BG_SWATCHES) != 0)
            d.Fail("swatches do not show the entry's colours");
        if (IsWindowEnabled(GetDlgItem(dlg, IDC_COLOR_FORMAT_ONLY)))
            d.Fail("format choice enabled without a mask");
        Choose(d, dlg, IDC_COLOR_TX_SWATCHES, 30);
        Choose(d, dlg, IDC_COLOR_BG_SWATCHES, 54);
        d.Press(dlg, IDC_COLOR_BOLD);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    CAnsiColorDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal(table.m_entries, nullptr, 1, nullptr));
    EXPECT_EQ("", driver.Join());

    const ColorEntry &entry = table.m_entries[1];
    EXPECT_EQ((COLORREF)0x0000FF, entry.text);
    EXPECT_EQ((COLORREF)0xFFFFFF, entry.background);
    EXPECT_EQ(COLOR_STYLE_BOLD, entry.style);
    EXPECT_EQ(2, entry.id);
    EXPECT_EQ(nameBefore, entry.name);
    EXPECT_EQ(COLOR_SYSTEM, table.m_entries[0].text);
}

TEST_F(ColorDialog, CancelChangesNothing)
{
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        Choose(d, dlg, IDC_COLOR_TX_SWATCHES, 30);
        d.Press(dlg, IDC_COLOR_UNDERLINE);
        d.Click(dlg, IDCANCEL);
        d.WaitGone(dlg);
    });
    CAnsiColorDlg dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal(table.m_entries, nullptr, 0, nullptr));
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(COLOR_SYSTEM, table.m_entries[0].text);
    EXPECT_EQ(0, table.m_entries[0].style);
}

TEST_F(ColorDialog, ColourWithoutSwatchShowsTheLastOneAndStays)
{
    // Entry "Wort" has a text colour no swatch holds; its style boxes keep
    // the separate print style when toggled.
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        if (d.GetSelection(dlg, IDC_COLOR_TX_SWATCHES) != COLOR_SWATCH_COUNT - 1)
            d.Fail("no-swatch colour not shown as the last swatch");
        if (d.GetCheck(dlg, IDC_COLOR_ITALIC) != BST_CHECKED)
            d.Fail("italic box not checked");
        d.Press(dlg, IDC_COLOR_BOLD);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    CAnsiColorDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal(table.m_entries, nullptr, 2, nullptr));
    EXPECT_EQ("", driver.Join());
    // The last swatch was only displayed, not chosen, so OK must leave 0x123456 alone instead of
    // storing that swatch's colour.
    EXPECT_EQ((COLORREF)0x123456, table.m_entries[2].text);
    // Pressing the bold box adds one bit; the style bits that were set beforehand have to survive
    // it.
    EXPECT_EQ(COLOR_STYLE_PRINT | 0x10 | COLOR_STYLE_ITALIC | COLOR_STYLE_BOLD, table.m_entries[2].style);
}

TEST_F(ColorDialog, FormatMaskNarrowsTheEntryList)
{
    // Bits count from the lowest: 0x01 is bit 0 and matches table entry 0, 0x05 is bits 0 and 2
    // and matches entries 0 and 2. With Standard as the only match the full list is expected; with
    // Standard and Wort the list is narrowed.
    static const unsigned char onlyStandard[32] = {0x01};
    static const unsigned char standardAndWord[32] = {0x05};
    struct Case { const unsigned char *mask; const char *listed; };
    const Case cases[] = {
        {onlyStandard, "Kommentar;Standard;Wort;"},
        {standardAndWord, "Standard;Wort;"},
    };
    for (const Case &c : cases) {
        std::string listed;
        DialogDriver driver([&listed](DialogDriver &d) {
            HWND dlg = d.WaitDialog(kTitle);
            if (!dlg)
                return;
            listed = ListedEntries(dlg);
            d.Press(dlg, IDC_COLOR_FORMAT_ONLY); // unchecked: everything
            if (ListedEntries(dlg) != "Kommentar;Standard;Wort;")
                d.Fail("unchecking does not list every entry");
            d.Click(dlg, IDCANCEL);
            d.WaitGone(dlg);
        });
        CAnsiColorDlg dlg;
        dlg.DoModal(table.m_entries, nullptr, 0, c.mask);
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(c.listed, listed);
    }
}

TEST(ColorDialogEmpty, EmptyTableShowsThePlaceholderAndWritesNothing)
{
    CWinApp app;
    std::string shown;
    DialogDriver driver([&shown](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        shown = ListedEntries(dlg);
        Choose(d, dlg, IDC_COLOR_TX_SWATCHES, 5);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    CAnsiColorDlg dlg;
    // No table at all and an index of 3: the dialog has to open anyway, list just the placeholder,
    // and take a swatch choice and OK without writing through the null pointer.
    EXPECT_EQ(IDOK, dlg.DoModal(nullptr, nullptr, 3, nullptr));
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("keine Farben vorhanden;", shown);
}

TEST(ColorDialogSwatches, CellSizeFollowsTheListHeight)
{
    // From 180 to 281 the values fit nine rows, 180 / 9 = 20 and 281 / 9 = 31 rounded down; from
    // 282 on they fit twelve, 282 / 12 = 23 and 300 / 12 = 25. The low height of 90 expects 11,
    // one more than 90 / 9.
    EXPECT_EQ(25, CAnsiColorDlg::SwatchCellSize(300));
    EXPECT_EQ(11, CAnsiColorDlg::SwatchCellSize(90));
    EXPECT_EQ(20, CAnsiColorDlg::SwatchCellSize(180));
    EXPECT_EQ(31, CAnsiColorDlg::SwatchCellSize(281));
    EXPECT_EQ(23, CAnsiColorDlg::SwatchCellSize(282)); // tall lists get twelve rows
}

TEST(ColorDialogSwatches, SelectedCellHasLightEdgesAndRing)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, since a new memory DC holds a one-pixel monochrome bitmap and a
    // bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);

    RECT plain = {0, 0, 20, 20};
    RECT chosen = {20, 0, 40, 20};
    CAnsiColorDlg::DrawSwatch(dc, plain, 12, false, IDC_COLOR_BG_SWATCHES);  // 0x000080
    CAnsiColorDlg::DrawSwatch(dc, chosen, 12, true, IDC_COLOR_BG_SWATCHES);

    EXPECT_EQ((COLORREF)0x000080, GetPixel(dc, 10, 10));        // fill
    EXPECT_EQ((COLORREF)0x404040, GetPixel(dc, 19, 10));        // right edge
    EXPECT_EQ((COLORREF)0x000080, GetPixel(dc, 0, 10));         // no left edge unselected
    EXPECT_EQ((COLORREF)0x000080, GetPixel(dc, 30, 10));        // inside the ring
    // The checkered ring inverts every other pixel of the cell's outer two.
    COLORREF r1 = GetPixel(dc, 30, 18), r2 = GetPixel(dc, 31, 18);
    // Inverting 0x000080 gives 0xFFFFFF - 0x000080 = 0xFFFF7F. Two neighbours are read because the
    // test does not fix which of them the pattern hits.
    EXPECT_TRUE(r1 == 0xFFFF7F || r2 == 0xFFFF7F) << std::hex << r1 << " " << r2;
    // The two-pixel left edge of a selected dark cell is white before the
    // ring inverts every other pixel of it.
    COLORREF a = GetPixel(dc, 20, 10), b = GetPixel(dc, 20, 11);
    // Comparing the two results with != asks for exactly one white pixel of the pair, so an edge
    // without a ring fails as well as one with no white.
    EXPECT_TRUE((a == 0xFFFFFF) != (b == 0xFFFFFF)) << std::hex << a << " " << b;

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace

namespace {

TEST_F(ColorDialog, DefinedColourReplacesTheBackground)
{
    DialogDriver driver([](DialogDriver &d) {
        HWND dlg = d.WaitDialog(kTitle);
        if (!dlg)
            return;
        d.Click(dlg, IDC_COLOR_BG_DEFINE);
        HWND chooser = nullptr;
        // FindDialog(nullptr) names no title and may return the colour dialog itself, so the wait
        // goes on until a different window turns up.
        d.WaitUntil([&] {
            HWND found = qwtest::FindDialog(nullptr);
            if (found && found != dlg)
                chooser = found;
            return chooser != nullptr;
        });
        if (!chooser) {
            d.Fail("no colour chooser");
            return;
        }
        // Red, green and blue fields of the system colour dialog.
        d.SetText(chooser, 706, "1");
        d.SetText(chooser, 707, "2");
        d.SetText(chooser, 708, "3");
        d.Click(chooser, IDOK);
        d.WaitGone(chooser);
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    CAnsiColorDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal(table.m_entries, nullptr, 1, nullptr));
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ((COLORREF)RGB(1, 2, 3), table.m_entries[1].background);
}

} // namespace
