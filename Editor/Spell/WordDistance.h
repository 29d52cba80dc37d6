// How much two words sound and look alike: every byte folds to a sound
// class, the folded words are compacted (doubled letters, vowel runs and
// silent letters removed) and compared.  0 means identical, 1 alike but for
// case or spelling of the same sounds, up to 251 farther apart, 255 not
// similar.  The spell check ranks its suggestions by it.
#pragma once

#include <wchar.h>

// Builds the process-wide fold table: digits fold to 0, letters to their
// capitals, C/P/T/V/Y (the capitals only) to K/B/D/F/I, everything else to a
// blank; then each (character, class) pair of `pairs` is applied up to a
// zero character or class.  Null pairs apply none.
void WordFoldInit(const char *pairs);
// The same with pairs of UTF-16 units; pairs with a unit of 255 or more are
// left out.
void WordFoldInitW(const wchar_t *pairs);

// Distance of two zero-terminated words: 0 to 251, or 255.  UTF-16 units
// fold by their low byte.
int WordDistance(const char *a, const char *b);
int WordDistanceW(const wchar_t *a, const wchar_t *b);

// Smallest distance between a word of one phrase and a word of the other
// (at most eight words each, split at blanks and tabs): 0 to 250, or 255.
int PhraseDistance(const char *a, const char *b);
int PhraseDistanceW(const wchar_t *a, const wchar_t *b);
