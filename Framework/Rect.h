// CPoint, CSize and CRect: the platform's POINT, SIZE and RECT with the
// usual arithmetic.  Each is layout-compatible with its base, so a pointer to
// one can be handed to the Windows API.
#pragma once

#include <windows.h>

// Declared ahead because CPoint names CSize as a return type before CSize is defined.
class CSize;
class CRect;

// Adds no field and no virtual function to POINT. It must stay that way, since CRect reinterprets
// pairs of its own edges as CPoint objects.
class CPoint : public POINT {
public:
    // Starts at the origin, where a plain local POINT would be uninitialised.
    CPoint() { x = y = 0; }
    CPoint(int initX, int initY) { x = initX; y = initY; }
    CPoint(POINT pt) { x = pt.x; y = pt.y; }
    // Not explicit, so a SIZE converts silently wherever a CPoint is expected.
    CPoint(SIZE size) { x = size.cx; y = size.cy; }
    // The packed coordinates of a mouse message's lParam (signed).
    explicit CPoint(LPARAM lParam) { x = (short)LOWORD(lParam); y = (short)HIWORD(lParam); }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    void SetPoint(int X, int Y) { x = X; y = Y; }

    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    // The compound operators change this point and return it; the plain ones below return a new
    // point.
    CPoint &operator+=(POINT pt) { x += pt.x; y += pt.y; return *this; }
    CPoint &operator-=(POINT pt) { x -= pt.x; y -= pt.y; return *this; }
    CPoint &operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
    CPoint &operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    // The distance between two points is a size. The body has to wait until CSize is complete.
    inline CSize operator-(POINT pt) const;
};

// Like CPoint, it adds nothing to its base's layout. Its members may be negative, as the
// difference of two points can be.
class CSize : public SIZE {
public:
    CSize() { cx = cy = 0; }
    CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    CSize(POINT pt) { cx = pt.x; cy = pt.y; }

    void SetSize(int CX, int CY) { cx = CX; cy = CY; }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize &operator+=(SIZE s) { cx += s.cx; cy += s.cy; return *this; }
    CSize &operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// (10,20) minus (4,5) gives cx 6 and cy 15.
inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }

// Right and bottom lie just outside the area: left 10 and right 30 cover columns 10 to 29, a width
// of 20. Nothing here keeps the edges in order; call NormalizeRect where that matters.
class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT &rc) { CopyRect(&rc); }
    // The pointer must not be null, because CopyRect reads through it unchecked.
    CRect(const RECT *prc) { CopyRect(prc); }
    CRect(POINT pt, SIZE size) { left = pt.x; top = pt.y; right = pt.x + size.cx; bottom = pt.y + size.cy; }
    CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    // Negative while left is greater than right.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Returns a reference into this rectangle, so writing to it moves the edges, and it is valid
    // only as long as the rectangle. The cast relies on left and top lying next to each other like
    // x and y.
    CPoint &TopLeft() { return *reinterpret_cast<CPoint *>(&left); }
    CPoint &BottomRight() { return *reinterpret_cast<CPoint *>(&right); }
    const CPoint &TopLeft() const { return *reinterpret_cast<const CPoint *>(&left); }
    const CPoint &BottomRight() const { return *reinterpret_cast<const CPoint *>(&right); }
    // Integer division drops the half: edges 10 and 15 give 12.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Lets a CRect be passed without '&' where the Windows API takes a RECT pointer, for output as
    // well.
    operator RECT *() { return this; }
    operator const RECT *() const { return this; }

    // Empty means no width or no height, or a negative one; null means four zeros. (5,5,5,9) is
    // empty but not null.
    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Points on the left and top edges are inside, those on the right and bottom edges are not.
    // The edges must be in order.
    bool PtInRect(POINT pt) const { return ::PtInRect(this, pt) != FALSE; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(const RECT *prc) { left = prc->left; top = prc->top; right = prc->right; bottom = prc->bottom; }
    bool EqualRect(const RECT *prc) const { return left == prc->left && top == prc->top && right == prc->right && bottom == prc->bottom; }

    // Each edge moves outward, so the size grows by twice the amount: (10,10,20,20) inflated by 2
    // and 3 becomes (8,7,22,23).
    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Nothing stops the edges from crossing: deflating a width of 0 to 10 by 6 leaves left 6 and
    // right 4.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void NormalizeRect();
    // The size stays the same; only the top left corner is brought to the given point.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }

    // Without overlap this rectangle is set to zeros and the result is false. Rectangles that
    // merely touch do not overlap.
    bool IntersectRect(const RECT *a, const RECT *b) { return ::IntersectRect(this, a, b) != FALSE; }
    // An empty source rectangle is ignored, so it does not stretch the union towards its position.
    bool UnionRect(const RECT *a, const RECT *b) { return ::UnionRect(this, a, b) != FALSE; }
    // The result has to be one rectangle, so b is cut off only where it spans a fully in one
    // direction. From (0,0,10,10), taking (6,0,10,10) leaves (0,0,6,10), but taking (6,6,10,10)
    // changes nothing.
    bool SubtractRect(const RECT *a, const RECT *b) { return ::SubtractRect(this, a, b) != FALSE; }

    // Compares the edges themselves, so two empty rectangles at different places are unequal.
    bool operator==(const RECT &rc) const { return EqualRect(&rc); }
    bool operator!=(const RECT &rc) const { return !EqualRect(&rc); }
    CRect &operator=(const RECT &rc) { CopyRect(&rc); return *this; }
    CRect &operator+=(POINT pt) { OffsetRect(pt); return *this; }
    CRect &operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); return *this; }
    CRect &operator&=(const RECT &rc) { IntersectRect(this, &rc); return *this; }
    CRect &operator|=(const RECT &rc) { UnionRect(this, &rc); return *this; }
    // These four work on a copy and leave both operands unchanged.
    CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
    CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator&(const RECT &rc) const { CRect r; r.IntersectRect(this, &rc); return r; }
    CRect operator|(const RECT &rc) const { CRect r; r.UnionRect(this, &rc); return r; }
};

inline void CRect::NormalizeRect()
{
    // Each axis is put in order by itself: (30,5,10,20) becomes (10,5,30,20).
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
}
