/*
 * Keeps a line store and the base view in step: appending and clearing change the store first and
 * then give the view the new line count. Drawing and text retrieval only read the store. PrintLine
 * turns a range of columns into a range of bytes, using the store's tab width, and hands that
 * slice to the base's cell drawing.
 */
#include "PlainView.h"

#include <cstdlib>
#include <vector>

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

IMPLEMENT_DYNCREATE(CPlainView, CAnsiView)

CPlainView::CPlainView() : CAnsiView("Null", kMaxLineLength, 0), m_store(kMaxLineLength, kMaxLineCount) {}

bool CPlainView::AppendLine(const void *text, int bytes, TextLineForm form)
{
    int caretLine = 0;
    // The insertion line equals the current count, one past the last index. A negative newLines
    // counts as a refusal.
    bool added = m_store.InsertText(text, 0, m_store.GetCount(), TEXT_AS_LINES | FormFlags(form), bytes, caretLine)
                     .newLines >= 0;
    SetLineCount(m_store.GetCount());
    return added;
}

void CPlainView::GetLineText(int line, TextLineForm form, std::string &text)
{
    char *buffer = nullptr;
    int length = m_store.GetText(&buffer, 0, line, kLineEndColumn, line, FormFlags(form));
    text.assign(buffer ? buffer : "", buffer ? length : 0);
    // The buffer belongs to this method after the call; assign has already copied its bytes.
    free(buffer);
}

void CPlainView::DeleteAll()
{
    m_store.DeleteAllLines();
    SetLineCount(0);
    MoveCursor(0, 0, false);
    ScrollTo(0, 0);
    InvalidateAll();
}

int CPlainView::PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags)
{
    int length = 0;
    const char *text = m_store.GetLineText(line, &length);
    if (!text)
        return 0;
    int from = CLineStore::ColumnToByte(firstColumn, text, length, m_store.GetTabWidth());
    int to = CLineStore::ColumnToByte(firstColumn + columns + 1, text, length, m_store.GetTabWidth());
    if (to <= from)
        return 0;
    // Zeroed attributes, one per byte of the slice and one spare.
    std::vector<unsigned short> attributes(to - from + 1, 0);
    return DrawCells(pDC, rect, text + from, attributes.data(), to - from, (flags & 0xFFFFF000) | CELLS_UTF8,
                     m_store.GetTabWidth()) /
           GetCellWidth();
}
