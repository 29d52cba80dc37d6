/*
 * Implements a counted 8-bit string over one heap buffer. While m_nCapacity is 0 the pointer shows
 * the shared s_empty, which must be neither changed nor freed; otherwise the string owns
 * m_nCapacity + 1 bytes. Code that lengthens a string calls Reserve first, which may move the
 * buffer, then copies the bytes, then calls SetLength for the length and the terminator.
 * Assignment goes through AssignCopy and appending through Append, and both accept a source inside
 * the string itself.
 */
#include "Framework/String.h"

#include "Framework/WinApp.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char CString::s_empty[1] = {0};

namespace {

// realloc treats a null old pointer as malloc, so this serves both the first allocation and
// growth, and callers need no null check.
void *AllocOrDie(void *old, size_t bytes)
{
    void *p = realloc(old, bytes);
    if (!p)
        abort();
    return p;
}

// Upper-case image of every ANSI character, built once from the system's
// case mapping so that umlauts fold as the user expects.
const unsigned char *UpperTable()
{
    static unsigned char table[256];
    static LONG built = 0;
    // The exchange with equal values is just an atomic read. built is set only after the table is
    // filled, so a thread that reads 1 finds it complete; threads that come earlier each work out
    // the same values in their own tmp.
    if (!InterlockedCompareExchange(&built, 0, 0)) {
        unsigned char tmp[256];
        for (int i = 0; i < 256; i++)
            tmp[i] = (unsigned char)i;
        // Character 0 is left out and keeps its own value.
        CharUpperBuffA((char *)tmp + 1, 255);
        memcpy(table, tmp, sizeof(table));
        InterlockedExchange(&built, 1);
    }
    return table;
}

int ClampIndex(int n, int lo, int hi)
{
    return n < lo ? lo : (n > hi ? hi : n);
}

} // namespace

CString::CString() : m_pchData(s_empty), m_nLength(0), m_nCapacity(0) {}

// Delegating to the default constructor first gives AssignCopy a valid empty string to work on.
CString::CString(const CString &other) : CString()
{
    AssignCopy(other.m_pchData, other.m_nLength);
}

// Takes over the buffer and leaves other empty with capacity 0, so its destructor frees nothing.
CString::CString(CString &&other) noexcept
    : m_pchData(other.m_pchData), m_nLength(other.m_nLength), m_nCapacity(other.m_nCapacity)
{
    other.m_pchData = s_empty;
    other.m_nLength = 0;
    other.m_nCapacity = 0;
}

CString::CString(const char *psz) : CString()
{
    if (psz)
        AssignCopy(psz, (int)strlen(psz));
}

CString::CString(const char *pch, int nLength) : CString()
{
    if (pch && nLength > 0)
        AssignCopy(pch, nLength);
}

CString::CString(char ch, int nRepeat) : CString()
{
    if (nRepeat > 0) {
        Reserve(nRepeat);
        memset(m_pchData, ch, nRepeat);
        SetLength(nRepeat);
    }
}

CString::~CString()
{
    if (m_nCapacity)
        free(m_pchData);
}

CString &CString::operator=(const CString &other)
{
    if (this != &other)
        AssignCopy(other.m_pchData, other.m_nLength);
    return *this;
}

CString &CString::operator=(CString &&other) noexcept
{
    if (this != &other) {
        if (m_nCapacity)
            free(m_pchData);
        m_pchData = other.m_pchData;
        m_nLength = other.m_nLength;
        m_nCapacity = other.m_nCapacity;
        other.m_pchData = s_empty;
        other.m_nLength = 0;
        other.m_nCapacity = 0;
    }
    return *this;
}

// Null clears the string. psz may point into this string: assigning s.GetString() + 2 to an s of
// "abcdef" gives "cdef".
CString &CString::operator=(const char *psz)
{
    AssignCopy(psz, psz ? (int)strlen(psz) : 0);
    return *this;
}

CString &CString::operator=(char ch)
{
    AssignCopy(&ch, 1);
    return *this;
}

// Makes room for nCapacity characters plus the terminator, keeping the contents; it never shrinks.
// INT_MAX is refused too, so that a length plus its terminator still fits in an int. Pointers into
// the buffer may be stale afterwards.
void CString::Reserve(int nCapacity)
{
    // A negative request means a length computation overflowed.
    if (nCapacity < 0 || nCapacity == INT_MAX)
        abort();
    if (nCapacity <= m_nCapacity)
        return;
    // Grow geometrically so that repeated appends stay linear.
    long long grown = (long long)m_nCapacity + m_nCapacity / 2;
    // At capacity 100 a request for 101 is raised to 150, while a request for 400 is taken as it
    // is.
    if (grown > nCapacity)
        nCapacity = grown < INT_MAX ? (int)grown : INT_MAX - 1;
    char *p = (char *)AllocOrDie(m_nCapacity ? m_pchData : nullptr, (size_t)nCapacity + 1);
    // Fresh memory holds arbitrary bytes; the terminator makes it the same empty string as s_empty
    // was.
    if (!m_nCapacity)
        p[0] = 0;
    m_pchData = p;
    m_nCapacity = nCapacity;
}

// Needs room reserved for nLength. Without a buffer the terminator is not written, since s_empty
// is shared by all empty strings.
void CString::SetLength(int nLength)
{
    m_nLength = nLength;
    if (m_nCapacity)
        m_pchData[nLength] = 0;
}

void CString::AssignCopy(const char *pch, int nLength)
{
    // Keeps the buffer for reuse, unlike Empty, which frees it.
    if (nLength <= 0) {
        SetLength(0);
        return;
    }
    // The source may lie inside this string's own buffer.
    if (pch >= m_pchData && pch <= m_pchData + m_nLength) {
        // Such a piece is no longer than the present text, so it needs no Reserve, which could
        // free the source. The ranges may overlap, hence memmove.
        memmove(m_pchData, pch, nLength);
        SetLength(nLength);
        return;
    }
    Reserve(nLength);
    memcpy(m_pchData, pch, nLength);
    SetLength(nLength);
}

void CString::Empty()
{
    if (m_nCapacity)
        free(m_pchData);
    m_pchData = s_empty;
    m_nLength = 0;
    m_nCapacity = 0;
}

// An index outside the string gives 0, as does an embedded NUL.
char CString::GetAt(int nIndex) const
{
    return (nIndex >= 0 && nIndex < m_nLength) ? m_pchData[nIndex] : 0;
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < m_nLength)
        m_pchData[nIndex] = ch;
}

// The present text stays in the buffer. The pointer holds only until the string next grows or is
// emptied, and ReleaseBuffer must follow if the caller changes the length.
char *CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < m_nLength)
        nMinBufLength = m_nLength;
    // Even an empty request gets a writable buffer of its own.
    Reserve(nMinBufLength > 0 ? nMinBufLength : 1);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (!m_nCapacity) {
        m_nLength = 0;
        return;
    }
    // The search for the NUL is bounded by the capacity, and a given length is cut to it, so the
    // terminator lands inside the buffer.
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_pchData, m_nCapacity);
    SetLength(nNewLength > m_nCapacity ? m_nCapacity : nNewLength);
}

// Characters beyond the old length are unset until the caller fills them.
char *CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    GetBuffer(nNewLength);
    SetLength(nNewLength);
    return m_pchData;
}

void CString::Append(const char *pch, int nLength)
{
    if (!pch || nLength <= 0)
        return;
    // Tested by subtraction, because the sum itself could overflow.
    if (nLength > INT_MAX - 1 - m_nLength)
        abort();
    // Appending a piece of this string: remember its offset across growth.
    if (pch >= m_pchData && pch <= m_pchData + m_nLength && m_nCapacity) {
        ptrdiff_t offset = pch - m_pchData;
        // Reserve may move the buffer, which would leave pch pointing at freed memory; the offset
        // finds the same piece in the new one.
        Reserve(m_nLength + nLength);
        pch = m_pchData + offset;
    } else {
        Reserve(m_nLength + nLength);
    }
    memmove(m_pchData + m_nLength, pch, nLength);
    SetLength(m_nLength + nLength);
}

CString &CString::operator+=(const CString &s)
{
    Append(s.m_pchData, s.m_nLength);
    return *this;
}

CString &CString::operator+=(const char *psz)
{
    if (psz)
        Append(psz, (int)strlen(psz));
    return *this;
}

CString &CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString &a, const CString &b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString &a, const char *b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char *a, const CString &b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString &a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString &b)
{
    CString r(a);
    r += b;
    return r;
}

// Compares the common part first and lets the length decide a tie: "ab" against "abc" gives 2 - 3
// = -1.
int CompareStrings(const CString &a, const CString &b)
{
    int n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
    int c = memcmp(a.GetString(), b.GetString(), n);
    if (c)
        return c;
    return a.GetLength() - b.GetLength();
}

int CString::Compare(const char *psz) const
{
    return strcmp(m_pchData, psz ? psz : "");
}

// Ends at the first difference or the first NUL, so text after an embedded NUL does not count.
int CString::CompareNoCase(const char *psz) const
{
    const unsigned char *upper = UpperTable();
    const unsigned char *a = (const unsigned char *)m_pchData;
    const unsigned char *b = (const unsigned char *)(psz ? psz : "");
    for (;; a++, b++) {
        int d = upper[*a] - upper[*b];
        if (d || !*a)
            return d;
    }
}

// A result of 1000 characters fails at size 256, sets size to 1000 and fits on the second pass.
// The output overwrites this string's buffer, so the arguments must not point into it.
void CString::FormatV(const char *pszFormat, va_list args)
{
    // Try a modest buffer first, then the size the runtime reports (or twice
    // the size, for runtimes that only report failure).  A format the runtime
    // cannot expand even into 64 MB leaves the string empty.
    const int kMaxSize = 64 << 20;
    for (int size = 256; size <= kMaxSize;) {
        char *buf = GetBuffer(size);
        va_list copy;
        // vsnprintf uses up its va_list, so each pass needs a fresh copy.
        va_copy(copy, args);
        int n = vsnprintf(buf, (size_t)size + 1, pszFormat, copy);
        va_end(copy);
        if (n >= 0 && n <= size) {
            ReleaseBuffer(n);
            return;
        }
        size = n > size ? n : size * 2;
    }
    Empty();
}

void CString::Format(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

// Formats into a separate string, so this string's own text may be among the arguments.
void CString::AppendFormat(const char *pszFormat, ...)
{
    CString piece;
    va_list args;
    va_start(args, pszFormat);
    piece.FormatV(pszFormat, args);
    va_end(args);
    *this += piece;
}

CString CString::Left(int nCount) const
{
    return CString(m_pchData, ClampIndex(nCount, 0, m_nLength));
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, m_nLength);
}

// The start is clamped first, then the count to what remains: Mid(3, 10) of "hello" becomes Mid(3,
// 2) and gives "lo". The one-argument form relies on this when it passes the whole length.
CString CString::Mid(int nFirst, int nCount) const
{
    nFirst = ClampIndex(nFirst, 0, m_nLength);
    nCount = ClampIndex(nCount, 0, m_nLength - nFirst);
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Right(int nCount) const
{
    nCount = ClampIndex(nCount, 0, m_nLength);
    return CString(m_pchData + m_nLength - nCount, nCount);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= m_nLength)
        return -1;
    const void *p = memchr(m_pchData + nStart, ch, m_nLength - nStart);
    return p ? (int)((const char *)p - m_pchData) : -1;
}

// A start equal to the length is allowed, so an empty pszSub matches at nStart even at the very
// end.
int CString::Find(const char *pszSub, int nStart) const
{
    if (!pszSub || nStart < 0 || nStart > m_nLength)
        return -1;
    int n = (int)strlen(pszSub);
    for (int i = nStart; i + n <= m_nLength; i++)
        if (memcmp(m_pchData + i, pszSub, n) == 0)
            return i;
    return -1;
}

int CString::ReverseFind(char ch) const
{
    for (int i = m_nLength - 1; i >= 0; i--)
        if (m_pchData[i] == ch)
            return i;
    return -1;
}

int CString::FindOneOf(const char *pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    // strchr also finds the set's terminator, so embedded NULs are skipped explicitly.
    for (int i = 0; i < m_nLength; i++)
        if (m_pchData[i] && strchr(pszCharSet, m_pchData[i]))
            return i;
    return -1;
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    for (int i = 0; i < m_nLength; i++) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            count++;
        }
    }
    return count;
}

// Builds the result apart and moves it in at the end, so both arguments may point into this
// string. The search resumes after each match and never looks at inserted text: replacing "aa" by
// "b" in "aaa" gives "ba" and returns 1. A null pszNew deletes the matches.
int CString::Replace(const char *pszOld, const char *pszNew)
{
    int nOld = pszOld ? (int)strlen(pszOld) : 0;
    if (nOld == 0)
        return 0;
    int nNew = pszNew ? (int)strlen(pszNew) : 0;
    CString result;
    int count = 0;
    int start = 0;
    for (int pos; (pos = Find(pszOld, start)) >= 0; start = pos + nOld) {
        result.Append(m_pchData + start, pos - start);
        result.Append(pszNew, nNew);
        count++;
    }
    if (count) {
        result.Append(m_pchData + start, m_nLength - start);
        *this = static_cast<CString &&>(result);
    }
    return count;
}

// Closes the gaps in one pass; out never gets ahead of i, so no unread character is overwritten.
// "a-b-c" without '-' ends with out = 3 and returns 2.
int CString::Remove(char ch)
{
    int out = 0;
    for (int i = 0; i < m_nLength; i++)
        if (m_pchData[i] != ch)
            m_pchData[out++] = m_pchData[i];
    int removed = m_nLength - out;
    if (removed)
        SetLength(out);
    return removed;
}

int CString::Insert(int nIndex, char ch)
{
    nIndex = ClampIndex(nIndex, 0, m_nLength);
    // Comes before the memmove because it may move the buffer, and because an empty string has
    // none of its own.
    Reserve(m_nLength + 1);
    memmove(m_pchData + nIndex + 1, m_pchData + nIndex, m_nLength - nIndex);
    m_pchData[nIndex] = ch;
    SetLength(m_nLength + 1);
    return m_nLength;
}

int CString::Insert(int nIndex, const char *psz)
{
    if (!psz || !*psz)
        return m_nLength;
    nIndex = ClampIndex(nIndex, 0, m_nLength);
    // The tail is saved before the cut and added back by its counted length, so NULs embedded in
    // it survive.
    CString tail = Mid(nIndex);
    SetLength(nIndex);
    *this += psz;
    *this += tail;
    return m_nLength;
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0 || nIndex >= m_nLength || nCount <= 0)
        return m_nLength;
    // For "abcdef", Delete(4, 10) is cut to 2 characters, moves nothing and leaves "abcd".
    nCount = ClampIndex(nCount, 0, m_nLength - nIndex);
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, m_nLength - nIndex - nCount);
    SetLength(m_nLength - nCount);
    return m_nLength;
}

// Maps in place by counted length, past embedded NULs; an empty string is skipped so that s_empty
// is not handed out for writing.
CString &CString::MakeUpper()
{
    if (m_nLength)
        CharUpperBuffA(m_pchData, m_nLength);
    return *this;
}

CString &CString::MakeLower()
{
    if (m_nLength)
        CharLowerBuffA(m_pchData, m_nLength);
    return *this;
}

namespace {
// The cast matters: isspace is undefined for negative values, which a char above 127 may have.
bool IsSpaceChar(char c, const void *) { return isspace((unsigned char)c) != 0; }
bool IsThisChar(char c, const void *ctx) { return c == *(const char *)ctx; }
// Without the test of c, strchr would match NUL with the set's own terminator.
bool IsInSet(char c, const void *ctx) { return c && strchr((const char *)ctx, c); }
} // namespace

// Counts first and deletes once, so the rest of the text moves a single time however much is
// trimmed.
CString &CString::TrimLeftWhile(bool (*test)(char, const void *), const void *ctx)
{
    int n = 0;
    while (n < m_nLength && test(m_pchData[n], ctx))
        n++;
    return n ? (Delete(0, n), *this) : *this;
}

// Trimming at the end only moves the terminator.
CString &CString::TrimRightWhile(bool (*test)(char, const void *), const void *ctx)
{
    int n = m_nLength;
    while (n > 0 && test(m_pchData[n - 1], ctx))
        n--;
    if (n != m_nLength)
        SetLength(n);
    return *this;
}

CString &CString::TrimLeft() { return TrimLeftWhile(IsSpaceChar, nullptr); }
CString &CString::TrimLeft(char ch) { return TrimLeftWhile(IsThisChar, &ch); }
CString &CString::TrimLeft(const char *pszChars) { return pszChars ? TrimLeftWhile(IsInSet, pszChars) : *this; }
CString &CString::TrimRight() { return TrimRightWhile(IsSpaceChar, nullptr); }
CString &CString::TrimRight(char ch) { return TrimRightWhile(IsThisChar, &ch); }
CString &CString::TrimRight(const char *pszChars) { return pszChars ? TrimRightWhile(IsInSet, pszChars) : *this; }

bool CString::LoadString(UINT nID)
{
    // A string resource holds at most 65535 characters; LoadStringA reports
    // truncation only by filling the buffer, so grow until it fits.
    for (int size = 256;; size *= 4) {
        char *buf = GetBuffer(size);
        int n = ::LoadStringA(AfxGetResourceHandle(), nID, buf, size + 1);
        // The sizes tried are 256, 1024, 4096, 16384 and 65536. A result that fills the buffer may
        // be cut off and is tried again, except at the last size. Both a missing and an empty
        // resource give n = 0 and so return false.
        if (n < size || size >= 65536) {
            ReleaseBuffer(n > 0 ? n : 0);
            return n > 0;
        }
    }
}
