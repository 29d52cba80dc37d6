// Protected copy, numbered backups, replacement and temporary names on real
// files in fresh temporary folders.
#include "SysLib/FileCopy.h"
#include "SysLib/FileCopy_CStr.h"
#include "tests/SysLib/PathTestText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

// Stands for a file that could not be read, so that a missing file and an empty one compare as
// different. No test may use this text as file contents.
const char kMissing[] = "<missing>";

std::string Content(const std::string &path)
{
    std::string bytes;
    return ReadFileBytes(path, bytes) ? bytes : kMissing;
}
// True for folders as well as files; IsDir tells them apart.
bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool IsDir(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // The failure value has all bits set, the directory bit included, so it must be ruled out
    // first or a missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
// Gives the same n letters on each call, so expected contents can be built again instead of kept.
// The pattern repeats after 26 bytes, which does not divide 4096, so a lost or doubled block of
// that size changes the result.
std::string Bytes(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i * 7 % 26);
    return s;
}
// The leaf name of a folder below the temporary directory.
std::string Leaf(const std::string &path) { return path.substr(path.find_last_of('\\') + 1); }

// The target holds `bytes` and no staging file is left beside it.
void ExpectTarget(const std::string &target, const std::string &bytes)
{
    EXPECT_EQ(Content(target), bytes);
    // The copy builds its data under the target's name with this ending before it takes the
    // target's place; a leftover would mean that the copy did not tidy up.
    EXPECT_FALSE(Exists(target + ".cfp.tmp"));
}

// --- File_CopyExA ---------------------------------------------------------

TEST(FileCopyEx, ResultsTable)
{
    // Each row runs in its own folder with the same surroundings: a file "old", a folder "dir" and
    // no folder "sub". The results are 1 for done, 0 for cancelled and negative values for the
    // different failures.
    struct Case {
        const char *what;
        DWORD flags;
        size_t sourceSize;    // 0 with noSource: no source file
        bool noSource;
        const char *target;   // relative; "dir" is an existing folder, "old" an existing file
        // Copied to a variable whose address goes to the call; a nonzero value stops the copy from
        // the start.
        BYTE cancel;
        int expected;
        // A cancelled copy leaves 0 here, or the full 9000 with COPYEX_COUNT_SKIPPED, so that a
        // total over many files can still reach its end.
        ULONGLONG progress;   // counter after the call
        const char *targetAfter;  // kMissing, "old", or "src" for the source's bytes
    } cases[] = {
        {"empty file", 0, 0, false, "new", 0, 1, 0, "src"},
        {"staged", COPYEX_STAGE, 10000, false, "new", 0, 1, 10000, "src"},
        {"staged over a file", COPYEX_STAGE, 9000, false, "old", 0, 1, 9000, "src"},
        {"over a file", 0, 5000, false, "old", 0, 1, 5000, "src"},
        {"cancel", 0, 9000, false, "new", 1, 0, 0, kMissing},
        {"cancel counts the rest", COPYEX_COUNT_SKIPPED, 9000, false, "new", 1, 0, 9000, kMissing},
        {"cancel keeps the old file", 0, 9000, false, "old", 1, 0, 0, "old"},
        {"exists as file", COPYEX_FAIL_IF_EXISTS, 10, false, "old", 0, -1, 0, "old"},
        {"exists as folder", COPYEX_FAIL_IF_EXISTS, 10, false, "dir", 0, -2, 0, kMissing},
        {"onto a folder", 0, 10, false, "dir", 0, -2, 0, kMissing},
        {"missing folder", 0, 10, false, "sub\\new", 0, -2, 0, kMissing},
        {"creates the folder", COPYEX_CREATE_DIR, 10, false, "sub\\new", 0, 1, 10, "src"},
        {"no source", 0, 0, true, "new", 0, -3, 0, kMissing},
    };
    for (const Case &c : cases) {
        TempDir temp;
        std::string source = temp.File("source.bin"), target = temp.File(c.target);
        std::string bytes = Bytes(c.sourceSize);
        if (!c.noSource) {
            ASSERT_TRUE(WriteFileBytes(source, bytes));
        }
        ASSERT_TRUE(WriteFileBytes(temp.File("old"), "old"));
        ASSERT_TRUE(CreateDirectoryA(temp.File("dir").c_str(), nullptr));
        // Both start at a value that no row expects, which proves that the call sets them even
        // when it fails or finds no source.
        ULONGLONG progress = 77, size = 77;
        BYTE cancel = c.cancel;
        // The two 64-bit flags tell the call that the pointers lead to ULONGLONG variables.
        // Without them it treats both as DWORD, as the next test does.
        int result = File_CopyExA(c.flags | COPYEX_PROGRESS64 | COPYEX_SIZE64, source.c_str(),
                                  target.c_str(), &progress, &size, &cancel);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(progress, c.progress) << c.what;
        // The size is reported for failed and cancelled copies too; without a source it becomes 0.
        EXPECT_EQ(size, c.sourceSize) << c.what;
        // For the rows aimed at "dir" the target is still a folder and has no contents to compare,
        // so their last column is not used.
        if (!IsDir(target)) {
            std::string expected = c.targetAfter == std::string("src") ? bytes : c.targetAfter;
            EXPECT_EQ(Content(target), expected) << c.what;
        }
        // The staging name is built from at most 252 characters of the target; with the eight of
        // the ending that makes 260, the value of MAX_PATH. Shorter targets keep their full name.
        EXPECT_FALSE(Exists(target.substr(0, 252) + ".cfp.tmp")) << c.what;
        EXPECT_EQ(Content(source), c.noSource ? kMissing : bytes) << c.what;
    }
}

TEST(FileCopyEx, ThirtyTwoBitCounterKeptOnRequest)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("a"), Bytes(5000)));
    // With COPYEX_KEEP_PROGRESS the 5000 bytes are added to the starting 1000, giving 6000, so one
    // counter can run over several files. The size has no such flag and is simply set.
    DWORD progress = 1000, size = 0;
    EXPECT_EQ(File_CopyExA(COPYEX_KEEP_PROGRESS, temp.File("a").c_str(), temp.File("b").c_str(),
                           &progress, &size, nullptr),
              1);
    EXPECT_EQ(progress, 6000u);
    EXPECT_EQ(size, 5000u);
    // The counter, the size and the cancel byte are each optional and may be null.
    EXPECT_EQ(File_CopyExW(0, Widen(temp.File("a")).c_str(), Widen(temp.File("c")).c_str(), nullptr,
                           nullptr, nullptr),
              1);
    EXPECT_EQ(Content(temp.File("c")), Bytes(5000));
}

// A source that breaks off after three full blocks: a pipe whose writer
// closes its end.
class BrokenSource {
public:
    // Creates the pipe first and then starts the thread that serves one reader. The thread uses
    // this object through its pointer, so the object must stay in place until the destructor has
    // joined it.
    explicit BrokenSource(const std::string &name) : m_name("\\\\.\\pipe\\" + name)
    {
        m_pipe = CreateNamedPipeA(m_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                  65536, 65536, 0, nullptr);
        if (m_pipe != INVALID_HANDLE_VALUE)
            m_writer = std::thread([this] {
                // A reader may open the pipe before this call. ConnectNamedPipe then returns zero
                // with ERROR_PIPE_CONNECTED, which is a working connection and not a failure.
                if (ConnectNamedPipe(m_pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                    std::string data = Bytes(3 * 4096);
                    DWORD put = 0;
                    WriteFile(m_pipe, data.data(), DWORD(data.size()), &put, nullptr);
                    // Waits until the reader has taken the 12288 bytes. Closing the pipe earlier
                    // could discard some of them, and the break would come before the third block
                    // was through.
                    FlushFileBuffers(m_pipe);
                }
                // Closing the writer's end is what makes the next read fail. It stands outside the
                // condition so that the handle is released on both paths.
                CloseHandle(m_pipe);
            });
    }
    ~BrokenSource()
    {
        // A reader that never came: connect and leave, so the writer ends.
        HANDLE reader = CreateFileA(m_name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
        // No thread was started when the pipe could not be created, and joining an empty thread
        // object throws.
        if (m_writer.joinable())
            m_writer.join();
    }
    bool Ready() const { return m_pipe != INVALID_HANDLE_VALUE; }
    const std::string &Name() const { return m_name; }

private:
    std::string m_name;
    // Closed by the writer thread, so the destructor must not close it again. The value stays as
    // it was, which is why Ready still answers afterwards.
    HANDLE m_pipe;
    std::thread m_writer;
};

// A read that fails halfway must leave an existing target as it was and no
// partial file behind.
TEST(FileCopyEx, FailureHalfwayKeepsTheOldTarget)
{
    TempDir temp;
    std::string target = temp.File("target");
    ASSERT_TRUE(WriteFileBytes(target, "precious"));
    {
        // Pipe names are shared by the whole system; the process id keeps two test programs
        // running at once apart. The block around it joins the writer before the target is
        // examined.
        BrokenSource source("qw_copy_old_" + std::to_string(GetCurrentProcessId()));
        ASSERT_TRUE(source.Ready());
        // No staging flag is given, and the old target must survive all the same.
        EXPECT_EQ(File_CopyExA(0, source.Name().c_str(), target.c_str(), nullptr, nullptr, nullptr),
                  COPYEX_READ_FAILED);
    }
    ExpectTarget(target, "precious");

    // The second half has no earlier target: after the same break, no file with the first three
    // blocks may remain under the new name.
    std::string fresh = temp.File("fresh");
    {
        BrokenSource source("qw_copy_new_" + std::to_string(GetCurrentProcessId()));
        ASSERT_TRUE(source.Ready());
        EXPECT_EQ(File_CopyExA(0, source.Name().c_str(), fresh.c_str(), nullptr, nullptr, nullptr),
                  COPYEX_READ_FAILED);
    }
    EXPECT_FALSE(Exists(fresh));
}

// A target held open without sharing cannot be replaced: the copy fails and
// the target keeps its bytes.
TEST(FileCopyEx, LockedTargetStaysIntact)
{
    TempDir temp;
    std::string source = temp.File("source"), target = temp.File("target");
    ASSERT_TRUE(WriteFileBytes(source, Bytes(9000)));
    ASSERT_TRUE(WriteFileBytes(target, "precious"));
    // A share mode of 0 keeps others from opening, renaming or deleting the file while the handle
    // is open.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int result = File_CopyExA(0, source.c_str(), target.c_str(), nullptr, nullptr, nullptr);
    // Released before the checks, because Content could not open the target otherwise.
    CloseHandle(held);
    // Any failure code will do here; what counts is that the target and its folder are as before.
    EXPECT_LT(result, 0);
    ExpectTarget(target, "precious");
}

TEST(FileCopyEx, ReadOnlyTargetNeedsTheClearFlag)
{
    TempDir temp;
    std::string source = temp.File("source"), target = temp.File("target");
    ASSERT_TRUE(WriteFileBytes(source, "new"));
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(File_CopyExA(COPYEX_CLEAR_TARGET, source.c_str(), target.c_str(), nullptr, nullptr,
                           nullptr),
              1);
    ExpectTarget(target, "new");

    ASSERT_TRUE(WriteFileBytes(source, "newer"));
    // Set anew because the first copy has replaced the read-only file.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    int result = File_CopyExA(0, source.c_str(), target.c_str(), nullptr, nullptr, nullptr);
    // Taken directly after the copy, before another system call can change it. The copy must hand
    // out the reason for the refusal and not an error from its own tidying up.
    DWORD error = GetLastError();
    if (result == 1)
        GTEST_SKIP() << "Wine lets a rename replace a read-only file";
    EXPECT_EQ(result, COPYEX_TARGET_FAILED);
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    ExpectTarget(target, "new");
}

TEST(FileCopyEx, TimesAndAttributes)
{
    TempDir temp;
    std::string source = temp.File("source"), target = temp.File("target");
    ASSERT_TRUE(WriteFileBytes(source, "data"));
    HANDLE file = CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A time years in the past, so a target that merely got the time of the copy cannot match by
    // chance.
    FILETIME when = {0x12345600, 0x01D00000};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &when));
    CloseHandle(file);
    // Both flags are checked with one copy: the write time must be equal to the last unit, and the
    // hidden attribute must appear on the target.
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(File_CopyExA(COPYEX_COPY_TIMES | COPYEX_COPY_ATTRIBUTES, source.c_str(),
                           target.c_str(), nullptr, nullptr, nullptr),
              1);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &when), 0);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileCopyEx, Move)
{
    TempDir temp;
    std::string source = temp.File("source"), target = temp.File("a\\b\\target");
    ASSERT_TRUE(WriteFileBytes(source, "moved"));
    // Neither "a" nor "a\\b" exists, so the move fails with the code for a missing folder and must
    // leave the source in place.
    EXPECT_EQ(File_CopyExA(COPYEX_MOVE, source.c_str(), target.c_str(), nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(Content(source), "moved");
    DWORD progress = 0;
    // With COPYEX_CREATE_DIR both missing levels are made in one call.
    EXPECT_EQ(File_CopyExA(COPYEX_MOVE | COPYEX_CREATE_DIR, source.c_str(), target.c_str(),
                           &progress, nullptr, nullptr),
              1);
    EXPECT_EQ(Content(target), "moved");
    EXPECT_FALSE(Exists(source));
    // A move counts the file's size, here the five bytes of "moved", as a copy would, so the
    // progress adds up either way.
    EXPECT_EQ(progress, 5u);

    // A file in the place of the missing folder goes first with 0x200.
    ASSERT_TRUE(WriteFileBytes(source, "again"));
    ASSERT_TRUE(WriteFileBytes(temp.File("c"), "in the way"));
    // The plain file "c" stands where a folder is needed. COPYEX_REPLACE_FILE_DIR lets the call
    // remove it and create the folder in its place.
    EXPECT_EQ(File_CopyExA(COPYEX_MOVE | COPYEX_CREATE_DIR | COPYEX_REPLACE_FILE_DIR,
                           source.c_str(), temp.File("c\\target").c_str(), nullptr, nullptr,
                           nullptr),
              1);
    EXPECT_EQ(Content(temp.File("c\\target")), "again");
}

// A source that cannot be renamed (held open without delete sharing) is
// copied instead; the source then cannot be deleted either.
TEST(FileCopyEx, MoveFallsBackToCopy)
{
    TempDir temp;
    std::string source = temp.File("source"), target = temp.File("target");
    ASSERT_TRUE(WriteFileBytes(source, Bytes(6000)));
    // Sharing for reading lets the copy open the source, while the missing delete sharing blocks
    // both the rename and the later deletion.
    HANDLE held = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int result = File_CopyExA(COPYEX_MOVE, source.c_str(), target.c_str(), nullptr, nullptr, nullptr);
    CloseHandle(held);
    if (result == 1 && !Exists(source))
        GTEST_SKIP() << "this platform renames files that are held open";
    // This code means that the target is complete but the source is still there, so the caller
    // ends up with two equal files.
    EXPECT_EQ(result, COPYEX_SOURCE_UNDELETED);
    EXPECT_EQ(Content(target), Bytes(6000));
    EXPECT_EQ(Content(source), Bytes(6000));
}

// --- File_BackupA -----------------------------------------------------------

TEST(FileBackup, RotationKeepsTheMaximum)
{
    TempDir temp;
    std::string file = temp.File("f.txt");
    ASSERT_TRUE(WriteFileBytes(file, "new"));
    // The backups 0, 1 and 2 hold their own numbers as text, which shows afterwards where each one
    // went.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteFileBytes(file + "." + std::to_string(i), std::to_string(i)));
    // With a maximum of 3, backup 2 is dropped, 1 moves to 2, 0 moves to 1, and the file itself
    // becomes 0. In the pattern "*" is the file's name and "#1#" a number of one digit.
    EXPECT_EQ(File_BackupA(file.c_str(), "*.#1#", 0, 3, -1, 1, nullptr), 1);
    EXPECT_EQ(Content(file), kMissing);
    EXPECT_EQ(Content(file + ".0"), "new");
    EXPECT_EQ(Content(file + ".1"), "0");
    EXPECT_EQ(Content(file + ".2"), "1");
    EXPECT_FALSE(Exists(file + ".3"));

    // No rotation: a taken newest name fails and nothing moves.
    ASSERT_TRUE(WriteFileBytes(file, "newer"));
    EXPECT_EQ(File_BackupA(file.c_str(), "*.#1#", BACKUP_NO_ROTATE, 3, -1, 1, nullptr), 0);
    EXPECT_EQ(Content(file), "newer");
    EXPECT_EQ(Content(file + ".0"), "new");

    // A gap in the numbers is filled and later backups stay.
    ASSERT_TRUE(DeleteFileA((file + ".1").c_str()));
    // With 1 missing, 0 moves into the gap and 2 stays where it is. BACKUP_COPY then copies the
    // file to 0 instead of renaming it.
    EXPECT_EQ(File_BackupA(file.c_str(), "*.#1#", BACKUP_COPY, 0, -1, 1, nullptr), 1);
    EXPECT_EQ(Content(file), "newer");
    EXPECT_EQ(Content(file + ".0"), "newer");
    EXPECT_EQ(Content(file + ".1"), "new");
    EXPECT_EQ(Content(file + ".2"), "1");

    EXPECT_EQ(File_BackupA(temp.File("missing").c_str(), "*.#1#", 0, 3, -1, 1, nullptr), 0);
    // The call for a missing file must fail before any backup is moved, so the newest one is
    // unchanged.
    EXPECT_EQ(Content(file + ".0"), "newer");
    // Arguments out of range are refused: five digits here, and a negative maximum in the next
    // call.
    EXPECT_EQ(File_BackupA(file.c_str(), "*.#1#", 0, 3, -1, 5, nullptr), 0);
    EXPECT_EQ(File_BackupA(file.c_str(), "*.#1#", 0, -1, -1, 1, nullptr), 0);
}

TEST(FileBackup, NamePatterns)
{
    struct Case {
        const char *file;
        const char *pattern;  // "@" stands for the test folder
        int flags;
        // The column in the pattern where the number goes, or -1 to go by the pattern. In
        // "*.bak.XX" column 6 is the first X, and the two digits replace both.
        int position;
        // Used together with a position. A mark in the pattern decides for itself: "?#3#.bak"
        // gives "report000.bak" although 1 is passed here.
        int digits;
        const char *expected;
    } cases[] = {
        {"d\\report.txt", "*.#2#.bak", 0, -1, 1, "d\\report.txt.00.bak"},
        {"d\\report.txt", "?.bak", 0, -1, 1, "d\\report.0.bak"},
        {"d\\report.txt", "?#3#.bak", 0, -1, 1, "d\\report000.bak"},
        {"d\\report.txt", "@\\old\\*$1.#1#", 0, -1, 1, "old\\report.0"},
        {"d\\report.txt", ".bak", BACKUP_NO_NUMBER, -1, 1, "d\\report.txt.bak"},
        {"d\\report.txt", "*.bak.XX", 0, 6, 2, "d\\report.txt.bak.00"},
        {"d\\a.b.c", "*$9.bak", BACKUP_NO_NUMBER, -1, 1, "d\\a.bak"},
        // More extensions asked for than the name has: the name stays.
        {"d\\README", "*$1.bak", BACKUP_NO_NUMBER, -1, 1, "d\\README.bak"},
        {"d\\.profile", "*$1.bak", BACKUP_NO_NUMBER, -1, 1, "d\\.profile.bak"},
    };
    for (const Case &c : cases) {
        TempDir temp;
        ASSERT_TRUE(CreateDirectoryA(temp.File("d").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(temp.File("old").c_str(), nullptr));
        std::string file = temp.File(c.file);
        ASSERT_TRUE(WriteFileBytes(file, "data"));
        std::string pattern = c.pattern;
        // The temporary folder is not known when the table is written, so its path is put in here.
        // Such a pattern has a folder of its own and does not follow the file's.
        if (pattern[0] == '@')
            pattern = temp.Path() + pattern.substr(1);
        // With no folder of its own the pattern follows the file's folder.
        EXPECT_EQ(File_BackupA(file.c_str(), pattern.c_str(), c.flags | BACKUP_COPY, 0, c.position,
                               c.digits, nullptr),
                  1)
            << c.pattern;
        // "?" stands for the name without its extension, "*" for the full name, and "$1" after it
        // drops one extension. "*$9" on "a.b.c" drops both and leaves "a".
        EXPECT_EQ(Content(temp.File(c.expected)), "data") << c.pattern;
        EXPECT_EQ(Content(file), "data") << c.pattern;
    }
}

TEST(FileBackup, NameSourceAndWideTwin)
{
    TempDir temp;
    std::string file = temp.File("parked.tmp");
    ASSERT_TRUE(WriteFileBytes(file, "data"));
    // The last argument lends the backup its folder and name in place of those of the file being
    // backed up, so "parked.tmp" becomes "sub\\name.bak".
    std::string source = temp.File("sub\\name.txt");
    EXPECT_EQ(File_BackupW(Widen(file).c_str(), L"?.bak", BACKUP_NO_NUMBER, 0, -1, 1,
                           Widen(source).c_str()),
              0);  // the folder of the name source is missing
    // The backup does not create this folder itself, so the same call succeeds only after this
    // step.
    ASSERT_TRUE(CreateDirectoryA(temp.File("sub").c_str(), nullptr));
    EXPECT_EQ(File_BackupW(Widen(file).c_str(), L"?.bak", BACKUP_NO_NUMBER, 0, -1, 1,
                           Widen(source).c_str()),
              1);
    EXPECT_EQ(Content(temp.File("sub\\name.bak")), "data");
    // Without BACKUP_COPY the file is moved to its backup name and does not stay behind.
    EXPECT_FALSE(Exists(file));
}

// --- File_ReplaceA and File_ReplaceRangeA -------------------------------------

TEST(FileReplace, BackupCounts)
{
    struct Case {
        // The number of backups to keep. 0 keeps the first one for good, 1 overwrites a single
        // unnumbered backup, and 2 rotates numbered ones.
        int count;
        const char *names[3];
        const char *backups[3];  // their contents after three replacements
        const char *parked;      // what is left under the parking name
    } cases[] = {
        // The first backup is never replaced; the old file stays parked.
        {0, {"t.txt.bak", "t.txt.0.bak", "t.txt.1.bak"}, {"v0", kMissing, kMissing}, "v2"},
        {1, {"t.txt.bak", "t.txt.0.bak", "t.txt.1.bak"}, {"v2", kMissing, kMissing}, kMissing},
        {2, {"t.txt.0.bak", "t.txt.1.bak", "t.txt.2.bak"}, {"v2", "v1", kMissing}, kMissing},
    };
    for (const Case &c : cases) {
        TempDir temp;
        std::string target = temp.File("t.txt");
        ASSERT_TRUE(WriteFileBytes(target, "v0"));
        // Three rounds put v1, v2 and v3 in place of v0. With a count of 0, v0 takes the backup
        // name in the first round; v1 and then v2 find it taken and stay under the parking name,
        // the later replacing the earlier.
        for (int i = 1; i <= 3; ++i) {
            std::string fresh = temp.File("fresh");
            ASSERT_TRUE(WriteFileBytes(fresh, "v" + std::to_string(i)));
            EXPECT_EQ(File_ReplaceA(fresh.c_str(), target.c_str(), 0, "*.bak", c.count), 1);
            EXPECT_FALSE(Exists(fresh));
        }
        EXPECT_EQ(Content(target), "v3") << c.count;
        // While a replacement runs, the old target waits under this name. It should remain there
        // afterwards only if no backup name was free.
        EXPECT_EQ(Content(target + ".rf.tmp"), c.parked) << c.count;
        // With a count of 2 the last round leaves v2 as number 0 and v1 as number 1, and v0 has
        // been dropped; the third name must never appear.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Content(temp.File(c.names[i])), c.backups[i]) << c.count << " " << c.names[i];
    }
}

TEST(FileReplace, SwapStarTargetAndFailure)
{
    TempDir temp;
    std::string a = temp.File("a.new"), b = temp.File("a.txt");
    ASSERT_TRUE(WriteFileBytes(a, "new"));
    ASSERT_TRUE(WriteFileBytes(b, "old"));
    // The star takes the name of the new file without its extension, so "*.txt" means "a.txt".
    // REPLACE_SWAP gives the old contents the new file's former name.
    EXPECT_EQ(File_ReplaceA(a.c_str(), "*.txt", REPLACE_SWAP, nullptr, 0), 1);
    EXPECT_EQ(Content(b), "new");
    EXPECT_EQ(Content(a), "old");

    // Without a pattern the old file is deleted.
    EXPECT_EQ(File_ReplaceA(a.c_str(), b.c_str(), 0, nullptr, 0), 1);
    EXPECT_EQ(Content(b), "old");
    EXPECT_FALSE(Exists(a));

    // A missing new file fails and the target keeps its name.
    EXPECT_EQ(File_ReplaceA(a.c_str(), b.c_str(), 0, "*.bak", 1), 0);
    EXPECT_EQ(Content(b), "old");
    // The target must not be left under its parking name when the new file turns out to be
    // missing.
    EXPECT_FALSE(Exists(b + ".rf.tmp"));

    // A missing target is an error unless it need not exist.
    std::string c = temp.File("c"), n = temp.File("n");
    ASSERT_TRUE(WriteFileBytes(n, "n"));
    // The flag removes the new file when the replacement fails, so the caller has nothing to
    // delete; it must be written again for the next call.
    EXPECT_EQ(File_ReplaceA(n.c_str(), c.c_str(), REPLACE_DELETE_NEW_ON_FAILURE, nullptr, 0), 0);
    EXPECT_FALSE(Exists(n));
    ASSERT_TRUE(WriteFileBytes(n, "n"));
    EXPECT_EQ(File_ReplaceW(Widen(n).c_str(), Widen(c).c_str(), REPLACE_TARGET_OPTIONAL, nullptr, 0), 1);
    EXPECT_EQ(Content(c), "n");
}

TEST(FileReplaceRange, Table)
{
    struct Case {
        // The first byte to change and the number of bytes to take out. For offset 8 and 100
        // bytes, two are left in the file, so "89" goes and "end" follows "01234567".
        int offset, remove;
        const char *data;
        int result;
        const char *after;
    } cases[] = {
        {10, 0, "XY", 1, "0123456789XY"},     // offset = size appends
        {3, 2, "ab", 1, "012ab56789"},        // same length, in place
        {3, 5, "", 1, "01289"},
        {8, 100, "end", 1, "01234567end"},    // the remove length is cut to the rest
        {0, 0, "<", 1, "<0123456789"},
        {11, 0, "x", 0, "0123456789"},        // beyond the end
        {-1, 0, "x", 0, "0123456789"},
    };
    for (const Case &c : cases) {
        TempDir temp;
        std::string path = temp.File("f.txt");
        ASSERT_TRUE(WriteFileBytes(path, "0123456789"));
        // The data is passed with its length, so an empty string simply removes bytes: offset 3
        // and length 5 take out "34567".
        EXPECT_EQ(File_ReplaceRangeA(path.c_str(), c.offset, c.remove, c.data, int(strlen(c.data)),
                                     nullptr, 0),
                  c.result)
            << c.after;
        EXPECT_EQ(Content(path), c.after);
        // Neither of the two working names may remain, in the rows that fail as well as in those
        // that succeed.
        EXPECT_FALSE(Exists(path + ".cf.tmp"));
        EXPECT_FALSE(Exists(path + ".rf.tmp"));
    }
}

TEST(FileReplaceRange, KeepsABackupBothWays)
{
    TempDir temp;
    std::string path = temp.File("f.txt");
    ASSERT_TRUE(WriteFileBytes(path, "abcdef"));
    // One byte replaces one, so the length stays the same; the backup must still hold the whole
    // file as it was before the change.
    EXPECT_EQ(File_ReplaceRangeA(path.c_str(), 1, 1, "B", 1, "*.bak", 1), 1);
    EXPECT_EQ(Content(path), "aBcdef");
    EXPECT_EQ(Content(path + ".bak"), "abcdef");
    // Here the file grows by a byte, the other way of writing it. With a count of 1 the earlier
    // backup is replaced by the state after the first change.
    EXPECT_EQ(File_ReplaceRangeW(Widen(path).c_str(), 0, 1, "AA", 2, L"*.bak", 1), 1);
    EXPECT_EQ(Content(path), "AABcdef");
    EXPECT_EQ(Content(path + ".bak"), "aBcdef");
}

// --- File_MakeTempNameA -------------------------------------------------------

bool IsHexName(const std::string &name)
{
    if (name.size() != 8)
        return false;
    // Lower-case letters are refused, since the unique names are made with upper-case hex digits.
    // The cast is needed because isdigit is undefined for negative characters.
    for (char c : name)
        if (!isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F'))
            return false;
    return true;
}

TEST(FileMakeTempName, Parts)
{
    TempDir temp;
    // The calls build their names below the system's temporary directory, so this leaf as first
    // part leads them back into the test's own folder, where that folder lies directly below it.
    std::string leaf = Leaf(temp.Path());
    // A special value passed in place of a text; the call recognizes it and makes up a name of its
    // own.
    const char *unique = TempNamePart<char>(TEMPNAME_UNIQUE);
    char path[MAX_PATH];
    int length = -1;

    // A fixed folder in the temporary directory, a unique folder in it.
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), "fixed", unique, nullptr, &length), 1);
    std::string dir = path;
    // The length counts the characters without the terminating zero.
    EXPECT_EQ(length, int(dir.size()));
    // "\\fixed\\" has seven characters, so the unique part starts at the folder's length plus 7
    // and runs for eight.
    ASSERT_EQ(dir.substr(0, temp.Path().size() + 7), temp.Path() + "\\fixed\\");
    EXPECT_TRUE(IsHexName(dir.substr(temp.Path().size() + 7, 8))) << dir;
    // A path that names a folder ends with a backslash, so a file name can be appended directly.
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_TRUE(IsDir(dir));

    // A file name in a new unique folder: only the folder is created.
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), unique, "?sub\\name.txt", nullptr,
                                 &length),
              1);
    std::string file = path;
    // The leading "?" marks the part as a file name and is not part of the path. The ending
    // compared here has 13 characters.
    EXPECT_EQ(file.substr(file.size() - 13), "\\sub\\name.txt");
    EXPECT_FALSE(Exists(file));
    // Cutting the nine characters of "\\name.txt" leaves the folder, which must exist although the
    // file does not.
    EXPECT_TRUE(IsDir(file.substr(0, file.size() - 9)));

    // The name part of a value-4 part; an extension given with '#'.
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), unique,
                                 TempNamePart<char>(TEMPNAME_FILE_NAME), "C:\\x\\y.log", &length),
              1);
    EXPECT_EQ(std::string(path).substr(strlen(path) - 6), "\\y.log");
    // "#" joins an extension to the part before it instead of opening a further folder level, so
    // the unique folder itself ends in ".tmp".
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), unique, "#.tmp", nullptr, &length), 1);
    std::string withExt = path;
    EXPECT_EQ(withExt.substr(withExt.size() - 5), ".tmp\\");
    EXPECT_TRUE(IsDir(withExt));
    // An extension already present is replaced, and the dot may be left out: "x.dat" with "#log"
    // becomes "x.log".
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), "x.dat", "#log", nullptr, &length), 1);
    EXPECT_EQ(std::string(path), temp.Path() + "\\x.log\\");
    // The same fixed name again: 2 says that the folder was already there, where 1 says that it
    // was created.
    EXPECT_EQ(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(), "x.dat", "#log", nullptr, &length), 2);

    // Too small a destination.
    EXPECT_EQ(File_MakeTempNameA(path, int(temp.Path().size()), leaf.c_str(), unique, nullptr,
                                 nullptr, &length),
              0);
    // A path that does not fit gives result 0 and a length of 0, not the length it would have
    // needed.
    EXPECT_EQ(length, 0);

    wchar_t wide[MAX_PATH];
    ASSERT_EQ(File_MakeTempNameW(wide, MAX_PATH, Widen(leaf).c_str(),
                                 TempNamePart<wchar_t>(TEMPNAME_UNIQUE), nullptr, nullptr, &length),
              1);
    EXPECT_EQ(GetFileAttributesW(wide) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));

    CString text;
    EXPECT_EQ(File_MakeTempName_CStr(text, leaf.c_str(), unique, nullptr, nullptr, &length), 1);
    // This form sizes the string itself, so the string's own length and the reported one must
    // agree.
    EXPECT_EQ(text.GetLength(), length);
    EXPECT_TRUE(IsDir(static_cast<const char *>(text)));
}

TEST(FileMakeTempName, ProgramDirectory)
{
    // The program's folder exists already and the "?" part is not created, so the result is 2 and
    // not 1.
    char path[MAX_PATH];
    int length = 0;
    ASSERT_EQ(File_MakeTempNameA(path, MAX_PATH, TempNamePart<char>(TEMPNAME_PROGRAM_DIR),
                                 "?name.txt", nullptr, nullptr, &length),
              2);
    EXPECT_EQ(std::string(path), qwtest::BinDir() + "\\name.txt");
}

// Two threads asking at once never get the same name, and each name was
// new when it was handed out.
TEST(FileMakeTempName, UniqueUnderTwoThreads)
{
    TempDir temp;
    std::string leaf = Leaf(temp.Path());
    const int kEach = 150;
    std::vector<std::string> names[2];
    std::vector<int> results[2];
    // Runs on both threads, each writing only to the vectors with its own index, so no lock is
    // needed. The results are checked after both joins.
    auto run = [&](int t) {
        for (int i = 0; i < kEach; ++i) {
            char path[MAX_PATH];
            results[t].push_back(File_MakeTempNameA(path, MAX_PATH, leaf.c_str(),
                                                    TempNamePart<char>(TEMPNAME_UNIQUE), nullptr,
                                                    nullptr, nullptr));
            names[t].push_back(path);
        }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    std::set<std::string> all;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < kEach; ++i) {
            // A result of 1 means that this call created the folder; a 2 would show that the name
            // had been in use.
            EXPECT_EQ(results[t][size_t(i)], 1);
            all.insert(names[t][size_t(i)]);
        }
    // A set drops duplicates, so 300 entries prove that no name was given out twice, either within
    // a thread or between the two.
    EXPECT_EQ(all.size(), size_t(2 * kEach));
}

} // namespace
