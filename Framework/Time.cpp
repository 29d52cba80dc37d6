/*
 * Converts between calendar fields in local time and the single time_t a CTime holds. The field,
 * SYSTEMTIME and FILETIME constructors all end in mktime; the getters and Format go back through
 * Fields.
 */
#include "Framework/Time.h"

#include <cstring>

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t;
    memset(&t, 0, sizeof(t));
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    // mktime also carries fields that run over: 32 January becomes 1 February.
    m_time = mktime(&t);
}

CTime::CTime(const SYSTEMTIME &st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime::CTime(const FILETIME &ft, int nDST)
{
    FILETIME local;
    SYSTEMTIME st;
    if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st))
        *this = CTime(st, nDST);
    else
        m_time = (time_t)-1;
}

CTime CTime::GetCurrentTime()
{
    return CTime(time(nullptr));
}

struct tm CTime::Fields() const
{
    struct tm t;
    memset(&t, 0, sizeof(t));
    time_t v = m_time;
    // localtime hands out shared storage, hence the copy; on null the fields stay zero.
    struct tm *p = localtime(&v);
    if (p)
        t = *p;
    return t;
}

CString CTime::Format(const char *pszFormat) const
{
    struct tm t = Fields();
    char buf[256];
    // Text that does not fit in 256 bytes makes strftime return 0, giving an empty string.
    size_t n = strftime(buf, sizeof(buf), pszFormat ? pszFormat : "", &t);
    return CString(buf, (int)n);
}
