// The text view's scheme operations and line painting: schemes loaded below
// the view's settings key, colouring hooks and repaint marks, plain colours,
// the colour id map, and the line-number margin with an owner's hook.
#include "AnsiDirty.h"
#include "SyntaxColoring.h"
#include "TextView.h"

#include "tests/Editor/SchemeTestSupport.h"

#include "Framework/Dc.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

std::vector<int> g_colouredLines;

void __cdecl RecordColoured(CTextView *, INT_PTR, int line)
{
    g_colouredLines.push_back(line);
}

struct MarginCall {
    int line = -1;
    std::string text;
    int capacity = 0;
    bool iconPreset = false;
};
MarginCall g_margin;

int __cdecl MarginHook(CTextView *, INT_PTR user, int line, char *text, int capacity, HICON *icon)
{
    g_margin.line = line;
    g_margin.text = text;
    g_margin.capacity = capacity;
    g_margin.iconPreset = *icon == nullptr;
    return static_cast<int>(user);
}

// A text view whose repaint marks a test can clear.
class ProbeView : public CTextView {
public:
    ProbeView() : CTextView(2048, 50000, 0, "Text") {}
    void ClearDirty() { m_dirty = 0; }
};

class TextViewColoringTest : public SchemeRegistry {
protected:
    void SetUp() override
    {
        SchemeRegistry::SetUp();
        m_view = new ProbeView;
        // The settings key of "Text" is the fixture's; its colours get the
        // scheme ids 10 to 18 after the view's own entries 0 to 3.
        m_view->LoadSettings(kSchemeTestRoot, 0);
        // Each entry has a background of its own.
        for (int id = 10; id <= 18; ++id)
            ASSERT_EQ(EntryOfId(id), m_view->AddColor(0, 0x102030 * (id - 9), ("id" + std::to_string(id)).c_str(),
                                                      id, 0));
        g_colouredLines.clear();
    }
    void TearDown() override
    {
        delete m_view;
        SchemeRegistry::TearDown();
    }

    void LoadLines(const std::string &file)
    {
        for (const std::string &line : FixtureLines("editor/" + file))
            ASSERT_EQ(1, m_view->InsertLine(m_view->GetLineStore().GetCount(), line.c_str(),
                                            static_cast<int>(line.size())));
    }

    std::string Shown(int line)
    {
        CLineStore &store = m_view->GetLineStore();
        CLineStore::ColourDefaults defaults = SyntaxColoring_Defaults(m_view->GetScheme(), store, line);
        std::string letters;
        for (int i = 0; i < store.GetLine(line)->length; ++i) {
            unsigned char colour = static_cast<unsigned char>(store.GetColorAt(i, line, defaults));
            letters += ColorLetters(&colour, 1);
        }
        return letters;
    }

    ProbeView *m_view = nullptr;
};

} // namespace

TEST_F(TextViewColoringTest, LoadSchemeColoursEveryLine)
{
    LoadLines("sample.c");
    EXPECT_EQ(1, m_view->LoadScheme(".c"));
    EXPECT_STREQ("C", m_view->GetScheme().Name());
    std::vector<std::string> expected = FixtureLines("editor/sample.c.colors");
    for (int line = 0; line < static_cast<int>(expected.size()); ++line)
        EXPECT_EQ(expected[line], Shown(line)) << "line " << line + 1;
    EXPECT_EQ(DIRTY_ALL, m_view->GetDirty() & DIRTY_ALL);

    // No scheme: every line shows entry 0 again and has no colour array.
    EXPECT_EQ(0, m_view->LoadScheme(nullptr));
    EXPECT_STREQ("", m_view->GetScheme().Name());
    for (int line = 0; line < m_view->GetLineStore().GetCount(); ++line)
        EXPECT_EQ(nullptr, m_view->GetLineStore().GetLine(line)->colors);
    EXPECT_EQ(0, m_view->LoadScheme(".xyz"));
}

TEST_F(TextViewColoringTest, ColorizeLineCallsTheHookAndMarksLinesBelow)
{
    LoadLines("sample.c");
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    m_view->SetHook(VIEWHOOK_LINECOLORED, reinterpret_cast<ViewHookProc>(RecordColoured), 0);
    int count = m_view->GetLineStore().GetCount();

    // Opening a comment recolours every line below and marks them.
    m_view->ReplaceLine(3, "int main(void) /*", 17);
    m_view->ClearDirty();
    EXPECT_EQ(count, m_view->ColorizeLine(3));
    EXPECT_EQ(std::vector<int>{3}, g_colouredLines);
    int first = 0, last = 0;
    ASSERT_TRUE(Dirty_LineSpan(m_view->GetDirty(), first, last));
    EXPECT_EQ(4, first);
    EXPECT_EQ(-1, last);

    // An edit that keeps the end state colours its own line only.
    m_view->ReplaceLine(0, "#include <stdlib.h>", 19);
    m_view->ClearDirty();
    EXPECT_EQ(1, m_view->ColorizeLine(0));
    EXPECT_EQ(0u, m_view->GetDirty());
    // Past the end nothing is coloured and the result still moves on.
    EXPECT_EQ(count + 6, m_view->ColorizeLine(count + 5));
}

TEST_F(TextViewColoringTest, PlainColoursAndIdMap)
{
    LoadLines("sample.c");
    EXPECT_EQ(4, m_view->MapColor(10));
    EXPECT_EQ(-1, m_view->MapColor(99));
    EXPECT_EQ(0, m_view->MapColor(300));

    EXPECT_EQ(1, m_view->SetPlainColor(11));
    EXPECT_EQ(std::string(18, 'C'), Shown(0));
    // Plain colouring colours nothing line by line.
    int count = m_view->GetLineStore().GetCount();
    EXPECT_EQ(count + 1, m_view->ColorizeLine(2));
    EXPECT_EQ(0, m_view->SetPlainColor(99));
    EXPECT_EQ(std::string(18, '.'), Shown(0));

    const unsigned char ids[] = {12, 13};
    EXPECT_EQ(1, m_view->SetColorArray(ids, 2, 10));
    EXPECT_EQ("SPKK", Shown(0).substr(0, 4));
    EXPECT_EQ(1, m_view->LoadScheme("Plain"));
    EXPECT_EQ(std::string(18, 'C'), Shown(0));
}

TEST_F(TextViewColoringTest, MarginNumberAndHook)
{
    LoadLines("sample.c");
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), bitmap);
    RECT margin = {0, 0, 64, 16};

    m_view->SetHook(VIEWHOOK_MARGIN, reinterpret_cast<ViewHookProc>(MarginHook), 20);
    m_view->DrawMargin(&dc, margin, 0);
    EXPECT_EQ(0, g_margin.line);
    EXPECT_EQ("1", g_margin.text);
    EXPECT_EQ(64, g_margin.capacity);
    EXPECT_TRUE(g_margin.iconPreset);
    m_view->DrawMargin(&dc, margin, 41);
    EXPECT_EQ("42", g_margin.text);

    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(bitmap);
    DeleteDC(dc.Detach());

    EXPECT_EQ(32, m_view->SetNumberMarginWidth(0));
    EXPECT_EQ(1, m_view->SetNumberMarginWidth(300));
    EXPECT_EQ(256, m_view->GetNumberMarginWidth());
}

TEST_F(TextViewColoringTest, PrintLineRefusesWhatIsNotThere)
{
    LoadLines("sample.c");
    CDC dc;
    dc.Attach(CreateCompatibleDC(nullptr));
    RECT row = {0, 0, 800, 16};
    int count = m_view->GetLineStore().GetCount();
    EXPECT_EQ(0, m_view->PrintLine(&dc, row, count, 0, 80, 0));
    EXPECT_EQ(0, m_view->PrintLine(&dc, row, -1, 0, 80, 0));
    EXPECT_EQ(0, m_view->PrintLine(&dc, row, 0, 0, 0, 0));
    DeleteDC(dc.Detach());
}

// The painter hands the line's colours to the cell renderer: the cells of a
// comment take the comment entry's background, the others entry 0's.
TEST_F(TextViewColoringTest, PrintLinePaintsTheColours)
{
    m_view->InsertLine(0, "x /* a", 6);
    ASSERT_EQ(1, m_view->LoadScheme(".c"));

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DWORD *pixels = nullptr;
    CDC dc;
    dc.Attach(CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateDIBSection(dc.GetSafeHdc(), &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&pixels),
                                      nullptr, 0);
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), bitmap);
    int cell = m_view->GetCellWidth();
    RECT row = {0, 0, 200, m_view->GetCellHeight()};
    EXPECT_EQ(6, m_view->PrintLine(&dc, row, 0, 0, 200 / cell, 0));
    GdiFlush();
    auto background = [&](int column) { return pixels[1 * 200 + column * cell + 1] & 0xFFFFFF; };
    // COLORREF 0x204060 of the comment entry is the pixel 0x604020.
    EXPECT_EQ(0x604020u, background(3));
    EXPECT_EQ(0x604020u, background(5));
    EXPECT_NE(0x604020u, background(0));
    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(bitmap);
    DeleteDC(dc.Detach());
}
