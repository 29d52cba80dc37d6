// Helpers of the colouring tests: the test schemes imported from
// tests/fixtures/editor/schemes.reg, a colour-id index that matches their
// ids, and colour bytes written as one letter per byte.
#pragma once

#include "SysLib/RegExportFile.h"

#include "tests/Support/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qwtest {

// The settings key the fixture's schemes live in (below HKEY_CURRENT_USER).
const char *const kSchemeSettingsKey = "Software\\QW-EditorTests\\Syntax\\Text";
const char *const kSchemeTestRoot = "Software\\QW-EditorTests\\Syntax";

// Colour entries of the test table and the letters that show them; the
// scheme ids are 10 to 18 (see the fixture), 1 to 4 the view's own entries.
const char kEntryLetters[] = ".mwoKCSPNTBVL";
inline int EntryOfId(int id) { return id >= 1 && id <= 4 ? id - 1 : id >= 10 && id <= 18 ? id - 6 : -1; }

inline std::vector<unsigned char> TestIdIndex()
{
    std::vector<unsigned char> index(256, 0);
    for (int id = 0; id < 256; ++id)
        if (EntryOfId(id) >= 0)
            index[id] = static_cast<unsigned char>(EntryOfId(id) + 1);
    return index;
}

inline std::string ColorLetters(const unsigned char *colours, int count)
{
    std::string letters;
    for (int i = 0; i < count; ++i)
        letters += colours[i] < sizeof kEntryLetters - 1 ? kEntryLetters[colours[i]] : '?';
    return letters;
}

// Lines of a fixture file without their line ends.
inline std::vector<std::string> FixtureLines(const std::string &name)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(FixturePath(name), bytes)) << name;
    return TextLines(bytes);
}

// Imports the test schemes for one test and removes them afterwards.
class SchemeRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kSchemeTestRoot);
        CRegExportFile file;
        ASSERT_TRUE(file.ImportFile(FixturePath("editor/schemes.reg").c_str()));
        m_idIndex = TestIdIndex();
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kSchemeTestRoot);
        RegDeleteKeyA(HKEY_CURRENT_USER, kSchemeTestRoot);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QW-EditorTests");  // only when empty
    }
    const unsigned char *IdIndex() const { return m_idIndex.data(); }

    std::vector<unsigned char> m_idIndex;
};

} // namespace qwtest
