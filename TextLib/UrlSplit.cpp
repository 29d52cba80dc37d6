/*
 * Splits a URL or file path in two steps. UrlSplitter::Split scans the text once for its
 * structure, recording each part's position as indexes and each part's presence as a flag; Store
 * then decodes the flagged parts into the caller's buffers. Store relies on the indexes and flags
 * that Split leaves behind, so Split must run first, as SplitUrl does. Decoding comes last, so an
 * escaped '/', '@' or ':' never acts as a separator.
 */
#include "TextLib/UrlSplit.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/NumParse.h"
#include "TextLib/WebText.h"

namespace {

using textlib::TextLength;
using textlib::Unit;

constexpr uint32_t kPartDecoding = WEBDEC_UTF8 | WEBDEC_PERCENT;

// These overload pairs let the template reach the 8-bit or wide library function by character type
// alone.
inline int DecodePart(const char *text, int length, char *dest, int size)
{
    return Web_DecodeA(text, length, dest, size, kPartDecoding, nullptr);
}
inline int DecodePart(const wchar_t *text, int length, wchar_t *dest, int size)
{
    return Web_DecodeW(text, length, dest, size, kPartDecoding, nullptr);
}
inline int SpanToQuery(const char *text) { return Str_SpanNotClassA(text, CC_QUESTION | CC_HASH); }
inline int SpanToQuery(const wchar_t *text) { return Str_SpanNotClassW(text, CC_QUESTION | CC_HASH); }
inline int ParsePort(const char *text, int n, int *used) { return Num_ParseIntNA(text, n, 0, used); }
inline int ParsePort(const wchar_t *text, int n, int *used) { return Num_ParseIntNW(text, n, 0, used); }

inline bool IsSlash(unsigned u)
{
    return u == '/' || u == '\\';
}

inline bool IsAsciiLetter(unsigned u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Positions are half-open ranges into the undecoded text, which is neither copied nor owned and
// must outlive the object.
template <class C>
class UrlSplitter {
public:
    explicit UrlSplitter(const C *url) : m_url(url), m_length(TextLength(url)) {}

    // Where the parts lie, as the steps of the split find them.
    uint32_t Split()
    {
        // Equals m_length when the text has no slash; the tests below and the last branch rely on
        // that.
        const int firstSlash = Find(0, m_length, [](unsigned u) { return IsSlash(u); });
        if (firstSlash > 0 && firstSlash + 1 < m_length && At(firstSlash - 1) == ':' &&
            At(firstSlash + 1) == '/') {
            m_flags |= URL_SCHEME;
            m_schemeEnd = firstSlash - 1;
            SetAuthority(firstSlash + 2, NextSlash(firstSlash + 2));
            if (IsDriveAt(m_authorityStart))
                StartPathAt(m_authorityStart);
        } else if (m_length >= 2 && IsSlash(At(0)) && IsSlash(At(1))) {
            SetAuthority(2, NextSlash(2));
        } else if (IsSlash(At(0))) {
            // An empty authority at 0 makes the leading slash the one that ends it, so "/dir/x"
            // has its path start at 1.
            SetAuthority(0, 0);
        } else if (IsDriveAt(0)) {
            // One letter and ':' count as a drive, so "a:80" is a path and not a host with a port.
            StartPathAt(0);
        } else {
            SetAuthority(0, firstSlash);
        }
        if (m_hasAuthority) {
            SplitAuthority();
            // An end before the end of the text means that a slash stands there. "host" alone gets
            // no path, while "host/" gets an empty one, stored as "/".
            if (m_authorityEnd < m_length)
                StartPathAt(m_authorityEnd + 1); // past the slash that ended the authority
        }
        if (m_flags & URL_PATH) {
            m_pathEnd = m_pathStart + SpanToQuery(m_url + m_pathStart);
            if (m_pathEnd < m_length)
                m_flags |= URL_QUERY;
        }
        return m_flags;
    }

    void Store(C *host, int hostSize, C *user, C *password, int *port, C *scheme, C *path,
               int pathSize, C *query, int querySize) const
    {
        if (m_flags & URL_SCHEME)
            StorePart(0, m_schemeEnd, scheme, URL_SCHEME_SIZE);
        if (m_flags & URL_USER)
            StorePart(m_authorityStart, m_userEnd, user, URL_USER_SIZE);
        // In "u:p@h" the user ends at 1 and the host starts at 4, so the password is 2 to 3,
        // without ':' and '@'.
        if (m_flags & URL_PASSWORD)
            StorePart(m_userEnd + 1, m_hostStart - 1, password, URL_PASSWORD_SIZE);
        if (m_flags & URL_HOST)
            StorePart(m_hostStart, m_hostEnd, host, hostSize);
        if ((m_flags & URL_PORT) && port)
            *port = m_port;
        // Without a query buffer the path takes in the query text, so nothing is lost.
        if (m_flags & URL_PATH)
            StorePath(path, pathSize, query ? m_pathEnd : m_length);
        // The query starts at m_pathEnd, so its '?' or '#' is stored with it.
        if (m_flags & URL_QUERY)
            StorePart(m_pathEnd, m_length, query, querySize);
    }

private:
    // Reads 0 past the end, so callers can look one or two characters ahead without checking the
    // length.
    unsigned At(int i) const { return i < m_length ? Unit(m_url[i]) : 0; }

    template <class Test>
    int Find(int from, int to, Test test) const
    {
        while (from < to && !test(At(from)))
            ++from;
        return from;
    }

    int NextSlash(int from) const
    {
        return Find(from, m_length, [](unsigned u) { return IsSlash(u); });
    }

    bool IsDriveAt(int i) const { return IsAsciiLetter(At(i)) && At(i + 1) == ':'; }

    void SetAuthority(int start, int end)
    {
        m_hasAuthority = true;
        m_authorityStart = start;
        m_authorityEnd = end;
    }

    // Clearing m_hasAuthority is what makes Split skip SplitAuthority for a drive path. After
    // SplitAuthority has run, clearing it changes nothing.
    void StartPathAt(int i)
    {
        m_hasAuthority = false;
        m_flags |= URL_PATH;
        m_pathStart = i;
    }

    // User information, host and port within the authority.
    void SplitAuthority()
    {
        const int start = m_authorityStart, end = m_authorityEnd;
        m_hostStart = start;
        // The last '@' ends the user information and the first ':' ends the user, so a password
        // may hold both: "u:a@b@h" gives user "u", password "a@b", host "h".
        for (int i = end - 1; i >= start; --i)
            if (At(i) == '@') {
                m_flags |= URL_USER;
                m_hostStart = i + 1;
                m_userEnd = Find(start, i, [](unsigned u) { return u == ':'; });
                if (m_userEnd < i)
                    m_flags |= URL_PASSWORD;
                break;
            }
        // The colons inside a bracketed address must not start a port: "[::1]:80" has its host at
        // 0 to 5 and its port at 6. Without a closing bracket the rest of the authority is the
        // host.
        if (At(m_hostStart) == '[') {
            const int close = Find(m_hostStart, end, [](unsigned u) { return u == ']'; });
            m_hostEnd = close < end ? close + 1 : end;
        } else {
            m_hostEnd = Find(m_hostStart, end, [](unsigned u) { return u == ':'; });
        }
        if (m_hostEnd > m_hostStart)
            m_flags |= URL_HOST;
        const int portStart = m_hostEnd + 1;
        // A digit must follow the ':', so "host:" and "host:abc" report no port.
        if (m_hostEnd < end && At(m_hostEnd) == ':' && portStart < end &&
            At(portStart) >= '0' && At(portStart) <= '9') {
            int used;
            m_port = ParsePort(m_url + portStart, end - portStart, &used);
            m_flags |= URL_PORT;
        }
    }

    void StorePart(int start, int end, C *dest, int size) const
    {
        if (dest)
            DecodePart(m_url + start, end - start, dest, size);
    }

    void StorePath(C *path, int pathSize, int end) const
    {
        // Needed before the write to path[0], which takes one character of the buffer.
        if (!path || pathSize < 1)
            return;
        // "./x" stays relative, while "C:/x" is stored as "/C:/x". A buffer of one character has
        // no room for the added slash and a terminator, so it goes without the slash.
        const bool keepAsIs = At(m_pathStart) == '.' && At(m_pathStart + 1) != '\\';
        if (keepAsIs || pathSize < 2) {
            StorePart(m_pathStart, end, path, pathSize);
            return;
        }
        path[0] = C('/');
        StorePart(m_pathStart, end, path + 1, pathSize - 1);
    }

    const C *m_url;
    int m_length;
    uint32_t m_flags = 0;
    bool m_hasAuthority = false;
    int m_schemeEnd = 0;
    int m_authorityStart = 0, m_authorityEnd = 0;
    // Index of the ':' before the password, or of the '@' when there is none.
    int m_userEnd = 0;
    int m_hostStart = 0, m_hostEnd = 0;
    int m_port = 0;
    int m_pathStart = 0, m_pathEnd = 0;
};

template <class C>
uint32_t SplitUrl(const C *url, C *host, int hostSize, C *user, C *password, int *port,
                  C *scheme, C *path, int pathSize, C *query, int querySize)
{
    UrlSplitter<C> splitter(url);
    const uint32_t flags = splitter.Split();
    splitter.Store(host, hostSize, user, password, port, scheme, path, pathSize, query, querySize);
    return flags;
}

} // namespace

uint32_t Url_SplitA(const char *url, char *host, int hostSize, char *user, char *password,
                    int *port, char *scheme, char *path, int pathSize, char *query, int querySize)
{
    return SplitUrl(url, host, hostSize, user, password, port, scheme, path, pathSize, query,
                    querySize);
}
uint32_t Url_SplitW(const wchar_t *url, wchar_t *host, int hostSize, wchar_t *user,
                    wchar_t *password, int *port, wchar_t *scheme, wchar_t *path, int pathSize,
                    wchar_t *query, int querySize)
{
    return SplitUrl(url, host, hostSize, user, password, port, scheme, path, pathSize, query,
                    querySize);
}
