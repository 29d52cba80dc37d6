// Memory front ends: unbounded and bounded buffers, growable heap buffers.
#include "TextLib/FmtPrint.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

// The return value counts the characters without the terminator, which is written even for an
// empty format.
TEST(FmtPrint, SPrintWritesAndTerminates)
{
    char buffer[32];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Fmt_SPrintA(buffer, "%3i", 7), 3);
    EXPECT_STREQ(buffer, "  7");
    EXPECT_EQ(Fmt_SPrintA(buffer, "Menu%i", 2), 5);
    EXPECT_STREQ(buffer, "Menu2");
    // The count 27 holds only if the umlaut is a single byte in the compiled string; as UTF-8 it
    // would take two and give 28.
    EXPECT_EQ(Fmt_SPrintA(buffer, "Es wurden  %i  Änderung(en)", 12), 27);
    EXPECT_STREQ(buffer, "Es wurden  12  Änderung(en)");
    EXPECT_EQ(Fmt_SPrintA(buffer, ""), 0);
    EXPECT_STREQ(buffer, "");

    wchar_t wide[32];
    EXPECT_EQ(Fmt_SPrintW(wide, L"%s=%S %i", L"a\x263A", "b", -4), 7);
    EXPECT_STREQ(wide, L"a\x263A=b -4");
}

TEST(FmtPrint, BoundedBufferCutsAndTerminates)
{
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // The size includes the terminator: 4 leaves room for three characters and the NUL, and
    // buffer[4] stays untouched.
    EXPECT_EQ(Fmt_PrintBufferA(buffer, 4, "%s", "abcdef"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');

    // Size 1 holds just the terminator; the b is left over from the call before.
    EXPECT_EQ(Fmt_PrintBufferA(buffer, 1, "%s", "abcdef"), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'b');

    // A size of zero or below must not write even a terminator.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Fmt_PrintBufferA(buffer, 0, "%s", "abcdef"), 0);
    EXPECT_EQ(Fmt_PrintBufferA(buffer, -5, "x"), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));

    // Output of several runs is cut at the limit, not per run.
    EXPECT_EQ(Fmt_PrintBufferA(buffer, 6, "ab%scd%d", "XY", 12345), 5);
    EXPECT_STREQ(buffer, "abXYc");

    wchar_t wide[6];
    wmemset(wide, L'#', 6);
    EXPECT_EQ(Fmt_PrintBufferW(wide, 5, L"%d", 123456), 4);
    EXPECT_STREQ(wide, L"1234");
    EXPECT_EQ(wide[5], L'#');
}

// A zeroed FmtGrowBuffer is a valid empty start. The block belongs to the caller, who releases it
// with operator delete.
TEST(FmtPrint, GrowBufferGrowsAndAppends)
{
    FmtGrowBuffer grow = {};
    std::string text(300, 'x');
    EXPECT_EQ(Fmt_PrintGrowA(&grow, "%s", text.c_str()), 300);
    EXPECT_EQ(grow.length, 300);
    // The sum is 620, and clearing the low four bits rounds it down to 608, a multiple of 16.
    EXPECT_EQ(grow.capacity, (128 + 64 + 300 + 128) & ~15); // 608
    EXPECT_EQ(std::string(static_cast<char *>(grow.buffer)), text);

    // A further call appends, and its result counts just its own three characters, while length
    // keeps the total.
    EXPECT_EQ(Fmt_PrintGrowA(&grow, "-%d", 42), 3);
    EXPECT_EQ(std::string(static_cast<char *>(grow.buffer)), text + "-42");

    // Filled to exactly its capacity: the terminator still lies inside the block.
    std::string rest(grow.capacity - grow.length, 'y');
    // 300 + 3 + 305 characters make exactly 608, so no growth is expected. The terminator then
    // sits at index 608, which means capacity does not count its place.
    EXPECT_EQ(Fmt_PrintGrowA(&grow, "%s", rest.c_str()), int(rest.size()));
    EXPECT_EQ(grow.length, grow.capacity);
    EXPECT_EQ(grow.capacity, 608);
    EXPECT_EQ(strlen(static_cast<char *>(grow.buffer)), 608u);
    ::operator delete(grow.buffer);

    FmtGrowBuffer small = {};
    EXPECT_EQ(Fmt_PrintGrowA(&small, "%s", "hi"), 2);
    EXPECT_EQ(small.capacity, 128);
    ::operator delete(small.buffer);

    FmtGrowBuffer wide = {};
    EXPECT_EQ(Fmt_PrintGrowW(&wide, L"%s|%d", std::wstring(200, L'\x263A').c_str(), 5), 202);
    EXPECT_EQ(std::wstring(static_cast<wchar_t *>(wide.buffer)), std::wstring(200, L'\x263A') + L"|5");
    ::operator delete(wide.buffer);
}

} // namespace
