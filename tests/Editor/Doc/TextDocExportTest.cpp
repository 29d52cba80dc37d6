// The document's export and copy commands are routed to it; "Pfad kopieren"
// is enabled only for a text with a path.
#include "Editor/Doc/TextDoc.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"

#include <gtest/gtest.h>

namespace {

class EnableProbe : public CCmdUI {
public:
    explicit EnableProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        enabled = on;
    }
    BOOL enabled = -1;
};

bool EnabledFor(CTextDoc &doc, UINT id)
{
    EnableProbe probe(id);
    probe.DoUpdate(&doc, TRUE);
    return probe.enabled == TRUE;
}

TEST(TextDocExport, CommandsAndTheUpdateOfCopyPath)
{
    CTextDoc doc;
    for (UINT id : {ID_FILE_EXPORT, ID_EDIT_COPY_RTF, ID_EDIT_COPY_HTML, ID_EDIT_COPY_CLITERAL})
        EXPECT_TRUE(EnabledFor(doc, id)) << id;
    EXPECT_FALSE(EnabledFor(doc, ID_EDIT_COPY_PATH));
    doc.SetPathName("C:\\T\\a.cpp", FALSE);
    EXPECT_TRUE(EnabledFor(doc, ID_EDIT_COPY_PATH));
    // Without a view the commands do nothing.
    doc.OnCopyRtf();
    doc.OnCopyPath();
    doc.OnExport();
}

} // namespace
