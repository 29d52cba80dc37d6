// Walking the shell's namespace above the file system (the network
// neighbourhood, workgroups, servers): CShellFolderEnum enumerates one shell
// folder, CShellItem keeps one item found there.
//
// The shell's folder objects are COM objects: the calling thread must have
// entered a COM apartment (CoInitializeEx) before it opens an enumerator;
// on a thread that has not, opening fails and the level stays empty.
// Enumerators and items belong to the thread that made them.
#pragma once

#include <windows.h>
#include <shlobj.h>

// Byte sizes of the texts the enumerator and the item hand out.
constexpr int SHELL_NAME_SIZE = 256;
constexpr int SHELL_ITEM_NAME_SIZE = MAX_PATH;
constexpr int SHELL_TYPE_NAME_SIZE = 80;
// Enumeration of folders, non-folders and hidden items.
constexpr DWORD SHELL_ENUM_ALL = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
// An item that is a file-system object in its own right (not a namespace node).
constexpr DWORD SHELL_FILE_SYSTEM_ITEM = SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;

// True when the calling thread may call the shell's folder objects (it is
// in a COM apartment, its own or the process's multithreaded one).
bool Shell_ThreadInApartment();

class CShellFolderEnum {
public:
    CShellFolderEnum();
    // Opens a special folder (OpenSpecial) right away.
    explicit CShellFolderEnum(int csidl);
    // Opens the parent's current item (OpenChild) right away.
    explicit CShellFolderEnum(CShellFolderEnum *parentEnum);
    ~CShellFolderEnum();
    CShellFolderEnum(const CShellFolderEnum &) = delete;
    CShellFolderEnum &operator=(const CShellFolderEnum &) = delete;

    // Frees the ID list and interfaces and makes sure the shared desktop
    // folder exists; 1, or 0 when it cannot be had.
    int Reset();
    int OpenSpecial(int csidl);
    int OpenChild(CShellFolderEnum *parentEnum);
    // The next item with its attributes; 0 at the end.
    int Next();
    // The current item's display name in its folder, at most
    // SHELL_NAME_SIZE bytes with the terminator.
    int GetName(char *out) const;
    // The file-system path (MAX_PATH bytes) of a file-system item.
    int GetPath(char *out) const;
    // The target (MAX_PATH bytes) of a link item.
    int GetLinkTarget(char *out) const;
    int GetTypeName(char *out) const;
    int GetIconIndex(UINT flags) const;

    // The folder's absolute ID list followed by the current item's ID (the
    // folder's own list before the first item).
    const ITEMIDLIST *AbsoluteIdList() const { return absolute; }
    bool HasCurrent() const { return current != nullptr; }

    CShellFolderEnum *parent = nullptr; // while the parent lives; null for a special folder
    DWORD attributes = 0;
    DWORD idCapacity = 0;
    DWORD parentLength = 0;
    ITEMIDLIST *current = nullptr;
    ITEMIDLIST *absolute = nullptr;
    IEnumIDList *enumerator = nullptr;
    IShellFolder *folder = nullptr;

private:
    void Release();
    bool TakeIdList(const ITEMIDLIST *list, DWORD length);
    bool AppendChildId(const ITEMIDLIST *child);
    int StartEnumeration();
};

// One item found in the shell's namespace.
class CShellItem {
public:
    CShellItem() = default;
    ~CShellItem() { Clear(); }
    CShellItem(const CShellItem &) = delete;
    CShellItem &operator=(const CShellItem &) = delete;

    // Takes the enumerator's current item (its folder when it has none):
    // ID list, attributes, display name, and for a file-system link its path
    // with a trailing backslash.  1, or 0 when memory runs out.
    int Assign(const CShellFolderEnum *source);
    // 1 when an ID list was freed.
    int Clear();
    // Only for file-system items: the stored path, else the ID list's path.
    int GetPath(char *out) const;
    int GetIconIndex(UINT flags) const;
    int GetName(char *out) const;
    int GetTypeName(char *out) const;

    DWORD attributes = 0;
    ITEMIDLIST *idList = nullptr;
    char *text = nullptr; // name, NUL, stored path (or empty), NUL
};

// The shell's type name and icon of an absolute ID list; the icon -1 on failure.
int Shell_GetIdListTypeName(const ITEMIDLIST *list, char *out);
int Shell_GetIdListIconIndex(const ITEMIDLIST *list, UINT flags);
