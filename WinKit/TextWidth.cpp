#include "WinKit/TextWidth.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char kEllipsisMarker[] = "...\\";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The character after p in text ending at end; a double-byte character of
// the system's code page is one character, so that no cut splits it.
const char *NextChar(const char *p, const char *end)
{
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p + 1 < end)
        return p + 2;
    return p + 1;
}

// Measures on the DC of the window (the screen for null) in the font, or in
// the DC's own font when the font is null.
int MeasureOnDC(HWND window, HFONT font, const char *text, int length, int *height)
{
    if (height)
        *height = 0;
    if (!text)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    BOOL measured = (!font || old) && GetTextExtentPoint32A(dc, text, length, &size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    if (!measured)
        return 0;
    if (height)
        *height = size.cy;
    return size.cx;
}

int FailTable(BYTE *table)
{
    std::memset(table, 0, TEXT_WIDTH_TABLE_SIZE);
    return 0;
}

// The widths of a font selected into a screen DC.
int TableInFont(BYTE *table, HGDIOBJ font)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return FailTable(table);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int result = old ? Text_GetCharWidthTable(dc, table) : FailTable(table);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return result;
}

// The out buffer of a compaction: appends whole characters while they fit.
class CompactOut {
public:
    CompactOut(char *out, int capacity) : m_out(out), m_room(capacity - 1) { m_out[0] = 0; }

    void Append(const char *text, int count)
    {
        const char *end = text + count;
        for (const char *p = text; p < end;) {
            const char *next = NextChar(p, end);
            int size = static_cast<int>(next - p);
            if (m_length + size > m_room)
                break;
            std::memcpy(m_out + m_length, p, static_cast<size_t>(size));
            m_length += size;
            p = next;
        }
        m_out[m_length] = 0;
    }

    int Length() const { return m_length; }

private:
    char *m_out;
    int m_room;
    int m_length = 0;
};

// The start of each component and the path's end: 0, the end of the first
// component (which takes a leading separator, the second backslash of a
// network path and a doubled separator after it), the index after every
// further separator, and the end.  A one-character last component is joined
// to the one in front of it.  False when no separator follows the first
// component.
bool FindBoundaries(const char *path, int length, std::vector<int> &bounds)
{
    const char *end = path + length;
    const char *p = path;
    if (p < end && IsSeparator(*p) && ++p < end && IsSeparator(*p))
        ++p;
    while (p < end && !IsSeparator(*p))
        p = NextChar(p, end);
    if (p == end)
        return false;
    if (++p < end && IsSeparator(*p))
        ++p;
    bounds.assign({0, static_cast<int>(p - path)});
    while (p < end) {
        bool separator = IsSeparator(*p);
        p = NextChar(p, end);
        if (separator)
            bounds.push_back(static_cast<int>(p - path));
    }
    if (bounds.back() != length)
        bounds.push_back(length);
    size_t last = bounds.size() - 2;
    if (last > 0 && NextChar(path + bounds[last], end) == end)
        bounds.erase(bounds.begin() + static_cast<std::ptrdiff_t>(last));
    return true;
}

} // namespace

int Text_GetExtentA(const char *text, HFONT font, int length, int *height)
{
    return MeasureOnDC(nullptr, font, text, length, height);
}

int Text_GetWindowExtentA(const char *text, HWND window, int length, int *height)
{
    HFONT font = window ? reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
    return MeasureOnDC(window, font, text, length, height);
}

int Text_GetCharWidthTable(HDC dc, BYTE *table)
{
    INT widths[TEXT_WIDTH_TABLE_SIZE];
    const UINT last = TEXT_WIDTH_TABLE_SIZE - 1;
    if (!dc || !(GetCharWidth32A(dc, 0, last, widths) || GetCharWidthA(dc, 0, last, widths)))
        return FailTable(table);
    for (int c = 0; c < TEXT_WIDTH_TABLE_SIZE; c++)
        table[c] = static_cast<BYTE>(widths[c]);
    return TEXT_WIDTH_TABLE_SIZE;
}

int Text_GetStockCharWidthTable(BYTE *table, int stockFont)
{
    return TableInFont(table, GetStockObject(stockFont == -1 ? ANSI_VAR_FONT : stockFont));
}

int Text_GetFontCharWidthTable(BYTE *table, HFONT font)
{
    return TableInFont(table, font);
}

int Text_WidthByTable(const char *text, const BYTE *table, int maxLength)
{
    if (!text)
        return 0;
    int width = 0;
    for (int i = 0; (maxLength < 0 || i < maxLength) && text[i] && text[i] != '\r' && text[i] != '\n'; i++)
        width += table ? table[static_cast<BYTE>(text[i])] : 1;
    return width;
}

int Path_CompactToWidth(const char *path, char *out, int capacity, int width, const BYTE *table, int keep)
{
    if (capacity <= 1) {
        if (capacity == 1)
            out[0] = 0;
        return 0;
    }
    CompactOut result(out, capacity);
    if (!path)
        return 0;
    const int length = static_cast<int>(std::strlen(path));
    std::vector<int> bounds;
    if (Text_WidthByTable(path, table, length) <= width || !FindBoundaries(path, length, bounds)) {
        result.Append(path, length);
        return result.Length();
    }
    auto span = [&](int from, int to) { return Text_WidthByTable(path + from, table, to - from); };
    // f components from the front and the tail from boundary b on are kept;
    // candidates are taken while they fit, and the first that does not fit
    // ends the search.
    int f = 0;
    int b = static_cast<int>(bounds.size()) - 2;
    int budget = width - span(bounds[b], length) - Text_WidthByTable(kEllipsisMarker, table, -1);
    while (budget > 0 && b > f) {
        const bool front = f < keep;
        const int candidate = front ? span(bounds[f], bounds[f + 1]) : span(bounds[b - 1], bounds[b]);
        if (candidate <= budget) {
            if (front)
                ++f;
            else
                --b;
        }
        budget -= candidate;
    }
    result.Append(path, bounds[f]);
    if (b > f)
        result.Append(kEllipsisMarker, sizeof kEllipsisMarker - 1);
    result.Append(path + bounds[b], length - bounds[b]);
    return result.Length();
}

int Path_CompactToWidthEx(const char *path, char *out, int capacity, int width, const BYTE *table, int keep,
                          const char *prefix, const char *suffix, int suffixLength, int prefixLength)
{
    if (prefix) {
        if (prefixLength < 0)
            prefixLength = static_cast<int>(std::strlen(prefix));
        const uintptr_t start = reinterpret_cast<uintptr_t>(prefix);
        const uintptr_t at = reinterpret_cast<uintptr_t>(path);
        if (at >= start && at - start < static_cast<uintptr_t>(prefixLength))
            prefixLength = static_cast<int>(at - start);
    }
    width -= Text_WidthByTable(prefix, table, prefixLength) + Text_WidthByTable(suffix, table, suffixLength);
    return Path_CompactToWidth(path, out, capacity, width, table, keep);
}
