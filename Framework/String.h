// CString: the class library's 8-bit string.  It owns a heap buffer that
// always holds a terminating NUL after its length; the length is counted, so a
// string may hold embedded NULs.  Running out of memory ends the process, as a
// failing `new` does in a build without exceptions.
#pragma once

#include <windows.h>

#include <cstdarg>

class CString {
public:
    CString();
    CString(const CString &other);
    CString(CString &&other) noexcept;
    CString(const char *psz);
    CString(const char *pch, int nLength);
    CString(char ch, int nRepeat = 1);
    ~CString();

    CString &operator=(const CString &other);
    CString &operator=(CString &&other) noexcept;
    CString &operator=(const char *psz);
    CString &operator=(char ch);

    int GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    void Empty();
    operator const char *() const { return m_pchData; }
    const char *GetString() const { return m_pchData; }
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }

    // Buffer access: GetBuffer hands out room for at least nMinBufLength
    // characters plus the terminator; ReleaseBuffer sets the length to
    // nNewLength, or to the NUL-terminated length when it is negative.
    char *GetBuffer(int nMinBufLength);
    char *GetBuffer() { return GetBuffer(m_nLength); }
    void ReleaseBuffer(int nNewLength = -1);
    char *GetBufferSetLength(int nNewLength);

    CString &operator+=(const CString &s);
    CString &operator+=(const char *psz);
    CString &operator+=(char ch);
    void Append(const char *pch, int nLength);

    // Ordinal comparisons: Compare by unsigned byte values, CompareNoCase after
    // folding each character to upper case with the system's ANSI case table.
    int Compare(const char *psz) const;
    int CompareNoCase(const char *psz) const;

    void Format(const char *pszFormat, ...);
    void FormatV(const char *pszFormat, va_list args);
    void AppendFormat(const char *pszFormat, ...);

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Positions are byte offsets; -1 when not found.
    int Find(char ch, int nStart = 0) const;
    int Find(const char *pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char *pszCharSet) const;

    // Each returns the number of replacements or removals.
    int Replace(char chOld, char chNew);
    int Replace(const char *pszOld, const char *pszNew);
    int Remove(char ch);
    // Return the new length.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char *psz);
    int Delete(int nIndex, int nCount = 1);

    CString &MakeUpper();
    CString &MakeLower();

    // Without an argument, blanks, tabs, CR and LF (and the other characters
    // isspace knows) are trimmed.
    CString &TrimLeft();
    CString &TrimLeft(char ch);
    CString &TrimLeft(const char *pszChars);
    CString &TrimRight();
    CString &TrimRight(char ch);
    CString &TrimRight(const char *pszChars);
    CString &Trim() { return TrimRight().TrimLeft(); }

    // Loads a string resource from the resource module; false leaves the
    // string empty.
    bool LoadString(UINT nID);

private:
    void Reserve(int nCapacity);
    void SetLength(int nLength);
    void AssignCopy(const char *pch, int nLength);
    CString &TrimLeftWhile(bool (*test)(char, const void *), const void *ctx);
    CString &TrimRightWhile(bool (*test)(char, const void *), const void *ctx);

    char *m_pchData; // never null; points to s_empty while nothing is allocated
    int m_nLength;
    int m_nCapacity; // characters available without the terminator; 0 = s_empty
    static char s_empty[1];
};

CString operator+(const CString &a, const CString &b);
CString operator+(const CString &a, const char *b);
CString operator+(const char *a, const CString &b);
CString operator+(const CString &a, char b);
CString operator+(char a, const CString &b);

// Two strings compare over their full lengths (embedded NULs included); a
// string and a C string compare up to the first NUL.
int CompareStrings(const CString &a, const CString &b);
inline bool operator==(const CString &a, const CString &b) { return CompareStrings(a, b) == 0; }
inline bool operator!=(const CString &a, const CString &b) { return CompareStrings(a, b) != 0; }
inline bool operator<(const CString &a, const CString &b) { return CompareStrings(a, b) < 0; }
inline bool operator>(const CString &a, const CString &b) { return CompareStrings(a, b) > 0; }
inline bool operator<=(const CString &a, const CString &b) { return CompareStrings(a, b) <= 0; }
inline bool operator>=(const CString &a, const CString &b) { return CompareStrings(a, b) >= 0; }
inline bool operator==(const CString &a, const char *b) { return a.Compare(b) == 0; }
inline bool operator!=(const CString &a, const char *b) { return a.Compare(b) != 0; }
inline bool operator<(const CString &a, const char *b) { return a.Compare(b) < 0; }
inline bool operator>(const CString &a, const char *b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString &a, const char *b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString &a, const char *b) { return a.Compare(b) >= 0; }
inline bool operator==(const char *a, const CString &b) { return b.Compare(a) == 0; }
inline bool operator!=(const char *a, const CString &b) { return b.Compare(a) != 0; }
inline bool operator<(const char *a, const CString &b) { return b.Compare(a) > 0; }
inline bool operator>(const char *a, const CString &b) { return b.Compare(a) < 0; }
