// Path name functions on the class library's string.
#include "SysLib/PathNames_CStr.h"

#include "SysLib/PathNames.h"
#include "SysLib/PathStrings.h"

#include <string>

using pathstrings::FillString;

namespace {

// Every edit runs on copies of its inputs: the text may lie in the string
// whose buffer is about to be reserved.
typedef int (*Edit)(int, char *, const char *, const char *, int);
// The last two ints are the capacity and then the text's length; swapped, they would still
// compile.
typedef int (*EditN)(int, char *, const char *, const char *, int, int);

// Both texts arrive as std::string, so a plain pointer from a caller is copied before the body
// runs. It may therefore point into result, but it must not be null.
int Run(CString &result, const std::string &path, const std::string &text, Edit edit)
{
    // The 2 covers the added dot and the terminator: file.txt (8) with bak (3) gives 13, exactly
    // the 12 characters of file.bak.txt and its terminator.
    int capacity = int(path.size() + text.size()) + 2;
    return FillString(result, capacity, [&](char *buffer, int cap) {
        return edit(int(path.size()), buffer, path.c_str(), text.c_str(), cap);
    });
}

int RunN(CString &result, const std::string &path, const char *text, int textLength, EditN edit)
{
    // Only a negative length is measured up to the terminator. Any other is taken as given, so
    // that many characters must be readable at text.
    std::string copy = textLength < 0 ? std::string(text) : std::string(text, size_t(textLength));
    int capacity = int(path.size() + copy.size()) + 2;
    return FillString(result, capacity, [&](char *buffer, int cap) {
        return edit(int(path.size()), buffer, path.c_str(), copy.c_str(), cap, int(copy.size()));
    });
}

// The returned text shares no storage with s, so s may be passed on as the result of the same
// call.
std::string Copy(const CString &s) { return std::string(s.GetString(), size_t(s.GetLength())); }

// A copying part function (destination, length, path, capacity).
int Part(CString &result, const char *path, int capacity,
         int (*part)(char *, int, const char *, int))
{
    // Taken before FillString works on result, since path may point into it.
    std::string copy(path);
    return FillString(result, capacity, [&](char *buffer, int cap) {
        return part(buffer, int(copy.size()), copy.c_str(), cap);
    });
}

} // namespace

int Path_InsertExtension_CStr(CString &path, const char *extension)
{
    return Run(path, Copy(path), extension, Path_InsertExtensionNA);
}
int Path_InsertExtension_CStr(CString &result, const char *path, const char *extension)
{
    return Run(result, path, extension, Path_InsertExtensionNA);
}
int Path_InsertExtension_CStr(CString &result, const CString &path, const char *extension)
{
    // Because of the copy, result and path may be the same string.
    return Run(result, Copy(path), extension, Path_InsertExtensionNA);
}
int Path_ReplaceExtension_CStr(CString &path, const char *extension)
{
    return Run(path, Copy(path), extension, Path_ReplaceExtensionNA);
}
int Path_ReplaceExtension_CStr(CString &result, const char *path, const char *extension)
{
    return Run(result, path, extension, Path_ReplaceExtensionNA);
}
int Path_ReplaceExtension_CStr(CString &result, const CString &path, const char *extension)
{
    return Run(result, Copy(path), extension, Path_ReplaceExtensionNA);
}
int Path_ReplaceFileName_CStr(CString &path, const char *name, int nameLength)
{
    return RunN(path, Copy(path), name, nameLength, Path_ReplaceFileNameNA);
}
int Path_ReplaceFileName_CStr(CString &result, const char *path, const char *name, int nameLength)
{
    return RunN(result, path, name, nameLength, Path_ReplaceFileNameNA);
}
int Path_ReplaceFileName_CStr(CString &result, const CString &path, const char *name,
                              int nameLength)
{
    return RunN(result, Copy(path), name, nameLength, Path_ReplaceFileNameNA);
}
int Path_ReplaceBaseName_CStr(CString &path, const char *base, int baseLength)
{
    return RunN(path, Copy(path), base, baseLength, Path_ReplaceBaseNameNA);
}
int Path_ReplaceBaseName_CStr(CString &result, const char *path, const char *base, int baseLength)
{
    return RunN(result, path, base, baseLength, Path_ReplaceBaseNameNA);
}
int Path_ReplaceBaseName_CStr(CString &result, const CString &path, const char *base,
                              int baseLength)
{
    return RunN(result, Copy(path), base, baseLength, Path_ReplaceBaseNameNA);
}
int Path_ReplaceDir_CStr(CString &path, const char *dir, int dirLength)
{
    return RunN(path, Copy(path), dir, dirLength, Path_ReplaceDirNA);
}
int Path_ReplaceDir_CStr(CString &result, const char *path, const char *dir, int dirLength)
{
    return RunN(result, path, dir, dirLength, Path_ReplaceDirNA);
}
int Path_ReplaceDir_CStr(CString &result, const CString &path, const char *dir, int dirLength)
{
    return RunN(result, Copy(path), dir, dirLength, Path_ReplaceDirNA);
}

int Path_Join_CStr(CString &result, const char *dir, const char *name)
{
    std::string d(dir), n(name);
    // The 2 is for the backslash and the terminator: C:\a (4) and b.txt (5) give 11, which
    // C:\a\b.txt fills exactly.
    return FillString(result, int(d.size() + n.size()) + 2, [&](char *buffer, int cap) {
        return Path_JoinA(int(d.size()), buffer, d.c_str(), n.c_str(), cap);
    });
}
// The temporary copy lives until the whole call has returned, so its text stays valid while dir is
// rewritten.
int Path_Join_CStr(CString &dir, const char *name) { return Path_Join_CStr(dir, Copy(dir).c_str(), name); }
int Path_JoinFrom_CStr(CString &result, const CString &dir, const char *name)
{
    return Path_Join_CStr(result, Copy(dir).c_str(), name);
}

int Path_AddSeparatorChar_CStr(CString &path, char separator)
{
    int n = path.GetLength();
    // Also keeps the index n - 1 below from becoming -1.
    if (n == 0)
        return 0;
    char last = path[n - 1];
    if (last != '\\' && last != '/')
        path += separator;
    return path.GetLength();
}
int Path_AddSeparator_CStr(CString &path) { return Path_AddSeparatorChar_CStr(path, '\\'); }
int Path_StripSeparator_CStr(CString &path)
{
    int n = path.GetLength();
    if (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/'))
        path.Delete(n - 1);
    return path.GetLength();
}
int Path_CutLastComponent_CStr(CString &path)
{
    // The cut only shortens the text, so the buffer is taken at its present size.
    int n = Path_CutLastComponentA(path.GetLength(), path.GetBuffer());
    // Sets the string's length to the cut one; until this runs the string must not be used
    // otherwise.
    path.ReleaseBuffer(n);
    return n;
}

int Path_GetFileName_CStr(CString &result, const char *path)
{
    // A part is never longer than its path, so the path's length plus the terminator is enough.
    return Part(result, path, lstrlenA(path) + 1, Path_GetFileNameNA);
}
int Path_GetExtension_CStr(CString &result, const char *path)
{
    return Part(result, path, lstrlenA(path) + 1, Path_GetExtensionNA);
}
int Path_GetBaseName_CStr(CString &result, const char *path)
{
    // The capacity is fixed here, so a base name above MAX_PATH - 1 characters falls under the
    // empty rule.
    return Part(result, path, MAX_PATH, Path_GetBaseNameNA);
}
int Path_GetDir_CStr(CString &result, const char *path)
{
    return Part(result, path, lstrlenA(path) + 1, Path_GetDirNA);
}
int Path_GetFullDir_CStr(CString &result, const char *path)
{
    std::string copy(path);
    // The full path can be longer than the path as written, so the length of path gives no bound
    // for the buffer.
    return FillString(result, MAX_PATH,
                      [&](char *buffer, int cap) { return Path_GetFullDirA(buffer, copy.c_str(), cap); });
}
int Path_GetModuleFile_CStr(CString &result)
{
    // The function already takes just a buffer and a capacity, so it is passed without a lambda.
    return FillString(result, MAX_PATH, Path_GetModuleFileA);
}
int Path_ModuleDirectory_CStr(CString &result)
{
    return FillString(result, MAX_PATH, Path_ModuleDirectoryA);
}
