// Date and time text input.  The text is cut into at most ten tokens
// (numbers and words, with the separator that follows each); the date and
// the time are then read from the token list, which the rules rearrange.
#include "TextLib/TimeParse.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/StrBound.h"
#include "TextLib/TimeText.h"

#include <string.h>

namespace {

using textlib::Unit;

const int kMaxTokens = 10;
const int kMaxLength = 21;    // token lengths are counted up to this
// Eighteen decimal digits fit into 64 bits, so building the value cannot overflow.
const int kValueDigits = 18;  // digits that a number's value holds
const int kParseNBuffer = 64; // the N forms read at most 63 characters
const int kEpochYear = 1970;

// English month names for reading; the German ones are the output table.
const char kEnglishMonths[] = "Jan.Feb.Mar.Apr.May.Jun.Jul.Aug.Sep.Oct.Nov.Dec.";

// The sign applies to hours and minutes together: 1030 is ten and a half hours ahead of UTC, -800
// eight hours behind.
struct Zone {
    const char *name;
    int offset; // hours * 100 + minutes
};

// Sorted by length, then by name, for the binary search.
const Zone kZones[] = {
    {"WT", 0},      {"ADT", 400},   {"AST", 300},   {"CET", 100},   {"CST", -600},  {"EAT", 300},
    {"EDT", -400},  {"EST", -500},  {"FET", 300},   {"GMT", 0},     {"HST", -1000}, {"JST", 900},
    {"MDT", -600},  {"MEZ", 100},   {"MSD", 400},   {"MSK", 300},   {"MST", -700},  {"OEZ", 200},
    {"PDT", -700},  {"PST", -800},  {"UTC", 0},     {"WAT", 100},   {"WST", 100},   {"ACDT", 1030},
    {"ACST", 930},  {"AEDT", 1100}, {"AEST", 1000}, {"AKDT", -800}, {"AKST", -900}, {"AWDT", 900},
    {"AWST", 800},  {"CAST", 800},  {"CEST", 200},  {"EAST", -600}, {"MESZ", 200},  {"NZDT", 1300},
    {"NZST", 1200}, {"OESZ", 300},  {"WAST", 200},  {"ACWST", 845},
};

// Weekday offsets of the months for Time_WeekdayOf.
const unsigned kMonthOffsets[12] = {5, 1, 0, 3, 5, 1, 3, 6, 2, 4, 0, 2};

// Codes from 256 on do not index the table.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }
inline bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(unsigned c) { return (ClassOf(c) & (CC_UPPER | CC_LOWER)) != 0; }
// Codes from 128 on count as word characters so that a name with an umlaut stays one word, in
// UTF-8 bytes too.
inline bool IsWordChar(unsigned c) { return IsLetter(c) || c >= 128; }
inline unsigned LowerAscii(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
inline bool IsSign(unsigned c) { return c == '+' || c == '-'; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1970 to the date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int year, int month, int day)
{
    // January and February belong to the year before, which puts the leap day at the end of the
    // counted year.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    // Subtracting 399 makes the division round down for negative years as well.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Months count from March as 0, and the fraction gives the days before each: April is (153 +
    // 2) / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days, and 719468 is the day number of 1 January 1970 itself: 4
    // * 146097 + 135080. That date therefore gives 0.
    return era * 146097 + dayOfEra - 719468;
}

// A month name character of either table, or of the text, for comparing.
template <typename Ch>
unsigned NameChar(const Ch *name, int i)
{
    return LowerAscii(Unit(name[i]));
}

// The unused second parameter only selects the overload, so that the name comes in the text's own
// character type. Months are 0-based here.
inline const char *GermanMonth(int month, const char *) { return Time_MonthNameA(month); }
inline const wchar_t *GermanMonth(int month, const wchar_t *) { return Time_MonthNameW(month); }

// Finds a month by elimination: all twelve start in play, and each of up to three letters removes
// the months that match it in neither table. The result is 1 to 12, or 0 if none is left.
template <typename Ch>
int FindMonth(const Ch *text)
{
    while (ClassOf(Unit(*text)) & (CC_SPACE | CC_TAB))
        text++;
    bool inPlay[12];
    for (bool &month : inPlay)
        month = true;
    for (int i = 0; i < 3; i++) {
        const unsigned c = NameChar(text, i);
        int left = 0, last = 0;
        for (int m = 0; m < 12; m++) {
            if (inPlay[m] && NameChar(GermanMonth(m, text), i) != c &&
                NameChar(kEnglishMonths + 4 * m, i) != c)
                inPlay[m] = false;
            if (inPlay[m]) {
                left++;
                last = m + 1;
            }
        }
        // A single month left is accepted without comparing further letters; `last` is still 0
        // when this letter removed them all.
        if (left <= 1)
            return last;
    }
    int highest = 0;
    for (int m = 0; m < 12; m++)
        if (inPlay[m])
            highest = m + 1;
    return highest;
}

enum class Kind { Number, Word, Zone };

// Tokens shifts these with memmove, so the type must stay trivially copyable.
struct Token {
    Kind kind;
    uint64_t value;     // a number's value (its first 18 digits); the month a word names
    int length;         // characters, up to 21
    unsigned separator; // the last separator character after the token, 0 for none
    bool afternoon;     // "PM" follows
    int zone;           // a zone token's offset, hours * 100 + minutes

    bool IsNumber() const { return kind == Kind::Number; }
    // A word that names no month carries the value 0 and fails here.
    bool IsMonthWord() const { return kind == Kind::Word && value >= 1 && value <= 12; }
    bool NumberIn(uint64_t low, uint64_t high) const
    {
        return IsNumber() && value >= low && value <= high;
    }
};

// The token list, which the date and time rules rearrange and extend.
class Tokens {
public:
    int Count() const { return m_count; }
    // Indexing is unchecked; Has, NumberAt and SeparatorAfter accept any index and are the way to
    // probe past the end.
    Token &operator[](int i) { return m_items[i]; }
    const Token &operator[](int i) const { return m_items[i]; }
    bool Has(int i) const { return i >= 0 && i < m_count; }
    bool NumberAt(int i) const { return Has(i) && m_items[i].IsNumber(); }
    unsigned SeparatorAfter(int i) const { return Has(i) ? m_items[i].separator : 0; }

    // Inserting at Count() appends. A full list or a position out of range leaves the list
    // unchanged and returns false.
    bool Insert(int at, const Token &token)
    {
        if (m_count == kCapacity || at < 0 || at > m_count)
            return false;
        memmove(&m_items[at + 1], &m_items[at], sizeof(Token) * (m_count - at));
        m_items[at] = token;
        m_count++;
        return true;
    }
    // The index must be that of an existing token; it is not checked.
    void Erase(int at)
    {
        memmove(&m_items[at], &m_items[at + 1], sizeof(Token) * (m_count - at - 1));
        m_count--;
    }
    void Swap(int a, int b)
    {
        const Token t = m_items[a];
        m_items[a] = m_items[b];
        m_items[b] = t;
    }
    // `to` is counted after the removal: Move(5, 2) takes out the sixth token and makes it the
    // third.
    void Move(int from, int to)
    {
        const Token t = m_items[from];
        Erase(from);
        Insert(to, t);
    }

private:
    // Ten tokens from the text and room for the few the rules insert.
    static const int kCapacity = kMaxTokens + 6;
    // Items from m_count on are uninitialised. The rules insert at most five tokens: a year or a
    // doubled first token, two parts of hhmmss, zero seconds and a zero fraction.
    Token m_items[kCapacity];
    int m_count = 0;
};

Token NumberToken(uint64_t value, int length, unsigned separator)
{
    return Token{Kind::Number, value, length, separator, false, 0};
}

// After a complete ISO date (year-month-day, perhaps after a leading word)
// a 'T' separates the time.
bool AfterIsoDate(const Tokens &t)
{
    // With fewer than three tokens `first` is negative and the function returns before it reads
    // one.
    const int first = t.Count() - 3;
    if (!(first == 0 || (first == 1 && t[0].kind == Kind::Word)))
        return false;
    return t[first].NumberIn(1000, 9999) && t[first].separator == '-' &&
           t[first + 1].NumberIn(1, 12) && t[first + 1].separator == '-' &&
           t[first + 2].NumberIn(1, 31);
}

// Each pass skips characters, stores a token or leaves the loop; the terminating NUL fits no
// branch and so ends it. "2024-05-03T10:20:30Z" becomes the numbers 2024, 5, 3, 10, 20, 30 and a
// zone token with offset 0.
template <typename Ch>
void Tokenize(const Ch *text, Tokens *tokens)
{
    int i = 0;
    while (ClassOf(Unit(text[i])) & (CC_SPACE | CC_TAB))
        i++;
    while (tokens->Count() < kMaxTokens) {
        const unsigned c = Unit(text[i]);
        const int count = tokens->Count();
        // 0xA0 has to be tested before the word characters, which include it. Blanks leave the
        // separator of the last token alone, so "10 : 20" still has its colon.
        if (c == ' ' || c == '\t' || c == '_' || c == 0xA0) {
            i++;
        } else if (c == '+' || c == '-' || c == ':' || c == '/' || c == ';' || c == ',' ||
                   c == '.') {
            // A separator before the first token has nothing to belong to and is dropped; a later
            // one replaces an earlier one.
            if (count > 0)
                (*tokens)[count - 1].separator = c;
            i++;
        } else if (IsDigit(c)) {
            Token token = NumberToken(0, 0, 0);
            // Leading zeros count in the length but not in the value: "0930" is value 930 with
            // length 4, which is how ReadTime recognises hhmm.
            for (; IsDigit(Unit(text[i])); i++) {
                if (token.length < kValueDigits)
                    token.value = token.value * 10 + (Unit(text[i]) - '0');
                if (token.length < kMaxLength)
                    token.length++;
            }
            tokens->Insert(count, token);
        } else if (IsWordChar(c)) {
            int n = 0;
            while (IsWordChar(Unit(text[i + n])))
                n++;
            // A word that runs straight into a digit is taken neither as "PM" nor as the zone "Z".
            const bool standsAlone = !IsDigit(Unit(text[i + n]));
            // Only the 'T' is skipped, so the next pass starts at the character behind it.
            if (c == 'T' && AfterIsoDate(*tokens)) {
                i++;
                continue;
            }
            // "PM" marks the token before it and makes no token itself, which keeps the positions
            // that the date and time rules count on.
            if (n == 2 && standsAlone && LowerAscii(c) == 'p' &&
                LowerAscii(Unit(text[i + 1])) == 'm') {
                if (count > 0)
                    (*tokens)[count - 1].afternoon = true;
                i += n;
                continue;
            }
            // A zone follows at least five tokens, the last two numbers below 60.
            Token token = {Kind::Word, 0, n < kMaxLength ? n : kMaxLength, 0, false, 0};
            if (count >= 5 && tokens->NumberAt(count - 1) && tokens->NumberAt(count - 2) &&
                (*tokens)[count - 1].value < 60 && (*tokens)[count - 2].value < 60) {
                const int offset = n == 1 && c == 'Z' && standsAlone ? 0
                                   : n >= 2 && n <= 5 ? Time_FindZone(text + i, n, int(sizeof(Ch)))
                                                      : -1;
                // No table entry has the offset -1, so it can mark an unknown name although real
                // offsets may be negative.
                if (offset != -1) {
                    token.kind = Kind::Zone;
                    token.zone = offset;
                }
            }
            if (token.kind == Kind::Word)
                token.value = uint64_t(FindMonth(text + i));
            tokens->Insert(count, token);
            i += n;
        } else {
            break; // no token starts here
        }
    }
}

// Words at the end are dropped, except a month name as the second or third
// token right after a number ("13. Dez", "Mo 13 Dez").
void DropTrailingWords(Tokens *t, bool dates)
{
    // Repeats because dropping one word may uncover another: "13 Dec x" loses the x and then stops
    // at the month behind the number. A number or a zone at the end stops it at once.
    while (t->Count() > 0) {
        const int last = t->Count() - 1;
        const Token &token = (*t)[last];
        if (token.kind != Kind::Word)
            return;
        const bool kept = dates && token.IsMonthWord() && (last == 1 || last == 2) &&
                          t->NumberAt(last - 1) && (last == 1 || (*t)[0].kind == Kind::Word);
        if (kept)
            return;
        t->Erase(last);
    }
}

// Whether a leading word stays: a month name before a date of numbers.
bool LeadingMonthStays(const Tokens &t)
{
    // Reads the first token unchecked; GuessDate calls this only with three or more tokens.
    if (!t[0].IsMonthWord())
        return false;
    const int count = t.Count();
    if (count == 3)
        return t.NumberAt(1) && t.NumberAt(2);
    if (count == 4) {
        if (!t.NumberAt(1) || !t.NumberAt(2) || !t.NumberAt(3))
            return false;
        const uint64_t first = t[1].value, second = t[2].value, last = t[3].value;
        // A last number of four digits may be a year or hhmm. In "Dec 13 2024 1530" the 2024 is
        // above 31 and 1530 below 1700, so the month stays; in "Dec 13 5 2024" the numbers form a
        // date of their own and the word goes.
        if (t[2].separator != ':' && t[3].length == 4)
            return first > 31 || (second > 31 && last < 1700);
        // Here the second number begins a time or the last one is no four-digit year: in "Dec 13
        // 10:20" the 13 can be a day, so the month is needed.
        return first < 32 || t[3].length > 2;
    }
    // With more tokens the month stays if the fourth is an hour with a colon, as in "Dec 13 2024
    // 10:20".
    return t.NumberAt(1) && t.NumberAt(2) && t.NumberAt(3) && t.NumberAt(4) && t[3].value < 24 &&
           t[3].separator == ':';
}

// Whether the tokens from `at` are hours ':' minutes ':' seconds.
bool HoursMinutesSeconds(const Tokens &t, int at)
{
    return t.NumberAt(at) && t.NumberAt(at + 1) && t.NumberAt(at + 2) && t[at].separator == ':' &&
           t[at + 1].separator == ':';
}

// Whether the text starts with a time (hours ':' minutes) and so holds no
// date.
bool TimeOnly(const Tokens &t) { return t.NumberAt(0) && t.NumberAt(1) && t[0].separator == ':'; }

// Two-digit years turn at 30: 29 is 2029, 30 is 1930. Numbers from 100 on are taken as written.
int YearOf(const Token &token)
{
    const int value = int(token.value);
    return value < 30 ? 2000 + value : value < 100 ? 1900 + value : value;
}

// Gives 0 for anything that is no month, which Date reads as not in the text.
int MonthOf(const Token &token)
{
    return token.IsMonthWord() || token.NumberIn(1, 12) ? int(token.value) : 0;
}

struct Date {
    int day = 0, month = 0, year = 0; // 0: not in the text
};

// Day, month and year from the first `n` tokens, day first.
Date TakeDate(const Tokens &t, int n)
{
    // Each field is judged by itself, so a token that does not fit leaves its field 0 while the
    // others are still taken.
    Date date;
    if (n >= 1 && t[0].NumberIn(1, 31))
        date.day = int(t[0].value);
    if (n >= 2)
        date.month = MonthOf(t[1]);
    if (n >= 3 && t[2].IsNumber())
        date.year = YearOf(t[2]);
    return date;
}

// The date by the guessing rules; returns the tokens it used.
int GuessDate(Tokens *t, unsigned flags, int thisYear, Date *date, bool *yearInserted)
{
    // The leading word goes first because all later tests count positions from the day or month.
    // "Mon Dec 13 10:20:30 2024" loses "Mon", then the year moves from place 5 to 2, giving Dec 13
    // 2024 10 20 30.
    if (t->Count() >= 3 && (*t)[0].kind == Kind::Word && !(flags & TIMEPARSE_KEEP_FIRST) &&
        !LeadingMonthStays(*t))
        t->Erase(0);
    // month day hours minutes seconds year, as C's time text writes it.
    if (t->Count() >= 6 && (*t)[0].IsMonthWord() && t->NumberAt(1) && HoursMinutesSeconds(*t, 2) &&
        (*t)[5].NumberIn(1700, UINT32_MAX))
        t->Move(5, 2);
    // day month hours minutes (seconds): the year goes in front of the time.
    if ((t->Count() == 4 || t->Count() == 5) && t->NumberAt(2) && t->NumberAt(3) &&
        (*t)[2].separator == ':' && ((*t)[0].IsNumber() || (*t)[0].IsMonthWord()) &&
        ((*t)[1].IsNumber() || (*t)[1].IsMonthWord()) && (*t)[0].value <= 31 &&
        (*t)[1].value <= 31) {
        *yearInserted = t->Insert(2, NumberToken(uint64_t(thisYear), 4, 0));
    }
    // Returning 0 lets ReadTime begin at the first token.
    if (TimeOnly(*t))
        return 0;

    int n = t->Count() < 3 ? t->Count() : 3;
    // In "12 2024 10:20:30" the third token is already the hour, so only two belong to the date.
    if (n == 3 && HoursMinutesSeconds(*t, 2))
        n = 2;
    // A zone token ends the date; lowering n ends the loop as well.
    for (int i = 0; i < n; i++)
        if ((*t)[i].kind == Kind::Zone)
            n = i;
    Tokens &d = *t;
    // The three exchanges bring the tokens into the order day, month, year. Here "12/13/2024"
    // becomes 13 12 2024, while "5/4/2024" is ambiguous and stays day first.
    if (n >= 2 && ((d[1].IsNumber() && d[0].IsMonthWord()) ||
                   (d[0].NumberIn(1, 12) && d[1].NumberIn(13, 31))))
        d.Swap(0, 1);
    // The month has to reach the middle before the ends are exchanged: "2024 13 5" becomes 2024 5
    // 13 here and 13 5 2024 below.
    if (n >= 3 && (d[2].IsMonthWord() || (d[2].NumberIn(1, 12) && d[1].NumberIn(13, 31))))
        d.Swap(1, 2);
    if (n >= 3 && d[0].NumberIn(32, UINT32_MAX) && d[2].NumberIn(1, 31))
        d.Swap(0, 2);

    // Two tokens with a year are month and year in either order. If the other token is no month,
    // the year is given up too.
    if (n == 2 && (d[0].NumberIn(1700, UINT32_MAX) || d[1].NumberIn(1700, UINT32_MAX))) {
        const int yearAt = d[0].value >= 1700 ? 0 : 1;
        date->year = YearOf(d[yearAt]);
        date->month = MonthOf(d[1 - yearAt]);
        if (date->month == 0)
            date->year = 0;
    } else if (n == 1) {
        // A lone number below 1700 sets nothing, yet it counts as used and the time is looked for
        // behind it.
        if (d[0].NumberIn(1700, UINT32_MAX))
            date->year = YearOf(d[0]);
    } else {
        *date = TakeDate(d, n);
    }
    return n;
}

// The date in a fixed order; returns the tokens it used.
int FixedDate(Tokens *t, unsigned flags, Date *date)
{
    // The selected order is turned into day, month, year, the order TakeDate reads; without a
    // matching case the tokens stay as they are.
    const unsigned orderBits = TIMEPARSE_ORDER_MDY | TIMEPARSE_ORDER_YMD;
    switch (flags & orderBits) {
    case TIMEPARSE_ORDER_MDY:
        if (t->Count() >= 2)
            t->Swap(0, 1);
        break;
    case TIMEPARSE_ORDER_YMD:
        if (t->Count() >= 3)
            t->Swap(0, 2);
        break;
    case TIMEPARSE_ORDER_NO_DAY:
        if (t->Count() >= 1) {
            // Doubling the first token moves month and year to the places TakeDate reads: 12 2024
            // becomes 12 12 2024. The copy is needed because Insert takes a reference and shifts
            // the items before it reads it.
            const Token first = (*t)[0];
            t->Insert(0, first);
        }
        break;
    }
    // Without three tokens there is no date, and the time is read from the first token.
    if (t->Count() < 3)
        return 0;
    // Comes after the order step and so exchanges the places that step has produced.
    if (flags & TIMEPARSE_SWAP_MONTH_YEAR)
        t->Swap(1, 2);
    *date = TakeDate(*t, 3);
    return 3;
}

// Broken-down current time, in UTC or local time.
struct tm Now(bool utc)
{
    struct tm now = {};
    const __time64_t seconds = _time64(nullptr);
    // A failed conversion yields an all-zero record, whose day 0 Parse replaces by 1.
    if ((utc ? _gmtime64_s(&now, &seconds) : _localtime64_s(&now, &seconds)) != 0)
        memset(&now, 0, sizeof now);
    return now;
}

// The finest unit wins when several flags are set; 0 means that no fraction is read.
unsigned FractionDigits(unsigned flags)
{
    if (flags & TIMEPARSE_NANO)
        return 9;
    if (flags & TIMEPARSE_MICRO)
        return 6;
    return flags & TIMEPARSE_MILLI ? 3 : 0;
}

// Hours, minutes, seconds, fraction and zone from the tokens at `at`.
unsigned ReadTime(Tokens *t, int at, unsigned flags, struct tm *result)
{
    Tokens &d = *t;
    const unsigned digits = FractionDigits(flags);
    // hhmm and hhmmss written as one number.
    if (d.NumberAt(at) && d[at].separator != ':' && (d[at].length == 4 || d[at].length == 6)) {
        // Copied because the next statements overwrite the token and shift those behind it.
        const Token whole = d[at];
        const bool withSeconds = whole.length == 6;
        const uint64_t hhmm = withSeconds ? whole.value / 100 : whole.value;
        d[at] = NumberToken(hhmm / 100, 2, ':');
        // The original separator goes to the last part, where a sign announces a zone and a point
        // a fraction.
        d.Insert(at + 1, NumberToken(hhmm % 100, 2, withSeconds ? ':' : whole.separator));
        if (withSeconds)
            d.Insert(at + 2, NumberToken(whole.value % 100, 2, whole.separator));
        // The "PM" mark moves along to the last part, since only the last number of the time is
        // checked for it.
        d[at + (withSeconds ? 2 : 1)].afternoon = whole.afternoon;
    }
    // The loop below takes up to three numbers in a row, so "10:20+02:00" would give 2 as the
    // seconds. A zero inserted here takes over the sign: 10 20 0 + 2 0.
    if (flags & TIMEPARSE_ZONE_SECONDS) {
        if (d.NumberAt(at) && d.NumberAt(at + 1) &&
            ((d.Has(at + 2) && d[at + 2].kind == Kind::Zone) || IsSign(d[at + 1].separator))) {
            d.Insert(at + 2, NumberToken(0, 2, d[at + 1].separator));
            d[at + 1].separator = ':';
        }
        // A zero fraction goes in the same way, so that TIMEFOUND_FRACTION is reported for text
        // without one.
        if (digits && d.NumberAt(at + 2) && IsSign(d[at + 2].separator)) {
            d.Insert(at + 3, NumberToken(0, 1, d[at + 2].separator));
            d[at + 2].separator = '.';
        }
    }

    int values[3];
    int given = 0;
    while (given < 3 && d.NumberAt(at + given)) {
        // Anything above 99 becomes 100, which fails every limit and avoids narrowing a large
        // value to int.
        values[given] = d[at + given].value > 99 ? 100 : int(d[at + given].value);
        given++;
    }
    // Hours past 23 or minutes or seconds past 59 make no time of day.
    const int limits[3] = {23, 59, 60};
    // All values are checked before one is stored, so a bad part leaves the record as it was.
    // Second 60 passes, as struct tm allows it for leap seconds; hour 24 does not.
    for (int k = 0; k < given; k++)
        if (values[k] > limits[k])
            return 0;

    unsigned found = 0;
    // The current time goes in first and the numbers given overwrite it: "10:20" keeps only the
    // current seconds. With three numbers nothing would remain of it.
    if ((flags & TIMEPARSE_NOW_TIME) && given <= 2) {
        const struct tm now = Now((flags & TIMEPARSE_UTC) != 0);
        result->tm_hour = now.tm_hour;
        result->tm_min = now.tm_min;
        result->tm_sec = now.tm_sec;
    }
    int *fields[3] = {&result->tm_hour, &result->tm_min, &result->tm_sec};
    const unsigned flagsOf[3] = {TIMEFOUND_HOURS, TIMEFOUND_MINUTES, TIMEFOUND_SECONDS};
    for (int k = 0; k < given; k++) {
        *fields[k] = values[k];
        found |= flagsOf[k];
    }
    // 1 PM becomes 13, while 12 PM stays 12.
    if (given > 0 && d[at + given - 1].afternoon && result->tm_hour < 12)
        result->tm_hour += 12;

    int next = at + given;
    // A fraction needs all three parts before it; `given` being 3 also makes the index next - 1
    // valid.
    if (digits && given == 3 && (d[next - 1].separator == '.' || d[next - 1].separator == ',') &&
        d.NumberAt(next)) {
        uint64_t fraction = d[next].value;
        // The value holds no more than 18 digits, so a longer length would scale it wrongly. For
        // milliseconds ".05" is 5 with length 2 and becomes 50, and ".123456" is cut to 123.
        int length = d[next].length < kValueDigits ? d[next].length : kValueDigits;
        for (; length > int(digits); length--)
            fraction /= 10;
        for (; length < int(digits); length++)
            fraction *= 10;
        // The record has no field for fractions, so tm_yday carries it in the unit asked for, not
        // the day of the year; nine digits still fit an int.
        result->tm_yday = int(fraction);
        found |= TIMEFOUND_FRACTION;
        next++;
    }

    // The zone: a name, or a signed number of hours (and minutes).
    int offset = -1;
    // The sign is kept apart from the size because "-0:30" has no hours to carry it.
    bool negative = false;
    if (given > 0 && d.Has(next) && d[next].kind == Kind::Zone) {
        offset = d[next].zone < 0 ? -d[next].zone : d[next].zone;
        negative = d[next].zone < 0;
    } else if (given > 0 && d.NumberAt(next) && IsSign(d[next - 1].separator) &&
               d[next].length <= 4) {
        // Three or four digits are hours and minutes together, fewer are hours with optional
        // minutes behind a colon: "+0530" and "+5:30" both give 530, "+2" gives 200.
        const uint64_t value = d[next].value;
        negative = d[next - 1].separator == '-';
        if (d[next].length >= 3)
            offset = int(value);
        else if (d[next].separator == ':' && d.NumberAt(next + 1) && d[next + 1].value < 100)
            offset = int(value) * 100 + int(d[next + 1].value);
        else
            offset = int(value) * 100;
    }
    // Rejects a missing offset, hours past 23 and minutes past 59, such as 575.
    if (offset >= 0 && offset < 2400 && offset % 100 < 60) {
        found |= TIMEFOUND_ZONE;
        if (flags & TIMEPARSE_STORE_ZONE) {
            const int seconds = (offset / 100 * 3600 + offset % 100 * 60) * (negative ? -1 : 1);
            // The zone in seconds sits above the low eight bits, which keep the weekday; offset
            // 530 is stored as 19800. The shift is done unsigned because the number may be
            // negative.
            result->tm_wday = int(unsigned(result->tm_wday) | unsigned(seconds) << 8);
        }
    }
    return found;
}

template <typename Ch>
unsigned Parse(const Ch *text, struct tm *result, unsigned flags)
{
    Tokens tokens;
    Tokenize(text, &tokens);
    DropTrailingWords(&tokens, (flags & TIMEPARSE_DATE) != 0);

    memset(result, 0, sizeof *result);
    // The record starts as 1 January 1970, 00:00:00, and keeps these values wherever the text
    // gives nothing usable.
    result->tm_mday = 1;
    result->tm_year = kEpochYear - 1900;
    result->tm_wday = Time_WeekdayOf(1, 1, kEpochYear);

    unsigned found = 0;
    // Index of the first token the date did not use, where ReadTime starts; 0 when no date is
    // asked for.
    int timeAt = 0;
    if (flags & TIMEPARSE_DATE) {
        const bool nowDate = (flags & TIMEPARSE_NOW_DATE) != 0;
        struct tm today = {};
        if (nowDate)
            today = Now((flags & TIMEPARSE_UTC) != 0);
        const int thisYear = nowDate ? today.tm_year + 1900 : kEpochYear;
        Date date;
        bool yearInserted = false;
        timeAt = flags & TIMEPARSE_FIXED_ORDER
                     ? FixedDate(&tokens, flags, &date)
                     : GuessDate(&tokens, flags, thisYear, &date, &yearInserted);
        // Taken before today's values fill the gaps, so the bits tell only what the text itself
        // held; an inserted year is left out for the same reason.
        found |= (date.day ? TIMEFOUND_DAY : 0) | (date.month ? TIMEFOUND_MONTH : 0) |
                 (date.year && !yearInserted ? TIMEFOUND_YEAR : 0);
        if (nowDate) {
            date.day = date.day ? date.day : today.tm_mday;
            date.month = date.month ? date.month : today.tm_mon + 1;
            date.year = date.year ? date.year : today.tm_year + 1900;
        }
        const int day = date.day ? date.day : 1;
        const int month = date.month ? date.month : 1;
        const int year = date.year ? date.year : kEpochYear;
        // A day the month does not have withdraws the whole date and leaves the default in the
        // record. "29.2." without a year is judged by 1970, no leap year, unless today's date
        // fills in the year.
        if (day > DaysInMonth(month, year)) {
            found &= ~unsigned(TIMEFOUND_DAY | TIMEFOUND_MONTH | TIMEFOUND_YEAR);
        } else {
            result->tm_mday = day;
            result->tm_mon = month - 1;
            result->tm_year = year - 1900;
            result->tm_wday = Time_WeekdayOf(day, month, year);
        }
    }
    if (flags & TIMEPARSE_TIME)
        found |= ReadTime(&tokens, timeAt, flags, result);
    return found;
}

unsigned ParseN(const char *text, struct tm *result, unsigned flags, int length)
{
    // Tokenize takes no length and relies on a NUL, so the counted text is parsed from a local
    // copy.
    char copy[kParseNBuffer];
    Str_CopyBoundNA(copy, text, kParseNBuffer, length);
    return Parse(copy, result, flags);
}
unsigned ParseN(const wchar_t *text, struct tm *result, unsigned flags, int length)
{
    wchar_t copy[kParseNBuffer];
    Str_CopyBoundNW(copy, text, kParseNBuffer, length);
    return Parse(copy, result, flags);
}

// The parsed record as seconds since 1970 in 32 bits, or false.
bool ToTimeValue(struct tm record, unsigned flags, unsigned found, uint32_t *value)
{
    int64_t seconds;
    if ((flags & TIMEPARSE_UTC) || (found & TIMEFOUND_ZONE)) {
        // UTC and named offsets are computed exactly, independent of the
        // local zone.
        const int zone = found & TIMEFOUND_ZONE ? record.tm_wday >> 8 : 0;
        // Subtracting the offset leads to UTC: 10:00 at two hours ahead is 08:00. The shift by
        // eight removes the weekday and keeps the sign of the zone.
        seconds = DaysFromCivil(record.tm_year + 1900, record.tm_mon + 1, record.tm_mday) * 86400 +
                  record.tm_hour * 3600 + record.tm_min * 60 + record.tm_sec - zone;
    } else {
        // The C library rejects times before 1970 in zones east of UTC:
        // the first day is read as the second and moved back.
        const bool firstDay =
            record.tm_year == kEpochYear - 1900 && record.tm_mon == 0 && record.tm_mday == 1;
        // One hour east of UTC, 02:00 on 1 January is read as 2 January, which gives 90000, and
        // 86400 less is 3600.
        if (firstDay)
            record.tm_mday = 2;
        // -1 lets the C library decide whether daylight saving time applies; 0 takes the time as
        // standard time.
        record.tm_isdst = flags & TIMEPARSE_NO_DST ? 0 : -1;
        // The call may rewrite its record, which is this function's own copy. It ignores tm_wday
        // and tm_yday on input, so what ReadTime stored there does no harm.
        seconds = _mktime64(&record);
        if (seconds == -1)
            return false;
        if (firstDay)
            seconds -= 86400;
    }
    // A time before 1970 can still result from the zone or from moving the day back; the upper
    // bound is reached in February 2106.
    if (seconds < 0 || seconds > int64_t(UINT32_MAX))
        return false;
    *value = uint32_t(seconds);
    return true;
}

// On failure both the value and the found bits are 0. The value alone does not tell, because the
// start of 1970 is 0 as well; foundOut may be null.
uint32_t FromRecord(const struct tm &record, unsigned flags, unsigned found, unsigned *foundOut)
{
    uint32_t value = 0;
    if (!ToTimeValue(record, flags, found, &value))
        found = 0;
    if (foundOut)
        *foundOut = found;
    return value;
}

template <typename Ch>
uint32_t FromText(const Ch *text, unsigned flags, unsigned *found)
{
    struct tm record;
    // The extra flag makes ReadTime put the offset into tm_wday, where ToTimeValue fetches it.
    const unsigned parts = Parse(text, &record, flags | TIMEPARSE_STORE_ZONE);
    return FromRecord(record, flags, parts, found);
}

template <typename Ch>
uint32_t FromTextN(const Ch *text, unsigned flags, int length, unsigned *found)
{
    struct tm record;
    const unsigned parts = ParseN(text, &record, flags | TIMEPARSE_STORE_ZONE, length);
    return FromRecord(record, flags, parts, found);
}

} // namespace

unsigned Time_ParseA(const char *text, struct tm *result, unsigned flags)
{
    return Parse(text, result, flags);
}
unsigned Time_ParseW(const wchar_t *text, struct tm *result, unsigned flags)
{
    return Parse(text, result, flags);
}
unsigned Time_ParseNA(const char *text, struct tm *result, unsigned flags, int length)
{
    return ParseN(text, result, flags, length);
}
unsigned Time_ParseNW(const wchar_t *text, struct tm *result, unsigned flags, int length)
{
    return ParseN(text, result, flags, length);
}

uint32_t Time_FromTextA(const char *text, unsigned flags, unsigned *found)
{
    return FromText(text, flags, found);
}
uint32_t Time_FromTextW(const wchar_t *text, unsigned flags, unsigned *found)
{
    return FromText(text, flags, found);
}
uint32_t Time_FromTextNA(const char *text, unsigned flags, int length, unsigned *found)
{
    return FromTextN(text, flags, length, found);
}
uint32_t Time_FromTextNW(const wchar_t *text, unsigned flags, int length, unsigned *found)
{
    return FromTextN(text, flags, length, found);
}

// Looks up a zone name of `length` characters, each `step` bytes wide, ignoring case, and returns
// its offset or -1. One body serves both character types because it reads bytes; wide characters
// are put together low byte first.
int Time_FindZone(const void *name, int length, int step)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(name);
    char upper[8];
    // Seven characters at most keep the loop inside `upper`.
    if (length < 1 || length > 7 || (step != 1 && step != 2))
        return -1;
    for (int i = 0; i < length; i++) {
        unsigned c = bytes[i * step];
        if (step == 2)
            c |= unsigned(bytes[i * step + 1]) << 8;
        if (c > 0xFF)
            return -1;
        // Clearing this bit turns a small letter into its capital; no character other than a
        // letter becomes one.
        upper[i] = char(c & ~0x20u);
    }
    int low = 0, high = int(sizeof kZones / sizeof kZones[0]) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const Zone &zone = kZones[middle];
        const int zoneLength = int(strlen(zone.name));
        // Length decides before the letters, the same order the table is sorted by; another order
        // in either place would make the search miss entries. `upper` has no NUL, so the
        // comparison goes by length.
        int order = zoneLength - length;
        if (order == 0)
            order = memcmp(zone.name, upper, size_t(length));
        if (order == 0)
            return zone.offset;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// The result is 1 to 12, or 0 when the text starts with no month name.
int Time_FindMonthA(const char *text) { return FindMonth(text); }
int Time_FindMonthW(const wchar_t *text) { return FindMonth(text); }

// Returns 0 for Sunday to 6 for Saturday by adding up the days of whole centuries, years and
// four-year cycles modulo 7. For 1 January 1970 the sum is 719170, and the remainder 4 is
// Thursday.
int Time_WeekdayOf(int day, int month, int year)
{
    // January and February count to the year before, as the leap day of their own year comes after
    // them.
    const unsigned y = unsigned(month <= 2 ? year - 1 : year);
    const unsigned offset = month >= 1 && month <= 12 ? kMonthOffsets[month - 1] : 0;
    return int(((y / 100) % 4 * 36524 + (y % 4) * 365 + ((y / 4) % 25) * 1461 + (y / 400) * 146097 +
                offset + unsigned(day) + 2) %
               7);
}
