// CSpellOptionsDialog: "Rechtschreibprüfung", the spell settings of the
// views: checking on or off, the exemptions and the word rules, the context
// menu suggestions, and the main and personal dictionary by name.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

class CSpellOptionsDialog : public CDialog {
public:
    explicit CSpellOptionsDialog(CWnd *pParent = nullptr);

    INT_PTR DoModal() override;

    // The flag word's bits as check boxes, and the two dictionary names as
    // the lists show them.
    int checking = 1;
    int skipDigits = 1;
    int skipCapitals = 1;
    int compounds = 1;
    int quoteUmlauts = 0;
    int contextMenu = 1;
    CString mainName = "Default";
    CString personalName = "<keines>";

    // The check boxes from a flag word and back (bits 0x8057).
    void SetFlags(unsigned flags);
    unsigned GetFlags() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnCheckingClicked();
    DECLARE_MESSAGE_MAP()

private:
    // Fills both lists; false when no dictionary is set up.
    bool FillDictionaryLists();
    // Shows the note about setting up a dictionary in place of the lists,
    // or the lists.
    void ShowNoDictionaryNote(bool show);
    void EnableOptions();
};

// The name the lists show for a stored dictionary name and back: the
// default dictionary shows as "Standart", no personal list as "<keines>".
CString SpellOptions_ShownName(const char *stored, bool personal);
CString SpellOptions_StoredName(const CString &shown);

// What the spell check says when it finds no dictionary: why every word
// would count as misspelt, and how a dictionary is set up.
extern const char SPELL_NO_DICTIONARY_NOTE[];
extern const char SPELL_NOTE_CAPTION[];
