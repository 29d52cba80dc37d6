/*
 * Draws and measures lines of text in which an attribute byte per character chooses text colour,
 * background, underline and one of up to four fonts. A line is cut into runs of equal attributes;
 * each run gets its font and colours, is measured with the DC, and its width moves the position on
 * to the next run. The paired A and W functions pass straight to one template per task, where
 * overloads for char and wchar_t pick the GDI call. With several fonts the metrics are taken
 * first, because a run can only be placed once the largest ascent is known. Both drawing templates
 * hold a SavedDC, which restores the DC on return and supplies the default colours meanwhile.
 */
#include "WinKit/AttributedText.h"

#include "TextLib/CharUnit.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

// Used when a caller passes no colours. Text colours index the table from the front, backgrounds
// from the back (background 1 is entry 31), so a table handed in by a caller needs the same
// layout.
const COLORREF Gdi_DefaultColors[32] = {
    0x00C0C0, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x8080FF,
    0x404040, 0x400000, 0x004000, 0x404000, 0x000040, 0xFF0080, 0xC00040, 0xC00000,
    0x000000, 0xDEDEDE, 0xFFC8C8, 0xC0FFC0, 0xFFFF9B, 0xFFC0FF, 0xFFFFFF, 0x80FFFF,
};

namespace {

using textlib::TextLength;

// The 8-bit and UTF-16 forms of the GDI text calls.
int DrawTextExT(HDC dc, const char *text, int length, RECT *rect, UINT format)
{
    // The cast only meets the parameter type: DrawTextEx writes into the buffer only under
    // DT_MODIFYSTRING, which DrawAttributed masks out.
    return DrawTextExA(dc, const_cast<char *>(text), length, rect, format, nullptr);
}
int DrawTextExT(HDC dc, const wchar_t *text, int length, RECT *rect, UINT format)
{
    return DrawTextExW(dc, const_cast<wchar_t *>(text), length, rect, format, nullptr);
}
BOOL ExtTextOutT(HDC dc, int x, int y, UINT options, const RECT *rect, const char *text, int length)
{
    return ExtTextOutA(dc, x, y, options, rect, text, length, nullptr);
}
BOOL ExtTextOutT(HDC dc, int x, int y, UINT options, const RECT *rect, const wchar_t *text, int length)
{
    return ExtTextOutW(dc, x, y, options, rect, text, length, nullptr);
}
// A length of zero or less gives a zero size, height included, without asking GDI, so an empty
// piece does not move the position.
SIZE Extent(HDC dc, const char *text, int length)
{
    SIZE size = {0, 0};
    if (length > 0)
        GetTextExtentPoint32A(dc, text, length, &size);
    return size;
}
SIZE Extent(HDC dc, const wchar_t *text, int length)
{
    SIZE size = {0, 0};
    if (length > 0)
        GetTextExtentPoint32W(dc, text, length, &size);
    return size;
}
BOOL ExtentEx(HDC dc, const char *text, int count, int maxWidth, int *fit, int *partial, SIZE *size)
{
    return GetTextExtentExPointA(dc, text, count, maxWidth, fit, partial, size);
}
BOOL ExtentEx(HDC dc, const wchar_t *text, int count, int maxWidth, int *fit, int *partial, SIZE *size)
{
    return GetTextExtentExPointW(dc, text, count, maxWidth, fit, partial, size);
}
int DrawTextT(HDC dc, const char *text, int length, RECT *rect, UINT format)
{
    return DrawTextA(dc, text, length, rect, format);
}
int DrawTextT(HDC dc, const wchar_t *text, int length, RECT *rect, UINT format)
{
    return DrawTextW(dc, text, length, rect, format);
}

int FontIndex(BYTE attribute) { return attribute >> ATTR_FONT_SHIFT; }
int SplitOf(DWORD format) { return (format >> ATF_SPLIT_SHIFT) & 3; }
// The split takes bits from the low five for the background: split 0 leaves mask 0x1F for the text
// colour, split 2 leaves 0x07.
BYTE TextMask(DWORD format) { return static_cast<BYTE>((1u << (5 - SplitOf(format))) - 1); }
// The bits above the text index within the low five. With split 2, attribute 0x15 gives text index
// 5 and background 2, which the callers look up as entry 32 - 2 = 30. Background 0 has no entry,
// as 32 would lie beyond the table; it stands for the DC's own colour.
int BackgroundIndex(DWORD format, BYTE attribute)
{
    int split = SplitOf(format);
    return split ? (attribute & 0x1F) >> (5 - split) : 0;
}

// Metrics of the fonts measured for one line.
struct Baselines {
    // Entries 0 to 3 are the vertical shift of each font against the line; entry 4 carries the
    // largest height.
    int offsets[5];
    int ascent[4];
    int height[4];
    int largestAscent;
    int largestHeight;
};

// Measures the first fonts by the count in the format, at most the four that the arrays hold, or
// with count 0 just the fonts that the attributes use. Fonts that are not measured are never read
// from the array, so their handles may be missing. The last measured font stays selected in the
// DC, so a caller must select its own before drawing.
Baselines Measure(HDC dc, DWORD format, int length, const BYTE *attributes, const HFONT *fonts)
{
    Baselines lines = {};
    int count = static_cast<int>((format >> ATF_FONT_COUNT_SHIFT) & 7);
    if (count > 4)
        count = 4;
    bool measured[4] = {};
    if (count == 0) {
        for (int i = 0; attributes && i < length; ++i)
            measured[FontIndex(attributes[i])] = true;
    } else {
        for (int i = 0; i < count; ++i)
            measured[i] = true;
    }
    // The first pass must finish before any offset is worked out, because each offset depends on
    // the extremes over all measured fonts.
    int largestDescent = 0;
    for (int i = 0; i < 4; ++i) {
        if (!measured[i])
            continue;
        SelectObject(dc, fonts[i]);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        lines.ascent[i] = metrics.tmAscent;
        lines.height[i] = metrics.tmHeight;
        if (metrics.tmAscent > lines.largestAscent)
            lines.largestAscent = metrics.tmAscent;
        if (metrics.tmHeight > lines.largestHeight)
            lines.largestHeight = metrics.tmHeight;
        if (metrics.tmDescent > largestDescent)
            largestDescent = metrics.tmDescent;
    }
    for (int i = 0; i < 4; ++i) {
        if (!measured[i]) {
            // Counts with the largest ascent: no shift.
            lines.ascent[i] = lines.largestAscent;
            lines.height[i] = lines.largestHeight;
            continue;
        }
        // Height less ascent is the descent, so with DT_BOTTOM the shift is the font's descent
        // minus the largest one: 3 against 5 gives -2. Otherwise it lowers the smaller fonts to a
        // common baseline: ascent 12 against 16 gives 4.
        if (format & DT_BOTTOM)
            lines.offsets[i] = (lines.height[i] - largestDescent) - lines.ascent[i];
        else
            lines.offsets[i] = lines.largestAscent - lines.ascent[i];
    }
    lines.offsets[4] = lines.largestHeight;
    return lines;
}

// Length of the run starting at `start`: equal attribute bytes, compared in
// `mask`.
int RunLength(const BYTE *attributes, int start, int length, BYTE mask)
{
    // The run holds at least one character, so loops that add its length always advance; `start`
    // must lie below `length`. Each byte is compared with the first one of the run.
    int end = start + 1;
    while (end < length && ((attributes[end] ^ attributes[start]) & mask) == 0)
        ++end;
    return end - start;
}

// ETO_OPAQUE with an empty string paints the rectangle in the background colour, so no brush has
// to be made. The old colour goes back at once, because the run being drawn still relies on it.
void FillSolid(HDC dc, const RECT &area, COLORREF color)
{
    COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// DC state restored when a drawing call ends.
class SavedDC {
public:
    // Reads the state without changing it, so the object must be built before the first font or
    // colour is set on the DC.
    explicit SavedDC(HDC dc)
        : m_dc(dc), m_font(GetCurrentObject(dc, OBJ_FONT)), m_pen(GetCurrentObject(dc, OBJ_PEN)),
          m_mode(GetBkMode(dc)), m_background(GetBkColor(dc)), m_text(GetTextColor(dc))
    {
    }
    ~SavedDC()
    {
        SelectObject(m_dc, m_font);
        SelectObject(m_dc, m_pen);
        SetBkMode(m_dc, m_mode);
        SetBkColor(m_dc, m_background);
        SetTextColor(m_dc, m_text);
        // SelectClipRgn works with a copy of the region, so the saved one can be deleted straight
        // after. A DC that had no clip region gets null, which removes the limit again.
        if (m_clipChanged) {
            SelectClipRgn(m_dc, m_hadClip ? m_clip : nullptr);
            DeleteObject(m_clip);
        }
    }
    SavedDC(const SavedDC &) = delete;
    SavedDC &operator=(const SavedDC &) = delete;

    COLORREF Background() const { return m_background; }
    COLORREF Text() const { return m_text; }

    // Limits drawing to `area` within the DC's current clip region.
    void ClipTo(const RECT &area)
    {
        // GetClipRgn fills an existing region and so needs this empty one first. It returns 1 only
        // when the DC has a clip region; without one, `area` alone is the limit. There is room for
        // one saved region, so call this once per object.
        m_clip = CreateRectRgn(0, 0, 0, 0);
        m_hadClip = GetClipRgn(m_dc, m_clip) == 1;
        m_clipChanged = true;
        HRGN limit = CreateRectRgnIndirect(&area);
        if (m_hadClip)
            CombineRgn(limit, limit, m_clip, RGN_AND);
        SelectClipRgn(m_dc, limit);
        DeleteObject(limit);
    }

private:
    HDC m_dc;
    HGDIOBJ m_font;
    HGDIOBJ m_pen;
    int m_mode;
    COLORREF m_background;
    COLORREF m_text;
    HRGN m_clip = nullptr;
    bool m_hadClip = false;
    bool m_clipChanged = false;
};

// Text and background colour of a run.
void ApplyRunColors(HDC dc, DWORD format, BYTE attribute, const COLORREF *colors, const SavedDC &saved)
{
    int textIndex = attribute & TextMask(format);
    // Index 0 is taken from the saved colours and not from the DC, which still holds the colours
    // of the run before.
    COLORREF defaultText = (format & ATF_DEFAULT_ENTRY0) ? colors[0] : saved.Text();
    SetTextColor(dc, textIndex ? colors[textIndex] : defaultText);
    // Without a split the attribute has no background bits, and the DC's background colour stays
    // as it is.
    if (SplitOf(format)) {
        int background = BackgroundIndex(format, attribute);
        SetBkColor(dc, background ? colors[32 - background] : saved.Background());
    }
}

// Adds up the run widths and takes the tallest run as the height. Only the font bits separate runs
// here, since colours and underline do not change the width. Without fonts the whole line is
// measured in the DC's current font. The last font stays selected; DrawAttributed's SavedDC puts
// the old one back.
template <typename Char>
SIZE MeasureLine(HDC dc, const Char *text, int length, const BYTE *attributes, const HFONT *fonts)
{
    if (!fonts)
        return Extent(dc, text, length);
    SIZE total = {0, 0};
    for (int start = 0; start < length;) {
        int run = RunLength(attributes, start, length, 0xC0);
        SelectObject(dc, fonts[FontIndex(attributes[start])]);
        SIZE size = Extent(dc, text + start, run);
        total.cx += size.cx;
        if (size.cy > total.cy)
            total.cy = size.cy;
        start += run;
    }
    return total;
}

// Draws one line run by run inside the rectangle and returns its height. With attributes present,
// the rectangle is written only under DT_CALCRECT, and then nothing is drawn.
template <typename Char>
int DrawAttributed(HDC dc, const Char *text, int length, RECT *rect, DWORD format, const BYTE *attributes,
                   const COLORREF *colors, const HFONT *fonts)
{
    if (length < 0)
        length = TextLength(text);
    // The top eight bits are this module's own and must not reach DrawText. The flags taken out
    // would wrap, expand or shorten the text, which cannot work on separate runs. DT_SINGLELINE is
    // needed for DT_VCENTER and DT_BOTTOM to take effect, and DT_NOPREFIX keeps '&' a plain
    // character, so that drawn and measured widths agree.
    UINT drawFormat = (format & 0xFFFFFF) &
                      ~(DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_EDITCONTROL | DT_END_ELLIPSIS |
                        DT_MODIFYSTRING);
    drawFormat |= DT_SINGLELINE | DT_NOPREFIX;
    if (length == 0 || !attributes)
        return DrawTextExT(dc, text, length, rect, drawFormat);
    if (!colors)
        colors = Gdi_DefaultColors;

    SavedDC saved(dc);
    SIZE line = {0, 0};
    // The whole width is needed before the first run only for sizing, centring and right
    // alignment; left-aligned text skips this extra pass.
    if (drawFormat & (DT_CALCRECT | DT_CENTER | DT_RIGHT))
        line = MeasureLine(dc, text, length, attributes, fonts);
    if (drawFormat & DT_CALCRECT) {
        rect->right = rect->left + line.cx;
        rect->bottom = rect->top + line.cy;
        return line.cy;
    }

    Baselines lines = {};
    int lineTop = rect->top;
    if (fonts) {
        lines = Measure(dc, format, length, attributes, fonts);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, fonts[FontIndex(attributes[0])]);
        if (drawFormat & DT_BOTTOM)
            lineTop = rect->bottom - lines.largestHeight;
        else if (drawFormat & DT_VCENTER)
            lineTop = (rect->top + rect->bottom - lines.largestHeight) / 2;
    }

    int x = rect->left;
    if (drawFormat & DT_CENTER)
        x = (rect->left + rect->right - line.cx) / 2;
    else if (drawFormat & DT_RIGHT)
        x = rect->right - line.cx;
    // The alignment is now contained in x. If the flags stayed, DrawText would align each run
    // again within its own box.
    drawFormat &= ~(DT_CENTER | DT_RIGHT | DT_CALCRECT);
    bool noClip = (drawFormat & DT_NOCLIP) != 0;
    // A line wider than the rectangle starts left of it: width 140 centred in 0 to 100 gives x =
    // -20. Each run is clipped by its own box, which would then begin outside, so the left edge
    // needs a clip region.
    if (x < rect->left && !noClip)
        saved.ClipTo(*rect);

    int split = SplitOf(format);
    if (split)
        SetBkMode(dc, OPAQUE);
    // Without fonts the top two bits are ignored, so characters that differ only in their font
    // bits stay in one run.
    BYTE runMask = fonts ? 0xFF : 0x3F;
    int lineHeight = 0;
    int currentFont = fonts ? FontIndex(attributes[0]) : 0;
    // Runs that would begin at or beyond the right edge are left out. If the first one already
    // does, nothing is drawn and the result is 0.
    for (int start = 0; start < length && x < rect->right;) {
        BYTE attribute = attributes[start];
        int run = RunLength(attributes, start, length, runMask);
        if (fonts && FontIndex(attribute) != currentFont) {
            currentFont = FontIndex(attribute);
            SelectObject(dc, fonts[currentFont]);
        }
        ApplyRunColors(dc, format, attribute, colors, saved);
        SIZE size = Extent(dc, text + start, run);
        int runHeight = fonts ? lines.largestHeight : size.cy;
        if (runHeight > lineHeight)
            lineHeight = runHeight;

        RECT box = {x, rect->top, x + size.cx, rect->bottom};
        UINT runFormat = drawFormat;
        if (fonts) {
            // Every font stands on the common baseline.
            box.top = lineTop;
            box.bottom = lineTop + lines.largestHeight;
            int shift = lines.largestAscent - lines.ascent[currentFont];
            // DrawText paints the background only over the height of its own font. A smaller font
            // starts `shift` lower, so the whole box is filled first; otherwise a strip above the
            // run would keep the old pixels.
            if (shift != 0 && (GetBkMode(dc) == OPAQUE || split))
                FillSolid(dc, box, GetBkColor(dc));
            box.top += shift;
            // lineTop already contains the vertical alignment; applied again inside the box it
            // would move the run off the baseline.
            runFormat &= ~(DT_VCENTER | DT_BOTTOM);
        }
        if (!noClip && box.right > rect->right)
            box.right = rect->right;
        DrawTextExT(dc, text + start, run, &box, runFormat);

        if (attribute & ATTR_UNDERLINE) {
            int row;
            // With fonts the underline keeps one row under the common baseline, whatever font the
            // run has. Without them DrawText did the vertical alignment itself, so the spare
            // height is added here: a rectangle of 30 and text of 16 leave 14, which moves the row
            // down by 14 at the bottom or 7 when centred.
            if (fonts) {
                row = lineTop + lines.largestAscent + 1;
            } else {
                TEXTMETRICW metrics = {};
                GetTextMetricsW(dc, &metrics);
                int free = (rect->bottom - rect->top) - size.cy;
                row = rect->top + metrics.tmAscent + 1;
                if (drawFormat & DT_BOTTOM)
                    row += free;
                else if (drawFormat & DT_VCENTER)
                    row += free / 2;
            }
            RECT underline = {x, row, x + size.cx, row + 1};
            if (!noClip && underline.right > rect->right)
                underline.right = rect->right;
            COLORREF color = (format & ATF_UNDERLINE_ENTRY15) ? colors[15] : colors[attribute & TextMask(format)];
            FillSolid(dc, underline, color);
        }
        x += size.cx;
        start += run;
    }
    return lineHeight;
}

// Draws the runs from x onwards like ExtTextOut and returns the x position behind the last run
// drawn. The low 24 bits of the format are passed on as ExtTextOut options.
template <typename Char>
int TextOutAttributed(HDC dc, int x, int y, DWORD format, const RECT *rect, const Char *text, int length,
                      const BYTE *attributes, const COLORREF *colors, const HFONT *fonts)
{
    if (rect && (format & ATF_RELATIVE_START)) {
        x += rect->left;
        y += rect->top;
    }
    if (length < 0)
        length = TextLength(text);
    UINT options = format & 0xFFFFFF;
    SavedDC saved(dc);
    if (!attributes || length == 0) {
        if (fonts)
            SelectObject(dc, fonts[0]);
        ExtTextOutT(dc, x, y, options, rect, text, length);
        // The sum is formed before the SavedDC restores the old font, so the width belongs to the
        // font just drawn with.
        return x + Extent(dc, text, length).cx;
    }
    if (!colors)
        colors = Gdi_DefaultColors;

    Baselines lines = {};
    int currentFont = FontIndex(attributes[0]);
    if (fonts) {
        lines = Measure(dc, format, length, attributes, fonts);
        SelectObject(dc, fonts[currentFont]);
        y += lines.offsets[currentFont];
    }
    if (SplitOf(format))
        SetBkMode(dc, OPAQUE);
    BYTE textMask = TextMask(format);
    BYTE runMask = fonts ? 0xFF : 0x3F;
    for (int start = 0; start < length;) {
        // Only clipping makes the remaining text invisible, so only then may the loop end early;
        // the result is then the start of the first run left out and not the end of the text.
        if (rect && x >= rect->right && (options & ETO_CLIPPED))
            break;
        BYTE attribute = attributes[start];
        int end = start + 1;
        while (end < length) {
            BYTE next = attributes[end];
            // A blank shows no text colour, so "ab cd" with only the blank coloured differently
            // still goes out in one call. Font, underline and background bits must match, because
            // those do show on a blank.
            bool same = ((next ^ attribute) & runMask) == 0;
            // Blanks join the run when only their text colour differs.
            bool blank = (text[end] == 32 || text[end] == 160) && ((next ^ attribute) & runMask & ~textMask) == 0;
            if (!same && !blank)
                break;
            ++end;
        }
        if (fonts && FontIndex(attribute) != currentFont) {
            // y already contains the current font's offset, so only the difference is added: with
            // offsets 0 and 4 the change moves y down by 4 and the change back moves it up by 4.
            y += lines.offsets[FontIndex(attribute)] - lines.offsets[currentFont];
            currentFont = FontIndex(attribute);
            SelectObject(dc, fonts[currentFont]);
        }
        ApplyRunColors(dc, format, attribute, colors, saved);
        // ETO_OPAQUE would fill the whole rectangle with this run's background. The rectangle
        // therefore gets the DC's original colour first, and the run then paints only behind its
        // own text.
        if (BackgroundIndex(format, attribute) && (options & ETO_OPAQUE) && rect) {
            FillSolid(dc, *rect, saved.Background());
            options &= ~ETO_OPAQUE;
        }
        ExtTextOutT(dc, x, y, options, rect, text + start, end - start);
        // The rectangle is filled at most once; a second opaque call would wipe out the runs
        // already drawn.
        options &= ~ETO_OPAQUE;
        int width = Extent(dc, text + start, end - start).cx;
        if (attribute & ATTR_UNDERLINE) {
            TEXTMETRICW metrics = {};
            GetTextMetricsW(dc, &metrics);
            RECT underline = {x, y + metrics.tmAscent + 1, x + width, y + metrics.tmAscent + 2};
            FillSolid(dc, underline, colors[attribute & textMask]);
        }
        x += width;
        start = end;
    }
    return x;
}

// Does the work of GetTextExtentExPoint across several fonts: how many characters fit into
// maxWidth, the width up to each of them, and the total size. Without attributes or fonts, or with
// no characters, the plain call answers in the DC's current font.
template <typename Char>
BOOL FitAttributed(HDC dc, const Char *text, int count, int maxWidth, int *fit, int *partialWidths, SIZE *size,
                   const BYTE *attributes, const HFONT *fonts)
{
    // Clears the three bits below the sign, leaving the rest as the character count. A negative
    // count stays negative and takes the plain path.
    count &= ~0x70000000;
    if (!attributes || !fonts || count <= 0)
        return ExtentEx(dc, text, count, maxWidth, fit, partialWidths, size);

    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    int remaining = maxWidth;
    int fitted = 0, width = 0, height = 0;
    bool allFit = true;
    for (int start = 0; start < count;) {
        int run = RunLength(attributes, start, count, 0xC0);
        SelectObject(dc, fonts[FontIndex(attributes[start])]);
        SIZE runSize;
        if (allFit) {
            int runFit = 0;
            int *partial = partialWidths ? partialWidths + start : nullptr;
            if (!ExtentEx(dc, text + start, run, remaining, &runFit, partial, &runSize))
                break;
            // GDI counts these widths from the start of the run, so the width of the runs before
            // is added: after a run of 30, the values 8 and 15 become 38 and 45. Only the first
            // runFit entries are touched.
            if (partial)
                for (int i = 0; i < runFit; ++i)
                    partial[i] += width;
            fitted += runFit;
            // Once a run fits only in part, later runs add nothing to `fitted`, even if they are
            // narrow; the result is an unbroken count from the start of the text.
            allFit = runFit == run;
        } else {
            // Only the size of the rest counts once the text stopped fitting.
            runSize = Extent(dc, text + start, run);
        }
        // runSize covers the full run, including what did not fit, so `remaining` can drop below
        // zero. It is read only while everything has fitted.
        remaining -= runSize.cx;
        width += runSize.cx;
        height = runSize.cy;
        start += run;
    }
    SelectObject(dc, oldFont);
    if (fit)
        *fit = fitted;
    if (size)
        *size = {width, height};
    return TRUE;
}

// Position after text of `width` that follows `tabs` tab characters at `position`.
// Each tab but the last moves the position on to the next stop beyond it;
// the tabs left when the stops run out go on from there by default stops.
int AfterTabs(int position, int tabs, int width, int stopCount, const int *stops, int origin, int defaultWidth)
{
    int remaining = tabs;
    for (int k = 0; k < stopCount; ++k) {
        // The sign gives the alignment: text starts at a positive stop and ends at a negative one.
        // With stops 50 and -100, origin 0, position 20 and width 30, one tab gives 50 + 30 = 80,
        // while two tabs use up 50 and end at 100. The stops are tried once in array order, so
        // they should ascend by their absolute value.
        int stop = origin + std::abs(stops[k]);
        if (stop <= position)
            continue;
        if (remaining > 1) {
            --remaining;
            position = stop;
            continue;
        }
        if (stops[k] > 0)
            return stop + width;
        if (stop - width > position)
            return stop;
        // A right-aligned stop the text does not fit before is passed over.
    }
    // With no default spacing the tabs that are left take up no room.
    if (defaultWidth == 0)
        return position + width;
    int step = std::abs(defaultWidth);
    // Position 50 with a step of 40 lies in the second interval, so one tab leads to (1 + 1) * 40
    // = 80 and two tabs to 120. As with the explicit stops, a negative default makes the text end
    // there.
    int stop = origin + ((position - origin) / step + remaining) * step;
    return defaultWidth > 0 ? stop + width : stop;
}

// Returns the width from startX. Positions are kept absolute during the work, because the tab
// stops count from tabOrigin and not from the start of the text.
template <typename Char>
int TabbedWidth(HDC dc, int startX, const Char *text, const BYTE *attributes, int length, int tabCount,
                const int *tabStops, int tabOrigin, const HFONT *fonts)
{
    if (length <= 0)
        return 0;
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    int currentFont = 0;
    if (fonts)
        SelectObject(dc, fonts[0]);
    int defaultWidth;
    int stopCount = tabCount;
    // A single stop is not a position but the spacing of all stops, so the list is treated as
    // empty. In the other case the spacing is eight average characters of the font now selected,
    // which is fonts[0] when fonts are given.
    if (tabCount == 1 && tabStops) {
        defaultWidth = tabStops[0];
        stopCount = 0;
    } else {
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        defaultWidth = 8 * metrics.tmAveCharWidth;
    }
    if (!tabStops)
        stopCount = 0;

    bool useFonts = fonts && attributes;
    int position = startX;
    // Each pass takes the tabs first and then the text after them, up to the next tab or font
    // change. "ab\tc" gives "ab" without a tab and then one tab with "c". Tabs and text go
    // together because a right-aligned stop needs the width of the text that follows.
    for (int i = 0; i < length;) {
        int font = useFonts ? FontIndex(attributes[i]) : 0;
        auto sameFont = [&](int j) { return !useFonts || FontIndex(attributes[j]) == font; };
        int tabs = 0;
        while (i < length && text[i] == '\t' && sameFont(i)) {
            ++tabs;
            ++i;
        }
        int start = i;
        while (i < length && text[i] != '\t' && sameFont(i))
            ++i;
        if (useFonts && font != currentFont) {
            currentFont = font;
            SelectObject(dc, fonts[font]);
        }
        int width = Extent(dc, text + start, i - start).cx;
        position = tabs ? AfterTabs(position, tabs, width, stopCount, tabStops, tabOrigin, defaultWidth)
                        : position + width;
    }
    SelectObject(dc, oldFont);
    return position - startX;
}

// Shrinks the span from low to high to `size` when it is larger: centred,
// at its far end or at its near end.
void AlignSpan(LONG &low, LONG &high, int size, bool centre, bool atEnd)
{
    // Rounding must not change the resulting size: the span 10 to 21 with size 6 has a gap of 5,
    // so centring takes 2 from the low side and 3 from the high side, giving 12 to 18.
    int gap = (high - low) - size;
    if (gap <= 0)
        return;
    if (centre) {
        low += gap / 2;
        high -= (gap + 1) / 2;
    } else if (atEnd) {
        low += gap;
    } else {
        high = low + size;
    }
}

// The meaning of `target` depends on the other arguments. Without a DC it is the font to select
// into a screen DC; with one it is a RECT that receives or is aligned to the size, or else an int
// for the height. A null target is allowed in each case.
template <typename Char>
int MeasureText(HDC dc, const Char *text, int length, DWORD flags, void *target)
{
    HDC use = dc ? dc : GetDC(nullptr);
    HGDIOBJ oldFont = nullptr;
    if (!dc && target)
        oldFont = SelectObject(use, static_cast<HFONT>(target));
    RECT measured = {0, 0, 0, 0};
    // The mask drops the low five bits, which to DrawText are alignment and word wrapping, so
    // lines break only at line breaks in the text. As the rectangle starts at zero, its right and
    // bottom are the width and height.
    DrawTextT(use, text, length, &measured, (flags & 0xFBE0) | DT_CALCRECT);
    int width = measured.right, height = measured.bottom;
    if (!dc) {
        // The font goes out of the DC before the release, so the caller can delete it afterwards.
        if (oldFont)
            SelectObject(use, oldFont);
        ReleaseDC(nullptr, use);
    } else if (target && (flags & MEASURE_STORE_SIZE)) {
        auto *rect = static_cast<RECT *>(target);
        // The size goes into left and top; right and bottom keep their values.
        rect->left = width;
        rect->top = height;
    } else if (target && (flags & MEASURE_ALIGN_BOX)) {
        auto *rect = static_cast<RECT *>(target);
        AlignSpan(rect->left, rect->right, width, (flags & MEASURE_CENTER) != 0, (flags & MEASURE_RIGHT) != 0);
        AlignSpan(rect->top, rect->bottom, height, (flags & MEASURE_VCENTER) != 0, (flags & MEASURE_BOTTOM) != 0);
    } else if (target) {
        *static_cast<int *>(target) = height;
    }
    // Packed, the width is in the low 16 bits and the height above: 50 by 16 gives 0x00100032. A
    // width of 65536 or more would run into the height.
    return (flags & MEASURE_PACKED) ? (width | height << 16) : width;
}

} // namespace

int Gdi_DrawAttributedTextA(HDC dc, const char *text, int length, RECT *rect, DWORD format, const BYTE *attributes,
                            const COLORREF *colors, const HFONT *fonts)
{
    return DrawAttributed(dc, text, length, rect, format, attributes, colors, fonts);
}

int Gdi_DrawAttributedTextW(HDC dc, const wchar_t *text, int length, RECT *rect, DWORD format,
                            const BYTE *attributes, const COLORREF *colors, const HFONT *fonts)
{
    return DrawAttributed(dc, text, length, rect, format, attributes, colors, fonts);
}

int Gdi_TextOutAttributedA(HDC dc, int x, int y, DWORD format, const RECT *rect, const char *text, int length,
                           const BYTE *attributes, const COLORREF *colors, const HFONT *fonts)
{
    return TextOutAttributed(dc, x, y, format, rect, text, length, attributes, colors, fonts);
}

int Gdi_TextOutAttributedW(HDC dc, int x, int y, DWORD format, const RECT *rect, const wchar_t *text, int length,
                           const BYTE *attributes, const COLORREF *colors, const HFONT *fonts)
{
    return TextOutAttributed(dc, x, y, format, rect, text, length, attributes, colors, fonts);
}

// Gives callers who place runs themselves the per-font shifts, with the largest height in the
// fifth entry, and returns the largest ascent. `offsets` needs room for five values, and the DC
// keeps the last measured font selected.
int Gdi_MeasureFontBaselines(HDC dc, DWORD format, int length, const BYTE *attributes, const HFONT *fonts,
                             int offsets[5])
{
    Baselines lines = Measure(dc, format, length, attributes, fonts);
    std::memcpy(offsets, lines.offsets, sizeof lines.offsets);
    return lines.largestAscent;
}

BOOL Gdi_FitAttributedTextA(HDC dc, const char *text, int count, int maxWidth, int *fit, int *partialWidths,
                            SIZE *size, const BYTE *attributes, const HFONT *fonts)
{
    return FitAttributed(dc, text, count, maxWidth, fit, partialWidths, size, attributes, fonts);
}

BOOL Gdi_FitAttributedTextW(HDC dc, const wchar_t *text, int count, int maxWidth, int *fit, int *partialWidths,
                            SIZE *size, const BYTE *attributes, const HFONT *fonts)
{
    return FitAttributed(dc, text, count, maxWidth, fit, partialWidths, size, attributes, fonts);
}

int Gdi_TabbedTextWidthA(HDC dc, int startX, const char *text, const BYTE *attributes, int length, int tabCount,
                         const int *tabStops, int tabOrigin, const HFONT *fonts)
{
    return TabbedWidth(dc, startX, text, attributes, length, tabCount, tabStops, tabOrigin, fonts);
}

int Gdi_TabbedTextWidthW(HDC dc, int startX, const wchar_t *text, const BYTE *attributes, int length,
                         int tabCount, const int *tabStops, int tabOrigin, const HFONT *fonts)
{
    return TabbedWidth(dc, startX, text, attributes, length, tabCount, tabStops, tabOrigin, fonts);
}

// Returns the colour that was set before, so that a caller can put it back later. When the
// attribute names no background, the DC is left alone and its current colour is returned, which
// makes that same step harmless.
COLORREF Gdi_SetAttributeBkColor(HDC dc, DWORD format, BYTE attribute, const COLORREF *colors)
{
    int background = (format & 0x70000000) ? BackgroundIndex(format, attribute) : 0;
    if (background == 0)
        return GetBkColor(dc);
    return SetBkColor(dc, (colors ? colors : Gdi_DefaultColors)[32 - background]);
}

COLORREF Gdi_SetAttributeTextColor(HDC dc, DWORD format, BYTE attribute, const COLORREF *colors)
{
    if (!(format & 0x70000000))
        return GetTextColor(dc);
    int index = attribute & TextMask(format);
    // Index 0 means the DC's own text colour unless the format says that entry 0 of the table
    // holds the default, the same rule as in ApplyRunColors.
    if (index == 0 && !(format & ATF_DEFAULT_ENTRY0))
        return GetTextColor(dc);
    return SetTextColor(dc, (colors ? colors : Gdi_DefaultColors)[index]);
}

int Gdi_MeasureTextA(HDC dc, const char *text, int length, DWORD flags, void *target)
{
    return MeasureText(dc, text, length, flags, target);
}

int Gdi_MeasureTextW(HDC dc, const wchar_t *text, int length, DWORD flags, void *target)
{
    return MeasureText(dc, text, length, flags, target);
}
