// The replace dialog "Ändern": replaces hit by hit after asking for each
// ("OK"), or every hit at once ("&Alles ändern"), in the whole text or in
// the selection the view saved.
#pragma once

#include "Editor/Dialogs/ReplaceConfirmDialog.h"
#include "Editor/Dialogs/SearchDialog.h"

class CReplaceDialog : public CSearchDialog {
public:
    explicit CReplaceDialog(CTextView *view);

    // As CFindDialog::Execute, with the replacement's buffer too (null
    // counts as empty); bit 0x10000 of the option word offers the scope
    // "Auswahl" and chooses it.
    INT_PTR Execute(CTextView *view, char *text, int size, char *replacement, int replacementSize,
                    unsigned options, const char *history);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnReplaceAll();
    DECLARE_MESSAGE_MAP()

private:
    // The replacement as typed, in UTF-8; characters the text cannot hold
    // go in only as the view's owner decides, as typed ones do.  False when
    // nothing may go in.
    bool ReadReplacement(std::string &utf8);

    int m_selectionAvailable;
    int m_scope; // 0 whole file, 1 selection
    char m_replacement[SEARCH_TEXT_SIZE];
    CReplaceConfirmDialog m_confirm;
};
