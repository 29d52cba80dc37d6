// The system library's own 8-bit and UTF-16 path functions as overloads of
// one name, so that templates over the character type can call either
// twin.  Internal to the system library.
#pragma once

#include "SysLib/FileCopy.h"
#include "SysLib/FileInfo.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathNames.h"
#include "TextLib/Wildcard.h"

namespace lib {

// Lets the compiler pick the 8-bit or UTF-16 function from the pointer's character type, so one
// template body serves both. Each overload forwards its arguments and returns the result
// unchanged, keeping no state. A bare nullptr fits both twins of a pair and will not compile; cast
// it to a typed pointer first.
inline int PathKind(const char *p) { return File_PathKindA(p); }
inline int PathKind(const wchar_t *p) { return File_PathKindW(p); }
inline int TreeCreate(const char *p) { return Tree_CreateA(p); }
inline int TreeCreate(const wchar_t *p) { return Tree_CreateW(p); }
// The temporary-name code passes as `keep` the index where the unique component starts, or 0xFFFF
// when the path ends in a file name and 0 when it does not.
inline int TreeCreateEx(const char *p, int keep) { return Tree_CreateExA(p, keep); }
inline int TreeCreateEx(const wchar_t *p, int keep) { return Tree_CreateExW(p, keep); }
inline int TreeDelete(const char *p, int flags) { return Tree_DeleteA(p, flags); }
inline int TreeDelete(const wchar_t *p, int flags) { return Tree_DeleteW(p, flags); }
inline BOOL Delete(const char *p) { return File_DeleteA(p); }
inline BOOL Delete(const wchar_t *p) { return File_DeleteW(p); }
// Callers compare the result with DWORD(-1) to detect failure before they rely on `size`.
inline DWORD GetSize64(const char *p, ULONGLONG *size) { return File_GetSize64A(p, size); }
inline DWORD GetSize64(const wchar_t *p, ULONGLONG *size) { return File_GetSize64W(p, size); }
inline int CopyTimes(const char *from, const char *to) { return File_CopyTimesA(from, to); }
inline int CopyTimes(const wchar_t *from, const wchar_t *to) { return File_CopyTimesW(from, to); }
inline int ModuleDirectory(char *out, int capacity) { return Path_ModuleDirectoryA(out, capacity); }
inline int ModuleDirectory(wchar_t *out, int capacity)
{
    return Path_ModuleDirectoryW(out, capacity);
}
// For a target of "*.bak", Replace passes ".bak" as `ext`, and takes a result of 0 as failure.
inline int ReplaceExtension(int length, char *dest, const char *source, const char *ext,
                            int capacity)
{
    return Path_ReplaceExtensionNA(length, dest, source, ext, capacity);
}
inline int ReplaceExtension(int length, wchar_t *dest, const wchar_t *source, const wchar_t *ext,
                            int capacity)
{
    return Path_ReplaceExtensionNW(length, dest, source, ext, capacity);
}
// The untyped pointers hide their width: `progress` must point to a ULONGLONG with
// COPYEX_PROGRESS64 and `sizeOut` to one with COPYEX_SIZE64, otherwise to a DWORD.
inline int CopyEx(DWORD flags, const char *from, const char *to, void *progress, void *sizeOut,
                  const volatile BYTE *cancel)
{
    return File_CopyExA(flags, from, to, progress, sizeOut, cancel);
}
inline int CopyEx(DWORD flags, const wchar_t *from, const wchar_t *to, void *progress,
                  void *sizeOut, const volatile BYTE *cancel)
{
    return File_CopyExW(flags, from, to, progress, sizeOut, cancel);
}
// Wildcard list matching as the tree functions use it: case-insensitive,
// "*.*" also matching names without a dot, ';' between the patterns.
inline int MatchList(const char *name, int length, const char *patterns)
{
    return Wild_MatchListA(name, length, patterns, WILD_NO_CASE | WILD_STAR_DOT_STAR, ';');
}
inline int MatchList(const wchar_t *name, int length, const wchar_t *patterns)
{
    return Wild_MatchListW(name, length, patterns, WILD_NO_CASE | WILD_STAR_DOT_STAR, ';');
}

} // namespace lib
