// File information records, file times and their comparisons.
#include "SysLib/FileInfo.h"

#include "SysLib/PathText.h"

using namespace pathtext;

namespace {

// Turns what Windows reports about files into compact records and Unix seconds, and compares, sets
// and copies file times. A query by path and a directory search both end in Fill, which packs the
// attributes and the size's high part into one mode word and shortens the three times to 32-bit
// seconds. Conversions clamp input that is out of range and say so by their result. Comparisons
// bring both sides to seconds and go through CompareSeconds, except exact ones between file times,
// which use 100 ns units. A search handle must go back through File_FindClose.
const ULONGLONG kUnixEpoch = 116444736000000000ULL; // 1970-01-01 in file-time units
const ULONGLONG kUnitsPerSecond = 10000000ULL;
const LONGLONG kEpochSeconds = 11644473600LL;
// Marks a time that the record does not have. Unix32 never yields it, as its largest result is
// 0xFFFFFFFE.
const DWORD kUnset = 0xFFFFFFFF;

// The cast comes before the shift, since a 32-bit value cannot be shifted by 32.
ULONGLONG ToValue(const FILETIME &t) { return ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

FILETIME ToFileTime(ULONGLONG value)
{
    FILETIME t;
    t.dwLowDateTime = DWORD(value);
    t.dwHighDateTime = DWORD(value >> 32);
    return t;
}

// The success flag is dropped: a time before 1970 goes into the record as 0 and one that is too
// late as 0xFFFFFFFE, neither of them as unset.
DWORD Unix32(const FILETIME &t)
{
    DWORD seconds;
    FileTime_ToUnix32(&t, &seconds);
    return seconds;
}

DWORD ModeOf(DWORD attributes, DWORD sizeHigh)
{
    // The high part of the size goes above the flag bits. A file of 5 GiB has sizeHigh 1, which
    // adds 0x400 to its flags.
    DWORD mode = FILEINFO_READABLE | sizeHigh << 10;
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        mode |= FILEINFO_WRITABLE;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        mode |= FILEINFO_HIDDEN;
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        mode |= FILEINFO_SYSTEM;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        mode |= FILEINFO_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_ARCHIVE)
        mode |= FILEINFO_ARCHIVE;
    return mode;
}

void Fill(FileInfo *info, DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME &creation,
          const FILETIME &access, const FILETIME &write)
{
    info->mode = ModeOf(attributes, sizeHigh);
    info->size = sizeLow;
    info->creation = Unix32(creation);
    info->access = Unix32(access);
    info->write = Unix32(write);
}

void FillFound(FileInfo *info, const WIN32_FIND_DATAA &data)
{
    Fill(info, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
         data.ftLastAccessTime, data.ftLastWriteTime);
    // Both arrays hold MAX_PATH characters, so the name is never cut.
    lstrcpynA(info->name, data.cFileName, MAX_PATH);
}

void ClearSizeAndName(FileInfo *info)
{
    info->size = 0;
    info->name[0] = 0;
}

// Both values brought to the mode's unit and compared; seconds in, for all
// modes but the exact one on file times.
int CompareSeconds(LONGLONG a, LONGLONG b, int mode)
{
    switch (mode) {
    case FILETIME_CMP_EXACT:
    case FILETIME_CMP_SECONDS:
        break;
    case FILETIME_CMP_2S:
        // Rounds down to an even second. 10 and 11 both become 10 and are equal, while 11 and 12
        // become 10 and 12 and differ, although they are also one second apart.
        a &= ~1LL;
        b &= ~1LL;
        break;
    case FILETIME_CMP_2S_HOUR: {
        a >>= 1;
        b >>= 1;
        // One hour apart within one step, as after a change of daylight
        // saving time on a file system that stores local time.
        LONGLONG d = a - b;
        // Both values count two-second steps here, so an hour is 1800 and one step either way is
        // allowed. 3602 and 0 seconds give 1801 and are equal; 3604 and 0 give 1802 and are not.
        if ((d >= 1799 && d <= 1801) || (d >= -1801 && d <= -1799))
            return 0;
        break;
    }
    default:
        return 0;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// Times before 1970 come out as 0, so they equal each other in the modes that work on seconds.
LONGLONG SecondsOf(const FILETIME &t)
{
    LONGLONG seconds;
    FileTime_ToUnix64(&t, &seconds);
    return seconds;
}

// Sets the time on both ways out, so the comparison functions can ignore the result. Two files
// that cannot be read then compare as equal.
template <typename C> bool WriteTime(const C *path, FILETIME *time)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!os::AttributeData(path, &data)) {
        *time = ToFileTime(0);
        return false;
    }
    *time = data.ftLastWriteTime;
    return true;
}

template <typename C> DWORD GetTime(const C *path, int kind)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!os::AttributeData(path, &data))
        return 0;
    const FILETIME *time = kind == 0   ? &data.ftLastWriteTime
                           : kind == 1 ? &data.ftCreationTime
                           : kind == 2 ? &data.ftLastAccessTime
                                       : nullptr;
    DWORD seconds;
    // A time that had to be clamped counts as a failure here: the caller gets 0, not 0xFFFFFFFE.
    return time && FileTime_ToUnix32(time, &seconds) ? seconds : 0;
}

// With a share mode of 0 the open fails while the file is in use elsewhere, so a caller must close
// its own handle before setting the times.
template <typename C> HANDLE OpenForTimes(const C *path)
{
    return os::Open(path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING);
}

template <typename C>
BOOL SetFileTimes(const C *path, const FILETIME *write, const FILETIME *creation,
                  const FILETIME *access)
{
    HANDLE file = OpenForTimes(path);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    // SetFileTime wants creation, access, write, whereas the functions here take the write time
    // first.
    BOOL ok = SetFileTime(file, creation, access, write);
    CloseHandle(file);
    return ok;
}

template <typename C> BOOL SetTimes(const C *path, int write, int creation, int access)
{
    FILETIME times[3];
    const FILETIME *given[3];
    int seconds[3] = {write, creation, access};
    for (int i = 0; i < 3; ++i) {
        // A null pointer tells SetFileTime to leave that time alone, which is how a negative value
        // keeps the old one.
        given[i] = nullptr;
        if (seconds[i] >= 0) {
            FileTime_FromUnix64(DWORD(seconds[i]), 0, &times[i]);
            given[i] = &times[i];
        }
    }
    return SetFileTimes(path, given[0], given[1], given[2]);
}

template <typename C> int CopyTimes(const C *source, const C *target)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!os::AttributeData(source, &data))
        return 0;
    return SetFileTimes(target, &data.ftLastWriteTime, &data.ftCreationTime,
                        &data.ftLastAccessTime)
               ? 1
               : 0;
}

} // namespace

int File_GetFullPathA(const char *path, char *buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    // Done first so that the buffer holds a terminated text even if the call writes nothing. The
    // path must therefore not lie in the same memory as the buffer.
    buffer[0] = 0;
    return int(GetFullPathNameA(path, DWORD(capacity), buffer, nullptr));
}

int File_GetInfoA(const char *path, FileInfo *info)
{
    if (!info)
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        // The two kinds of "not found" return before the record is touched.
        if (error == ERROR_FILE_NOT_FOUND)
            return -3;
        if (error == ERROR_PATH_NOT_FOUND)
            return -7;
        ClearSizeAndName(info);
        return 0;
    }
    Fill(info, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
         data.ftLastAccessTime, data.ftLastWriteTime);
    info->name[0] = 0;
    return 0;
}

HANDLE File_FindFirstA(const char *pattern, FileInfo *info, int *error)
{
    int code = 0;
    // A failed search gives null instead of INVALID_HANDLE_VALUE, and File_FindClose tests for
    // that.
    HANDLE find = nullptr;
    if (!info) {
        code = -1;
    } else {
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern, &data);
        if (h != INVALID_HANDLE_VALUE) {
            FillFound(info, data);
            find = h;
        } else {
            DWORD e = GetLastError();
            code = e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES ? -3
                   : e == ERROR_DIRECTORY                                ? -7
                                                                         : -6;
            ClearSizeAndName(info);
        }
    }
    if (error)
        *error = code;
    return find;
}

int File_FindNextA(HANDLE find, FileInfo *info)
{
    if (!info)
        return -1;
    // The invalid handle and its neighbours are no search.
    if (UINT_PTR(find) >= 0xFFFFFFE0) {
        ClearSizeAndName(info);
        return -1;
    }
    WIN32_FIND_DATAA data;
    // Every failure of the search is reported as its end, and the record keeps the previous match.
    if (!FindNextFileA(find, &data))
        return -3;
    FillFound(info, data);
    return 0;
}

int File_FindClose(HANDLE find) { return find && FindClose(find) ? 0 : -1; }

ULONGLONG FileInfo_GetSize64(const FileInfo *info)
{
    if (!info)
        return ~ULONGLONG(0);
    DWORD high = info->mode & 0xFC00;
    // The high part starts at bit 10 of the mode, so 22 more places bring it to bit 32. For 5 GiB,
    // 0x400 becomes 0x100000000 and the low part adds 0x40000000.
    return high ? (ULONGLONG(high) << 22) + info->size : info->size;
}

DWORD FileInfo_GetTime(const FileInfo *info)
{
    if (!info)
        return DWORD(-1);
    if (info->write != kUnset)
        return info->write;
    return info->creation != kUnset ? info->creation : info->access;
}

DWORD FileInfo_GetTimeOf(const FileInfo *info, int kind)
{
    if (!info)
        return DWORD(-1);
    DWORD time = kind == 1 ? info->creation : kind == 2 ? info->access : info->write;
    return time != kUnset ? time : FileInfo_GetTime(info);
}

bool FileTime_ToUnix32(const FILETIME *time, DWORD *seconds)
{
    ULONGLONG t = ToValue(*time);
    if (t < kUnixEpoch) {
        *seconds = 0;
        return false;
    }
    // The test below looks at the upper 32 bits only. Its limit lies at about 4294966866 seconds,
    // some seven minutes before 2^32, so a valid result never collides with 0xFFFFFFFE or with the
    // unset mark.
    ULONGLONG d = t - kUnixEpoch;
    // From here on (2106-02-07 06:21:06) the seconds no longer fit.
    if ((d >> 32) >= 9999999) {
        *seconds = 0xFFFFFFFE;
        return false;
    }
    *seconds = DWORD(d / kUnitsPerSecond);
    return true;
}

bool FileTime_ToUnix64(const FILETIME *time, LONGLONG *seconds)
{
    ULONGLONG t = ToValue(*time);
    if (t < kUnixEpoch) {
        *seconds = 0;
        return false;
    }
    *seconds = LONGLONG((t - kUnixEpoch) / kUnitsPerSecond);
    return true;
}

bool FileTime_ToUnixInt(const FILETIME *time, int *seconds)
{
    LONGLONG s;
    if (!FileTime_ToUnix64(time, &s)) {
        *seconds = 0;
        return false;
    }
    // Tested on the 64-bit value, since after narrowing a late time would look negative.
    if (s > 0x7FFFFFFF) {
        *seconds = 0x7FFFFFFF;
        return false;
    }
    *seconds = int(s);
    return true;
}

bool FileTime_FromUnix64(DWORD secondsLow, DWORD secondsHigh, FILETIME *time)
{
    // The halves are joined unsigned and only then read as signed, so two halves of 0xFFFFFFFF
    // mean -1 and give the zero time.
    LONGLONG seconds = LONGLONG(ULONGLONG(secondsHigh) << 32 | secondsLow);
    if (seconds <= 0) {
        *time = ToFileTime(0);
        return false;
    }
    *time = ToFileTime(ULONGLONG(seconds + kEpochSeconds) * kUnitsPerSecond);
    return true;
}

DWORD File_GetTimeA(const char *path, int kind) { return GetTime(path, kind); }
DWORD File_GetTimeW(const wchar_t *path, int kind) { return GetTime(path, kind); }
BOOL File_SetTimesA(const char *path, int write, int creation, int access)
{
    return SetTimes(path, write, creation, access);
}
BOOL File_SetTimesW(const wchar_t *path, int write, int creation, int access)
{
    return SetTimes(path, write, creation, access);
}
BOOL File_SetFileTimesA(const char *path, const FILETIME *write, const FILETIME *creation,
                        const FILETIME *access)
{
    return SetFileTimes(path, write, creation, access);
}
BOOL File_SetFileTimesW(const wchar_t *path, const FILETIME *write, const FILETIME *creation,
                        const FILETIME *access)
{
    return SetFileTimes(path, write, creation, access);
}
int File_CopyTimesA(const char *source, const char *target) { return CopyTimes(source, target); }
int File_CopyTimesW(const wchar_t *source, const wchar_t *target) { return CopyTimes(source, target); }

int FileTime_Compare(const FILETIME *a, const FILETIME *b, int mode)
{
    if (mode == FILETIME_CMP_EXACT) {
        LONGLONG x = LONGLONG(ToValue(*a)), y = LONGLONG(ToValue(*b));
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return CompareSeconds(SecondsOf(*a), SecondsOf(*b), mode);
}

int UnixTime_Compare(LONGLONG a, LONGLONG b, int mode) { return CompareSeconds(a, b, mode); }

int UnixTime_CompareFileTime(LONGLONG seconds, const FILETIME *time, int mode)
{
    // The seconds are widened to a file time, so fractions count: 100 against 100.5 seconds gives
    // -1 here, but 0 by whole seconds.
    if (mode == FILETIME_CMP_EXACT) {
        FILETIME converted;
        FileTime_FromUnix64(DWORD(seconds), DWORD(ULONGLONG(seconds) >> 32), &converted);
        return FileTime_Compare(&converted, time, mode);
    }
    return CompareSeconds(seconds, SecondsOf(*time), mode);
}

int FileTime_CompareUnixTime(const FILETIME *time, LONGLONG seconds, int mode)
{
    // Swapping the two sides only changes the sign of the result.
    return -UnixTime_CompareFileTime(seconds, time, mode);
}

int File_CompareTimesA(const char *a, const char *b, int mode)
{
    FILETIME ta, tb;
    WriteTime(a, &ta);
    WriteTime(b, &tb);
    return FileTime_Compare(&ta, &tb, mode);
}

int File_CompareTimeWithUnixA(LONGLONG seconds, const char *path, int mode)
{
    FILETIME t;
    WriteTime(path, &t);
    return UnixTime_CompareFileTime(seconds, &t, mode);
}

// The given time is the first side, so -1 means that it is earlier than the file's write time.
int File_CompareTimeWithFileTimeA(const FILETIME *time, const char *path, int mode)
{
    FILETIME t;
    WriteTime(path, &t);
    return FileTime_Compare(time, &t, mode);
}
