// Dialog data exchange.  A window's DoDataExchange calls DDX_ functions, each
// moving one member to its control (m_bSaveAndValidate FALSE) or from its
// control to the member, checking the text (TRUE), and DDV_ functions that
// validate the member just read.  A failing field gets the focus, tells the
// user (in German; the focus is moved first, so that the dialog gives it back
// to the field when the message box closes) and marks the exchange failed; every DDX_/DDV_ function,
// custom ones included, does nothing once m_bFailed is set.
#pragma once

#include "Framework/String.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd *pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd *m_pDlgWnd;
    HWND m_hWndLastControl;  // the control of the last DDX_ call (for DDV_ and Fail)
    BOOL m_bEditLastControl; // that control is an edit field
    BOOL m_bFailed;

    // The control with this id; remembered as the last control.  Null (and
    // the exchange failed) when the dialog has no such control.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Marks the exchange failed; while saving, the last control gets the
    // focus (an edit field with its text selected).
    void Fail();
};

// Edit fields (and any control with a window text).  The numeric forms show
// a message and fail when the text is not a number of the type.
void DDX_Text(CDataExchange *pDX, int nIDC, CString &value);
void DDX_Text(CDataExchange *pDX, int nIDC, int &value);
void DDX_Text(CDataExchange *pDX, int nIDC, UINT &value);
void DDX_Text(CDataExchange *pDX, int nIDC, long &value);
void DDX_Text(CDataExchange *pDX, int nIDC, DWORD &value);
// A character buffer of nMaxLen bytes (terminator included).
void DDX_Text(CDataExchange *pDX, int nIDC, char *value, int nMaxLen);

// Check box: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange *pDX, int nIDC, int &value);
// Radio group starting at nIDC (the group's first button): the index of the
// checked button within the group, -1 for none.
void DDX_Radio(CDataExchange *pDX, int nIDC, int &value);

void DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index);
// Load: selects the first item starting with the text, else (editable combo)
// sets the text.  Save: the edit text or the selected item's text.
void DDX_CBString(CDataExchange *pDX, int nIDC, CString &value);
// As DDX_CBString, but loading selects only an item equal to the text.
void DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value);
void DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index);
void DDX_LBString(CDataExchange *pDX, int nIDC, CString &value);
void DDX_LBStringExact(CDataExchange *pDX, int nIDC, CString &value);

// Binds a control wrapper to the dialog's control (subclassing it) once.
void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl);

// Load: limits the last edit field or combo box to nChars characters.
// Save: fails when the text is longer.
void DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars);
void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal);
