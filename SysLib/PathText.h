// Character-level helpers shared by the path units, written once for 8-bit
// and UTF-16 text.  Internal to the system library.
#pragma once

#include "TextLib/CharUnit.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace pathtext {

template <typename C> inline bool IsSep(C c) { return c == '\\' || c == '/'; }
template <typename C> inline bool IsSepOrColon(C c) { return c == '\\' || c == '/' || c == ':'; }

using textlib::TextLength;

// Length of a counted text: a negative count measures it, otherwise the
// count is bounded by a terminator inside it.
template <typename C> inline int Bounded(const C *text, int count)
{
    if (count < 0)
        return TextLength(text);
    int n = 0;
    while (n < count && text[n])
        ++n;
    return n;
}

// Start of the name part: just after the last separator or colon.
template <typename C> inline int NameStart(const C *path, int length)
{
    for (int i = length - 1; i >= 0; --i)
        if (IsSepOrColon(path[i]))
            return i + 1;
    return 0;
}

template <typename C> inline C ToUpper(C c) { return c >= 'a' && c <= 'z' ? C(c - 'a' + 'A') : c; }
template <typename C> inline C ToLower(C c) { return c >= 'A' && c <= 'Z' ? C(c - 'A' + 'a') : c; }

// Stores `n` characters of `src` (which may lie in `dest`) and a terminator
// when they fit in `capacity`; otherwise the destination becomes empty and
// 0 is returned.
template <typename C> int CopyOrEmpty(C *dest, int capacity, const C *src, int n)
{
    if (capacity < 1)
        return 0;
    if (n > capacity - 1) {
        dest[0] = 0;
        return 0;
    }
    std::memmove(dest, src, n * sizeof(C));
    dest[n] = 0;
    return n;
}

// The source cut to capacity - 1 characters: what an edit that does not fit
// leaves behind.
template <typename C> int CopyCut(C *dest, int capacity, const C *src, int n)
{
    if (capacity < 1)
        return 0;
    if (n > capacity - 1)
        n = capacity - 1;
    std::memmove(dest, src, n * sizeof(C));
    dest[n] = 0;
    return n;
}

// Operating-system calls by character type.
inline DWORD FullPath(const char *path, DWORD capacity, char *out)
{
    return GetFullPathNameA(path, capacity, out, nullptr);
}
inline DWORD FullPath(const wchar_t *path, DWORD capacity, wchar_t *out)
{
    return GetFullPathNameW(path, capacity, out, nullptr);
}
inline DWORD ModuleFile(char *out, DWORD capacity) { return GetModuleFileNameA(nullptr, out, capacity); }
inline DWORD ModuleFile(wchar_t *out, DWORD capacity) { return GetModuleFileNameW(nullptr, out, capacity); }
inline int CompareNoCase(const char *a, const char *b, size_t n) { return _strnicmp(a, b, n); }
inline int CompareNoCase(const wchar_t *a, const wchar_t *b, size_t n) { return _wcsnicmp(a, b, n); }

// Full path of `path` with at most MAX_PATH - 1 characters; 0 on failure or
// when it does not fit.
template <typename C> int FullPathFitting(const C *path, C (&out)[MAX_PATH])
{
    DWORD n = FullPath(path, MAX_PATH, out);
    if (n == 0 || n >= MAX_PATH) {
        out[0] = 0;
        return 0;
    }
    return int(n);
}

} // namespace pathtext

// Wide and 8-bit forms of the file-system calls, chosen by overloading so
// that one template serves both twins.
namespace os {

template <typename C> struct FindData;
template <> struct FindData<char> { using Type = WIN32_FIND_DATAA; };
template <> struct FindData<wchar_t> { using Type = WIN32_FIND_DATAW; };

inline DWORD Attributes(const char *p) { return GetFileAttributesA(p); }
inline DWORD Attributes(const wchar_t *p) { return GetFileAttributesW(p); }
inline BOOL AttributeData(const char *p, WIN32_FILE_ATTRIBUTE_DATA *d)
{
    return GetFileAttributesExA(p, GetFileExInfoStandard, d);
}
inline BOOL AttributeData(const wchar_t *p, WIN32_FILE_ATTRIBUTE_DATA *d)
{
    return GetFileAttributesExW(p, GetFileExInfoStandard, d);
}
inline BOOL SetAttributes(const char *p, DWORD a) { return SetFileAttributesA(p, a); }
inline BOOL SetAttributes(const wchar_t *p, DWORD a) { return SetFileAttributesW(p, a); }
inline HANDLE FindFirst(const char *p, WIN32_FIND_DATAA *d) { return FindFirstFileA(p, d); }
inline HANDLE FindFirst(const wchar_t *p, WIN32_FIND_DATAW *d) { return FindFirstFileW(p, d); }
inline BOOL FindNext(HANDLE h, WIN32_FIND_DATAA *d) { return FindNextFileA(h, d); }
inline BOOL FindNext(HANDLE h, WIN32_FIND_DATAW *d) { return FindNextFileW(h, d); }
inline HANDLE Open(const char *p, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    return CreateFileA(p, access, share, nullptr, disposition, flags, nullptr);
}
inline HANDLE Open(const wchar_t *p, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    return CreateFileW(p, access, share, nullptr, disposition, flags, nullptr);
}
inline BOOL Move(const char *from, const char *to, DWORD flags) { return MoveFileExA(from, to, flags); }
inline BOOL Move(const wchar_t *from, const wchar_t *to, DWORD flags)
{
    return MoveFileExW(from, to, flags);
}
inline DWORD TempPath(char *out, DWORD capacity) { return GetTempPathA(capacity, out); }
inline DWORD TempPath(wchar_t *out, DWORD capacity) { return GetTempPathW(capacity, out); }
inline BOOL Delete(const char *p) { return DeleteFileA(p); }
inline BOOL Delete(const wchar_t *p) { return DeleteFileW(p); }
inline BOOL MakeDir(const char *p) { return CreateDirectoryA(p, nullptr); }
inline BOOL MakeDir(const wchar_t *p) { return CreateDirectoryW(p, nullptr); }
inline BOOL RemoveDir(const char *p) { return RemoveDirectoryA(p); }
inline BOOL RemoveDir(const wchar_t *p) { return RemoveDirectoryW(p); }
inline DWORD Environment(const char *name, char *out, DWORD capacity)
{
    return GetEnvironmentVariableA(name, out, capacity);
}
inline DWORD Environment(const wchar_t *name, wchar_t *out, DWORD capacity)
{
    return GetEnvironmentVariableW(name, out, capacity);
}

} // namespace os
