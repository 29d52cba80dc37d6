// Tests of the registry key stack: opening by path and root, the application
// key, the level limits, enumeration, recursive deletion and path text.
#include "SysLib/RegKeys.h"

#include "Framework/WinApp.h"

#include "tests/SysLib/RegTestKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qwtest::RegTestKey;

namespace {

// ParseRootKey returns how many characters of the text belong to the root, counting one backslash
// after the name. HKEY_LOCAL_MACHINE has 18 characters, so with its backslash the answer is 19,
// while a bare HKEY_CLASSES_ROOT gives 17. Name matching ignores case. The returned length is the
// offset at which the remaining subkey path begins.
TEST(RegKeysParse, RootPrefixes)
{
    // A length of 0 means that no root was recognised. The root is then expected to be
    // HKEY_CURRENT_USER, so a caller can use the result without a separate failure branch.
    struct Case {
        const char *text;
        HKEY root;
        int length;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software", HKEY_LOCAL_MACHINE, 19},
        {"hkey_local_machine\\x", HKEY_LOCAL_MACHINE, 19},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, 17},
        {"HKEY_USERS\\.DEFAULT", HKEY_USERS, 11},
        {"HKEY_CURRENT_CONFIG\\a", HKEY_CURRENT_CONFIG, 20},
        {"HKEY_DYN_DATA", HKEY_DYN_DATA, 13},
        {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER, 18},
        // Anything but a backslash or the end after the name is no root.
        {"HKEY_LOCAL_MACHINEx\\y", HKEY_CURRENT_USER, 0},
        {"HKEY_LOCAL", HKEY_CURRENT_USER, 0},
        {"Software\\QW", HKEY_CURRENT_USER, 0},
        {"", HKEY_CURRENT_USER, 0},
        {nullptr, HKEY_CURRENT_USER, 0},
    };
    for (const Case &c : cases) {
        // Starting from null shows that the function writes the root in every case, including
        // those where it recognises nothing and returns 0.
        HKEY root = nullptr;
        EXPECT_EQ(c.length, CRegKeys::ParseRootKey(&root, c.text)) << (c.text ? c.text : "(null)");
        EXPECT_EQ(c.root, root) << (c.text ? c.text : "(null)");
    }
}

// The path is "Software", then the two names set by SetAppKeyNames, then an optional extra part,
// joined by backslashes. The return value is the length without the terminator: 8 + 1 + 2 + 1 + 6
// = 18 for QW and Editor, and 5 more for "\Text".
TEST(RegKeysAppKey, PathFromApplicationNames)
{
    char path[64];
    CRegKeys::SetAppKeyNames("QW", "Editor");
    EXPECT_EQ(18, CRegKeys::GetAppKeyPath(path, sizeof path));
    EXPECT_STREQ("Software\\QW\\Editor", path);
    EXPECT_EQ(23, CRegKeys::GetAppKeyPath(path, sizeof path, "Text"));
    EXPECT_STREQ("Software\\QW\\Editor\\Text", path);
    // Cut to the buffer, always terminated.
    EXPECT_EQ(10, CRegKeys::GetAppKeyPath(path, 11));
    EXPECT_STREQ("Software\\Q", path);
    // A size of 0 leaves no room even for a terminator, so the result is 0 characters.
    EXPECT_EQ(0, CRegKeys::GetAppKeyPath(path, 0));

    // A null name drops out together with its separator, so no doubled backslash appears:
    // "Software\Editor" is 8 + 1 + 6 = 15 characters. With both names null only "Software" is
    // left.
    CRegKeys::SetAppKeyNames(nullptr, "Editor");
    EXPECT_EQ(15, CRegKeys::GetAppKeyPath(path, sizeof path));
    EXPECT_STREQ("Software\\Editor", path);
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
    EXPECT_EQ(8, CRegKeys::GetAppKeyPath(path, sizeof path));
    EXPECT_STREQ("Software", path);

    // Without names set here, the application object's names count.
    {
        // This relies on the null names set just before, because names given to SetAppKeyNames win
        // over those of the application object, as the second half of the block shows.
        CWinApp app("Probe");
        app.SetRegistryKey("Vendor");
        EXPECT_EQ(21, CRegKeys::GetAppKeyPath(path, sizeof path));
        EXPECT_STREQ("Software\\Vendor\\Probe", path);
        CRegKeys::SetAppKeyNames("QW", "Editor");
        CRegKeys::GetAppKeyPath(path, sizeof path);
        EXPECT_STREQ("Software\\QW\\Editor", path);
        // The names outlive this test because they are set on the class and not on an object.
        // Resetting them keeps later tests from inheriting QW and Editor.
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
    }
}

// Fixture for the tests that touch the real registry. The helpers Path, MakeKey, PutValue,
// KeyExists and ValueExists come from the base class. The plain TESTs above use other suite names
// because googletest does not allow TEST and TEST_F in one suite.
class RegKeysTest : public RegTestKey {};

TEST_F(RegKeysTest, NullPathOpensAndCreatesTheApplicationKey)
{
    CRegKeys::SetAppKeyNames("QW-SysLibTests", "AppKeyProbe");
    // Clears what an interrupted earlier run may have left, since the mode 0 open below has to
    // find no key. The result is ignored because having nothing to delete is fine.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW-SysLibTests\\AppKeyProbe");
    {
        // The inner scope ends the lifetime of both registry objects before the cleanup below
        // deletes the keys they worked on.
        CRegKeys reg;
        ASSERT_TRUE(reg.OpenPath(nullptr, 0) == false);
        EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());

        // Unlike the mode 0 open just before, this creates the missing key and opens it for
        // writing, which the SetDword below depends on.
        ASSERT_TRUE(reg.OpenAppKey());
        EXPECT_EQ(HKEY_CURRENT_USER, reg.GetRootKey());
        char path[260];
        ASSERT_EQ(0, reg.GetPath(path, sizeof path, 0));
        EXPECT_STREQ("HKEY_CURRENT_USER\\Software\\QW-SysLibTests\\AppKeyProbe", path);
        ASSERT_TRUE(reg.SetDword(7, "Probe"));

        // A null name in CreateSubKey stands for the registry key name.
        ASSERT_TRUE(reg.CreateSubKey(nullptr));
        EXPECT_STREQ("QW-SysLibTests", reg.GetKeyNameEx(nullptr));

        // Root 0 with a null path reads the same key.
        CRegKeys again;
        // The second object reads the value while the first still has its keys open, so the 7
        // comes from the registry and not from state inside one object.
        ASSERT_TRUE(again.Open(nullptr, nullptr, 0));
        int value = 0;
        EXPECT_TRUE(again.QueryDword(&value, "Probe"));
        EXPECT_EQ(7, value);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW-SysLibTests\\AppKeyProbe");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QW-SysLibTests\\AppKeyProbe");
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
}

TEST_F(RegKeysTest, OpenRoutesThePathToItsRoot)
{
    MakeKey("Routed");
    CRegKeys reg;
    std::string full = "HKEY_CURRENT_USER\\" + Path("Routed");
    ASSERT_TRUE(reg.OpenPath(full.c_str(), 0));
    EXPECT_EQ(HKEY_CURRENT_USER, reg.GetRootKey());
    // A path opened in one step fills a single level, so the level 0 name is the whole path below
    // the root, without the root's own name.
    EXPECT_EQ(Path("Routed"), reg.GetKeyNameEx(nullptr, 0));

    // Without a recognised root the whole path is taken below HKEY_CURRENT_USER.
    ASSERT_TRUE(reg.OpenPath(Path("Routed").c_str(), 0));
    EXPECT_EQ(HKEY_CURRENT_USER, reg.GetRootKey());

    // A path that merely starts with a root's name is opened whole, below
    // HKEY_CURRENT_USER, where it does not exist.
    std::string glued = "HKEY_LOCAL_MACHINEx\\" + Path("Routed");
    EXPECT_FALSE(reg.OpenPath(glued.c_str(), 0));
    // The failed open does not fall back to the key opened before it: the stack ends up empty,
    // which GetLevel reports as -1.
    EXPECT_EQ(-1, reg.GetLevel());
}

TEST_F(RegKeysTest, OpenModes)
{
    CRegKeys reg;
    // Read mode: a missing key is an error, whatever the registry said.
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, Path("Missing").c_str(), 0));
    EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());
    EXPECT_EQ(-1, reg.GetLevel());
    // Writable without creating.
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, Path("Missing").c_str(), 1));
    EXPECT_FALSE(KeyExists("Missing"));
    // Create mode makes it, with every missing key on the way.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path("Missing\\Deeper").c_str(), REGKEYS_MODE_CREATE));
    EXPECT_TRUE(KeyExists("Missing\\Deeper"));
    // Two missing keys were created, yet only one level is in use: levels count opens and pushes,
    // not the parts of a path.
    EXPECT_EQ(0, reg.GetLevel());

    // Read mode refuses every write.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 0));
    EXPECT_FALSE(reg.SetDword(1, "x"));
    EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());
    EXPECT_FALSE(reg.CreateSubKey("New"));
    EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());
    EXPECT_FALSE(reg.DeleteValue(REGKEYS_ALL));
    EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());
    EXPECT_FALSE(KeyExists("New"));

    // Create always opens for writing.
    ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, Path("Made").c_str(), 0));
    EXPECT_TRUE(reg.SetDword(1, "x"));
    EXPECT_TRUE(ValueExists("x", "Made"));
}

TEST_F(RegKeysTest, SubKeyPushesFollowTheMode)
{
    MakeKey("Have");
    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 0));
    EXPECT_FALSE(reg.OpenSubKey("Lacking"));
    EXPECT_EQ(REGKEYS_ERR_NOT_WRITABLE, reg.GetLastError());
    // A failed push leaves the stack as it was, so the parent stays open and the next OpenSubKey
    // still works from it.
    EXPECT_EQ(0, reg.GetLevel());
    ASSERT_TRUE(reg.OpenSubKey("Have"));
    EXPECT_EQ(1, reg.GetLevel());
    EXPECT_STREQ("Have", reg.GetKeyNameEx(nullptr));

    // Opening again starts a new stack instead of pushing onto the old one, which stood at level
    // 1. That is why one push and one CloseKey below end at level 0.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    // In create mode OpenSubKey makes a missing key by default. Passing true as the second
    // argument turns that off for this one call.
    EXPECT_FALSE(reg.OpenSubKey("Lacking", true));
    EXPECT_FALSE(KeyExists("Lacking"));
    ASSERT_TRUE(reg.OpenSubKey("Lacking"));
    EXPECT_TRUE(KeyExists("Lacking"));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(0, reg.GetLevel());
    EXPECT_TRUE(reg.CloseAll());
    EXPECT_EQ(-1, reg.GetLevel());
    // Level -1 stands for the topmost open level. With an empty stack there is none, so the handle
    // is null and the error says that nothing is open.
    EXPECT_EQ(nullptr, reg.GetKeyHandle(-1));
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
}

TEST_F(RegKeysTest, NothingOpenIsReported)
{
    CRegKeys reg;
    // The buffer starts with text so that the test can see QueryValue empty it on failure, leaving
    // callers no stale content to read.
    char buffer[16] = "x";
    EXPECT_FALSE(reg.QueryValue(buffer, sizeof buffer, "v", REG_SZ));
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
    EXPECT_STREQ("", buffer);
    EXPECT_FALSE(reg.SetDword(1, "v"));
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
    EXPECT_EQ(nullptr, reg.EnumValue(0));
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
    EXPECT_FALSE(reg.OpenSubKey("x"));
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
    EXPECT_FALSE(reg.CloseKey());
    EXPECT_EQ(REGKEYS_ERR_NOT_OPEN, reg.GetLastError());
    EXPECT_EQ(-1, reg.GetPath(buffer, sizeof buffer, 0));
}

TEST_F(RegKeysTest, LevelLimit)
{
    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    // Open already uses level 0, so eleven pushes fill levels 1 to 11, twelve levels in total.
    for (int level = 1; level <= 11; ++level)
        ASSERT_TRUE(reg.CreateSubKey(("L" + std::to_string(level)).c_str())) << level;
    EXPECT_EQ(11, reg.GetLevel());

    // No twelfth push; the stack stays as it was.
    EXPECT_FALSE(reg.CreateSubKey("L12"));
    EXPECT_EQ(REGKEYS_ERR_TOO_DEEP, reg.GetLastError());
    EXPECT_FALSE(reg.OpenSubKey("L12"));
    EXPECT_EQ(REGKEYS_ERR_TOO_DEEP, reg.GetLastError());
    EXPECT_EQ(11, reg.GetLevel());
    EXPECT_STREQ("L11", reg.GetKeyNameEx(nullptr));

    // Values are out of reach at the last level ...
    int value = 0;
    EXPECT_FALSE(reg.QueryDword(&value, "v"));
    EXPECT_EQ(REGKEYS_ERR_TOO_DEEP, reg.GetLastError());
    EXPECT_FALSE(reg.SetDword(1, "v"));
    EXPECT_EQ(REGKEYS_ERR_TOO_DEEP, reg.GetLastError());

    // ... but enumeration works there.
    HKEY child = nullptr;
    // CreateSubKey refuses to go deeper here, so the child is made with the Windows API below the
    // handle of the topmost level. That handle still belongs to reg; the test closes only the
    // child handle it received itself.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(reg.GetKeyHandle(-1), "Child", 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &child, nullptr));
    RegSetValueExA(child, "v", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2);
    RegCloseKey(child);
    EXPECT_STREQ("Child", reg.EnumSubKey(0));
    EXPECT_EQ(1, reg.GetSubKeyCount());

    char path[512];
    // Form 2 leaves out both the root and the level 0 name, so the text begins with the first
    // pushed key.
    ASSERT_EQ(0, reg.GetPath(path, sizeof path, 2));
    EXPECT_STREQ("L1\\L2\\L3\\L4\\L5\\L6\\L7\\L8\\L9\\L10\\L11", path);
}

TEST_F(RegKeysTest, PathText)
{
    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    ASSERT_TRUE(reg.CreateSubKey("A"));
    ASSERT_TRUE(reg.CreateSubKey("B"));
    char path[260];
    // The last argument picks where the text starts: 0 with the root's name, 1 with the level 0
    // path, 2 with the first pushed key.
    ASSERT_EQ(0, reg.GetPath(path, sizeof path, 0));
    EXPECT_EQ("HKEY_CURRENT_USER\\" + Path("A\\B"), path);
    ASSERT_EQ(0, reg.GetPath(path, sizeof path, 1));
    EXPECT_EQ(Path("A\\B"), path);
    ASSERT_EQ(0, reg.GetPath(path, sizeof path, 2));
    EXPECT_STREQ("A\\B", path);
    // Exactly enough room, then one byte less.
    EXPECT_EQ(0, reg.GetPath(path, 4, 2));
    EXPECT_EQ(-1, reg.GetPath(path, 3, 2));
    EXPECT_STREQ("", path);

    // Level names and their bounds.
    char name[8] = "junk";
    EXPECT_EQ(1, reg.GetKeyName(name, sizeof name, 1));
    EXPECT_STREQ("A", name);
    // One byte holds only the terminator, so the name "B" does not fit: the result is length 0 and
    // an empty string.
    EXPECT_EQ(0, reg.GetKeyName(name, 1, -1));
    EXPECT_STREQ("", name);
    // Levels 0 to 2 are open here. Level 3 lies above the top, and of the negative numbers tried,
    // -1 means the top while -2 is rejected.
    EXPECT_EQ(nullptr, reg.GetKeyNameEx(nullptr, 3));
    EXPECT_EQ(ERROR_INVALID_LEVEL, reg.GetLastError());
    EXPECT_EQ(nullptr, reg.GetKeyHandle(-2));
    EXPECT_EQ(ERROR_INVALID_LEVEL, reg.GetLastError());
    EXPECT_EQ(reg.GetKeyHandle(2), reg.GetKeyHandle(-1));
    EXPECT_NE(reg.GetKeyHandle(0), reg.GetKeyHandle(-1));
    char *copy = nullptr;
    // The Alloc form hands over a copy of the name that the caller owns and must release with
    // free.
    EXPECT_EQ(1, reg.GetKeyNameAlloc(&copy, 2));
    EXPECT_STREQ("B", copy);
    free(copy);

    // The root itself: an empty level-0 name gets no separator.
    ASSERT_TRUE(reg.Open(HKEY_USERS, "", 0));
    ASSERT_EQ(0, reg.GetPath(path, sizeof path, 0));
    EXPECT_STREQ("HKEY_USERS", path);
}

TEST_F(RegKeysTest, EnumerationAndWalkingSubKeys)
{
    MakeKey("a");
    MakeKey("b");
    MakeKey("c");
    // The explicit length matters: without it the string would end at the first zero byte and the
    // value would not get its four bytes.
    PutValue("one", REG_DWORD, std::string("\1\0\0\0", 4));
    PutValue("two", REG_SZ, std::string("xyz", 4));

    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 0));
    EXPECT_EQ(3, reg.GetSubKeyCount());
    EXPECT_EQ(2, reg.GetValueCount());

    // Walking with REGKEYS_NEXT visits every subkey once, then stops with
    // "no more items".
    std::set<std::string> seen;
    while (reg.OpenSubKey(REGKEYS_NEXT, true)) {
        seen.insert(reg.GetKeyNameEx(nullptr));
        // Closing the subkey makes the parent the top level again. Without this the next
        // REGKEYS_NEXT would look for subkeys inside the key just opened.
        ASSERT_TRUE(reg.CloseKey());
    }
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, reg.GetLastError());
    EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), seen);
    // EnumSubKey without an index shares its position with the walk above, so it is already at the
    // end and clears the current name too. ResetSubKeyEnum is needed before another pass.
    EXPECT_EQ(nullptr, reg.EnumSubKey());
    EXPECT_STREQ("", reg.GetName());
    EXPECT_TRUE(reg.ResetSubKeyEnum());
    EXPECT_NE(nullptr, reg.EnumSubKey());

    // Values: name, type and size; REGKEYS_NEXT does not advance.
    std::set<std::string> values;
    for (int i = 0; reg.EnumValue(i); ++i) {
        values.insert(reg.GetName());
        if (std::string(reg.GetName()) == "one") {
            EXPECT_EQ(static_cast<DWORD>(REG_DWORD), reg.GetValueType());
            EXPECT_EQ(4u, reg.GetValueSize());
        }
    }
    EXPECT_EQ((std::set<std::string>{"one", "two"}), values);
    // The name is copied into a string because the next EnumValue may reuse the buffer behind the
    // returned pointer. A value is still found here although the loop above ran past the end,
    // since it used explicit indexes.
    std::string first = reg.EnumValue(REGKEYS_NEXT);
    EXPECT_EQ(first, reg.EnumValue(REGKEYS_NEXT));

    char name[4];
    // Both value names have three characters, so the result does not depend on which comes first.
    // Four bytes are just enough, and with three the name is dropped whole instead of being cut.
    EXPECT_EQ(3, reg.EnumValueName(name, sizeof name, 0));
    EXPECT_EQ(0, reg.EnumValueName(name, 3, 0));
    EXPECT_STREQ("", name);
    int length = -1;
    // Index 5 is past the two values. The length is set to 0 even on failure, so the caller does
    // not keep its old -1.
    EXPECT_EQ(nullptr, reg.EnumValueEx(&length, 5));
    EXPECT_EQ(0, length);
    char *copy = nullptr;
    EXPECT_EQ(1, reg.EnumSubKeyAlloc(&copy, 0));
    ASSERT_NE(nullptr, copy);
    free(copy);
}

// Each copying form gives the name it enumerated with that name's own
// length, also right after a name of another length was enumerated.
TEST_F(RegKeysTest, EnumeratedNamesCarryTheirOwnLength)
{
    // The two names of each pair differ clearly in length, 1 against 8 for the subkeys and 1
    // against 10 for the values, so a length kept from the previous name cannot match by chance.
    MakeKey("k");
    MakeKey("key-long");
    PutValue("v", REG_SZ, std::string("x", 2));
    PutValue("value-long", REG_SZ, std::string("x", 2));
    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 0));

    for (bool subKeys : {false, true}) {
        SCOPED_TRACE(subKeys ? "subkeys" : "values");
        const std::set<std::string> names =
            subKeys ? std::set<std::string>{"k", "key-long"} : std::set<std::string>{"v", "value-long"};
        // Enumerates the other name first, so that a stale length would show.
        auto other = [&](int index) { subKeys ? reg.EnumSubKey(1 - index) : reg.EnumValue(1 - index); };
        for (int index = 0; index < 2; ++index) {
            // With two entries, 1 - index is always the other one. This is repeated before each of
            // the three forms, because the form tested before it has just enumerated the expected
            // name.
            other(index);
            char buffer[32];
            int length = subKeys ? reg.EnumSubKeyName(buffer, sizeof buffer, index)
                                 : reg.EnumValueName(buffer, sizeof buffer, index);
            const std::string name = buffer;
            // The test accepts either name at either index, so it does not depend on enumeration
            // order. The later forms are then compared with the name found here.
            EXPECT_EQ(1u, names.count(name)) << name;
            EXPECT_EQ(int(name.size()), length) << name;

            other(index);
            char *copy = nullptr;
            EXPECT_EQ(length, subKeys ? reg.EnumSubKeyAlloc(&copy, index) : reg.EnumValueNameAlloc(&copy, index));
            ASSERT_NE(nullptr, copy);
            EXPECT_EQ(name, copy);
            free(copy);

            other(index);
            int exLength = -1;
            const char *ex = subKeys ? reg.EnumSubKeyEx(&exLength, index) : reg.EnumValueEx(&exLength, index);
            ASSERT_NE(nullptr, ex);
            EXPECT_EQ(name, ex);
            EXPECT_EQ(length, exLength);
        }
    }
}

TEST_F(RegKeysTest, FindKeyInParentSetsTheParentsIndex)
{
    MakeKey("First");
    MakeKey("Second");
    MakeKey("Third");
    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 0));
    EXPECT_EQ(-1, reg.FindKeyInParent(-1));  // needs a parent
    // Registry key names ignore case, so this opens "Second". The search in the parent then has to
    // match the same way to find its index.
    ASSERT_TRUE(reg.OpenSubKey("SECOND"));
    // Sorted and insertion order agree for these names.
    EXPECT_EQ(1, reg.FindKeyInParent(-1));
    ASSERT_TRUE(reg.CloseKey());
    // The parent's walk goes on after the found key.
    ASSERT_TRUE(reg.OpenSubKey(REGKEYS_NEXT));
    EXPECT_STREQ("Third", reg.GetKeyNameEx(nullptr));
}

TEST_F(RegKeysTest, DeleteKeyRemovesWholeTrees)
{
    MakeKey("Tree\\A\\A1\\A2");
    MakeKey("Tree\\B");
    // A value deep inside the tree checks that keys holding data are removed as well as empty
    // ones.
    PutValue("v", REG_SZ, "x", "Tree\\A\\A1");
    MakeKey("Keep\\One");
    MakeKey("Keep\\Two\\Deep");

    CRegKeys reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path().c_str(), 1));
    ASSERT_TRUE(reg.DeleteKey("Tree"));
    EXPECT_FALSE(KeyExists("Tree"));
    // Deleting a tree by name leaves the current level unchanged, so the object can go straight on
    // to open "Keep".
    EXPECT_EQ(0, reg.GetLevel());

    ASSERT_TRUE(reg.OpenSubKey("Keep"));
    // REGKEYS_ALL deletes every subkey of the current key, nested ones included, but keeps the key
    // itself open and in place.
    ASSERT_TRUE(reg.DeleteKey(REGKEYS_ALL));
    EXPECT_TRUE(KeyExists("Keep"));
    EXPECT_EQ(0, reg.GetSubKeyCount());

    // With no subkey left, REGKEYS_NEXT has nothing to delete and must not
    // take the key itself.
    EXPECT_FALSE(reg.DeleteKey(REGKEYS_NEXT));
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, reg.GetLastError());
    // An empty name is refused for the same reason: the Windows API can take it to mean the open
    // key itself, and "Keep" has to survive.
    EXPECT_FALSE(reg.DeleteKey(""));
    EXPECT_TRUE(KeyExists("Keep"));
    EXPECT_FALSE(reg.DeleteKey("Missing"));
}

} // namespace
