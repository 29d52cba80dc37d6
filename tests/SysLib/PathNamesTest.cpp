// Path text functions: every case runs through the 8-bit and the UTF-16
// function, editing cases also in place, with guard characters after the
// destination's capacity.
#include "SysLib/PathNames.h"
#include "tests/SysLib/PathTestText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using pathtest::Guarded;
using pathtest::Narrow;

namespace {

// Picks the 8-bit or the UTF-16 function by the argument types.
#define TWIN(name, fnA, fnW)                                                                   \
    template <typename... Args> auto name(Args... args)->decltype(fnA(args...))                \
    {                                                                                          \
        return fnA(args...);                                                                   \
    }                                                                                          \
    template <typename... Args> auto name(Args... args)->decltype(fnW(args...))                \
    {                                                                                          \
        return fnW(args...);                                                                   \
    }

// Runs path functions in their 8-bit and UTF-16 forms and expects the same text and length from
// both. TWIN gives such a pair one name: the return type of each overload is the call itself, so
// the overload that cannot take the pointer type drops out. Text and Plain convert case text to
// the tested character type and back, while CopyPart and CheckEdit call a function on a Guarded
// buffer and then check the guards, the text and the returned length. The last tests depend on the
// running process, its current directory and a temporary directory.
TWIN(GetExtensionN, Path_GetExtensionNA, Path_GetExtensionNW)
TWIN(GetFileNameN, Path_GetFileNameNA, Path_GetFileNameNW)
TWIN(GetBaseNameN, Path_GetBaseNameNA, Path_GetBaseNameNW)
TWIN(GetDirN, Path_GetDirNA, Path_GetDirNW)
TWIN(GetDirLength, Path_GetDirLengthA, Path_GetDirLengthW)
TWIN(GetRootLength, Path_GetRootLengthA, Path_GetRootLengthW)
TWIN(GetPrefixLength, Path_GetPrefixLengthA, Path_GetPrefixLengthW)
TWIN(GetKind, Path_GetKindA, Path_GetKindW)
TWIN(ExtensionInList, Path_ExtensionInListA, Path_ExtensionInListW)
TWIN(InsertExtensionN, Path_InsertExtensionNA, Path_InsertExtensionNW)
TWIN(ReplaceExtensionN, Path_ReplaceExtensionNA, Path_ReplaceExtensionNW)
TWIN(ReplaceFileNameN, Path_ReplaceFileNameNA, Path_ReplaceFileNameNW)
TWIN(ReplaceBaseNameN, Path_ReplaceBaseNameNA, Path_ReplaceBaseNameNW)
TWIN(ReplaceDirN, Path_ReplaceDirNA, Path_ReplaceDirNW)
TWIN(Join, Path_JoinA, Path_JoinW)
TWIN(CutLastComponent, Path_CutLastComponentA, Path_CutLastComponentW)
TWIN(CopyConvertSeparators, Path_CopyConvertSeparatorsA, Path_CopyConvertSeparatorsW)
TWIN(AddSeparator, Path_AddSeparatorA, Path_AddSeparatorW)
TWIN(StripSeparator, Path_StripSeparatorA, Path_StripSeparatorW)

template <typename C> std::basic_string<C> Text(const std::string &s);
// The primary template is declared without a body, so only the two character types specialized
// here can be used.
template <> std::string Text<char>(const std::string &s) { return s; }
template <> std::wstring Text<wchar_t>(const std::string &s) { return Widen(s); }
// The overloads let a result of either character type be compared with the narrow expected text.
std::string Plain(const std::string &s) { return s; }
std::string Plain(const std::wstring &s) { return Narrow(s); }

// A copying function (destination, length, path, capacity) under the
// empty rule.
template <typename C, typename F> std::string CopyPart(F fn, const std::string &path, int capacity)
{
    Guarded<C> dest(capacity);
    std::basic_string<C> src = Text<C>(path);
    int n = fn(dest.Data(), int(src.size()), src.c_str(), capacity);
    // These checks are EXPECT and not ASSERT because a fatal gtest assertion can only stand in a
    // function returning void.
    EXPECT_TRUE(dest.Intact()) << path;
    std::string text = Plain(dest.Text());
    // The returned count leaves out the terminator.
    EXPECT_EQ(int(text.size()), n) << path;
    return text;
}

// In the table below, dir followed by name gives back the whole path. Base and ext do not add up
// to the name in the same way: "a." has base "a" and an empty extension, so its dot is in neither.
struct PartsCase {
    const char *path;
    const char *ext, *name, *base, *dir;
    int root, kind;
};

// A leading dot starts no extension, so .cfg is all base name. The root is a length without the
// separator that follows it: \\srv\sh gives 5, for \\srv. The row with a doubled backslash after
// C: gives 3, one more than C:\d. A colon can end the root too, as in RES:abc with 4, but not
// after a separator, as in a/b:c with 0. Root and kind are separate answers: 1:x has a root of 2
// and is still relative, since a digit is no drive letter.
const PartsCase kParts[] = {
    {"C:\\d\\a.txt", "txt", "a.txt", "a", "C:\\d\\", 2, PATH_KIND_DRIVE_ABSOLUTE},
    {"a.", "", "a.", "a", "", 0, PATH_KIND_RELATIVE},
    {".cfg", "", ".cfg", ".cfg", "", 0, PATH_KIND_RELATIVE},
    {"d\\.cfg", "", ".cfg", ".cfg", "d\\", 0, PATH_KIND_RELATIVE},
    {"a.b.c", "c", "a.b.c", "a.b", "", 0, PATH_KIND_RELATIVE},
    {"a.b\\c", "", "c", "c", "a.b\\", 0, PATH_KIND_RELATIVE},
    {"C:file.txt", "txt", "file.txt", "file", "C:", 2, PATH_KIND_DRIVE_RELATIVE},
    {"C:.cfg", "", ".cfg", ".cfg", "C:", 2, PATH_KIND_DRIVE_RELATIVE},
    // The extension search passes a colon; the name part ends at it.
    {"x/a.b:c", "b:c", "c", "c", "x/a.b:", 0, PATH_KIND_RELATIVE},
    {"\\\\srv\\sh\\f.c", "c", "f.c", "f", "\\\\srv\\sh\\", 5, PATH_KIND_UNC},
    {"//srv/sh", "", "sh", "sh", "//srv/", 5, PATH_KIND_UNC},
    {"\\\\a:b\\c", "", "c", "c", "\\\\a:b\\", 4, PATH_KIND_UNC},
    {"C:\\\\x", "", "x", "x", "C:\\\\", 3, PATH_KIND_DRIVE_ABSOLUTE},
    {"/x", "", "x", "x", "/", 0, PATH_KIND_ROOTED},
    {"RES:abc", "", "abc", "abc", "RES:", 4, PATH_KIND_RELATIVE},
    {"a/b:c", "", "c", "c", "a/b:", 0, PATH_KIND_RELATIVE},
    {"1:x", "", "x", "x", "1:", 2, PATH_KIND_RELATIVE},
    {"", "", "", "", "", 0, PATH_KIND_RELATIVE},
};

template <typename C> void CheckParts(const PartsCase &c)
{
    std::basic_string<C> path = Text<C>(c.path);
    // The argument types are spelled out because a template name passed as a function has no call
    // to deduce them from. With them fixed, only one of the two overloads remains. The capacity of
    // 64 exceeds the length of each path in the table, so nothing is lost for lack of room.
    EXPECT_EQ(CopyPart<C>(GetExtensionN<C *, int, const C *, int>, c.path, 64), c.ext) << c.path;
    EXPECT_EQ(CopyPart<C>(GetFileNameN<C *, int, const C *, int>, c.path, 64), c.name) << c.path;
    EXPECT_EQ(CopyPart<C>(GetBaseNameN<C *, int, const C *, int>, c.path, 64), c.base) << c.path;
    EXPECT_EQ(CopyPart<C>(GetDirN<C *, int, const C *, int>, c.path, 64), c.dir) << c.path;
    // A length of -1 means the path runs to its terminator. The result must agree with the
    // directory that GetDirN copied.
    EXPECT_EQ(GetDirLength(-1, path.c_str()), int(strlen(c.dir))) << c.path;
    EXPECT_EQ(GetRootLength(path.c_str()), c.root) << c.path;
    EXPECT_EQ(GetKind(path.c_str()), c.kind) << c.path;
}

TEST(PathParts, NameExtensionBaseDirRootAndKind)
{
    for (const PartsCase &c : kParts) {
        CheckParts<char>(c);
        CheckParts<wchar_t>(c);
    }
}

TEST(PathParts, CopiesFollowTheEmptyRuleAtTheExactCapacity)
{
    // The capacity counts the terminator. "txt" needs 4, and with 3 the result is empty, not "tx",
    // so a caller never gets a shortened part that looks like a real one.
    struct Case {
        const char *what, *path;
        int capacity;
        const char *expected;
    } cases[] = {
        {"ext", "a.txt", 4, "txt"}, {"ext", "a.txt", 3, ""},   {"base", "abc.d", 4, "abc"},
        {"base", "abc.d", 3, ""},    {"name", "d\\ab", 3, "ab"}, {"name", "d\\ab", 2, ""},
        {"dir", "d\\ab", 3, "d\\"},  {"dir", "d\\ab", 2, ""},
    };
    for (const Case &c : cases) {
        std::string what = c.what;
        // The argument is used only for its type, which picks the character type for the whole
        // body.
        auto run = [&](auto tag) {
            using C = decltype(tag);
            // The conditional works because the four functions have the same signature for a given
            // C.
            auto fn = what == "ext"    ? GetExtensionN<C *, int, const C *, int>
                      : what == "base" ? GetBaseNameN<C *, int, const C *, int>
                      : what == "name" ? GetFileNameN<C *, int, const C *, int>
                                       : GetDirN<C *, int, const C *, int>;
            EXPECT_EQ(CopyPart<C>(fn, c.path, c.capacity), c.expected)
                << c.what << " " << c.path << " capacity " << c.capacity;
        };
        run(char());
        run(wchar_t());
    }
    // With no capacity there is no room even for a terminator, so the function has to return 0
    // without touching the buffer.
    Guarded<char> none(0);
    EXPECT_EQ(Path_GetExtensionNA(none.Data(), 5, "a.txt", 0), 0);
    EXPECT_TRUE(none.Intact()) << "a capacity of 0 writes nothing";
}

TEST(PathParts, CountedTextIsNotReadPastItsLength)
{
    // A name followed by more characters than the count covers: the counted
    // forms must see only the counted ones.
    const char text[] = "d\\abcMORE";
    char out[32];
    // Five characters cover d\abc and four cover d\ab, so the name ends at the count even though
    // the text goes on.
    EXPECT_EQ(Path_GetBaseNameNA(out, 5, text, 32), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(Path_GetFileNameNA(out, 4, text, 32), 2);
    EXPECT_STREQ(out, "ab");
    // One character covers only the d. The separator right after it must not be seen, so there is
    // no directory.
    EXPECT_EQ(Path_GetDirLengthA(1, text), 0);
    // Starting at -1 shows whether the function really stored the length.
    int n = -1;
    char *alloc = Path_GetBaseNameAllocNA(5, text, &n);
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(alloc, "abc");
    // The text comes from the process heap and belongs to the caller, who has to release it with
    // HeapFree on that heap.
    HeapFree(GetProcessHeap(), 0, alloc);
}

TEST(PathParts, PrefixLengthCountsRootAndComponents)
{
    struct Case {
        const char *path;
        int count, expected;
    } cases[] = {
        {"C:\\a\\b\\c", 1, 3}, {"C:\\a\\b\\c", 2, 5}, {"C:\\a\\b\\c", 9, 8}, {"C:\\a\\b\\c", 0, 0},
        {"a\\b\\c", 1, 2},     {"\\\\srv\\sh\\x", 1, 6}, {"\\\\srv\\sh\\x", 2, 9}, {"\\a\\b", 1, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetPrefixLength(c.path, c.count), c.expected) << c.path << " " << c.count;
        EXPECT_EQ(GetPrefixLength(Widen(c.path).c_str(), c.count), c.expected) << c.path;
    }
}

TEST(PathParts, ExtensionInList)
{
    // The result is the position in the list counted from 1, and 0 means no match. Empty entries
    // count and match a path without an extension: "a" finds the empty second entry of "c;;h", and
    // an empty list holds one empty entry, which gives 1. The row a.b:c fails because its
    // extension is "b:c", not "c".
    struct Case {
        const char *path, *list;
        int expected;
    } cases[] = {
        {"a.TXT", "c;txt;h", 2}, {".c", "c", 0},     {"a.c", "c", 1},     {"a", "", 1},
        {"a", "c;;h", 2},        {"a.b:c", "c", 0},  {"a.cpp", "c;h", 0}, {"a.c", "cpp;c", 2},
        {"x.BAT", "BAT;CMD", 1}, {"x.cmd", "BAT;CMD", 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtensionInList(c.path, c.list, -1), c.expected) << c.path << " in " << c.list;
        EXPECT_EQ(ExtensionInList(Widen(c.path).c_str(), Widen(c.list).c_str(), -1), c.expected);
    }
    EXPECT_EQ(Path_ExtensionMatchesA("f.H", "c;h"), 2);
    // Three characters of f.hpp leave f.h, whose extension is the second entry.
    EXPECT_EQ(Path_ExtensionInListA("f.hpp", "c;h", 3), 2) << "the length bounds the path";
}

// --- Editing ---------------------------------------------------------------

enum Op { kInsertExt, kReplaceExt, kReplaceName, kReplaceBase, kReplaceDir, kJoin };

// Brings the six operations to one signature so that a table row can name its function by value.
// The source is measured before the call, because in place the same buffer is about to be
// overwritten.
template <typename C> int Apply(Op op, C *dest, const C *src, const C *text, int capacity)
{
    int n = int(std::char_traits<C>::length(src));
    switch (op) {
    case kInsertExt: return InsertExtensionN(n, dest, src, text, capacity);
    case kReplaceExt: return ReplaceExtensionN(n, dest, src, text, capacity);
    case kReplaceName: return ReplaceFileNameN(n, dest, src, text, capacity, -1);
    case kReplaceBase: return ReplaceBaseNameN(n, dest, src, text, capacity, -1);
    case kReplaceDir: return ReplaceDirN(n, dest, src, text, capacity, -1);
    case kJoin: return Join(-1, dest, src, text, capacity);
    }
    // No expected length is negative, so an operation without a case above would fail the length
    // check in CheckEdit.
    return -99;
}

// The capacity is in characters and includes the terminator. The expected text also supplies the
// expected return value, even in rows where the edit does not fit.
struct EditCase {
    Op op;
    const char *source, *text;
    int capacity;
    const char *expected;
};

const EditCase kEdits[] = {
    {kInsertExt, "C:\\d\\file.txt", "bak", 64, "C:\\d\\file.bak.txt"},
    {kInsertExt, "file", "*.bak", 64, "file.bak"},
    {kInsertExt, ".profile", "x", 64, ".x.profile"},
    {kInsertExt, "file.txt", "", 64, "file..txt"},
    {kInsertExt, "d.x\\file", "b", 64, "d.x\\file.b"},
    {kInsertExt, "file.txt", "bak", 13, "file.bak.txt"},  // exactly fits
    {kInsertExt, "file.txt", "bak", 12, "file.txt"},      // unchanged
    {kInsertExt, "file.txt", "bak", 5, "file"},           // unchanged, cut
    {kReplaceExt, "C:\\d\\file.txt", "bak", 64, "C:\\d\\file.bak"},
    {kReplaceExt, ".profile", "x", 64, ".profile.x"},
    {kReplaceExt, "f.tar.gz", "zip", 64, "f.tar.zip"},
    {kReplaceExt, "file.txt", "", 64, "file"},
    {kReplaceExt, "file.txt", ".", 64, "file"},
    {kReplaceExt, "file.txt", "*.c", 64, "file.c"},
    {kReplaceExt, "file.txt", "html", 8, "file.ht"},  // extension cut to fit
    {kReplaceExt, "abc", "x", 6, "abc.x"},
    {kReplaceExt, "abc", "x", 5, "abc"},  // stem and dot fill it: unchanged
    {kReplaceName, "C:\\d\\file.txt", "new.c", 64, "C:\\d\\new.c"},
    {kReplaceName, "C:file", "x", 64, "C:x"},
    {kReplaceName, "C:\\d\\", "x", 64, "C:\\d\\x"},
    {kReplaceName, "C:\\d\\f", "", 64, "C:\\d\\"},
    {kReplaceName, "\\file", "x", 64, "\\x"},
    {kReplaceName, "C:\\d\\f", "name", 8, "C:\\d\\na"},  // name cut to fit
    {kReplaceName, "C:\\d\\", "x", 7, "C:\\d\\x"},
    {kReplaceName, "C:\\d\\", "x", 6, "C:\\d\\"},  // no room after the directory
    {kReplaceBase, "C:\\d\\old.txt", "new", 64, "C:\\d\\new.txt"},
    {kReplaceBase, "C:\\d\\old", "new", 64, "C:\\d\\new"},
    {kReplaceBase, "C:\\d\\.txt", "new", 64, "C:\\d\\new.txt"},
    {kReplaceBase, "a.b.c", "x", 64, "x.c"},
    {kReplaceBase, "\\a.b", "x", 64, "\\x.b"},
    {kReplaceBase, "d\\a.txt", "long", 11, "d\\long.txt"},
    {kReplaceBase, "d\\a.txt", "long", 10, "d\\a.txt"},
    {kReplaceDir, "C:\\d\\f.txt", "E:\\x", 64, "E:\\x\\f.txt"},
    {kReplaceDir, "C:\\d\\f.txt", "E:\\x\\", 64, "E:\\x\\f.txt"},
    {kReplaceDir, "C:\\d\\f.txt", "", 64, "\\f.txt"},
    {kReplaceDir, "d:f.txt", "E:\\x", 64, "E:\\x\\f.txt"},
    {kReplaceDir, "f.txt", "E:\\x", 64, "E:\\x\\f.txt"},
    {kReplaceDir, "f.txt", "E:\\x", 11, "E:\\x\\f.txt"},
    {kReplaceDir, "f.txt", "E:\\x", 10, "f.txt"},
    {kJoin, "C:\\d", "f", 64, "C:\\d\\f"},
    {kJoin, "C:\\d\\", "\\f", 64, "C:\\d\\f"},
    {kJoin, "C:\\d/", "/f", 64, "C:\\d\\f"},
    {kJoin, "", "f", 64, "\\f"},
};

// In place, the guarded buffer starts out holding the source and serves as both input and output.
// Otherwise the source stays in its own string.
template <typename C> void CheckEdit(const EditCase &c, bool inPlace)
{
    std::basic_string<C> src = Text<C>(c.source), text = Text<C>(c.text);
    Guarded<C> dest(c.capacity, inPlace ? src.c_str() : nullptr);
    // Overlapping input and output test the order of the moves: inserting bak into file.txt must
    // shift .txt away before .bak is written over it.
    const C *from = inPlace ? dest.Data() : src.c_str();
    int n = Apply<C>(c.op, dest.Data(), from, text.c_str(), c.capacity);
    EXPECT_TRUE(dest.Intact());
    EXPECT_EQ(Plain(dest.Text()), c.expected);
    EXPECT_EQ(n, int(strlen(c.expected)));
}

TEST(PathEdit, SeparateAndInPlaceInBothTwins)
{
    for (const EditCase &c : kEdits) {
        // The checks in CheckEdit print no case data, so the trace is what ties a failure to its
        // row. The operation appears as its enum number.
        SCOPED_TRACE(testing::Message() << "op " << c.op << ": " << c.source << " + " << c.text
                                        << ", capacity " << c.capacity);
        CheckEdit<char>(c, false);
        CheckEdit<wchar_t>(c, false);
        // In place, the source and its terminator must fit the buffer to begin with. For file.txt,
        // a capacity of 12 qualifies, while 8 and 5 do not, so those rows run only with separate
        // buffers.
        if (c.capacity > int(strlen(c.source))) {
            CheckEdit<char>(c, true);
            CheckEdit<wchar_t>(c, true);
        }
    }
}

TEST(PathEdit, JoinThatDoesNotFitWritesNothing)
{
    // C:\d, a separator and fg make 7 characters and need 8. Unlike the edits that fall back to
    // the source, this one leaves the old contents alone.
    Guarded<char> dest(7, "keep");
    EXPECT_EQ(Join(-1, dest.Data(), "C:\\d", "fg", 7), 0);
    EXPECT_EQ(dest.Text(), "keep");
    // Two empty parts would still be joined by a separator, and that needs a capacity of 2.
    EXPECT_EQ(Join(-1, dest.Data(), "", "", 1), 0);
    // One character less fits exactly: 6 plus the terminator.
    EXPECT_EQ(Join(-1, dest.Data(), "C:\\d", "f", 7), 6);
    EXPECT_EQ(dest.Text(), "C:\\d\\f");
    EXPECT_TRUE(dest.Intact());
}

TEST(PathEdit, CutLastComponent)
{
    struct Case {
        const char *path, *expected;
    } cases[] = {
        {"C:\\x", "C:\\"}, {"C:\\a\\b", "C:\\a"}, {"a\\b", "a"},     {"\\x", "\\"},
        {"\\\\s\\x", "\\\\s"}, {"C:\\", "C:\\"},  {"abc", ""},       {"C:x", "C:"},
        {"RES:abc", "RES:"}, {"a/b/", "a/b"},     {"", ""},
    };
    for (const Case &c : cases) {
        // The function shortens the text in place, so it needs a writable copy and not the
        // literal.
        char a[32];
        strcpy(a, c.path);
        EXPECT_EQ(CutLastComponent(-1, a), int(strlen(c.expected))) << c.path;
        EXPECT_STREQ(a, c.expected) << c.path;
        std::wstring w = Widen(c.path);
        EXPECT_EQ(CutLastComponent(-1, &w[0]), int(strlen(c.expected))) << c.path;
        // The cut only writes into the characters, and the string object keeps its old size.
        // Reading through c_str stops at the new terminator.
        EXPECT_EQ(Narrow(w.c_str()), c.expected) << c.path;
    }
}

TEST(PathEdit, SeparatorsAddStripAndConvert)
{
    char buf[16] = "";
    // Even an empty text gets a separator, which turns it into a root.
    EXPECT_EQ(AddSeparator(buf, -1), 1);
    EXPECT_STREQ(buf, "\\");
    strcpy(buf, "a/");
    // A slash already at the end counts as a separator, so no backslash is added after it.
    EXPECT_EQ(AddSeparator(buf, -1), 2);
    EXPECT_STREQ(buf, "a/");
    strcpy(buf, "ab");
    EXPECT_EQ(Path_AddSeparatorCharA('/', buf, 2), 3);
    EXPECT_STREQ(buf, "ab/");
    EXPECT_EQ(StripSeparator(buf, -1), 2);
    // A second strip finds nothing to remove and returns the same length.
    EXPECT_EQ(StripSeparator(buf, -1), 2);
    EXPECT_STREQ(buf, "ab");
    wchar_t wbuf[8] = L"";
    EXPECT_EQ(AddSeparator(wbuf, 0), 1);
    EXPECT_EQ(std::wstring(wbuf), L"\\");

    strcpy(buf, "a\\b/c");
    // A separator of 0 stands for the forward slash here.
    EXPECT_EQ(Path_ConvertSeparatorsA(buf, 0), 5);
    EXPECT_STREQ(buf, "a/b/c");
    EXPECT_EQ(Path_ConvertSeparatorsA(buf, '\\'), 5);
    EXPECT_STREQ(buf, "a\\b\\c");
    EXPECT_EQ(Path_ConvertSeparatorsA(nullptr, 0), 0);

    // The capacities cover no room, a cut, an exact fit and spare room for the 5 characters of
    // a/b/c. This copy does not follow the empty rule: a capacity of 3 gives "a/", the part that
    // fits.
    for (int capacity : {1, 3, 6, 9}) {
        Guarded<char> a(capacity);
        Guarded<wchar_t> w(capacity);
        std::string expected = std::string("a/b/c").substr(0, size_t(capacity - 1));
        EXPECT_EQ(CopyConvertSeparators(a.Data(), "a\\b/c", capacity, '/'), int(expected.size()));
        EXPECT_EQ(CopyConvertSeparators(w.Data(), L"a\\b/c", capacity, L'/'), int(expected.size()));
        EXPECT_EQ(a.Text(), expected);
        EXPECT_EQ(Narrow(w.Text()), expected);
        EXPECT_TRUE(a.Intact() && w.Intact());
    }
    Guarded<char> none(0);
    EXPECT_EQ(CopyConvertSeparators(none.Data(), "abc", 0, '/'), 0);
    EXPECT_TRUE(none.Intact());
}

// --- Paths that ask the operating system ------------------------------------

TEST(PathSystem, ModuleFileAndDirectory)
{
    char file[MAX_PATH], dir[MAX_PATH];
    int n = Path_GetModuleFileA(file, MAX_PATH);
    ASSERT_GT(n, 0);
    // The comparison is exact, including case, and it ties the test to an executable named
    // SysLibTests.exe in BinDir.
    EXPECT_EQ(std::string(file), qwtest::BinDir() + "\\SysLibTests.exe");
    int d = Path_ModuleDirectoryA(dir, MAX_PATH);
    EXPECT_EQ(std::string(dir), qwtest::BinDir() + "\\");
    EXPECT_EQ(d, int(strlen(dir)));

    wchar_t wdir[MAX_PATH];
    // The two lengths agree only if the path takes one byte per UTF-16 unit in the 8-bit code
    // page.
    EXPECT_EQ(Path_ModuleDirectoryW(wdir, MAX_PATH), d);
    // A buffer too small for the whole name gives an empty text, not a cut
    // path that names something else.
    char small[8] = "xxxxxxx";
    EXPECT_EQ(Path_GetModuleFileA(small, 8), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(Path_ModuleDirectoryA(small, 8), 0);
}

TEST(PathSystem, FullDirAndDriveLetter)
{
    qwtest::TempDir temp;
    char dir[MAX_PATH];
    // This test creates neither sub nor f.txt. The directory is worked out from the text of the
    // path.
    std::string file = temp.File("sub\\..\\f.txt");
    int n = Path_GetFullDirA(dir, file.c_str(), MAX_PATH);
    EXPECT_EQ(std::string(dir), temp.Path() + "\\");
    EXPECT_EQ(n, int(temp.Path().size()) + 1);
    // The directory has n characters, so a capacity of n lacks just the place for the terminator.
    EXPECT_EQ(Path_GetFullDirA(dir, file.c_str(), n), 0) << "the empty rule";
    EXPECT_STREQ(dir, "");

    int len = 0;
    // The caller owns this block as well and frees it below. Its length has to match the 8-bit
    // result.
    wchar_t *alloc = Path_GetFullDirAllocW(Widen(file).c_str(), &len);
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(Narrow(alloc), temp.Path() + "\\");
    EXPECT_EQ(len, n);
    HeapFree(GetProcessHeap(), 0, alloc);

    // The letter comes back in upper case whatever the path uses.
    EXPECT_EQ(Path_GetDriveLetterA("c:\\x"), 'C');
    EXPECT_EQ(Path_GetDriveLetterW(L"q:"), 'Q');
    EXPECT_EQ(Path_GetDriveLetterA("\\\\srv\\sh"), -1);
    EXPECT_EQ(Path_GetDriveLetterA("1:x"), -1);
    // '@' is the code just before 'A', so this checks the lower edge of the letter range.
    EXPECT_EQ(Path_GetDriveLetterA("@:x"), -1);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // A path without a drive takes the letter of the current directory, so the test has to run
    // from a directory on a lettered drive.
    EXPECT_EQ(Path_GetDriveLetterA("relative"), toupper(cwd[0]));
}

} // namespace
