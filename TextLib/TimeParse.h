// Date and time text input: free-form date and time text (German and
// English month names, day-first, month-first and year-first dates, ISO 8601
// with 'T', seconds, fractions, an afternoon marker, zones by name or
// offset) read into a broken-down time or a 32-bit time value.  The date
// order is guessed by fixed rules unless the flags fix it.
#pragma once

#include <stdint.h>
#include <time.h>
#include <wchar.h>

// Parse flags.
constexpr unsigned TIMEPARSE_TIME = 0x2;          // read a time of day
constexpr unsigned TIMEPARSE_DATE = 0x4;          // read a date
constexpr unsigned TIMEPARSE_NOW_TIME = 0x80;     // a time the text lacks is the current one
constexpr unsigned TIMEPARSE_UTC = 0x100;         // "now" in UTC; Time_FromText: the text is UTC
constexpr unsigned TIMEPARSE_STORE_ZONE = 0x200;  // zone offset in seconds << 8 ORed into tm_wday
constexpr unsigned TIMEPARSE_KEEP_FIRST = 0x400;  // never drop a leading word
constexpr unsigned TIMEPARSE_ZONE_SECONDS = 0x800; // a zone right after hh:mm gets seconds 0
// With TIMEPARSE_FIXED_ORDER the date is day-month-year, or in the order of
// bits 12 and 13; TIMEPARSE_SWAP_MONTH_YEAR then swaps the last two.
constexpr unsigned TIMEPARSE_ORDER_MDY = 0x1000;     // month-day-year
constexpr unsigned TIMEPARSE_ORDER_YMD = 0x2000;     // year-month-day
constexpr unsigned TIMEPARSE_ORDER_NO_DAY = 0x3000;  // the first token is day and month
constexpr unsigned TIMEPARSE_SWAP_MONTH_YEAR = 0x4000;
constexpr unsigned TIMEPARSE_FIXED_ORDER = 0x8000;   // no guessing of the date order
constexpr unsigned TIMEPARSE_MILLI = 0x10000;        // a fraction of a second in milliseconds
constexpr unsigned TIMEPARSE_MICRO = 0x20000;        // ... in microseconds
constexpr unsigned TIMEPARSE_NANO = 0x40000;         // ... in nanoseconds
constexpr unsigned TIMEPARSE_NO_DST = 0x80000;       // Time_FromText: no daylight saving
constexpr unsigned TIMEPARSE_NOW_DATE = 0x100000;    // date parts the text lacks are today's

// Found parts, the result of Time_Parse.
constexpr unsigned TIMEFOUND_FRACTION = 0x1; // in tm_yday
constexpr unsigned TIMEFOUND_SECONDS = 0x2;
constexpr unsigned TIMEFOUND_MINUTES = 0x4;
constexpr unsigned TIMEFOUND_HOURS = 0x8;
constexpr unsigned TIMEFOUND_DAY = 0x10;
constexpr unsigned TIMEFOUND_MONTH = 0x20;
constexpr unsigned TIMEFOUND_YEAR = 0x40;
constexpr unsigned TIMEFOUND_ZONE = 0x80;

// Reads the text into `result` (preset to 1 January 1970, 00:00:00) and
// returns the found parts.  Impossible dates (31.02.) and times (25:00) are
// not taken.  The N forms read at most `length` characters (at most 63).
unsigned Time_ParseA(const char *text, struct tm *result, unsigned flags);
unsigned Time_ParseW(const wchar_t *text, struct tm *result, unsigned flags);
unsigned Time_ParseNA(const char *text, struct tm *result, unsigned flags, int length);
unsigned Time_ParseNW(const wchar_t *text, struct tm *result, unsigned flags, int length);

// The text as seconds since 1 January 1970 UTC: local time, or UTC with
// TIMEPARSE_UTC, or the zone the text names.  `found` (may be null)
// receives the found parts, 0 when the time cannot be represented in 32
// bits (before 1970 or after 2106); the result is then 0.
uint32_t Time_FromTextA(const char *text, unsigned flags, unsigned *found);
uint32_t Time_FromTextW(const wchar_t *text, unsigned flags, unsigned *found);
uint32_t Time_FromTextNA(const char *text, unsigned flags, int length, unsigned *found);
uint32_t Time_FromTextNW(const wchar_t *text, unsigned flags, int length, unsigned *found);

// The offset (hours * 100 + minutes) of a zone abbreviation of `length`
// characters read every `step` bytes (1 for 8-bit, 2 for UTF-16 text),
// compared case-insensitively; -1 when unknown.
int Time_FindZone(const void *name, int length, int step);

// The month 1 to 12 whose German or English name starts the text (blanks
// skipped, three characters at most compared), or 0.
int Time_FindMonthA(const char *text);
int Time_FindMonthW(const wchar_t *text);

// The Gregorian weekday, 0 Sunday to 6 Saturday, of a date from 1 March of
// year 1 to 31 December 9999.
int Time_WeekdayOf(int day, int month, int year);
