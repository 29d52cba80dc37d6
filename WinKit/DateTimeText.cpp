/*
 * Turns typed dates and times into records and records back into text. Both readers first cut the
 * text into 8-byte slots, then take the parts by position; a date's month may also be a name,
 * matched letter by letter against the German and English tables that the writer prints from.
 * Missing parts come from the local clock, so a short text can give different results on different
 * days. Out-of-range times are wrapped, while dates are only clamped to a WORD and left for
 * Date_IsValid to judge. Apart from the constant tables no state is kept between calls.
 */
#include "WinKit/DateTimeText.h"

#include "TextLib/NumParse.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Names by weekday index (Monday first) and by month number; the last
// weekday and the months 0 and 13 to 15 stand for invalid values.
const char *const kWeekdaysGerman[] = {"Mo ", "Di ", "Mi ", "Do ", "Fr ", "Sa ", "So ", "?? "};
const char *const kWeekdaysEnglish[] = {"Mo ", "Tu ", "We ", "Th ", "Fr ", "Sa ", "Su ", "?? "};
// Each name ends in its own period or blank because Date_ToText puts the year directly after it.
const char *const kMonthsGerman[] = {"??? ", "Jan.", "Feb.", "März ", "April ", "Mai ",  "Juni ", "Juli ",
                                     "Aug.", "Sep.", "Okt.", "Nov.",  "Dez.",   "??? ", "??? ",  "??? "};
const char *const kMonthsEnglish[] = {"??? ", "Jan.", "Feb.", "March ", "April ", "May ", "June ", "July ",
                                      "Aug.", "Sep.", "Oct.", "Nov.",   "Dec.",   "??? ", "??? ", "??? "};
// Both month tables need this many entries, as Date_ToText checks the index against this one count
// for either language.
constexpr int kMonthNames = sizeof kMonthsGerman / sizeof kMonthsGerman[0];
constexpr unsigned kAllMonths = 0x1FFE; // bits 1 to 12

// Months compare this many letters of their names.
constexpr int kMonthLetters = 3;
// A weekday, day, month and year.
constexpr int kDateFieldsMax = 4;
// Up to four date fields to skip, then hour, minute and second.
constexpr int kTimeFieldsMax = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The test for NUL is needed because strchr also finds the terminator; without it the splitter
// would run past the end of the text.
bool IsFieldSeparator(char c) { return c && std::strchr("\t\n *,-./:;", c); }

// Letters of month names: ASCII letters and the upper half of the code page.
bool IsNameLetter(char c)
{
    // A plain char may be signed, and then an umlaut would be negative and fail the comparison
    // with 0x80.
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

// Letters outside ASCII stay as they are, so an umlaut matches only in the same case.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The decimal number at the start of the text as atoi reads it (overflow
// wraps instead of being undefined).
int Number(const char *text) { return Num_ParseIntA(text, 10, nullptr); }

// Clamps instead of truncating: a typed day of 65537 becomes 65535, which Date_IsValid rejects,
// where a plain cast would make it 1.
WORD ToWord(int value) { return static_cast<WORD>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value); }

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int month, int year)
{
    // The month must be 1 to 12 here, or the index leaves the table.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int Lowest(unsigned months)
{
    for (int m = 1; m <= 12; m++)
        if (months & (1u << m))
            return m;
    return 0;
}

int Highest(unsigned months)
{
    for (int m = 12; m >= 1; m--)
        if (months & (1u << m))
            return m;
    return 0;
}

int Count(unsigned months)
{
    int count = 0;
    // Each round clears the lowest set bit, so the loop runs once per month left.
    for (; months; months &= months - 1)
        count++;
    return count;
}

} // namespace

int Text_SplitFields8(const char *text, char *fields, int maxFields)
{
    int count = 0;
    const char *p = text ? text : "";
    while (count < maxFields) {
        while (IsFieldSeparator(*p))
            p++;
        if (!*p)
            break;
        char *slot = fields + count * TEXT_FIELD8_SIZE;
        int length = 0;
        // The whole field is consumed even when the slot is full, so the cut-off rest does not
        // turn up as another field.
        for (; *p && !IsFieldSeparator(*p); p++)
            if (length < TEXT_FIELD8_SIZE - 1)
                slot[length++] = *p;
        slot[length] = 0;
        count++;
    }
    return count;
}

int Date_WeekdayIndex(int day, int month, int year)
{
    if (month < 1 || month > 12)
        return WEEKDAY_INVALID;
    // Days of the months before, mod 7, counted from March (Sakamoto's table);
    // 400 years are a whole number of weeks, which keeps year 0 positive.
    static const int monthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    const int y = year + 400 - (month < 3 ? 1 : 0);
    // For 1 March 2024, y is 2424 and the sum 2424 + 606 - 24 + 6 + 2 + 1 = 3015 leaves 5, Friday
    // when Sunday is 0; the next line shifts that to 4 with Monday as 0.
    const int sundayFirst = (y + y / 4 - y / 100 + y / 400 + monthOffset[month - 1] + day) % 7;
    return ((sundayFirst + 6) % 7 + 7) % 7;
}

int Date_MonthFromText(const char *text)
{
    if (!text)
        return 0;
    // A number is returned unchecked, so 13 comes back as 13; Date_FromText relies on this to see
    // swapped fields.
    if (int number = Number(text))
        return number;
    while (*text == ' ')
        text++;
    // One bit per month still possible; each letter strikes out the months whose German and
    // English names both differ there. For "Mai", M leaves March and May, a keeps both through the
    // English "March", and i leaves May.
    unsigned months = kAllMonths;
    for (int i = 0; i < kMonthLetters; i++) {
        const char c = FoldAscii(text[i]);
        if (!IsNameLetter(c))
            // The text ends before three letters: of the months still
            // possible the first ("Ju" is June).
            return i == 0 ? 0 : Lowest(months);
        for (int m = 12; m >= 1; m--)
            if (FoldAscii(kMonthsGerman[m][i]) != c && FoldAscii(kMonthsEnglish[m][i]) != c)
                months &= ~(1u << m);
        // Stops as soon as the month is settled, so "O" alone gives October; an empty set ends as
        // 0.
        if (Count(months) <= 1)
            break;
    }
    return Highest(months);
}

int Date_FromText(const char *text, DateRec *date)
{
    char fields[kDateFieldsMax][TEXT_FIELD8_SIZE];
    int count = Text_SplitFields8(text, fields[0], kDateFieldsMax);
    int first = 0;
    if (count > 0 && !IsDigit(fields[0][0])) { // a weekday
        first = 1;
        count--;
    }
    if (count > 3)
        count = 3;
    // The clock fills the record before any field is read, so the parts typed below overwrite it
    // and the others stay.
    if (count < 3) {
        SYSTEMTIME today;
        GetLocalTime(&today);
        *date = {today.wYear, today.wMonth, today.wDay};
    }
    const char *dayField = fields[first];
    const char *monthField = fields[first + 1];
    const char *yearField = fields[first + 2];
    if (count == 2 && !IsDigit(dayField[0]) && IsDigit(monthField[0]))
        std::swap(dayField, monthField); // "März 5"
    if (count == 3 && Number(dayField) >= 1000 && Number(yearField) < 32)
        std::swap(dayField, yearField); // "2024-03-05"
    int day = count >= 1 ? Number(dayField) : date->day;
    int month = count >= 2 ? Date_MonthFromText(monthField) : date->month;
    // Names give at most 12, so only a numeric month can trigger this.
    if (count == 2 && month > 12 && day <= 12)
        std::swap(day, month);
    date->day = ToWord(day);
    date->month = ToWord(month);
    if (count == 3) {
        int year = Number(yearField);
        date->year = ToWord(year >= 100 ? year : year < 30 ? year + 2000 : year + 1900);
    }
    return count;
}

bool Date_IsValid(const DateRec &date)
{
    // The month is tested before DaysInMonth, which needs it in range.
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.month, date.year);
}

int Date_ToText(char *buffer, const DateRec *date, UINT flags)
{
    const bool english = (flags & DATE_ENGLISH) != 0;
    const char *weekday = "";
    if (flags & DATE_WITH_WEEKDAY) {
        const int index = Date_WeekdayIndex(date->day, date->month, date->year);
        weekday = english ? kWeekdaysEnglish[index] : kWeekdaysGerman[index];
    }
    // Months of 16 and above would index past the table and are shown as month 0.
    const int month = date->month < kMonthNames ? date->month : 0;
    const char *monthName = english ? kMonthsEnglish[month] : kMonthsGerman[month];
    // The longest text, with a weekday, a six-character month and two five-digit numbers, has 20
    // characters, so nothing is cut and the result is the true length.
    return std::snprintf(buffer, DATE_TEXT_SIZE, "%s%u.%s%u", weekday, unsigned{date->day}, monthName,
                         unsigned{date->year});
}

int Time_FromText(const char *text, TimeRec *time, int skipFields)
{
    char fields[kTimeFieldsMax][TEXT_FIELD8_SIZE];
    if (skipFields < 0)
        skipFields = 0;
    // For "5.3.24 12:30" with three fields skipped, 5 - 3 leaves 2: hour and minute are read and
    // the second stays the clock's.
    int count = Text_SplitFields8(text, fields[0], kTimeFieldsMax) - skipFields;
    count = count < 0 ? 0 : count > 3 ? 3 : count;
    if (count < 3) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        *time = {now.wHour, now.wMinute, now.wSecond};
    }
    WORD *parts[] = {&time->hour, &time->minute, &time->second};
    // The unsigned cast keeps the remainder from being negative; 24 becomes hour 0 and 75 minute
    // 15.
    for (int i = 0; i < count; i++)
        *parts[i] = static_cast<WORD>(static_cast<unsigned>(Number(fields[skipFields + i])) % (i == 0 ? 24 : 60));
    return count;
}

int Time_ToText(char *buffer, const TimeRec *time, BOOL noSeconds)
{
    if (noSeconds)
        return std::snprintf(buffer, TIME_TEXT_SIZE, "%02u:%02u", unsigned{time->hour}, unsigned{time->minute});
    return std::snprintf(buffer, TIME_TEXT_SIZE, "%02u:%02u:%02u", unsigned{time->hour}, unsigned{time->minute},
                         unsigned{time->second});
}
