// Spelling marks of the text view, the spell settings shared by the views,
// and the explicit word mark and caret-word highlight.
#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/Dc.h"

#include "tests/Editor/SchemeTestSupport.h"
#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Editor/ViewHost.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

// A C scheme over a view, and a default dictionary whose main list knows the
// words of the test lines.
class TextViewSpellTest : public SchemeRegistry {
protected:
    void SetUp() override
    {
        SchemeRegistry::SetUp();
        m_savedOptions = CTextView::GetOptions();
        RemoveDictionaries();
        const std::string list = m_dir.File("haupt.txt");
        ASSERT_TRUE(WriteFileBytes(list, "int main void char value return lines the counts Haus"));
        ASSERT_TRUE(RegisterDictionary("Default", list, ""));

        m_view = new CTextView(2048, 50000, 0, "Text");
        m_view->LoadSettings(kSchemeTestRoot, 0);
        // The scheme's colour ids 10 to 18 need entries of the view's table.
        for (int id = 10; id <= 18; ++id)
            ASSERT_EQ(EntryOfId(id), m_view->AddColor(0, 0xFFFFFF, ("id" + std::to_string(id)).c_str(), id, 0));
        for (const char *line : {"int mian(void) /* teh lines */", "    return valeu;", "/* Counts tehm */"})
            m_view->InsertLine(m_view->GetLineStore().GetCount(), line, (int)strlen(line));
        ASSERT_EQ(1, m_view->LoadScheme(".c"));
    }
    void TearDown() override
    {
        m_view->SetSpellFlags(SPELL_FLAGS_DEFAULT, ~0u);
        m_view->SetOptions(m_savedOptions, ~0u);
        ViewOptions = m_savedOptions;
        delete m_view; // the last view frees the word lists
        RemoveDictionaries();
        SchemeRegistry::TearDown();
    }

    // The mark bits of a line as 'x' (marked) and '.' per byte, as the
    // colours read give them.
    std::string Marks(int line)
    {
        std::string marks;
        for (int i = 0; i < m_view->GetLineStore().GetLine(line)->length; ++i)
            marks += m_view->GetColorAt(i, line) & COLOR_MISSPELT ? 'x' : '.';
        return marks;
    }
    // The count of a line coloured to be read.
    int Count(int line)
    {
        m_view->GetColorAt(0, line);
        return m_view->GetLineStore().MisspeltCount(m_view->GetLineStore().GetLine(line));
    }

    TempDir m_dir;
    CTextView *m_view = nullptr;
    unsigned m_savedOptions = 0;
};

} // namespace

TEST_F(TextViewSpellTest, CheckingMarksMisspeltWordsOutsideUncheckedColours)
{
    EXPECT_EQ(std::string(30, '.'), Marks(0)) << "checking is off at start";
    EXPECT_EQ(0u, CTextView::GetSpellFlags() & SPELL_ON);

    unsigned flags = m_view->SetSpellFlags(SPELL_ON, SPELL_ON);
    EXPECT_EQ(SPELL_FLAGS_DEFAULT | SPELL_ON, flags);
    ASSERT_NE(nullptr, CTextView::GetDictionary(0)) << "turning checking on loads the main list";
    EXPECT_EQ(nullptr, CTextView::GetDictionary(1)) << "the default dictionary has no personal list";
    // The scheme checks comments and strings only: "teh" is marked, "mian"
    // and "valeu" in code are not.
    EXPECT_EQ("..................xxx.........", Marks(0));
    EXPECT_EQ(1, Count(0));
    EXPECT_EQ(std::string(17, '.'), Marks(1));
    // A capital first letter is taken in lower case too ("Counts").
    EXPECT_EQ("..........xxxx...", Marks(2));

    // Correcting the word removes its mark when the line is coloured again.
    m_view->ReplaceLine(0, "int mian(void) /* the lines */", 30);
    m_view->ColorizeLine(0);
    EXPECT_EQ(std::string(30, '.'), Marks(0));
    EXPECT_EQ(0, Count(0));

    // Turning checking off clears the marks with the colours.
    m_view->SetSpellFlags(0, SPELL_ON);
    EXPECT_EQ(std::string(17, '.'), Marks(2));
    EXPECT_EQ(0, Count(2));
}

TEST_F(TextViewSpellTest, DictionariesLoadByNameAndKeepTheSameList)
{
    CDictionary *main = m_view->LoadDictionary(nullptr, SPELL_ON, SPELL_ON, 0);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, m_view->LoadDictionary("", 0, 0, 0)) << "the same list stays loaded";
    EXPECT_EQ("..................xxx.........", Marks(0));
    // An unknown dictionary leaves no list: every word is marked only while
    // some list is loaded, so no marks remain.
    EXPECT_EQ(nullptr, m_view->LoadDictionary("Fehlt", 0, 0, 0));
    EXPECT_STREQ("Fehlt", CTextView::GetDictionaryName(0));
    EXPECT_EQ(std::string(30, '.'), Marks(0));
    EXPECT_EQ(nullptr, m_view->LoadDictionary("*", 0, 0, 1));
    EXPECT_STREQ("*", CTextView::GetDictionaryName(1));
    m_view->LoadDictionary("", 0, 0, 0);
}

TEST_F(TextViewSpellTest, WordMarksTakeTheirTextInEveryForm)
{
    EXPECT_EQ(5, m_view->MarkWord("value", MARKWORD_WHOLE_WORDS));
    EXPECT_STREQ("value", m_view->GetMarkText(false));
    EXPECT_EQ(4, m_view->MarkWord("\xE4" "rger", MARKWORD_LENGTH | (3u << 24)));
    EXPECT_STREQ("\xC3\xA4rg", m_view->GetMarkText(false)) << "Latin-1 to UTF-8, the given length";
    EXPECT_EQ(4, m_view->MarkWord(L"T\u00FCr", MARKWORD_UTF16));
    EXPECT_STREQ("T\xC3\xBCr", m_view->GetMarkText(false));
    std::string longWord(100, 'w');
    EXPECT_EQ(63, m_view->MarkWord(longWord.c_str(), MARKWORD_UTF8));
    EXPECT_EQ(0, m_view->MarkWord("", 0));
    EXPECT_STREQ("", m_view->GetMarkText(false));

    CTextView disabled(2048, 100, TEXTVIEW_NO_WORD_MARKS | TEXTVIEW_NO_CARET_WORD, "Text");
    EXPECT_EQ(0, disabled.MarkWord("value", 0));
    EXPECT_EQ(0, disabled.MarkCaretWord("value", 0));
}

TEST_F(TextViewSpellTest, CaretWordFollowsTheCaretAfterThePause)
{
    m_view->SetOptions(CARETWORD_AT_CARET, VIEWOPT_CARET_WORD_MODE);
    m_view->SetCursorPos(13, 1, 0); // inside "valeu"
    m_view->OnTimer(ID_TIMER_CARET_WORD);
    m_view->OnTimer(ID_TIMER_CARET_WORD);
    EXPECT_STREQ("", m_view->GetMarkText(true)) << "not before the pause ends";
    m_view->OnTimer(ID_TIMER_CARET_WORD);
    EXPECT_STREQ("valeu", m_view->GetMarkText(true));

    // A selection removes it; the highlight for the selected word needs a
    // selection of exactly one word.
    m_view->SetCursorPos(14, 1, CARET_EXTEND);
    for (int tick = 0; tick < 3; ++tick)
        m_view->OnTimer(ID_TIMER_CARET_WORD);
    EXPECT_STREQ("", m_view->GetMarkText(true));
    m_view->SetOptions(CARETWORD_SELECTED, VIEWOPT_CARET_WORD_MODE);
    m_view->SetCursorPos(11, 1, 0);
    m_view->SetCursorPos(16, 1, CARET_EXTEND);
    for (int tick = 0; tick < 3; ++tick)
        m_view->OnTimer(ID_TIMER_CARET_WORD);
    EXPECT_STREQ("valeu", m_view->GetMarkText(true));

    // A word longer than a mark holds is not highlighted.
    m_view->SetOptions(CARETWORD_AT_CARET, VIEWOPT_CARET_WORD_MODE);
    std::string longWord(65, 'a');
    m_view->ReplaceLine(2, longWord.c_str(), 65);
    m_view->SetCursorPos(3, 2, 0);
    for (int tick = 0; tick < 3; ++tick)
        m_view->OnTimer(ID_TIMER_CARET_WORD);
    EXPECT_STREQ("", m_view->GetMarkText(true));
}

namespace {
class CaretWordWindow : public ViewHostTest {};
} // namespace

TEST_F(CaretWordWindow, TheTimerHighlightsAfterTheCommand)
{
    ASSERT_TRUE(host.Open());
    CTextView *view = host.Place(new CTextView(2048, 100, 0, "Text"));
    ASSERT_NE(nullptr, view);
    const unsigned saved = ViewOptions;
    for (const char *line : {"haus", "", "return haus;"})
        view->InsertLine(view->GetLineCount(), line, (int)strlen(line));
    view->SetOptions(0, VIEWOPT_CARET_WORD_MODE | CARETWORD_KEPT_MASK);
    ::SendMessageA(view->m_hWnd, WM_COMMAND, ID_EDIT_CARET_WORD, 0);
    EXPECT_EQ(CARETWORD_AT_CARET, ViewOptions & VIEWOPT_CARET_WORD_MODE);
    EXPECT_TRUE(WaitFor([&] { ViewHost::Pump(); return strcmp(view->GetMarkText(true), "haus") == 0; }));
    ViewOptions = saved;
}

namespace {

// A window of a view with the C scheme over a long line, spell checking on
// with a main list that knows the line's words but for the misspelt ones.
class LongLineSpell : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        RegDeleteTreeA(HKEY_CURRENT_USER, kSchemeTestRoot);
        CRegExportFile schemes;
        ASSERT_TRUE(schemes.ImportFile(FixturePath("editor/schemes.reg").c_str()));
        RemoveDictionaries();
        const std::string list = m_dir.File("haupt.txt");
        ASSERT_TRUE(WriteFileBytes(list, "the lines counts"));
        ASSERT_TRUE(RegisterDictionary("Default", list, ""));
    }
    void TearDown() override
    {
        if (m_view)
            m_view->SetSpellFlags(SPELL_FLAGS_DEFAULT, ~0u);
        host.Close();
        RemoveDictionaries();
        RegDeleteTreeA(HKEY_CURRENT_USER, kSchemeTestRoot);
        ViewHostTest::TearDown();
    }

    // Pixels of the spelling underline in the view as it draws now, into a
    // memory DC of its client size.
    int UnderlinePixels()
    {
        RECT client;
        m_view->GetClientRect(&client);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        m_view->OnDraw(CDC::FromHandle(dc));
        int count = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                count += GetPixel(dc, x, y) == RGB(255, 128, 128);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return count;
    }
    bool Marked(int offset) { return (m_view->GetColorAt(offset, 0) & COLOR_MISSPELT) != 0; }

    TempDir m_dir;
    CTextView *m_view = nullptr;
};

} // namespace

// A line too long to be checked at every key is checked where it is shown:
// the word on the screen is underlined, one far outside it is marked only
// once it is shown.
TEST_F(LongLineSpell, LongLinesAreMarkedWhereTheyAreShown)
{
    ASSERT_TRUE(host.Open());
    m_view = host.Place(new CTextView(LINE_LENGTH_MAX, 100, 0, "Text"), 400, 100);
    ASSERT_NE(nullptr, m_view);
    m_view->LoadSettings(kSchemeTestRoot, 0);
    for (int id = 10; id <= 18; ++id)
        m_view->AddColor(0, 0xFFFFFF, ("id" + std::to_string(id)).c_str(), id, 0);
    std::string line = "/* teh";
    while (line.size() < 200000)
        line += " the lines counts";
    const int lastWord = (int)line.size() + 1;
    line += " tehm */";
    m_view->InsertLine(0, line.data(), (int)line.size());
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    m_view->SetSpellFlags(SPELL_ON, SPELL_ON);

    EXPECT_GT(UnderlinePixels(), 0) << "the misspelt word on the screen is not underlined";
    EXPECT_TRUE(Marked(3));
    EXPECT_FALSE(Marked(lastWord)) << "the whole line was checked, not what is shown";

    m_view->ScrollTo(lastWord - 20, 0);
    ASSERT_EQ(lastWord - 20, m_view->GetScrollOrigin().x);
    EXPECT_GT(UnderlinePixels(), 0) << "the misspelt word at the line's end is not underlined";
    EXPECT_TRUE(Marked(lastWord));
    EXPECT_FALSE(Marked(lastWord - 2)) << "a correct word is marked";
}
