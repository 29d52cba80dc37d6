/*
 * Checks owner-drawn menu items and their icons on a real menu, then popups put into a window's
 * menu bar. The fixture builds a popup and loads a toolbar into CMenuIcons, which makes the items
 * owner-drawn and hangs a record on those that carry text, recent files excepted. The tests fetch
 * an item's data, turn it into its record and watch how opening, measuring, drawing, key lookup
 * and changes of text or image act on it. Drawing goes into 32-bit memory bitmaps whose pixels are
 * then compared or counted. Records have to be released while the menu still exists.
 */
#include "Editor/App/MenuIcons.h"
#include "Editor/Tools/MenuBarPopup.h"

#include "Framework/AfxRes.h"
#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// tests/Editor/EditorTests.rc: toolbar 128 with 7 images; Copy has image 6.
const UINT kToolbar = 128;
const UINT kCopy = ID_EDIT_COPY;
const UINT kCut = ID_EDIT_CUT;
// A command without a toolbar image: its image number is -1 until a test assigns one.
const UINT kForeign = 40999;
const UINT kRecent = ID_FILE_MRU_FILE1;

// The tests address items by position: 0 copy, 1 cut, 2 the separator, 3 the foreign command, 4
// the recent file. An item appended by a test lands at 5. Reordering the calls in SetUp breaks
// those numbers.
struct MenuFixture : ::testing::Test {
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    CMenuIcons icons;

    void SetUp() override
    {
        AppendMenuA(edit, MF_STRING, kCopy, "&Kopieren\tStrg+Einf");
        AppendMenuA(edit, MF_STRING, kCut, "Ausschneiden\xA0");
        AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(edit, MF_STRING, kForeign, "Fremder Befehl mit langem Namen");
        AppendMenuA(edit, MF_STRING, kRecent, "&1 datei.txt");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Bearbeiten");
        const UINT ids[] = {kToolbar, 0};
        // Two entries are passed but one toolbar is counted, since the second id is 0. Handing
        // over the menu bar converts the popup's items right here, so tests find records without
        // opening the popup first.
        ASSERT_EQ(1, icons.Load(GetModuleHandleA(nullptr), ids, 2, bar));
    }
    void TearDown() override
    {
        // Covers the five items of SetUp; a test that appends a sixth releases position 5 itself.
        // Positions without a record, or already released by the test, just answer 0. This has to
        // come before DestroyMenu, which also destroys the popup and with it the way to the
        // records.
        for (UINT i = 0; i < 5; ++i)
            CMenuIcons::ReleaseItem(edit, i);
        DestroyMenu(bar);
    }
    ULONG_PTR DataAt(UINT position, UINT *type = nullptr)
    {
        // Zeroed first, so that a position that does not exist yields data 0 and type 0 instead of
        // stack contents.
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfoA(edit, position, TRUE, &mii);
        if (type)
            *type = mii.fType;
        return mii.dwItemData;
    }
};

TEST_F(MenuFixture, ItemsGetRecordsWithTheToolbarImages)
{
    const MenuItemRecord *copy = CMenuIcons::RecordOf(DataAt(0));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(6, copy->image);
    // The label "&Kopieren" has nine characters with its ampersand, so the tab stands at index 9.
    // An item without a tab has -1.
    EXPECT_EQ(9, copy->tabPos);
    EXPECT_STREQ(L"&Kopieren\tStrg+Einf", copy->text);
    const MenuItemRecord *cut = CMenuIcons::RecordOf(DataAt(1));
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ(-1, cut->image);  // the non-breaking space suppresses it
    const MenuItemRecord *foreign = CMenuIcons::RecordOf(DataAt(3));
    ASSERT_NE(nullptr, foreign);
    EXPECT_EQ(-1, foreign->image);
    EXPECT_EQ(-1, foreign->tabPos);
    // One label column for the popup: the widest label plus 16.
    EXPECT_EQ(copy->labelWidth, foreign->labelWidth);
    EXPECT_EQ(cut->labelWidth, foreign->labelWidth);
    // The label column is shared by the popup, but the accelerator text after the tab adds to the
    // width of the item that has one.
    EXPECT_GT(copy->width, copy->labelWidth);
    UINT type = 0;
    // A separator is owner-drawn as well, but has data 0 in place of a record.
    EXPECT_EQ(0u, DataAt(2, &type));
    EXPECT_NE(0u, type & MFT_OWNERDRAW);
    // Recent files never carry a record.
    ULONG_PTR recent = DataAt(4, &type);
    EXPECT_NE(0u, type & MFT_OWNERDRAW);
    EXPECT_EQ(nullptr, CMenuIcons::RecordOf(recent));
    EXPECT_EQ(0u, recent & 0xFF);
}

// Every opening of a popup passes it through OnInitMenuPopup: its items
// keep their columns, and an item added since shares the widest one.
TEST_F(MenuFixture, OpeningAPopupKeepsItsColumns)
{
    const MenuItemRecord *copy = CMenuIcons::RecordOf(DataAt(0));
    ASSERT_NE(nullptr, copy);
    // Copied by value, because the pointer leads to the live record, which a later opening may
    // rewrite.
    const WORD width = copy->width, labelWidth = copy->labelWidth;
    icons.OnInitMenuPopup(edit);
    // The second opening would show a column that grows a little with each pass.
    icons.OnInitMenuPopup(edit);
    EXPECT_EQ(width, copy->width);
    EXPECT_EQ(labelWidth, copy->labelWidth);

    AppendMenuA(edit, MF_STRING, kForeign + 1, "Ein neuer Befehl mit einem noch viel l\xE4ngeren Namen");
    icons.OnInitMenuPopup(edit);
    const MenuItemRecord *added = CMenuIcons::RecordOf(DataAt(5));
    ASSERT_NE(nullptr, added);
    EXPECT_GT(added->labelWidth, labelWidth);
    EXPECT_EQ(added->labelWidth, copy->labelWidth);
    // The accelerator's share stays while the label column grows. With a label column of 100 and a
    // width of 150, a new column of 180 would give 180 + 50 = 230.
    EXPECT_EQ(width - labelWidth + added->labelWidth, copy->width);
    CMenuIcons::ReleaseItem(edit, 5);
}

TEST_F(MenuFixture, MeasureFollowsTheRecordAndTheLook)
{
    const MenuItemRecord *copy = CMenuIcons::RecordOf(DataAt(0));
    ASSERT_NE(nullptr, copy);
    // With a record, its width counts, plus 2 in mode 1. Data can also hold the size itself:
    // 0x00501400 gives the width 0x50 = 80 from bits 16 upward and the height 0x14 = 20 from bits
    // 8 to 15. Data 0, the separator, measures 20 by 8 in mode 1.
    struct Case {
        ULONG_PTR data;
        int mode;
        UINT width, height;
    } cases[] = {{DataAt(0), 0, copy->width, copy->height},
                 {DataAt(0), 1, copy->width + 2u, copy->height},
                 {0x00501400, 0, 0x50, 0x14},
                 {0, 1, 20, 8}};
    for (const Case &c : cases) {
        MEASUREITEMSTRUCT item = {ODT_MENU, 0, 0, 0, 0, c.data};
        ASSERT_TRUE(icons.Measure(&item, c.mode));
        EXPECT_EQ(c.width, item.itemWidth);
        EXPECT_EQ(c.height, item.itemHeight);
    }
    MEASUREITEMSTRUCT other = {ODT_LISTBOX, 0, 0, 0, 0, 0};
    EXPECT_FALSE(icons.Measure(&other, 1));
}

// A 32-bit top-down bitmap that one menu item is drawn into.
struct ItemCanvas {
    static const int kWidth = 200, kHeight = 24;
    HDC dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    ItemCanvas()
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~ItemCanvas()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    bool Draw(const CMenuIcons &icons, UINT id, UINT state, ULONG_PTR data, int menuMode)
    {
        DRAWITEMSTRUCT item = {ODT_MENU, 0, id, ODA_DRAWENTIRE, state, nullptr, dc, {0, 0, kWidth, kHeight}, data};
        bool drawn = icons.Draw(&item, menuMode);
        // GDI may still hold drawing calls in its batch; the bits of a DIB section are sure to be
        // current only after a flush.
        GdiFlush();
        return drawn;
    }
    // Rows start at the top and 32-bit pixels need no row padding, so the index is plain
    // arithmetic. The mask drops the unused high byte and leaves 0xRRGGBB, the reverse of the byte
    // order in a COLORREF.
    DWORD Pixel(int x, int y) const { return static_cast<const DWORD *>(bits)[y * kWidth + x] & 0xFFFFFF; }
};

TEST_F(MenuFixture, DrawsTheIconOnlyForEnabledItemsInItsColours)
{
    ItemCanvas canvas;
    ASSERT_NE(nullptr, canvas.bitmap);
    // Counts outline pixels in the leftmost 21 columns, where the icon lies, so that text further
    // right cannot add to the result.
    auto countInk = [&](UINT state) {
        EXPECT_TRUE(canvas.Draw(icons, kCopy, state, DataAt(0), 1));
        int ink = 0;
        for (int y = 0; y < ItemCanvas::kHeight; ++y)
            for (int x = 0; x < 21; ++x)
                ink += canvas.Pixel(x, y) == 0x282830;  // the drawings' outline colour
        return ink;
    };
    EXPECT_GT(countInk(0), 10);
    EXPECT_EQ(0, countInk(ODS_GRAYED));  // the grey copy has no outline colour
}

// In the flat look a separator's line runs beside the icon column, which
// stays one plain band (no dash of its own).
TEST_F(MenuFixture, FlatSeparatorLeavesTheIconColumnPlain)
{
    ItemCanvas canvas;
    ASSERT_NE(nullptr, canvas.bitmap);
    ASSERT_EQ(0u, DataAt(2));
    EXPECT_TRUE(canvas.Draw(icons, 0, 0, 0, 1));
    const int column = icons.ImageSize().cx + 4;
    const DWORD band = canvas.Pixel(0, 0);
    // Eight rows are the height that Measure gives a separator in mode 1, although the canvas is
    // 24 high.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < column; ++x)
            ASSERT_EQ(band, canvas.Pixel(x, y)) << x << ", " << y;
    // Taken from row 0, right of the icon column and above the line at row 3, so it is the plain
    // background there.
    const DWORD background = canvas.Pixel(column + 10, 0);
    for (int x = column + 4; x < ItemCanvas::kWidth - 2; ++x)
        ASSERT_NE(background, canvas.Pixel(x, 3)) << x;  // the line under the texts
}

TEST_F(MenuFixture, MnemonicsOfOwnerDrawnItemsAreFound)
{
    // The answer follows WM_MENUCHAR: the item's position in the low word, the action in the high
    // word. The lower case 'k' finds "&Kopieren".
    EXPECT_EQ(MAKELRESULT(0, MNC_EXECUTE), icons.MenuChar(edit, 'k'));
    // The recent file has no record, yet its mnemonic has to be found too.
    EXPECT_EQ(MAKELRESULT(4, MNC_EXECUTE), icons.MenuChar(edit, '1'));
    EXPECT_EQ(MNC_IGNORE, HIWORD(icons.MenuChar(edit, 'q')));
    EnableMenuItem(edit, 0, MF_BYPOSITION | MF_GRAYED);
    EXPECT_EQ(MNC_IGNORE, HIWORD(icons.MenuChar(edit, 'k')));

    // A label with letters the code page lacks (a tool menu's name) keeps
    // them, and its mnemonic is found from the key in the code page.
    AppendMenuW(edit, MF_STRING, kForeign + 1, L"&\u00C4ndern \u03A9\u0141");
    icons.OnInitMenuPopup(edit);
    const MenuItemRecord *wide = CMenuIcons::RecordOf(DataAt(5));
    ASSERT_NE(nullptr, wide);
    EXPECT_STREQ(L"&\u00C4ndern \u03A9\u0141", wide->text);
    // In a Western code page such as 1252 the byte E4 is the small letter, while the label has the
    // capital U+00C4. The match therefore takes both a conversion to Unicode and a comparison
    // without case.
    EXPECT_EQ(MAKELRESULT(5, MNC_EXECUTE), icons.MenuChar(edit, '\xE4'));
    CMenuIcons::ReleaseItem(edit, 5);
}

// Releasing clears both the item's data and its owner-draw type. That is why a second call finds
// no record and answers 0, and cannot free the same one twice.
TEST_F(MenuFixture, ReleaseMakesAPlainItem)
{
    EXPECT_NE(0, CMenuIcons::ReleaseItem(edit, 0));
    UINT type = 0;
    EXPECT_EQ(0u, DataAt(0, &type));
    EXPECT_EQ(0u, type & MFT_OWNERDRAW);
    EXPECT_EQ(0, CMenuIcons::ReleaseItem(edit, 0));  // nothing left to free
    EXPECT_EQ(0, CMenuIcons::ReleaseItem(edit, 2));  // a separator has no record
}

TEST_F(MenuFixture, ItemTextIsSetByCommandId)
{
    // These pointers stay in use across the calls below: a new text is written into the existing
    // record and does not replace it.
    const MenuItemRecord *copy = CMenuIcons::RecordOf(DataAt(0));
    const MenuItemRecord *foreign = CMenuIcons::RecordOf(DataAt(3));
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, foreign);
    const WORD column = foreign->labelWidth;
    // The answer tells the cases apart: 1 when the item already has this text, 2 when it was
    // changed, 0 when no record is found for the command.
    EXPECT_EQ(1, icons.SetItemText(bar, kCopy, "&Kopieren\tStrg+Einf"));
    EXPECT_EQ(2, icons.SetItemText(bar, kCopy, "\tStrg+C")); // the accelerator alone
    EXPECT_STREQ(L"&Kopieren\tStrg+C", copy->text);
    EXPECT_EQ(9, copy->tabPos);
    EXPECT_EQ(6, copy->image);
    // The widest label made short: the popup's column narrows for all.
    EXPECT_EQ(2, icons.SetItemText(bar, kForeign, "Kurz"));
    EXPECT_STREQ(L"Kurz", foreign->text);
    EXPECT_EQ(-1, foreign->tabPos);
    EXPECT_LT(foreign->labelWidth, column);
    EXPECT_EQ(foreign->labelWidth, copy->labelWidth);
    // Without an accelerator the item is just as wide as its label column.
    EXPECT_EQ(foreign->labelWidth, foreign->width);
    EXPECT_GT(copy->width, copy->labelWidth);
    EXPECT_EQ(0, icons.SetItemText(bar, kRecent, "x")); // no record
    EXPECT_EQ(0, icons.SetItemText(bar, 12345, "x"));
}

// A 32-bit picture of how an item draws itself in 200 x 24 pixels.
std::vector<DWORD> DrawnItem(const CMenuIcons &icons, ULONG_PTR data, UINT state)
{
    // Stays empty if the bitmap cannot be created, so a check for zero pixels of a colour would
    // pass then; the checks for an exact positive count would not.
    std::vector<DWORD> pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item = {ODT_MENU, 0, 0, ODA_DRAWENTIRE, state, nullptr, dc, {0, 0, 200, 24}, data};
        icons.Draw(&item, 1);
        GdiFlush();
        const DWORD *drawn = static_cast<const DWORD *>(bits);
        // Copied out before the bitmap is deleted, since the bits belong to it and go with it.
        for (int i = 0; i < 200 * 24; ++i)
            pixels.push_back(drawn[i] & 0xFFFFFF);
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// The colour is written 0xRRGGBB as in the bitmap's memory, so red is 0xFF0000 here, whereas
// RGB(255, 0, 0) has the value 0x0000FF.
int CountColour(const std::vector<DWORD> &pixels, DWORD rgbQuad)
{
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), rgbQuad));
}

// A bitmap of the size in one colour, its left column in another.
HBITMAP TwoColourBitmap(SIZE size, COLORREF colour, COLORREF leftColumn)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the memory DC, whose initial bitmap is
    // monochrome and would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, size.cx, size.cy}, left = {0, 0, 1, size.cy};
    HBRUSH fill = CreateSolidBrush(colour), column = CreateSolidBrush(leftColumn);
    FillRect(dc, &all, fill);
    FillRect(dc, &left, column);
    DeleteObject(fill);
    DeleteObject(column);
    // Deselected before it is returned, because a bitmap can be selected into one DC at a time.
    // The caller owns it and has to delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

TEST_F(MenuFixture, CommandsTakeImagesAndNewImagesAreAdded)
{
    const MenuItemRecord *copy = CMenuIcons::RecordOf(DataAt(0));
    const MenuItemRecord *foreign = CMenuIcons::RecordOf(DataAt(3));
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, foreign);
    EXPECT_EQ(6, icons.GetCommandImage(kCopy));
    EXPECT_EQ(-1, icons.GetCommandImage(kForeign));
    EXPECT_EQ(1, icons.SetCommandImage(bar, kForeign, 6)); // the image changes hands
    EXPECT_EQ(6, icons.GetCommandImage(kForeign));
    EXPECT_EQ(-1, icons.GetCommandImage(kCopy));
    EXPECT_EQ(6, foreign->image);
    EXPECT_EQ(-1, copy->image);
    EXPECT_EQ(0, icons.SetCommandImage(bar, kCopy, 99)); // not loaded
    // An image number of -1 takes the image away from the command.
    EXPECT_EQ(1, icons.SetCommandImage(bar, kForeign, -1));
    EXPECT_EQ(-1, foreign->image);

    // A red bitmap whose green left column is its mask colour; the item
    // shows it red, the disabled item a grey copy, neither the green.
    const SIZE size = icons.ImageSize();
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    HBITMAP bitmap = TwoColourBitmap(size, red, green);
    const int added = icons.AddBitmap(bar, bitmap, green, kForeign);
    EXPECT_GT(added, 6);
    EXPECT_EQ(added, foreign->image);
    EXPECT_EQ(added, icons.GetCommandImage(kForeign));
    const std::vector<DWORD> shown = DrawnItem(icons, DataAt(3), 0);
    // The left column is the mask colour and stays transparent, so one column is missing from the
    // count: an image of 16 by 15 would show 15 * 15 = 225 red pixels.
    EXPECT_EQ((size.cx - 1) * size.cy, CountColour(shown, 0xFF0000));
    EXPECT_EQ(0, CountColour(shown, 0x00FF00));
    const std::vector<DWORD> greyed = DrawnItem(icons, DataAt(3), ODS_GRAYED);
    EXPECT_EQ(0, CountColour(greyed, 0xFF0000));
    EXPECT_EQ(0, CountColour(greyed, 0x00FF00));
    DeleteObject(bitmap);
    // One pixel too wide for the loaded images: the bitmap is refused with -1 and not scaled.
    HBITMAP wrongSize = TwoColourBitmap({size.cx + 1, size.cy}, red, red);
    EXPECT_EQ(-1, icons.AddBitmap(bar, wrongSize, green, kCopy));
    DeleteObject(wrongSize);

    // An icon, opaque blue all over.
    HBITMAP colour = TwoColourBitmap(size, blue, blue);
    // Rows of a monochrome bitmap are padded to 16 bits: a width of 16 takes 2 bytes, a width of
    // 17 takes 4. Zero bits in an icon's mask mean opaque, so the whole colour bitmap shows.
    std::vector<BYTE> zeros((size_t)((size.cx + 15) / 16 * 2 * size.cy), 0);
    HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, zeros.data());
    ICONINFO parts = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&parts);
    ASSERT_NE(nullptr, icon);
    // The refused bitmap used up no number, so the icon gets the one right after the red bitmap.
    EXPECT_EQ(added + 1, icons.AddIcon(bar, icon, kCopy));
    EXPECT_EQ(added + 1, copy->image);
    EXPECT_EQ(size.cx * size.cy, CountColour(DrawnItem(icons, DataAt(0), 0), 0x0000FF));
    // CreateIconIndirect copies both bitmaps, so the icon, the mask and the colour bitmap are each
    // deleted separately.
    DestroyIcon(icon);
    DeleteObject(mask);
    DeleteObject(colour);
}

TEST(MenuIcons, MissingToolbarLoadsNothing)
{
    CMenuIcons icons;
    const UINT ids[] = {999, 0};
    EXPECT_EQ(0, icons.Load(GetModuleHandleA(nullptr), ids, 2, nullptr));
    EXPECT_FALSE(icons.IsLoaded());
}

} // namespace

namespace {

TEST(MenuBarPopups, InsertCopiesBeforeTheLastMenuAndRemoveTakesItAway)
{
    CWinApp app("MenuBarPopupsTest");
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Menüs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Datei");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&?");
    SetMenu(window.m_hWnd, bar);
    // The popup functions take no window, so they reach the menu bar through the application's
    // main window.
    app.m_pMainWnd = &window;
    HMENU tools = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING | MF_GRAYED, 41001, "Werkzeug");
    const UINT kToolsId = 41000;
    // Both -1 and the out-of-range 99 put the popup at index 1, before the last menu "&?". The
    // second call uses the same id and replaces the first popup, so the bar has three entries and
    // not four.
    EXPECT_EQ(1, InsertMenuBarPopup(kToolsId, tools, "E&xtras", -1));
    EXPECT_EQ(1, InsertMenuBarPopup(kToolsId, tools, "E&xtras", 99));  // replaces the first
    ASSERT_EQ(3, GetMenuItemCount(bar));
    char caption[32] = "";
    GetMenuStringA(bar, 1, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ("E&xtras", caption);
    HMENU copy = GetSubMenu(bar, 1);
    ASSERT_NE(nullptr, copy);
    // The bar gets a copy with the items' states, such as the greyed tool. The caller's menu is
    // left alone, and removal destroys the copy, as the IsMenu check shows.
    EXPECT_NE(tools, copy);
    EXPECT_NE(0u, GetMenuState(copy, 41001, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(1, RemoveMenuBarPopup(kToolsId));
    EXPECT_EQ(2, GetMenuItemCount(bar));
    EXPECT_FALSE(IsMenu(copy));
    EXPECT_EQ(0, RemoveMenuBarPopup(kToolsId));
    EXPECT_EQ(5, SendToMainWindow(WM_GETTEXTLENGTH, 0, 0)); // "Menüs"
    // Without a main window the message goes nowhere and the answer is 0.
    app.m_pMainWnd = nullptr;
    EXPECT_EQ(0, SendToMainWindow(WM_GETTEXTLENGTH, 0, 0));
    // This handle was never part of the bar, so it has to be destroyed here; the bar itself goes
    // with its window.
    DestroyMenu(tools);
    window.DestroyWindow();
}

} // namespace
