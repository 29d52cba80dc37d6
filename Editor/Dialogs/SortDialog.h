// CSortDialog: "Zeilen sortieren", the options of sorting lines.  It reads
// its last choices from the subkey "SortDialog" of the application key and
// writes them back on "OK"; the caller reads the members after IDOK.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

// Up to four column numbers 0 to 255, one per byte, the first in the low
// byte, as the dialog shows them ("1, 3, 5": the number of the low byte,
// then ", " and the next one while any higher byte is not zero).
CString SortColumns_Format(unsigned columns);
// Reads the numbers of the text: skips to the first digit, takes a decimal
// number, then three times skips the digits and the non-digits after them
// and takes the next (0 when the text ends).  False, with columns
// unchanged, when a number is above 255.
bool SortColumns_Parse(const char *text, unsigned &columns);
const int SORT_COLUMN_MAX = 255;

class CSortDialog : public CDialog {
public:
    explicit CSortDialog(CWnd *pParent = nullptr);
    ~CSortDialog() override;

    INT_PTR DoModal() override;

    int caseSensitive = 0;
    int invertOrder = 0;
    int specialChars = 0; // natural order: numbers by value, special characters
    int columnMode = 0;   // SortColumnMode
    CString columnText;
    unsigned columnNumbers = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnColumnModeClicked();
    DECLARE_MESSAGE_MAP()

private:
    // The column field is used only with a column mode.
    void EnableColumnField();
};
