/*
 * Checks the arithmetic behind printing with fixed numbers in place of a printer. Page metrics are
 * computed from paper size and margins back into the settings, wrapped lines are split into page
 * starts, header and footer codes are expanded into aligned pieces of text, and screen colours are
 * turned into print colours. The last test sends settings through their stored record. Each test
 * builds its own input and shares only the constant sheet, so their order does not matter.
 */
#include "Editor/View/PageLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An A4 sheet at 600 dots per inch.
const PrintDeviceCaps kA4 = {4960, 7016, 210, 297, 600, 600};

TEST(PageLayout, PagesAndRowsRoundUp)
{
    EXPECT_EQ(2, PageLayout_UnwrappedPages(120, 60));
    EXPECT_EQ(3, PageLayout_UnwrappedPages(121, 60));
    EXPECT_EQ(1, PageLayout_UnwrappedPages(0, 60));
    // Zero rows per page gives one page instead of a division by zero.
    EXPECT_EQ(1, PageLayout_UnwrappedPages(5, 0));
    EXPECT_EQ(3, PageLayout_RowsOf(250, 100));
    EXPECT_EQ(1, PageLayout_RowsOf(0, 100));
    EXPECT_EQ(1, PageLayout_RowsOf(100, 100));
}

TEST(PageLayout, MetricsFollowThePaperAndTheMargins)
{
    PrintSettings s; // 60 lines, margins 20/10/20/10
    ASSERT_TRUE(PageLayout_Compute(s, kA4));
    // Every step is an integer division, so the order counts: the text height is 297 - 20 - 10 =
    // 267 mm, which is 6307 dots, and 6307 / 60 gives 105 a line. The character width is then 105
    // * 27 / 48 = 59, and 4251 dots of text width hold 72 characters.
    EXPECT_EQ((267 * 7016 / 297) / 60, s.lineHeight);
    EXPECT_EQ(s.lineHeight * 27 / 48, s.charWidth);
    EXPECT_EQ(20 * 4960 / 210, s.leftEdge);
    EXPECT_EQ(20 * 7016 / 297, s.topEdge);
    EXPECT_EQ(291 * 7016 / 297, s.footerTop);
    EXPECT_EQ(8 * 7016 / 297, s.headerTop);
    EXPECT_EQ((180 * 4960 / 210) / s.charWidth, s.charsPerLine);

    s.topMargin = 2; // header top below 0 is 0
    ASSERT_TRUE(PageLayout_Compute(s, kA4));
    EXPECT_EQ(0, s.headerTop);
}

TEST(PageLayout, LayoutWithoutRoomIsRefused)
{
    // The sheet is 297 mm high and 210 mm wide. Margins of 100 and 110 mm leave a width of exactly
    // 0, which is refused just like a negative one.
    struct Case {
        const char *what;
        int lines, top, bottom, left, right;
        PrintDeviceCaps caps;
    } cases[] = {
        {"no lines per page", 0, 20, 10, 20, 10, kA4},
        {"margins taller than the sheet", 60, 200, 100, 20, 10, kA4},
        {"margins wider than the sheet", 60, 20, 10, 100, 110, kA4},
        {"a device without size", 60, 20, 10, 20, 10, {4960, 7016, 0, 0, 600, 600}},
        {"a device without resolution", 60, 20, 10, 20, 10, {4960, 7016, 210, 297, 0, 600}},
    };
    for (const Case &c : cases) {
        PrintSettings s;
        s.linesPerPage = c.lines;
        s.topMargin = c.top;
        s.bottomMargin = c.bottom;
        s.leftMargin = c.left;
        s.rightMargin = c.right;
        // A marker value: a refused layout must leave the metrics as they were.
        s.charWidth = 77;
        EXPECT_FALSE(PageLayout_Compute(s, c.caps)) << c.what;
        EXPECT_EQ(77, s.charWidth) << c.what << ": metrics changed";
    }
}

TEST(PageLayout, WrappedPagesStartWhereTheLastEnded)
{
    // 10 columns a row, 3 rows a page; lines of 25, 0, 10 and 31 columns:
    // rows 3 + 1 + 1 + 4 = 9, so three pages.
    std::vector<int> ends = {25, 0, 10, 31};
    std::vector<PageStart> pages;
    int current = 0;
    EXPECT_EQ(3, PageLayout_Paginate(ends, 0, 0, 10, 3, 3, pages, current));
    ASSERT_EQ(4u, pages.size());
    const PageStart expected[] = {{0, 0}, {1, 0}, {3, 10}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].line, pages[i].line) << "page " << i + 1;
        EXPECT_EQ(expected[i].column, pages[i].column) << "page " << i + 1;
    }
    // Line 3 spans pages 2 and 3: the later one is shown first.
    EXPECT_EQ(3, current);

    // A range from line 5, column 4: the first line's rows count from there.
    ends = {24};
    EXPECT_EQ(1, PageLayout_Paginate(ends, 5, 4, 10, 3, 0, pages, current));
    EXPECT_EQ(5, pages[0].line);
    EXPECT_EQ(4, pages[0].column);
    EXPECT_EQ(1, current);

    ends.clear(); // nothing to print is still one page
    EXPECT_EQ(1, PageLayout_Paginate(ends, 0, 0, 10, 3, 0, pages, current));
}

std::string Joined(const std::vector<PageTextPiece> &pieces)
{
    std::string all;
    for (const PageTextPiece &p : pieces) {
        all += std::to_string(p.row);
        // DT_LEFT is 0, so the alignment is compared as a whole value, not tested as a bit.
        all += p.align == DT_LEFT ? 'L' : p.align == DT_RIGHT ? 'R' : 'C';
        all += '[' + p.text + ']';
    }
    return all;
}

TEST(PageFieldCode, ExpandsEveryCode)
{
    const PageFieldValues values = {"C:\\Texte\\a.txt", "anna", 2, 5, "Mo 14.Dez.2026", "09:30"};
    struct Case {
        const char *codes;
        const char *expected;
    } cases[] = {
        {"&D &N &M", "0C[a.txt 2 5]"},
        {"&P", "0C[C:\\Texte\\a.txt]"},
        {"&U &T &Z", "0C[anna Mo 14.Dez.2026 09:30]"},
        {"&Llinks&Rrechts", "0L[links]0R[rechts]"},
        {"eins\\nzwei", "0C[eins]1C[zwei]"},
        {"&Lx\\n&Cy", "0L[x]1C[y]"},
        {"&x &d &? &", "0C[&x &d &? &]"},
        {"a\\b", "0C[a\\b]"},
        {"", ""},
    };
    // The list is reused for all cases, so each expansion has to replace the earlier pieces, also
    // when the codes are empty.
    std::vector<PageTextPiece> pieces;
    for (const Case &c : cases) {
        PageFieldCode_Expand(c.codes, values, pieces);
        EXPECT_EQ(c.expected, Joined(pieces)) << c.codes;
    }
}

TEST(PageFieldCode, NoDocumentAndLongTexts)
{
    PageFieldValues values = {nullptr, "", 1, 1, "", ""};
    std::vector<PageTextPiece> pieces;
    PageFieldCode_Expand("[&D][&P]", values, pieces);
    EXPECT_EQ("0C[[][]]", Joined(pieces));

    // A long path repeated stays within the limit of the expanded text.
    std::string path(300, 'p');
    values.path = path.c_str();
    // Three paths make 900 characters and use up the limit, so the left-aligned piece after them
    // never appears.
    PageFieldCode_Expand("&P&P&P&L&P", values, pieces);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ((size_t)PAGE_TEXT_MAX, pieces[0].text.size());
}

TEST(PrintPalette, GreyKeepsTextReadable)
{
    // The two greys must end at least 200 apart. The lighter one stays and the darker one moves
    // down to it less 200: 255 - 200 = 55. For 150 that would be -50, so the pair becomes 0 and
    // 200.
    struct Case {
        int text, background, textAfter, backgroundAfter;
    } cases[] = {
        {0, 255, 0, 255},     // black on white stays
        {200, 255, 55, 255},  // light grey text on white darkens
        {100, 150, 0, 200},   // too little room below: the pair spreads
        {255, 100, 255, 55},  // light text on a dark ground
        {150, 100, 200, 0},
        {128, 128, 0, 200},   // equal greys count as a light ground
    };
    for (const Case &c : cases) {
        int text = c.text, background = c.background;
        PrintPalette_GreyPair(text, background);
        EXPECT_EQ(c.textAfter, text) << c.text << " on " << c.background;
        EXPECT_EQ(c.backgroundAfter, background) << c.text << " on " << c.background;
    }
    EXPECT_EQ(255, PrintPalette_Grey(RGB(255, 255, 255)));
    // Red weighs 77 of 256, and the division cuts 76.7 down to 76.
    EXPECT_EQ(77 * 255 / 256, PrintPalette_Grey(RGB(255, 0, 0)));
}

TEST(PrintPalette, EntriesByColourMode)
{
    const ColorEntry red = {RGB(255, 255, 255), RGB(255, 0, 0), 7, COLOR_STYLE_PRINT | 0x30 | COLOR_STYLE_BOLD,
                            nullptr};
    ColorEntry e = PrintPalette_Entry(red, PRINT_COLOR);
    EXPECT_EQ(RGB(255, 0, 0), e.text);
    EXPECT_EQ(RGB(255, 255, 255), e.background);
    EXPECT_EQ(3, e.style & 7) << "the print style comes from bits 4 to 6";
    EXPECT_EQ(0, e.id);

    // With both flags set, black and white wins; grey alone gives this entry a text of 55.
    e = PrintPalette_Entry(red, PRINT_BLACK_WHITE | PRINT_GREY);
    EXPECT_EQ(0u, e.text);
    EXPECT_EQ(0xFFFFFFu, e.background);

    // Red is grey 76 on white: too light, it darkens to 255 - 200.
    e = PrintPalette_Entry(red, PRINT_GREY);
    // The multiplication copies 55 into all three colour bytes.
    EXPECT_EQ(55u * 0x010101, e.text);
    EXPECT_EQ(0xFFFFFFu, e.background);

    // System colours print as black on white even in colour mode. Without COLOR_STYLE_PRINT the
    // entry's own style is kept.
    const ColorEntry system = {COLOR_SYSTEM, COLOR_SYSTEM, 1, COLOR_STYLE_ITALIC, nullptr};
    e = PrintPalette_Entry(system, PRINT_COLOR);
    EXPECT_EQ(0u, e.text);
    EXPECT_EQ(0xFFFFFFu, e.background);
    EXPECT_EQ(COLOR_STYLE_ITALIC, e.style);
}

TEST(PrintSettings, RecordValuesOutOfRangeAreLimited)
{
    PrintSettings s;
    unsigned char record[PRINT_RECORD_SIZE];
    s.linesPerPage = 0;
    s.topMargin = -5;
    s.rightMargin = 1000;
    PrintSettings_ToRecord(s, record);
    PrintSettings read;
    // Only the round trip is checked, so the limits may be applied on writing or on reading.
    PrintSettings_FromRecord(read, record, PRINT_RECORD_SIZE);
    EXPECT_EQ(PRINT_LINES_MIN, read.linesPerPage);
    EXPECT_EQ(0, read.topMargin);
    EXPECT_EQ(PRINT_MARGIN_MAX, read.rightMargin);
    EXPECT_EQ(s.flags, read.flags);
}

} // namespace
