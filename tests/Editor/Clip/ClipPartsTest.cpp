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

class MemoryKey : public qwtest::EditorRegKey {
protected:
    // The value as an 8-bit reader of the registry sees it.
    std::string Narrow(const char *name) const
    {
        char value[TEXT_MEMORY_SAVED_MAX * 2] = "";
        DWORD size = sizeof value;
        if (RegGetValueA(HKEY_CURRENT_USER, m_path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size))
            return "<none>";
        return value;
    }

    static std::wstring Text(const CTextMemories &memories, int index)
    {
        int units = 0;
        const wchar_t *text = memories.Get(index, &units);
        return text ? std::wstring(text, units) : L"<none>";
    }
};

TEST_F(MemoryKey, SavedAndLoadedWithinTheirLengths)
{
    const std::wstring longest(TEXT_MEMORY_SAVED_MAX, L'L');
    const std::wstring tooLong(TEXT_MEMORY_SAVED_MAX + 1, L'T');
    CTextMemories memories;
    EXPECT_TRUE(memories.Set(1, L"x", 1));
    EXPECT_TRUE(memories.Set(2, longest.c_str(), (int)longest.size()));
    EXPECT_TRUE(memories.Set(3, tooLong.c_str(), (int)tooLong.size()));
    EXPECT_FALSE(memories.Set(TEXT_MEMORY_COUNT, L"y", 1));
    WriteString("", "Copy3", "older");
    WriteString("", "Copy4", "untouched");
    CRegKeys key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    ASSERT_TRUE(memories.Save(key));

    CTextMemories loaded;
    EXPECT_EQ(3, loaded.Load(key));
    EXPECT_EQ(L"x", Text(loaded, 1));
    EXPECT_EQ(longest, Text(loaded, 2));
    // A memory too long to save takes its older value with it: after a
    // restart it is empty rather than holding an older text.
    EXPECT_EQ(L"<none>", Text(loaded, 3));
    EXPECT_EQ("<none>", Narrow("Copy3"));
    EXPECT_EQ(L"untouched", Text(loaded, 4));
    int units = 7;
    EXPECT_EQ(nullptr, loaded.Get(0, &units));
    EXPECT_EQ(0, units);
}

TEST_F(MemoryKey, KeepEveryCharacterAndLongValuesTheyWereGiven)
{
    // Characters of the code page and beyond it, a pair included.
    const std::wstring text = L"\u00E4\u20AC \u03A9\u4E2D \U0001F600";
    CTextMemories memories;
    ASSERT_TRUE(memories.Set(5, text.c_str(), (int)text.size()));
    const std::string stored(TEXT_MEMORY_SAVED_MAX + 40, 'S');
    WriteString("", "Copy6", stored.c_str());
    CRegKeys key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    EXPECT_EQ(1, memories.Load(key));
    ASSERT_TRUE(memories.Save(key));

    CTextMemories loaded;
    EXPECT_EQ(2, loaded.Load(key));
    EXPECT_EQ(text, Text(loaded, 5));
    // An 8-bit reader gets the code page's characters of the same value.
    EXPECT_EQ("\xE4\x80 ", Narrow("Copy5").substr(0, 3));
    // A longer value someone stored is loaded whole and left as it is.
    EXPECT_EQ(std::wstring(stored.begin(), stored.end()), Text(loaded, 6));
    EXPECT_EQ(stored, Narrow("Copy6"));
}

} // namespace
