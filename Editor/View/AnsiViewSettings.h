// The settings of the character-cell views, one block per settings name and
// shared by every view of that name: the view font and its style variants,
// the colour table, and their registry form below the settings key.
#pragma once

#include "Editor/Syntax/ColorTable.h"

#include <windows.h>

class CRegKeys;

// Flags of a font record.
const int ANSIFONT_BOLD = 0x1;
const int ANSIFONT_ITALIC = 0x2;
const int ANSIFONT_UNDERLINE = 0x4;
const int ANSIFONT_FIXED = 0x8;
const int ANSIFONT_CLIP = 0x10; // clip precision 15

// The registry binary value "Font" (44 bytes).
struct AnsiFontRecord {
    int width;  // pixels, 0 = the font's own
    int height; // pixels
    int flags;  // ANSIFONT_ bits
    char faceName[32];
};
static_assert(sizeof(AnsiFontRecord) == 44, "the registry layout of the font record");

// The logical font of a record.
void AnsiFont_ToLogFont(const AnsiFontRecord &record, LOGFONTA &lf);
// Makes a GDI font from a record; null when it cannot be made.
HFONT AnsiFont_Create(const AnsiFontRecord &record);
// Whether the system gave the font the face asked for (it substitutes
// another for a face it lacks).
bool AnsiFont_HasFace(HFONT font, const char *face);

// Average character width and height of a font; false when the font cannot
// be measured.  A null DC measures on the screen.
bool AnsiFont_Measure(HFONT font, HDC dc, int &width, int &height);

struct AnsiViewSettings {
    int refCount;
    int id;                // serial number of the block
    HFONT baseFont;
    HFONT styleFonts[8];   // by style bits; an entry may be baseFont itself
    int colorCount;
    AnsiFontRecord font;
    CColorTable colors;
    unsigned char *idIndex; // colour id -> entry index + 1, built on demand
    char *registryPath;     // the settings key, heap string or null
    const char *name;       // the settings name (the caller's string)
    int cellWidth;
    int cellHeight;
};

// A new block of the name: reference count 1, the next serial number, a fixed
// pitch font record and the entry "Standard" (system colours, id 1).
AnsiViewSettings *AnsiViewSettings_New(const char *name);
// Drops a reference; the last one frees the table, the fonts (each once) and
// the block.
void AnsiViewSettings_Release(AnsiViewSettings *block);

// Makes the record's font (or, when the system lacks that face, the first of
// "Courier", "Terminal", "Fixedsys" it has, else its own choice) the base font; size 0 keeps the record, another size makes a plain fixed
// pitch record of that height (6 to 48) on the given face.  False, and
// nothing changed, when no face works.
bool AnsiViewSettings_SetFont(AnsiViewSettings &block, int size, const char *face);
// Cell size from the base font measured on the DC, and the eight style fonts
// of that cell size (a style whose font does not keep the cell size uses the
// base font).  False when the base font cannot be measured.
bool AnsiViewSettings_BuildStyleFonts(AnsiViewSettings &block, HDC dc);

// Appends a colour entry, or with a negative id finds the entry of the id's
// low 31 bits: the entry's index.
int AnsiViewSettings_AddColor(AnsiViewSettings &block, COLORREF text, COLORREF background, const char *name,
                              int id, int style);

// Reads "Font" (into the record only), "Print", "Header" and "Footer" from
// the open key; a missing "Header" or "Footer" empties that text.
// True when a font record was read.
bool AnsiViewSettings_ReadValues(AnsiViewSettings &block, CRegKeys &keys);
// Reads the subkeys of "Colors"; false when it cannot be opened.
bool AnsiViewSettings_ReadColors(AnsiViewSettings &block, CRegKeys &keys);
// Writes everything to the key open for writing; false when "Colors" cannot
// be opened.
bool AnsiViewSettings_Write(const AnsiViewSettings &block, CRegKeys &keys);

// The settings key of a name: a name starting with "#" is the key itself
// (without the "#"); else the explicit base (when given) or the application
// key "Software\<registry key>\<profile name>", then "\" and the name.  Parts
// are appended only while the whole fits the capacity with its terminator.
// Returns the length (0 for a capacity of 0 or less).
int AnsiViewSettings_BuildRegistryPath(char *buffer, int capacity, const char *name, const char *explicitBase);

// The cell size of the font stored below a settings key (the user's key
// first, then the machine's; without a path or a stored font "Courier" at
// height 15) measured on the screen; false unless both are positive.
bool AnsiViewSettings_CellSizeFromRegistry(const char *path, int &width, int &height);
