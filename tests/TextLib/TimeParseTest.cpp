/*
 * Checks the reading of dates and times from text: into a struct tm with a mask of the parts that
 * were found, and into 32-bit seconds since 1970. Tables of texts run through the narrow and the
 * wide parser, which should agree. The month, zone and weekday helpers are checked by themselves,
 * the weekday against a formula. At the end, random times are written by the output functions and
 * read back, so the reader and the writer must change together.
 */
#include "TextLib/TimeParse.h"

#include "TextLib/TimeText.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>

namespace {

const unsigned kDateTime = TIMEPARSE_DATE | TIMEPARSE_TIME;
const unsigned kDateFound = TIMEFOUND_DAY | TIMEFOUND_MONTH | TIMEFOUND_YEAR;
const unsigned kTimeFound = TIMEFOUND_HOURS | TIMEFOUND_MINUTES | TIMEFOUND_SECONDS;

// What a parse should leave behind. Parts missing from the text carry the defaults 1 January 1970,
// 0:00:00, and found tells them from parts that were really read.
struct Expected {
    int day, month, year; // month 1-12, full year
    int hour, minute, second;
    unsigned found;
};

struct ParseCase {
    const char *text;
    unsigned flags;
    Expected expected;
};

// Parses with both character widths and checks the fields.
void ExpectParse(const ParseCase &c)
{
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const Expected &e = c.expected;
    // Both structs start uninitialised, so the parser has to fill in the compared fields even when
    // it finds nothing.
    struct tm narrow, wide;
    EXPECT_EQ(Time_ParseA(c.text, &narrow, c.flags), e.found);
    EXPECT_EQ(Time_ParseW(Widen(c.text).c_str(), &wide, c.flags), e.found);
    for (const struct tm &t : {narrow, wide}) {
        // struct tm counts months from 0 and years from 1900: 13.12.2026 is stored as 13, 11 and
        // 126.
        EXPECT_EQ(t.tm_mday, e.day);
        EXPECT_EQ(t.tm_mon, e.month - 1);
        EXPECT_EQ(t.tm_year, e.year - 1900);
        EXPECT_EQ(t.tm_hour, e.hour);
        EXPECT_EQ(t.tm_min, e.minute);
        EXPECT_EQ(t.tm_sec, e.second);
    }
}

TEST(TimeParse, DatesInEveryOrder)
{
    // Without a fixed order the separator and the values decide: dots give day first, slashes
    // month first, dashes year first. Two-digit years split between the centuries, 26 to 2026 and
    // 95 to 1995. A day that the month lacks drops the whole date, but in "32.12.2026" the 32
    // cannot be a day at all and the rest is read as month and year. With a fixed order the year
    // must be there, so "13.12" yields nothing.
    const ParseCase cases[] = {
        {"13.12.2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"12/13/2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"2026-12-13", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"13. Dez 2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"Dez 13 2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"13 December 2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"So, 13.Dez.2026", TIMEPARSE_DATE, {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"Mo 14 Dez", TIMEPARSE_DATE, {14, 12, 1970, 0, 0, 0, TIMEFOUND_DAY | TIMEFOUND_MONTH}},
        {"13.12.", TIMEPARSE_DATE, {13, 12, 1970, 0, 0, 0, TIMEFOUND_DAY | TIMEFOUND_MONTH}},
        {"5.1.26", TIMEPARSE_DATE, {5, 1, 2026, 0, 0, 0, kDateFound}},
        {"5.1.95", TIMEPARSE_DATE, {5, 1, 1995, 0, 0, 0, kDateFound}},
        {"12/2026", TIMEPARSE_DATE, {1, 12, 2026, 0, 0, 0, TIMEFOUND_MONTH | TIMEFOUND_YEAR}},
        {"2026", TIMEPARSE_DATE, {1, 1, 2026, 0, 0, 0, TIMEFOUND_YEAR}},
        {"Dez", TIMEPARSE_DATE, {1, 1, 1970, 0, 0, 0, 0}}, // a lone month word is dropped
        {"29.02.2024", TIMEPARSE_DATE, {29, 2, 2024, 0, 0, 0, kDateFound}},
        // Impossible dates are not taken.
        {"31.02.2026", TIMEPARSE_DATE, {1, 1, 1970, 0, 0, 0, 0}},
        {"29.02.2025", TIMEPARSE_DATE, {1, 1, 1970, 0, 0, 0, 0}},
        {"31.04.", TIMEPARSE_DATE, {1, 1, 1970, 0, 0, 0, 0}},
        {"32.12.2026", TIMEPARSE_DATE, {1, 12, 2026, 0, 0, 0, TIMEFOUND_MONTH | TIMEFOUND_YEAR}},
        // A fixed order.
        {"12/13/2026",
         TIMEPARSE_DATE | TIMEPARSE_FIXED_ORDER | TIMEPARSE_ORDER_MDY,
         {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"2026-12-13",
         TIMEPARSE_DATE | TIMEPARSE_FIXED_ORDER | TIMEPARSE_ORDER_YMD,
         {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"13.2026.12",
         TIMEPARSE_DATE | TIMEPARSE_FIXED_ORDER | TIMEPARSE_SWAP_MONTH_YEAR,
         {13, 12, 2026, 0, 0, 0, kDateFound}},
        {"13.12", TIMEPARSE_DATE | TIMEPARSE_FIXED_ORDER, {1, 1, 1970, 0, 0, 0, 0}},
    };
    for (const ParseCase &c : cases)
        ExpectParse(c);
}

TEST(TimeParse, TimesZonesAndFractions)
{
    // PM adds 12 hours except to 12 itself, so 10:30 PM is 22:30 and 12:05 pm stays. Digits
    // without separators are read in pairs. 0xFE leaves bit 1 clear, the one that the texts with a
    // fraction add. An invalid time does not spoil the date before it: "13.12.2026 24:00" still
    // yields the day.
    const ParseCase cases[] = {
        {"10:30 PM", TIMEPARSE_TIME, {1, 1, 1970, 22, 30, 0, TIMEFOUND_HOURS | TIMEFOUND_MINUTES}},
        {"12:05 pm", TIMEPARSE_TIME, {1, 1, 1970, 12, 5, 0, TIMEFOUND_HOURS | TIMEFOUND_MINUTES}},
        {"10:30:15", TIMEPARSE_TIME, {1, 1, 1970, 10, 30, 15, kTimeFound}},
        {"1030", TIMEPARSE_TIME, {1, 1, 1970, 10, 30, 0, TIMEFOUND_HOURS | TIMEFOUND_MINUTES}},
        {"103015", TIMEPARSE_TIME, {1, 1, 1970, 10, 30, 15, kTimeFound}},
        {"2026-12-13T10:30:00Z", kDateTime, {13, 12, 2026, 10, 30, 0, 0xFE}},
        {"Sun Dec 13 10:30:00 2026", kDateTime, {13, 12, 2026, 10, 30, 0, kDateFound | kTimeFound}},
        {"Mo, 14 Dez 2026 10:30:00 +0100",
         kDateTime,
         {14, 12, 2026, 10, 30, 0, kDateFound | kTimeFound | TIMEFOUND_ZONE}},
        {"13.12. 10:30",
         kDateTime,
         {13, 12, 1970, 10, 30, 0,
          TIMEFOUND_DAY | TIMEFOUND_MONTH | TIMEFOUND_HOURS | TIMEFOUND_MINUTES}},
        {"10:30", kDateTime, {1, 1, 1970, 10, 30, 0, TIMEFOUND_HOURS | TIMEFOUND_MINUTES}},
        {"10:30:15,250",
         TIMEPARSE_TIME | TIMEPARSE_MILLI,
         {1, 1, 1970, 10, 30, 15, kTimeFound | 1}},
        {"10:30-05:00",
         TIMEPARSE_TIME | TIMEPARSE_ZONE_SECONDS,
         {1, 1, 1970, 10, 30, 0, kTimeFound | TIMEFOUND_ZONE}},
        // Hours past 23 and minutes past 59 are no time of day.
        {"25:00", TIMEPARSE_TIME, {1, 1, 1970, 0, 0, 0, 0}},
        {"10:75", TIMEPARSE_TIME, {1, 1, 1970, 0, 0, 0, 0}},
        {"13.12.2026 24:00", kDateTime, {13, 12, 2026, 0, 0, 0, kDateFound}},
    };
    for (const ParseCase &c : cases)
        ExpectParse(c);

    struct tm t;
    // The fraction is stored in tm_yday, so with these flags that field is no day of the year. It
    // is scaled to the unit asked for: .5 becomes 500000 microseconds. Surplus digits are cut off,
    // and .123456789 becomes 123 milliseconds.
    EXPECT_EQ(Time_ParseA("10:30:15.5", &t, TIMEPARSE_TIME | TIMEPARSE_MICRO), kTimeFound | 1);
    EXPECT_EQ(t.tm_yday, 500000);
    EXPECT_EQ(Time_ParseA("10:30:15.123456789", &t, TIMEPARSE_TIME | TIMEPARSE_MILLI),
              kTimeFound | 1);
    EXPECT_EQ(t.tm_yday, 123);

    // Zone offsets in seconds above the weekday.
    struct {
        const char *text;
        int seconds;
    } const zones[] = {
        {"13.12.2026 10:30:00 +0130", 5400},
        {"13.12.2026 10:30:00 -5", -5 * 3600},
        {"13.12.2026 10:30:00 -05:30", -(5 * 3600 + 30 * 60)},
        {"Sun, 13 Dec 2026 10:30:00 CEST", 7200},
        {"Sun, 13 Dec 2026 10:30:00 acst", 9 * 3600 + 30 * 60},
        {"2026-12-13T10:30:00Z", 0},
    };
    for (const auto &z : zones) {
        ASSERT_EQ(Time_ParseA(z.text, &t, kDateTime | TIMEPARSE_STORE_ZONE) & TIMEFOUND_ZONE,
                  TIMEFOUND_ZONE)
            << z.text;
        // The offset lies above the low byte of tm_wday, which holds the weekday. The shift has to
        // keep the sign for zones west of Greenwich.
        EXPECT_EQ(t.tm_wday >> 8, z.seconds) << z.text;
        EXPECT_EQ(t.tm_wday & 0xFF, 0) << z.text; // a Sunday
    }
    EXPECT_EQ(Time_ParseA("13.12.2026 10:30:00 +2500", &t, kDateTime) & TIMEFOUND_ZONE, 0u);

    // The N forms read only the given length.
    EXPECT_EQ(Time_ParseNA("13.12.2026 10:30", &t, kDateTime, 10), kDateFound);
    EXPECT_EQ(Time_ParseNW(L"10:30:15", &t, TIMEPARSE_TIME, 5),
              TIMEFOUND_HOURS | TIMEFOUND_MINUTES);
}

// Gives the local year, or 0 if the conversion fails.
int CurrentYear()
{
    const __time64_t now = _time64(nullptr);
    struct tm local;
    return _localtime64_s(&local, &now) == 0 ? local.tm_year + 1900 : 0;
}

TEST(TimeParse, MissingDatePartsFromToday)
{
    // The year is taken before and after the parse, and either one is accepted, so a run across
    // New Year does not fail.
    const int before = CurrentYear();
    struct tm t;
    EXPECT_EQ(Time_ParseA("13.12.", &t, TIMEPARSE_DATE | TIMEPARSE_NOW_DATE),
              TIMEFOUND_DAY | TIMEFOUND_MONTH);
    const int after = CurrentYear();
    EXPECT_TRUE(t.tm_year + 1900 == before || t.tm_year + 1900 == after);
    EXPECT_EQ(t.tm_mday, 13);
    EXPECT_EQ(t.tm_mon, 11);

    // Without the flag the year stays 1970.
    Time_ParseA("13.12.", &t, TIMEPARSE_DATE);
    EXPECT_EQ(t.tm_year, 70);
}

TEST(TimeParse, FindMonthZoneAndWeekday)
{
    // German and English names both count, leading spaces are skipped and a single letter is not
    // enough. "So" gives 9 here, yet "So, 13.Dez.2026" above is read as December, so a change to
    // this lookup can affect dates that begin with a weekday.
    const struct {
        const char *text;
        int month;
    } months[] = {
        {"Okt", 10}, {"oct", 10},        {"M\xE4r", 3}, {"Mar", 3}, {"mar", 3},
        {"Mai", 5},  {"May", 5},         {"So", 9},     {"Mo", 0},  {"Wed", 0},
        {"Xyz", 0},  {"  Dezember", 12}, {"J", 0},      {"Jun", 6}, {"", 0},
    };
    for (const auto &m : months) {
        EXPECT_EQ(Time_FindMonthA(m.text), m.month) << m.text;
        // The wide month table spells March "Mar.": a wide "Mär" is no month.
        const int wideMonth = strcmp(m.text, "M\xE4r") == 0 ? 0 : m.month;
        EXPECT_EQ(Time_FindMonthW(Widen(m.text).c_str()), wideMonth) << m.text;
    }

    // The result is hours times 100 plus minutes: 930 means 9:30 and -1000 means ten hours behind.
    // The last argument is the size of a character in bytes. Unknown names give -1, while 0 is a
    // zone that was found. The name must match in full, so "CES" is not enough.
    EXPECT_EQ(Time_FindZone("cest", 4, 1), 200);
    EXPECT_EQ(Time_FindZone(L"cest", 4, 2), 200);
    EXPECT_EQ(Time_FindZone("ACST", 4, 1), 930);
    EXPECT_EQ(Time_FindZone("ACWST", 5, 1), 845);
    EXPECT_EQ(Time_FindZone("wt", 2, 1), 0);
    EXPECT_EQ(Time_FindZone("HST", 3, 1), -1000);
    EXPECT_EQ(Time_FindZone("XYZ", 3, 1), -1);
    EXPECT_EQ(Time_FindZone("CES", 3, 1), -1);
    EXPECT_EQ(Time_FindZone("CEST", 0, 1), -1);
    const wchar_t notLatin[] = {0x143, 'E', 'T', 0}; // low byte of the first unit is 'C'
    EXPECT_EQ(Time_FindZone(notLatin, 3, 2), -1);

    // Against Zeller's rule for every day from 1 March of year 1 to 9999.
    for (int year = 1; year <= 9999; year++)
        for (int month = year == 1 ? 3 : 1; month <= 12; month++) {
            const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            const int last = month == 2 && leap ? 29 : days[month - 1];
            const int m = month < 3 ? month + 12 : month, y = month < 3 ? year - 1 : year;
            for (int day = 1; day <= last; day++) {
                // The formula counts from Saturday = 0, Time_WeekdayOf from Sunday = 0, hence the
                // + 6. For 13.12.2026: 13 + 33 + 2026 + 506 - 20 + 5 = 2563, and 2563 % 7 = 1; (1
                // + 6) % 7 = 0, a Sunday.
                const int zeller = (day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
                ASSERT_EQ(Time_WeekdayOf(day, month, year), (zeller + 6) % 7)
                    << day << "." << month << "." << year;
            }
        }
}

TEST(TimeParse, FromText)
{
    unsigned found = 0;
    // 1797120000 is 20800 days of 86400 seconds, and 37800 is 10:30. The zone in the text is taken
    // off: 11:30 at +0100 and 02:30 PST, eight hours behind, are both 10:30 UTC.
    EXPECT_EQ(Time_FromTextA("13.12.2026", TIMEPARSE_DATE | TIMEPARSE_UTC, &found), 1797120000u);
    EXPECT_EQ(found, kDateFound);
    EXPECT_EQ(Time_FromTextW(L"2026-12-13T10:30:00Z", kDateTime, &found), 1797120000u + 37800);
    EXPECT_EQ(Time_FromTextA("13.12.2026 11:30:00 +0100", kDateTime, &found), 1797120000u + 37800);
    EXPECT_EQ(Time_FromTextA("Sun, 13 Dec 2026 02:30:00 PST", kDateTime, nullptr),
              1797120000u + 37800);
    // The first second of 1970 is a valid 0, so callers must look at found to tell it from a
    // failure. 06:28:15 on 7 February 2106 is the largest value that 32 bits hold.
    EXPECT_EQ(Time_FromTextA("01.01.1970 00:00:00", kDateTime | TIMEPARSE_UTC, &found), 0u);
    EXPECT_EQ(found, kDateFound | kTimeFound);
    EXPECT_EQ(Time_FromTextA("07.02.2106 06:28:15", kDateTime | TIMEPARSE_UTC, &found),
              0xFFFFFFFFu);
    EXPECT_EQ(Time_FromTextNA("13.12.2026 10:30", TIMEPARSE_DATE | TIMEPARSE_UTC, 10, &found),
              1797120000u);

    // Times that 32 bits cannot hold are a failure, told by found = 0.
    EXPECT_EQ(Time_FromTextA("07.02.2106 06:28:16", kDateTime | TIMEPARSE_UTC, &found), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(Time_FromTextA("31.12.1969 23:59:59", kDateTime | TIMEPARSE_UTC, &found), 0u);
    EXPECT_EQ(found, 0u);

    // Local time reads back what local output wrote.
    for (uint32_t value : {86400u * 2, 1797120000u + 37800, 2147483648u + 3600}) {
        char text[TIME_TEXT_MAX];
        Time_ToTextA(text, value, TIMEFMT_DATE | TIMEFMT_CENTURY | TIMEFMT_TIME | TIMEFMT_SECONDS);
        EXPECT_EQ(Time_FromTextA(text, kDateTime, &found), value) << text;
        // The length 40 goes beyond the text, so reading has to stop at the NUL.
        EXPECT_EQ(Time_FromTextNW(Widen(text).c_str(), kDateTime, 40, &found), value) << text;
    }
}

// What Time_ToTextA writes (in UTC) reads back to the same parts, for the
// format flags the reader understands.
TEST(TimeParse, ReadsWhatTheOutputWrites)
{
    const unsigned utc = TIMEFMT_UTC;
    // A two-digit year cannot be read back exactly, so twoDigitYear marks the form where the
    // expected year is worked out from its last two digits.
    const struct {
        unsigned format;
        unsigned parse;
        bool twoDigitYear;
    } forms[] = {
        {TIMEFMT_DATE | TIMEFMT_CENTURY, TIMEPARSE_DATE, false},
        {TIMEFMT_DATE, TIMEPARSE_DATE, true},
        {TIMEFMT_DATE | TIMEFMT_MONTH_NAME | TIMEFMT_CENTURY, TIMEPARSE_DATE, false},
        {TIMEFMT_WEEKDAY | TIMEFMT_DATE | TIMEFMT_MONTH_NAME | TIMEFMT_CENTURY, TIMEPARSE_DATE,
         false},
        {TIMEFMT_WEEKDAY_COMMA | TIMEFMT_DATE | TIMEFMT_CENTURY | TIMEFMT_SLASH, TIMEPARSE_DATE,
         false},
        {TIMEFMT_DATE_YMD | TIMEFMT_CENTURY, TIMEPARSE_DATE, false},
        {TIMEFMT_DATE_YMD | TIMEFMT_MONTH_NAME | TIMEFMT_CENTURY, TIMEPARSE_DATE, false},
        {TIMEFMT_DATE_YMD | TIMEFMT_CENTURY | TIMEFMT_SLASH, TIMEPARSE_DATE, false},
        {TIMEFMT_TIME | TIMEFMT_SECONDS, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME | TIMEFMT_SECONDS | TIMEFMT_NO_TIME_SEP, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME | TIMEFMT_NO_TIME_SEP, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME | TIMEFMT_SECONDS | TIMEFMT_UNDERSCORE_TIME, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME | TIMEFMT_SECONDS | TIMEFMT_DASH_TIME, TIMEPARSE_TIME, false},
        {TIMEFMT_TIME | TIMEFMT_ZONE, TIMEPARSE_TIME | TIMEPARSE_ZONE_SECONDS, false},
        {TIMEFMT_TIME | TIMEFMT_SECONDS | TIMEFMT_ZONE, TIMEPARSE_TIME, false},
        {TIMEFMT_DATE | TIMEFMT_CENTURY | TIMEFMT_TIME | TIMEFMT_SECONDS, kDateTime, false},
        {TIMEFMT_WEEKDAY | TIMEFMT_DATE | TIMEFMT_CENTURY | TIMEFMT_TIME | TIMEFMT_UNDERSCORE_GAP,
         kDateTime, false},
        {TIMEFMT_DATE_YMD | TIMEFMT_CENTURY | TIMEFMT_TIME | TIMEFMT_SECONDS | TIMEFMT_ZONE,
         kDateTime, false},
    };
    std::mt19937 random(1166);
    for (const auto &form : forms) {
        for (int i = 0; i < 300; i++) {
            // The generator yields full 32-bit numbers, so the times spread from 1970 to 2106. The
            // fixed seed repeats the same times on each run.
            const uint32_t value = uint32_t(random());
            char text[TIME_TEXT_MAX];
            Time_ToTextA(text, value, form.format | utc);
            __time64_t seconds = value;
            struct tm expected;
            // Output and comparison both use UTC, so the time zone of the machine plays no part.
            ASSERT_EQ(_gmtime64_s(&expected, &seconds), 0);
            struct tm read;
            const unsigned found = Time_ParseA(text, &read, form.parse);
            SCOPED_TRACE(text);
            if (form.parse & TIMEPARSE_DATE) {
                ASSERT_EQ(found & kDateFound, kDateFound);
                ASSERT_EQ(read.tm_mday, expected.tm_mday);
                ASSERT_EQ(read.tm_mon, expected.tm_mon);
                const int year = expected.tm_year + 1900;
                const int twoDigits = year % 100;
                // Below 30 the digits mean 20xx, otherwise 19xx: 2029 reads back as 2029, but 2035
                // as 1935.
                ASSERT_EQ(read.tm_year + 1900,
                          form.twoDigitYear ? (twoDigits < 30 ? 2000 : 1900) + twoDigits : year);
            }
            if (form.parse & TIMEPARSE_TIME) {
                ASSERT_EQ(read.tm_hour, expected.tm_hour);
                ASSERT_EQ(read.tm_min, expected.tm_min);
                // Forms without seconds lose them in the text, so there is nothing to compare. The
                // zone must be reported exactly when it was written, or a separator such as the
                // dash in a time could pass for an offset.
                if (form.format & TIMEFMT_SECONDS) {
                    ASSERT_EQ(read.tm_sec, expected.tm_sec);
                }
                ASSERT_EQ((found & TIMEFOUND_ZONE) != 0, (form.format & TIMEFMT_ZONE) != 0);
            }
        }
    }
}

} // namespace
