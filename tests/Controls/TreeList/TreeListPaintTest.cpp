// Painting of the tree list: the default colours, the row height, pixels of
// a small tree painted into a memory bitmap, the item rectangles and the
// cost of painting a large tree.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tltest;

namespace {

// System colours of one case, indexed by COLOR_ number.
COLORREF g_system[32];

// Stands in for GetSysColor in TreeList_DefaultColors, so the expected colours do not depend on
// the desktop's settings. An index outside the table gives black.
DWORD WINAPI FakeSysColor(int index) { return index >= 0 && index < 32 ? g_system[index] : 0; }

// Shading takes 11 from red and green and 15 from blue: white (255, 255, 255) becomes (244, 244,
// 240). In the second case red 0x08 is under 0x10 and stays, while green goes from 0x40 to 0x35
// and blue from 0x80 to 0x71.
TEST(TreeListColors, DefaultsFollowTheSystemColours)
{
    struct Case {
        COLORREF window, infoBk;
        COLORREF odd;                 // entry 1
        COLORREF shaded, shadedOdd;   // entries 12 and 13
    } cases[] = {
        // A tooltip colour far from the window colour is the odd-row colour.
        {RGB(255, 255, 255), RGB(255, 255, 225), RGB(255, 255, 225), RGB(244, 244, 240), RGB(244, 244, 210)},
        // One that lies near it (distance below 8) gives the window colour
        // with its blue lowered by 8; channels under 0x10 stay as they are.
        {RGB(0x08, 0x40, 0x80), RGB(0x0A, 0x42, 0x80), RGB(0x08, 0x40, 0x78), RGB(0x08, 0x35, 0x71),
         RGB(0x08, 0x35, 0x69)},
    };
    for (const Case &c : cases) {
        // Entries not set below are black, so nothing is left over from the previous case.
        memset(g_system, 0, sizeof g_system);
        g_system[COLOR_WINDOW] = c.window;
        g_system[COLOR_INFOBK] = c.infoBk;
        g_system[COLOR_HIGHLIGHT] = RGB(0, 0, 0x80);
        g_system[COLOR_WINDOWTEXT] = RGB(0x10, 0x20, 0x30);
        COLORREF colors[TL_COLORS];
        TreeList_DefaultColors(FakeSysColor, colors);
        EXPECT_EQ(c.odd, colors[TL_COLOR_ODDROW]);
        EXPECT_EQ(c.window, colors[TL_COLOR_EVENROW]);
        EXPECT_EQ(c.shaded, colors[TL_COLOR_SHADED]);
        EXPECT_EQ(c.shadedOdd, colors[TL_COLOR_SHADEDODD]);
        EXPECT_EQ(c.shaded, colors[TL_COLOR_SHADEDEVEN]);
        // 7/8 of the odd (even) row colour and 1/8 of the highlight.
        auto mix = [](COLORREF base) {
            // The highlight is (0, 0, 0x80), so only blue gets a share of it. For the odd colour
            // (255, 255, 225) red is 255 * 7 / 8 = 223 and blue is (225 * 7 + 128) / 8 = 212.
            return RGB(GetRValue(base) * 7 / 8, GetGValue(base) * 7 / 8, (GetBValue(base) * 7 + 0x80) / 8);
        };
        EXPECT_EQ(mix(c.odd), colors[TL_COLOR_FULLROW]);
        EXPECT_EQ(mix(c.window), colors[TL_COLOR_FULLROWEVEN]);
        // A COLORREF keeps blue in bits 16 to 23, so the XOR inverts blue alone: 0x30 becomes
        // 0xCF.
        EXPECT_EQ(RGB(0x10, 0x20, 0x30) ^ 0xFF0000, colors[TL_COLOR_HOTTEXT]);
    }
}

// An image list of one blank image of a height.
HIMAGELIST Images(int height)
{
    HIMAGELIST list = ImageList_Create(16, height, ILC_COLOR24, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, height);
    ReleaseDC(nullptr, screen);
    ImageList_Add(list, bitmap, nullptr);
    // ImageList_Add copies the bitmap's pixels into the list, so the bitmap can go at once.
    DeleteObject(bitmap);
    return list;
}

// A 30 pixel image gives a row of 31. Alternating rows make it 32 and the grid 33, and both
// together stay at 33 because they share one of the extra pixels. Even height rounds up after the
// addition: 30 gives 31 and then 32, but 29 gives 30, which is kept.
TEST(TreeListRowHeight, FollowsImagesExtendedStylesAndEvenHeight)
{
    struct Case {
        DWORD style, exStyle;
        int image;
        int expected;
    } cases[] = {
        {0, 0, 30, 31},
        {0, TL_EX_ALTROWS, 30, 32},
        {0, TL_EX_GRID, 30, 33},               // the group's 1 and the grid's own 1
        {0, TL_EX_GRID | TL_EX_ALTROWS, 30, 33},
        {TL_STYLE_EVENHEIGHT, 0, 30, 32},      // odd heights become even
        {TL_STYLE_EVENHEIGHT, 0, 29, 30},
    };
    for (const Case &c : cases) {
        TestParent parent;
        HWND tree = parent.Create("TreeList", c.style);
        SendMessageA(tree, TVM_SETEXTENDEDSTYLE, 0, c.exStyle);
        SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Images(c.image)));
        EXPECT_EQ(c.expected, SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0)) << "image " << c.image << " ex " << c.exStyle;
        DestroyWindow(tree);
    }
    // Without images the text decides: its height + 3.
    TestParent parent;
    HWND tree = parent.Create("TreeList");
    // The control keeps the pointer to its state in the window's extra bytes at offset 0, which
    // lets a test read fields that no message returns.
    auto *state = reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0));
    EXPECT_EQ(state->textHeight + 3, SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0));
    DestroyWindow(tree);
}

// A tree painted into a 32-bit memory bitmap of its client size.
class Painted : public qwtest::WindowPixels {
public:
    using WindowPixels::WindowPixels;

    // How many pixels of a rectangle have the colour.
    int Count(const RECT &area, COLORREF color) const
    {
        // The right and bottom edges are exclusive, as usual for a RECT, so {7, y, 8, y + 1} is a
        // single pixel. Each match adds 1 through the bool's conversion to int.
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += At(x, y) == color;
        return count;
    }
    // How many pixels of a rectangle are dark (as a check mark is).
    int Dark(const RECT &area) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                COLORREF c = At(x, y);
                // The comparison binds looser than the additions, so it is the sum of the
                // channels, at most 765, that is tested. The background kBack has 750 and does not
                // count as dark.
                count += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
            }
        return count;
    }
    // Whether any pixel of a rectangle has the colour.
    bool Any(const RECT &area, COLORREF color) const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (At(x, y) == color)
                    return true;
        return false;
    }
};

// Slightly off white, so that background pixels differ from pure white ones drawn by the control.
constexpr COLORREF kBack = RGB(250, 250, 250);
constexpr COLORREF kText = RGB(0, 0, 0);

// Gives each test a 300 by 200 tree with the visible rows root, a, b and other, numbered 0 to 3
// from the top. Items are held as plain numbers and turned into handles by Item(). A test that
// changes the look has to construct a new Painted afterwards to see the change.
class TreeListPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 300, 200);
        // The control takes the index of the colour entry in wParam of TVM_SETBKCOLOR, so one
        // message sets the whole palette.
        Send(TVM_SETBKCOLOR, TL_COLOR_BK, kBack);
        Send(TVM_SETTEXTCOLOR, 0, kText);
        root = Add(TVI_ROOT, "root");
        a = Add(Item(root), "a");
        b = Add(Item(root), "b");
        other = Add(TVI_ROOT, "other");
        // Without this a and b would have no row on screen, and the tests that paint or measure
        // them would have nothing to look at.
        Send(TVM_EXPAND, TVE_EXPAND, root);
        rowHeight = static_cast<int>(Send(TVM_GETITEMHEIGHT));
    }
    // Destroys whichever window the member holds at that time, so a test may replace the tree. The
    // parent, being a member, is still alive here and can receive the child's last notifications.
    void TearDown() override { DestroyWindow(tree); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    UINT Add(HTREEITEM under, const char *text) { return Number(Insert(tree, under, TVI_LAST, text)); }
    TreeListState *State() { return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0)); }
    // Code 0 asks for the whole row rather than the text, so the result is the same for short and
    // long texts.
    int Centre(UINT item) { RECT row = ItemRect(tree, item, 0); return (row.top + row.bottom) / 2; }

    TestParent parent;
    HWND tree = nullptr;
    UINT root = 0, a = 0, b = 0, other = 0;
    int rowHeight = 0;
};

// Rows count from 0, so root and b are even and a is odd. The samples at x = 280 lie to the right
// of the short texts, where only the row's background is painted.
TEST_F(TreeListPaint, RowBackgroundsAlternateAndFollowFullRowSelection)
{
    const COLORREF odd = RGB(200, 0, 0), even = RGB(0, 200, 0), fullOdd = RGB(0, 0, 200), fullEven = RGB(200, 200, 0);
    Send(TVM_SETBKCOLOR, TL_COLOR_ODDROW, odd);
    Send(TVM_SETBKCOLOR, TL_COLOR_EVENROW, even);
    Send(TVM_SETBKCOLOR, TL_COLOR_FULLROW, fullOdd);
    Send(TVM_SETBKCOLOR, TL_COLOR_FULLROWEVEN, fullEven);
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_ALTROWS);
    {
        Painted painted(tree);
        EXPECT_EQ(even, painted.At(280, Centre(root)));
        EXPECT_EQ(odd, painted.At(280, Centre(a)));
        EXPECT_EQ(even, painted.At(280, Centre(b)));
        EXPECT_EQ(kBack, painted.At(280, 190)) << "the area below the rows";
    }
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_ALTROWS | TL_EX_FULLROW);
    // The caret on row 0 must use the even full-row colour, and on row 1 the odd one. The last
    // check makes sure that the highlight leaves the old row when the caret moves.
    Send(TVM_SELECTITEM, TVGN_CARET, root);
    EXPECT_EQ(fullEven, Painted(tree).At(280, Centre(root)));
    Send(TVM_SELECTITEM, TVGN_CARET, a);
    Painted painted(tree);
    EXPECT_EQ(fullOdd, painted.At(280, Centre(a)));
    EXPECT_EQ(even, painted.At(280, Centre(root))) << "the old caret's row is back to normal";
}

TEST_F(TreeListPaint, LinesAndClassicButtons)
{
    const COLORREF line = RGB(0, 0, 255), frame = RGB(255, 0, 255), inside = RGB(0, 255, 255);
    Send(TVM_SETLINECOLOR, 0, line);
    Send(TVM_SETBKCOLOR, 6, frame);
    Send(TVM_SETBKCOLOR, 11, inside);
    Painted painted(tree);
    int half = State()->iconHalfSize;
    // The root's line runs down through its strip to the next root, the
    // children's lines through the second strip.
    RECT belowButton = {7, Centre(root) + half + 1, 8, Centre(root) + rowHeight / 2};
    EXPECT_TRUE(painted.Any(belowButton, line));
    RECT childLine = {19 + 7, Centre(a) - rowHeight / 2, 19 + 8, Centre(a)};
    EXPECT_TRUE(painted.Any(childLine, line));
    // Starts 2 pixels below the centre so that the horizontal branch of the last root is not taken
    // for a line going down.
    RECT afterLast = {7, Centre(other) + 2, 8, Centre(other) + rowHeight / 2};
    EXPECT_FALSE(painted.Any(afterLast, line)) << "no line below the last root";
    // Without visual styles the button is a framed square with a bar.
    if (State()->themed)
        GTEST_SKIP() << "the display draws tree buttons with visual styles";
    // The button is centred on x = 7 and reaches half pixels to each side. The four samples are
    // the left frame, the corner just inside it, the horizontal bar, and the place where a
    // collapsed item would show its upright bar; root was expanded in SetUp.
    EXPECT_EQ(frame, painted.At(7 - half, Centre(root)));
    EXPECT_EQ(inside, painted.At(7 - half + 1, Centre(root) - half + 1));
    EXPECT_EQ(line, painted.At(7 - 1, Centre(root)));
    EXPECT_NE(line, painted.At(7, Centre(root) - half + 2)) << "an expanded item's button has no upright bar";
}

TEST_F(TreeListPaint, CheckBoxesShowTheirState)
{
    SetWindowLongPtrA(tree, GWL_STYLE, GetWindowLongPtrA(tree, GWL_STYLE) | TVS_CHECKBOXES);
    TVITEMA change = {};
    change.mask = TVIF_STATE;
    change.hItem = Item(other);
    // The mask limits the change to the state image bits, so the expanded state of root is not
    // touched.
    change.stateMask = TVIS_STATEIMAGEMASK;
    // The state image index sits in bits 12 to 15, so 2 is stored as 0x2000. Index 2 is the
    // checked box and index 1 the unchecked one.
    change.state = INDEXTOSTATEIMAGEMASK(2);
    ASSERT_TRUE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
    change.hItem = Item(root);
    change.state = INDEXTOSTATEIMAGEMASK(1);
    ASSERT_TRUE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
    Painted painted(tree);
    auto box = [&](UINT item) {
        RECT text = ItemRect(tree, item, 1);
        // The box is 16 pixels wide and ends 2 pixels before the text rectangle: with text.left at
        // 60 it covers x from 42 up to, but not including, 58.
        RECT area = {text.left + 2 - 4 - 16, text.top, text.left + 2 - 4, text.bottom};
        return area;
    };
    // Drawn by the theme or as the classic flat boxes: both frame the box,
    // and a checked one adds its mark.
    EXPECT_LT(painted.Count(box(root), kBack), 16 * rowHeight - 100) << "a box is drawn";
    // Both boxes have the same frame, so comparing them leaves only the mark. The margin of 5
    // pixels absorbs small differences in drawing.
    EXPECT_GT(painted.Dark(box(other)), painted.Dark(box(root)) + 5) << "a checked box has its mark";
}

TEST_F(TreeListPaint, SelectionBoxFollowsTheFocus)
{
    Send(TVM_SELECTITEM, TVGN_CARET, a);
    RECT text = ItemRect(tree, a, 1);
    // One pixel inside the left edge of the text rectangle shows the selection box's fill, ahead
    // of the first letter.
    int y = (text.top + text.bottom) / 2;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Painted(tree).At(text.left + 1, y)) << "selected without the focus";
    // Stops the test when the desktop refuses the focus, since the next colour is only right for a
    // focused tree.
    ASSERT_TRUE(Focus(tree));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), Painted(tree).At(text.left + 1, y)) << "selected with the focus";
    EXPECT_EQ(kBack, Painted(tree).At(text.left + 1, Centre(b))) << "an unselected item has no box";
}

// Column 0 covers x from 0 to 149 and column 1 from 150 to 249. Two hundred wide letters cannot
// fit into 150 pixels, so the text has to be cut.
TEST_F(TreeListPaint, LongTextIsCutWithDotsInsideItsColumn)
{
    const COLORREF cell = RGB(10, 120, 10);
    ASSERT_EQ(0, AddColumn(tree, "Name", 150));
    ASSERT_EQ(1, AddColumn(tree, "Wert", 100));
    std::string longText(200, 'W');
    TVITEMA change = {};
    change.mask = TVIF_TEXT;
    change.hItem = Item(other);
    change.pszText = &longText[0];
    ASSERT_TRUE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
    ASSERT_TRUE(SetCellText(tree, a, 1, "x"));
    // The item number is in the low 24 bits and the column above them: item 2 in column 1 is
    // 0x01000002.
    Send(TLM_SETCELLBKCOLOR, a | (1u << 24), cell);
    Painted painted(tree);
    RECT row = ItemRect(tree, other, 0);
    RECT column1 = {150, row.top, 250, row.bottom};
    EXPECT_FALSE(painted.Any(column1, kText)) << "the text stays in column 0";
    // The dots are looked for in a strip just wide enough for them, at the right end of column 0.
    RECT dots = {150 - State()->ellipsisWidth - 2, row.top, 149, row.bottom};
    EXPECT_TRUE(painted.Any(dots, kText)) << "the cut text ends with the dots at the column's end";
    EXPECT_EQ(cell, painted.At(240, Centre(a))) << "a cell's own background";
}

// Scrolled to the right end, by the bar's last position or by a request
// beyond it, the last column ends exactly at the window's right edge: its
// grid line on the left and its background in the last pixel column show.
TEST_F(TreeListPaint, HorizontalScrollingReachesTheLastColumnAndNoFurther)
{
    const COLORREF cell = RGB(10, 120, 10);
    const int lastWidth = 120;
    ASSERT_EQ(0, AddColumn(tree, "Name", 150));
    ASSERT_EQ(1, AddColumn(tree, "Wert", 100));
    ASSERT_EQ(2, AddColumn(tree, "Ende", lastWidth));
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_GRID);
    Send(TLM_SETCELLBKCOLOR, a | (2u << 24), cell);
    RECT window;
    GetWindowRect(tree, &window);
    for (int extra : {0, 1}) {  // an even and an odd client width
        SetWindowPos(tree, nullptr, 0, 0, window.right - window.left + extra, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        const int width = State()->clientWidth;
        SCROLLINFO bar = {sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &bar));
        // The last position a scroll bar can reach is nMax - nPage + 1. With nMax 369 and nPage
        // 300 that is 70.
        const int barEnd = bar.nMax - static_cast<int>(bar.nPage) + 1;
        for (int request : {barEnd, 10000}) {
            // Going back to 0 first makes each request move the view by itself. Otherwise the
            // request of 10000 could pass on the position left by the one before it.
            Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
            Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, request), 0);
            EXPECT_EQ(barEnd, State()->hScrollPos) << "width " << width << " request " << request;
            Painted painted(tree);
            const int y = Centre(a) - 2;
            // With a client width of 300 the 120 pixel column starts at x = 180 with its grid
            // line, its background begins at 181, and 299 is the last pixel. Scrolling one pixel
            // too far or too short breaks one of these three checks.
            EXPECT_EQ(cell, painted.At(width - 1, y)) << "width " << width << " request " << request;
            EXPECT_EQ(State()->colors[TL_COLOR_GRID], painted.At(width - lastWidth, y))
                << "width " << width << " request " << request;
            EXPECT_EQ(cell, painted.At(width - lastWidth + 1, y)) << "width " << width << " request " << request;
        }
    }
}

TEST_F(TreeListPaint, PaintingAskOnlyForTheVisibleRows)
{
    TreeView_DeleteAllItems(tree);
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // The text is not stored with the item, so the control must ask the parent for it whenever it
    // needs it, and the requests can be counted.
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    for (int i = 0; i < 100000; ++i)
        ASSERT_NE(0, Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // Moves the view to the middle of the list, so that a cost growing with the number of rows
    // above would show up.
    Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, 50000);
    parent.answer = [](NMHDR *header) -> LRESULT {
        if (header->code == TVN_GETDISPINFOA)
            lstrcpynA(reinterpret_cast<NMTVDISPINFOA *>(header)->item.pszText, "row", 4);
        return 0;
    };
    // Drops what insertion and scrolling have recorded, so only the requests made by painting are
    // counted.
    parent.notices.clear();
    Painted painted(tree);
    size_t asked = parent.Only(TVN_GETDISPINFOA).size();
    // Without this lower bound a paint that drew no rows at all would pass.
    EXPECT_GT(asked, 0u);
    EXPECT_LE(asked, static_cast<size_t>(State()->partialRows + 1)) << "one text request per visible row";
}

TEST_F(TreeListPaint, ItemRectanglesOfFixedAndScrolledRows)
{
    TreeView_DeleteAllItems(tree);
    std::vector<UINT> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Add(TVI_ROOT, "r"));
    Send(TLM_OPTION, 4 | TL_OPTION_WRITE, 2);
    // With the first two rows fixed, position 5 puts row r at screen row r - 5 for the scrolled
    // rows: 7 lands on 2, 3 on -2 and 39 on 34. Row 6 would land on 1, which a fixed row occupies,
    // so it is refused even with bit 0x100.
    Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    ASSERT_EQ(5, State()->firstRow);
    struct Case {
        int row;
        WPARAM code;
        bool ok;
        int screen;
    } cases[] = {
        {0, 0, true, 0},        // fixed rows keep their place
        {1, 0, true, 1},
        {3, 0, false, 0},       // scrolled out above
        {3, 0x100, true, -2},   // ... counts with bit 0x100
        {6, 0x100, false, 0},   // hidden under the fixed rows
        {7, 0, true, 2},        // the first scrolled row on screen
        {39, 0, false, 0},      // below the window
        {39, 0x100, true, 34},
    };
    for (const Case &c : cases) {
        bool ok;
        RECT rect = ItemRect(tree, items[c.row], c.code, &ok);
        EXPECT_EQ(c.ok, ok) << "row " << c.row << " code " << c.code;
        if (c.ok) {
            EXPECT_EQ(c.screen * rowHeight, rect.top) << "row " << c.row;
            EXPECT_EQ(rect.top + rowHeight, rect.bottom);
        } else {
            // The OR is 0 only if all four fields are 0. ItemRect passes the item number in
            // rect.left, so this also shows that the control cleared it.
            EXPECT_EQ(0, rect.top | rect.bottom | rect.left | rect.right) << "a refused rectangle is zeroed";
        }
    }
    bool ok;
    ItemRect(tree, 9999, 0, &ok);
    EXPECT_FALSE(ok) << "a bad item";
}

TEST_F(TreeListPaint, TextRectanglesStartAfterIndentAndImages)
{
    RECT rootText = ItemRect(tree, root, 1), childText = ItemRect(tree, a, 1);
    EXPECT_EQ(19, childText.left - rootText.left) << "one indent per level";
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Images(16)));
    TVITEMA change = {};
    change.mask = TVIF_IMAGE;
    change.hItem = Item(a);
    change.iImage = 0;
    Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
    // The image list's pictures are 16 pixels wide, and the text starts that much further right
    // than in the measurement made before the list was set.
    EXPECT_EQ(childText.left + 16, ItemRect(tree, a, 1).left) << "an image moves the text";
    RECT whole = ItemRect(tree, a, 0);
    EXPECT_EQ(0, whole.left);
    EXPECT_EQ(300, whole.right);
}

TEST_F(TreeListPaint, DropMarkPaintsAfterTheLastControlWasRecreated)
{
    // The parent stays while its only tree list goes and a new one is created, so the shared drop
    // brush has to be usable again for the second control.
    DestroyWindow(tree);
    tree = parent.Create("TreeList", TVS_HASBUTTONS, 300, 200);
    Send(TVM_SETBKCOLOR, TL_COLOR_BK, RGB(255, 255, 255));
    UINT item = Add(TVI_ROOT, "x");
    // GetObjectType gives 0 for a handle that is no longer valid, so this tells a live brush from
    // a deleted one before anything is painted with it.
    ASSERT_EQ(OBJ_BRUSH, static_cast<DWORD>(GetObjectType(TreeList_DropBrush())));
    // Set directly in the state, which marks the row without running a drag.
    State()->dropTarget = item;
    Painted painted(tree);
    RECT row = ItemRect(tree, item, 0);
    RECT right = {200, row.top, 260, row.bottom};
    EXPECT_TRUE(painted.Any(right, RGB(0, 0, 0))) << "the checkerboard inverts the white row";
    EXPECT_TRUE(painted.Any(right, RGB(255, 255, 255)));
    EXPECT_EQ(RGB(255, 255, 255), painted.At(230, row.bottom + 5)) << "the next row is not marked";
}

} // namespace
