// File-system functions, written once as templates over the character type;
// the A and W functions at the end are their two instances.
#include "SysLib/FileSystem.h"

#include "SysLib/PathText.h"
#include "TextLib/Wildcard.h"

#include <string>
#include <vector>

using namespace pathtext;

namespace {

// Answers questions about paths and files, and creates, reads, writes, finds and deletes them,
// with one template serving 8-bit and UTF-16 callers. Path queries read the attributes and turn a
// missing entry into a result code. Both tree deletions list folders through ForEachEntry, recurse
// from its callback and collect failures in one flag, so a file that cannot be deleted does not
// stop the rest. The PATH search tests its candidates with PathKind, and the stored-case functions
// ask the file system for one component after another, each below the part already resolved.
const DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;
// Longest path the exact-case functions build.
const int kExactCaseMax = 387;

// Bit 0 of the drive mask is A, so for C the mask is shifted by 2. This lets PathKind and
// TreeCreateEx turn away a missing drive before they ask for anything on it.
template <typename C> bool DrivePresent(C letter)
{
    letter = ToUpper(letter);
    return letter >= 'A' && letter <= 'Z' && (GetLogicalDrives() >> (letter - 'A') & 1);
}

template <typename C> bool Exists(const C *path) { return os::Attributes(path) != kNoAttributes; }

template <typename C> int PathKind(const C *path)
{
    if (!path)
        return FILE_KIND_NONE;
    if (path[0] && path[1] == ':') {
        if (!DrivePresent(path[0]))
            return FILE_KIND_NONE;
        // A root is answered from the drive mask alone, so a drive without a medium still counts
        // as a drive.
        if (IsSep(path[2]) && !path[3])
            return FILE_KIND_DRIVE;
        if (!path[2]) {
            // A bare drive names its current directory.
            C full[MAX_PATH];
            if (!FullPathFitting(path, full))
                return FILE_KIND_NONE;
            // At a root the full path ends after three characters, as in C:\, while a current
            // directory such as C:\work goes on at index 3.
            return full[3] == 0 ? FILE_KIND_DRIVE : FILE_KIND_DIRECTORY;
        }
    }
    DWORD attributes = os::Attributes(path);
    if (attributes == kNoAttributes)
        return FILE_KIND_NONE;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FILE_KIND_DIRECTORY : FILE_KIND_FILE;
}

// Gives 2 when the folder is already there, 1 after creating it and 0 on failure. A positive
// `keep` limits the work to that many leading characters of the path, 0xFFFF leaves out the last
// name, and 0 takes the whole path. Apart from 0xFFFF, `keep` must not exceed the path's length.
template <typename C> int TreeCreateEx(const C *path, int keep)
{
    if (!path || !path[0])
        return 0;
    if (path[1] == ':' && !DrivePresent(path[0]))
        return 0;
    C full[MAX_PATH];
    int n = FullPathFitting(path, full);
    if (n == 0)
        return 0;
    // A drive root cannot be created, and its drive was found above, so there is nothing to do.
    if (n >= 2 && full[n - 2] == ':' && IsSep(full[n - 1]))
        return 2;
    int given = TextLength(path);
    // 0xFFFF keeps the directory part, also when it is empty: the parent of
    // a bare file name is the current directory, never the name itself.
    bool cut = keep > 0;
    if (keep == 0xFFFF)
        keep = NameStart(path, given);
    if (cut) {
        n -= given - keep;
        if (n <= 0)
            return 0;
        full[n] = 0;
    }
    // A separator left at the end would look like an empty last component, which the loop below
    // refuses.
    if (n > 0 && IsSep(full[n - 1]))
        full[--n] = 0;

    // `p` ends the first component, which is never created: the drive, or
    // the share of a UNC path.
    int p;
    if (IsSep(full[0]) && IsSep(full[1])) {
        p = 2;
        while (full[p] && !IsSep(full[p]))
            ++p;
        if (!full[p])
            return 2;  // a bare \\server
        ++p;
        while (full[p] && !IsSep(full[p]))
            ++p;
    } else {
        p = 0;
        while (full[p] && !IsSep(full[p]))
            ++p;
    }
    // An existing folder ends the call here without a walk through its parents; an existing file
    // of that name is a failure.
    DWORD attributes = os::Attributes(full);
    if (attributes != kNoAttributes)
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 0;

    // Once one component is missing, nothing below it can exist, so from there on folders are
    // created without looking first.
    bool testing = true;
    while (full[p]) {
        int q = p + 1;
        if (!full[q] || IsSep(full[q]))
            return 0;  // an empty component
        while (full[q] && !IsSep(full[q]))
            ++q;
        // The path serves as its own prefix: a zero at q ends it for the calls, then the saved
        // character is put back. For C:\a\b they see C:\a first and C:\a\b next.
        C saved = full[q];
        full[q] = 0;
        if (testing && !Exists(full))
            testing = false;
        // Another thread or program may create the same folder between the test and this call,
        // which is as good as creating it here.
        bool ok = testing || os::MakeDir(full) || GetLastError() == ERROR_ALREADY_EXISTS;
        full[q] = saved;
        if (!ok)
            return 0;
        p = q;
    }
    return 1;
}

// The low half must stay clear of -1, which FailedSize returns, so a size of 0xFFFFFFFF comes back
// as 0xFFFFFFFE. `out` receives the exact size either way.
DWORD SplitSize(ULONGLONG size, DWORD low, ULONGLONG *out)
{
    if (out)
        *out = size;
    return low == 0xFFFFFFFF ? DWORD(-2) : low;
}

DWORD FailedSize(ULONGLONG *out)
{
    if (out)
        *out = ~ULONGLONG(0);
    return DWORD(-1);
}

template <typename C> DWORD GetSize64(const C *path, ULONGLONG *out)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A folder has no size to report and is treated like a missing file.
    if (!os::AttributeData(path, &data) || data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FailedSize(out);
    ULONGLONG size = ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return SplitSize(size, data.nFileSizeLow, out);
}

template <typename C> DWORD GetSize(const C *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!os::AttributeData(path, &data) || data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return DWORD(-1);
    return data.nFileSizeLow;
}

template <typename C> BOOL DeleteOne(const C *path)
{
    if (os::Delete(path))
        return TRUE;
    // A read-only file is refused with this error, and only then does resetting the attributes
    // help. The error must be read before any other call can replace it.
    if (GetLastError() != ERROR_ACCESS_DENIED)
        return FALSE;
    os::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    return os::Delete(path);
}

template <typename C> bool HasWildcard(const C *path)
{
    for (; *path; ++path)
        if (*path == '*' || *path == '?')
            return true;
    return false;
}

template <typename C> int GetFindData(const C *path, typename os::FindData<C>::Type *data)
{
    // A pattern would find its first match and pass that off as the path itself, so it is refused
    // without a search.
    HANDLE find = HasWildcard(path) ? INVALID_HANDLE_VALUE : os::FindFirst(path, data);
    if (find == INVALID_HANDLE_VALUE) {
        // Cleared so that a caller who skips the result sees an empty name, no attributes and size
        // 0.
        data->cFileName[0] = 0;
        data->dwFileAttributes = 0;
        data->nFileSizeHigh = data->nFileSizeLow = 0;
        return 0;
    }
    FindClose(find);
    return data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 1;
}

template <typename C> int GetAttributeData(const C *path, WIN32_FILE_ATTRIBUTE_DATA *data)
{
    if (!os::AttributeData(path, data)) {
        data->dwFileAttributes = 0;
        data->nFileSizeHigh = data->nFileSizeLow = 0;
        return 0;
    }
    return data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 1;
}

template <typename C> bool WriteAll(const C *path, const void *data, int size, int append)
{
    if (size < 0)
        return false;
    // CREATE_ALWAYS empties an existing file on opening, so a write that fails afterwards does not
    // bring the old content back. Appending opens the file as it is, or creates it.
    HANDLE file = os::Open(path, GENERIC_WRITE, 0, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The move to the end must succeed before the write, or the new data would land on the start
    // of the file. Writing fewer bytes than asked is a failure too.
    bool ok = (!append || SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER) &&
              WriteFile(file, data, DWORD(size), &written, nullptr) && written == DWORD(size);
    CloseHandle(file);
    return ok;
}

// `size` gives the buffer's bytes on entry and the bytes read afterwards. Two bytes are held back
// for zeros, which end a text of either character width: a buffer of 10 takes at most 8 bytes of
// content. A longer file is cut, and one that cannot be opened looks like an empty one.
template <typename C> int ReadAll(const C *path, void *buffer, int *size)
{
    if (!size || *size <= 0)
        return 0;
    char *bytes = static_cast<char *>(buffer);
    // There is room for a single zero only, and the read size below would become negative.
    if (*size == 1) {
        bytes[0] = 0;
        return 0;
    }
    DWORD got = 0;
    HANDLE file = os::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN);
    if (file != INVALID_HANDLE_VALUE) {
        // A read that fails still reports what it delivered before failing.
        ReadFile(file, bytes, DWORD(*size - 2), &got, nullptr);
        CloseHandle(file);
    }
    bytes[got] = bytes[got + 1] = 0;
    *size = int(got);
    return int(got);
}

bool IsDotEntry(const char *name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }
bool IsDotEntry(const wchar_t *name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// The entries of a directory, each with its full path in a 260-character
// buffer.  `visit` returns whether the entry was dealt with; an entry whose
// path does not fit, or a directory that cannot be listed, counts as a
// failure.
template <typename C, typename Visit> bool ForEachEntry(const C *dir, Visit visit)
{
    C path[MAX_PATH];
    int n = TextLength(dir);
    // Needs room for a separator, the star and the final zero. `dir` must not be empty, because
    // the character before its end is read next; both tree functions check that before they call.
    if (n + 2 > MAX_PATH - 1)
        return false;
    std::memcpy(path, dir, n * sizeof(C));
    if (!IsSep(path[n - 1]))
        path[n++] = '\\';
    path[n] = '*';
    path[n + 1] = 0;
    typename os::FindData<C>::Type data;
    HANDLE find = os::FindFirst(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        // In a do loop this goes on to the FindNext condition, so skipping an entry still moves
        // the listing forward.
        if (IsDotEntry(data.cFileName))
            continue;
        int nameLength = TextLength(data.cFileName);
        if (n + nameLength > MAX_PATH - 1) {
            ok = false;
            continue;
        }
        // Each name overwrites the previous one behind the folder, so `visit` may use the path
        // only during its call.
        std::memcpy(path + n, data.cFileName, (nameLength + 1) * sizeof(C));
        if (!visit(path, data))
            ok = false;
    } while (os::FindNext(find, &data));
    // Closed before returning, because the caller may remove this folder next and an open search
    // would stand in the way.
    FindClose(find);
    return ok;
}

// Any non-zero `flags` keeps `dir` itself. Bit 2 is also handed down and keeps the folders below,
// so 0 removes everything, 1 empties `dir`, and 2 deletes files but leaves the folders and links
// standing.
template <typename C> int TreeDelete(const C *dir, int flags)
{
    if (!dir || !dir[0])
        return 0;
    bool ok = ForEachEntry(dir, [flags](const C *path, const typename os::FindData<C>::Type &d) {
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return DeleteOne(path) != FALSE;
        // A junction or symbolic link leads out of the tree: it goes as a
        // link, what it points to stays untouched.
        if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return (flags & 2) != 0 || os::RemoveDir(path) != FALSE;
        return TreeDelete(path, flags & 2) != 0;
    });
    // RemoveDir stands to the left of `ok` so that it is tried even after a failure, which still
    // makes the result 0.
    if (flags == 0)
        ok = os::RemoveDir(dir) && ok;
    return ok ? 1 : 0;
}

inline int MatchList(const char *name, const char *patterns)
{
    return Wild_MatchListA(name, TextLength(name), patterns, WILD_NO_CASE | WILD_STAR_DOT_STAR, ';');
}
inline int MatchList(const wchar_t *name, const wchar_t *patterns)
{
    return Wild_MatchListW(name, TextLength(name), patterns, WILD_NO_CASE | WILD_STAR_DOT_STAR, ';');
}

// `age` and `now` in file-time units.
template <typename C>
int TreeDeleteOld(const C *dir, int flags, LONGLONG age, const C *patterns, LONGLONG now)
{
    if (!dir || !dir[0])
        return 0;
    bool ok = ForEachEntry(dir, [&](const C *path, const typename os::FindData<C>::Type &d) {
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                return (flags & 2) != 0 || os::RemoveDir(path) != FALSE;
            return TreeDeleteOld(path, flags & 2, age, patterns, now) != 0;
        }
        // A file outside the patterns stays and counts as dealt with, so it is no failure in
        // itself.
        if (patterns && MatchList(d.cFileName, patterns) <= 0)
            return true;
        LONGLONG written = LONGLONG(ULONGLONG(d.ftLastWriteTime.dwHighDateTime) << 32 |
                                    d.ftLastWriteTime.dwLowDateTime);
        // A file exactly as old as `age` is kept. With an age of one day, 864000000000 units, a
        // file written 25 hours before `now` is deleted.
        return now - written <= age || DeleteOne(path) != FALSE;
    });
    // A folder that still holds a kept file is not empty, so with `flags` 0 it stays and the
    // result is 0.
    if (flags == 0)
        ok = os::RemoveDir(dir) && ok;
    return ok ? 1 : 0;
}

template <typename C>
int TreeDeleteOldFiles(const C *dir, int flags, LONGLONG age, const C *patterns, LONGLONG now)
{
    if (now == 0) {
        // An empty list becomes null, which selects files of every name.
        if (patterns && !patterns[0])
            patterns = nullptr;
        FILETIME current;
        // The clock is read once, so the whole tree is judged by the same moment however long the
        // deletion takes.
        GetSystemTimeAsFileTime(&current);
        now = LONGLONG(ULONGLONG(current.dwHighDateTime) << 32 | current.dwLowDateTime);
        // The age is in seconds here; one day, 86400, becomes 864000000000 units.
        age *= 10000000;
    }
    return TreeDeleteOld(dir, flags, age, patterns, now);
}

// Extension position for the PATH search: the last dot of the name part,
// not at its start; the end of the name when there is none.
template <typename C> int SearchExtensionPos(const C *name, int length)
{
    int start = NameStart(name, length);
    // Stops short of the name's first character, so .profile has no extension and gives its length
    // 8, while tool.exe gives 4.
    for (int i = length - 1; i > start; --i)
        if (name[i] == '.')
            return i;
    return length;
}

template <typename C> int SearchAlongPath(C *dest, const C *name, int capacity, const C *extensions,
                                     int wantDirectory)
{
    static const C kPath[] = {'P', 'A', 'T', 'H', 0};
    if (capacity <= 0)
        return 0;
    // Without a buffer the call gives the size needed with the final zero, or 0 when there is no
    // PATH.
    DWORD need = os::Environment(kPath, nullptr, 0);
    // After the check below `got` is at most need - 1, so the separator, the dot and the zero
    // appended to it stay inside the list.
    std::vector<C> list(need + 3);
    DWORD got = need ? os::Environment(kPath, list.data(), need) : 0;
    // The variable can grow between the two calls; the result is then no text length, and the list
    // is treated as empty.
    if (got >= need)
        got = 0;
    // The current directory is searched last.
    list[got] = ';';
    list[got + 1] = '.';
    list[got + 2] = 0;

    // The folder in front will end in a separator, so one at the start of the name is dropped.
    if (IsSep(name[0]))
        ++name;
    int nameLength = TextLength(name);
    int extPos = SearchExtensionPos(name, nameLength);
    const C *ownExt = name + (extPos < nameLength ? extPos + 1 : nameLength);
    int ownExtLength = nameLength - int(ownExt - name);
    int wanted = wantDirectory ? FILE_KIND_DIRECTORY : FILE_KIND_FILE;

    std::basic_string<C> candidate;
    // A miss cuts the candidate back to the folder, which is thus built once per entry and used
    // again for each extension. A hit stays in `candidate` for the copy at the end. A path too
    // long for `capacity` counts as a miss, and the search goes on.
    auto accept = [&](const C *stem, int stemLength, const C *ext, int extLength, bool dot) {
        size_t base = candidate.size();
        candidate.append(stem, stemLength);
        if (dot) {
            candidate += C('.');
            candidate.append(ext, extLength);
        }
        bool found = int(candidate.size()) <= capacity - 1 && PathKind(candidate.c_str()) == wanted;
        if (!found)
            candidate.resize(base);
        return found;
    };
    for (const C *entry = list.data(); *entry;) {
        const C *end = entry;
        while (*end && *end != ';')
            ++end;
        candidate.assign(entry, end - entry);
        if (candidate.empty() || !IsSep(candidate.back()))
            candidate += C('\\');
        bool found = accept(name, nameLength, nullptr, 0, false);
        for (const C *ext = extensions; !found && ext && *ext;) {
            const C *extEnd = ext;
            while (*extEnd && *extEnd != ';')
                ++extEnd;
            int extLength = int(extEnd - ext);
            // An extension replaces the name's own instead of following it, and the own one was
            // already tried with the plain name. For tool.exe with the list com;exe, the search
            // tests tool.exe and tool.com in each folder and skips exe.
            bool own = extLength == ownExtLength && CompareNoCase(ext, ownExt, size_t(extLength)) == 0;
            found = !own && accept(name, extPos, ext, extLength, true);
            ext = *extEnd ? extEnd + 1 : extEnd;
        }
        if (found)
            return CopyOrEmpty(dest, capacity, candidate.c_str(), int(candidate.size()));
        entry = *end ? end + 1 : end;
    }
    dest[0] = 0;
    return 0;
}

// Full path with each existing component written as the file system has
// it: its stored name, or its short name when `shortNames` is set.
template <typename C> int StoredCase(C *dest, const C *path, int capacity, bool shortNames)
{
    if (capacity <= 0)
        return 0;
    dest[0] = 0;
    C full[kExactCaseMax + 1];
    DWORD n = FullPath(path, kExactCaseMax + 1, full);
    if (n == 0 || n > DWORD(kExactCaseMax))
        return 0;
    std::basic_string<C> built;
    int i = 0;
    if (full[0] && full[1] == ':' && IsSep(full[2])) {
        // The drive is no directory entry, so its letter keeps the case in which it came.
        built.assign(full, 3);
        i = 3;
    }
    // The server and share of a UNC path are kept as written.
    int keepAsWritten = IsSep(full[0]) && IsSep(full[1]) ? 2 : 0;
    while (full[i]) {
        while (IsSep(full[i]))
            built += full[i++];
        if (!full[i])
            break;
        int start = i;
        while (full[i] && !IsSep(full[i]))
            ++i;
        size_t at = built.size();
        built.append(full + start, i - start);
        // Counts down over the server and the share, the first two components, which are not
        // looked up.
        if (keepAsWritten > 0) {
            --keepAsWritten;
        } else if (!HasWildcard(built.c_str() + at)) {
            typename os::FindData<C>::Type data;
            // The search path consists of components already resolved plus the new one, so the
            // match describes just that last one. For c:\PROGRA~1 it may give Program Files, which
            // then replaces the text from `at` on. A component that does not exist stays as
            // written, as does one with a wildcard, which could match another entry.
            HANDLE find = os::FindFirst(built.c_str(), &data);
            if (find != INVALID_HANDLE_VALUE) {
                FindClose(find);
                const C *stored = shortNames && data.cAlternateFileName[0] ? data.cAlternateFileName
                                                                          : data.cFileName;
                built.resize(at);
                built += stored;
            }
        }
        // A stored long name can be longer than the short one it replaces, so the limit that the
        // full path met is tested again.
        if (int(built.size()) > kExactCaseMax)
            return 0;
    }
    return CopyOrEmpty(dest, capacity, built.c_str(), int(built.size()));
}

// Gives 1 only when both files could be read to the end and agree. A missing file, a failed read
// and a difference all give 0.
template <typename C> int CompareContent(const C *a, const C *b)
{
    HANDLE fa = os::Open(a, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    HANDLE fb = os::Open(b, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    int result = 0;
    LARGE_INTEGER sa, sb;
    if (fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE && GetFileSizeEx(fa, &sa) &&
        GetFileSizeEx(fb, &sb) && sa.QuadPart == sb.QuadPart) {
        static const DWORD kBlock = 4096;
        std::vector<char> ba(kBlock), bb(kBlock);
        for (;;) {
            DWORD na = 0, nb = 0;
            if (!ReadFile(fa, ba.data(), kBlock, &na, nullptr) ||
                !ReadFile(fb, bb.data(), kBlock, &nb, nullptr) || na != nb ||
                std::memcmp(ba.data(), bb.data(), na) != 0)
                break;
            // The sizes are equal, so a short block marks the end of both files. For 8192 bytes
            // the loop runs three times, and the last reads deliver 0 bytes.
            if (na < kBlock) {
                result = 1;
                break;
            }
        }
    }
    // One open may have failed and the other not, so each handle has its own test.
    if (fa != INVALID_HANDLE_VALUE)
        CloseHandle(fa);
    if (fb != INVALID_HANDLE_VALUE)
        CloseHandle(fb);
    return result;
}

} // namespace

// --- The 8-bit and UTF-16 instances ---------------------------------------

int File_PathKindA(const char *path) { return PathKind(path); }
int File_PathKindW(const wchar_t *path) { return PathKind(path); }
// With 0 nothing is cut, so the last component becomes a folder as well.
int Tree_CreateA(const char *path) { return TreeCreateEx(path, 0); }
int Tree_CreateW(const wchar_t *path) { return TreeCreateEx(path, 0); }
int Tree_CreateExA(const char *path, int keepLength) { return TreeCreateEx(path, keepLength); }
int Tree_CreateExW(const wchar_t *path, int keepLength) { return TreeCreateEx(path, keepLength); }

DWORD File_GetHandleSize(HANDLE file) { return GetFileSize(file, nullptr); }

// Opened without read or write access, which neither reads nor waits for
// the device.
bool File_IsDeviceA(const char *path)
{
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A type that the system cannot tell also counts as a device, whereas a path that cannot be
    // opened does not.
    DWORD type = GetFileType(file);
    CloseHandle(file);
    return type != FILE_TYPE_DISK;
}

long File_GetStreamSize(FILE *stream)
{
    if (!stream)
        return -1;
    // The size is the position at the end of the stream; the old position is put back so that the
    // caller's reading or writing goes on where it was.
    long position = ftell(stream);
    fseek(stream, 0, SEEK_END);
    long size = ftell(stream);
    fseek(stream, position, SEEK_SET);
    return size;
}

DWORD File_GetSizeA(const char *path) { return GetSize(path); }
DWORD File_GetSizeW(const wchar_t *path) { return GetSize(path); }

DWORD File_GetHandleSize64(HANDLE file, ULONGLONG *size)
{
    DWORD high = 0;
    // A size whose low half is 0xFFFFFFFF looks just like the failure value. Clearing the last
    // error first lets the test below tell the two apart, since a successful call need not reset
    // it.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return FailedSize(size);
    return SplitSize(ULONGLONG(high) << 32 | low, low, size);
}

DWORD File_GetStreamSize64(FILE *stream, ULONGLONG *size)
{
    if (!stream)
        return FailedSize(size);
    // The 64-bit positions keep sizes of 2 GiB and more whole.
    long long position = _ftelli64(stream);
    _fseeki64(stream, 0, SEEK_END);
    long long end = _ftelli64(stream);
    _fseeki64(stream, position, SEEK_SET);
    // Tested only after the seek back, so the position is restored on this way out too.
    if (end < 0)
        return FailedSize(size);
    return SplitSize(ULONGLONG(end), DWORD(end), size);
}

DWORD File_GetSize64A(const char *path, ULONGLONG *size) { return GetSize64(path, size); }
DWORD File_GetSize64W(const wchar_t *path, ULONGLONG *size) { return GetSize64(path, size); }
BOOL File_DeleteA(const char *path) { return DeleteOne(path); }
BOOL File_DeleteW(const wchar_t *path) { return DeleteOne(path); }
int File_GetFindDataA(const char *path, WIN32_FIND_DATAA *data) { return GetFindData(path, data); }
int File_GetFindDataW(const wchar_t *path, WIN32_FIND_DATAW *data) { return GetFindData(path, data); }
int File_GetAttributeDataA(const char *path, WIN32_FILE_ATTRIBUTE_DATA *data)
{
    return GetAttributeData(path, data);
}
int File_GetAttributeDataW(const wchar_t *path, WIN32_FILE_ATTRIBUTE_DATA *data)
{
    return GetAttributeData(path, data);
}
bool File_WriteAllA(const char *path, const void *data, int size, int append)
{
    return WriteAll(path, data, size, append);
}
bool File_WriteAllW(const wchar_t *path, const void *data, int size, int append)
{
    return WriteAll(path, data, size, append);
}
int File_ReadAllA(const char *path, void *buffer, int *size) { return ReadAll(path, buffer, size); }
int File_ReadAllW(const wchar_t *path, void *buffer, int *size) { return ReadAll(path, buffer, size); }
int Tree_DeleteA(const char *dir, int flags) { return TreeDelete(dir, flags); }
int Tree_DeleteW(const wchar_t *dir, int flags) { return TreeDelete(dir, flags); }
int Tree_DeleteOldFilesA(const char *dir, int flags, LONGLONG ageSeconds, const char *patterns,
                         LONGLONG now)
{
    return TreeDeleteOldFiles(dir, flags, ageSeconds, patterns, now);
}
int Tree_DeleteOldFilesW(const wchar_t *dir, int flags, LONGLONG ageSeconds,
                         const wchar_t *patterns, LONGLONG now)
{
    return TreeDeleteOldFiles(dir, flags, ageSeconds, patterns, now);
}
int File_SearchPathA(char *dest, const char *name, int capacity, const char *extensions,
                     int wantDirectory)
{
    return SearchAlongPath(dest, name, capacity, extensions, wantDirectory);
}
int File_SearchPathW(wchar_t *dest, const wchar_t *name, int capacity, const wchar_t *extensions,
                     int wantDirectory)
{
    return SearchAlongPath(dest, name, capacity, extensions, wantDirectory);
}
int Path_ExactCaseA(char *dest, const char *path, int capacity)
{
    return StoredCase(dest, path, capacity, false);
}
int Path_ExactCaseW(wchar_t *dest, const wchar_t *path, int capacity)
{
    return StoredCase(dest, path, capacity, false);
}
// Differs from Path_ExactCaseA only in preferring the short name of each component; one without a
// short name gets its stored long name.
int Path_ShortNameA(char *dest, const char *path, int capacity)
{
    return StoredCase(dest, path, capacity, true);
}
int Path_ShortNameW(wchar_t *dest, const wchar_t *path, int capacity)
{
    return StoredCase(dest, path, capacity, true);
}
int File_CompareContentA(const char *a, const char *b) { return CompareContent(a, b); }
int File_CompareContentW(const wchar_t *a, const wchar_t *b) { return CompareContent(a, b); }
