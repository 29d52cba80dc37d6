// Splitting a URL or a file path into scheme, user, password, host, port,
// path and query.
#pragma once

#include <stdint.h>

// Parts found by Url_SplitA/W.
enum : uint32_t {
    URL_HOST = 0x01,     // a host is present
    URL_USER = 0x02,     // user information (before '@') is present
    URL_PASSWORD = 0x04, // a password (after ':' in the user information) is present
    URL_PORT = 0x08,     // a port number is present
    URL_SCHEME = 0x10,   // a scheme followed by ':' and two slashes is present
    URL_PATH = 0x20,     // the path was reached
    URL_QUERY = 0x40,    // a query or fragment (from '?' or '#') is present
};

// Capacities of the fixed-size part buffers, terminators included.
constexpr int URL_SCHEME_SIZE = 16;
constexpr int URL_USER_SIZE = 64;
constexpr int URL_PASSWORD_SIZE = 64;

// Splits the terminated url and returns the URL_ flags of the parts found.
// Slashes and backslashes both separate.  The authority follows "scheme://"
// or a leading pair of slashes (a server name), or is the text before the
// first slash; a drive letter and ':' where the authority would start make
// the rest a path.  The host keeps the square brackets of an IPv6 address.
// The path runs to the first '?' or '#' (to the end of the text when no query
// buffer is given) and is stored with a '/' in front, except when it starts
// with a '.' that no backslash follows; the query from its '?' or '#' on.
// Every part is stored decoded (UTF-8 sequences and percent escapes, see
// Web_DecodeA) and cut at its buffer's size.  Any buffer and port may be
// null; the buffer of an absent part is left untouched.
uint32_t Url_SplitA(const char *url, char *host, int hostSize, char *user, char *password,
                    int *port, char *scheme, char *path, int pathSize, char *query, int querySize);
uint32_t Url_SplitW(const wchar_t *url, wchar_t *host, int hostSize, wchar_t *user,
                    wchar_t *password, int *port, wchar_t *scheme, wchar_t *path, int pathSize,
                    wchar_t *query, int querySize);
