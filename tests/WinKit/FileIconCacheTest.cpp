#include "WinKit/FileIconCache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stand-ins for the system calls: counted, with a clock the test moves.
struct FakeShell {
    static int fileInfoCalls;
    static int driveMaskCalls;
    static DWORD now;
    static std::string lastPath;

    // The answer encodes the variant asked for: SHGFI_SMALLICON is 1 and SHGFI_OPENICON is 2, so a
    // small icon gives 101, an open one 102 and a plain large one 100.
    static DWORD_PTR WINAPI GetFileInfo(LPCSTR path, DWORD, SHFILEINFOA *info, UINT, UINT flags)
    {
        ++fileInfoCalls;
        lastPath = path;
        info->iIcon = 100 + static_cast<int>(flags & 3);
        return 1;
    }
    // Counts the call, then returns bits 2 and 5, which stand for drives C and F.
    static DWORD WINAPI GetLogicalDrives() { return ++driveMaskCalls, 0x24; }
    // Only a capital R counts as removable, so the three-second test below also relies on the root
    // being passed in upper case.
    static UINT WINAPI GetDriveType(LPCSTR root) { return root[0] == 'R' ? DRIVE_REMOVABLE : DRIVE_FIXED; }
    static DWORD WINAPI GetTickCount() { return now; }
};
int FakeShell::fileInfoCalls = 0;
int FakeShell::driveMaskCalls = 0;
DWORD FakeShell::now = 0;
std::string FakeShell::lastPath;

class FakeShellCalls {
public:
    // Counters start at 0 for each test, but the clock only moves forward, because the shared
    // cache may still hold times from an earlier test.
    FakeShellCalls() : m_saved(ShellCache_Calls)
    {
        ShellCache_Calls = {FakeShell::GetFileInfo, FakeShell::GetLogicalDrives, FakeShell::GetDriveType,
                            FakeShell::GetTickCount};
        FakeShell::fileInfoCalls = FakeShell::driveMaskCalls = 0;
        FakeShell::now += 100000;  // past every time-out of earlier tests
    }
    ~FakeShellCalls() { ShellCache_Calls = m_saved; }

private:
    ShellCacheCalls m_saved;
};

} // namespace

TEST(FileIconCache, ExtensionsShareEntriesByTheirFirstEightBytes)
{
    CFileIconCache &cache = FileIconCache_Instance;
    FileIconCacheEntry *txt = cache.FindExtA("TXT");
    ASSERT_NE(nullptr, txt);
    EXPECT_EQ(txt, cache.FindExtA("txt"));
    EXPECT_EQ(txt, cache.FindExtW(L"tXt"));
    EXPECT_EQ(0, std::memcmp(txt->key, "txt\0\0\0\0\0", 8));
    // The two names differ only in their ninth byte, which is not part of the key, so they get the
    // same entry.
    EXPECT_EQ(cache.FindExtA("abcdefgh1"), cache.FindExtA("abcdefgh2"));
    EXPECT_NE(txt, cache.FindExtA("txt2"));

    // Bytes from 0x80 up (and wide units above 127) are one key byte 0xFF.
    FileIconCacheEntry *umlaut = cache.FindExtA("\xE4x");
    EXPECT_EQ(umlaut, cache.FindExtW(L"\x20ACx"));
    EXPECT_EQ(0, std::memcmp(umlaut->key, "\xFFx\0\0\0\0\0\0", 8));

    FileIconCacheEntry *fresh = cache.FindExtA("neverseen");
    // -1 marks an icon that has not been asked for yet.
    for (int icon : fresh->icon)
        EXPECT_EQ(-1, icon);
    EXPECT_EQ(nullptr, fresh->typeName);

    // The length counts, not the terminator of the source: 4 bytes of "Textdatei" come back as
    // "Text" with an end of their own.
    const char *name = cache.AddTypeName("Textdatei", 4);
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("Text", name);
}

TEST(FileIconCache, IconsByExtensionAskTheShellOnce)
{
    FakeShellCalls fake;
    const UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON;
    // The extension starts at the last dot, so the one in "dir.x" does not matter, and QWZ and qwz
    // share one entry.
    EXPECT_EQ(101, Shell_GetFileIconIndex("C:\\dir.x\\file.QWZ", flags));
    EXPECT_EQ(1, FakeShell::fileInfoCalls);
    EXPECT_EQ(101, Shell_GetFileIconIndex("other.qwz", flags));
    EXPECT_EQ(1, FakeShell::fileInfoCalls);
    // Another variant of the same extension is its own request.
    EXPECT_EQ(102, Shell_GetFileIconIndex("other.qwz", SHGFI_USEFILEATTRIBUTES | SHGFI_OPENICON));
    EXPECT_EQ(2, FakeShell::fileInfoCalls);
    // Without the attributes flag the file itself decides: no caching.
    Shell_GetFileIconIndex("other.qwz", SHGFI_SMALLICON);
    Shell_GetFileIconIndex("other.qwz", SHGFI_SMALLICON);
    EXPECT_EQ(4, FakeShell::fileInfoCalls);
    // A separator after the last dot: no extension.
    FileIconCacheEntry *none = FileIconCache_Instance.FindExtA("");
    none->icon[1] = 55;
    EXPECT_EQ(55, Shell_GetFileIconIndex("dir.d\\README", flags));
    EXPECT_EQ(4, FakeShell::fileInfoCalls);
}

TEST(FileIconCache, DriveIconsAndMask)
{
    FakeShellCalls fake;
    // A character that is not a drive letter gives -2, which differs from the -1 of an icon not
    // yet fetched.
    EXPECT_EQ(-2, Drive_GetIconIndex('1', 0));
    // A root with an invalid letter is the shell's to answer.
    EXPECT_EQ(100, Shell_GetFileIconIndex("1:", 0));
    FakeShell::fileInfoCalls = 0;

    // A drive root is answered by the drive cache.
    EXPECT_EQ(101, Shell_GetFileIconIndex("r:\\", SHGFI_SMALLICON));
    EXPECT_EQ("R:\\", FakeShell::lastPath);
    EXPECT_EQ(1, FakeShell::fileInfoCalls);
    // A removable drive is asked again after three seconds.
    FakeShell::now += 2999;
    // At 2999 ms the stored icon still holds; one more millisecond makes 3000 and the shell is
    // asked again.
    Drive_GetIconIndex('R', DRIVE_ICON_SMALL);
    EXPECT_EQ(1, FakeShell::fileInfoCalls);
    FakeShell::now += 1;
    Drive_GetIconIndex('R', DRIVE_ICON_SMALL);
    EXPECT_EQ(2, FakeShell::fileInfoCalls);

    // A fixed drive: each size once, then kept.
    FakeShell::fileInfoCalls = 0;
    EXPECT_EQ(101, Drive_GetIconIndex('F', DRIVE_ICON_SMALL));
    // The lower-case letter means the same drive. Large and small are separate requests, so the
    // count ends at 2 and stays there a minute later.
    EXPECT_EQ(100, Drive_GetIconIndex('f', 0));
    FakeShell::now += 60000;
    Drive_GetIconIndex('F', DRIVE_ICON_SMALL);
    Drive_GetIconIndex('F', 0);
    EXPECT_EQ(2, FakeShell::fileInfoCalls);

    // The mask is kept for less than a second: at 999 ms it is still the stored one, at 1000 ms
    // the system is asked again.
    EXPECT_EQ(0x24u, Drive_GetLogicalMask());
    FakeShell::now += 999;
    EXPECT_EQ(0x24u, Drive_GetLogicalMask());
    EXPECT_EQ(1, FakeShell::driveMaskCalls);
    FakeShell::now += 1;
    Drive_GetLogicalMask();
    EXPECT_EQ(2, FakeShell::driveMaskCalls);
}

TEST(FileIconCache, RealShellAnswers)
{
    EXPECT_GE(Shell_GetFileIconIndex("x.txt", SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON), 0);
    EXPECT_GE(Shell_GetFolderIconIndex(SHGFI_SMALLICON), 0);
    HIMAGELIST list = Shell_GetSysImageList(0);
    EXPECT_NE(nullptr, list);
    EXPECT_EQ(list, Shell_GetSysImageListSmall(0));
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(static_cast<char>(std::toupper(static_cast<BYTE>(system[0]))), Drive_GetSystemLetter());
}

namespace {

struct InsertJob {
    int thread;
    // Two entries per step: the thread's own at 2 * i, the shared one at 2 * i + 1.
    std::vector<FileIconCacheEntry *> entries;
};

DWORD WINAPI InsertMany(void *parameter)
{
    auto *job = static_cast<InsertJob *>(parameter);
    char extension[16];
    for (int i = 0; i < 400; ++i) {
        // Each thread its own extensions, and one shared extension per step.
        std::snprintf(extension, sizeof extension, "t%d%04d", job->thread, i);
        FileIconCacheEntry *own = FileIconCache_Instance.FindExtA(extension);
        // No lock is needed here, since only this thread writes to the entry of its own extension.
        own->icon[0] = i;
        job->entries.push_back(own);
        std::snprintf(extension, sizeof extension, "s%04d", i);
        job->entries.push_back(FileIconCache_Instance.FindExtA(extension));
        char name[16];
        std::snprintf(name, sizeof name, "T%d", i);
        // The result is not checked; the call makes both threads add type names while entries are
        // being inserted.
        FileIconCache_Instance.AddTypeName(name, static_cast<int>(std::strlen(name)));
    }
    return 0;
}

} // namespace

TEST(FileIconCache, EntriesStayValidWhileOtherThreadsInsert)
{
    InsertJob jobs[2] = {{1, {}}, {2, {}}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, InsertMany, &jobs[i], 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, threads, TRUE, 30000));
    for (HANDLE thread : threads)
        CloseHandle(thread);

    for (const InsertJob &job : jobs) {
        for (int i = 0; i < 400; ++i) {
            char key[9] = {};
            std::snprintf(key, sizeof key, "t%d%04d", job.thread, i);
            FileIconCacheEntry *own = job.entries[2 * i];
            // Thread 1 at step 7 has the key "t10007": six bytes, short enough that no two keys
            // merge in the eight-byte limit.
            EXPECT_EQ(0, std::memcmp(own->key, key, 6)) << key;
            EXPECT_EQ(i, own->icon[0]);
            // Finding the same address again shows that later inserts did not move the entry.
            EXPECT_EQ(own, FileIconCache_Instance.FindExtA(key));
        }
    }
    // Both threads raced to insert each shared extension, yet must have received one and the same
    // entry.
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(jobs[0].entries[2 * i + 1], jobs[1].entries[2 * i + 1]) << i;
}
