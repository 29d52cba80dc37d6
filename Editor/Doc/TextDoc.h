// CTextDoc: the document of the editor.  The text itself lives in the view;
// the document reads a file into the view's lines and writes them back in
// one of four encodings with CR LF or LF line ends and an optional
// byte-order mark, remembers where the caret was in the last files, and asks
// before it overwrites a write-protected file.
#pragma once

#include "Editor/Doc/TextFile.h"

#include "Framework/Document.h"
#include "Framework/String.h"

#include <windows.h>

class CTextView;

class CTextDoc : public CDocument {
    DECLARE_DYNCREATE(CTextDoc)
public:
    CTextDoc();

    void Serialize(CArchive &ar) override;
    // The view's modified flag, which also sets the document's.
    BOOL IsModified() override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    // A save to a file that was loaded only in part asks first, "Nein"
    // being the default.
    BOOL OnSaveDocument(const char *pszPathName) override;
    // The save question; for a changed text of a file loaded only in part it
    // is the question that says how much of the file a save cuts off.
    BOOL SaveModified() override;
    BOOL DoFileSave() override;

    // An untitled text that is one empty line is dropped without the save
    // question: the document and the view forget that it changed.
    void ForgetEmptyUntitledText();

    // F2: switches to the newest recent file other than this one.
    void OpenLastOtherFile();
    // Ctrl+S: saves the text.  A key snippet of the format for 'S' is to
    // take precedence once the view offers key snippets.
    void OnSaveKey();

    // The caret and scroll position of the last four files of the process.
    static int StorePosition(const char *path, POINT caret, POINT scroll);
    static int RecallPosition(const char *path, POINT &caret, POINT &scroll);

    CString positionPath; // file last loaded or saved
    int encoding;         // TEXT_ENCODING_
    int lfOnly;           // 1: lines end with LF, 0: with CR LF
    int bom;              // 1: a byte-order mark is written before the text
    int formatChosen;     // 1: the user chose the format; saving keeps it
    int undecodedMark;    // 1: the mark was read as text ("-V"); the text is written as read

    DECLARE_MESSAGE_MAP()

private:
    CTextView *GetTextView() const;
    void Load(CArchive &ar, CTextView &view);
    void Save(CArchive &ar, CTextView &view);
    // Asks whether a write-protected file may be overwritten and removes its
    // protection on "Yes".  False when the save is to fail: "No" in the
    // Yes/No question, "Cancel" in the Yes/No/Cancel question (where "No"
    // keeps the protection and lets the save ask for another name), or the
    // protection could not be removed.
    bool AllowOverwrite(const char *path, bool withCancel);
    // Before a save to the file that was loaded only in part, when the save
    // would leave it shorter: asks with the buttons ("Nein" the default)
    // and says how many bytes would be lost.  IDYES without a question.
    int AskCutFile(CTextView &view, const char *path, UINT buttons);

    CString partialPath;               // the file whose text was loaded only in part, else empty
    bool partialSaveConfirmed = false; // the save question already allowed cutting the file
};
