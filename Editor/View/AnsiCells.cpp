/*
 * Draws one row of characters on a fixed grid of cells, on screen or on a printer, whatever width
 * the font gives each glyph. AnsiCells_Draw clips the count, has Layout give each character an x
 * and sort it by glyph width, then paints from left to right, joining characters that fit their
 * cell into runs. Colours and fonts go through AnsiCells_SelectAttribute, which skips the GDI
 * calls when the painter's remembered attribute is asked for again. That memory is shared by
 * successive calls, so it has to match what the DC holds.
 */
#include "Editor/View/AnsiCells.h"

#include "Editor/View/AnsiViewSettings.h"
#include "Editor/View/PrintSettings.h"

#include "TextLib/Utf.h"

#include <climits>

namespace {

// One character as Layout places it. The x is in the DC's units and the start is a byte offset
// into the text, so a multi-byte character still takes one entry. A tab leaves narrow and
// wideGlyph false, which lets it join a run of plain text.
struct Cell {
    int x;
    int start;   // first byte of the character
    int bytes;
    int advance; // the glyph's own width
    int units;   // UTF-16 units of a decoded character
    wchar_t wide[2];
    bool tab;
    bool decoded;
    bool narrow;
    bool wideGlyph;
    bool overhang;
};

// A COLORREF keeps red in its lowest byte, so this is a light red (255, 128, 128).
const COLORREF kMisspeltColor = 0x8080FF;

// Paints with the DC's current background colour, so the attribute must be selected first; the
// empty string leaves only the opaque rectangle.
void FillRow(HDC dc, int left, int top, int right, int height)
{
    RECT r = {left, top, right, top + height};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
}

// The % operator keeps the sign of the dividend: -3 % 32 is -3, and this gives 29. Layout needs
// that when the tab origin lies to the right of the position measured.
int PositiveMod(int value, int modulus)
{
    int m = value % modulus;
    return m < 0 ? m + modulus : m;
}

// Draws the plain bytes of cells [first, end) at the cells' own positions; the
// run ends at `right`.  A printer's driver may advance its glyphs by widths of
// its own, which would shift the rest of a run off the grid and leave a gap
// before the next character drawn on its own; explicit distances keep every
// character on its cell.  A tab becomes a blank as wide as the tab.
void DrawRunOnGrid(HDC dc, const Cell *cells, int first, int end, int right, const char *text, int top)
{
    char bytes[CELLS_MAX];
    int distances[CELLS_MAX];
    for (int i = first; i < end; ++i) {
        char c = text[cells[i].start];
        bytes[i - first] = c == '\t' ? ' ' : c;
        // Each distance reaches to the next cell's x, the last one to the end of the run, so a
        // tab's blank gets the tab's whole width.
        distances[i - first] = (i + 1 < end ? cells[i + 1].x : right) - cells[i].x;
    }
    ExtTextOutA(dc, cells[first].x, top, 0, nullptr, bytes, end - first, distances);
}

// Lays the characters out on the cell grid; returns the end x.
int Layout(HDC dc, const char *text, int count, bool utf8, int left, int cellWidth, int tabPixels, int origin,
           Cell *cells)
{
    int x = left;
    int pos = 0;
    for (int k = 0; k < count;) {
        unsigned char c = (unsigned char)text[pos];
        Cell &cell = cells[k];
        cell = Cell();
        cell.x = x;
        cell.start = pos;
        cell.bytes = 1;
        if (c == '\t') {
            cell.tab = true;
            // Stepping a whole tab on and then back to a stop always moves forward. With stops
            // every 32 from origin 0, x = 50 gives 82 - 18 = 64, and x = 64 gives 96.
            int next = x + tabPixels;
            x = next - PositiveMod(next - origin, tabPixels);
            ++pos;
            ++k;
            continue;
        }
        // Only bytes from 0xC0 up are decoded as a sequence; a stray byte 0x80 to 0xBF falls
        // through to the plain bytes and takes a cell of its own.
        if (utf8 && c >= 0xC0) {
            unsigned codePoint = 0;
            cell.bytes = Utf8_Decode(text + pos, codePoint);
            cell.units = Utf16_Encode(cell.wide, codePoint);
            cell.decoded = true;
            SIZE size = {0, 0};
            GetTextExtentPoint32W(dc, cell.wide, cell.units, &size);
            cell.advance = size.cx;
            cell.narrow = size.cx < cellWidth;
            cell.wideGlyph = size.cx > cellWidth;
            // One cell per character even when the glyph is wider; the excess is handled as
            // overhang below.
            x += cellWidth;
            pos += cell.bytes;
            ++k;
            continue;
        }
        // A run of plain bytes, measured in one call.
        int n = 0;
        // The byte at pos has passed both tests above, so n is at least 1 and the outer loop
        // always advances. Every byte here is one character, which lets n count both.
        while (k + n < count) {
            unsigned char b = (unsigned char)text[pos + n];
            if (b == '\t' || (utf8 && b >= 0xC0))
                break;
            ++n;
        }
        int extents[CELLS_MAX];
        SIZE size = {0, 0};
        // When measuring fails, every glyph is taken to fill its cell exactly, so none counts as
        // narrow or wide.
        if (!GetTextExtentExPointA(dc, text + pos, n, 0, nullptr, extents, &size))
            for (int i = 0; i < n; ++i)
                extents[i] = (i + 1) * cellWidth;
        for (int i = 0; i < n; ++i) {
            Cell &plain = cells[k + i];
            plain = Cell();
            plain.x = x;
            plain.start = pos + i;
            plain.bytes = 1;
            // The extents are running totals: 8, 16, 27 mean widths 8, 8 and 11, and in cells of 8
            // only the third glyph is wide.
            plain.advance = extents[i] - (i ? extents[i - 1] : 0);
            plain.narrow = plain.advance < cellWidth;
            plain.wideGlyph = plain.advance > cellWidth;
            x += cellWidth;
        }
        k += n;
        pos += n;
    }
    // A wide glyph and the cells it spills into form an overhang run.
    for (int k = 0; k < count; ++k) {
        if (!cells[k].wideGlyph)
            continue;
        int spillEnd = cells[k].x + cells[k].advance;
        // A glyph at x = 16 with advance 11 ends at 27, so in cells of 8 the cells at 16 and 24
        // are marked and the one at 32 is not.
        for (int m = k; m < count && (m == k || cells[m].x < spillEnd); ++m)
            cells[m].overhang = true;
    }
    return x;
}

} // namespace

// Returns the attribute that was selected before. Printing and screen keep separate memories, and
// a printed attribute is a plain palette index, not split into a text and a background byte.
int AnsiCells_SelectAttribute(HDC dc, AnsiCellPainter &painter, int attribute, unsigned flags)
{
    if (flags & CELLS_PRINT) {
        int previous = painter.lastPrintAttribute;
        if (attribute == previous)
            return previous;
        const PrintSettings &print = PrintSettings_Get();
        COLORREF text = 0, background = 0xFFFFFF;
        HFONT font = print.baseFont;
        if (print.palette.m_entries && print.paletteCount > 0) {
            int index = attribute >= 0 && attribute < print.paletteCount ? attribute : 0;
            const ColorEntry &entry = print.palette.m_entries[index];
            if (entry.text != COLOR_SYSTEM)
                text = entry.text;
            if (entry.background != COLOR_SYSTEM)
                background = entry.background;
            // Only the low three bits choose a style font; when they are zero, or that font is
            // missing, the base font stays.
            if (entry.style >= 0 && (entry.style & 7) && print.styleFonts[entry.style & 7])
                font = print.styleFonts[entry.style & 7];
        }
        SetTextColor(dc, text);
        SetBkColor(dc, background);
        if (font)
            SelectObject(dc, font);
        painter.lastPrintAttribute = attribute;
        return previous;
    }

    int value = attribute & 0xFFFF;
    // A zero high byte means one entry for both colours: 0x0005 becomes 0x0505, while 0x0305 takes
    // its text from entry 5 and its background from entry 3. The completed value is what is
    // remembered and returned.
    if (!(value & 0xFF00))
        value |= (value & 0xFF) << 8;
    int previous = painter.lastAttribute;
    if (value == previous)
        return previous;
    const AnsiViewSettings &settings = *painter.settings;
    const ColorEntry *entries = settings.colors.m_entries;
    int count = entries ? settings.colorCount : 0;
    int low = value & 0xFF, high = value >> 8;
    COLORREF text = COLOR_SYSTEM, background = COLOR_SYSTEM;
    int style = 0;
    if (count > 0) {
        // An index beyond the table falls back to entry 0.
        const ColorEntry &textEntry = entries[low < count ? low : 0];
        text = textEntry.text;
        style = textEntry.style;
        background = entries[high < count ? high : 0].background;
    }
    SetTextColor(dc, text == COLOR_SYSTEM ? GetSysColor(COLOR_WINDOWTEXT) : text);
    // The font is remembered apart from the colours, so a change of colour alone selects no font.
    if (style != painter.lastStyle) {
        HFONT font = style > 0 ? settings.styleFonts[style & 7] : settings.baseFont;
        if (!font)
            font = settings.baseFont;
        if (font)
            SelectObject(dc, font);
        painter.lastStyle = style;
    }
    SetBkColor(dc, background == COLOR_SYSTEM ? GetSysColor(COLOR_WINDOW) : background);
    painter.lastAttribute = value;
    return previous;
}

int AnsiCells_Draw(HDC dc, AnsiCellPainter &painter, const RECT &rect, const char *text,
                   const unsigned short *attributes, int count, unsigned flags, int tabWidth, unsigned *layout)
{
    int width = rect.right - rect.left;
    // An empty rectangle returns before anything is drawn, and the layout array is left unwritten.
    if (width <= 0)
        return 0;
    const bool print = (flags & CELLS_PRINT) != 0;
    int cellWidth = print ? PrintSettings_Get().charWidth : painter.cellWidth;
    int cellHeight = print ? PrintSettings_Get().lineHeight : painter.cellHeight;
    if (cellWidth < 1)
        cellWidth = 1;
    if (tabWidth <= 0)
        tabWidth = 4;
    // One cell more than fits whole, for the one cut by the right edge: width 100 with cells of 8
    // gives 13. CELLS_MAX also bounds the arrays on the stack.
    int limit = width / cellWidth + 1 < CELLS_MAX ? width / cellWidth + 1 : CELLS_MAX;
    if (count < 0)
        count = 0;
    if (count > limit) {
        count = limit;
        // After clipping, attributes[count] belongs to a character of the text and not to the
        // space behind it, so no trailing fill is wanted.
        flags &= ~(CELLS_ONE_MORE | CELLS_TO_EDGE);
    }
    const int tabPixels = tabWidth * cellWidth;
    // The cast comes before the shift so that the sign survives and the origin may be negative.
    const int origin = (int)flags >> CELLS_ORIGIN_SHIFT;
    // With CELLS_MARKER the top bit of each byte is no part of the colour: 0x0085 selects entry 5.
    // The unmasked attribute is still consulted for the underline.
    const unsigned short mask = (flags & CELLS_MARKER) ? 0x7F7F : 0xFFFF;
    const unsigned selectFlags = flags & CELLS_PRINT;
    const int top = rect.top;

    // Measured in the font of the first character; every style font keeps
    // the cell size or is the base font.
    if (count > 0)
        AnsiCells_SelectAttribute(dc, painter, attributes[0] & mask, selectFlags);
    Cell cells[CELLS_MAX];
    int endX = Layout(dc, text, count, (flags & CELLS_UTF8) != 0, rect.left, cellWidth, tabPixels, origin, cells);

    int oldMode = SetBkMode(dc, OPAQUE);
    bool inOverhang = false;
    for (int k = 0; k < count;) {
        const Cell &cell = cells[k];
        if (cell.overhang && !inOverhang) {
            // The backgrounds of the whole run first, then the glyphs may
            // spill over their neighbours.
            for (int m = k; m < count && cells[m].overhang;) {
                int attribute = attributes[m] & mask;
                int first = m;
                while (m < count && cells[m].overhang && (attributes[m] & mask) == attribute)
                    ++m;
                AnsiCells_SelectAttribute(dc, painter, attribute, selectFlags);
                FillRow(dc, cells[first].x, top, m < count ? cells[m].x : endX, cellHeight);
            }
            // An opaque background would erase the part of a wide glyph that reaches into the next
            // cell.
            SetBkMode(dc, TRANSPARENT);
            inOverhang = true;
        } else if (!cell.overhang && inOverhang) {
            SetBkMode(dc, OPAQUE);
            inOverhang = false;
        }
        unsigned short attribute = attributes[k];
        // Needed again after the background pass, which leaves the attribute of the overhang run's
        // last cell selected.
        AnsiCells_SelectAttribute(dc, painter, attribute & mask, selectFlags);

        int runEnd = k + 1;
        if (cell.decoded) {
            if (cell.narrow) {
                // The glyph and a tab ending at the next cell, which fills
                // the rest of the cell with the background.
                wchar_t buffer[3] = {cell.wide[0], cell.wide[1], L'\t'};
                // The tab goes right behind the character: in slot 1 after a single unit, in slot
                // 2 after a surrogate pair.
                buffer[cell.units] = L'\t';
                // The tab origin is set so that the next stop is the cell's right edge: x = 40,
                // cells of 8 and tabs of 32 give origin 16 and a stop at 48.
                TabbedTextOutW(dc, cell.x, top, buffer, cell.units + 1, 1, const_cast<int *>(&tabPixels),
                               cell.x + cellWidth - tabPixels);
            } else {
                TextOutW(dc, cell.x, top, cell.wide, cell.units);
            }
        } else if (cell.narrow) {
            char buffer[2] = {text[cell.start], '\t'};
            TabbedTextOutA(dc, cell.x, top, buffer, 2, 1, const_cast<int *>(&tabPixels),
                           cell.x + cellWidth - tabPixels);
        } else if (cell.wideGlyph) {
            TextOutA(dc, cell.x, top, text + cell.start, 1);
        } else {
            // The raw attributes are compared, marker bit included, so a run is underlined as a
            // whole or not at all. Equal overhang keeps one background mode throughout.
            while (runEnd < count && !cells[runEnd].decoded && !cells[runEnd].narrow && !cells[runEnd].wideGlyph &&
                   cells[runEnd].overhang == cell.overhang && attributes[runEnd] == attribute)
                ++runEnd;
            if (print) {
                DrawRunOnGrid(dc, cells, k, runEnd, runEnd < count ? cells[runEnd].x : endX, text, top);
            } else {
                // A run holds one-byte characters only, so the last start plus one ends it: starts
                // 10 to 14 give 5 bytes.
                int bytes = cells[runEnd - 1].start + 1 - cell.start;
                // The same origin and tab width as in Layout, so that tabs inside the run end
                // where the cells say.
                TabbedTextOutA(dc, cell.x, top, text + cell.start, bytes, 1, const_cast<int *>(&tabPixels), origin);
            }
        }

        // The spelling underline is a help of the screen: paper shows the
        // text as it is.
        if ((flags & CELLS_MARKER) && !print && (attribute & 0x80) && (attribute & 0xFF) != 0xFF) {
            int runRight = runEnd < count ? cells[runEnd].x : endX;
            COLORREF background = SetBkColor(dc, kMisspeltColor);
            int y = top + cellHeight * 15 / 16;
            RECT line = {cell.x, y, runRight, y + 1};
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &line, "", 0, nullptr);
            // The painter still remembers the attribute's own background; without this, the next
            // run with an equal attribute would skip the selection and be painted in the
            // underline's colour.
            SetBkColor(dc, background);
        }
        k = runEnd;
    }
    if (inOverhang)
        SetBkMode(dc, OPAQUE);

    if ((flags & (CELLS_ONE_MORE | CELLS_TO_EDGE)) && endX < rect.right) {
        // Reads one attribute past the text, so a caller setting either flag must supply count + 1
        // of them.
        AnsiCells_SelectAttribute(dc, painter, attributes[count] & mask, selectFlags);
        int right = (flags & CELLS_TO_EDGE) ? rect.right : (endX + cellWidth < rect.right ? endX + cellWidth : rect.right);
        FillRow(dc, endX, top, right, cellHeight);
        endX = right;
    }
    SetBkMode(dc, oldMode);

    if (layout) {
        for (int k = 0; k < count; ++k) {
            const Cell &cell = cells[k];
            // The x keeps only its low 16 bits, so -4 is stored as 0xFFFC and has to be
            // sign-extended by a reader. A byte length is stored for decoded characters only; zero
            // stands for a plain byte.
            layout[k] = ((unsigned)cell.x & 0xFFFF) | (cell.decoded ? (unsigned)cell.bytes << CELL_SEQUENCE_SHIFT : 0) |
                        (cell.narrow ? CELL_NARROW : 0) | (cell.wideGlyph ? CELL_WIDE : 0) |
                        (cell.overhang ? CELL_OVERHANG : 0);
        }
        // The end position follows the last character, so the array needs room for count + 1
        // entries.
        layout[count] = (unsigned)endX & 0xFFFF;
    }
    return endX - rect.left;
}
