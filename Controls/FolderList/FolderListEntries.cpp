// CFolderList: walking the results, their paths and names, and editing the
// result array (explicit paths, removal, renaming, case, sizes).
#include "Controls/FolderList/FolderList.h"

#include "Controls/Shell/NetworkPath.h"
#include "Controls/Shell/ShellFolderEnum.h"
#include "SysLib/FileInfo.h"
#include "TextLib/CaseMap.h"
#include "TextLib/StrCompare.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Accepts "c:" and "C:\" but not "C:\x". Clearing bit 0x20 folds a lower-case letter to upper
// case, and the tests run left to right, so a short text is not read past its terminator.
bool IsDriveText(const char *path)
{
    char c = path[0] & ~0x20;
    return c >= 'A' && c <= 'Z' && path[1] == ':' && (!path[2] || (IsPathSeparator(path[2]) && !path[3]));
}

} // namespace

// Reads on demand: Read runs until a result lies beyond cursor, and that one is handed out. Mode 0
// gives the bare name, mode 2 the path cut by GetDirText, and other values the full path. A
// composed path sits in the shared output buffer, so the next composed path overwrites it.
const char *CFolderList::GetNext(int mode, int *length)
{
    abortRead = 0;
    *length = 0;
    // Without a start path nothing can be read. endReached becomes 2 here, which tells this case
    // from the 1 set when reading ends or is aborted.
    if (!basePath || !basePath[0] || readState == FL_STATE_NO_PATH) {
        endReached = 2;
        return nullptr;
    }
    // One Read may add no result, for instance when nothing in a directory matches, so the test is
    // repeated instead of trusting a single call.
    while (readState == 0 || cursor >= results.GetCount()) {
        if (Read() < 0 || finishState == FL_END_ABORTED) {
            endReached = 1;
            return nullptr;
        }
    }
    // lastReturned remembers the index for SetName(-1), while cursor already points at the next
    // result.
    lastReturned = cursor++;
    if (mode == 0)
        return GetName(lastReturned, length);
    return ComposePath(lastReturned, length, mode == 2);
}

const char *CFolderList::GetName(int index, int *length) const
{
    const char *name = results.GetText(index);
    if (length)
        *length = name ? results.GetLength(index) : 0;
    return name;
}

const char *CFolderList::GetPath(int index, int *length, int relative)
{
    *length = 0;
    return ComposePath(index, length, relative);
}

// Gives the length ComposePath would report, without touching the output buffer; -1 means there is
// no such entry.
int CFolderList::GetPathLength(int index, int relative) const
{
    const FolderListEntry *entry = GetEntry(index);
    if (!entry)
        return -1;
    int dirLength;
    GetDirText(entry, relative, &dirLength);
    return dirLength + results.GetLength(index);
}

// A null entry stands for the start folder itself: its full text is basePath, its relative text is
// empty.
const char *CFolderList::GetDirText(const FolderListEntry *entry, int relative, int *length) const
{
    const char *text = entry ? entry->dirText : basePath;
    if (!text || (relative && !entry))
        text = "";
    if (relative) {
        // Only texts inside the start folder are cut.
        int start = int(relativeStart);
        // With relativeStart 8 and basePath "C:\Data\", the text "C:\Data\Sub\" becomes "Sub\". A
        // text that is shorter or differs in its first 8 characters stays whole.
        if (start > 0 && basePath && int(strlen(text)) >= start && Str_CompareNoCaseNA(text, basePath, start) == 0)
            text += start;
    }
    *length = int(strlen(text));
    return text;
}

// The path output area and the ring behind it, allocated on first use.
bool CFolderList::EnsureOutBuffer()
{
    if (outBuffer)
        return true;
    outBuffer = static_cast<char *>(malloc(FL_OUTPUT_SIZE + FL_RING_SIZE));
    ringPos = 0;
    // The new block holds no directory text yet, so SelectDirectory has to copy one before a name
    // can be appended.
    selectedDir = -1;
    return outBuffer != nullptr;
}

// Copies a directory's text to the start of the output buffer unless it is
// there already.
bool CFolderList::SelectDirectory(int dirIndex)
{
    if (!EnsureOutBuffer())
        return false;
    // Results of one directory tend to follow each other, so the prefix left by the previous call
    // is reused. Code that changes directory texts must reset selectedDir, as ChangeCase does.
    if (dirIndex == selectedDir)
        return true;
    int length = dirQueue.GetLength(dirIndex);
    if (length < 0 || length >= FL_BASE_PATH_SIZE)
        return false;
    // The text is copied without a terminator; ComposePath writes the name straight behind it and
    // brings the terminator along.
    memcpy(outBuffer, dirQueue.GetText(dirIndex), size_t(length));
    outDirLength = length;
    selectedDir = dirIndex;
    return true;
}

// Builds directory plus name in outBuffer. A relative path is the same text entered further in, so
// no second copy is made. Null comes back for a missing entry, a failed allocation or a path that
// does not fit.
const char *CFolderList::ComposePath(int index, int *length, int relative)
{
    *length = 0;
    const FolderListEntry *entry = GetEntry(index);
    if (!entry || !SelectDirectory(entry->dirIndex))
        return nullptr;
    int nameLength = results.GetLength(index);
    // Using >= keeps one byte free for the terminator that the copy below includes.
    if (outDirLength + nameLength >= FL_OUTPUT_SIZE)
        return nullptr;
    memcpy(outBuffer + outDirLength, results.GetText(index), size_t(nameLength) + 1);
    int skip = 0;
    if (relative) {
        GetDirText(entry, 1, &skip);
        // GetDirText reported the length of the relative part; the difference is what to skip. For
        // "C:\Data\Sub\" with "Sub\" left over, that is 12 - 4 = 8.
        skip = outDirLength - skip;
    }
    *length = outDirLength + nameLength - skip;
    return outBuffer + skip;
}

const char *CFolderList::GetLinkTarget(const FolderListEntry *entry, int *length) const
{
    *length = 0;
    // Both mode bits must be set and a shell item must exist, since the target is looked up by the
    // item's index.
    if (!entry || (entry->mode & (FLM_NETWORK | FLM_LINK)) != (FLM_NETWORK | FLM_LINK) || entry->shellItem < 0)
        return nullptr;
    // The link target is kept as the text of the entry's shell item.
    const char *target = shellItems.GetText(entry->shellItem);
    if (!target || !*target)
        return nullptr;
    *length = int(strlen(target));
    return target;
}

// The offset is worked out once and kept in the entry, which is why the entry is not const.
// SetName puts it back to -1 when the name changes.
const char *CFolderList::GetExtension(FolderListEntry *entry, int *length) const
{
    const char *name = FolderList_EntryName(entry);
    if (entry->extOffset < 0) {
        const char *dot = strrchr(name, '.');
        // "a.tar.gz" gives offset 6 and so "gz". Without a dot the offset is the name's length,
        // which yields an empty string instead of null.
        entry->extOffset = dot ? int(dot + 1 - name) : int(strlen(name));
    }
    *length = int(strlen(name + entry->extOffset));
    return name + entry->extOffset;
}

int CFolderList::RemoveAll()
{
    int had = results.GetCount() > 0;
    ClearResults();
    ClearQueue();
    lastReturned = -1;
    return had;
}

int CFolderList::RemoveAt(int index)
{
    if (index < 0 || index >= results.GetCount())
        return 0;
    // The first notification goes out while the entry can still be looked up, the second after it
    // is gone.
    Notify(index, 1, events.remove, true);
    results.RemoveAt(index);
    // Later results move down by one. With cursor 5 and index 2 removed, the next unread result is
    // now at 4; without the step it would be skipped.
    if (index < cursor)
        cursor--;
    if (results.GetCount() == 0)
        ClearQueue();
    Notify(index, 1, events.remove, false);
    return 1;
}

// Index -1 means the result GetNext returned last. The return value is 1 on success and 0 when the
// entry or text is refused.
int CFolderList::SetName(int index, const char *text)
{
    if (index == -1)
        index = lastReturned;
    FolderListEntry *entry = GetEntry(index);
    if (!entry || !text || strlen(text) >= MAX_PATH)
        return 0;
    Notify(index, 1, events.rename, true);
    if (results.SetAt(text, index) < 0)
        return 0;
    // SetAt may have put the item in a new block, so the entry is fetched again. What was derived
    // from the old name, namely type name, extension and icons, is then dropped.
    entry = GetEntry(index);
    entry->typeName = nullptr;
    entry->extOffset = -1;
    entry->smallIcon = entry->largeIcon = -1;
    // The renamed entry may no longer be in its sorted place, so the list stops counting as
    // sorted.
    sortKey = -1;
    Notify(index, 1, events.rename, false);
    return 1;
}

// Looks up the file's record itself. A drive text skips the lookup and gets a fixed mode with zero
// size and times.
int CFolderList::AddPath(const char *path, int position, int addFlags)
{
    if (path && IsDriveText(path))
        return AddPathWithInfo(path, position, addFlags, FLM_DRIVE | FILEINFO_DIRECTORY, 0, 0, 0, 0);
    FileInfo info = {};
    if (path && File_GetInfoA(path, &info) != 0) {
        // When the lookup fails, these flags refuse the path; without them it is still added, with
        // an empty record.
        if (addFlags & (FLA_NO_DUPLICATE | FLA_NO_FOLDER | FLA_NO_FILE))
            return -1;
        info = FileInfo{};
    }
    // The bits of info.mode from 10 upwards carry the high half of the size: a value of 1 there
    // with info.size 5 makes 4294967301 bytes.
    return AddPathWithInfo(path, position, addFlags, info.mode & FLM_FILEINFO_BITS,
                           uint64_t(info.mode >> 10) << 32 | info.size, info.creation, info.access, info.write);
}

// For callers that already have the record. The size is a DWORD here, so the entry's high half
// becomes 0.
int CFolderList::AddPathInfo(const char *path, int position, int addFlags, DWORD mode, DWORD size, DWORD creation,
                             DWORD access, DWORD write)
{
    return AddPathWithInfo(path, position, addFlags, mode, size, creation, access, write);
}

// Splits the path into a directory, found or queued as text only, and a name, then inserts the
// entry. Returns its index or -1. Wildcards are refused because a result names one item.
int CFolderList::AddPathWithInfo(const char *path, int position, int addFlags, DWORD mode, uint64_t size,
                                 DWORD creation, DWORD access, DWORD write)
{
    if (!path || !*path || strpbrk(path, "*?"))
        return -1;
    const bool folder = (mode & FILEINFO_DIRECTORY) != 0;
    if ((folder && (addFlags & FLA_NO_FOLDER)) || (!folder && (addFlags & FLA_NO_FILE)))
        return -1;
    char full[FL_OUTPUT_SIZE];
    const char *name;
    int dirIndex;
    if (IsDriveText(path)) {
        full[0] = char(path[0] & ~0x20);
        full[1] = ':';
        full[2] = 0;
        name = full;
        // Drives share one directory with empty text, so their full path is just the name.
        dirIndex = dirQueue.FindN(0, "");
        if (dirIndex < 0)
            dirIndex = QueueDirectory("", 0, FLD_TEXT_ONLY);
    } else if (!strpbrk(path, "\\/:") && dirQueue.GetCount() > 0 && addFlags == 0) {
        // A bare name without flags joins the directory queued last and is not resolved against
        // the current folder.
        name = path;
        dirIndex = dirQueue.GetCount() - 1;
    } else {
        int length = File_GetFullPathA(path, full, FL_BASE_PATH_SIZE);
        if (length <= 0 || length >= FL_BASE_PATH_SIZE)
            return -1;
        // Trailing separators go so that the last component becomes the name; stopping at 3 keeps
        // a root such as "C:\" intact.
        while (length > 3 && IsPathSeparator(full[length - 1]))
            full[--length] = 0;
        int dirLength = length;
        while (dirLength > 0 && !IsPathSeparator(full[dirLength - 1]))
            dirLength--;
        // For "C:\Data\a.txt" dirLength is 8 and the name "a.txt". No separator, or nothing after
        // the last one, leaves no usable split.
        if (dirLength == 0 || dirLength == length)
            return -1;
        dirIndex = dirQueue.FindN(dirLength, full, 0, -1, CHAIN_FIND_NO_CASE);
        if (dirIndex < 0)
            dirIndex = QueueDirectory(full, dirLength, FLD_TEXT_ONLY);
        name = full + dirLength;
    }
    if (dirIndex < 0 || strlen(name) >= MAX_PATH)
        return -1;
    int nameLength = int(strlen(name));
    if ((addFlags & FLA_NO_DUPLICATE) && FindEntry(name, dirIndex, nameLength) >= 0)
        return -1;
    FolderListEntry entry = {};
    entry.extOffset = -1;
    entry.shellItem = -1;
    entry.smallIcon = entry.largeIcon = -1;
    entry.mode = mode & (FLM_FILEINFO_BITS | FLM_DRIVE | FLM_NETWORK);
    entry.size = DWORD(size);
    entry.sizeHigh = DWORD(size >> 32);
    entry.creation = creation;
    entry.access = access;
    entry.write = write;
    entry.dirIndex = dirIndex;
    flags |= FL_OWN_DIRS;
    // Sorted insertion needs a current order; without one the entry goes to the end.
    if (position == FLA_SORTED && sortKey == -1)
        position = FLA_APPEND;
    int index = InsertResult(name, nameLength, entry, position);
    // An entry placed by position can break the order, but a single result is in order by itself.
    if (index >= 0 && position != FLA_SORTED && results.GetCount() > 1)
        sortKey = -1;
    return index;
}

// Searches linearly, ignoring case. Lengths and directory indexes are compared first, so texts are
// compared just for likely matches. A negative length means the name is measured here.
int CFolderList::FindEntry(const char *name, int dirIndex, int length) const
{
    if (!name)
        return -1;
    if (length < 0)
        length = int(strlen(name));
    for (int i = 0; i < results.GetCount(); i++) {
        if (results.GetLength(i) == length && GetEntry(i)->dirIndex == dirIndex &&
            Str_CompareNoCaseNA(results.GetText(i), name, length) == 0)
            return i;
    }
    return -1;
}

int CFolderList::FindEntryInDir(const char *name, const char *dirText, int length) const
{
    // A directory that is not in the queue cannot have results, so the entries are not searched at
    // all.
    int dirIndex = dirQueue.Find(dirText ? dirText : "", 0, -1, CHAIN_FIND_NO_CASE);
    return dirIndex < 0 ? -1 : FindEntry(name, dirIndex, length);
}

void CFolderList::ChangeCase(unsigned caseFlags)
{
    const unsigned textFlags = caseFlags & ~CFL_CASE_DIRS;
    auto changeAll = [textFlags](CStringChain &chain) {
        for (int i = 0; i < chain.GetCount(); i++) {
            char name[FL_OUTPUT_SIZE];
            if (chain.GetAt(i, name, sizeof name) < 0)
                continue;
            Str_ChangeCaseA(name, name, textFlags);
            chain.SetAt(name, i);
        }
    };
    changeAll(results);
    if (caseFlags & CFL_CASE_DIRS) {
        changeAll(dirQueue);
        if (basePath)
            Str_ChangeCaseA(basePath, basePath, textFlags);
        // The directory texts are new blocks: the entries point at them again.
        for (int i = 0; i < results.GetCount(); i++) {
            FolderListEntry *entry = GetEntry(i);
            entry->dirText = dirQueue.GetText(entry->dirIndex);
        }
        // The output buffer still holds the prefix in its old case and must be filled again.
        selectedDir = -1;
    }
}

uint64_t CFolderList::GetTotalSize() const
{
    uint64_t total = 0;
    for (int i = 0; i < results.GetCount(); i++) {
        const FolderListEntry *entry = GetEntry(i);
        // Folders and network items are left out of the sum.
        if (!(entry->mode & (FILEINFO_DIRECTORY | FLM_NETWORK)))
            total += uint64_t(entry->sizeHigh) << 32 | entry->size;
    }
    return total;
}

// The extra bytes lie in front of each FolderListEntry, so their number can change just while the
// list is empty; existing items would otherwise be read at wrong offsets.
int CFolderList::SetExtraSize(int bytes)
{
    if (bytes < 4 || bytes > 4100 || results.GetCount() > 0)
        return 0;
    // Rounds up to a multiple of 4: 5 becomes 8, while 4100 stays 4100.
    int rounded = (bytes + 3) & ~3;
    if (results.SetUserDataSize(rounded + int(sizeof(FolderListEntry))) < 0)
        return 0;
    // Set after the chain has accepted the new size, so a failure leaves the old layout in force.
    extraSize = rounded;
    infoOffset = extraSize + int(offsetof(FolderListEntry, mode));
    return 1;
}
