// CTime: a calendar time held as seconds since 1970 (UTC); the field getters
// give the local time, as the user sees it.
#pragma once

#include "Framework/String.h"

#include <ctime>

class CTime {
public:
    CTime() : m_time(0) {}
    CTime(time_t t) : m_time(t) {}
    // Local time fields; nDST < 0 lets the runtime decide daylight saving time.
    // Fields that do not form a time give the time -1 (see GetTime).
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME &st, int nDST = -1);
    CTime(const FILETIME &ft, int nDST = -1);

    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    int GetYear() const { return Fields().tm_year + 1900; }
    int GetMonth() const { return Fields().tm_mon + 1; }
    int GetDay() const { return Fields().tm_mday; }
    int GetHour() const { return Fields().tm_hour; }
    int GetMinute() const { return Fields().tm_min; }
    int GetSecond() const { return Fields().tm_sec; }
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const { return Fields().tm_wday + 1; }

    // strftime formatting of the local time.
    CString Format(const char *pszFormat) const;

    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }
    time_t operator-(CTime t) const { return m_time - t.m_time; }

private:
    struct tm Fields() const;
    time_t m_time;
};
