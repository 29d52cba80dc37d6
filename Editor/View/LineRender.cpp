// The text view's line painter and line-number margin.
#include "Editor/View/LineCells.h"
#include "Editor/View/LineMargin.h"
#include "Editor/Syntax/SyntaxColoring.h"
#include "Editor/Edit/TextEdit.h"
#include "Editor/View/TextView.h"

#include "Editor/View/PrintSettings.h"

#include "Framework/Dc.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"

#include <stdio.h>

// Gathers the line's text, colours, selection, marks and brackets into a LineCellsInput, lets
// LineCells_Build turn them into cells and draws those. Returns how many columns of text stand
// from firstColumn on, 0 when the row has none.
int CTextView::PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags)
{
    if (line < 0 || line >= m_lines.GetCount() || columns < 1) {
        // The row has no text: the caller fills it in the plain background,
        // not in the colour the row painted before it ended with.
        SelectAttribute(pDC, 0, flags & CELLS_PRINT);
        return 0;
    }
    PrepareColours(line, line + 1);
    // Paper shows no spelling marks; a long line gets its marks where it is
    // shown.
    if (!(flags & CELLS_PRINT))
        SpellCheckShown(line, firstColumn, columns);
    const TextLine *text = m_lines.GetLine(line);
    CLineStore::ColourDefaults defaults = ColourDefaultsOf(line);

    // Zeroing leaves both mark pointers null, which is how a printed line goes without word marks.
    LineCellsInput in = {};
    in.text = text->text;
    in.length = text->length;
    in.width = CLineStore::DisplayWidth(text);
    // A line without colours of its own takes the column colours of plain
    // colouring, else its default colour.
    const unsigned char *own = m_lines.LineColours(text);
    in.colours = own ? own : defaults.columnColours;
    // Own colours cover every byte of the line. The column colours may be fewer, and the bytes
    // after them take defaultColour.
    in.colourCount = own ? text->length : defaults.columnCount;
    in.defaultColour = static_cast<unsigned char>(defaults.colour);
    in.firstColumn = firstColumn;
    in.columnCount = columns;
    in.tabWidth = GetTabWidth();
    // Stays at -1, nothing selected, when printing or when no selection mode is active.
    in.selectFrom = in.selectTo = -1;
    unsigned options = ViewOptions;
    if (!(flags & CELLS_PRINT) && m_edit.GetSelectionMode() != 0) {
        int anchorColumn = 0;
        int anchorLine = 0;
        m_edit.GetAnchor(anchorColumn, anchorLine);
        LineCells_SelectedColumns(anchorColumn, anchorLine, m_edit.GetCaretColumn(), m_edit.GetCaretLine(),
                                  (options & VIEWOPT_LINEWISE) != 0, line, in.selectFrom, in.selectTo);
    }
    in.virtualSpace = (options & VIEWOPT_VIRTUAL_SPACE) != 0;
    in.selectToRowEnd = (options & VIEWOPT_SELECTION_TO_ROW_END) != 0;
    // The zeros from the initialisation would name column 0 as a bracket cell, so "none" has to be
    // set explicitly.
    in.pairColumns[0] = in.pairColumns[1] = -1;
    in.rangeFrom = in.rangeTo = -1;
    // The input only points at these marks, so the copies must live until LineCells_Build has run.
    const LineMark wordMark = PaintedMark(m_wordMark);
    const LineMark caretMark = PaintedMark(m_caretMark);
    if (!(flags & CELLS_PRINT)) {
        in.wordMark = m_wordMark.first ? &wordMark : nullptr;
        in.caretMark = m_caretMark.first ? &caretMark : nullptr;
    }
    int partnerColumn = 0;
    int partnerLine = 0;
    int direction = 0;
    if ((options & VIEWOPT_BRACKETS) && m_edit.GetBracketPair(partnerColumn, partnerLine, direction)) {
        // Without a direction there is no range to colour, and only the two pair cells are marked.
        bool range = (options & VIEWOPT_BRACKET_RANGES) && direction != 0;
        LineCells_SetBrackets(in, line, m_edit.GetCaretColumn(), m_edit.GetCaretLine(), partnerColumn, partnerLine,
                              range, static_cast<unsigned char>(m_scheme.BracketPairColor()),
                              static_cast<unsigned char>(m_scheme.BracketRangeColor()));
    }

    LineCells cells;
    LineCells_Build(in, cells);
    // Of the caller's low twelve bits only CELLS_PRINT passes; the higher bits pass unchanged. How
    // the rest of the row is filled comes from this line's own cells.
    unsigned drawFlags = (flags & (CELLS_PRINT | ~0xFFFu)) | CELLS_UTF8 | cells.restFlags;
    if (cells.marked)
        drawFlags |= CELLS_MARKER;
    DrawCells(pDC, rect, cells.text, cells.attributes, cells.count, drawFlags, in.tabWidth);
    // Counted from the requested column, not from cells.firstColumn, which a tab can move further
    // left. Text ending at column 25 in a view from column 10 gives 15; a line that ends left of
    // the view gives 0.
    return cells.endColumn > firstColumn ? cells.endColumn - firstColumn : 0;
}

// Shows the one-based line number unless a margin hook is set. The hook gets the buffer with the
// number already in it, so a hook that leaves the text alone still shows the number, and it may
// supply an icon.
void CTextView::DrawMargin(CDC *pDC, const RECT &rect, int line)
{
    char text[MARGIN_TEXT_SIZE];
    snprintf(text, sizeof text, "%d", line + 1);
    int ownerWidth = -1;
    HICON icon = nullptr;
    const ViewHook &hook = Hook(VIEWHOOK_MARGIN);
    if (hook.callback) {
        int width = reinterpret_cast<ViewMarginHookProc>(hook.callback)(this, hook.user, line, text,
                                                                        MARGIN_TEXT_SIZE, &icon);
        // Negative widths mean "no owner" to LineMargin_Draw, which would then ignore the icon, so
        // a hook's negative result becomes 0.
        ownerWidth = width < 0 ? 0 : width;
        // Ends the text even when the hook has filled the whole buffer.
        text[MARGIN_TEXT_SIZE - 1] = 0;
    }
    LineMargin_Draw(pDC->GetSafeHdc(), rect, text, ownerWidth, icon);
}

// The width is remembered while line numbers are off, but the view's margin changes only while
// they are on. Requests are clamped first, so 300 is stored as 256, and the result is the former
// width.
int CTextView::SetNumberMarginWidth(int pixels)
{
    int previous = m_numberMarginWidth;
    m_numberMarginWidth = LineMargin_ClampWidth(pixels);
    if (m_numberMarginWidth != previous && (ViewOptions & VIEWOPT_LINE_NUMBERS))
        SetMarginWidth(m_numberMarginWidth);
    return previous;
}

BOOL CTextView::OnPreparePrinting(CPrintInfo *pInfo)
{
    // The offer comes first so that the dialog flags and the range are set before the base class
    // prepares the job.
    OfferSelectionForPrinting(pInfo);
    return CAnsiView::OnPreparePrinting(pInfo);
}

// Compares the selection as it is now with the mark that OfferSelectionForPrinting stored.
bool CTextView::OfferedSelectionHolds() const
{
    return MarkSelection() == m_printOffered;
}

void CTextView::OfferSelectionForPrinting(CPrintInfo *pInfo)
{
    m_printOffered = MarkSelection();
    CPoint anchor = GetAnchor();
    CPoint caret(m_edit.GetCaretColumn(), m_edit.GetCaretLine());
    // A selection whose anchor and caret coincide is empty; the dialog flags and the stored range
    // then stay as they were.
    if (m_edit.GetSelectionMode() != 0 && anchor != caret) {
        // PD_NOSELECTION would disable the dialog's selection choice; PD_SELECTION preselects it.
        pInfo->m_pPD->m_pd.Flags = (pInfo->m_pPD->m_pd.Flags & ~PD_NOSELECTION) | PD_SELECTION;
        bool anchorFirst = anchor.y < caret.y || (anchor.y == caret.y && anchor.x < caret.x);
        CPoint first = anchorFirst ? anchor : caret, last = anchorFirst ? caret : anchor;
        // A line-wise selection over several lines widens to columns 0 to 100000; within one line
        // the columns stay as selected.
        if ((ViewOptions & VIEWOPT_LINEWISE) && first.y != last.y) {
            first.x = 0;
            last.x = 100000;
        }
        // Both columns come first, then both lines.
        int *range = PrintSettings_Get().range;
        range[0] = first.x;
        range[1] = last.x;
        range[2] = first.y;
        range[3] = last.y;
    }
}
