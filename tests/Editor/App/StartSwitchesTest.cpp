// The editor's start switches and the on-disk spelling of the file name.
#include "Editor/App/StartSwitches.h"

#include "tests/Support/TestSupport.h"
#include "tests/TextLib/GuardedText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An argument vector over copies of the words, argv[0] the program.
struct Args {
    explicit Args(std::vector<std::string> words) : storage(std::move(words))
    {
        // The program name has to go in before the pointers are taken, as inserting moves the
        // strings and would leave earlier pointers dangling. For the same reason the storage must
        // not change afterwards.
        storage.insert(storage.begin(), "Editor.exe");
        for (std::string &word : storage)
            argv.push_back(&word[0]);
    }
    int argc() const { return static_cast<int>(argv.size()); }
    std::vector<std::string> storage;
    std::vector<char *> argv;
};

// Takes the arguments by reference because parsing may replace entries of the vector. Tests read
// the outcome from argv, as the strings in storage do not follow.
StartSwitches Parse(Args &args)
{
    StartSwitches switches;
    StartSwitches_Parse(switches, args.argc(), args.argv.data());
    return switches;
}

} // namespace

TEST(StartSwitches, PointsInEitherCaseAndSign)
{
    struct Case {
        const char *arg;
        bool given;
        int line;
        int column;
    } cases[] = {
        {"-j:12:5", true, 12, 5},
        {"/J:12:5", true, 12, 5},
        {"-J:12", true, 12, 0},
        {"-J:0x10:3", true, 16, 3},
        {"-J12", false, 0, 0},
        {"-J", false, 0, 0},
    };
    for (const Case &c : cases) {
        Args args({c.arg});
        StartSwitches s = Parse(args);
        EXPECT_EQ(s.caret.given, c.given) << c.arg;
        EXPECT_EQ(s.caret.line, c.line) << c.arg;
        EXPECT_EQ(s.caret.column, c.column) << c.arg;
        EXPECT_FALSE(s.scroll.given || s.select.given) << c.arg;
    }
}

TEST(StartSwitches, BareSwitchSignsAreIgnoredWithoutReadingPastThem)
{
    for (const char *sign : {"-", "/"}) {
        GuardedText guard;
        ASSERT_TRUE(guard.Ok());
        // Two characters are taken from a literal of one, the sign and its NUL, so the guarded
        // text includes its terminator.
        char *argv[] = {const_cast<char *>("Editor.exe"), const_cast<char *>(guard.Place(std::string(sign, 2)))};
        StartSwitches s;
        StartSwitches_Parse(s, 2, argv);
        EXPECT_FALSE(s.importConfig || s.caret.given || s.scroll.given || s.select.given) << sign;
        EXPECT_EQ(0, s.decodeMode) << sign;
    }
}

TEST(StartSwitches, EachSwitchSetsItsOwnValue)
{
    Args args({"-s:100:2", "/m:7:9", "-t:.cpp", "/f:4660", "-a", "-q", "-Tcpp"});
    StartSwitches s = Parse(args);
    EXPECT_TRUE(s.scroll.given);
    EXPECT_EQ(s.scroll.line, 100);
    EXPECT_EQ(s.scroll.column, 2);
    EXPECT_TRUE(s.select.given);
    EXPECT_EQ(s.select.line, 7);
    EXPECT_EQ(s.select.column, 9);
    EXPECT_FALSE(s.caret.given);
    EXPECT_EQ(s.formatName, ".cpp"); // "-Tcpp" without ':' changes nothing
    // The decimal number becomes the handle value as it stands; no such window has to exist for
    // the test.
    EXPECT_EQ(s.callerWindow, reinterpret_cast<HWND>(4660));
    EXPECT_TRUE(s.importConfig);
    EXPECT_EQ(s.decodeMode, 0);
}

TEST(StartSwitches, LastDecodeSwitchWins)
{
    // The switches u and v stand for the modes 1 and 2 in either case. Both orders are tried, so a
    // fixed precedence of one over the other would fail.
    Args uv({"-U", "/v"});
    EXPECT_EQ(Parse(uv).decodeMode, 2);
    Args vu({"-v", "-u"});
    EXPECT_EQ(Parse(vu).decodeMode, 1);
}

TEST(StartSwitches, FileNameSplitAtBlanksIsJoined)
{
    qwtest::TempDir dir;
    CreateDirectoryA(dir.File("My Files").c_str(), nullptr);
    std::string file = dir.File("My Files\\a b.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(file, "x"));

    // With the program at index 0 and the switch at 1, the name's pieces are the arguments 2 to 4.
    // Joined with blanks they give the path of the file created above, which has to exist for the
    // join to happen.
    Args args({"-J:1", dir.File("My"), "Files\\a", "b.txt", "-U"});
    StartSwitches s = Parse(args);
    EXPECT_EQ(std::string(args.argv[2]), file);
    // The pieces that were joined into the first are overwritten with "-X" and not removed, so
    // later arguments keep their index.
    EXPECT_EQ(std::string(args.argv[3]), "-X");
    EXPECT_EQ(std::string(args.argv[4]), "-X");
    EXPECT_EQ(std::string(args.argv[5]), "-U");
    EXPECT_EQ(s.decodeMode, 1);
    EXPECT_TRUE(s.caret.given);
    // The name was given as the arguments 2 to 4.
    EXPECT_EQ(s.nameFirst, 2);
    EXPECT_EQ(s.nameLast, 4);
}

TEST(StartSwitches, NamesThatJoinToNothingStayAsGiven)
{
    qwtest::TempDir dir;
    Args args({dir.File("no"), "such", "file"});
    StartSwitches s = Parse(args);
    EXPECT_EQ(std::string(args.argv[1]), dir.File("no"));
    EXPECT_EQ(std::string(args.argv[2]), "such");
    EXPECT_EQ(std::string(args.argv[3]), "file");
    // The file name is the first of them.
    EXPECT_EQ(s.nameFirst, 1);
    // No file of the joined name exists, so the name is the first word alone and both indexes are
    // 1.
    EXPECT_EQ(s.nameLast, 1);

    Args switchesOnly({"-U", "-J:1"});
    s = Parse(switchesOnly);
    // Index 0 is the program itself, so it can serve as the sign that no file name was given.
    EXPECT_EQ(s.nameFirst, 0);
    EXPECT_EQ(s.nameLast, 0);
}

TEST(StartSwitches, DiskCasePathTakesTheStoredSpelling)
{
    qwtest::TempDir dir;
    CreateDirectoryA(dir.File("MixedCase").c_str(), nullptr);
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("MixedCase\\ReadMe.TXT"), "x"));
    char stored[MAX_PATH];
    // The reference comes from the function itself, since the temporary directory's own path may
    // be spelled differently on disk than the helper reports it. The search for the tail below
    // checks the spelling independently.
    ASSERT_GT(StartSwitches_DiskCasePath(dir.File("MixedCase\\ReadMe.TXT").c_str(), stored, MAX_PATH), 0);

    char out[MAX_PATH];
    std::string lower = dir.File("mixedcase\\readme.txt");
    int length = StartSwitches_DiskCasePath(lower.c_str(), out, MAX_PATH);
    // The returned length is that of the text without its terminator.
    EXPECT_EQ(std::string(out, length), std::string(stored));
    EXPECT_NE(std::string(out).find("MixedCase\\ReadMe.TXT"), std::string::npos) << out;

    // From a wildcard or a missing component on, the rest keeps its form.
    std::string wild = dir.File("mixedcase\\*.txt\\readme.txt");
    StartSwitches_DiskCasePath(wild.c_str(), out, MAX_PATH);
    EXPECT_NE(std::string(out).find("MixedCase\\*.txt\\readme.txt"), std::string::npos) << out;
    std::string missing = dir.File("mixedcase\\nothing\\readme.txt");
    StartSwitches_DiskCasePath(missing.c_str(), out, MAX_PATH);
    EXPECT_NE(std::string(out).find("MixedCase\\nothing\\readme.txt"), std::string::npos) << out;

    // A relative name becomes absolute.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    SetCurrentDirectoryA(dir.File("MixedCase").c_str());
    length = StartSwitches_DiskCasePath("readme.txt", out, MAX_PATH);
    // Restored before the checks, so that a failing one cannot leave the process in a directory
    // that is about to be removed.
    SetCurrentDirectoryA(cwd);
    EXPECT_EQ(std::string(out, length), std::string(stored));

    // Five characters cannot hold the path: the answer is 0 and the buffer an empty string, not a
    // cut path.
    EXPECT_EQ(StartSwitches_DiskCasePath(lower.c_str(), out, 5), 0);
    EXPECT_STREQ(out, "");
}
