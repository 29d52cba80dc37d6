// CTextDialogGuard: keeps a dialog that holds words or lines of the
// document's text (the spell check's, the section list) from outliving that
// text.  Another program's open request is answered while such a dialog is
// open and replaces the text under it; the document then ends the dialog as
// its "Abbrechen" would, and its caller learns from TextReplaced() that
// what the dialog held no longer belongs to the text shown.
#pragma once

class CDialog;
class CTextDoc;

class CTextDialogGuard {
public:
    // Watches the document's text from now on, for the dialog (which may run
    // any number of times while the guard lives).
    CTextDialogGuard(CTextDoc &doc, CDialog &dialog);
    ~CTextDialogGuard();
    CTextDialogGuard(const CTextDialogGuard &) = delete;
    CTextDialogGuard &operator=(const CTextDialogGuard &) = delete;

    // Whether the text was replaced since the guard was made.
    bool TextReplaced() const { return m_replaced; }

    // The document's text goes: every guard of the chain ends its dialog.
    static void EndAll(CTextDialogGuard *first);

private:
    CTextDoc &m_doc;
    CDialog &m_dialog;
    CTextDialogGuard *m_outer; // the guard of the dialog this one opened over
    bool m_replaced = false;
};
