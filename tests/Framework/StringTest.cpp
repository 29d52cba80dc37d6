/*
 * Pins down how the framework's CString behaves, from building and editing to searching, comparing
 * and direct buffer access. Simple operations are rows of a table that one loop runs and compares;
 * cases that need several checks on the same object have tests of their own. Results mostly pass
 * through a helper that copies by length, so that a wrong length or a lost NUL shows up as a
 * difference.
 */
#include "Framework/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Copies by the stored length, not up to the first NUL, so embedded NULs take part in the
// comparison.
std::string Bytes(const CString &s)
{
    return std::string(s.GetString(), s.GetLength());
}

// The operation is kept as a function, so it runs inside the loop, where a failure is reported
// with the row's name.
struct StringCase {
    const char *name;
    std::function<CString()> run;
    std::string expected;
};

TEST(StringTest, OperationsTable)
{
    // Some rows sit on edges. Insert at 99 is clamped to the end: "ac" becomes "abc", then "abcd".
    // In "self append" the argument points into the string itself: "ab" doubles to "abab", then
    // its tail "bab" is added, giving "ababbab", so the source must survive a buffer that grows.
    // "%05.1f" pads 3.1 with zeros to five places.
    const StringCase cases[] = {
        {"concat", [] { return CString("ab") + "cd" + 'e' + CString("f"); }, "abcdef"},
        {"char first", [] { return 'x' + CString("yz"); }, "xyz"},
        {"repeat", [] { return CString('-', 3); }, "---"},
        {"counted", [] { return CString("abcdef", 3); }, "abc"},
        {"null text", [] { return CString((const char *)nullptr); }, ""},
        {"left clamps", [] { return CString("abc").Left(10); }, "abc"},
        {"left negative", [] { return CString("abc").Left(-1); }, ""},
        {"mid", [] { return CString("abcdef").Mid(2, 3); }, "cde"},
        {"mid past end", [] { return CString("abcdef").Mid(4, 10); }, "ef"},
        {"mid start past end", [] { return CString("abc").Mid(7); }, ""},
        {"right", [] { return CString("abcdef").Right(2); }, "ef"},
        {"replace grows", [] { CString s("a.b.c"); s.Replace(".", "::"); return s; }, "a::b::c"},
        {"replace shrinks", [] { CString s("aaXXbbXX"); s.Replace("XX", ""); return s; }, "aabb"},
        {"replace char", [] { CString s("a/b/c"); s.Replace('/', '\\'); return s; }, "a\\b\\c"},
        {"remove", [] { CString s("a b  c"); s.Remove(' '); return s; }, "abc"},
        {"insert", [] { CString s("ac"); s.Insert(1, "b"); s.Insert(99, 'd'); return s; }, "abcd"},
        {"delete", [] { CString s("abcdef"); s.Delete(1, 2); return s; }, "adef"},
        {"delete past end", [] { CString s("abc"); s.Delete(2, 10); return s; }, "ab"},
        {"upper umlauts", [] { CString s("straße äöü"); s.MakeUpper(); return s; }, "STRAßE ÄÖÜ"},
        {"lower", [] { CString s("ÄBC"); s.MakeLower(); return s; }, "äbc"},
        {"trim", [] { CString s(" \t x y \r\n"); s.TrimLeft(); s.TrimRight(); return s; }, "x y"},
        {"trim chars", [] { CString s("--x--"); s.TrimLeft('-'); s.TrimRight("-+"); return s; }, "x"},
        {"trim all", [] { CString s("   "); s.Trim(); return s; }, ""},
        {"format", [] { CString s; s.Format("%s=%d %05.1f", "n", -42, 3.14159); return s; }, "n=-42 003.1"},
        {"format long", [] { CString s; s.Format("%s", std::string(1000, 'x').c_str()); return s; }, std::string(1000, 'x')},
        {"append format", [] { CString s("a"); s.AppendFormat("%c%u", 'b', 7u); return s; }, "ab7"},
        {"self append", [] { CString s("ab"); s += s; s += s.GetString() + 1; return s; }, "ababbab"},
        {"self assign part", [] { CString s("abcdef"); s = s.GetString() + 2; return s; }, "cdef"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, Bytes(c.run())) << c.name;
}

TEST(StringTest, SearchAndCompare)
{
    // The dots are at 1 and 3. A search from 2 therefore finds 3, while a start at the length (5)
    // or below zero finds nothing.
    CString s("a.b.c");
    EXPECT_EQ(1, s.Find('.'));
    EXPECT_EQ(3, s.Find('.', 2));
    EXPECT_EQ(-1, s.Find('.', 5));
    EXPECT_EQ(-1, s.Find('.', -1));
    EXPECT_EQ(2, s.Find("b."));
    // The "c" is the last character, so a match would have to run past the end.
    EXPECT_EQ(-1, s.Find("c."));
    EXPECT_EQ(3, s.ReverseFind('.'));
    // The earliest position of any character in the set counts: the dot at 1 comes before the "c"
    // at 4.
    EXPECT_EQ(1, s.FindOneOf(".c"));

    EXPECT_EQ(0, CString("Übel").CompareNoCase("üBEL"));
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_LT(CString("a").Compare("b"), 0);
    // 0xE4 is 228 and 'z' is 122; as signed chars the first would be -28 and the order would turn
    // round.
    EXPECT_GT(CString("\xE4").Compare("z"), 0); // bytes compare unsigned
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_TRUE("y" != CString("x"));
    EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(StringTest, EmbeddedNulsAndBufferRoundTrips)
{
    // The explicit count is needed: without it the literal would end at its first NUL, as "ab".
    CString s("ab\0cd", 5);
    EXPECT_EQ(5, s.GetLength());
    CString copy = s;
    EXPECT_EQ(std::string("ab\0cd", 5), Bytes(copy));
    EXPECT_TRUE(copy == s);
    EXPECT_FALSE(CString("ab") == s); // full-length comparison sees the tail
    EXPECT_EQ(3, s.Find('c'));
    copy += CString("\0x", 2);
    EXPECT_EQ(std::string("ab\0cd\0x", 7), Bytes(copy));

    // A buffer filled by a C function, released to the measured length.
    CString path;
    // Room for ten characters; the six of the path and their terminator fit. ReleaseBuffer without
    // an argument then measures up to the NUL.
    char *buf = path.GetBuffer(10);
    strcpy(buf, "C:\\tmp");
    path.ReleaseBuffer();
    EXPECT_EQ("C:\\tmp", Bytes(path));

    // An explicit length keeps NULs, and the string stays terminated.
    buf = path.GetBuffer(8);
    memcpy(buf, "x\0y\0", 4);
    // Measuring would stop after "x" and give 1; the 4 keeps both NULs as content.
    path.ReleaseBuffer(4);
    EXPECT_EQ(std::string("x\0y\0", 4), Bytes(path));
    // Index 4 is one past the content, where the terminator belongs.
    EXPECT_EQ(0, path.GetString()[4]);

    // GetBufferSetLength fixes the length before the caller writes.
    char *fixed = path.GetBufferSetLength(3);
    // Writes exactly three bytes and no terminator, and no ReleaseBuffer follows, since the length
    // is already set.
    memcpy(fixed, "xyz", 3);
    EXPECT_EQ("xyz", Bytes(path));

    // Releasing a buffer that was not written keeps the old text.
    CString keep("keep");
    keep.GetBuffer(100);
    keep.ReleaseBuffer();
    EXPECT_EQ("keep", Bytes(keep));

    CString empty;
    EXPECT_NE(nullptr, empty.GetString());
    EXPECT_EQ(0, empty.GetString()[0]);
    // Even a request for zero characters must leave room for the terminator written next.
    char *e = empty.GetBuffer(0);
    e[0] = 0;
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(StringTest, MoveAndEmpty)
{
    CString a("text");
    // The cast selects the move constructor; the source must end up empty, not merely valid.
    CString b(static_cast<CString &&>(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ("text", Bytes(b));
    b.Empty();
    EXPECT_EQ(0, b.GetLength());
    // Index 0 of an empty string reads the terminator.
    EXPECT_EQ(0, b.GetAt(0));
    b = 'c';
    EXPECT_EQ("c", Bytes(b));
}

TEST(StringTest, LoadStringOfMissingResourceFails)
{
    // Starts with text, so the test can tell a string emptied by the failed load from one left
    // untouched.
    CString s("old");
    EXPECT_FALSE(s.LoadString(0x7FF0));
    EXPECT_TRUE(s.IsEmpty());
}

} // namespace
