// Character terms shared by the scanners, on counted line text (the lines
// the editor hands out carry no terminator).
#pragma once

#include "TextLib/CharClass.h"

// A blank: blank, tab or line end.
constexpr uint32_t SCAN_BLANK = CC_TAB | CC_SPACE | CC_NEWLINE;
// Blank or tab only.
constexpr uint32_t SCAN_SPACE = CC_TAB | CC_SPACE;
// An identifier character: digit, ASCII letter or '_'.
constexpr uint32_t SCAN_IDENT = CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE;
// What may start a name: an ASCII letter or '_'.
constexpr uint32_t SCAN_IDENT_START = CC_UPPER | CC_LOWER | CC_UNDERSCORE;
// What must not follow a keyword: an identifier character or a high byte.
constexpr uint32_t SCAN_WORD = SCAN_IDENT | CC_HIGH;

// A form feed or vertical tab, which separate like blanks (GNU sources put
// a form feed alone on the line between the parts of a file).
inline bool Scan_IsPageBreak(int c)
{
    return c == '\f' || c == '\v';
}

// Class bits of a byte.
inline uint32_t Scan_ClassOf(char c)
{
    return CharClassTable[(unsigned char)c];
}

// True when position `pos` of a text of `length` bytes holds a character of the classes.
inline bool Scan_IsClassAt(const char *text, int pos, int length, uint32_t mask)
{
    return pos >= 0 && pos < length && (Scan_ClassOf(text[pos]) & mask) != 0;
}

// Position after the run of characters of the classes that starts at `pos`.
inline int Scan_SkipClass(const char *text, int pos, int length, uint32_t mask)
{
    return pos >= length ? pos : pos + Str_SpanClassNA(text + pos, mask, length - pos);
}

// True when the keyword stands at `pos` as a whole word: the same bytes
// (ASCII letters in either case when noCase) and no word character after it.
bool Scan_IsKeywordAt(const char *text, int pos, int length, const char *keyword, bool noCase);

#include "TextLib/CharSet.h"

// A character set built at compile time from the characters of a text.
constexpr CharSet Scan_MakeCharSet(const char *chars)
{
    CharSet set{};
    for (; *chars; ++chars) {
        unsigned c = (unsigned char)*chars;
        set.words[c / 32] |= 1u << (c % 32);
    }
    return set;
}
