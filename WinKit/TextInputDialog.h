// A small modal dialog that asks for one line of text, optionally hidden
// as a password.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

#include <string>

// Window user data of a running text input dialog.
constexpr LONG_PTR TEXT_INPUT_DIALOG_MARK = 195;

class CTextInputDialog : public CDialog {
public:
    CTextInputDialog(CWnd *parent, BOOL password);
    ~CTextInputDialog() override;

    void SetCaption(const char *text) { m_caption = text; }
    void SetPrompt(const char *text) { m_prompt = text; }
    void SetText(const char *text) { m_text = text; }
    const char *GetText() const { return m_text; }
    // Copies the text cut to size - 1 bytes; the length copied, 0 for a
    // size of 0 or less.
    int GetTextInto(char *buffer, int size) const;

    CString m_text;
    // With m_wide set, the edit keeps every character typed (a wide field)
    // and the text is exchanged here, in UTF-8, instead of m_text.
    int m_wide;
    std::string m_textUtf8;
    CString m_caption;
    CString m_prompt;
    // Replace the edit by one with ES_PASSWORD when the dialog opens.
    int m_passwordRecreate;
    // Put the focus into the edit when the dialog shows.
    int m_focus;
    // Width adjustment (see INPUT_WIDTH_SET); afterwards the pixels added.
    int m_widthAdjust;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void RecreateAsPassword();
};
