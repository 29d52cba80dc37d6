// The text view's lines as the text file reader fills them and the writer
// reads them.
#pragma once

#include "Editor/Doc/TextFile.h"

class CTextView;

class ViewLines : public TextLineSink, public TextLineSource {
public:
    // Lines are appended after the view's last line; the view does what
    // follows the appending when the reading is done (~ViewLines or
    // EndLoad, whichever comes first).
    explicit ViewLines(CTextView &view);
    ~ViewLines() override;
    ViewLines(const ViewLines &) = delete;
    ViewLines &operator=(const ViewLines &) = delete;

    int AppendLine(const void *text, int bytes, TextLineForm form) override;
    void EndLoad();

    int GetLineCount() override;
    const char *GetLineUtf8(int line, int &length) override;

private:
    CTextView &m_view;
    int m_firstAppended;
    bool m_appended = false; // lines were appended since the view's BeginLoad
};
