// The shares of one server, listed with the network API: only shares that
// are no administrative shares (names ending in '$') and that can be
// reached as directories.
#pragma once

#include <windows.h>
#include <lm.h>

// The server name of a share list has 1 to this many characters.
constexpr int NETSHARE_MAX_SERVER = 64;

struct NetShareEnumState {
    DWORD status;            // of the last NetShareEnum: 0, or ERROR_MORE_DATA to go on
    SHARE_INFO_502 *buffer;  // the batch from the network API
    DWORD entriesRead;
    DWORD totalEntries;
    DWORD resumeHandle;
    DWORD position;          // the next record to look at
    DWORD pathLength;        // characters of "\\server\"
    wchar_t path[MAX_PATH];  // "\\server\" and the share being tested
};

// The state with the first batch, or null: a server name (the path may
// start with two separators; it ends at the next one) outside 1 to 64
// characters, or a failing NetShareEnum.
NetShareEnumState *NetShare_Open(const char *path);
// The next share's name in the 8-bit code page: the bytes written with the
// terminator, 0 at the end.
int NetShare_Next(NetShareEnumState *state, char *out, int size);
// 1, or 0 for null.
int NetShare_Close(NetShareEnumState *state);

// The system calls of the share list; tests replace them to play a server.
struct NetShareCalls {
    NET_API_STATUS(WINAPI *netShareEnum)(LMSTR server, DWORD level, LPBYTE *buffer, DWORD preferred,
                                         LPDWORD entriesRead, LPDWORD totalEntries, LPDWORD resume);
    NET_API_STATUS(WINAPI *netApiBufferFree)(LPVOID buffer);
    DWORD(WINAPI *getFileAttributesW)(LPCWSTR path);
};
extern NetShareCalls NetShare_Calls;
