// CTabConvertDialog: "Tabs konvertieren", the old and the new tab width of
// a re-width of the text's tabs.  The caller sets the members, runs DoModal
// and reads them after IDOK.
#pragma once

#include "Framework/Dialog.h"

class CTabConvertDialog : public CDialog {
public:
    explicit CTabConvertDialog(CWnd *pParent = nullptr);

    INT_PTR DoModal() override;

    int oldWidth = 4;
    int newWidth = 4;
    int blanksToTabs = 0; // "Leerzeichen zu &Tabs": blanks are re-laid too
    int blanksOnly = 0;   // "Nur &Leerzeichen erzeugen": no tabs in the result

protected:
    void DoDataExchange(CDataExchange *pDX) override;
};
