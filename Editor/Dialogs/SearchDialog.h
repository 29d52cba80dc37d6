// The common ground of the find and replace dialogs: the search text with
// its history and pattern menu, the option check boxes, the direction, the
// "Wort hervorheben" rule, and the requests that turn them into the view's
// options, word mark and searches.  Neither dialog searches itself; the
// view does, through WM_VIEW_REQUEST.
#pragma once

#include "Editor/Dialogs/SearchDialogSupport.h"

#include "Framework/Dialog.h"

#include <string>

class CTextView;
class CDataExchange;
class CMemDialogTemplate;

// The dialogs' text buffers, terminator included.
const int SEARCH_TEXT_SIZE = 260;

class CSearchDialog : public CDialog {
public:
    CSearchDialog(CTextView *view, SearchDialogKind kind);

    // The option bits the dialog stands for (VIEWOPT_FIND_ bits and the word mark).
    unsigned GetOptionBits() const;
    // Adds the option check boxes to a template, 10 units apart from (x, y)
    // down, "Wort hervorheben" last and disabled.
    static void AddOptionChecks(CMemDialogTemplate &t, short x, short y, short width, short markWidth);
    // The texts the fields start with in UTF-8, with the characters the
    // 8-bit buffers of Execute lack (set before Execute; an empty text
    // leaves the field to the buffer).
    void SetInitialUtf8(const std::string &search, const std::string &replacement = std::string());

protected:
    // Takes the caller's text (an empty one becomes the first history
    // entry), option word and history for a run.
    void Prepare(CTextView *view, const char *text, unsigned options, const char *history);
    // Copies the edited text back into the caller's buffer.
    static void CopyOut(char *buffer, int size, const char *text);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnDestroy();
    void OnPatternMenu();
    void OnToken(UINT id);
    void OnPatternsClicked();
    void OnSearchTextChanged();
    DECLARE_MESSAGE_MAP()

    // Reads the controls and sends the search options; false (after a
    // beep, or a message on a malformed pattern) when there is nothing to
    // search.  The search text is read as typed, into m_textUtf8.
    bool ReadAndSendOptions();
    // Marks the search text when "Wort hervorheben" is on and the text is no pattern.
    void MarkWord();
    int SendFind(int mode);
    // `replacement` in UTF-8.
    int SendReplace(int mode, const char *replacement);
    // A message box with the program's title.
    void Tell(const char *text, UINT icon);
    void TellNotFound(UINT icon);
    LRESULT Request(UINT code, int value, int mask = 0, const char *text = nullptr,
                    const char *replacement = nullptr);
    HWND ViewWindow() const;

    CTextView *m_view;
    SearchDialogKind m_kind;
    const char *m_history; // UTF-8 texts, not owned
    int m_patterns;
    int m_markWord;
    int m_markWordAvailable;
    int m_wholeText;
    int m_ignoreCase;
    int m_wholeWords;
    int m_direction; // radio index: 0 backwards, 1 forwards
    char m_text[SEARCH_TEXT_SIZE];
    std::string m_textUtf8; // the search text with every character typed
    std::string m_initialText, m_initialReplacement;

private:
    void UpdateMarkWordEnable();
};
