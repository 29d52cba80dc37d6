/*
 * Turns a 32-bit time value into date and time text, with one set of templates serving 8-bit and
 * wide characters. ToText has BreakDown split the value into calendar fields, then appends
 * weekday, date, time and zone offset in that fixed order through a TextWriter. The names come
 * from two process-wide tables, one per character type, which the Time_SetNames functions
 * overwrite in place and the name getters point into.
 */
#include "TextLib/TimeText.h"

#include <string.h>
#include <time.h>

namespace {

constexpr int kMonthNameLength = 4;
constexpr int kWeekdayNameLength = 3;

template <class C>
struct NameTables {
    C months[12 * kMonthNameLength];
    C weekdays[7 * kWeekdayNameLength];
};

template <class C>
void CopyNames(NameTables<C> &tables, const C *months, const C *weekdays)
{
    // Copies all 48 characters at once without looking for a terminator, so a shorter source would
    // be read past its end.
    if (months)
        memcpy(tables.months, months, sizeof tables.months);
    if (weekdays)
        memcpy(tables.weekdays, weekdays, sizeof tables.weekdays);
}

template <class C>
NameTables<C> MakeTables(const C *months, const C *weekdays)
{
    NameTables<C> tables;
    CopyNames(tables, months, weekdays);
    return tables;
}

// Each month must fill exactly 4 bytes, so the umlaut has to be one byte in the execution
// character set; otherwise the names after March shift.
NameTables<char> g_namesA = MakeTables("Jan.Feb.Mär.Apr.Mai.Jun.Jul.Aug.Sep.Okt.Nov.Dez.",
                                       "So Mo Di Mi Do Fr Sa ");
// The wide table spells March without its umlaut, so that a wide "Mär"
// read back names no month.
NameTables<wchar_t> g_namesW = MakeTables(L"Jan.Feb.Mar.Apr.Mai.Jun.Jul.Aug.Sep.Okt.Nov.Dez.",
                                          L"So Mo Di Mi Do Fr Sa ");

NameTables<char> &Names(char) { return g_namesA; }
NameTables<wchar_t> &Names(wchar_t) { return g_namesW; }

// Seconds west of UTC of the local zone, read once for the process.
long ZoneBias()
{
    // _timezone is valid only after _tzset. The static runs this once, so a later zone change goes
    // unnoticed. The value is the standard-time bias, -3600 for UTC+1, without daylight saving.
    static const long bias = [] {
        _tzset();
        return _timezone;
    }();
    return bias;
}

bool BreakDown(uint32_t time, unsigned flags, struct tm &tm)
{
    // Widened to 64 bits so that values above 0x7FFFFFFF stay positive and the bias can be added
    // without wrapping.
    __time64_t value = time;
    if ((flags & TIMEFMT_LOCAL_AS_UTC) && !(flags & TIMEFMT_UTC)) {
        // With a bias of -3600, the value 5400 becomes 1800 (00:30); values below 3600 would turn
        // negative and are held at 0.
        value += ZoneBias();
        if (value < 0)
            value = 0;
        return _gmtime64_s(&tm, &value) == 0;
    }
    if (flags & TIMEFMT_UTC)
        return _gmtime64_s(&tm, &value) == 0;
    return _localtime64_s(&tm, &value) == 0;
}

// Appends to the caller's buffer without a bounds check, so the buffer must be large enough for
// all that the flags ask for.
template <class C>
class TextWriter {
public:
    explicit TextWriter(C *buffer) : m_buffer(buffer) {}
    void Char(unsigned c) { m_buffer[m_length++] = static_cast<C>(c); }
    void Chars(const C *text, int count)
    {
        for (int i = 0; i < count; ++i)
            m_buffer[m_length++] = text[i];
    }
    // Keeps the last two decimal digits of a non-negative value: 7 gives "07", 123 gives "23".
    void TwoDigits(int value)
    {
        Char('0' + value / 10 % 10);
        Char('0' + value % 10);
    }
    void FourDigits(int value)
    {
        TwoDigits(value / 100);
        TwoDigits(value % 100);
    }
    int Length() const { return m_length; }

private:
    C *m_buffer;
    int m_length = 0;
};

template <class C>
int ToText(C *buffer, uint32_t time, unsigned flags)
{
    struct tm tm;
    // A failed breakdown leaves no usable fields. Zeroing them keeps the month and weekday indexes
    // inside the tables; the date then reads 00.01.1900 with a four-digit year.
    if (!BreakDown(time, flags, tm))
        memset(&tm, 0, sizeof tm);
    const NameTables<C> &names = Names(C());
    const unsigned gap = (flags & TIMEFMT_UNDERSCORE_GAP) ? '_' : ' ';
    const int year = tm.tm_year + 1900;
    TextWriter<C> out(buffer);
    auto writeYear = [&] {
        if (flags & TIMEFMT_CENTURY)
            out.FourDigits(year);
        else
            out.TwoDigits(year % 100);
    };
    const C *monthName = names.months + kMonthNameLength * tm.tm_mon;

    if (flags & TIMEFMT_WEEKDAY) {
        const C *weekday = names.weekdays + kWeekdayNameLength * tm.tm_wday;
        if (flags & TIMEFMT_WEEKDAY_COMMA) {
            out.Chars(weekday, 2);
            out.Char((flags & TIMEFMT_SLASH) ? '/' : ',');
            out.Char(gap);
        } else {
            // The table name brings its own trailing blank, so the gap flag has no effect here.
            out.Chars(weekday, kWeekdayNameLength);
        }
    }

    if (flags & TIMEFMT_DATE) {
        const unsigned separator = (flags & TIMEFMT_SLASH) ? '/' : '.';
        out.TwoDigits(tm.tm_mday);
        out.Char(separator);
        if (flags & TIMEFMT_MONTH_NAME) {
            // The fourth character of the name, normally '.', stands in for the second separator:
            // "05.Mai.2024".
            out.Chars(monthName, kMonthNameLength);
        } else {
            out.TwoDigits(tm.tm_mon + 1);
            out.Char(separator);
        }
        writeYear();
        if (!(flags & TIMEFMT_NO_DATE_GAP))
            out.Char(gap);
    } else if (flags & TIMEFMT_DATE_YMD) {
        const unsigned separator = (flags & TIMEFMT_SLASH) ? '/' : '-';
        writeYear();
        out.Char(separator);
        if (flags & TIMEFMT_MONTH_NAME)
            out.Chars(monthName, 3);
        else
            out.TwoDigits(tm.tm_mon + 1);
        out.Char(separator);
        out.TwoDigits(tm.tm_mday);
        if (!(flags & TIMEFMT_NO_DATE_GAP))
            out.Char(gap);
    }

    if (flags & TIMEFMT_TIME) {
        unsigned separator = ':';
        if (flags & TIMEFMT_DASH_TIME)
            separator = '-';
        else if (flags & TIMEFMT_UNDERSCORE_TIME)
            separator = '_';
        auto writeSeparator = [&] {
            if (!(flags & TIMEFMT_NO_TIME_SEP))
                out.Char(separator);
        };
        if (flags & TIMEFMT_TIME_PREFIX)
            out.Char(flags >> 24);
        out.TwoDigits(tm.tm_hour);
        writeSeparator();
        out.TwoDigits(tm.tm_min);
        if (flags & TIMEFMT_SECONDS) {
            writeSeparator();
            out.TwoDigits(tm.tm_sec);
        }
        if (flags & TIMEFMT_ZONE) {
            // West of UTC (a bias of zero or more) is written with '-'.
            long bias = 0;
            if (!(flags & TIMEFMT_UTC))
                bias = ZoneBias() - (tm.tm_isdst > 0 ? 3600 : 0);
            out.Char(bias >= 0 ? '-' : '+');
            const long minutes = (bias < 0 ? -bias : bias) / 60;
            out.TwoDigits(int(minutes / 60));
            writeSeparator();
            out.TwoDigits(int(minutes % 60));
        }
    }

    const int length = out.Length();
    if (!(flags & TIMEFMT_NO_TERMINATOR))
        buffer[length] = 0;
    return length;
}

// An index out of range becomes 0, not the nearest valid one: month 12 gives the first month.
int Clamp(int value, int count)
{
    return value < 0 || value >= count ? 0 : value;
}

} // namespace

int Time_ToTextA(char *buffer, uint32_t time, unsigned flags) { return ToText(buffer, time, flags); }
int Time_ToTextW(wchar_t *buffer, uint32_t time, unsigned flags) { return ToText(buffer, time, flags); }

void Time_SetNamesA(const char *months, const char *weekdays) { CopyNames(g_namesA, months, weekdays); }
void Time_SetNamesW(const wchar_t *months, const wchar_t *weekdays) { CopyNames(g_namesW, months, weekdays); }

// The pointer leads into the live table, so a later Time_SetNamesA changes the text behind it.
const char *Time_MonthNameA(int month) { return g_namesA.months + kMonthNameLength * Clamp(month, 12); }
const wchar_t *Time_MonthNameW(int month) { return g_namesW.months + kMonthNameLength * Clamp(month, 12); }
const char *Time_WeekdayNameA(int weekday) { return g_namesA.weekdays + kWeekdayNameLength * Clamp(weekday, 7); }
const wchar_t *Time_WeekdayNameW(int weekday) { return g_namesW.weekdays + kWeekdayNameLength * Clamp(weekday, 7); }
