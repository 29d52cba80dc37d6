// The process-wide print settings of the character-cell views: six settings
// kept in the registry as the binary value "Print" beside "Header" and
// "Footer", then the state of one print job.
#pragma once

#include "Editor/Syntax/ColorTable.h"

#include <windows.h>

// Flags.
const int PRINT_BLACK_WHITE = 0x1;
const int PRINT_GREY = 0x2;
const int PRINT_COLOR = 0x4;
const int PRINT_WRAP = 0x8;
const int PRINT_SAME_FONT = 0x10;
const int PRINT_FRAME = 0x20;
const int PRINT_FILL_FRAME = 0x40;

// Limits of the settings (the page setup checks them, reading clamps).
const int PRINT_LINES_MIN = 20;
const int PRINT_LINES_MAX = 250;
const int PRINT_MARGIN_MAX = 100; // millimetres

// Size of the registry value "Print": the six settings and reserved zeros.
const int PRINT_RECORD_SIZE = 128;

struct PrintSettings {
    // Settings.
    int linesPerPage = 60;
    int topMargin = 20; // millimetres
    int bottomMargin = 10;
    int leftMargin = 20;
    int rightMargin = 10;
    int flags = PRINT_BLACK_WHITE | PRINT_WRAP;
    char *header = nullptr; // heap strings or null
    char *footer = nullptr;
    // State of the current print job.
    CColorTable palette;
    int paletteCount = 0;
    HFONT baseFont = nullptr;
    HFONT headerFont = nullptr;
    HFONT styleFonts[8] = {};
    int leftEdge = 0, topEdge = 0;
    int headerTop = 0, footerTop = 0;
    int charWidth = 0, lineHeight = 0;
    int charsPerLine = 0;
    int pageCount = 0;
    int range[4] = {}; // first column, last column, first line, last line
};

// The one record of the process.
PrintSettings &PrintSettings_Get();

// The registry form of the six settings (PRINT_RECORD_SIZE bytes).
void PrintSettings_ToRecord(const PrintSettings &settings, unsigned char *record);
// Takes the settings the value's bytes hold, limited to the ranges above;
// fields beyond its size stay.
void PrintSettings_FromRecord(PrintSettings &settings, const unsigned char *record, int size);
// Replaces a heap text (null or empty text: none).
void PrintSettings_SetText(char *&field, const char *text);
