// The format language and the driver: literals, flags, width and precision
// parsing, strings, characters, positions, discard, counts and the staging
// buffer's runs.
#include "tests/TextLib/FmtCapture.h"

#include "TextLib/FmtPrint.h"

#include <string.h>

using fmttest::Format;
using fmttest::FormatW;

namespace {

TEST(FmtEngine, LiteralsAndMalformedConversions)
{
    EXPECT_EQ(Format(""), "");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("end%"), "end");
    EXPECT_EQ(Format("a%qyb"), "ayb");          // size letter, then no conversion
    EXPECT_EQ(Format("a%\xE4z"), "az");          // '%' before a byte >= 128: both dropped
    EXPECT_EQ(Format("a%5\xE4z", 1), "a\xE4z");  // after a width: the byte starts a literal
    EXPECT_EQ(Format("a%*\xE4" "d b", 3, 1), "a"); // after '*': formatting ends
    EXPECT_EQ(Format("a%.\xE4" "d b", 1), "a");
    EXPECT_EQ(Format("a%l\xE4" "d b", 1), "a");
    EXPECT_EQ(Format("%lld|%lx", 1LL, 2), "1|2");
    EXPECT_EQ(Format("%hlx", 255), "lx");          // only one size letter is taken
    EXPECT_EQ(Format("%@Nzz"), "Nzz");              // '@' without a position letter is ignored
}

TEST(FmtEngine, FlagAndDigitLoopQuirks)
{
    // A blank, '+' or '-' among the width digits adds -16, -5 or -3.
    EXPECT_EQ(Format("%1-d", 5), "      5");     // width 1 * 10 - 3 = 7
    EXPECT_EQ(Format("%2 d", 5), std::string(3, ' ') + "5"); // 2 * 10 - 16 = 4
    // A byte of 128 or above among the flags repeats the flag before it.
    EXPECT_EQ(Format("%0\xE4" "5d", 42), "00042");
    EXPECT_EQ(Format("% +d|%+ d", 1, 2), "+1|+2"); // '+' wins over the blank
    EXPECT_EQ(Format("%-05d|", 42), "42   |");       // '-' cancels zero padding
    EXPECT_EQ(Format("%0-5d|", 42), "42   |");
    EXPECT_EQ(Format("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
    EXPECT_EQ(Format("%*d|", -4, 1), "1|");          // a negative width pads nothing
    EXPECT_EQ(Format("%.*d", 3, 7), "007");
    EXPECT_EQ(Format("%**d", 4, 7), "   7");         // second star right after the width
}

TEST(FmtEngine, StringsWidthPrecisionAndCutting)
{
    EXPECT_EQ(Format("%5s|%-5s|%05s", "ab", "ab", "ab"), "   ab|ab   |000ab");
    EXPECT_EQ(Format("%#-6s|", "abcdefghij"), "abc...|");
    EXPECT_EQ(Format("%#-2s|", "abc"), "ab|");
    EXPECT_EQ(Format("%#6s|", "abcdefghij"), "abcdefghij|"); // cut only when left-justified
    EXPECT_EQ(Format("%#s", "a\tb\x01"), "a.b.");
    EXPECT_EQ(Format("%-0.5s|", "abcdefgh"), "ab...|");
    EXPECT_EQ(Format("%-0.3s|", "abcdef"), "...|");
    EXPECT_EQ(Format("%-08.5s|", "abcdefgh"), "ab...   |");
    EXPECT_EQ(Format("%-0.5s|", "abcde"), "abcde|");         // nothing follows: no dots
    EXPECT_EQ(Format("%.3s|%.0s|%.*s|", "ab", "ab", -2, "ab"), "ab|||");
    EXPECT_EQ(Format("%s|%5s", (const char *)nullptr, (const char *)nullptr), "(null)|(null)");
    EXPECT_EQ(Format("%~s", "x"), "x");
    // With a sign flag the precision counts characters exactly, NULs included.
    EXPECT_EQ(Format("% .3s", "ab\0cd"), std::string("ab\0", 3));
}

TEST(FmtEngine, WideStringsInTheEightBitEngine)
{
    EXPECT_EQ(Format("%S|%ls|%hs", L"ab\x0101" L"c", L"xy", "n"), "abc|xy|n");
    EXPECT_EQ(Format("%-6S|", L"\x0101" L"ab"), "ab    |");
    EXPECT_EQ(Format("%#-5ls|", L"a\x0142" L"\x0109xyz"), "aB...|"); // low 8 bits, dots for controls
    EXPECT_EQ(Format("%S", (const wchar_t *)nullptr), "(null)");
}

TEST(FmtEngine, CharactersEscapesAndDots)
{
    EXPECT_EQ(Format("%c%c", 'a', 0x141), "aA");             // the 8-bit form writes the low byte
    EXPECT_EQ(Format("%#+c|%#+c|%# c", 10, 1, 27), "\\n|\\x001|\\x01B");
    EXPECT_EQ(Format("%#+c", '\\'), "\\\\");
    EXPECT_EQ(Format("%#c|%#c", 9, 'x'), ".|x");
    EXPECT_EQ(Format("%lc|%5lc|%C|", 0x263A, 0x263A, 0xE4), "|     |\xE4|");
    EXPECT_EQ(Format("%3c|%-3c|", 'a', 'b'), "  a|b  |");
    EXPECT_EQ(Format("%03.1c", 'a'), "00a");                 // zero padding beats precision
}

TEST(FmtEngine, DiscardPositionsAndCounts)
{
    EXPECT_EQ(Format("%~d%d", 1, 2), "2");
    EXPECT_EQ(Format("%~5d|", 1), "|");
    EXPECT_EQ(Format("%@Bs-%@As", "x", "y"), "y-x");
    EXPECT_EQ(Format("%@As%s", "x"), "xx");
    EXPECT_EQ(Format("%@Cd %@Af %@Bs", 1.5, "two", 3), "3 1.500000 two");
    EXPECT_EQ(Format("%d %@Ad %d %@Bd", 7, 8), "7 7 8 8");
    EXPECT_EQ(Format("%@Bd%d%d", 1, 2), "212");
    // Mixed sizes: a 64-bit integer and a double before the named position.
    EXPECT_EQ(Format("%@Cs %@Alld %@B.1f", 1LL << 40, 2.25, "c"), "c 1099511627776 2.2");

    int count = -1, later = -1;
    EXPECT_EQ(Format("abc%n%5dx%n", &count, 1, &later), "abc    1x");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(later, 9);
    EXPECT_EQ(Format("a%n", (int *)nullptr), "a");
}

TEST(FmtEngine, IntegerSizes)
{
    EXPECT_EQ(Format("%hhd|%hhx|%hd|%hu", 300, -1, 65535, -1), "44|ff|-1|65535");
    EXPECT_EQ(Format("%I64d|%I32d|%qx|%Id", -(1LL << 40), 5, 0x1234567890LL, 6),
              "-1099511627776|5|1234567890|6");
    EXPECT_EQ(Format("%u|%d", -1, -1), "4294967295|-1");
    EXPECT_EQ(Format("%p|%#p|%#p|%12p", 255, 255, 0, 1), "000000FF|0X000000FF|0000000000|    00000001");
}

TEST(FmtEngine, LongOutputBypassesTheStagingBuffer)
{
    std::string padded = Format("%3000d", 1);
    EXPECT_EQ(padded, std::string(2999, ' ') + "1");
    EXPECT_EQ(Format("%-3000d|", 1), "1" + std::string(2999, ' ') + "|");
    EXPECT_EQ(Format("x%03000d", -1), "x-" + std::string(2998, '0') + "1");
    EXPECT_EQ(Format("%#03000x", 255), "0x" + std::string(2996, '0') + "ff");

    // Many short pieces: the staging buffer is written out as it fills.
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "ab%d,";
    std::string expected;
    for (int i = 0; i < 1000; i++)
        expected += "ab7,";
    EXPECT_EQ(Format(many.c_str(), 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                     7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7)
                  .substr(0, 4 * 51),
              expected.substr(0, 4 * 51));
}

TEST(FmtEngine, RunsReachTheSinkInOrder)
{
    // A long literal run goes to the sink in one call, straight from the format.
    std::string literal = "ab" + std::string(200, 'L');
    std::string format = literal + "%d";
    std::vector<fmttest::Run> runs;
    int result = Fmt_PrintA(&runs, fmttest::RecordSink, format.c_str(), 5);
    EXPECT_EQ(result, 203);
    std::string joined;
    bool direct = false;
    for (const fmttest::Run &run : runs) {
        joined += run.text;
        if (run.text == literal && run.chars == format.c_str())
            direct = true;
    }
    EXPECT_EQ(joined, literal + "5");
    EXPECT_TRUE(direct);

    // Short pieces collect and reach the sink as one run.
    runs.clear();
    Fmt_PrintA(&runs, fmttest::RecordSink, "a%db%sc", 1, "");
    ASSERT_EQ(runs.size(), 2u); // "a1b" before the string, then "c"
    EXPECT_EQ(runs[0].text + runs[1].text, "a1bc");
}

// Strings far longer than the staging buffer come out whole through a
// growable sink and cut, never overrun, through a bounded one.
TEST(FmtEngine, HugeStringsAreNeitherLostNorOverrun)
{
    std::string big(100000, 'q');
    std::wstring wideBig(100000, L'w');
    for (int i = 0; i < 100000; i += 7)
        big[i] = char('a' + i % 26), wideBig[i] = wchar_t('A' + i % 26);

    FmtGrowBuffer grow = {};
    EXPECT_EQ(Fmt_PrintGrowA(&grow, "<%s|%ls|%#-100003ls>", big.c_str(), wideBig.c_str(),
                             wideBig.c_str()),
              100000 + 100000 + 100003 + 4);
    std::string narrowedWide(wideBig.begin(), wideBig.end());
    EXPECT_EQ(std::string(static_cast<char *>(grow.buffer)),
              "<" + big + "|" + narrowedWide + "|" + narrowedWide + "   >");
    ::operator delete(grow.buffer);

    std::vector<char> buffer(1000 + 16, '#');
    EXPECT_EQ(Fmt_PrintBufferA(buffer.data(), 1000, "%ls%s", wideBig.c_str(), big.c_str()), 999);
    EXPECT_EQ(std::string(buffer.data()), narrowedWide.substr(0, 999));
    EXPECT_EQ(buffer[1000], '#');

    std::wstring out = FormatW(L"%s%S", wideBig.c_str(), big.c_str());
    EXPECT_EQ(out, wideBig + Widen(big));
}

} // namespace
