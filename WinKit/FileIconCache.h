// Process-wide caches of shell icons: per file extension the four icon
// variants and the type description, per drive letter the drive's icon and
// type, the logical drive mask, the system drive letter and the system image
// list.  Icon indexes refer to the system image list.
//
// The extension cache is shared with worker threads: its lookups run under
// a critical section.  Entries are records of their own that stay where
// they are until the process ends, so a returned entry remains valid while
// other threads add extensions; its fields are plain values that every
// filler writes alike.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

class CRecordList;
class CBlockList;

struct FileIconCacheEntry {
    char key[8];           // first 8 bytes of the extension, lower-cased, NUL-padded
    int icon[4];           // by SHGFI_SMALLICON | SHGFI_OPENICON; -1 = not known yet
    const char *typeName;  // in the type-name pool; null = not known yet
};

class CFileIconCache {
public:
    // Frees every bucket with its records and the type-name pool.
    void Free();
    // The entry of an extension (the text after the dot), created at its
    // sorted place when missing.  Null only when memory runs out.
    FileIconCacheEntry *FindExtA(const char *extension);
    FileIconCacheEntry *FindExtW(const wchar_t *extension);
    // Keeps a copy of the first `length` bytes of the text until exit.
    const char *AddTypeName(const char *text, int length);

    CRecordList **buckets;  // 27 sorted lists: 0 for keys not starting with 'a'..'z'
    CBlockList *pool;       // owned copies of the type names
    CRITICAL_SECTION lock;
};

// The cache, built by a static initialiser and freed at exit.
extern CFileIconCache FileIconCache_Instance;

void FileIconCache_Construct(CFileIconCache *cache);
void FileIconCache_StaticInit();
void FileIconCache_AtExit();

// The system image index of a file's icon for the shell flags; -1 on failure.
// With SHGFI_USEFILEATTRIBUTES the icon depends on the extension only and
// is cached per extension; "X:" and "X:\" are drive roots.
int Shell_GetFileIconIndex(const char *path, UINT flags);
// The index of a folder's icon for the shell flags; -1 on failure.
int Shell_GetFolderIconIndex(UINT flags);
// The system image list of small icons, fetched once per flag value (zero
// or non-zero).
HIMAGELIST Shell_GetSysImageList(int flag);
HIMAGELIST Shell_GetSysImageListSmall(int flag);

// Bit 0 of the flags of Drive_GetIconIndex: the small icon.
constexpr int DRIVE_ICON_SMALL = 1;
// The index of a drive root's icon: -2 for a letter outside 'A'..'Z' in
// either case, -1 when the shell fails.  Icons of drives that are not fixed
// are fetched again when older than three seconds.
int Drive_GetIconIndex(int letter, int flags);
// The logical drive mask, asked of the system at most once a second.
DWORD Drive_GetLogicalMask();
// The upper-case letter of the system drive.
char Drive_GetSystemLetter();

// The system calls the caches make; tests replace them to count and steer
// the calls.
struct ShellCacheCalls {
    DWORD_PTR(WINAPI *getFileInfo)(LPCSTR path, DWORD attributes, SHFILEINFOA *info, UINT size, UINT flags);
    DWORD(WINAPI *getLogicalDrives)();
    UINT(WINAPI *getDriveType)(LPCSTR root);
    DWORD(WINAPI *getTickCount)();
};
extern ShellCacheCalls ShellCache_Calls;
