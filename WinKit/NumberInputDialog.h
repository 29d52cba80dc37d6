// A small modal dialog that asks for a whole number written in decimal,
// hexadecimal ("0x" or "h"), octal ("0o" or "o") or binary ("0b" or "b").
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

// Window user data of a running number input dialog.
constexpr LONG_PTR NUMBER_INPUT_DIALOG_MARK = 197;

// Forms of CNumberInputDialog::SetValue.
enum NumberInputForm {
    NUMBER_FORM_DECIMAL,      // signed decimal
    NUMBER_FORM_HEX_PREFIX,   // 0xFF
    NUMBER_FORM_BIN_PREFIX,   // 0b101
    NUMBER_FORM_OCT_PREFIX,   // 0o17
    NUMBER_FORM_HEX_SUFFIX,   // FFh
    NUMBER_FORM_BIN_SUFFIX,   // 101b
    NUMBER_FORM_OCT_SUFFIX,   // 17o
    NUMBER_FORM_UNSIGNED,     // this and any other form: unsigned decimal
};

// The value of a number as the dialog reads it: blanks, a sign, then a
// prefix form, a suffix form or decimal digits; the digits end at the first
// character that is not one of the base, overflow gives 0xFFFFFFFF, and
// text without digits gives 0.
int NumberInput_Parse(const char *text);

class CNumberInputDialog : public CDialog {
public:
    explicit CNumberInputDialog(CWnd *parent);
    ~CNumberInputDialog() override;

    void SetCaption(const char *text) { m_caption = text; }
    void SetPrompt(const char *text) { m_prompt = text; }
    // Stores the value and shows it in the form (negative values of the
    // forms 1 to 6 as their 32-bit two's complement).
    void SetValue(int value, int form);
    int GetValue() const { return m_value; }

    CString m_text;
    int m_value;
    CString m_caption;
    CString m_prompt;
    int m_focus;
    int m_widthAdjust;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
