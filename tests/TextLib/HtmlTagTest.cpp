/*
 * Checks the HTML scanners: finding the end of a tag, an attribute's value in raw or decoded form,
 * and a tag by name together with the end of its element. The scanners take a text with an
 * explicit length and report positions as indexes into it, with ends lying one past the last
 * character. Most checks run through tables of cases, and the small helpers supply lengths and
 * collect the output positions. Some inputs are placed right before an inaccessible page, so that
 * reading beyond the given length faults instead of passing unnoticed.
 */
#include "TextLib/HtmlTag.h"

#include <gtest/gtest.h>

#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/GuardedText.h"

#include <string>

namespace {

// Stops at the first NUL, so texts with an embedded NUL pass their length by hand.
int Length(const char *text)
{
    return int(std::string(text).size());
}

TEST(HtmlTag, TagEndPassesOverQuotedValuesAndComments)
{
    struct Case {
        const char *text;
        uint32_t flags;
        int end;
    };
    // The end is the index after the closing '>', or the length of the text if the tag is never
    // closed. Only the quote that opened a value closes it, so the apostrophe in it's changes
    // nothing. With HTMLTAG_MUST_START a text that does not begin with '<' gives 0.
    const Case cases[] = {
        {"<a title=\"x>y\">z", 0, 15},
        {"<a title='x>y'>z", 0, 15},
        {"<a title=\"it's\">z", 0, 16},
        {"<ab c>", 0, 6},
        {"<a", 0, 2},
        {"<a title=\"x>", 0, 12},
        {"a>", HTMLTAG_MUST_START, 0},
        {"a>", 0, 2},
        {"<!-- a > b -->x", 0, 14},
        {"<!-- a", 0, 6},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Html_TagEndNA(Length(c.text), c.text, c.flags), c.end) << c.text;
    // A NUL counts as an ordinary character unless HTMLTAG_NUL_ENDS is set; then it ends the scan
    // at its index.
    EXPECT_EQ(Html_TagEndNA(4, "<a\0>", HTMLTAG_NUL_ENDS), 2);
    EXPECT_EQ(Html_TagEndNA(4, "<a\0>", 0), 4);
    EXPECT_EQ(Html_TagEndNA(3, "<a>b>", 0), 3);
    EXPECT_EQ(Html_TagEndNW(10, L"<a t=\"\x20AC>\">", 0), 10);

    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    // The text breaks off right after an opening quote, where a search for the closing one could
    // easily run on.
    EXPECT_EQ(Html_TagEndNA(6, guard.Place("<a b=\""), 0), 6);
    EXPECT_EQ(Html_TagEndNA(5, guard.Place("<!--\""), 0), 5);
}

TEST(HtmlTag, FindsAttributeValues)
{
    struct Case {
        const char *tag, *name;
        const char *value; // null: absent
        int tagEnd;
    };
    const Case cases[] = {
        {"<a href=\"a.html\">", "href", "a.html", 17},
        {"<a href=\"a.html\">", "HREF", "a.html", 17},
        {"<a href=\"a.html\">", "title", nullptr, 17},
        {"<a href='a.html' title=x>", "title", "x", 25},
        {"<a href=a.html title=x>", "href", "a.html", 23},
        // The tail of a longer name is no match.
        {"<a data-href=\"x\" href=\"y\">", "href", "y", 26},
        {"<a xlink:href=\"x\">", "href", nullptr, 18},
        {"<a xlink:href=\"x\">", "xlink:href", "x", 18},
        // A value quoted one way may hold the other quote.
        {"<a title=\"Don't\" x=1>", "title", "Don't", 21},
        {"<a title='say \"hi\"' x=1>", "x", "1", 24},
        // An unquoted value ends at the tag's '>', so a later tag is not read.
        {"<td width=50><a href=\"x\">", "href", nullptr, 13},
        {"<a title=\"x href=y\">", "href", nullptr, 20},
        {"<a disabled href=x>", "disabled", nullptr, 19},
        {"<img alt=\"\"/>", "alt", "", 13},
        {"<a href=x", "href", "x", 9},
        {"<a href=\"x", "href", "x", 10},
        {"<a b=c d=e>", "d", "e", 11},
    };
    for (const Case &c : cases) {
        // Neither -1 is a valid result, so the checks also prove that both outputs are written
        // when the attribute is absent: length 0 and the tag's end.
        int valueLength = -1, tagEnd = -1;
        const int start = Html_FindAttributeA(c.tag, Length(c.tag), c.name, &valueLength, &tagEnd);
        if (c.value) {
            // Must stop the test here, since the next line builds a string from tag + start.
            ASSERT_GE(start, 0) << c.tag << " " << c.name;
            EXPECT_EQ(std::string(c.tag + start, size_t(valueLength)), c.value) << c.tag;
        } else {
            EXPECT_EQ(start, -1) << c.tag << " " << c.name;
            EXPECT_EQ(valueLength, 0) << c.tag << " " << c.name;
        }
        EXPECT_EQ(tagEnd, c.tagEnd) << c.tag << " " << c.name;
    }
    EXPECT_EQ(Html_FindAttributeA("<a href=\"a.html\">", 17, "href", nullptr, nullptr), 9);
    int valueLength;
    EXPECT_EQ(Html_FindAttributeW(L"<a t=\x20AC x=\"\x20AC\">", 13, L"X", &valueLength, nullptr), 10);
    EXPECT_EQ(valueLength, 1);

    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    EXPECT_EQ(Html_FindAttributeA(guard.Place("<a b='"), 6, "c", nullptr, nullptr), -1);
    // The name and '=' are there but the text ends, so the value is empty and starts at the length
    // 5. That keeps it apart from an absent attribute, which gives -1.
    EXPECT_EQ(Html_FindAttributeA(guard.Place("<a b="), 5, "b", &valueLength, nullptr), 5);
    EXPECT_EQ(valueLength, 0);
}

TEST(HtmlTag, GetsDecodedAttributeValues)
{
    // Holds the same letter twice, as a numeric reference and as two UTF-8 bytes; both must come
    // out as the single byte E4.
    const char *tag = "<a title=\"a &amp; b &#228; \xC3\xA4\" x=y>";
    CanaryBuffer<char> dest("zz");
    EXPECT_EQ(Html_GetAttributeA(tag, Length(tag), dest.units, 40, "title"), 9);
    EXPECT_STREQ(dest.units, "a & b \xE4 \xE4");
    // y occurs only as a value, not as a name. The destination becomes an empty string and does
    // not keep the earlier text.
    EXPECT_EQ(Html_GetAttributeA(tag, Length(tag), dest.units, 40, "y"), 0);
    EXPECT_STREQ(dest.units, "");
    CanaryBuffer<char> cut;
    // The limit applies to decoded characters and includes the terminator: &amp; takes five
    // characters in the tag but one of the three available places.
    EXPECT_EQ(Html_GetAttributeA(tag, Length(tag), cut.units, 4, "title"), 3);
    EXPECT_STREQ(cut.units, "a &");
    EXPECT_TRUE(cut.Intact(4));
    wchar_t wide[16];
    EXPECT_EQ(Html_GetAttributeW(L"<a t='\x20AC&lt;'>", 14, wide, 16, L"t"), 2);
    EXPECT_EQ(std::wstring(wide), L"\x20AC<");
}

// Result of one search: where the tag starts or -1, the index after it, and the end of its
// element.
struct Found {
    int at, tagEnd, elementEnd;
};

Found Find(const std::string &text, const char *name, uint32_t flags)
{
    Found f{0, -1, -1};
    f.at = Html_FindTagA(text.data(), int(text.size()), name, &f.tagEnd, &f.elementEnd, flags);
    return f;
}

TEST(HtmlTag, FindsTagsAndElementEnds)
{
    Found f = Find("x<br><b>y</b>", "b", 0);
    EXPECT_EQ(f.at, 5);
    EXPECT_EQ(f.tagEnd, 8);
    EXPECT_EQ(f.elementEnd, 13);
    EXPECT_EQ(Html_FindTagA("x<br><b>y</b>", 13, "b", nullptr, nullptr, 0), 5);

    // The first closing tag, at 7, belongs to the div opened inside the text. With HTMLTAG_NESTED
    // it is passed over, and the one at 13, which has no opening tag here, is found.
    const std::string nested = "a<div>b</div></div>";
    const uint32_t closingNested = HTMLTAG_CLOSING | HTMLTAG_NESTED;
    f = Find(nested, "div", closingNested);
    EXPECT_EQ(f.at, 13);
    EXPECT_EQ(f.tagEnd, 19);
    EXPECT_EQ(f.elementEnd, 19);
    // The same without positions wanted.
    EXPECT_EQ(Html_FindTagA(nested.data(), int(nested.size()), "div", nullptr, nullptr, closingNested), 13);
    EXPECT_EQ(Find(nested, "div", HTMLTAG_CLOSING).at, 7);

    // The outer closing tag starts at 36 and ends at 42. The self-closed div must not open a
    // level, otherwise the count would not return to zero there.
    const std::string tree = "<div id=1><div/><div>x</div><p>y</p></div>z";
    f = Find(tree, "div", HTMLTAG_NESTED);
    EXPECT_EQ(f.at, 0);
    EXPECT_EQ(f.tagEnd, 10);
    EXPECT_EQ(f.elementEnd, int(tree.size()) - 1);
    EXPECT_EQ(Find(tree, "div", 0).elementEnd, 28); // without nesting: the first closing tag
    f = Find(tree, "div", HTMLTAG_NESTED | HTMLTAG_END_AT_CLOSING);
    EXPECT_EQ(f.elementEnd, int(tree.size()) - 7);
    f = Find(tree, "div", HTMLTAG_NESTED | HTMLTAG_PACKED_END);
    // The packed form keeps the end in the upper bits and the length of the closing tag in the low
    // 8: 42 << 8 | 6.
    EXPECT_EQ(f.elementEnd, ((int(tree.size()) - 1) << 8) | 6);
    // With HTMLTAG_INSIDE the closing tag found is the one of the element whose opening tag starts
    // the text.
    f = Find(tree, "div", HTMLTAG_CLOSING | HTMLTAG_NESTED | HTMLTAG_INSIDE);
    EXPECT_EQ(f.at, int(tree.size()) - 7);
    f = Find(tree, "div", HTMLTAG_CLOSING | HTMLTAG_PACKED_END);
    EXPECT_EQ(f.elementEnd, (28 << 8) | 6);

    // A self-closed tag is its own element, so the element ends with the tag.
    f = Find("a<div/>b", "div", 0);
    EXPECT_EQ(f.at, 1);
    EXPECT_EQ(f.elementEnd, 7);
    // Without a closing tag: where its search ended, before the rest that is
    // too short to hold one.
    EXPECT_EQ(Find("<b>xyz", "b", 0).elementEnd, 5);
}

TEST(HtmlTag, FindTagSkipsWhatIsNoTag)
{
    struct Case {
        const char *text;
        uint32_t flags;
        int at, tagEnd;
    };
    // A letter or digit after the name makes it another tag, but '-' does not: <b-x> at 8 is found
    // as b, while <bx> and <b2> are passed. Tags inside comments and quoted values do not count.
    // If nothing is found, tagEnd tells where the search ended.
    const Case cases[] = {
        {"<!-- <b>x</b> --><b>y", 0, 17, 20},
        {"<!-- <b>x</b> --></b>", HTMLTAG_CLOSING, 17, 21},
        {"<a title=\"<b>\"><b>", 0, 15, 18},
        {"<a title='<b>'><b>", 0, 15, 18},
        {"<bx><b2><b-x>", 0, 8, 13},
        {"</b><b>", 0, 4, 7},
        {"<B CLASS=x>", 0, 0, 11},
        {"<b", 0, 0, 2},                 // a tag cut off at the end
        {"<b title=\"x", 0, 0, 11},
        {"x<", 0, -1, 1},
        {"<p><p>", 0, -1, 6},
    };
    for (const Case &c : cases) {
        const Found f = Find(c.text, "b", c.flags);
        EXPECT_EQ(f.at, c.at) << c.text;
        EXPECT_EQ(f.tagEnd, c.tagEnd) << c.text;
    }
    int tagEnd = -1;
    EXPECT_EQ(Html_FindTagA("x\0<b>", 5, "b", &tagEnd, nullptr, HTMLTAG_NUL_ENDS), -1);
    EXPECT_EQ(tagEnd, 1);
    EXPECT_EQ(Html_FindTagA("x\0<b>", 5, "b", &tagEnd, nullptr, 0), 2);
    EXPECT_EQ(Html_FindTagA("<b>", 3, "", &tagEnd, nullptr, 0), -1);
    // The 1 in the flags limits the name to its first character, so bx is searched as b.
    EXPECT_EQ(Html_FindTagA("<b>", 3, "bx", &tagEnd, nullptr, 1), 0); // length from the flags
    int elementEnd;
    const std::wstring wide = L"<p title='\x20AC'>\x20AC</p>";
    EXPECT_EQ(Html_FindTagW(wide.data(), int(wide.size()), L"P", &tagEnd, &elementEnd, 0), 0);
    EXPECT_EQ(tagEnd, 13);
    EXPECT_EQ(elementEnd, int(wide.size()));

    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    EXPECT_EQ(Html_FindTagA(guard.Place("<b"), 2, "b", &tagEnd, &elementEnd, 0), 0);
    EXPECT_EQ(Html_FindTagA(guard.Place("<!--"), 4, "b", &tagEnd, &elementEnd, 0), -1);
    EXPECT_EQ(Html_FindTagA(guard.Place("<a '"), 4, "b", &tagEnd, &elementEnd, 0), -1);
    // The closing tag breaks off after its slash, so the search for the element's end has to stop
    // at the length; the opening tag is still found.
    EXPECT_EQ(Html_FindTagA(guard.Place("<b></"), 5, "b", &tagEnd, &elementEnd, HTMLTAG_NESTED), 0);
}

} // namespace
