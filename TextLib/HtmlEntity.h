// HTML character references: the entity tables and the reader of one
// reference.
#pragma once

#include <stdint.h>

// One named character reference.  Tables are sorted by the byte values of
// the names so that they can be searched by halving.
struct HtmlEntity {
    uint16_t codePoint;
    uint16_t nameLength;
    char name[8];
};

// amp, apos, gt, lt and quot.
constexpr int HTML_ENTITY_SMALL_COUNT = 5;
extern const HtmlEntity HtmlEntityTableSmall[HTML_ENTITY_SMALL_COUNT];
// The 96 HTML 4 names of U+00A0 to U+00FF, the five above and euro.
constexpr int HTML_ENTITY_LARGE_COUNT = 102;
extern const HtmlEntity HtmlEntityTableLarge[HTML_ENTITY_LARGE_COUNT];

// Compares the text with an entry's name for the table search: 0 when the
// text holds the name followed by a character outside 'A'-'z' (0x41-0x7A),
// else negative or positive as the text sorts before or after the name.
int Html_CompareEntityName(const char *text, const HtmlEntity *entry);
int Html_CompareEntityNameW(const wchar_t *text, const HtmlEntity *entry);

// Reads the reference that follows an '&': a name of the table, '#' and
// decimal digits, or '#x' and hexadecimal digits, each optionally followed by
// ';'.  Returns the characters used, 0 when no reference is there
// (codePoint is then '&').  A number above U+10FFFF or in the surrogate range
// gives U+FFFD.  The N forms read at most n characters.
int Html_ParseEntityA(const char *text, unsigned *codePoint, const HtmlEntity *table, int count);
int Html_ParseEntityW(const wchar_t *text, unsigned *codePoint, const HtmlEntity *table,
                      int count);
int Html_ParseEntityNA(const char *text, int n, unsigned *codePoint, const HtmlEntity *table,
                       int count);
int Html_ParseEntityNW(const wchar_t *text, int n, unsigned *codePoint, const HtmlEntity *table,
                       int count);
