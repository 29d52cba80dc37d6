#include "PlainView.h"

#include "Framework/Dc.h"

#include <cstdlib>

namespace {

// Longest line and most lines of the document's view.
const int kMaxLineLength = 2048;
const int kMaxLineCount = 50000;
// A column past the end of every line.
const int kLineEndColumn = 100000;

int FormFlags(TextLineForm form)
{
    return form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CPlainView, CView)

CPlainView::CPlainView() : m_store(kMaxLineLength, kMaxLineCount) {}

bool CPlainView::AppendLine(const void *text, int bytes, TextLineForm form)
{
    int caretLine = 0;
    return m_store.InsertText(text, 0, m_store.GetCount(), TEXT_AS_LINES | FormFlags(form), bytes, caretLine)
               .newLines >= 0;
}

void CPlainView::GetLineText(int line, TextLineForm form, std::string &text)
{
    char *buffer = nullptr;
    int length = m_store.GetText(&buffer, 0, line, kLineEndColumn, line, FormFlags(form));
    text.assign(buffer ? buffer : "", buffer ? length : 0);
    free(buffer);
}

void CPlainView::DeleteAll()
{
    m_store.DeleteAllLines();
    if (m_hWnd)
        Invalidate();
}

void CPlainView::OnDraw(CDC *pDC)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, ::GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = ::SelectObject(pDC->m_hDC, ::GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRICA metrics;
    ::GetTextMetricsA(pDC->m_hDC, &metrics);
    int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    std::string text;
    for (int line = 0; line < GetLineCount() && line * lineHeight < client.bottom; ++line) {
        GetLineText(line, TEXT_LINE_LATIN1, text);
        ::TextOutA(pDC->m_hDC, 2, line * lineHeight, text.data(), static_cast<int>(text.size()));
    }
    ::SelectObject(pDC->m_hDC, oldFont);
}
