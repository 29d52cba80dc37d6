// CHtmlExporter: coloured text as an HTML page in windows-1252: one PRE
// block, a FONT element per colour run, a background SPAN where a run's
// background differs from the page's, and u, i, b elements for the styles.
#pragma once

#include "Editor/Export/TextExporter.h"

class CHtmlExporter : public CTextExporter {
protected:
    bool PutHead() override;
    bool PutTail() override;
    bool PutEntryChange(int e) override;
    bool PutCharacter(unsigned codePoint) override;
    bool PutLineEnd() override;

private:
    bool PutStyleEnd();

    bool m_spanOpen = false; // a background span is open
};
