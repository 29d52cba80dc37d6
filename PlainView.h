// CPlainView: a view that holds the document's lines in a line store and
// paints them, without editing.  It stands in for the editor's text view in
// the document template until that view exists.
#pragma once

#include "LineStore.h"
#include "TextFile.h"

#include "Framework/View.h"

class CPlainView : public CView, public TextLineSink, public TextLineSource {
    DECLARE_DYNCREATE(CPlainView)
public:
    CPlainView();

    void OnDraw(CDC *pDC) override;

    // Appends a line after the last; false at the store's line limit.
    bool AppendLine(const void *text, int bytes, TextLineForm form) override;
    int GetLineCount() override { return m_store.GetCount(); }
    void GetLineText(int line, TextLineForm form, std::string &text) override;
    void DeleteAll();

private:
    CLineStore m_store;
};
