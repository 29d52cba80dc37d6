/*
 * Moves values between dialog controls and program variables, in the direction m_bSaveAndValidate
 * gives, and checks what the user entered. Each DDX_ function finds its control through the
 * CDataExchange object, which remembers it as the last control. The DDV_ functions and Fail work
 * on that remembered control, so a check belongs directly after the DDX_ call of its field. The
 * first failure sets m_bFailed, and later calls then return without touching control or variable.
 * Numbers go through ExchangeInteger, check states and selection indexes through
 * ExchangeByMessages, and combo and list box texts through a helper each.
 */
#include "Framework/DataExchange.h"

#include "Framework/ListBox.h"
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
    // Steps past either sign but remembers only a minus. One sign at most is taken, so "+-5" fails
    // at the digit test below.
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // A digit must follow at once, which refuses an empty text, a lone "-" and "- 5".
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
    // Only blanks may follow the digits: "12 " is read as 12, while "12 3" and "1.5" are refused.
    if (*text)
        return false;
    long long v = negative ? -(long long)value : (long long)value;
    // The range is tested after the sign is applied, so with a minimum of 0 "-5" is refused but
    // "-0" passes.
    if (v < minValue || v > maxValue)
        return false;
    result = v;
    return true;
}

// The control of a DDX_ call; null when the exchange failed already or the
// dialog has no such control.
HWND ControlFor(CDataExchange *pDX, int nIDC, bool edit = false)
{
    // Returning before the Prepare calls also keeps m_hWndLastControl on the field that failed,
    // since those calls would overwrite it.
    if (pDX->m_bFailed)
        return nullptr;
    return edit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
}

// Reads or writes a control's text as an integer of the given range.
template <class T>
void ExchangeInteger(CDataExchange *pDX, int nIDC, T &value, long long minValue, long long maxValue,
                     const char *pszFormat, const char *pszError)
{
    // The format must suit T, as "%u" does for UINT, and the bounds must lie within T for the cast
    // further down.
    HWND hCtl = ControlFor(pDX, nIDC, true);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(hCtl)->GetWindowText(text);
        long long parsed = 0;
        // A refused text leaves value as it was, because only the accepted path assigns it.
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

// A number the control keeps, read and set by a message pair (check state,
// selection index).
void ExchangeByMessages(CDataExchange *pDX, int nIDC, int &value, UINT getMsg, UINT setMsg)
{
    // The setter takes the value in wParam and the getter returns it, which is what lets one
    // function serve buttons, combo boxes and list boxes. For the two selection messages -1 means
    // no selection, both when read and when set.
    HWND hCtl = ControlFor(pDX, nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(hCtl, getMsg, 0, 0);
    else
        ::SendMessageA(hCtl, setMsg, (WPARAM)value, 0);
}

bool IsEditableCombo(HWND hCombo)
{
    // The combo box kind sits in the two lowest style bits: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. Only the last has no edit field, and as it has both bits set the whole
    // pair must be compared.
    return (::GetWindowLongPtrA(hCombo, GWL_STYLE) & 3) != CBS_DROPDOWNLIST;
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
    // Stored even when null, so that neither Fail nor a DDV_ function acts on the control of an
    // earlier call.
    m_hWndLastControl = hCtl;
    m_bEditLastControl = FALSE;
    if (!hCtl)
        m_bFailed = TRUE;
    return hCtl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hCtl = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which clears the flag. It records which function the caller
    // chose; the control's class is not examined.
    m_bEditLastControl = hCtl != nullptr;
    return hCtl;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        // WM_NEXTDLGCTL with TRUE takes a window handle and lets the dialog move the focus itself,
        // which also keeps its default button right. Selecting from 0 to -1 marks the whole text,
        // so that typing replaces it.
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
    HWND hCtl = ControlFor(pDX, nIDC, true);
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
    // The parser's long long bounds hold the full unsigned range, up to 4294967295, so signed and
    // unsigned members can share one helper.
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
    // A size of 0 or less skips the lookup as well, so the last control and the failed flag stay
    // unchanged.
    HWND hCtl = nMaxLen > 0 ? ControlFor(pDX, nIDC, true) : nullptr;
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        // At most nMaxLen - 1 characters are copied, so a buffer of 8 receives up to 7 and the
        // terminator. The result is 0 for an empty text and on failure alike, and the buffer then
        // becomes an empty string.
        int n = ::GetWindowTextA(hCtl, value, nMaxLen);
        value[n > 0 ? n : 0] = 0;
    } else {
        ::SetWindowTextA(hCtl, value);
    }
}

void DDX_Check(CDataExchange *pDX, int nIDC, int &value)
{
    ExchangeByMessages(pDX, nIDC, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_Radio(CDataExchange *pDX, int nIDC, int &value)
{
    HWND hFirst = ControlFor(pDX, nIDC);
    if (!hFirst)
        return;
    // Besides meaning "none checked", -1 tells the loop that nothing was found yet, so the first
    // checked button wins.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button up to the next control that
    // starts a group of its own; only radio buttons count.
    int index = 0;
    // The walk follows the z-order of the sibling windows, which in a dialog is the order of its
    // controls.
    for (HWND h = hFirst; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != hFirst && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_GROUP))
            break;
        // Skipped controls do not advance index. In a group of radio, label, radio, radio with the
        // last one checked, the value is 2.
        if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        // On loading every button is set, not just the chosen one, so -1 or an index past the
        // group's end clears them all.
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
    ExchangeByMessages(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

namespace {

void ExchangeComboString(CDataExchange *pDX, int nIDC, CString &value, UINT findMsg)
{
    HWND hCtl = ControlFor(pDX, nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        // With an edit field the text may match no item, so the window text is read instead of the
        // selection.
        if (IsEditableCombo(hCtl)) {
            CWnd::FromHandle(hCtl)->GetWindowText(value);
        } else {
            int sel = (int)::SendMessageA(hCtl, CB_GETCURSEL, 0, 0);
            value = sel >= 0 ? AfxGetItemText(hCtl, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel) : CString();
        }
        return;
    }
    // Starting at -1 searches from the first item. The search ignores case, so "abc" may select
    // "ABC". Without a match the result is -1, and setting that clears the selection.
    int found = (int)::SendMessageA(hCtl, findMsg, (WPARAM)-1, (LPARAM)value.GetString());
    ::SendMessageA(hCtl, CB_SETCURSEL, (WPARAM)found, 0);
    // Must follow CB_SETCURSEL, which empties the edit field when given -1.
    if (found < 0 && IsEditableCombo(hCtl))
        ::SetWindowTextA(hCtl, value);
}

void ExchangeListString(CDataExchange *pDX, int nIDC, CString &value, UINT findMsg)
{
    HWND hCtl = ControlFor(pDX, nIDC);
    if (!hCtl)
        return;
    if (pDX->m_bSaveAndValidate) {
        int sel = (int)::SendMessageA(hCtl, LB_GETCURSEL, 0, 0);
        value = sel >= 0 ? AfxGetItemText(hCtl, LB_GETTEXTLEN, LB_GETTEXT, sel) : CString();
    } else {
        // A text that is not found just clears the selection. A list box has nowhere else to show
        // it, so saving afterwards yields an empty string.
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
    // LB_SETCURSEL works on single-selection list boxes only.
    ExchangeByMessages(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl)
{
    // A wrapper that already has a window is left alone, so repeated exchanges do not subclass
    // twice. PrepareCtrl is then not reached either, and the last control remains that of the
    // preceding call.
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
        // Needed in spite of the limit set on loading, because EM_LIMITTEXT restricts typing but
        // not text set by the program.
        if (value.GetLength() > nChars) {
            CString prompt;
            prompt.Format("Geben Sie höchstens %d Zeichen ein.", nChars);
            pDX->Fail();
            AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        }
    } else if (pDX->m_bEditLastControl) {
        ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    } else {
        // The combo box functions do not set the edit flag, so a combo box is recognised by its
        // class name. A longer name is cut to 15 characters and cannot match by accident.
        char cls[16];
        if (::GetClassNameA(pDX->m_hWndLastControl, cls, sizeof(cls)) && lstrcmpiA(cls, "ComboBox") == 0)
            ::SendMessageA(pDX->m_hWndLastControl, CB_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

namespace {

// On saving, a value outside [minVal, maxVal] fails the exchange with a
// prompt that names the range; `format` prints the two bounds.
template <class T> void CheckRange(CDataExchange *pDX, T value, T minVal, T maxVal, const char *format)
{
    // Both bounds are allowed values. Loading returns here too, so a member outside the range is
    // displayed without a prompt.
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString prompt;
    prompt.Format(format, minVal, maxVal);
    pDX->Fail();
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}

} // namespace

void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal)
{
    CheckRange(pDX, value, minVal, maxVal, "Geben Sie eine ganze Zahl zwischen %d und %d ein.");
}

void DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckRange(pDX, value, minVal, maxVal, "Geben Sie eine ganze Zahl zwischen %u und %u ein.");
}
