// The spell settings of the process, shared by all text views: the flag
// word, the names of the main and the personal dictionary and the two word
// lists loaded for them.  The views keep them with their other settings
// ("DicFlags", "DicName", "DicPersName").
#pragma once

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

    char *Name(int personalList) { return personalList ? personalName : mainName; }
    CDictionary *&Dictionary(int personalList) { return personalList ? personal : main; }
};

SpellSettings &SpellSettings_Get();
// Frees both word lists (the last text view is gone).
void SpellSettings_FreeDictionaries(SpellSettings &settings);
