/*
 * Checks how the toolbar lays out, paints and hit-tests its buttons and how it reacts to the
 * mouse, by sending window messages to a real bar inside a host window. Geometry is read back with
 * TB_GETITEMRECT and compared with pixels from a Snapshot, while hot and drawing state comes
 * straight from the ToolbarExState kept in the bar's extra window bytes. Many tests start from
 * ImageBar, which adds a colour strip first and then the buttons that show it. Mouse messages are
 * sent, so their effect can be checked at once; commands reach the host's notices only after a
 * pump.
 */
#include "Controls/Toolbar/ToolbarEx.h"
#include "tests/Controls/Toolbar/ToolbarExTestWindow.h"
#include "WinKit/DibObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using tbxtest::BarHost;
using tbxtest::Button;
using tbxtest::Snapshot;

namespace {

LRESULT Send(HWND bar, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(bar, msg, wParam, lParam);
}

template <typename T>
LPARAM Ptr(T *p)
{
    return reinterpret_cast<LPARAM>(p);
}

// The rectangle starts zeroed, so when the bar refuses the index and writes nothing, the caller
// gets an empty rectangle rather than stack contents.
RECT ItemRect(HWND bar, int index)
{
    RECT rect = {};
    Send(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), Ptr(&rect));
    return rect;
}

// Packs the centre of the rectangle as a mouse position, with dx moving it sideways. For left 20,
// right 50 and dx -4 the x is (20 + 50) / 2 - 4 = 31.
LPARAM PointIn(const RECT &rect, int dx = 0)
{
    return MAKELPARAM((rect.left + rect.right) / 2 + dx, (rect.top + rect.bottom) / 2);
}

// A bar of `count` image buttons on a strip of distinct colours.
struct ImageBar {
    BarHost host;
    HWND bar;
    HBITMAP strip;
    ImageBar(int count, DWORD style = 0, int width = 600, int height = 80)
    {
        bar = host.AddBar(TOOLBAREX_CLASS, style, width, height);
        std::vector<COLORREF> colours;
        // The four cells run from (200, 0, 100) for image 0 to (80, 120, 100) for image 3 in steps
        // of 40, so a single pixel tells which image was painted.
        for (int i = 0; i < 4; ++i)
            colours.push_back(RGB(200 - 40 * i, 40 * i, 100));
        strip = tbxtest::MakeStrip(16, colours);
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
        Send(bar, TB_ADDBITMAP, 4, Ptr(&add));
        for (int i = 0; i < count; ++i) {
            // Images repeat as 1, 2, 3, 1, 2 and so on, while commands count up from 100. A test
            // can thus name button i by index i or by command 100 + i, and buttons 0 and 3 look
            // alike.
            TBBUTTON button = Button(i % 3 + 1, 100 + i);  // image 0 has the key colour
            Send(bar, TB_ADDBUTTONSW, 1, Ptr(&button));
        }
    }
    ~ImageBar() { DeleteObject(strip); }
    // The window keeps a pointer to its live state at offset 0 of its extra bytes. The result is
    // not a copy: it follows later messages and must not be used once the bar is destroyed.
    ToolbarExState *State() const { return reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(bar, 0)); }
};

bool IsFace(COLORREF colour)
{
    return colour == GetSysColor(COLOR_BTNFACE);
}

} // namespace

TEST(ToolbarExLayout, CalcLayoutMeasuresOneColumnOrOneRow)
{
    ImageBar t(5);
    // Sizes come back packed, width in the low word and height in the high word. All five buttons
    // have images of one size, so a fifth of the ideal width is the width of one button.
    LRESULT ideal = Send(t.bar, TBXM_GETIDEALSIZE);
    RECT before = ItemRect(t.bar, 4);
    LRESULT column = Send(t.bar, TBXM_CALCLAYOUT, 0, 0);
    // 17000 is far more than five buttons need, so nothing has to break and the answer must equal
    // the ideal size of the single row.
    LRESULT row = Send(t.bar, TBXM_CALCLAYOUT, 17000, 0);
    EXPECT_EQ(ideal, row);
    int width = LOWORD(ideal), height = HIWORD(ideal);
    EXPECT_EQ(width / 5, LOWORD(column));
    EXPECT_EQ(5 * height, HIWORD(column));
    // Only measured: no wraps, no rectangles changed.
    RECT after = ItemRect(t.bar, 4);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(0, Send(t.bar, TB_GETSTATE, 104) & TBSTATE_WRAP);

    // A width for two buttons a row, applied.
    LRESULT two = Send(t.bar, TBXM_CALCLAYOUT, 2 * (width / 5), TBX_CALC_APPLY);
    // Two buttons a row give the rows 0-1, 2-3 and 4, hence three heights. The first break sits on
    // button 1 (command 101), and button 2 starts the second row at y = height.
    EXPECT_EQ(2 * (width / 5), LOWORD(two));
    EXPECT_EQ(3 * height, HIWORD(two));
    EXPECT_TRUE(Send(t.bar, TB_GETSTATE, 101) & TBSTATE_WRAP);
    EXPECT_EQ(height, ItemRect(t.bar, 2).top);

    // The height form finds the narrowest layout lower than the length.
    LRESULT fits = Send(t.bar, TBXM_CALCLAYOUT, 2 * height + 1, TBX_CALC_HEIGHT);
    // Two buttons a row would need three rows, which is above 2 * height + 1. Three a row give 3 +
    // 2 buttons in two rows, so three button widths is the narrowest layout that fits.
    EXPECT_LE(HIWORD(fits), 2 * height);
    EXPECT_EQ(3 * (width / 5), LOWORD(fits));
}

// The width form breaks a row after its last visible button, also where
// the buttons that fit end with hidden ones: a break on a hidden button
// would be passed over, and the row would run past the width.
TEST(ToolbarExLayout, RowsBreakAfterTheirLastVisibleButton)
{
    // With button 2 hidden, widths of 2 and 2.5 buttons both give the rows 0-1 and 3-4, broken
    // after 1. With 1 and 2 hidden, 1.5 buttons leave room for one: 0, 3 and 4 each get a row,
    // broken after 0 and 3. With 3 hidden, the rows are 0-1 and 2-4, since a hidden button takes
    // no width.
    const struct {
        std::vector<int> hidden;
        int halfButtons; // the width asked for, in half buttons
        std::vector<int> wraps;
    } cases[] = {
        {{2}, 4, {1}},
        {{2}, 5, {1}},
        {{1, 2}, 3, {0, 3}},
        {{3}, 4, {1}},
    };
    for (const auto &c : cases) {
        ImageBar t(5);
        // Both measurements are taken before anything is hidden, because dividing by 5 gives one
        // button's width only while all five are visible.
        const int width = LOWORD(Send(t.bar, TBXM_GETIDEALSIZE)) / 5;
        const int height = HIWORD(Send(t.bar, TBXM_GETIDEALSIZE));
        for (int index : c.hidden)
            Send(t.bar, TB_HIDEBUTTON, static_cast<WPARAM>(100 + index), TRUE);
        const int length = c.halfButtons * width / 2;
        const LRESULT answer = Send(t.bar, TBXM_CALCLAYOUT, static_cast<WPARAM>(length), TBX_CALC_APPLY);
        EXPECT_LE(LOWORD(answer), length) << c.halfButtons;
        // Each break starts one more row, so the expected height is the number of breaks plus one,
        // times the row height: {0, 3} makes three rows.
        EXPECT_EQ(static_cast<int>(c.wraps.size() + 1) * height, HIWORD(answer)) << c.halfButtons;
        for (int i = 0; i < 5; ++i) {
            const bool wrapped = (Send(t.bar, TB_GETSTATE, static_cast<WPARAM>(100 + i)) & TBSTATE_WRAP) != 0;
            const bool expected = std::find(c.wraps.begin(), c.wraps.end(), i) != c.wraps.end();
            EXPECT_EQ(expected, wrapped) << "button " << i << ", width " << c.halfButtons;
        }
    }
}

TEST(ToolbarExLayout, WrappedButtonsFormOneColumnOfEqualWidth)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    // The trailing \0 in the literal, together with the terminator the compiler adds, forms the
    // double null that ends the string list.
    Send(bar, TB_ADDSTRINGW, 0, Ptr(L"A\0Breiter Text\0"));
    TBBUTTON buttons[] = {Button(-1, 1, TBSTATE_ENABLED | TBSTATE_WRAP, BTNS_BUTTON, 0),
                          Button(-1, 2, TBSTATE_ENABLED | TBSTATE_WRAP, BTNS_BUTTON, 1), Button(-1, 3, TBSTATE_ENABLED, 0, 0)};
    Send(bar, TB_ADDBUTTONSW, 3, Ptr(buttons));
    RECT r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = ItemRect(bar, i);
    for (int i = 0; i < 3; ++i) {
        // Button 1 carries the long text and sets the width of the column; buttons 0 and 2 show
        // the short "A" and must be stretched to the same right edge.
        EXPECT_EQ(0, r[i].left);
        EXPECT_EQ(r[1].right, r[i].right);
    }
    EXPECT_EQ(r[0].bottom, r[1].top);
    EXPECT_EQ(r[1].bottom, r[2].top);
    EXPECT_EQ(MAKELONG(r[1].right, r[2].bottom), Send(bar, TBXM_GETIDEALSIZE));
}

TEST(ToolbarExLayout, HitTestSkipsTextLineAndFindsArrow)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    HBITMAP strip = tbxtest::MakeStrip(16, {RGB(255, 0, 0)});
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
    Send(bar, TB_ADDBITMAP, 1, Ptr(&add));
    Send(bar, TB_ADDSTRINGW, 0, Ptr(L"Text\0"));
    TBBUTTON buttons[] = {Button(0, 1, TBSTATE_ENABLED, BTNS_BUTTON, 0),
                          Button(0, 2, TBSTATE_ENABLED, BTNS_DROPDOWN, -1, TBXS_MENU)};
    Send(bar, TBXM_ADDBUTTONSAT, 2, Ptr(buttons));
    RECT text = ItemRect(bar, 0), drop = ItemRect(bar, 1);
    // The button shows its image above its text. Eight pixels below the top lands on the image and
    // counts as a hit; six above the bottom lands in the text line, where the answer is -1
    // although the point is inside the item rectangle.
    POINT onImage = {(text.left + text.right) / 2, text.top + 8};
    POINT onText = {(text.left + text.right) / 2, text.bottom - 6};
    EXPECT_EQ(0, Send(bar, TB_HITTEST, 0, Ptr(&onImage)));
    EXPECT_EQ(-1, Send(bar, TB_HITTEST, 0, Ptr(&onText)));
    POINT onArrow = {drop.right - 4, (drop.top + drop.bottom) / 2};
    EXPECT_EQ(1, Send(bar, TB_HITTEST, 0, Ptr(&onArrow)));
    // The plain hit test answers the index even on the arrow. Only a caller that passes
    // TBX_HITTEST_ARROW gets the extra bit, and it must mask that bit off before using the answer
    // as an index.
    EXPECT_EQ(1 | TBX_HIT_ARROW, Send(bar, TB_HITTEST, TBX_HITTEST_ARROW, Ptr(&onArrow)));
    POINT outside = {drop.right + 30, 2};
    EXPECT_EQ(-1, Send(bar, TB_HITTEST, 0, Ptr(&outside)));
    DeleteObject(strip);
}

TEST(ToolbarExLayout, PaintsExactlyTheSizeItAsksFor)
{
    for (DWORD vertical : {0u, 1u}) {
        // The bar is 160 high so that the three stacked buttons of the second round still leave
        // empty face below them.
        ImageBar t(3, 0, 600, 160);
        if (vertical)
            Send(t.bar, TBXM_CALCLAYOUT, 0, TBX_CALC_APPLY);
        LRESULT size = Send(t.bar, TBXM_GETIDEALSIZE);
        int width = LOWORD(size), height = HIWORD(size);
        Snapshot shot(t.bar);
        // The probes further down read the row height + 1, so that row has to exist in the
        // snapshot.
        ASSERT_LT(height + 1, shot.Height());
        // Every button's image colour lies inside the ideal size, the face outside.
        for (int i = 0; i < 3; ++i) {
            RECT r = ItemRect(t.bar, i);
            EXPECT_LE(r.right, width);
            EXPECT_LE(r.bottom, height);
            bool found = false;
            // Scans down the middle of the button until its image colour appears, which spares the
            // test from knowing the padding. For i below 3 the image is i + 1, so button 1 is
            // searched for (120, 80, 100).
            for (int y = r.top; y < r.bottom && !found; ++y)
                found = shot.At((r.left + r.right) / 2, y) == RGB(200 - 40 * (i + 1), 40 * (i + 1), 100);
            EXPECT_TRUE(found) << "button " << i << (vertical ? " in a column" : " in a row");
        }
        for (int y = 0; y < shot.Height(); y += 3)
            EXPECT_TRUE(IsFace(shot.At(width + 1, y)));
        for (int x = 0; x < shot.Width(); x += 3)
            EXPECT_TRUE(IsFace(shot.At(x, height + 1)));
    }
}

TEST(ToolbarExLayout, InsertMarkMovesAndDisappears)
{
    ImageBar t(3);
    // This rectangle serves the whole test. It holds again at the hit test because button 101 is
    // shown again before that.
    RECT second = ItemRect(t.bar, 1);
    TBINSERTMARK mark = {1, 0};
    EXPECT_EQ(1, Send(t.bar, TB_SETINSERTMARK, 0, Ptr(&mark)));
    {
        Snapshot shot(t.bar);
        // Without TBIMHT_AFTER the mark stands in front of button 1, so the pixel just left of the
        // button has the black mark colour.
        EXPECT_EQ(RGB(0, 0, 0), shot.At(second.left - 1, (second.top + second.bottom) / 2));
    }
    // Empties the update region, so that what GetUpdateRect reports next comes only from moving
    // the mark.
    ValidateRect(t.bar, nullptr);
    mark.dwFlags = TBIMHT_AFTER;
    Send(t.bar, TB_SETINSERTMARK, 0, Ptr(&mark));
    RECT update;
    ASSERT_TRUE(GetUpdateRect(t.bar, &update, FALSE));
    EXPECT_LE(update.left, second.left - 3);   // the old mark
    EXPECT_GE(update.right, second.right + 3);  // and the new one
    Send(t.bar, TB_HIDEBUTTON, 101, TRUE);
    // A mark cannot be placed at a hidden button; the message answers 0 instead of 1.
    EXPECT_EQ(0, Send(t.bar, TB_SETINSERTMARK, 0, Ptr(&mark)));

    TBINSERTMARK hit = {};
    // Two pixels inside the right edge is in the right half of the button, so the hit test
    // proposes the place after it.
    POINT right = {second.right - 2, (second.top + second.bottom) / 2};
    Send(t.bar, TB_HIDEBUTTON, 101, FALSE);
    EXPECT_EQ(1, Send(t.bar, TB_INSERTMARKHITTEST, Ptr(&hit), Ptr(&right)));
    EXPECT_EQ(1, hit.iButton);
    EXPECT_EQ(static_cast<DWORD>(TBIMHT_AFTER), hit.dwFlags);
    // The point is inside the 600 by 80 bar but well past its three buttons. The answer is 0, and
    // the output index is reset to -1 instead of keeping the earlier 1.
    POINT nowhere = {590, 70};
    EXPECT_EQ(0, Send(t.bar, TB_INSERTMARKHITTEST, Ptr(&hit), Ptr(&nowhere)));
    EXPECT_EQ(-1, hit.iButton);
}

TEST(ToolbarExMouse, ClicksPostCommandsAndToggleChecks)
{
    ImageBar t(0);
    TBBUTTON buttons[] = {Button(0, 10), Button(1, 11, TBSTATE_ENABLED, BTNS_CHECK), Button(2, 12, 0),
                          Button(3, 13, TBSTATE_ENABLED, BTNS_DROPDOWN, -1, TBXS_MENU)};
    Send(t.bar, TBXM_ADDBUTTONSAT, 4, Ptr(buttons));
    // Plays a whole click at one point, the move first as a real mouse would, then pumps the queue
    // so that the resulting command is recorded before the next click. The rectangle is fetched on
    // each call and follows layout changes.
    auto click = [&](int index, int dx = 0) {
        LPARAM at = PointIn(ItemRect(t.bar, index), dx);
        Send(t.bar, WM_MOUSEMOVE, 0, at);
        Send(t.bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        Send(t.bar, WM_LBUTTONUP, 0, at);
        BarHost::Pump();
    };
    click(0);
    click(1);
    EXPECT_TRUE(Send(t.bar, TB_ISBUTTONCHECKED, 11));
    click(1);
    EXPECT_FALSE(Send(t.bar, TB_ISBUTTONCHECKED, 11));
    click(2);  // disabled: nothing
    RECT drop = ItemRect(t.bar, 3);
    // PointIn starts at the centre, so adding half the width minus 4 lands 4 pixels inside the
    // right edge. For a button 30 wide that is 15 + 15 - 4 = 26.
    click(3, (drop.right - drop.left) / 2 - 4);  // on the arrow: a drop-down notice, no command
    LPARAM main = PointIn(drop, -4);
    Send(t.bar, WM_MOUSEMOVE, 0, main);
    Send(t.bar, WM_RBUTTONUP, 0, main);
    BarHost::Pump();

    std::vector<WPARAM> commands;
    int dropDowns = 0;
    for (const tbxtest::Notice &n : t.host.notices) {
        if (n.msg == WM_COMMAND)
            commands.push_back(n.wParam);
        if (n.msg == WM_NOTIFY && n.code == static_cast<UINT>(TBN_DROPDOWN)) {
            ++dropDowns;
            EXPECT_EQ(3, n.item);  // the index, not the command
        }
    }
    // Button 10 posts once and the check button 11 once per toggle. The disabled 12 and the arrow
    // of 13 post nothing, and the right click on the main part of 13 posts 13 + 1 = 14.
    EXPECT_EQ((std::vector<WPARAM>{10, 11, 11, 14}), commands);
    EXPECT_EQ(1, dropDowns);
}

TEST(ToolbarExMouse, MovingRepaintsOnlyTheButtonsThatChange)
{
    ImageBar t(40, 0, 680, 200);
    // Paints everything that is still pending, so the checks below do not see leftovers of the
    // first paint.
    UpdateWindow(t.bar);
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 5)));
    ValidateRect(t.bar, nullptr);
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 5), 1));  // same button: nothing
    EXPECT_FALSE(GetUpdateRect(t.bar, nullptr, FALSE));
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 6)));
    // GetUpdateRgn fills an existing region, so an empty one is created first.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(t.bar, update, FALSE);
    RECT a = ItemRect(t.bar, 5), b = ItemRect(t.bar, 6);
    // Buttons 5 and 6 are neighbours in one row, so the two repainted rectangles join into one.
    // EqualRgn demands an exact match and fails if a third button was invalidated too.
    HRGN expected = CreateRectRgn(a.left, a.top, b.right, b.bottom);
    EXPECT_TRUE(EqualRgn(update, expected));
    DeleteObject(update);
    DeleteObject(expected);
    EXPECT_EQ(6, t.State()->hot);
    Send(t.bar, TB_DELETEBUTTON, 6);
    // Deleting the hot button must clear the index, or it would now name the button that moved up
    // into its place.
    EXPECT_EQ(-1, t.State()->hot);
}

TEST(ToolbarExMouse, DropDownHotOnArrowShowsPressedArrowAndHotMain)
{
    ImageBar t(0);
    TBBUTTON drop = Button(0, 13, TBSTATE_ENABLED, BTNS_DROPDOWN, -1, TBXS_MENU);
    Send(t.bar, TBXM_ADDBUTTONSAT, 1, Ptr(&drop));
    RECT r = ItemRect(t.bar, 0);
    LPARAM arrow = MAKELPARAM(r.right - 4, (r.top + r.bottom) / 2);
    // Moves onto the arrow, 4 pixels inside the right edge, with the left button already held down
    // and no button-down message before it.
    Send(t.bar, WM_MOUSEMOVE, MK_LBUTTON, arrow);
    ToolbarExButton *button = t.State()->buttons[0];
    EXPECT_EQ(6, button->draw & TBXD_LOOK);
    EXPECT_TRUE(t.State()->dropPressed);
    Snapshot shot(t.bar);
    ASSERT_TRUE(button->cache);
    HDC cache = Dib_GetDC(button->cache);
    // The cache stacks the looks vertically, each h rows high, so look n starts at row n * h. With
    // h = 22 the arrow pixel of look 3 is at row 66 + 11 = 77 and the main pixel of look 2 at row
    // 44 + 11 = 55.
    int h = button->height, arrowX = r.right - r.left - 6, mainX = 4, y = h / 2;
    // The arrow part is the cache's look 3, the main part its look 2.
    EXPECT_EQ(GetPixel(cache, arrowX, 3 * h + y), shot.At(r.left + arrowX, r.top + y));
    EXPECT_EQ(GetPixel(cache, mainX, 2 * h + y), shot.At(r.left + mainX, r.top + y));
    // The matches above prove something only if the looks really differ at the probed points, so
    // that is checked as well.
    EXPECT_NE(GetPixel(cache, arrowX, 2 * h + y), GetPixel(cache, arrowX, 3 * h + y));
    EXPECT_NE(GetPixel(cache, mainX, 0 * h + y), GetPixel(cache, mainX, 2 * h + y));
}

// A look is drawn when first shown: one drawn after the button's image
// changed shows the new image, as a look shown before the change does when
// it is shown again.
TEST(ToolbarExMouse, LooksShownAfterAnImageChangeShowTheNewImage)
{
    ImageBar t(3);  // buttons 0 and 2 show images 1 and 3
    // Collects every pixel of a button row by row. Two buttons can be compared as whole vectors
    // because their images, and so their rectangles, have the same size.
    auto pixels = [&](int index) {
        Snapshot shot(t.bar);
        RECT r = ItemRect(t.bar, index);
        std::vector<COLORREF> all;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                all.push_back(shot.At(x, y));
        return all;
    };
    const std::vector<COLORREF> oldImage = pixels(0), newImage = pixels(2);
    ASSERT_NE(oldImage, newImage);
    // Button 2 already shows image 3, so its hot look serves as the pattern for what button 0 must
    // show later.
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 2)));
    const std::vector<COLORREF> newImageHot = pixels(2);
    Send(t.bar, TB_CHANGEBITMAP, 100, 3);
    // The mouse is still on button 2, so button 0 shows its plain look, which had been drawn
    // before the change and must be renewed.
    EXPECT_EQ(newImage, pixels(0));
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 0)));
    ASSERT_EQ(2, t.State()->buttons[0]->draw & TBXD_LOOK);
    // Button 0 was never hot before the change, so this look is drawn for the first time and has
    // to pick up image 3.
    EXPECT_EQ(newImageHot, pixels(0));
}

TEST(ToolbarExMouse, DisabledHotButtonShowsTheDisabledLook)
{
    ImageBar t(2);
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 1)));
    EXPECT_EQ(2, t.State()->buttons[1]->draw & TBXD_LOOK);
    Send(t.bar, TB_ENABLEBUTTON, 101, FALSE);
    // Disabling does not end the hot state: the index stays 1 and only the look moves from 2 to 4.
    // Code that reads hot cannot conclude that the button is enabled.
    EXPECT_EQ(1, t.State()->hot);
    EXPECT_EQ(4, t.State()->buttons[1]->draw & TBXD_LOOK);
}

TEST(ToolbarExLayout, SmallButtonsStackInARowWhenAllowed)
{
    for (DWORD style : {DWORD(0), TBXSTYLE_STACK}) {
        BarHost host;
        HWND bar = host.AddBar(TOOLBAREX_CLASS, TBSTYLE_LIST | style);
        // A bitmap height of 40 makes the row much higher than a check box needs, which leaves
        // room to stack two of them.
        Send(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 40));
        TBBUTTON buttons[] = {Button(-1, 1, TBSTATE_ENABLED, BTNS_BUTTON, -1, TBXS_CHECKBOX),
                              Button(-1, 2, TBSTATE_ENABLED, BTNS_BUTTON, -1, TBXS_CHECKBOX),
                              Button(-1, 3, TBSTATE_ENABLED, BTNS_BUTTON, -1, TBXS_CHECKBOX)};
        Send(bar, TBXM_ADDBUTTONSAT, 3, Ptr(buttons));
        RECT r[3] = {ItemRect(bar, 0), ItemRect(bar, 1), ItemRect(bar, 2)};
        if (!style) {
            EXPECT_EQ(r[0].right, r[1].left);
            EXPECT_EQ(40, r[0].bottom - r[0].top);
            continue;
        }
        // The first two share a column, the first at the bottom; the third
        // no longer fits and starts the next column.
        EXPECT_EQ(r[0].left, r[1].left);
        EXPECT_EQ(r[0].right, r[1].right);
        EXPECT_EQ(r[1].bottom, r[0].top);
        EXPECT_EQ(0, r[1].top);
        EXPECT_EQ(40, r[0].bottom);
        EXPECT_EQ(r[0].right, r[2].left);
        POINT upper = {(r[1].left + r[1].right) / 2, r[1].top + 6};
        EXPECT_EQ(1, Send(bar, TB_HITTEST, 0, Ptr(&upper)));
    }
}

TEST(ToolbarExLayout, LabelsFollowTheirButtonOrFallBackToTheCorner)
{
    ImageBar t(2);
    Send(t.bar, TBXM_SETCOLOR, TBX_COLOR_LABELBACK, RGB(255, 255, 0));
    Send(t.bar, TBXM_SETCOLOR, TBX_COLOR_LABELFRAME, RGB(0, 0, 255));
    // The label hangs on button 1 at offset (2, 3). That is where its background starts; the frame
    // lies one pixel further out, at (1, 2).
    TBX_LABELDESC desc = {1, 2, 3, TBXL_BYINDEX};
    Send(t.bar, TBXM_ADDLABELW, Ptr(&desc), Ptr(L"x"));
    RECT anchor = ItemRect(t.bar, 1);
    {
        Snapshot shot(t.bar);
        EXPECT_EQ(RGB(0, 0, 255), shot.At(anchor.left + 1, anchor.top + 2));
        EXPECT_EQ(RGB(255, 255, 0), shot.At(anchor.left + 2, anchor.top + 3));
    }
    Send(t.bar, TB_DELETEBUTTON, 1);
    Snapshot shot(t.bar);
    // With its anchor gone the label stays and measures the same offset from the bar's own corner,
    // so the frame is at (1, 2) and the background at (2, 3).
    EXPECT_EQ(RGB(0, 0, 255), shot.At(1, 2));
    EXPECT_EQ(RGB(255, 255, 0), shot.At(2, 3));
}

TEST(ToolbarExLayout, CaptionSeparatorLabelsItsGroup)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS, TBSTYLE_LIST, 600, 100);
    HBITMAP strip = tbxtest::MakeStrip(16, {RGB(255, 255, 255), RGB(0, 128, 0)});
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
    Send(bar, TB_ADDBITMAP, 2, Ptr(&add));
    Send(bar, TB_ADDSTRINGW, 0, Ptr(L"Gruppe\0"));
    Send(bar, TBXM_SETCOLOR, TBX_COLOR_CAPTION, RGB(255, 0, 0));
    // The separator carries string 0 and closes the group in front of it: buttons 0 and 1 get the
    // caption, button 3 behind it does not.
    TBBUTTON buttons[] = {Button(1, 1), Button(1, 2), Button(0, 0, TBSTATE_ENABLED, BTNS_SEP, 0, TBXS_CUSTOMWIDTH),
                          Button(1, 3)};
    Send(bar, TBXM_ADDBUTTONSAT, 4, Ptr(buttons));
    int plain = HIWORD(Send(bar, TBXM_GETIDEALSIZE));
    auto *state = reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(bar, 0));
    EXPECT_TRUE(state->buttons[0]->draw & TBXD_CAPTION);
    EXPECT_TRUE(state->buttons[1]->draw & TBXD_CAPTION);
    EXPECT_FALSE(state->buttons[3]->draw & TBXD_CAPTION);
    // The row grew by a text line, and the caption is drawn in it, across the group.
    EXPECT_GE(plain, state->buttons[0]->idealHeight + state->hHeight + 1);
    RECT a = ItemRect(bar, 0), b = ItemRect(bar, 1);
    Snapshot shot(bar);
    int red = 0;
    // Searches only the text band at the bottom of the rows, from the first button's left edge to
    // the second's right one. Counting exact red pixels with a low threshold avoids depending on
    // the font's precise shapes.
    for (int y = a.bottom - state->hHeight - 3; y < a.bottom; ++y)
        for (int x = a.left; x < b.right; ++x)
            red += shot.At(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 10);
    DeleteObject(strip);
}

TEST(ToolbarExLayout, SpacingIndentAndWidthLimitsMoveButtons)
{
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        int left;       // of the first button, -1: unchanged
        int widthDelta; // of the first button
    } cases[] = {
        {TB_SETINDENT, 10, 0, 10, 0},
        {TB_SETLISTGAP, 6, 0, -1, 4},                        // horizontal spacing 2 -> 6
        {TB_SETBUTTONWIDTH, 0, MAKELPARAM(80, 0xFFFF), -1, 0}, // a minimum only widens short texts
        {TB_SETPADDING, 0, MAKELPARAM(9, 7), -1, 0},  // a text-only button's width takes the vertical padding
        {TB_SETPADDING, 0, MAKELPARAM(7, 9), -1, 2},
    };
    // Every case gets a fresh bar, so each change is measured against the default spacing and not
    // on top of the previous case.
    for (const Case &c : cases) {
        BarHost host;
        HWND bar = host.AddBar(TOOLBAREX_CLASS);
        Send(bar, TB_ADDSTRINGW, 0, Ptr(L"Ein langer Knopftext\0"));
        TBBUTTON button = Button(-1, 1, TBSTATE_ENABLED, BTNS_BUTTON, 0);
        Send(bar, TB_ADDBUTTONSW, 1, Ptr(&button));
        RECT before = ItemRect(bar, 0);
        Send(bar, c.msg, c.wParam, c.lParam);
        RECT after = ItemRect(bar, 0);
        EXPECT_EQ(c.left < 0 ? before.left : c.left, after.left) << "message " << c.msg;
        EXPECT_EQ(before.right - before.left + c.widthDelta, after.right - after.left) << "message " << c.msg;
    }
}

TEST(ToolbarExLayout, ScaledAndReplacedStripsResizeButtons)
{
    ImageBar t(1);
    int width = ItemRect(t.bar, 0).right;
    EXPECT_EQ(256, Send(t.bar, TBXM_SETIMAGESCALE, static_cast<WPARAM>(-1), 512));
    // A scale of 256 means original size. At 512 the 16 pixel image becomes 32 wide, which adds 16
    // to the button; the message answers the scale it replaces.
    EXPECT_EQ(width + 16, ItemRect(t.bar, 0).right);
    EXPECT_EQ(512, Send(t.bar, TBXM_SETIMAGESCALE, static_cast<WPARAM>(-1), 0));

    HBITMAP wider = tbxtest::MakeStrip(24, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)});
    HBITMAP fewer = tbxtest::MakeStrip(24, {RGB(1, 1, 1)});
    TBREPLACEBITMAP replace = {nullptr, reinterpret_cast<UINT_PTR>(t.strip), nullptr,
                               reinterpret_cast<UINT_PTR>(wider), 4};
    EXPECT_EQ(1, Send(t.bar, TB_REPLACEBITMAP, 0, Ptr(&replace)));
    // 24 - 16 = 8 shows that the new strip is drawn at original size again; at the doubled scale
    // the gain would be 48 - 16 = 32.
    EXPECT_EQ(width + 8, ItemRect(t.bar, 0).right);
    EXPECT_EQ(0, Send(t.bar, TB_REPLACEBITMAP, 0, Ptr(&replace)));  // the old source is gone
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(fewer)};
    EXPECT_EQ(4, Send(t.bar, TB_ADDBITMAP, 1, Ptr(&add)));
    // A strip before another one must keep its image count.
    TBREPLACEBITMAP shrink = {nullptr, reinterpret_cast<UINT_PTR>(wider), nullptr, reinterpret_cast<UINT_PTR>(t.strip), 1};
    // The strip added last starts at image 4. Shrinking the one before it to a single image would
    // shift that start and change the image buttons refer to, so the replacement is refused.
    EXPECT_EQ(0, Send(t.bar, TB_REPLACEBITMAP, 0, Ptr(&shrink)));
    DeleteObject(wider);
    DeleteObject(fewer);
}

TEST(ToolbarExMouse, LeavingAndGrowingRepaintWhatChanged)
{
    ImageBar t(2, 0, 300, 60);
    Send(t.bar, WM_MOUSEMOVE, 0, PointIn(ItemRect(t.bar, 0)));
    EXPECT_EQ(0, t.State()->hot);
    // WM_MOUSELEAVE carries no position, so the real cursor is moved away first to agree with the
    // message.
    SetCursorPos(0, 0);  // far from the bar
    Send(t.bar, WM_MOUSELEAVE);
    EXPECT_EQ(-1, t.State()->hot);
    EXPECT_EQ(0, t.State()->buttons[0]->draw & TBXD_LOOK);

    UpdateWindow(t.bar);
    SetWindowPos(t.bar, nullptr, 0, 0, 400, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(t.bar, &update, FALSE));
    // After growing from 300 to 400 the new strip on the right must be repainted; the update may
    // start earlier but not later than the old edge.
    EXPECT_LE(update.left, 300);
    EXPECT_EQ(400, update.right);
}
