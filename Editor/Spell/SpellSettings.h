// The spell settings of the process, shared by all text views: the flag
// word, the names of the main and the personal dictionary and the two word
// lists loaded for them.  The views keep them with their other settings
// ("DicFlags", "DicName", "DicPersName").
#pragma once

#include <set>
#include <string>

class CDictionary;

// Flag word bits beyond the word check's (SPELL_ in SpellWord.h).
const unsigned SPELL_ON = 0x8000;           // spell checking on
const unsigned SPELL_CONTEXT_MENU = 0x40;   // suggestions in the view's context menu
const unsigned SPELL_FLAGS_DEFAULT = 0x5B;
// The bits the options dialog sets.
const unsigned SPELL_OPTION_BITS = 0x8057;
const int SPELL_NAME_SIZE = 64;

struct SpellSettings {
    unsigned flags = SPELL_FLAGS_DEFAULT;
    char mainName[SPELL_NAME_SIZE] = "";     // empty: the default dictionary
    char personalName[SPELL_NAME_SIZE] = ""; // "*": none
    CDictionary *main = nullptr;
    CDictionary *personal = nullptr;
    // Words the user left as they are in a spell check pass ("Ignoriren",
    // "Nie ändern"; 8-bit as the word check reports them): they are not
    // marked while text views exist.  Not saved.
    std::set<std::string> ignored;

    char *Name(int personalList) { return personalList ? personalName : mainName; }
    CDictionary *&Dictionary(int personalList) { return personalList ? personal : main; }
};

SpellSettings &SpellSettings_Get();
// Takes a misspelt word into the session's ignored words; whether it was
// new there.
bool SpellSettings_Ignore(const char *word);
bool SpellSettings_IsIgnored(const char *word);
// Frees both word lists and forgets the ignored words (the last text view
// is gone).
void SpellSettings_FreeDictionaries(SpellSettings &settings);
