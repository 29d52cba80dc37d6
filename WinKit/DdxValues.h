// Dialog data exchange for values the framework's DDX_ functions do not
// cover: reals with a fixed number of decimals and grouped digits
// ("-1 234 567.89"), value ranges with an operator choice, dates, times and
// dates with times (as records or CTime), and integers, text buffers and
// combo texts.  Each moves one member between the member and the control of
// the id in the direction of the exchange.
//
// Loading sets a control's text only when it differs from what the control
// shows, so that an unchanged control is neither repainted nor notified.
// Saving a field that holds no value of its kind puts the focus on the
// field, shows a German message and fails the exchange, as the framework's
// DDX_ functions do; nothing happens once the exchange has failed.
#pragma once

#include "WinKit/DateTimeText.h"

#include "Framework/DataExchange.h"
#include "Framework/Time.h"

class CComboBox;

// Reals: decimals 0 to 9.  The text is rounded to the decimals; saving
// skips blanks, takes ',' for '.', and drops decimals beyond the number.
// The scaled forms show member * factor and save the value / factor.
void Ddx_Double(CDataExchange *pDX, int nIDC, double &value, int decimals);
void Ddx_DoubleScaled(CDataExchange *pDX, int nIDC, double &value, int decimals, double factor);
void Ddx_Float(CDataExchange *pDX, int nIDC, float &value, int decimals);
void Ddx_FloatScaled(CDataExchange *pDX, int nIDC, float &value, int decimals, double factor);

// Range operators.  1 to 4 compare with one value.
constexpr int RANGE_OP_NONE = 0;  // no value: both fields disabled
constexpr int RANGE_OP_RANGE = 5; // from value 1 to value 2
constexpr int RANGE_OP_COUNT = 6;

// A range: the control nIDC is the first value's field; the next control in
// the dialog's order is the second value's field and the one after it the
// operator control (a radio group or a drop-down list), each possibly
// preceded by a static label (as is the first field).  The operator control
// shows the operator's position among the allowed ones (bit n of `allowed`
// = operator n may be chosen).  Both directions then label the fields
// "Von :" and "Bis :" for a range, else "Wert :" and nothing, and enable the
// fields that the operator uses; only those must hold a number when saving.
void Ddx_IntRange(CDataExchange *pDX, int nIDC, int &value1, int &value2, int &op, UINT allowed);
void Ddx_RealRange(CDataExchange *pDX, int nIDC, double &value1, double &value2, int &op, int decimals,
                   UINT allowed);

// Dates (Date_ToText, Date_FromText; flags DATE_WITH_WEEKDAY, DATE_ENGLISH).
// Ddx_Date returns the number of fields read when saving, 0 when loading,
// -1 when the exchange failed.  The CTime form keeps the time of day.
int Ddx_Date(CDataExchange *pDX, int nIDC, DateRec &date, UINT flags);
void Ddx_DateCopy(CDataExchange *pDX, int nIDC, DateRec &date, UINT flags);
void Ddx_DateCTime(CDataExchange *pDX, int nIDC, CTime &time, UINT flags);

// Times (Time_ToText, Time_FromText).  With noSeconds the seconds are neither
// shown nor read, and saving sets them to 0.  The CTime form keeps the date.
void Ddx_Time(CDataExchange *pDX, int nIDC, TimeRec &time, BOOL noSeconds);
void Ddx_TimeCTime(CDataExchange *pDX, int nIDC, CTime &time, BOOL noSeconds);
void Ddx_TimeOfDateTime(CDataExchange *pDX, int nIDC, DateTimeRec &dateTime, BOOL noSeconds);

// Date and time in one field: the date text, two blanks and the time text.
constexpr UINT DATETIME_NO_SECONDS = 0x1;
constexpr int DATETIME_DATE_FLAGS_SHIFT = 1; // date flags from bit 1 on
void Ddx_DateTime(CDataExchange *pDX, int nIDC, DateTimeRec &dateTime, UINT flags);
void Ddx_DateTimeCTime(CDataExchange *pDX, int nIDC, CTime &time, UINT flags);

// A decimal integer.
void Ddx_Int(CDataExchange *pDX, int nIDC, int &value);
// A character buffer of maxLength bytes, the terminator included.
void Ddx_TextBuffer(CDataExchange *pDX, int nIDC, char *buffer, int maxLength);
// The text a combo box shows: its current item's, else its window text.
void Ddx_ComboText(CDataExchange *pDX, int nIDC, CString &value);

// Shows the current item's text in the combo box's field, keeping the
// field's selection; does nothing without a current item.
void Combo_RefreshEditText(CComboBox *combo);
