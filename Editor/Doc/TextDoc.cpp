#include "Editor/Doc/TextDoc.h"

#include "Editor/App/EditorApp.h"
#include "Editor/Doc/RecentPosition.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/AfxRes.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"
#include "SysLib/PathCompare.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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

// The view's lines as the text file reader fills them and the writer reads
// them.
class ViewLines : public TextLineSink, public TextLineSource {
public:
    explicit ViewLines(CTextView &view) : m_view(view) {}

    bool AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        return m_view.InsertText(text, 0, m_view.CAnsiView::GetLineCount(), TEXT_AS_LINES | FormFlags(form),
                                 bytes) >= 0;
    }
    int GetLineCount() override { return m_view.CAnsiView::GetLineCount(); }
    void GetLineText(int line, TextLineForm form, std::string &text) override
    {
        char *buffer = nullptr;
        int length = m_view.GetText(&buffer, 0, line, kLineEndColumn, line, FormFlags(form));
        text.assign(buffer ? buffer : "", buffer ? length : 0);
        free(buffer);
    }

private:
    // A column past the end of every line.
    static const int kLineEndColumn = 100000;

    static int FormFlags(TextLineForm form)
    {
        return form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0;
    }

    CTextView &m_view;
};

// Counts the bytes a save would write.
class ByteCounter : public TextByteWriter {
public:
    void Write(const void *, int count) override { total += static_cast<unsigned long long>(count); }
    unsigned long long total = 0;
};

// The size of a file on disk; false when it cannot be read.
bool FileSizeOf(const char *path, unsigned long long &size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

HWND MessageOwner()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

BEGIN_MESSAGE_MAP(CTextDoc, CDocument)
    ON_COMMAND(ID_FILE_LAST_OTHER, OpenLastOtherFile)
    ON_COMMAND(ID_FILE_SAVE_KEY, OnSaveKey)
END_MESSAGE_MAP()

CTextDoc::CTextDoc()
    : encoding(TEXT_ENCODING_ANSI), lfOnly(0), bom(0), formatChosen(0), undecodedMark(0)
{
}

CTextView *CTextDoc::GetTextView() const
{
    POSITION pos = GetFirstViewPosition();
    CView *view = pos ? GetNextView(pos) : nullptr;
    return view && view->IsKindOf(RUNTIME_CLASS(CTextView)) ? static_cast<CTextView *>(view) : nullptr;
}

BOOL CTextDoc::IsModified()
{
    CTextView *view = GetTextView();
    if (!view)
        return FALSE;
    if (view->IsModified())
        SetModifiedFlag(TRUE);
    return view->IsModified();
}

void CTextDoc::Serialize(CArchive &ar)
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    if (ar.IsLoading())
        Load(ar, *view);
    else
        Save(ar, *view);
}

void CTextDoc::Load(CArchive &ar, CTextView &view)
{
    formatChosen = 0;
    view.SetRedraw(FALSE);
    ArchiveReader reader(ar);
    ViewLines lines(view);
    TextFileFormat format;
    bool partlyLoaded = !TextFile_Read(reader, lines, DecodeMode, format);
    encoding = format.encoding;
    lfOnly = format.lfOnly;
    bom = format.bom;
    undecodedMark = format.undecoded;
    if (partlyLoaded)
        ::MessageBoxA(MessageOwner(), "Datei ist zu groß.\n Es wurde nur ein Teil geladen!", AfxGetApp()->m_pszAppName,
                      MB_OK | MB_ICONSTOP);

    // Back to where the caret and the scroll origin were when this file was
    // last replaced by another.
    positionPath = ar.GetFile()->GetFilePath();
    POINT caret = {0, 0}, scroll = {0, 0};
    if (!positionPath.IsEmpty())
        RecallPosition(positionPath, caret, scroll);
    // A text that holds only part of its file is not the file: a save to it
    // asks first (OnSaveDocument, SaveModified).
    partialPath = partlyLoaded ? positionPath : CString();
    view.SetModified(0);
    view.MoveCursorPt(caret, false);
    view.ScrollToPt(scroll);
    view.SetRedraw(TRUE);
    view.Invalidate();
}

void CTextDoc::Save(CArchive &ar, CTextView &view)
{
    positionPath = ar.GetFile()->GetFilePath();
    ArchiveWriter writer(ar);
    ViewLines lines(view);
    TextFile_Write(lines, writer, TextFileFormat{encoding, lfOnly, bom, undecodedMark});
}

void CTextDoc::DeleteContents()
{
    partialPath.Empty();
    CTextView *view = GetTextView();
    if (!view)
        return;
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
    CTextView *view = GetTextView();
    if (view)
        view->DeleteAll();
    return TRUE;
}

bool CTextDoc::AllowOverwrite(const char *path, bool withCancel)
{
    DWORD attributes = GetFileAttributesA(path);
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
    CTextView *view = GetTextView();
    if (!view || !AllowOverwrite(pszPathName, false))
        return FALSE;
    if (!partialSaveConfirmed && AskCutFile(*view, pszPathName, MB_YESNO) != IDYES)
        return FALSE;
    // The text counts as saved only once the whole file was written.
    if (!CDocument::OnSaveDocument(pszPathName))
        return FALSE;
    view->SetModified(0);
    partialPath.Empty();
    return TRUE;
}

BOOL CTextDoc::SaveModified()
{
    CTextView *view = GetTextView();
    if (partialPath.IsEmpty() || !view || !IsModified())
        return CDocument::SaveModified();
    // The ordinary question would cut the file short on "Ja" without a
    // word: the changed part of a file asks the question that says so.
    switch (AskCutFile(*view, GetPathName(), MB_YESNOCANCEL)) {
    case IDYES: {
        partialSaveConfirmed = true;
        const BOOL saved = DoFileSave();
        partialSaveConfirmed = false;
        return saved;
    }
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

int CTextDoc::AskCutFile(CTextView &view, const char *path, UINT buttons)
{
    unsigned long long fileSize = 0;
    if (partialPath.IsEmpty() || Path_CompareExA(path, partialPath, 7) != 0 || !FileSizeOf(path, fileSize))
        return IDYES;
    ByteCounter written;
    ViewLines lines(view);
    TextFile_Write(lines, written, TextFileFormat{encoding, lfOnly, bom, undecodedMark});
    if (written.total >= fileSize)
        return IDYES;
    const std::string question =
        std::string("Die Datei\n\n      ") + path + "\n\nwurde nur zum Teil geladen. Speichern kürzt sie von " +
        std::to_string(fileSize) + " auf " + std::to_string(written.total) + " Bytes:\n" +
        std::to_string(fileSize - written.total) + " Bytes am Ende der Datei gehen verloren.\n\nTrotzdem speichern?";
    return ::MessageBoxA(MessageOwner(), question.c_str(), AfxGetApp()->m_pszAppName,
                         buttons | MB_ICONWARNING | MB_DEFBUTTON2);
}

BOOL CTextDoc::DoFileSave()
{
    if (!GetPathName().IsEmpty() && !AllowOverwrite(GetPathName(), true))
        return FALSE;
    return CDocument::DoFileSave();
}

void CTextDoc::ForgetEmptyUntitledText()
{
    CTextView *view = GetTextView();
    int length = 0;
    if (!view || !GetPathName().IsEmpty() || view->CAnsiView::GetLineCount() != 1)
        return;
    view->GetLineText(0, &length);
    if (length != 0)
        return;
    SetModifiedFlag(FALSE);
    view->SetModified(0);
}

void CTextDoc::OpenLastOtherFile()
{
    CEditorApp *app = EditorApp();
    const char *first = app->GetRecentFileName(0);
    if (!first)
        return;
    CWnd *main = AfxGetMainWnd();
    if (_stricmp(first, GetPathName()) != 0)
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    else if (app->GetRecentFileName(1))
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
}

void CTextDoc::OnSaveKey()
{
    // Ctrl+S inserts the format's key snippet for 'S' where it has one.
    CTextView *view = GetTextView();
    if (view && view->PasteFromMemory(PASTE_INDEX_SNIPPET + KeySnippet_SlotOfChar('S')))
        return;
    DoFileSave();
}

int CTextDoc::StorePosition(const char *path, POINT caret, POINT scroll)
{
    return RecentPosition_Store(path, caret, scroll);
}

int CTextDoc::RecallPosition(const char *path, POINT &caret, POINT &scroll)
{
    return RecentPosition_Recall(path, caret, scroll);
}
