// Spell checking in the running editor: misspelt words are underlined on the
// screen and lose the line when the word goes into the personal list; the
// context menu offers replacements for a misspelt word; the
// caret-word highlight marks the other occurrences of the word after its
// pause; a replacement typed into the spell check keeps its characters.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

const char kTextKey[] = "Software\\QW\\Editor\\Text";
const COLORREF kMisspeltLine = RGB(255, 128, 128);
const DWORD kSpellOn = 0x805B;

class SpellE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveDictionaries();
        RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
        m_personal = m_dir.File("eigen.txt");
        ASSERT_TRUE(WriteFileBytes(m_dir.File("haupt.txt"), "int haus return"));
        ASSERT_TRUE(WriteFileBytes(m_personal, ""));
        ASSERT_TRUE(RegisterDictionary("Default", m_dir.File("haupt.txt"), m_personal));
        RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "DicFlags", REG_DWORD, &kSpellOn, sizeof(kSpellOn));
    }
    void TearDown() override
    {
        RemoveDictionaries();
        RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    }

    TempDir m_dir;
    std::string m_personal;
};

// The pixels of the two windows' pictures that differ outside the rows
// [skipTop, skipBottom).
int ChangedPixels(const std::vector<DWORD> &a, const std::vector<DWORD> &b, int width, int skipTop, int skipBottom)
{
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int row = (int)(i / width);
        if ((row < skipTop || row >= skipBottom) && a[i] != b[i])
            ++changed;
    }
    return changed;
}

} // namespace

TEST_F(SpellE2E, MisspeltWordsAreUnderlinedUntilTheWordIsAdopted)
{
    const std::string path = m_dir.File("probe.c");
    ASSERT_TRUE(WriteFileBytes(path, "int haus;\r\nint huas;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(frame, kMisspeltLine); })) << "no word underlined";

    // The spell check offers "huas"; "Übernehmen" with the word itself puts
    // it into the personal list, and the underline goes.
    PostMessageA(frame, WM_COMMAND, ID_SPELL_CHECK, 0);
    HWND dialog = editor.WaitForDialog("Rechschreibprüfung");
    ASSERT_NE(dialog, nullptr);
    char word[64] = "";
    GetDlgItemTextA(dialog, IDC_SPELL_WORD, word, sizeof(word));
    EXPECT_STREQ("huas", word);
    SetDlgItemTextA(dialog, IDC_SPELL_REPLACEMENT, "huas");
    PostMessageA(dialog, WM_COMMAND, IDC_SPELL_ADD, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(WaitFor([&] { return !ShowsColour(frame, kMisspeltLine); })) << "the underline stayed";
    std::string personal;
    ASSERT_TRUE(ReadFileBytes(m_personal, personal));
    EXPECT_EQ("huas\n", personal);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The context menu of a misspelt word offers the dictionary's words first;
// choosing one puts it in the word's place.
TEST_F(SpellE2E, ContextMenuReplacesAMisspeltWord)
{
    const std::string path = m_dir.File("vorschlag.c");
    ASSERT_TRUE(WriteFileBytes(path, "int hauss;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(frame, kMisspeltLine); })) << "no word underlined";
    RightClickCell(GetDlgItem(frame, AFX_IDW_PANE_FIRST), 5, 0);
    ASSERT_TRUE(ChooseMenuItem(editor, 0));
    std::string saved;
    EXPECT_TRUE(WaitFor([&] { return (saved = SaveOver(frame, path)) == "int haus;\r\n"; })) << saved;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A word list in UTF-8 (as Debian installs its lists) is read as UTF-8:
// its words with umlauts are correct, and a suggestion goes into a
// windows-1252 file as the letters it shows.
TEST_F(SpellE2E, Utf8WordListGivesItsWordsInTheTextsEncoding)
{
    std::string utf8;
    ASSERT_TRUE(ReadFileBytes(FixturePath("spell/deutsch-utf8.txt"), utf8));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("haupt.txt"), utf8));
    const std::string path = m_dir.File("brief.c");
    ASSERT_TRUE(WriteFileBytes(path, "int Verst\xE4ndniss f\xFCr M\xFCller;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(frame, kMisspeltLine); })) << "no word underlined";
    RightClickCell(GetDlgItem(frame, AFX_IDW_PANE_FIRST), 6, 0);
    ASSERT_TRUE(ChooseMenuItem(editor, 0));
    std::string saved;
    EXPECT_TRUE(WaitFor([&] { return (saved = SaveOver(frame, path)) == "int Verst\xE4ndnis f\xFCr M\xFCller;\r\n"; }))
        << saved;
    EXPECT_TRUE(WaitFor([&] { return !ShowsColour(frame, kMisspeltLine); }))
        << "a correct word with umlauts is underlined";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Words the user leaves as they are in the spell check lose their underline
// at once and everywhere, after "Nie ändern" as after "Ignoriren".
TEST_F(SpellE2E, WordsLeftAloneLoseTheirUnderline)
{
    const std::string path = m_dir.File("lassen.c");
    ASSERT_TRUE(WriteFileBytes(path, "int huas;\r\nint huas;\r\nint sauh;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(frame, kMisspeltLine); })) << "no word underlined";

    PostMessageA(frame, WM_COMMAND, ID_SPELL_CHECK, 0);
    for (int button : {IDC_SPELL_NEVER, IDC_SPELL_IGNORE}) {
        HWND dialog = editor.WaitForDialog("Rechschreibprüfung");
        ASSERT_NE(dialog, nullptr);
        char word[64] = "";
        GetDlgItemTextA(dialog, IDC_SPELL_WORD, word, sizeof(word));
        EXPECT_STREQ(button == IDC_SPELL_NEVER ? "huas" : "sauh", word) << "the second huas asks again";
        PostMessageA(dialog, WM_COMMAND, button, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    }
    EXPECT_TRUE(WaitFor([&] { return !ShowsColour(frame, kMisspeltLine); })) << "an ignored word stays underlined";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST_F(SpellE2E, CaretWordHighlightFollowsTheCaretAfterThePause)
{
    const std::string path = m_dir.File("worte.c");
    // The other occurrences stand well below the caret's line.
    std::string text = "haus\r\n";
    for (int line = 0; line < 12; ++line)
        text += "\r\n";
    ASSERT_TRUE(WriteFileBytes(path, text + "return haus;\r\nint haus;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    Sleep(1000);
    int width = 0, height = 0;
    const std::vector<DWORD> before = WindowPixels(frame, width, height);
    ASSERT_FALSE(before.empty());

    // The caret stands in the first "haus" at the start; switching the
    // highlight on shows the other two after the pause.
    PostMessageA(frame, WM_COMMAND, ID_EDIT_CARET_WORD, 0);
    // Everything below the top quarter of the window (caption, menu, toolbar
    // and the caret's own line) changes only where the two other lines
    // show the highlight.
    const int topRows = height / 4;
    EXPECT_TRUE(WaitFor(
        [&] {
            std::vector<DWORD> after = WindowPixels(frame, width, height);
            return ChangedPixels(before, after, width, 0, topRows) > 50;
        }))
        << "no other occurrence highlighted";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

namespace {

// Greek alpha and L with stroke, which windows-1252 lacks, and ö, which it
// holds.
const std::wstring kTypedReplacement = L"Zzq\u03B1\u0141w\u00F6rt";
const std::string kReplacementUtf8 = "Zzq\xCE\xB1\xC5\x81w\xC3\xB6rt";

struct ReplacementCase {
    const char *name;
    std::string before;     // the file, with "huas" misspelt
    int answer;             // the answer to the question about lost characters, 0 when none may come
    std::string after;      // the file after the replacement
};

} // namespace

// What the user types into "Ändern in" goes into the text as typed: a UTF-8
// or UTF-16 text takes every character, an 8-bit text asks about those it
// cannot hold as it does when they are typed into the text.
TEST_F(SpellE2E, TheTypedReplacementKeepsItsCharacters)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::vector<ReplacementCase> cases = {
        {"utf8.c", mark + "int huas;\r\n", 0, mark + "int " + kReplacementUtf8 + ";\r\n"},
        {"le.c", "\xFF\xFE" + Utf16Bytes(L"int huas;\r\n", false), 0,
         "\xFF\xFE" + Utf16Bytes(L"int " + kTypedReplacement + L";\r\n", false)},
        {"yes.c", "int huas;\r\n", IDYES, "int " + kReplacementUtf8 + ";\r\n"},
        {"no.c", "int huas;\r\n", IDNO, "int Zzqw\xF6rt;\r\n"},
        {"cancel.c", "int huas;\r\n", IDCANCEL, "int huas;\r\n"},
    };
    for (const ReplacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.before));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        SetForegroundWindow(frame);
        PostMessageA(frame, WM_COMMAND, ID_SPELL_CHECK, 0);
        HWND dialog = editor.WaitForDialog("Rechschreibprüfung");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
        HWND field = GetDlgItem(dialog, IDC_SPELL_REPLACEMENT);
        ASSERT_TRUE(WaitFor([&] { return FocusOf(dialog) == field; }));
        SendMessageW(field, EM_SETSEL, 0, -1);
        TypeUnits(kTypedReplacement);
        EXPECT_TRUE(WaitFor([&] { return FieldText(dialog, IDC_SPELL_REPLACEMENT) == kTypedReplacement; }))
            << "the field holds look-alikes";
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        if (c.answer) {
            HWND box = editor.WaitForDialog("Frage");
            ASSERT_NE(box, nullptr);
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), (LPARAM)GetDlgItem(box, c.answer));
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        }
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        std::string saved;
        EXPECT_TRUE(WaitFor([&] { return (saved = SaveOver(frame, path)) == c.after; })) << saved;
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}
