/*
 * Tests the history kept for a combo box: how registry key and value names are formed, which text
 * a confirmed name leaves behind in each mode, and how the list moves between combo box and
 * registry. The two helpers reach the registry directly, so that what the Ofn_ calls load and save
 * is checked without relying on them. The registry tests share one key, so they must not run at
 * the same time.
 */
#include "WinKit/OfnHistory.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wktest::ComboBoxItems;

namespace {

// The tests delete this whole tree, so it must never name a key that holds real settings.
const char kTestKey[] = "Software\\QW\\WinKitTest";

// Returns the strings in stored order. A missing value, another type or data over 8192 bytes gives
// an empty vector, the same as an empty list.
std::vector<std::string> StoredEntries(const char *key, const char *value)
{
    std::vector<std::string> entries;
    char data[8192];
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, key, value, RRF_RT_REG_MULTI_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return entries;
    for (const char *p = data; p < data + size && *p; p += strlen(p) + 1)
        entries.push_back(p);
    return entries;
}

// For a count of 40 this stores C:\Ordner0 to C:\Ordner39. Nothing creates these folders, so
// loading cannot depend on their existence.
void StoreEntries(const char *key, const char *value, int count)
{
    std::string block;
    for (int i = 0; i < count; ++i)
        block += "C:\\Ordner" + std::to_string(i) + '\0';
    block += '\0';
    HKEY handle;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                                             nullptr));
    RegSetValueExA(handle, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(block.data()),
                   static_cast<DWORD>(block.size()));
    RegCloseKey(handle);
}

} // namespace

// The extension loses its star, dot and question mark and gets a capital first letter: *.?pp gives
// OfnListPp. The last row shows the limit: 7 + 24 characters make 31, though the buffer has room
// for 63.
TEST(OfnHistoryNames, ValueNamesFromTheExtension)
{
    struct {
        const char *source;
        const char *name;
    } cases[] = {
        {"txt", "OfnListTxt"},   {"*.TXT", "OfnListTxt"},  {"", "OfnList"},   {nullptr, "OfnList"},
        {"c", "OfnListC"},       {"*.?pp", "OfnListPp"},   {"1ab", "OfnList1ab"},
        {"abcdefghijklmnopqrstuvwxyz", "OfnListAbcdefghijklmnopqrstuvwx"},
    };
    for (const auto &c : cases) {
        char name[64];
        Ofn_HistoryValueName(c.source, name, sizeof name);
        EXPECT_STREQ(c.name, name) << (c.source ? c.source : "(null)");
    }
}

TEST(OfnHistoryNames, KeysOfTheApplicationAndTheFallbacks)
{
    char key[128];
    Ofn_HistoryKey("QW", "Editor", key, sizeof key);
    EXPECT_STREQ("Software\\QW\\Editor", key);
    Ofn_HistoryKey(nullptr, nullptr, key, sizeof key);
    EXPECT_STREQ("Software\\QW\\Common\\OfnList", key);
    Ofn_HistoryKey("QW", nullptr, key, sizeof key);
    EXPECT_STREQ("Software\\QW\\Common\\OfnList", key);

    // A profile without a key name borrows "QW" when that key exists.
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    Ofn_HistoryKey(nullptr, "WinKitTest", key, sizeof key);
    EXPECT_STREQ("Software\\QW\\Common\\OfnList", key);
    HKEY handle;
    RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &handle);
    // Only the key's existence counts, so an empty key is enough and its handle can be closed at
    // once.
    RegCloseKey(handle);
    Ofn_HistoryKey(nullptr, "WinKitTest", key, sizeof key);
    EXPECT_STREQ(kTestKey, key);
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);

    // Joins are bounded.
    std::string longName(200, 'n');
    // The full join would be 12 + 200 = 212 characters; it is cut to 127, which leaves one of the
    // 128 bytes for the NUL.
    EXPECT_EQ(127, Ofn_HistoryKey("QW", longName.c_str(), key, sizeof key));

    char path[128], value[32];
    // The source is split at its last backslash into key and value name.
    EXPECT_TRUE(Ofn_HistoryLocation(OFNX_HISTORY_KEY, "Software\\QW\\WinKitTest\\Liste", path, value));
    EXPECT_STREQ(kTestKey, path);
    EXPECT_STREQ("Liste", value);
    EXPECT_FALSE(Ofn_HistoryLocation(0x50000000, "OhneSchraegstrich", path, value));
    EXPECT_FALSE(Ofn_HistoryLocation(OFNX_HISTORY_NONE, "x", path, value));
    EXPECT_FALSE(Ofn_HistoryLocation(OFNX_HISTORY_LIST, "x", path, value));
}

TEST(OfnConfirmation, WhatEachModeRemembers)
{
    qwtest::TempDir dir;
    std::string folder = dir.Path();
    std::string file = dir.File("a.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(file, "x"));
    std::string missingLeaf = dir.File("neu.txt");
    std::string missingParent = dir.File("fehlt\\neu.txt");

    // An empty entry means that nothing is remembered. In mode 0 a file leaves its folder and a
    // folder leaves itself, ending in one backslash whether or not the name had it. A missing file
    // still leaves its folder if that exists. With OFNX_HISTORY_PATHS the full name is kept, and a
    // missing file counts only when saving.
    struct Case {
        std::string name;
        DWORD mode;
        bool save;
        std::string entry;
        bool select;
    } cases[] = {
        {file, 0, false, folder + "\\", false},
        {folder, 0, false, folder + "\\", true},
        {folder + "\\", 0, false, folder + "\\", true},
        {missingLeaf, 0, false, folder + "\\", true},
        {missingParent, 0, false, "", true},
        {missingLeaf, 0, true, folder + "\\", true},
        {missingParent, 0, true, "", true},
        {file, OFNX_HISTORY_PATHS, false, file, false},
        {missingLeaf, OFNX_HISTORY_PATHS, false, "", true},
        {missingLeaf, OFNX_HISTORY_PATHS, true, missingLeaf, true},
        {file, OFNX_HISTORY_FIXED, false, "", false},
        {file, OFNX_HISTORY_LIST, false, file, false},
        {folder, OFNX_HISTORY_LIST, false, "", true},
        {file, 0x40000000, false, folder + "\\", false},
        {file, 0x50000000, false, file, false},
    };
    for (const Case &c : cases) {
        OfnConfirmed confirmed = Ofn_ConfirmedEntry(c.name.c_str(), c.mode, c.save);
        EXPECT_EQ(c.entry, confirmed.text) << c.name << " mode " << std::hex << c.mode << " save " << c.save;
        // With nothing to add, the flag has no bearing and is not compared.
        if (!c.entry.empty()) {
            EXPECT_EQ(c.select, confirmed.selectAdded) << c.name;
        }
    }
}

TEST(OfnConfirmation, ConfirmedEntriesMoveToTheTop)
{
    qwtest::TempDir dir;
    std::string first = dir.File("eins"), second = dir.File("zwei");
    // Both folders must exist: as the table above shows for mode 0, a missing name would leave
    // only its parent, and the two entries would be the same.
    CreateDirectoryA(first.c_str(), nullptr);
    CreateDirectoryA(second.c_str(), nullptr);
    wktest::RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 1152, 0, 10, 10, 300, 200);
    const char source[] = "Software\\QW\\WinKitTest\\Oben";
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);

    Ofn_RememberConfirmed(combo, first.c_str(), OFNX_HISTORY_KEY, source, false);
    Ofn_RememberConfirmed(combo, second.c_str(), OFNX_HISTORY_KEY, source, false);
    std::vector<std::string> expected = {second + "\\", first + "\\"};
    EXPECT_EQ(expected, ComboBoxItems(combo));
    // The entry at the top again: nothing changes.
    Ofn_RememberConfirmed(combo, second.c_str(), OFNX_HISTORY_KEY, source, false);
    EXPECT_EQ(expected, ComboBoxItems(combo));
    // An older one, written in other case, moves up without a duplicate.
    std::string upper = first;
    CharUpperA(&upper[0]);
    Ofn_RememberConfirmed(combo, upper.c_str(), OFNX_HISTORY_KEY, source, false);
    std::vector<std::string> moved = {upper + "\\", second + "\\"};
    EXPECT_EQ(moved, ComboBoxItems(combo));
    EXPECT_EQ(0, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // No save is called here, so this shows that remembering an entry also writes the registry.
    EXPECT_EQ(moved, StoredEntries(kTestKey, "Oben"));
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
}

TEST(OfnHistoryStore, LoadsThirtyTwoAndSavesSixteen)
{
    wktest::RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 1152, 0, 10, 10, 300, 200);
    const char source[] = "Software\\QW\\WinKitTest\\Viele";
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    StoreEntries(kTestKey, "Viele", 40);
    // The last argument chooses the direction: 0 loads into the combo box, 1 saves from it.
    Ofn_LoadSaveHistory(combo, OFNX_HISTORY_KEY, source, 0);
    std::vector<std::string> items = ComboBoxItems(combo);
    ASSERT_EQ(32u, items.size());
    EXPECT_EQ("C:\\Ordner0", items.front());
    EXPECT_EQ("C:\\Ordner31", items.back());

    SendMessageA(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(""));  // empty entries are skipped
    Ofn_LoadSaveHistory(combo, OFNX_HISTORY_KEY, source, 1);
    std::vector<std::string> stored = StoredEntries(kTestKey, "Viele");
    // The empty text at index 1 uses up one of the 16 places: they hold Ordner0, the empty text
    // and Ordner1 to Ordner14, which leaves 15 to store.
    ASSERT_EQ(15u, stored.size());
    EXPECT_EQ("C:\\Ordner0", stored[0]);
    EXPECT_EQ("C:\\Ordner1", stored[1]);

    // The list mode shows the given entries and never saves.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Here the source is the list itself; the literal's own final NUL supplies the second one that
    // closes it.
    Ofn_LoadSaveHistory(combo, OFNX_HISTORY_LIST, "a\0b\0", 0);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ComboBoxItems(combo));
    // The source still names a stored value, but in this mode the two entries stay as they are.
    Ofn_LoadSaveHistory(combo, OFNX_HISTORY_NONE, source, 0);
    EXPECT_EQ(2, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
}
