// The question "Text ändern ?" that the replace dialog asks for each hit:
// "Ja" (IDYES), "Nein" (IDNO) or "Abbrechen" (IDCANCEL, also Escape).  Each
// answer first moves the question off the hit.
#pragma once

#include "Framework/Dialog.h"

class CTextView;

class CReplaceConfirmDialog : public CDialog {
public:
    CReplaceConfirmDialog() : m_view(nullptr) {}

    INT_PTR DoModal() override;

    CTextView *m_view; // the view whose match is confirmed (not owned)

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnYes() { Answer(IDYES); }
    void OnNo() { Answer(IDNO); }
    DECLARE_MESSAGE_MAP()

private:
    void Answer(int id);
};
