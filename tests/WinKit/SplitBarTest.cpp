/*
 * Checks what the bar and gripper functions paint by reading single pixels back from 32-bit
 * surfaces, and what the hit tests answer for points on both sides of a limit. Pixels just outside
 * the painted area are read too, so a shift by one shows. Smooth lines go through ExpectDrawn with
 * the graphics library started, if it starts, and again with a library name that cannot be loaded.
 * Gdip_Init and Gdip_Done calls are paired, and the library name is put back at the end.
 */
#include "WinKit/SmoothLines.h"
#include "WinKit/SplitBar.h"

#include "tests/WinKit/TestBitmaps.h"

#include <gtest/gtest.h>

using wktest::Surface;

namespace {

constexpr COLORREF kPaper = RGB(10, 200, 30);

// Halves the three colour channels at once. The mask drops the bit that the shift moves from one
// channel into the next: 0x010100 becomes 0x008080 and then 0, not two channels of 0x80.
COLORREF Half(COLORREF c)
{
    return (c >> 1) & 0x7F7F7F;
}

} // namespace

TEST(SplitBar, SevenRowsAcrossTheLength)
{
    const COLORREF rows[7] = {GetSysColor(COLOR_3DLIGHT), RGB(255, 255, 255), GetSysColor(COLOR_BTNFACE),
                              GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                              RGB(0, 0, 0)};
    Surface horizontal(120, 30, kPaper);
    // The answer is the bar's thickness. With start 10 and length 100 the bar covers rows 10 to 16
    // and columns 0 to 99, so column 100 and rows 9 and 17 must still be paper.
    EXPECT_EQ(7, Bar_DrawSplitBar(horizontal.Dc(), 10, 100, TRUE));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i], horizontal.At(0, 10 + i)) << i;
        EXPECT_EQ(rows[i], horizontal.At(99, 10 + i)) << i;
        EXPECT_EQ(kPaper, horizontal.At(100, 10 + i)) << i;
    }
    EXPECT_EQ(kPaper, horizontal.At(50, 9));
    EXPECT_EQ(kPaper, horizontal.At(50, 17));

    // Vertical, from start 5: columns are rows, rows 5 to 104.
    Surface vertical(30, 120, kPaper);
    EXPECT_EQ(7, Bar_DrawSplitBarAt(5, vertical.Dc(), 10, 100, FALSE));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i], vertical.At(10 + i, 5)) << i;
        EXPECT_EQ(rows[i], vertical.At(10 + i, 104)) << i;
        EXPECT_EQ(kPaper, vertical.At(10 + i, 4)) << i;
        EXPECT_EQ(kPaper, vertical.At(10 + i, 105)) << i;
    }
}

TEST(SplitBar, GripperPositionDrawingAndHitTest)
{
    // The gripper is 19 long, so centring in 40 leaves 21 / 2 = 10.5, rounded up to 11. At the end
    // it is 40 - 19 + 4 = 25. Without a flag the value is a signed 16-bit position, so 0xFFFD
    // gives -3.
    EXPECT_EQ(11, Bar_GripperStart(40, GRIPPER_CENTRED));
    EXPECT_EQ(25, Bar_GripperStart(40, GRIPPER_AT_END | 4));
    EXPECT_EQ(-3, Bar_GripperStart(40, 0xFFFD));

    // From (20, 11) the gripper spans 7 columns and 19 rows: column 26 and row 29 still hit,
    // column 27 and row 30 do not.
    struct Hit {
        int x, y, expected;
    } hits[] = {{20 + 6, 11 + 18, 1}, {20, 11, 1}, {20 + 7, 11, 0}, {20, 10, 0}, {19, 20, 0}, {20, 11 + 19, 0}};
    for (const Hit &h : hits)
        EXPECT_EQ(h.expected, Bar_HitTestGripper(20, 40, GRIPPER_CENTRED, h.x, h.y)) << h.x << "," << h.y;

    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_3DLIGHT);
    // Three quarters of the shadow colour, as a half plus a quarter: 0xA0A0A0 gives 0x505050 +
    // 0x282828 = 0x787878. Both parts are rounded down per channel, so a direct multiplication by
    // 3/4 could differ by one.
    COLORREF body = Half(shadow) + ((shadow >> 2) & 0x3F3F3F);
    Surface surface(40, 50, kPaper);
    // An unusual background colour, so that a drawing routine that changes it and does not restore
    // it is noticed.
    SetBkColor(surface.Dc(), RGB(1, 2, 3));
    Bar_DrawGripper(surface.Dc(), 10, 40, GRIPPER_CENTRED);  // starts at row 11
    EXPECT_EQ(RGB(1, 2, 3), GetBkColor(surface.Dc()));
    EXPECT_EQ(body, surface.At(11, 11));
    // One row above the start the colour is the mean of body and light, which softens the edge.
    EXPECT_EQ(Half(body) + Half(light), surface.At(12, 10));
    EXPECT_EQ(light, surface.At(14, 18));  // the arrow's long column
    EXPECT_EQ(light, surface.At(12, 20));  // its tip, on the left
    EXPECT_EQ(body, surface.At(14, 20 + 5));
    EXPECT_EQ(kPaper, surface.At(10, 20));

    Surface flipped(40, 50, kPaper);
    Bar_DrawGripper(flipped.Dc(), 10, 40, GRIPPER_CENTRED | GRIPPER_FLIP);
    EXPECT_EQ(light, flipped.At(12, 18));
    EXPECT_EQ(light, flipped.At(14, 20));
    EXPECT_EQ(body, flipped.At(12, 20 - 4));

    // The horizontal twin exchanges rows and columns.
    Surface across(50, 40, kPaper);
    Bar_DrawGripperHorz(across.Dc(), 10, 40, GRIPPER_CENTRED);
    EXPECT_EQ(body, across.At(11, 11));
    EXPECT_EQ(light, across.At(18, 14));
    EXPECT_EQ(light, across.At(20, 12));
}

TEST(SplitBar, EdgeHitTest)
{
    const RECT square = {0, 0, 100, 100};
    struct Case {
        int x, y, band, excluded, code;
        const char *cursor;
    } cases[] = {
        {1, 1, 4, 0, EDGE_LEFT | EDGE_TOP, IDC_SIZENWSE},
        {50, 1, 4, 0, EDGE_TOP, IDC_SIZENS},
        {98, 99, 4, 0, EDGE_RIGHT | EDGE_BOTTOM, IDC_SIZENWSE},
        {99, 2, 4, 0, EDGE_RIGHT | EDGE_TOP, IDC_SIZENESW},
        {1, 50, 4, 0, EDGE_LEFT, IDC_SIZEWE},
        {50, 50, 4, 0, 0, nullptr},
        {50, 1, 4, EDGE_TOP, 0, nullptr},
        {100, 50, 4, 0, 0, nullptr},                // outside: right edge excluded
        {102, 50, -4, 0, EDGE_RIGHT, IDC_SIZEWE},   // a band across the edge
        {50, 50, 0, 0, 0, nullptr},                 // band 0: no position test
        {19, 50, 0, 0, EDGE_LEFT, IDC_SIZEWE},
        {20, 50, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        // A marker that is no real cursor: the cases without a cursor pass only if the function
        // itself writes null.
        HCURSOR cursor = reinterpret_cast<HCURSOR>(1);
        EXPECT_EQ(c.code, Rect_HitTestEdges(&square, c.x, c.y, c.band, c.excluded, &cursor)) << c.x << "," << c.y;
        EXPECT_EQ(c.cursor ? LoadCursorA(nullptr, c.cursor) : nullptr, cursor) << c.x << "," << c.y;
    }
    // Narrow sides: the corner zone is half the side.
    const RECT narrow = {0, 0, 30, 100};
    // Half of 30 is 15, so column 14 is the last one on the left and 15 the first on the right.
    // The cursor pointer may be null.
    EXPECT_EQ(EDGE_LEFT, Rect_HitTestEdges(&narrow, 14, 50, 0, 0, nullptr));
    EXPECT_EQ(EDGE_RIGHT, Rect_HitTestEdges(&narrow, 15, 50, 0, 0, nullptr));
}

namespace {

// Draws a line and an ellipse and tells whether both left their colour.
void ExpectDrawn(const char *what)
{
    Surface surface(40, 40, RGB(255, 255, 255));
    void *drawing = Gdip_BeginDraw(surface.Dc());
    ASSERT_NE(nullptr, drawing) << what;
    void *pen = Gdip_CreatePen(2, RGB(0, 0, 0xFF));
    ASSERT_NE(nullptr, pen) << what;
    EXPECT_NE(0, Gdip_DrawLine(drawing, pen, 2, 20, 37, 20)) << what;
    EXPECT_NE(0, Gdip_DrawEllipse(drawing, pen, 5, 2, 30, 10)) << what;
    EXPECT_EQ(1, Gdip_DeletePen(pen)) << what;
    Gdip_EndDraw(drawing);
    COLORREF onLine = surface.At(20, 20);
    // Smoothing may blend the blue with the white paper, so no exact colour is expected. On white
    // both channels are equal; only a blue tint makes blue exceed red.
    EXPECT_GT(GetBValue(onLine), GetRValue(onLine)) << what;
    RECT bounds;
    ASSERT_TRUE(surface.Bounds(RGB(255, 255, 255), bounds)) << what;
    // The line lies around row 20, so only the ellipse, whose box starts at row 2, can bring the
    // top up this far.
    EXPECT_LE(bounds.top, 3) << what;  // the ellipse's top
}

} // namespace

TEST(SmoothLines, LibraryAndPlainDrawing)
{
    // Each Gdip_Init needs its Gdip_Done before the library shuts down.
    if (Gdip_Init()) {
        // The second start must be counted: after one Gdip_Done pens still come from the library,
        // and only after the second are they GDI pens again.
        ASSERT_EQ(1, Gdip_Init());
        void *pen = Gdip_CreatePen(2, 0x0000FF);
        ASSERT_NE(nullptr, pen);
        EXPECT_EQ(0u, GetObjectType(pen));  // a library pen, not a GDI object
        auto getColor = reinterpret_cast<int(WINAPI *)(void *, DWORD *)>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("gdiplus.dll"), "GdipGetPenColor")));
        DWORD argb = 0;
        ASSERT_NE(nullptr, getColor);
        EXPECT_EQ(0, getColor(pen, &argb));
        // COLORREF keeps red in the low byte, ARGB in bits 16 to 23, so 0x0000FF must arrive as
        // opaque 0xFFFF0000.
        EXPECT_EQ(0xFFFF0000u, argb);
        Gdip_DeletePen(pen);
        ExpectDrawn("library");
        Gdip_Done();
        pen = Gdip_CreatePen(1, 0);
        EXPECT_EQ(0u, GetObjectType(pen));  // still started
        Gdip_DeletePen(pen);
        Gdip_Done();
    }
    void *pen = Gdip_CreatePen(1, 0);
    EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(pen));
    Gdip_DeletePen(pen);

    // A missing library: plain drawing.
    const wchar_t *saved = Gdip_LibraryName;
    // A failed assertion in ExpectDrawn leaves only that helper, so the name is still restored
    // below for later tests.
    Gdip_LibraryName = L"missing-graphics-library.dll";
    EXPECT_EQ(0, Gdip_Init());
    ExpectDrawn("plain");
    Gdip_Done();
    Gdip_LibraryName = saved;
}
