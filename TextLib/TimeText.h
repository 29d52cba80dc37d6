// German date and time text of a 32-bit time value (seconds since 1 January
// 1970, unsigned, so that it reaches into 2106), with weekday and month names
// from process-wide tables that a program can replace.
#pragma once

#include <stdint.h>

constexpr unsigned TIMEFMT_WEEKDAY = 0x1;            // weekday name first ("Mo ")
constexpr unsigned TIMEFMT_TIME = 0x2;               // hours and minutes
constexpr unsigned TIMEFMT_DATE = 0x4;               // day.month.year
constexpr unsigned TIMEFMT_MONTH_NAME = 0x8;         // the month as its name
constexpr unsigned TIMEFMT_CENTURY = 0x10;           // four-digit year
constexpr unsigned TIMEFMT_SECONDS = 0x20;           // seconds after the minutes
constexpr unsigned TIMEFMT_DATE_YMD = 0x40;          // year-month-day (without TIMEFMT_DATE)
constexpr unsigned TIMEFMT_ZONE = 0x80;              // offset from UTC after the time
constexpr unsigned TIMEFMT_UTC = 0x100;              // UTC instead of local time
constexpr unsigned TIMEFMT_WEEKDAY_COMMA = 0x200;    // weekday as "Mo, "
constexpr unsigned TIMEFMT_TIME_PREFIX = 0x400;      // the character in bits 24-31 before the time
constexpr unsigned TIMEFMT_NO_TIME_SEP = 0x1000;     // no separators within the time
constexpr unsigned TIMEFMT_NO_DATE_GAP = 0x2000;     // no gap character after the date
constexpr unsigned TIMEFMT_UNDERSCORE_TIME = 0x4000; // '_' separates the time
constexpr unsigned TIMEFMT_UNDERSCORE_GAP = 0x8000;  // '_' as the gap character
constexpr unsigned TIMEFMT_SLASH = 0x10000;          // '/' separates the date
constexpr unsigned TIMEFMT_DASH_TIME = 0x20000;      // '-' separates the time
constexpr unsigned TIMEFMT_NO_TERMINATOR = 0x40000;  // no terminating zero
constexpr unsigned TIMEFMT_LOCAL_AS_UTC = 0x80000;   // add the zone bias, break down as UTC

// Longest text Time_ToTextA/W can write, the terminator included.
constexpr int TIME_TEXT_MAX = 40;

// Writes the time as text under the flags and returns its length, the
// terminator not counted.  The buffer holds TIME_TEXT_MAX characters.
int Time_ToTextA(char *buffer, uint32_t time, unsigned flags);
int Time_ToTextW(wchar_t *buffer, uint32_t time, unsigned flags);

// Replaces the name tables: 12 month names of 4 characters each ("Jan.")
// and 7 weekday names of 3 characters each ("So "), Sunday first, given one
// after another without terminators.  A null argument keeps that table.
void Time_SetNamesA(const char *months, const char *weekdays);
void Time_SetNamesW(const wchar_t *months, const wchar_t *weekdays);

// The current names, not terminated: month 0-11 (4 characters), weekday 0-6
// from Sunday (3 characters).  An index out of range gives the first name.
const char *Time_MonthNameA(int month);
const wchar_t *Time_MonthNameW(int month);
const char *Time_WeekdayNameA(int weekday);
const wchar_t *Time_WeekdayNameW(int weekday);
