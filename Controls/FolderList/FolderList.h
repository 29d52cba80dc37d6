// CFolderList: lists one level of the folder hierarchy, or a whole subtree,
// into an array of result entries that can be sorted, filtered by name
// patterns and asked for icons, type names and full paths.  A level is a
// file-system folder, the computer level ":" (the drives and, with
// FL_NETWORK, the network neighbourhood), a level of the shell's network
// namespace or the share list of a server.
//
// A list belongs to one thread at a time and takes no lock; only abortRead
// may be set from another thread.  Icons and type names are fetched on
// demand, never while reading.
#pragma once

#include "TextLib/StringChain.h"

#include <windows.h>

#include <atomic>
#include <stdint.h>

class CShellFolderEnum;
class CShellItem;

// Marks the list adds to an entry's mode (the FileInfo mode bits 0 to 9).
constexpr DWORD FLM_LINK = 0x40;      // a network link (only with FLM_NETWORK)
constexpr DWORD FLM_DRIVE = 0x4000;   // a drive of the computer level
constexpr DWORD FLM_NETWORK = 0x8000; // an item of the network namespace
// The FileInfo mode bits the list keeps; the size's high part lives in its
// own field, so that it never reaches the marks above.
constexpr DWORD FLM_FILEINFO_BITS = 0x3FF;

// List flags (SetPath, Read); the low byte of the argument is ignored.
constexpr unsigned FL_SORTED = 0x100;
constexpr unsigned FL_FIRST_ONLY = 0x200;
constexpr unsigned FL_NETWORK = 0x400;
constexpr unsigned FL_REFRESH = 0x800;
constexpr unsigned FL_ALL_DIRS = 0x1000;
constexpr unsigned FL_RECURSE = 0x2000;
constexpr unsigned FL_FOLDERS = 0x4000;
constexpr unsigned FL_FOLDERS_ONLY = 0x8000;
constexpr unsigned FL_DOTDOT = 0x10000;
constexpr unsigned FL_PARTIAL = 0x20000;
constexpr unsigned FL_MATCH_FOLDERS = 0x40000;
// State bits the list keeps in its flags.
constexpr unsigned FL_ONE_PATTERN = 0x1; // the single include pattern goes to the system search
constexpr unsigned FL_OWN_DIRS = 0x2;    // entries carry their own directory

// Sort keys (low byte) and sort flags.
enum FolderSortKey {
    FLS_NAME = 0,
    FLS_TYPE = 1,
    FLS_CREATION = 2,
    FLS_ACCESS = 3,
    FLS_WRITE = 4,
    FLS_SIZE = 5,
    FLS_DIRECTORY = 6,
    FLS_EXTENSION = 7,
    FLS_ATTRIBUTES = 8,
    FLS_USER = 9
};
constexpr unsigned FLS_NATURAL = 0x2000;
constexpr unsigned FLS_NO_GROUPS = 0x4000;
constexpr unsigned FLS_DESCENDING = 0x8000;

// How the last read ended (finishState).
constexpr unsigned char FL_END_LEVEL = 0;
constexpr unsigned char FL_END_FIRST = 1;
constexpr unsigned char FL_END_ABORTED = 2;

// readState values besides 0 (nothing read) and 1 (reading).
constexpr DWORD FL_STATE_ALL_READ = 0xF0000000;
constexpr DWORD FL_STATE_PARTIAL = 0x80000000; // with the directory index
constexpr DWORD FL_STATE_NO_PATH = 0xFFFFFFFF;

// Kinds of queued directories (their user value); 0 to 0x7FFF index a
// network level's enumerator in shellEnums.
constexpr int FLD_FILE_SYSTEM = -1;
constexpr int FLD_TEXT_ONLY = 0x8000; // the folder of an item met on a network level

// Flags of AddPath.
constexpr int FLA_NO_DUPLICATE = 2;
constexpr int FLA_NO_FOLDER = 4;
constexpr int FLA_NO_FILE = 8;
// Positions of AddPath.
constexpr int FLA_APPEND = -1;
constexpr int FLA_SORTED = -2;

// Sizes of the list's buffers: the base path and every queued directory
// text stay below FL_BASE_PATH_SIZE; the path output area holds such a text
// and a name (below MAX_PATH) with its terminator; the ring keeps short
// type names.
constexpr int FL_BASE_PATH_SIZE = 520;
constexpr int FL_OUTPUT_SIZE = FL_BASE_PATH_SIZE + MAX_PATH;
constexpr int FL_RING_SIZE = 256;

// The name of the network neighbourhood on the computer level
// (Network_NeighbourhoodName of the shell helpers).
extern const char *const FolderList_NetworkName;

// The header of a result, behind the caller's extra bytes.  Packed to 4
// bytes: the string list places its user data on 4-byte boundaries.
#pragma pack(push, 4)
struct FolderListEntry {
    int userWord;          // free for the caller (sort key 9)
    const char *dirText;   // the dirQueue text of the entry's folder
    const char *typeName;  // the cached type description, null until asked
    int extOffset;         // offset of the extension in the name, -1 until asked
    int dirIndex;          // the entry's folder in dirQueue
    int shellItem;         // index in shellItems, -1 for none
    int smallIcon;         // system image index, -1 until asked
    int largeIcon;
    DWORD mode;            // FileInfo mode bits 0 to 9 plus the FLM_ marks
    DWORD size;            // low 32 bits of the size
    DWORD creation;        // Unix seconds
    DWORD access;
    DWORD write;
    DWORD sizeHigh;        // high 32 bits of the size
};
#pragma pack(pop)

// The name of a result, which follows its header.
inline const char *FolderList_EntryName(const FolderListEntry *entry)
{
    return reinterpret_cast<const char *>(entry + 1);
}

// The change callback: (user value, first index, count, event code); the
// "before" call gets the code XOR-ed with the events' mask.
typedef int (*FolderListCallback)(void *user, int first, int count, int event);
struct FolderListEvents {
    int insert;
    int remove;
    int rename;
    int sort;
    int beforeMask;
};

class CFolderList {
public:
    CFolderList(const char *path = nullptr, unsigned flags = 0, const char *include = nullptr,
                const char *exclude = nullptr);
    ~CFolderList();
    CFolderList(const CFolderList &) = delete;
    CFolderList &operator=(const CFolderList &) = delete;

    // Prepares a new listing; null releases the base path.
    void SetPath(const char *path, unsigned flags, const char *include, const char *exclude);
    // The number of results, or -1 when there is no path or nothing more to
    // read; with a path, SetPath first.
    int Read(const char *path = nullptr, unsigned flags = 0, const char *include = nullptr,
             const char *exclude = nullptr);
    // The next result, reading on as needed; null at the end.  Mode 0 the
    // name, 1 the full path, 2 the path relative to the start.
    const char *GetNext(int mode, int *length);

    int GetCount() const { return results.GetCount(); }
    FolderListEntry *GetEntry(int index) const;
    // The caller's extra bytes of a result (extraSize bytes), null past the end.
    void *GetExtra(int index) const;
    // A result's name (terminated), null past the end; its length goes to
    // `length` unless that is null.
    const char *GetName(int index, int *length) const;
    // Full (or relative) path of a result in the output buffer; null past
    // the end.
    const char *GetPath(int index, int *length, int relative);
    int GetPathLength(int index, int relative) const;
    // The directory text of an entry (relative: from relativeStart on);
    // null gives the base path, or "" when relative.
    const char *GetDirText(const FolderListEntry *entry, int relative, int *length) const;
    const char *GetLinkTarget(const FolderListEntry *entry, int *length) const;
    const char *GetExtension(FolderListEntry *entry, int *length) const;
    // System image index for the shell's file-information flags (bit 0
    // small icon), -1 when the shell has none.
    int GetIconIndex(FolderListEntry *entry, UINT flags);
    // The type description, null when the shell has none.
    const char *GetTypeName(FolderListEntry *entry, UINT flags);

    // Sorts by the key (low byte) and the FLS_ flags; returns the previous
    // readState, or the callback's answer when a callback is set.
    DWORD Sort(int key, unsigned sortFlags);
    int RemoveAll();
    int RemoveAt(int index);
    // Renames a result (-1: the one GetNext returned last); 1 or 0.
    int SetName(int index, const char *text);
    int AddPath(const char *path, int position, int flags);
    int AddPathInfo(const char *path, int position, int flags, DWORD mode, DWORD size,
                    DWORD creation, DWORD access, DWORD write);
    int AddPathWithInfo(const char *path, int position, int flags, DWORD mode, uint64_t size,
                        DWORD creation, DWORD access, DWORD write);
    int FindEntry(const char *name, int dirIndex, int length) const;
    int FindEntryInDir(const char *name, const char *dirText, int length) const;
    // Str_ChangeCaseA on every name; with CFL_CASE_DIRS also on the
    // directory texts and the base path.
    void ChangeCase(unsigned caseFlags);
    uint64_t GetTotalSize() const;
    // 4 to 4100 bytes, rounded up to a multiple of 4, only while there are
    // no results; 1 or 0.
    int SetExtraSize(int bytes);
    void SetCallback(FolderListCallback function, void *user, const FolderListEvents *events);

    // An entry of the mode with nothing known yet (no icons, type name,
    // extension offset or shell item).
    static FolderListEntry BlankEntry(DWORD mode);
    const char *BasePath() const { return basePath ? basePath : ""; }
    // Set when a network level was asked for but the system offered none
    // (no network folder, no share list); cleared by SetPath.
    bool NetworkUnavailable() const { return networkUnavailable != 0; }
    // The system error of the last folder that could not be searched since
    // SetPath (removed, unreadable), 0 when every folder could be read.
    DWORD ReadError() const { return readError; }

    unsigned char finishState = FL_END_LEVEL;
    std::atomic<unsigned char> abortRead{0};

private:
    // Reading (FolderList.cpp).
    bool SetBasePath(const char *path, unsigned &newFlags, const char *&include);
    int AddPatterns(CStringChain &patterns, const char *text, bool allPatternsCount);
    bool MatchPatterns(const char *name, int length) const;
    int QueueDirectory(const char *text, int length, int kind);
    void ReadFrom(int index);
    int ReadDirectory(int index);
    int ReadFileSystem(int index);
    int ReadComputer(int index);
    void ReadFurtherDirectories();
    bool Aborted();
    // Adds a result of the directory unless refresh mode already has it:
    // its index, or -1.
    int AddResult(const char *name, int length, int dirIndex, const FolderListEntry &info);
    int InsertResult(const char *name, int length, const FolderListEntry &entry, int position);
    void ClearResults();
    void ClearQueue();
    int DirectoryOfEntry(int queueIndex) const;
    bool IsRefreshDuplicate(const char *name, int length, int dirIndex) const;

    // Network levels (FolderListNetwork.cpp).
    int ReadShellFolder(int index);
    int ResolveNetworkPath();
    int ReadServerShares(int index);
    int AddNetworkNeighbourhood(int index, bool wantFolders);
    int AddShellEnum(CShellFolderEnum *shellEnum);
    int AddChildEnum(CShellFolderEnum *level);
    int AddShellItem(CShellItem *item, const char *text);
    void ReleaseShellObjects();

    // Output paths (FolderListEntries.cpp).
    bool EnsureOutBuffer();
    bool SelectDirectory(int dirIndex);
    const char *ComposePath(int index, int *length, int relative);

    // Sorting (FolderListSort.cpp).
    int CompareEntries(const void *a, const void *b);
    static int CompareItems(void *list, const void *a, const void *b);
    static int CompareKeyWithItem(const void *key, const void *item, void *list);
    int SortedPosition(const void *item);
    const char *SortTypeName(FolderListEntry *entry);

    // Type names (FolderListIcons.cpp).
    const char *KeepTypeName(const char *text);

    int Notify(int first, int count, int event, bool before);
    // Queues the text, the name and a separator as a directory: its index, or -1.
    int QueueSubdirectory(const char *text, int length, const char *name, int nameLength, int kind);
    bool IsFolderEntry(const FolderListEntry &entry) const { return (entry.mode & 0x10) != 0; }

public:
    // Fields kept in the order of the class's design; read-only for callers.
    DWORD relativeStart = 0;
    DWORD readState = FL_STATE_NO_PATH;
    int cursor = 0;
    int currentDir = 0;
    int endReached = 0;
    unsigned flags = 0;
    int includeCount = 0;
    int excludeCount = 0;
    int outDirLength = 0;
    int selectedDir = -1;
    int sortKey = -1;
    int extraSize = 0;
    int infoOffset = 0; // of the file information (mode) in a result's user data
    int queuedAtSetPath = 0;

private:
    char *basePath = nullptr;
    char *outBuffer = nullptr; // the path output area, then the ring
    HANDLE searchHandle = nullptr;
    // The comparison of sorted insertion while reading; null: results are appended.
    ChainItemCompareCtxFn insertCompare = nullptr;
    int lastReturned = -1;
    int ringPos = 0;
    unsigned char networkUnavailable = 0;
    DWORD readError = 0;

    void *callbackUser = nullptr;
    FolderListCallback callback = nullptr;
    FolderListEvents events = {};

    CStringChain shellItems{int(sizeof(void *))};
    CStringChain shellEnums{int(sizeof(void *))};
    CStringChain dirQueue{4};
    CStringChain results{int(sizeof(FolderListEntry))};
    CStringChain excludePatterns{4};
    CStringChain includePatterns{4};
};

// ChangeCase: also the directory texts and the base path.
constexpr unsigned CFL_CASE_DIRS = 0x100;
