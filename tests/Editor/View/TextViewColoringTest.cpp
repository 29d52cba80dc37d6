// The text view's scheme operations and line painting: schemes loaded below
// the view's settings key, colouring hooks and repaint marks, plain colours,
// the colour id map, and the line-number margin with an owner's hook.
#include "Editor/Edit/AnsiDirty.h"
#include "Editor/View/LineCells.h"
#include "Editor/Edit/TextEdit.h"
#include "Editor/View/TextView.h"

#include "tests/Editor/SchemeTestSupport.h"

#include "Framework/Dc.h"
#include "tests/Editor/ViewHost.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// The colour letters a line of the view shows, read as a reader of colours
// reads them.
std::string ShownBy(CTextView &view, int line)
{
    std::string letters;
    for (int i = 0; i < view.GetLineStore().GetLine(line)->length; ++i) {
        unsigned char colour = static_cast<unsigned char>(view.GetColorAt(i, line));
        letters += ColorLetters(&colour, 1);
    }
    return letters;
}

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

// The settings key of "Text" is the fixture's; its colours get the scheme
// ids 10 to 18 after the view's own entries 0 to 3, each with a background
// of its own.  Whether every entry went where expected.
bool PrepareView(ProbeView &view)
{
    view.LoadSettings(kSchemeTestRoot, 0);
    bool placed = true;
    for (int id = 10; id <= 18; ++id)
        placed &= EntryOfId(id) == view.AddColor(0, 0x102030 * (id - 9), ("id" + std::to_string(id)).c_str(), id, 0);
    return placed;
}

class TextViewColoringTest : public SchemeRegistry {
protected:
    void SetUp() override
    {
        SchemeRegistry::SetUp();
        m_savedOptions = CTextView::GetOptions();
        m_view = new ProbeView;
        ASSERT_TRUE(PrepareView(*m_view));
        g_colouredLines.clear();
    }
    void TearDown() override
    {
        // The option word is the process's: back to what it was, unchanged.
        m_view->SetOptions(m_savedOptions, ~0u);
        ViewOptions = m_savedOptions;
        delete m_view;
        SchemeRegistry::TearDown();
    }

    void LoadLines(const std::string &file)
    {
        for (const std::string &line : FixtureLines("editor/" + file))
            ASSERT_EQ(1, m_view->InsertLine(m_view->GetLineStore().GetCount(), line.c_str(),
                                            static_cast<int>(line.size())));
    }

    std::string Shown(int line) { return ShownBy(*m_view, line); }
    // Reads the colours of every line, so that all of them are coloured.
    void ReadAllColours()
    {
        for (int line = 0; line < m_view->GetLineStore().GetCount(); ++line)
            m_view->GetColorAt(0, line);
    }

    ProbeView *m_view = nullptr;
    unsigned m_savedOptions = 0;
};

} // namespace

TEST_F(TextViewColoringTest, LoadSchemeGivesEveryLineItsColours)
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
        EXPECT_EQ(nullptr, m_view->GetLineStore().LineColours(m_view->GetLineStore().GetLine(line)));
    EXPECT_EQ(0, m_view->LoadScheme(".xyz"));
}

TEST_F(TextViewColoringTest, ColorizeLineCallsTheHookAndMarksLinesBelow)
{
    LoadLines("sample.c");
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    m_view->SetHook(VIEWHOOK_LINECOLORED, reinterpret_cast<ViewHookProc>(RecordColoured), 0);
    int count = m_view->GetLineStore().GetCount();

    // Opening a comment recolours every coloured line below and marks them.
    ReadAllColours();
    m_view->ReplaceLine(3, "int main(void) /*", 17);
    m_view->ClearDirty();
    EXPECT_EQ(count, m_view->ColorizeLine(3));
    EXPECT_EQ(std::vector<int>{3}, g_colouredLines);
    int first = 0, last = 0;
    ASSERT_TRUE(Dirty_LineSpan(m_view->GetDirty(), first, last));
    EXPECT_EQ(4, first);
    EXPECT_EQ(-1, last);

    // An edit that keeps the end state colours its own line and the line
    // after it (whose line before changed), no further.
    m_view->ReplaceLine(0, "#include <stdlib.h>", 19);
    m_view->ClearDirty();
    EXPECT_EQ(2, m_view->ColorizeLine(0));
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

// A 32-bit bitmap of one row in a memory DC; the background pixel of a cell.
// The view keeps the attribute last selected into its DC, so one test draws
// into one canvas.
class RowCanvas {
public:
    RowCanvas(int cellWidth, int cellHeight) : m_cell(cellWidth)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -cellHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc.Attach(CreateCompatibleDC(nullptr));
        m_bitmap = CreateDIBSection(m_dc.GetSafeHdc(), &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_pixels),
                                    nullptr, 0);
        m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap);
        m_row = {0, 0, kWidth, cellHeight};
    }
    ~RowCanvas()
    {
        SelectObject(m_dc.GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc.Detach());
    }
    CDC *Dc() { return &m_dc; }
    void Clear() { PatBlt(m_dc.GetSafeHdc(), 0, 0, kWidth, m_row.bottom, WHITENESS); }
    const RECT &Row() const { return m_row; }
    int Columns() const { return kWidth / m_cell; }
    // The pixel in the top left corner of a cell, as 0xRRGGBB.
    DWORD Background(int column)
    {
        GdiFlush();
        return m_pixels[kWidth + column * m_cell + 1] & 0xFFFFFF;
    }

private:
    static const int kWidth = 200;
    int m_cell;
    CDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD *m_pixels = nullptr;
    RECT m_row;
};

// The pixel form of a COLORREF.
DWORD Pixel(COLORREF colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The painter hands the line's colours to the cell renderer: the cells of a
// comment take the comment entry's background, selected cells entry 1's.
TEST_F(TextViewColoringTest, PrintLinePaintsColoursAndSelection)
{
    m_view->InsertLine(0, "x /* a", 6);
    m_view->InsertLine(1, "", 0);
    m_view->InsertLine(2, "y", 1);
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    COLORREF text = 0;
    COLORREF comment = 0;
    COLORREF selected = 0;
    int style = 0;
    ASSERT_TRUE(m_view->GetColor(EntryOfId(11), text, comment, style));
    ASSERT_TRUE(m_view->GetColor(1, text, selected, style));

    RowCanvas canvas(m_view->GetCellWidth(), m_view->GetCellHeight());
    EXPECT_EQ(6, m_view->PrintLine(canvas.Dc(), canvas.Row(), 0, 0, canvas.Columns(), 0));
    EXPECT_EQ(Pixel(comment), canvas.Background(3));
    EXPECT_EQ(Pixel(comment), canvas.Background(5));
    EXPECT_NE(Pixel(comment), canvas.Background(0));

    // Select from (1, 0) to (0, 2): the rest of line 0 and the empty line 1.
    m_view->MoveCursor(1, 0, false);
    m_view->SelectTo(0, 2);
    m_view->PrintLine(canvas.Dc(), canvas.Row(), 0, 0, canvas.Columns(), 0);
    EXPECT_NE(Pixel(selected), canvas.Background(0));
    EXPECT_EQ(Pixel(selected), canvas.Background(1));
    EXPECT_EQ(Pixel(selected), canvas.Background(5));

    // A selected empty line shows one selected cell, or the whole row.
    canvas.Clear();
    m_view->PrintLine(canvas.Dc(), canvas.Row(), 1, 0, canvas.Columns(), 0);
    EXPECT_EQ(Pixel(selected), canvas.Background(0));
    EXPECT_NE(Pixel(selected), canvas.Background(1));
    m_view->SetOptions(VIEWOPT_SELECTION_TO_ROW_END, VIEWOPT_SELECTION_TO_ROW_END);
    canvas.Clear();
    m_view->PrintLine(canvas.Dc(), canvas.Row(), 1, 0, canvas.Columns(), 0);
    EXPECT_EQ(Pixel(selected), canvas.Background(1));
}

TEST_F(TextViewColoringTest, NumberMarginWidthAppliesWithLineNumbers)
{
    m_view->SetOptions(0, VIEWOPT_LINE_NUMBERS);
    m_view->SetNumberMarginWidth(40);
    EXPECT_EQ(0, m_view->GetMarginWidth());
    m_view->SetOptions(VIEWOPT_LINE_NUMBERS, VIEWOPT_LINE_NUMBERS);
    EXPECT_EQ(40, m_view->GetMarginWidth());
    m_view->SetNumberMarginWidth(48);
    EXPECT_EQ(48, m_view->GetMarginWidth());
}

// A bracket pair at the caret shows both brackets on the pair colour, and
// with ranges everything between them on the range colour.  The pair is
// searched on the visible page, so this view has a window.
TEST_F(TextViewColoringTest, PrintLineShowsTheBracketPair)
{
    ViewHost host;
    ASSERT_TRUE(host.Open());
    ProbeView *view = new ProbeView;  // the window deletes it
    PrepareView(*view);
    ASSERT_NE(nullptr, host.Place(view));
    view->InsertLine(0, "f(a, b) x", 9);
    ASSERT_EQ(1, view->LoadScheme(".c"));
    COLORREF text = 0;
    COLORREF pair = 0;
    COLORREF range = 0;
    int style = 0;
    ASSERT_TRUE(view->GetColor(view->GetScheme().BracketPairColor(), text, pair, style));
    ASSERT_TRUE(view->GetColor(view->GetScheme().BracketRangeColor(), text, range, style));
    view->SetOptions(VIEWOPT_BRACKETS, VIEWOPT_BRACKETS | VIEWOPT_BRACKET_RANGES);
    view->MoveCursor(1, 0, false);
    int column = 0, line = 0, direction = 0;
    EXPECT_TRUE(view->GetEditor().GetBracketPair(column, line, direction));

    {
        RowCanvas canvas(view->GetCellWidth(), view->GetCellHeight());
        view->PrintLine(canvas.Dc(), canvas.Row(), 0, 0, canvas.Columns(), 0);
        EXPECT_EQ(Pixel(pair), canvas.Background(1));
        EXPECT_EQ(Pixel(pair), canvas.Background(6));
        EXPECT_NE(Pixel(pair), canvas.Background(3));

        view->SetOptions(VIEWOPT_BRACKET_RANGES, VIEWOPT_BRACKET_RANGES);
        view->MoveCursor(0, 0, false);
        view->MoveCursor(1, 0, false);
        canvas.Clear();
        view->PrintLine(canvas.Dc(), canvas.Row(), 0, 0, canvas.Columns(), 0);
        EXPECT_EQ(Pixel(range), canvas.Background(3));
        EXPECT_EQ(Pixel(range), canvas.Background(6));
        EXPECT_NE(Pixel(range), canvas.Background(8));
    }
}

namespace {

// What every line shows and the state it ends in, as one text per line.
std::vector<std::string> ColouringOf(CTextView &view)
{
    CLineStore &store = view.GetLineStore();
    std::vector<std::string> lines;
    for (int line = 0; line < store.GetCount(); ++line) {
        const TextLine *record = store.GetLine(line);
        std::string shown(record->text, record->length);
        shown += " |" + ShownBy(view, line);
        // Reading a colour (of an empty line too) colours the line.
        view.GetColorAt(0, line);
        shown += "| " + std::to_string(record->groupBits) + "/" + std::to_string(record->openRegion);
        lines.push_back(shown);
    }
    return lines;
}

} // namespace

namespace {

// A small seeded random number source.
struct Seeded {
    unsigned seed;
    unsigned operator()(unsigned range)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    }
};

// Types, pastes, deletes, undoes or redoes at a random place of a C text
// (comments, strings with escapes, a continued line); what it did.
std::string RandomEdit(CTextView &view, Seeded &next)
{
    const char typed[] = "/*\"\\\r\x08 x#";
    const char *pasted[] = {"/* a\r\n b */", "\"s\\\r\n", "*/\r\n", "int y; // c\r\n/*", "\r\n\r\n"};
    const int lines = view.GetLineStore().GetCount();
    const int line = static_cast<int>(next(static_cast<unsigned>(lines + 1)));
    const int column = static_cast<int>(next(24));
    std::string what;
    switch (next(6)) {
    case 0:
    case 1:
        view.MoveCursor(column, line, false);
        what = std::string("type ") + typed[next(sizeof typed - 1)];
        view.EditChar(static_cast<unsigned char>(what.back()), 1);
        break;
    case 2: {
        view.MoveCursor(column, line, false);
        const char *text = pasted[next(sizeof pasted / sizeof *pasted)];
        what = std::string("paste ") + text;
        view.InsertAtCaret(text, TEXT_UTF8);
        break;
    }
    case 3:
        view.MoveCursor(column, line, false);
        view.SelectTo(static_cast<int>(next(24)), line + static_cast<int>(next(4)));
        what = "delete selection";
        view.DeleteSelection(0);
        break;
    case 4:
        what = "undo";
        view.UndoRedo(-1 - static_cast<int>(next(3)));
        break;
    default:
        what = "redo";
        view.UndoRedo(1 + static_cast<int>(next(3)));
        break;
    }
    return what + " at " + std::to_string(column) + "," + std::to_string(line);
}

} // namespace

// Random edits of a short text: after every step each line shows what a
// fresh colouring of the same text shows, and ends in the same state.
TEST_F(TextViewColoringTest, ColouringAfterEditsUndoAndRedoEqualsAFreshColouring)
{
    LoadLines("sample.c");
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    Seeded next = {76};
    for (int step = 0; step < 600; ++step) {
        const std::string what = RandomEdit(*m_view, next);
        const std::vector<std::string> edited = ColouringOf(*m_view);
        ASSERT_EQ(1, m_view->LoadScheme(".c"));
        const std::vector<std::string> fresh = ColouringOf(*m_view);
        ASSERT_EQ(fresh, edited) << "step " << step << ": " << what;
    }
}

// The same edits on a text longer than the lines a view keeps coloured,
// reading a span of lines after each, now near the last span and now far
// from it: the colours read are those of a fresh colouring, whether the
// span was coloured before, lies below the lines whose state is known, or
// the edit was above it.
TEST_F(TextViewColoringTest, LazyColouringAfterEditsEqualsAFreshColouring)
{
    const std::vector<std::string> sample = FixtureLines("editor/sample.c");
    for (int copy = 0; copy < 250; ++copy)
        for (const std::string &line : sample)
            m_view->InsertLine(m_view->GetLineStore().GetCount(), line.c_str(), static_cast<int>(line.size()));
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    ProbeView fresh;
    PrepareView(fresh);
    Seeded next = {82};
    int spanFirst = 0;
    for (int step = 0; step < 300; ++step) {
        const std::string what = RandomEdit(*m_view, next);
        CLineStore &store = m_view->GetLineStore();
        const int count = store.GetCount();
        spanFirst = next(2) ? static_cast<int>(next(static_cast<unsigned>(count)))
                            : std::max(0, std::min(count - 1, spanFirst + static_cast<int>(next(81)) - 40));
        const int spanEnd = std::min(count, spanFirst + 40);
        std::vector<std::string> edited;
        for (int line = spanFirst; line < spanEnd; ++line)
            edited.push_back(ShownBy(*m_view, line));

        fresh.DeleteAll();
        for (int line = 0; line < count; ++line)
            fresh.InsertLine(line, store.GetLine(line)->text, store.GetLine(line)->length);
        ASSERT_EQ(1, fresh.LoadScheme(".c"));
        std::vector<std::string> expected;
        for (int line = spanFirst; line < spanEnd; ++line)
            expected.push_back(ShownBy(fresh, line));
        ASSERT_EQ(expected, edited) << "step " << step << ": " << what << ", lines from " << spanFirst;
    }
}

// Nothing is coloured before it is read, and reading every line of a long
// text in turn (as scrolling through it or exporting it does) or pasting
// many lines among the coloured ones keeps colour arrays only for a span of
// lines around the last ones read.
TEST_F(TextViewColoringTest, ColourArraysStayWithTheLinesLastRead)
{
    for (int line = 0; line < 20000; ++line)
        m_view->InsertLine(line, "int x = 1; // one", 17);
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    CLineStore &store = m_view->GetLineStore();
    auto colouredLines = [&] {
        int coloured = 0;
        for (int line = 0; line < store.GetCount(); ++line)
            coloured += store.LineColours(store.GetLine(line)) != nullptr;
        return coloured;
    };
    EXPECT_EQ(0, colouredLines());
    const std::string expected = Shown(0);
    for (int line = 0; line < store.GetCount(); ++line)
        ASSERT_EQ(expected, Shown(line)) << line;
    EXPECT_LE(colouredLines(), 4096);
    EXPECT_NE(nullptr, store.LineColours(store.GetLine(19999)));
    EXPECT_EQ(nullptr, store.LineColours(store.GetLine(0)));

    // Many lines pasted among the coloured ones do not all get colours.
    std::string pasted;
    for (int line = 0; line < 5000; ++line)
        pasted += "int y = 2; // two\r\n";
    m_view->InsertTextZ(pasted.c_str(), 0, 19990, TEXT_UTF8);
    EXPECT_LE(colouredLines(), 4096);
    EXPECT_EQ(Shown(0), Shown(24989));
}

// A view scrolled far down shows the right colours at once, and an edit
// far above the shown lines that opens or closes a comment recolours and
// repaints them.
TEST_F(TextViewColoringTest, EditsAboveTheShownLinesRecolourThem)
{
    ViewHost host;
    ASSERT_TRUE(host.Open());
    ProbeView *view = new ProbeView;  // the window deletes it
    PrepareView(*view);               // the colours are those of m_view's settings
    ASSERT_NE(nullptr, host.Place(view, 400, 300));
    view->InsertLine(0, "/* open", 7);
    for (int line = 1; line < 6000; ++line)
        view->InsertLine(line, "x = y;", 6);
    view->InsertLine(6000, "*/", 2);
    for (int line = 6001; line < 12000; ++line)
        view->InsertLine(line, "x = y;", 6);
    ASSERT_EQ(1, view->LoadScheme(".c"));
    COLORREF text = 0, comment = 0, plain = 0;
    int style = 0;
    ASSERT_TRUE(view->GetColor(EntryOfId(11), text, comment, style));
    ASSERT_TRUE(view->GetColor(0, text, plain, style));
    RowCanvas canvas(view->GetCellWidth(), view->GetCellHeight());
    // The background the painter gives the first cell of a line.
    auto painted = [&](int line) {
        canvas.Clear();
        view->PrintLine(canvas.Dc(), canvas.Row(), line, 0, canvas.Columns(), 0);
        return canvas.Background(0);
    };

    view->ScrollTo(0, 5990);
    view->UpdateWindow();
    EXPECT_EQ(Pixel(comment), painted(5995));
    EXPECT_EQ(Pixel(plain), painted(6005));
    EXPECT_EQ(EntryOfId(11), view->GetColorAt(0, 5995));

    // Closing the comment on its first line: the shown lines are code.
    view->ClearDirty();
    view->SetLineText("/* open */", 0, TEXT_UTF8);
    int first = 0, last = 0;
    const unsigned dirty = view->GetDirty();
    EXPECT_TRUE((dirty & DIRTY_ALL) == DIRTY_ALL || (Dirty_LineSpan(dirty, first, last) && first <= 5995 && last < 0))
        << "the shown lines are repainted";
    EXPECT_EQ(Pixel(plain), painted(5995));
    EXPECT_EQ(0, view->GetColorAt(0, 5995));
    // Opening it again one line further down.
    view->SetLineText("/*", 1, TEXT_UTF8);
    EXPECT_EQ(Pixel(comment), painted(5995));
    EXPECT_EQ(Pixel(plain), painted(6005));
}

namespace {

// The end state of every line of [first, end) as the records hold it,
// without colouring anything.
std::vector<std::string> StatesOf(CTextView &view, int first, int end)
{
    std::vector<std::string> states;
    for (int line = first; line < end; ++line) {
        const TextLine *record = view.GetLineStore().GetLine(line);
        states.push_back(std::to_string(line) + ": " + std::to_string(record->groupBits) + "/" +
                         std::to_string(record->openRegion));
    }
    return states;
}

// Fills `view` with the lines of `source` and loads the C scheme; with
// `carry` the states are carried down to the end, as a fresh colouring
// that reads the last line does.
void CopyText(CTextView &source, CTextView &view, bool carry)
{
    view.DeleteAll();
    const CLineStore &store = source.GetLineStore();
    for (int line = 0; line < store.GetCount(); ++line)
        view.InsertLine(line, store.GetLine(line)->text, store.GetLine(line)->length);
    ASSERT_EQ(1, view.LoadScheme(".c"));
    if (carry)
        view.GetColorAt(0, store.GetCount() - 1);
}

// A C text of `copies` copies of sample.c, with a comment that stays open
// over twenty copies every forty.
void FillWithComments(CTextView &view, int copies)
{
    const std::vector<std::string> sample = FixtureLines("editor/sample.c");
    for (int copy = 0; copy < copies; ++copy) {
        if (copy % 40 == 0)
            view.InsertLine(view.GetLineStore().GetCount(), "/* a long comment", 17);
        if (copy % 40 == 20)
            view.InsertLine(view.GetLineStore().GetCount(), "   ends here */ int z;", 22);
        for (const std::string &line : sample)
            view.InsertLine(view.GetLineStore().GetCount(), line.c_str(), static_cast<int>(line.size()));
    }
}

// A clock that moves on by more than a background slice at every reading:
// each slice carries one step of lines.
DWORD WINAPI SliceClock()
{
    static DWORD now = 0;
    return now += 1000;
}

// Puts the slice clock in place of the view's for one test.
struct SliceClockInPlace {
    SliceClockInPlace() : saved(CTextView::s_sliceClock) { CTextView::s_sliceClock = SliceClock; }
    ~SliceClockInPlace() { CTextView::s_sliceClock = saved; }
    DWORD(WINAPI *saved)();
};

// A clock that stands still: only waiting input ends a slice early.
DWORD WINAPI StoppedClock()
{
    return 0;
}

bool s_inputWaiting = false;
BOOL WINAPI InputWaiting()
{
    return s_inputWaiting;
}

} // namespace

// A background slice ends after the step during which keys or clicks came,
// whatever its time; without input it runs on for its time.
TEST_F(TextViewColoringTest, WaitingInputEndsABackgroundSliceAfterItsStep)
{
    const auto savedClock = CTextView::s_sliceClock;
    const auto savedInput = CTextView::s_inputWaits;
    CTextView::s_sliceClock = StoppedClock;
    CTextView::s_inputWaits = InputWaiting;
    FillWithComments(*m_view, 900);
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    const int count = m_view->GetLineStore().GetCount();
    const int before = m_view->GetStatesKnown();
    ASSERT_GT(count - before, 2 * 2048);
    s_inputWaiting = true;
    m_view->OnTimer(ID_TIMER_CARRY_STATES);
    const int afterOneStep = m_view->GetStatesKnown();
    EXPECT_GT(afterOneStep, before);
    EXPECT_LE(afterOneStep, before + 2048);
    s_inputWaiting = false;
    m_view->OnTimer(ID_TIMER_CARRY_STATES);
    EXPECT_EQ(count, m_view->GetStatesKnown());
    CTextView::s_sliceClock = savedClock;
    CTextView::s_inputWaits = savedInput;
}

// Background slices (the timer's handler called directly) between random
// edits above and below the lines whose states are known and reads of
// spans of lines: the states known after every step are those of a fresh
// colouring, and once the slices reach the end so are every state and
// every colour shown.
TEST_F(TextViewColoringTest, BackgroundStatesBetweenEditsEqualAFreshColouring)
{
    SliceClockInPlace clock;
    FillWithComments(*m_view, 900);
    ASSERT_EQ(1, m_view->LoadScheme(".c"));
    ProbeView fresh;
    PrepareView(fresh);
    Seeded next = {28};
    for (int step = 0; step < 200; ++step) {
        const std::string what = RandomEdit(*m_view, next);
        if (next(3))
            m_view->OnTimer(ID_TIMER_CARRY_STATES);
        const int count = m_view->GetLineStore().GetCount();
        if (next(4) == 0)
            ShownBy(*m_view, static_cast<int>(next(static_cast<unsigned>(count))));
        const int known = m_view->GetStatesKnown();
        CopyText(*m_view, fresh, true);
        ASSERT_EQ(StatesOf(fresh, 0, known), StatesOf(*m_view, 0, known)) << "step " << step << ": " << what;
    }

    const int count = m_view->GetLineStore().GetCount();
    for (int slice = 0; slice <= count / 1024 && m_view->GetStatesKnown() < count; ++slice)
        m_view->OnTimer(ID_TIMER_CARRY_STATES);
    ASSERT_EQ(count, m_view->GetStatesKnown());
    CopyText(*m_view, fresh, true);
    EXPECT_EQ(StatesOf(fresh, 0, count), StatesOf(*m_view, 0, count));
    EXPECT_EQ(ColouringOf(fresh), ColouringOf(*m_view));
}

// With a window the states are carried to the end while messages are
// pumped, without colour arrays, and the timer then stops: an idle view
// uses no time.  An edit that leaves the states below it unknown starts it
// again; a plain colouring stops it.
TEST_F(TextViewColoringTest, BackgroundCarryingRunsToTheEndAndStops)
{
    ViewHost host;
    ASSERT_TRUE(host.Open());
    ProbeView *view = new ProbeView;  // the window deletes it
    PrepareView(*view);
    ASSERT_NE(nullptr, host.Place(view, 400, 300));
    const HWND window = view->GetSafeHwnd();
    FillWithComments(*view, 2000);
    ASSERT_EQ(1, view->LoadScheme(".c"));
    const int count = view->GetLineStore().GetCount();
    auto pumpUntilCarried = [&] {
        const DWORD start = GetTickCount();
        while (view->GetStatesKnown() < count && GetTickCount() - start < 60000) {
            ViewHost::Pump();
            Sleep(1);
        }
        return view->GetStatesKnown();
    };

    ASSERT_EQ(count, pumpUntilCarried());
    CopyText(*view, *m_view, true);
    EXPECT_EQ(StatesOf(*m_view, 0, count), StatesOf(*view, 0, count));
    // Far below the painted page and the lines kept coloured around it.
    const int beyondShown = 4096;
    for (int line = beyondShown; line < count; ++line)
        ASSERT_EQ(nullptr, view->GetLineStore().LineColours(view->GetLineStore().GetLine(line))) << line;
    EXPECT_FALSE(::KillTimer(window, ID_TIMER_CARRY_STATES)) << "the timer stopped";

    // Closing the last long comment on its first line, below the lines
    // kept coloured, changes the states below it.
    auto textOf = [&](int line) {
        const TextLine *record = view->GetLineStore().GetLine(line);
        return std::string(record->text, record->length);
    };
    int opening = count - 1;
    while (opening > 0 && textOf(opening) != "/* a long comment")
        --opening;
    ASSERT_GT(opening, beyondShown);
    view->SetLineText("/* a long comment */", opening, TEXT_UTF8);
    EXPECT_LT(view->GetStatesKnown(), count);
    ASSERT_EQ(count, pumpUntilCarried());
    CopyText(*view, *m_view, true);
    EXPECT_EQ(StatesOf(*m_view, 0, count), StatesOf(*view, 0, count));
    EXPECT_FALSE(::KillTimer(window, ID_TIMER_CARRY_STATES));

    ASSERT_EQ(1, view->LoadScheme(".c"));
    EXPECT_EQ(1, view->SetPlainColor(0));
    EXPECT_FALSE(::KillTimer(window, ID_TIMER_CARRY_STATES)) << "a plain colouring stopped the timer";
}
