// Normalisation, joining, relative paths and their resolution, each case
// through the 8-bit and the UTF-16 function.
#include "SysLib/PathNormalise.h"
#include "tests/SysLib/PathTestText.h"

#include <gtest/gtest.h>

#include <string>

using pathtest::Guarded;
using pathtest::Narrow;

namespace {

// Result text, or "-1" when the function reported -1 (then also checking
// that the destination was left empty and nothing was written past it).
template <typename F> std::string Call(int capacity, F fn)
{
    // The guard characters start right at the capacity, so a terminator written one place too far
    // already fails Intact().
    Guarded<char> dest(capacity);
    int n = fn(dest.Data());
    EXPECT_TRUE(dest.Intact());
    if (n < 0) {
        // With a capacity of 0 there is no place even for a terminator, so the text can't be
        // checked.
        if (capacity > 0) {
            EXPECT_EQ(dest.Text(), "");
        }
        return "-1";
    }
    // A successful call returns the length without the terminator. A result of 0 is therefore a
    // success and comes back as "", which the tables keep apart from "-1".
    EXPECT_EQ(n, int(dest.Text().size()));
    return dest.Text();
}
// The UTF-16 twin of Call. The result is narrowed so that one table of 8-bit texts serves both
// forms; a unit of 128 or above would show as '?'. On -1 only the guard characters are checked
// here, not that the text is empty.
template <typename F> std::string CallW(int capacity, F fn)
{
    Guarded<wchar_t> dest(capacity);
    int n = fn(dest.Data());
    EXPECT_TRUE(dest.Intact());
    if (n < 0)
        return "-1";
    EXPECT_EQ(n, int(dest.Text().size()));
    return Narrow(dest.Text());
}

TEST(PathNormalise, ComponentRules)
{
    // ".." takes away the name before it. If that was the first name and more text follows, "."
    // stands in its place, and a further ".." can't remove that ".": "a\..\..\b" gives ".\..\b".
    // With nothing after it, "a\.." gives the empty text, but "C:\a\.." gives "C:\.". At a root
    // ".." stays as written. Doubled separators and the kind of separator are kept, and a colon
    // also bounds the name being removed, as "x/y:z\..\w" giving "x/y:w" shows.
    struct Case {
        const char *path, *expected;
    } cases[] = {
        {"a\\..\\b", ".\\b"},          {"..\\..\\a", "..\\..\\a"},     {"a\\..\\..\\b", ".\\..\\b"},
        {"a\\b\\..", "a"},             {"a\\b\\.", "a\\b"},            {"C:\\a\\b\\.", "C:\\a\\b"},
        {"a\\..", ""},                 {"a\\..\\", ".\\"},             {"C:\\a\\..", "C:\\."},
        {"C:\\a\\..\\", "C:\\"},       {"C:a\\..\\b", "C:.\\b"},       {"\\a\\..\\b", "\\b"},
        {"\\..\\a", "\\..\\a"},        {"C:\\..\\x", "C:\\..\\x"},     {"a\\\\b", "a\\\\b"},
        {"...\\a", "...\\a"},          {"a/b/../c", "a/c"},            {"x/y:z\\..\\w", "x/y:w"},
        {".", "."},                    {"..", ".."},                   {".\\x\\.\\y", "x\\y"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"}, {"RES:a\\..\\b", "RES:.\\b"},
        // ".." stops at the share, as it stops at a drive's root.
        {"\\\\srv\\sh\\..\\x", "\\\\srv\\sh\\..\\x"}, {"\\\\srv\\sh\\a\\..\\x", "\\\\srv\\sh\\x"},
        {"\\\\srv", "\\\\srv"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Call(64, [&](char *d) { return Path_NormaliseA(d, c.path, 64); }), c.expected)
            << c.path;
        // The widened text is a temporary that lives until the return expression is done, so its
        // pointer is valid for the whole call.
        EXPECT_EQ(CallW(64, [&](wchar_t *d) { return Path_NormaliseW(d, Widen(c.path).c_str(), 64); }),
                  c.expected)
            << c.path;
    }
}

TEST(PathNormalise, CapacityInPlaceAndCountedText)
{
    // "aaaa\..\b" needs room for "aaaa\" on the way, though the result is short.
    EXPECT_EQ(Call(6, [](char *d) { return Path_NormaliseA(d, "aaaa\\..\\b", 6); }), ".\\b");
    // "aaaa\" is five characters and needs six with its terminator. A capacity of 5 fails although
    // the result ".\b" would need only four.
    EXPECT_EQ(Call(5, [](char *d) { return Path_NormaliseA(d, "aaaa\\..\\b", 5); }), "-1");
    // The overflow comes from appending "..".
    EXPECT_EQ(Call(8, [](char *d) { return Path_NormaliseA(d, "..\\..\\..", 8); }), "-1");
    // Eight characters and the terminator fill the nine places exactly.
    EXPECT_EQ(Call(9, [](char *d) { return Path_NormaliseA(d, "..\\..\\..", 9); }), "..\\..\\..");
    EXPECT_EQ(Call(3, [](char *d) { return Path_NormaliseA(d, "C:\\x", 3); }), "-1") << "root fits, rest not";
    // An empty input is a failure even where the terminator would fit, unlike "a\..", which
    // succeeds with length 0.
    EXPECT_EQ(Call(1, [](char *d) { return Path_NormaliseA(d, "", 1); }), "-1");

    char buf[32] = "C:\\a\\b\\..\\c";
    // Source and destination are the same buffer, so text must not be overwritten before it has
    // been read. The 6 is the length of "C:\a\c".
    EXPECT_EQ(Path_NormaliseA(buf, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "C:\\a\\c");
    // The counted form sees "a\b\.." and treats ".." as the last component.
    EXPECT_EQ(Call(32, [](char *d) { return Path_NormaliseNA(d, "a\\b\\..\\c", 32, 6); }), "a");
    // The count of 5 covers the whole text; the final "." goes together with the separator before
    // it.
    EXPECT_EQ(CallW(32, [](wchar_t *d) { return Path_NormaliseNW(d, L"a\\b\\.", 32, 5); }), "a\\b");
}

TEST(PathNormalise, JoinWithBase)
{
    // A separator at the start of the relative text does not lead back to the root: "C:\a\b" and
    // "\x" give "C:\a\b\x". A relative text with a drive replaces the base altogether. A separator
    // is put in even after an empty base, and "a\.." with "b" gives "\b", where normalising
    // "a\..\b" in one piece gives ".\b".
    struct Case {
        const char *base, *relative, *expected;
    } cases[] = {
        {"C:\\a\\b", "..\\x", "C:\\a\\x"},
        {"C:\\a\\b\\", "\\x", "C:\\a\\b\\x"},
        {"C:\\a\\b", "\\x", "C:\\a\\b\\x"},
        {"C:\\a\\b\\", "..\\..\\..\\x", "C:\\..\\x"},
        {"C:\\a\\b", "D:\\y\\..\\z", "D:\\z"},
        {"C:\\a", "C:x", "C:x"},
        {"\\\\s\\sh\\a", "..\\x", "\\\\s\\sh\\x"},
        {"\\\\s\\sh\\a", "..\\..\\x", "\\\\s\\sh\\..\\x"},
        {"a\\b", ".\\c\\.\\d", "a\\b\\c\\d"},
        {"", "x", "\\x"},
        {"a\\..", "b", "\\b"},
    };
    for (const Case &c : cases) {
        // A count of -1 takes the text up to its terminator.
        EXPECT_EQ(Call(64, [&](char *d) { return Path_JoinNormaliseNA(d, c.base, 64, -1, c.relative, -1); }),
                  c.expected)
            << c.base << " + " << c.relative;
        EXPECT_EQ(CallW(64, [&](wchar_t *d) {
                      return Path_JoinNormaliseNW(d, Widen(c.base).c_str(), 64, -1, Widen(c.relative).c_str(), -1);
                  }),
                  c.expected);
    }
    // The counts take "C:\a\b" (6) and "c" (1), so neither "XX" nor "YY" may reach the result.
    EXPECT_EQ(Call(64, [](char *d) { return Path_JoinNormaliseNA(d, "C:\\a\\bXX", 64, 6, "cYY", 1); }),
              "C:\\a\\b\\c");
    // The base alone would fit in 8, but "C:\a\b\cd" needs ten places with its terminator.
    EXPECT_EQ(Call(8, [](char *d) { return Path_JoinNormaliseNA(d, "C:\\a\\b", 8, -1, "cd", -1); }), "-1");
}

struct RelativeCase {
    const char *base, *target;
    // The least number of leading components the two paths must share, with the drive counted as
    // one. "C:\a\b\c\" and "C:\a\x" share "C:" and "a", so 2 is met and 3 gives -1.
    int minimum;
    const char *relative;
};

// Components are compared whole and without regard to case: "ab" and "abc" share nothing, while
// "C:\A\B\" matches "c:\a\b\". An empty result and "." differ in meaning: the first leads to the
// base folder with its final separator, the second to the same folder without it.
const RelativeCase kRelative[] = {
    {"C:\\a\\b\\c\\", "C:\\a\\x\\y", 0, "..\\..\\x\\y"},
    {"C:\\a\\b\\c\\", "C:\\a\\b\\c\\d", 0, "d"},
    {"C:\\a\\b\\", "C:\\a\\b\\", 0, ""},
    {"C:\\A\\B\\", "c:\\a\\b\\c", 0, "c"},
    {"C:\\x\\y\\", "C:\\x", 0, ".."},
    {"C:\\x\\y\\", "C:\\", 0, "..\\..\\"},
    {"\\a\\b\\", "\\a\\c", 0, "..\\c"},
    {"C:\\a/b/c/", "C:\\a/x", 0, "../../x"},
    {"C:\\ab\\c\\", "C:\\abc\\d", 0, "..\\..\\abc\\d"},
    {"C:\\a\\b\\c\\", "C:\\a\\x", 2, "..\\..\\x"},
    {"C:\\a\\b\\c\\", "C:\\a\\x", 3, "-1"},
    {"\\a\\", "a", 0, "-1"},
    // No relative path leads to another drive or share: the target as it is.
    {"C:\\a\\b\\c\\", "D:\\a", 0, "D:\\a"},
    {"\\\\s\\sh\\a\\", "\\\\s\\other\\x", 0, "\\\\s\\other\\x"},
    {"\\\\s\\sh\\a\\", "\\\\s\\sh\\b\\c", 0, "..\\b\\c"},
    // The base folder written without its separator.
    {"C:\\a\\b\\", "C:\\a\\b", 0, "."},
    {"C:\\a\\b", "C:\\a\\b\\", 0, ""},
    {"C:\\a\\b", "C:\\a\\b\\x\\", 0, "x\\"},
};

TEST(PathRelative, MakeRelativeAndResolveBack)
{
    for (const RelativeCase &c : kRelative) {
        std::string relative =
            Call(64, [&](char *d) { return Path_MakeRelativeA(d, c.base, c.target, 64, c.minimum); });
        EXPECT_EQ(relative, c.relative) << c.base << " -> " << c.target;
        EXPECT_EQ(CallW(64, [&](wchar_t *d) {
                      return Path_MakeRelativeW(d, Widen(c.base).c_str(), Widen(c.target).c_str(), 64, c.minimum);
                  }),
                  c.relative);
        // A refused pair has no relative path to resolve, so only the other rows make the way
        // back.
        if (relative == "-1")
            continue;
        // Resolving gives back the target (up to letter case).
        std::string back = Call(64, [&](char *d) { return Path_ResolveA(d, c.base, relative.c_str(), 64, 0); });
        // The shared part comes from the base, so "c:\a\b\c" comes back as "C:\A\B\c".
        EXPECT_EQ(_stricmp(back.c_str(), c.target), 0) << c.base << " + " << relative << " gave " << back;
    }
    // "..\..\x" has seven characters, so 7 lacks the place for the terminator and 8 is just
    // enough.
    EXPECT_EQ(Call(7, [](char *d) { return Path_MakeRelativeA(d, "C:\\a\\b\\c\\", "C:\\a\\x", 7, 0); }), "-1");
    EXPECT_EQ(Call(8, [](char *d) { return Path_MakeRelativeA(d, "C:\\a\\b\\c\\", "C:\\a\\x", 8, 0); }),
              "..\\..\\x");
}

TEST(PathRelative, Resolve)
{
    struct Case {
        const char *base, *relative;
        // The number of leading components that must stay, the drive being the first. With 2,
        // "..\x" may still remove "b" from "C:\a\b\"; with 3 it may not, and the ".." is written
        // out. For "\x" it also chooses where the text is rooted: 0 leaves "\x" alone, 1 gives
        // "C:\x" and 2 gives "C:\a\x".
        int keep;
        const char *expected;
    } cases[] = {
        {"C:\\a\\b\\", "..\\x", 0, "C:\\a\\x"},
        {"C:\\a\\b\\", "..\\x", 2, "C:\\a\\x"},
        {"C:\\a\\b\\", "..\\x", 3, "C:\\a\\b\\..\\x"},
        {"C:\\a\\b\\c", "..\\x", 0, "C:\\a\\b\\x"},
        {"C:\\a\\b\\", "x\\y", 0, "C:\\a\\b\\x\\y"},
        {"C:\\a\\b\\", "\\x", 0, "\\x"},
        {"C:\\a\\b\\", "\\x", 1, "C:\\x"},
        {"C:\\a\\b\\", "\\x", 2, "C:\\a\\x"},
        {"C:\\a\\b\\", "..\\..\\..\\x", 0, "C:\\..\\x"},
        {"C:\\a\\b\\", "D:\\x", 0, "D:\\x"},
        // A prefix like the base's is dropped, unless one character and a
        // separator follow its colon: such a name stays as written.
        {"C:\\a\\b\\", "C:xy", 0, "C:\\a\\b\\xy"},
        {"C:\\a\\b\\", "C:x\\y", 0, "C:x\\y"},
        {"C:\\a\\b\\", "C:x\\..\\y", 0, "C:.\\y"},
        {"C:\\a\\b\\", "C:xy\\z", 0, "C:\\a\\b\\xy\\z"},
        {"C:\\a\\b\\", "D:x", 0, "D:x"},
        {"C:\\a\\b\\", "ab:c", 0, "ab:c"},
        {"RES:a\\", "RES:b", 0, "RES:a\\b"},
        {"RES:a\\", "RES:b\\c", 0, "RES:b\\c"},
        {"RES:a\\", "RES:bc\\d", 0, "RES:a\\bc\\d"},
        // Only a drive letter's colon makes a root: after the base's own
        // longer prefix a separator roots the rest at the kept components.
        {"RES:a\\", "RES:\\x", 0, "\\x"},
        {"RES:a\\", "RES:\\x", 1, "RES:a\\x"},
        {"\\\\s\\sh\\a\\", "\\x", 2, "\\\\s\\sh\\x"},
        {"\\\\s\\sh\\a\\", "..\\x", 0, "\\\\s\\sh\\x"},
        {"\\\\s\\sh\\a\\", "..\\..\\x", 0, "\\\\s\\sh\\..\\x"},
        {"C:\\a\\b\\", "\\\\s\\x\\..\\y", 0, "\\\\s\\x\\..\\y"},
        {"C:\\a\\b\\", ".\\x\\.\\y", 0, "C:\\a\\b\\x\\y"},
        {"C:\\a\\b\\", "", 0, "C:\\a\\b\\"},
        {"a\\b\\", "..\\..\\..\\c", 0, "a\\..\\..\\c"},
        {"C:/a/b", "c", 0, "C:/a/b/c"},
    };
    for (const Case &c : cases) {
        // Unlike the join above, a base without a drive keeps its first name here: in "a\b\" with
        // "..\..\..\c" the first ".." removes "b" and the other two stay after "a".
        EXPECT_EQ(Call(64, [&](char *d) { return Path_ResolveA(d, c.base, c.relative, 64, c.keep); }),
                  c.expected)
            << c.base << " + " << c.relative << " keep " << c.keep;
        EXPECT_EQ(CallW(64, [&](wchar_t *d) {
                      return Path_ResolveW(d, Widen(c.base).c_str(), Widen(c.relative).c_str(), 64, c.keep);
                  }),
                  c.expected);
    }
    // The base with its terminator fills the eight places exactly, so it is the appended name that
    // fails.
    EXPECT_EQ(Call(8, [](char *d) { return Path_ResolveA(d, "C:\\a\\b\\", "cd", 8, 0); }), "-1");
    // The other drive's path replaces the base, and the capacity holds for that plain copy too:
    // "D:\xyz" needs seven places.
    EXPECT_EQ(Call(5, [](char *d) { return Path_ResolveA(d, "C:\\", "D:\\xyz", 5, 0); }), "-1");
    char buf[32] = "x";
    // The result starts with the base, in the very place where "x" lies, so "x" has to be read or
    // moved before the base is written.
    EXPECT_EQ(Path_ResolveA(buf, "C:\\a\\", buf, sizeof buf, 0), 6) << "relative path in the destination";
    EXPECT_STREQ(buf, "C:\\a\\x");
}

} // namespace
