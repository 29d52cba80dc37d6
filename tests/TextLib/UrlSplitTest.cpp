/*
 * Splits URLs and file paths with Url_SplitA and Url_SplitW and checks both the parts and the
 * returned flags, which tell the parts that were found. Split prefills the buffers, makes one
 * narrow call and packs the outcome into a Parts value, so a table row can compare everything at
 * once, including the parts that must stay untouched. Cutting at small buffers, null outputs and
 * wide text are tested with direct calls.
 */
#include "TextLib/UrlSplit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every part of one split; buffers start as "-" so that untouched ones show.
struct Parts {
    // One bit per part found: 0x01 host, 0x02 user, 0x04 password, 0x08 port, 0x10 scheme, 0x20
    // path, 0x40 query.
    uint32_t flags;
    std::string host, user, password;
    int port;
    std::string scheme, path, query;
};

// Without withQuery the query pointer is null, and a '?' then stays in the path. The port starts
// at -1, which no URL here yields, so an unset port can be told from a parsed one.
Parts Split(const char *url, bool withQuery = true)
{
    char host[64] = "-", user[URL_USER_SIZE] = "-", password[URL_PASSWORD_SIZE] = "-";
    char scheme[URL_SCHEME_SIZE] = "-", path[64] = "-", query[64] = "-";
    int port = -1;
    const uint32_t flags = Url_SplitA(url, host, sizeof host, user, password, &port, scheme, path,
                                      sizeof path, withQuery ? query : nullptr, sizeof query);
    return Parts{flags, host, user, password, port, scheme, path, query};
}

// A field added to Parts has to be compared here too, or a mismatch in it goes unnoticed.
bool operator==(const Parts &a, const Parts &b)
{
    return a.flags == b.flags && a.host == b.host && a.user == b.user &&
           a.password == b.password && a.port == b.port && a.scheme == b.scheme &&
           a.path == b.path && a.query == b.query;
}

// Lets a failed EXPECT_EQ print readable parts. The stream goes back to decimal after the flags,
// or the port would appear in hex.
std::ostream &operator<<(std::ostream &out, const Parts &p)
{
    return out << std::hex << p.flags << std::dec << " host '" << p.host << "' user '" << p.user
               << "' password '" << p.password << "' port " << p.port << " scheme '" << p.scheme
               << "' path '" << p.path << "' query '" << p.query << "'";
}

TEST(UrlSplit, SplitsUrlsAndPaths)
{
    struct Case {
        const char *url;
        Parts parts;
    };
    const Case cases[] = {
        {"http://user:pw@example.com:8080/a%20b?x=1",
         {0x7F, "example.com", "user", "pw", 8080, "http", "/a b", "?x=1"}},
        {"\\\\server\\share\\file", {0x21, "server", "-", "-", -1, "-", "/share\\file", "-"}},
        {"C:\\dir\\file.txt", {0x20, "-", "-", "-", -1, "-", "/C:\\dir\\file.txt", "-"}},
        {"file://C:/x", {0x30, "-", "-", "-", -1, "file", "/C:/x", "-"}},
        {"http://[::1]:8080/", {0x39, "[::1]", "-", "-", 8080, "http", "/", "-"}},
        {"[::1]:8080", {0x09, "[::1]", "-", "-", 8080, "-", "-", "-"}},
        {"[::1", {0x01, "[::1", "-", "-", -1, "-", "-", "-"}},
        {"host", {0x01, "host", "-", "-", -1, "-", "-", "-"}},
        {"host:", {0x01, "host", "-", "-", -1, "-", "-", "-"}},
        {"host:x/p", {0x21, "host", "-", "-", -1, "-", "/p", "-"}},
        {"https://h", {0x11, "h", "-", "-", -1, "https", "-", "-"}},
        {"ftp://u@h/", {0x33, "h", "u", "-", -1, "ftp", "/", "-"}},
        {"ftp://a@b:c@h/", {0x37, "h", "a@b", "c", -1, "ftp", "/", "-"}},
        {"/a/b#frag", {0x60, "-", "-", "-", -1, "-", "/a/b", "#frag"}},
        {"//srv/x?", {0x61, "srv", "-", "-", -1, "-", "/x", "?"}},
        {"http://h/p%C3%A4th%2F?q=%26", {0x71, "h", "-", "-", -1, "http", "/p\xE4th/", "?q=&"}},
        {"h%41st/x", {0x21, "hAst", "-", "-", -1, "-", "/x", "-"}},
        {"host/.x", {0x21, "host", "-", "-", -1, "-", ".x", "-"}},
        {"host/.\\x", {0x21, "host", "-", "-", -1, "-", "/.\\x", "-"}},
        {"", {0x00, "-", "-", "-", -1, "-", "-", "-"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Split(c.url), c.parts) << c.url;

    // Without a query buffer the path runs to the end.
    EXPECT_EQ(Split("http://h/a?x=%31", false).path, "/a?x=1");
}

TEST(UrlSplit, PartsAreCutAtTheirBuffers)
{
    // The 80 letters must exceed both the user and the password size, otherwise nothing is cut.
    // Cutting a part does not clear its flag.
    const std::string longUser(80, 'u');
    const std::string url = "http://" + longUser + ":" + longUser + "@example.com/path";
    char host[4], user[URL_USER_SIZE], password[URL_PASSWORD_SIZE], path[2], scheme[URL_SCHEME_SIZE];
    EXPECT_EQ(Url_SplitA(url.c_str(), host, sizeof host, user, password, nullptr, scheme, path,
                         sizeof path, nullptr, 0),
              0x37u);
    EXPECT_STREQ(host, "exa");
    EXPECT_EQ(std::string(user), longUser.substr(0, URL_USER_SIZE - 1));
    EXPECT_EQ(std::string(password), longUser.substr(0, URL_PASSWORD_SIZE - 1));
    EXPECT_STREQ(path, "/");
    // A size of 1 has room for the terminator alone, so the path comes out empty. Outputs that are
    // not wanted may be null.
    char one[1] = {'x'};
    Url_SplitA("h/abc", nullptr, 0, nullptr, nullptr, nullptr, nullptr, one, 1, nullptr, 0);
    EXPECT_EQ(one[0], 0);
    const std::string longScheme = std::string(20, 's') + "://h";
    Url_SplitA(longScheme.c_str(), nullptr, 0, nullptr, nullptr, nullptr, scheme, nullptr, 0,
               nullptr, 0);
    EXPECT_EQ(std::string(scheme), std::string(URL_SCHEME_SIZE - 1, 's'));
}

TEST(UrlSplit, WideUrls)
{
    // Sizes are passed in characters here, so 32 and not sizeof. The host literal is split because
    // the 'c' of "cher" would otherwise count as another hex digit of the escape.
    wchar_t host[32] = L"-", path[32] = L"-", query[32] = L"-", scheme[URL_SCHEME_SIZE] = L"-";
    wchar_t user[URL_USER_SIZE] = L"-", password[URL_PASSWORD_SIZE] = L"-";
    int port = -1;
    EXPECT_EQ(Url_SplitW(L"https://b\x00FC" L"cher.de:443/\x20AC%20x?a#b", host, 32, user, password,
                         &port, scheme, path, 32, query, 32),
              0x79u);
    EXPECT_EQ(std::wstring(host), L"b\xFC" L"cher.de");
    EXPECT_EQ(port, 443);
    EXPECT_EQ(std::wstring(scheme), L"https");
    EXPECT_EQ(std::wstring(path), L"/\x20AC x");
    EXPECT_EQ(std::wstring(query), L"?a#b");
    EXPECT_EQ(std::wstring(user), L"-");
    // A unit above 255 is no drive letter.
    EXPECT_EQ(Url_SplitW(L"\x0100:/x", host, 32, nullptr, nullptr, nullptr, nullptr, path, 32,
                         nullptr, 0),
              0x21u);
}

} // namespace
