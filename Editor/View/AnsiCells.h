// The cell renderer of the character-cell views: draws a line's characters
// onto the fixed cell grid whatever their glyph widths, expands tabs,
// decodes UTF-8 and applies each cell's attribute (colour entries and style
// font), and selects attributes into a device context.
#pragma once

#include <windows.h>

struct AnsiViewSettings;

// Flags of AnsiCells_Draw (bits 12-31: the signed x pixel that tab stops
// count from).
const unsigned CELLS_PRINT = 0x1;       // print character width and the print palette
const unsigned CELLS_ONE_MORE = 0x100;  // paint one more cell after the text
const unsigned CELLS_TO_EDGE = 0x200;   // paint from the text's end to the right edge
const unsigned CELLS_UTF8 = 0x400;      // the text is UTF-8
const unsigned CELLS_MARKER = 0x800;    // bit 7 of an attribute marks a misspelt word
const int CELLS_ORIGIN_SHIFT = 12;
const int CELLS_MAX = 1024;             // characters drawn at most

// Bits of a layout table entry (the low 16 bits hold the x pixel).
const unsigned CELL_SEQUENCE_SHIFT = 24; // bits 24-27: bytes of a decoded UTF-8 character
const unsigned CELL_NARROW = 0x20000000;
const unsigned CELL_WIDE = 0x40000000;
const unsigned CELL_OVERHANG = 0x80000000;

// What the renderer needs of a view: its settings block (fonts, colour
// table), its cell size and the caches of what is selected into the DC.
struct AnsiCellPainter {
    const AnsiViewSettings *settings;
    int cellWidth;
    int cellHeight;
    int lastAttribute;      // -1: none selected yet
    int lastStyle;
    int lastPrintAttribute;

    void ResetCaches() { lastAttribute = lastStyle = lastPrintAttribute = -1; }
};

// Selects text colour, background and font of a cell attribute: the low
// byte names the entry of text colour and style, the high byte the entry of
// the background (0: the low byte's).  An index outside the table means
// entry 0.  With CELLS_PRINT the attribute indexes the print palette.
// Returns the attribute selected before.
int AnsiCells_SelectAttribute(HDC dc, AnsiCellPainter &painter, int attribute, unsigned flags);

// Draws count characters of text with one attribute each (with
// CELLS_ONE_MORE or CELLS_TO_EDGE, attributes[count] is the attribute of the
// rest) into the row of rect; a tab width of 0 means 4.  Returns the pixels
// drawn from the rectangle's left edge.  layout, when given, receives one
// entry per character and the end x after them (CELLS_MAX + 1 entries).
int AnsiCells_Draw(HDC dc, AnsiCellPainter &painter, const RECT &rect, const char *text,
                   const unsigned short *attributes, int count, unsigned flags, int tabWidth,
                   unsigned *layout = nullptr);
