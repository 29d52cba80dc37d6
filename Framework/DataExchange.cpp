#include "Framework/DataExchange.h"

#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

#include <climits>

namespace {

const char kNeedInteger[] = "Geben Sie eine ganze Zahl ein.";
const char kNeedUnsigned[] = "Geben Sie eine positive ganze Zahl ein.";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal integer with optional sign and surrounding blanks; false when the
// text holds anything else or the value leaves [minValue, maxValue].
bool ParseInteger(const char *text, long long minValue, long long maxValue, long long &result)
{
    while (IsBlank(*text))
        text++;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    unsigned long long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (unsigned)(*text - '0');
        if (value > (unsigned long long)LLONG_MAX)
            return false;
    }
    while (IsBlank(*text))
        text++;
    if (*text)
        return false;
    long long v = negative ? -(long long)value : (long long)value;
    if (v < minValue || v > maxValue)
        return false;
    result = v;
    return true;
}

// Reads or writes a control's text as an integer of the given range.
template <class T>
void ExchangeInteger(CDataExchange *pDX, int nIDC, T &value, long long minValue, long long maxValue,
                     const char *pszFormat, const char *pszError)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(hCtl)->GetWindowText(text);
        long long parsed = 0;
        if (!ParseInteger(text, minValue, maxValue, parsed)) {
            pDX->Fail();
            AfxMessageBox(pszError, MB_ICONEXCLAMATION);
            return;
        }
        value = (T)parsed;
    } else {
        CString text;
        text.Format(pszFormat, value);
        ::SetWindowTextA(hCtl, text);
    }
}

HWND ComboBoxOf(CDataExchange *pDX, int nIDC)
{
    return pDX->m_bFailed ? nullptr : pDX->PrepareCtrl(nIDC);
}

bool IsEditableCombo(HWND hCombo)
{
    return (::GetWindowLongPtrA(hCombo, GWL_STYLE) & 3) != CBS_DROPDOWNLIST;
}

// The text of a list item (list box or combo box).
CString ItemText(HWND hCtl, UINT lenMsg, UINT textMsg, int index)
{
    CString text;
    LRESULT len = ::SendMessageA(hCtl, lenMsg, (WPARAM)index, 0);
    if (len > 0) {
        LRESULT got = ::SendMessageA(hCtl, textMsg, (WPARAM)index, (LPARAM)text.GetBuffer((int)len));
        text.ReleaseBuffer(got > 0 ? (int)got : 0);
    }
    return text;
}

} // namespace

CDataExchange::CDataExchange(CWnd *pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE), m_bFailed(FALSE)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hCtl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = hCtl;
    m_bEditLastControl = FALSE;
    if (!hCtl)
        m_bFailed = TRUE;
    return hCtl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hCtl = PrepareCtrl(nIDC);
    m_bEditLastControl = hCtl != nullptr;
    return hCtl;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        if (m_bEditLastControl) {
            ::SendMessageA(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, (WPARAM)m_hWndLastControl, TRUE);
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
        } else {
            ::SetFocus(m_hWndLastControl);
        }
    }
    m_bFailed = TRUE;
}

void DDX_Text(CDataExchange *pDX, int nIDC, CString &value)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(hCtl)->GetWindowText(value);
    else
        ::SetWindowTextA(hCtl, value);
}

void DDX_Text(CDataExchange *pDX, int nIDC, int &value)
{
    ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, "%d", kNeedInteger);
}

void DDX_Text(CDataExchange *pDX, int nIDC, UINT &value)
{
    ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, "%u", kNeedUnsigned);
}

void DDX_Text(CDataExchange *pDX, int nIDC, long &value)
{
    ExchangeInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX, "%ld", kNeedInteger);
}

void DDX_Text(CDataExchange *pDX, int nIDC, DWORD &value)
{
    ExchangeInteger(pDX, nIDC, value, 0, ULONG_MAX, "%lu", kNeedUnsigned);
}

void DDX_Text(CDataExchange *pDX, int nIDC, char *value, int nMaxLen)
{
    if (pDX->m_bFailed || nMaxLen <= 0)
        return;
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        int n = ::GetWindowTextA(hCtl, value, nMaxLen);
        value[n > 0 ? n : 0] = 0;
    } else {
        ::SetWindowTextA(hCtl, value);
    }
}

void DDX_Check(CDataExchange *pDX, int nIDC, int &value)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(hCtl, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(hCtl, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange *pDX, int nIDC, int &value)
{
    if (pDX->m_bFailed)
        return;
    HWND hFirst = pDX->PrepareCtrl(nIDC);
    if (!hFirst)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button up to the next control that
    // starts a group of its own; only radio buttons count.
    int index = 0;
    for (HWND h = hFirst; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != hFirst && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (value < 0 && ::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        index++;
    }
}

void DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    HWND hCtl = ComboBoxOf(pDX, nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(hCtl, CB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(hCtl, CB_SETCURSEL, (WPARAM)index, 0);
}

namespace {

void ExchangeComboString(CDataExchange *pDX, int nIDC, CString &value, UINT findMsg)
{
    HWND hCtl = ComboBoxOf(pDX, nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (IsEditableCombo(hCtl)) {
            CWnd::FromHandle(hCtl)->GetWindowText(value);
        } else {
            int sel = (int)::SendMessageA(hCtl, CB_GETCURSEL, 0, 0);
            value = sel >= 0 ? ItemText(hCtl, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel) : CString();
        }
        return;
    }
    int found = (int)::SendMessageA(hCtl, findMsg, (WPARAM)-1, (LPARAM)value.GetString());
    ::SendMessageA(hCtl, CB_SETCURSEL, (WPARAM)found, 0);
    if (found < 0 && IsEditableCombo(hCtl))
        ::SetWindowTextA(hCtl, value);
}

void ExchangeListString(CDataExchange *pDX, int nIDC, CString &value, UINT findMsg)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        int sel = (int)::SendMessageA(hCtl, LB_GETCURSEL, 0, 0);
        value = sel >= 0 ? ItemText(hCtl, LB_GETTEXTLEN, LB_GETTEXT, sel) : CString();
    } else {
        int found = (int)::SendMessageA(hCtl, findMsg, (WPARAM)-1, (LPARAM)value.GetString());
        ::SendMessageA(hCtl, LB_SETCURSEL, (WPARAM)found, 0);
    }
}

} // namespace

void DDX_CBString(CDataExchange *pDX, int nIDC, CString &value) { ExchangeComboString(pDX, nIDC, value, CB_FINDSTRING); }
void DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value) { ExchangeComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT); }
void DDX_LBString(CDataExchange *pDX, int nIDC, CString &value) { ExchangeListString(pDX, nIDC, value, LB_FINDSTRING); }
void DDX_LBStringExact(CDataExchange *pDX, int nIDC, CString &value) { ExchangeListString(pDX, nIDC, value, LB_FINDSTRINGEXACT); }

void DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(hCtl, LB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(hCtl, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl)
{
    if (pDX->m_bFailed || rControl.m_hWnd)
        return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (hCtl && !rControl.SubclassWindow(hCtl))
        pDX->m_bFailed = TRUE;
}

void DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars)
{
    if (pDX->m_bFailed || !pDX->m_hWndLastControl)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString prompt;
            prompt.Format("Geben Sie höchstens %d Zeichen ein.", nChars);
            pDX->Fail();
            AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        }
    } else if (pDX->m_bEditLastControl) {
        ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    } else {
        char cls[16];
        if (::GetClassNameA(pDX->m_hWndLastControl, cls, sizeof(cls)) && lstrcmpiA(cls, "ComboBox") == 0)
            ::SendMessageA(pDX->m_hWndLastControl, CB_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString prompt;
    prompt.Format("Geben Sie eine ganze Zahl zwischen %d und %d ein.", minVal, maxVal);
    pDX->Fail();
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}

void DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString prompt;
    prompt.Format("Geben Sie eine ganze Zahl zwischen %u und %u ein.", minVal, maxVal);
    pDX->Fail();
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}
