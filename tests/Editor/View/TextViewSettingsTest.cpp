// The settings all text views share: what a view reads from the user's key
// when it is made, what it writes when it goes, and how stored values that
// are missing, of the wrong type or out of range fall back to defaults.
#include "Editor/View/TextView.h"

#include "Editor/resource.h"
#include "SysLib/RegKeys.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kViewName[] = "Einstellungen";

class ViewSettings : public qwtest::ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_appName = std::string(info->test_suite_name()) + "." + info->name();
        // The view's key lies inside the test's own key.
        CRegKeys::SetAppKeyNames("QW-EditorTests", m_appName.c_str());
        m_options = ViewOptions;
        m_spellFlags = CTextView::GetSpellFlags();
        ResetShared();
    }

    void TearDown() override
    {
        host.Close();
        // The spell settings are the process's: put them back through a key.
        RegDeleteTreeA(HKEY_CURRENT_USER, Path(kViewName).c_str());
        WriteDword(kViewName, "DicFlags", m_spellFlags);
        WriteString(kViewName, "DicName", "");
        WriteString(kViewName, "DicPersName", "");
        {
            CTextView restore(2048, 50000, 0, kViewName);
        }
        ResetShared();
        ViewOptions = m_options & ~VIEWOPT_CHANGED;
        ViewHostTest::TearDown();
    }

    // The shared word and tab width as at the start of the process.
    static void ResetShared()
    {
        ViewOptions = 0x1849;
        CTextView probe(2048, 50000, 0, "#Software\\QW-EditorTests\\none");
        probe.SetTabWidth(4);
        ViewOptions &= ~VIEWOPT_CHANGED;
    }

    CTextView *Create(int flags = 0) { return host.Place(new CTextView(2048, 50000, flags, kViewName)); }

    void WriteRaw(const char *name, DWORD type, const void *data, DWORD size)
    {
        RegSetKeyValueA(HKEY_CURRENT_USER, Path(kViewName).c_str(), name, type, data, size);
    }

    DWORD ReadDword(const char *name)
    {
        DWORD value = 0xDEADBEEF, size = sizeof value;
        RegGetValueA(HKEY_CURRENT_USER, Path(kViewName).c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }

    std::string m_appName;
    unsigned m_options = 0;
    unsigned m_spellFlags = 0;
};

TEST_F(ViewSettings, StoredValuesLoadExceptTheBitsOfTheRunningViews)
{
    // Line numbers and line-wise selection, without the highlight bits the
    // views set, with a stale changed bit.
    WriteDword(kViewName, "Flags", 0x80000000u | 0x400 | 0x2);
    WriteDword(kViewName, "Tabualtor", 8);
    WriteString(kViewName, "Copy2", "memo");
    WriteDword(kViewName, "DicFlags", 0x8040);
    WriteString(kViewName, "DicName", "deutsch");
    WriteString(kViewName, "DicPersName", "eigen");
    // A find history stored without its closing NULs is read to its size;
    // one stored in 8 bits reads as the characters it was written with.
    WriteRaw("Find", REG_MULTI_SZ, "eins\0zw\xF6lf", 10);
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0x400u | 0x2 | VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD, ViewOptions);
    EXPECT_EQ(8, CTextView::GetTabWidth());
    EXPECT_STREQ(L"memo", view->GetMemories().Get(2));
    EXPECT_EQ(0x8040u, CTextView::GetSpellFlags());
    EXPECT_STREQ("deutsch", CTextView::GetDictionaryName(0));
    EXPECT_STREQ("eigen", CTextView::GetDictionaryName(1));
    EXPECT_STREQ("", CTextView::GetDictionaryName(2));
    EXPECT_EQ(view->GetNumberMarginWidth(), view->GetMarginWidth());
    ASSERT_EQ(2, view->GetFindHistory().Count());
    EXPECT_STREQ("eins", view->GetFindHistory().At(0));
    EXPECT_STREQ("zw\xC3\xB6lf", view->GetFindHistory().At(1));
    // The engine's word-stop table follows the loaded word.
    EXPECT_EQ(CTextEdit::WordStopTable(ViewOptions), view->GetEditor().GetWordStops());

    // Without the caret-word feature its mode bits keep their value too.
    ViewOptions = (ViewOptions & ~(VIEWOPT_CARET_WORD | VIEWOPT_CARET_WORD_MODE)) | 0x100000;
    WriteDword(kViewName, "Flags", 0x200000);
    EXPECT_EQ(1, view->LoadSettings(nullptr));
    EXPECT_EQ(0x100000u, ViewOptions & VIEWOPT_CARET_WORD_MODE);
    EXPECT_EQ(0u, ViewOptions & 0x400);
}

TEST_F(ViewSettings, BadValuesFallBackToTheDefaults)
{
    const char longName[] = "ein Name, der länger ist als die vierundsechzig Bytes, die Platz haben";
    const unsigned char shortBinary[2] = {8, 0};
    const unsigned long long wide = 8;
    struct Case {
        const char *name;
        DWORD type;
        const void *data;
        DWORD size;
    } cases[] = {
        {"Tabualtor", REG_DWORD, "\0\0\0\0", 4},         // 0
        {"Tabualtor", REG_DWORD, "\x21\0\0\0", 4},       // 33
        {"Tabualtor", REG_DWORD, "\xFF\xFF\xFF\xFF", 4}, // -1
        {"Tabualtor", REG_SZ, "8", 2},
        {"Tabualtor", REG_BINARY, shortBinary, 2},
        {"Tabualtor", REG_QWORD, &wide, 8},
        {"Flags", REG_SZ, "1024", 5},
        {"Flags", REG_BINARY, shortBinary, 2},
        {"DicFlags", REG_SZ, "64", 3},
        {"DicName", REG_SZ, longName, sizeof longName},
        {"DicName", REG_DWORD, "\x41\0\0\0", 4},
        {"Copy0", REG_SZ, "", 0},
        {"Copy0", REG_DWORD, "\x41\0\0\0", 4},
        {"Find", REG_SZ, "eins", 5},
        {"Find", REG_BINARY, shortBinary, 2},
    };
    for (const Case &c : cases) {
        ResetShared();
        const unsigned spellFlags = CTextView::GetSpellFlags();
        RegDeleteTreeA(HKEY_CURRENT_USER, Path(kViewName).c_str());
        WriteRaw(c.name, c.type, c.data, c.size);
        CTextView view(2048, 50000, 0, kViewName);
        EXPECT_EQ(4, CTextView::GetTabWidth()) << c.name << " type " << c.type;
        EXPECT_EQ(0x1849u | VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD, ViewOptions) << c.name << " type " << c.type;
        EXPECT_EQ(spellFlags, CTextView::GetSpellFlags()) << c.name << " type " << c.type;
        EXPECT_STREQ("", CTextView::GetDictionaryName(0)) << c.name << " type " << c.type;
        EXPECT_EQ(nullptr, view.GetMemories().Get(0)) << c.name << " type " << c.type;
        EXPECT_TRUE(view.GetFindHistory().IsEmpty()) << c.name << " type " << c.type;
    }

    // A memory stored without its terminator keeps its bytes; a missing key
    // loads nothing and says so.
    RegDeleteTreeA(HKEY_CURRENT_USER, Path(kViewName).c_str());
    WriteRaw("Copy4", REG_SZ, "abc", 3);
    CTextView view(2048, 50000, 0, kViewName);
    int length = 0;
    EXPECT_STREQ(L"abc", view.GetMemories().Get(4, &length));
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, view.LoadSettings("Fehlt"));
}

TEST_F(ViewSettings, ChangedSettingsAreWrittenWhenAViewGoes)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    // Nothing changed: nothing is written.
    DestroyWindow(view->m_hWnd);
    EXPECT_EQ(0xDEADBEEF, ReadDword("Flags"));

    view = Create();
    ASSERT_NE(nullptr, view);
    view->SetOptions(VIEWOPT_LINE_NUMBERS, VIEWOPT_LINE_NUMBERS);
    view->SetTabWidth(6);
    view->AddFindHistory("gesucht");
    ASSERT_TRUE(ViewOptions & VIEWOPT_CHANGED);
    DestroyWindow(view->m_hWnd);
    EXPECT_FALSE(ViewOptions & VIEWOPT_CHANGED);
    EXPECT_EQ((0x1849u | VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD | VIEWOPT_LINE_NUMBERS), ReadDword("Flags"));
    EXPECT_EQ(6u, ReadDword("Tabualtor"));
    EXPECT_EQ(CTextView::GetSpellFlags(), ReadDword("DicFlags"));

    // The next view reads them back; the same word again is no change.
    ResetShared();
    view = Create();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(6, CTextView::GetTabWidth());
    EXPECT_TRUE(ViewOptions & VIEWOPT_LINE_NUMBERS);
    EXPECT_STREQ("gesucht", view->GetFindHistory().At(0));
    view->SetOptions(ViewOptions, 0xFFFF);
    EXPECT_FALSE(ViewOptions & VIEWOPT_CHANGED);

    // A key that cannot be made: nothing saved, and the result says so.
    EXPECT_EQ(0, view->SaveSettings(std::string(300, 'x').c_str()));
    EXPECT_EQ(1, view->SaveSettings(nullptr));
}

TEST_F(ViewSettings, CaretWordSwitchKeepsTheModeWhileOff)
{
    CTextView *view = Create();
    CTextView *disabled = Create(TEXTVIEW_NO_CARET_WORD);
    ASSERT_TRUE(view && disabled);
    struct Case {
        unsigned before;
        unsigned after;
    } cases[] = {
        {0x100000, 0x400000}, // on: kept and switched off
        {0x400000, 0x500000}, // off: the kept mode comes back
        {0x200000, 0x800000},
        {0x000000, 0x100000}, // nothing kept: the word at the caret
        {0x300000, 0x300000}, // off for good
    };
    for (const Case &c : cases) {
        ViewOptions = (ViewOptions & ~(VIEWOPT_CARET_WORD_MODE | VIEWOPT_CARET_WORD_KEPT)) | c.before;
        view->ToggleCaretWord();
        EXPECT_EQ(c.after, ViewOptions & (VIEWOPT_CARET_WORD_MODE | VIEWOPT_CARET_WORD_KEPT)) << std::hex << c.before;
    }
    ViewOptions = (ViewOptions & ~(VIEWOPT_CARET_WORD_MODE | VIEWOPT_CARET_WORD_KEPT)) | 0x100000;
    disabled->ToggleCaretWord();
    EXPECT_EQ(0x100000u, ViewOptions & (VIEWOPT_CARET_WORD_MODE | VIEWOPT_CARET_WORD_KEPT));
}

TEST_F(ViewSettings, ColourDialogPreselectsTheColourUnderTheCaret)
{
    CTextView *view = Create();
    ASSERT_NE(nullptr, view);
    view->InsertTextZ("abc\r\n\r\nx", 0, 0, TEXT_UTF8);
    ASSERT_EQ(3, view->GetLineCount());
    // Plain colouring by column: "Worthervorherbung" (id 3) on the first two
    // columns, "Markierung" (id 2) on the third.
    const unsigned char ids[] = {3, 3, 2};
    ASSERT_EQ(1, view->SetColorArray(ids, 3, 3));
    struct Case {
        int column, line;
        const char *entry;
    } cases[] = {
        {1, 0, "Worthervorherbung"},
        {3, 0, "Markierung"},        // after the line's end: its last byte
        {0, 1, "Worthervorherbung"}, // an empty line: the colour it would have
    };
    for (const Case &c : cases) {
        view->SetCursorPos(c.column, c.line, 0);
        std::string shown;
        qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
            HWND dialog = d.WaitDialog("Farben einstellen");
            if (!dialog)
                return;
            HWND list = GetDlgItem(dialog, IDC_COLOR_ENTRIES);
            char text[64] = "";
            SendMessageA(list, LB_GETTEXT, SendMessageA(list, LB_GETCURSEL, 0, 0), (LPARAM)text);
            shown = text;
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, view->EditColors());
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(c.entry, shown) << c.column << "," << c.line;
    }
}

} // namespace
