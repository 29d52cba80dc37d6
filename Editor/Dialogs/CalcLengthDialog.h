// CCalcLengthDialog: "Textlängen berechnen", which column of a table gets
// the length of which other column's text.  Its choices live in the subkey
// "CalcLenghtDialog" of the application key (the name as the settings have
// always had it).
#pragma once

#include "Framework/Dialog.h"
#include "Framework/String.h"

const int LENGTH_COLUMN_MAX = 20;

class CCalcLengthDialog : public CDialog {
public:
    explicit CCalcLengthDialog(CWnd *pParent = nullptr);
    ~CCalcLengthDialog() override;

    INT_PTR DoModal() override;

    int rightAlign = 0;
    CString lengthColumnText = "1";
    CString textColumnText = "2";
    int mode = 1;         // LengthColumnMode
    int lengthColumn = 1; // 1-based
    int textColumn = 2;   // 1-based

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;

private:
    // The error box; the focus goes to the field.
    void Refuse(const char *text, int field);
};
