// CTextDoc: the document of the editor.  The text itself lives in the view;
// the document reads a file into the view's lines and writes them back in
// one of four encodings with CR LF or LF line ends and an optional
// byte-order mark, remembers where the caret was in the last files, and asks
// before it overwrites a write-protected file.
#pragma once

#include "Editor/Doc/CallerLink.h"
#include "Editor/Doc/FileDigest.h"
#include "Editor/Doc/TextFile.h"
#include "Editor/View/TextAdmission.h"

#include "Scan/ScanApi.h"

#include "Framework/Document.h"
#include "Framework/File.h"
#include "Framework/Menu.h"
#include "Framework/String.h"

#include <windows.h>

class CDialog;
class CStringChain;
class CTextView;

// Kinds of CTextDoc::ScanSections.
const int SCAN_SECTIONS_LIST = 0;
const int SCAN_SECTIONS_NEXT = 1;
const int SCAN_SECTIONS_PREVIOUS = 2;

// How text files are read, set by "-U" (1: unmarked text as UTF-8) or "-V"
// (2: byte-order marks not decoded either) when the command line opens a
// file; read on every load.
extern int DecodeMode;

class CTextDoc : public CDocument, private ITextAdmission {
    DECLARE_DYNCREATE(CTextDoc)
public:
    CTextDoc();

    // How every later load reads text files (see DecodeMode); start-up sets it.
    static void SetDecodeMode(int mode);
    ~CTextDoc() override;

    void Serialize(CArchive &ar) override;
    // The view's modified flag, which also sets the document's.
    BOOL IsModified() override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    // Reads only disk files: a name of a device ("COM1", "AUX", "NUL" ...)
    // is refused with the message for a device, and the text shown
    // stays as it was.
    BOOL OnOpenDocument(const char *pszPathName) override;
    // A save over the file whose text was not loaded as it is (part of it,
    // or bytes the text cannot give back) asks first, "Nein" being the
    // default.
    BOOL OnSaveDocument(const char *pszPathName) override;
    // A text of some thirty megabytes and more.
    BOOL IsLongSave() override;
    // Another program changed the file while the text was being written:
    // asks as before a save over a changed file.
    BOOL OnFileChangedDuringSave(const char *pszPathName) override;
    // Before a save writes: asks when another program changed the file the
    // text last read or wrote, or made one under the name the text was
    // begun with (AskOverwritingChangedFile).
    BOOL OnSaveTargetFound(const char *pszPathName, const CFileStamp &found) override;
    // Gives the text a name under which there is no file yet, as when the
    // editor starts with such a name: the first save makes the file, and
    // asks first when another program made one meanwhile.  A name under
    // which no save could make a file (its folder's path leaves no room for
    // the file written first beside it) is reported, and the text stays
    // untitled; false then.
    bool NameNewFile(const char *path);
    // The save question; for a changed text of such a file it is the
    // question that says what a save changes in the file.
    BOOL SaveModified() override;
    BOOL DoFileSave() override;
    // Notes whether the name comes from "Speichern unter", which asked
    // itself before it let the name of an existing file be used.
    BOOL DoSave(const char *pszPathName, BOOL bReplace = TRUE) override;
    // A file name that cannot be used because characters of it lie outside
    // the code page is reported as such; other failures as the framework
    // reports them.
    void ReportSaveLoadException(const char *pszPathName, DWORD dwError, BOOL bSaving, UINT nIDPDefault) override;
    // Says that the file cannot be opened or saved since its name holds
    // characters outside the code page; shownName is the name with '?' for
    // each of them.
    static void ReportNameOutsideCodePage(const char *shownName, BOOL bSaving);

    // Whether the document is asking about its text now, or loading or
    // saving it: the save question, a save with its name dialog and its
    // questions (write protection, a file another program changed), the
    // question about characters the code page lacks (typed, pasted, or met
    // by a save or a conversion), a load with its note on what a save would
    // change in the file, a tool menu's run with its question whether to
    // save and its boxes.  What follows their answers acts on the text
    // they are about, so another program's open request must not replace
    // it meanwhile.
    bool IsBusyWithText() const { return textBusy > 0; }

    // An untitled text that is one empty line is dropped without the save
    // question: the document and the view forget that it changed.
    void ForgetEmptyUntitledText();

    // F2: switches to the newest recent file other than this one
    // (Editor/App/EditorApp.cpp, beside the application's recent-file list).
    void OpenLastOtherFile();
    // Ctrl+S: saves the text.  A key snippet of the format for 'S' is to
    // take precedence once the view offers key snippets.
    void OnSaveKey();

    // Applies a format to the view: its syntax scheme, or the one of
    // ".Standard" when the name resolves to none.  The name is '.' and an
    // extension, '#' and a file name, a format key name, or empty / null
    // for a text without format.
    void SelectFormat(const char *name);
    // "For&mat einstellen": the format choice, applied by hand; saving then
    // keeps it.
    void OnChooseFormat();
    // "&Konfigurationen laden".
    void OnImportConfigurations();

    // Export and copies in other forms (Editor/Doc/TextDocExport.cpp):
    // the whole text as an HTML or RTF file; the selection on the clipboard
    // as RTF, as HTML source, as C string literals; the document's path.
    void OnExport();
    void OnCopyRtf();
    void OnCopyHtml();
    void OnCopyCLiteral();
    void OnCopyPath();
    void OnUpdateCopyPath(CCmdUI *pCmdUI);
    // Spell commands (TextDocSpell.cpp): the pass over the text or the
    // selection, the options dialog, a suggestion of the context menu.
    void OnSpellCheck();
    void OnSpellOptions();
    void OnSpellSuggestion(UINT id);
    // The document's hooks of its view: the context menu's suggestions,
    // and the decision about characters an 8-bit text cannot hold.
    void AttachViewHooks(CTextView &view);

    // "Dateiformat": line ends, byte-order mark and encoding of the next
    // save; "Text konvertieren": conversions of the whole text
    // (Editor/Doc/TextDocConvert.cpp).
    void OnFormatCrLf();
    void OnUpdateFormatCrLf(CCmdUI *pCmdUI);
    void OnFormatBom();
    void OnUpdateFormatBom(CCmdUI *pCmdUI);
    void OnFormatEncoding(UINT id);
    void OnUpdateFormatEncoding(CCmdUI *pCmdUI);
    void OnAnsiToUtf8();
    void OnUtf8ToAnsi();
    void OnAnsiToOem();
    void OnOemToAnsi();
    void OnTabsToBlanks();
    void OnBlanksToTabs();
    void OnConvertTabs();
    // Tabs of oldWidth re-laid as tabs of newWidth (0: blanks only; a
    // negative width: the view's), blanks too with absorbBlanks.
    void RewidthTabs(int oldWidth, int newWidth, bool absorbBlanks);

    // Text commands on the selection or the text
    // (Editor/Doc/TextDocCommands.cpp).
    void OnUpperCase();
    void OnLowerCase();
    void ChangeCase(bool upper);
    void OnMultiply();
    void OnUpdateMultiply(CCmdUI *pCmdUI);
    void OnAppendSuffixes();
    void OnUpdateAppendSuffixes(CCmdUI *pCmdUI);
    void OnPackBlankLines();
    void OnSortLines();
    void OnCalcLengths();
    // Sorting and text lengths need a selection over several lines.
    void OnUpdateSeveralLines(CCmdUI *pCmdUI);
    void OnSplitWords();
    // Tool menus of the format (Editor/Tools/TextDocTools.cpp): the format's
    // menus into ExtrasMenu (1 when it has a "Menu" key), the "Extras"
    // popup of the menu bar (1 while it stands there), the runner of the
    // commands ID_TOOL_MENU_FIRST to ID_TOOL_MENU_LAST, and "Menüs
    // bearbeiten".
    int LoadFormatMenu(const char *format);
    int UpdateExtrasMenu();
    void OnRunToolMenu(UINT id);
    void OnEditMenus();

    CMenu ExtrasMenu;     // the menus of the format, made at the first load
    int extrasLoaded = 0;   // 1: ExtrasMenu holds the menus of a format
    int extrasInserted = 0; // 1: the "Extras" popup stands in the menu bar
    CString menuFormat;   // the format of the last load that found a "Menu" key

    // The caller link of "-F:" and go-to-line (Editor/Doc/CallerLink.cpp):
    // with a caller window, keys go through a copy of the accelerators in
    // which F4 sends the word at the caret (or the selection of one line)
    // to the caller.
    void SetCallerWindow(HWND window);
    HACCEL GetDefaultAccelerator() override;
    void OnLookupAtCaret();
    // The context menu's "Quellor Suche".
    void OnLookupWord();
    // Sends the selection of one line, or else the word at LookupCell.
    void SendLookup(CTextView &view);
    // The context menu's "Quellor Suche" (with a caller window, and a
    // selection within one line or a word of at most 32 bytes at the cell),
    // which sends the word at that cell.
    void OfferLookup(CTextView &view, HMENU menu, int column, int line);
    void OnGotoLine();

    HWND callerWindow = nullptr;
    CAcceleratorCopy callerAccel;

    // The caret and scroll position of the last four files of the process.
    static int StorePosition(const char *path, POINT caret, POINT scroll);
    static int RecallPosition(const char *path, POINT &caret, POINT &scroll);

    CString positionPath; // file last loaded or saved
    int encoding;         // TEXT_ENCODING_
    int lfOnly;           // 1: lines end with LF, 0: with CR LF
    int bom;              // 1: a byte-order mark is written before the text
    int formatChosen;     // 1: the user chose the format; saving keeps it
    int undecodedMark;    // 1: the mark was read as text ("-V"); the text is written as read
    int finalLineEnd;     // 1: the last line ends with a line end too
    // What writing the text would change in the file it was loaded from
    // (TEXT_LOST_ bits, 0 when the text gives back that file), and that
    // file; a save over it asks first.
    unsigned lostOnLoad;
    CString lostPath;

    // --- scanner binding (Editor/Sections/ScanBinding.cpp) ---
    // Loads the format's scanner library, binds its export, asks for the
    // capabilities and attaches a state; reports a failure once per try.
    void AttachScanner();
    // Frees the scanner's state of this document (mode 8).
    void DetachScanner();
    // Kind SCAN_SECTIONS_: the section list, the next or the previous section.
    void ScanSections(int kind);
    void OnScanSectionList() { ScanSections(SCAN_SECTIONS_LIST); }
    void OnScanNextSection() { ScanSections(SCAN_SECTIONS_NEXT); }
    void OnScanPreviousSection() { ScanSections(SCAN_SECTIONS_PREVIOUS); }
    void OnUpdateScanSectionList(CCmdUI *pCmdUI);

    CString dllName;          // library file from "Dll"
    CString loadedDllName;    // library loaded now, empty when none
    HMODULE module;           // the loaded library
    CString exportName;       // export from "DllScan"
    CString boundExportName;  // export that entryPoint belongs to
    ScanProc entryPoint;      // the bound export, null when none
    int bindState;            // SCAN_BIND_
    int capabilities;         // SCAN_CAP_ flags of the bound export
    int firstChangedLine;     // lowest line changed since the last list scan
    ScanRequest request;      // kept between calls

    void SetFileFormat(const TextFileFormat &format);
    TextFileFormat GetFileFormat() const;

    DECLARE_MESSAGE_MAP()

private:
    CTextView *GetTextView() const;
    // Runs the dialog of a command on the text (its options, or what it
    // holds of the text): IDOK only when it was confirmed and the text it
    // was opened for is still the one shown.  Another program's open
    // request is answered while it is open; the text going ends it as its
    // cancel would.
    INT_PTR RunOnText(CDialog &dialog);
    // Ends what works on the text and would outlive it: the dialogs run on
    // it (RunOnText, CContentsDialogGuard), a print preview and a print job
    // laid out from its lines.  Their pages or words would be taken from
    // the text that replaces it (another program's open request is answered
    // while they are open).
    void EndWorkOnText();
    // The scanner values of the format whose scheme the view holds now.
    void LoadScannerValues(CTextView &view);
    // Forgets the bound export and the capabilities (the library stays).
    void ResetScannerBinding();
    // Removes what a bound scanner set on the view: hooks, margin width, pane.
    void ClearScannerHooks(CTextView &view);
    // Sets the view hooks and the margin width for `capabilities`.
    void SetScannerHooks(CTextView &view);
    // Calls the bound export with the mode; context is the view.
    int CallScanner(int mode);
    // Mode 4 for firstChangedLine when the capability asks for it.
    void InvalidateScanner(CTextView &view, int capability);
    // Fills `sections` by the list modes; returns the entry count, or -1
    // when memory ran out before the scanner's last entry.  `cutShort` says
    // whether the scan stopped at SCAN_LIST_CALLS_MAX before the scanner's end.
    int CollectSections(CTextView &view, CStringChain &sections, bool &cutShort);
    void ShowSectionList(CTextView &view, const CStringChain &sections, bool cutShort, POINT mouse);
    friend void __cdecl ScanChangedLineHook(CTextView *, INT_PTR, int);
    friend void __cdecl ScanCursorStatusHook(CTextView *, INT_PTR, int, int);
    friend int __cdecl ScanAnnotateLineHook(CTextView *, INT_PTR, int, char *, int, HICON *);
    void Load(CArchive &ar, CTextView &view);
    void Save(CArchive &ar, CTextView &view);
    // Asks whether a write-protected file may be overwritten and removes its
    // protection on "Yes" (setting `unprotected`; the caller puts it back
    // with Reprotect after the save).  False when the save is to fail: "No"
    // in the Yes/No question, "Cancel" in the Yes/No/Cancel question (where
    // "No" keeps the protection and lets the save ask for another name), or
    // the protection could not be removed.
    bool AllowOverwrite(const char *path, bool withCancel, bool &unprotected);
    // Gives the file back the write protection AllowOverwrite took off for
    // the save, whether the save worked or not.
    void Reprotect(const char *path);
    // OnSaveDocument once the file may be written.
    BOOL SaveUnprotected(const char *pszPathName, CTextView &view);
    // The format the name of the file last loaded or saved selects; after
    // saving only an extension's format replaces the present one.
    void SelectFormatOfPath(bool saved);
    // SelectFormat; without loadScheme the view keeps the scheme it holds,
    // which is the one of `schemeFormat`.
    void ApplyFormat(const char *name, bool loadScheme);

    // The format name whose scheme the view holds (empty when unknown:
    // the view's text was cleared or the configurations were imported
    // since), and whether the format had a scheme of its own.
    CString schemeFormat;
    bool schemeOwn = false;

    // Before a save over the file whose text was not loaded as it is: asks
    // with the buttons (warning, "Nein" the default) and says what the save
    // changes.  IDYES without a question for any other file.
    int AskChangingLoadedFile(const char *path, UINT buttons);

    // The questions about the text, loads and saves under way
    // (IsBusyWithText); they nest.
    int textBusy = 0;
    // Counts one of them as under way while it lives.
    class BusyScope {
    public:
        explicit BusyScope(int &count) : m_count(count) { ++m_count; }
        ~BusyScope() { --m_count; }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        int &m_count;
    };

    bool changeConfirmed = false; // the save question already allowed changing the loaded file
    bool namePicked = false;      // the save's name was picked in "Speichern unter"

    // The file as the text last read or wrote it: its path, and its
    // identity, size and last write time as read from the handle the text
    // went through, and the digest of the bytes that went through it (where
    // they were all of the file); or the name the text was begun with, with
    // no file (a stamp without bExists).  A save over it asks first when
    // another program changed it, or made it, since
    // (AskOverwritingChangedFile), and a text whose file is no longer there
    // as a file counts as not saved (SaveModified).
    CString diskPath;
    CFileStamp diskStamp;
    FileDigest diskDigest;
    // The bytes the text's last writing gave its archive.
    FileDigest writtenDigest;
    void RememberDiskFile(const char *path, const CFileStamp &stamp, const FileDigest &digest);
    // Whether `found`, the file under the name, is the file last read or
    // written with nothing but its change time moved (its rights, its
    // names or its times were set again), and still holds the same bytes.
    bool HoldsKnownBytes(const char *path, const CFileStamp &found) const;
    void ForgetDiskFile();
    // Whether the file last read or written is no longer a file under its
    // name: deleted, or a folder or a device in its place.
    bool DiskFileGone() const;
    // The question before overwriting a file another program changed, or
    // made under the name of a text begun without a file (warning, "Nein"
    // the default).
    int AskAboutChangedFile(const char *path);
    // Before a save over the file last read or written that another program
    // changed since, or over a file another program made under the name of
    // a text begun without one (`found`: the file the save found): asks.
    // IDYES without a question for any other file.
    int AskOverwritingChangedFile(const char *path, const CFileStamp &found);

    // Characters the 8-bit code page lacks (Editor/Doc/TextDocCharset.cpp).
    // Whether saving writes the text in the code page.
    bool WritesCodePage() const;
    // Lists the characters and asks: "Ja" the text is written as UTF-8 from
    // now on, "Nein" as the second text says, "Abbrechen" (the default) as
    // the third says.  IDYES, IDNO or IDCANCEL.
    int AskAboutUnheld(const std::wstring &unheld, const wchar_t *withoutChoice, const wchar_t *cancelChoice);
    // Text typed, pasted or dropped into the view.
    TextAdmission AdmitUnheld(const std::wstring &unheld) override;
    // Lists the characters of the whole text that the code page lacks and
    // asks; "Nein" removes them from the text (one undo step).  The answer,
    // IDOK when the text holds none.
    int SettleUnheldInText(CTextView &view, const wchar_t *withoutChoice, const wchar_t *cancelChoice);
    // Before a save in the code page: false when the save is cancelled;
    // "Ja" switches the text to UTF-8.
    bool SettleUnheldBeforeSave(CTextView &view);
};

// The document's hook of its view's context menu: spelling suggestions for
// a misspelt word and the caller link's lookup.  Always 0: the view shows
// the menu.
int __cdecl ViewContextMenuHook(CTextView *view, INT_PTR document, HMENU menu, int column, int line,
                                const char *word);
