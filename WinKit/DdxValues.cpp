#include "WinKit/DdxValues.h"

#include "Framework/ComboBox.h"
#include "Framework/ListBox.h"
#include "Framework/WinApp.h"
#include "Framework/Wnd.h"
#include "TextLib/NumParse.h"
#include "TextLib/StrBound.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

const char kNeedNumber[] = "Geben Sie eine Zahl ein.";
const char kNeedDate[] = "Geben Sie ein gültiges Datum ein.";
const char kNeedTime[] = "Geben Sie eine gültige Uhrzeit ein.";

constexpr int kMaxDecimals = 9;
constexpr int kMaxGroupSeparators = 4;
// Fields in front of the time in a date-and-time text: day, month and year,
// and a weekday when the text starts with one.
constexpr int kDateFields = 3;
constexpr int kTimeFieldsMax = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char *SkipBlanks(const char *p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

CString ControlText(HWND control)
{
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    return text;
}

// Sets the text unless the control shows it already.
void ShowText(HWND control, const char *text)
{
    if (ControlText(control).Compare(text) != 0)
        SetWindowTextA(control, text);
}

// The edit field of a DDX call; null when the exchange failed already or
// the dialog has no such control.
HWND EditFor(CDataExchange *pDX, int nIDC)
{
    return pDX->m_bFailed ? nullptr : pDX->PrepareEditCtrl(nIDC);
}

// Makes a field found by position the one that a failure puts the focus on.
void PrepareEditWindow(CDataExchange *pDX, HWND edit)
{
    pDX->m_hWndLastControl = edit;
    pDX->m_bEditLastControl = TRUE;
}

// The last prepared field is bad: it gets the focus, the user is told and
// the exchange fails.
void FailField(CDataExchange *pDX, const char *message)
{
    pDX->Fail();
    AfxMessageBox(message, MB_ICONEXCLAMATION);
}

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals; }

// The real with exactly `decimals` decimals after '.', rounded up from
// .4999999 of the last digit, its integer digits grouped by threes with
// blanks (at most four of them).  Empty for values too large for a double
// once scaled and for NaN.
CString FormatReal(double value, int decimals)
{
    decimals = ClampDecimals(decimals);
    const double scaled = std::floor(std::fabs(value) * std::pow(10.0, decimals) + 0.4999999);
    // The digits of the scaled value, at least one in front of the decimals.
    char digits[DBL_MAX_10_EXP + kMaxDecimals + 8];
    const int length = std::isfinite(scaled) ? std::snprintf(digits, sizeof digits, "%0*.0f", decimals + 1, scaled) : 0;
    CString text;
    if (length <= decimals || length >= static_cast<int>(sizeof digits))
        return text;
    if (!(value >= 0))
        text += '-';
    const int integerDigits = length - decimals;
    const int separators = std::min((integerDigits - 1) / 3, kMaxGroupSeparators);
    const int head = integerDigits - 3 * separators;
    text.Append(digits, head);
    for (int group = 0; group < separators; group++) {
        text += ' ';
        text.Append(digits + head + 3 * group, 3);
    }
    if (decimals > 0) {
        text += '.';
        text.Append(digits + integerDigits, decimals);
    }
    return text;
}

// Reads a real as users type it: blanks anywhere, one leading '-', the
// integer digits, then after '.' or ',' up to `decimals` digits; further
// decimals are dropped.  False when there is no digit or something other
// than blanks and dropped decimals follows the number.
bool ParseReal(const char *text, int decimals, double &value)
{
    decimals = ClampDecimals(decimals);
    const char *p = SkipBlanks(text);
    const bool negative = *p == '-';
    if (negative)
        p = SkipBlanks(p + 1);
    bool anyDigit = false;
    double integer = 0;
    for (; IsDigit(*p); p = SkipBlanks(p + 1)) {
        integer = integer * 10 + (*p - '0');
        anyDigit = true;
    }
    double fraction = 0, scale = 1;
    if (*p == '.' || *p == ',') {
        p = SkipBlanks(p + 1);
        for (int n = 0; n < decimals && IsDigit(*p); n++, p = SkipBlanks(p + 1)) {
            fraction = fraction * 10 + (*p - '0');
            scale *= 10;
            anyDigit = true;
        }
    }
    while (IsDigit(*p) || IsBlank(*p))
        p++;
    value = integer + fraction / scale;
    if (negative)
        value = -value;
    return anyDigit && *p == 0;
}

// A real member shown as member * factor.  A field that is not `required`
// (a disabled range field) is read without being checked.
template <class T>
void ExchangeReal(CDataExchange *pDX, HWND edit, T &member, int decimals, double factor, bool required = true)
{
    if (pDX->m_bFailed)
        return;
    PrepareEditWindow(pDX, edit);
    if (!pDX->m_bSaveAndValidate) {
        ShowText(edit, FormatReal(member * factor, decimals));
        return;
    }
    double value = 0;
    if (ParseReal(ControlText(edit), decimals, value) || !required)
        member = static_cast<T>(value / factor);
    else
        FailField(pDX, kNeedNumber);
}

void ExchangeInt(CDataExchange *pDX, HWND edit, int &member, bool required = true)
{
    if (pDX->m_bFailed)
        return;
    PrepareEditWindow(pDX, edit);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format("%d", member);
        ShowText(edit, text);
    } else if (required) {
        // The framework's integer exchange checks the text and tells the user.
        DDX_Text(pDX, GetDlgCtrlID(edit), member);
    } else {
        member = Num_ParseIntA(ControlText(edit), 10, nullptr);
    }
}

// ---- ranges

bool IsLabel(HWND window) { return (SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0; }

// The control after `control` in the dialog's order, stepping over a label
// in front of it (stored in `label` when not null).
HWND NextSkippingLabel(HWND control, HWND *label)
{
    HWND next = GetWindow(control, GW_HWNDNEXT);
    if (next && IsLabel(next)) {
        if (label)
            *label = next;
        next = GetWindow(next, GW_HWNDNEXT);
    }
    return next;
}

struct RangeControls {
    HWND label1 = nullptr, edit1 = nullptr, label2 = nullptr, edit2 = nullptr, op = nullptr;
};

// Finds the controls of a range; a dialog without them fails the exchange,
// as a missing control does.
bool FindRange(CDataExchange *pDX, int nIDC, RangeControls &range)
{
    range.edit1 = pDX->PrepareEditCtrl(nIDC);
    if (!range.edit1)
        return false;
    HWND before = GetWindow(range.edit1, GW_HWNDPREV);
    if (before && IsLabel(before))
        range.label1 = before;
    range.edit2 = NextSkippingLabel(range.edit1, &range.label2);
    range.op = range.edit2 ? NextSkippingLabel(range.edit2, nullptr) : nullptr;
    if (!range.op)
        pDX->m_bFailed = TRUE;
    return range.op != nullptr;
}

bool IsAllowed(int op, UINT allowed) { return op >= 0 && op < RANGE_OP_COUNT && (allowed & (1u << op)); }

// The operator's position among the allowed operators; 0 for one that is
// not allowed.
int PositionOf(int op, UINT allowed)
{
    if (!IsAllowed(op, allowed))
        return 0;
    int position = 0;
    for (int before = 0; before < op; before++)
        position += IsAllowed(before, allowed) ? 1 : 0;
    return position;
}

// The allowed operator at the position; RANGE_OP_NONE when there is none.
int OperatorAt(int position, UINT allowed)
{
    for (int op = 0; op < RANGE_OP_COUNT; op++)
        if (IsAllowed(op, allowed) && position-- == 0)
            return op;
    return RANGE_OP_NONE;
}

void ExchangeOperator(CDataExchange *pDX, HWND control, int &op, UINT allowed)
{
    int position = PositionOf(op, allowed);
    const int id = GetDlgCtrlID(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        DDX_Radio(pDX, id, position);
    else
        DDX_CBIndex(pDX, id, position);
    if (pDX->m_bSaveAndValidate)
        op = OperatorAt(position, allowed);
}

void ShowOperator(const RangeControls &range, int op)
{
    if (range.label1)
        ShowText(range.label1, op == RANGE_OP_RANGE ? "Von :" : "Wert :");
    if (range.label2)
        ShowText(range.label2, op == RANGE_OP_RANGE ? "Bis :" : "");
    EnableWindow(range.edit1, op != RANGE_OP_NONE);
    EnableWindow(range.edit2, op == RANGE_OP_RANGE);
}

// The operator first, so that saving knows which fields must hold values.
template <class T, class Exchange>
void ExchangeRange(CDataExchange *pDX, int nIDC, T &value1, T &value2, int &op, UINT allowed, Exchange exchange)
{
    RangeControls range;
    if (pDX->m_bFailed || !FindRange(pDX, nIDC, range))
        return;
    ExchangeOperator(pDX, range.op, op, allowed);
    exchange(range.edit1, value1, op != RANGE_OP_NONE);
    exchange(range.edit2, value2, op == RANGE_OP_RANGE);
    ShowOperator(range, op);
}

// ---- dates and times

DateTimeRec FromCTime(const CTime &time)
{
    DateTimeRec dateTime = {};
    dateTime.date = {static_cast<WORD>(time.GetYear()), static_cast<WORD>(time.GetMonth()),
                     static_cast<WORD>(time.GetDay())};
    dateTime.time = {static_cast<WORD>(time.GetHour()), static_cast<WORD>(time.GetMinute()),
                     static_cast<WORD>(time.GetSecond())};
    return dateTime;
}

// False when the date and time make no time value (outside its years).
bool ToCTime(const DateTimeRec &dateTime, CTime &time)
{
    const CTime made(dateTime.date.year, dateTime.date.month, dateTime.date.day, dateTime.time.hour,
                     dateTime.time.minute, dateTime.time.second, -1);
    if (made.GetTime() == static_cast<time_t>(-1))
        return false;
    time = made;
    return true;
}

CString DateText(const DateRec &date, UINT flags)
{
    char text[DATE_TEXT_SIZE];
    Date_ToText(text, &date, flags);
    return text;
}

CString TimeText(const TimeRec &time, BOOL noSeconds)
{
    char text[TIME_TEXT_SIZE];
    Time_ToText(text, &time, noSeconds);
    return text;
}

UINT DateFlagsOf(UINT dateTimeFlags) { return dateTimeFlags >> DATETIME_DATE_FLAGS_SHIFT; }
BOOL NoSecondsOf(UINT dateTimeFlags) { return (dateTimeFlags & DATETIME_NO_SECONDS) != 0; }

CString DateTimeText(const DateTimeRec &dateTime, UINT flags)
{
    return DateText(dateTime.date, DateFlagsOf(flags)) + "  " + TimeText(dateTime.time, NoSecondsOf(flags));
}

// Reads the field's date into `date`; false (the user told) when it is no
// day of the calendar.  `count` receives Date_FromText's answer.
bool ReadDate(CDataExchange *pDX, const char *text, DateRec &date, int *count = nullptr)
{
    DateRec read = date;
    const int fields = Date_FromText(text, &read);
    if (!Date_IsValid(read)) {
        FailField(pDX, kNeedDate);
        return false;
    }
    date = read;
    if (count)
        *count = fields;
    return true;
}

// True when the fields that Time_FromText reads after `skip` are numbers.
bool TimeFieldsAreNumbers(const char *text, int skip)
{
    char fields[kTimeFieldsMax][TEXT_FIELD8_SIZE];
    const int count = Text_SplitFields8(text, fields[0], kTimeFieldsMax);
    for (int i = skip; i < count && i < skip + 3; i++)
        if (!IsDigit(fields[i][0]))
            return false;
    return true;
}

bool ReadTime(CDataExchange *pDX, const char *text, TimeRec &time, BOOL noSeconds, int skip = 0)
{
    if (!TimeFieldsAreNumbers(text, skip)) {
        FailField(pDX, kNeedTime);
        return false;
    }
    Time_FromText(text, &time, skip);
    if (noSeconds)
        time.second = 0;
    return true;
}

bool ReadDateTime(CDataExchange *pDX, const char *text, DateTimeRec &dateTime, UINT flags)
{
    const int skip = IsDigit(*SkipBlanks(text)) ? kDateFields : kDateFields + 1;
    DateTimeRec read = dateTime;
    if (!ReadDate(pDX, text, read.date) || !ReadTime(pDX, text, read.time, NoSecondsOf(flags), skip))
        return false;
    read.reserved = 0;
    dateTime = read;
    return true;
}

// A member shown as the text `show` makes and read back from the field's
// text by `read`, which tells the user when the text is bad.
template <class Show, class Read>
void ExchangeText(CDataExchange *pDX, int nIDC, Show show, Read read)
{
    HWND edit = EditFor(pDX, nIDC);
    if (!edit)
        return;
    if (pDX->m_bSaveAndValidate)
        read(ControlText(edit));
    else
        ShowText(edit, show());
}

// A CTime member exchanged as a date-time record: shown by `show`, read
// into the record by `read` and made a time value again.
template <class Show, class Read>
void ExchangeCTime(CDataExchange *pDX, int nIDC, CTime &time, Show show, Read read)
{
    DateTimeRec dateTime = FromCTime(time);
    ExchangeText(
        pDX, nIDC, [&] { return show(dateTime); },
        [&](const char *text) {
            if (read(text, dateTime) && !ToCTime(dateTime, time))
                FailField(pDX, kNeedDate);
        });
}

} // namespace

void Ddx_Double(CDataExchange *pDX, int nIDC, double &value, int decimals)
{
    Ddx_DoubleScaled(pDX, nIDC, value, decimals, 1.0);
}

void Ddx_DoubleScaled(CDataExchange *pDX, int nIDC, double &value, int decimals, double factor)
{
    if (HWND edit = EditFor(pDX, nIDC))
        ExchangeReal(pDX, edit, value, decimals, factor);
}

void Ddx_Float(CDataExchange *pDX, int nIDC, float &value, int decimals)
{
    Ddx_FloatScaled(pDX, nIDC, value, decimals, 1.0);
}

void Ddx_FloatScaled(CDataExchange *pDX, int nIDC, float &value, int decimals, double factor)
{
    if (HWND edit = EditFor(pDX, nIDC))
        ExchangeReal(pDX, edit, value, decimals, factor);
}

void Ddx_IntRange(CDataExchange *pDX, int nIDC, int &value1, int &value2, int &op, UINT allowed)
{
    ExchangeRange(pDX, nIDC, value1, value2, op, allowed,
                  [pDX](HWND edit, int &value, bool required) { ExchangeInt(pDX, edit, value, required); });
}

void Ddx_RealRange(CDataExchange *pDX, int nIDC, double &value1, double &value2, int &op, int decimals,
                   UINT allowed)
{
    ExchangeRange(pDX, nIDC, value1, value2, op, allowed, [pDX, decimals](HWND edit, double &value, bool required) {
        ExchangeReal(pDX, edit, value, decimals, 1.0, required);
    });
}

int Ddx_Date(CDataExchange *pDX, int nIDC, DateRec &date, UINT flags)
{
    int count = 0;
    ExchangeText(
        pDX, nIDC, [&] { return DateText(date, flags); },
        [&](const char *text) { ReadDate(pDX, text, date, &count); });
    return pDX->m_bFailed ? -1 : count;
}

void Ddx_DateCopy(CDataExchange *pDX, int nIDC, DateRec &date, UINT flags)
{
    Ddx_Date(pDX, nIDC, date, flags);
}

void Ddx_DateCTime(CDataExchange *pDX, int nIDC, CTime &time, UINT flags)
{
    ExchangeCTime(
        pDX, nIDC, time, [flags](const DateTimeRec &dateTime) { return DateText(dateTime.date, flags); },
        [pDX](const char *text, DateTimeRec &dateTime) { return ReadDate(pDX, text, dateTime.date); });
}

void Ddx_Time(CDataExchange *pDX, int nIDC, TimeRec &time, BOOL noSeconds)
{
    ExchangeText(
        pDX, nIDC, [&] { return TimeText(time, noSeconds); },
        [&](const char *text) { ReadTime(pDX, text, time, noSeconds); });
}

void Ddx_TimeCTime(CDataExchange *pDX, int nIDC, CTime &time, BOOL noSeconds)
{
    ExchangeCTime(
        pDX, nIDC, time, [noSeconds](const DateTimeRec &dateTime) { return TimeText(dateTime.time, noSeconds); },
        [pDX, noSeconds](const char *text, DateTimeRec &dateTime) {
            return ReadTime(pDX, text, dateTime.time, noSeconds);
        });
}

void Ddx_TimeOfDateTime(CDataExchange *pDX, int nIDC, DateTimeRec &dateTime, BOOL noSeconds)
{
    ExchangeText(
        pDX, nIDC, [&] { return TimeText(dateTime.time, noSeconds); },
        [&](const char *text) {
            if (ReadTime(pDX, text, dateTime.time, noSeconds))
                dateTime.reserved = 0;
        });
}

void Ddx_DateTime(CDataExchange *pDX, int nIDC, DateTimeRec &dateTime, UINT flags)
{
    ExchangeText(
        pDX, nIDC, [&] { return DateTimeText(dateTime, flags); },
        [&](const char *text) { ReadDateTime(pDX, text, dateTime, flags); });
}

void Ddx_DateTimeCTime(CDataExchange *pDX, int nIDC, CTime &time, UINT flags)
{
    ExchangeCTime(
        pDX, nIDC, time, [flags](const DateTimeRec &dateTime) { return DateTimeText(dateTime, flags); },
        [pDX, flags](const char *text, DateTimeRec &dateTime) { return ReadDateTime(pDX, text, dateTime, flags); });
}

void Ddx_Int(CDataExchange *pDX, int nIDC, int &value)
{
    if (HWND edit = EditFor(pDX, nIDC))
        ExchangeInt(pDX, edit, value);
}

void Ddx_TextBuffer(CDataExchange *pDX, int nIDC, char *buffer, int maxLength)
{
    HWND edit = maxLength > 0 ? EditFor(pDX, nIDC) : nullptr;
    if (!edit)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int length = GetWindowTextA(edit, buffer, maxLength);
        buffer[length > 0 ? length : 0] = 0;
    } else {
        ShowText(edit, CString(buffer, Str_LenBoundA(buffer, maxLength)));
    }
}

void Ddx_ComboText(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND combo = pDX->m_bFailed ? nullptr : pDX->PrepareCtrl(nIDC);
    if (!combo)
        return;
    const int current = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    const CString shown = current >= 0 ? AfxGetItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, current)
                                       : ControlText(combo);
    if (pDX->m_bSaveAndValidate)
        value = shown;
    else if (shown != value)
        SetWindowTextA(combo, value);
}

void Combo_RefreshEditText(CComboBox *combo)
{
    const int current = combo->GetCurSel();
    if (current < 0)
        return;
    CString text;
    combo->GetLBText(current, text);
    const DWORD selection = combo->GetEditSel();
    combo->SetWindowText(text);
    combo->SetEditSel(LOWORD(selection), HIWORD(selection));
}
