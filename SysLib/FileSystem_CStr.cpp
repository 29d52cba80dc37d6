// File-system functions on the class library's string.
#include "SysLib/FileSystem_CStr.h"

#include "SysLib/FileSystem.h"
#include "SysLib/PathStrings.h"

#include <string>

using pathstrings::FillString;

namespace {

// Longest stored-case path kept, terminator included.
const int kStoredCaseCapacity = 520;

} // namespace

int File_SearchPath_CStr(CString &result, const char *name, const char *extensions,
                         int wantDirectory)
{
    // Copying the arguments before result is written lets name and extensions point into result's
    // own text; name must not be null, extensions may be.
    std::string n(name), e(extensions ? extensions : "");
    // A null extension list is passed on as null, not as the empty string that e then holds.
    return FillString(result, MAX_PATH, [&](char *buffer, int cap) {
        return File_SearchPathA(buffer, n.c_str(), cap, extensions ? e.c_str() : nullptr,
                                wantDirectory);
    });
}

int Path_ExactCase_CStr(CString &result, const char *path)
{
    // The copy keeps the path readable while result is refilled, so a string can be converted in
    // place; null is not allowed.
    std::string p(path);
    return FillString(result, kStoredCaseCapacity,
                      [&](char *buffer, int cap) { return Path_ExactCaseA(buffer, p.c_str(), cap); });
}

int Path_ShortName_CStr(CString &result, const char *path)
{
    // Copied for the same reason, as path may be result's own text.
    std::string p(path);
    return FillString(result, kStoredCaseCapacity,
                      [&](char *buffer, int cap) { return Path_ShortNameA(buffer, p.c_str(), cap); });
}
