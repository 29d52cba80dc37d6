// The share list of a server.
#include "Controls/Shell/NetShare.h"

#include "Controls/Shell/NetworkPath.h"
#include "SysLib/SysFunctions.h"

#include <stdlib.h>
#include <wchar.h>

namespace {

// The network API's library is loaded when a share list is first asked
// for, not with the program: under Wine it brings the name resolver and the
// socket layer with it, which every start would wait for.
HMODULE NetApiLibrary()
{
    // Loaded once for the process. A failed load is kept as null too, so it is not tried again.
    static const HMODULE library = Sys_LoadSystemLibrary("netapi32.dll");
    return library;
}

template <typename Fn> Fn NetApiEntry(const char *name)
{
    // Null when the library or the function is missing; the two wrappers below turn that into
    // ERROR_PROC_NOT_FOUND, which reads like any other failing call.
    HMODULE library = NetApiLibrary();
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(library, name))) : nullptr;
}

NET_API_STATUS WINAPI LoadedShareEnum(LMSTR server, DWORD level, LPBYTE *buffer, DWORD preferred,
                                      LPDWORD entriesRead, LPDWORD totalEntries, LPDWORD resume)
{
    static const auto entry = NetApiEntry<decltype(&NetShareEnum)>("NetShareEnum");
    return entry ? entry(server, level, buffer, preferred, entriesRead, totalEntries, resume)
                 : static_cast<NET_API_STATUS>(ERROR_PROC_NOT_FOUND);
}

// Only a batch of NetShareEnum is freed, so the library is loaded by then.
NET_API_STATUS WINAPI LoadedBufferFree(LPVOID buffer)
{
    static const auto entry = NetApiEntry<decltype(&NetApiBufferFree)>("NetApiBufferFree");
    return entry ? entry(buffer) : static_cast<NET_API_STATUS>(ERROR_PROC_NOT_FOUND);
}

} // namespace

NetShareCalls NetShare_Calls = {LoadedShareEnum, LoadedBufferFree, GetFileAttributesW};

namespace {

// Releases the batch but leaves status and resumeHandle alone, because RequestBatch needs the
// handle to go on where the last batch ended. A second call finds a null buffer and frees nothing.
void FreeBatch(NetShareEnumState *state)
{
    if (state->buffer)
        NetShare_Calls.netApiBufferFree(state->buffer);
    state->buffer = nullptr;
    state->entriesRead = 0;
    state->position = 0;
}

// Requests the next batch; false when the enumeration ends or fails.
bool RequestBatch(NetShareEnumState *state)
{
    FreeBatch(state);
    LPBYTE buffer = nullptr;
    // The server part without its trailing backslash.
    wchar_t server[NETSHARE_MAX_SERVER + 3];
    // For "\\srv\" pathLength is 6, so 5 characters and a terminator are copied. The buffer holds
    // two backslashes, the longest server name and the terminator.
    wmemcpy(server, state->path, state->pathLength - 1);
    server[state->pathLength - 1] = 0;
    // Level 502 makes the API return SHARE_INFO_502 records, which the cast below relies on.
    state->status = NetShare_Calls.netShareEnum(server, 502, &buffer, MAX_PREFERRED_LENGTH, &state->entriesRead,
                                                &state->totalEntries, &state->resumeHandle);
    state->buffer = reinterpret_cast<SHARE_INFO_502 *>(buffer);
    // A batch that promises more but brings nothing would never end.
    bool stalled = state->status == ERROR_MORE_DATA && state->entriesRead == 0;
    if ((state->status != NERR_Success && state->status != ERROR_MORE_DATA) || stalled) {
        FreeBatch(state);
        // A stalled list gets a status other than ERROR_MORE_DATA, so NetShare_Next does not ask
        // again.
        state->status = stalled ? ERROR_NO_MORE_ITEMS : state->status;
        return false;
    }
    return true;
}

} // namespace

NetShareEnumState *NetShare_Open(const char *path)
{
    if (!path)
        return nullptr;
    // Both "\\srv\data" and "srv" lead to the server name "srv".
    if (IsPathSeparator(path[0]) && IsPathSeparator(path[1]))
        path += 2;
    int length = 0;
    while (path[length] && !IsPathSeparator(path[length]))
        length++;
    if (length < 1 || length > NETSHARE_MAX_SERVER)
        return nullptr;
    NetShareEnumState *state = static_cast<NetShareEnumState *>(calloc(1, sizeof(NetShareEnumState)));
    if (!state)
        return nullptr;
    state->path[0] = state->path[1] = L'\\';
    // The length is given explicitly, so no terminator is written and the lines below add it.
    // "srv" converts to 3 characters, the backslash goes to index 5, and pathLength becomes 6.
    int converted = MultiByteToWideChar(CP_ACP, 0, path, length, state->path + 2, NETSHARE_MAX_SERVER);
    if (converted <= 0) {
        free(state);
        return nullptr;
    }
    state->path[2 + converted] = L'\\';
    state->pathLength = DWORD(3 + converted);
    state->path[state->pathLength] = 0;
    // RequestBatch has already released its batch when it fails, so only the state is left to
    // free.
    if (!RequestBatch(state)) {
        free(state);
        return nullptr;
    }
    return state;
}

int NetShare_Next(NetShareEnumState *state, char *out, int size)
{
    if (!state || !out || size <= 0)
        return 0;
    out[0] = 0;
    for (;;) {
        // At the end of a batch the next one is requested only after ERROR_MORE_DATA. The loop
        // then checks again, since the new batch may hold no records.
        if (!state->buffer || state->position >= state->entriesRead) {
            if (state->status != ERROR_MORE_DATA || !RequestBatch(state)) {
                FreeBatch(state);
                return 0;
            }
            continue;
        }
        // The position moves on before the tests, so a skipped record is not looked at twice.
        const wchar_t *name = state->buffer[state->position++].shi502_netname;
        size_t length = name ? wcslen(name) : 0;
        // "C$" is skipped, while a share named just "$" passes.
        if (length == 0 || (length > 1 && name[length - 1] == L'$'))
            continue;
        // Leaves room for the terminator: prefix and name together have at most MAX_PATH - 1
        // characters.
        if (state->pathLength + length >= MAX_PATH)
            continue;
        // Overwrites the share tested before; pathLength keeps marking the end of the server part.
        wmemcpy(state->path + state->pathLength, name, length + 1);
        DWORD attributes = NetShare_Calls.getFileAttributesW(state->path);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // The length -1 includes the terminator in the result. A name too long for out fails here,
        // and the search goes on with the next share.
        int written = WideCharToMultiByte(CP_ACP, 0, name, -1, out, size, nullptr, nullptr);
        if (written > 0)
            return written;
        out[0] = 0;
    }
}

int NetShare_Close(NetShareEnumState *state)
{
    if (!state)
        return 0;
    FreeBatch(state);
    free(state);
    return 1;
}
