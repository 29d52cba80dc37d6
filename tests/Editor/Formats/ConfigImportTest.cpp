// The configuration import: section headers rewritten to the user's key,
// UTF-16 files narrowed as the reader narrows them, files that name keys
// outside the application key refused whole, and the import run on files
// in a folder or in the tool collection's folder, to the machine's key or,
// without the right to write it, to the user's.
#include "Editor/Formats/ConfigImport.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

const std::string kMachineApp = std::string("HKEY_LOCAL_MACHINE\\") + kFormatTestApp;

// A configuration file with one format key below the machine's format key.
std::string FormatFile(const std::string &format, const std::string &header = "REGEDIT4")
{
    return header + "\r\n\r\n[" + kMachineApp + "\\Text\\" + format + "]\r\n\"FileType\"=\"" + format +
           " Datei\"\r\n";
}

bool KeyExists(HKEY root, const std::string &format)
{
    HKEY key = nullptr;
    std::string path = std::string(kFormatTestApp) + "\\Text\\" + format;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The text as UTF-16 with its mark, as a file holds it.
std::string Utf16File(const std::string &text)
{
    return Utf16Bytes(L"\xFEFF" + std::wstring(text.begin(), text.end()), false);
}

bool MachineReadOnly() { return false; }

// Runs the import with messages and collects the texts of the boxes it
// shows until the closing "Meldung".
std::vector<std::string> ImportShown(const std::string &folder, std::string &failures)
{
    std::vector<std::string> texts;
    DialogDriver driver([&](DialogDriver &d) {
        for (;;) {
            HWND box = nullptr;
            if (!d.WaitUntil([&] { return (box = FindDialog("Meldung")) || (box = FindDialog("Fehler")); })) {
                d.Fail("no message box");
                return;
            }
            char title[32] = "";
            GetWindowTextA(box, title, sizeof title);
            texts.push_back(std::string(title) + ": " + d.AllTexts(box));
            d.Click(box, IDOK);
            d.WaitGone(box);
            if (std::string(title) == "Meldung")
                return;
        }
    });
    ConfigImport_FromFolder(folder.c_str(), 1);
    failures = driver.Join();
    return texts;
}

bool Contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(ConfigImportText, RewritesMachineHeadersToTheUser)
{
    struct Case {
        const char *text;
        const char *rewritten;
    } cases[] = {
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text]\r\n\"a\"=\"b\"",
         "[HKEY_CURRENT_USER\\SOFTWARE\\QW\\Editor\\Text]\r\n\"a\"=\"b\""},
        {"  [hkey_local_machine\\software\\qw\\Editor]", "  [HKEY_CURRENT_USER\\SOFTWARE\\QW\\Editor]"},
        {"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\C]", "[-HKEY_CURRENT_USER\\SOFTWARE\\QW\\Editor\\Text\\C]"},
        {"\"v\"=\"[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\QW\"", "\"v\"=\"[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\QW\""},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]"},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Q", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Q"},
        {"a\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\X]\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Y]",
         "a\n[HKEY_CURRENT_USER\\SOFTWARE\\QW\\X]\n[HKEY_CURRENT_USER\\SOFTWARE\\QW\\Y]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rewritten, ConfigImport_RewriteToUser(c.text)) << c.text;
}

TEST(ConfigImportText, NarrowsUtf16AsTheReaderDoes)
{
    EXPECT_EQ("REGEDIT4\r\n", ConfigImport_NarrowText("REGEDIT4\r\n"));
    EXPECT_EQ("RE\xE4\xFF", ConfigImport_NarrowText(Utf16Bytes(L"\xFEFFRE\x00E4\x20AC", false)));
    EXPECT_EQ("REGEDIT4", ConfigImport_NarrowText(Utf16Bytes(L"REGEDIT4", false)));
}

TEST(ConfigImportText, AcceptsOnlySectionsBelowTheKey)
{
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\QW\\Editor";
    struct Case {
        const char *text;
        bool within;
    } cases[] = {
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text]\r\n\"a\"=\"[x]\"", true},
        {"REGEDIT4\r\n[hkey_local_machine\\software\\qw\\editor]", true},
        {"REGEDIT4\r\n [-HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\Old]", true},
        {"REGEDIT4\r\n; [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft] in a comment", true},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\EditorX]", false},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW]", false},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]", false},
        {"REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]", false},
        {"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\QW\\Editor]", false},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text", false},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\r\n]", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.within, ConfigImport_SectionsWithin(c.text, key)) << c.text;
}

class ConfigImport : public FormatRegistry {
protected:
    void TearDown() override
    {
        ConfigImport_MachineWritable = m_writable;
        FormatRegistry::TearDown();
    }
    void SetToolsPath(HKEY root, const std::string &folder)
    {
        std::string tools = std::string(kFormatTestRoot) + "\\QW-Tools";
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(root, tools.c_str(), "Path", REG_SZ, folder.c_str(),
                                                 (DWORD)folder.size() + 1));
    }

    bool (*m_writable)() = ConfigImport_MachineWritable;
    TempDir m_dir;
};

TEST_F(ConfigImport, AppliesEveryFileToTheMachineKey)
{
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_A.reg"), FormatFile("A")));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_B.reg"),
                               Utf16File(FormatFile("B", "Windows Registry Editor Version 5.00"))));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("Other.reg"), FormatFile("C")));
    std::string failures;
    std::vector<std::string> texts = ImportShown(m_dir.Path() + "\\", failures);
    EXPECT_EQ("", failures);
    ASSERT_EQ(1u, texts.size());
    EXPECT_TRUE(Contains(texts[0], "Es wurten 2 Formate konfiguriert.")) << texts[0];
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "B"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "C")); // not a configuration file by name
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "A"));
}

TEST_F(ConfigImport, WithoutMachineRightsTheUserKeyGetsTheFiles)
{
    ConfigImport_MachineWritable = MachineReadOnly;
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_A.reg"), FormatFile("A")));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_B.reg"), Utf16File(FormatFile("B"))));
    EXPECT_EQ(2, ConfigImport_FromFolder((m_dir.Path() + "\\").c_str(), 0));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "A"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "B"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "B"));
}

TEST_F(ConfigImport, RefusedFilesAreReportedAndLeaveNothing)
{
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_1.reg"), FormatFile("Good")));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_2.reg"), FormatFile("BadHeader", "REGEDIT9")));
    // A file that also names a key outside the application key is refused
    // whole: its format key is not written either.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_3.reg"),
                               FormatFile("Foreign") + "\r\n[HKEY_LOCAL_MACHINE\\" + kFormatTestRoot +
                                   "\\Other]\r\n\"x\"=\"y\"\r\n"));
    std::string failures;
    std::vector<std::string> texts = ImportShown(m_dir.Path() + "\\", failures);
    EXPECT_EQ("", failures);
    ASSERT_EQ(3u, texts.size());
    EXPECT_TRUE(Contains(texts[0], "QW_Editor_2.reg") && Contains(texts[0], "Fehler")) << texts[0];
    EXPECT_TRUE(Contains(texts[1], "QW_Editor_3.reg")) << texts[1];
    EXPECT_TRUE(Contains(texts[2], "Es wurten 1 Formate konfiguriert.")) << texts[2];
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Good"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "BadHeader"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Foreign"));
    HKEY other = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kFormatTestRoot) + "\\Other").c_str(), 0,
                                           KEY_READ, &other));
}

TEST_F(ConfigImport, FallsBackToTheToolCollectionFolder)
{
    TempDir tools;
    ASSERT_TRUE(CreateDirectoryA(tools.File("Editor").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(tools.File("Editor\\QW_Editor_T.reg"), FormatFile("T")));
    std::string empty = m_dir.Path() + "\\";

    // A folder the user names does not feed the machine's key.
    SetToolsPath(HKEY_CURRENT_USER, tools.Path());
    std::string failures;
    std::vector<std::string> texts = ImportShown(empty, failures);
    EXPECT_EQ("", failures);
    ASSERT_EQ(1u, texts.size());
    EXPECT_TRUE(Contains(texts[0], "Es wurden keine Formate gefunden !")) << texts[0];
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "T"));

    // It does feed the user's own key.
    ConfigImport_MachineWritable = MachineReadOnly;
    EXPECT_EQ(1, ConfigImport_FromFolder(empty.c_str(), 0));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "T"));

    // The machine's "Path" serves the machine's key.
    ConfigImport_MachineWritable = m_writable;
    SetToolsPath(HKEY_LOCAL_MACHINE, tools.Path());
    EXPECT_EQ(1, ConfigImport_FromFolder(empty.c_str(), 0));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "T"));
}
