// FileInfo, the compact record of what the system knows about one file, the
// functions that fill it, conversions between file times (100 ns units
// since 1601) and Unix seconds, reading, setting and copying a file's
// times, and comparisons of times with tolerances for coarse file systems.
#pragma once

#include <windows.h>

struct FileInfo {
    // FILEINFO_ bits; bits 10 to 31 hold the high part of the size.
    DWORD mode;
    // Low 32 bits of the size.
    DWORD size;
    // Times in Unix seconds; 0xFFFFFFFF means unset.
    DWORD creation;
    DWORD access;
    DWORD write;
    // The file's name without its directory; empty where not supplied.
    char name[MAX_PATH];
};

enum : DWORD {
    FILEINFO_READABLE = 0x0001,
    FILEINFO_WRITABLE = 0x0002,
    FILEINFO_DIRECTORY = 0x0010,
    FILEINFO_HIDDEN = 0x0020,
    FILEINFO_ARCHIVE = 0x0040,
    FILEINFO_SYSTEM = 0x0080
};

// Comparison modes.
enum {
    FILETIME_CMP_EXACT = 0,   // file-time units (seconds for Unix inputs)
    FILETIME_CMP_SECONDS = 1, // whole seconds
    FILETIME_CMP_2S = 2,      // two-second steps, as FAT stores times
    FILETIME_CMP_2S_HOUR = 3  // two-second steps, also equal one hour apart
};

// The operating system's full path; its result (length, needed capacity,
// or 0); 0 and nothing written for a capacity of 0 or less.
int File_GetFullPathA(const char *path, char *buffer, int capacity);
// 0 with mode, size and times filled (name empty); -1 null record, -3 not
// found, -7 path not found.  Other errors (a locked file, access denied)
// leave size 0 and an empty name and return 0, so that a listing can still
// show the entry.
int File_GetInfoA(const char *path, FileInfo *info);
// The search handle with the record of the first match, or null with
// *error (may be null) -1 null record, -3 nothing found, -7 invalid folder
// name, -6 any other error.
HANDLE File_FindFirstA(const char *pattern, FileInfo *info, int *error);
// 0 with the next match; -3 at the end (record unchanged); -1 for a null
// record or an invalid handle.
int File_FindNextA(HANDLE find, FileInfo *info);
int File_FindClose(HANDLE find);

ULONGLONG FileInfo_GetSize64(const FileInfo *info);
// The write time, else the creation time, else the access time.
DWORD FileInfo_GetTime(const FileInfo *info);
// Kind 1 creation, 2 access, else write; unset falls back as above.
DWORD FileInfo_GetTimeOf(const FileInfo *info, int kind);

// false with 0 before 1970; ToUnix32 false with 0xFFFFFFFE after 2106,
// ToUnixInt false with 0x7FFFFFFF past 2038.
bool FileTime_ToUnix32(const FILETIME *time, DWORD *seconds);
bool FileTime_ToUnix64(const FILETIME *time, LONGLONG *seconds);
bool FileTime_ToUnixInt(const FILETIME *time, int *seconds);
// Seconds given in two halves; false with a zero file time for 0 or less.
bool FileTime_FromUnix64(DWORD secondsLow, DWORD secondsHigh, FILETIME *time);

// Kind 0 write, 1 creation, 2 access; 0 when it cannot be had.
DWORD File_GetTimeA(const char *path, int kind);
DWORD File_GetTimeW(const wchar_t *path, int kind);
// Unix seconds; a negative value leaves that time unchanged.
BOOL File_SetTimesA(const char *path, int write, int creation, int access);
BOOL File_SetTimesW(const wchar_t *path, int write, int creation, int access);
// Null pointers leave that time unchanged.
BOOL File_SetFileTimesA(const char *path, const FILETIME *write, const FILETIME *creation,
                        const FILETIME *access);
BOOL File_SetFileTimesW(const wchar_t *path, const FILETIME *write, const FILETIME *creation,
                        const FILETIME *access);
// Gives the target the source's three times; 1 when they were set.
int File_CopyTimesA(const char *source, const char *target);
int File_CopyTimesW(const wchar_t *source, const wchar_t *target);

// -1, 0 or 1 as the first time is earlier than, equal to or later than the
// second by the mode; 0 for an unknown mode.
int FileTime_Compare(const FILETIME *a, const FILETIME *b, int mode);
int UnixTime_Compare(LONGLONG a, LONGLONG b, int mode);
int UnixTime_CompareFileTime(LONGLONG seconds, const FILETIME *time, int mode);
int FileTime_CompareUnixTime(const FILETIME *time, LONGLONG seconds, int mode);
// Against files' write times; a file that cannot be read counts as time 0.
int File_CompareTimesA(const char *a, const char *b, int mode);
int File_CompareTimeWithUnixA(LONGLONG seconds, const char *path, int mode);
int File_CompareTimeWithFileTimeA(const FILETIME *time, const char *path, int mode);
