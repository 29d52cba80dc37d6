// Conversion writers: integers, floating point, grouping, dumps and time
// stamps.  The expected texts follow the engine's own digit rules, not the
// C runtime's printf.
#include "tests/TextLib/FmtCapture.h"

#include <math.h>

using fmttest::Format;

namespace {

// A prefix takes up places that the digits would fill. The octal 0 counts as a digit of the
// precision, so %#.3o of 8 is 010 and not 0010, and 0x takes two places of the width, so %#08x of
// 255 leaves room for six digits.
TEST(FmtConvert, IntegerSignsPrefixesAndPrecision)
{
    // Precision 0 writes nothing for a zero in %x, but %b still writes 0 in this engine. The wide
    // engine differs there, see WideEngineConversions. A zero gets no 0x, even with '#'.
    EXPECT_EQ(Format("%x|%.0x|%.0b|%#x|%b", 0, 0, 0, 0, 0), "0||0|0|0");
    EXPECT_EQ(Format("%#o|%#.3o|%#.5o|%o", 8, 8, 8, 8), "010|010|00010|10");
    // The sign flags choose the case of the prefix letter: '+' gives 0X and a blank gives 0x,
    // whatever the case of the digits. Without them the prefix follows the conversion letter.
    EXPECT_EQ(Format("%#08x|%#+x|%# X|%#X", 255, 255, 255, 255), "0x0000ff|0Xff|0xFF|0XFF");
    EXPECT_EQ(Format("%+u|%+d|% d|%+d", 5, 5, 5, 0), "5|+5| 5|+0");
    // An explicit precision switches zero padding off, so %08.3d pads 042 with blanks. The sign
    // counts toward the width: % 05d writes a blank and four digits.
    EXPECT_EQ(Format("%.5d|%08.3d|%05d|% 05d", -42, 42, -42, 42), "-00042|     042|-0042| 0042");
    EXPECT_EQ(Format("%b|%#B|%#010b|%#10b", 5, 5, 5, 5), "101|0B101|0b00000101|     0b101");
    EXPECT_EQ(Format("%d|%lld|%llu", INT32_MIN, INT64_MIN, ~0ULL),
              "-2147483648|-9223372036854775808|18446744073709551615");
    EXPECT_EQ(Format("%llo|%llb", 1ULL << 63, 1ULL << 40),
              "1000000000000000000000|1" + std::string(40, '0'));
    EXPECT_EQ(Format("%lX|%o", 0xDEADBEEF, -1), "DEADBEEF|37777777777");
}

// Exact ties have no common direction: 0.125 goes down to 0.12, while 1234567.0625 goes up to
// .063, where rounding to even would give .062. A change to the digit generation has to keep both.
TEST(FmtConvert, FixedAndExponentForms)
{
    EXPECT_EQ(Format("%f|%.0f|%.0f|%#.0f", 1.5, 0.5, 0.6, 3.0), "1.500000|0|1|3.");
    EXPECT_EQ(Format("%.16f", 1.0), "1.0000000000000000");
    EXPECT_EQ(Format("%.2f|%+.1f|% f", -0.125, 2.0, 1.0), "-0.12|+2.0| 1.000000");
    EXPECT_EQ(Format("%.3f|%f", 1234567.0625, 0.0), "1234567.063|0.000000");
    EXPECT_EQ(Format("%.1f", 1e20), "100000000000000000000.0");
    // The exponent has at least three digits. Rounding 9.9999999 to six places carries into a new
    // leading digit, which must raise the exponent to 1.
    EXPECT_EQ(Format("%e|%e|%E", 0.0, 0.5, 9.9999999), "0.000000e+000|5.000000e-001|1.000000E+001");
    EXPECT_EQ(Format("%.2E|%e|%.0e|%#.0e", 1234.5, 0.05, 5.0, 5.0),
              "1.23E+003|5.000000e-002|5e+000|5.e+000");
    EXPECT_EQ(Format("%e|%e", 1e300, 4.9406564584124654e-324), "1.000000e+300|4.940656e-324");
    EXPECT_EQ(Format("%010.2f|%-8.1f|", -1.5, 2.25), "-000001.50|2.2     |");
}

TEST(FmtConvert, GeneralForm)
{
    EXPECT_EQ(Format("%g|%g|%g|%g|%g", 0.05, 123.456, 0.00001, 1234567.0, 0.0),
              "0.05|123.456|1e-005|1.23457e+006|0");
    EXPECT_EQ(Format("%g|%g|%G|%g", 100000.0, 0.5, 1e-10, -2.5), "100000|0.5|1E-010|-2.5");
    // Precision 0 leaves the fixed form for every value from 1 on.
    EXPECT_EQ(Format("%.3g|%#g|%.0g", 3.14159, 1.5, 7.0), "3.14|1.50000|7e+000");
    // The value lies below 1e6 and keeps the fixed form, although rounding to six digits carries
    // it to seven; C's printf gives 1e+06.
    EXPECT_EQ(Format("%g", 999999.9), "1000000");
}

TEST(FmtConvert, InfinityNanAndHexFloat)
{
    const double inf = INFINITY;
    // The '#' of #INF comes on top of the precision, so six places give #INF000. A precision too
    // short for the name writes one '$' per place after the '#'.
    EXPECT_EQ(Format("%f|%.2f|%.0f|%#.0f|%e", inf, inf, inf, inf, -inf),
              "1.#INF000|1.#$$|1|1.|-1.#INF000");
    EXPECT_EQ(Format("%f|%g", NAN, inf), "1.#NAN000|1.#INF");
    EXPECT_EQ(Format("%08.1f", -inf), "-0001.#$");
    EXPECT_EQ(Format("%a|%a|%A", 1.0, 0.0, -2.0), "0x1.000000p+0|0x0.000000p+0|-0X1.000000P+1");
    // 1/4096 is 2 to the power -12, hence the 1 in the third hexadecimal place. A double has 13
    // such places; a higher precision appends zeros, and precision 0 keeps the point.
    EXPECT_EQ(Format("%.13a|%.15a|%.0a", 1.0 + 1.0 / 4096, 0.75, 0.5),
              "0x1.0010000000000p+0|0x1.800000000000000p-1|0x1.p-1");
    // The smallest denormal has a leading 0 and the fixed exponent -1022. Its only bit sits in the
    // 13th place, so six places show zeros.
    EXPECT_EQ(Format("%a", 4.9406564584124654e-324), "0x0.000000p-1022");
    // In the hexadecimal form the '#' counts as one of the places, unlike in %f: six places give
    // #INF00, and two give just $$.
    EXPECT_EQ(Format("%a|%.2a|%.6A", inf, NAN, inf), "0x1.#INF00p+0|0x1.$$p+0|0X1.#INF00P+0");
    EXPECT_EQ(Format("%015a", 1.0), "0x001.000000p+0");
}

TEST(FmtConvert, GroupedDigits)
{
    EXPECT_EQ(Format("%D|%#D|%D|%D", 1234567, 1234567, -1234567, 0), "1 234 567|1.234.567|-1 234 567|0");
    // With D and U the precision places a decimal point inside the integer: 123456 with .2 reads
    // as 1 234.56, and 5 with .3 is filled up to 0.005.
    EXPECT_EQ(Format("%.2D|%.3D|%.2U|%.2D", 123456, 5, 5, -5), "1 234.56|0.005|0.05|-0.05");
    EXPECT_EQ(Format("%F|%#.2F", 1234567.5, 1234567.5), "1 234 567.500000|1.234.567.50");
    // Padding zeros are grouped too. At width 8 the next place to the left belongs to a separator,
    // so the text starts with a blank and not with a zero.
    EXPECT_EQ(Format("%010D|%09D|%08D|%8D|%-8D|", 1234, 1234, 1234, 1234, 1234),
              "00 001 234|0 001 234| 001 234|   1 234|1 234   |");
    // The conversion in %lldD ends at the d; the D is literal text.
    EXPECT_EQ(Format("%U|%lldD", -1, 1LL << 40), "4 294 967 295|1099511627776D");
    EXPECT_EQ(Format("%llD", 1LL << 40), "1 099 511 627 776");
    EXPECT_EQ(Format("%+D|%+D|%.5U", 1234, 0, 0), "+1 234|+0|0.00000");
}

TEST(FmtConvert, MemoryDumps)
{
    const unsigned char four[] = {0x01, 0xAB, 0x00, 0xFF};
    const unsigned char sixteen[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(Format("%.4M|%.4m|%+.4M", four, four, four), "01AB00FF|01ab00ff|01:AB:00:FF");
    EXPECT_EQ(Format("%.8hM", sixteen), "0102 0304 0506 0708");
    EXPECT_EQ(Format("%+.4hm", sixteen), "01:02: 03:04");
    EXPECT_EQ(Format("%m", sixteen), "0102030405060708090a0b0c0d0e0f10");
    // '#' fits the dump to the width, and no width means 0, so %#m writes nothing.
    EXPECT_EQ(Format("%m|%.0m|%#m|", (const void *)nullptr, sixteen, sixteen), "(null)|||");
    // '#' fits the dump to the width with "..." and blanks.
    EXPECT_EQ(Format("%#12m|", sixteen), "01020304... |");
    EXPECT_EQ(Format("%#-12m|", sixteen), "01020304... |");
    // Whole bytes are kept as long as the three dots still fit: 17 characters and the dots make
    // 20.
    EXPECT_EQ(Format("%#20hm|", sixteen), "0102 0304 0506 07...|");
    EXPECT_EQ(Format("%#40m|", sixteen), "0102030405060708090a0b0c0d0e0f10|");
    EXPECT_EQ(Format("%#40.2m|%40.2m|", sixteen, sixteen),
              "0102|" + std::string(36, ' ') + "0102|");
    // Zero padding appends "00" entries; the entry that reaches the width is dropped.
    EXPECT_EQ(Format("%010.2m|", sixteen), "  01020000|");
    // The dump 01:02 takes 5 places and one :00 brings it to 8. A second would reach 11, so it is
    // dropped and blanks fill the rest on the right.
    EXPECT_EQ(Format("%-+011.2m|", sixteen), "01:02:00   |");
    // At most 256 bytes are read.
    std::vector<unsigned char> block(300, 0xAA);
    EXPECT_EQ(Format("%.300m", block.data()), std::string(512, 'a'));
}

// The tests run with the time zone set to UTC.
TEST(FmtConvert, TimeStamps)
{
    const int stamp = 1709647509; // 2024-03-05 14:05:09 UTC
    EXPECT_EQ(Format("%k|%K|%#K|%.0K", stamp, stamp, stamp, stamp),
              "14:05:09|2024-03-05 14:05:09|5.3.2024 14:05:09|2024-03-05");
    // For time stamps the flags change the layout: '0' drops the colons, '+' the seconds, a
    // precision sets the number of blanks between date and time, and a blank flag joins them with
    // an underscore.
    EXPECT_EQ(Format("%0k|%+k|%.3K|% K", stamp, stamp, stamp, stamp),
              "140509|14:05|2024-03-05   14:05:09|2024-03-05_14:05:09");
    EXPECT_EQ(Format("%12k|%~k|", stamp, stamp), "    14:05:09||");
    // 32-bit time stamps are unsigned and reach past 2038; 64-bit ones are taken whole.
    EXPECT_EQ(Format("%K|%llK", int(4000000000u), 7258118400LL),
              "2096-10-02 07:06:40|2200-01-01 00:00:00");
}

TEST(FmtConvert, WideEngineConversions)
{
    using fmttest::FormatW;
    // Here %.0b of zero is empty, unlike in the 8-bit engine.
    EXPECT_EQ(FormatW(L"%.0b|%b|%.0llb|%#x|%05d", 0, 0, 0LL, 255, -3), L"|0||0xff|-0003");
    EXPECT_EQ(FormatW(L"%010D|%.2f|%e|%#-11.6m|", 1234, 2.5, 0.5, "\x01\x02\x03\x04\x05\x06"),
              L"00 001 234|2.50|5.000000e-001|01020304...|");
    EXPECT_EQ(FormatW(L"%K", 1709647509), L"2024-03-05 14:05:09");
    EXPECT_EQ(FormatW(L"%p|%#+c|%-0.5s|", 255, 9, L"abcdefg"), L"000000FF|\\t|ab...|");
    // 'c' takes a UTF-16 unit, 'C' and the "h" sizes the low 8 bits.
    EXPECT_EQ(FormatW(L"%c|%C|%hc|%lC|%3c", 0x263A, 0x1E4, 0x141, 0x263A, L'x'),
              L"\x263A|\xE4|A|\x263A|  x");
}

} // namespace
