/*
 * Checks how a CTextView resolves the ends of a range and how it colours single lines. The flags
 * can replace the given coordinates by the caret, the anchor or the word at a point, and the
 * reading and deleting calls share them. The colour test gives ids to SetLineColors and compares
 * what GetColorAt and GetColoredText return with the mapped values, since ids and stored colours
 * are different numbers.
 */
#include "Editor/View/TextView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Copies the text into a string and frees the buffer, which GetText leaves to its caller. A null
// buffer becomes "<null>", so a refused range can be told from an empty one, which gives "".
std::string Take(CTextView &view, int x1, int y1, int x2, int y2, int flags, bool *isNull = nullptr)
{
    char *text = nullptr;
    int length = view.GetText(&text, x1, y1, x2, y2, flags | TEXT_UTF8);
    if (isNull)
        *isNull = text == nullptr;
    std::string result = text ? std::string(text, length) : std::string("<null>");
    free(text);
    return result;
}

TEST(TextViewText, PointsFromTheCaretTheAnchorAndTheWord)
{
    CTextView view(2048, 50000, 0, "TextViewPoints");
    view.InsertTextZ("hello world\r\nsecond line", 0, 0, TEXT_UTF8);
    view.SetCursorPos(8, 0, 0);
    view.SelectTo(3, 1);

    struct Case {
        int x1, y1, x2, y2, flags;
        const char *expected;
    } cases[] = {
        {0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR, "rld\r\nsec"},
        {0, 0, 5, 1, TEXTOP_TO_ANCHOR, "hello wo"},
        {8, 0, 0, 0, TEXTOP_WORD, "world"},
        {5, 0, 0, 0, TEXTOP_WORD, "hello"},          // right after a word
        {0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_WORD, "second"},
        {0, 0, 0, 0, 0, ""},
        {40, 0, 0, 0, TEXTOP_WORD, "<null>"},        // past the line's end
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, Take(view, c.x1, c.y1, c.x2, c.y2, c.flags)) << c.flags << " " << c.x1;

    char *all = nullptr;
    // Even the call for the whole text obeys the flags: "rld", the line break and "sec" make 8.
    EXPECT_EQ(8, view.GetAllText(&all, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR | TEXT_UTF8));
    free(all);
    char buffer[4];
    EXPECT_EQ(0, view.GetTextToBuffer(buffer, 4, 40, 0, 0, 0, TEXTOP_WORD));
    EXPECT_EQ('\0', buffer[0]);
    // The size includes the terminating null, so 4 bytes hold 3 of the 8 characters and the result
    // counts what was stored.
    EXPECT_EQ(3, view.GetAllTextInto(buffer, 4, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR));
    EXPECT_STREQ("rld", buffer);

    EXPECT_EQ(1, view.DeleteRange(0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR));
    EXPECT_EQ(1, view.GetLineCount());
    // The deletion joined "hello wo" and "ond line"; the end column 100 is cut to the 16
    // characters there are.
    EXPECT_EQ("hello woond line", Take(view, 0, 0, 100, 0, 0));
}

TEST(TextViewText, LineColoursOfAReadOnlyPlainView)
{
    CTextView view(2048, 50000, TEXTVIEW_READ_ONLY, "TextViewLineColours");
    // Read-only does not stop text inserted by the program.
    view.InsertTextZ("abcd\r\nxy", 0, 0, TEXT_UTF8);
    ASSERT_EQ(1, view.SetPlainColor(0));
    const int plain = view.GetScheme().PlainColor();
    const int mark = view.MapColor(2);
    const int wordMark = view.MapColor(4);
    ASSERT_GT(mark, 0);
    ASSERT_GT(wordMark, 0);

    // Every second id, then the plain colour for the rest.
    const unsigned char ids[] = {2, 9, 4, 9};
    // With a step of 2 the ids used are 2 and 4, and both 9s are skipped. The count of 4 covers
    // the array, not the ids used, so characters 2 and 3 get the plain colour.
    EXPECT_EQ(1, view.SetLineColors(0, ids, 4, -1, 2));
    EXPECT_EQ(mark, view.GetColorAt(0, 0));
    EXPECT_EQ(wordMark, view.GetColorAt(1, 0));
    EXPECT_EQ(plain, view.GetColorAt(2, 0));
    void *text = nullptr;
    unsigned char *colours = nullptr;
    // An end column of -1 reaches to the end of the line, here 4 characters. Text and colours come
    // in two buffers, and the caller frees both.
    ASSERT_EQ(4, view.GetColoredText(&text, &colours, 0, 0, -1, 0));
    EXPECT_EQ(mark, colours[0]);
    EXPECT_EQ(plain, colours[3]);
    free(text);
    free(colours);

    // An id without an entry is reported and drawn in entry 0.
    EXPECT_EQ(0, view.SetLineColors(1, ids, 2, 4, 1));
    EXPECT_EQ(0, view.GetColorAt(1, 1));
    // No ids: the line takes the view's colours again.
    EXPECT_EQ(1, view.SetLineColors(0, nullptr, 0, 0, 1));
    EXPECT_EQ(plain, view.GetColorAt(0, 0));
    // Lines outside the text and editable views are refused.
    EXPECT_EQ(0, view.SetLineColors(2, ids, 1, 0, 1));
    view.SetEditable(1);
    EXPECT_EQ(0, view.SetLineColors(0, ids, 1, 0, 1));
}

} // namespace
