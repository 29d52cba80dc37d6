#include "WinKit/Shell.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

int Shell_RecycleFile(const char *path)
{
    if (!path || !*path)
        return 0;
    // A cut path could name another file, and the shell expands wildcards:
    // both would delete something other than what was asked for.
    size_t length = std::strlen(path);
    if (length >= MAX_PATH || std::strpbrk(path, "*?"))
        return 0;
    char from[MAX_PATH + 1] = {};  // the list ends with a second NUL
    std::memcpy(from, path, length);
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted ? 1 : 0;
}
