// CRtfExporter: coloured text as an RTF document in one fixed-pitch font:
// the colour table lists the text colours of all entries, then their
// backgrounds, and each colour run selects its pair by \cf and \highlight.
#pragma once

#include "Editor/Export/TextExporter.h"

class CRtfExporter : public CTextExporter {
protected:
    bool PutHead() override;
    bool PutTail() override;
    bool PutEntryChange(int e) override;
    bool PutCharacter(unsigned codePoint) override;
    bool PutLineEnd() override;

private:
    bool PutColorTable(bool backgrounds);
    bool PutUnicodeUnit(unsigned unit);

    // RTF colour index of entry 0's background: index 0 is the automatic
    // colour, 1 + e entry e's text colour, the table's capacity + 1 + e its
    // background.
    int m_firstBackground = 0;
};
