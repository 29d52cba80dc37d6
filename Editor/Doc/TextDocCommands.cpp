// CTextDoc: the text commands on the selection or the whole text, with
// their option dialogs.
#include "Editor/Doc/TextDoc.h"

#include "Editor/Dialogs/CalcLengthDialog.h"
#include "Editor/Dialogs/SortDialog.h"
#include "Editor/Dialogs/SuffixDialog.h"
#include "Editor/Doc/TextCommands.h"
#include "Editor/Edit/TextTransform.h"
#include "Editor/View/TextView.h"

#include "Framework/CmdUI.h"
#include "Framework/WinApp.h"
#include "WinKit/Clipboard.h"
#include "WinKit/NumberInputDialog.h"

namespace {

// The multiplier's count, kept while the program runs.
int s_repeatCount = 2;
// OnMultiply cuts larger entries down to this before it stores them.
const int kRepeatCountMax = 8;

// Title for message boxes; empty while there is no application object, so callers need not test
// for one.
const char *AppTitle()
{
    return AfxGetApp() ? AfxGetApp()->m_pszAppName : "";
}

} // namespace

void CTextDoc::ChangeCase(bool upper)
{
    CTextView *view = GetTextView();
    // The view test comes first because the command takes a reference. Results other than
    // TEXTCMD_NO_SELECTION pass without a message.
    if (view && TextCommand_ChangeCase(*view, upper) == TEXTCMD_NO_SELECTION)
        TextCommand_MessageBox(view->m_hWnd, "Es ist kein Text ausgewählt !", AppTitle(), MB_OK);
}

void CTextDoc::OnUpperCase()
{
    ChangeCase(true);
}

void CTextDoc::OnLowerCase()
{
    ChangeCase(false);
}

void CTextDoc::OnMultiply()
{
    CTextView *view = GetTextView();
    // Same condition as in OnUpdateMultiply, tested again so that a call with no selection opens
    // no dialog.
    if (!view || !view->GetSelectionMode())
        return;
    CNumberInputDialog input(view);
    input.SetCaption("Verveilfacher");
    input.SetPrompt("Neue Spaltenanzahl :");
    input.SetValue(s_repeatCount, NUMBER_FORM_DECIMAL);
    if (RunOnText(input) != IDOK)
        return;
    // The upper bound is applied to the stored count, the lower one only to the call below: an
    // entry of 12 is kept and used as 8, an entry of 0 is kept as 0 but multiplies by 1.
    s_repeatCount = input.GetValue() > kRepeatCountMax ? kRepeatCountMax : input.GetValue();
    TextCommand_Multiply(*view, s_repeatCount < 1 ? 1 : s_repeatCount,
                         TextTransform_CommentMarker(GetPathName()));
}

void CTextDoc::OnUpdateMultiply(CCmdUI *pCmdUI)
{
    CTextView *view = GetTextView();
    pCmdUI->Enable(view && view->GetSelectionMode());
}

void CTextDoc::OnAppendSuffixes()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    CSuffixDialog dialog(view);
    if (RunOnText(dialog) != IDOK)
        return;
    SuffixOptions options;
    // A suffix the text cannot hold is refused as typing it would be (left
    // out, nothing remains).
    if (!view->AdmitTyped(dialog.suffixText, options.suffix) || options.suffix.empty())
        return;
    options.mode = dialog.mode;
    options.column = dialog.column;
    options.clearExisting = dialog.clearExisting != 0;
    TextCommand_AppendSuffixes(*view, options, TextTransform_CommentMarker(GetPathName()));
}

void CTextDoc::OnUpdateAppendSuffixes(CCmdUI *pCmdUI)
{
    CTextView *view = GetTextView();
    // Asks for more than the handler does: OnAppendSuffixes needs only a view, while the menu item
    // also wants a selection and text on the clipboard.
    pCmdUI->Enable(view && view->GetSelectionMode() && Clip_HasText());
}

void CTextDoc::OnPackBlankLines()
{
    CTextView *view = GetTextView();
    if (view && TextCommand_PackBlankLines(*view) == TEXTCMD_NO_LINES)
        TextCommand_MessageBox(view->m_hWnd, "Es müssen mehrere Zeilen gewählt sein !", "Fehler",
                               MB_OK | MB_ICONSTOP);
}

void CTextDoc::OnSortLines()
{
    CTextView *view = GetTextView();
    // Mode 2 is the one OnUpdateSeveralLines enables the command for; other nonzero modes, which
    // are enough for OnMultiply, are turned away here.
    if (!view || view->GetSelectionMode() != 2)
        return;
    CSortDialog dialog(view);
    if (RunOnText(dialog) != IDOK)
        return;
    SortOptions options;
    options.caseSensitive = dialog.caseSensitive != 0;
    options.inverted = dialog.invertOrder != 0;
    // The dialog's specialChars choice is what switches the natural order on.
    options.natural = dialog.specialChars != 0;
    options.columnMode = dialog.columnMode;
    // The dialog packs four column numbers into one value, one byte each, lowest byte first:
    // 0x04030201 gives the columns 1, 2, 3, 4. A column number therefore cannot exceed 255.
    for (int i = 0; i < 4; ++i)
        options.columns[i] = (unsigned char)(dialog.columnNumbers >> (8 * i));
    TextCommand_SortLines(*view, options);
}

void CTextDoc::OnUpdateSeveralLines(CCmdUI *pCmdUI)
{
    CTextView *view = GetTextView();
    pCmdUI->Enable(view && view->GetSelectionMode() == 2);
}

void CTextDoc::OnCalcLengths()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    int first = 0, end = 0;
    // Only the returned count matters here; first and end are merely filled in. Without selected
    // lines the user hears a beep and the dialog does not open.
    if (view->GetSelectedLines(first, end) <= 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    CCalcLengthDialog dialog(view);
    if (RunOnText(dialog) != IDOK)
        return;
    CalcLengthOptions options;
    options.rightAlign = dialog.rightAlign != 0;
    options.lengthColumn = dialog.lengthColumn;
    options.textColumn = dialog.textColumn;
    options.mode = dialog.mode;
    TextCommand_CalcLengths(*view, options);
}

void CTextDoc::OnSplitWords()
{
    CTextView *view = GetTextView();
    // Only TEXTCMD_NO_WORDS is reported; a missing view ends the command silently.
    if (view && TextCommand_SplitWords(*view) == TEXTCMD_NO_WORDS)
        TextCommand_MessageBox(view->m_hWnd, "Es sind keine Worte ausgewählt !", AppTitle(), MB_OK);
}
