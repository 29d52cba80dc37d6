// The directory tree walker and the tree copy, written once as templates
// over the character type; the A and W functions at the end are their two
// instances.
#include "SysLib/TreeWalk.h"

#include "SysLib/FileCalls.h"
#include "SysLib/PathText.h"

#include <algorithm>
#include <string>

using namespace pathtext;

namespace {

// Path limits of the walk: the buffer holds MAX_PATH characters with the
// terminator; a start folder and a subfolder path must leave room for a
// name.
const int kStartDirMax = 255;
const int kSubDirMax = 256;
const int kPathMax = MAX_PATH - 1;
const DWORD kCopyExPassed = 0x1FFF & ~DWORD(TREE_SUM64 | TREE_KEEP_COUNTS | TREE_CREATE_DEST |
                                            TREE_CLEAR_DEST);
const DWORD kCopyExAlways = COPYEX_PROGRESS64 | COPYEX_KEEP_PROGRESS | COPYEX_COUNT_SKIPPED;

template <typename C> using FindData = typename os::FindData<C>::Type;

bool IsDotEntry(const char *name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }
bool IsDotEntry(const wchar_t *name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// A folder path in a fixed buffer: with `dirOfPath` the path's folder
// part, else the path with a separator added.  Its length, or -1 when it is
// too long for the walk.
template <typename C> int StartFolder(C (&out)[MAX_PATH], const C *path, bool dirOfPath)
{
    int n = TextLength(path);
    if (dirOfPath)
        n = NameStart(path, n);
    if (n > kStartDirMax || (n == kStartDirMax && !IsSep(path[n - 1])))
        return -1;
    std::memcpy(out, path, n * sizeof(C));
    if (n > 0 && !IsSep(out[n - 1]) && out[n - 1] != ':')
        out[n++] = '\\';
    out[n] = 0;
    return n;
}

// Number of ';'-separated patterns; a one-character list other than "*"
// counts as none.
template <typename C> int CountPatterns(const C *list)
{
    if (!list || !list[0] || (!list[1] && list[0] != '*'))
        return 0;
    int count = 1;
    for (; *list; ++list)
        count += *list == ';';
    return count;
}

// The full path without a trailing separator, separators as backslashes.
template <typename C> std::basic_string<C> Normalised(const C *path)
{
    C full[MAX_PATH];
    int n = FullPathFitting(path, full);
    std::basic_string<C> out(full, size_t(n));
    for (C &c : out)
        if (c == '/')
            c = '\\';
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

// Whether `inner` is `outer` or lies below it.
template <typename C> bool Within(const std::basic_string<C> &inner, const std::basic_string<C> &outer)
{
    if (outer.empty() || inner.size() < outer.size() ||
        CompareNoCase(inner.c_str(), outer.c_str(), outer.size()) != 0)
        return false;
    return inner.size() == outer.size() || outer.back() == '\\' || inner[outer.size()] == '\\';
}

// One walk over a tree.  A copying walker also keeps the destination path
// in step with the source and copies each selected file.
template <typename C> class Walker {
public:
    Walker(DWORD flags, TreeWalkT<C> &walk, bool copying)
        : m_flags(flags), m_walk(walk), m_copying(copying)
    {
    }
    ~Walker() { CloseAll(); }
    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    // Builds the search path and resets the counters: 1, or a failure
    // result (already reported to the callback where the walk reports it).
    int Prepare(const C *path)
    {
        if (!path) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return TREE_ERR_NOT_FOUND;
        }
        m_dirLength = StartFolder(m_path, path, (m_flags & TREE_DIR_OF_PATH) != 0);
        if (m_dirLength < 0) {
            m_path[0] = 0;
            m_dirLength = 0;
            SetLastError(ERROR_BAD_PATHNAME);
            Report(TREE_ERR_PATH_LENGTH);
            return TREE_ERR_PATH_LENGTH;
        }
        int count = CountPatterns(m_walk.include);
        m_walk.includeCount = WORD(count);
        m_includeIsSearch = count == 1 && !(m_flags & TREE_RECURSE);
        const C *pattern = m_includeIsSearch ? m_walk.include : nullptr;
        int patternLength = pattern ? TextLength(pattern) : 1;
        if (m_dirLength + patternLength > kPathMax) {
            SetLastError(ERROR_BAD_PATHNAME);
            return TREE_ERR_PATH_LENGTH;
        }
        if (pattern)
            std::memcpy(m_path + m_dirLength, pattern, (patternLength + 1) * sizeof(C));
        else
            SetPattern(m_dirLength);
        if (!(m_flags & TREE_KEEP_COUNTS))
            ResetCounts();
        if (m_flags & (TREE_PREPARE_ONLY | TREE_PREPARE_COUNT)) {
            C *buffer = static_cast<C *>(m_walk.current);
            if (buffer)
                std::memcpy(buffer, m_path, (TextLength(m_path) + 1) * sizeof(C));
            HandOver();
        }
        return 1;
    }

    // What a preparing walk leaves for the copy that follows it: the
    // exclude patterns in the value and the folder's length as name offset.
    void HandOver()
    {
        m_walk.value = LONGLONG(reinterpret_cast<LONG_PTR>(m_walk.exclude));
        m_walk.nameOffset = WORD(m_dirLength);
    }

    // Opens the start folder's search: 1, or the failure result reported.
    int Begin()
    {
        m_walk.current = &m_data;
        int result = Push(m_dirLength, m_destLength);
        if (result < 0)
            Report(result);
        return result < 0 ? result : 1;
    }

    // The destination folder of a copy: 1, or a failure result.
    int SetDestination(const C *destination)
    {
        m_destLength = destination ? StartFolder(m_dest, destination,
                                                 (m_flags & TREE_DEST_DIR_OF_PATH) != 0)
                                   : -1;
        if (m_destLength < 0) {
            SetLastError(ERROR_BAD_PATHNAME);
            return TREE_ERR_PATH_LENGTH;
        }
        return 1;
    }
    const C *Destination() const { return m_dest; }

    // Walks until the tree is done (the file count), the callback or the
    // stop flag stops it (0), or a failure ends a copy that stops on errors.
    int Run()
    {
        while (m_open > 0) {
            if (m_walk.stop && *m_walk.stop)
                return Stop(0);
            if (m_havePending)
                m_havePending = false;
            else if (!os::FindNext(m_levels[m_open - 1].find, &m_data)) {
                Pop();
                continue;
            }
            if (IsDotEntry(m_data.cFileName))
                continue;
            int outcome = m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? VisitFolder()
                                                                             : VisitFile();
            if (outcome <= 0)
                return Stop(outcome);
        }
        // A stop that came with the last entry (a cancelled last copy) is
        // a stop all the same.
        return m_walk.stop && *m_walk.stop ? 0 : int(m_walk.files);
    }

    // Reports a failure to the callback with the first `length` characters
    // of the path (the current folder when negative); false when the
    // callback asks to stop.
    bool Report(int code, int length = -1)
    {
        if (length < 0)
            length = m_dirLength;
        m_walk.value = code;
        C saved = m_path[length];
        m_path[length] = 0;
        int answer = Call(TREE_EVENT_ERROR, m_path, m_dirLength);
        m_path[length] = saved;
        return answer >= 0;
    }

    int Call(int event, const C *path, int nameOffset)
    {
        m_walk.nameOffset = WORD(nameOffset);
        return m_walk.callback ? m_walk.callback(m_walk.user, path, nameOffset, event, &m_walk) : 0;
    }

    void End(int result)
    {
        static const C kEmpty[1] = {0};
        m_walk.value = result;
        Call(TREE_EVENT_END, kEmpty, 0);
    }

private:
    struct Level {
        HANDLE find;
        int dirLength;   // where names start in m_path
        int destLength;  // where names start in m_dest
    };
    // Outcomes of visiting one entry; above 0 the walk goes on.
    enum { GO_ON = 1, STOPPED = 0 };

    void ResetCounts()
    {
        m_walk.copiedBytes = m_walk.totalBytes = 0;
        m_walk.copiedFiles = m_walk.files = m_walk.copyDirs = m_walk.dirs = m_walk.depth = 0;
        m_walk.value = 0;
        if (m_walk.sizeSum && m_flags & TREE_SUM64)
            *static_cast<ULONGLONG *>(m_walk.sizeSum) = 0;
        else if (m_walk.sizeSum)
            *static_cast<DWORD *>(m_walk.sizeSum) = 0;
        if (m_walk.progress)
            *m_walk.progress = 0;
    }

    void SetPattern(int at)
    {
        m_path[at] = '*';
        m_path[at + 1] = 0;
    }

    // Opens the search of the folder m_path names up to `dirLength` as a
    // new level: 1, or -9 / -5.
    int Push(int dirLength, int destLength)
    {
        HANDLE find = os::FindFirst(m_path, &m_data);
        if (find == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
                // Nothing matched: an empty level, unless the folder itself is missing.
                C saved = m_path[dirLength];
                m_path[dirLength] = 0;
                bool folder = dirLength == 0 || lib::PathKind(m_path) >= FILE_KIND_DIRECTORY;
                m_path[dirLength] = saved;
                SetLastError(error);
                return folder ? 0 : TREE_ERR_NOT_FOUND;
            }
            return error == ERROR_PATH_NOT_FOUND ? TREE_ERR_NOT_FOUND : TREE_ERR_SEARCH;
        }
        m_levels[m_open++] = Level{find, dirLength, destLength};
        m_walk.depth = DWORD(m_open - 1);
        m_havePending = true;
        return 1;
    }

    void Pop()
    {
        FindClose(m_levels[--m_open].find);
        m_walk.depth = DWORD(m_open > 0 ? m_open - 1 : 0);
        if (m_open > 0) {
            m_dirLength = m_levels[m_open - 1].dirLength;
            m_destLength = m_levels[m_open - 1].destLength;
        }
    }

    void CloseAll()
    {
        while (m_open > 0)
            Pop();
    }

    int Stop(int result)
    {
        CloseAll();
        return result;
    }

    // A failure inside the walk: a copy that stops on errors ends with it,
    // otherwise the callback hears of it and decides.
    int Failure(int code, int length)
    {
        if (m_copying && (m_flags & TREE_STOP_ON_ERROR))
            return code;
        return Report(code, length) ? GO_ON : STOPPED;
    }

    int VisitFolder()
    {
        DWORD &count = m_copying ? m_walk.copyDirs : m_walk.dirs;
        ++count;
        if (m_copying)
            m_walk.dirs = std::max(m_walk.dirs, m_walk.copyDirs);
        // A junction or symbolic link can lead back into the tree: it is
        // never entered.
        if (!(m_flags & TREE_RECURSE) || (m_data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return GO_ON;
        int nameLength = TextLength(m_data.cFileName);
        int dirLength = m_dirLength + nameLength + 1;
        if (dirLength > kSubDirMax || (m_copying && m_destLength + nameLength + 1 > kSubDirMax)) {
            SetLastError(ERROR_BAD_PATHNAME);
            return Failure(TREE_ERR_PATH_LENGTH, m_dirLength);
        }
        std::memcpy(m_path + m_dirLength, m_data.cFileName, nameLength * sizeof(C));
        m_path[dirLength - 1] = '\\';
        m_path[dirLength] = 0;
        // The callback may keep the walk (and a copy) out of the folder.
        m_walk.value = 0;
        int answer = Call(TREE_EVENT_DIR, m_path, m_dirLength);
        if (answer < 0)
            return STOPPED;
        if (answer > 0) {
            --count;
            return GO_ON;
        }
        int destLength = m_destLength;
        if (m_copying) {
            std::memcpy(m_dest + m_destLength, m_data.cFileName, (nameLength + 1) * sizeof(C));
            destLength += nameLength + 1;
            m_dest[destLength - 1] = '\\';
            m_dest[destLength] = 0;
            if (lib::TreeCreate(m_dest) == 0) {
                m_dest[m_destLength] = 0;
                return Failure(TREE_ERR_CREATE_DEST, dirLength);
            }
        }
        if (m_open > TREE_MAX_LEVELS)
            return GO_ON;
        SetPattern(dirLength);
        int opened = Push(dirLength, destLength);
        if (opened < 0) {
            m_path[dirLength] = 0;
            return Failure(opened, dirLength);
        }
        if (opened > 0) {
            m_dirLength = dirLength;
            m_destLength = destLength;
        }
        return GO_ON;
    }

    bool Selected(const C *name, int length) const
    {
        if (!m_includeIsSearch && m_walk.includeCount > 0 &&
            lib::MatchList(name, length, m_walk.include) <= 0)
            return false;
        return !m_walk.exclude || !m_walk.exclude[0] || lib::MatchList(name, length, m_walk.exclude) <= 0;
    }

    int VisitFile()
    {
        int nameLength = TextLength(m_data.cFileName);
        if (!Selected(m_data.cFileName, nameLength))
            return GO_ON;
        if (m_dirLength + nameLength > kPathMax) {
            SetLastError(ERROR_BAD_PATHNAME);
            return Failure(TREE_ERR_PATH_LENGTH, m_dirLength);
        }
        std::memcpy(m_path + m_dirLength, m_data.cFileName, (nameLength + 1) * sizeof(C));
        ULONGLONG size = ULONGLONG(m_data.nFileSizeHigh) << 32 | m_data.nFileSizeLow;
        m_walk.value = LONGLONG(size);
        int answer = Call(m_copying ? TREE_EVENT_COPY : TREE_EVENT_FILE, m_path, m_dirLength);
        if (answer < 0)
            return STOPPED;
        if (answer > 0)
            return GO_ON;
        return m_copying ? CopyFile(nameLength, size) : Count(size);
    }

    int Count(ULONGLONG size)
    {
        ++m_walk.files;
        m_walk.totalBytes += size;
        void *sum = m_walk.sizeSum;
        if (sum && sum != &m_walk.totalBytes) {
            if (m_flags & TREE_SUM64)
                *static_cast<ULONGLONG *>(sum) += size;
            else
                *static_cast<DWORD *>(sum) += DWORD(size);
        }
        return GO_ON;
    }

    int CopyFile(int nameLength, ULONGLONG size)
    {
        if (m_destLength + nameLength > kPathMax) {
            SetLastError(ERROR_BAD_PATHNAME);
            return Failure(TREE_ERR_PATH_LENGTH, m_dirLength + nameLength);
        }
        std::memcpy(m_dest + m_destLength, m_data.cFileName, (nameLength + 1) * sizeof(C));
        int copied = lib::CopyEx((m_flags & kCopyExPassed) | kCopyExAlways, m_path, m_dest,
                                 m_walk.progress, nullptr, m_walk.stop);
        m_dest[m_destLength] = 0;
        ++m_walk.copiedFiles;
        if (m_walk.progress != &m_walk.copiedBytes)
            m_walk.copiedBytes += size;
        m_walk.files = std::max(m_walk.files, m_walk.copiedFiles);
        m_walk.totalBytes = std::max(m_walk.totalBytes, m_walk.copiedBytes);
        return copied < 0 ? Failure(copied, m_dirLength + nameLength) : GO_ON;
    }

    DWORD m_flags;
    TreeWalkT<C> &m_walk;
    bool m_copying;
    bool m_includeIsSearch = false;
    bool m_havePending = false;
    C m_path[MAX_PATH] = {};
    int m_dirLength = 0;
    C m_dest[MAX_PATH] = {};
    int m_destLength = 0;
    FindData<C> m_data;
    Level m_levels[TREE_MAX_LEVELS + 1];
    int m_open = 0;
};

template <typename C> int Walk(DWORD flags, const C *path, TreeWalkT<C> *walk)
{
    if (!walk)
        return TREE_ERR_NOT_FOUND;
    Walker<C> walker(flags, *walk, false);
    int result = walker.Prepare(path);
    if (result > 0 && (flags & TREE_PREPARE_ONLY))
        return 1;
    if (result > 0)
        result = walker.Begin();
    if (result > 0)
        result = walker.Run();
    if (flags & TREE_PREPARE_COUNT)
        walker.HandOver();
    else
        walker.End(result);
    return result;
}

// Clears the destination before a copy: 1, 0 when the callback stopped the
// copy, or a failure result to end it with.
template <typename C>
int ClearDestination(DWORD flags, const C *source, Walker<C> &copier, TreeWalkT<C> &walk)
{
    const C *dest = copier.Destination();
    auto from = Normalised(source), to = Normalised(dest);
    if (Within(from, to) || Within(to, from)) {
        // Clearing would delete the files about to be copied.
        SetLastError(ERROR_INVALID_PARAMETER);
        return TREE_ERR_CLEAR_DEST;
    }
    int dirLength = TextLength(dest);
    int answer = copier.Call(TREE_EVENT_CLEAR, dest, dirLength);
    if (answer < 0)
        return 0;
    if (answer > 0 || lib::TreeDelete(dest, 1))
        return 1;
    if (flags & TREE_STOP_ON_ERROR)
        return TREE_ERR_CLEAR_DEST;
    walk.value = TREE_ERR_CLEAR_DEST;
    return copier.Call(TREE_EVENT_ERROR, dest, dirLength) < 0 ? 0 : 1;
}

template <typename C> int CopyTree(DWORD flags, const C *source, const C *destination, TreeWalkT<C> &walk)
{
    flags &= ~DWORD(TREE_PREPARE_ONLY | TREE_PREPARE_COUNT);
    int result;
    {
        // With a size accumulator the totals are known before copying starts.
        Walker<C> counter(flags | (walk.sizeSum ? TREE_PREPARE_COUNT : TREE_PREPARE_ONLY), walk, false);
        void *current = walk.current;
        walk.current = nullptr;
        result = counter.Prepare(source);
        if (result > 0 && walk.sizeSum)
            result = counter.Begin();
        if (result > 0 && walk.sizeSum)
            result = counter.Run();
        walk.current = current;
        if (result <= 0)
            return result;
    }
    Walker<C> copier(flags | TREE_KEEP_COUNTS, walk, true);
    result = copier.Prepare(source);
    if (result > 0)
        result = copier.SetDestination(destination);
    if (result <= 0)
        return result;
    if (flags & TREE_RECURSE) {
        auto from = Normalised(source), to = Normalised(copier.Destination());
        if (Within(to, from)) {
            // The copy would walk into what it creates.
            SetLastError(ERROR_INVALID_PARAMETER);
            return TREE_ERR_CREATE_DEST;
        }
    }
    result = copier.Begin();
    if (result <= 0)
        return result;
    if (flags & TREE_CREATE_DEST) {
        int created = lib::TreeCreate(copier.Destination());
        if (created == 0)
            return TREE_ERR_CREATE_DEST;
        if (created == 1)
            flags &= ~DWORD(TREE_CLEAR_DEST);  // a new folder holds nothing
    }
    if (flags & TREE_CLEAR_DEST) {
        result = ClearDestination(flags, source, copier, walk);
        if (result <= 0)
            return result;
    }
    return copier.Run();
}

template <typename C> int Copy(DWORD flags, const C *source, const C *destination, TreeWalkT<C> *walk)
{
    if (!walk)
        return TREE_ERR_NOT_FOUND;
    int result = CopyTree(flags, source, destination, *walk);
    if (!(flags & TREE_PREPARE_COUNT)) {
        static const C kEmpty[1] = {0};
        walk->value = result;
        if (walk->callback)
            walk->callback(walk->user, kEmpty, 0, TREE_EVENT_END, walk);
    }
    return result;
}

} // namespace

int Tree_WalkA(DWORD flags, const char *path, TreeWalk *walk) { return Walk(flags, path, walk); }
int Tree_WalkW(DWORD flags, const wchar_t *path, TreeWalkW *walk) { return Walk(flags, path, walk); }
int Tree_CopyA(DWORD flags, const char *source, const char *destination, TreeWalk *walk)
{
    return Copy(flags, source, destination, walk);
}
int Tree_CopyW(DWORD flags, const wchar_t *source, const wchar_t *destination, TreeWalkW *walk)
{
    return Copy(flags, source, destination, walk);
}
