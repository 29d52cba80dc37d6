// Character classes of the 256 byte values and the scanning functions built
// on them: spans by class (forwards and backwards), single-character searches
// that may honour an escape character, and character searches bounded by a
// class.
//
// Narrow functions (suffix A) take 8-bit text whose bytes are Latin-1 code
// points, wide functions (suffix W) take UTF-16 units.  N before the suffix
// means the text is bounded by a count of characters; results are counts or
// indexes in characters.
#pragma once

#include <stdint.h>

#include <array>

// Class bits.  Every byte value has at least one of them.
constexpr uint32_t CC_DIGIT = 0x1;
constexpr uint32_t CC_UPPER = 0x2;
constexpr uint32_t CC_LOWER = 0x4;
constexpr uint32_t CC_UNDERSCORE = 0x8;
constexpr uint32_t CC_HIGH = 0x10;
constexpr uint32_t CC_TAB = 0x20;
constexpr uint32_t CC_NEWLINE = 0x40;
constexpr uint32_t CC_SPACE = 0x80;
constexpr uint32_t CC_QUOTE = 0x100;
constexpr uint32_t CC_DOT = 0x200;
constexpr uint32_t CC_APOSTROPHE = 0x400;
constexpr uint32_t CC_DOLLAR = 0x800;
constexpr uint32_t CC_COMMA = 0x1000;
constexpr uint32_t CC_SEMICOLON = 0x2000;
constexpr uint32_t CC_AT = 0x4000;
constexpr uint32_t CC_AMPERSAND = 0x8000;
constexpr uint32_t CC_BINDIGIT = 0x10000;
constexpr uint32_t CC_OCTDIGIT = 0x20000;
constexpr uint32_t CC_HEXLETTER = 0x40000;
constexpr uint32_t CC_HASH = 0x80000;
constexpr uint32_t CC_BACKSLASH = 0x100000;
constexpr uint32_t CC_SLASH = 0x200000;
constexpr uint32_t CC_COLON = 0x400000;
constexpr uint32_t CC_STAR = 0x800000;
constexpr uint32_t CC_QUESTION = 0x1000000;
constexpr uint32_t CC_MINUS = 0x2000000;
constexpr uint32_t CC_PLUS = 0x4000000;
constexpr uint32_t CC_PERCENT = 0x8000000;
constexpr uint32_t CC_LATIN1_UPPER = 0x10000000;
constexpr uint32_t CC_LATIN1_LOWER = 0x20000000;
constexpr uint32_t CC_OTHER = 0x40000000;
constexpr uint32_t CC_NUL = 0x80000000;

// A character argument ORed with this marker makes the class-bounded
// skip-past searches continue through the mask's classes instead of stopping
// at them.
constexpr uint32_t CLASS_WHILE_MARK = 0x57000000;

// The class mask of every byte value.
extern const std::array<uint32_t, 256> CharClassTable;

// Leading characters whose class meets (Span) or misses (SpanNot) the mask.
// NUL ends a span unless the mask holds CC_NUL.  In the wide forms a unit
// above 255 has the class CC_OTHER.
int Str_SpanClassA(const char *text, uint32_t mask);
int Str_SpanClassW(const wchar_t *text, uint32_t mask);
int Str_SpanClassNA(const char *text, uint32_t mask, int n);
int Str_SpanClassNW(const wchar_t *text, uint32_t mask, int n);
int Str_SpanNotClassA(const char *text, uint32_t mask);
int Str_SpanNotClassW(const wchar_t *text, uint32_t mask);
int Str_SpanNotClassNA(const char *text, uint32_t mask, int n);
int Str_SpanNotClassNW(const wchar_t *text, uint32_t mask, int n);

// Characters before `end`, at most n, whose class meets (misses) the mask,
// counted backwards.  NUL is an ordinary character of class CC_NUL here.
int Str_SpanClassBackNA(const char *end, uint32_t mask, int n);
int Str_SpanClassBackNW(const wchar_t *end, uint32_t mask, int n);
int Str_SpanNotClassBackNA(const char *end, uint32_t mask, int n);
int Str_SpanNotClassBackNW(const wchar_t *end, uint32_t mask, int n);

// Single-character searches; ch (and escape) are compared by their low byte,
// in the wide forms by their low 16 bits.
//
// IndexOfChar: index of the first ch, else of the NUL met first, else n.
// SkipPastChar: index just past the first ch, else of the NUL, else n.
// LastIndexOfCharN: index of the last ch among the first n characters (NUL is
// an ordinary character), -1 when none.
// The Esc forms pass over the character that follows `escape` unseen; the
// escape itself never matches, and an escape as the last character in range
// gives n.
int Str_IndexOfCharA(const char *text, unsigned ch);
int Str_IndexOfCharW(const wchar_t *text, unsigned ch);
int Str_IndexOfCharNA(const char *text, unsigned ch, int n);
int Str_IndexOfCharNW(const wchar_t *text, unsigned ch, int n);
int Str_SkipPastCharA(const char *text, unsigned ch);
int Str_SkipPastCharW(const wchar_t *text, unsigned ch);
int Str_SkipPastCharNA(const char *text, unsigned ch, int n);
int Str_SkipPastCharNW(const wchar_t *text, unsigned ch, int n);
int Str_LastIndexOfCharNA(const char *text, unsigned ch, int n);
int Str_LastIndexOfCharNW(const wchar_t *text, unsigned ch, int n);
int Str_IndexOfCharEscNA(const char *text, unsigned ch, int n, unsigned escape);
int Str_IndexOfCharEscNW(const wchar_t *text, unsigned ch, int n, unsigned escape);
int Str_SkipPastCharEscNA(const char *text, unsigned ch, int n, unsigned escape);
int Str_SkipPastCharEscNW(const wchar_t *text, unsigned ch, int n, unsigned escape);

// Class-bounded character searches.  Each character is first tested against
// the class: it ends the scan at its own index when its class meets
// mask ^ CC_NUL (so NUL ends the scan unless the mask holds CC_NUL).  With
// CLASS_WHILE_MARK in ch (SkipPast forms only) the scan instead ends at the
// first character whose class misses the mask.  Then an escape makes the next
// character be passed over unseen, and ch itself gives its index
// (IndexOf forms) or its index plus one (SkipPast forms).  The N forms give n
// when nothing ends the scan.  In the wide forms a unit above 255 counts as a
// member of every class, unless it is ch itself.
int Str_IndexOfCharClassA(uint32_t mask, const char *text, unsigned ch);
int Str_IndexOfCharClassW(uint32_t mask, const wchar_t *text, unsigned ch);
int Str_IndexOfCharClassNA(uint32_t mask, const char *text, unsigned ch, int n);
int Str_IndexOfCharClassNW(uint32_t mask, const wchar_t *text, unsigned ch, int n);
int Str_IndexOfCharClassEscNA(uint32_t mask, const char *text, unsigned ch, int n,
                              unsigned escape);
int Str_IndexOfCharClassEscNW(uint32_t mask, const wchar_t *text, unsigned ch, int n,
                              unsigned escape);
int Str_SkipPastCharClassA(uint32_t mask, const char *text, unsigned ch);
int Str_SkipPastCharClassW(uint32_t mask, const wchar_t *text, unsigned ch);
int Str_SkipPastCharClassNA(uint32_t mask, const char *text, unsigned ch, int n);
int Str_SkipPastCharClassNW(uint32_t mask, const wchar_t *text, unsigned ch, int n);
int Str_SkipPastCharClassEscNA(uint32_t mask, const char *text, unsigned ch, int n,
                               unsigned escape);
int Str_SkipPastCharClassEscNW(uint32_t mask, const wchar_t *text, unsigned ch, int n,
                               unsigned escape);
