// The arithmetic of a print job, kept free of devices so that it can be
// checked on its own: the page metrics from the printer's capabilities, the
// pages of a text with and without wrapping, the page field codes of header
// and footer, and the colours of the print palette.
#pragma once

#include "Editor/View/PrintSettings.h"

#include <windows.h>

#include <string>
#include <vector>

// What the layout needs of the printer (GetDeviceCaps).
struct PrintDeviceCaps {
    int horzRes, vertRes;     // pixels
    int horzSize, vertSize;   // millimetres
    int logPixelsX, logPixelsY;
};

// Fills the metrics of the job (edges, header and footer tops, character
// width, line height, characters per line) from the settings and the
// device.  False, with the metrics left as they were, when the page leaves
// no line height, character width or column (margins larger than the paper,
// a device without size, too few lines per page).
bool PageLayout_Compute(PrintSettings &settings, const PrintDeviceCaps &caps);

// Pages of `lines` lines without wrapping: rounded up, at least 1.
int PageLayout_UnwrappedPages(int lines, int linesPerPage);
// Printed rows of a line part of `length` cells: 1 for an empty one.
int PageLayout_RowsOf(int length, int charsPerLine);

// Where a page begins.
struct PageStart {
    int line;
    int column;
};

// Moves to the next printed row of a wrapped line whose printed part ends at
// column `end`: charsPerLine columns on, or to column 0 of the next line.
void PageLayout_NextRow(PageStart &at, int end, int charsPerLine);

// The wrapped pages of a print range.  `ends` holds, for every line of the
// range from `firstLine` on, the column where its printed part ends (the
// line's length, on the range's last line limited to the last column);
// printing starts at `firstColumn` of the first line.  Fills `pages` with
// the start of every page plus one entry past the last page, and returns
// the page count (at least 1); `currentPage` (1-based) becomes the last
// page that holds `visibleLine`.
int PageLayout_Paginate(const std::vector<int> &ends, int firstLine, int firstColumn, int charsPerLine,
                        int linesPerPage, int visibleLine, std::vector<PageStart> &pages, int &currentPage);

// ---- page field codes ----

// Longest expanded header or footer text.
const int PAGE_TEXT_MAX = 448;

// Values of the field codes for one page.
struct PageFieldValues {
    const char *path;  // the document's path, null without a document
    const char *user;  // "&U"
    int page;          // "&N"
    int pageCount;     // "&M"
    const char *date;  // "&T"
    const char *time;  // "&Z"
};

// One piece of an expanded text: the row it stands on and its alignment
// (DT_LEFT, DT_CENTER or DT_RIGHT).
struct PageTextPiece {
    int row;
    UINT align;
    std::string text;
};

// Expands the field codes of a header or footer text into pieces; the
// expanded text as a whole is cut at PAGE_TEXT_MAX characters.
void PageFieldCode_Expand(const char *codes, const PageFieldValues &values, std::vector<PageTextPiece> &pieces);

// ---- print palette ----

// The grey levels of a text and background pair (0 to 255 each): at least
// 200 levels apart so that the text stays readable on paper.
void PrintPalette_GreyPair(int &text, int &background);
// Grey level of a colour.
int PrintPalette_Grey(COLORREF color);
// The print form of a view colour entry under the colour flags (PRINT_BLACK_WHITE,
// PRINT_GREY, PRINT_COLOR); system colours print as black text on white.
ColorEntry PrintPalette_Entry(const ColorEntry &entry, int flags);
