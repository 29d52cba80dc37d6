// Conversions of whole lines: the ANSI and UTF-8 readings of 8-bit text,
// the ANSI and OEM code pages, and tabs re-laid for another width.
#include "Editor/Edit/TextConvert.h"
#include "Editor/Edit/AnsiCodePage.h"

#include "TextLib/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kAUmlaut = "\xC3\xA4";            // U+00E4
const std::string kAUmlautAsAnsi = "\xC3\x83\xC2\xA4"; // U+00C3 U+00A4
const std::string kEuro = "\xE2\x82\xAC";           // U+20AC, ANSI byte 0x80

TEST(TextConvert, AnsiAndUtf8Readings)
{
    struct Case {
        std::string ansi, utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {kAUmlaut, kAUmlautAsAnsi},
        // U+20AC: E2 82 AC read as ANSI is U+00E2 U+201A U+00AC.
        {kEuro, "\xC3\xA2\xE2\x80\x9A\xC2\xAC"},
        {"a" + kAUmlaut + "b", "a" + kAUmlautAsAnsi + "b"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.utf8, TextConvert_AnsiToUtf8(c.ansi)) << c.ansi;
        EXPECT_EQ(c.ansi, TextConvert_Utf8ToAnsi(c.utf8)) << c.ansi;
    }
}

TEST(TextConvert, Utf8ToAnsiKeepsWhatIsNoSequence)
{
    const char *kept[] = {
        "\xC3\x83" "A",        // U+00C3 then a letter
        "\xC3\x83",            // a lead at the end
        "\xC3\x80\xC2\x80",    // C0 80: the overlong form of NUL
        "\xC3\xAD\xC2\xA0\xC2\x80", // ED A0 80: a surrogate
        "\xC2\xA4\xC2\xA4",    // continuation bytes alone
    };
    for (const char *text : kept)
        EXPECT_EQ(text, TextConvert_Utf8ToAnsi(text)) << text;
}

TEST(TextConvert, EveryAnsiCharacterRoundTrips)
{
    std::string all;
    for (unsigned byte = 0x20; byte < 0x100; ++byte) {
        char bytes[4];
        all.append(bytes, Utf8_Encode(bytes, AnsiCodePage_ToUnicode((unsigned char)byte)));
    }
    const std::string converted = TextConvert_AnsiToUtf8(all);
    EXPECT_NE(all, converted);
    EXPECT_EQ(all, TextConvert_Utf8ToAnsi(converted));
    // Twice converted comes back in two steps.
    EXPECT_EQ(converted, TextConvert_Utf8ToAnsi(TextConvert_AnsiToUtf8(converted)));
}

TEST(TextConvert, AnsiAndOemRoundTripTheGermanLetters)
{
    // Test locale: ANSI 1252, OEM 850.
    const HighByteMap toOem = TextConvert_AnsiToOemMap(), toAnsi = TextConvert_OemToAnsiMap();
    const std::string german = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC2\xA7\xC2\xB0 x";
    const std::string oem = TextConvert_MapHighBytes(german, toOem);
    // U+00E4 is 0x84 in OEM 850, which ANSI shows as U+201E.
    EXPECT_EQ(0, oem.compare(0, 3, "\xE2\x80\x9E"));
    EXPECT_NE(german, oem);
    EXPECT_EQ(german, TextConvert_MapHighBytes(oem, toAnsi));
}

TEST(TextConvert, RewidthTabs)
{
    struct Case {
        const char *line;
        int oldWidth, newWidth;
        bool absorb;
        const char *result;
    } cases[] = {
        {"\tx", 4, 0, true, "    x"},
        {"ab\tx", 4, 0, true, "ab  x"},
        {"        x", 4, 4, true, "\t\tx"},
        {"a b", 4, 4, true, "a b"},
        {"abc  d", 4, 4, true, "abc\t d"},
        {"x \t ", 4, 0, true, "x"},           // trailing whitespace goes
        {"\tx\ty", 8, 4, true, "\t\tx\t\ty"},  // 8-column tabs look the same at 4
        {"  x", 4, 4, false, "  x"},           // blanks kept without absorbing
        {"\tx", 0, 0, true, " x"},             // old width 0 counts as 1
        {"\t\xC3\xA4\tx", 4, 0, true, "    \xC3\xA4   x"}, // a character is one column
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, TextConvert_RewidthTabs(c.line, c.oldWidth, c.newWidth, c.absorb)) << c.line;
}

} // namespace
