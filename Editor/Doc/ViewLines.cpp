/*
 * Adapts a text view to the file reader's sink and the writer's source: the first line appended
 * opens a load on the view, and EndLoad, called directly or by the destructor, closes it once.
 */
#include "Editor/Doc/ViewLines.h"

#include "Editor/View/TextView.h"

namespace {

int FormFlags(TextLineForm form)
{
    return form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0;
}

} // namespace

ViewLines::ViewLines(CTextView &view) : m_view(view), m_firstAppended(view.GetLineStore().GetCount()) {}

ViewLines::~ViewLines()
{
    EndLoad();
}

int ViewLines::AppendLine(const void *text, int bytes, TextLineForm form)
{
    if (!m_appended) {
        m_appended = true;
        m_view.BeginLoad();
    }
    return m_view.AppendLoadedLine(text, bytes, FormFlags(form));
}

void ViewLines::EndLoad()
{
    if (!m_appended)
        return;
    // Cleared first, so the destructor's later call does nothing.
    m_appended = false;
    m_view.EndLoad(m_firstAppended);
}

int ViewLines::GetLineCount()
{
    return m_view.CAnsiView::GetLineCount();
}

const char *ViewLines::GetLineUtf8(int line, int &length)
{
    return m_view.GetLineText(line, &length);
}
