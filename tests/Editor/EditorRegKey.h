// A private registry key below HKEY_CURRENT_USER for one test of the editor,
// created fresh and removed with everything below it afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qwtest {

// Derives one registry path from the running test's suite and name, and the helpers reach the
// registry through it. SetUp only clears what an earlier run left there; the key itself appears
// with the first write, since RegSetKeyValueA creates a missing subkey. A derived fixture with its
// own SetUp must call this one before using a helper, because the path is empty until then.
class EditorRegKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // GoogleTest puts slashes into the names of parameterized tests; the loop below turns them
        // into underscores, so Suite/0 becomes Suite_0.
        m_path = std::string("Software\\QW-EditorTests\\") + info->test_suite_name() + "." + info->name();
        for (char &c : m_path)
            if (c == '/')
                c = '_';
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
    }

    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, m_path.c_str());
    }

    // "HKEY_CURRENT_USER\<test key>[\sub]".
    std::string Rooted(const std::string &sub = "") const
    {
        return "HKEY_CURRENT_USER\\" + Path(sub);
    }

    std::string Path(const std::string &sub = "") const { return sub.empty() ? m_path : m_path + "\\" + sub; }

    void WriteString(const std::string &sub, const char *name, const char *value)
    {
        // The size counts the terminating null, as REG_SZ expects: "abc" is stored with 4 bytes.
        RegSetKeyValueA(HKEY_CURRENT_USER, Path(sub).c_str(), name, REG_SZ, value, (DWORD)strlen(value) + 1);
    }

    void WriteDword(const std::string &sub, const char *name, DWORD value)
    {
        RegSetKeyValueA(HKEY_CURRENT_USER, Path(sub).c_str(), name, REG_DWORD, &value, sizeof(value));
    }

    std::string m_path;
};

} // namespace qwtest
