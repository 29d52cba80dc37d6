/*
 * Exercises CFolderList, mostly against real temporary folders: reading with patterns and flags,
 * walking, sorting, adding, renaming and removing. Tree builds the folder on disk, a list reads
 * it, and Names or Walk turn the results into strings to compare. Where only the set of results
 * matters, the strings go through Sorted first; otherwise the list's own order is under test. Two
 * tests put a fake into the global ShellCache_Calls.getFileInfo and put the saved pointer back at
 * the end.
 */
#include "Controls/FolderList/FolderList.h"

#include "TextLib/StrCompare.h"
#include "WinKit/FileIconCache.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

using qwtest::TempDir;

namespace {

// A failed ASSERT in a void helper returns from the helper only: the failure is recorded, but the
// calling test runs on.
void Touch(const std::string &path) { ASSERT_TRUE(qwtest::WriteFileBytes(path, "x")) << path; }

void MakeDir(const std::string &path) { ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path; }

// A folder with the given files (a trailing '\' makes a subfolder).
struct Tree {
    TempDir dir;
    // Names are made in the order given, and CreateDirectoryA makes one level only, so a folder
    // must stand before its contents: "one\\", then "one\\deep\\".
    explicit Tree(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            std::string path = dir.File(name);
            if (path.back() == '\\')
                MakeDir(path.substr(0, path.size() - 1));
            else
                Touch(path);
        }
    }
    // Without a tail the result ends in a backslash, which names the folder to read; a tail may be
    // a file or a pattern such as "*.txt;*.log".
    std::string Path(const char *tail = "") const { return dir.Path() + "\\" + tail; }
};

std::vector<std::string> Names(const CFolderList &list)
{
    std::vector<std::string> names;
    int length;
    for (int i = 0; i < list.GetCount(); i++)
        names.push_back(list.GetName(i, &length));
    return names;
}

// Sorts by plain bytes, so ".." comes before the letters and "f10.txt" before "f2.txt"; expected
// lists compared with it must be written in that order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Every result GetNext hands out in the mode, to the end.
std::vector<std::string> Walk(CFolderList &list, int mode)
{
    std::vector<std::string> seen;
    int length;
    // GetNext may read further directories itself, so one walk can span several reads. Mode 0
    // gives the bare name, 1 the full path and 2 the path relative to the folder read: "a.txt",
    // the whole path, "one\\a.txt".
    while (const char *text = list.GetNext(mode, &length)) {
        EXPECT_EQ(int(strlen(text)), length);
        seen.push_back(text);
    }
    return seen;
}

using Strings = std::vector<std::string>;

// The shell as the icon tests see it: every question counted, every
// answer icon 42 and type "QW-Datei".
int g_shellCalls;

DWORD_PTR WINAPI CountingFileInfo(LPCSTR, DWORD, SHFILEINFOA *info, UINT, UINT flags)
{
    g_shellCalls++;
    info->iIcon = 42;
    // The type name is written only when asked for, so an icon question cannot supply it by
    // accident.
    if (flags & SHGFI_TYPENAME)
        strcpy(info->szTypeName, "QW-Datei");
    return 1;
}

} // namespace

TEST(FolderList, NaturalAndPlainNameOrder)
{
    Tree tree({"file10.txt", "File1.txt", "file2.txt", "sub\\"});
    CFolderList list;
    ASSERT_EQ(4, list.Read(tree.Path().c_str(), FL_FOLDERS));
    EXPECT_EQ(-1, list.sortKey) << "reading leaves the order unknown";

    // Natural order compares a run of digits as a number, so 2 comes before 10; the plain sort
    // below compares characters, and '1' before '2' puts file10.txt first.
    list.Sort(FLS_NAME, FLS_NATURAL);
    EXPECT_EQ((Strings{"sub", "File1.txt", "file2.txt", "file10.txt"}), Names(list)) << "folders first";
    list.Sort(FLS_NAME, 0);
    EXPECT_EQ((Strings{"sub", "File1.txt", "file10.txt", "file2.txt"}), Names(list));
    // Without groups "sub" is placed by its name alone; it still comes first here because 's'
    // follows 'f' and the order is descending.
    list.Sort(FLS_NAME, FLS_NATURAL | FLS_NO_GROUPS | FLS_DESCENDING);
    EXPECT_EQ((Strings{"sub", "file10.txt", "file2.txt", "File1.txt"}), Names(list));

    // Sorted insertion while reading gives the order Sort gives.
    list.Sort(FLS_NAME, FLS_NATURAL);
    // A plain read replaces the earlier results: the count is 4 again, not 8.
    ASSERT_EQ(4, list.Read(tree.Path().c_str(), FL_FOLDERS | FL_SORTED));
    EXPECT_EQ((Strings{"sub", "File1.txt", "file2.txt", "file10.txt"}), Names(list));
}

TEST(FolderList, IncludeAndExcludePatterns)
{
    Tree tree({"a.txt", "b.log", "c.cpp", "xa.txt", "readme", "sub\\"});
    struct Case {
        // A pattern in the path wins over the include argument: "*" with include "*.cpp" still
        // lists all five files. A path ending in a backslash leaves the choice to the include.
        std::string path;
        // Patterns are separated by ';' and ignore case, so "*.CPP;*.Log" finds c.cpp and b.log.
        // "*.*" also matches readme, which has no dot.
        const char *include;
        const char *exclude;
        unsigned flags;
        Strings expected;
    } cases[] = {
        {tree.Path("*.txt;*.log"), nullptr, nullptr, 0, {"a.txt", "b.log", "xa.txt"}},
        {tree.Path("*"), "*.cpp", nullptr, 0, {"a.txt", "b.log", "c.cpp", "readme", "xa.txt"}},
        {tree.Path("*.*"), nullptr, nullptr, 0, {"a.txt", "b.log", "c.cpp", "readme", "xa.txt"}},
        {tree.Path(), "*.cpp", nullptr, 0, {"c.cpp"}},
        {tree.Path(), "*.CPP;*.Log", nullptr, 0, {"b.log", "c.cpp"}},
        {tree.Path(), nullptr, "*.txt;readme", 0, {"b.log", "c.cpp"}},
        // A pattern without wildcards names one file, not a suffix.
        {tree.Path(), "a.txt;c.cpp", nullptr, 0, {"a.txt", "c.cpp"}},
        {tree.Path(), "?.txt", nullptr, 0, {"a.txt"}},
        // Folders are results without the pattern check, unless asked.
        {tree.Path(), "*.txt", nullptr, FL_FOLDERS, {"a.txt", "sub", "xa.txt"}},
        {tree.Path(), "*.txt", nullptr, FL_FOLDERS | FL_MATCH_FOLDERS, {"a.txt", "xa.txt"}},
        {tree.Path(), "s*", nullptr, FL_FOLDERS_ONLY, {"sub"}},
        {tree.Path(),
         nullptr,
         nullptr,
         FL_FOLDERS | FL_DOTDOT,
         {"..", "a.txt", "b.log", "c.cpp", "readme", "sub", "xa.txt"}},
        // A path naming a file lists that file alone.
        {tree.Path("a.txt"), "*.log", nullptr, 0, {"a.txt"}},
        {tree.Path("b.log"), nullptr, nullptr, FL_RECURSE, {"b.log"}},
    };
    // Each case gets a list of its own, so no results or sort order carry over from the case
    // before.
    for (const Case &c : cases) {
        CFolderList list;
        list.Read(c.path.c_str(), c.flags, c.include, c.exclude);
        EXPECT_EQ(c.expected, Sorted(Names(list))) << c.path << " include " << (c.include ? c.include : "-");
    }
}

TEST(FolderList, RecursiveWalkGivesEveryPathOnce)
{
    Tree tree({"top.txt", "one\\", "one\\a.txt", "one\\deep\\", "one\\deep\\b.txt", "two\\", "two\\c.log"});
    Strings expectedFull = {tree.Path("one\\a.txt"), tree.Path("one\\deep\\b.txt"), tree.Path("top.txt"),
                            tree.Path("two\\c.log")};
    // One directory per read: GetNext reads on.
    CFolderList list(tree.Path("*.txt;*.log").c_str(), FL_RECURSE);
    // No Read is called first: the constructor only keeps the path and flags, and the first
    // GetNext starts the reading.
    EXPECT_EQ(expectedFull, Sorted(Walk(list, 1)));
    EXPECT_EQ(1, list.endReached);
    int length;
    EXPECT_EQ(nullptr, list.GetNext(1, &length)) << "stays at the end";

    // All directories in one read, each entry with its own directory.
    CFolderList all;
    // With FL_ALL_DIRS one Read returns the total of all directories, 4 here, instead of stopping
    // after the first directory.
    ASSERT_EQ(4, all.Read(tree.Path().c_str(), FL_RECURSE | FL_ALL_DIRS, "*.txt;*.log"));
    EXPECT_EQ((Strings{"one\\a.txt", "one\\deep\\b.txt", "top.txt", "two\\c.log"}), Sorted(Walk(all, 2)));
    for (int i = 0; i < all.GetCount(); i++) {
        const char *path = all.GetPath(i, &length, 0);
        ASSERT_NE(nullptr, path);
        EXPECT_EQ(all.GetPathLength(i, 0), length);
        // Asking the disk proves that each entry is joined with its own directory; b.txt joined
        // with the top folder would name no file.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path)) << path;
    }
    // The index one past the end gives null and also sets the length to 0, so no length from the
    // loop above is left behind.
    EXPECT_EQ(nullptr, all.GetPath(all.GetCount(), &length, 0));
    EXPECT_EQ(0, length);
}

TEST(FolderList, FirstOnlyAndAbortEndTheRead)
{
    Tree tree({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    CFolderList list;
    EXPECT_EQ(1, list.Read(tree.Path().c_str(), FL_FIRST_ONLY));
    EXPECT_EQ(FL_END_FIRST, list.finishState);

    // The insert callback stands in for another thread that aborts.
    struct Abort {
        CFolderList *list;
        int inserted;
    } abort = {&list, 0};
    // The caller chooses the codes the callback receives. The first marks an insertion and the
    // fourth a sort; the last is added to a code for the call made before the event.
    FolderListEvents events = {1, 2, 3, 4, 0x100};
    list.SetCallback(
        [](void *user, int, int, int event) {
            Abort *a = static_cast<Abort *>(user);
            // The counter moves only on insertions. The second one makes it 2 and sets abortRead,
            // so the read ends with exactly two entries.
            if (event == 1 && ++a->inserted == 2)
                a->list->abortRead = 1;
            return 0;
        },
        &abort, &events);
    EXPECT_EQ(2, list.Read(tree.Path().c_str(), 0));
    EXPECT_EQ(FL_END_ABORTED, list.finishState);
    // The callback is still installed, but its counter goes on from 2 to 7 and never equals 2
    // again, so all five files arrive. Read itself must clear the abortRead left from before.
    EXPECT_EQ(5, list.Read(tree.Path().c_str(), 0)) << "the next read starts afresh";
    EXPECT_EQ(FL_END_LEVEL, list.finishState);
}

TEST(FolderList, PartialReadsHandOutEveryFileOnce)
{
    TempDir dir;
    Strings expected;
    for (int i = 0; i < 50; i++) {
        std::string name = "f" + std::to_string(i) + ".txt";
        Touch(dir.File(name));
        expected.push_back(name);
    }
    CFolderList list(dir.Path().c_str(), FL_PARTIAL);
    int first = list.Read();
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 50) << "a partial read returns early";
    // Walk hands out the entries of the first Read and then reads on. Whole vectors are compared,
    // not sets, so a file given twice fails as surely as a missing one.
    EXPECT_EQ(Sorted(expected), Sorted(Walk(list, 0)));
}

TEST(FolderList, ComputerLevelListsTheDrivesInLetterOrder)
{
    Strings expected;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; i++) {
        // Bit 0 stands for A:, so a mask of 0xC gives "C:" and "D:".
        if (mask & (1u << i))
            expected.push_back(std::string(1, char('A' + i)) + ":");
    }
    ASSERT_FALSE(expected.empty());
    CFolderList list;
    list.Read(":", FL_FOLDERS_ONLY);
    // Compared without Sorted: the read itself must deliver the drives in letter order.
    EXPECT_EQ(expected, Names(list));
    for (int i = 0; i < list.GetCount(); i++)
        EXPECT_EQ(FLM_DRIVE | 0x10, list.GetEntry(i)->mode);

    // With the network the neighbourhood follows the drives, where the
    // system offers one; otherwise the list says so.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        // The inner block destroys this list before CoUninitialize runs.
        CFolderList network;
        network.Read(":", FL_FOLDERS_ONLY | FL_NETWORK | FL_SORTED);
        Strings names = Names(network);
        if (network.NetworkUnavailable()) {
            EXPECT_EQ(expected, names);
        } else {
            ASSERT_EQ(expected.size() + 1, names.size());
            EXPECT_EQ(FolderList_NetworkName, names.back());
            EXPECT_EQ(0xC010u, network.GetEntry(network.GetCount() - 1)->mode);
        }
    }
    CoUninitialize();
}

TEST(FolderList, RemovedFolderIsReportedNotCrashedOn)
{
    Tree tree({"a.txt", "gone\\", "gone\\b.txt", "gone\\c.txt", "stay\\", "stay\\d.txt"});
    CFolderList list(tree.Path().c_str(), FL_RECURSE);
    int length;
    // This reads the top folder only and uses up a.txt. "gone" is known by then but not yet read,
    // so it can vanish before its turn.
    ASSERT_NE(nullptr, list.GetNext(0, &length)) << "the top folder is read";
    // RemoveDirectoryA takes only an empty folder, so both files must go first.
    ASSERT_TRUE(DeleteFileA(tree.Path("gone\\b.txt").c_str()));
    ASSERT_TRUE(DeleteFileA(tree.Path("gone\\c.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(tree.Path("gone").c_str()));
    Strings rest = Walk(list, 0);
    // The walk passes over the vanished folder and still reaches "stay"; a.txt is missing because
    // the GetNext above already handed it out.
    EXPECT_EQ((Strings{"d.txt"}), rest);
    EXPECT_NE(0u, list.ReadError());

    TempDir vanished;
    std::string path = vanished.File("x") + "\\";
    MakeDir(vanished.File("x"));
    CFolderList empty(path.c_str(), 0);
    ASSERT_TRUE(RemoveDirectoryA(vanished.File("x").c_str()));
    // 0 means a directory was tried and gave no entries, here because of an error; -1 means
    // nothing is left to read.
    EXPECT_EQ(0, empty.Read());
    EXPECT_NE(0u, empty.ReadError());
    EXPECT_EQ(-1, empty.Read()) << "then the level is done";
}

TEST(FolderList, IconsAndTypeNamesAreFetchedLazilyOncePerExtension)
{
    Tree tree({"a.qwz54", "b.qwz54", "c.qwz54", "tool.exe", "other.exe"});
    g_shellCalls = 0;
    // The pointer is shared by the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    auto saved = ShellCache_Calls.getFileInfo;
    ShellCache_Calls.getFileInfo = CountingFileInfo;
    int &calls = g_shellCalls;
    CFolderList list;
    ASSERT_EQ(5, list.Read(tree.Path().c_str(), 0));
    EXPECT_EQ(0, calls) << "reading asks the shell nothing";

    // The loops below rely on this order: the three .qwz54 files at 0 to 2, other.exe and tool.exe
    // at 3 and 4.
    list.Sort(FLS_NAME, 0);
    const UINT byType = SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(42, list.GetIconIndex(list.GetEntry(i), byType));
    EXPECT_EQ(1, calls) << "one question per extension";
    EXPECT_EQ(42, list.GetIconIndex(list.GetEntry(0), byType));
    EXPECT_EQ(1, calls) << "the entry keeps its icon";
    for (int i = 3; i < 5; i++)
        EXPECT_EQ(42, list.GetIconIndex(list.GetEntry(i), byType));
    // One question for the shared extension plus one for each of the two programs makes 3.
    EXPECT_EQ(3, calls) << "programs carry their own icons";

    for (int i = 0; i < 3; i++)
        EXPECT_STREQ("QW-Datei", list.GetTypeName(list.GetEntry(i), SHGFI_USEFILEATTRIBUTES));
    // Type names are kept apart from icons: the three entries cost one further question, 3 + 1 =
    // 4.
    EXPECT_EQ(4, calls);
    ShellCache_Calls.getFileInfo = saved;
}

// Type names by extension, for the sort by type.
DWORD_PTR WINAPI TypeByExtension(LPCSTR path, DWORD, SHFILEINFOA *info, UINT, UINT)
{
    const char *dot = strrchr(path, '.');
    // "Alpha", "Beta" and "Datei" sort in that order, which puts b.qwb before a.qwa and c last,
    // unlike the order by name.
    strcpy(info->szTypeName, !dot ? "Datei" : strcmp(dot, ".qwb") == 0 ? "Alpha" : "Beta");
    return 1;
}

TEST(FolderList, EverySortKeyOrders)
{
    TempDir dir;
    CFolderList list(dir.Path().c_str(), 0);
    // The values differ between columns so that a sort by the wrong column shows: creation 1, 3, 2
    // gives a c b, while size 500, 5, 50 gives b c a.
    struct File {
        const char *name;
        DWORD mode, size, creation, access, write;
        int user;
    } files[] = {
        {"a.qwa", 0x1, 500, 1, 30, 20, 3},
        {"b.qwb", 0x3, 5, 3, 10, 30, 1},
        {"c", 0x23, 50, 2, 20, 10, 2},
    };
    for (const File &f : files) {
        // None of these files exists on disk; size, times and attributes come from the arguments
        // alone.
        int index = list.AddPathWithInfo(dir.File(f.name).c_str(), FLA_APPEND, 0, f.mode, f.size, f.creation,
                                         f.access, f.write);
        ASSERT_GE(index, 0);
        list.GetEntry(index)->userWord = f.user;
    }
    auto saved = ShellCache_Calls.getFileInfo;
    ShellCache_Calls.getFileInfo = TypeByExtension;
    // All three entries share one folder, so FLS_DIRECTORY ties and falls back to name order,
    // although the FLS_USER sort before it left b c a. A missing extension sorts first.
    struct Case {
        int key;
        const char *expected;
    } cases[] = {
        {FLS_NAME, "a.qwa b.qwb c"},   {FLS_TYPE, "b.qwb a.qwa c"},      {FLS_CREATION, "a.qwa c b.qwb"},
        {FLS_ACCESS, "b.qwb c a.qwa"}, {FLS_WRITE, "c a.qwa b.qwb"},     {FLS_SIZE, "b.qwb c a.qwa"},
        {FLS_EXTENSION, "c a.qwa b.qwb"}, {FLS_ATTRIBUTES, "a.qwa b.qwb c"}, {FLS_USER, "b.qwb c a.qwa"},
        {FLS_DIRECTORY, "a.qwa b.qwb c"}, {77, "a.qwa b.qwb c"},
    };
    for (const Case &c : cases) {
        list.Sort(c.key, 0);
        std::string order;
        for (const std::string &name : Names(list))
            order += (order.empty() ? "" : " ") + name;
        EXPECT_EQ(c.expected, order) << "key " << c.key;
    }
    ShellCache_Calls.getFileInfo = saved;

    // The callback sees the sort before and after, and answers for it.
    static std::vector<int> seen;
    // The vector is static so that the lambda can reach it without a capture, and it therefore
    // keeps its contents if the test is repeated in one process.
    seen.clear();
    FolderListEvents events = {1, 2, 3, 4, 0x100};
    list.SetCallback(
        [](void *, int first, int count, int event) {
            seen.push_back(event);
            EXPECT_EQ(0, first);
            EXPECT_EQ(3, count);
            return 77;
        },
        nullptr, &events);
    EXPECT_EQ(77u, list.Sort(FLS_NAME, FLS_DESCENDING));
    // 0x104 is the sort code 4 with 0x100 added, for the call before sorting; the plain 4 follows
    // afterwards. The 77 the callback returns becomes the result of Sort.
    EXPECT_EQ((std::vector<int>{0x104, 4}), seen);
}

TEST(FolderList, HugeFilesStayFilesInSortsAndTotals)
{
    TempDir dir;
    CFolderList list(dir.Path().c_str(), FL_FOLDERS);
    // Cut to 32 bits, these sizes would be 0 and 1 and sort before the 1024 bytes of small.bin, so
    // the test fails if any step loses the upper half.
    const uint64_t huge = uint64_t(64) << 30, big = (uint64_t(1) << 32) + 1;
    ASSERT_GE(list.AddPathWithInfo(dir.File("huge.bin").c_str(), FLA_APPEND, 0, 0x3, huge, 0, 0, 0), 0);
    ASSERT_GE(list.AddPathWithInfo(dir.File("big.bin").c_str(), FLA_APPEND, 0, 0x3, big, 0, 0, 0), 0);
    ASSERT_GE(list.AddPathWithInfo(dir.File("small.bin").c_str(), FLA_APPEND, 0, 0x3, 1024, 0, 0, 0), 0);
    ASSERT_GE(list.AddPathWithInfo(dir.File("folder").c_str(), FLA_APPEND, 0, 0x13, 0, 0, 0, 0), 0);
    ASSERT_GE(list.AddPath("C:", FLA_APPEND, 0), 0);
    // The folder and the drive add nothing to the total.
    EXPECT_EQ(huge + big + 1024, list.GetTotalSize());
    list.Sort(FLS_SIZE, 0);
    EXPECT_EQ((Strings{"C:", "folder", "small.bin", "big.bin", "huge.bin"}), Names(list));
    EXPECT_EQ(0u, list.GetEntry(4)->mode & (FLM_DRIVE | FLM_NETWORK));
}

TEST(FolderList, ExtraBytesSitInFrontOfEveryEntry)
{
    Tree tree({"a.txt", "b.txt"});
    CFolderList list;
    EXPECT_EQ(0, list.SetExtraSize(3));
    EXPECT_EQ(0, list.SetExtraSize(4101));
    ASSERT_EQ(1, list.SetExtraSize(5));
    EXPECT_EQ(8, list.extraSize) << "rounded up, so the bytes asked for fit";
    ASSERT_EQ(2, list.Read(tree.Path().c_str(), 0));
    EXPECT_EQ(0, list.SetExtraSize(8)) << "refused while there are results";
    for (int i = 0; i < 2; i++) {
        char *extra = static_cast<char *>(list.GetExtra(i));
        EXPECT_EQ(std::string(8, '\0'), std::string(extra, 8));
        // Only the five bytes asked for are filled. If they overlapped the entry, the path, icon
        // and directory checks below would find 0xEE bytes.
        memset(extra, 0xEE, 5);
    }
    list.Sort(FLS_NAME, 0);
    int length;
    EXPECT_EQ(tree.Path("b.txt"), list.GetPath(1, &length, 0));
    EXPECT_EQ(-1, list.GetEntry(1)->smallIcon) << "the header is untouched";
    EXPECT_EQ(0, list.GetEntry(1)->dirIndex);
    EXPECT_EQ(int(offsetof(FolderListEntry, mode)) + 8, list.infoOffset);
}

TEST(FolderList, AddPathRemoveAndRename)
{
    Tree tree({"a.txt", "sub\\"});
    CFolderList list(tree.Path().c_str(), 0);
    ASSERT_EQ(1, list.Read());
    list.Sort(FLS_NAME, 0);
    // -1 is the answer for a refused path: a duplicate, a folder, a missing file and a pattern.
    // Without flags a missing file is accepted, as bare.txt shows below.
    EXPECT_EQ(-1, list.AddPath(tree.Path("a.txt").c_str(), FLA_APPEND, FLA_NO_DUPLICATE));
    EXPECT_EQ(-1, list.AddPath(tree.Path("sub").c_str(), FLA_APPEND, FLA_NO_FOLDER));
    EXPECT_EQ(-1, list.AddPath(tree.Path("missing.txt").c_str(), FLA_APPEND, FLA_NO_FOLDER));
    EXPECT_EQ(-1, list.AddPath(tree.Path("*.txt").c_str(), FLA_APPEND, 0));
    // Sorted insertion returns the place found, 0, and moves a.txt to index 1, where the renaming
    // below expects it.
    EXPECT_EQ(0, list.AddPath(tree.Path("sub").c_str(), FLA_SORTED, FLA_NO_FILE)) << "folders sort first";
    EXPECT_EQ(2, list.AddPath("bare.txt", FLA_APPEND, 0));
    int length;
    EXPECT_EQ(tree.Path("bare.txt"), list.GetPath(2, &length, 0)) << "a bare name joins the last directory";

    EXPECT_EQ(1, list.SetName(1, "renamed.txt"));
    EXPECT_STREQ("renamed.txt", list.GetName(1, &length));
    EXPECT_STREQ("renamed.txt", list.GetName(1, nullptr)) << "the length is optional";
    EXPECT_EQ(nullptr, list.GetName(9, nullptr));
    // A new name can break the order, so renaming sets the sort key back to unknown.
    EXPECT_EQ(-1, list.sortKey);
    int ext;
    EXPECT_STREQ("txt", list.GetExtension(list.GetEntry(1), &ext));
    EXPECT_EQ(3, ext);
    // Removing "sub" moves the later entries down by one; an index out of range removes nothing
    // and returns 0.
    EXPECT_EQ(1, list.RemoveAt(0));
    EXPECT_EQ(0, list.RemoveAt(5));
    EXPECT_EQ((Strings{"renamed.txt", "bare.txt"}), Names(list));
    list.ChangeCase(CASE_UPPER);
    EXPECT_EQ((Strings{"RENAMED.TXT", "BARE.TXT"}), Names(list));
    EXPECT_EQ(1, list.RemoveAll());
    EXPECT_EQ(0, list.RemoveAll());
}

TEST(FolderList, RefreshMergesWithoutDuplicates)
{
    Tree one({"a.txt", "b.txt"});
    Tree two({"c.txt"});
    CFolderList list;
    ASSERT_EQ(2, list.Read(one.Path().c_str(), 0));
    // With FL_REFRESH the earlier results stay, even those of another folder: 2 + 1 = 3.
    EXPECT_EQ(3, list.Read(two.Path().c_str(), FL_REFRESH));
    Touch(one.Path("new.txt"));
    EXPECT_EQ(4, list.Read(one.Path().c_str(), FL_REFRESH)) << "only the new file is added";
}

TEST(FolderList, NoPathReadsNothing)
{
    CFolderList list;
    EXPECT_EQ(-1, list.Read());
    EXPECT_EQ(2, list.endReached);
    // Starting from 7 shows that GetNext writes the length even when it has nothing to return.
    int length = 7;
    EXPECT_EQ(nullptr, list.GetNext(0, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(nullptr, list.GetEntry(0));
    EXPECT_EQ(nullptr, list.GetTypeName(nullptr, 0));
    EXPECT_EQ(-1, list.GetIconIndex(nullptr, 0));
}
