// Small structured pieces of text: the next token of a line, the index of a
// word in a separated list or an array of texts, and the selection of
// separated fields by number or by bit mask.
#pragma once

#include <stdint.h>

#include "TextLib/CharSet.h"

// --- Tokens ----------------------------------------------------------------
//
// A token is a plain word, ended by a control character, the blank, ',' or
// ';', or a run in quotes or brackets that starts with the character `open`:
// '(' closes with ')', '<' with '>', '[' with ']', '{' with '}', every other
// opening character with itself.  The inner text of a quoted token ends at
// the closing character, a NUL, LF or CR; an `escape` character (0 for none)
// and the character after it belong to the inner text.  An `open` of 0 reads
// every token as a plain word.  Leading blanks and tabs are passed over.
//
// n is the text length, or a length that carries a required key character:
// TOKEN_KEY_MARK | (key << TOKEN_KEY_SHIFT) | length, length in the low 16
// bits.  The key (such as '=') must then follow the leading blanks; it is
// passed over with the blanks after it before the token is read, and without
// it there is no token.  Any other n of 0 or below gives no token.
//
// Results are the index just past the token: past the closing character of a
// quoted token, else at the character that ended it.  Without a token the
// result is where reading stopped (0 when the key is missing), dest gets the
// empty text and `copied` 0.  The copying forms store at most size-1
// characters of the token (of the inner text of a quoted one, escapes kept)
// and terminate dest whenever size >= 1.
constexpr uint32_t TOKEN_KEY_MARK = 0xD7000000;
constexpr int TOKEN_KEY_SHIFT = 16;

// The characters that end a plain token: 0x00-0x20, ',' and ';'.
extern const CharSet TokenStopSet;

int Str_TokenEndNA(const char *text, unsigned escape, unsigned open, int n);
int Str_TokenEndNW(const wchar_t *text, unsigned escape, unsigned open, int n);
int Str_GetTokenNA(char *dest, const char *text, int size, unsigned escape, unsigned open, int n);
int Str_GetTokenNW(wchar_t *dest, const wchar_t *text, int size, unsigned escape, unsigned open,
                   int n);
int Str_GetTokenExNA(char *dest, const char *text, int *copied, int size, unsigned escape,
                     unsigned open, int n);
int Str_GetTokenExNW(wchar_t *dest, const wchar_t *text, int *copied, int size, unsigned escape,
                     unsigned open, int n);

// The same, with a plain word being the run of characters whose class meets
// `mask` (a UTF-16 unit above 255 has the class CC_OTHER).
int Str_TokenEndClassNA(uint32_t mask, const char *text, unsigned escape, unsigned open, int n);
int Str_TokenEndClassNW(uint32_t mask, const wchar_t *text, unsigned escape, unsigned open, int n);
int Str_GetTokenClassNA(uint32_t mask, char *dest, const char *text, int size, unsigned escape,
                        unsigned open, int n);
int Str_GetTokenClassNW(uint32_t mask, wchar_t *dest, const wchar_t *text, int size,
                        unsigned escape, unsigned open, int n);
int Str_GetTokenClassExNA(uint32_t mask, char *dest, const char *text, int *copied, int size,
                          unsigned escape, unsigned open, int n);
int Str_GetTokenClassExNW(uint32_t mask, wchar_t *dest, const wchar_t *text, int *copied,
                          int size, unsigned escape, unsigned open, int n);

// --- Word lists and arrays -------------------------------------------------
//
// Index of the word among the items of a list cut at each `separator` (a
// separator at the end makes an empty last item; an empty list has no
// items), or among the entries of an array, walked until a null entry or
// `count` entries (a negative count: until the null entry); -1 when absent.
// NoCase forms fold the ASCII letters.  In the N forms the word is its first
// wordLength characters (a negative length counts as 0); an array entry then
// matches when it equals them and ends there.
int Str_IndexInListA(const char *word, const char *list, unsigned separator);
int Str_IndexInListW(const wchar_t *word, const wchar_t *list, unsigned separator);
int Str_IndexInListNoCaseA(const char *word, const char *list, unsigned separator);
int Str_IndexInListNoCaseW(const wchar_t *word, const wchar_t *list, unsigned separator);
int Str_IndexInListNA(const char *word, const char *list, int wordLength, unsigned separator);
int Str_IndexInListNW(const wchar_t *word, const wchar_t *list, int wordLength,
                      unsigned separator);
int Str_IndexInListNoCaseNA(const char *word, const char *list, int wordLength,
                            unsigned separator);
int Str_IndexInListNoCaseNW(const wchar_t *word, const wchar_t *list, int wordLength,
                            unsigned separator);
int Str_IndexInArrayA(const char *word, const char *const *array, int count);
int Str_IndexInArrayW(const wchar_t *word, const wchar_t *const *array, int count);
int Str_IndexInArrayNoCaseA(const char *word, const char *const *array, int count);
int Str_IndexInArrayNoCaseW(const wchar_t *word, const wchar_t *const *array, int count);
int Str_IndexInArrayNA(const char *word, const char *const *array, int wordLength, int count);
int Str_IndexInArrayNW(const wchar_t *word, const wchar_t *const *array, int wordLength,
                       int count);
int Str_IndexInArrayNoCaseNA(const char *word, const char *const *array, int wordLength,
                             int count);
int Str_IndexInArrayNoCaseNW(const wchar_t *word, const wchar_t *const *array, int wordLength,
                             int count);

// --- Field selection -------------------------------------------------------
//
// Fields of a text end at the separator or the NUL and are numbered from 0;
// a separator at the very end of the text starts no further field.  A
// selector of 0 or more selects the field of that number; a negative
// selector (FIELD_SELECT_MASK set) selects field k when bit k of its low 31
// bits is set.  Items are the entries of an array, walked until a null entry
// or `count` entries (a negative count: until the null entry).
constexpr uint32_t FIELD_SELECT_MASK = 0x80000000;

// The selected fields (items) one after another, without separators, cut at
// size-1 and terminated; returns the length.
int Str_SelectFieldsA(char *dest, const char *text, int size, int select, unsigned separator);
int Str_SelectFieldsW(wchar_t *dest, const wchar_t *text, int size, int select,
                      unsigned separator);
int Str_SelectItemsA(char *dest, const char *const *items, int size, int select, int count);
int Str_SelectItemsW(wchar_t *dest, const wchar_t *const *items, int size, int select,
                     int count);

// Start and length of field `index`; when the text has fewer fields,
// defaultText and its length (0 for a null default).  length may be null.
const char *Str_GetFieldA(const char *text, int index, unsigned separator, int *length,
                          const char *defaultText);
const wchar_t *Str_GetFieldW(const wchar_t *text, int index, unsigned separator, int *length,
                             const wchar_t *defaultText);

// Total length of the selected fields (items).  firstOffset receives the
// offset of the first selected field, or the text's length when none is
// selected; firstIndex the index of the first selected item, or the number of
// items walked.  Both pointers may be null.
int Str_MeasureFieldsA(const char *text, int select, unsigned separator, int *firstOffset);
int Str_MeasureFieldsW(const wchar_t *text, int select, unsigned separator, int *firstOffset);
int Str_MeasureItemsA(const char *const *items, int select, int count, int *firstIndex);
int Str_MeasureItemsW(const wchar_t *const *items, int select, int count, int *firstIndex);
