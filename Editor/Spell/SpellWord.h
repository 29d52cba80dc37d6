// Reading and checking the words of a text against the main and the
// personal word list.
#pragma once

class CDictionary;

// Check flags, the spell-check flag word of the views.
const int SPELL_SKIP_DIGITS = 0x1;    // words with digits are exempt
const int SPELL_SKIP_CAPITALS = 0x2;  // words in capitals only are exempt
const int SPELL_QUOTE_UMLAUTS = 0x4;  // "A "O "U "a "o "u "s read as umlauts and sharp s
const int SPELL_LOWER_FIRST = 0x8;    // also try a capital first letter in lower case
const int SPELL_COMPOUNDS = 0x10;     // compounds of two to four known parts are correct
const int SPELL_UTF8 = 0x20;          // the text is UTF-8

// Longest word read, in characters; the word buffer holds it and a zero.
const int SPELL_WORD_MAX = 63;

// Bytes at the start of the text that cannot start a word.  A '.', ':' or
// ';' among them sets *sentenceEnd to 1 (when given).
int SpellSkipNonWord(const char *text, int length, int flags, int *sentenceEnd);

// Reads the word at the start of the text and checks it; returns the bytes
// taken.  out[0] is 0 when the word is correct or exempt, otherwise out
// holds the misspelt word (8-bit, zero-terminated).
int SpellCheckWord(CDictionary *personal, CDictionary *main, const char *text, int length, int flags,
                   char out[SPELL_WORD_MAX + 1]);
