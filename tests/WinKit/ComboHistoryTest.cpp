/*
 * Checks how a combo box's list and field travel to a REG_MULTI_SZ value and back. A save puts the
 * current text first, then the other entries without empty ones or duplicates, up to 16. A leading
 * '*' in the value name adds a marker entry holding the field's text, even an empty one, and '#'
 * makes a load restore the field; neither belongs to the stored name. The fixture opens a test key
 * and deletes it afterwards. Further tests cover ComboHistory_Entries, which splits a raw value,
 * and the List_ functions that fill and reorder lists.
 */
#include "WinKit/ComboHistory.h"

#include "Framework/String.h"
#include "Framework/Wnd.h"
#include "SysLib/RegKeys.h"

#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kComboId = 300;
const char *const kKeyPath = "Software\\QwTest\\WinKitComboHistory";

// List boxes and combo boxes use different message numbers, hence the flag. Neither text message
// takes a buffer size, so entries must stay below 300 characters.
std::vector<std::string> Items(HWND list, bool listBox = false)
{
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageA(list, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[300] = {};
        SendMessageA(list, listBox ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// CB_RESETCONTENT empties the field of a combo box as well, so a test that needs a text in the
// field sets it after this call.
void Fill(HWND combo, const std::vector<std::string> &items)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string &item : items)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// The entries of a REG_MULTI_SZ value, marker bytes shown as '^'.
std::vector<std::string> StoredValue(const char *name)
{
    CRegKeys keys;
    void *data = nullptr;
    std::vector<std::string> entries;
    // A missing key or value gives an empty list, and nothing has been allocated for the caller to
    // free at that point.
    if (!keys.Open(HKEY_CURRENT_USER, kKeyPath, 0) || !keys.QueryValueAlloc(&data, name, REG_MULTI_SZ))
        return entries;
    // Steps over each string and its zero until an empty string ends the list. An entry made of
    // the marker alone is one byte long, so it does not end the walk and shows as "^".
    for (const char *p = static_cast<const char *>(data); *p; p += strlen(p) + 1)
        entries.push_back(*p == COMBO_HISTORY_MARKER ? "^" + std::string(p + 1) : std::string(p));
    free(data);
    return entries;
}

class ComboHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, kComboId, 0, 10, 10, 200, 200);
        dialog = CWnd::FromHandle(parent.Hwnd());
        ASSERT_TRUE(keys.Open(HKEY_CURRENT_USER, kKeyPath, REGKEYS_MODE_CREATE));
    }
    void TearDown() override
    {
        // The key is closed before it is deleted. RegDeleteKeyA refuses a key that has subkeys, so
        // a test that creates one must remove it itself.
        keys.CloseAll();
        RegDeleteKeyA(HKEY_CURRENT_USER, kKeyPath);
    }

    wktest::RecordingParent parent;
    HWND combo = nullptr;
    CWnd *dialog = nullptr;
    CRegKeys keys;
};

} // namespace

TEST_F(ComboHistoryTest, SaveWritesTheCurrentTextFirst)
{
    Fill(combo, {"x", "abc", "", "y"});
    SetWindowTextA(combo, "abc");
    // Of the four items, the empty one is dropped and "abc" is stored once, in front, which leaves
    // three.
    EXPECT_EQ(3, ComboHistory_Save(dialog, kComboId, "Hist", keys));
    EXPECT_EQ((std::vector<std::string>{"abc", "x", "y"}), StoredValue("Hist"));
    // Without a selection the list is rebuilt with the text on top.
    EXPECT_EQ((std::vector<std::string>{"abc", "x", "y"}), Items(combo));

    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back("item" + std::to_string(i));
    Fill(combo, many);
    SetWindowTextA(combo, "new");
    // The limit of 16 includes the new text: "new" and item0 to item14 fit, and item15 to item19
    // fall out.
    EXPECT_EQ(16, ComboHistory_Save(dialog, kComboId, "Many", keys));
    std::vector<std::string> stored = StoredValue("Many");
    ASSERT_EQ(16u, stored.size());
    EXPECT_EQ("new", stored[0]);
    EXPECT_EQ("item14", stored[15]);

    // An empty field writes nothing unless the name allows it.
    SetWindowTextA(combo, "");
    EXPECT_EQ(0, ComboHistory_Save(dialog, kComboId, "Empty", keys));
    EXPECT_TRUE(StoredValue("Empty").empty());
    // With a selected item, an empty field saves that item.
    Fill(combo, {"p", "q"});
    // Selecting an item also copies its text into the field, so the field is emptied after the
    // selection and not before.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SetWindowTextA(combo, "");
    EXPECT_EQ(2, ComboHistory_Save(dialog, kComboId, "Selected", keys));
    EXPECT_EQ((std::vector<std::string>{"q", "p"}), StoredValue("Selected"));
}

TEST_F(ComboHistoryTest, MarkerEntryBringsTheFieldBack)
{
    Fill(combo, {"one", "two"});
    SetWindowTextA(combo, "two");
    // The marker entry is stored in front of the history but not counted: three strings in the
    // value, result 2.
    EXPECT_EQ(2, ComboHistory_Save(dialog, kComboId, "*#Suffix", keys));
    EXPECT_EQ((std::vector<std::string>{"^two", "two", "one"}), StoredValue("Suffix"));

    Fill(combo, {"old"});
    SetWindowTextA(combo, "");
    CString first;
    // In replace mode the marker entry fills the field and is kept out of the list, and "old" is
    // gone. The first entry is handed back without its marker.
    EXPECT_EQ(2, ComboHistory_Load(dialog, kComboId, "#Suffix", keys, first));
    EXPECT_STREQ("two", first);
    char field[32] = {};
    GetWindowTextA(combo, field, sizeof field);
    EXPECT_STREQ("two", field);
    EXPECT_EQ((std::vector<std::string>{"two", "one"}), Items(combo));

    // Without replace mode the field keeps its text and the marker is an
    // entry, whose copies are left out.
    SetWindowTextA(combo, "typed");
    EXPECT_EQ(2, ComboHistory_Load(dialog, kComboId, "Suffix", keys, first));
    GetWindowTextA(combo, field, sizeof field);
    EXPECT_STREQ("typed", field);
    EXPECT_STREQ("two", first);
    // A hex escape runs on as long as hex digits follow; here the 't' ends it. An entry starting
    // with a to f would need the literal split.
    EXPECT_EQ((std::vector<std::string>{"\x02two", "one"}), Items(combo));

    // An empty field saved with '*' keeps the rest of the history.
    SetWindowTextA(combo, "");
    Fill(combo, {"a", "b"});
    EXPECT_EQ(2, ComboHistory_Save(dialog, kComboId, "*Blank", keys));
    EXPECT_EQ((std::vector<std::string>{"^", "a", "b"}), StoredValue("Blank"));

    EXPECT_EQ(0, ComboHistory_Load(dialog, kComboId, "Missing", keys, first));
    CRegKeys closed;
    EXPECT_EQ(0, ComboHistory_Load(dialog, kComboId, "Suffix", closed, first));
}

// A Unicode combo box's history keeps every character of its entries,
// also those the 8-bit code page lacks, in the value and back in the list.
TEST_F(ComboHistoryTest, UnicodeComboKeepsEveryCharacter)
{
    const int kWideId = 302;
    // The window is made with the wide function so that it is a Unicode window; its texts are then
    // set and read with wide messages only, as the 8-bit ones would lose these letters.
    HWND wide = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN | WS_VSCROLL, 0, 220, 200, 200,
                                parent.Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWideId)), nullptr,
                                nullptr);
    ASSERT_NE(nullptr, wide);
    const std::wstring lukasz = L"\u0141ukasz", greek = L"\u03B1\u03B2\u03B3";
    SendMessageW(wide, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(greek.c_str()));
    SetWindowTextW(wide, lukasz.c_str());
    EXPECT_EQ(2, ComboHistory_Save(dialog, kWideId, "Suffix", keys));
    void *data = nullptr;
    ASSERT_TRUE(keys.QueryValueAllocEx(&data, "Suffix", REG_MULTI_SZ | REGKEYS_TYPE_WIDE));
    // The size belongs to the value queried last, so it is taken before keys is used again.
    const std::vector<std::wstring> stored = ComboHistory_Entries(data, keys.GetValueSize());
    free(data);
    EXPECT_EQ((std::vector<std::wstring>{lukasz, greek}), stored);

    SendMessageW(wide, CB_RESETCONTENT, 0, 0);
    SetWindowTextW(wide, L"");
    std::wstring first;
    EXPECT_EQ(2, ComboHistory_LoadW(dialog, kWideId, "#Suffix", keys, first));
    EXPECT_EQ(lukasz, first);
    wchar_t item[32] = L"";
    SendMessageW(wide, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(greek, item);
    DestroyWindow(wide);
}

// A value is read within its size.  Read from the registry, it lies in a
// block with four zero bytes after it and then memory not its own (here
// "QQ"); a value of odd size puts those zero bytes out of step with the
// units, so that a walk to the first empty entry would read past the block.
TEST(ComboHistoryEntries, StayWithinTheValue)
{
    // The lengths are given because the strings contain zeros. In the odd cases the last byte is
    // the low half of a unit and still counts: 5 bytes x 0 y 0 z give "xyz". A value without a
    // final zero keeps its last entry, and an empty first entry ends the list at once.
    const struct {
        std::string data;
        std::vector<std::wstring> entries;
    } cases[] = {
        {std::string("a\0b\0\0\0c\0\0\0\0\0", 12), {L"ab", L"c"}},
        {std::string("x\0y\0z", 5), {L"xyz"}},
        {std::string("x\0y", 3), {L"xy"}},
        {std::string("x\0\0", 3), {L"x"}},
        {std::string("x\0y\0", 4), {L"xy"}},
        {std::string("\x41\x01\0\0", 4), {L"\u0141"}},
        {std::string("\0\0x\0", 4), {}},
        {std::string(), {}},
    };
    for (const auto &c : cases) {
        // With 5 bytes of data the padding covers bytes 5 to 8 and 'Q' is byte 9. The unit at byte
        // 8 is then 0x5100 and not 0, so a reader that ignores the size would run on.
        const std::string block = c.data + std::string(4, '\0') + "QQ";
        EXPECT_EQ(c.entries, ComboHistory_Entries(block.data(), c.data.size())) << c.data.size();
    }
}

TEST_F(ComboHistoryTest, KeyPathsAndApplicationKey)
{
    SetWindowTextA(combo, "Eintrag");
    EXPECT_EQ(1, ComboHistory_SaveSpec(dialog, kComboId, "ByPath", kKeyPath));
    EXPECT_EQ((std::vector<std::string>{"Eintrag"}), StoredValue("ByPath"));

    CRegKeys::SetAppKeyNames("QwTest", "WinKitComboHistory");
    SetWindowTextA(combo, "app");
    // The list still holds "Eintrag" from the first save, so two entries are stored. '#' as the
    // key means the application key, which the names set above make the same as kKeyPath.
    EXPECT_EQ(2, ComboHistory_SaveSpec(dialog, kComboId, "ByApp", "#"));
    Fill(combo, {});
    CString first;
    EXPECT_EQ(2, ComboHistory_LoadSpec(dialog, kComboId, "ByApp", "#", first));
    EXPECT_STREQ("app", first);
    // Emptied so that the value in the subkey gets one entry only.
    Fill(combo, {});
    SetWindowTextA(combo, "sub");
    EXPECT_EQ(1, ComboHistory_SaveSpec(dialog, kComboId, "Sub", "#Dialogs"));
    EXPECT_EQ(1, ComboHistory_LoadSpec(dialog, kComboId, "Sub", "#Dialogs", first));
    EXPECT_EQ(0, ComboHistory_LoadSpec(dialog, kComboId, "Sub", "#Nowhere", first));
    // The names are static and would otherwise reach later tests. The subkey has to go before
    // TearDown can delete its parent.
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QwTest\\WinKitComboHistory\\Dialogs");
}

TEST(ListFill, PiecesAndMultiStrings)
{
    wktest::RecordingParent parent;
    HWND list = parent.AddChild("LISTBOX", 0, 301, 0, 10, 10, 100, 100);
    // Empty pieces are skipped, and FALSE appends to what is there. With 0 as the separator the
    // text is a multi-string that ends at its first empty string.
    EXPECT_EQ(2, List_FillFromText(list, "a;;b", ';', FALSE));
    EXPECT_EQ(2, List_FillFromText(list, "c\0d\0\0", 0, FALSE));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Items(list, true));
    SendMessageA(list, LB_SETCURSEL, 3, 0);
    // TRUE clears the list first, and a piece is cut to 255 characters. Index 3 was selected
    // before; the one item left is selected after.
    EXPECT_EQ(1, List_FillFromText(list, std::string(300, 'z').c_str(), ';', TRUE));
    std::vector<std::string> items = Items(list, true);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(255u, items[0].size());
    EXPECT_EQ(0, SendMessageA(list, LB_GETCURSEL, 0, 0));

    // Clearing a combo box keeps the text of its field.
    HWND field = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 303, 0, 120, 10, 100, 100);
    Fill(field, {"old"});
    SetWindowTextA(field, "keep");
    EXPECT_EQ(1, List_FillFromText(field, "new", ';', TRUE));
    char text[16] = {};
    GetWindowTextA(field, text, sizeof text);
    EXPECT_STREQ("keep", text);
    EXPECT_EQ((std::vector<std::string>{"new"}), Items(field));

    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWNLIST, 302, 0, 10, 120, 100, 100);
    Fill(combo, {"a", "b", "c", "d"});
    // The limit of 2 counts the entries kept below the new first one: "c" moves up, "a" and "b"
    // stay, "d" is dropped.
    EXPECT_EQ(0, List_PutFirst(combo, "c", 2, TRUE));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Items(combo));
    Fill(combo, {"A", "b"});
    // FALSE ignores case when looking for the old copy, so "A" gives way to "a"; with TRUE, below,
    // both stay.
    List_PutFirst(combo, "a", 5, FALSE);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Items(combo));
    Fill(combo, {"A", "b"});
    List_PutFirst(combo, "a", 5, TRUE);
    EXPECT_EQ((std::vector<std::string>{"a", "A", "b"}), Items(combo));
}
