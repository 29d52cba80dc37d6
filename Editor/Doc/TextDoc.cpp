#include "Editor/Doc/TextDoc.h"

#include "Editor/Doc/RecentPosition.h"
#include "Editor/Doc/ViewLines.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/AfxRes.h"
#include "Framework/BoxName.h"
#include "Framework/Dialog.h"
#include "Framework/File.h"
#include "Framework/FrameWnd.h"
#include "Framework/PreviewView.h"
#include "Framework/PrintAbortDlg.h"
#include "Framework/WinApp.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathCompare.h"

#include <cstdlib>
#include <cstring>
#include <string>

int DecodeMode = 0;

namespace {

// Reads the file through the archive and takes the digest of the bytes
// read since the last start from the first byte.
class ArchiveReader : public TextByteReader {
public:
    explicit ArchiveReader(CArchive &ar) : m_ar(ar) {}
    int Read(void *buffer, int count) override
    {
        const int got = static_cast<int>(m_ar.Read(buffer, count));
        m_digest.Add(buffer, static_cast<size_t>(got));
        if (got < count)
            m_atEnd = true;
        return got;
    }
    bool Rewind() override
    {
        m_digest.Reset();
        m_atEnd = false;
        LARGE_INTEGER start = {};
        return SetFilePointerEx(m_ar.GetFile()->m_hFile, start, nullptr, FILE_BEGIN) != FALSE;
    }
    // The digest of the whole file, of `size` bytes; unknown where the
    // reading stopped before its end or failed.
    FileDigest Digest(ULONGLONG size) const
    {
        if (!m_atEnd || m_ar.GetError() || m_digest.Length() != size)
            return FileDigest();
        return FileDigest::Of(m_digest);
    }

private:
    CArchive &m_ar;
    ByteDigest m_digest;
    bool m_atEnd = false;
};

class ArchiveWriter : public TextByteWriter {
public:
    explicit ArchiveWriter(CArchive &ar) : m_ar(ar) {}
    void Write(const void *data, int count) override
    {
        m_ar.Write(data, static_cast<UINT>(count));
        m_digest.Add(data, static_cast<size_t>(count));
    }
    const ByteDigest &Digest() const { return m_digest; }

private:
    CArchive &m_ar;
    ByteDigest m_digest;
};

// What writing the text changes in its file, one line per TEXT_LOST_ bit.
std::string LostText(unsigned lost, int lfOnly)
{
    std::string text;
    if (lost & TEXT_LOST_REST)
        text += "- Die Datei ist zu groß: es wurde nur ein Teil geladen, der Rest der Datei fehlt.\n";
    if (lost & TEXT_LOST_NUL)
        text += "- Nullbytes wurden zu Leerzeichen.\n";
    if (lost & TEXT_LOST_LINE_ENDS)
        text += lfOnly ? "- Alle Zeilenenden werden als LF geschrieben.\n"
                       : "- Alle Zeilenenden werden als CR LF geschrieben.\n";
    if (lost & TEXT_LOST_ODD_BYTE)
        text += "- Das einzelne Byte am Ende der UTF16-Datei fehlt.\n";
    if (lost & TEXT_LOST_SPLIT)
        text += "- Zu lange Zeilen wurden in mehrere Zeilen geteilt.\n";
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

BEGIN_MESSAGE_MAP(CTextDoc, CDocument)
    ON_COMMAND(ID_FILE_LAST_OTHER, OpenLastOtherFile)
    ON_COMMAND(ID_FILE_SAVE_KEY, OnSaveKey)
    ON_COMMAND(ID_FORMAT_CHOOSE, OnChooseFormat)
    ON_COMMAND(ID_CONFIG_IMPORT, OnImportConfigurations)
    ON_COMMAND(ID_FILE_EXPORT, OnExport)
    ON_COMMAND(ID_EDIT_COPY_RTF, OnCopyRtf)
    ON_COMMAND(ID_EDIT_COPY_HTML, OnCopyHtml)
    ON_COMMAND(ID_EDIT_COPY_CLITERAL, OnCopyCLiteral)
    ON_COMMAND(ID_EDIT_COPY_PATH, OnCopyPath)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_PATH, OnUpdateCopyPath)
    ON_COMMAND(ID_FORMAT_CR_LF, OnFormatCrLf)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_CR_LF, OnUpdateFormatCrLf)
    ON_COMMAND(ID_FORMAT_BOM, OnFormatBom)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_BOM, OnUpdateFormatBom)
    ON_COMMAND_RANGE(ID_FORMAT_ANSI, ID_FORMAT_UTF16BE, OnFormatEncoding)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FORMAT_ANSI, ID_FORMAT_UTF16BE, OnUpdateFormatEncoding)
    ON_COMMAND(ID_TEXT_ANSI_TO_UTF8, OnAnsiToUtf8)
    ON_COMMAND(ID_TEXT_UTF8_TO_ANSI, OnUtf8ToAnsi)
    ON_COMMAND(ID_TEXT_ANSI_TO_OEM, OnAnsiToOem)
    ON_COMMAND(ID_TEXT_OEM_TO_ANSI, OnOemToAnsi)
    ON_COMMAND(ID_TEXT_TABS_TO_BLANKS, OnTabsToBlanks)
    ON_COMMAND(ID_TEXT_BLANKS_TO_TABS, OnBlanksToTabs)
    ON_COMMAND(ID_TEXT_CONVERT_TABS, OnConvertTabs)
    ON_COMMAND(ID_TEXT_UPPER, OnUpperCase)
    ON_COMMAND(ID_TEXT_LOWER, OnLowerCase)
    ON_COMMAND(ID_TEXT_MULTIPLY, OnMultiply)
    ON_UPDATE_COMMAND_UI(ID_TEXT_MULTIPLY, OnUpdateMultiply)
    ON_COMMAND(ID_TEXT_SUFFIX, OnAppendSuffixes)
    ON_UPDATE_COMMAND_UI(ID_TEXT_SUFFIX, OnUpdateAppendSuffixes)
    ON_COMMAND(ID_TEXT_PACK_BLANK, OnPackBlankLines)
    ON_COMMAND(ID_TEXT_SORT, OnSortLines)
    ON_UPDATE_COMMAND_UI(ID_TEXT_SORT, OnUpdateSeveralLines)
    ON_COMMAND(ID_TEXT_CALC_LENGTH, OnCalcLengths)
    ON_UPDATE_COMMAND_UI(ID_TEXT_CALC_LENGTH, OnUpdateSeveralLines)
    ON_COMMAND(ID_TEXT_SPLIT_WORDS, OnSplitWords)
    ON_COMMAND(ID_SPELL_CHECK, OnSpellCheck)
    ON_COMMAND(ID_SPELL_OPTIONS, OnSpellOptions)
    ON_COMMAND_RANGE(ID_SPELL_SUGGESTION_FIRST, ID_SPELL_SUGGESTION_LAST, OnSpellSuggestion)
    ON_COMMAND(ID_SCAN_SECTIONS, OnScanSectionList)
    ON_UPDATE_COMMAND_UI(ID_SCAN_SECTIONS, OnUpdateScanSectionList)
    ON_COMMAND(ID_SCAN_NEXT_SECTION, OnScanNextSection)
    ON_COMMAND(ID_SCAN_PREVIOUS_SECTION, OnScanPreviousSection)
    ON_COMMAND_RANGE(ID_TOOL_MENU_FIRST, ID_TOOL_MENU_LAST, OnRunToolMenu)
    ON_COMMAND(ID_MENU_EDIT, OnEditMenus)
    ON_COMMAND(ID_LOOKUP_WORD, OnLookupWord)
    ON_COMMAND(ID_LOOKUP_AT_CARET, OnLookupAtCaret)
    ON_COMMAND(ID_GOTO_LINE, OnGotoLine)
END_MESSAGE_MAP()

CTextDoc::CTextDoc()
    : formatChosen(0), lostOnLoad(0), module(nullptr), entryPoint(nullptr), bindState(0), capabilities(0),
      firstChangedLine(0), request()
{
    SetFileFormat(TEXT_FORMAT_DEFAULT);
}

void CTextDoc::SetFileFormat(const TextFileFormat &format)
{
    encoding = format.encoding;
    lfOnly = format.lfOnly;
    bom = format.bom;
    undecodedMark = format.undecoded;
    finalLineEnd = format.finalLineEnd;
}

TextFileFormat CTextDoc::GetFileFormat() const
{
    return TextFileFormat{encoding, lfOnly, bom, undecodedMark, finalLineEnd};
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
    AttachViewHooks(view);
    view.SetRedraw(FALSE);
    // The lines go in uncoloured: the format chosen from the file's name
    // after the reading colours the text once, with its own scheme.
    view.SetPlainColor(0);
    schemeFormat.Empty();
    ArchiveReader reader(ar);
    ViewLines lines(view);
    TextFileFormat format;
    lostOnLoad = TextFile_Read(reader, lines, DecodeMode, format);
    lines.EndLoad();
    SetFileFormat(format);
    positionPath = ar.GetFile()->GetFilePath();
    // Read without sharing its writing: the file is as the text was read.
    const CFileStamp stamp = AfxReadFileStamp(ar.GetFile()->m_hFile);
    RememberDiskFile(positionPath, stamp, reader.Digest(stamp.size));
    lostPath = lostOnLoad ? positionPath : CString();
    if (lostOnLoad) {
        const std::string note = "Die Datei\n\n      " + std::string(positionPath) +
                                 "\n\nkann nicht unverändert wieder gespeichert werden:\n\n" +
                                 LostText(lostOnLoad, lfOnly);
        ::MessageBoxA(AfxWorkingWindow(), note.c_str(), AfxGetApp()->m_pszAppName,
                      MB_OK | ((lostOnLoad & TEXT_LOST_REST) ? MB_ICONSTOP : MB_ICONWARNING));
    }

    // Back to where the caret and the scroll origin were when this file was
    // last replaced by another.
    POINT caret = {0, 0}, scroll = {0, 0};
    if (!positionPath.IsEmpty())
        RecallPosition(positionPath, caret, scroll);
    // A text that does not give back its file asks before it is saved over
    // it (OnSaveDocument, SaveModified).
    view.SetModified(0);
    view.MoveCursorPt(caret, false);
    view.ScrollToPt(scroll);
    view.SetRedraw(TRUE);
    view.Invalidate();
    SelectFormatOfPath(false);
}

void CTextDoc::Save(CArchive &ar, CTextView &view)
{
    positionPath = ar.GetFile()->GetFilePath();
    ArchiveWriter writer(ar);
    ViewLines lines(view);
    if (!TextFile_Write(lines, writer, GetFileFormat()))
        ar.SetError(ERROR_NOT_ENOUGH_MEMORY);
    writtenDigest = FileDigest::Of(writer.Digest());
}

INT_PTR CTextDoc::RunOnText(CDialog &dialog)
{
    return CContentsDialogGuard::RunModal(this, dialog);
}

void CTextDoc::EndWorkOnText()
{
    CContentsDialogGuard::EndAll(this);
    // The job stops before its next page, as its "Abbrechen" stops it.
    if (CPrintingDialog *printing = CPrintingDialog::Active())
        printing->OnCancel();
    CTextView *view = GetTextView();
    CFrameWnd *frame = view ? view->GetParentFrame() : nullptr;
    if (CPreviewView *preview = frame ? CPreviewView::FromFrame(frame) : nullptr)
        preview->Close();
}

void CTextDoc::DeleteContents()
{
    EndWorkOnText();
    DetachScanner();
    lostOnLoad = 0;
    lostPath.Empty();
    ForgetDiskFile();
    // Clearing the view drops its scheme.
    schemeFormat.Empty();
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
    // A new text is written in the default format, whatever the text
    // before it was read from.
    SetFileFormat(TEXT_FORMAT_DEFAULT);
    CTextView *view = GetTextView();
    if (view) {
        view->DeleteAll();
        AttachViewHooks(*view);
    }
    SelectFormat("");
    return TRUE;
}

BOOL CTextDoc::OnOpenDocument(const char *pszPathName)
{
    const BusyScope busy(textBusy);
    // A device's reads may wait forever, and the editor with them.
    if (File_IsDeviceA(pszPathName)) {
        ReportSaveLoadException(pszPathName, ERROR_BAD_PATHNAME, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    return CDocument::OnOpenDocument(pszPathName);
}

bool CTextDoc::AllowOverwrite(const char *path, bool withCancel, bool &unprotected)
{
    unprotected = false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    CString question;
    question.Format("Die Textdatei :\n\n      %s\n\nist schreib geschützt !\nSoll sie überschrieben werden ?", path);
    int answer = ::MessageBoxA(AfxWorkingWindow(), question, "Frage",
                               (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (answer == IDNO && withCancel)
        return true;
    if (answer != IDYES)
        return false;
    // The editor's own change of the file: what the save compares follows it.
    if (!SetFileAttributesAsOwnChange(path, attributes & ~FILE_ATTRIBUTE_READONLY, diskStamp)) {
        ::MessageBoxA(AfxWorkingWindow(), "Der Schreibschutz konnte nicht entfernt werden !", "Fehler",
                      MB_OK | MB_ICONSTOP);
        return false;
    }
    unprotected = true;
    return true;
}

void CTextDoc::Reprotect(const char *path)
{
    // A saved file took the place of the old one: its attributes are set
    // again, now with the protection.  A save that failed left the file as
    // it was; putting the protection back is the editor's own change of it
    // as well, which the next save is not to take for another program's.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesAsOwnChange(path, attributes | FILE_ATTRIBUTE_READONLY, diskStamp))
        ::MessageBoxA(AfxWorkingWindow(), "Der Schreibschutz konnte nicht wieder gesetzt werden !", "Fehler",
                      MB_OK | MB_ICONSTOP);
}

BOOL CTextDoc::OnSaveDocument(const char *pszPathName)
{
    const BusyScope busy(textBusy);
    // Without a view there are no lines: writing would empty the file.
    CTextView *view = GetTextView();
    bool unprotected = false;
    if (!view || !SettleUnheldBeforeSave(*view) || !AllowOverwrite(pszPathName, false, unprotected))
        return FALSE;
    const BOOL saved = SaveUnprotected(pszPathName, *view);
    if (unprotected)
        Reprotect(pszPathName);
    return saved;
}

BOOL CTextDoc::IsLongSave()
{
    // Smaller texts are written within a few hundredths of a second, too
    // soon for the wait cursor to be seen: setting it would only delay the
    // save (the first time a program shows it, the system may take longer
    // to make the cursor than to write such a text).
    const size_t longBytes = 32 * 1024 * 1024;
    CTextView *view = GetTextView();
    if (!view)
        return FALSE;
    size_t bytes = 0;
    const int lines = view->CAnsiView::GetLineCount();
    for (int line = 0; line < lines && bytes < longBytes; ++line) {
        int length = 0;
        view->GetLineText(line, &length);
        bytes += static_cast<size_t>(length) + 2;
    }
    return bytes >= longBytes;
}

BOOL CTextDoc::SaveUnprotected(const char *pszPathName, CTextView &view)
{
    if (!changeConfirmed && AskChangingLoadedFile(pszPathName, MB_YESNO) != IDYES)
        return FALSE;
    // The text counts as saved only once the whole file was written.
    if (!CDocument::OnSaveDocument(pszPathName))
        return FALSE;
    // The file as the save wrote it, not as it is now: another program's
    // change right after the save is asked about by the next one.  The
    // file holds the bytes of the text's last writing, which was the
    // save's own.
    RememberDiskFile(pszPathName, GetSavedFileStamp(), writtenDigest);
    view.SetModified(0);
    // The file now holds the text.
    lostOnLoad = 0;
    lostPath.Empty();
    // The archive wrote a temporary file that then took the file's place:
    // the file's own name is the one to remember and to take the format from.
    positionPath = pszPathName;
    SelectFormatOfPath(true);
    return TRUE;
}

BOOL CTextDoc::SaveModified()
{
    const BusyScope busy(textBusy);
    CTextView *view = GetTextView();
    // Once its file is gone, the text is saved nowhere: it counts as
    // changed, and the save question comes.
    if (view && !view->IsModified() && DiskFileGone())
        view->SetModified(1);
    if (!lostOnLoad || !view || !IsModified() || Path_CompareExA(GetPathName(), lostPath, 7) != 0)
        return CDocument::SaveModified();
    // The ordinary question would change the file on "Ja" without a word:
    // the changed text of such a file asks the question that says so.
    switch (AskChangingLoadedFile(GetPathName(), MB_YESNOCANCEL)) {
    case IDYES: {
        changeConfirmed = true;
        const BOOL saved = DoFileSave();
        changeConfirmed = false;
        return saved;
    }
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

int CTextDoc::AskChangingLoadedFile(const char *path, UINT buttons)
{
    if (!lostOnLoad || Path_CompareExA(path, lostPath, 7) != 0)
        return IDYES;
    const std::string question = "Die Datei\n\n      " + std::string(path) +
                                 "\n\nwurde nicht so geladen, wie sie ist. Speichern ändert sie auch dort, wo der "
                                 "Text nicht bearbeitet wurde:\n\n" +
                                 LostText(lostOnLoad, lfOnly) + "\nTrotzdem speichern?";
    return ::MessageBoxA(AfxWorkingWindow(), question.c_str(), AfxGetApp()->m_pszAppName,
                         buttons | MB_ICONWARNING | MB_DEFBUTTON2);
}

void CTextDoc::RememberDiskFile(const char *path, const CFileStamp &stamp, const FileDigest &digest)
{
    diskPath = path;
    diskStamp = stamp;
    diskDigest = digest;
}

void CTextDoc::ForgetDiskFile()
{
    diskPath.Empty();
    diskStamp = CFileStamp();
    diskDigest = FileDigest();
}

bool CTextDoc::DiskFileGone() const
{
    // Deleted, or replaced by a folder or a device: the text is in no file.
    return diskStamp.bExists && !AfxReadFileStamp(diskPath).bExists;
}

int CTextDoc::AskAboutChangedFile(const char *path)
{
    const bool begunWithoutFile =
        !diskPath.IsEmpty() && !diskStamp.bExists && Path_CompareExA(path, diskPath, 7) == 0;
    const char *what = begunWithoutFile ? "\n\nwurde von einem anderen Programm angelegt, nachdem der Text unter "
                                          "diesem Namen begonnen wurde. Speichern überschreibt sie."
                                        : "\n\nwurde seit dem Laden oder letzten Speichern von einem anderen "
                                          "Programm geändert. Speichern überschreibt diese Änderungen.";
    const std::string question = "Die Datei\n\n      " + std::string(path) + what + "\n\nTrotzdem speichern?";
    return ::MessageBoxA(AfxWorkingWindow(), question.c_str(), AfxGetApp()->m_pszAppName,
                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

int CTextDoc::AskOverwritingChangedFile(const char *path, const CFileStamp &found)
{
    if (diskPath.IsEmpty() || Path_CompareExA(path, diskPath, 7) != 0)
        return IDYES;
    // A file deleted meanwhile holds nothing that the save could lose; a
    // file under the name of a text begun without one is another program's.
    // Nor does a file whose change time alone moved, where its bytes are
    // still those read or written: only its rights, names or times were
    // set again.
    if (!found.ChangedSince(diskStamp) || HoldsKnownBytes(path, found))
        return IDYES;
    // "Speichern unter" asked already whether to overwrite the file there.
    if (!diskStamp.bExists && namePicked)
        return IDYES;
    return AskAboutChangedFile(path);
}

bool CTextDoc::HoldsKnownBytes(const char *path, const CFileStamp &found) const
{
    if (!diskDigest.known || !found.IsSameFile(diskStamp) || found.size != diskStamp.size ||
        CompareFileTime(&found.written, &diskStamp.written) != 0)
        return false;
    // Read through a handle of its own, which must be of the file found,
    // unchanged from before the first byte read to after the last.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const CFileStamp before = AfxReadFileStamp(file);
    const bool asFound = before.IsSameFile(found) && !before.ChangedSince(found);
    const FileDigest bytes = asFound ? FileDigest_Read(file) : FileDigest();
    const CFileStamp after = AfxReadFileStamp(file);
    CloseHandle(file);
    return asFound && bytes == diskDigest && after.IsSameFile(before) && !after.ChangedSince(before);
}

BOOL CTextDoc::OnSaveTargetFound(const char *pszPathName, const CFileStamp &found)
{
    return AskOverwritingChangedFile(pszPathName, found) == IDYES;
}

bool CTextDoc::NameNewFile(const char *path)
{
    DWORD error = 0;
    if (!AfxCanSaveNewFile(path, error)) {
        ReportSaveLoadException(path, error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }
    SetPathName(path, FALSE);
    RememberDiskFile(GetPathName(), CFileStamp(), FileDigest());
    return true;
}

BOOL CTextDoc::OnFileChangedDuringSave(const char *pszPathName)
{
    // The same question as before the save: "Nein" keeps the other
    // program's file, and the text stays unsaved.
    return AskAboutChangedFile(pszPathName) == IDYES;
}

namespace {

// The path without the "\\?\" that passes a name to the file system unparsed.
const char *WithoutLongPathPrefix(const char *path)
{
    return strncmp(path, "\\\\?\\", 4) == 0 ? path + 4 : path;
}

// Whether the '?' of a name stand for characters that its 8-bit form could
// not hold, rather than for the wildcard a user typed: a file of the folder
// is spelled so in 8 bits.  (A name of the command line or of another
// program's request that the code page cannot hold is reported before it is
// opened.)
bool CharactersLostInName(const char *path)
{
    const char *rest = WithoutLongPathPrefix(path);
    if (!strchr(rest, '?'))
        return false;
    const char *name = rest;
    for (const char *c = rest; *c; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    bool spelledSo = false;
    if (search != INVALID_HANDLE_VALUE) {
        do
            spelledSo = _stricmp(found.cFileName, name) == 0;
        while (!spelledSo && FindNextFileA(search, &found));
        FindClose(search);
    }
    return spelledSo;
}

} // namespace

void CTextDoc::ReportSaveLoadException(const char *pszPathName, DWORD dwError, BOOL bSaving, UINT nIDPDefault)
{
    // The document's files go through the 8-bit file calls: a name with
    // characters outside the code page arrives with '?' in their place,
    // which no file name holds, and the system calls it an invalid name.
    // A '?' the user typed is reported by the framework as a character no
    // file name may hold.
    const bool nameOutsideCodePage =
        pszPathName &&
        (dwError == ERROR_INVALID_NAME || dwError == ERROR_BAD_PATHNAME || dwError == ERROR_FILE_NOT_FOUND ||
         dwError == ERROR_PATH_NOT_FOUND) &&
        CharactersLostInName(pszPathName);
    if (nameOutsideCodePage)
        ReportNameOutsideCodePage(pszPathName, bSaving);
    else
        CDocument::ReportSaveLoadException(pszPathName, dwError, bSaving, nIDPDefault);
}

void CTextDoc::ReportNameOutsideCodePage(const char *shownName, BOOL bSaving)
{
    const std::string text = std::string("Die Datei\n\n      ") + AfxBoxName(shownName).GetString() + "\n\nkann nicht " +
                             (bSaving ? "gespeichert" : "geöffnet") +
                             " werden: ihr Name enthält Zeichen außerhalb der Codepage windows-1252 (hier als '?' "
                             "gezeigt), und der Editor liest und schreibt Dateien nur unter Namen aus Zeichen "
                             "dieser Codepage.\n\nBitte die Datei umbenennen oder einen anderen Namen wählen.";
    ::MessageBoxA(AfxWorkingWindow(), text.c_str(), AfxGetApp()->m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CTextDoc::DoFileSave()
{
    const BusyScope busy(textBusy);
    // The path is copied: the save may give the document another name.
    const CString path = GetPathName();
    bool unprotected = false;
    if (!path.IsEmpty() && !AllowOverwrite(path, true, unprotected))
        return FALSE;
    const BOOL saved = CDocument::DoFileSave();
    if (unprotected)
        Reprotect(path);
    return saved;
}

BOOL CTextDoc::DoSave(const char *pszPathName, BOOL bReplace)
{
    const BusyScope busy(textBusy);
    namePicked = pszPathName == nullptr;
    const BOOL saved = CDocument::DoSave(pszPathName, bReplace);
    namePicked = false;
    return saved;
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

void CTextDoc::OnSaveKey()
{
    // Ctrl+S inserts the format's key snippet for 'S' where it has one.
    CTextView *view = GetTextView();
    if (view && view->PasteFromMemory(PASTE_INDEX_SNIPPET + KeySnippet_SlotOfChar('S')))
        return;
    DoFileSave();
}

void CTextDoc::SetDecodeMode(int mode)
{
    DecodeMode = mode;
}

int CTextDoc::StorePosition(const char *path, POINT caret, POINT scroll)
{
    return RecentPosition_Store(path, caret, scroll);
}

int CTextDoc::RecallPosition(const char *path, POINT &caret, POINT &scroll)
{
    return RecentPosition_Recall(path, caret, scroll);
}
