// CPlainView: a character-cell view that holds the document's lines in a
// line store and shows them, without editing.  It stands in for the
// editor's text view in the document template until that view exists.
#pragma once

#include "AnsiView.h"
#include "LineStore.h"
#include "TextFile.h"

class CPlainView : public CAnsiView, public TextLineSink, public TextLineSource {
    DECLARE_DYNCREATE(CPlainView)
public:
    CPlainView();

    // Appends a line after the last; false at the store's line limit.
    bool AppendLine(const void *text, int bytes, TextLineForm form) override;
    int GetLineCount() override { return m_store.GetCount(); }
    void GetLineText(int line, TextLineForm form, std::string &text) override;
    // Removes every line; caret and scroll origin go back to the start.
    void DeleteAll();

    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override;
    int GetLineLength(int line) override { return m_store.GetLineLength(line); }

private:
    CLineStore m_store;
};
