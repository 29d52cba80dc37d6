/*
 * Exercises the view's reference-counted settings block: its colour table, its font record, its
 * storage in the registry and the builder of its registry path. The registry tests write one block
 * under a test key and read it into another, or plant single values and read those. Header, footer
 * and lines per page sit outside the block, in the one object PrintSettings_Get returns, so
 * reading a block also changes state shared by all tests, which the fixture resets afterwards.
 */
#include "Editor/View/AnsiViewSettings.h"
#include "Editor/View/PrintSettings.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/EditorRegKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Gives each test a block of its own. The base fixture is set up first and torn down last, so the
// test key surrounds everything done with the block.
class SettingsRegistry : public qwtest::EditorRegKey {
protected:
    void SetUp() override
    {
        EditorRegKey::SetUp();
        block = AnsiViewSettings_New("Test");
        PrintSettings &print = PrintSettings_Get();
        // Saves the two numbers only. TearDown sets header and footer to null instead of restoring
        // them.
        saved = {print.linesPerPage, print.flags};
    }
    void TearDown() override
    {
        AnsiViewSettings_Release(block);
        PrintSettings &print = PrintSettings_Get();
        print.linesPerPage = saved.first;
        print.flags = saved.second;
        PrintSettings_SetText(print.header, nullptr);
        PrintSettings_SetText(print.footer, nullptr);
        EditorRegKey::TearDown();
    }

    // Creates the key if it is missing. Nothing is written when the key cannot be opened, and
    // either failure gives false.
    bool Write(const AnsiViewSettings &from, const std::string &sub = "")
    {
        CRegKeys keys;
        return keys.OpenPath(Rooted(sub).c_str(), REGKEYS_MODE_CREATE) && AnsiViewSettings_Write(from, keys);
    }

    // Reads values and colours as loading the settings does.
    bool Read(AnsiViewSettings &into, const std::string &sub = "")
    {
        CRegKeys keys;
        if (!keys.OpenPath(Rooted(sub).c_str(), 0))
            return false;
        // Values are applied before the colours are tried, and the result is that of the colours
        // alone. After a false return the font and print settings may therefore have changed
        // already.
        AnsiViewSettings_ReadValues(into, keys);
        return AnsiViewSettings_ReadColors(into, keys);
    }

    AnsiViewSettings *block = nullptr;
    std::pair<int, int> saved;
};

TEST(AnsiViewSettingsBlock, NewBlockHasTheStandardEntry)
{
    AnsiViewSettings *a = AnsiViewSettings_New("A");
    AnsiViewSettings *b = AnsiViewSettings_New("B");
    EXPECT_EQ(1, a->refCount);
    EXPECT_EQ(a->id + 1, b->id);
    EXPECT_EQ(ANSIFONT_FIXED, a->font.flags);
    ASSERT_EQ(1, a->colorCount);
    const ColorEntry &standard = a->colors.m_entries[0];
    EXPECT_STREQ("Standard", standard.name);
    EXPECT_EQ(1, standard.id);
    EXPECT_EQ(COLOR_SYSTEM, standard.text);
    EXPECT_EQ(COLOR_SYSTEM, standard.background);
    AnsiViewSettings_Release(a);
    AnsiViewSettings_Release(b);
}

TEST(AnsiViewSettingsBlock, AddColorFindsByNegativeIdAndDropsTheIdIndex)
{
    AnsiViewSettings *block = AnsiViewSettings_New("A");
    // Built by hand so that there is an index to drop. It covers only the standard entry and would
    // not know id 7 once that is added.
    block->idIndex = CColorTable::BuildIdIndex(block->colors.m_entries);
    EXPECT_EQ(1, AnsiViewSettings_AddColor(*block, 0xFF, 0, "Zahl", 7, 0));
    EXPECT_EQ(nullptr, block->idIndex);
    EXPECT_EQ(2, block->colorCount);
    // The top bit makes the id negative, and the remaining bits name id 7. That entry exists at
    // index 1, so its index comes back and "Egal" is not added.
    EXPECT_EQ(1, AnsiViewSettings_AddColor(*block, 0, 0, "Egal", (int)(0x80000000u | 7), 0));
    EXPECT_EQ(2, block->colorCount);
    AnsiViewSettings_Release(block);
}

TEST_F(SettingsRegistry, WrittenSettingsReadBack)
{
    AnsiViewSettings_AddColor(*block, 0x0000FF, 0xFFFFFF, "Schlüsselwort", 12, COLOR_STYLE_BOLD);
    AnsiViewSettings_AddColor(*block, 0x00FF00, 0, "Ohne Nummer", 0, 0);
    CColorTable::Set(block->colors, 0x101010, 0x202020, "Standard", 1, COLOR_STYLE_ITALIC);
    block->font = AnsiFontRecord{0, 17, ANSIFONT_FIXED, "Courier"};
    PrintSettings &print = PrintSettings_Get();
    print.linesPerPage = 72;
    PrintSettings_SetText(print.header, "&D - &N");
    ASSERT_TRUE(Write(*block));

    // Both values are changed after writing, so the checks below can succeed only with what was
    // read from the registry.
    print.linesPerPage = 60;
    PrintSettings_SetText(print.header, nullptr);
    AnsiViewSettings *fresh = AnsiViewSettings_New("Test");
    ASSERT_TRUE(Read(*fresh));

    EXPECT_EQ(17, fresh->font.height);
    EXPECT_STREQ("Courier", fresh->font.faceName);
    EXPECT_EQ(72, print.linesPerPage);
    ASSERT_NE(nullptr, print.header);
    EXPECT_STREQ("&D - &N", print.header);
    EXPECT_EQ(nullptr, print.footer); // written empty, read as none

    // The standard entry is updated in place; the numbered one is added; the
    // one without an id is not stored.
    ASSERT_EQ(2, fresh->colorCount);
    EXPECT_EQ((COLORREF)0x101010, fresh->colors.m_entries[0].text);
    EXPECT_EQ(COLOR_STYLE_ITALIC, fresh->colors.m_entries[0].style);
    EXPECT_STREQ("Schlüsselwort", fresh->colors.m_entries[1].name);
    EXPECT_EQ(12, fresh->colors.m_entries[1].id);
    EXPECT_EQ((COLORREF)0xFFFFFF, fresh->colors.m_entries[1].background);
    AnsiViewSettings_Release(fresh);
}

TEST_F(SettingsRegistry, ColourKeysNeedANumberAndAName)
{
    // Of the four subkeys only "9" has both a usable number and a name, which gives two entries
    // together with the standard one.
    WriteString("Colors\\0", "Name", "Null");
    WriteString("Colors\\abc", "Name", "Buchstaben");
    WriteDword("Colors\\5", "TX", 0x00AA00); // no name
    WriteString("Colors\\9", "Name", "Neun");
    WriteDword("Colors\\9", "Font", COLOR_STYLE_UNDERLINE);
    ASSERT_TRUE(Read(*block));
    ASSERT_EQ(2, block->colorCount);
    const ColorEntry &nine = block->colors.m_entries[1];
    EXPECT_STREQ("Neun", nine.name);
    EXPECT_EQ(COLOR_SYSTEM, nine.text); // missing colours are the system's
    EXPECT_EQ(COLOR_SYSTEM, nine.background);
    EXPECT_EQ(COLOR_STYLE_UNDERLINE, nine.style);
}

TEST_F(SettingsRegistry, AtMost256ColourKeysAreRead)
{
    // Starts at 2 because id 1 belongs to the standard entry, which would be updated in place and
    // not raise the count.
    for (int id = 2; id <= 258; ++id) // 257 keys
        WriteString("Colors\\" + std::to_string(id), "Name", "F");
    ASSERT_TRUE(Read(*block));
    EXPECT_EQ(1 + 256, block->colorCount);
}

TEST_F(SettingsRegistry, MissingColoursKeyFailsAfterTheValues)
{
    // Only a value is written and no "Colors" key, so the read returns false although footer and
    // header have been replaced.
    WriteString("", "Footer", "Seite &N");
    PrintSettings_SetText(PrintSettings_Get().header, "alt");
    EXPECT_FALSE(Read(*block));
    EXPECT_STREQ("Seite &N", PrintSettings_Get().footer);
    EXPECT_EQ(nullptr, PrintSettings_Get().header); // missing: emptied
}

TEST(AnsiViewFonts, UnknownFaceFallsBackAndSizeIsLimited)
{
    AnsiViewSettings *block = AnsiViewSettings_New("Fonts");
    // An unknown face is no failure: another one is chosen. The height is held between 6 and 48,
    // so 60 becomes 48 and the 2 below becomes 6.
    ASSERT_TRUE(AnsiViewSettings_SetFont(*block, 60, "KeineSolcheSchrift"));
    EXPECT_EQ(48, block->font.height);
    EXPECT_EQ(ANSIFONT_FIXED, block->font.flags);
    EXPECT_STRNE("KeineSolcheSchrift", block->font.faceName);
    std::set<std::string> fallbacks = {"Courier", "Terminal", "Fixedsys", ""};
    EXPECT_EQ(1u, fallbacks.count(block->font.faceName)) << block->font.faceName;

    ASSERT_TRUE(AnsiViewSettings_SetFont(*block, 2, "Courier"));
    EXPECT_EQ(6, block->font.height);
    AnsiViewSettings_Release(block);
}

TEST(AnsiViewFonts, StyleFontsKeepTheCellOrAreTheBaseFont)
{
    AnsiViewSettings *block = AnsiViewSettings_New("Styles");
    ASSERT_TRUE(AnsiViewSettings_SetFont(*block, 15, "Courier"));
    ASSERT_TRUE(AnsiViewSettings_BuildStyleFonts(*block, nullptr));
    EXPECT_GT(block->cellWidth, 0);
    EXPECT_GT(block->cellHeight, 0);
    HFONT base = block->baseFont;
    for (HFONT font : block->styleFonts) {
        ASSERT_NE(nullptr, font);
        int w = 0, h = 0;
        ASSERT_TRUE(AnsiFont_Measure(font, nullptr, w, h));
        EXPECT_TRUE(font == base || (w == block->cellWidth && h == block->cellHeight));
    }
    // Both handles are copied out before the release, as the block may not be read after it.
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    HFONT styled = block->styleFonts[1];
    AnsiViewSettings_Release(block);
    // Every font is gone, the base font deleted exactly once.
    EXPECT_EQ(0u, GetObjectType(base));
    EXPECT_EQ(0u, GetObjectType(styled));
}

} // namespace

namespace {

TEST(AnsiViewRegistryPath, BuiltAndCutByParts)
{
    CRegKeys::SetAppKeyNames("QW", "Editor");
    char buffer[64];
    EXPECT_EQ(23, AnsiViewSettings_BuildRegistryPath(buffer, sizeof(buffer), "Text", nullptr));
    EXPECT_STREQ("Software\\QW\\Editor\\Text", buffer);
    EXPECT_EQ(15, AnsiViewSettings_BuildRegistryPath(buffer, sizeof(buffer), "Text", "Software\\X"));
    EXPECT_STREQ("Software\\X\\Text", buffer);
    // A leading # marks a complete path: the sign is dropped, and neither the base nor the
    // application's names are put in front.
    EXPECT_EQ(9, AnsiViewSettings_BuildRegistryPath(buffer, sizeof(buffer), "#Eigen\\Weg", nullptr));
    EXPECT_STREQ("Eigen\\Weg", buffer);

    struct Case { int capacity; const char *expected; };
    // Parts and separators are added whole or not at all. With capacity 23 there is room for 22
    // characters; the prefix with its last separator takes 19, so the four of "Text" no longer fit
    // and are left out.
    const Case cases[] = {
        {9, "Software"},              // the first part and its terminator
        {10, "Software\\"},
        {12, "Software\\QW"},
        {19, "Software\\QW\\Editor"}, // no room for the separator before the name
        {23, "Software\\QW\\Editor\\"},
        {1, ""},
    };
    for (const Case &c : cases) {
        int length = AnsiViewSettings_BuildRegistryPath(buffer, c.capacity, "Text", nullptr);
        EXPECT_STREQ(c.expected, buffer) << c.capacity;
        EXPECT_EQ((int)strlen(c.expected), length);
    }
    EXPECT_EQ(0, AnsiViewSettings_BuildRegistryPath(buffer, 0, "Text", nullptr));
    EXPECT_EQ(0, AnsiViewSettings_BuildRegistryPath(buffer, 5, "#Zu lang", nullptr));
    // The names are static state of CRegKeys and would otherwise reach the tests that follow.
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
}

TEST_F(SettingsRegistry, CellSizeFromTheStoredFont)
{
    int defaultWidth = 0, defaultHeight = 0;
    ASSERT_TRUE(AnsiViewSettings_CellSizeFromRegistry(nullptr, defaultWidth, defaultHeight));
    // A height of 30 is stored so that the measured cell is clearly taller than the default one,
    // obtained above with a null path.
    block->font = AnsiFontRecord{0, 30, ANSIFONT_FIXED, "Courier"};
    ASSERT_TRUE(Write(*block));
    int width = 0, height = 0;
    ASSERT_TRUE(AnsiViewSettings_CellSizeFromRegistry(Path().c_str(), width, height));
    EXPECT_GT(height, defaultHeight);
}

} // namespace
