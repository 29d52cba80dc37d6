/*
 * Answers icon, drive and system-image-list queries from memory and asks the shell or the system
 * only for what is unknown or too old. Extension icons live in sorted record lists, chosen by
 * first letter, which a lock guards together with the pool of type names. Shell_GetFileIconIndex
 * reads an extension's entry, passes drive roots to the per-letter table, and stores what the
 * shell reports. The static initialiser has to run before the first extension lookup, because it
 * prepares the lock.
 */
#include "WinKit/FileIconCache.h"

#include "TextLib/BlockList.h"
#include "TextLib/RecordList.h"

#include <cstdlib>
#include <cstring>
#include <new>

ShellCacheCalls ShellCache_Calls = {SHGetFileInfoA, GetLogicalDrives, GetDriveTypeA, GetTickCount};

CFileIconCache FileIconCache_Instance;

namespace {

constexpr int kBucketCount = 27;
constexpr int kKeySize = 8;
constexpr DWORD kDriveIconLifetime = 2999;  // ms, for drives that are not fixed
constexpr DWORD kDriveMaskLifetime = 1000;  // ms

static_assert(sizeof(void *) != 4 || sizeof(FileIconCacheEntry) == 28, "entries are 28-byte records");

// Runs the static construction of the cache among the program's initialisers.
struct StaticInit {
    StaticInit() { FileIconCache_StaticInit(); }
} staticInit;

class Lock {
public:
    explicit Lock(CRITICAL_SECTION &section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~Lock() { LeaveCriticalSection(&m_section); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    CRITICAL_SECTION &m_section;
};

// Folds ASCII case by hand, independent of the locale, and maps everything from 0x80 up to 0xFF.
// Applying it twice changes nothing, which FindExtW relies on when it passes a folded key to
// FindExtA.
BYTE KeyByte(unsigned value)
{
    if (value >= 0x80)
        return 0xFF;
    if (value >= 'A' && value <= 'Z')
        return static_cast<BYTE>(value - 'A' + 'a');
    return static_cast<BYTE>(value);
}

// Expects a byte already folded by KeyByte: "txt" goes to bucket 20, "7z" and an empty extension
// to bucket 0.
int BucketOf(BYTE first)
{
    return first >= 'a' && first <= 'z' ? first - 'a' + 1 : 0;
}

struct DriveIcon {
    int index;     // -1 until fetched
    DWORD fetched; // tick of the fetch
    // Needed because the table starts zeroed and 0 is a valid image index. It is set after a
    // failed fetch too, so -1 is remembered like a real index.
    bool known;
};

struct DriveCache {
    UINT type;  // 0 until known
    DriveIcon icons[2]; // large, small
};

DriveCache driveCache[26] = {};
DWORD driveMask = 0;
DWORD driveMaskTime = 0;
char systemLetter = 0;
HIMAGELIST sysImageLists[2] = {};

int FetchIcon(const char *path, DWORD attributes, UINT flags)
{
    SHFILEINFOA info = {};
    if (!ShellCache_Calls.getFileInfo(path, attributes, &info, sizeof info, flags | SHGFI_SYSICONINDEX))
        return -1;
    return info.iIcon;
}

bool IsDriveRoot(const char *path)
{
    return path[0] && path[1] == ':' &&
           (path[2] == 0 || ((path[2] == '\\' || path[2] == '/') && path[3] == 0));
}

// The text after the last '.' behind the last separator; empty without one.
const char *ExtensionOf(const char *path)
{
    const char *extension = "";
    for (const char *p = path; *p; ++p) {
        // A separator discards a dot seen in a folder name: "a.b\c" gives an empty text,
        // "x.tar.gz" gives "gz".
        if (*p == '\\' || *p == '/')
            extension = "";
        else if (*p == '.')
            extension = p + 1;
    }
    return extension;
}

} // namespace

void FileIconCache_Construct(CFileIconCache *cache)
{
    cache->buckets = nullptr;
    cache->pool = nullptr;
    InitializeCriticalSection(&cache->lock);
}

void FileIconCache_AtExit()
{
    // Free enters the lock, so the section can be deleted only afterwards.
    FileIconCache_Instance.Free();
    DeleteCriticalSection(&FileIconCache_Instance.lock);
}

void FileIconCache_StaticInit()
{
    FileIconCache_Construct(&FileIconCache_Instance);
    std::atexit(FileIconCache_AtExit);
}

void CFileIconCache::Free()
{
    Lock hold(lock);
    if (buckets) {
        for (int i = 0; i < kBucketCount; ++i)
            delete buckets[i];
        delete[] buckets;
        buckets = nullptr;
    }
    delete pool;
    pool = nullptr;
}

FileIconCacheEntry *CFileIconCache::FindExtA(const char *extension)
{
    // A key of eight characters has no terminator, hence the comparisons over kKeySize bytes.
    // Longer extensions are cut, so "download1" and "download2" share one entry; null is treated
    // like an empty extension.
    char key[kKeySize] = {};
    for (int i = 0; i < kKeySize && extension && extension[i]; ++i)
        key[i] = static_cast<char>(KeyByte(static_cast<BYTE>(extension[i])));

    Lock hold(lock);
    if (!buckets) {
        buckets = new (std::nothrow) CRecordList *[kBucketCount]();
        if (!buckets)
            return nullptr;
    }
    CRecordList *&bucket = buckets[BucketOf(static_cast<BYTE>(key[0]))];
    if (!bucket) {
        bucket = new (std::nothrow) CRecordList(sizeof(FileIconCacheEntry));
        if (!bucket)
            return nullptr;
    }
    // The position is either that of the key or the place that keeps the list sorted, so the
    // record found there must still be compared before a new one is inserted.
    int position = bucket->BinarySearchBytes(key, 0, bucket->GetCount(), kKeySize, 0, BSEARCH_INSERT);
    FileIconCacheEntry copy;
    auto *entry = static_cast<FileIconCacheEntry *>(bucket->GetRecord(position, &copy));
    if (entry && std::memcmp(entry->key, key, kKeySize) == 0)
        return entry;
    entry = static_cast<FileIconCacheEntry *>(bucket->InsertNew(position, nullptr));
    if (!entry)
        return nullptr;
    std::memcpy(entry->key, key, kKeySize);
    for (int &icon : entry->icon)
        icon = -1;
    entry->typeName = nullptr;
    return entry;
}

FileIconCacheEntry *CFileIconCache::FindExtW(const wchar_t *extension)
{
    char key[kKeySize + 1] = {};
    for (int i = 0; i < kKeySize && extension && extension[i]; ++i)
        key[i] = static_cast<char>(KeyByte(extension[i]));
    return FindExtA(key);
}

const char *CFileIconCache::AddTypeName(const char *text, int length)
{
    if (!text || length < 0)
        return nullptr;
    // The text need not be terminated but must have `length` readable bytes. The copy is made
    // before entering the lock, and freed again if the pool cannot take it.
    auto *copy = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    Lock hold(lock);
    if (!pool)
        pool = new (std::nothrow) CBlockList(1);
    if (!pool || pool->Insert(copy) < 0) {
        std::free(copy);
        return nullptr;
    }
    return copy;
}

int Shell_GetFileIconIndex(const char *path, UINT flags)
{
    if (!path)
        return -1;
    FileIconCacheEntry *entry = nullptr;
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        entry = FileIconCache_Instance.FindExtA(ExtensionOf(path));
        if (entry && entry->icon[flags & 3] != -1)
            return entry->icon[flags & 3];
    }
    if (IsDriveRoot(path)) {
        int index = Drive_GetIconIndex(path[0], (flags & SHGFI_SMALLICON) ? DRIVE_ICON_SMALL : 0);
        if (index != -2)
            return index;
    }
    int index = FetchIcon(path, FILE_ATTRIBUTE_NORMAL, flags);
    // A failure is not stored, so the next call asks the shell again.
    if (index >= 0 && entry)
        entry->icon[flags & 3] = index;
    return index;
}

int Shell_GetFolderIconIndex(UINT flags)
{
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the directory attribute, so no folder of this
    // name has to exist.
    return FetchIcon("Hallo", FILE_ATTRIBUTE_DIRECTORY, flags | SHGFI_USEFILEATTRIBUTES);
}

HIMAGELIST Shell_GetSysImageList(int flag)
{
    HIMAGELIST &cached = sysImageLists[flag ? 1 : 0];
    if (!cached) {
        // The desktop: an item ID list that holds only its terminator.
        static const USHORT desktop = 0;
        SHFILEINFOA info = {};
        cached = reinterpret_cast<HIMAGELIST>(
            ShellCache_Calls.getFileInfo(reinterpret_cast<LPCSTR>(&desktop), 0, &info, sizeof info,
                                         SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    }
    return cached;
}

HIMAGELIST Shell_GetSysImageListSmall(int flag)
{
    return Shell_GetSysImageList(flag);
}

int Drive_GetIconIndex(int letter, int flags)
{
    if (letter >= 'a' && letter <= 'z')
        letter -= 'a' - 'A';
    if (letter < 'A' || letter > 'Z')
        return -2;
    DriveCache &drive = driveCache[letter - 'A'];
    DriveIcon &icon = drive.icons[(flags & DRIVE_ICON_SMALL) ? 1 : 0];
    DWORD now = ShellCache_Calls.getTickCount();
    // A fixed drive's icon, once known, is kept until the process ends. For others the unsigned
    // difference survives the wrap of the tick count: fetched at 0xFFFFFFF0 and asked at 5 gives
    // an age of 21 ms.
    bool stale = drive.type == DRIVE_FIXED ? !icon.known
                                           : drive.type == 0 || !icon.known || now - icon.fetched > kDriveIconLifetime;
    if (!stale)
        return icon.index;
    char root[4] = {static_cast<char>(letter), ':', '\\', 0};
    icon.index = FetchIcon(root, FILE_ATTRIBUTE_DIRECTORY,
                           SHGFI_USEFILEATTRIBUTES | ((flags & DRIVE_ICON_SMALL) ? SHGFI_SMALLICON : 0));
    drive.type = ShellCache_Calls.getDriveType(root);
    icon.fetched = now;
    icon.known = true;
    return icon.index;
}

DWORD Drive_GetLogicalMask()
{
    DWORD now = ShellCache_Calls.getTickCount();
    // A mask of 0 counts as unknown, so a failed query is repeated without waiting for the second
    // to pass.
    if (driveMask == 0 || now - driveMaskTime >= kDriveMaskLifetime) {
        driveMask = ShellCache_Calls.getLogicalDrives();
        driveMaskTime = now;
    }
    return driveMask;
}

char Drive_GetSystemLetter()
{
    if (systemLetter)
        return systemLetter;
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    char first = length > 0 && length < MAX_PATH ? directory[0] : 0;
    if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
    if (first >= 'A' && first <= 'Z') {
        systemLetter = first;
        return systemLetter;
    }
    DWORD mask = Drive_GetLogicalMask();
    // 'C' stands if the mask has no bit from C: up. With mask 0x19 (A, D and E) the loop starts at
    // bit 2 and settles on 'D'.
    systemLetter = 'C';
    for (int i = 'C' - 'A'; i < 26; ++i)
        if (mask & (1u << i)) {
            systemLetter = static_cast<char>('A' + i);
            break;
        }
    return systemLetter;
}
