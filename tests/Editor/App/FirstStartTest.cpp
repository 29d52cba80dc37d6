// The first-start test of the editor's start-up.
#include "Editor/App/FirstStart.h"

#include "SysLib/RegKeys.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The application key names of this test, below both roots.
const char kRegistryKey[] = "QW-EditorFirstStartTest";
// Has to match the names SetUp gives to CRegKeys, or AddFormat would write where the tested code
// does not look.
const char kTextKey[] = "Software\\QW-EditorFirstStartTest\\Editor\\Text";

// Works on the real registry under a key name of its own. The tests that add keys below
// HKEY_LOCAL_MACHINE need a process that may write there.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRegKeys::SetAppKeyNames(kRegistryKey, "Editor");
        // Clears what an aborted run may have left, which would count as formats.
        RemoveKeys();
    }
    void TearDown() override
    {
        RemoveKeys();
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
    }
    static void RemoveKeys()
    {
        // The results are not checked, because the key is usually absent from at least one root.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteTreeA(root, "Software\\QW-EditorFirstStartTest");
    }
    static void AddFormat(HKEY root, const char *name)
    {
        HKEY key = nullptr;
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(RegCreateKeyExA(root, (std::string(kTextKey) + "\\" + name).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

} // namespace

TEST_F(FirstStart, TwoFormatKeysInEitherRootMeanConfigured)
{
    EXPECT_TRUE(FirstStart_NoFormats());
    AddFormat(HKEY_CURRENT_USER, ".Ext");
    EXPECT_TRUE(FirstStart_NoFormats()); // one subkey is not yet a format
    AddFormat(HKEY_CURRENT_USER, ".cpp");
    EXPECT_FALSE(FirstStart_NoFormats());

    // Empties the user root, so that the machine root alone has to decide.
    RemoveKeys();
    AddFormat(HKEY_LOCAL_MACHINE, ".Ext");
    AddFormat(HKEY_LOCAL_MACHINE, ".cpp");
    EXPECT_FALSE(FirstStart_NoFormats());
}

TEST_F(FirstStart, ConfigFilesAreFoundByName)
{
    qwtest::TempDir dir;
    std::string folder = dir.Path() + "\\";
    EXPECT_FALSE(FirstStart_HasConfigFiles(folder.c_str()));
    // The name lacks the "QW_" prefix and must not count. Both files are empty, so the contents
    // play no part.
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("Editor_C.reg"), ""));
    EXPECT_FALSE(FirstStart_HasConfigFiles(folder.c_str()));
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("QW_Editor_C.reg"), ""));
    EXPECT_TRUE(FirstStart_HasConfigFiles(folder.c_str()));
}
