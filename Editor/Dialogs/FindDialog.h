// The find dialog "Text suchen": finds the text from the caret and closes
// on a hit, or finds the next hit and stays open ("Weiter&suchen").
#pragma once

#include "Editor/Dialogs/SearchDialog.h"

class CFindDialog : public CSearchDialog {
public:
    explicit CFindDialog(CTextView *view);

    // Runs the dialog on the caller's text buffer of `size` bytes (the
    // edited text comes back there), the option word and the history
    // (UTF-8 texts ended by an empty one, may be null).  IDOK after a hit, else
    // IDCANCEL.
    INT_PTR Execute(CTextView *view, char *text, int size, unsigned options, const char *history);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFindNext();
    DECLARE_MESSAGE_MAP()

private:
    // Finds with the mode; true on a hit, which the dialog then moves off.
    bool FindAndPlace(int mode);

    int m_markWordAtOpening;
};
