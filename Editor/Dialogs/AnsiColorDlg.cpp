/*
 * Runs a modal dialog on a template built in memory, in which the user recolours and restyles the
 * entries of a colour table. DoModal makes the working copy, and OnEntryChanged loads the current
 * entry into the colour and style members and from there into the controls. The swatch, style and
 * define handlers go the other way: they change the members, store them in m_pWork[m_current] and
 * repaint the preview. m_current therefore has to be a valid index before any of them runs, which
 * OnInitDialog ensures by filling the list and then calling OnEntryChanged.
 */
#include "Editor/Dialogs/AnsiColorDlg.h"

#include "WinKit/MemDialogTemplate.h"

#include "Framework/DataExchange.h"
#include "Framework/Dc.h"
#include "Framework/FontDialog.h"

#include <cstdlib>
#include <cstring>

// COLORREF values read 0xBBGGRR, so 0x0000FF is red. A multi-column list box fills downward, so
// where nine cells fit in a column each row of nine here shows as one column. The index in this
// table is also the item index in both swatch lists; the order must suit SwatchOf, OnDrawItem and
// the handlers alike.
const COLORREF g_colorSwatches[COLOR_SWATCH_COUNT] = {
    COLOR_SYSTEM, 0x400020, 0x400040, 0x000040, 0x002040, 0x004040, 0x004000, 0x404000, 0x400000,
    0x000000, 0x800040, 0x800080, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000,
    0x343434, 0xC00060, 0xC000C0, 0x0000C0, 0x0060C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000,
    0x676767, 0xFF0080, 0xFF00FF, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000,
    0x9A9A9A, 0xFF40A0, 0xFF40FF, 0x4040FF, 0x40A0FF, 0x40FFFF, 0x40FF40, 0xFFFF40, 0xFF4040,
    0xCDCDCD, 0xFF80C0, 0xFF80FF, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080,
    0xFFFFFF, 0xFFC0E0, 0xFFC0FF, 0xC0C0FF, 0xC0EFFF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0,
};

namespace {

const int kMaxEntries = 256;
const int kNoSwatch = COLOR_SWATCH_COUNT - 1; // shown for a colour no swatch has
const COLORREF kPlaceholderColor = 0xC8C8C8;
const int kStyleBits = COLOR_STYLE_BOLD | COLOR_STYLE_ITALIC | COLOR_STYLE_UNDERLINE;

// COLOR_SYSTEM is a marker that gets looked up at the moment of use. The entries keep the marker
// itself, so they go on following the system colours.
COLORREF ResolveColor(COLORREF color, int sysColor)
{
    return color == COLOR_SYSTEM ? ::GetSysColor(sysColor) : color;
}

// The first match wins. The fallback affects the highlighted swatch and not the stored colour, so
// the highlight alone does not tell what colour an entry has.
int SwatchOf(COLORREF color)
{
    for (int i = 0; i < COLOR_SWATCH_COUNT; ++i)
        if (g_colorSwatches[i] == color)
            return i;
    return kNoSwatch;
}

// Sizes a window so that its client area holds a whole number of cells: a
// remainder above half a cell adds a cell, a smaller one is cut.
int WholeCells(int length, int cell)
{
    // With cells of 18, a length of 190 leaves 10, more than 9, and grows to 198; 189 leaves
    // exactly half a cell and is cut to 180.
    int rest = length % cell;
    return length - rest + (rest > cell / 2 ? cell : 0);
}

void BuildTemplate(CMemDialogTemplate &t)
{
    typedef CMemDialogTemplate T;
    t.Add(T::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 10, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 190, 10, 50, 14);
    // LBS_SORT orders the entries by name, so a position in this list is not an entry index;
    // FillEntryList stores the index as item data.
    t.Add(T::ListBox, IDC_COLOR_ENTRIES, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 10, 10,
          110, 100);
    t.Add(T::Button, IDC_COLOR_BOLD, "Fett", BS_AUTOCHECKBOX | WS_TABSTOP, 135, 32, 28, 10);
    t.Add(T::Button, IDC_COLOR_ITALIC, "Kursiv", BS_AUTOCHECKBOX | WS_TABSTOP, 135, 43, 35, 10);
    t.Add(T::Button, IDC_COLOR_UNDERLINE, "Unterstreichen", BS_AUTOCHECKBOX | WS_TABSTOP, 135, 54, 62, 10);
    t.Add(T::Button, IDC_COLOR_FORMAT_ONLY, "Nur für aktelles Format", BS_AUTOCHECKBOX | WS_TABSTOP, 135, 105, 87,
          10);
    // Without LBS_HASSTRINGS these lists keep a plain value per item instead of a text, and the
    // cells are painted through WM_DRAWITEM in OnDrawItem.
    const DWORD swatchStyle =
        LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL | WS_BORDER | WS_TABSTOP;
    t.Add(T::ListBox, IDC_COLOR_BG_SWATCHES, "", swatchStyle, 20, 135, 88, 105);
    t.Add(T::Button, IDC_COLOR_BG_DEFINE, "Farbe defienieren", BS_PUSHBUTTON | WS_TABSTOP, 25, 245, 75, 15);
    t.Add(T::ListBox, IDC_COLOR_TX_SWATCHES, "", swatchStyle, 140, 135, 88, 105);
    t.Add(T::Button, IDC_COLOR_TX_DEFINE, "Farbe definieren", BS_PUSHBUTTON | WS_TABSTOP, 145, 245, 75, 15);
    t.Add(T::Button, IDC_COLOR_BG_GROUP, "Hintergrundfarbe", BS_GROUPBOX, 10, 120, 110, 145);
    t.Add(T::Button, IDC_COLOR_TX_GROUP, "Textfarbe", BS_GROUPBOX, 130, 120, 110, 145);
    t.Add(T::Static, IDC_COLOR_PREVIEW, "", SS_SUNKEN | WS_BORDER, 130, 69, 110, 31, WS_EX_STATICEDGE);
}

} // namespace

BEGIN_MESSAGE_MAP(CAnsiColorDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_DRAWITEM()
    ON_LBN_SELCHANGE(IDC_COLOR_ENTRIES, OnEntryChanged)
    ON_BN_CLICKED(IDC_COLOR_FORMAT_ONLY, OnFormatOnly)
    ON_LBN_SELCHANGE(IDC_COLOR_BG_SWATCHES, OnBackgroundSwatch)
    ON_LBN_SELCHANGE(IDC_COLOR_TX_SWATCHES, OnTextSwatch)
    ON_BN_CLICKED(IDC_COLOR_BOLD, OnStyleClicked)
    ON_BN_CLICKED(IDC_COLOR_ITALIC, OnStyleClicked)
    ON_BN_CLICKED(IDC_COLOR_UNDERLINE, OnStyleClicked)
    ON_BN_CLICKED(IDC_COLOR_BG_DEFINE, OnDefineBackground)
    ON_BN_CLICKED(IDC_COLOR_TX_DEFINE, OnDefineText)
END_MESSAGE_MAP()

CAnsiColorDlg::CAnsiColorDlg(CWnd *pParent)
    : CDialog(), m_pEntries(nullptr), m_pWork(nullptr), m_pUsedMask(nullptr), m_background(0), m_text(0),
      m_font(nullptr), m_count(0), m_current(0), m_cellSize(18), m_underline(0), m_italic(0), m_bold(0)
{
    m_pParentWnd = pParent;
}

CAnsiColorDlg::~CAnsiColorDlg()
{
    // DoModal sets the pointer to null after its own free, so the copy is not freed twice.
    free(m_pWork);
}

INT_PTR CAnsiColorDlg::DoModal(ColorEntry *entries, HFONT font, int index, const unsigned char *usedMask)
{
    // Entries past the limit are neither shown nor written back.
    int given = CColorTable::Count(entries);
    if (given > kMaxEntries)
        given = kMaxEntries;
    // One more entry than given (a placeholder, so that an empty table still
    // has an entry to show) and a zeroed end marker.
    free(m_pWork);
    m_pWork = (ColorEntry *)calloc(given + 2, sizeof(ColorEntry));
    if (!m_pWork)
        return -1;
    // The copy is shallow: the name pointers still refer to the caller's strings, so those must
    // outlive the dialog and only the array itself is freed.
    if (given)
        memcpy(m_pWork, entries, given * sizeof(ColorEntry));
    static char s_placeholderName[] = "keine Farben vorhanden";
    m_pWork[given] = ColorEntry{kPlaceholderColor, kPlaceholderColor, 0, 0, s_placeholderName};

    m_pEntries = entries;
    m_pUsedMask = usedMask;
    m_font = font ? font : (HFONT)::GetStockObject(ANSI_FIXED_FONT);
    // The placeholder counts only for an empty table. With 3 entries it sits unused at index 3 and
    // m_count is 3; with none it is entry 0 and m_count is 1, so index 0 can be used either way.
    m_count = given ? given : 1;
    // Not checked here: an index that matches no list item leaves the list without a selection,
    // and OnEntryChanged then falls back to entry 0.
    m_current = index;

    CMemDialogTemplate t("Farben einstellen", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 247, 274,
                         "MS Sans Serif", 8);
    BuildTemplate(t);
    InitModalIndirect(t.Get(), m_pParentWnd);
    INT_PTR result = CDialog::DoModal();
    if (result == IDOK) {
        // Only the caller's own entries go back, never the placeholder.
        for (int i = 0; i < given; ++i) {
            entries[i].background = m_pWork[i].background;
            entries[i].text = m_pWork[i].text;
            entries[i].id = m_pWork[i].id;
            entries[i].style = m_pWork[i].style;
        }
    }
    free(m_pWork);
    m_pWork = nullptr;
    return result;
}

// A client height of 200 gives cells of 22 and 281 gives 31, while 282 switches to twelfths and
// gives 23. A height of 90 would give 10 and is raised to the minimum of 11.
int CAnsiColorDlg::SwatchCellSize(int clientHeight)
{
    int cell = clientHeight < 282 ? clientHeight / 9 : clientHeight / 12;
    return cell < 11 ? 11 : cell;
}

// The cell size is taken from the background list before SetupSwatchList resizes it, and serves
// both lists. The format box must be checked before FillEntryList, which reads it. OnEntryChanged
// is called directly because LB_SETCURSEL sends no LBN_SELCHANGE.
BOOL CAnsiColorDlg::OnInitDialog()
{
    RECT client;
    ::GetClientRect(::GetDlgItem(m_hWnd, IDC_COLOR_BG_SWATCHES), &client);
    m_cellSize = SwatchCellSize(client.bottom);
    SetupSwatchList(IDC_COLOR_BG_SWATCHES);
    SetupSwatchList(IDC_COLOR_TX_SWATCHES);

    if (m_pUsedMask)
        CheckDlgButton(IDC_COLOR_FORMAT_ONLY, BST_CHECKED);
    else
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_COLOR_FORMAT_ONLY), FALSE);

    FillEntryList();
    OnEntryChanged();
    return TRUE;
}

void CAnsiColorDlg::SetupSwatchList(int id)
{
    HWND list = ::GetDlgItem(m_hWnd, id);
    ::SendMessageA(list, LB_SETCOLUMNWIDTH, m_cellSize, 0);
    ::SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(m_cellSize, 0));
    ::SendMessageA(list, LB_SETHORIZONTALEXTENT, 0, 0);

    RECT window, client;
    ::GetWindowRect(list, &window);
    ::GetClientRect(list, &client);
    // The window changes by as much as its client area has to, which leaves room for border and
    // scroll bar. A client width of 130 with cells of 18 becomes 126, so the window gets 4
    // narrower.
    int width = window.right - window.left + WholeCells(client.right, m_cellSize) - client.right;
    int height = window.bottom - window.top + WholeCells(client.bottom, m_cellSize) - client.bottom;
    ::SetWindowPos(list, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The value added is the swatch index, not a string pointer.
    for (int i = 0; i < COLOR_SWATCH_COUNT; ++i)
        ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)i);
}

void CAnsiColorDlg::FillEntryList()
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_COLOR_ENTRIES);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The entries of the format alone are shown only when there is more
    // than the standard entry among them.
    bool formatOnly = false;
    if (m_pUsedMask && IsDlgButtonChecked(IDC_COLOR_FORMAT_ONLY)) {
        // Starts at 1 because entry 0, the standard entry, does not count. Entry 10, for example,
        // is bit 2 of byte 1. If no other bit is set, formatOnly stays false and the full list
        // appears although the box is checked.
        for (int i = 1; i < m_count && !formatOnly; ++i)
            formatOnly = (m_pUsedMask[i / 8] & (1 << (i & 7))) != 0;
    }
    for (int i = 0; i < m_count; ++i) {
        if (formatOnly && !(m_pUsedMask[i / 8] & (1 << (i & 7))))
            continue;
        int item = (int)::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)m_pWork[i].name);
        ::SendMessageA(list, LB_SETITEMDATA, item, i);
    }
    // The selection is set after the list is complete, since each sorted insertion can shift the
    // items already there. If the filter hides m_current, nothing is selected.
    int items = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int item = 0; item < items; ++item)
        if ((int)::SendMessageA(list, LB_GETITEMDATA, item, 0) == m_current)
            ::SendMessageA(list, LB_SETCURSEL, item, 0);
}

// Covers the three style boxes alone; the colours travel through the swatch and define handlers.
void CAnsiColorDlg::DoDataExchange(CDataExchange *pDX)
{
    DDX_Check(pDX, IDC_COLOR_BOLD, m_bold);
    DDX_Check(pDX, IDC_COLOR_ITALIC, m_italic);
    DDX_Check(pDX, IDC_COLOR_UNDERLINE, m_underline);
}

void CAnsiColorDlg::OnEntryChanged()
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_COLOR_ENTRIES);
    int item = (int)::SendMessageA(list, LB_GETCURSEL, 0, 0);
    // No selection yields LB_ERR, which is negative, and entry 0 is taken. The clamps below keep
    // the index inside the working copy.
    int index = item < 0 ? 0 : (int)::SendMessageA(list, LB_GETITEMDATA, item, 0);
    if (index > m_count - 1)
        index = m_count - 1;
    if (index < 0)
        index = 0;
    m_current = index;
    const ColorEntry &entry = m_pWork[index];
    m_background = entry.background;
    m_text = entry.text;
    m_bold = (entry.style & COLOR_STYLE_BOLD) ? 1 : 0;
    m_italic = (entry.style & COLOR_STYLE_ITALIC) ? 1 : 0;
    m_underline = (entry.style & COLOR_STYLE_UNDERLINE) ? 1 : 0;
    // Setting a check box from code sends no BN_CLICKED, so loading an entry does not run
    // OnStyleClicked and write to it.
    UpdateData(FALSE);
    SelectSwatches();
    PaintPreview();
}

// The current entry stays selected if the new list still holds it; otherwise OnEntryChanged moves
// on to entry 0.
void CAnsiColorDlg::OnFormatOnly()
{
    FillEntryList();
    OnEntryChanged();
}

void CAnsiColorDlg::OnBackgroundSwatch()
{
    int swatch = (int)SendDlgItemMessageA(m_hWnd, IDC_COLOR_BG_SWATCHES, LB_GETCURSEL, 0, 0);
    // Without a selection the first swatch applies, which is the system colour.
    m_background = g_colorSwatches[swatch < 0 ? 0 : swatch];
    m_pWork[m_current].background = m_background;
    PaintPreview();
}

void CAnsiColorDlg::OnTextSwatch()
{
    int swatch = (int)SendDlgItemMessageA(m_hWnd, IDC_COLOR_TX_SWATCHES, LB_GETCURSEL, 0, 0);
    m_text = g_colorSwatches[swatch < 0 ? 0 : swatch];
    m_pWork[m_current].text = m_text;
    PaintPreview();
}

void CAnsiColorDlg::OnStyleClicked()
{
    // Reads all three boxes at once, which is why one handler can serve them all.
    UpdateData(TRUE);
    // The boxes set the screen style; a separate print style stays.
    int &style = m_pWork[m_current].style;
    style = (style & ~kStyleBits) | (m_bold ? COLOR_STYLE_BOLD : 0) | (m_italic ? COLOR_STYLE_ITALIC : 0) |
            (m_underline ? COLOR_STYLE_UNDERLINE : 0);
    PaintPreview();
}

void CAnsiColorDlg::OnDefineBackground()
{
    if (!PickColor(m_background, COLOR_WINDOW))
        return;
    m_pWork[m_current].background = m_background;
    // A picked colour that matches no swatch highlights the fallback swatch, while the entry keeps
    // the exact colour.
    SelectSwatches();
    PaintPreview();
}

void CAnsiColorDlg::OnDefineText()
{
    if (!PickColor(m_text, COLOR_WINDOWTEXT))
        return;
    m_pWork[m_current].text = m_text;
    SelectSwatches();
    PaintPreview();
}

// Changes the colour only on OK. An entry that held COLOR_SYSTEM then gets the fixed RGB value
// from the dialog, even if the user altered nothing, and stops following the system.
bool CAnsiColorDlg::PickColor(COLORREF &color, int sysColor)
{
    COLORREF start = ResolveColor(color, sysColor);
    // The system dialog needs room for 16 custom colours. They start out as the current colour and
    // are dropped on return.
    COLORREF custom[16];
    for (COLORREF &c : custom)
        c = start;
    CColorDialog dlg(start, 0, this);
    dlg.m_cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    dlg.m_cc.rgbResult = start;
    dlg.m_cc.lpCustColors = custom;
    if (dlg.DoModal() != IDOK)
        return false;
    color = dlg.GetColor();
    return true;
}

void CAnsiColorDlg::SelectSwatches()
{
    SendDlgItemMessageA(m_hWnd, IDC_COLOR_BG_SWATCHES, LB_SETCURSEL, SwatchOf(m_background), 0);
    SendDlgItemMessageA(m_hWnd, IDC_COLOR_TX_SWATCHES, LB_SETCURSEL, SwatchOf(m_text), 0);
}

void CAnsiColorDlg::OnPaint()
{
    // Lets the default processing answer WM_PAINT, as no paint DC is created here.
    Default();
    // The preview control paints its own face first; the sample goes on top.
    ::UpdateWindow(::GetDlgItem(m_hWnd, IDC_COLOR_PREVIEW));
    PaintPreview();
}

// Draws straight into the control outside its own painting, so the sample is lost whenever the
// control repaints; OnPaint therefore draws it again.
void CAnsiColorDlg::PaintPreview()
{
    HWND preview = ::GetDlgItem(m_hWnd, IDC_COLOR_PREVIEW);
    if (!preview)
        return;
    CClientDC dc(CWnd::FromHandle(preview));
    RECT rect;
    ::GetClientRect(preview, &rect);
    HGDIOBJ oldFont = dc.SelectObject((HGDIOBJ)m_font);
    TEXTMETRICA metrics;
    dc.GetTextMetrics(&metrics);
    dc.SetTextAlign(TA_CENTER);
    dc.SetBkColor(ResolveColor(m_background, COLOR_WINDOW));
    dc.SetTextColor(ResolveColor(m_text, COLOR_WINDOWTEXT));
    // The y value is the top of the text. In a height of 50 with a font height of 16 it is 25 - 6
    // = 19, two pixels below exact centring.
    int y = (rect.top + rect.bottom) / 2 - (metrics.tmHeight - 4) / 2;
    // ETO_OPAQUE fills the whole rectangle with the background colour, so no separate fill is
    // needed.
    dc.ExtTextOut((rect.left + rect.right) / 2, y, ETO_OPAQUE | ETO_CLIPPED, &rect, "AbcXyz", 6, nullptr);
    dc.SelectObject(oldFont);
}

void CAnsiColorDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // An empty list reports item -1, which as an unsigned number fails the range test. Pure focus
    // changes are skipped because no focus mark is drawn.
    if ((nIDCtl != IDC_COLOR_BG_SWATCHES && nIDCtl != IDC_COLOR_TX_SWATCHES) ||
        lpDrawItemStruct->itemID >= (UINT)COLOR_SWATCH_COUNT ||
        !(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    DrawSwatch(lpDrawItemStruct->hDC, lpDrawItemStruct->rcItem, (int)lpDrawItemStruct->itemID,
               (lpDrawItemStruct->itemState & ODS_SELECTED) != 0, nIDCtl);
}

void CAnsiColorDlg::DrawSwatch(HDC hdc, const RECT &cell, int swatch, bool selected, int listId)
{
    CDC *dc = CDC::FromHandle(hdc);
    COLORREF color = g_colorSwatches[swatch];
    bool system = color == COLOR_SYSTEM;
    if (system)
        color = ::GetSysColor(listId == IDC_COLOR_BG_SWATCHES ? COLOR_WINDOW : COLOR_WINDOWTEXT);
    int width = cell.right - cell.left;
    int height = cell.bottom - cell.top;
    dc->FillSolidRect(&cell, color);

    COLORREF frame = 0x404040;
    if (selected) {
        int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
        // White edges would vanish on a nearly white cell, so those turn light grey. Of the fixed
        // swatches only white, with a sum of 765, exceeds 720; 0xC0FFFF reaches 702 and keeps
        // white edges.
        frame = sum <= 720 ? 0xFFFFFF : 0xC0C0C0;
        dc->FillSolidRect(cell.left, cell.top, 2, height, frame);
        dc->FillSolidRect(cell.left, cell.top, width, 2, frame);
    }
    dc->FillSolidRect(cell.right - 1, cell.top, 1, height, frame);
    dc->FillSolidRect(cell.left, cell.bottom - 1, width, 1, frame);
    if (system) {
        int side = width < height ? width : height;
        // Two diagonals from the upper corners mark the system colour; in a square cell they form
        // a cross.
        for (int i = 0; i < side; ++i) {
            dc->SetPixel(cell.left + i, cell.top + i, frame);
            dc->SetPixel(cell.right - 1 - i, cell.top + i, frame);
        }
    }
    if (selected) {
        HGDIOBJ oldBrush = dc->SelectObject((HGDIOBJ)CDC::GetHalftoneBrush()->m_hObject);
        // Inverting the whole cell and then its inside again cancels out in the middle, leaving
        // the halftone pattern in a border two pixels wide. For a cell of 18 the inner square is
        // 14.
        dc->PatBlt(cell.left, cell.top, width, height, PATINVERT);
        dc->PatBlt(cell.left + 2, cell.top + 2, width - 4, height - 4, PATINVERT);
        dc->SelectObject(oldBrush);
    }
}
