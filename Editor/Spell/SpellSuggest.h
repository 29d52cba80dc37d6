// Suggestions for a misspelt word: the words of the personal and the main
// list that start with one of the word's likely first letters and lie within
// the word distance limit, and the spelling suggestions of the view's
// context menu.
#pragma once

#include <windows.h>

class CDictionary;
class CStringChain;

// Candidates farther from the word than this are not offered.
const int SPELL_DISTANCE_LIMIT = 150;
// The context menu offers at most this many suggestions.
const int SPELL_CONTEXT_MAX = 8;
// First command id of the context menu's suggestions (to +7).
const UINT SPELL_SUGGESTION_FIRST = 27536;

// The word lists that suggestions come from (not owned); the spell check
// and the context menu set them from the views' lists.
void SpellSuggest_SetDictionaries(CDictionary *main, CDictionary *personal);
CDictionary *SpellSuggest_Main();
CDictionary *SpellSuggest_Personal();

// Builds the word fold table with the umlaut pairs, once.
void SpellSuggest_InitFold();

// The first letters a word's suggestions may start with: its own, the
// other case, and letters that sound alike (C and K, M and N, ...); their
// count (at most 8).
int SpellFirstLetters(unsigned char first, unsigned char letters[8]);

// The suggestions of the last context menu: text and distance (user int).
CStringChain &SpellSuggestionList();

// Appends up to eight suggestions for the word (flag SPELL_UTF8: UTF-8,
// else 8-bit) to the menu with ids from `firstId` on, the closest first,
// then a separator; their count (0 leaves the menu as it was).
int SpellContextSuggestions(HMENU menu, const char *word, UINT firstId, int flags);
int SpellContextSuggestionsW(HMENU menu, const wchar_t *word, UINT firstId, int flags);
