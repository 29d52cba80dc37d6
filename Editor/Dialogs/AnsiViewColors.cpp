// The character-cell view's colour command: the colour dialog on the view's
// shared colour table, saved and shown in every view of the settings on OK.
#include "Editor/View/AnsiView.h"

#include "Editor/Dialogs/AnsiColorDlg.h"

INT_PTR CAnsiView::RunColorDialog(int entry, const unsigned char *offered)
{
    CAnsiColorDlg dlg(this);
    INT_PTR result = dlg.DoModal(m_settings->colors.m_entries, m_settings->baseFont, entry, offered);
    SetCaretMode(AVCARET_REAPPLY);
    if (result == IDOK) {
        SaveSettings(nullptr);
        PropagateCellSize();
    }
    RepaintIfDirty();
    return result;
}
