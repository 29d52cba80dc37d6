#include "Editor/Doc/TextDialogGuard.h"

#include "Editor/Doc/TextDoc.h"

#include "Framework/Dialog.h"

CTextDialogGuard::CTextDialogGuard(CTextDoc &doc, CDialog &dialog)
    : m_doc(doc), m_dialog(dialog), m_outer(doc.textDialogs)
{
    m_doc.textDialogs = this;
}

CTextDialogGuard::~CTextDialogGuard()
{
    // Guards end in the order opposite to their making, as the dialogs do.
    m_doc.textDialogs = m_outer;
}

void CTextDialogGuard::EndAll(CTextDialogGuard *first)
{
    for (CTextDialogGuard *guard = first; guard; guard = guard->m_outer) {
        guard->m_replaced = true;
        // The dialog's own cancel ends it, with whatever it keeps on ending;
        // its modal loop stops once the request that replaced the text has
        // been answered.
        if (guard->m_dialog.m_hWnd)
            guard->m_dialog.SendMessage(WM_COMMAND, IDCANCEL);
    }
}
