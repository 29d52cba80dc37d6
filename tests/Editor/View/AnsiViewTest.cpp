/*
 * Drives the view mostly through real child windows: shared settings, loading and saving,
 * scrolling, splits, painting and the colour dialog. CArrayView supplies lines from an array and
 * records each row it is asked to print, so painting can be checked by count, while CViewPicture
 * draws a view into a bitmap to check pixels. Views placed in the host belong to their window and
 * die with it; those on the stack never get one. Views of one name share a settings block, so a
 * change made through one shows in the other.
 */
#include "Editor/View/AnsiView.h"
#include "Editor/Dialogs/AnsiColorDlg.h"
#include "Editor/View/PrintSettings.h"

#include "Framework/Dc.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Support/DialogDriver.h"
#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view that serves its lines from an array and counts what it draws.
class CArrayView : public CAnsiView {
public:
    explicit CArrayView(const char *name = "ViewTest") : CAnsiView(name, 200, 0) {}

    void SetLines(const std::vector<std::string> &lines)
    {
        // The text is stored before the count is announced, so PrintLine can already serve every
        // line the view may ask for.
        m_text = lines;
        SetLineCount((int)lines.size());
    }

    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override
    {
        // Counted before the range checks, so rows that turn out to have nothing to draw are
        // included in the totals.
        ++printedRows;
        printedLines.push_back(line);
        // The view's line count can exceed the array, as when a test calls SetLineCount without
        // supplying text.
        if (line < 0 || line >= (int)m_text.size())
            return 0;
        const std::string &text = m_text[line];
        if (firstColumn >= (int)text.size())
            return 0;
        // Limits the text to the visible columns plus one, for a column cut by the right edge.
        // With 100 characters, first column 10 and 40 columns, 90 remain and 41 are drawn. This
        // counts bytes, which equals cells only for plain ASCII text.
        int count = (int)text.size() - firstColumn;
        if (count > columns + 1)
            count = columns + 1;
        std::vector<unsigned short> attributes(count + 1, (unsigned short)(line % 2 ? 2 : 0));
        // The low twelve bits of the caller's flags are dropped and the upper ones passed on.
        // Dividing by the cell width turns the drawn width into the columns that PrintLine
        // returns.
        return DrawCells(pDC, rect, text.c_str() + firstColumn, attributes.data(), count,
                         (flags & 0xFFFFF000) | CELLS_UTF8, 4) / GetCellWidth();
    }

    int printedRows = 0;
    std::vector<int> printedLines;

private:
    std::vector<std::string> m_text;
};

// Views as children of the host's window.
class ViewWindow : public qwtest::ViewHostTest {
protected:
    // A view with a window; the window deletes its view when it goes.
    CArrayView *Create(const char *name = "ViewTest", int width = 400, int height = 300)
    {
        return host.Place(new CArrayView(name), width, height);
    }
};

TEST_F(ViewWindow, ViewsOfOneNameShareSettings)
{
    CArrayView *pa = Create(), *pb = Create();
    ASSERT_TRUE(pa && pb);
    CArrayView &a = *pa, &b = *pb;
    // Never placed in the host, so it is destroyed at the end of the test and adds nothing to the
    // count of the shared block.
    CArrayView other("Anders");
    EXPECT_EQ(a.GetSettings(), b.GetSettings());
    EXPECT_NE(a.GetSettings(), other.GetSettings());
    EXPECT_EQ(2, a.GetSettings()->refCount);
    int index = a.AddColor(0xFF, 0, "Zahl", 9, 0);
    COLORREF text = 0, background = 0;
    int style = -1;
    EXPECT_EQ(1, b.GetColor(index, text, background, style));
    EXPECT_EQ((COLORREF)0xFF, text);
    // The index is refused here because this view's own block holds nothing but the standard
    // entry.
    EXPECT_EQ(0, other.GetColor(index, text, background, style));

    EXPECT_GT(a.GetCellWidth(), 0);
    EXPECT_EQ(a.GetCellWidth(), b.GetCellWidth());
    a.SetFont(30, "Courier");
    EXPECT_EQ(a.GetCellHeight(), b.GetCellHeight()); // the other view took the new cell
    EXPECT_EQ(a.GetSettings()->cellHeight, b.GetCellHeight());

    EXPECT_EQ(1, a.SetMarginWidth(40));
    EXPECT_EQ(40, b.GetMarginWidth());
    EXPECT_EQ(0, a.SetMarginWidth(40));
    // A width of 2001 is out of range and becomes 0. The call still returns 1 because the margin
    // changes from 40 to 0, unlike the repeated 40 above.
    EXPECT_EQ(1, a.SetMarginWidth(2001));
    EXPECT_EQ(0, b.GetMarginWidth());
}

TEST_F(ViewWindow, SettingsSaveAndLoad)
{
    CArrayView *created = Create("Gespeichert");
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    view.AddColor(0x123456, 0x654321, "Kommentar", 5, COLOR_STYLE_ITALIC);
    char path[256];
    view.BuildRegistryPath(path, sizeof(path), "Gespeichert");
    EXPECT_STREQ("Software\\QW-EditorTests\\Views\\Gespeichert", path);
    std::string key = Path("Gespeichert");
    view.SetRegistryBase(("HKEY_CURRENT_USER\\" + key).c_str());
    ASSERT_EQ(1, view.SaveSettings(nullptr));

    // A different name gives a separate block, so the colour found below must come from the
    // registry and not from sharing. The base is given without the root key's name this time and
    // reaches the same key.
    CArrayView fresh("Frisch");
    fresh.SetRegistryBase(key.c_str());
    EXPECT_EQ(1, fresh.LoadSettings(nullptr, 0));
    COLORREF text = 0, background = 0;
    int style = 0;
    ASSERT_EQ(1, fresh.GetColor(1, text, background, style));
    EXPECT_EQ((COLORREF)0x123456, text);
    EXPECT_EQ(COLOR_STYLE_ITALIC, style);
}

TEST_F(ViewWindow, SettingsKeyNameWithoutMemoryReadsNothing)
{
    // Colours that only a load from the application's own key would find.
    const std::string stray = "Software\\QW-EditorTests\\Colors\\77";
    RegSetKeyValueA(HKEY_CURRENT_USER, stray.c_str(), "Name", REG_SZ, "Fremd", 6);
    const DWORD green = 0x00FF00;
    RegSetKeyValueA(HKEY_CURRENT_USER, stray.c_str(), "TX", REG_DWORD, &green, sizeof(green));

    CArrayView view("Ohne");
    const int colours = CColorTable::Count(view.GetSettings()->colors.m_entries);
    const std::string views = Path();
    {
        // The settings key's name ("<views>\Ohne") cannot be kept.
        CAllocFailure failure(views.size() + 1 + 4 + 1);
        // The size that fails is that of the views path, a separator, the four letters of "Ohne"
        // and the terminator. The load must then give up and not fall back to the application's
        // key, where colour 77 would raise the count checked below.
        EXPECT_EQ(0, view.LoadSettings(views.c_str(), 0));
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW-EditorTests\\Colors");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QW-EditorTests\\Colors");
    EXPECT_EQ(colours, CColorTable::Count(view.GetSettings()->colors.m_entries));
    EXPECT_EQ(0, view.SaveSettings(nullptr)); // no key to write to either
}

TEST_F(ViewWindow, ScrollingStopsHalfAPageBeyondTheEnd)
{
    CArrayView *created = Create();
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    std::vector<std::string> lines(100, "text");
    view.SetLines(lines);
    // Twenty whole rows above the horizontal bar.
    view.MoveWindow(0, 0, 400, 20 * view.GetCellHeight() + GetSystemMetrics(SM_CYHSCROLL));
    int rows = view.GetPageSize().cy;
    ASSERT_EQ(20, rows);
    view.ScrollTo(0, 1000);
    // The last origin is the line count less half a page: 100 - 20 / 2 = 90, which leaves ten
    // lines in the upper half.
    EXPECT_EQ(90, view.GetScrollOrigin().y);
    view.ScrollTo(0, -5);
    EXPECT_EQ(0, view.GetScrollOrigin().y);
    // The caret brought into view scrolls the pane.
    view.MoveCursor(0, 60, false);
    EXPECT_LE(view.GetScrollOrigin().y, 60);
    EXPECT_GT(view.GetScrollOrigin().y + rows, 60);
}

TEST_F(ViewWindow, PaintingRepaintsOnlyWhatIsDirty)
{
    CArrayView *created = Create();
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back("Zeile " + std::to_string(i));
    view.SetLines(lines);
    // Flushes the paint still pending from creation and SetLines, so that the counter reset next
    // sees only what Refresh paints.
    view.UpdateWindow();
    view.printedRows = 0;
    view.Refresh(0);
    int rows = view.GetPageSize().cy;
    EXPECT_EQ(rows, view.printedRows);

    view.printedRows = 0;
    view.printedLines.clear();
    view.InvalidateLine(3);
    view.Refresh(1);
    EXPECT_EQ(1, view.printedRows);
    EXPECT_EQ(std::vector<int>{3}, view.printedLines);

    view.printedRows = 0;
    view.Refresh(1); // nothing dirty: nothing painted
    EXPECT_EQ(0, view.printedRows);
}

} // namespace

namespace {

TEST_F(ViewWindow, SplitsAndPanes)
{
    CArrayView *created = Create("ViewTest", 400, 400 + GetSystemMetrics(SM_CYHSCROLL));
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    view.SetLines(std::vector<std::string>(300, "x"));
    EXPECT_EQ(2, view.SetSplit(AVS_SPLIT_ROWS, 0x1230080));
    // The bottom row's bar scrolls the same lines with its own page.
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(view.GetScrollInfo(3, info, SIF_ALL));
    int bottomRows = (int)info.nPage;
    // With a page of 12 rows this is 300 + 6 - 2 = 304, and a Windows scroll bar then stops at 304
    // - 12 + 1 = 293.
    EXPECT_EQ(300 + bottomRows / 2 - 2, info.nMax);
    POINT origin;
    // A split bar is seven pixels thick. This one covers 200 to 206, so y 203 hits it and the
    // lower pane starts at 207.
    EXPECT_EQ(HIT_ROW_SPLIT, view.HitTest(10, 203, origin));
    EXPECT_EQ(HIT_PANE | 2, view.HitTest(10, 300, origin));
    EXPECT_EQ(207, origin.y);
    // A row split alone has the panes 0 and 2, so switching twice returns to the first.
    EXPECT_EQ(2, view.SwitchPane(false));
    EXPECT_EQ(0, view.SwitchPane(false));
    // A position beyond the area removes the split; a style without row
    // splits refuses it.
    EXPECT_EQ(2, view.SetSplit(AVS_SPLIT_ROWS, 5000));
    // The point that lay in pane 2 before now belongs to pane 0.
    EXPECT_EQ(HIT_PANE, view.HitTest(10, 300, origin));
    view.SetStyle(0, AVS_SPLIT_ROWS);
    EXPECT_EQ(0, view.SetSplit(AVS_SPLIT_ROWS, 100));
}

} // namespace

namespace {

// Paints a view completely into a memory DC of its client size.
class CViewPicture {
public:
    explicit CViewPicture(CAnsiView &view)
    {
        RECT client;
        view.GetClientRect(&client);
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with it would have no colours.
        m_bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        CDC *dc = CDC::FromHandle(m_dc);
        // Called directly and not through a paint message, so no update region limits what is
        // drawn.
        view.OnDraw(dc);
    }
    ~CViewPicture()
    {
        // The old bitmap goes back first, since a bitmap must not be deleted while it is selected
        // into a DC.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST_F(ViewWindow, SplitBarsAndCellsArePainted)
{
    CArrayView *created = Create("ViewTest", 400, 300);
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    // Fills entry 1 so that the next colour becomes entry 2.
    view.AddColor(0, 0xFFFFFF, "Weiss", 76, 0);
    int entry = view.AddColor(0x0000FF, 0x00FF00, "Gruen", 77, 0);
    ASSERT_EQ(2, entry); // odd lines of the test view use entry 2
    view.SetLines({"aaaa", "    ", "bbbb"});
    // The low word places the column bar at x 200, the high word the row bar at y 150. They end at
    // 206 and 156, so the lower right pane starts at (207, 157).
    view.SetSplit(AVS_SPLIT_ROWS | AVS_SPLIT_COLUMNS, MAKELONG(200, 150));

    CViewPicture picture(view);
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), picture.Pixel(100, 150));
    EXPECT_EQ((COLORREF)0, picture.Pixel(100, 156));        // the black edge of the row bar
    EXPECT_EQ((COLORREF)0, picture.Pixel(206, 100));        // and of the column bar
    // Line 1 of every pane has the green background of entry 2.
    int ch = view.GetCellHeight(), cw = view.GetCellWidth();
    EXPECT_EQ((COLORREF)0x00FF00, picture.Pixel(cw / 2, ch + ch / 2));
    EXPECT_EQ((COLORREF)0x00FF00, picture.Pixel(207 + cw / 2, 157 + ch + ch / 2));
}

} // namespace

namespace {

TEST_F(ViewWindow, ColourCommandSavesTheSettingsOnOk)
{
    CArrayView *created = Create("Farbtest");
    ASSERT_TRUE(created);
    CArrayView &view = *created;
    std::string key = "HKEY_CURRENT_USER\\" + Path("Farbtest");
    view.SetRegistryBase(key.c_str());
    // The driver has to be running before the command is sent, because SendMessage does not return
    // until the modal dialog closes.
    qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
        HWND dlg = d.WaitDialog("Farben einstellen");
        if (!dlg)
            return;
        d.Select(dlg, IDC_COLOR_TX_SWATCHES, 30);
        // A Win32 list box reports LBN_SELCHANGE for user input but not for a selection set by
        // message, so the notification is sent explicitly.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_COLOR_TX_SWATCHES, LBN_SELCHANGE),
                     (LPARAM)GetDlgItem(dlg, IDC_COLOR_TX_SWATCHES));
        d.Click(dlg, IDOK);
        d.WaitGone(dlg);
    });
    view.SendMessage(WM_COMMAND, ID_VIEW_COLORS);
    EXPECT_EQ("", driver.Join());

    DWORD text = 0, size = sizeof(text);
    // Read straight from the registry, under the standard entry's id 1, to show that OK saved the
    // colour and did not just change the block.
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, Path("Farbtest\\Colors\\1").c_str(), "TX",
                                          RRF_RT_REG_DWORD, nullptr, &text, &size));
    EXPECT_EQ(0x0000FFu, text);
}

} // namespace

namespace {

TEST_F(ViewWindow, DestroyingTheWindowDeletesTheView)
{
    for (int i = 0; i < 2; ++i) {
        CArrayView *view = Create(i ? "Zwei" : "Eins");
        ASSERT_TRUE(view);
        view->SetLineCount(1000000);
        view->ScrollTo(0, 1000000);
        // The view is deleted during this call, so the pointer must not be used afterwards.
        view->DestroyWindow();
    }
    CArrayView *last = Create("Eins");
    ASSERT_TRUE(last);
    // A view left over from the first round would still hold the block named "Eins" and make this
    // 2.
    EXPECT_EQ(1, last->GetSettings()->refCount);
}

} // namespace

namespace {

TEST_F(ViewWindow, UserSettingsOverrideTheMachineOnes)
{
    const std::string key = Path("Schichten");
    AnsiFontRecord machineFont = {0, 20, ANSIFONT_FIXED, "Terminal"};
    AnsiFontRecord userFont = {0, 24, ANSIFONT_FIXED, "Courier"};
    HKEY machine = nullptr;
    // Writing below HKEY_LOCAL_MACHINE normally needs elevated rights, so the test is skipped
    // where they are lacking.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine, nullptr) !=
        ERROR_SUCCESS)
        GTEST_SKIP() << "the machine key cannot be written here";
    RegSetValueExA(machine, "Header", 0, REG_SZ, (const BYTE *)"Kopf", 5);
    // The font is stored as the raw bytes of the record, so the struct's layout is also the format
    // in the registry.
    RegSetValueExA(machine, "Font", 0, REG_BINARY, (const BYTE *)&machineFont, sizeof(machineFont));
    RegCloseKey(machine);
    RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Font", REG_BINARY, &userFont, sizeof(userFont));

    CArrayView *created = Create("Schichten");
    ASSERT_TRUE(created);
    created->SetRegistryBase(key.c_str());
    // The second argument selects the machine key with 1 and the user key with 0. Loading the user
    // key second replaces height 20 with 24 and empties the header, which only the machine key
    // has.
    EXPECT_EQ(0, created->LoadSettings(nullptr, 1)); // no "Colors": 0, values applied
    EXPECT_STREQ("Kopf", PrintSettings_Get().header);
    EXPECT_EQ(0, created->LoadSettings(nullptr, 0));
    EXPECT_EQ(nullptr, PrintSettings_Get().header); // the user key has none
    EXPECT_EQ(24, created->GetSettings()->font.height);

    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, Path().c_str());         // only when empty
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\QW-EditorTests");
}

} // namespace
