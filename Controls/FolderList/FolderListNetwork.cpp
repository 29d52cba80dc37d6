// CFolderList: the network levels, read only with FL_NETWORK: the network
// neighbourhood on the computer level, levels of the shell's network
// namespace, typed network paths and the share lists of servers.
#include "Controls/FolderList/FolderList.h"

#include "Controls/Shell/NetShare.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/Shell/ShellFolderEnum.h"
#include "SysLib/FileInfo.h"

#include <string.h>

#include <new>

namespace {

// The chain's user data is a slot holding the object's pointer. A missing slot gives null, and the
// object still belongs to the list.
template <class T> T *PointerAt(const CStringChain &chain, int index)
{
    void *const *slot = static_cast<void *const *>(chain.GetUserData(index, nullptr));
    return slot ? static_cast<T *>(*slot) : nullptr;
}

// Drops at most one trailing separator: "\\srv\share\" has 12 characters and gives 11. An empty
// path gives 0.
int LengthWithoutSeparator(const char *path)
{
    int length = int(strlen(path));
    return length > 0 && IsPathSeparator(path[length - 1]) ? length - 1 : length;
}

// The resolve walk: namespace nodes only; the last component is the goal.
int ResolveMatch(CShellFolderEnum &level, int depth, void *context)
{
    if ((level.attributes & SHELL_FILE_SYSTEM_ITEM) == SHELL_FILE_SYSTEM_ITEM)
        return NW_SKIP;
    // The context points to the number of components. With two of them, a match at depth 0 is
    // entered and one at depth 1 is the goal.
    return depth + 1 == *static_cast<int *>(context) ? NW_FOUND : NW_DESCEND;
}

} // namespace

// Takes over the enumerator; its index (the kind of its queued level), or -1.
int CFolderList::AddShellEnum(CShellFolderEnum *shellEnum)
{
    // The index doubles as the kind of a queued level, so it must stay below FLD_TEXT_ONLY, where
    // the special kinds begin. On failure the enumerator is deleted, and the caller must not use
    // its pointer again.
    int index = shellEnums.GetCount() < FLD_TEXT_ONLY ? shellEnums.Insert("", -1, &shellEnum) : -1;
    if (index < 0)
        delete shellEnum;
    return index;
}

// An enumerator opened on the level's current item, kept by the list: its
// index, or -1.
int CFolderList::AddChildEnum(CShellFolderEnum *level)
{
    CShellFolderEnum *child = new (std::nothrow) CShellFolderEnum;
    if (!child)
        return -1;
    // Until AddShellEnum takes the child over, this method owns it and has to delete it on
    // failure.
    if (!child->OpenChild(level)) {
        delete child;
        return -1;
    }
    return AddShellEnum(child);
}

// Takes over the item with its text (a link target, or empty); its index, or -1.
int CFolderList::AddShellItem(CShellItem *item, const char *text)
{
    int index = shellItems.Insert(text, -1, &item);
    if (index < 0)
        delete item;
    return index;
}

// The objects are deleted before their chains are emptied, because the chains hold the pointers to
// them. Entries and queued levels refer to these objects by index, so those indexes mean nothing
// afterwards.
void CFolderList::ReleaseShellObjects()
{
    for (int i = 0; i < shellItems.GetCount(); i++)
        delete PointerAt<CShellItem>(shellItems, i);
    shellItems.RemoveAll();
    for (int i = 0; i < shellEnums.GetCount(); i++)
        delete PointerAt<CShellFolderEnum>(shellEnums, i);
    shellEnums.RemoveAll();
}

// Opens the network root once for two uses: a queued level when recursing, and a visible entry if
// folders are wanted. Returns 1 when the entry was added, otherwise 0, even if the level was
// queued.
int CFolderList::AddNetworkNeighbourhood(int index, bool wantFolders)
{
    CShellFolderEnum *network = new (std::nothrow) CShellFolderEnum;
    if (!network)
        return 0;
    if (!network->OpenSpecial(CSIDL_NETWORK)) {
        delete network;
        networkUnavailable = 1;
        return 0;
    }
    CShellItem *item = nullptr;
    if (wantFolders) {
        // The item is taken from the enumerator before AddShellEnum gets it, since that call
        // deletes the enumerator when it fails.
        item = new (std::nothrow) CShellItem;
        if (item && !item->Assign(network)) {
            delete item;
            item = nullptr;
        }
    }
    int enumIndex = AddShellEnum(network);
    if ((flags & FL_RECURSE) && enumIndex >= 0)
        QueueDirectory("\\\\", 2, enumIndex);
    if (!item)
        return 0;
    int itemIndex = AddShellItem(item, "");
    if (itemIndex < 0)
        return 0;
    FolderListEntry entry = BlankEntry(FLM_NETWORK | FLM_DRIVE | FILEINFO_DIRECTORY);
    entry.shellItem = itemIndex;
    return AddResult(FolderList_NetworkName, int(strlen(FolderList_NetworkName)), index, entry) >= 0;
}

// Turns basePath into a queued level and returns its queue index. A path that can be listed
// directly is read as a file system folder; otherwise the shell's network namespace is walked
// component by component. Where the walk gives no usable level, the path is queued as a file
// system folder after all.
int CFolderList::ResolveNetworkPath()
{
    const int length = int(strlen(basePath));
    if (Path_HasListingA(basePath))
        return QueueDirectory(basePath, length, FLD_FILE_SYSTEM);
    // Two characters are the bare "\\", the root of the network, which has no components to walk.
    if (length == 2) {
        CShellFolderEnum *network = new (std::nothrow) CShellFolderEnum;
        if (network && network->OpenSpecial(CSIDL_NETWORK)) {
            int enumIndex = AddShellEnum(network);
            return enumIndex >= 0 ? QueueDirectory(basePath, length, enumIndex) : -1;
        }
        // Reached with null if the allocation failed, which delete accepts.
        delete network;
        networkUnavailable = 1;
        return QueueDirectory(basePath, length, FLD_FILE_SYSTEM);
    }
    NetworkComponent components[NETWORK_MAX_DEPTH];
    int count = Network_SplitComponents(basePath + 2, components, NETWORK_MAX_DEPTH);
    // A count above the maximum means the path is deeper than the arrays can hold, so the walk is
    // not tried.
    if (count > NETWORK_MAX_DEPTH)
        return QueueDirectory(basePath, length, FLD_FILE_SYSTEM);
    CShellFolderEnum levels[NETWORK_MAX_DEPTH];
    // count is passed twice: as the number of components to walk, and by address so that
    // ResolveMatch can recognise the last one.
    int found = Network_Walk(levels, components, count, &abortRead, ResolveMatch, &count);
    if (found == NW_ABORTED)
        finishState = FL_END_ABORTED;
    if (found == NW_UNAVAILABLE)
        networkUnavailable = 1;
    if (found < 0)
        return QueueDirectory(basePath, length, FLD_FILE_SYSTEM);
    char target[MAX_PATH];
    // A node that links to a folder is replaced by its target, which is then read as a file system
    // folder.
    if (levels[found].GetLinkTarget(target))
        return QueueSubdirectory(target, LengthWithoutSeparator(target), "", 0, FLD_FILE_SYSTEM);
    // levels is local and ends with this call, so the found level cannot be queued itself; a child
    // enumerator owned by the list takes its place.
    int enumIndex = AddChildEnum(&levels[found]);
    if (enumIndex < 0)
        return QueueDirectory(basePath, length, FLD_FILE_SYSTEM);
    // The walk's levels end here; the child stands on its own.
    PointerAt<CShellFolderEnum>(shellEnums, enumIndex)->parent = nullptr;
    return QueueDirectory(basePath, length, enumIndex);
}

// Reads one namespace level and returns the number of results added. Each item may queue a level
// for recursion, become a result, or both.
int CFolderList::ReadShellFolder(int index)
{
    const int kind = dirQueue.GetUserInt(index);
    // Kinds from FLD_TEXT_ONLY upwards are not enumerator indexes and must not be used to look one
    // up.
    CShellFolderEnum *level = kind < FLD_TEXT_ONLY ? PointerAt<CShellFolderEnum>(shellEnums, kind) : nullptr;
    if (!level)
        return 0;
    const int dirIndex = DirectoryOfEntry(index);
    char dirText[FL_BASE_PATH_SIZE];
    // A local copy is used because the loop below adds directories to the same queue the text
    // comes from.
    dirQueue.GetAt(index, dirText, sizeof dirText);
    const int dirLength = int(strlen(dirText));
    int lastOwnDir = -1;
    int added = 0;
    char name[SHELL_NAME_SIZE];
    char path[MAX_PATH + 1];
    while (!Aborted() && level->Next()) {
        if (!level->GetName(name) || !name[0])
            continue;
        const DWORD attributes = level->attributes;
        const bool folder = (attributes & SFGAO_FOLDER) != 0;
        const int nameLength = int(strlen(name));
        if (folder && (strcmp(name, ".") == 0 || strcmp(name, "..") == 0))
            continue;
        const bool hasPath = level->GetPath(path) && path[0];
        // Queuing comes before the pattern test, so a folder whose name does not match is still
        // searched.
        if (folder && (flags & FL_RECURSE)) {
            if (hasPath) {
                QueueSubdirectory(path, LengthWithoutSeparator(path), "", 0, FLD_FILE_SYSTEM);
            } else {
                // Without a file system path the folder can be reached only through the shell, so
                // it gets an enumerator of its own.
                int childIndex = AddChildEnum(level);
                if (childIndex >= 0)
                    QueueSubdirectory(dirText, dirLength, name, nameLength, childIndex);
            }
        }
        bool wanted;
        // FL_FOLDERS takes folders whatever their name, while FL_FOLDERS_ONLY applies the patterns
        // to them and shuts out the other items.
        if (folder)
            wanted = (flags & FL_FOLDERS) || ((flags & FL_FOLDERS_ONLY) && MatchPatterns(name, nameLength));
        else
            wanted = !(flags & FL_FOLDERS_ONLY) && MatchPatterns(name, nameLength);
        if (!wanted)
            continue;

        const bool fileSystemItem = (attributes & SHELL_FILE_SYSTEM_ITEM) == SHELL_FILE_SYSTEM_ITEM;
        DWORD mode = fileSystemItem ? 0 : FLM_NETWORK;
        // Links are marked just for items outside the file system. GetLinkTarget later requires
        // this bit together with FLM_NETWORK.
        if (!fileSystemItem && (attributes & SFGAO_LINK))
            mode |= FLM_LINK;
        if (folder)
            mode |= FILEINFO_DIRECTORY;
        int entryDir = dirIndex;
        if (fileSystemItem && hasPath) {
            // The item's own folder becomes its directory.
            int folderLength = int(strlen(path));
            // Cuts the path behind its last separator: "\\srv\pub\a.txt" leaves the 10 characters
            // "\\srv\pub\".
            while (folderLength > 0 && !IsPathSeparator(path[folderLength - 1]))
                folderLength--;
            if (folderLength > 0) {
                // Neighbouring items from the same folder share one queued directory. Lengths are
                // compared first, so memcmp works on texts of equal length.
                if (lastOwnDir < 0 || dirQueue.GetLength(lastOwnDir) != folderLength ||
                    memcmp(dirQueue.GetText(lastOwnDir), path, size_t(folderLength)) != 0)
                    lastOwnDir = QueueDirectory(path, folderLength, FLD_TEXT_ONLY);
                if (lastOwnDir >= 0) {
                    entryDir = lastOwnDir;
                    flags |= FL_OWN_DIRS;
                }
            }
        }
        // This has to wait until entryDir is settled, because the check depends on the directory
        // as well as the name.
        if (IsRefreshDuplicate(name, nameLength, entryDir))
            continue;
        char target[MAX_PATH + 1] = "";
        if (mode & FLM_LINK)
            level->GetLinkTarget(target);
        CShellItem *item = new (std::nothrow) CShellItem;
        // The item must be taken now, while the enumerator still stands on it. If that fails, the
        // item is left out and reading goes on.
        if (!item || !item->Assign(level)) {
            delete item;
            continue;
        }
        FolderListEntry entry = BlankEntry(mode);
        entry.shellItem = AddShellItem(item, target);
        // The shell item is stored first, since the result refers to it by index; without an index
        // no result is added.
        if (entry.shellItem >= 0 && AddResult(name, nameLength, entryDir, entry) >= 0)
            added++;
    }
    return added;
}

// Lists a server's shares as network folders and returns how many were added. A server that cannot
// be opened sets networkUnavailable and adds nothing.
int CFolderList::ReadServerShares(int index)
{
    const int dirIndex = DirectoryOfEntry(index);
    char dirText[FL_BASE_PATH_SIZE];
    dirQueue.GetAt(index, dirText, sizeof dirText);
    const int dirLength = int(strlen(dirText));
    NetShareEnumState *shares = NetShare_Open(dirText);
    if (!shares) {
        networkUnavailable = 1;
        return 0;
    }
    int added = 0;
    char name[SHELL_NAME_SIZE + 1];
    // The abort test comes first, so no further share is requested after an abort.
    while (!Aborted() && NetShare_Next(shares, name, sizeof name) > 0) {
        const int nameLength = int(strlen(name));
        // Shares are queued before the filter below, so one that is not shown is still searched.
        if (flags & FL_RECURSE)
            QueueSubdirectory(dirText, dirLength, name, nameLength, FLD_FILE_SYSTEM);
        // A share counts as a folder, so without either folder flag none is added.
        bool wanted = (flags & FL_FOLDERS) || ((flags & FL_FOLDERS_ONLY) && MatchPatterns(name, nameLength));
        if (wanted && AddResult(name, nameLength, dirIndex, BlankEntry(FLM_NETWORK | FILEINFO_DIRECTORY)) >= 0)
            added++;
    }
    // The loop has no early return, so the enumeration is closed after an abort too.
    NetShare_Close(shares);
    return added;
}
