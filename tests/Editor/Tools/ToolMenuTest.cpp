// The tool menus in the registry: the popup items a format's menus give,
// and the menu editor's store (shell steps, the first gap, deleting with
// renumbering).
#include "Editor/Doc/TextDoc.h"
#include "Editor/Tools/ToolMenu.h"
#include "Editor/resource.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/Formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

// The imports and one registry path in the tests below spell this name out as "Tools", so changing
// it here alone would make them miss the keys that the fixture writes.
const char kFormat[] = "Tools";

// Menus are written straight to the registry here, without the store, so that reading is checked
// against values the store did not produce. Key names count from 1 and the store's indices from 0:
// the menu from WriteMenu(1, ...) is read with store.ReadMenu(0, ...).
class ToolMenu : public FormatRegistry {
protected:
    // Menu `number` of the test format with its name (none when null) and
    // one step whose program is `program`.
    static void WriteMenu(int number, const char *name, const char *program = "tool.exe")
    {
        CRegKeys keys;
        std::string path = std::string(kFormatTestApp) + "\\Text\\" + kFormat + "\\Menu\\Menu" + std::to_string(number);
        // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
        // goes on.
        ASSERT_TRUE(keys.Open(HKEY_LOCAL_MACHINE, path.c_str(), REGKEYS_MODE_CREATE));
        // With null the value "Name" is not written at all, which is not the same as an empty
        // name.
        if (name) {
            ASSERT_TRUE(keys.SetString(name, "Name"));
        }
        ASSERT_TRUE(keys.SetString(program, "Execute1"));
    }

    // The same with a name in UTF-16.
    static void WriteWideMenu(int number, const std::wstring &name)
    {
        // This makes the key and its step without a name; the key is then opened again to add the
        // wide one.
        WriteMenu(number, nullptr);
        CRegKeys keys;
        std::string path = std::string(kFormatTestApp) + "\\Text\\" + kFormat + "\\Menu\\Menu" + std::to_string(number);
        ASSERT_TRUE(keys.Open(HKEY_LOCAL_MACHINE, path.c_str(), REGKEYS_MODE_CREATE));
        // The size is in bytes and includes the terminating null: a name of 3 units is passed as
        // (3 + 1) * 2 = 8 bytes.
        ASSERT_TRUE(keys.SetValueEx(name.c_str(), static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)), "Name",
                                    REG_SZ | REGKEYS_TYPE_WIDE));
    }

    // Reduces a menu to its programs in step order, so that one comparison checks number, order
    // and content of the steps.
    static std::vector<std::string> Programs(const ToolMenuRecord &menu)
    {
        std::vector<std::string> programs;
        for (const ToolStep &step : menu.steps)
            programs.push_back(step.execute);
        return programs;
    }

    CToolMenuStore store{kFormat};
};

// The index is a position from 0 that counts separators too; if there is no such item the result
// is empty.
std::string ItemText(HMENU menu, int index)
{
    char text[64] = "";
    GetMenuStringA(menu, index, text, sizeof text, MF_BYPOSITION);
    return text;
}

// GetMenuStringW cuts the text to the buffer, so the buffer has to stay larger than the longest
// text a test expects.
std::wstring WideItemText(HMENU menu, int index)
{
    wchar_t text[80] = L"";
    GetMenuStringW(menu, index, text, 80, MF_BYPOSITION);
    return text;
}

} // namespace

TEST_F(ToolMenu, PopupShowsNamesSeparatorsAndNumbersInOrder)
{
    WriteMenu(1, "&Build");
    WriteMenu(2, "separator");
    WriteMenu(3, nullptr);
    // Number 4 is left out on purpose: the popup goes on after a gap, whereas ReadNames stops
    // there.
    WriteMenu(5, "Fünf");
    // Names with characters the code page lacks are shown with them; a name
    // longer than the popup takes is cut on a character.
    WriteWideMenu(6, L"Z\u00E4hlen \u03A9\u20AC \u0141\u00F3d\u017A");
    // The first surrogate pair starts right after TOOL_NAME_MAX - 1 units, so a cut one unit later
    // would leave half a character. The expected text therefore ends before the pair.
    const std::wstring pairs = std::wstring(TOOL_NAME_MAX - 1, L'x') + L"\xD83D\xDE00\xD83D\xDE00";
    WriteWideMenu(7, pairs);
    WriteMenu(TOOL_MENU_MAX + 1, "beyond the commands");
    // Maps the extension to the format. The document is expected to remember ".tl" as it was
    // passed, not the format it leads to.
    Import("HKLM:\n\".tl\"=\"Tools\"\n");
    CTextDoc doc;
    ASSERT_EQ(1, doc.LoadFormatMenu(".tl"));
    EXPECT_EQ(".tl", std::string(doc.menuFormat));
    HMENU menu = doc.ExtrasMenu;
    // Menus 1, 2, 3, 5, 6 and 7 give six items; the one numbered past TOOL_MENU_MAX gives none.
    ASSERT_EQ(6, GetMenuItemCount(menu));
    EXPECT_EQ("&Build", ItemText(menu, 0));
    EXPECT_EQ(ID_TOOL_MENU_FIRST, (int)GetMenuItemID(menu, 0));
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ("Menü 3", ItemText(menu, 2));
    EXPECT_EQ("Fünf", ItemText(menu, 3));
    // The command follows the menu's number, not its position: the item at position 3 is menu 5,
    // hence first + 4.
    EXPECT_EQ(ID_TOOL_MENU_FIRST + 4, (int)GetMenuItemID(menu, 3));
    EXPECT_EQ(L"Z\u00E4hlen \u03A9\u20AC \u0141\u00F3d\u017A", WideItemText(menu, 4));
    EXPECT_EQ(pairs.substr(0, TOOL_NAME_MAX - 1), WideItemText(menu, 5));

    // A format without menus empties nothing it cannot replace and says so.
    EXPECT_EQ(0, doc.LoadFormatMenu("NoSuchFormat"));
    // A failed load must also clear what the successful one before it had set.
    EXPECT_EQ("", std::string(doc.menuFormat));
    EXPECT_EQ(0, doc.extrasLoaded);
}

TEST_F(ToolMenu, ShellStepsReadAndWriteBack)
{
    Import("HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"Drucken\"\n\"Execute1\"=\"shell\"\n\"ShellMode1\"=\"print\"\n");
    ToolMenuRecord menu;
    ASSERT_TRUE(store.ReadMenu(0, menu));
    ASSERT_EQ(1u, menu.steps.size());
    EXPECT_EQ(1, menu.steps[0].shell);
    // For a shell step the verb from "ShellMode1" takes the place of the program, and the word
    // "shell" survives only as the flag.
    EXPECT_EQ("print", menu.steps[0].execute);
    EXPECT_EQ(1, menu.steps[0].noWait); // the defaults of missing values
    EXPECT_EQ(1, menu.steps[0].show);
    ASSERT_TRUE(store.WriteMenu(0, menu));

    CRegKeys keys;
    std::string path = std::string(kFormatTestApp) + "\\Text\\Tools\\Menu\\Menu1";
    ASSERT_TRUE(keys.Open(HKEY_LOCAL_MACHINE, path.c_str(), 0));
    char text[64] = "";
    ASSERT_TRUE(keys.QueryStringBuf(text, sizeof text, "Execute1"));
    // Writing reverses this: the flag becomes "SHELL" in capitals, although the import had it in
    // small letters, and the verb goes back to "ShellMode1".
    EXPECT_STREQ("SHELL", text);
    ASSERT_TRUE(keys.QueryStringBuf(text, sizeof text, "ShellMode1"));
    EXPECT_STREQ("print", text);
    // The import had none of these values; writing stores them explicitly, empty texts and default
    // numbers included.
    for (const char *name : {"Param1", "Dir1", "Stream1"}) {
        ASSERT_TRUE(keys.QueryStringBuf(text, sizeof text, name)) << name;
        EXPECT_STREQ("", text);
    }
    int value = -1;
    for (const char *name : {"NoWait1", "Show1"}) {
        ASSERT_TRUE(keys.QueryDword(&value, name)) << name;
        EXPECT_EQ(1, value) << name;
    }
    for (const char *name : {"Save1", "NoSave1", "Reload1"}) {
        ASSERT_TRUE(keys.QueryDword(&value, name)) << name;
        EXPECT_EQ(0, value) << name;
    }
}

// Names and texts are stored in UTF-16 as they were written, and read back
// whole: none becomes a look-alike of the code page.
TEST_F(ToolMenu, TextsKeepCharactersTheCodePageLacks)
{
    ToolMenuRecord menu;
    // The record holds UTF-8 and the registry UTF-16: U+1F600 below is four bytes in the record
    // and the pair D83D DE00 when stored.
    menu.name = u8"Z\u00E4hlen \u03A9\u20AC";
    menu.steps.resize(1);
    menu.steps[0].execute = "tool.exe";
    menu.steps[0].param = u8"\u0141\u00F3d\u017A %f \U0001F600";
    ASSERT_TRUE(store.WriteMenu(0, menu));
    const std::string key = std::string(kFormatTestApp) + "\\Text\\" + kFormat + "\\Menu\\Menu1";
    for (const auto &value : {std::make_pair(L"Name", L"Z\u00E4hlen \u03A9\u20AC"),
                              std::make_pair(L"Param1", L"\u0141\u00F3d\u017A %f \xD83D\xDE00")}) {
        wchar_t stored[64] = L"";
        DWORD size = sizeof stored;
        // Read through the Windows call, not the store, so that two conversion errors cannot
        // cancel out. Widening the key char by char is right only while the path is plain ASCII.
        EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, std::wstring(key.begin(), key.end()).c_str(),
                                              value.first, RRF_RT_REG_SZ, nullptr, stored, &size));
        EXPECT_STREQ(value.second, stored);
    }
    ToolMenuRecord read;
    ASSERT_TRUE(store.ReadMenu(0, read));
    EXPECT_EQ(menu.name, read.name);
    ASSERT_EQ(1u, read.steps.size());
    EXPECT_EQ(menu.steps[0].param, read.steps[0].param);
    EXPECT_EQ(std::vector<std::string>({menu.name}), store.ReadNames());
}

TEST_F(ToolMenu, WritingFewerStepsRemovesTheRest)
{
    ToolMenuRecord menu;
    menu.name = "Zwei";
    menu.steps.resize(2);
    menu.steps[0].execute = "a.exe";
    menu.steps[1].execute = "b.exe";
    ASSERT_TRUE(store.WriteMenu(0, menu));
    menu.steps.pop_back();
    // The second write has to remove the values of step 2, or b.exe would come back on reading.
    ASSERT_TRUE(store.WriteMenu(0, menu));
    ToolMenuRecord read;
    ASSERT_TRUE(store.ReadMenu(0, read));
    EXPECT_EQ(std::vector<std::string>({"a.exe"}), Programs(read));
    EXPECT_EQ("Zwei", read.name);
}

TEST_F(ToolMenu, NamesStopAtTheFirstGap)
{
    WriteMenu(1, "Eins");
    WriteMenu(3, "Drei");
    // Menu 3 is still in the registry, but it is not listed because number 2 is missing.
    EXPECT_EQ(std::vector<std::string>({"Eins"}), store.ReadNames());
}

TEST_F(ToolMenu, DeletingRenumbersTheLaterMenusWithTheirNames)
{
    WriteMenu(1, "Eins", "one.exe");
    WriteMenu(2, "Zwei", "two.exe");
    WriteMenu(3, "Drei", "three.exe");
    // The arguments are the index from 0 and the number of menus before the deletion. Index 1 is
    // "Zwei"; "Drei" moves from Menu3 to Menu2 together with its step.
    ASSERT_TRUE(store.DeleteMenu(1, 3));
    EXPECT_EQ(std::vector<std::string>({"Eins", "Drei"}), store.ReadNames());
    ToolMenuRecord menu;
    ASSERT_TRUE(store.ReadMenu(1, menu));
    EXPECT_EQ(std::vector<std::string>({"three.exe"}), Programs(menu));
    // The key that the last menu moved out of must be gone, or "Drei" would exist twice.
    EXPECT_FALSE(store.ReadMenu(2, menu));

    // The last one goes alone.
    ASSERT_TRUE(store.DeleteMenu(1, 2));
    EXPECT_EQ(std::vector<std::string>({"Eins"}), store.ReadNames());
    ASSERT_TRUE(store.ReadMenu(0, menu));
    EXPECT_EQ(std::vector<std::string>({"one.exe"}), Programs(menu));
}
