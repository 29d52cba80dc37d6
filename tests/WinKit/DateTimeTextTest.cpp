/*
 * Checks the conversion between typed text and date or time records in both directions. The small
 * steps are tested on their own: splitting text into fixed slots, the weekday index and the month
 * names. The readers return how many parts they found and take missing parts from the local clock,
 * so some expectations are built from the current time. One loop writes dates and reads them back,
 * which ties the output forms to what the parser accepts.
 */
#include "WinKit/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

SYSTEMTIME Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

// Joins the three parts without padding, so that one string comparison covers a whole date and a
// failure prints it in full.
std::string DateString(const DateRec &d)
{
    return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year);
}

} // namespace

TEST(DateText, SplitFields8)
{
    // Five slots for a call that asks for four: the fifth keeps its '#' and shows a write past the
    // limit.
    char fields[5 * TEXT_FIELD8_SIZE];
    std::memset(fields, '#', sizeof fields);
    // Runs of separators count as one, so ",," gives no empty field. "September" is the fourth
    // field, and the limit leaves "2024" and "x" unread.
    ASSERT_EQ(4, Text_SplitFields8("  12:30,,5 September\t2024;x", fields, 4));
    EXPECT_STREQ("12", fields);
    EXPECT_STREQ("30", fields + 8);
    EXPECT_STREQ("5", fields + 16);
    EXPECT_STREQ("Septemb", fields + 24); // cut to one slot
    EXPECT_EQ('#', fields[32]);           // nothing written past the fields asked for
    EXPECT_EQ(3, Text_SplitFields8("a-b/c", fields, 5));
    EXPECT_EQ(0, Text_SplitFields8(" .:- ", fields, 5));
    EXPECT_EQ(0, Text_SplitFields8(nullptr, fields, 5));
}

TEST(DateText, WeekdayIndexIsGregorian)
{
    // Monday is 0 and Sunday 6: 1.1.2024 was a Monday. 28.2.1900 is 2 and 1.3.1900 is 3, because
    // 1900 has no leap day.
    struct Case {
        int day, month, year, weekday;
    } cases[] = {
        {1, 1, 2024, 0},  {29, 2, 2024, 3}, {5, 3, 2024, 1},  {1, 1, 2000, 5},    {28, 2, 1900, 2},
        {1, 3, 1900, 3},  {1, 3, 2100, 0},  {31, 12, 1999, 4}, {15, 10, 1582, 4}, {1, 1, 1, 0},
        {1, 13, 2024, WEEKDAY_INVALID},     {1, 0, 2024, WEEKDAY_INVALID},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.weekday, Date_WeekdayIndex(c.day, c.month, c.year)) << c.day << "." << c.month << "." << c.year;
}

TEST(DateText, MonthFromText)
{
    // An ambiguous start takes the first month in calendar order: "J" is 1, "Ju" is 6 and "M" is
    // 3. Numbers come back without a range check, so "13" gives 13.
    struct Case {
        const char *text;
        int month;
    } cases[] = {
        {"Mär", 3}, {"mar", 3},  {"MÄRZ", 0}, {"3", 3},     {"13", 13},  {"Ju", 6},  {"jul", 7}, {"Jun", 6},
        {"J", 1},   {"M", 3},    {"Mai", 5},  {"may", 5},   {"Okt", 10}, {"Oct", 10}, {"dez", 12}, {"DEC", 12},
        {"Sep", 9}, {"Seb", 9}, {"Sx", 9},  {"  Feb", 2}, {"Februar", 2}, {"X", 0},   {"", 0},    {"Ju 2024", 6}, {"Xa", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.month, Date_MonthFromText(c.text)) << '"' << c.text << '"';
}

TEST(DateText, FromTypedText)
{
    const SYSTEMTIME today = Today();
    const int year = today.wYear, month = today.wMonth;
    // The count is the number of date parts found; a weekday name is skipped and not counted.
    // Two-digit years up to 29 belong to 2000 and from 30 to 1900, while 123 stays as typed. In
    // "5.13" the 13 cannot be a month, so it becomes the day.
    struct Case {
        const char *text;
        int count, day, month, year;
    } cases[] = {
        {"Mo 5.3.2024", 3, 5, 3, 2024},
        {"2024-03-05", 3, 5, 3, 2024},
        {"5 März 24", 3, 5, 3, 2024},
        {"5. September 2024", 3, 5, 9, 2024},
        {"5.Sep.2024", 3, 5, 9, 2024},
        {"1/12/99", 3, 1, 12, 1999},
        {"1.1.29", 3, 1, 1, 2029},
        {"1.1.30", 3, 1, 1, 1930},
        {"1.1.123", 3, 1, 1, 123},
        {"5.13", 2, 13, 5, year},
        {"13.5", 2, 13, 5, year},
        {"Mo März 5", 2, 5, 3, year},
        {"12", 1, 12, month, year},
        {"40.3.2024", 3, 40, 3, 2024}, // read as typed, refused by Date_IsValid
    };
    for (const Case &c : cases) {
        DateRec date = {1, 1, 1};
        EXPECT_EQ(c.count, Date_FromText(c.text, &date)) << c.text;
        EXPECT_EQ(std::to_string(c.day) + "." + std::to_string(c.month) + "." + std::to_string(c.year),
                  DateString(date))
            << c.text;
    }
    DateRec date = {1, 1, 1};
    // A weekday alone supplies no part, yet the record is still filled with today's date.
    EXPECT_EQ(0, Date_FromText("Mo", &date));
    EXPECT_EQ(DateString({today.wYear, today.wMonth, today.wDay}), DateString(date));
}

TEST(DateText, Validity)
{
    // The initializer order is year, month, day, the reverse of the order in the texts.
    EXPECT_TRUE(Date_IsValid({2024, 2, 29}));
    EXPECT_FALSE(Date_IsValid({2023, 2, 29}));
    EXPECT_FALSE(Date_IsValid({1900, 2, 29}));
    EXPECT_TRUE(Date_IsValid({2000, 2, 29}));
    EXPECT_FALSE(Date_IsValid({2024, 4, 31}));
    EXPECT_FALSE(Date_IsValid({2024, 13, 1}));
    EXPECT_FALSE(Date_IsValid({2024, 0, 1}));
    EXPECT_FALSE(Date_IsValid({2024, 1, 0}));
    EXPECT_FALSE(Date_IsValid({10000, 1, 1}));
}

TEST(DateText, ToTextAndBack)
{
    struct Case {
        DateRec date;
        UINT flags;
        const char *text;
    } cases[] = {
        {{2024, 3, 5}, 0, "5.März 2024"},
        {{2024, 3, 5}, DATE_WITH_WEEKDAY, "Di 5.März 2024"},
        {{2024, 3, 3}, DATE_WITH_WEEKDAY | DATE_ENGLISH, "Su 3.March 2024"},
        {{2024, 9, 1}, DATE_ENGLISH, "1.Sep.2024"},
        {{2024, 12, 24}, DATE_WITH_WEEKDAY, "Di 24.Dez.2024"},
        {{2024, 0, 5}, DATE_WITH_WEEKDAY, "?? 5.??? 2024"},
        {{2024, 14, 5}, 0, "5.??? 2024"},
        {{65535, 65535, 65535}, DATE_WITH_WEEKDAY, "?? 65535.??? 65535"},
    };
    char text[DATE_TEXT_SIZE];
    for (const Case &c : cases) {
        EXPECT_EQ(static_cast<int>(std::strlen(c.text)), Date_ToText(text, &c.date, c.flags));
        EXPECT_STREQ(c.text, text);
    }
    // Every month in every form reads back as written.
    for (UINT flags = 0; flags < 4; flags++) {
        for (WORD month = 1; month <= 12; month++) {
            // Day 28 exists in every month and is above 12, so the parser cannot take it for the
            // month.
            const DateRec written = {2031, month, 28};
            Date_ToText(text, &written, flags);
            DateRec read = {};
            EXPECT_EQ(3, Date_FromText(text, &read)) << text;
            EXPECT_EQ(DateString(written), DateString(read)) << text;
        }
    }
}

TEST(TimeText, FromAndToText)
{
    TimeRec time = {};
    EXPECT_EQ(3, Time_FromText("12:30:45", &time, 0));
    EXPECT_EQ(12, time.hour);
    EXPECT_EQ(30, time.minute);
    EXPECT_EQ(45, time.second);
    // The last argument is the number of fields to skip before the time. Here "Mo", "5", "3" and
    // "2024" make four, since the weekday counts too.
    EXPECT_EQ(3, Time_FromText("Mo 5.3.2024 7.08.09", &time, 4));
    EXPECT_EQ(7, time.hour);
    EXPECT_EQ(8, time.minute);
    EXPECT_EQ(9, time.second);

    // 99 is out of range for each part, so a part left unwritten would fail the checks below.
    time = {99, 99, 99};
    // Values too large wrap without a carry: 25 % 24 is 1 and 70 % 60 is 10.
    EXPECT_EQ(2, Time_FromText("25:70", &time, 0));
    EXPECT_EQ(1, time.hour);
    EXPECT_EQ(10, time.minute);
    EXPECT_LT(time.second, 60); // the current second
    time = {99, 99, 99};
    // Skipping three fields leaves nothing to read, so the count is 0 and the current time is
    // filled in.
    EXPECT_EQ(0, Time_FromText("5.3.2024", &time, 3));
    EXPECT_LT(time.hour, 24);

    char text[TIME_TEXT_SIZE];
    const TimeRec morning = {9, 5, 7};
    EXPECT_EQ(8, Time_ToText(text, &morning, FALSE));
    EXPECT_STREQ("09:05:07", text);
    EXPECT_EQ(5, Time_ToText(text, &morning, TRUE));
    EXPECT_STREQ("09:05", text);
}
