// The pure parts of the clipboard work: key snippet values and slots, the
// "Accel" key, the column paste's counting and the memories in the registry.
#include "Editor/Clip/ColumnPaste.h"
#include "Editor/View/KeySnippets.h"
#include "Editor/View/TextMemories.h"
#include "SysLib/RegKeys.h"

#include "tests/Editor/EditorRegKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SnippetText(const CKeySnippets &snippets, int slot)
{
    int length = 0;
    const char *text = snippets.Get(slot, &length);
    return text ? std::string(text, length) : std::string("<none>");
}

TEST(KeySnippetSlots, KeysAndVirtualKeysShareTheSlots)
{
    EXPECT_EQ(0, KeySnippet_SlotOfChar('0'));
    EXPECT_EQ(9, KeySnippet_SlotOfChar('9'));
    EXPECT_EQ(17, KeySnippet_SlotOfChar('A'));
    EXPECT_EQ(42, KeySnippet_SlotOfChar('Z'));
    for (char outside : {':', '@', 'a', ' ', '\0', '!'})
        EXPECT_EQ(-1, KeySnippet_SlotOfChar((unsigned char)outside)) << (int)outside;
    // The extra keys, as characters and as the virtual keys of the same keys.
    const UINT virtualKeys[] = {0xBA, 0xC0, 0xDE, 0xBB, 0xBD, 0xBC, 0xBE, 0xBF, 0xDB, 0xE2, 0xDD};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(KEY_SNIPPET_FIRST_EXTRA + i, KeySnippet_SlotOfChar((unsigned char)KEY_SNIPPET_EXTRA_KEYS[i]));
        EXPECT_EQ(KEY_SNIPPET_FIRST_EXTRA + i, KeySnippet_SlotOfVirtualKey(virtualKeys[i]));
    }
    EXPECT_EQ(KEY_SNIPPET_FIRST_EXTRA + 10, KeySnippet_SlotOfChar(0xB4)); // '´'
    EXPECT_EQ('S' - '0', KeySnippet_SlotOfVirtualKey('S'));
    EXPECT_EQ(-1, KeySnippet_SlotOfVirtualKey(VK_F1));
    EXPECT_EQ(-1, KeySnippet_SlotOfVirtualKey(VK_OEM_102 + 1));
}

TEST(KeySnippetValues, FormAndEscapes)
{
    CKeySnippets snippets;
    struct Case {
        const char *value;
        bool taken;
    } cases[] = {
        {"S:for (;;)\\n{\\n\\t\\x41\\101\\n}", true},
        {"K:", false},        // no text
        {"K", false},
        {"a:lower", false},   // not a key of the table
        {":x", false},
        {"K-text", false},    // no colon
        {"\xFC:umlaut", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.taken, snippets.SetFromValue(c.value)) << c.value;
    EXPECT_EQ("for (;;)\n{\n\tAA\n}", SnippetText(snippets, 'S' - '0'));
    EXPECT_EQ("umlaut", SnippetText(snippets, KEY_SNIPPET_FIRST_EXTRA));
    EXPECT_EQ("<none>", SnippetText(snippets, 'K' - '0'));
    EXPECT_EQ("<none>", SnippetText(snippets, KEY_SNIPPET_SLOTS));
    snippets.Clear();
    EXPECT_EQ("<none>", SnippetText(snippets, 'S' - '0'));
}

class AccelKey : public qwtest::EditorRegKey {};

TEST_F(AccelKey, ValidValuesCountAndALaterValueWins)
{
    WriteString("Accel", "1", "S:first");
    WriteString("Accel", "2", "K:");
    WriteString("Accel", "3", "?:outside");
    WriteString("Accel", "4", "S:second");
    WriteString("Accel", "5", "D:done\\t");
    WriteDword("Accel", "6", 0x3A44); // not a string
    CRegKeys key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path("Accel").c_str(), 0));
    CKeySnippets snippets;
    EXPECT_EQ(3, snippets.Read(key));
    EXPECT_EQ("second", SnippetText(snippets, 'S' - '0'));
    EXPECT_EQ("done\t", SnippetText(snippets, 'D' - '0'));
    EXPECT_EQ("<none>", SnippetText(snippets, 'K' - '0'));
}

TEST(ColumnPasteNumber, NextNumberKeepsFormAndWidth)
{
    struct Case {
        const char *clip;
        const char *next; // null: no number
    } cases[] = {
        {"009", "010"},  {"0x0F", "0x10"}, {"0x0f", "0x10"}, {"0x0e", "0x0f"}, {"7", "8"},
        {"99", "100"},   {"0xFF", "0x100"}, {"12;", "13;"},  {"0", "1"},      {"x1", nullptr},
        {"", nullptr},   {" 1", nullptr},   {"999999999999999", "1000000000000000"},
    };
    for (const Case &c : cases) {
        char out[40] = "";
        const bool counted = ColumnPaste_NextNumber(c.clip, out, sizeof(out));
        EXPECT_EQ(c.next != nullptr, counted) << c.clip;
        if (c.next && counted) {
            EXPECT_STREQ(c.next, out) << c.clip;
        }
    }
    char small[3];
    EXPECT_FALSE(ColumnPaste_NextNumber("99", small, sizeof(small)));
}

class MemoryKey : public qwtest::EditorRegKey {};

TEST_F(MemoryKey, SavedAndLoadedWithinTheirLengths)
{
    const std::string longest(TEXT_MEMORY_SAVED_MAX, 'L');
    CTextMemories memories;
    EXPECT_TRUE(memories.Set(1, "x", 1));
    EXPECT_TRUE(memories.Set(2, longest.c_str(), (int)longest.size()));
    const std::string tooLong(TEXT_MEMORY_SAVED_MAX + 1, 'T');
    EXPECT_TRUE(memories.Set(3, tooLong.c_str(), (int)tooLong.size()));
    EXPECT_FALSE(memories.Set(TEXT_MEMORY_COUNT, "y", 1));
    WriteString("", "Copy3", "kept");
    CRegKeys key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    ASSERT_TRUE(memories.Save(key));

    CTextMemories loaded;
    EXPECT_EQ(3, loaded.Load(key));
    int length = 0;
    EXPECT_STREQ("x", loaded.Get(1, &length));
    EXPECT_EQ(1, length);
    EXPECT_EQ(longest, loaded.Get(2));
    // A memory too long to save leaves the value it had.
    EXPECT_STREQ("kept", loaded.Get(3));
    EXPECT_EQ(nullptr, loaded.Get(0, &length));
    EXPECT_EQ(0, length);
}

} // namespace
