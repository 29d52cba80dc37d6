// CFormatSelectDialog: "Format auswählen", the choice of one of the formats
// configured below the machine's format key, with the format of a file
// preselected.  The caller sets `path`, runs DoModal and reads
// `chosenFormat` after IDOK.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"
#include "TextLib/StringChain.h"

class CFormatSelectDialog : public CDialog {
public:
    explicit CFormatSelectDialog(CWnd *pParent = nullptr);
    ~CFormatSelectDialog() override;

    INT_PTR DoModal() override;

    CString chosenFormat;     // out: key name of the chosen format, empty when none
    CString path;             // in: the file whose format is preselected
    CStringChain formatKeys;  // key names in registry order; list lines carry their index

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    // The list line whose item data is the key index, -1 when none.
    int LineOfKey(int index) const;
    // Selects the line, kept seven lines from the top; without one the first.
    void SelectLine(int line);

    HWND m_list; // the list box
};
