// The tree walker and the tree copy on small trees in fresh temporary
// folders.  The system lists entries in no fixed order, so visits are
// compared sorted.
#include "SysLib/FileCopy.h"
#include "SysLib/TreeWalk.h"
#include "tests/SysLib/PathTestText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

// Builds small folder trees on disk, walks or copies them, and compares the events, counters and
// resulting files with what the tree should give. MakeTree creates the folders and files, and
// NewWalk ties a TreeWalk to a Recorder. During the walk Record notes each event in that Recorder
// and answers as its settings ask. The test then checks the return value, the counters left in the
// TreeWalk and the recorded lists. A Recorder must outlive its walk, which holds pointers to it
// and to its stop flag.
bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What the callback saw, with paths relative to the walked folder, and
// what it answers.
struct Recorder {
    // Relative cuts off exactly this prefix, so without the final backslash names would come out
    // as "\a.c". Left empty, it keeps recorded paths whole.
    std::string root;  // with trailing backslash
    std::vector<std::string> files, dirs, copies, errors, clears;
    std::vector<LONGLONG> ends;
    std::string skipDir;          // DIR answer 1 for this name
    std::string stopAtFile;       // FILE: set the stop flag at this name
    std::string removeDir;        // DIR: delete this folder before the walk enters it
    BYTE stopFlag = 0;
    // At the first COPY event: the totals known then.
    bool sawCopy = false;
    ULONGLONG totalAtFirstCopy = 0;
    DWORD filesAtFirstCopy = 0;
    bool copiedWithinTotals = true;

    std::string Relative(const char *path) const
    {
        // A path that does not start with root is returned unchanged, so a path from the wrong
        // tree shows up in full in a failed comparison.
        std::string p = path;
        return p.compare(0, root.size(), root) == 0 ? p.substr(root.size()) : p;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

int Record(LONG_PTR user, const char *path, int nameOffset, int event, TreeWalk *walk)
{
    Recorder &r = *reinterpret_cast<Recorder *>(user);
    // A folder's name arrives with its trailing backslash, which is why skipDir and removeDir are
    // compared with one added. Left empty, they become a bare backslash and match no folder.
    std::string name = path + nameOffset;
    switch (event) {
    case TREE_EVENT_FILE:
        r.files.push_back(r.Relative(path));
        // For a file event value carries the file size. Comparing it with the low half of the size
        // is enough for files under 4 GiB.
        EXPECT_EQ(ULONGLONG(walk->value),
                  static_cast<WIN32_FIND_DATAA *>(walk->current)->nFileSizeLow);
        if (name == r.stopAtFile)
            r.stopFlag = 1;
        return 0;
    case TREE_EVENT_DIR:
        r.dirs.push_back(r.Relative(path));
        // RemoveDirectoryA deletes empty folders only, so a test that sets removeDir has to take
        // the files out first.
        if (name == r.removeDir + "\\")
            RemoveDirectoryA(path);
        return name == r.skipDir + "\\" ? 1 : 0;
    case TREE_EVENT_COPY:
        // The totals are saved once, at the first copy, to show later that they were complete
        // before any file was copied.
        if (!r.sawCopy) {
            r.sawCopy = true;
            r.totalAtFirstCopy = walk->totalBytes;
            r.filesAtFirstCopy = walk->files;
        }
        // One violation makes this false for good, so a single check after the copy covers every
        // COPY event.
        r.copiedWithinTotals = r.copiedWithinTotals && walk->copiedBytes <= walk->totalBytes &&
                               walk->copiedFiles <= walk->files;
        r.copies.push_back(r.Relative(path));
        return 0;
    case TREE_EVENT_ERROR:
        r.errors.push_back(std::to_string(walk->value) + " " + r.Relative(path));
        // The error code must be sign-extended to 64 bits: -9 has an upper half of 0xFFFFFFFF,
        // while a code widened as unsigned would have 0 there.
        EXPECT_EQ(DWORD(ULONGLONG(walk->value) >> 32), 0xFFFFFFFFu);
        return 0;
    case TREE_EVENT_CLEAR:
        // Kept as a full path, since the cleared folder is the destination and does not lie under
        // root.
        r.clears.push_back(path);
        return 0;
    case TREE_EVENT_END:
        EXPECT_STREQ(path, "");
        r.ends.push_back(walk->value);
        return 0;
    }
    ADD_FAILURE() << "unknown event " << event;
    return -1;
}

TreeWalk NewWalk(Recorder &r, const char *include = nullptr, const char *exclude = nullptr)
{
    // Zeroed first, so assigning a fresh result to a used TreeWalk also clears its counters and
    // drops pointers such as sizeSum.
    TreeWalk walk = {};
    walk.include = include;
    walk.exclude = exclude;
    walk.stop = &r.stopFlag;
    walk.user = reinterpret_cast<LONG_PTR>(&r);
    walk.callback = Record;
    return walk;
}

// root: a.c b.h x1.c readme.txt, sub1\ (c.c xsub.h d.txt, sub2\ (e.h f.C)),
// xdir\ (g.c)
std::string MakeTree(const TempDir &temp, const std::string &name = "tree")
{
    std::string root = temp.File(name) + "\\";
    // Parents stand before their children because CreateDirectoryA makes one level at a time. The
    // empty name makes the root itself.
    const char *dirs[] = {"", "sub1", "sub1\\sub2", "xdir"};
    for (const char *d : dirs)
        CreateDirectoryA((root + d).c_str(), nullptr);
    const char *files[] = {"a.c",    "b.h",           "x1.c",          "readme.txt", "sub1\\c.c",
                           "sub1\\xsub.h", "sub1\\d.txt", "sub1\\sub2\\e.h", "sub1\\sub2\\f.C",
                           "xdir\\g.c"};
    for (const char *f : files)
        WriteFileBytes(root + f, std::string(std::string(f).size(), 'z'));
    return root;
}

// What include "*.c;*.h" and exclude "x*" leave of the ten files. The two .txt files miss the
// include list, and x1.c and xsub.h are excluded. xdir\g.c stays, so the exclude pattern does not
// apply to folders, and f.C shows that case does not matter. The list is in sorted order, ready to
// compare with Sorted.
const std::vector<std::string> kSelected = {"a.c", "b.h", "sub1\\c.c", "sub1\\sub2\\e.h",
                                            "sub1\\sub2\\f.C", "xdir\\g.c"};
// Each file holds as many bytes as its relative path has characters.
const ULONGLONG kSelectedBytes = 3 + 3 + 8 + 13 + 13 + 8;

TEST(TreeWalk, FiltersCountsAndEvents)
{
    TempDir temp;
    Recorder r;
    r.root = MakeTree(temp);
    TreeWalk walk = NewWalk(r, "*.c;*.h", "x*");
    // The 5 here and the 99 below must vanish: without TREE_KEEP_COUNTS the walk starts its sum
    // and counters at zero, giving 48 bytes and 6 files.
    DWORD sum32 = 5;
    walk.sizeSum = &sum32;
    walk.files = 99;
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, r.root.c_str(), &walk), 6);
    EXPECT_EQ(Recorder::Sorted(r.files), kSelected);
    EXPECT_EQ(Recorder::Sorted(r.dirs), (std::vector<std::string>{"sub1\\", "sub1\\sub2\\", "xdir\\"}));
    EXPECT_EQ(walk.files, 6u);
    EXPECT_EQ(walk.dirs, 3u);
    EXPECT_EQ(walk.totalBytes, kSelectedBytes);
    EXPECT_EQ(sum32, DWORD(kSelectedBytes));
    EXPECT_EQ(walk.includeCount, 2);
    EXPECT_EQ(r.ends, std::vector<LONGLONG>{6});
    EXPECT_TRUE(r.errors.empty());

    // Counters kept: a second walk adds to them, here through a 64-bit sum.
    ULONGLONG sum64 = 1;
    walk.sizeSum = &sum64;
    // The return value is the running file count, 6 + 6, and not that of this walk alone. The sum
    // goes on from its starting 1 to 49.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE | TREE_KEEP_COUNTS | TREE_SUM64, r.root.c_str(), &walk), 12);
    EXPECT_EQ(sum64, 1 + kSelectedBytes);
    EXPECT_EQ(walk.totalBytes, 2 * kSelectedBytes);

    // One pattern without recursion is the search pattern itself, which
    // lists no folders here.
    Recorder top;
    top.root = r.root;
    TreeWalk flat = NewWalk(top, "*.c", "x*");
    EXPECT_EQ(Tree_WalkA(0, r.root.c_str(), &flat), 1);
    EXPECT_EQ(top.files, std::vector<std::string>{"a.c"});
    EXPECT_EQ(flat.dirs, 0u);
    EXPECT_TRUE(top.dirs.empty());

    // Preparing only: the search path in the caller's buffer, nothing walked.
    char search[MAX_PATH] = "";
    TreeWalk prepare = NewWalk(top, "*.c", "x*");
    // With TREE_PREPARE_ONLY current is an input: it points to the buffer that receives the search
    // path.
    prepare.current = search;
    EXPECT_EQ(Tree_WalkA(TREE_PREPARE_ONLY, r.root.c_str(), &prepare), 1);
    EXPECT_EQ(std::string(search), r.root + "*.c");
    // After preparing, value holds the exclude pointer as a number, and nameOffset is where the
    // pattern starts behind the folder.
    EXPECT_EQ(prepare.value, LONGLONG(reinterpret_cast<LONG_PTR>(prepare.exclude)));
    EXPECT_EQ(prepare.nameOffset, r.root.size());
    EXPECT_EQ(top.ends.size(), 1u);  // from the walk above, none from preparing

    // The folder of a file path.
    Recorder ofPath;
    ofPath.root = r.root;
    TreeWalk byFile = NewWalk(ofPath, "*.txt");
    // The name a.c is dropped and its folder walked. sub1\d.txt is not found, as there is no
    // TREE_RECURSE.
    EXPECT_EQ(Tree_WalkA(TREE_DIR_OF_PATH, (r.root + "a.c").c_str(), &byFile), 1);
    EXPECT_EQ(ofPath.files, std::vector<std::string>{"readme.txt"});
}

TEST(TreeWalk, SkipsAndStops)
{
    TempDir temp;
    Recorder skip;
    skip.root = MakeTree(temp);
    skip.skipDir = "sub1";
    TreeWalk walk = NewWalk(skip, "*.c;*.h", "x*");
    // Answer 1 at sub1 leaves out the whole branch, sub2 included: the three files there are
    // missing from the six.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, skip.root.c_str(), &walk), 3);
    EXPECT_EQ(Recorder::Sorted(skip.files), (std::vector<std::string>{"a.c", "b.h", "xdir\\g.c"}));
    EXPECT_EQ(walk.dirs, 1u);  // the skipped folder is not counted

    Recorder stop;
    stop.root = skip.root;
    stop.stopAtFile = "b.h";
    walk = NewWalk(stop, "*.c;*.h", "x*");
    // A stopped walk returns 0 even though files were seen, and the end event carries the same 0.
    // The counters keep what was reached.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, stop.root.c_str(), &walk), 0);
    // How many files come before b.h depends on the listing order, so the test checks just that
    // b.h is the last one.
    EXPECT_EQ(stop.files.back(), "b.h");
    EXPECT_EQ(walk.files, DWORD(stop.files.size()));
    EXPECT_EQ(stop.ends, std::vector<LONGLONG>{0});
}

TEST(TreeWalk, ReportsFailures)
{
    TempDir temp;
    Recorder missing;
    TreeWalk walk = NewWalk(missing);
    // The path is given without a trailing backslash, but the error event reports it with one. The
    // end event still follows and carries the error code.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, temp.File("none").c_str(), &walk), TREE_ERR_NOT_FOUND);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], "-9 " + temp.File("none") + "\\");
    EXPECT_EQ(missing.ends, std::vector<LONGLONG>{TREE_ERR_NOT_FOUND});

    // A folder that cannot be listed is reported and the walk goes on.
    Recorder gone;
    gone.root = MakeTree(temp);
    gone.removeDir = "xdir";
    // xdir is emptied now so that Record can remove it at its DIR event, after it was listed and
    // before it is entered.
    ASSERT_TRUE(DeleteFileA((gone.root + "xdir\\g.c").c_str()));
    walk = NewWalk(gone, "*.c;*.h", "x*");
    // Five are left of the six files, as xdir\g.c is gone. A failure below the start folder does
    // not replace the count as return value.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, gone.root.c_str(), &walk), 5);
    EXPECT_EQ(gone.errors, std::vector<std::string>{"-9 xdir\\"});

    Recorder tooLong;
    walk = NewWalk(tooLong);
    // 3 + 260 characters are more than MAX_PATH allows. The error event then has an empty path,
    // which leaves "-8 " with nothing behind the blank.
    std::string longPath = "C:\\" + std::string(260, 'a');
    EXPECT_EQ(Tree_WalkA(0, longPath.c_str(), &walk), TREE_ERR_PATH_LENGTH);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_PATHNAME));
    EXPECT_EQ(tooLong.errors, std::vector<std::string>{"-8 "});

    // An empty folder: no files, only the end event.
    Recorder empty;
    ASSERT_TRUE(CreateDirectoryA(temp.File("empty").c_str(), nullptr));
    walk = NewWalk(empty);
    // Nothing found gives 0 and no error, which keeps an empty folder apart from a missing one.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, temp.File("empty").c_str(), &walk), 0);
    EXPECT_TRUE(empty.files.empty() && empty.dirs.empty() && empty.errors.empty());
    EXPECT_EQ(empty.ends, std::vector<LONGLONG>{0});
}

TEST(TreeWalk, EntersFifteenLevelsBelowTheStart)
{
    TempDir temp;
    std::string dir = temp.Path();
    // Puts one f.c at each depth from 0 to 17. The tree has to be deeper than the walk's limit, or
    // the test would not reach it.
    for (int level = 0; level <= 17; ++level) {
        ASSERT_TRUE(WriteFileBytes(dir + "\\f.c", "x"));
        dir += "\\d";
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    }
    Recorder r;
    TreeWalk walk = NewWalk(r, "*.c;*.h");
    // Files from depth 0 to TREE_MAX_LEVELS are found, one more than the number of levels. The
    // folder one level deeper is still counted in dirs but not entered, and that is not reported
    // as an error.
    EXPECT_EQ(Tree_WalkA(TREE_RECURSE, temp.Path().c_str(), &walk), TREE_MAX_LEVELS + 1);
    EXPECT_EQ(walk.dirs, DWORD(TREE_MAX_LEVELS + 1));
    EXPECT_TRUE(r.errors.empty());
}

// A link back to the start must not make the walk loop.
TEST(TreeWalk, LinksAreNotFollowed)
{
    TempDir temp;
    Recorder r;
    r.root = MakeTree(temp);
    std::string link = r.root + "sub1\\back";
    // Creating symbolic links can need a privilege the account lacks, so a failure here skips the
    // test instead of failing it.
    if (!CreateSymbolicLinkA(link.c_str(), r.root.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "symbolic links cannot be created here (error " << GetLastError() << ")";
    TreeWalk walk = NewWalk(r, "*.c;*.h", "x*");
    int result = Tree_WalkA(TREE_RECURSE, r.root.c_str(), &walk);
    // On a directory link this deletes the link and not the tree it points to.
    RemoveDirectoryA(link.c_str());
    // Following the link would find the root's files again below sub1\back, and the count would
    // rise above 6.
    EXPECT_EQ(result, 6);
    EXPECT_EQ(Recorder::Sorted(r.files), kSelected);
}

// --- Tree_CopyA -----------------------------------------------------------------

FILETIME WriteTime(const std::string &path)
{
    // Zeroed so that a file that cannot be read gives a zero time, which does not equal the time
    // the copy test expects.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST(TreeCopy, CopiesFilesWithAttributesAndTimes)
{
    TempDir temp;
    Recorder r;
    r.root = MakeTree(temp);
    // A fixed time in the past, which a freshly written copy would not have by itself. Equal times
    // below therefore show that COPYEX_COPY_TIMES took effect.
    FILETIME old = {0x11112222, 0x01C00000};
    for (const std::string &f : kSelected) {
        HANDLE h = CreateFileA((r.root + f).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &old);
        CloseHandle(h);
    }
    ASSERT_TRUE(SetFileAttributesA((r.root + "sub1\\c.c").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // None of the three levels exists yet; TREE_CREATE_DEST has to make them all.
    std::string dest = temp.File("copy\\of\\tree");
    TreeWalk walk = NewWalk(r, "*.c;*.h", "x*");
    ULONGLONG sum = 0;
    walk.sizeSum = &sum;
    // Points into walk itself, so it is set after NewWalk's result is in place. Assigning a new
    // TreeWalk later clears it.
    walk.progress = &walk.copiedBytes;
    int result = Tree_CopyA(TREE_RECURSE | TREE_CREATE_DEST | TREE_CLEAR_DEST | TREE_SUM64 |
                                COPYEX_COPY_TIMES | COPYEX_COPY_ATTRIBUTES,
                            r.root.c_str(), dest.c_str(), &walk);
    EXPECT_EQ(result, 6);
    EXPECT_EQ(Recorder::Sorted(r.copies), kSelected);
    EXPECT_TRUE(r.clears.empty());  // a new destination needs no clearing
    EXPECT_TRUE(r.sawCopy);
    // All 48 bytes and 6 files are known at the first copy, so the source is counted in full
    // before copying begins.
    EXPECT_EQ(r.totalAtFirstCopy, kSelectedBytes);
    EXPECT_EQ(r.filesAtFirstCopy, 6u);
    EXPECT_TRUE(r.copiedWithinTotals);
    EXPECT_EQ(walk.copiedBytes, kSelectedBytes);
    EXPECT_EQ(walk.copiedFiles, 6u);
    EXPECT_EQ(walk.copyDirs, 3u);
    // Counting and copying together still send a single end event.
    EXPECT_EQ(r.ends, std::vector<LONGLONG>{6});
    for (const std::string &f : kSelected) {
        std::string copied;
        ASSERT_TRUE(ReadFileBytes(dest + "\\" + f, copied)) << f;
        EXPECT_EQ(copied, std::string(f.size(), 'z'));
        FILETIME when = WriteTime(dest + "\\" + f);
        EXPECT_EQ(CompareFileTime(&when, &old), 0) << f;
    }
    // The source file was made read-only and hidden above; both attributes must arrive, and being
    // hidden must not keep the file from being copied.
    DWORD attributes = GetFileAttributesA((dest + "\\sub1\\c.c").c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(Exists(dest + "\\x1.c"));
    EXPECT_FALSE(Exists(dest + "\\readme.txt"));

    // Copied again into the existing destination: it is cleared first.
    ASSERT_TRUE(WriteFileBytes(dest + "\\stale.c", "old"));
    Recorder again;
    again.root = r.root;
    walk = NewWalk(again, "*.c;*.h", "x*");
    // The first copy left sub1\c.c read-only and hidden in the destination, so clearing and
    // copying must cope with such a file without an error event.
    EXPECT_EQ(Tree_CopyA(TREE_RECURSE | TREE_CREATE_DEST | TREE_CLEAR_DEST | COPYEX_CLEAR_TARGET,
                         r.root.c_str(), dest.c_str(), &walk),
              6);
    EXPECT_EQ(again.clears, std::vector<std::string>{dest + "\\"});
    EXPECT_FALSE(Exists(dest + "\\stale.c"));
    EXPECT_TRUE(again.errors.empty());
}

TEST(TreeCopy, RefusesOverlapsAndReportsFailures)
{
    TempDir temp;
    Recorder r;
    r.root = MakeTree(temp);
    TreeWalk walk = NewWalk(r);
    // The destination lies inside the source, where a recursive copy could run into its own
    // output. It is refused before the folder is created.
    EXPECT_EQ(Tree_CopyA(TREE_RECURSE | TREE_CREATE_DEST, r.root.c_str(), (r.root + "sub1\\in").c_str(),
                         &walk),
              TREE_ERR_CREATE_DEST);
    EXPECT_FALSE(Exists(r.root + "sub1\\in"));
    // The other way round: the source lies inside the destination, and clearing that would delete
    // the files to be copied. Both levels must stay untouched.
    EXPECT_EQ(Tree_CopyA(TREE_CLEAR_DEST, (r.root + "sub1").c_str(), r.root.c_str(), &walk),
              TREE_ERR_CLEAR_DEST);
    EXPECT_TRUE(Exists(r.root + "sub1\\c.c"));
    EXPECT_TRUE(Exists(r.root + "a.c"));
    // The failed copy must not leave the folder "dest" behind, because CreateDirectoryA below
    // fails on an existing one.
    EXPECT_EQ(Tree_CopyA(0, temp.File("none").c_str(), temp.File("dest").c_str(), &walk),
              TREE_ERR_NOT_FOUND);

    // A folder where a file must go: reported and the copy goes on, or the
    // copy ends there.
    std::string dest = temp.File("dest");
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dest + "\\a.c").c_str(), nullptr));
    Recorder goOn;
    goOn.root = r.root;
    walk = NewWalk(goOn, "*.c");
    // Without an exclude pattern *.c selects a.c and x1.c. The result is 2 although a.c could not
    // be copied, so errors have to be taken from the events.
    EXPECT_EQ(Tree_CopyA(0, r.root.c_str(), dest.c_str(), &walk), 2);
    // The path is that of the source file: one in the destination would not start with root and
    // would be recorded in full.
    EXPECT_EQ(goOn.errors, std::vector<std::string>{"-2 a.c"});
    EXPECT_TRUE(Exists(dest + "\\x1.c"));
    Recorder stop;
    stop.root = r.root;
    // The pattern names the one failing file, so the outcome does not depend on the listing order.
    walk = NewWalk(stop, "a.c");
    // With TREE_STOP_ON_ERROR the code comes back as the return value and no error event is sent.
    EXPECT_EQ(Tree_CopyA(TREE_STOP_ON_ERROR, r.root.c_str(), dest.c_str(), &walk), COPYEX_TARGET_FAILED);
    EXPECT_TRUE(stop.errors.empty());
}

TEST(TreeCopy, CallbackSkipsOrStopsAtAFolder)
{
    TempDir temp;
    Recorder skip;
    skip.root = MakeTree(temp);
    skip.skipDir = "sub1";
    std::string dest = temp.File("skipped");
    TreeWalk walk = NewWalk(skip, "*.c;*.h", "x*");
    EXPECT_EQ(Tree_CopyA(TREE_RECURSE | TREE_CREATE_DEST, skip.root.c_str(), dest.c_str(), &walk), 3);
    // Each folder is asked about once, although the tree is counted before it is copied. sub2 does
    // not appear because its parent was skipped.
    EXPECT_EQ(Recorder::Sorted(skip.dirs), (std::vector<std::string>{"sub1\\", "xdir\\"}));
    EXPECT_EQ(Recorder::Sorted(skip.copies), (std::vector<std::string>{"a.c", "b.h", "xdir\\g.c"}));
    EXPECT_EQ(walk.copyDirs, 1u);  // the skipped folder is not counted
    EXPECT_FALSE(Exists(dest + "\\sub1"));
    EXPECT_TRUE(Exists(dest + "\\xdir\\g.c"));

    // A negative answer ends the copy before the folder is made.
    struct Stopper {
        static int AtFolder(LONG_PTR, const char *, int, int event, TreeWalk *)
        {
            return event == TREE_EVENT_DIR ? -1 : 0;
        }
    };
    walk = TreeWalk{};
    walk.callback = Stopper::AtFolder;
    dest = temp.File("stopped");
    // As with the stop flag, an end asked for by the callback gives 0 and no error code. Whether
    // files of the root were copied before that depends on the listing order, so it is not
    // checked.
    EXPECT_EQ(Tree_CopyA(TREE_RECURSE | TREE_CREATE_DEST, skip.root.c_str(), dest.c_str(), &walk), 0);
    EXPECT_FALSE(Exists(dest + "\\sub1"));
    EXPECT_FALSE(Exists(dest + "\\xdir"));
}

TEST(TreeCopy, WideTwins)
{
    TempDir temp;
    std::string root = MakeTree(temp);
    TreeWalkW walk = {};
    walk.include = L"*.h";
    // b.h, xsub.h and e.h match. The copy below excludes xsub.h and gets 2. Both run without a
    // callback or a stop flag.
    EXPECT_EQ(Tree_WalkW(TREE_RECURSE, Widen(root).c_str(), &walk), 3);
    walk = TreeWalkW{};
    walk.include = L"*.h";
    walk.exclude = L"x*";
    EXPECT_EQ(Tree_CopyW(TREE_RECURSE | TREE_CREATE_DEST, Widen(root).c_str(),
                         Widen(temp.File("w")).c_str(), &walk),
              2);
    EXPECT_TRUE(Exists(temp.File("w\\sub1\\sub2\\e.h")));
}

} // namespace
