// CTextDoc: the format the text is written in ("Dateiformat") and the
// conversions of the whole text ("Text konvertieren").
#include "Editor/Doc/TextDoc.h"

#include "Editor/Dialogs/TabConvertDialog.h"
#include "Editor/Doc/TextCommands.h"
#include "Editor/Edit/TextConvert.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"

namespace {

// A changed file format is a change of the document: closing asks to save
// it.
void MarkFormatChanged(CTextView *view)
{
    // Without a view there is nothing to mark, but the callers have changed the format member all
    // the same.
    if (view)
        view->SetModified(1);
}

} // namespace

void CTextDoc::OnFormatCrLf()
{
    // One command toggles both ways; the menu check stands for CR LF, so it shows the negation of
    // this flag.
    lfOnly = !lfOnly;
    MarkFormatChanged(GetTextView());
}

void CTextDoc::OnUpdateFormatCrLf(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(!lfOnly);
}

void CTextDoc::OnFormatBom()
{
    bom = !bom;
    MarkFormatChanged(GetTextView());
}

void CTextDoc::OnUpdateFormatBom(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(bom != 0);
    // The mark can be switched only for the Unicode encodings. The flag itself keeps its value
    // while the text is 8-bit.
    pCmdUI->Enable(encoding != TEXT_ENCODING_ANSI);
}

void CTextDoc::OnFormatEncoding(UINT id)
{
    // Relies on the command ids running in the same order as the encoding constants, both counted
    // from the ANSI entry: ID_FORMAT_ANSI + 1 selects TEXT_ENCODING_ANSI + 1.
    int chosen = (int)(id - ID_FORMAT_ANSI) + TEXT_ENCODING_ANSI;
    // A Unicode text may hold characters the 8-bit format would lose: "Ja"
    // keeps it a UTF-8 text, "Nein" removes them.
    CTextView *view = GetTextView();
    if (chosen == TEXT_ENCODING_ANSI && encoding != TEXT_ENCODING_ANSI && !undecodedMark && view) {
        // IDOK means no such character was found. On IDNO they are already removed from the text
        // when the call returns, so both answers go on to the switch.
        const int answer = SettleUnheldInText(
            *view, L"ins 8-Bit-Format wechseln und diese Zeichen aus dem Text entfernen", L"das Format nicht wechseln");
        // Leaves before anything is assigned, so encoding, mark and modified state stay as they
        // were.
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES)
            chosen = TEXT_ENCODING_UTF8;
    }
    // UTF-16 text is written with its mark unless the user takes it away.
    if ((chosen == TEXT_ENCODING_UTF16LE || chosen == TEXT_ENCODING_UTF16BE) &&
        (encoding == TEXT_ENCODING_ANSI || encoding == TEXT_ENCODING_UTF8))
        bom = 1;
    // Must follow the test above, which needs the previous encoding: a change between the two
    // UTF-16 orders leaves the user's choice of mark alone.
    encoding = chosen;
    MarkFormatChanged(view);
}

void CTextDoc::OnUpdateFormatEncoding(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(encoding == (int)(pCmdUI->m_nID - ID_FORMAT_ANSI) + TEXT_ENCODING_ANSI);
}

void CTextDoc::OnAnsiToUtf8()
{
    if (CTextView *view = GetTextView())
        TextCommand_ConvertLines(*view, TextConvert_AnsiToUtf8);
}

void CTextDoc::OnUtf8ToAnsi()
{
    if (CTextView *view = GetTextView())
        TextCommand_ConvertLines(*view, TextConvert_Utf8ToAnsi);
}

void CTextDoc::OnAnsiToOem()
{
    // Built once for all lines; the lambda refers to this local map, so it must not be used after
    // this method returns.
    const HighByteMap map = TextConvert_AnsiToOemMap();
    if (CTextView *view = GetTextView())
        TextCommand_ConvertLines(*view, [&](const std::string &line) { return TextConvert_MapHighBytes(line, map); });
}

void CTextDoc::OnOemToAnsi()
{
    const HighByteMap map = TextConvert_OemToAnsiMap();
    if (CTextView *view = GetTextView())
        TextCommand_ConvertLines(*view, [&](const std::string &line) { return TextConvert_MapHighBytes(line, map); });
}

// A negative width stands for the view's tab width, and a new width of 0 turns tabs into blanks.
void CTextDoc::RewidthTabs(int oldWidth, int newWidth, bool absorbBlanks)
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    const int viewWidth = CTextView::GetTabWidth();
    if (oldWidth < 0)
        oldWidth = viewWidth;
    if (newWidth < 0)
        newWidth = viewWidth;
    TextCommand_ConvertLines(*view, [&](const std::string &line) {
        return TextConvert_RewidthTabs(line, oldWidth, newWidth, absorbBlanks);
    });
}

void CTextDoc::OnTabsToBlanks()
{
    RewidthTabs(-1, 0, true);
}

void CTextDoc::OnBlanksToTabs()
{
    // Both widths become the view's, so existing tabs keep their width and the work lies in
    // absorbing blanks into tabs.
    RewidthTabs(-1, -1, true);
}

void CTextDoc::OnConvertTabs()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    const int viewWidth = CTextView::GetTabWidth();
    CTabConvertDialog dialog(view);
    // Proposes an old width that differs from the view's: 8 to 4 in a view of width 4, 4 to 8 in a
    // view of width 8.
    dialog.oldWidth = viewWidth == 4 ? 8 : 4;
    dialog.newWidth = viewWidth;
    dialog.blanksOnly = viewWidth <= 1;
    dialog.blanksToTabs = 0;
    if (RunOnText(dialog) != IDOK)
        return;
    // Every negative entry is folded into -1, so that two different negative values compare as
    // equal below.
    const int oldWidth = dialog.oldWidth < 0 ? -1 : dialog.oldWidth;
    // blanksOnly wins over whatever width was entered.
    const int newWidth = dialog.blanksOnly ? 0 : dialog.newWidth < 0 ? -1 : dialog.newWidth;
    if (oldWidth != newWidth)
        RewidthTabs(oldWidth, newWidth, dialog.blanksToTabs != 0);
}
