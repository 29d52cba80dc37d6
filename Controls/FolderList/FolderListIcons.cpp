// CFolderList: icons and type names of the results, fetched on demand and
// cached per entry and, by extension, in the process-wide file icon cache.
#include "Controls/FolderList/FolderList.h"

#include "Controls/Shell/ShellFolderEnum.h"
#include "SysLib/FileInfo.h"
#include "TextLib/CaseMap.h"
#include "WinKit/FileIconCache.h"

#include <shellapi.h>
#include <string.h>

namespace {

// Files of these kinds carry icons of their own: never answered by extension.
bool HasOwnIcon(const char *name)
{
    // Four characters are compared, so "html" stands without its dot: it matches "index.html", and
    // "page.xhtml" as well.
    static const char *const kEndings[] = {".exe", ".lnk", ".ico", ".htm", "html"};
    size_t length = strlen(name);
    for (const char *ending : kEndings) {
        if (length >= 4 && Str_CompareNoCaseNA(name + length - 4, ending, 4) == 0)
            return true;
    }
    return false;
}

// Turns the entry's mode bits into Windows attributes for the shell query. The writable bit works
// in reverse: its absence gives READONLY.
DWORD AttributesOf(DWORD mode)
{
    DWORD attributes = 0;
    if (!(mode & FILEINFO_WRITABLE))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (mode & FILEINFO_HIDDEN)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (mode & FILEINFO_SYSTEM)
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (mode & FILEINFO_ARCHIVE)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (mode & FILEINFO_DIRECTORY)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Windows uses FILE_ATTRIBUTE_NORMAL for a file with no other attribute, so 0 is not passed
    // on.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The shell's answer for a path: true with the record filled.
bool AskShell(const char *path, DWORD attributes, UINT flags, SHFILEINFOA *info)
{
    // Clearing first means a type name the shell does not fill in reads as empty, which
    // GetTypeName tests for.
    memset(info, 0, sizeof *info);
    return ShellCache_Calls.getFileInfo(path, attributes, info, sizeof *info, flags) != 0;
}

// The entry's full path ("X:\" for a drive, the folder itself for "..");
// false when it does not fit.
bool FullPathOf(const FolderListEntry *entry, char *path, int size)
{
    const char *name = FolderList_EntryName(entry);
    const char *dir = entry->dirText ? entry->dirText : "";
    // This branch writes four bytes without looking at size, so the buffer must hold at least that
    // many.
    if (entry->mode & FLM_DRIVE) {
        path[0] = name[0];
        path[1] = ':';
        path[2] = '\\';
        path[3] = 0;
        return true;
    }
    if (strcmp(name, "..") == 0)
        name = "";
    size_t dirLength = strlen(dir), nameLength = strlen(name);
    // The sum must stay below size to leave room for the terminator copied with the name.
    if (dirLength + nameLength >= size_t(size))
        return false;
    memcpy(path, dir, dirLength);
    memcpy(path + dirLength, name, nameLength + 1);
    return true;
}

// Finds the shared record for the entry's extension. Null means the answer must not be shared: the
// caller did not ask by attributes, or the entry is a folder or a file with its own icon.
FileIconCacheEntry *CacheEntryOf(const FolderListEntry *entry, UINT flags)
{
    if (!(flags & SHGFI_USEFILEATTRIBUTES) || (entry->mode & FILEINFO_DIRECTORY) ||
        HasOwnIcon(FolderList_EntryName(entry)))
        return nullptr;
    const char *name = FolderList_EntryName(entry);
    const char *dot = strrchr(name, '.');
    // Names without a dot share the record of the empty extension.
    return FileIconCache_Instance.FindExtA(dot ? dot + 1 : "");
}

} // namespace

// Answers from the entry if it can, then from the shell item, the drive or the extension cache,
// and asks the shell last. The result is kept in the entry.
int CFolderList::GetIconIndex(FolderListEntry *entry, UINT flags)
{
    if (!entry)
        return -1;
    // The reference selects the field that is both tested here and filled at the end. -1 means
    // unknown, so a failed lookup is tried again on the next call.
    int &known = (flags & SHGFI_SMALLICON) ? entry->smallIcon : entry->largeIcon;
    if (known != -1)
        return known;
    int index = -1;
    // SHGFI_SMALLICON is 1 and SHGFI_OPENICON is 2, so the slot runs from 0 to 3; a small open
    // icon uses 3.
    const int slot = int(flags & (SHGFI_SMALLICON | SHGFI_OPENICON));
    char path[FL_OUTPUT_SIZE];
    SHFILEINFOA info;
    if ((this->flags & FL_NETWORK) && entry->shellItem >= 0) {
        // The chain's user data holds a pointer to the item, hence the double indirection.
        const CShellItem *item = static_cast<const CShellItem *>(
            *static_cast<void *const *>(shellItems.GetUserData(entry->shellItem, nullptr)));
        index = item ? item->GetIconIndex(flags & ~SHGFI_USEFILEATTRIBUTES) : -1;
    } else if (entry->mode & FLM_DRIVE) {
        index = Drive_GetIconIndex(FolderList_EntryName(entry)[0], (flags & SHGFI_SMALLICON) ? DRIVE_ICON_SMALL : 0);
        // Just an answer below -1 sends the question to the shell; -1 itself is kept as the
        // result.
        if (index < -1 && FullPathOf(entry, path, sizeof path) &&
            AskShell(path, FILE_ATTRIBUTE_DIRECTORY, (flags | SHGFI_USEFILEATTRIBUTES) | SHGFI_SYSICONINDEX, &info))
            index = info.iIcon;
    } else {
        FileIconCacheEntry *cached = CacheEntryOf(entry, flags);
        if (cached && cached->icon[slot] >= 0) {
            index = cached->icon[slot];
        } else if (FullPathOf(entry, path, sizeof path)) {
            // With a cache record the shell judges by name and attributes, so the answer holds for
            // the whole extension. Otherwise the flag is removed and the real file is examined.
            UINT askFlags = (cached ? flags : flags & ~SHGFI_USEFILEATTRIBUTES) | SHGFI_SYSICONINDEX;
            if (AskShell(path, AttributesOf(entry->mode), askFlags, &info)) {
                index = info.iIcon;
                if (cached)
                    cached->icon[slot] = index;
            }
        }
    }
    // A leftover -2 would count as known on the next call, so lower values become -1.
    if (index < -1)
        index = -1;
    known = index;
    return index;
}

// Names owned by the process-wide cache are stored in the entry and found at once next time. Names
// that go through KeepTypeName are returned without being stored, so they are asked for again on
// the next call.
const char *CFolderList::GetTypeName(FolderListEntry *entry, UINT flags)
{
    if (!entry)
        return nullptr;
    if (entry->typeName)
        return entry->typeName;
    // Entries backed by a shell item get no type name here.
    if (entry->shellItem >= 0)
        return nullptr;
    char path[FL_OUTPUT_SIZE];
    SHFILEINFOA info;
    if (!FullPathOf(entry, path, sizeof path))
        return nullptr;
    if (entry->mode & FLM_DRIVE) {
        if (!AskShell(path, FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME, &info) ||
            !info.szTypeName[0])
            return nullptr;
        return KeepTypeName(info.szTypeName);
    }
    FileIconCacheEntry *cached = CacheEntryOf(entry, flags);
    if (cached && cached->typeName) {
        entry->typeName = cached->typeName;
        return entry->typeName;
    }
    UINT askFlags = (cached ? flags & SHGFI_USEFILEATTRIBUTES : 0) | SHGFI_TYPENAME;
    if (!AskShell(path, AttributesOf(entry->mode), askFlags, &info) || !info.szTypeName[0])
        return nullptr;
    if (!cached)
        return KeepTypeName(info.szTypeName);
    const char *kept = FileIconCache_Instance.AddTypeName(info.szTypeName, int(strlen(info.szTypeName)));
    // If the cache cannot take the name, the caller still gets the short-lived copy.
    if (!kept)
        return KeepTypeName(info.szTypeName);
    cached->typeName = kept;
    entry->typeName = kept;
    return kept;
}

// A copy of a short type name in the ring behind the path output area (at
// most 64 characters); the copy lives until the ring wraps over it, so it
// is handed out but never stored in an entry.
const char *CFolderList::KeepTypeName(const char *text)
{
    // A type name may be requested before a path was composed, so the block may not exist yet.
    if (!EnsureOutBuffer())
        return nullptr;
    char *ring = outBuffer + FL_OUTPUT_SIZE;
    int length = int(strlen(text));
    if (length > 64)
        length = 64;
    // A copy is not split across the end: if text and terminator do not fit in the rest, it starts
    // again at the front.
    if (ringPos + length + 1 > FL_RING_SIZE)
        ringPos = 0;
    char *kept = ring + ringPos;
    memcpy(kept, text, size_t(length));
    kept[length] = 0;
    ringPos += length + 1;
    return kept;
}
