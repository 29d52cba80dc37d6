// CSuffixDialog: "Suffixe anhängen", the suffix to append to lines (with
// its history), where to append it and whether suffixes already there go
// first.  Its choices live in the subkey "SuffixDialog" of the application
// key; the dialog comes back where it was last closed.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

#include <string>

const int SUFFIX_COLUMN_MAX = 500;

class CSuffixDialog : public CDialog {
public:
    explicit CSuffixDialog(CWnd *pParent = nullptr);
    ~CSuffixDialog() override;

    INT_PTR DoModal() override;

    CString suffix = ";";
    // The suffix as typed, with every character, read by OK.
    std::wstring suffixText;
    CString columnText;
    int mode = 0;       // SUFFIX_AT_END or SUFFIX_AT_COLUMN
    int clearExisting = 0;
    int column = 80;    // 1-based

    // Forgets where the dialog was last closed (for tests).
    static void ForgetPosition();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnModeClicked();
    DECLARE_MESSAGE_MAP()

private:
    void EnableColumnField();
    void RememberPosition();
    // Moves the dialog to where it was last closed when that lies on the
    // monitor that held it.
    void RestorePosition();
    // The toolkit's warning box, owned by the dialog; the focus goes to the
    // field.
    void Warn(const char *text, int field);
};
