// The document's commands that turn its text into other forms: export to an
// HTML or RTF file, and copies of the selection as RTF, HTML source and C
// string literals, and of the document's path.  They act on the document's
// first view; without one they do nothing.
#include "Editor/Doc/TextDoc.h"

#include "Editor/Export/ViewExport.h"
#include "Editor/View/TextView.h"

#include "Framework/CmdUI.h"
#include "Framework/FileDialog.h"
#include "Framework/WinApp.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathNames_CStr.h"
#include "WinKit/Clipboard.h"

#include <cstdlib>

namespace {

const char kExportFilter[] = "Internet HTML Datei ( *.html )|*.html|Rich Text Datei ( *.rtf )|*.rtf|Alle Dateien|*.*|";

HWND MainWindow()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// Puts `size` bytes in the format onto the clipboard; a put that fails says
// why, as the view's copies do.
void PutOnClipboard(UINT format, const char *data, size_t size)
{
    Clip_ReportPut(MainWindow(), Clip_PutBytes(MainWindow(), format, data, size));
}

// Puts the selection of the view (if any) in the form `make` gives onto the
// clipboard.
void CopySelection(const CTextView *view, UINT format, char *(*make)(const CTextView &, size_t *))
{
    if (!view || !view->GetSelectionMode())
        return;
    size_t length = 0;
    char *data = make(*view, &length);
    if (data)
        PutOnClipboard(format, data, length);
    else
        Clip_ReportPut(MainWindow(), CLIPPUT_NO_MEMORY);
    free(data);
}

char *SelectionAsRtf(const CTextView &view, size_t *length)
{
    return ViewExport_SelectionAlloc(view, true, length);
}

char *SelectionAsHtml(const CTextView &view, size_t *length)
{
    return ViewExport_SelectionAlloc(view, false, length);
}

} // namespace

void CTextDoc::OnExport()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    CString proposed;
    Path_ReplaceExtension_CStr(proposed, GetPathName(), "");
    CFileDialog dialog(FALSE, "html", proposed, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                       kExportFilter, AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = "Datei exportieren";
    if (RunOnText(dialog) != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // What follows the answer writes this text: the question counts as one
    // of the document's own, so a request during it opens nothing.
    const BusyScope busy(textBusy);
    if (File_PathKindA(path) != 0) {
        CString question;
        question.Format("Die Datei %s existiert bereits.\nSoll sie überschrieben wird ?", path.GetString());
        if (::MessageBoxA(MainWindow(), question, "Exportieren", MB_YESNO) != IDYES)
            return;
    }
    if (!ViewExport_ToFile(*view, path))
        ::MessageBoxA(MainWindow(), "Fehler beim Speichern !", AfxGetApp()->m_pszAppName, MB_OK | MB_ICONSTOP);
}

void CTextDoc::OnCopyRtf()
{
    CopySelection(GetTextView(), RegisterClipboardFormatA(RTF_CLIPBOARD_FORMAT), SelectionAsRtf);
}

void CTextDoc::OnCopyHtml()
{
    CopySelection(GetTextView(), CF_TEXT, SelectionAsHtml);
}

void CTextDoc::OnCopyCLiteral()
{
    CopySelection(GetTextView(), CF_TEXT, ViewExport_SelectionAsCLiteralAlloc);
}

void CTextDoc::OnCopyPath()
{
    const CString &path = GetPathName();
    if (GetTextView() && !path.IsEmpty())
        PutOnClipboard(CF_TEXT, path, static_cast<size_t>(path.GetLength()));
}

void CTextDoc::OnUpdateCopyPath(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!GetPathName().IsEmpty());
}
