/*
 * Tests the conversion of web text to plain characters and back, in 8-bit and in wide units.
 * Single entity references and their two tables are checked by themselves first; then whole texts
 * go through the decoders and encoders, where flag bits choose the conversions. Besides the
 * returned length the tests follow the consumed count, which tells a caller with a small buffer
 * where to go on in the input. The last test sends encoded text through the decoder, so the flags
 * of both directions have to fit together.
 */
#include "TextLib/WebText.h"

#include <gtest/gtest.h>

#include "TextLib/HtmlEntity.h"
#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/GuardedText.h"

#include <string>
#include <vector>

namespace {

// Passes the size of the text, so that a NUL inside it counts as input. The first check reads dest
// up to its terminator and compares that with the returned length; it fails when the terminator is
// missing or misplaced, or when a NUL slipped into the output.
std::string DecodeA(const std::string &text, uint32_t flags, int *consumed = nullptr)
{
    char dest[256];
    const int length = Web_DecodeA(text.data(), int(text.size()), dest, sizeof dest, flags, consumed);
    EXPECT_EQ(std::string(dest), std::string(dest, size_t(length)));
    return std::string(dest, size_t(length));
}

// The 1024 bytes have to hold the longest result asked for here, the 255 byte values with flags 0.
// Bytes from 128 up take six characters each, as in "&#228;", which makes 768 for those 128 alone.
std::string EncodeA(const std::string &text, uint32_t flags)
{
    char dest[1024];
    const int length = Web_EncodeA(text.data(), int(text.size()), dest, sizeof dest, flags, nullptr);
    return std::string(dest, size_t(length));
}

// The parser gets the text after the '&' and returns how many characters belong to the reference,
// with a closing ';' if there is one. A result of 0 means no reference, and the code point is then
// the '&' itself, so a caller can put it out as plain text.
TEST(HtmlEntity, ParsesNamedAndNumericReferences)
{
    struct Case {
        const char *text;
        int used;
        unsigned codePoint;
    };
    // A digit ends a name but a letter does not: "lt1" uses 2 characters and "sup12;" the 4 of
    // "sup1", while "ampx;" uses none. A sign or blank after '#' is refused. 4294967356 is 2^32 +
    // 60, so a 32-bit value that wrapped would turn into 60, a '<'; 55357 is 0xD83D, half of a
    // surrogate pair.
    const Case cases[] = {
        {"amp;x", 4, 0x26},      {"auml", 4, 0xE4},        {"#65;", 4, 0x41},
        {"#x41", 4, 0x41},       {"#X4a;", 5, 0x4A},       {"foo;", 0, '&'},
        {"Aacute;", 7, 0xC1},    {"aacute;", 7, 0xE1},     {"sup12;", 4, 0xB9},
        {"sup3", 4, 0xB3},       {"lt1", 2, 0x3C},         {"ampx;", 0, '&'},
        {"euro;", 5, 0x20AC},    {"#;", 0, '&'},           {"#x;", 0, '&'},
        {"#-1;", 0, '&'},        {"# 1;", 0, '&'},         {"#0065", 5, 0x41},
        {"#1114111;", 9, 0x10FFFF},
        // Numbers without a character saturate instead of wrapping round.
        {"#1114112;", 9, 0xFFFD}, {"#4294967356;", 12, 0xFFFD}, {"#55357;", 7, 0xFFFD},
        {"", 0, '&'},            {";", 0, '&'},
    };
    for (const Case &c : cases) {
        // No case expects 0, so a parser that leaves the code point unset is noticed.
        unsigned codePoint = 0;
        EXPECT_EQ(Html_ParseEntityA(c.text, &codePoint, HtmlEntityTableLarge,
                                    HTML_ENTITY_LARGE_COUNT),
                  c.used)
            << c.text;
        EXPECT_EQ(codePoint, c.codePoint) << c.text;
    }
    unsigned codePoint;
    // The small table lacks "auml", so the same name that the large table resolves counts as no
    // reference here.
    EXPECT_EQ(Html_ParseEntityA("auml;", &codePoint, HtmlEntityTableSmall, HTML_ENTITY_SMALL_COUNT), 0);
    EXPECT_EQ(Html_ParseEntityA("quot;", &codePoint, HtmlEntityTableSmall, HTML_ENTITY_SMALL_COUNT), 5);
    EXPECT_EQ(codePoint, 0x22u);
    EXPECT_EQ(Html_ParseEntityW(L"#8364;", &codePoint, HtmlEntityTableLarge, HTML_ENTITY_LARGE_COUNT), 6);
    EXPECT_EQ(codePoint, 0x20ACu);
    // The count cuts "ampx" down to "amp", which is a complete name at the end of the text. In the
    // same way two units of "#123" leave "#1", code point 1.
    EXPECT_EQ(Html_ParseEntityNA("ampx", 3, &codePoint, HtmlEntityTableLarge, HTML_ENTITY_LARGE_COUNT), 3);
    EXPECT_EQ(Html_ParseEntityNW(L"#123", 2, &codePoint, HtmlEntityTableLarge, HTML_ENTITY_LARGE_COUNT), 2);
    EXPECT_EQ(codePoint, 1u);

    // The comparison gives the order the table search relies on. A text that stops early, like
    // "AE", sorts before "AElig", and a ';' ends the name, so "AElig;" compares equal.
    EXPECT_EQ(Html_CompareEntityName("sup12", &HtmlEntityTableLarge[0]), 1); // after AElig
    EXPECT_LT(Html_CompareEntityNameW(L"AE", &HtmlEntityTableLarge[0]), 0);
    EXPECT_EQ(Html_CompareEntityNameW(L"AElig;", &HtmlEntityTableLarge[0]), 0);
}

TEST(HtmlEntity, TablesHoldTheLatin1NamesInSearchOrder)
{
    // The names of U+00A0 to U+00FF in code point order; every one must be
    // found by the halving search of the table, which is in byte order.
    const char *const latin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
        "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
        "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
        "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
        "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
        "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
        "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
        "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
        "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
        "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
    };
    // The position in the list gives the expected code point: "AElig" is entry 38, and 0xA0 + 38
    // is 0xC6.
    for (unsigned k = 0; k < 96; ++k) {
        const std::string reference = std::string(latin1[k]) + ";";
        unsigned codePoint = 0;
        EXPECT_EQ(Html_ParseEntityA(reference.c_str(), &codePoint, HtmlEntityTableLarge,
                                    HTML_ENTITY_LARGE_COUNT),
                  int(reference.size()))
            << latin1[k];
        EXPECT_EQ(codePoint, 0xA0 + k) << latin1[k];
    }
    // Looks up each entry through the table it stands in. An entry out of order would be missed by
    // the search, and a name listed twice with different code points would fail for one of the
    // two. The names carry no ';', so the used count is just the name length.
    for (const HtmlEntity *table : {HtmlEntityTableSmall, HtmlEntityTableLarge}) {
        const int count = table == HtmlEntityTableSmall ? HTML_ENTITY_SMALL_COUNT : HTML_ENTITY_LARGE_COUNT;
        for (int k = 0; k < count; ++k) {
            unsigned codePoint = 0;
            EXPECT_EQ(Html_ParseEntityA(table[k].name, &codePoint, table, count), table[k].nameLength)
                << table[k].name;
            EXPECT_EQ(codePoint, table[k].codePoint) << table[k].name;
        }
    }
}

TEST(WebDecode, FlagsSelectWhatIsDecoded)
{
    // In the cases below 0x1 joins UTF-8 sequences, 0x2 resolves entity references, 0x4 percent
    // escapes and 0x20 turns '+' into a blank. 0x10 drops tags, while 0x40 and 0x80 also turn a br
    // tag into "\n" or "\r\n". 0x100 removes line breaks, 0x200 and 0x400 shorten white space, and
    // 0x800 together with 0x2 leaves "&auml;" alone.
    struct Case {
        uint32_t flags;
        std::string text, expected;
    };
    // An 8-bit result has no place for larger characters: the euro sign is spelled out as "Euro"
    // and U+1F600 becomes 0xFF. One hexadecimal digit is enough for an escape, so "%4g" gives 0x04
    // and 'g'. With 0x100 a break becomes a blank between letters, but vanishes after the '.' and
    // at the end of the text.
    const Case cases[] = {
        {0x6, "a%41&lt;b", "aA<b"},
        {0x24, "a+b%20c", "a b c"},
        {0x0, "a+b%20c&lt;", "a+b%20c&lt;"},
        {0x1, "\xC3\xA4", "\xE4"},
        {0x3, "&euro;", "Euro"},
        {0x2, "&#8364; &#128512;", "Euro \xFF"},
        {0x2, "&foo; &amp &#;", "&foo; & &#;"},
        {0x802, "&auml;&lt;", "&auml;<"},
        {0x10, "a<b>c</b>d", "acd"},
        {0x40, "x<br/>y<BR>z<brx>", "x\ny\nz"},
        {0x80, "x<br>y<b>z", "x\r\nyz"},
        {0x200, "  a   b\t\tc", "a b\t\tc"},
        {0x400, " \ta \t b", "a b"},
        {0x100, "ab\r\ncd", "ab cd"},
        {0x100, "ab.\ncd", "ab.cd"},
        {0x100, "ab\n", "ab"},
        // A percent escape needs hexadecimal digits right after the '%'.
        {0x4, "%-1% 1%4g%", "%-1% 1\x04g%"},
        // A decoded NUL would cut the text short; it becomes a blank.
        {0x6, "a%00b&#0;c", "a b c"},
        // UTF-8 sequences count also when written as percent escapes.
        {0x5, "M%C3%BCller %E2%82%AC", "M\xFCller Euro"},
        {0x5, "%C3\xA4 \xC3%A4", "\xE4 \xE4"},
        // Only well-formed sequences: overlong forms, surrogates and values
        // beyond U+10FFFF stay single bytes, so no encoded '/' gets through.
        {0x5, "%C0%AF", "\xC0\xAF"},
        {0x5, "%E0%80%AF", "\xE0\x80\xAF"},
        {0x5, "%ED%A0%80", "\xED\xA0\x80"},
        {0x5, "%F4%90%80%80", "\xF4\x90\x80\x80"},
        {0x5, "%C3", "\xC3"},
        {0x1, "\xC3" "a", "\xC3" "a"},
        {0x1, "\xF0\x9F\x98\x80", "\xFF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeA(c.text, c.flags), c.expected) << std::hex << c.flags << " " << c.text;

    // Given a length, a NUL inside it is a blank; without one it ends the text.
    EXPECT_EQ(DecodeA(std::string("a\0b", 3), 0), "a b");
    char dest[8];
    EXPECT_EQ(Web_DecodeA("a\0b", -1, dest, 8, 0, nullptr), 1);
}

TEST(WebDecode, StopsAtTagsAndAtTheCapacity)
{
    int consumed = -1;
    EXPECT_EQ(DecodeA("ab<c", 0x8, &consumed), "ab");
    // The count stops in front of the '<', so the caller finds the tag at text + 2.
    EXPECT_EQ(consumed, 2);
    // A tag without its end ends the decoding (without a hang).
    EXPECT_EQ(DecodeA("ab<c", 0x10, &consumed), "ab");
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(DecodeA("ab<br", 0x40, &consumed), "ab");
    char dest[8];
    EXPECT_EQ(Web_DecodeA("x<b", -1, dest, 8, 0x10, &consumed), 1);
    EXPECT_EQ(consumed, 1);

    struct Case {
        const char *text;
        uint32_t flags;
        int size;
        const char *expected;
        int consumed;
    };
    // A decoded form is written whole or not at all, and its source is then not consumed. "&lt;"
    // after "a" needs 3 bytes with the terminator: size 2 stops with 1 consumed, size 3 takes all
    // 5. "Euro" needs 5 bytes, so size 4 yields an empty text and consumes nothing. The "\r\n" for
    // a br tag is not split either.
    const Case cases[] = {
        {"abcdef", 0, 4, "abc", 3},      {"a&lt;b", 2, 2, "a", 1},
        {"a&lt;b", 2, 3, "a<", 5},       {"&euro;", 2, 4, "", 0},
        {"a&euro;", 2, 6, "aEuro", 7},   {"x<br>", 0x80, 3, "x", 1},
        {"abc", 0, 1, "", 0},            {"abc", 0, 0, "", 0},
    };
    for (const Case &c : cases) {
        CanaryBuffer<char> out;
        consumed = -1;
        EXPECT_EQ(Web_DecodeA(c.text, -1, out.units, c.size, c.flags, &consumed),
                  int(std::string(c.expected).size()))
            << c.text << " size " << c.size;
        // With size 0 there is no room even for a terminator, so the buffer holds no string to
        // compare.
        if (c.size > 0) {
            EXPECT_STREQ(out.units, c.expected) << c.text << " size " << c.size;
        }
        EXPECT_EQ(consumed, c.consumed) << c.text << " size " << c.size;
        EXPECT_TRUE(out.Intact(c.size)) << c.text << " size " << c.size;
    }
}

// Decoding in pieces has to give the same text as one call, wherever the buffer happens to fill
// up. That works because an escape, a reference or a tag is either consumed completely or left for
// the next call.
TEST(WebDecode, ResumingAtConsumedGivesTheWholeText)
{
    const std::string text =
        "Gr%C3%BC%C3%9Fe &amp; &euro;-Preise: <b>fett</b>, a+b %41%42 &#228;&auml;!";
    // This combines 0x1, 0x2, 0x4, 0x10 and 0x20, so each kind of conversion in the text can fall
    // on the end of a piece.
    const uint32_t flags = 0x37;
    const std::string whole = DecodeA(text, flags);
    // Six bytes hold "Euro", the longest form in this text, and its terminator. With size 4 the
    // decoder would consume nothing at "&euro;" and the loop could not advance.
    for (int size = 6; size <= 12; ++size) {
        std::string pieces;
        int pos = 0;
        while (pos < int(text.size())) {
            char dest[16];
            int consumed = 0;
            const int length = Web_DecodeA(text.data() + pos, int(text.size()) - pos, dest, size,
                                           flags, &consumed);
            // This must be an ASSERT: a piece that consumes nothing leaves pos where it is, and
            // the loop would not end.
            ASSERT_GT(consumed, 0) << "size " << size << " at " << pos;
            pieces.append(dest, size_t(length));
            pos += consumed;
        }
        EXPECT_EQ(pieces, whole) << "size " << size;
    }
}

TEST(WebDecode, WideOutputAndWideInput)
{
    wchar_t wide[32];
    int consumed;
    // The euro sign takes one unit in each of its two spellings and U+1F600 takes two, which makes
    // 4.
    EXPECT_EQ(Web_DecodeToWideA("&euro;&#128512;%E2%82%AC", -1, wide, 16, 7, &consumed), 4);
    EXPECT_EQ(std::wstring(wide), L"\x20AC\xD83D\xDE00\x20AC");
    // One unit stays free for a pair, so the pair is never cut.
    CanaryBuffer<wchar_t> small;
    // A character is decoded while three units are free, two for a pair and one for the
    // terminator. With size 3 that holds for the euro sign, but afterwards two are left, so
    // decoding stops behind the 6 characters of "&euro;".
    EXPECT_EQ(Web_DecodeToWideA("&euro;&#128512;", -1, small.units, 3, 3, &consumed), 1);
    EXPECT_EQ(consumed, 6);
    EXPECT_TRUE(small.Intact(3));
    EXPECT_EQ(Web_DecodeToWideA("ab", -1, small.units, 4, 0, &consumed), 2);
    // Size 2 never has three free units, so even plain letters are not taken and the result is an
    // empty, terminated text.
    EXPECT_EQ(Web_DecodeToWideA("ab", -1, small.units, 2, 0, &consumed), 0);
    EXPECT_EQ(small.units[0], 0);
    EXPECT_EQ(Web_DecodeToWideA("\xE4\x20\x20x", -1, wide, 16, 0x200, nullptr), 3);
    EXPECT_EQ(std::wstring(wide), L"\xE4 x");

    // Units above 255 are characters of their own and pass unchanged.
    EXPECT_EQ(Web_DecodeW(L"a\x20AC%41&auml;&sup12;&#65;&#x41;", -1, wide, 32, 6, nullptr), 18);
    EXPECT_EQ(std::wstring(wide), L"a\x20AC" L"A\xE4&sup12;A&#x41;");
    // The two escapes join to one character. The plain unit 0x00C3 is followed by 0x20AC, which
    // cannot continue a UTF-8 sequence, so both stay as they are.
    EXPECT_EQ(Web_DecodeW(L"%C3%A4\x00C3\x20AC", -1, wide, 16, 5, nullptr), 3);
    EXPECT_EQ(std::wstring(wide), L"\xE4\xC3\x20AC");
    // The leading blanks stay although 0x200 is set, unlike in the 8-bit decoder. 0x800 still
    // knows "lt", and the end of the text closes the reference.
    EXPECT_EQ(Web_DecodeW(L"  a&lt", -1, wide, 16, 0xA02, nullptr), 4);
    EXPECT_EQ(std::wstring(wide), L"  a<");
    // Neither the unknown name nor the bare "&#" is a reference, so all 12 units come out
    // unchanged.
    EXPECT_EQ(Web_DecodeW(L"&abcdefgh;&#", -1, wide, 16, 2, nullptr), 12);
}

TEST(WebDecode, MalformedInputIsNeverReadBeyondItsEnd)
{
    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    char dest[32];
    // Each text breaks off inside a reference, an escape, a UTF-8 sequence, a tag or a line break,
    // where a decoder wants to look ahead. The length is passed without a terminator, so the count
    // alone has to stop it. The result is just required not to be negative, since the point is
    // which memory gets read.
    const char *narrow[] = {"&am", "&#12", "&#x", "%4", "%", "\xE2\x82", "%E2%82", "%E2%8",
                            "<b", "x\r", "&"};
    for (const char *text : narrow) {
        const int n = int(std::string(text).size());
        EXPECT_GE(Web_DecodeA(guard.Place(text), n, dest, 32, 0x1FF, nullptr), 0) << text;
        wchar_t wide[32];
        EXPECT_GE(Web_DecodeToWideA(guard.Place(text), n, wide, 32, 0x7FF, nullptr), 0) << text;
    }
    const wchar_t *units[] = {L"&am", L"&#12", L"%4", L"%E2%82", L"\x00E2\x0082", L"<b"};
    for (const wchar_t *text : units) {
        wchar_t wide[32];
        EXPECT_GE(Web_DecodeW(guard.Place(text), int(std::wstring(text).size()), wide, 32, 0x1FF,
                              nullptr),
                  0);
    }
    // A CR at the very end has no LF to look at. It counts as a lone CR, which is kept and
    // followed by "<br>": 1 + 1 + 4 = 6 characters.
    EXPECT_EQ(Web_EncodeA(guard.Place("a\r"), 2, dest, 32, 0x80, nullptr), 6);
    EXPECT_EQ(Web_EncodeW(guard.Place(L"\xD83D"), 1, dest, 32, 0, nullptr), 8);
    EXPECT_STREQ(dest, "&#55357;");
}

TEST(WebEncode, HtmlAndUrlForms)
{
    struct Case {
        uint32_t flags;
        std::string text, expected;
    };
    // With 0x80 a CR starts a break: CR LF gives one "<br>", a lone CR is kept in front of it and
    // a lone LF passes. With 0x40 the LF makes the break and the CR passes. Both together turn
    // "\r\n\n" into two breaks. The "<br>" itself is not escaped, even with 0x4. 0x5 writes plain
    // UTF-8 bytes without percent signs.
    const Case cases[] = {
        {0x0, "a<b & c", "a&#60;b &#38; c"},
        {0x0, "\"'>\xE4", "&#34;&#39;&#62;&#228;"},
        {0x1, "a\xE4<", "a\xC3\xA4&#60;"},
        {0x8, "a/b:c\\", "a&#47;b&#58;c&#92;"},
        {0x20, "a b", "a+b"},
        {0x4, "a b/c", "a%20b%2Fc"},
        {0x24, "a b/c+", "a+b%2Fc%2B"},
        {0x4, "!\"#$%&'()*+,/:;<=>?@\\", "%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5C"},
        {0x4, "-_.~[]{}|^`AZaz09", "-_.~[]{}|^`AZaz09"},
        {0x4, "\x01\x1F\x7F\xE4", "%01%1F%7F%E4"},
        {0x5, "\xE4", "\xC3\xA4"},
        {0x80, "a\r\nb\rc\nd", "a<br>b\r<br>c\nd"},
        {0x40, "a\r\nb", "a\r<br>b"},
        {0xC0, "a\r\n\nb", "a<br><br>b"},
        {0x44, "a\nb\rc", "a<br>b%0Dc"},
        {0x4, std::string("a\0b", 3), "a%00b"},
        {0x0, std::string("a\0b", 3), "a b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeA(c.text, c.flags), c.expected) << std::hex << c.flags << " " << c.text;

    char dest[32];
    EXPECT_EQ(Web_EncodeA("a\0b", -1, dest, 32, 4, nullptr), 1);
    // An encoded form is written whole or not at all.
    CanaryBuffer<char> out;
    int consumed = -1;
    // After six letters "&#60;" would need 5 more bytes and the terminator, 12 in all, so the '<'
    // is not consumed.
    EXPECT_EQ(Web_EncodeA("aaaaaa<b", -1, out.units, 9, 0, &consumed), 6);
    EXPECT_STREQ(out.units, "aaaaaa");
    EXPECT_EQ(consumed, 6);
    EXPECT_TRUE(out.Intact(9));
    // Four letters and "<br>" fill 8 bytes and the terminator the ninth. The break consumes both
    // CR and LF, hence 6.
    EXPECT_EQ(Web_EncodeA("aaaa\r\nb", -1, out.units, 9, 0x80, &consumed), 8);
    EXPECT_EQ(consumed, 6);
    EXPECT_EQ(Web_EncodeA("aaaaaaaaaaa", -1, out.units, 9, 0, &consumed), 8);
    EXPECT_EQ(consumed, 8);
    // A buffer of 8 bytes is refused as a whole, although "abc" would fit; size 9 above is used up
    // to its last byte. The output is still terminated.
    EXPECT_EQ(Web_EncodeA("abc", -1, out.units, 8, 0, &consumed), 0);
    EXPECT_EQ(consumed, 0);
    EXPECT_STREQ(out.units, "");
}

TEST(WebEncode, WideTextToEightBits)
{
    struct Case {
        uint32_t flags;
        std::wstring text;
        std::string expected;
    };
    // The pair 0xD83D 0xDE00 is joined before it is written: 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600 = 128512. With 0x4 units up to 255 become one escape, and larger characters one
    // escape for each UTF-8 byte.
    const Case cases[] = {
        {0x0, L"\x20AC", "&#8364;"},
        {0x0, L"\xD83D\xDE00", "&#128512;"},
        {0x1, L"\x20AC\xD83D\xDE00", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {0x0, L"a<\xE4", "a&#60;&#228;"},
        {0x4, L"\xE4 \x20AC", "%E4%20%E2%82%AC"},
        {0x4, L"\xD83D\xDE00", "%F0%9F%98%80"},
    };
    for (const Case &c : cases) {
        char dest[64];
        const int length = Web_EncodeW(c.text.data(), int(c.text.size()), dest, sizeof dest, c.flags, nullptr);
        EXPECT_EQ(std::string(dest, size_t(length)), c.expected) << std::hex << c.flags;
    }
    // A pair cut by the length is two characters.
    char dest[64];
    EXPECT_EQ(Web_EncodeW(L"\xD83D\xDE00", 1, dest, 64, 0, nullptr), 8);
}

TEST(WebEncode, EncodedTextDecodesToTheSame)
{
    // NUL is left out because the decoder turns it into a blank. The 255 bytes and a terminator
    // exactly fill the 256 bytes in DecodeA.
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        bytes += char(c);
    EXPECT_EQ(DecodeA(EncodeA(bytes, 0), 0x2), bytes);
    EXPECT_EQ(DecodeA(EncodeA(bytes, 0x4), 0x4), bytes);
    EXPECT_EQ(DecodeA(EncodeA(bytes, 0x24), 0x24), bytes);
    // Encoding with 0x1 still writes '<' and '&' as references, so decoding needs 0x2 besides 0x1.
    EXPECT_EQ(DecodeA(EncodeA(bytes, 0x1), 0x3), bytes);

    // Every UTF-16 character through a URL and back.
    std::wstring text;
    // The ascending order matters. A unit such as 0xC3 becomes the single escape "%C3", and if
    // 0xA4 followed it, the decoder would join both to one character. Here a larger unit follows
    // each one below 0x100, so no such sequence arises.
    for (unsigned c = 1; c < 0x300; ++c)
        text += wchar_t(c);
    text += L"\x20AC\xFFFD\xD83D\xDE00";
    // A pair takes 12 characters as four escapes and a single unit at most 9, so 12 for each unit
    // is enough, with one more for the terminator.
    std::vector<char> url(text.size() * 12 + 1);
    const int urlLength = Web_EncodeW(text.data(), int(text.size()), url.data(), int(url.size()), 0x4, nullptr);
    // Two extra units: the terminator and the one the decoder keeps free for a pair.
    std::vector<wchar_t> back(text.size() + 2);
    const int backLength = Web_DecodeToWideA(url.data(), urlLength, back.data(), int(back.size()), 0x5, nullptr);
    EXPECT_EQ(std::wstring(back.data(), size_t(backLength)), text);
}

} // namespace
