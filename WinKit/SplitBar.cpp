/*
 * Paints split bars and grippers with GDI and works out which gripper or rectangle edge a point
 * falls on. Painting and hit testing of a gripper share Bar_GripperStart, so both find it in the
 * same place along the bar. Vertical and horizontal grippers share one routine, which thinks in
 * along and across coordinates and leaves the exchange to the painter class. The drawing functions
 * put back the DC settings they change; the hit tests only compute, apart from loading a system
 * cursor.
 */
#include "WinKit/SplitBar.h"

namespace {

constexpr int kSplitBarWidth = 7;
constexpr int kGripperLength = 19;
constexpr int kCornerZone = 20;

// Halves the three colour channels at once; the mask drops the bit each channel shifts into its
// lower neighbour. 0x010203 shifts to 0x008101 and is masked to 0x000101.
COLORREF Half(COLORREF c)
{
    return (c >> 1) & 0x7F7F7F;
}

COLORREF Quarter(COLORREF c)
{
    return (c >> 2) & 0x3F3F3F;
}

// Fills a rectangle given along the bar (a) and across it (b), exchanging
// the two for horizontal grippers.
class GripperPainter {
public:
    // The background colour is saved here and restored by the destructor, so the painter must not
    // outlive the DC. A copy would restore it a second time, hence no copying.
    GripperPainter(HDC dc, bool swap) : m_dc(dc), m_swap(swap), m_saved(GetBkColor(dc)) {}
    ~GripperPainter() { SetBkColor(m_dc, m_saved); }
    GripperPainter(const GripperPainter &) = delete;
    GripperPainter &operator=(const GripperPainter &) = delete;

    void Fill(int left, int top, int right, int bottom, COLORREF color)
    {
        RECT r = m_swap ? RECT{top, left, bottom, right} : RECT{left, top, right, bottom};
        SetBkColor(m_dc, color);
        // With ETO_OPAQUE and no text this just fills the rectangle with the background colour, so
        // no brush has to be made. Right and bottom edges are exclusive.
        ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }

private:
    HDC m_dc;
    bool m_swap;
    COLORREF m_saved;
};

void DrawGripper(HDC dc, int x, int length, DWORD packed, bool swap)
{
    int y0 = Bar_GripperStart(length, packed);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_3DLIGHT);
    // Three quarters of the shadow colour. A channel reaches at most 127 + 63 = 190 here and 95 in
    // c2, so the sums below peak at 222 and never carry into the next channel.
    COLORREF c1 = Half(shadow) + Quarter(shadow);
    COLORREF c2 = Half(c1);
    GripperPainter paint(dc, swap);
    paint.Fill(x + 1, y0, x + 6, y0 + kGripperLength, c1);
    // The end caps lie one pixel outside the 19-pixel body, at y0 - 1 and y0 + 19, and so outside
    // the box Bar_HitTestGripper accepts.
    paint.Fill(x + 2, y0 - 1, x + 5, y0, c2 + Half(light));
    paint.Fill(x + 2, y0 + 19, x + 5, y0 + 20, c2 + Half(light));
    paint.Fill(x + 1, y0 + 19, x + 2, y0 + 20, c2 + 0x7F7F7F);
    paint.Fill(x + 1, y0 - 1, x + 2, y0, c2 + 0x7F7F7F);
    paint.Fill(x + 5, y0 - 1, x + 6, y0, Half(shadow) + c2);
    paint.Fill(x + 5, y0 + 19, x + 6, y0 + 20, Half(shadow) + c2);
    // The arrow's rows of 5, 3 and 1 pixels; pointing right they stand in
    // the mirrored columns.
    bool flip = (packed & GRIPPER_FLIP) != 0;
    // The arrow is centred on y0 + 9, the middle of the body. Unflipped, its 5-pixel column is x +
    // 4 and its tip x + 2. GRIPPER_FLIP has two bits, and either one turns it.
    paint.Fill(flip ? x + 2 : x + 4, y0 + 7, (flip ? x + 2 : x + 4) + 1, y0 + 12, light);
    paint.Fill(x + 3, y0 + 8, x + 4, y0 + 11, light);
    paint.Fill(flip ? x + 4 : x + 2, y0 + 9, (flip ? x + 4 : x + 2) + 1, y0 + 10, light);
}

} // namespace

int Bar_DrawSplitBarAt(int start, HDC dc, int position, int length, BOOL horizontal)
{
    struct Band {
        int from, to;  // across the bar, exclusive end as Rectangle takes it
        HBRUSH brush;
        bool owned;
    } bands[] = {
        {0, 2, CreateSolidBrush(GetSysColor(COLOR_3DLIGHT)), true},
        {1, 3, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), false},
        {2, 8, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)), true},
        {5, 7, CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)), true},
        {6, 8, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), false},
    };
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);
    // The order matters because the bands overlap. Button face {2, 8} covers pixels 2 to 6, then
    // shadow repaints pixel 5 and black pixel 6, leaving three rows of face.
    for (const Band &band : bands) {
        SelectObject(dc, band.brush);
        // With the null pen, Rectangle leaves out its right and bottom edge.
        if (horizontal)
            Rectangle(dc, start, position + band.from, start + length + 1, position + band.to);
        else
            Rectangle(dc, position + band.from, start, position + band.to, start + length + 1);
    }
    // The brushes made above must be out of the DC before they are deleted; the stock brushes are
    // left alone.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    for (const Band &band : bands)
        if (band.owned)
            DeleteObject(band.brush);
    return kSplitBarWidth;
}

int Bar_DrawSplitBar(HDC dc, int position, int length, BOOL horizontal)
{
    return Bar_DrawSplitBarAt(0, dc, position, length, horizontal);
}

int Bar_GripperStart(int length, DWORD packedPosition)
{
    // The cast keeps the sign: 0xFFFB means -5. With alignment the value becomes an offset, so on
    // a length of 100 a start of 0 gives 41 centred and 81 at the end. Both alignment bits
    // together fall to the default case.
    int start = static_cast<short>(packedPosition & 0xFFFF);
    switch (packedPosition & (GRIPPER_CENTRED | GRIPPER_AT_END)) {
    case GRIPPER_CENTRED:
        return start + length / 2 - 9;
    case GRIPPER_AT_END:
        return start + length - kGripperLength;
    default:
        return start;
    }
}

void Bar_DrawGripper(HDC dc, int x, int length, DWORD packedPosition)
{
    DrawGripper(dc, x, length, packedPosition, false);
}

void Bar_DrawGripperHorz(HDC dc, int y, int length, DWORD packedPosition)
{
    DrawGripper(dc, y, length, packedPosition, true);
}

// The bounds are inclusive, taking one column on each side of the 5-pixel body. For a horizontal
// gripper the caller has to exchange pointX and pointY.
int Bar_HitTestGripper(int x, int length, DWORD packedPosition, int pointX, int pointY)
{
    int start = Bar_GripperStart(length, packedPosition);
    return pointX >= x && pointX <= x + 6 && pointY >= start && pointY <= start + 18;
}

int Rect_HitTestEdges(const RECT *rect, int pointX, int pointY, int band, int excluded, HCURSOR *cursor)
{
    if (cursor)
        *cursor = nullptr;
    if (!rect)
        return 0;
    POINT point = {pointX, pointY};
    if (band != 0) {
        int depth = band < 0 ? -band : band;
        RECT outer = *rect, inner = *rect;
        if (band < 0)
            InflateRect(&outer, depth, depth);
        InflateRect(&inner, -depth, -depth);
        // On a side from 0 to 100, band 4 accepts 0 to 3 and 96 to 99, and band -4 accepts -4 to 3
        // and 96 to 103. If the depth exceeds half a side, inner turns inside out, contains no
        // point, and nothing is cut from the middle.
        if (!PtInRect(&outer, point) || PtInRect(&inner, point))
            return 0;
    }
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    // Halving keeps the two zones from overlapping on short sides: width 30 gives 0 to 14 left and
    // 15 on right, while 31 leaves column 15 in neither.
    int zoneX = width >= 2 * kCornerZone ? kCornerZone : width / 2;
    int zoneY = height >= 2 * kCornerZone ? kCornerZone : height / 2;
    int code = 0;
    if (pointX - rect->left < zoneX)
        code |= EDGE_LEFT;
    else if (pointX - rect->left >= width - zoneX)
        code |= EDGE_RIGHT;
    if (pointY - rect->top < zoneY)
        code |= EDGE_TOP;
    else if (pointY - rect->top >= height - zoneY)
        code |= EDGE_BOTTOM;
    // Done before the cursor is chosen, so a top left corner with EDGE_TOP excluded becomes a
    // plain left edge with the matching cursor.
    code &= ~excluded;
    if (cursor) {
        const char *shape = nullptr;
        switch (code) {
        case EDGE_LEFT:
        case EDGE_RIGHT:
            shape = IDC_SIZEWE;
            break;
        case EDGE_TOP:
        case EDGE_BOTTOM:
            shape = IDC_SIZENS;
            break;
        case EDGE_TOP | EDGE_LEFT:
        case EDGE_BOTTOM | EDGE_RIGHT:
            shape = IDC_SIZENWSE;
            break;
        case EDGE_TOP | EDGE_RIGHT:
        case EDGE_BOTTOM | EDGE_LEFT:
            shape = IDC_SIZENESW;
            break;
        }
        if (shape)
            *cursor = LoadCursorA(nullptr, shape);
    }
    return code;
}
