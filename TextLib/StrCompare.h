// Case change of names and words, natural comparison (digit runs by value,
// accents folded), a simple path comparison and comparisons of UTF-16 text
// with 8-bit text.
#pragma once

#include <array>

// Flags of Str_ChangeCaseA/W.  Without CASE_UPPER and CASE_LOWER every word
// is capitalised: its first letter capital, the others small.
constexpr unsigned CASE_UPPER = 0x1;           // all letters capital
constexpr unsigned CASE_LOWER = 0x2;           // all letters small (without CASE_UPPER)
constexpr unsigned CASE_LAST_DOT_SMALL = 0x200; // then make small the letter after the last '.'
constexpr unsigned CASE_PATH_SEGMENTS = 0x400;  // segments end at '\', '/' and NUL
constexpr unsigned CASE_WORD_SEGMENTS = 0x800;  // segments end at every non-word character
constexpr unsigned CASE_KEEP_FIRST = 0x1000;    // capitalising leaves first letters as they are
constexpr unsigned CASE_LATIN1 = 0x2000;        // Latin-1 letters are letters too
constexpr unsigned CASE_IF_NO_CAPITAL = 0x4000; // change only a text or segment without capitals
constexpr unsigned CASE_IF_NO_SMALL = 0x8000;   // change only one without small letters
// Both: change only a text whose letters are all of one case; in segment
// mode what has been seen is kept across segments.
constexpr unsigned CASE_IF_ONE_CASE = 0xC000;

// Writes the converted source to dest (which may be source) and terminates
// it; dest holds at least the source's length plus one.  The signs 0xD7 and
// 0xF7 are word characters but no letters, so they never change.  In the
// wide form a unit above 255 is no word character and is copied unchanged.
void Str_ChangeCaseA(char *dest, const char *source, unsigned flags);
void Str_ChangeCaseW(wchar_t *dest, const wchar_t *source, unsigned flags);

// Maps the bytes 0x80-0xFF (index byte - 0x80) for the natural comparison:
// accented letters to their base letters; other values to themselves.
extern const std::array<unsigned char, 128> NaturalFoldTable;

// Natural order: digit runs compare by their decimal value (of any length;
// with equal values the run with more leading zeros comes first), accented
// Latin-1 letters as their base letters, '.' below every printable character,
// '/' and '\' as 0, '_' as a blank.  The NoCase forms take capitals as small
// letters.  The N forms stop after n steps, each character pair and each
// pair of digit runs being one step, and read digit runs of at most the
// remaining steps.  Results: negative, 0 or positive.
int Str_CompareNaturalA(const char *a, const char *b);
int Str_CompareNaturalW(const wchar_t *a, const wchar_t *b);
int Str_CompareNaturalNA(const char *a, const char *b, int n);
int Str_CompareNaturalNW(const wchar_t *a, const wchar_t *b, int n);
int Str_CompareNaturalNoCaseA(const char *a, const char *b);
int Str_CompareNaturalNoCaseW(const wchar_t *a, const wchar_t *b);
int Str_CompareNaturalNoCaseNA(const char *a, const char *b, int n);
int Str_CompareNaturalNoCaseNW(const wchar_t *a, const wchar_t *b, int n);

// Compares at most n characters of two paths: '\' and '/' are equal and
// sort lowest, '.' next; a text that ends first sorts first.  The NoCase
// forms take A-Z as a-z.
int Path_CompareSimpleNA(const char *a, const char *b, int n);
int Path_CompareSimpleNW(const wchar_t *a, const wchar_t *b, int n);
int Path_CompareSimpleNoCaseNA(const char *a, const char *b, int n);
int Path_CompareSimpleNoCaseNW(const wchar_t *a, const wchar_t *b, int n);

// Unit minus byte at the first difference within n, 0 when equal over n or
// up to a common end.  The NoCase form takes A-Z as a-z on both sides.
int Str_CompareWideNarrowN(const wchar_t *wide, const char *narrow, int n);
int Str_CompareWideNarrowNoCaseN(const wchar_t *wide, const char *narrow, int n);
