/*
 * Formats fixed Unix times with Time_ToTextA and Time_ToTextW and compares the results character
 * for character, which pins separators and trailing spaces too. ToText turns one narrow call into
 * a string that the table rows are checked against. The month and weekday names are state that
 * outlives a call, so the test that replaces them has to put the German ones back before it ends.
 */
#include "TextLib/TimeText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

constexpr uint32_t k13Jan2026 = 1768262400;          // a Tuesday, 00:00 UTC
// Midnight plus 50709 seconds, that is 14 * 3600 + 5 * 60 + 9. The three fields all differ, so a
// swapped one shows.
constexpr uint32_t k13Jan2026At140509 = 1768313109;  // 14:05:09 UTC
constexpr uint32_t k11Jan2026 = 1768089600;          // a Sunday

// The returned length ends the string, not a terminator, so this also works for flags that write
// none. The length must stay below the buffer size to leave a place for the terminator.
std::string ToText(uint32_t time, unsigned flags)
{
    char buffer[TIME_TEXT_MAX];
    memset(buffer, '#', sizeof buffer);
    const int length = Time_ToTextA(buffer, time, flags);
    EXPECT_LT(length, TIME_TEXT_MAX);
    return std::string(buffer, length);
}

TEST(TimeText, FlagCombinations)
{
    struct Case {
        uint32_t time;
        unsigned flags;
        const char *expected;
    };
    // The flags add up: 29 is 0x1 | 0x4 | 0x8 | 0x10, which gives weekday, date, month name and
    // four-digit year. A date at the end is followed by a space unless 0x2000 is set.
    const Case cases[] = {
        // The page header of a printout: date and time.
        {k13Jan2026, 29 | TIMEFMT_UTC, "Di 13.Jan.2026 "},
        {k13Jan2026At140509, 2 | TIMEFMT_UTC, "14:05"},
        {k13Jan2026, 0x4 | 0x2000 | TIMEFMT_UTC, "13.01.26"},
        {k13Jan2026, 0x4 | 0x10 | TIMEFMT_UTC, "13.01.2026 "},
        {k13Jan2026, 0x40 | 0x10 | 0x8 | 0x2000 | TIMEFMT_UTC, "2026-Jan-13"},
        {k13Jan2026, 0x40 | 0x2000 | TIMEFMT_UTC, "26-01-13"},
        {k13Jan2026, 0x40 | 0x10 | 0x10000 | TIMEFMT_UTC, "2026/01/13 "},
        {k13Jan2026, 0x4 | 0x8 | 0x10 | 0x10000 | 0x8000 | TIMEFMT_UTC, "13/Jan.2026_"},
        {k13Jan2026At140509, 0x2 | 0x20 | 0x1000 | TIMEFMT_UTC, "140509"},
        {k13Jan2026At140509, 0x2 | 0x20 | 0x4000 | TIMEFMT_UTC, "14_05_09"},
        {k13Jan2026At140509, 0x2 | 0x4000 | 0x20000 | TIMEFMT_UTC, "14-05"},
        {k13Jan2026At140509, 0x2 | 0x80 | TIMEFMT_UTC, "14:05-00:00"},
        {k13Jan2026At140509, 0x2 | 0x400 | ('T' << 24) | 0x40 | 0x10 | 0x2000 | TIMEFMT_UTC,
         "2026-01-13T14:05"},
        {k11Jan2026, 0x201 | TIMEFMT_UTC, "So, "},
        {k11Jan2026, 0x201 | 0x10000 | 0x8000 | TIMEFMT_UTC, "So/_"},
        {k13Jan2026, 0x1 | TIMEFMT_UTC, "Di "},
        {k13Jan2026At140509, 0x7 | 0x20 | TIMEFMT_UTC, "Di 13.01.26 14:05:09"},
        {uint32_t(1772668800), 0xC | 0x2000 | TIMEFMT_UTC, "05.Mär.26"},
        // From 2^31 on the value counts on unsigned, into 2106.
        {0x80000000u, 0x37 | TIMEFMT_UTC, "Di 19.01.2038 03:14:08"},
        {0xFFFFFFFFu, 0x37 | TIMEFMT_UTC, "So 07.02.2106 06:28:15"},
        {0u, 0x15 | TIMEFMT_UTC, "Do 01.01.1970 "},
        // The tests run with TZ=UTC, so local time equals UTC.
        {k13Jan2026, 29, "Di 13.Jan.2026 "},
        {k13Jan2026At140509, 0x2 | 0x80, "14:05-00:00"},
        {k13Jan2026At140509, 0x2 | 0x80000, "14:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToText(c.time, c.flags), c.expected) << "flags 0x" << std::hex << c.flags;
}

TEST(TimeText, TerminatorAndWideText)
{
    char buffer[TIME_TEXT_MAX];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Time_ToTextA(buffer, k13Jan2026, 29 | TIMEFMT_UTC), 15);
    EXPECT_EQ(buffer[15], '\0');
    memset(buffer, '#', sizeof buffer);
    // With 0x40000 no terminator is written: "13.01.26" fills places 0 to 7 and place 8 keeps its
    // '#'.
    EXPECT_EQ(Time_ToTextA(buffer, k13Jan2026, 0x4 | 0x2000 | 0x40000 | TIMEFMT_UTC), 8);
    EXPECT_EQ(buffer[8], '#');

    // The longest combination fits the documented buffer.
    EXPECT_LE(ToText(k13Jan2026At140509, 0x7FFFF | ('T' << 24)).size() + 1, size_t(TIME_TEXT_MAX));

    wchar_t wide[TIME_TEXT_MAX];
    EXPECT_EQ(Time_ToTextW(wide, 1772668800, 29 | TIMEFMT_UTC), 15);
    EXPECT_EQ(std::wstring(wide), L"Do 05.Mar.2026 ") << "the wide table has March without its umlaut";
}

TEST(TimeText, ReplacedNames)
{
    // Names are fixed cells, four characters per month and three per weekday, printed with their
    // padding: "Mar " gives "05.Mar 2026", while "Thu" runs into the date. A null argument keeps
    // that table.
    Time_SetNamesA("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ", nullptr);
    EXPECT_EQ(ToText(1772668800, 29 | TIMEFMT_UTC), "Do 05.Mar 2026 ");
    Time_SetNamesA(nullptr, "SunMonTueWedThuFriSat");
    EXPECT_EQ(ToText(1772668800, 29 | TIMEFMT_UTC), "Thu05.Mar 2026 ");
    EXPECT_EQ(std::string(Time_WeekdayNameA(6), 3), "Sat");
    // Puts both narrow tables back. An ASSERT above this line could return early and leave the
    // English names to later tests.
    Time_SetNamesA("Jan.Feb.Mär.Apr.Mai.Jun.Jul.Aug.Sep.Okt.Nov.Dez.", "So Mo Di Mi Do Fr Sa ");
    EXPECT_EQ(std::string(Time_MonthNameA(2), 4), "Mär.");

    Time_SetNamesW(nullptr, L"Su Mo Tu We Th Fr Sa ");
    wchar_t wide[TIME_TEXT_MAX];
    Time_ToTextW(wide, k13Jan2026, 0x201 | TIMEFMT_UTC);
    EXPECT_EQ(std::wstring(wide), L"Tu, ");
    // The wide names are a separate table and need their own reset.
    Time_SetNamesW(nullptr, L"So Mo Di Mi Do Fr Sa ");
    EXPECT_EQ(std::wstring(Time_WeekdayNameW(2), 3), L"Di ");
    EXPECT_EQ(std::wstring(Time_MonthNameW(2), 4), L"Mar.");
}

} // namespace
