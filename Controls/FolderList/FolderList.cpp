// CFolderList: setting the path, the name patterns and reading the levels.
#include "Controls/FolderList/FolderList.h"

#include "Controls/Shell/NetworkPath.h"
#include "Controls/Shell/ShellFolderEnum.h"
#include "SysLib/FileInfo.h"
#include "TextLib/CaseMap.h"
#include "TextLib/Wildcard.h"
#include "WinKit/FileIconCache.h"

#include <stdlib.h>
#include <string.h>

const char *const FolderList_NetworkName = Network_NeighbourhoodName;

namespace {

// Appends '\\' to a base path; false when it would not fit.
bool AppendSeparator(char *path, int length)
{
    // The separator and the terminator need two free places: a path of 518 characters still fits
    // the 520 of FL_BASE_PATH_SIZE, one of 519 is refused and left unchanged.
    if (length + 2 > FL_BASE_PATH_SIZE)
        return false;
    path[length] = '\\';
    path[length + 1] = 0;
    return true;
}

bool IsAllPattern(const char *text, int length)
{
    return (length == 1 && text[0] == '*') || (length == 3 && memcmp(text, "*.*", 3) == 0);
}

// The suffix mark of a pattern: the number of leading stars plus 1 when
// nothing after them is a wildcard, else 0.
int SuffixMark(const char *pattern, int length)
{
    // "*.txt" gives 2 and "readme" gives 1, while "a*b" gives 0 and is left to the wildcard
    // matcher. "**" gives 3 with an empty tail.
    int stars = 0;
    while (stars < length && pattern[stars] == '*')
        stars++;
    for (int i = stars; i < length; i++) {
        if (pattern[i] == '*' || pattern[i] == '?')
            return 0;
    }
    return stars + 1;
}

// One matching pattern is enough. An empty chain matches nothing, so MatchPatterns has to treat an
// empty include list on its own.
bool PatternMatches(const CStringChain &patterns, const char *name, int length)
{
    for (int i = 0; i < patterns.GetCount(); i++) {
        const char *pattern = patterns.GetText(i);
        int patternLength = patterns.GetLength(i);
        int mark = patterns.GetUserInt(i);
        if (mark > 0) {
            // A literal tail after leading stars; without a star the whole
            // name must be the pattern.
            const char *tail = pattern + mark - 1;
            // For "*.txt" the mark is 2 and the tail ".txt" has 5 - 1 = 4 characters, so "a.txt"
            // is compared from its second character on.
            int tailLength = patternLength - (mark - 1);
            // The length test has to come before the comparison: it keeps name + length -
            // tailLength from pointing in front of a name shorter than the tail.
            bool fits = mark == 1 ? length == tailLength : length >= tailLength;
            if (fits && Str_CompareNoCaseNA(name + length - tailLength, tail, tailLength) == 0)
                return true;
        } else if (Wild_MatchA(pattern, patternLength, name, length, WILD_NO_CASE | WILD_STAR_DOT_STAR) == 0) {
            return true;
        }
    }
    return false;
}

// "\\server\" with nothing after it: the share list of a server.
bool IsServerText(const char *text, int length)
{
    // The shortest server text is two separators, one character and a closing separator, hence 4.
    // A further separator in between, as in "\\server\share\", makes it an ordinary folder.
    if (length < 4 || !IsPathSeparator(text[0]) || !IsPathSeparator(text[1]) || !IsPathSeparator(text[length - 1]))
        return false;
    for (int i = 2; i < length - 1; i++) {
        if (IsPathSeparator(text[i]))
            return false;
    }
    return true;
}

} // namespace

FolderListEntry CFolderList::BlankEntry(DWORD mode)
{
    // The unknown indexes and offsets are -1 because 0 is a valid value for them; the remaining
    // fields start as zero or null.
    FolderListEntry entry = {};
    entry.extOffset = -1;
    entry.shellItem = -1;
    entry.smallIcon = -1;
    entry.largeIcon = -1;
    entry.mode = mode;
    return entry;
}

namespace {

FolderListEntry EntryOf(const FileInfo &info)
{
    // FileInfo packs the high part of the size above mode bit 9. A mode of 0x420 splits into the
    // mode bits 0x20 and a sizeHigh of 1, that is 4 GiB on top of info.size.
    FolderListEntry entry = CFolderList::BlankEntry(info.mode & FLM_FILEINFO_BITS);
    entry.sizeHigh = info.mode >> 10;
    entry.size = info.size;
    entry.creation = info.creation;
    entry.access = info.access;
    entry.write = info.write;
    return entry;
}

} // namespace

CFolderList::CFolderList(const char *path, unsigned flags, const char *include, const char *exclude)
{
    // extraSize is still 0 here, so the offset within the header is also the offset within the
    // user data.
    infoOffset = int(offsetof(FolderListEntry, mode));
    SetPath(path, flags, include, exclude);
}

CFolderList::~CFolderList()
{
    // A null path closes a pending search, releases the shell objects and frees the base path.
    // Clearing the results still notifies a callback that is set, so its user value must be valid
    // until then.
    SetPath(nullptr, 0, nullptr, nullptr);
    free(outBuffer);
}

FolderListEntry *CFolderList::GetEntry(int index) const
{
    // The user data holds the caller's extraSize bytes first and the header after them. The null
    // test comes before the addition, which would otherwise turn a missing item into a non-null
    // pointer.
    char *item = static_cast<char *>(results.GetUserData(index, nullptr));
    return item ? reinterpret_cast<FolderListEntry *>(item + extraSize) : nullptr;
}

void *CFolderList::GetExtra(int index) const { return results.GetUserData(index, nullptr); }

bool CFolderList::Aborted()
{
    // The request stays set until the next Read, so every loop on the way out sees it. The
    // finishState recorded here also ends ReadFurtherDirectories.
    if (!abortRead)
        return false;
    finishState = FL_END_ABORTED;
    return true;
}

int CFolderList::Notify(int first, int count, int event, bool before)
{
    if (!callback)
        return 0;
    return callback(callbackUser, first, count, before ? event ^ events.beforeMask : event);
}

void CFolderList::SetCallback(FolderListCallback function, void *user, const FolderListEvents *codes)
{
    callback = function;
    callbackUser = user;
    // Without codes every event is 0 and so is the mask, which leaves the calls before and after a
    // change indistinguishable.
    events = codes ? *codes : FolderListEvents{};
}

void CFolderList::ClearResults()
{
    // The count is taken before the removal so that both notifications name the same range. An
    // empty list notifies nobody and leaves the cursor alone.
    int count = results.GetCount();
    if (count == 0)
        return;
    Notify(0, count, events.remove, true);
    results.RemoveAll();
    cursor = 0;
    Notify(0, count, events.remove, false);
}

void CFolderList::ClearQueue()
{
    // The entries' dirText points into this queue, so the results must be cleared first, as
    // SetPath does.
    dirQueue.RemoveAll();
    selectedDir = -1;
}

void CFolderList::SetPath(const char *path, unsigned newFlags, const char *include, const char *exclude)
{
    // ReadFileSystem continues any open search handle, so one left from the old path would feed
    // its names into the new listing.
    if (searchHandle) {
        File_FindClose(searchHandle);
        searchHandle = nullptr;
    }
    includePatterns.RemoveAll();
    excludePatterns.RemoveAll();
    includeCount = excludeCount = 0;
    networkUnavailable = 0;
    readError = 0;
    // The low byte belongs to the list's own state bits such as FL_ONE_PATTERN, which are worked
    // out anew for each path.
    newFlags &= ~0xFFu;

    const bool refresh = (newFlags & FL_REFRESH) && path;
    const DWORD previousStart = relativeStart;
    char previousBase[FL_BASE_PATH_SIZE] = "";
    if (basePath)
        strcpy(previousBase, basePath);
    if (refresh) {
        // A refresh keeps the results and the queue. Without FL_ALL_DIRS, Read would clear those
        // results when it moves on to another directory.
        newFlags |= FL_ALL_DIRS;
        readState = 0;
        currentDir = dirQueue.GetCount();
    } else {
        ReleaseShellObjects();
        ClearResults();
        ClearQueue();
        readState = FL_STATE_NO_PATH;
        cursor = currentDir = 0;
        relativeStart = 0;
    }
    // Queue entries below this index come from earlier readings; DirectoryOfEntry uses the limit
    // to tell them from those queued again.
    queuedAtSetPath = dirQueue.GetCount();
    insertCompare = nullptr;
    if (!path) {
        free(basePath);
        basePath = nullptr;
        flags = newFlags;
        return;
    }
    // This may change the flags and set include to null, so the patterns and the flags that depend
    // on them are handled afterwards. On failure the state stays without a path and Read returns
    // -1.
    if (!SetBasePath(path, newFlags, include)) {
        if (basePath)
            basePath[0] = 0;
        readState = FL_STATE_NO_PATH;
        flags = newFlags;
        return;
    }
    // A match-all pattern among the includes makes the others pointless: "*.txt;*" leaves an empty
    // list, which accepts every name.
    if (include && AddPatterns(includePatterns, include, true))
        includePatterns.RemoveAll();
    // Here "*" is stored like any other pattern, because an empty exclude list would exclude
    // nothing instead of everything.
    if (exclude)
        AddPatterns(excludePatterns, exclude, false);
    includeCount = includePatterns.GetCount();
    excludeCount = excludePatterns.GetCount();
    // The system search may filter only when folders are neither listed nor entered; otherwise it
    // would hide folders whose names do not fit the pattern.
    if (includeCount == 1 && !(newFlags & (FL_FOLDERS | FL_RECURSE)))
        newFlags |= FL_ONE_PATTERN;

    // The number of characters a relative path leaves out, 8 for "C:\Data\". The computer level
    // has no common start to leave out.
    relativeStart = basePath[0] == ':' ? 0 : DWORD(strlen(basePath));
    if (refresh) {
        if (!previousBase[0]) {
            if (results.GetCount() > 0)
                relativeStart = 0;
        } else if (relativeStart == previousStart && Str_CompareNoCaseA(previousBase, basePath) != 0) {
            relativeStart = 0;
        }
    }
    if (newFlags & FL_SORTED) {
        // Sorted insertion needs a list already in a known order. Two or more results without a
        // sort key have none, so new ones are appended; fewer are in order by nature and the key
        // defaults to the name.
        if (results.GetCount() >= 2 && sortKey == -1) {
            newFlags &= ~FL_SORTED;
        } else {
            if (sortKey == -1)
                sortKey = FLS_NAME;
            insertCompare = CompareKeyWithItem;
            newFlags |= FL_ALL_DIRS;
        }
    }
    flags = newFlags;
    endReached = 0;
    readState = 0;
}

// Fills basePath from the path and leaves in `include` what SetPath is to
// parse as the given include patterns (null when the path overrides them).
bool CFolderList::SetBasePath(const char *path, unsigned &newFlags, const char *&include)
{
    if (!basePath) {
        basePath = static_cast<char *>(malloc(FL_BASE_PATH_SIZE));
        if (!basePath)
            return false;
    }
    basePath[0] = 0;
    if (path[0] == ':') {
        strcpy(basePath, ":");
        const char *last = nullptr;
        for (const char *p = path + 1; *p; p++) {
            if (IsPathSeparator(*p))
                last = p;
        }
        // The text after the last separator is taken as patterns, so ":\*.txt" yields "*.txt"
        // while the base path stays ":".
        if (last && last[1] && AddPatterns(includePatterns, last + 1, true))
            include = nullptr;
        return true;
    }
    const bool network = IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
    if (network && (newFlags & FL_NETWORK)) {
        if (Path_ExpandNetworkA(path, basePath, FL_BASE_PATH_SIZE) <= 0)
            return false;
    } else {
        int length = File_GetFullPathA(path, basePath, FL_BASE_PATH_SIZE);
        if (length <= 0 || length >= FL_BASE_PATH_SIZE)
            return false;
        for (char *p = basePath; *p; p++) {
            if (*p == '/')
                *p = '\\';
        }
    }
    int length = int(strlen(basePath));
    char *name = basePath + length;
    while (name > basePath && !IsPathSeparator(name[-1]))
        name--;
    // The last part is a pattern list: "C:\Data\*.txt;*.doc" leaves the base "C:\Data\" and two
    // patterns. Given includes are added as alternatives unless the path holds a match-all
    // pattern.
    if (strpbrk(basePath, ";*?")) {
        if (AddPatterns(includePatterns, name, true))
            include = nullptr;
        *name = 0;
        return true;
    }
    if (!*name)
        return true;
    // A server or share that does not answer is missing, whatever the
    // error; elsewhere an error other than "not found" still means the
    // file is there (locked, not accessible).
    FileInfo info = {};
    int found = File_GetInfoA(basePath, &info);
    bool missing = found != 0 || (network && info.mode == 0);
    if (!missing && (info.mode & FILEINFO_DIRECTORY))
        return AppendSeparator(basePath, length);
    // Such a path is kept as a folder to be listed; otherwise its last part would be taken for a
    // name pattern below.
    if (missing && network && ((newFlags & FL_NETWORK) || Path_HasListingA(basePath)))
        return AppendSeparator(basePath, length);
    if (!missing) {
        // An existing file: its name is the only pattern.
        include = nullptr;
        newFlags &= ~FL_RECURSE;
        if (!(newFlags & FL_FOLDERS))
            newFlags |= FL_ONE_PATTERN;
    }
    // A name that was not found becomes a pattern too, with the given includes as further
    // alternatives. For an existing file, include is already null here.
    if (AddPatterns(includePatterns, name, true))
        include = nullptr;
    *name = 0;
    return true;
}

int CFolderList::AddPatterns(CStringChain &patterns, const char *text, bool allPatternsCount)
{
    // A match-all piece is reported to the caller and not stored, and empty pieces as in "a;;b"
    // are skipped.
    int all = 0;
    while (*text) {
        const char *end = strchr(text, ';');
        int length = end ? int(end - text) : int(strlen(text));
        if (length > 0) {
            if (allPatternsCount && IsAllPattern(text, length)) {
                all = 1;
            } else {
                // The mark is stored as the pattern's user value, so PatternMatches need not scan
                // for wildcards again for every name.
                int mark = SuffixMark(text, length);
                patterns.InsertN(length, text, -1, &mark);
            }
        }
        text += length;
        if (*text)
            text++;
    }
    return all;
}

bool CFolderList::MatchPatterns(const char *name, int length) const
{
    // Excludes win over includes: a name that fits both lists is rejected.
    if (includePatterns.GetCount() > 0 && !PatternMatches(includePatterns, name, length))
        return false;
    return !PatternMatches(excludePatterns, name, length);
}

int CFolderList::QueueDirectory(const char *text, int length, int kind)
{
    // This limit is what keeps every queued text below FL_BASE_PATH_SIZE. Callers take -1 as not
    // queued.
    if (length >= FL_BASE_PATH_SIZE)
        return -1;
    return dirQueue.InsertN(length, text, -1, &kind);
}

int CFolderList::QueueSubdirectory(const char *text, int length, const char *name, int nameLength, int kind)
{
    char sub[FL_BASE_PATH_SIZE];
    // The 1 is for the separator: 500 + 18 + 1 = 519 is accepted, 500 + 19 + 1 = 520 is not, and
    // that subtree is left out.
    if (length + nameLength + 1 >= FL_BASE_PATH_SIZE)
        return -1;
    memcpy(sub, text, size_t(length));
    memcpy(sub + length, name, size_t(nameLength));
    // The buffer gets no terminator; QueueDirectory goes by the length alone.
    sub[length + nameLength] = '\\';
    return QueueDirectory(sub, length + nameLength + 1, kind);
}

// A directory queued again after a refreshing SetPath stands for its earlier
// entry, so that results already present are recognised.
int CFolderList::DirectoryOfEntry(int queueIndex) const
{
    // If "C:\Data\" was queued at 0 and a refresh queues it again at 1, queuedAtSetPath is 1 and
    // the answer is 0, the index that its present results carry.
    if (!(flags & FL_REFRESH) || queueIndex < queuedAtSetPath)
        return queueIndex;
    int earlier = dirQueue.FindN(dirQueue.GetLength(queueIndex), dirQueue.GetText(queueIndex), 0,
                                 queuedAtSetPath, CHAIN_FIND_NO_CASE);
    return earlier >= 0 ? earlier : queueIndex;
}

bool CFolderList::IsRefreshDuplicate(const char *name, int length, int dirIndex) const
{
    return (flags & FL_REFRESH) && FindEntry(name, dirIndex, length) >= 0;
}

int CFolderList::InsertResult(const char *name, int length, const FolderListEntry &entry, int position)
{
    int userSize = extraSize + int(sizeof(FolderListEntry));
    char *item = static_cast<char *>(CStringChain::AllocItem(length, name, userSize, nullptr));
    if (!item)
        return -1;
    memset(item, 0, size_t(extraSize));
    FolderListEntry *stored = reinterpret_cast<FolderListEntry *>(item + extraSize);
    *stored = entry;
    // The header has to be complete before SortedPosition, which compares this item with the ones
    // in the list.
    stored->dirText = dirQueue.GetText(entry.dirIndex);
    if (position == FLA_SORTED)
        position = SortedPosition(item);
    Notify(position < 0 ? results.GetCount() : position, 1, events.insert, true);
    int index = results.InsertItem(item, position);
    if (index < 0) {
        // The list did not take the item over, so it is still owned here.
        CStringChain::FreeItem(item);
        return -1;
    }
    // An insertion in front of the cursor moves the results behind it up by one: with the cursor
    // at 5 and a new result at 2, the cursor goes to 6 and stays on the same result.
    if (index < cursor)
        cursor++;
    Notify(index, 1, events.insert, false);
    return index;
}

int CFolderList::AddResult(const char *name, int length, int dirIndex, const FolderListEntry &info)
{
    // A duplicate and a failed insertion both return -1, but only the failure sets abortRead,
    // which ends the reading at the next Aborted test.
    if (IsRefreshDuplicate(name, length, dirIndex))
        return -1;
    FolderListEntry entry = info;
    entry.dirIndex = dirIndex;
    int index = InsertResult(name, length, entry, insertCompare ? FLA_SORTED : FLA_APPEND);
    if (index < 0) {
        // Out of memory: the level cannot be listed completely.
        abortRead = 1;
    }
    return index;
}

int CFolderList::Read(const char *path, unsigned newFlags, const char *include, const char *exclude)
{
    finishState = FL_END_LEVEL;
    abortRead = 0;
    if (path)
        SetPath(path, newFlags, include, exclude);
    if (!basePath || !basePath[0] || readState == FL_STATE_NO_PATH) {
        endReached = 2;
        return -1;
    }
    const int before = results.GetCount();
    if (readState == 0) {
        int queued;
        // The computer level is queued as an empty text, which ReadDirectory recognises by its
        // length of 0.
        if (basePath[0] == ':')
            queued = QueueDirectory("", 0, FLD_FILE_SYSTEM);
        else if ((flags & FL_NETWORK) && IsPathSeparator(basePath[0]) && IsPathSeparator(basePath[1]))
            queued = ResolveNetworkPath();
        else
            queued = QueueDirectory(basePath, int(strlen(basePath)), FLD_FILE_SYSTEM);
        if (queued < 0) {
            readState = FL_STATE_ALL_READ;
            return -1;
        }
        cursor = 0;
        ReadFrom(queued);
    } else {
        bool resumed = false;
        // FL_STATE_ALL_READ contains the FL_STATE_PARTIAL bit, so it has to be ruled out before
        // that bit is tested.
        if (readState != FL_STATE_ALL_READ && (readState & FL_STATE_PARTIAL)) {
            ReadDirectory(currentDir);
            if (!searchHandle) {
                readState = 1;
                ReadFurtherDirectories();
            }
            // A resumed search that ends without a new result does not count as a level; Read then
            // goes on to the next queued directory or reports the end.
            resumed = searchHandle || results.GetCount() != before;
        }
        if (!resumed) {
            if (readState == FL_STATE_ALL_READ || currentDir + 1 >= dirQueue.GetCount()) {
                readState = FL_STATE_ALL_READ;
                return -1;
            }
            int next = currentDir + 1;
            if (!(flags & FL_ALL_DIRS)) {
                // One directory at a time: the one read goes, the next takes its place.
                ClearResults();
                // The results that pointed at this directory's text are gone by now. Removing it
                // moves the next directory down to currentDir, so the index stays as it is.
                dirQueue.RemoveAt(currentDir);
                selectedDir = -1;
                next = currentDir;
            }
            cursor = 0;
            ReadFrom(next);
        }
    }
    int count = results.GetCount();
    // Appended results break the order of an earlier sort, so the key is forgotten; a single
    // result is always in order.
    if (count != before && count > 1 && !(flags & FL_SORTED))
        sortKey = -1;
    return count;
}

// Reads the queued directory at the index and, with FL_ALL_DIRS, the ones
// after it, unless a partial read stays pending.
void CFolderList::ReadFrom(int index)
{
    currentDir = index;
    ReadDirectory(index);
    // A handle still open after ReadDirectory means that a partial read stopped midway. Index 3
    // then gives the state 0x80000003.
    if (searchHandle) {
        readState = FL_STATE_PARTIAL | DWORD(index);
        return;
    }
    readState = 1;
    ReadFurtherDirectories();
}

// With FL_ALL_DIRS, every directory queued after the current one in turn.
void CFolderList::ReadFurtherDirectories()
{
    if (!(flags & FL_ALL_DIRS))
        return;
    // The count is read anew each time because FL_RECURSE appends subfolders while a directory is
    // read. The queue thus walks the tree level by level without recursive calls.
    while (currentDir + 1 < dirQueue.GetCount() && finishState == FL_END_LEVEL) {
        if (Aborted())
            return;
        currentDir++;
        ReadDirectory(currentDir);
        if (searchHandle) {
            readState = FL_STATE_PARTIAL | DWORD(currentDir);
            return;
        }
    }
}

int CFolderList::ReadDirectory(int index)
{
    const char *text = dirQueue.GetText(index);
    int length = dirQueue.GetLength(index);
    int kind = dirQueue.GetUserInt(index);
    // This test has to come first: FLD_TEXT_ONLY is positive and would otherwise pass for an
    // enumerator index below.
    if (kind == FLD_TEXT_ONLY)
        return 0;
    if (flags & FL_NETWORK) {
        if (kind >= 0)
            return ReadShellFolder(index);
        if (IsServerText(text, length))
            return ReadServerShares(index);
    }
    if (length == 0)
        return basePath[0] == ':' ? ReadComputer(index) : 0;
    return ReadFileSystem(index);
}

int CFolderList::ReadFileSystem(int index)
{
    const int dirIndex = DirectoryOfEntry(index);
    FileInfo info;
    bool have;
    // An open handle means a partial read is being resumed: the search goes on behind the last
    // name handled and the pattern is not set up again.
    if (!searchHandle) {
        const char *text = dirQueue.GetText(index);
        const char *pattern = (flags & FL_ONE_PATTERN) && includePatterns.GetCount() == 1
                                  ? includePatterns.GetText(0)
                                  : "*";
        char search[FL_OUTPUT_SIZE];
        if (strlen(text) + strlen(pattern) >= sizeof search)
            return 0;
        strcpy(search, text);
        strcat(search, pattern);
        int error;
        searchHandle = File_FindFirstA(search, &info, &error);
        if (!searchHandle) {
            // Nothing found in a readable folder is no error.
            DWORD code = GetLastError();
            // A zero system code is replaced because 0 in readError stands for no error.
            if (error != -3)
                readError = code ? code : ERROR_PATH_NOT_FOUND;
            return 0;
        }
        have = true;
    } else {
        have = File_FindNextA(searchHandle, &info) == 0;
    }
    int added = 0, examined = 0;
    for (; have; have = File_FindNextA(searchHandle, &info) == 0) {
        // Leaving the loop closes the search below, so an aborted directory cannot be resumed.
        if (Aborted())
            break;
        examined++;
        const char *name = info.name;
        int length = int(strlen(name));
        const bool folder = (info.mode & FILEINFO_DIRECTORY) != 0;
        bool wanted;
        // The two dot names are dealt with before the folder case, as queueing them with
        // FL_RECURSE would lead the walk back into folders already read.
        if (strcmp(name, ".") == 0) {
            wanted = false;
        } else if (strcmp(name, "..") == 0) {
            wanted = (flags & (FL_DOTDOT | FL_FOLDERS)) == (FL_DOTDOT | FL_FOLDERS);
        } else if (folder) {
            // The subfolder is queued whether or not its own name fits the patterns, since fitting
            // names may lie deeper.
            if (flags & FL_RECURSE)
                QueueSubdirectory(dirQueue.GetText(index), dirQueue.GetLength(index), name, length, FLD_FILE_SYSTEM);
            if (flags & FL_FOLDERS)
                wanted = !(flags & FL_MATCH_FOLDERS) || MatchPatterns(name, length);
            else
                wanted = (flags & FL_FOLDERS_ONLY) && MatchPatterns(name, length);
        } else {
            wanted = !(flags & FL_FOLDERS_ONLY) && MatchPatterns(name, length);
        }
        // A result already present in a refresh is passed over here, so it neither counts as added
        // nor ends an FL_FIRST_ONLY read.
        if (!wanted || AddResult(name, length, dirIndex, EntryOf(info)) < 0)
            continue;
        added++;
        if (flags & FL_FIRST_ONLY) {
            finishState = FL_END_FIRST;
            break;
        }
        bool endsPartial = folder ? (flags & FL_FOLDERS_ONLY) != 0 : true;
        // Only an added entry gets this far, so a partial read stops at the first suitable one
        // from the 16th examined on. The handle stays open, which tells the callers to resume.
        if ((flags & FL_PARTIAL) && endsPartial && examined >= 16)
            return added;
    }
    File_FindClose(searchHandle);
    // The null handle is the callers' sign that this directory is finished.
    searchHandle = nullptr;
    return added;
}

int CFolderList::ReadComputer(int index)
{
    const int dirIndex = DirectoryOfEntry(index);
    const DWORD mask = Drive_GetLogicalMask();
    const bool wantFolders = (flags & (FL_FOLDERS | FL_FOLDERS_ONLY)) != 0;
    int added = 0;
    for (int letter = 0; letter < 26; letter++) {
        if (Aborted())
            return added;
        // Bit 0 stands for A:, so a mask of 0xC yields C: and D:.
        if (!(mask & (1u << letter)))
            continue;
        char root[4] = {char('A' + letter), ':', '\\', 0};
        // The drive is queued as "C:\" with its separator but listed as "C:". Queueing does not
        // depend on whether folders are wanted, so the files below are still found.
        if (flags & FL_RECURSE)
            QueueDirectory(root, 3, FLD_FILE_SYSTEM);
        if (wantFolders) {
            if (AddResult(root, 2, dirIndex, BlankEntry(FLM_DRIVE | FILEINFO_DIRECTORY)) >= 0)
                added++;
        }
    }
    if (flags & FL_NETWORK)
        added += AddNetworkNeighbourhood(dirIndex, wantFolders);
    return added;
}
