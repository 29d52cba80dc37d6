// Date and time texts of dialog fields: dates with German or English month
// and weekday names ("Fr 1.März 2024"), times ("12:30:05"), and the reading
// of what users type for them ("1.3.24", "2024-03-01", "1 März", "12:30").
#pragma once

#include <windows.h>

struct DateRec {
    WORD year, month, day;
};

struct TimeRec {
    WORD hour, minute, second;
};

// Year, month, day, hour, minute, second and a last field that saving sets to 0.
struct DateTimeRec {
    DateRec date;
    TimeRec time;
    WORD reserved;
};

// Date flags.
constexpr UINT DATE_WITH_WEEKDAY = 0x1; // the weekday's name in front
constexpr UINT DATE_ENGLISH = 0x2;      // English names, else German

// Buffer sizes that hold every date or time text, the terminator included.
constexpr int DATE_TEXT_SIZE = 32;
constexpr int TIME_TEXT_SIZE = 24;

// Size of one field slot of Text_SplitFields8.
constexpr int TEXT_FIELD8_SIZE = 8;

// Date_WeekdayIndex of a date that has no weekday (its month is not 1 to 12).
constexpr int WEEKDAY_INVALID = 7;

// Splits the text at tab, LF, blank and the characters * , - . / : ; into at
// most maxFields fields, each stored NUL-terminated in its own 8-byte slot;
// runs of separators make no empty fields and a field longer than 7
// characters is cut to 7.  Returns the number of fields.
int Text_SplitFields8(const char *text, char *fields, int maxFields);

// 0 = Monday to 6 = Sunday in the Gregorian calendar; WEEKDAY_INVALID for
// a month that is not 1 to 12.
int Date_WeekdayIndex(int day, int month, int year);

// The month of a number ("3") or of the first letters of a German or English
// month name ("Mär", "mar", "März", "Ju" - June before July); 0 when the text
// names no month.
int Date_MonthFromText(const char *text);

// Reads a typed date into the record: [weekday] day month [year] with the
// month as a number or name, or year-month-day; a text of fewer than three
// fields keeps today's local date for what it leaves out, and with two
// numbers a month above 12 and a day up to 12 trade places ("5.13" is
// 13 May).  Two-digit years below 30 are 20xx, others 19xx.  Returns the
// number of fields read (0 to 3).  Nothing is checked: see Date_IsValid.
int Date_FromText(const char *text, DateRec *date);
// True for a day of the calendar (years 1 to 9999).
bool Date_IsValid(const DateRec &date);
// Writes [weekday] day '.' month name year into a DATE_TEXT_SIZE buffer,
// for example "1.März 2024", or in English with the weekday
// "Fr 1.March 2024"; returns the length.
int Date_ToText(char *buffer, const DateRec *date, UINT flags);

// Reads a typed time (hour, minute, second) after skipping `skipFields`
// fields; with fewer than three fields the rest is the current local time.
// Hours are taken mod 24, minutes and seconds mod 60.  Returns the number of
// fields read (0 to 3).
int Time_FromText(const char *text, TimeRec *time, int skipFields);
// Writes "hh:mm:ss", or "hh:mm" with noSeconds, into a TIME_TEXT_SIZE buffer;
// returns the length.
int Time_ToText(char *buffer, const TimeRec *time, BOOL noSeconds);
