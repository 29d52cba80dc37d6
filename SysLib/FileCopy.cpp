// Protected copy, numbered backups, file and range replacement and unique
// temporary names, written once as templates over the character type; the
// A and W functions at the end are their two instances.
#include "SysLib/FileCopy.h"

#include "SysLib/FileCalls.h"
#include "SysLib/PathText.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace pathtext;

namespace {

template <typename C> using Str = std::basic_string<C>;

const DWORD kBlockSize = 4096;
// Characters of the target kept in the staging file's name.
const size_t kStagingCut = 252;
// Longest backup path: MAX_PATH plus room for the number and a suffix.
const size_t kBackupMax = 268;
const size_t kTempCapacityMax = 1024;
// Names tried after a taken one before a unique name gives up.
const int kUniqueTries = 65536;
// Builds started again after another caller took the folder first.
const int kClaimTries = 256;

template <typename C> Str<C> Literal(const char *text)
{
    Str<C> out;
    for (; *text; ++text)
        out += C(*text);
    return out;
}

template <typename C> bool Exists(const Str<C> &path) { return lib::PathKind(path.c_str()) != FILE_KIND_NONE; }

template <typename C> void StripSeparator(Str<C> &path)
{
    if (!path.empty() && IsSep(path.back()))
        path.pop_back();
}

// Closes a handle without disturbing the last error of a failure before it.
void CloseKeepingError(HANDLE handle)
{
    DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
}

// --- Protected copy ---------------------------------------------------------

// The caller's progress counter, 32 or 64 bits wide, and what of the source
// is still to be copied (-1 when the size was not read).
class CopyProgress {
public:
    CopyProgress(void *counter, bool wide) : m_counter(counter), m_wide(wide) {}
    void Reset()
    {
        if (m_counter && m_wide)
            *static_cast<ULONGLONG *>(m_counter) = 0;
        else if (m_counter)
            *static_cast<DWORD *>(m_counter) = 0;
    }
    void SetRemaining(LONGLONG size) { m_remaining = size; }
    void Add(ULONGLONG bytes)
    {
        if (m_counter && m_wide)
            *static_cast<ULONGLONG *>(m_counter) += bytes;
        else if (m_counter)
            *static_cast<DWORD *>(m_counter) += DWORD(bytes);
        if (m_remaining >= 0)
            m_remaining -= LONGLONG(bytes);
    }
    // Counts what is left of the source as handled.
    void AddRemaining()
    {
        if (m_remaining > 0)
            Add(ULONGLONG(m_remaining));
    }
    // The end of a copy that did not copy everything: with
    // COPYEX_COUNT_SKIPPED the rest still counts as handled.
    int Fail(int result, DWORD flags)
    {
        if (flags & COPYEX_COUNT_SKIPPED)
            AddRemaining();
        return result;
    }

private:
    void *m_counter;
    bool m_wide;
    LONGLONG m_remaining = -1;
};

bool Cancelled(const volatile BYTE *cancel) { return cancel && *cancel; }

// Creates the folder the target lies in; with COPYEX_REPLACE_FILE_DIR a file
// that has the folder's name goes first.
template <typename C> bool CreateTargetDir(const C *target, DWORD flags)
{
    C full[MAX_PATH];
    int n = FullPathFitting(target, full);
    if (n == 0)
        return false;
    n = NameStart(full, n);
    if (n > 0 && IsSep(full[n - 1]))
        --n;
    full[n] = 0;
    if ((flags & COPYEX_REPLACE_FILE_DIR) && lib::PathKind(full) == FILE_KIND_FILE)
        lib::Delete(full);
    return lib::TreeCreate(full) != 0;
}

// Retries a failed step once per flag: refused for lack of access with
// COPYEX_CLEAR_TARGET clears the attributes of `clearPath`; a missing
// folder with COPYEX_CREATE_DIR creates the target's folder.  Returns
// whether to try again; `dirFailed` tells that the folder could not be made.
template <typename C>
bool Retry(DWORD &flags, const C *clearPath, const C *target, bool &dirFailed)
{
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && (flags & COPYEX_CLEAR_TARGET)) {
        flags &= ~COPYEX_CLEAR_TARGET;
        os::SetAttributes(clearPath, FILE_ATTRIBUTE_NORMAL);
        return true;
    }
    if (error == ERROR_PATH_NOT_FOUND && (flags & COPYEX_CREATE_DIR)) {
        flags &= ~COPYEX_CREATE_DIR;
        if (CreateTargetDir(target, flags))
            return true;
        dirFailed = true;
        SetLastError(ERROR_PATH_NOT_FOUND);
    }
    return false;
}

// Copies the open source into the open target block by block; 1 at the
// end of the source, else the copy's stop result.
int CopyBlocks(HANDLE in, HANDLE out, CopyProgress &progress, const volatile BYTE *cancel)
{
    char block[kBlockSize];
    for (;;) {
        if (Cancelled(cancel))
            return COPYEX_CANCELLED;
        DWORD got = 0;
        if (!ReadFile(in, block, kBlockSize, &got, nullptr))
            return COPYEX_READ_FAILED;
        if (got > 0) {
            if (Cancelled(cancel))
                return COPYEX_CANCELLED;
            DWORD put = 0;
            if (!WriteFile(out, block, got, &put, nullptr))
                return COPYEX_WRITE_FAILED;
            if (put != got) {
                SetLastError(ERROR_DISK_FULL);
                return COPYEX_WRITE_FAILED;
            }
            progress.Add(got);
        }
        if (got < kBlockSize)
            return COPYEX_DONE;
    }
}

// The staging file takes the target's name in one step, so that the target
// is at every moment either the old file or the complete new one.
template <typename C> int InstallStaged(const Str<C> &staging, const C *target, DWORD &flags)
{
    bool dirFailed = false;
    while (!os::Move(staging.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
        if (GetLastError() == ERROR_ACCESS_DENIED && (flags & COPYEX_CLEAR_TARGET)) {
            Retry(flags, target, target, dirFailed);
            continue;
        }
        DWORD error = GetLastError();
        os::Delete(staging.c_str());
        SetLastError(error);
        return error == ERROR_ACCESS_DENIED ? COPYEX_TARGET_FAILED : COPYEX_STAGING_FAILED;
    }
    return COPYEX_DONE;
}

template <typename C> int MoveFast(DWORD &flags, const C *source, const C *target, bool &fallBack)
{
    bool dirFailed = false;
    while (!os::Move(source, target, MOVEFILE_REPLACE_EXISTING)) {
        if (Retry(flags, target, target, dirFailed))
            continue;
        DWORD error = GetLastError();
        if (dirFailed)
            return COPYEX_TARGET_FAILED;
        if (error == ERROR_FILE_NOT_FOUND)
            return COPYEX_SOURCE_MISSING;
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PATH_NOT_FOUND)
            return COPYEX_TARGET_FAILED;
        // Another volume, a source in use: copy and delete the source.
        fallBack = true;
        return COPYEX_DONE;
    }
    return COPYEX_DONE;
}

template <typename C> int DeleteMovedSource(const C *source, DWORD flags)
{
    if (os::Delete(source))
        return COPYEX_DONE;
    if (GetLastError() == ERROR_ACCESS_DENIED && (flags & COPYEX_CLEAR_SOURCE)) {
        os::SetAttributes(source, FILE_ATTRIBUTE_NORMAL);
        if (os::Delete(source))
            return COPYEX_DONE;
    }
    return COPYEX_SOURCE_UNDELETED;
}

template <typename C>
int CopyEx(DWORD flags, const C *source, const C *target, void *counter, void *sizeOut,
           const volatile BYTE *cancel)
{
    if (!source || !target)
        return COPYEX_SOURCE_MISSING;
    CopyProgress progress(counter, (flags & COPYEX_PROGRESS64) != 0);
    if (!(flags & COPYEX_KEEP_PROGRESS))
        progress.Reset();
    if (counter || sizeOut) {
        ULONGLONG size = 0;
        bool found = lib::GetSize64(source, &size) != DWORD(-1);
        if (!found)
            size = 0;
        if (sizeOut && (flags & COPYEX_SIZE64))
            *static_cast<ULONGLONG *>(sizeOut) = size;
        else if (sizeOut)
            *static_cast<DWORD *>(sizeOut) = DWORD(size);
        if (!found)
            return COPYEX_SOURCE_MISSING;
        progress.SetRemaining(LONGLONG(size));
    }

    DWORD targetAttributes = os::Attributes(target);
    if ((flags & COPYEX_FAIL_IF_EXISTS) && targetAttributes != INVALID_FILE_ATTRIBUTES) {
        bool dir = (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        SetLastError(dir ? ERROR_DIRECTORY : ERROR_FILE_EXISTS);
        return progress.Fail(dir ? COPYEX_TARGET_FAILED : COPYEX_TARGET_FILE_EXISTS, flags);
    }

    bool copyingMove = false;
    if (flags & COPYEX_MOVE) {
        int moved = MoveFast(flags, source, target, copyingMove);
        if (moved != COPYEX_DONE)
            return progress.Fail(moved, flags);
        if (!copyingMove) {
            progress.AddRemaining();
            return COPYEX_DONE;
        }
    }

    HANDLE in = os::Open(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN);
    if (in == INVALID_HANDLE_VALUE)
        return progress.Fail(COPYEX_SOURCE_MISSING, flags);

    // An existing file target is copied over through the staging file too:
    // writing it in place would destroy it when the copy stops halfway.
    bool staged = (flags & COPYEX_STAGE) ||
                  (targetAttributes != INVALID_FILE_ATTRIBUTES &&
                   !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY));
    Str<C> writeTarget = target;
    if (staged) {
        if (writeTarget.size() > kStagingCut)
            writeTarget.resize(kStagingCut);
        writeTarget += Literal<C>(".cfp.tmp");
    }

    HANDLE out;
    bool dirFailed = false;
    while ((out = os::Open(writeTarget.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN)) ==
           INVALID_HANDLE_VALUE) {
        if (Retry(flags, writeTarget.c_str(), target, dirFailed))
            continue;
        CloseKeepingError(in);
        return progress.Fail(COPYEX_TARGET_FAILED, flags);
    }

    int result = CopyBlocks(in, out, progress, cancel);
    if (result != COPYEX_DONE) {
        DWORD error = result == COPYEX_CANCELLED ? ERROR_CANCELLED : GetLastError();
        SetFilePointer(out, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(out);
        CloseHandle(out);
        CloseHandle(in);
        os::Delete(writeTarget.c_str());
        SetLastError(error);
        return progress.Fail(result, flags);
    }
    CloseHandle(in);
    if (!CloseHandle(out)) {
        DWORD error = GetLastError();
        os::Delete(writeTarget.c_str());
        SetLastError(error);
        return progress.Fail(COPYEX_WRITE_FAILED, flags);
    }
    if (staged) {
        result = InstallStaged(writeTarget, target, flags);
        if (result != COPYEX_DONE)
            return progress.Fail(result, flags);
    }
    if (flags & COPYEX_COPY_TIMES)
        lib::CopyTimes(source, target);
    if (flags & COPYEX_COPY_ATTRIBUTES) {
        DWORD attributes = os::Attributes(source);
        if (attributes != INVALID_FILE_ATTRIBUTES)
            os::SetAttributes(target, attributes);
    }
    return copyingMove ? DeleteMovedSource(source, flags) : COPYEX_DONE;
}

// --- Numbered backups -------------------------------------------------------

// A backup name: head, the number with `digits` digits (when numbered),
// tail.
template <typename C> struct BackupName {
    Str<C> head;
    Str<C> tail;
    bool numbered = false;
    int digits = 1;

    Str<C> Make(int number) const
    {
        Str<C> name = head;
        if (numbered) {
            Str<C> text(size_t(digits), C('0'));
            for (int i = digits - 1; i >= 0; --i, number /= 10)
                text[size_t(i)] = C('0' + number % 10);
            name += text;
        }
        return name + tail;
    }
    int Slots(int maximum) const
    {
        int slots = 1;
        for (int i = 0; numbered && i < digits; ++i)
            slots *= 10;
        return maximum > 0 && maximum < slots ? maximum : slots;
    }
};

// Removes up to `count` extensions from the name that starts at
// `nameStart`; a dot that begins the name is part of the name, and the name
// itself always stays.
template <typename C> void RemoveExtensions(Str<C> &path, size_t nameStart, int count)
{
    for (; count > 0; --count) {
        size_t dot = path.rfind(C('.'));
        if (dot == Str<C>::npos || dot <= nameStart)
            return;
        path.resize(dot);
    }
}

// Index of the leftmost "#1#" to "#4#" in the name, -1 when there is none;
// `digits` takes the marker's digit.
template <typename C> int FindNumberMarker(const C *name, int length, int &digits)
{
    int marker = -1;
    for (int i = length - 3; i >= 0; --i)
        if (name[i] == '#' && name[i + 1] >= '1' && name[i + 1] <= '4' && name[i + 2] == '#') {
            marker = i;
            digits = name[i + 1] - '0';
        }
    return marker;
}

template <typename C>
bool MakeBackupName(BackupName<C> &out, const C *pattern, int flags, int position, int digits,
                    const C *nameSource)
{
    int patternLength = TextLength(pattern);
    if (patternLength > MAX_PATH)
        return false;
    C source[MAX_PATH];
    int sourceLength = FullPathFitting(nameSource, source);
    if (sourceLength == 0)
        return false;
    int sourceName = NameStart(source, sourceLength);
    Str<C> name(source + sourceName, size_t(sourceLength - sourceName));

    int dirLength = NameStart(pattern, patternLength);
    const C *part = pattern + dirLength;
    int partLength = patternLength - dirLength;
    int marker, markerLength;
    if (position < 0) {
        marker = FindNumberMarker(part, partLength, digits);
        markerLength = 3;
    } else {
        if (position + digits > partLength)
            return false;
        marker = position;
        markerLength = digits;
    }

    Str<C> &head = out.head;
    if (dirLength > 0)
        head.assign(pattern, size_t(dirLength));
    else
        head.assign(source, size_t(sourceName));
    size_t nameStart = head.size();
    int i = 0;
    if (part[0] == '*') {
        head += name;
        i = 1;
    } else if (part[0] == '?') {
        size_t dot = name.rfind(C('.'));
        head += dot == Str<C>::npos || dot == 0 ? name : name.substr(0, dot);
        i = 1;
    } else if (marker < 0) {
        head += name;
    }
    if (part[i] == '$' && part[i + 1] >= '1' && part[i + 1] <= '9') {
        RemoveExtensions(head, nameStart, part[i + 1] - '0');
        i += 2;
    }
    if (head.size() > MAX_PATH)
        return false;
    if (marker >= 0) {
        if (marker < i)
            return false;
        head.append(part + i, size_t(marker - i));
        out.tail.assign(part + marker + markerLength);
        out.numbered = true;
        out.digits = digits;
    } else {
        out.tail.assign(part + i);
        out.numbered = !(flags & BACKUP_NO_NUMBER);
        out.digits = 1;
        if (out.numbered)
            head += C('.');
    }
    return out.Make(0).size() <= kBackupMax;
}

template <typename C>
int Backup(const C *file, const C *pattern, int flags, int maximum, int position, int digits,
           const C *nameSource)
{
    if (!file || !pattern || digits < 1 || digits > 4 || maximum < 0)
        return 0;
    // A missing file fails before any older backup is touched.
    int kind = lib::PathKind(file);
    if (kind == FILE_KIND_NONE || ((flags & BACKUP_COPY) && kind != FILE_KIND_FILE))
        return 0;
    BackupName<C> name;
    if (!MakeBackupName(name, pattern, flags, position, digits, nameSource ? nameSource : file))
        return 0;
    Str<C> newest = name.Make(0);
    if (Exists(newest)) {
        if (flags & BACKUP_NO_ROTATE)
            return 0;
        int slots = name.Slots(maximum);
        int free = 1;
        while (free < slots && Exists(name.Make(free)))
            ++free;
        if (free == slots) {
            free = slots - 1;
            if (!lib::Delete(name.Make(free).c_str()))
                return 0;
        }
        // Plain moves: a backup name that is still taken fails the move
        // rather than being overwritten.
        for (int k = free; k >= 1; --k)
            if (!os::Move(name.Make(k - 1).c_str(), name.Make(k).c_str(), 0))
                return 0;
    }
    if (flags & BACKUP_COPY)
        return lib::CopyEx(COPYEX_FAIL_IF_EXISTS | COPYEX_COPY_TIMES, file, newest.c_str(), nullptr,
                           nullptr, nullptr) == COPYEX_DONE;
    return os::Move(file, newest.c_str(), 0) ? 1 : 0;
}

// File_BackupA flags and maximum for a count of backups to keep, as the
// replacing functions use them; `copy` keeps the file where it is.
void BackupPolicy(int count, bool copy, int &flags, int &maximum)
{
    flags = count <= 0 ? BACKUP_NO_ROTATE | BACKUP_NO_NUMBER : count == 1 ? BACKUP_NO_NUMBER : 0;
    if (copy)
        flags |= BACKUP_COPY;
    maximum = count > 1 ? count : 1;
}

// --- Replacing files and ranges ---------------------------------------------

template <typename C> int FailReplace(const C *newFile, int flags)
{
    if (flags & REPLACE_DELETE_NEW_ON_FAILURE) {
        DWORD error = GetLastError();
        if (flags & REPLACE_PLAIN_DELETE)
            os::Delete(newFile);
        else
            lib::Delete(newFile);
        SetLastError(error);
    }
    return 0;
}

template <typename C>
int Replace(const C *newFile, const C *target, int flags, const C *pattern, int count)
{
    if (!newFile || !target)
        return 0;
    Str<C> t;
    if (target[0] == '*') {
        int n = TextLength(newFile);
        C built[MAX_PATH];
        if (n >= MAX_PATH - 1 || lib::ReplaceExtension(n, built, newFile, target + 1, MAX_PATH) == 0)
            return FailReplace(newFile, flags);
        t = built;
    } else {
        t = target;
    }
    if (t.size() > MAX_PATH)
        return FailReplace(newFile, flags);
    Str<C> parking = t + Literal<C>(".rf.tmp");
    if (Exists(parking))
        lib::Delete(parking.c_str());

    bool parked = os::Move(t.c_str(), parking.c_str(), 0) != FALSE;
    if (!parked && (!(flags & REPLACE_TARGET_OPTIONAL) || Exists(t)))
        return FailReplace(newFile, flags);
    if (!os::Move(newFile, t.c_str(), 0)) {
        DWORD error = GetLastError();
        if (parked)
            os::Move(parking.c_str(), t.c_str(), 0);
        SetLastError(error);
        return FailReplace(newFile, flags);
    }
    if (!parked)
        return 1;
    if (flags & REPLACE_SWAP) {
        if (os::Move(parking.c_str(), newFile, 0))
            return 1;
        DWORD error = GetLastError();
        os::Move(t.c_str(), newFile, 0);
        os::Move(parking.c_str(), t.c_str(), 0);
        SetLastError(error);
        return FailReplace(newFile, flags);
    }
    if (pattern) {
        int backupFlags, maximum;
        BackupPolicy(count, false, backupFlags, maximum);
        // A failed backup leaves the old file under its parking name.
        Backup(parking.c_str(), pattern, backupFlags, maximum, -1, 1, t.c_str());
    } else {
        lib::Delete(parking.c_str());
    }
    return 1;
}

// Copies exactly `count` bytes; a short read or write fails.
bool CopyBytes(HANDLE in, HANDLE out, LONGLONG count)
{
    char block[kBlockSize];
    while (count > 0) {
        DWORD want = count < LONGLONG(kBlockSize) ? DWORD(count) : kBlockSize;
        DWORD got = 0, put = 0;
        if (!ReadFile(in, block, want, &got, nullptr) || got != want ||
            !WriteFile(out, block, got, &put, nullptr) || put != got)
            return false;
        count -= got;
    }
    return true;
}

bool WriteExactly(HANDLE out, const void *data, int length)
{
    DWORD put = 0;
    return length == 0 || (WriteFile(out, data, DWORD(length), &put, nullptr) && put == DWORD(length));
}

template <typename C>
int ReplaceSameLength(const C *path, int offset, const void *data, int length, const C *pattern,
                      int count)
{
    if (pattern) {
        int backupFlags, maximum;
        BackupPolicy(count, true, backupFlags, maximum);
        if (!Backup(path, pattern, backupFlags, maximum, -1, 1, static_cast<const C *>(nullptr)) &&
            count > 0)
            return 0;
    }
    HANDLE file = os::Open(path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    bool ok = SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              WriteExactly(file, data, length);
    return CloseHandle(file) && ok ? 1 : 0;
}

template <typename C>
int ReplaceRange(const C *path, int offset, int removeLength, const void *data, int length,
                 const C *pattern, int count)
{
    if (!path || offset < 0 || removeLength < 0 || length < 0 || (length > 0 && !data))
        return 0;
    ULONGLONG size = 0;
    if (lib::GetSize64(path, &size) == DWORD(-1) || size < ULONGLONG(offset))
        return 0;
    LONGLONG rest = LONGLONG(size) - offset;
    if (removeLength > rest)
        removeLength = int(rest);
    if (length == removeLength)
        return ReplaceSameLength(path, offset, data, length, pattern, count);

    if (TextLength(path) > MAX_PATH)
        return 0;
    Str<C> rebuild = Str<C>(path) + Literal<C>(".cf.tmp");
    HANDLE in = os::Open(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (in == INVALID_HANDLE_VALUE)
        return 0;
    HANDLE out = os::Open(rebuild.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (out == INVALID_HANDLE_VALUE) {
        CloseKeepingError(in);
        return 0;
    }
    bool ok = CopyBytes(in, out, offset) &&
              SetFilePointer(in, removeLength, nullptr, FILE_CURRENT) != INVALID_SET_FILE_POINTER &&
              WriteExactly(out, data, length) && CopyBytes(in, out, rest - removeLength);
    CloseHandle(in);
    ok = CloseHandle(out) && ok;
    if (!ok) {
        os::Delete(rebuild.c_str());
        return 0;
    }
    return Replace(rebuild.c_str(), path, REPLACE_DELETE_NEW_ON_FAILURE, pattern, count);
}

// --- Temporary names --------------------------------------------------------

// A fresh seed for a unique name.  Each thread's C runtime random numbers
// start alike and calls within one clock tick see the same times, so a
// process-wide counter and the process id set concurrent callers apart.
DWORD NewSeed()
{
    static volatile LONG calls = 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    DWORD seed = now.dwLowDateTime ^ GetTickCount() ^ DWORD(rand()) ^ DWORD(rand()) << 16;
    seed ^= DWORD(InterlockedIncrement(&calls)) * 0x9E3779B1u;
    return seed ^ GetCurrentProcessId() << 16;
}

// Eight hexadecimal digits, the seed's lowest four bits first.
template <typename C> Str<C> HexName(DWORD seed)
{
    static const char kDigits[] = "0123456789ABCDEF";
    Str<C> name;
    for (int i = 0; i < 8; ++i)
        name += C(kDigits[seed >> (4 * i) & 15]);
    return name;
}

// The path being built, with where the last unique name's component starts
// (-1 while there is none) and whether the path ends in a file name.
template <typename C> struct TempPath {
    Str<C> path;
    size_t capacity;
    long uniqueStart = -1;
    bool fileName = false;

    bool AddUnique(bool extendLast)
    {
        if (extendLast)
            StripSeparator(path);
        if (path.size() + 10 > capacity)
            return false;
        uniqueStart = long(NameStart(path.c_str(), int(path.size())));
        DWORD seed = NewSeed();
        for (int tries = 0; tries < kUniqueTries; ++tries, ++seed) {
            Str<C> name = HexName<C>(seed);
            if (!Exists(path + name)) {
                path += name;
                path += C('\\');
                return true;
            }
        }
        return false;
    }

    bool AddText(const C *text, bool nameOnly)
    {
        if (nameOnly) {
            text += NameStart(text, TextLength(text));
            fileName = true;
        }
        if (*text == '*') {
            StripSeparator(path);
            ++text;
        }
        if (*text == '#') {
            // The text becomes the extension of the last component.
            if (*++text == '.')
                ++text;
            StripSeparator(path);
            size_t start = size_t(NameStart(path.c_str(), int(path.size())));
            size_t dot = path.rfind(C('.'));
            if (dot == Str<C>::npos || dot < start)
                path += C('.');
            else
                path.resize(dot + 1);
        }
        if (*text == '?') {
            fileName = true;
            ++text;
        }
        if (*text == '\\')
            ++text;
        if (*text == '/')
            ++text;
        path += text;
        if (path.empty() || !IsSep(path.back()))
            path += C('\\');
        return path.size() + 1 <= capacity;
    }
};

template <typename C>
bool BuildTempPath(TempPath<C> &built, C *scratch, int capacity, const C *const parts[4])
{
    const C *first = parts[0];
    if (first == TempNamePart<C>(TEMPNAME_PROGRAM_DIR)) {
        int n = lib::ModuleDirectory(scratch, capacity);
        if (n == 0 || n + 1 >= capacity)
            return false;
        built.path.assign(scratch, size_t(n));
        built.capacity = size_t(capacity);
        first = nullptr;
    } else {
        built.capacity = std::min(size_t(capacity), kTempCapacityMax);
        DWORD n = os::TempPath(scratch, DWORD(capacity));
        if (n == 0 || n >= built.capacity)
            return false;
        built.path.assign(scratch, n);
    }
    bool nameOnly = false;
    for (int i = 0; i < 4; ++i) {
        const C *part = i == 0 ? first : parts[i];
        UINT_PTR value = reinterpret_cast<UINT_PTR>(part);
        if (!part)
            continue;
        if (value == TEMPNAME_UNIQUE || value == TEMPNAME_UNIQUE_APPEND) {
            if (!built.AddUnique(value == TEMPNAME_UNIQUE_APPEND))
                return false;
        } else if (value == TEMPNAME_FILE_NAME) {
            nameOnly = true;
        } else if (value > TEMPNAME_FILE_NAME) {
            if (!built.AddText(part, nameOnly))
                return false;
            nameOnly = false;
        }
    }
    if (built.fileName)
        StripSeparator(built.path);
    return true;
}

// Results of ClaimUniqueFolder.
enum { CLAIM_LOST = -1, CLAIM_FAILED = 0, CLAIM_CREATED = 1, CLAIM_NONE = 2 };

// Creates the folder that holds the unique name, so that no other caller
// can be handed the same one.
template <typename C> int ClaimUniqueFolder(const TempPath<C> &built)
{
    if (built.uniqueStart < 0)
        return CLAIM_NONE;
    size_t end = built.path.find_first_of(Literal<C>("\\/"), size_t(built.uniqueStart));
    if (end == Str<C>::npos) {
        if (built.fileName)
            return CLAIM_NONE;  // the unique name is the file's, which the caller creates
        end = built.path.size();
    }
    if (built.uniqueStart > 0 && lib::TreeCreateEx(built.path.c_str(), int(built.uniqueStart)) == 0)
        return CLAIM_FAILED;
    Str<C> folder = built.path.substr(0, end);
    if (os::MakeDir(folder.c_str()))
        return CLAIM_CREATED;
    return GetLastError() == ERROR_ALREADY_EXISTS ? CLAIM_LOST : CLAIM_FAILED;
}

template <typename C>
int MakeTempName(C *dest, int capacity, const C *part1, const C *part2, const C *part3,
                 const C *part4, int *lengthOut)
{
    if (lengthOut)
        *lengthOut = 0;
    if (!dest || capacity <= 0)
        return 0;
    dest[0] = 0;
    const C *const parts[4] = {part1, part2, part3, part4};
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        TempPath<C> built;
        if (!BuildTempPath(built, dest, capacity, parts)) {
            dest[0] = 0;
            return 0;
        }
        int claimed = ClaimUniqueFolder(built);
        if (claimed == CLAIM_LOST)
            continue;
        if (claimed == CLAIM_FAILED)
            break;
        int length = CopyOrEmpty(dest, capacity, built.path.c_str(), int(built.path.size()));
        if (lengthOut)
            *lengthOut = length;
        int created = lib::TreeCreateEx(dest, built.fileName ? 0xFFFF : 0);
        return claimed == CLAIM_CREATED && created == 2 ? 1 : created;
    }
    dest[0] = 0;
    return 0;
}

} // namespace

// --- The 8-bit and UTF-16 instances ---------------------------------------

int File_CopyExA(DWORD flags, const char *source, const char *target, void *progress,
                 void *sizeOut, const volatile BYTE *cancel)
{
    return CopyEx(flags, source, target, progress, sizeOut, cancel);
}
int File_CopyExW(DWORD flags, const wchar_t *source, const wchar_t *target, void *progress,
                 void *sizeOut, const volatile BYTE *cancel)
{
    return CopyEx(flags, source, target, progress, sizeOut, cancel);
}
int File_BackupA(const char *file, const char *pattern, int flags, int maximum, int position,
                 int digits, const char *nameSource)
{
    return Backup(file, pattern, flags, maximum, position, digits, nameSource);
}
int File_BackupW(const wchar_t *file, const wchar_t *pattern, int flags, int maximum,
                 int position, int digits, const wchar_t *nameSource)
{
    return Backup(file, pattern, flags, maximum, position, digits, nameSource);
}
int File_ReplaceA(const char *newFile, const char *target, int flags, const char *pattern,
                  int count)
{
    return Replace(newFile, target, flags, pattern, count);
}
int File_ReplaceW(const wchar_t *newFile, const wchar_t *target, int flags,
                  const wchar_t *pattern, int count)
{
    return Replace(newFile, target, flags, pattern, count);
}
int File_ReplaceRangeA(const char *path, int offset, int removeLength, const void *data,
                       int length, const char *pattern, int count)
{
    return ReplaceRange(path, offset, removeLength, data, length, pattern, count);
}
int File_ReplaceRangeW(const wchar_t *path, int offset, int removeLength, const void *data,
                       int length, const wchar_t *pattern, int count)
{
    return ReplaceRange(path, offset, removeLength, data, length, pattern, count);
}
int File_MakeTempNameA(char *dest, int capacity, const char *part1, const char *part2,
                       const char *part3, const char *part4, int *lengthOut)
{
    return MakeTempName(dest, capacity, part1, part2, part3, part4, lengthOut);
}
int File_MakeTempNameW(wchar_t *dest, int capacity, const wchar_t *part1, const wchar_t *part2,
                       const wchar_t *part3, const wchar_t *part4, int *lengthOut)
{
    return MakeTempName(dest, capacity, part1, part2, part3, part4, lengthOut);
}
