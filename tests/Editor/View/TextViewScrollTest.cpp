// Typing past the right edge of a real text view: the view scrolls ahead by
// a step, moves what it painted sideways and paints only the columns that
// came into view (and the caret's row); what is on the screen then is what
// a full repaint draws.  A burst of keys queued at once is painted once.
#include "Editor/View/TextView.h"

#include "Framework/Dc.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Editor/ViewScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A text view that notes which rows it repainted from which column.
class CNotingView : public CTextView {
public:
    CNotingView() : CTextView(2048, 50000, 0, "EdgeTest") {}
    struct Row {
        int line;
        int fromColumn; // where the painting began
        int origin;     // the view's first column then
    };
    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override
    {
        painted.push_back(Row{line, firstColumn, GetScrollOrigin().x});
        return CTextView::PrintLine(pDC, rect, line, firstColumn, columns, flags);
    }
    std::vector<Row> painted;
};

class EdgeView : public qwtest::ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        view = host.Place(new CNotingView, 400, 300);
        ASSERT_NE(nullptr, view);
        view->GetEditor().SetBeep(nullptr);
        view->SetCaretMode(0); // no caret in the pictures
    }

    // Lines that differ in every column, so that text moved to the wrong
    // place shows.
    void FillLines(int count)
    {
        std::string lines;
        for (int line = 0; line < count; ++line) {
            for (int column = 0; column < 120; ++column)
                lines += static_cast<char>(column % 7 == 6 ? ' ' : 'a' + (line * 3 + column) % 26);
            lines += "\r\n";
        }
        view->InsertText(lines.data(), 0, 0, TEXT_AS_LINES, static_cast<int>(lines.size()));
    }
    std::string Line(int line)
    {
        char *text = nullptr;
        const int length = view->GetText(&text, 0, line, 0, line + 1, TEXT_UTF8);
        std::string all(text ? text : "", length > 0 ? length : 0);
        free(text);
        return all;
    }

    CNotingView *view = nullptr;
};

TEST_F(EdgeView, TypingPastTheRightEdgePaintsOnlyWhatCameIntoView)
{
    FillLines(30);
    view->MoveCursor(120, 4, false);
    // Painted whole, and nothing left for a paint message.
    view->Refresh(0);
    view->UpdateWindow();
    const int originBefore = view->GetScrollOrigin().x;
    ASSERT_GT(originBefore, 0);

    // Key by key, each painted before the next comes.
    view->painted.clear();
    for (int i = 0; i < 40; ++i) {
        PostMessageA(view->m_hWnd, WM_CHAR, static_cast<WPARAM>('A' + i % 26), 1);
        host.Pump();
    }
    const int origin = view->GetScrollOrigin().x;
    EXPECT_GT(origin, originBefore);
    // Other rows than the caret's only from a column well right of the
    // first one.
    for (const CNotingView::Row &row : view->painted)
        EXPECT_TRUE(row.line == 4 || row.fromColumn > row.origin + 10)
            << "line " << row.line << " from column " << row.fromColumn << " at " << row.origin;

    EXPECT_TRUE(qwtest::ShowsAFullRepaint(view));
}

TEST_F(EdgeView, BurstOfKeysIsPaintedOnceWithAllItsText)
{
    // Keys queued at once, as when typing outruns painting: one paint (the
    // caret's row painted once) with all of them, and the screen right,
    // whether the burst carries the caret past the right edge or not.
    const struct {
        int column;
        int keys;
    } bursts[] = {{10, 100}, {0, 20}, {3, 2}};
    FillLines(30);
    for (const auto &burst : bursts) {
        SCOPED_TRACE(testing::Message() << burst.keys << " keys at column " << burst.column);
        view->MoveCursor(burst.column, 4, false);
        view->Refresh(0);
        view->UpdateWindow();
        const std::string before = Line(4);

        view->painted.clear();
        std::string typed;
        for (int i = 0; i < burst.keys; ++i) {
            typed += static_cast<char>('A' + i % 26);
            PostMessageA(view->m_hWnd, WM_CHAR, static_cast<WPARAM>(typed.back()), 1);
        }
        host.Pump();
        EXPECT_EQ(before.substr(0, burst.column) + typed + before.substr(burst.column), Line(4));
        int caretRowPaints = 0;
        for (const CNotingView::Row &row : view->painted)
            caretRowPaints += row.line == 4;
        EXPECT_EQ(1, caretRowPaints);
        EXPECT_TRUE(qwtest::ShowsAFullRepaint(view));
    }
}

} // namespace
