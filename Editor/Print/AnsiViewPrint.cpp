// Printing of the character-cell view: page layout, print fonts and palette,
// one page at a time through the derived view's PrintLine, with frame,
// header and footer; and the page setup command.
#include "Editor/View/AnsiView.h"

#include "Editor/Dialogs/AnsiPageSetupDlg.h"
#include "Editor/View/PageLayout.h"
#include "Editor/View/PrintSettings.h"

#include "Framework/AfxRes.h"
#include "Framework/Dc.h"
#include "Framework/Dialog.h"
#include "Framework/Document.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/WinApp.h"

#include "TextLib/TimeText.h"

#include <ctime>

namespace {

const int kWrapDialogPages = 1000; // offered in the print dialog while the wrapped count is unknown

const char *const kPrintFaces[] = {"Courier New", "Lucida Console", ""};
const char *const kHeaderFaces[] = {"Arial", "Courier New", ""};

// The first face of the list the system really has ("" leaves the choice to
// it); null when no font could be made at all.
template <size_t N>
HFONT CreateFirstFace(LOGFONTA lf, const char *const (&faces)[N])
{
    for (const char *face : faces) {
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
        HFONT font = ::CreateFontIndirectA(&lf);
        // Windows substitutes another font for a face it lacks and still returns a handle, so a
        // handle alone proves nothing. The empty last name accepts whatever the system picks.
        if (font && (!*face || AnsiFont_HasFace(font, face)))
            return font;
        if (font)
            ::DeleteObject(font);
    }
    return nullptr;
}

// Takes the base font and replaces its cell size and flags, and its face unless `face` is null.
// The caller owns the returned font.
HFONT CreatePrintFont(const AnsiFontRecord &base, const PrintSettings &print, int flags, const char *face)
{
    AnsiFontRecord record = base;
    record.width = print.charWidth;
    record.height = print.lineHeight;
    record.flags = flags;
    if (face)
        lstrcpynA(record.faceName, face, sizeof(record.faceName));
    return AnsiFont_Create(record);
}

// Style fonts 1 to 7: the base font with the same-font flag, else fonts of
// the style bits plus `flags` in the record's face.
void CreateStyleFonts(PrintSettings &print, const AnsiFontRecord &record, int flags)
{
    // The style number is a combination of three style bits, so 5 is the fonts of bits 1 and 4
    // together. Entry 0 is not set here.
    for (int style = 1; style < 8; ++style) {
        HFONT font = nullptr;
        if (!(print.flags & PRINT_SAME_FONT))
            font = CreatePrintFont(record, print, flags | style, nullptr);
        // A style without a font of its own shares the baseFont handle, also when creating one
        // failed, so a handle in this array is not always a separate object.
        print.styleFonts[style] = font ? font : print.baseFont;
    }
}

void DeleteStyleFonts(PrintSettings &print)
{
    for (HFONT &font : print.styleFonts) {
        // Entries that share baseFont are skipped because the callers delete that one themselves.
        // So print.baseFont must still hold the old handle when this runs.
        if (font && font != print.baseFont)
            ::DeleteObject(font);
        font = nullptr;
    }
}

PrintDeviceCaps CapsOf(HDC dc)
{
    return PrintDeviceCaps{::GetDeviceCaps(dc, HORZRES),  ::GetDeviceCaps(dc, VERTRES),
                           ::GetDeviceCaps(dc, HORZSIZE), ::GetDeviceCaps(dc, VERTSIZE),
                           ::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY)};
}

} // namespace

// Releases the fonts, palette and page tables of a job. It runs both before a layout and after
// printing; since it nulls what it deletes, a second call finds nothing left to free.
void CAnsiView::FreePrintJob()
{
    PrintSettings &print = PrintSettings_Get();
    DeleteStyleFonts(print);
    if (print.headerFont)
        ::DeleteObject(print.headerFont);
    if (print.baseFont)
        ::DeleteObject(print.baseFont);
    print.headerFont = print.baseFont = nullptr;
    CColorTable::Free(print.palette);
    print.paletteCount = 0;
    m_printEnds.clear();
    m_printPages.clear();
}

// The last line to print: the end of the range, held within the text. For a whole text of 100
// lines range[3] is 100 and the result is 99; an empty text gives -1.
int CAnsiView::LastPrintLine() const
{
    const int last = PrintSettings_Get().range[3];
    return last < m_lineCount - 1 ? last : m_lineCount - 1;
}

BOOL CAnsiView::OnPreparePrinting(CPrintInfo *pInfo)
{
    const PrintSettings &print = PrintSettings_Get();
    // The pages offered in the print dialog; the layout counts them after it.
    if (print.flags & PRINT_WRAP)
        pInfo->SetMaxPage(kWrapDialogPages);
    else
        pInfo->SetMaxPage(PageLayout_UnwrappedPages(m_lineCount, print.linesPerPage));
    // The job prints the text the print dialog was opened on: a text that
    // another program's open request brings in meanwhile ends the dialog.
    const CContentsDialogGuard guard(GetDocument(), pInfo->m_pPD);
    if (!DoPreparePrinting(pInfo) || guard.ContentsGone())
        return FALSE;
    // The range of "Auswahl" was taken before the dialog opened.
    if (!pInfo->m_bPreview && pInfo->m_pPD->PrintSelection() && !OfferedSelectionHolds()) {
        AfxMessageBox("Die Auswahl wurde geändert, während der Druckdialog offen war. Es wurde nichts gedruckt.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The layout waits for the dialog because it measures the printer whose device context the
    // dialog delivers.
    return LayOutPrintJob(pInfo);
}

// Prepares one job: range, page geometry, fonts, then the page count. The geometry has to come
// before the fonts and the pagination, which read the cell size and the rows and columns per page.
BOOL CAnsiView::LayOutPrintJob(CPrintInfo *pInfo)
{
    // A job the framework left unfinished (its preview or loop never began).
    FreePrintJob();
    PrintSettings &print = PrintSettings_Get();
    const int visibleLine = GetScrollOrigin().y;
    const bool wrap = (print.flags & PRINT_WRAP) != 0;
    // A preview shows the whole text, whatever selection exists.
    m_printSelection = !pInfo->m_bPreview && pInfo->m_pPD->PrintSelection();
    if (!m_printSelection) {
        // The range is first column, end column, first line, last line. For the whole text the
        // last line is set one past the end: with 10 lines it is 10, which no line from 0 to 9
        // equals, so the end column 0 cuts nothing off.
        print.range[0] = print.range[1] = print.range[2] = 0;
        print.range[3] = m_lineCount;
    }
    HDC printer = pInfo->m_pPD->m_pd.hDC;
    if (!PageLayout_Compute(print, CapsOf(printer))) {
        AfxMessageBox("Die Seite bietet mit diesen Rändern und dieser Zeilenanzahl keinen Platz für Text !",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    print.baseFont = CreatePrintFont(m_settings->font, print, ANSIFONT_FIXED, nullptr);
    if (!print.baseFont) {
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CreateStyleFonts(print, m_settings->font, ANSIFONT_FIXED);

    const int firstLine = print.range[2], firstColumn = print.range[0];
    const int lastLine = LastPrintLine();
    if (wrap) {
        // A range that starts behind the text would make this count negative, which reserve would
        // take as a huge size.
        if (lastLine >= firstLine)
            m_printEnds.reserve(lastLine - firstLine + 1);
        for (int line = firstLine; line <= lastLine; ++line) {
            int end = GetLineLength(line);
            // Only the last line of a selection stops at the end column; the lines before it run
            // to their full length.
            if (line == print.range[3] && end > print.range[1])
                end = print.range[1];
            m_printEnds.push_back(end);
        }
        int current = 1;
        print.pageCount = PageLayout_Paginate(m_printEnds, firstLine, firstColumn, print.charsPerLine,
                                              print.linesPerPage, visibleLine, m_printPages, current);
        pInfo->m_nCurPage = current;
    } else {
        // Pages of the lines in the range, so that a selection prints no
        // empty pages after it.
        print.pageCount = PageLayout_UnwrappedPages(lastLine - firstLine + 1, print.linesPerPage);
        pInfo->m_nCurPage = visibleLine / print.linesPerPage + 1;
    }
    pInfo->SetMaxPage(print.pageCount);
    return TRUE;
}

// Settles the fonts on the device that will print and builds the print palette. The page layout is
// already fixed by then, so a replacement font has to keep the same cell width and height.
void CAnsiView::OnBeginPrinting(CDC *pDC, CPrintInfo *)
{
    PrintSettings &print = PrintSettings_Get();
    // In a preview the output goes to the screen while the attribute context is the printer's, so
    // the measurements are taken from the latter.
    HDC dc = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC;

    // A raster font does not scale to the printer: a TrueType face of the
    // same cell size takes its place.
    if (!(print.flags & PRINT_SAME_FONT) && print.baseFont) {
        HGDIOBJ old = ::SelectObject(dc, print.baseFont);
        TEXTMETRICA metrics;
        // When the metrics cannot be read the font counts as a raster font and is replaced.
        bool vector = ::GetTextMetricsA(dc, &metrics) && (metrics.tmPitchAndFamily & TMPF_VECTOR);
        ::SelectObject(dc, old);
        if (!vector) {
            LOGFONTA lf;
            AnsiFontRecord record = m_settings->font;
            record.width = print.charWidth;
            record.height = print.lineHeight;
            record.flags = ANSIFONT_FIXED | ANSIFONT_CLIP;
            AnsiFont_ToLogFont(record, lf);
            HFONT font = CreateFirstFace(lf, kPrintFaces);
            // When no replacement can be made, the fonts from the layout stay in use.
            if (font) {
                // The style fonts go first, while baseFont still holds the old handle. With the
                // new one already stored, shared entries would look like separate fonts and the
                // old handle would be deleted twice.
                DeleteStyleFonts(print);
                ::DeleteObject(print.baseFont);
                print.baseFont = font;
                // Asks which face was really chosen, since the last candidate leaves that to the
                // system. The style fonts then use the same face as the base font.
                char face[LF_FACESIZE] = "";
                HGDIOBJ previous = ::SelectObject(dc, font);
                ::GetTextFaceA(dc, sizeof(face), face);
                ::SelectObject(dc, previous);
                record.flags = ANSIFONT_CLIP;
                lstrcpynA(record.faceName, face, sizeof(record.faceName));
                CreateStyleFonts(print, record, ANSIFONT_CLIP);
            }
        }
    }

    LOGFONTA lf;
    ZeroMemory(&lf, sizeof(lf));
    int vertSize = ::GetDeviceCaps(dc, VERTSIZE);
    // A height of 3.5 millimetres in device pixels: 6600 pixels over 279 mm give 6600 * 7 / 279 /
    // 2 = 82. Multiplying first keeps the precision; a device that reports no size gets the text's
    // line height.
    lf.lfHeight = vertSize > 0 ? ::GetDeviceCaps(dc, VERTRES) * 7 / vertSize / 2 : print.lineHeight;
    print.headerFont = CreateFirstFace(lf, kHeaderFaces);

    CColorTable::Free(print.palette);
    const ColorEntry *entries = m_settings->colors.m_entries;
    // The view's colours are converted one by one in their own order, and the count is then taken
    // from the finished print table.
    for (int i = 0, count = CColorTable::Count(entries); i < count; ++i) {
        ColorEntry entry = PrintPalette_Entry(entries[i], print.flags);
        CColorTable::Add(print.palette, entry.text, entry.background, "", 0, entry.style);
    }
    print.paletteCount = CColorTable::Count(print.palette.m_entries);
}

void CAnsiView::OnPrint(CDC *pDC, CPrintInfo *pInfo)
{
    PrintSettings &print = PrintSettings_Get();
    const int page = (int)pInfo->m_nCurPage;
    // A page outside the laid-out job draws nothing.
    if (page < 1 || page > print.pageCount)
        return;
    m_painter.lastPrintAttribute = -1;
    SelectAttribute(pDC, 0, CELLS_PRINT);
    if (print.baseFont)
        pDC->SelectObject(print.baseFont);

    // The order matters: the frame may fill the header and footer boxes with grey, so their texts
    // are drawn after it, while the hollow body box can go over the printed lines.
    PrintBody(pDC, page);
    if (print.flags & PRINT_FRAME)
        PrintFrame(pDC);
    // A selection sent to the printer gets neither header nor footer.
    if (!m_printSelection || pInfo->m_bPreview) {
        PrintPageText(pDC, print.header, print.headerTop, page);
        PrintPageText(pDC, print.footer, print.footerTop, page);
    }
}

void CAnsiView::PrintBody(CDC *pDC, int page)
{
    const PrintSettings &print = PrintSettings_Get();
    // The left edge travels to PrintLine in the upper bits of the flags, above CELLS_ORIGIN_SHIFT.
    const unsigned flags = ((unsigned)print.leftEdge << CELLS_ORIGIN_SHIFT) | CELLS_PRINT;
    const int lastLine = LastPrintLine();
    CRect row(print.leftEdge, print.topEdge, print.leftEdge + print.charWidth * print.charsPerLine,
              print.topEdge + print.lineHeight);
    if (print.flags & PRINT_WRAP) {
        // Page n starts at entry n - 1 and prints only if entry n exists too, so the last entry
        // starts no printed page: four entries allow pages 1 to 3.
        if (page >= (int)m_printPages.size())
            return;
        PageStart at = m_printPages[page - 1];
        const int firstLine = print.range[2];
        for (int r = 0; r < print.linesPerPage && at.line <= lastLine; ++r) {
            int end = m_printEnds[at.line - firstLine];
            // The rest of the line or one full row, whichever is shorter: an end of 200 at column
            // 160 with 80 characters to a row leaves 40. An empty line gives 0 and still takes up
            // a row.
            int count = end - at.column < print.charsPerLine ? end - at.column : print.charsPerLine;
            if (count > 0)
                PrintLine(pDC, row, at.line, at.column, count, flags);
            PageLayout_NextRow(at, end, print.charsPerLine);
            row.OffsetRect(0, print.lineHeight);
        }
        return;
    }
    const int firstLine = (page - 1) * print.linesPerPage + print.range[2];
    for (int r = 0; r < print.linesPerPage; ++r) {
        int line = firstLine + r;
        if (line > lastLine)
            break;
        // Only the range's own first line starts inside the line.
        int from = line == print.range[2] ? print.range[0] : 0;
        // Without wrapping, text past the row's width is cut off. A selection inside one line,
        // from column 5 to 12, prints 7 characters.
        int to = print.charsPerLine;
        if (line == print.range[3] && print.range[1] < to)
            to = print.range[1];
        if (to > from)
            PrintLine(pDC, row, line, from, to - from, flags);
        row.OffsetRect(0, print.lineHeight);
    }
}

void CAnsiView::PrintFrame(CDC *pDC)
{
    const PrintSettings &print = PrintSettings_Get();
    HDC dc = pDC->m_hDC;
    const int horzSize = pDC->GetDeviceCaps(HORZSIZE), vertSize = pDC->GetDeviceCaps(VERTSIZE);
    const int vertRes = pDC->GetDeviceCaps(VERTRES);
    // Whole pixels per millimetre, such as 4800 / 203 = 23. The divisor is held at 1 or more for a
    // device that reports no size.
    const int mmX = pDC->GetDeviceCaps(HORZRES) / (horzSize > 1 ? horzSize : 1);
    const int mmY = vertRes / (vertSize > 1 ? vertSize : 1);
    const int left = print.leftEdge - 3 * mmX;
    const int right = print.leftEdge + print.charWidth * print.charsPerLine + 2 * mmX;

    HPEN pen = ::CreatePen(PS_SOLID, 2, 0);
    HGDIOBJ oldPen = ::SelectObject(dc, pen ? pen : ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(dc, left, print.topEdge - 3 * mmY, right, print.footerTop - 3 * mmY);
    // The grey brush is chosen after the body box is drawn, so it fills only the boxes of the
    // header and footer.
    if (print.flags & PRINT_FILL_FRAME)
        ::SelectObject(dc, ::GetStockObject(LTGRAY_BRUSH));
    if (print.header && *print.header)
        ::Rectangle(dc, left, print.headerTop - 3 * mmY, right, print.topEdge - 3 * mmY);
    if (print.footer && *print.footer)
        ::Rectangle(dc, left, print.footerTop - 3 * mmY, right, vertRes - 1);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    // The pen can be deleted only now that the old one is selected back into the context.
    if (pen)
        ::DeleteObject(pen);
}

// Expands the field codes of a header or footer for this page and draws the resulting pieces, each
// at its own row and alignment. Null or empty codes draw nothing, and the context gets its former
// state back.
void CAnsiView::PrintPageText(CDC *pDC, const char *codes, int top, int page)
{
    if (!codes || !*codes)
        return;
    const PrintSettings &print = PrintSettings_Get();
    // Room for the longest Windows user name, 256 characters, and its terminator. If the name
    // cannot be read, the field stays empty.
    char user[257] = "";
    DWORD userSize = sizeof(user);
    if (!::GetUserNameA(user, &userSize))
        user[0] = 0;
    char date[TIME_TEXT_MAX], hours[TIME_TEXT_MAX];
    uint32_t now = (uint32_t)time(nullptr);
    Time_ToTextA(date, now, 29);
    Time_ToTextA(hours, now, 2);
    CDocument *doc = GetDocument();
    const char *path = doc && !doc->GetPathName().IsEmpty() ? (const char *)doc->GetPathName() : nullptr;
    PageFieldValues values = {path, user, page, print.pageCount, date, hours};
    std::vector<PageTextPiece> pieces;
    PageFieldCode_Expand(codes, values, pieces);

    HDC dc = pDC->m_hDC;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldBack = ::SetBkColor(dc, 0xFFFFFF);
    COLORREF oldText = ::SetTextColor(dc, 0);
    // Without a header font the text keeps the font already selected, and there is nothing to
    // restore afterwards.
    HGDIOBJ oldFont = print.headerFont ? ::SelectObject(dc, print.headerFont) : nullptr;
    for (const PageTextPiece &piece : pieces) {
        // DrawText puts the piece on its row after one line break per row
        // above it.
        std::string text(piece.row, '\n');
        text += piece.text;
        // DT_NOPREFIX prints an ampersand in a path as it stands, instead of underlining the
        // character after it.
        RECT rect = {print.leftEdge, top, print.leftEdge + print.charWidth * print.charsPerLine,
                     pDC->GetDeviceCaps(VERTRES) - 1};
        ::DrawTextA(dc, text.c_str(), (int)text.size(), &rect, DT_NOCLIP | DT_NOPREFIX | piece.align);
    }
    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
    ::SetBkMode(dc, oldMode);
}

void CAnsiView::OnEndPrinting(CDC *, CPrintInfo *)
{
    FreePrintJob();
    m_printSelection = false;
}

void CAnsiView::OnFilePageSetup()
{
    // The dialog receives the shared settings object itself, not a copy; the settings are stored
    // only after OK.
    CAnsiPageSetupDlg dlg(this);
    if (dlg.DoModal(PrintSettings_Get()) == IDOK)
        SaveSettings(nullptr);
    RepaintIfDirty();
}
