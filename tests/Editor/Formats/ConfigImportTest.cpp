// The configuration import: section headers rewritten to the user's key,
// UTF-16 files narrowed as the reader narrows them, sections of keys other
// than the application and dictionary keys left out, and the import run on files
// in a folder or in the tool collection's folder, to the machine's key or,
// without the right to write it, to the user's.
#include "Editor/Formats/ConfigImport.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A wide text as UTF-8, for a failure's message.
std::string Narrow(const std::wstring &text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes((size_t)std::max(n, 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

// What stays of lines left out: their breaks.
std::string BreaksOf(const std::string &text)
{
    std::string breaks;
    for (char c : text)
        if (c == '\r' || c == '\n')
            breaks += c;
    return breaks;
}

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

// UTF-16 text keeps every character, also in the headers that the
// rewrite and the section filter read.
TEST(ConfigImportText, Utf16TextStaysWhole)
{
    std::wstring text;
    EXPECT_FALSE(ConfigImport_Utf16Text("REGEDIT4\r\n", text));
    struct Case {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {Utf16Bytes(L"\xFEFFRE\x00E4\x20AC", false), L"RE\x00E4\x20AC"},
        {Utf16Bytes(L"REGEDIT4", false), L"REGEDIT4"},
        {Utf16Bytes(L"\xFEFFR\x03C9", false) + "Q", L"R\x03C9"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(ConfigImport_Utf16Text(c.bytes, text)) << c.bytes.size();
        EXPECT_EQ(c.text, text) << c.bytes.size();
    }

    // A header naming a key below the application key with a character
    // above U+00FF is rewritten and kept as it is; one beside the key, with
    // such a character where the key's name ends, is left out.
    const std::wstring app = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor";
    const std::wstring user = L"HKEY_CURRENT_USER\\SOFTWARE\\QW\\Editor";
    const std::wstring file = L"Windows Registry Editor Version 5.00\r\n[" + app +
                              L"\\Text\\\x20AC\x03C9]\r\n\"Probe\"=\"5\x20AC\"\r\n[" + app +
                              L"\x03C9]\r\n\"x\"=\"y\"\r\n";
    const std::wstring rewritten = ConfigImport_RewriteToUser(file);
    EXPECT_EQ(L"Windows Registry Editor Version 5.00\r\n[" + user + L"\\Text\\\x20AC\x03C9]\r\n\"Probe\"=\"5\x20AC\"\r\n[" +
                  user + L"\x03C9]\r\n\"x\"=\"y\"\r\n",
              rewritten);
    ConfigSectionsW sections = ConfigImport_KeepSections(rewritten, {user});
    EXPECT_EQ(L"Windows Registry Editor Version 5.00\r\n[" + user + L"\\Text\\\x20AC\x03C9]\r\n\"Probe\"=\"5\x20AC\"\r\n\r\n\r\n",
              sections.text);
    EXPECT_EQ(1, sections.kept);
    EXPECT_EQ(std::vector<std::wstring>{L"[" + user + L"\x03C9]"}, sections.refused);
}

TEST(ConfigImportText, KeepsOnlySectionsBelowTheKeys)
{
    const std::vector<std::string> keys = {"HKEY_LOCAL_MACHINE\\Software\\QW\\Editor",
                                           "HKEY_LOCAL_MACHINE\\Software\\QW\\Dictionary"};
    const std::string body = "\r\n\"a\"=\"[x]\"\r\n";
    struct Case {
        const char *header;
        bool kept;
    } cases[] = {
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text]", true},
        {"[hkey_local_machine\\software\\qw\\editor]", true},
        {" [-HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\Old]", true},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Dictionary\\Deutsch]", true},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\EditorX]", false},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW]", false},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]", false},
        {"[-HKEY_LOCAL_MACHINE\\SOFTWARE]", false},
        {"[HKEY_CURRENT_USER\\Software\\QW\\Editor]", false},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text", false},
        // The reader ends a path at the line's last ']': a key beside the
        // application key is not passed off as the key itself.
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor]Escape]", false},
        {"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor]Escape]", false},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\a]b]", true},
    };
    for (const Case &c : cases) {
        const std::string text = "REGEDIT4\r\n" + std::string(c.header) + body;
        ConfigSections sections = ConfigImport_KeepSections(text, keys);
        EXPECT_EQ(c.kept ? text : "REGEDIT4\r\n" + BreaksOf(c.header + body), sections.text) << c.header;
        EXPECT_EQ(c.kept ? 1 : 0, sections.kept) << c.header;
        EXPECT_EQ(c.kept ? std::vector<std::string>{} : std::vector<std::string>{c.header}, sections.refused)
            << c.header;
    }

    // A foreign section between two kept ones goes with all its lines; a
    // bracket in a comment starts no section.
    ConfigSections mixed = ConfigImport_KeepSections(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\A]\n\"a\"=\"1\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.txt]\n@=\"x\"\n; [HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\B]\n\"b\"=\"2\"",
        keys);
    EXPECT_EQ("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\A]\n\"a\"=\"1\"\n\n\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\B]\n\"b\"=\"2\"",
              mixed.text);
    EXPECT_EQ(2, mixed.kept);
    EXPECT_EQ(std::vector<std::string>{"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.txt]"}, mixed.refused);
}

// What a box lists is cut to a length a message box shows: Wine's message
// box failed on a header of 40,000 characters and took the editor with it.
// A header of a UTF-16 file is named with every character, so that two
// refused keys that differ only beyond the ANSI code page stay apart.
TEST(ConfigImportText, ReportsAreCutToAReadableLength)
{
    const std::wstring longHeader = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::wstring(40000, L'K') + L"]";
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\QW_Editor_lang.reg";
    ConfigFileResult refused;
    refused.applied = true;
    refused.refused = std::vector<std::wstring>(25, longHeader);
    refused.skippedLines.resize(1000);
    for (int i = 0; i < 1000; ++i)
        refused.skippedLines[i] = 2 * i + 3;
    ConfigFileResult unreadable;
    unreadable.unreadable = true;
    ConfigFileResult wide;
    wide.refused = {L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\x03C9]",
                    L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\x03C8]"};
    // Characters of two units each from the one where the cut falls inside.
    ConfigFileResult pairs;
    std::wstring pairHeader = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::wstring(47, L'K');
    for (int i = 0; i < 40; ++i)
        pairHeader += L"\xD83D\xDE00";
    pairs.refused = {pairHeader + L"]"};
    struct Case {
        const char *what;
        std::string path;
        ConfigFileResult result;
        std::vector<const wchar_t *> shows;
    } cases[] = {
        {"long path", longPath, unreadable, {L"QW_Editor_lang.reg", L"C:\\ddd", L"ist fehlerhaft"}},
        {"long lists", "C:\\QW_Editor_a.reg", refused,
         {L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\KKK", L"...", L"(und 15 weitere)", L"3, 5, 7", L"(und 980 weitere)",
          L"Die übrigen Zeilen wurden geladen."}},
        {"headers beyond 8 bits", "C:\\QW_Editor_\xE4.reg", wide,
         {L"QW_Editor_\x00E4.reg", L"nennt fremde Schlüssel", L"\\Editor\x03C9]", L"\\Editor\x03C8]",
          L"Sonst wurde nichts geladen."}},
        {"a cut inside a pair of units", "C:\\QW_Editor_b.reg", pairs, {L"KKK...", L"nennt fremde Schlüssel"}},
    };
    for (const Case &c : cases) {
        const std::wstring text = ConfigImport_ReportText(c.path, c.result);
        EXPECT_LT(text.size(), 2000u) << c.what;
        // Every character is whole: no half of a pair stands alone.
        for (size_t i = 0; i < text.size(); ++i) {
            const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
            const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            EXPECT_FALSE(low || (high && !paired)) << c.what << " at " << i;
            i += paired ? 1 : 0;
        }
        for (const wchar_t *part : c.shows)
            EXPECT_NE(std::wstring::npos, text.find(part)) << c.what << ": " << Narrow(part) << "\n" << Narrow(text);
    }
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
    // Characters above U+00FF reach the user's key whole, in a key's name too.
    const std::wstring wideApp(kMachineApp.begin(), kMachineApp.end());
    const std::wstring probe = L"Preis 5\x20AC, \x03C9, \x00E4\x00F6";
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_C.reg"),
                               Utf16Bytes(L"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[" + wideApp +
                                              L"\\Text\\C\x03C9]\r\n\"Probe\"=\"" + probe + L"\"\r\n",
                                          false)));
    EXPECT_EQ(3, ConfigImport_FromFolder((m_dir.Path() + "\\").c_str(), 0));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "A"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "B"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "B"));
    const std::string app(kFormatTestApp);
    const std::wstring format = std::wstring(app.begin(), app.end()) + L"\\Text\\C\x03C9";
    wchar_t value[64] = L"";
    DWORD size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_CURRENT_USER, format.c_str(), L"Probe", RRF_RT_REG_SZ, nullptr, value, &size));
    EXPECT_EQ(probe, value);
}

TEST_F(ConfigImport, ForeignSectionsAreLeftOutAndReported)
{
    const std::string root = std::string("HKEY_LOCAL_MACHINE\\") + kFormatTestRoot;
    const std::string dictionary = root + "\\Dictionary\\Deutsch";
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_1.reg"),
                               FormatFile("Good") + "\r\n[" + dictionary + "]\r\n\"IsDictionary\"=dword:00000001\r\n"));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_2.reg"), FormatFile("BadHeader", "REGEDIT9")));
    // The format key of a file goes in; its sections for other keys do not.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_3.reg"),
                               FormatFile("Mixed") + "\r\n[" + root + "\\Other]\r\n\"x\"=\"y\"\r\n[" + root +
                                   "\\Third]\r\n\"z\"=\"w\"\r\n"));
    // A file of foreign sections alone applies nothing and is not counted.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("QW_Editor_4.reg"),
                               "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.qw]\r\n@=\"x\"\r\n"));
    std::string failures;
    std::vector<std::string> texts = ImportShown(m_dir.Path() + "\\", failures);
    EXPECT_EQ("", failures);
    ASSERT_EQ(4u, texts.size());
    EXPECT_TRUE(Contains(texts[0], "QW_Editor_2.reg") && Contains(texts[0], "ist fehlerhaft")) << texts[0];
    EXPECT_TRUE(Contains(texts[1], "QW_Editor_3.reg") && Contains(texts[1], ("[" + root + "\\Other]").c_str()) &&
                Contains(texts[1], ("[" + root + "\\Third]").c_str()) && !Contains(texts[1], "Mixed"))
        << texts[1];
    EXPECT_TRUE(Contains(texts[2], "QW_Editor_4.reg") && Contains(texts[2], "Classes\\.qw]")) << texts[2];
    EXPECT_TRUE(Contains(texts[3], "Es wurten 2 Formate konfiguriert.")) << texts[3];
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Good"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Mixed"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "BadHeader"));
    DWORD isDictionary = 0, size = sizeof isDictionary;
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_LOCAL_MACHINE, (std::string(kFormatTestRoot) + "\\Dictionary\\Deutsch").c_str(),
                                          "IsDictionary", RRF_RT_REG_DWORD, nullptr, &isDictionary, &size));
    EXPECT_EQ(1u, isDictionary);
    for (const char *foreign : {"\\Other", "\\Third"}) {
        HKEY other = nullptr;
        EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kFormatTestRoot) + foreign).c_str(), 0,
                                               KEY_READ, &other))
            << foreign;
    }
    HKEY classes = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, ".qw", 0, KEY_READ, &classes));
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

// What the boxes say agrees with what the registry holds: a file whose good
// lines were applied is counted and names the lines it passed over; a file
// refused whole applied nothing; a section beside the application key is
// neither created nor deleted.
TEST_F(ConfigImport, ReportsAgreeWithTheRegistry)
{
    const std::string app = kMachineApp;
    const std::string sibling = std::string(kFormatTestRoot) + "\\Editor]Escape";
    HKEY kept = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (sibling + "\\Kept").c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &kept, nullptr));
    RegCloseKey(kept);
    struct Case {
        const char *what;
        std::string file;
        std::vector<const char *> says;  // parts of the file's "Fehler" box; none: no box
        int counted;
        const char *format;              // a format key the file creates, when applied
        const char *absent;              // a key beside the application key that must not be made
    } cases[] = {
        {"bad dword line",
         "REGEDIT4\r\n[" + app + "\\Text\\Good]\r\n\"a\"=dword:00000001\r\n\"b\"=dword:zzzz\r\n",
         {"Diese Zeilen sind fehlerhaft und wurden übergangen :\n\n4\n", "Die übrigen Zeilen wurden geladen."},
         1, "Good", nullptr},
        {"lines counted across a foreign section",
         "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.qw]\r\n@=\"x\"\r\n[" + app +
             "\\Text\\Late]\r\n\"a\"=dword:zzzz\r\n",
         {"Classes\\.qw]", ":\n\n5\n"}, 1, "Late", nullptr},
        {"bad header", "REGEDIT9\r\n[" + app + "\\Text\\Never]\r\n", {"ist fehlerhaft"}, 0, nullptr, nullptr},
        {"second bracket", "REGEDIT4\r\n[" + app + "]Escape\\Made]\r\n\"a\"=\"b\"\r\n",
         {"Escape\\Made]", "Sonst wurde nichts geladen."}, 0, nullptr, "\\Made"},
        {"second bracket deleting", "REGEDIT4\r\n[-" + app + "]Escape\\Kept]\r\n", {"Escape\\Kept]"}, 0,
         nullptr, nullptr},
        {"long header", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::string(40000, 'K') + "]\r\n",
         {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\KKKK", "K...\n"}, 0, nullptr, nullptr},
        {"clean file", "REGEDIT4\r\n[" + app + "\\Text\\Clean]\r\n\"a\"=\"b\"\r\n", {}, 1, "Clean", nullptr},
    };
    for (const Case &c : cases) {
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.File("QW_Editor_case.reg"), c.file));
        std::string failures;
        std::vector<std::string> texts = ImportShown(dir.Path() + "\\", failures);
        EXPECT_EQ("", failures) << c.what;
        ASSERT_EQ(c.says.empty() ? 1u : 2u, texts.size()) << c.what;
        EXPECT_LT(texts[0].size(), 2000u) << c.what;
        for (const char *part : c.says)
            EXPECT_TRUE(Contains(texts[0], part)) << c.what << ": " << part << "\n" << texts[0];
        EXPECT_TRUE(Contains(texts.back(), ("Es wurten " + std::to_string(c.counted) + " Formate").c_str()))
            << c.what << ": " << texts.back();
        if (c.format) {
            EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, c.format)) << c.what;
        }
        if (c.absent) {
            HKEY made = nullptr;
            EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (sibling + c.absent).c_str(), 0, KEY_READ, &made))
                << c.what;
        }
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Never"));
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (sibling + "\\Kept").c_str(), 0, KEY_READ, &kept));
    RegCloseKey(kept);
}
