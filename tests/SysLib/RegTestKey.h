// A private registry key below HKEY_CURRENT_USER for one test, created
// fresh in SetUp and removed with everything below it in TearDown.  Built on
// the plain registry calls so that it does not depend on the code it tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qwtest {

// Parent of every test key of this executable.
const char *const kRegTestRoot = "Software\\QW-SysLibTests";

class RegTestKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::string(kRegTestRoot) + "\\" + info->test_suite_name() + "." + info->name();
        for (char &c : m_path)
            if (c == '/')
                c = '_';
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
    }

    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kRegTestRoot);  // only when empty
    }

    // Path of the test key below HKEY_CURRENT_USER, or of a key below it.
    std::string Path(const std::string &sub = "") const { return sub.empty() ? m_path : m_path + "\\" + sub; }

    bool KeyExists(const std::string &sub) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    void MakeKey(const std::string &sub) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
    }

    // Stores exactly these bytes under the test key (or a key below it).  A
    // non-NUL byte follows them, because the registry keeps a NUL that
    // directly follows string data as part of the value.
    void PutValue(const char *name, DWORD type, const std::string &bytes, const std::string &sub = "") const
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, KEY_ALL_ACCESS, &key));
        std::string padded = bytes + "#";
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(padded.data()),
                                                static_cast<DWORD>(bytes.size())));
        RegCloseKey(key);
    }

    // Reads a value's raw bytes through the wide interface; false when missing.
    bool GetValueW(const wchar_t *name, DWORD *type, std::string &bytes, const std::string &sub = "") const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        BYTE data[4096];
        DWORD size = sizeof data;
        LONG result = RegQueryValueExW(key, name, nullptr, type, data, &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return false;
        bytes.assign(reinterpret_cast<char *>(data), size);
        return true;
    }

    bool ValueExists(const char *name, const std::string &sub = "") const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        LONG result = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }

    std::string m_path;
};

} // namespace qwtest
