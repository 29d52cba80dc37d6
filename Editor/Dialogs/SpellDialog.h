// CSpellDialog: "Rechschreibprüfung", the suggestion dialog of one spell
// check pass.  CheckWord decides whether a misspelt word needs the dialog
// (the pass's ignore and change-always lists, the word lists); the dialog
// offers the suggestions and ends with 5 (leave the word), 1 (replace it by
// `replacement`) or 2 (end the pass).
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"
#include "TextLib/StringChain.h"

#include <string>
#include <vector>

// Results of CheckWord and of the dialog.
const int SPELL_RESULT_CHANGE = 1;   // replace the word by the replacement
const int SPELL_RESULT_CANCEL = 2;   // end the pass
const int SPELL_RESULT_LEAVE = 5;    // leave the word
const int SPELL_RESULT_ALWAYS = 6;   // replace it, from the change-always lists

class CSpellDialog : public CDialog {
public:
    explicit CSpellDialog(CWnd *pParent = nullptr);

    INT_PTR DoModal() override;

    // 1: misspelt, run the dialog; 5: leave the word; 6: replace it by the
    // replacement.  `clear` empties the pass's lists first.
    int CheckWord(const char *word, int flags, int clear);
    int CheckWordW(const wchar_t *word, int flags, int clear);
    int ResetCheck() { return CheckWord(nullptr, 0, 0); }
    void FillSuggestions();

    CString replacement;
    CString chosenSuggestion;
    // The replacement for the text as the user typed or chose it, with
    // every character (the 8-bit `replacement` has look-alikes for those
    // the code page lacks).
    std::wstring replacementText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnIgnore();
    void OnNeverChange();
    void OnAlwaysChange();
    void OnAdopt();
    void OnSuggestionChanged();
    void OnSuggestionDoubleClick();
    HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void End(int result);
    // Reads the controls; 1 when the replacement differs from the word, else 5.
    int ChangeResult();

    const char *m_word = ""; // the caller's word, not owned
    char m_wordCopy[64] = "";
    CStringChain m_ignore;
    CStringChain m_sources{sizeof(int)}; // user int: index into m_replacements
    std::vector<std::wstring> m_replacements;
};
