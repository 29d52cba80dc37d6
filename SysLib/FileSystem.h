// File-system functions: kinds and sizes of paths, creating and deleting
// directory trees, whole-file reads and writes, program search along PATH,
// the stored letter case of a path and content comparison.
//
// The path conventions of SysLib/PathNames.h hold.  Failures are reported
// by the result only; the operating system's last error stays as the failed
// call left it.
#pragma once

#include <windows.h>

#include <cstdio>

// Kinds returned by File_PathKindA.
enum {
    FILE_KIND_NONE = 0,       // missing, or a drive letter whose drive is absent
    FILE_KIND_FILE = 1,
    FILE_KIND_DIRECTORY = 2,
    FILE_KIND_DRIVE = 3       // a drive root
};

int File_PathKindA(const char *path);
int File_PathKindW(const wchar_t *path);

// True when the name opens something other than a disk file: a device
// (serial and printer ports and their names with any extension, "NUL", the
// console, "\\.\" device names) or a pipe, whose reads may wait forever.
// False for disk files and for names that do not open at all.
bool File_IsDeviceA(const char *path);

// Creates a directory with all its missing parents: 2 when it exists
// already (also a drive root or a bare \\server), 1 when created, 0 on
// failure or when a file is in the way.  A positive keep length takes only
// that many characters of the path as the directory; 0xFFFF takes the
// path's directory part, so the parent folder of a file path is created.
int Tree_CreateA(const char *path);
int Tree_CreateW(const wchar_t *path);
int Tree_CreateExA(const char *path, int keepLength);
int Tree_CreateExW(const wchar_t *path, int keepLength);

// Sizes.  The 32-bit results are the low part of the size; the 64-bit
// forms also fill *size.  -1 (0xFFFFFFFF) reports a failure, with *size all
// bits set; -2 a low part of 0xFFFFFFFF, with *size correct.
DWORD File_GetHandleSize(HANDLE file);
long File_GetStreamSize(FILE *stream);
DWORD File_GetSizeA(const char *path);
DWORD File_GetSizeW(const wchar_t *path);
DWORD File_GetHandleSize64(HANDLE file, ULONGLONG *size);
DWORD File_GetStreamSize64(FILE *stream, ULONGLONG *size);
DWORD File_GetSize64A(const char *path, ULONGLONG *size);
DWORD File_GetSize64W(const wchar_t *path, ULONGLONG *size);

// Deletes a file; a read-only file loses that attribute when the deletion
// is refused for lack of access, and the deletion is tried once more.
BOOL File_DeleteA(const char *path);
BOOL File_DeleteW(const wchar_t *path);

// 2 directory, 1 file, 0 missing (a pattern with '*' or '?' counts as
// missing; the record is then cleared).
int File_GetFindDataA(const char *path, WIN32_FIND_DATAA *data);
int File_GetFindDataW(const wchar_t *path, WIN32_FIND_DATAW *data);
int File_GetAttributeDataA(const char *path, WIN32_FILE_ATTRIBUTE_DATA *data);
int File_GetAttributeDataW(const wchar_t *path, WIN32_FILE_ATTRIBUTE_DATA *data);

// Writes `size` bytes as the whole file (or appends them); true when all
// were written.
bool File_WriteAllA(const char *path, const void *data, int size, int append);
bool File_WriteAllW(const wchar_t *path, const void *data, int size, int append);
// Reads at most *size - 2 bytes and stores two zero bytes after them, so
// the buffer reads as 8-bit or as UTF-16 text; returns the count read and
// leaves it in *size.
int File_ReadAllA(const char *path, void *buffer, int *size);
int File_ReadAllW(const wchar_t *path, void *buffer, int *size);

// Deletes what a directory holds.  Flags 0 remove the directory with
// everything in it, 1 empty it (its sub-directories go), 2 delete only the
// files of the tree and keep every directory.  Links to directories
// (junctions, symbolic links) are removed as links, never entered.
// Returns 1 when everything asked for was deleted, else 0.
int Tree_DeleteA(const char *dir, int flags);
int Tree_DeleteW(const wchar_t *dir, int flags);

// Tree_DeleteA for the files whose last write lies more than `ageSeconds`
// before `now` and whose names match one of the ';' patterns (all files
// when null or empty; case-insensitive, "*.*" also matches names without a
// dot).  `now` 0 means the current time; a caller that passes its own `now`
// (a file time) passes the age in file-time units (100 ns) as well.
int Tree_DeleteOldFilesA(const char *dir, int flags, LONGLONG ageSeconds, const char *patterns,
                         LONGLONG now);
int Tree_DeleteOldFilesW(const wchar_t *dir, int flags, LONGLONG ageSeconds,
                         const wchar_t *patterns, LONGLONG now);

// Finds `name` in the PATH directories and then the current directory,
// also with each extension of the ';' list in place of its own; a directory
// when wantDirectory is non-zero, else a file.  Length of the path found,
// 0 with an empty destination when there is none.
int File_SearchPathA(char *dest, const char *name, int capacity, const char *extensions,
                     int wantDirectory);
int File_SearchPathW(wchar_t *dest, const wchar_t *name, int capacity, const wchar_t *extensions,
                     int wantDirectory);

// The full path with every existing component in the letter case the file
// system stores, or with its short (8.3) name; 0 on failure.
int Path_ExactCaseA(char *dest, const char *path, int capacity);
int Path_ExactCaseW(wchar_t *dest, const wchar_t *path, int capacity);
int Path_ShortNameA(char *dest, const char *path, int capacity);
int Path_ShortNameW(wchar_t *dest, const wchar_t *path, int capacity);

// 1 when both files open and hold the same bytes, else 0.
int File_CompareContentA(const char *a, const char *b);
int File_CompareContentW(const wchar_t *a, const wchar_t *b);
