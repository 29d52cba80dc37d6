// CPlainView: a view that holds the document's lines as UTF-8 and paints
// them, without editing.  It stands in for the editor's text view in the
// document template until that view exists.
#pragma once

#include "TextFile.h"

#include "Framework/View.h"

#include <string>
#include <vector>

class CPlainView : public CView, public TextLineSink, public TextLineSource {
    DECLARE_DYNCREATE(CPlainView)
public:
    // Most lines a view holds; a longer text is refused.
    static const int kMaxLines = 50000;

    void OnDraw(CDC *pDC) override;

    bool AppendLine(const void *text, int bytes, TextLineForm form) override;
    int GetLineCount() override { return static_cast<int>(m_lines.size()); }
    void GetLineText(int line, TextLineForm form, std::string &text) override;
    void DeleteAll();

private:
    std::vector<std::string> m_lines; // UTF-8
};
