// The colour table of the character-cell views: named colour entries that
// cell attributes refer to by index, and the operations on such a table.
#pragma once

#include <windows.h>

// Style bits of an entry.  With COLOR_STYLE_PRINT set, bits 4 to 6 hold a
// separate style for printing.
const int COLOR_STYLE_BOLD = 0x1;
const int COLOR_STYLE_ITALIC = 0x2;
const int COLOR_STYLE_UNDERLINE = 0x4;
const int COLOR_STYLE_PRINT = 0x100;

// Stands for the system colour (window or window text) in a colour field.
const COLORREF COLOR_SYSTEM = (COLORREF)-1;

struct ColorEntry {
    COLORREF background; // COLOR_SYSTEM: the system window colour
    COLORREF text;       // COLOR_SYSTEM: the system window-text colour
    int id;              // how schemes and the registry name the entry; 0 none
    int style;           // COLOR_STYLE_ bits
    char *name;          // heap string; null marks the end of a table
};

// A heap array of entries ended by an entry without name; a null array is an
// empty table.  The table owns the array and the names.
class CColorTable {
public:
    CColorTable() : m_entries(nullptr) {}
    ~CColorTable() { Free(*this); }
    CColorTable(const CColorTable &) = delete;
    CColorTable &operator=(const CColorTable &) = delete;

    ColorEntry *m_entries;

    // Entries before the end marker (0 for a null array).
    static int Count(const ColorEntry *entries);
    // With a non-zero id the entry of that id; with id 0 and no name entry 0;
    // with id 0 and a name the entry of exactly that name.  -1 when not found
    // and always for an empty table.
    static int Find(const ColorEntry *entries, const char *name, int id);
    // Gives the entry that Find(name, id) finds the id, colours and style (its
    // name stays); 1 when one was found, else 0.
    static int Set(CColorTable &table, COLORREF text, COLORREF background, const char *name, int id,
                   int style);
    // Appends an entry with a copy of the name; an id another entry already
    // has is stored as 0.  Returns the new entry count (the old one when
    // memory runs out).
    static int Add(CColorTable &table, COLORREF text, COLORREF background, const char *name, int id,
                   int style);
    // Frees the names and the array; the table becomes empty.
    static void Free(CColorTable &table);
    // A 256-byte map from id to entry index + 1 (0: no entry), for ids 0 to
    // 255 and entry indexes 0 to 254; the caller frees it with delete[].
    static unsigned char *BuildIdIndex(const ColorEntry *entries);
};
