/*
 * Computes what a print job needs before anything is drawn. PageLayout_Compute turns margins in
 * millimetres and the device's capabilities into pixel metrics, among them the characters per line
 * by which wrapped text is paginated. PageLayout_Paginate steps through the range with
 * PageLayout_NextRow and records where pages begin. Field codes are expanded into pieces that
 * carry a row and an alignment, and the palette functions turn view colours into print colours.
 * Nothing is kept between calls: results go into the caller's settings, vectors or references.
 */
#include "Editor/View/PageLayout.h"

#include <cstdio>
#include <cstring>

namespace {

// Millimetres to device pixels along one axis.
int MmToPixels(int mm, int pixels, int size)
{
    // The product is formed in 64 bits because millimetres times pixels could overflow an int. The
    // result is truncated: 20 mm on a 210 mm axis of 4960 pixels gives 472.
    return (int)((long long)mm * pixels / size);
}

} // namespace

bool PageLayout_Compute(PrintSettings &settings, const PrintDeviceCaps &caps)
{
    // Each of these values is a divisor below or would leave a metric of zero.
    if (caps.horzSize <= 0 || caps.vertSize <= 0 || caps.horzRes <= 0 || caps.vertRes <= 0 ||
        caps.logPixelsX <= 0 || caps.logPixelsY <= 0 || settings.linesPerPage <= 0)
        return false;
    const int top = settings.topMargin, bottom = settings.bottomMargin;
    // With 297 mm on 7016 pixels, margins of 20 and 17 mm and 60 lines, the 260 mm between them
    // are 6141 pixels and a line is 102 high.
    int lineHeight = MmToPixels(caps.vertSize - top - bottom, caps.vertRes, caps.vertSize) / settings.linesPerPage;
    // The character width is 27/48 of the line height, corrected for unequal horizontal and
    // vertical resolution. At equal resolutions a height of 102 gives 57.
    int charWidth = (int)((long long)lineHeight * caps.logPixelsX * 27 / ((long long)caps.logPixelsY * 48));
    // Margins that use up the paper end here, before charWidth serves as a divisor.
    if (lineHeight < 1 || charWidth < 1)
        return false;
    int width = MmToPixels(caps.horzSize - settings.leftMargin - settings.rightMargin, caps.horzRes, caps.horzSize);
    int charsPerLine = width / charWidth;
    if (charsPerLine < 1)
        return false;
    // The settings are written only from here on, after the last check, so a failed call changes
    // nothing.
    settings.lineHeight = lineHeight;
    settings.charWidth = charWidth;
    settings.charsPerLine = charsPerLine;
    settings.leftEdge = MmToPixels(settings.leftMargin, caps.horzRes, caps.horzSize);
    settings.topEdge = MmToPixels(top, caps.vertRes, caps.vertSize);
    settings.footerTop = MmToPixels(caps.vertSize - 6, caps.vertRes, caps.vertSize);
    // The header starts halfway down the top margin less 4 mm: a margin of 20 puts it at 8 mm. A
    // margin of 2 gives -1 mm, which is held at 0.
    int headerTop = MmToPixels((top - 4) / 2, caps.vertRes, caps.vertSize);
    settings.headerTop = headerTop > 0 ? headerTop : 0;
    return true;
}

int PageLayout_UnwrappedPages(int lines, int linesPerPage)
{
    if (linesPerPage <= 0 || lines <= 0)
        return 1;
    // 61 lines at 60 a page give 120 / 60 = 2 pages, while 60 lines give 1.
    return (lines + linesPerPage - 1) / linesPerPage;
}

int PageLayout_RowsOf(int length, int charsPerLine)
{
    if (length <= 0 || charsPerLine <= 0)
        return 1;
    return (length + charsPerLine - 1) / charsPerLine;
}

void PageLayout_NextRow(PageStart &at, int end, int charsPerLine)
{
    at.column += charsPerLine;
    // Reaching the end exactly also moves on, so 80 columns at 80 per row take one row without a
    // blank second one. An empty line still uses a row.
    if (at.column >= end) {
        at.line++;
        at.column = 0;
    }
}

int PageLayout_Paginate(const std::vector<int> &ends, int firstLine, int firstColumn, int charsPerLine,
                        int linesPerPage, int visibleLine, std::vector<PageStart> &pages, int &currentPage)
{
    pages.clear();
    currentPage = 1;
    PageStart at = {firstLine, firstColumn};
    const int lastLine = firstLine + (int)ends.size();
    pages.push_back(at);
    int rows = 0;
    // Row by row; a page begins after every linesPerPage rows.
    while (at.line < lastLine && charsPerLine > 0 && linesPerPage > 0) {
        if (rows == linesPerPage) {
            pages.push_back(at);
            rows = 0;
        }
        // Overwritten by each later page that qualifies. A visible line before the range leaves
        // page 1, one after the range gives the last page.
        if (at.line <= visibleLine)
            currentPage = (int)pages.size();
        PageLayout_NextRow(at, ends[at.line - firstLine], charsPerLine);
        rows++;
    }
    // When the loop is skipped, for an empty range or a size of zero, the two equal entries still
    // count as one page.
    pages.push_back(at); // where the page after the last would begin
    return (int)pages.size() - 1;
}

// ---- page field codes ----

namespace {

// Collects the pieces and keeps the whole within PAGE_TEXT_MAX characters.
struct PieceWriter {
    std::vector<PageTextPiece> &pieces;
    int row = 0;
    UINT align = DT_CENTER;
    int total = 0;

    bool Full() const { return total >= PAGE_TEXT_MAX; }
    void Append(const char *text, size_t length)
    {
        // total never exceeds PAGE_TEXT_MAX, so the remaining room cannot be negative before the
        // cast to size_t.
        if (length > (size_t)(PAGE_TEXT_MAX - total))
            length = (size_t)(PAGE_TEXT_MAX - total);
        if (!length)
            return;
        // A piece begins only when text arrives under a new row or alignment, so codes that merely
        // switch these leave no empty pieces.
        if (pieces.empty() || pieces.back().row != row || pieces.back().align != align)
            pieces.push_back(PageTextPiece{row, align, std::string()});
        pieces.back().text.append(text, length);
        total += (int)length;
    }
    void Append(const char *text) { Append(text ? text : "", text ? strlen(text) : 0); }
};

// The file name of a path: what follows its last backslash.
const char *FileNameOf(const char *path)
{
    if (!path)
        return nullptr;
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

} // namespace

// Text starts centred on row 0. For page 3 of a document named a.txt, "&D&RPage &N" gives "a.txt"
// centred and "Page 3" right-aligned, both on row 0.
void PageFieldCode_Expand(const char *codes, const PageFieldValues &values, std::vector<PageTextPiece> &pieces)
{
    pieces.clear();
    if (!codes)
        return;
    PieceWriter out{pieces};
    char number[16];
    for (const char *p = codes; *p && !out.Full(); ++p) {
        // The row break is written as two characters, a backslash and an n. The alignment carries
        // over to the new row.
        if (p[0] == '\\' && p[1] == 'n') {
            out.row++;
            ++p;
            continue;
        }
        // An "&" at the very end has no code letter and prints as itself.
        if (p[0] != '&' || !p[1]) {
            out.Append(p, 1);
            continue;
        }
        switch (p[1]) {
        case 'D': out.Append(FileNameOf(values.path)); break;
        case 'P': out.Append(values.path); break;
        case 'U': out.Append(values.user); break;
        case 'N': snprintf(number, sizeof(number), "%d", values.page); out.Append(number); break;
        case 'M': snprintf(number, sizeof(number), "%d", values.pageCount); out.Append(number); break;
        case 'T': out.Append(values.date); break;
        case 'Z': out.Append(values.time); break;
        case 'L': out.align = DT_LEFT; break;
        case 'R': out.align = DT_RIGHT; break;
        case 'C': out.align = DT_CENTER; break;
        default:
            // No code: the "&" and its character print as they stand.
            out.Append(p, 2);
            break;
        }
        ++p;
    }
}

// ---- print palette ----

int PrintPalette_Grey(COLORREF color)
{
    // The weights add up to 256, so white stays 255 and black 0.
    return (77 * GetRValue(color) + 151 * GetGValue(color) + 28 * GetBValue(color)) / 256;
}

void PrintPalette_GreyPair(int &text, int &background)
{
    const int kContrast = 200;
    // The lighter side stays lighter. Text 230 on 100 moves the background to 30; text 150 on 100
    // would need -50, so the pair becomes 200 on 0. Equal greys fall to the other branch and end
    // as dark text on a light background.
    if (text > background && text - background < kContrast) {
        background = text - kContrast;
        if (background < 0) {
            text = kContrast;
            background = 0;
        }
    } else if (background >= text && background - text < kContrast) {
        text = background - kContrast;
        if (text < 0) {
            background = kContrast;
            text = 0;
        }
    }
}

ColorEntry PrintPalette_Entry(const ColorEntry &entry, int flags)
{
    const COLORREF kWhite = 0xFFFFFF, kBlack = 0;
    COLORREF background = entry.background == COLOR_SYSTEM ? kWhite : entry.background;
    COLORREF text = entry.text == COLOR_SYSTEM ? kBlack : entry.text;
    // Black and white wins when both flags are set.
    if (flags & PRINT_BLACK_WHITE) {
        background = kWhite;
        text = kBlack;
    } else if (flags & PRINT_GREY) {
        int textGrey = PrintPalette_Grey(text), backgroundGrey = PrintPalette_Grey(background);
        PrintPalette_GreyPair(textGrey, backgroundGrey);
        // The multiplication copies the grey into all three channels: 200 (0xC8) becomes 0xC8C8C8.
        text = (COLORREF)textGrey * 0x010101;
        background = (COLORREF)backgroundGrey * 0x010101;
    }
    int style = entry.style;
    // -1 has every bit set and would pass the flag test, so it is excluded first and stays -1.
    // With the flag set, the bits above the low four become the style.
    if (style != -1 && (style & COLOR_STYLE_PRINT))
        style >>= 4;
    return ColorEntry{background, text, 0, style, nullptr};
}
