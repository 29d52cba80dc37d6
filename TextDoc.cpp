/*
 * Moves text between a file archive and the document's first view, which holds the lines; the
 * document itself keeps the file format and the path under which the caret position is remembered.
 * Loading fills the format fields and saving hands them back to the writer. When the contents are
 * deleted, the position of the outgoing text is stored under that path, and the next load recalls
 * the one for its own file.
 */
#include "TextDoc.h"

#include "EditorApp.h"
#include "PlainView.h"
#include "RecentPosition.h"
#include "resource.h"

#include "Framework/AfxRes.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"

#include <cstring>

namespace {

// Adapts the archive to the reader interface of TextFile_Read. It holds only a reference, so the
// archive must outlive it.
class ArchiveReader : public TextByteReader {
public:
    explicit ArchiveReader(CArchive &ar) : m_ar(ar) {}
    int Read(void *buffer, int count) override { return static_cast<int>(m_ar.Read(buffer, count)); }

private:
    CArchive &m_ar;
};

class ArchiveWriter : public TextByteWriter {
public:
    explicit ArchiveWriter(CArchive &ar) : m_ar(ar) {}
    void Write(const void *data, int count) override { m_ar.Write(data, static_cast<UINT>(count)); }

private:
    CArchive &m_ar;
};

HWND MessageOwner()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

BEGIN_MESSAGE_MAP(CTextDoc, CDocument)
    ON_COMMAND(ID_FILE_LAST_OTHER, OpenLastOtherFile)
END_MESSAGE_MAP()

CTextDoc::CTextDoc()
    : encoding(TEXT_ENCODING_ANSI), lfOnly(0), bom(0), formatChosen(0), undecodedMark(0), m_partlyLoaded(FALSE)
{
}

// Null while no view is attached, which callers must check. The cast is unchecked, so the first
// view has to be a CPlainView.
CPlainView *CTextDoc::GetTextView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos ? static_cast<CPlainView *>(GetNextView(pos)) : nullptr;
}

void CTextDoc::Serialize(CArchive &ar)
{
    CPlainView *view = GetTextView();
    if (!view)
        return;
    if (ar.IsLoading())
        Load(ar, *view);
    else
        Save(ar, *view);
}

void CTextDoc::Load(CArchive &ar, CPlainView &view)
{
    formatChosen = 0;
    view.SetRedraw(FALSE);
    ArchiveReader reader(ar);
    TextFileFormat format;
    // A false result means that only part of the text fitted. OnOpenDocument picks the flag up
    // once the base class has finished.
    m_partlyLoaded = !TextFile_Read(reader, view, DecodeMode, format);
    encoding = format.encoding;
    lfOnly = format.lfOnly;
    bom = format.bom;
    undecodedMark = format.undecoded;
    if (m_partlyLoaded)
        ::MessageBoxA(MessageOwner(), "Datei ist zu groß.\n Es wurde nur ein Teil geladen!", AfxGetApp()->m_pszAppName,
                      MB_OK | MB_ICONSTOP);

    // Back to where the caret and the scroll origin were when this file was
    // last replaced by another.
    positionPath = ar.GetFile()->GetFilePath();
    // These zeros apply when the archive's file has no path.
    POINT caret = {0, 0}, scroll = {0, 0};
    if (!positionPath.IsEmpty())
        RecallPosition(positionPath, caret, scroll);
    // The scroll origin is set after the caret, so the recalled origin is the one that stands.
    view.MoveCursorPt(caret, false);
    view.ScrollToPt(scroll);
    view.SetRedraw(TRUE);
    view.Invalidate();
}

void CTextDoc::Save(CArchive &ar, CPlainView &view)
{
    // After saving under a new name, the position is remembered for that name.
    positionPath = ar.GetFile()->GetFilePath();
    ArchiveWriter writer(ar);
    TextFile_Write(view, writer, TextFileFormat{encoding, lfOnly, bom, undecodedMark});
}

void CTextDoc::DeleteContents()
{
    CPlainView *view = GetTextView();
    if (!view)
        return;
    // This must come before DeleteAll, while the view still has the old caret. Emptying the path
    // keeps a second call from storing the position of an emptied view.
    if (!positionPath.IsEmpty()) {
        StorePosition(positionPath, view->GetCursorPos(), view->GetScrollOrigin());
        positionPath.Empty();
    }
    view->DeleteAll();
}

BOOL CTextDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    formatChosen = 0;
    CPlainView *view = GetTextView();
    if (view)
        view->DeleteAll();
    return TRUE;
}

BOOL CTextDoc::OnOpenDocument(const char *pszPathName)
{
    // Load sets this inside the base call; a failed open must not leave the previous file's value
    // behind.
    m_partlyLoaded = FALSE;
    if (!CDocument::OnOpenDocument(pszPathName))
        return FALSE;
    // A text that holds only part of its file must not pass for unchanged:
    // saving it would cut the file short without a question.
    if (m_partlyLoaded)
        SetModifiedFlag(TRUE);
    return TRUE;
}

// True lets the save go on. With withCancel, No also returns true but leaves the file read-only,
// so the framework's DoFileSave asks for another name; without it, No refuses the save.
bool CTextDoc::AllowOverwrite(const char *path, bool withCancel)
{
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a file that doesn't
    // exist yet would look read-only.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    CString question;
    question.Format("Die Textdatei :\n\n      %s\n\nist schreib geschützt !\nSoll sie überschrieben werden ?", path);
    int answer = ::MessageBoxA(MessageOwner(), question, "Frage",
                               (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (answer == IDNO && withCancel)
        return true;
    if (answer != IDYES)
        return false;
    if (!SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
        ::MessageBoxA(MessageOwner(), "Der Schreibschutz konnte nicht entfernt werden !", "Fehler",
                      MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

BOOL CTextDoc::OnSaveDocument(const char *pszPathName)
{
    // Without a view there are no lines: writing would empty the file.
    if (!GetTextView() || !AllowOverwrite(pszPathName, false))
        return FALSE;
    return CDocument::OnSaveDocument(pszPathName);
}

BOOL CTextDoc::DoFileSave()
{
    // A Yes here clears the attribute, so the check in OnSaveDocument passes without asking again.
    if (!GetPathName().IsEmpty() && !AllowOverwrite(GetPathName(), true))
        return FALSE;
    return CDocument::DoFileSave();
}

void CTextDoc::OpenLastOtherFile()
{
    CEditorApp *app = EditorApp();
    const char *first = app->GetRecentFileName(0);
    if (!first)
        return;
    CWnd *main = AfxGetMainWnd();
    // With the first entry already open, the second is taken; an untitled document gets the first.
    // Case is ignored, as in Windows paths.
    if (_stricmp(first, GetPathName()) != 0)
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    else if (app->GetRecentFileName(1))
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
}

int CTextDoc::StorePosition(const char *path, POINT caret, POINT scroll)
{
    return RecentPosition_Store(path, caret, scroll);
}

int CTextDoc::RecallPosition(const char *path, POINT &caret, POINT &scroll)
{
    return RecentPosition_Recall(path, caret, scroll);
}
