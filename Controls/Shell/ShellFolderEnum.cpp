// CShellFolderEnum and CShellItem: the shell folder walk and its items.
#include "Controls/Shell/ShellFolderEnum.h"

#include "TextLib/StrBound.h"

#include <shellapi.h>
#include <string.h>

#include <new>

namespace {

// Room kept behind an ID list, so that walking a folder copies each
// item's ID in place instead of allocating.
constexpr DWORD kIdHeadroom = 260;

// The desktop folder shared by all enumerators of the process, the number
// of living enumerators, and the lock around obtaining and releasing it.
IShellFolder *g_desktop = nullptr;
LONG g_enumerators = 0;
SRWLOCK g_desktopLock = SRWLOCK_INIT;

// The returned pointer is borrowed: no reference is added for the caller. It stays valid while an
// enumerator is counted in g_enumerators, since ReleaseDesktopIfUnused gives the folder up only
// below 1. A failed attempt leaves g_desktop null, so the next call tries again.
IShellFolder *AcquireDesktop()
{
    AcquireSRWLockExclusive(&g_desktopLock);
    if (!g_desktop && FAILED(SHGetDesktopFolder(&g_desktop)))
        g_desktop = nullptr;
    IShellFolder *desktop = g_desktop;
    ReleaseSRWLockExclusive(&g_desktopLock);
    return desktop;
}

void ReleaseDesktopIfUnused()
{
    // The count is read under the lock that AcquireDesktop takes as well. An enumerator counted
    // before this check keeps the folder; one counted later waits for the lock and then obtains a
    // fresh folder.
    AcquireSRWLockExclusive(&g_desktopLock);
    if (g_enumerators < 1 && g_desktop) {
        g_desktop->Release();
        g_desktop = nullptr;
    }
    ReleaseSRWLockExclusive(&g_desktopLock);
}

// Byte length of an ID list without its two-byte terminator.
DWORD IdListLength(const ITEMIDLIST *list)
{
    // An ID list is a chain of items that each begin with their own byte size, ended by a size of
    // 0. Items of 20 and 30 bytes give 50, and the terminator sits at offset 50. The list must not
    // be null.
    DWORD length = 0;
    const BYTE *at = reinterpret_cast<const BYTE *>(list);
    for (;;) {
        USHORT cb;
        // Copied instead of read through a USHORT pointer, because an item may start at an odd
        // address.
        memcpy(&cb, at + length, sizeof cb);
        if (cb == 0)
            return length;
        length += cb;
    }
}

// A display name in whichever form the shell returned it, as 8-bit text.
bool TextOfStrRet(STRRET &name, const ITEMIDLIST *item, char *out, int size)
{
    out[0] = 0;
    switch (name.uType) {
    case STRRET_WSTR: {
        // The length -1 makes the terminator part of the conversion, so a name that does not fit
        // into size bytes yields 0 and counts as a failure.
        int written = WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, out, size, nullptr, nullptr);
        // The shell allocated this string for the caller, so it is freed whether or not the
        // conversion worked.
        CoTaskMemFree(name.pOleStr);
        if (written <= 0) {
            out[0] = 0;
            return false;
        }
        return true;
    }
    case STRRET_OFFSET:
        // In this form the name lies inside the item's own ID, uOffset bytes from its start, which
        // is why the item is passed in.
        Str_CopyBoundA(out, reinterpret_cast<const char *>(item) + name.uOffset, size);
        return true;
    case STRRET_CSTR:
        Str_CopyBoundA(out, name.cStr, size);
        return true;
    default:
        return false;
    }
}

template <class T> void ReleaseInterface(T *&object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

bool Shell_ThreadInApartment()
{
    // On a thread that has not entered an apartment the call fails. Both out pointers are required
    // by it, though only the result counts here.
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return CoGetApartmentType(&type, &qualifier) == S_OK;
}

CShellFolderEnum::CShellFolderEnum() { InterlockedIncrement(&g_enumerators); }

// The delegated constructor raises the enumerator count first, so the desktop folder obtained
// while opening is already held for this object.
CShellFolderEnum::CShellFolderEnum(int csidl) : CShellFolderEnum() { OpenSpecial(csidl); }

CShellFolderEnum::CShellFolderEnum(CShellFolderEnum *parentEnum) : CShellFolderEnum() { OpenChild(parentEnum); }

CShellFolderEnum::~CShellFolderEnum()
{
    // The object's own interfaces go first and the count drops after that, so the last enumerator
    // gives up the shared desktop folder at the very end.
    Release();
    // The count never goes below 0.
    if (InterlockedDecrement(&g_enumerators) < 0)
        InterlockedIncrement(&g_enumerators);
    ReleaseDesktopIfUnused();
}

void CShellFolderEnum::Release()
{
    if (absolute)
        CoTaskMemFree(absolute);
    // current points into the buffer of absolute and owns nothing, so both are cleared together
    // and only absolute is freed.
    absolute = nullptr;
    current = nullptr;
    idCapacity = parentLength = 0;
    attributes = 0;
    parent = nullptr;
    ReleaseInterface(enumerator);
    ReleaseInterface(folder);
}

int CShellFolderEnum::Reset()
{
    Release();
    if (!Shell_ThreadInApartment())
        return 0;
    // The desktop pointer itself is not kept here; the call only makes sure that it can be had.
    return AcquireDesktop() ? 1 : 0;
}

// Copies an ID list of `length` bytes (without terminator) into a new
// buffer with headroom; it becomes the folder's own list.
bool CShellFolderEnum::TakeIdList(const ITEMIDLIST *list, DWORD length)
{
    // A list of 50 bytes gets 50 + 2 + 260 = 312 bytes, so a child ID of up to 260 bytes fits
    // behind it without a new allocation.
    DWORD capacity = length + sizeof(USHORT) + kIdHeadroom;
    BYTE *buffer = static_cast<BYTE *>(CoTaskMemAlloc(capacity));
    if (!buffer)
        return false;
    memcpy(buffer, list, length);
    memset(buffer + length, 0, sizeof(USHORT));
    absolute = reinterpret_cast<ITEMIDLIST *>(buffer);
    idCapacity = capacity;
    // Marks where the folder's own list ends. AppendChildId writes each item from this offset on,
    // and current stays null until the first one is there.
    parentLength = length;
    current = nullptr;
    return true;
}

int CShellFolderEnum::StartEnumeration()
{
    // A folder that yields no enumerator still counts as opened: the result is 1, and Next then
    // answers 0 at once.
    HRESULT hr = folder->EnumObjects(nullptr, SHELL_ENUM_ALL, &enumerator);
    if (hr != S_OK)
        enumerator = nullptr; // S_FALSE: an empty folder
    return 1;
}

int CShellFolderEnum::OpenSpecial(int csidl)
{
    if (!Reset())
        return 0;
    ITEMIDLIST *list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list)
        return 0;
    IShellFolder *desktop = AcquireDesktop();
    bool bound = desktop && SUCCEEDED(desktop->BindToObject(list, nullptr, IID_IShellFolder,
                                                             reinterpret_cast<void **>(&folder)));
    bool copied = bound && TakeIdList(list, IdListLength(list));
    // The list from the shell is freed on success and failure alike, since TakeIdList made its own
    // copy.
    CoTaskMemFree(list);
    if (!copied) {
        Release();
        return 0;
    }
    return StartEnumeration();
}

int CShellFolderEnum::OpenChild(CShellFolderEnum *parentEnum)
{
    if (!Reset())
        return 0;
    // The parent must stand on an item that is a folder. Its attributes come from its last Next,
    // so a parent that has not been advanced yet is refused.
    if (!parentEnum || !parentEnum->current || !parentEnum->folder || !(parentEnum->attributes & SFGAO_FOLDER))
        return 0;
    // Binding uses the item's ID relative to the parent's folder, while the list taken over is the
    // parent's absolute one, which already ends with that item. The copy keeps this level's list
    // intact when the parent moves on.
    if (FAILED(parentEnum->folder->BindToObject(parentEnum->current, nullptr, IID_IShellFolder,
                                                reinterpret_cast<void **>(&folder))) ||
        !TakeIdList(parentEnum->absolute, IdListLength(parentEnum->absolute))) {
        Release();
        return 0;
    }
    parent = parentEnum;
    return StartEnumeration();
}

bool CShellFolderEnum::AppendChildId(const ITEMIDLIST *child)
{
    DWORD childLength = IdListLength(child);
    // With a folder list of 50 bytes and a child of 30 this is 82, well within the 312 bytes of
    // TakeIdList; only an unusually long ID leads to a reallocation.
    DWORD needed = parentLength + childLength + sizeof(USHORT);
    if (needed > idCapacity) {
        void *grown = CoTaskMemRealloc(absolute, needed + kIdHeadroom);
        // A failed reallocation leaves the old block valid, so absolute and current still describe
        // the previous item.
        if (!grown)
            return false;
        absolute = static_cast<ITEMIDLIST *>(grown);
        idCapacity = needed + kIdHeadroom;
    }
    // Computed after the possible reallocation, because the block may have moved. The new child
    // overwrites the previous one, so absolute is always the folder followed by one item.
    BYTE *at = reinterpret_cast<BYTE *>(absolute) + parentLength;
    memcpy(at, child, childLength);
    memset(at + childLength, 0, sizeof(USHORT));
    current = reinterpret_cast<ITEMIDLIST *>(at);
    return true;
}

int CShellFolderEnum::Next()
{
    if (!enumerator)
        return 0;
    ITEMIDLIST *child = nullptr;
    ULONG fetched = 0;
    // At the end of the enumeration the call returns S_FALSE. current and attributes are then left
    // on the last item.
    if (enumerator->Next(1, &child, &fetched) != S_OK || fetched == 0 || !child)
        return 0;
    bool appended = AppendChildId(child);
    CoTaskMemFree(child);
    if (!appended)
        return 0;
    // The attributes the walk and the list use; validation is not asked
    // for, as it would reach out to the network for every item.
    const ITEMIDLIST *item = current;
    // In and out: the bits asked for go in, those the item has come back. If the call fails,
    // attributes becomes 0, and GetPath, GetLinkTarget and OpenChild refuse the item.
    SFGAOF asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_LINK | SFGAO_HASSUBFOLDER |
                   SFGAO_SHARE | SFGAO_HIDDEN | SFGAO_READONLY;
    attributes = SUCCEEDED(folder->GetAttributesOf(1, &item, &asked)) ? asked : 0;
    return 1;
}

int CShellFolderEnum::GetName(char *out) const
{
    out[0] = 0;
    if (!current || !folder)
        return 0;
    STRRET name;
    if (FAILED(folder->GetDisplayNameOf(current, SHGDN_INFOLDER, &name)))
        return 0;
    return TextOfStrRet(name, current, out, SHELL_NAME_SIZE) ? 1 : 0;
}

int CShellFolderEnum::GetPath(char *out) const
{
    out[0] = 0;
    // attributes is 0 before the first Next, so a freshly opened folder gives no path here
    // although absolute is set.
    if (!absolute || !(attributes & SFGAO_FILESYSTEM))
        return 0;
    if (!SHGetPathFromIDListA(absolute, out)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int CShellFolderEnum::GetLinkTarget(char *out) const
{
    out[0] = 0;
    if (!current || !folder || !(attributes & SFGAO_LINK))
        return 0;
    IShellLinkA *link = nullptr;
    const ITEMIDLIST *item = current;
    if (FAILED(folder->GetUIObjectOf(nullptr, 1, &item, IID_IShellLinkA, nullptr, reinterpret_cast<void **>(&link))))
        return 0;
    HRESULT hr = link->GetPath(out, MAX_PATH, nullptr, 0);
    link->Release();
    // The link answers S_FALSE when it has no path to give, so a test for failure codes alone
    // would not be enough.
    if (hr != S_OK) {
        out[0] = 0;
        return 0;
    }
    return out[0] ? 1 : 0;
}

int CShellFolderEnum::GetTypeName(char *out) const { return Shell_GetIdListTypeName(absolute, out); }

int CShellFolderEnum::GetIconIndex(UINT flags) const { return Shell_GetIdListIconIndex(absolute, flags); }

int Shell_GetIdListTypeName(const ITEMIDLIST *list, char *out)
{
    out[0] = 0;
    SHFILEINFOA info = {};
    // SHGFI_PIDL makes the call read its first argument as an ID list, hence the cast to a string
    // pointer.
    if (!list || !SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_TYPENAME))
        return 0;
    Str_CopyBoundA(out, info.szTypeName, SHELL_TYPE_NAME_SIZE);
    return out[0] ? 1 : 0;
}

int Shell_GetIdListIconIndex(const ITEMIDLIST *list, UINT flags)
{
    SHFILEINFOA info = {};
    if (!list || !SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), 0, &info, sizeof info,
                                 flags | SHGFI_PIDL | SHGFI_SYSICONINDEX))
        return -1;
    // An index into the system image list, not an icon handle, so there is nothing to destroy.
    return info.iIcon;
}

int CShellItem::Clear()
{
    delete[] text;
    text = nullptr;
    attributes = 0;
    if (!idList)
        return 0;
    CoTaskMemFree(idList);
    idList = nullptr;
    return 1;
}

int CShellItem::Assign(const CShellFolderEnum *source)
{
    // Emptied before anything is checked, so after a failed Assign the item holds nothing of its
    // earlier content.
    Clear();
    if (!source || !source->absolute)
        return 0;
    DWORD length = IdListLength(source->absolute) + sizeof(USHORT);
    idList = static_cast<ITEMIDLIST *>(CoTaskMemAlloc(length));
    if (!idList)
        return 0;
    memcpy(idList, source->absolute, length);
    attributes = source->HasCurrent() ? source->attributes : 0;

    char name[SHELL_NAME_SIZE] = "";
    char path[MAX_PATH + 1] = "";
    if (source->HasCurrent())
        source->GetName(name);
    // Only a file-system link stores its path; for the rest the second text stays empty and
    // GetPath asks the shell through the ID list. A path of 259 characters plus the backslash and
    // the terminator fills the MAX_PATH + 1 bytes exactly.
    if ((attributes & (SFGAO_FILESYSTEM | SFGAO_LINK)) == (SFGAO_FILESYSTEM | SFGAO_LINK) && source->GetPath(path)) {
        size_t pathLength = strlen(path);
        if (pathLength && path[pathLength - 1] != '\\') {
            path[pathLength] = '\\';
            path[pathLength + 1] = 0;
        }
    }
    size_t nameLength = strlen(name), pathLength = strlen(path);
    // Both texts share one block. The name "docs" and the path "C:\docs\" need 4 + 8 + 2 = 14
    // bytes, and the path starts at offset 5.
    text = new (std::nothrow) char[nameLength + pathLength + 2];
    if (!text) {
        Clear();
        return 0;
    }
    memcpy(text, name, nameLength + 1);
    memcpy(text + nameLength + 1, path, pathLength + 1);
    return 1;
}

int CShellItem::GetPath(char *out) const
{
    out[0] = 0;
    if (!idList || !(attributes & SFGAO_FILESYSTEM))
        return 0;
    // The second text begins just behind the terminator of the first.
    const char *stored = text ? text + strlen(text) + 1 : "";
    if (*stored) {
        Str_CopyBoundA(out, stored, MAX_PATH);
        return 1;
    }
    if (!SHGetPathFromIDListA(idList, out)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int CShellItem::GetIconIndex(UINT flags) const { return Shell_GetIdListIconIndex(idList, flags); }

int CShellItem::GetName(char *out) const
{
    Str_CopyBoundA(out, text ? text : "", SHELL_ITEM_NAME_SIZE);
    return out[0] ? 1 : 0;
}

int CShellItem::GetTypeName(char *out) const { return Shell_GetIdListTypeName(idList, out); }
