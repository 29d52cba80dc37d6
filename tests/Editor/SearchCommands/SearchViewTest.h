// A text view for the search tests, under the test's own registry key,
// with the search options cleared and restored afterwards.
#pragma once

#include "Editor/View/TextView.h"

#include "tests/Editor/ViewHost.h"

#include <cstdlib>
#include <string>

namespace qwtest {

class SearchViewTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        m_savedOptions = ViewOptions;
        view = PlaceView();
        ASSERT_NE(nullptr, view);
        view->SetOptions(0, VIEWOPT_FIND_BITS | VIEWOPT_FIND_MARK_WORD);
    }
    void TearDown() override
    {
        host.Close();
        ViewOptions = m_savedOptions;
        ViewHostTest::TearDown();
    }
    CTextView *PlaceView()
    {
        CTextView *placed = host.Place(new CTextView(2048, 50000, 0, "SearchTest"), 500, 400);
        if (placed)
            placed->GetEditor().SetBeep(nullptr);
        return placed;
    }
    // Puts the text in, unmodified, with the caret at the start.
    void Load(const char *text)
    {
        view->InsertTextZ(text, 0, 0, TEXT_UTF8);
        view->SetModified(0);
        view->ClearUndo();
        view->SetCursorPos(0, 0, 0);
    }
    // The whole text, lines joined by CR LF.
    std::string Text()
    {
        char *text = nullptr;
        const int last = view->GetLineCount() - 1;
        const int length = view->GetText(&text, 0, 0, view->GetLineLength(last), last, TEXT_UTF8);
        std::string all(text ? text : "", length);
        free(text);
        return all;
    }
    // The selection as "line:caret column-anchor column".
    std::string Selection()
    {
        const CPoint caret = view->GetCursorPos(), anchor = view->GetAnchor();
        return std::to_string(caret.y) + ":" + std::to_string(caret.x) + "-" + std::to_string(anchor.x);
    }

    CTextView *view = nullptr;

private:
    unsigned m_savedOptions = 0;
};

} // namespace qwtest
