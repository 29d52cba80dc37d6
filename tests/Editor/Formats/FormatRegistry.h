// A private application key for the format tests, below both roots: the
// registry key name "QW-EditorFormatTest" stands for the editor's "QW", so
// the format key is "Software\QW-EditorFormatTest\Editor\Text".
#pragma once

#include "SysLib/RegExportFile.h"
#include "SysLib/RegKeys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qwtest {

const char kFormatTestRoot[] = "Software\\QW-EditorFormatTest";
const char kFormatTestApp[] = "Software\\QW-EditorFormatTest\\Editor";

class FormatRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRegKeys::SetAppKeyNames("QW-EditorFormatTest", "Editor");
        RemoveKeys();
    }
    void TearDown() override
    {
        RemoveKeys();
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
    }
    static void RemoveKeys()
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            RegDeleteTreeA(root, kFormatTestRoot);
            RegDeleteKeyA(root, kFormatTestRoot);
        }
    }
    // Imports registry text whose sections are written relative to a root:
    // "HKLM:Cpp" stands for "[HKEY_LOCAL_MACHINE\<app>\Text\Cpp]", "HKCU:"
    // for the user's format key itself; other lines are taken as they are.
    static void Import(const std::string &lines)
    {
        std::string text = "REGEDIT4\r\n";
        size_t start = 0;
        while (start < lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos)
                end = lines.size();
            std::string line = lines.substr(start, end - start);
            if (line.compare(0, 5, "HKLM:") == 0 || line.compare(0, 5, "HKCU:") == 0) {
                std::string root = line[2] == 'L' ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
                std::string sub = line.substr(5);
                line = "[" + root + kFormatTestApp + "\\Text" + (sub.empty() ? "" : "\\" + sub) + "]";
            }
            text += line + "\r\n";
            start = end + 1;
        }
        CRegExportFile file;
        ASSERT_TRUE(file.ImportText(text.c_str(), static_cast<int>(text.size())));
    }
};

} // namespace qwtest
