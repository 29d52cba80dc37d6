/*
 * Checks how paths are shortened to a width and how text widths are measured, by character count,
 * by a table of character widths, and by a GDI font or a window's font. The path tests first use
 * plain counts and made-up tables, where each expected result can be worked out by hand. The last
 * test joins both halves: it fills a table from a real font, shortens paths with it, and measures
 * the results with GDI again.
 */
#include "WinKit/TextWidth.h"

#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using wktest::RecordingParent;

namespace {

// A proportional TrueType font of the given pixel height.
HFONT MakeFont(int height)
{
    // A negative height asks for that character height; a positive one would mean the cell height,
    // which includes the internal leading.
    return CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

// Shortens a path and returns the text, checking on each call that the returned length is that of
// the string written. The capacity must not exceed the 260 bytes of the local buffer.
std::string Compact(const char *path, int width, int keep, const BYTE *table = nullptr, int capacity = 260)
{
    char out[260];
    int length = Path_CompactToWidth(path, out, capacity, width, table, keep);
    EXPECT_EQ(static_cast<int>(std::strlen(out)), length) << path;
    return out;
}

} // namespace

TEST(PathCompact, CharacterCountWidths)
{
    // 91 characters: 3 for the drive, 40 times "d\" and 8 for the name. At width 20 two of the
    // directories stay, 3 + 4 + 4 + 8 = 19; a third would make 21.
    const std::string deep = "C:\\" + [] {
        std::string dirs;
        for (int i = 0; i < 40; i++)
            dirs += "d\\";
        return dirs;
    }() + "file.txt";
    // Without a table each character counts 1. In the first case "C:\", "...\", "bin\" and
    // "tool.exe" take 3 + 4 + 4 + 8 = 19 of 20, and "App\" would make 23. With keep 0 the drive is
    // given up, and 4 + 4 + 4 + 8 = 20 just fits. A first component to be kept is still dropped
    // when it does not fit beside the file name: "\\server\...\file.txt" needs 21, so width 20
    // loses the server. The marker ends in a backslash even in a path with forward slashes.
    struct Case {
        const char *path;
        int width, keep;
        const char *expected;
    } cases[] = {
        {"C:\\Program Files\\App\\bin\\tool.exe", 20, 1, "C:\\...\\bin\\tool.exe"},
        {"C:\\Program Files\\App\\bin\\tool.exe", 20, 0, "...\\App\\bin\\tool.exe"},
        {"C:\\Program Files\\App\\bin\\tool.exe", 33, 1, "C:\\Program Files\\App\\bin\\tool.exe"},
        // Fits, though not with room for the marker as well.
        {"C:\\ab\\c.txt", 11, 0, "C:\\ab\\c.txt"},
        // A single component is never shortened.
        {"tool.exe", 3, 1, "tool.exe"},
        {"\\\\server\\share\\dir\\file.txt", 22, 1, "\\\\server\\...\\file.txt"},
        {"\\\\server\\share\\dir\\file.txt", 20, 1, "...\\file.txt"},
        {"C:/Users/me/notes/a.txt", 18, 1, "C:/...\\notes/a.txt"},
        // The doubled separator after the drive belongs to the first component.
        {"C:\\\\dir\\sub\\file.txt", 19, 1, "C:\\\\...\\file.txt"},
        // A one-character last component takes the one before it along.
        {"C:\\dir\\sub\\x", 8, 0, "...\\sub\\x"},
        // The file name is kept however deep the path is.
        {deep.c_str(), 20, 1, "C:\\...\\d\\d\\file.txt"},
        // Too narrow even for the file name: the file name is still kept.
        {"C:\\dir\\longfilename.txt", 5, 1, "...\\longfilename.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, Compact(c.path, c.width, c.keep)) << c.path << " width " << c.width;
}

TEST(PathCompact, CapacityAndTables)
{
    const char *path = "C:\\Program Files\\App\\bin\\tool.exe";
    char out[4] = "xyz";
    // Capacity 0 leaves the buffer untouched, while capacity 1 has room for the terminator and so
    // empties it.
    EXPECT_EQ(0, Path_CompactToWidth(path, out, 0, 20, nullptr, 1));
    EXPECT_STREQ("xyz", out);
    EXPECT_EQ(0, Path_CompactToWidth(path, out, 1, 20, nullptr, 1));
    EXPECT_STREQ("", out);
    // The capacity cuts the text after it was shortened: 3 bytes hold two characters of the marker
    // and the terminator. A name that is not shortened is cut in the same way.
    EXPECT_EQ("..", Compact(path, 20, 0, nullptr, 3));
    EXPECT_EQ("C:\\...\\", Compact(path, 20, 1, nullptr, 8));
    EXPECT_EQ("tool", Compact("tool.exe", 3, 1, nullptr, 5));

    // With every width 0 the whole path fits even a budget of 0.
    BYTE zero[TEXT_WIDTH_TABLE_SIZE] = {};
    EXPECT_EQ(path, Compact(path, 0, 1, zero));

    // Wide capitals: the budget is in table units, not characters.
    BYTE table[TEXT_WIDTH_TABLE_SIZE];
    std::memset(table, 2, sizeof table);
    // The full path takes 3 * 20 for the capitals and 11 * 2 for the rest, 82 in all, so it is
    // shortened at 81 and whole at 82. The short form has 14 narrow characters, 28 units, and fits
    // in 30.
    table['W'] = 20;
    EXPECT_EQ("C:\\...\\x\\a.txt", Compact("C:\\WWW\\x\\a.txt", 30, 1, table));
    EXPECT_EQ("C:\\...\\x\\a.txt", Compact("C:\\WWW\\x\\a.txt", 81, 1, table));
    EXPECT_EQ("C:\\WWW\\x\\a.txt", Compact("C:\\WWW\\x\\a.txt", 82, 1, table));
}

TEST(PathCompact, PrefixAndSuffixTakeTheirWidth)
{
    const char *path = "C:\\Program Files\\App\\bin\\tool.exe";
    char out[64];
    // 21 less "[1] " and " *": room for 15.
    Path_CompactToWidthEx(path, out, sizeof out, 21, nullptr, 1, "[1] ", " *", 2, 4);
    EXPECT_STREQ("C:\\...\\tool.exe", out);
    // A path inside the prefix text: only what stands in front of it counts.
    char line[80] = "[1] ";
    std::strcat(line, path);
    // The prefix's length of -1 ends it where the path begins, as the path lies in the same
    // buffer. That leaves 26 - 4 = 22: the result takes 19, and "App\" would make 23. Counting the
    // whole line as prefix would leave no room at all.
    Path_CompactToWidthEx(line + 4, out, sizeof out, 26, nullptr, 1, line, nullptr, 0, -1);
    EXPECT_STREQ("C:\\...\\bin\\tool.exe", out);
    // Here -1 measures the suffix up to its terminator: 22 - 6 = 16 leaves room for the 15
    // characters of the result, but not for "bin\" as well.
    Path_CompactToWidthEx(path, out, sizeof out, 22, nullptr, 1, nullptr, " (neu)", -1, 0);
    EXPECT_STREQ("C:\\...\\tool.exe", out);
}

TEST(TextWidth, WidthByTable)
{
    BYTE table[TEXT_WIDTH_TABLE_SIZE];
    // Small widths that can be added up by hand: 'a' is 97, and 97 & 7 is 1, so "abc" gives 1 + 2
    // + 3.
    for (int c = 0; c < TEXT_WIDTH_TABLE_SIZE; c++)
        table[c] = static_cast<BYTE>(c & 7);
    // Measuring stops at a carriage return, a line feed or the maximum length, whichever comes
    // first; -1 sets no maximum. The last text has bytes above 127, which must index the table as
    // unsigned values: 0xE4 & 7 is 4 and 0xF6 & 7 is 6.
    struct Case {
        const char *text;
        int maxLength, byTable, byCount;
    } cases[] = {
        {"abc", -1, 1 + 2 + 3, 3},     {"abc\rdef", -1, 6, 3}, {"ab\ncd", 10, 3, 2},
        {"abcdef", 2, 3, 2},           {"", -1, 0, 0},         {"\xE4\xF6", -1, 4 + 6, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.byTable, Text_WidthByTable(c.text, table, c.maxLength)) << c.text;
        EXPECT_EQ(c.byCount, Text_WidthByTable(c.text, nullptr, c.maxLength)) << c.text;
    }
    EXPECT_EQ(0, Text_WidthByTable(nullptr, table, -1));
}

TEST(TextWidth, ExtentsInFontsAndWindows)
{
    HFONT small = MakeFont(12), large = MakeFont(36);
    int height = -1;
    const int wide = Text_GetExtentA("WWWii", small, -1, &height);
    EXPECT_GT(height, 0);
    EXPECT_GT(wide, 0);
    EXPECT_EQ(Text_GetExtentA("WWW", small, -1, nullptr), Text_GetExtentA("WWWii", small, 3, nullptr));
    // The font is three times as high; asking only for more than double leaves room for rounded
    // glyph widths.
    EXPECT_GT(Text_GetExtentA("WWWii", large, -1, nullptr), 2 * wide);
    EXPECT_GT(Text_GetExtentA("x", nullptr, -1, nullptr), 0); // the DC's own font

    EXPECT_EQ(0, Text_GetExtentA(nullptr, small, -1, &height));
    EXPECT_EQ(0, height);
    HFONT gone = MakeFont(12);
    DeleteObject(gone);
    // Set to -1 again so that the 0 expected below must come from the call with the deleted font.
    height = -1;
    EXPECT_EQ(0, Text_GetExtentA("abc", gone, -1, &height));
    EXPECT_EQ(0, height);

    RecordingParent parent;
    HWND label = parent.AddChild("STATIC", SS_LEFT, 1);
    // A window's text is measured in the font it was given by WM_SETFONT; once that is taken back
    // below, the result equals that for a null font.
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
    int windowHeight = 0, fontHeight = 0;
    EXPECT_EQ(Text_GetExtentA("Datei", large, -1, &fontHeight),
              Text_GetWindowExtentA("Datei", label, -1, &windowHeight));
    EXPECT_EQ(fontHeight, windowHeight);
    SendMessageA(label, WM_SETFONT, 0, FALSE);
    EXPECT_EQ(Text_GetExtentA("Datei", nullptr, -1, nullptr), Text_GetWindowExtentA("Datei", label, -1, nullptr));
    // The label gave up the large font above, so both fonts can be deleted while the label still
    // exists.
    DeleteObject(small);
    DeleteObject(large);
}

TEST(TextWidth, CharWidthTables)
{
    BYTE stock[TEXT_WIDTH_TABLE_SIZE], ansiVar[TEXT_WIDTH_TABLE_SIZE], font[TEXT_WIDTH_TABLE_SIZE];
    // -1 selects the same font as ANSI_VAR_FONT, as the comparison of the tables shows.
    EXPECT_EQ(256, Text_GetStockCharWidthTable(stock, -1));
    EXPECT_EQ(256, Text_GetStockCharWidthTable(ansiVar, ANSI_VAR_FONT));
    EXPECT_EQ(256, Text_GetFontCharWidthTable(font, static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT))));
    EXPECT_EQ(0, std::memcmp(stock, ansiVar, sizeof stock));
    EXPECT_EQ(0, std::memcmp(stock, font, sizeof stock));
    EXPECT_GT(stock['W'], stock['i']);

    HFONT arial = MakeFont(20);
    ASSERT_EQ(256, Text_GetFontCharWidthTable(font, arial));
    // The table sums what the font measures for a text without kerning.
    const char *sample = "Programme\\Editor\\bin";
    EXPECT_EQ(Text_GetExtentA(sample, arial, -1, nullptr), Text_WidthByTable(sample, font, -1));

    HFONT gone = MakeFont(20);
    DeleteObject(gone);
    EXPECT_EQ(0, Text_GetFontCharWidthTable(font, gone));
    // The table still held Arial's widths, so the 0 shows that a failed call clears it.
    EXPECT_EQ(0, font['W']);
    EXPECT_EQ(0, Text_GetCharWidthTable(nullptr, font));
    DeleteObject(arial);
}

TEST(PathCompact, ResultFitsTheMeasuredWidth)
{
    HFONT font = MakeFont(16);
    BYTE table[TEXT_WIDTH_TABLE_SIZE];
    ASSERT_EQ(256, Text_GetFontCharWidthTable(table, font));
    const char *paths[] = {
        "C:\\Program Files\\Editor\\Konfiguration\\Vorlagen\\Bericht.txt",
        "\\\\server\\freigabe\\Projekte\\2024\\Ausgaben\\Übersicht.xls",
        "D:/quellen/editor/src/view/TextView.cpp",
    };
    for (const char *path : paths) {
        const std::string p = path;
        const std::string name = p.substr(p.find_last_of("\\/") + 1);
        // The narrowest width at which the result can be expected to fit: the file name is kept at
        // any width, so below this the marker and the name alone would be too wide.
        const int least = Text_GetExtentA(name.c_str(), font, -1, nullptr) + Text_GetExtentA("...\\", font, -1, nullptr);
        for (int width = least; width < 500; width += 17) {
            std::string result = Compact(path, width, 1, table);
            EXPECT_LE(Text_GetExtentA(result.c_str(), font, -1, nullptr), width) << result;
            EXPECT_EQ(name, result.substr(result.size() - name.size())) << result;
            // A path that fits comes back unchanged and without the marker; any other result must
            // show where something was left out.
            if (result != path) {
                EXPECT_NE(std::string::npos, result.find("...\\")) << result;
            }
        }
    }
    DeleteObject(font);
}
