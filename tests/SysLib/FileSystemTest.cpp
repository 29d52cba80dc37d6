// File-system functions on real files in a fresh temporary folder.
#include "SysLib/FileSystem.h"
#include "tests/SysLib/PathTestText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pathtest::Narrow;
using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them. Without the first test a
// path that does not exist would pass as a folder.
bool IsDir(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives the highest drive letter not in use, such as "Z:", or an empty string if C to Z are all
// taken. Bit 0 of the mask is drive A, and the search stops at bit 2, so A and B are never
// returned.
std::string AbsentDrive()
{
    DWORD mask = GetLogicalDrives();
    for (int i = 25; i >= 2; --i)
        if (!(mask >> i & 1))
            return std::string(1, char('A' + i)) + ":";
    return "";
}

// Restores the current directory and PATH a test changes.
class ProcessState {
public:
    ProcessState()
    {
        GetCurrentDirectoryA(MAX_PATH, m_cwd);
        // With no buffer the call returns the size needed including the terminator. A PATH of four
        // characters gives 5, the string grows to 5 for the second call, and the last resize cuts
        // it back to 4. An unset PATH gives 0 and leaves the string empty.
        DWORD n = GetEnvironmentVariableA("PATH", nullptr, 0);
        m_path.resize(n);
        GetEnvironmentVariableA("PATH", &m_path[0], n);
        m_path.resize(n ? n - 1 : 0);
    }
    // Runs as well when a failed ASSERT leaves the test early. The tests declare their TempDir
    // first, so this object is destroyed before it and the process has left the temporary folder
    // by then. Windows does not remove a folder that is a process's current directory.
    ~ProcessState()
    {
        SetCurrentDirectoryA(m_cwd);
        SetEnvironmentVariableA("PATH", m_path.c_str());
    }

private:
    char m_cwd[MAX_PATH];
    std::string m_path;
};

// Names that open a device or a pipe are told from disk files without
// reading them; names that do not open count as no device.
TEST(FileKind, DevicesAndPipesAreNoDiskFiles)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("f.txt"), "x"));
    // The process id keeps the names of two runs at the same time apart.
    const std::string pipeName = "\\\\.\\pipe\\QwFileKindTest" + std::to_string(GetCurrentProcessId());
    // A pipe name exists as long as an instance of it is open, so the handle is closed after the
    // last check.
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const struct {
        std::string name;
        bool device;
    } cases[] = {
        {temp.File("f.txt"), false}, {temp.File("missing.txt"), false}, {"", false},
        {"NUL", true},               {pipeName, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(File_IsDeviceA(c.name.c_str()), c.device) << c.name;
    EXPECT_FALSE(File_IsDeviceA(nullptr));
    CloseHandle(pipe);
}

TEST(FileKind, FilesDirectoriesDrives)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("f.txt"), "x"));
    EXPECT_EQ(File_PathKindA(temp.File("f.txt").c_str()), FILE_KIND_FILE);
    EXPECT_EQ(File_PathKindW(Widen(temp.File("f.txt")).c_str()), FILE_KIND_FILE);
    EXPECT_EQ(File_PathKindA(temp.Path().c_str()), FILE_KIND_DIRECTORY);
    EXPECT_EQ(File_PathKindA(temp.File("missing").c_str()), FILE_KIND_NONE);
    EXPECT_EQ(File_PathKindA("C:\\"), FILE_KIND_DRIVE);
    EXPECT_EQ(File_PathKindA("c:/"), FILE_KIND_DRIVE);
    EXPECT_EQ(File_PathKindA(nullptr), FILE_KIND_NONE);
    std::string absent = AbsentDrive();
    // With an empty string the next path would become "\x", which lies on the current drive and
    // would test something else.
    ASSERT_FALSE(absent.empty());
    EXPECT_EQ(File_PathKindA((absent + "\\x").c_str()), FILE_KIND_NONE);
    EXPECT_EQ(File_PathKindA(absent.c_str()), FILE_KIND_NONE);

    // A bare drive is the drive's current directory.
    ProcessState restore;
    // Windows keeps a current directory per drive, so "C:" can stand for the temporary folder only
    // if that folder is on C.
    ASSERT_EQ(toupper(temp.Path()[0]), 'C');
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(File_PathKindA("C:"), FILE_KIND_DRIVE);
    ASSERT_TRUE(SetCurrentDirectoryA(temp.Path().c_str()));
    EXPECT_EQ(File_PathKindA("C:"), FILE_KIND_DIRECTORY);
}

TEST(TreeCreate, CreatesMissingParentsAndReportsWhatWasThere)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("file"), "x"));
    // The results are 2 for a folder already there, 1 for one created and 0 for failure. The rows
    // run in order, as the path with the trailing backslash gives 2 because the row before it
    // created the folder. A bare server name counts as present, and a plain file, as the target or
    // on the way, is a failure.
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {temp.Path(), 2},
        {"C:\\", 2},
        {"\\\\server", 2},
        {temp.File("file"), 0},
        {temp.File("file\\below"), 0},
        {AbsentDrive() + "\\x", 0},
        {temp.File("a\\b\\c"), 1},
        {temp.File("a\\b\\c\\"), 2},
        {temp.File("n/m"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tree_CreateA(c.path.c_str()), c.expected) << c.path;
    EXPECT_TRUE(IsDir(temp.File("a\\b\\c")));
    EXPECT_TRUE(IsDir(temp.File("n\\m")));
    EXPECT_EQ(Tree_CreateW(Widen(temp.File("w\\x")).c_str()), 1);
    EXPECT_TRUE(IsDir(temp.File("w\\x")));
}

TEST(TreeCreate, KeepLengthCreatesTheFolderOfAFilePath)
{
    TempDir temp;
    std::string file = temp.File("new\\dir\\file.txt");
    // With 0xFFFF, a length beyond the end of the path, the last component is taken as a file name
    // and left out.
    EXPECT_EQ(Tree_CreateExA(file.c_str(), 0xFFFF), 1);
    EXPECT_TRUE(IsDir(temp.File("new\\dir")));
    EXPECT_FALSE(Exists(file));

    std::string path = temp.File("k\\l\\m");
    // Two characters less cuts off "\m", so the creation stops at k\l.
    EXPECT_EQ(Tree_CreateExA(path.c_str(), int(path.size()) - 2), 1);
    EXPECT_TRUE(IsDir(temp.File("k\\l")));
    EXPECT_FALSE(Exists(temp.File("k\\l\\m")));

    // A bare file name's folder is the current one, which exists.
    ProcessState restore;
    ASSERT_TRUE(SetCurrentDirectoryA(temp.Path().c_str()));
    EXPECT_EQ(Tree_CreateExA("plain.txt", 0xFFFF), 2);
    EXPECT_FALSE(Exists(temp.File("plain.txt")));
}

TEST(WholeFile, ReadLeavesTwoZeroBytesAfterTheData)
{
    TempDir temp;
    std::string path = temp.File("ten");
    ASSERT_TRUE(WriteFileBytes(path, "0123456789"));
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // The size goes in as the capacity and comes back as the count read. Two bytes are reserved
    // for the zeros, so 8 leaves room for 6 of the 10 bytes. The '#' at index 8 shows that nothing
    // is written past the capacity.
    int size = 8;
    EXPECT_EQ(File_ReadAllA(path.c_str(), buffer, &size), 6);
    EXPECT_EQ(size, 6);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(buffer, 9), std::string("012345\0\0#", 9));

    size = 16;
    EXPECT_EQ(File_ReadAllW(Widen(path).c_str(), buffer, &size), 10);
    EXPECT_EQ(std::string(buffer, 12), std::string("0123456789\0\0", 12));

    memset(buffer, '#', sizeof buffer);
    // When the file cannot be opened the two zeros are still written, so the buffer reads as empty
    // text.
    size = 8;
    EXPECT_EQ(File_ReadAllA(temp.File("missing").c_str(), buffer, &size), 0);
    EXPECT_EQ(std::string(buffer, 3), std::string("\0\0#", 3));
    // One byte cannot hold both zeros, so no data is read and the second byte is not touched.
    size = 1;
    EXPECT_EQ(File_ReadAllA(path.c_str(), buffer, &size), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0) << "left from before";
    buffer[0] = '#';
    // With no capacity at all not even the first byte may be written.
    size = 0;
    EXPECT_EQ(File_ReadAllA(path.c_str(), buffer, &size), 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(WholeFile, WriteCreatesTruncatesAndAppends)
{
    TempDir temp;
    std::string path = temp.File("w.txt"), bytes;
    // The last argument chooses between replacing the content (0) and adding to its end (1).
    EXPECT_TRUE(File_WriteAllA(path.c_str(), "hello", 5, 0));
    EXPECT_TRUE(File_WriteAllA(path.c_str(), " world", 6, 1));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "hello world");
    // Length 0 is valid and empties the file, whatever the data pointer holds. A negative length
    // is refused below.
    EXPECT_TRUE(File_WriteAllW(Widen(path).c_str(), "x", 0, 0));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(File_WriteAllA(path.c_str(), "x", -1, 0));
    // Parent folders are not created by a write, unlike in Tree_CreateA.
    EXPECT_FALSE(File_WriteAllA(temp.File("no\\such\\dir").c_str(), "x", 1, 0));
}

TEST(FileSize, ByPathHandleAndStream)
{
    TempDir temp;
    std::string path = temp.File("s");
    ASSERT_TRUE(WriteFileBytes(path, std::string(1234, 'z')));
    ULONGLONG size = 0;
    EXPECT_EQ(File_GetSizeA(path.c_str()), 1234u);
    EXPECT_EQ(File_GetSize64W(Widen(path).c_str(), &size), 1234u);
    EXPECT_EQ(size, 1234u);
    // A folder has no file size and answers like a failure, with all bits set.
    EXPECT_EQ(File_GetSizeA(temp.Path().c_str()), DWORD(-1));
    EXPECT_EQ(File_GetSize64A(temp.File("missing").c_str(), &size), DWORD(-1));
    // size held 1234 from the call before, so this shows that a failure overwrites the output as
    // well.
    EXPECT_EQ(size, ~ULONGLONG(0));

    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(File_GetHandleSize(h), 1234u);
    EXPECT_EQ(File_GetHandleSize64(h, &size), 1234u);
    EXPECT_EQ(size, 1234u);
    CloseHandle(h);
    EXPECT_EQ(File_GetHandleSize64(INVALID_HANDLE_VALUE, &size), DWORD(-1));
    EXPECT_EQ(size, ~ULONGLONG(0));

    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Position 100 is neither the start nor the end, so a function that merely rewound the stream
    // or left it at the end would be caught.
    fseek(f, 100, SEEK_SET);
    EXPECT_EQ(File_GetStreamSize(f), 1234);
    EXPECT_EQ(File_GetStreamSize64(f, &size), 1234u);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(ftell(f), 100) << "the position is restored";
    fclose(f);
    EXPECT_EQ(File_GetStreamSize(nullptr), -1);
    EXPECT_EQ(File_GetStreamSize64(nullptr, &size), DWORD(-1));
}

TEST(FileQuery, FindAndAttributeData)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("f.txt"), "abc"));
    WIN32_FIND_DATAA find;
    // The query functions answer 1 for a file, 2 for a folder and 0 for nothing found.
    EXPECT_EQ(File_GetFindDataA(temp.File("f.txt").c_str(), &find), 1);
    EXPECT_STREQ(find.cFileName, "f.txt");
    EXPECT_EQ(find.nFileSizeLow, 3u);
    // FindFirstFile itself would match f.txt here, so the wildcard has to be refused separately.
    // The record still holds the data of the call before and must come back cleared.
    EXPECT_EQ(File_GetFindDataA(temp.File("*.txt").c_str(), &find), 0) << "a pattern is no path";
    EXPECT_STREQ(find.cFileName, "");
    EXPECT_EQ(find.nFileSizeLow, 0u);
    EXPECT_EQ(find.dwFileAttributes, 0u);
    WIN32_FIND_DATAW wfind;
    EXPECT_EQ(File_GetFindDataW(Widen(temp.Path()).c_str(), &wfind), 2);

    WIN32_FILE_ATTRIBUTE_DATA data;
    EXPECT_EQ(File_GetAttributeDataA(temp.Path().c_str(), &data), 2);
    EXPECT_EQ(File_GetAttributeDataA(temp.File("f.txt").c_str(), &data), 1);
    EXPECT_EQ(File_GetAttributeDataA(temp.File("gone").c_str(), &data), 0);
    // The successful call before filled the attributes, so the zero shows that the failing one
    // cleared them.
    EXPECT_EQ(data.dwFileAttributes, 0u);
}

TEST(FileDelete, ReadOnlyFilesAreDeletedToo)
{
    TempDir temp;
    std::string path = temp.File("ro.txt");
    ASSERT_TRUE(WriteFileBytes(path, "x"));
    // DeleteFile fails on a file with this attribute, so File_DeleteA has to deal with the mark
    // itself.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(File_DeleteA(path.c_str()));
    EXPECT_FALSE(Exists(path));
    // The file is gone by now, and deleting what does not exist is a failure.
    EXPECT_FALSE(File_DeleteW(Widen(path).c_str()));
}

// a\f1, a\ro (read-only), a\sub\f2, a\sub\deep\f3
void MakeTree(const std::string &root)
{
    // Both 1 and 2 are accepted, because a deletion that keeps folders leaves some of this tree
    // behind for the next call. A failed ASSERT returns from this helper and not from the calling
    // test.
    ASSERT_NE(Tree_CreateA((root + "\\sub\\deep").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(root + "\\f1", "1"));
    ASSERT_TRUE(WriteFileBytes(root + "\\ro", "r"));
    ASSERT_TRUE(SetFileAttributesA((root + "\\ro").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteFileBytes(root + "\\sub\\f2", "2"));
    ASSERT_TRUE(WriteFileBytes(root + "\\sub\\deep\\f3", "3"));
}

TEST(TreeDelete, FlagsChooseWhatStays)
{
    TempDir temp;
    std::string a = temp.File("a");

    MakeTree(a);
    // Flag value 2 deletes the files at every level and keeps all folders.
    EXPECT_EQ(Tree_DeleteA(a.c_str(), 2), 1);
    EXPECT_TRUE(IsDir(a + "\\sub\\deep"));
    EXPECT_FALSE(Exists(a + "\\f1") || Exists(a + "\\ro") || Exists(a + "\\sub\\f2") ||
                 Exists(a + "\\sub\\deep\\f3"));

    MakeTree(a);
    // Value 1 removes everything below the root but keeps the root itself. The trailing backslash
    // must make no difference.
    EXPECT_EQ(Tree_DeleteA((a + "\\").c_str(), 1), 1);
    EXPECT_TRUE(IsDir(a));
    EXPECT_FALSE(Exists(a + "\\sub") || Exists(a + "\\f1"));

    MakeTree(a);
    // Value 0 removes the root along with its content.
    EXPECT_EQ(Tree_DeleteW(Widen(a).c_str(), 0), 1);
    EXPECT_FALSE(Exists(a));

    EXPECT_EQ(Tree_DeleteA(a.c_str(), 0), 0) << "gone already";
    EXPECT_EQ(Tree_DeleteA("", 0), 0);
}

// Makes `link` a junction (a mount-point reparse point) to `target`.
bool MakeJunction(const std::string &link, const std::string &target)
{
    // A junction is an ordinary empty directory that gets reparse data, so the folder has to exist
    // first.
    if (!CreateDirectoryA(link.c_str(), nullptr))
        return false;
    // A directory can be opened only with the backup flag. The reparse flag opens the link itself
    // and not what it leads to.
    HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::wstring substitute = L"\\??\\" + Widen(target), print = Widen(target);
    // Mount-point reparse data: tag, sizes, offsets, then both names with
    // their terminators.
    std::vector<char> data(8 + 8 + (substitute.size() + print.size() + 2) * 2);
    // Stores a 16-bit value with its low byte first, as the reparse structure expects.
    auto put16 = [&](size_t at, size_t v) { data[at] = char(v); data[at + 1] = char(v >> 8); };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(&data[0], &tag, 4);
    // The stored length leaves out the 8-byte header. For the target C:\t the substitute name has
    // 8 characters and the print name 4, so the buffer takes 16 + 14 * 2 = 44 bytes and the length
    // is 36.
    put16(4, data.size() - 8);
    put16(8, 0);
    // Name lengths are in bytes without the terminator, and offsets count from the start of the
    // name area at byte 16. In the same example the substitute name has length 16, and the print
    // name has offset 18 and length 8.
    put16(10, substitute.size() * 2);
    put16(12, (substitute.size() + 1) * 2);
    put16(14, print.size() * 2);
    memcpy(&data[16], substitute.c_str(), (substitute.size() + 1) * 2);
    // Copies the print name with its terminator: 10 bytes at position 34 in the example, which
    // ends exactly at byte 44.
    memcpy(&data[16 + (substitute.size() + 1) * 2], print.c_str(), (print.size() + 1) * 2);
    DWORD got = 0;
    BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), DWORD(data.size()),
                              nullptr, 0, &got, nullptr);
    CloseHandle(h);
    return ok;
}

// A negative value sets a time in the future: the product turns into a huge unsigned number, and
// subtracting it wraps round to an addition. -3600 thus adds 36000000000 units, one hour.
void SetWriteTimeAgo(const std::string &path, LONGLONG seconds)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= ULONGLONG(seconds * 10000000);
    FILETIME when = {t.LowPart, t.HighPart};
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The null pointers leave the creation and access times unchanged.
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    CloseHandle(h);
}

TEST(TreeDelete, OldFilesByAgeAndPattern)
{
    TempDir temp;
    std::string a = temp.File("a");
    ASSERT_EQ(Tree_CreateA((a + "\\sub").c_str()), 1);
    struct File {
        const char *name;
        // Age of the last write in seconds. With the limit of 3600 used below, 7200 is old enough
        // and 60 is not.
        LONGLONG ago;
    } files[] = {{"old.log", 7200}, {"old.TMP", 7200}, {"new.log", 60},
                 {"old.txt", 7200}, {"sub\\x.log", 7200}, {"future.log", -3600}};
    for (const File &f : files) {
        ASSERT_TRUE(WriteFileBytes(a + "\\" + f.name, "x"));
        // The time is set after the content, since writing would move it to the present again.
        SetWriteTimeAgo(a + "\\" + f.name, f.ago);
    }
    // Flag value 2 keeps the folders, as in Tree_DeleteA. The patterns are separated by semicolons
    // and ignore case, so old.TMP matches *.tmp, and they apply in subfolders too. old.txt is old
    // enough but matches no pattern.
    EXPECT_EQ(Tree_DeleteOldFilesA(a.c_str(), 2, 3600, "*.log;*.tmp", 0), 1);
    EXPECT_FALSE(Exists(a + "\\old.log") || Exists(a + "\\old.TMP") || Exists(a + "\\sub\\x.log"));
    EXPECT_TRUE(Exists(a + "\\new.log") && Exists(a + "\\old.txt") && Exists(a + "\\future.log"));

    // Age 0: everything written in the past goes; the folder that still
    // holds the future file cannot be removed.
    EXPECT_EQ(Tree_DeleteOldFilesW(Widen(a).c_str(), 0, 0, L"", 0), 0);
    // The empty pattern matches every name, so old.txt goes this time, and the emptied subfolder
    // goes with flag value 0.
    EXPECT_FALSE(Exists(a + "\\new.log") || Exists(a + "\\old.txt") || Exists(a + "\\sub"));
    EXPECT_TRUE(Exists(a + "\\future.log"));
}

// Wine 8 cannot make junctions (FSCTL_SET_REPARSE_POINT answers
// ERROR_NOT_SUPPORTED) and shows Unix symbolic links as plain folders, so
// there this test skips; on Windows it runs.
TEST(TreeDelete, LinksToDirectoriesAreNotFollowed)
{
    TempDir temp;
    std::string outside = temp.File("outside"), tree = temp.File("tree");
    ASSERT_EQ(Tree_CreateA(outside.c_str()), 1);
    ASSERT_EQ(Tree_CreateA(tree.c_str()), 1);
    ASSERT_TRUE(WriteFileBytes(outside + "\\keep.txt", "k"));
    std::string link = tree + "\\link";
    if (!MakeJunction(link, outside))
        GTEST_SKIP() << "junctions cannot be made here, error " << GetLastError();
    DWORD a = GetFileAttributesA(link.c_str());
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(a & FILE_ATTRIBUTE_REPARSE_POINT);
    // If the link led nowhere, finding keep.txt afterwards would prove nothing about following
    // links.
    ASSERT_TRUE(Exists(link + "\\keep.txt")) << "the junction leads to the outside folder";

    // Keeping folders means descending into them to delete their files. The junction carries the
    // directory attribute as well, and entering it would delete keep.txt.
    EXPECT_EQ(Tree_DeleteA(tree.c_str(), 2), 1);
    EXPECT_TRUE(Exists(outside + "\\keep.txt"));
    // Now the junction itself must go so that the tree can be removed, while its target keeps its
    // content.
    EXPECT_EQ(Tree_DeleteA(tree.c_str(), 0), 1);
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside + "\\keep.txt"));
}

TEST(PathSearch, FindsProgramsAlongPathWithExtensions)
{
    TempDir temp;
    // Declared after temp, so the old current directory is back before the temporary folder is
    // cleaned up.
    ProcessState restore;
    // The dot in "two.d" is there for the later check that an extension is looked for in the last
    // component alone.
    std::string one = temp.File("one"), two = temp.File("two.d"), cwd = temp.File("cwd");
    for (const std::string &dir : {one, two, cwd})
        ASSERT_EQ(Tree_CreateA(dir.c_str()), 1);
    ASSERT_TRUE(WriteFileBytes(two + "\\prog.bat", "@echo off"));
    ASSERT_TRUE(WriteFileBytes(two + "\\tool.exe", ""));
    ASSERT_TRUE(WriteFileBytes(cwd + "\\local.com", ""));
    ASSERT_EQ(Tree_CreateA((one + "\\prog.exe").c_str()), 1) << "a directory, not a program";
    // The list holds an empty entry and one with a trailing backslash. The results below still
    // have exactly one separator between folder and name.
    ASSERT_TRUE(
        SetEnvironmentVariableA("PATH", (one + ";;" + two + "\\;" + temp.Path()).c_str()));
    ASSERT_TRUE(SetCurrentDirectoryA(cwd.c_str()));

    char found[MAX_PATH];
    // The folder one comes first in PATH and exe first in the list, but one\prog.exe is a
    // directory and is passed over. The result is the length found, with 9 for "\prog.bat".
    EXPECT_EQ(File_SearchPathA(found, "prog", MAX_PATH, "exe;bat;com", 0),
              int(two.size() + 9));
    EXPECT_EQ(std::string(found), two + "\\prog.bat");
    // With the last argument at 1 a directory is accepted, so the same name now stops at the first
    // folder.
    EXPECT_GT(File_SearchPathA(found, "prog.exe", MAX_PATH, nullptr, 1), 0);
    EXPECT_EQ(std::string(found), one + "\\prog.exe");
    // The backslash before the name is not doubled when the folder is put in front of it.
    EXPECT_GT(File_SearchPathA(found, "\\tool.exe", MAX_PATH, nullptr, 0), 0);
    EXPECT_EQ(std::string(found), two + "\\tool.exe");
    // The current directory comes last.
    EXPECT_GT(File_SearchPathA(found, "local", MAX_PATH, "exe;com", 0), 0);
    EXPECT_EQ(std::string(found), ".\\local.com");
    // A dot in a directory of the name is no extension.
    EXPECT_GT(File_SearchPathA(found, "two.d\\prog", MAX_PATH, "bat", 0), 0);
    // The match comes through the last PATH entry, the temporary folder itself, with the relative
    // part kept in the result.
    EXPECT_EQ(std::string(found), temp.Path() + "\\two.d\\prog.bat");

    strcpy(found, "old");
    EXPECT_EQ(File_SearchPathA(found, "none", MAX_PATH, "exe;bat", 0), 0);
    EXPECT_STREQ(found, "");
    // The path has two.size() + 9 characters and needs one more for its terminator, so this buffer
    // is one too small.
    EXPECT_EQ(File_SearchPathA(found, "prog", int(two.size() + 9), "exe;bat;com", 0), 0)
        << "a candidate that does not fit is not taken";
    wchar_t wfound[MAX_PATH];
    EXPECT_GT(File_SearchPathW(wfound, L"prog", MAX_PATH, L"exe;bat", 0), 0);
    EXPECT_EQ(Narrow(wfound), two + "\\prog.bat");
}

TEST(StoredCase, ExactCaseAndShortNames)
{
    TempDir temp;
    ASSERT_EQ(Tree_CreateA(temp.File("MixedCase\\SubDir").c_str()), 1);
    ASSERT_TRUE(WriteFileBytes(temp.File("MixedCase\\SubDir\\File.TXT"), ""));
    std::string typed = temp.Path() + "\\mixedcase\\SUBDIR\\file.txt";
    char out[400];
    int n = Path_ExactCaseA(out, typed.c_str(), sizeof out);
    EXPECT_EQ(std::string(out), temp.File("MixedCase\\SubDir\\File.TXT"));
    EXPECT_EQ(n, int(strlen(out)));

    // Components that exist get their stored case. From the first one that does not, the text
    // stays as typed, the wildcard included.
    std::string partly = temp.Path() + "\\mixedcase\\nothere\\*.TXT";
    Path_ExactCaseA(out, partly.c_str(), sizeof out);
    EXPECT_EQ(std::string(out), temp.Path() + "\\MixedCase\\nothere\\*.TXT");
    wchar_t wout[400];
    EXPECT_GT(Path_ExactCaseW(wout, Widen(typed).c_str(), 400), 0);
    EXPECT_EQ(Narrow(wout), temp.File("MixedCase\\SubDir\\File.TXT"));
    // n is the length without the terminator, so a buffer of n is one character short. The output
    // is emptied rather than cut off.
    EXPECT_EQ(Path_ExactCaseA(out, typed.c_str(), n), 0) << "does not fit";
    EXPECT_STREQ(out, "");

    std::string longName = temp.File("A long folder name");
    ASSERT_EQ(Tree_CreateA(longName.c_str()), 1);
    char expected[MAX_PATH];
    // The expected name comes from the system because short names can be turned off for a volume,
    // in which case the long name is returned.
    ASSERT_GT(GetShortPathNameA(longName.c_str(), expected, MAX_PATH), 0u);
    EXPECT_GT(Path_ShortNameA(out, longName.c_str(), sizeof out), 0);
    EXPECT_STRCASEEQ(out, expected);
}

TEST(CompareContent, SameBytesOnly)
{
    TempDir temp;
    // The two differ in the last of 5000 bytes, so a comparison that stops early would call them
    // equal.
    std::string big(5000, 'q'), other = big;
    other.back() = 'r';
    ASSERT_TRUE(WriteFileBytes(temp.File("e1"), ""));
    ASSERT_TRUE(WriteFileBytes(temp.File("e2"), ""));
    ASSERT_TRUE(WriteFileBytes(temp.File("b1"), big));
    ASSERT_TRUE(WriteFileBytes(temp.File("b2"), big));
    ASSERT_TRUE(WriteFileBytes(temp.File("b3"), other));
    // Has b1 as its beginning and one byte more, so equal content up to the shorter length must
    // not be enough.
    ASSERT_TRUE(WriteFileBytes(temp.File("b4"), big + "x"));
    auto cmp = [&](const char *a, const char *b) {
        return File_CompareContentA(temp.File(a).c_str(), temp.File(b).c_str());
    };
    // Two empty files count as equal, whereas a file that cannot be opened gives 0 like a
    // difference.
    EXPECT_EQ(cmp("e1", "e2"), 1);
    EXPECT_EQ(cmp("b1", "b2"), 1);
    EXPECT_EQ(cmp("b1", "b3"), 0);
    EXPECT_EQ(cmp("b1", "b4"), 0);
    EXPECT_EQ(cmp("b1", "missing"), 0);
    EXPECT_EQ(File_CompareContentW(Widen(temp.File("b2")).c_str(), Widen(temp.File("b1")).c_str()), 1);
}

} // namespace
