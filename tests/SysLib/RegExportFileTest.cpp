// Tests of registry export text: import of every data form, encodings,
// deletion, malformed input, substitution, export round trips in both
// formats, and the registry editor's own import and export as a peer.
#include "SysLib/RegExportFile.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using qwtest::FixturePath;
using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

const char kRoot[] = "Software\\QW-SysLibTests\\RegImport";
const wchar_t kRootW[] = L"Software\\QW-SysLibTests\\RegImport";
const std::string kSection = std::string("HKEY_CURRENT_USER\\") + kRoot;
// A key right below the root, which one fixture deletes.
const char kTopKey[] = "QW-SysLibTests-Top";
// Where a short root name in that fixture would wrongly lead.
const char kShortNamePath[] = "HKCU\\Software\\QW-SysLibTests\\RegImport\\Lines\\Short";

bool UserKeyExists(const std::string &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class RegExportFileTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        RegDeleteKeyA(HKEY_CURRENT_USER, kRoot);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QW-SysLibTests");
        RegDeleteTreeA(HKEY_CURRENT_USER, kTopKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kTopKey);
        // Made only by a faulty import; the empty keys above it go too.
        RegDeleteTreeA(HKEY_CURRENT_USER, "HKCU\\Software\\QW-SysLibTests");
        RegDeleteKeyA(HKEY_CURRENT_USER, "HKCU\\Software\\QW-SysLibTests");
        RegDeleteKeyA(HKEY_CURRENT_USER, "HKCU\\Software");
        RegDeleteKeyA(HKEY_CURRENT_USER, "HKCU");
    }

    // Value bytes as the narrow interface reads them; "-" when missing.
    static std::string Value(const std::string &sub, const char *name, DWORD *type = nullptr)
    {
        HKEY key = nullptr;
        std::string path = std::string(kRoot) + (sub.empty() ? "" : "\\" + sub);
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "-";
        DWORD size = 0;
        DWORD stored = 0;
        LONG result = RegQueryValueExA(key, name, nullptr, &stored, nullptr, &size);
        std::string data(size, '\0');
        if (result == ERROR_SUCCESS)
            result = RegQueryValueExA(key, name, nullptr, &stored, reinterpret_cast<BYTE *>(&data[0]), &size);
        RegCloseKey(key);
        if (type)
            *type = stored;
        return result == ERROR_SUCCESS ? data.substr(0, size) : "-";
    }

    // A string value without the terminator the registry may keep.
    static std::string Text(const std::string &sub, const char *name)
    {
        std::string v = Value(sub, name);
        if (v != "-" && !v.empty() && v.back() == '\0')
            v.pop_back();
        return v;
    }

    // A value's bytes through the wide interface as UTF-16 units; L"-" when
    // missing.
    static std::wstring ValueW(const std::wstring &sub, const wchar_t *name, DWORD *type = nullptr)
    {
        HKEY key = nullptr;
        std::wstring path = std::wstring(kRootW) + (sub.empty() ? L"" : L"\\" + sub);
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return L"-";
        DWORD size = 0;
        LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
        std::wstring data((size + 1) / 2, L'\0');
        if (result == ERROR_SUCCESS && size > 0)
            result = RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE *>(&data[0]), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? data : L"-";
    }

    static bool KeyExists(const std::string &sub) { return UserKeyExists(std::string(kRoot) + "\\" + sub); }

    static void Make(const std::string &sub, const char *name, DWORD type, const std::string &bytes)
    {
        HKEY key = nullptr;
        std::string path = std::string(kRoot) + "\\" + sub;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        if (name || type) {
            std::string padded = bytes + "#";  // exactly these bytes, no added NUL
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(padded.data()),
                           static_cast<DWORD>(bytes.size()));
        }
        RegCloseKey(key);
    }

    bool Import(const std::string &text)
    {
        CRegExportFile file;
        return file.ImportText(text.data(), static_cast<int>(text.size()));
    }
};

TEST_F(RegExportFileTest, Headers)
{
    struct Case {
        const char *start;
        bool accepted;
    } cases[] = {
        {" \t\r\n\r\nregedit4\r\n", true},
        {"Windows Registry Editor Version 5.00\r\n", true},
        {"CFGEDIT4 ", true},
        {"REGEDIT4", true},
        {"REGEDIT4x\r\n", false},
        {"REGEDIT\r\n", false},
        {"; REGEDIT4\r\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        std::string text = std::string(c.start) + "\r\n[" + kSection + "\\H]\r\n\"v\"=dword:1\r\n";
        EXPECT_EQ(c.accepted, Import(text)) << c.start;
        // A rejected text applies nothing.
        EXPECT_EQ(c.accepted, KeyExists("H")) << c.start;
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
}

TEST_F(RegExportFileTest, ImportsEveryDataForm)
{
    Make("Main", "Gone", REG_SZ, "old");
    Make("Main\\Keep", nullptr, 0, "");
    Make("Doomed\\Sub\\Deep", "v", REG_DWORD, std::string(4, '\1'));
    Make("Doomed\\Other", nullptr, 0, "");

    CRegExportFile file;
    // The good lines are applied; the others are reported by number.
    EXPECT_FALSE(file.ImportFile(FixturePath("reg_import.reg").c_str()));
    EXPECT_EQ(file.SkippedLines(), (std::vector<int>{5, 10, 15, 20, 21, 22, 23, 25, 26}));

    DWORD type = 0;
    EXPECT_EQ("x", Text("Main", nullptr));
    EXPECT_EQ(std::string("\x1F\0\0\0", 4), Value("Main", "Dw", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ("-", Value("Main", "NoDigits"));
    EXPECT_EQ(std::string("\1\2\3", 3), Value("Main", "Bin", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_EQ(std::string("A\0\0", 3), Value("Main", "Multi", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    EXPECT_EQ("a\r\nb\"c\\d\\q", Text("Main", "Esc"));
    EXPECT_EQ("-", Value("Main", "Tail"));
    EXPECT_EQ("-", Value("Main", "Gone"));
    EXPECT_EQ(std::string("\x0a\x0b", 2), Value("Main", "Stop"));
    EXPECT_EQ("yes", Text("Main", "Spaced"));
    EXPECT_EQ("-", Value("Main", "Bad"));
    EXPECT_EQ("-", Value("Main", "NoEq"));
    EXPECT_EQ("-", Value("Main", "Unknown"));
    EXPECT_EQ("-", Value("Main", "HexNoColon"));
    EXPECT_TRUE(KeyExists("Main\\Keep"));

    // Values after a broken or a deleting section go nowhere.
    EXPECT_FALSE(KeyExists("Broken"));
    EXPECT_EQ("-", Value("Main", "AfterBroken"));
    EXPECT_FALSE(KeyExists("Doomed"));
    EXPECT_EQ("-", Value("Main", "AfterDelete"));
    EXPECT_EQ(std::string("\7\0\0\0", 4), Value("Last", "Final"));
    EXPECT_EQ("-", Value("", "Stray"));

    EXPECT_FALSE(file.ImportFile(FixturePath("missing.reg").c_str()));
    EXPECT_TRUE(file.SkippedLines().empty());
}

TEST_F(RegExportFileTest, Utf16Text)
{
    std::string narrow = "REGEDIT4\r\n\r\n[" + kSection + "\\Wide]\r\n\"Name\"=\"\x01\x20\xE4\"\r\n";
    std::string wide;
    for (char c : narrow)
        wide += std::string(1, c) + '\0';
    // The \x01\x20 pair becomes the unit U+2001 above 255.
    size_t at = wide.find(std::string("\x01\0\x20\0", 4));
    ASSERT_NE(std::string::npos, at);
    wide.replace(at, 4, std::string("\x01\x20", 2));

    TempDir dir;
    // Units above 255 reach the registry unchanged.
    const std::wstring expected(L"\x2001\xE4\0", 3);
    for (bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        std::string bytes = (mark ? std::string("\xFF\xFE") : std::string()) + wide;
        ASSERT_TRUE(WriteFileBytes(dir.File("w.reg"), bytes));
        CRegExportFile file;
        ASSERT_TRUE(file.ImportFile(dir.File("w.reg").c_str()));
        EXPECT_EQ(expected, ValueW(L"Wide", L"Name"));
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);

        ASSERT_TRUE(file.ImportMemory(static_cast<int>(bytes.size()), bytes.data(), -1));
        EXPECT_EQ(expected, ValueW(L"Wide", L"Name"));
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
    CRegExportFile file;
    EXPECT_FALSE(file.ImportMemory(4, "REGE", 2));
}

TEST_F(RegExportFileTest, Substitution)
{
    struct Hook {
        static const char *Answer(const char *name)
        {
            if (strcmp(name, "Dir") == 0)
                return "Tools";
            if (strcmp(name, "Num") == 0)
                return "2A";
            return nullptr;
        }
    };
    RegSubstituteHookA = Hook::Answer;
    std::string text = "CFGEDIT4\r\n[" + kSection + "\\$(Dir)Sub]\r\n"
                       "\"Path\"=\"$(Dir)\\\\bin $$5 $(Unknown)x $(open\"\r\n"
                       "\"Num\"=dword:$(Num)\r\n";
    EXPECT_TRUE(Import(text));
    RegSubstituteHookA = nullptr;
    ASSERT_TRUE(KeyExists("ToolsSub"));
    std::string sub = "ToolsSub";
    // "$$" is a dollar, unknown references vanish, an unclosed one stays.
    EXPECT_EQ("Tools\\bin $5 x $(open", Text(sub, "Path"));
    EXPECT_EQ(std::string("\x2A\0\0\0", 4), Value(sub, "Num"));

    // REGEDIT4 text is never substituted.
    RegSubstituteHookA = Hook::Answer;
    EXPECT_TRUE(Import("REGEDIT4\r\n[" + kSection + "\\Plain]\r\n\"P\"=\"$(Dir)\"\r\n"));
    RegSubstituteHookA = nullptr;
    EXPECT_EQ("$(Dir)", Text("Plain", "P"));
}

TEST_F(RegExportFileTest, EscapeHelpers)
{
    char out[32];
    EXPECT_EQ(12, Reg_EscapeString(out, sizeof out, "a\\b\"c\r\nd", 8));
    EXPECT_STREQ("a\\\\b\\\"c\\r\\nd", out);
    // Stops while fewer than three bytes of room remain.
    EXPECT_EQ(2, Reg_EscapeString(out, 5, "abcdef", 6));
    EXPECT_STREQ("ab", out);
    EXPECT_EQ(0, Reg_EscapeString(out, 0, "x", 1));

    memset(out, 0, sizeof out);
    // Unknown escapes keep their backslash; the closing quote ends the text.
    EXPECT_EQ(8, Reg_UnescapeString(out, sizeof out, "\"a\\\\b\\\"c\\r\\x\" tail"));
    EXPECT_EQ(std::string("a\\b\"c\r\\x"), std::string(out, 8));
    EXPECT_EQ(3, Reg_UnescapeString(out, 3, "abcdef"));
}

TEST_F(RegExportFileTest, ExportImportExportIsStable)
{
    std::string binary40;
    for (int i = 0; i < 40; ++i)
        binary40 += static_cast<char>(i * 9);
    Make("Tree", nullptr, REG_SZ, "default");
    Make("Tree", "Text", REG_SZ, std::string("Gr\xFC\xDF" "e \"q\" \\ \r\n end\0", 19));
    Make("Tree", "NoNul", REG_SZ, "abc");
    Make("Tree", "Empty", REG_SZ, "");
    Make("Tree", "Dw", REG_DWORD, std::string("\x78\x56\x34\x12", 4));
    Make("Tree", "Bin4", REG_BINARY, binary40);
    Make("Tree", "Exp", REG_EXPAND_SZ, std::string("%PATH%\0", 7));
    Make("Tree", "Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6));
    Make("Tree", "None", REG_NONE, std::string("\0\1", 2));
    Make("Tree", "Q", 11, std::string(8, '\x7F'));
    Make("Tree\\A\\B\\C", "Deep", REG_DWORD, std::string(4, '\0'));
    Make("Tree\\Zero", nullptr, REG_DWORD, std::string(4, '\0'));  // a default value of 0

    TempDir dir;
    CRegExportFile file;
    ASSERT_TRUE(file.ExportPath(dir.File("one.reg").c_str(), (kSection + "\\Tree").c_str(), false));
    std::string first;
    ASSERT_TRUE(ReadFileBytes(dir.File("one.reg"), first));
    EXPECT_EQ(0u, first.find("REGEDIT4\r\n\r\n[" + kSection + "\\Tree]\r\n@=\"default\""));
    EXPECT_NE(std::string::npos, first.find("\"Dw\"=dword:12345678\r\n"));
    EXPECT_NE(std::string::npos, first.find("\"NoNul\"=\"abc\"\r\n"));
    EXPECT_NE(std::string::npos, first.find("\"Empty\"=\"\"\r\n"));
    EXPECT_NE(std::string::npos, first.find("\"Exp\"=hex(2):25,50,41,54,48,25,00\r\n"));
    EXPECT_NE(std::string::npos, first.find("\"Q\"=hex(b):7f,"));
    EXPECT_NE(std::string::npos, first.find("[" + kSection + "\\Tree\\Zero]\r\n@=dword:00000000"));
    // 40 bytes under a four-character name: 22 bytes on the first line,
    // the rest on the second.
    size_t bin = first.find("\"Bin4\"=hex:");
    ASSERT_NE(std::string::npos, bin);
    size_t lineEnd = first.find("\\\r\n  ", bin);
    EXPECT_EQ(std::string("\"Bin4\"=hex:").size() + 22 * 3, lineEnd - bin);
    size_t valueEnd = first.find("\r\n", lineEnd + 3);
    EXPECT_EQ(18u * 3 - 1, valueEnd - (lineEnd + 5));
    // Only one default value line per key.
    EXPECT_EQ(first.find("@="), first.rfind("@=", first.find("[" + kSection + "\\Tree\\")));

    std::string raw = Value("Tree", "Text");
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    ASSERT_TRUE(file.ImportFile(dir.File("one.reg").c_str()));
    EXPECT_EQ(std::string(binary40), Value("Tree", "Bin4"));
    EXPECT_EQ(std::string("a\0bc\0\0", 6), Value("Tree", "Multi"));
    EXPECT_EQ(std::string("Gr\xFC\xDF" "e \"q\" \\ \r\n end", 18), Text("Tree", "Text"));
    EXPECT_EQ(std::string(4, '\0'), Value("Tree\\A\\B\\C", "Deep"));

    ASSERT_TRUE(file.ExportKey(dir.File("two.reg").c_str(), HKEY_CURRENT_USER, (std::string(kRoot) + "\\Tree").c_str(),
                               false));
    std::string second;
    ASSERT_TRUE(ReadFileBytes(dir.File("two.reg"), second));
    EXPECT_EQ(first, second);

    // Appending adds sections without a second header.
    ASSERT_TRUE(file.ExportPath(dir.File("two.reg").c_str(), (kSection + "\\Tree\\A").c_str(), true));
    ASSERT_TRUE(ReadFileBytes(dir.File("two.reg"), second));
    EXPECT_EQ(first.size(), second.find("\r\n\r\n[" + kSection + "\\Tree\\A]", first.size() - 1));
    EXPECT_EQ(second.find("REGEDIT4"), second.rfind("REGEDIT4"));
    EXPECT_FALSE(file.ExportPath(dir.File("x.reg").c_str(), (kSection + "\\Missing").c_str(), false));
}

// Random text of registry-file pieces never crashes, hangs or writes outside
// the test key.
TEST_F(RegExportFileTest, MalformedInputIsHarmless)
{
    const std::string pieces[] = {
        "[" + kSection + "\\F", "]", "[-" + kSection + "\\F", "\\", "\"", "@", "=", "-", "dword:", "hex", "(7)",
        ":", ",", "0", "1f", "zz", "\r\n", "\n", "\r", " ", "\t", "\\\r\n", "$(", "$$", ")", std::string(1, '\0'),
        "\xFF\xFE", "\"v\"=", "\"v\"=hex:01,\\\r\n", "\"v\"=\"", "x"};
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        std::string text = round % 5 == 0 ? "CFGEDIT4\r\n" : "REGEDIT4\r\n";
        int count = 1 + random() % 60;
        for (int i = 0; i < count; ++i) {
            if (random() % 8 == 0) {
                // Raw bytes, without section brackets so that nothing outside
                // the test key is named.
                for (int k = random() % 12; k > 0; --k) {
                    char c = static_cast<char>(random());
                    text += c == '[' ? '.' : c;
                }
            } else {
                text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            }
        }
        CRegExportFile file;
        bool applied = file.ImportText(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(applied, file.SkippedLines().empty());
        std::string wide;
        for (char c : text)
            wide += std::string(1, c) + '\0';
        applied = file.ImportMemory(static_cast<int>(wide.size()), wide.data(), -1);
        EXPECT_EQ(applied, file.SkippedLines().empty());
    }

    // A huge string value and a hex value that runs into the end.
    std::string huge = "REGEDIT4\r\n[" + kSection + "\\Huge]\r\n\"S\"=\"" + std::string(3 * 0x8000 + 17, 'h') +
                       "\"\r\n\"H\"=hex:01,\\\r\n";
    EXPECT_TRUE(Import(huge));
    EXPECT_EQ(3u * 0x8000 + 17, Text("Huge", "S").size());
    EXPECT_EQ(std::string("\1", 1), Value("Huge", "H"));
}

// Each kind of malformed line stores nothing, is reported by its number
// (with the continuation lines it took), and the good line after it is
// applied all the same.
TEST_F(RegExportFileTest, MalformedLinesStoreNothingAndAreReported)
{
    const std::string longName(16384, 'n');
    const char *const lines[] = {
        "\"v\"=\"unterminated",
        "\"v\"=hex:0g,01",
        "\"v\"=hex:123,45",
        "\"v\"=hex:01,,02",
        "\"v\"=hex:01 02",
        "\"v\"=hex(7:41",
        "\"v\"=hex(123456789):41",
        "\"v\"=hex:01,\\\r\n  0x",
        "\"v\"=hex:01,\\\r\n\"v\"=\"a\"",
        "\"v\"=dword:123456789",
        "\"v\"=dword:1ffffffff",
        "\"v\"=dword:12 junk",
        "\"v\"=dword:",
        "\"v\"=-junk",
        "\"v\"=zzz",
        "\"v\" \"x\"",
        "\"v",
    };
    std::vector<std::string> cases(std::begin(lines), std::end(lines));
    cases.push_back("\"" + longName + "\"=\"x\"");
    cases.push_back("\"v\"=\"" + std::string(16 * 1024 * 1024 + 1, 'x') + "\"");  // a line over 16 MiB
    for (const std::string &line : cases) {
        std::string text = "REGEDIT4\r\n[" + kSection + "\\M]\r\n" + line + "\r\n\"ok\"=dword:1\r\n";
        CRegExportFile file;
        std::string shown = line.substr(0, 40);
        EXPECT_FALSE(file.ImportText(text.data(), static_cast<int>(text.size()))) << shown;
        std::vector<int> skipped;
        for (int number = 3; number <= 3 + std::count(line.begin(), line.end(), '\n'); ++number)
            skipped.push_back(number);
        EXPECT_EQ(file.SkippedLines(), skipped) << shown;
        EXPECT_EQ("-", Value("M", "v")) << shown;
        EXPECT_EQ(std::string("\1\0\0\0", 4), Value("M", "ok")) << shown;
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }

    // A section without its bracket, and the value lines under it.
    std::string text = "REGEDIT4\r\n\"early\"=\"x\"\r\n[" + kSection + "\\B\r\n\"v\"=dword:1\r\n";
    CRegExportFile file;
    EXPECT_FALSE(file.ImportText(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(file.SkippedLines(), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(KeyExists("B"));

    // A section line over 16 MiB ends the section before it: its values
    // go nowhere, and the next section is read again.
    text = "REGEDIT4\r\n[" + kSection + "\\M]\r\n\"before\"=dword:1\r\n  [" + kSection + "\\" +
           std::string(16 * 1024 * 1024 + 1, 'k') + "]\r\n\"v\"=dword:2\r\n[" + kSection +
           "\\N]\r\n\"after\"=dword:3\r\n";
    CRegExportFile longSection;
    EXPECT_FALSE(longSection.ImportText(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(longSection.SkippedLines(), (std::vector<int>{4, 5}));
    EXPECT_EQ(std::string("\1\0\0\0", 4), Value("M", "before"));
    EXPECT_EQ("-", Value("M", "v"));
    EXPECT_EQ(std::string("\3\0\0\0", 4), Value("N", "after"));
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
}

// Keys that the sections of "reg_import_lines.reg" delete or keep.
void MakeKeysForLines()
{
    for (std::string path : {std::string(kRoot) + "\\Lines\\Kept", std::string(kRoot) + "\\Lines\\Gone\\Sub",
                             std::string(kTopKey) + "\\Sub"}) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
    }
}

// Text after a closing quote, a continuation that swallows the next line,
// short root names, and deletions right below the root or with a final
// backslash, as the registry editor takes them.
TEST_F(RegExportFileTest, LinesTakenAsTheRegistryEditorTakesThem)
{
    MakeKeysForLines();
    CRegExportFile file;
    EXPECT_FALSE(file.ImportFile(FixturePath("reg_import_lines.reg").c_str()));
    // "a"b", the continued value and the line it swallowed, the short root
    // name with the value under it, and the deletion under a short name.
    EXPECT_EQ(file.SkippedLines(), (std::vector<int>{7, 8, 9, 12, 13, 22}));

    EXPECT_EQ("a", Text("Lines", "Plain"));
    EXPECT_EQ("a", Text("Lines", "Blanks"));
    EXPECT_EQ("a", Text("Lines", "Comment"));
    EXPECT_EQ("-", Value("Lines", "U4"));
    EXPECT_EQ("-", Value("Lines", "B11"));
    EXPECT_EQ("-", Value("Lines", "After"));
    EXPECT_EQ(std::string("\2\0\0\0", 4), Value("Lines", "Next"));
    EXPECT_FALSE(UserKeyExists(kShortNamePath));
    EXPECT_TRUE(KeyExists("Lines\\Kept"));
    EXPECT_FALSE(KeyExists("Lines\\Gone"));
    EXPECT_FALSE(UserKeyExists(kTopKey));
    EXPECT_EQ("y", Text("Lines\\Trailing", "InTrailing"));

    // A root alone is no key to delete; nor is a single name without a
    // root, which would otherwise take a key right below HKEY_CURRENT_USER.
    for (const char *section : {"[-HKEY_CURRENT_USER]", "[-HKEY_CURRENT_USER\\]", "[-Single]"}) {
        std::string text = std::string("REGEDIT4\r\n") + section + "\r\n";
        EXPECT_FALSE(file.ImportText(text.data(), static_cast<int>(text.size()))) << section;
        EXPECT_EQ(file.SkippedLines(), std::vector<int>{2}) << section;
    }
}

// REGEDIT4 export writes characters outside the code page as '?', never
// as a look-alike quote or backslash that would change the file's syntax.
TEST_F(RegExportFileTest, Regedit4ExportWritesNoLookAlikes)
{
    CRegExportFile file;
    ASSERT_TRUE(file.ImportFile(FixturePath("reg_lookalikes_unicode.reg").c_str()));
    TempDir dir;
    ASSERT_TRUE(file.ExportPath(dir.File("fit.reg").c_str(), (kSection + "\\Fit").c_str(), false));
    std::string exported;
    ASSERT_TRUE(ReadFileBytes(dir.File("fit.reg"), exported));
    EXPECT_EQ("REGEDIT4\r\n\r\n[" + kSection + "\\Fit]\r\n"
              "\"a?b\"=\"x?y?z\"\r\n"
              "\"???\"=hex(7):3f,3f,00,00\r\n\r\n[" + kSection + "\\Fit\\k?l]\r\n"
              "@=\"\xE4\x80\"",
              exported);

    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    EXPECT_TRUE(file.ImportFile(dir.File("fit.reg").c_str()));
    EXPECT_EQ("x?y?z", Text("Fit", "a?b"));
    EXPECT_EQ(std::string("??\0\0", 4), Value("Fit", "???"));
    EXPECT_EQ("\xE4\x80", Text("Fit\\k?l", nullptr));
    EXPECT_FALSE(KeyExists("Fit\\k"));
}

// Registry contents below the test key as sortable lines: key path, value
// name, type and bytes, read through the wide interface.
void Snapshot(HKEY key, const std::wstring &path, std::vector<std::wstring> &out)
{
    out.push_back(path);
    wchar_t name[16384];
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 16384, size = DWORD(data.size()), type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        wchar_t line[64];
        swprintf(line, 64, L"|%lx|", static_cast<unsigned long>(type));
        std::wstring entry = path + L"|" + std::wstring(name, nameLength) + line;
        for (DWORD k = 0; k < size; ++k) {
            swprintf(line, 64, L"%02x", data[k]);
            entry += line;
        }
        out.push_back(entry);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
            out.push_back(L"unreadable " + path + L"\\" + name);
            continue;
        }
        Snapshot(sub, path + L"\\" + name, out);
        RegCloseKey(sub);
    }
}

std::vector<std::wstring> Snapshot()
{
    std::vector<std::wstring> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRootW, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        Snapshot(key, L"", out);
        RegCloseKey(key);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::wstring Units(const std::string &bytes)
{
    return std::wstring(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / 2);
}

// A fixture in each format holds every value type, names with backslashes,
// quotes and line breaks, text outside the 8-bit code page, empty strings
// and lists, a QWORD and a type above 9.  Imported, exported and imported
// again, the registry holds the same; the export is the fixture itself.
TEST_F(RegExportFileTest, RoundTripsInBothFormats)
{
    struct Case {
        const char *fixture;
        RegExportFormat format;
    } cases[] = {
        {"reg_roundtrip_unicode.reg", REGEXPORT_UNICODE},
        {"reg_roundtrip_regedit4.reg", REGEXPORT_REGEDIT4},
    };
    const std::string round = kSection + "\\Round";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        CRegExportFile file;
        ASSERT_TRUE(file.ImportFile(FixturePath(c.fixture).c_str()));
        std::vector<std::wstring> imported = Snapshot();

        DWORD type = 0;
        bool unicode = c.format == REGEXPORT_UNICODE;
        EXPECT_EQ(std::wstring(L"b\0", 2), ValueW(L"Round", L"Back\\slash"));
        EXPECT_EQ(std::wstring(L"q\0", 2), ValueW(L"Round", L"Name \"q\""));
        EXPECT_EQ(std::wstring(L"a\r\nb\0", 5), ValueW(L"Round", L"Line\nBreak"));
        EXPECT_EQ(std::wstring(L"\0", 1), ValueW(L"Round", L"Empty", &type));
        EXPECT_EQ(DWORD(REG_SZ), type);
        EXPECT_EQ(std::wstring(L"%PATH%\0", 7), ValueW(L"Round", L"Exp", &type));
        EXPECT_EQ(DWORD(REG_EXPAND_SZ), type);
        EXPECT_EQ(unicode ? std::wstring(L"a\0\x65E5\x672C\0\0", 6) : std::wstring(L"a\0\xE4" L"b\0\0", 6),
                  ValueW(L"Round", L"Multi", &type));
        EXPECT_EQ(DWORD(REG_MULTI_SZ), type);
        EXPECT_EQ(std::wstring(L"\0", 1), ValueW(L"Round", L"EmptyList"));
        EXPECT_EQ(std::wstring(L"a\0b\0", 4), ValueW(L"Round", L"Nul", &type));
        EXPECT_EQ(DWORD(REG_SZ), type);
        EXPECT_EQ(Units("\1\2\3\4\5\6\7\x08"), ValueW(L"Round", L"Q", &type));
        EXPECT_EQ(DWORD(REG_QWORD), type);
        ValueW(L"Round", L"Type100", &type);
        EXPECT_EQ(256u, type);
        EXPECT_EQ(std::wstring(unicode ? L"\x20AC 5 \x2013 \x201Cx\x201D \x65E5\x672C"
                                       : L"\x20AC 5 \x2013 \x201Cx\x201D \xE4\xF6\xFC") + L'\0',
                  ValueW(L"Round", L"Text"));
        EXPECT_EQ(std::wstring(L"\1\0", 2), ValueW(L"Round\\a]b", L"x"));
        if (unicode) {
            EXPECT_EQ(std::wstring(L"\x0437\x043D\x0430\x0447\x0435\x043D\x0438\x0435\0", 9),
                      ValueW(L"Round\\\x65E5\x672C", L"\x043A\x043B\x044E\x0447"));
        }

        TempDir dir;
        ASSERT_TRUE(file.ExportPath(dir.File("out.reg").c_str(), round.c_str(), false, c.format));
        std::string exported, fixture;
        ASSERT_TRUE(ReadFileBytes(dir.File("out.reg"), exported));
        ASSERT_TRUE(ReadFileBytes(FixturePath(c.fixture), fixture));
        EXPECT_EQ(fixture, exported);

        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        ASSERT_TRUE(file.ImportFile(dir.File("out.reg").c_str()));
        EXPECT_EQ(imported, Snapshot());
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
}

// Trees deeper than any fixed stack of keys are exported and deleted whole.
TEST_F(RegExportFileTest, DeepTrees)
{
    std::string deep = "Deep";
    for (int i = 0; i < 30; ++i)
        deep += "\\L" + std::to_string(i);
    Make(deep, "v", REG_DWORD, std::string("\x2A\0\0\0", 4));
    TempDir dir;
    CRegExportFile file;
    ASSERT_TRUE(file.ExportPath(dir.File("deep.reg").c_str(), (kSection + "\\Deep").c_str(), false,
                                REGEXPORT_UNICODE));
    std::vector<std::wstring> before = Snapshot();
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    ASSERT_TRUE(file.ImportFile(dir.File("deep.reg").c_str()));
    EXPECT_EQ(before, Snapshot());

    EXPECT_TRUE(Import("REGEDIT4\r\n[-" + kSection + "\\Deep]\r\n"));
    EXPECT_FALSE(KeyExists("Deep"));
    // A key that is not there is gone already.
    EXPECT_TRUE(Import("REGEDIT4\r\n[-" + kSection + "\\Deep]\r\n"));
}

// A program of the system, "" when it is not there.
std::string SystemProgram(const char *name, bool inSystemFolder)
{
    char folder[MAX_PATH];
    UINT n = inSystemFolder ? GetSystemDirectoryA(folder, MAX_PATH) : GetWindowsDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return "";
    std::string program = std::string(folder) + "\\" + name;
    return GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES ? "" : program;
}

// Runs a program to its end; its exit code, -1 when it could not start or
// did not end within a minute.
DWORD RunProgram(const std::string &program, const std::string &arguments)
{
    std::string command = "\"" + program + "\" " + arguments;
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                        &process))
        return DWORD(-1);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The system's registry tool as a peer: what it imports from a fixture
// equals what this class imports, and each imports what the other exports.
TEST_F(RegExportFileTest, RegistryToolAsPeer)
{
    std::string tool = SystemProgram("reg.exe", true);
    if (tool.empty())
        GTEST_SKIP() << "no registry tool on this system";
    auto run = [&](const std::string &arguments) { return RunProgram(tool, arguments); };
    // Wine's tool cuts string data given as hex(1) at its first NUL and
    // exports a two-byte REG_DWORD as four bytes (two of them from beyond
    // the data): those values are left out of the comparisons with the tool.
    auto shared = [] {
        std::vector<std::wstring> entries = Snapshot();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const std::wstring &e) {
                                         return e.find(L"|Nul|") != std::wstring::npos ||
                                                e.find(L"|Dw2|") != std::wstring::npos;
                                     }),
                      entries.end());
        return entries;
    };
    TempDir dir;
    const std::string round = kSection + "\\Round";
    for (const char *fixture : {"reg_roundtrip_unicode.reg", "reg_roundtrip_regedit4.reg"}) {
        SCOPED_TRACE(fixture);
        CRegExportFile file;
        ASSERT_TRUE(file.ImportFile(FixturePath(fixture).c_str()));
        std::vector<std::wstring> ours = shared();
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);

        ASSERT_EQ(0u, run("import \"" + FixturePath(fixture) + "\""));
        EXPECT_EQ(ours, shared());

        // The tool's export, read by this class.
        std::string theirs = dir.File("theirs.reg");
        DeleteFileA(theirs.c_str());
        ASSERT_EQ(0u, run("export \"" + round + "\" \"" + theirs + "\""));
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        EXPECT_TRUE(file.ImportFile(theirs.c_str()));
        EXPECT_TRUE(file.SkippedLines().empty());
        EXPECT_EQ(ours, shared());
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);

        // This class's export, read by the tool.
        ASSERT_TRUE(file.ImportFile(FixturePath(fixture).c_str()));
        std::string mine = dir.File("ours.reg");
        ASSERT_TRUE(file.ExportPath(mine.c_str(), round.c_str(), false, REGEXPORT_UNICODE));
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        ASSERT_EQ(0u, run("import \"" + mine + "\""));
        EXPECT_EQ(ours, shared());
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
}

// Export text without the lines of the named values.
std::wstring WithoutValues(std::wstring text, std::initializer_list<const wchar_t *> names)
{
    for (const wchar_t *name : names) {
        std::wstring start = L"\r\n\"" + std::wstring(name) + L"\"=";
        size_t at = text.find(start);
        if (at != std::wstring::npos)
            text.erase(at, text.find(L"\r\n", at + 2) - at);
    }
    return text;
}

// The system's registry editor as a peer: it takes the lines of a fixture
// as this class does, and its export of a tree is this class's export byte
// for byte.
TEST_F(RegExportFileTest, RegistryEditorAsPeer)
{
    std::string editor = SystemProgram("regedit.exe", false);
    if (editor.empty())
        GTEST_SKIP() << "no registry editor on this system";
    // Wine's editor stops reading at the deletion under a short root name;
    // that line is the fixture's last, so the rest is compared.
    const std::string lines = FixturePath("reg_import_lines.reg");
    MakeKeysForLines();
    if (RunProgram(editor, "/s \"" + lines + "\"") == DWORD(-1))
        GTEST_SKIP() << "the registry editor does not start here (it may ask for elevation)";
    std::vector<std::wstring> theirs = Snapshot();
    bool theirTopKey = UserKeyExists(kTopKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    MakeKeysForLines();
    CRegExportFile file;
    file.ImportFile(lines.c_str());
    EXPECT_EQ(theirs, Snapshot());
    EXPECT_EQ(theirTopKey, UserKeyExists(kTopKey));
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);

    TempDir dir;
    const std::string round = kSection + "\\Round";
    ASSERT_TRUE(file.ImportFile(FixturePath("reg_roundtrip_unicode.reg").c_str()));
    ASSERT_TRUE(file.ExportPath(dir.File("ours.reg").c_str(), round.c_str(), false, REGEXPORT_UNICODE));
    RunProgram(editor, "/e \"" + dir.File("theirs.reg") + "\" \"" + round + "\"");
    std::string ours, editors;
    ASSERT_TRUE(ReadFileBytes(dir.File("ours.reg"), ours));
    ASSERT_TRUE(ReadFileBytes(dir.File("theirs.reg"), editors));
    // Wine's editor writes string data only up to its first NUL ("Nul"
    // holds "a", NUL, "b") and a two-byte REG_DWORD as a dword: of four
    // bytes, two of them read from beyond the data ("Dw2"): this class
    // writes both as hex so that nothing is lost.
    EXPECT_EQ(WithoutValues(Units(editors), {L"Nul", L"Dw2"}), WithoutValues(Units(ours), {L"Nul", L"Dw2"}));
}

} // namespace
