// The page setup dialog "Seite einrichten": header and footer with their
// field-code menus, lines per page, margins and print flags of a print
// settings record.  The record changes only when every value checks out.
#pragma once

#include "Editor/View/PrintSettings.h"

#include "Editor/resource.h"
#include "Framework/Dialog.h"
#include "Framework/String.h"

#include <string>

// Inserts the field of menu command `command` (ID_PAGE_FIELD_FIRST to
// ID_PAGE_FIELD_LAST) into `text` at `position` (limited to the text); the
// codes that stand as words get a blank before and after where the text
// does not have one already.  `caret` receives the position after the code.
std::string PageSetup_InsertField(const std::string &text, int position, int command, int &caret);

// The seven check states (black and white, grey, colour, wrap, same font,
// frame, filled frame) of a flag word, and the flag word of check states.
void PageSetup_FlagsToChecks(int flags, int checks[7]);
int PageSetup_ChecksToFlags(const int checks[7]);

class CAnsiPageSetupDlg : public CDialog {
public:
    explicit CAnsiPageSetupDlg(CWnd *pParent = nullptr);

    // Runs the dialog on the record; on IDOK the record holds the new values.
    INT_PTR DoModal(PrintSettings &record);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    void OnDestroy();
    void OnHeaderFields();
    void OnFooterFields();
    void OnInsertField(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void ShowFieldMenu(int buttonId);
    // The numbers of the fields, in millimetres and lines.
    struct PageValues {
        int top, bottom, left, right, lines;
    };
    // Reads the margins and the lines per page into `values`: the control of
    // the first value out of range (0 when all are valid), after the user
    // was told.
    int CheckValues(PageValues &values);

    PrintSettings *m_pRecord;
    CString m_header, m_footer, m_top, m_left, m_right, m_bottom, m_lines;
    int m_checks[7];
    int m_fieldTarget; // 0 header, 1 footer
};
