#include "PlainView.h"

#include "TextLib/Utf.h"

#include "Framework/Dc.h"

IMPLEMENT_DYNCREATE(CPlainView, CView)

bool CPlainView::AppendLine(const void *text, int bytes, TextLineForm form)
{
    if (GetLineCount() >= kMaxLines)
        return false;
    std::string utf8;
    if (form == TEXT_LINE_UTF8) {
        utf8.assign(static_cast<const char *>(text), bytes);
    } else {
        // Room for the widest conversion and the converters' slack.
        utf8.assign(4 * static_cast<size_t>(bytes) + 8, '\0');
        int size = static_cast<int>(utf8.size());
        int n = form == TEXT_LINE_UTF16
                    ? Utf8_FromUtf16N(&utf8[0], static_cast<const wchar_t *>(text), size, bytes / 2)
                    : Utf8_FromLatin1N(&utf8[0], static_cast<const char *>(text), size, bytes);
        utf8.resize(n);
    }
    m_lines.push_back(std::move(utf8));
    return true;
}

void CPlainView::GetLineText(int line, TextLineForm form, std::string &text)
{
    const std::string &utf8 = m_lines[line];
    int length = static_cast<int>(utf8.size());
    if (form == TEXT_LINE_UTF8) {
        text = utf8;
    } else if (form == TEXT_LINE_LATIN1) {
        text.assign(utf8.size() + 2, '\0');
        text.resize(Utf8_ToLatin1N(&text[0], utf8.data(), static_cast<int>(text.size()), length));
    } else {
        std::wstring units(utf8.size() + 3, L'\0');
        units.resize(Utf8_ToUtf16N(&units[0], utf8.data(), static_cast<int>(units.size()), length));
        text.assign(reinterpret_cast<const char *>(units.data()), units.size() * sizeof(wchar_t));
    }
}

void CPlainView::DeleteAll()
{
    m_lines.clear();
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
