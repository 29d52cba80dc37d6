/*
 * Implements the window side of a character-cell view: scroll bars, caret, settings, splitting and
 * painting. Changes to caret, counts or style are recorded in members; UpdateView then limits the
 * caret, scrolls the active pane to it, updates the bars and leaves dirty bits, and RepaintIfDirty
 * hands these to OnDraw, which paints pane by pane through the PrintLine and DrawMargin hooks.
 * While DIRTY_BATCH is set, RepaintIfDirty paints nothing, so several changes end in one repaint.
 * Views stand in a process-wide list; those with the same settings name share one counted block,
 * so a new font or margin is carried over.
 */
#include "Editor/View/AnsiView.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/PrintSettings.h"

#include "Framework/AfxRes.h"
#include "Framework/Dc.h"

#include "WinKit/AutoScroll.h"
#include "WinKit/SplitBar.h"
#include "Framework/FontDialog.h"

#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>

namespace {

// Process-wide state of the views.
CAnsiView *s_newestView = nullptr;
// The first view loads the cursors and registers the window class, the last one to go clears the
// class name and the print texts.
int s_liveViews = 0;
HCURSOR s_cursors[5]; // I-beam, hand, west-east, north-south, four-way
const char *s_className = nullptr;
COLORREF s_cornerColor = 0;

// Indexed by bar number. Horizontal and vertical ids must alternate, because OnCreate takes a
// bar's direction from bit 0 of its index.
const int kBarIds[4] = {IDC_VIEW_HSCROLL1, IDC_VIEW_VSCROLL1, IDC_VIEW_HSCROLL2, IDC_VIEW_VSCROLL2};
const int kMaxMargin = 2000;

// A heap copy (malloc) of a terminated text; null when memory runs out.
char *CopyText(const char *text)
{
    const size_t size = strlen(text) + 1;
    char *copy = (char *)malloc(size);
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

COLORREF Darkened(COLORREF color)
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    return RGB(r - (r >> 3), g - (g >> 3), b - (b >> 3));
}

} // namespace

COLORREF AnsiView_CornerColor()
{
    return s_cornerColor;
}

IMPLEMENT_DYNCREATE(CAnsiView, CView)

BEGIN_MESSAGE_MAP(CAnsiView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SETCURSOR()
    ON_COMMAND(ID_VIEW_COLORS, OnEditColors)
    ON_COMMAND(ID_VIEW_FONT, OnChooseFont)
    ON_COMMAND(ID_FILE_PAGE_SETUP, OnFilePageSetup)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrintDirect)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
    // input (AnsiViewInput.cpp)
    ON_WM_CHAR()
    ON_MESSAGE(WM_UNICHAR, OnUniChar)
    ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
    ON_WM_KEYUP()
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_XBUTTONDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_VIEW_REQUEST, OnViewRequest)
END_MESSAGE_MAP()

CAnsiView::CAnsiView()
{
    Construct("Null", 80, 0);
}

CAnsiView::CAnsiView(const char *settingsName, int columns, int extraLines)
{
    Construct(settingsName, columns, extraLines);
}

// The common body of both constructors. The plain members come first, then the view joins the
// list, and only then is the settings block looked up among the views behind it; the painter needs
// that block and so is filled after it.
void CAnsiView::Construct(const char *settingsName, int columns, int extraLines)
{
    m_settings = nullptr;
    m_cursor = m_paneCursor = nullptr;
    m_cellWidth = 10;
    m_cellHeight = 13;
    m_caretColumn = m_caretLine = 0;
    m_caretMode = 0;
    m_lineCount = 100 + extraLines;
    m_columnCount = columns;
    m_dirty = 0;
    m_margin = 0;
    m_style = AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS;
    m_hasFocus = false;
    m_registryBase = nullptr;
    m_appliedCaretMode = 0;
    m_lastCaretColumn = m_lastCaretLine = 0;
    for (int &position : m_barPosition)
        position = -1;
    ResetScrollRanges();
    m_caretShown = false;
    m_appliedStyle = m_style;
    m_sizeNesting = 0;
    m_panes = AnsiPaneLayout();

    // Newest first in the list of all views.
    m_prevView = nullptr;
    m_nextView = s_newestView;
    if (s_newestView)
        s_newestView->m_prevView = this;
    s_newestView = this;
    if (s_liveViews++ == 0) {
        const LPCSTR ids[5] = {IDC_IBEAM, IDC_HAND, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL};
        for (int i = 0; i < 5; ++i)
            s_cursors[i] = LoadCursorA(nullptr, ids[i]);
        s_className = AfxRegisterWndClass(CS_DBLCLKS, s_cursors[0], nullptr, nullptr);
    }
    m_paneCursor = s_cursors[0];

    // Views of one settings name share one block.
    for (CAnsiView *view = m_nextView; view; view = view->m_nextView) {
        // Only older views are searched. The share taken here is given back by
        // AnsiViewSettings_Release in the destructor.
        if (view->m_settings && strcmp(view->m_settings->name, settingsName) == 0) {
            m_settings = view->m_settings;
            ++m_settings->refCount;
            break;
        }
    }
    if (!m_settings)
        m_settings = AnsiViewSettings_New(settingsName);
    m_painter = AnsiCellPainter{m_settings, m_cellWidth, m_cellHeight, -1, -1, -1};
    m_panes.cellWidth = m_cellWidth;
    m_panes.cellHeight = m_cellHeight;
    m_panes.style = m_style;
    SetCaretMode(AVCARET_VISIBLE);
}

CAnsiView::~CAnsiView()
{
    free(m_registryBase);
    AnsiViewSettings_Release(m_settings);
    if (m_prevView)
        m_prevView->m_nextView = m_nextView;
    else
        s_newestView = m_nextView;
    if (m_nextView)
        m_nextView->m_prevView = m_prevView;
    // Header and footer texts belong to the process, not to a view, so they go with the last one.
    if (--s_liveViews == 0) {
        PrintSettings &print = PrintSettings_Get();
        PrintSettings_SetText(print.header, nullptr);
        PrintSettings_SetText(print.footer, nullptr);
        s_className = nullptr;
    }
}

BOOL CAnsiView::PreCreateWindow(CREATESTRUCTA &cs)
{
    if (!s_className)
        return FALSE;
    cs.lpszClass = s_className;
    if (m_style & AVS_ACCEPT_FILES)
        cs.dwExStyle |= WS_EX_ACCEPTFILES;
    m_cursor = m_paneCursor;
    return TRUE;
}

int CAnsiView::AddColor(COLORREF text, COLORREF background, const char *name, int id, int style)
{
    return AnsiViewSettings_AddColor(*m_settings, text, background, name, id, style);
}

int CAnsiView::GetColor(int index, COLORREF &text, COLORREF &background, int &style) const
{
    if (index < 0 || index >= m_settings->colorCount)
        return 0;
    const ColorEntry &entry = m_settings->colors.m_entries[index];
    text = entry.text;
    background = entry.background;
    style = entry.style;
    return 1;
}

int CAnsiView::BuildRegistryPath(char *buffer, int capacity, const char *name) const
{
    return AnsiViewSettings_BuildRegistryPath(buffer, capacity, name, m_registryBase);
}

void CAnsiView::SetRegistryBase(const char *path)
{
    free(m_registryBase);
    // A null path removes the base, and LoadSettings then builds the key from its own argument or
    // the settings name.
    m_registryBase = path ? CopyText(path) : nullptr;
}

// The registry base, when set, wins over path. Otherwise the key is path plus the settings name,
// or what BuildRegistryPath makes of the name alone. The plain values are applied before the
// colours are read, so a 0 for missing colours does not undo them.
int CAnsiView::LoadSettings(const char *path, int fromMachine)
{
    const char *key = m_registryBase;
    if (!key) {
        char built[1024];
        if (path) {
            int length = (int)strlen(path);
            if (length > 0 && path[length - 1] == '\\')
                --length;
            snprintf(built, sizeof(built), "%.*s\\%s", length, path, m_settings->name);
        } else {
            BuildRegistryPath(built, sizeof(built), m_settings->name);
        }
        // The key is kept in the shared block, where SaveSettings finds it when it has neither a
        // path nor a base.
        free(m_settings->registryPath);
        m_settings->registryPath = CopyText(built);
        // Without its own key name the view reads nothing: a missing name
        // would open the application's key instead.
        if (!m_settings->registryPath)
            return 0;
        key = m_settings->registryPath;
    }
    CRegKeys keys;
    if (!keys.Open(fromMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, 0))
        return 0;
    if (AnsiViewSettings_ReadValues(*m_settings, keys))
        SetFont(0, nullptr);
    if (!AnsiViewSettings_ReadColors(*m_settings, keys))
        return 0;
    // If a repaint was already pending it is left to whoever caused it; otherwise this call paints
    // at once. DIRTY_BATCH is masked out since it is no work of its own.
    bool wasDirty = (m_dirty & ~DIRTY_BATCH) != 0;
    InvalidateAll();
    if (!wasDirty)
        RepaintIfDirty();
    return 1;
}

int CAnsiView::SaveSettings(const char *path)
{
    const char *key = path ? path : m_registryBase ? m_registryBase : m_settings->registryPath;
    if (!key)
        return 0;
    CRegKeys keys;
    if (!keys.OpenPath(key, REGKEYS_MODE_CREATE))
        return 0;
    return AnsiViewSettings_Write(*m_settings, keys) ? 1 : 0;
}

// Measures the font, then passes the cell size on in a fixed order: layout, repaint, caret, scroll
// state, and last the other views of the block. Without a window it returns 0 even if the settings
// call succeeded, since there is no device context to measure with; OnCreate calls it again.
int CAnsiView::SetFont(int size, const char *face)
{
    if (!AnsiViewSettings_SetFont(*m_settings, size, face))
        return 0;
    if (!m_hWnd)
        return 0;
    CClientDC dc(this);
    int oldWidth = m_cellWidth, oldHeight = m_cellHeight;
    AnsiViewSettings_BuildStyleFonts(*m_settings, dc.GetSafeHdc());
    m_cellWidth = m_settings->cellWidth;
    m_cellHeight = m_settings->cellHeight;
    // The system caret was created for the old cell size, so it is hidden until SetCaretMode
    // creates it anew.
    if ((oldWidth != m_cellWidth || oldHeight != m_cellHeight) && m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    ApplyCellSize(false);
    bool wasDirty = (m_dirty & ~DIRTY_BATCH) != 0;
    InvalidateAll();
    if (!wasDirty)
        RepaintIfDirty();
    SetCaretMode(AVCARET_REAPPLY);
    UpdateView(AVUPDATE_NO_NOTIFY);
    PropagateCellSize();
    return 1;
}

// View, painter and pane layout each hold a copy of the cell size, and these must agree. The
// painter's caches go too, as the fonts they stand for may have been rebuilt.
void CAnsiView::ApplyCellSize(bool relayout)
{
    m_painter.cellWidth = m_panes.cellWidth = m_cellWidth;
    m_painter.cellHeight = m_panes.cellHeight = m_cellHeight;
    m_painter.ResetCaches();
    if (relayout || m_hWnd)
        LayOut();
}

int CAnsiView::GetFontMetrics(HFONT font, TEXTMETRICA &metrics, CDC *pDC) const
{
    // Without a DC the screen's is borrowed and given back below; the old font is selected back in
    // either case, so the caller's DC keeps its font.
    HDC dc = pDC ? pDC->GetSafeHdc() : ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    BOOL ok = ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, old);
    if (!pDC)
        ::ReleaseDC(nullptr, dc);
    return ok ? 1 : 0;
}

int CAnsiView::GetCellSizeFromRegistry(const char *path, int &width, int &height)
{
    return AnsiViewSettings_CellSizeFromRegistry(path, width, height) ? 1 : 0;
}

int CAnsiView::ChooseViewFont()
{
    LOGFONTA lf;
    AnsiFont_ToLogFont(m_settings->font, lf);
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfPitchAndFamily = FIXED_PITCH;

    CClientDC dc(this);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_FIXEDPITCHONLY,
                    dc.GetSafeHdc(), this);
    dlg.m_cf.iPointSize = 100;
    dlg.m_cf.nSizeMin = 6;
    dlg.m_cf.nSizeMax = 48;
    dlg.m_cf.rgbColors = GetSysColor(COLOR_WINDOWTEXT);
    if (dlg.DoModal() != IDOK) {
        RepaintIfDirty();
        return 0;
    }
    // Only face and size are kept: the view font is always regular.
    AnsiFontRecord chosen = {};
    chosen.height = dlg.m_lf.lfHeight;
    chosen.width = dlg.m_lf.lfWidth;
    chosen.flags = ANSIFONT_FIXED;
    // One byte less than the field: the record was zeroed, so the name stays terminated.
    memcpy(chosen.faceName, dlg.m_lf.lfFaceName, sizeof(chosen.faceName) - 1);
    m_settings->font = chosen;
    SetFont(0, nullptr);
    SaveSettings(nullptr);
    InvalidateAll();
    SetCaretMode(AVCARET_REAPPLY);
    RepaintIfDirty();
    return 1;
}

// Draws runs of equal attributes in one call each: attributes 7 7 2 give a run of two characters
// and one of one. point.x is moved past each run, so on return it holds the end of the text.
// Without attributes the whole text is one run in what is selected already.
int CAnsiView::DrawAttributedText(CDC *pDC, POINT &point, const char *text, const unsigned char *attributes,
                                  int length, unsigned flags)
{
    HDC dc = pDC->GetSafeHdc();
    int tab = 4 * m_cellWidth;
    for (int start = 0; start < length;) {
        int end = start + 1;
        if (attributes) {
            while (end < length && attributes[end] == attributes[start])
                ++end;
            SelectAttribute(pDC, attributes[start], flags);
        } else {
            end = length;
        }
        // Tab stops lie four cells apart and count from the start of the run, not of the line.
        DWORD size = ::TabbedTextOutA(dc, point.x, point.y, text + start, end - start, 1, &tab, point.x);
        point.x += LOWORD(size);
        start = end;
    }
    return point.x;
}

// Also visits the calling view, which after SetFont has the new size already and is just
// repainted. Views without a window take the size but are not painted.
void CAnsiView::PropagateCellSize()
{
    for (CAnsiView *view = s_newestView; view; view = view->m_nextView) {
        if (view->m_settings->id != m_settings->id)
            continue;
        bool changed = false;
        if (m_settings->cellWidth > 0 && m_settings->cellWidth != view->m_cellWidth) {
            view->m_cellWidth = m_settings->cellWidth;
            changed = true;
        }
        if (m_settings->cellHeight > 0 && m_settings->cellHeight != view->m_cellHeight) {
            view->m_cellHeight = m_settings->cellHeight;
            changed = true;
        }
        if (changed)
            view->ApplyCellSize(view->m_panes.areaWidth >= 0 && view->m_panes.areaHeight > 0);
        if (view->m_hWnd) {
            view->InvalidateAll();
            view->RepaintIfDirty();
        }
    }
}

int CAnsiView::SetMarginWidth(int pixels)
{
    if (pixels < 0 || pixels > kMaxMargin)
        pixels = 0;
    if (pixels == m_margin)
        return 0;
    for (CAnsiView *view = s_newestView; view; view = view->m_nextView) {
        if (view->m_settings != m_settings)
            continue;
        view->InvalidateAll();
        view->m_margin = view->m_panes.margin = pixels;
        if (!view->m_hWnd)
            break;
        view->LayOut();
        for (int &position : view->m_barPosition)
            position = -1;
        view->UpdateView(0);
        view->RepaintIfDirty();
    }
    m_margin = m_panes.margin = pixels;
    return 1;
}

// Marks the views of the block, the caller included, before telling each of them. Nothing is
// painted here: the marks wait for the next RepaintIfDirty.
void CAnsiView::NotifySettingsChanged(unsigned what)
{
    for (CAnsiView *view = s_newestView; view; view = view->m_nextView) {
        if (view->m_settings != m_settings)
            continue;
        view->InvalidateAll();
        view->OnSettingsChanged(what);
    }
}

INT_PTR CAnsiView::EditColors()
{
    return RunColorDialog(0, nullptr);
}

void CAnsiView::OnEditColors()
{
    EditColors();
}

void CAnsiView::OnChooseFont()
{
    ChooseViewFont();
}

void CAnsiView::OnSysColorChange()
{
    // Entries of -1 follow the system colours at the next paint.
    s_cornerColor = GetSysColor(COLOR_BTNFACE);
    m_painter.ResetCaches();
    CView::OnSysColorChange();
}

// --- base behaviour of the hooks ---

void CAnsiView::OnSettingsChanged(unsigned) {}

// Draws a notice for classes that do not supply their own line drawing. The result is the number
// of cells drawn, from which PaintPane blanks the rest of the row; 0 therefore clears it whole.
int CAnsiView::PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int, unsigned)
{
    static const char kText[] = "CAnsiView::PrintLine() wurde nicht abgeleitet !";
    const int length = (int)sizeof(kText) - 1;
    if (line >= m_lineCount || firstColumn >= length)
        return 0;
    RECT r = rect;
    pDC->DrawText(kText + firstColumn, length - firstColumn, &r, DT_NOPREFIX | DT_NOCLIP);
    return length - firstColumn;
}

void CAnsiView::DrawMargin(CDC *pDC, const RECT &rect, int)
{
    COLORREF old = pDC->SetBkColor(0xC0C0C0);
    pDC->ExtTextOut(0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
    pDC->SetBkColor(old);
}

// Flag 1 makes x and y a distance from the present caret. No limits are applied here; UpdateView
// does that.
int CAnsiView::SetCursorPos(int x, int y, unsigned flags)
{
    if (flags & 1) {
        m_caretColumn += x;
        m_caretLine += y;
    } else {
        m_caretColumn = x;
        m_caretLine = y;
    }
    return 1;
}

int CAnsiView::GetLineLength(int) { return 0; }
void CAnsiView::OnScrolled() {}
void CAnsiView::OnViewSizeChanged(int, int, int, int) {}
int CAnsiView::OnInputScrolled(UINT) { return 0; }

int CAnsiView::OnCharHook(UINT character, UINT)
{
    // Ctrl+Tab activates the next pane, Ctrl+Shift+Tab the previous one.
    if (character == '\t' && (GetKeyState(VK_CONTROL) & 0x8000))
        SwitchPane((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return 0;
}

int CAnsiView::OnKeyUpHook(UINT, UINT) { return 0; }
int CAnsiView::OnKeyDownHook(UINT, UINT) { return 0; }
int CAnsiView::OnLButtonDblClkHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnRButtonDblClkHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnLButtonDownHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnRButtonDownHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnLButtonUpHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnRButtonUpHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnMouseMoveHook(UINT, int, int, int, int) { return 0; }
int CAnsiView::OnMarginMouseHook(UINT, int, int, int) { return 0; }
int CAnsiView::OnSplitChanged(unsigned, int, int) { return 0; }
int CAnsiView::OnMouseWheelHook(UINT, int) { return 0; }
void CAnsiView::OnKeysPainted() {}

CScrollBar *CAnsiView::GetScrollBar(int logicalBar)
{
    return &m_bars[AnsiPanes_BarOfLogical(logicalBar, m_panes.activePane)];
}

// Answers the framework's request for a horizontal or vertical bar with the one of the active
// pane, so standard scrolling acts on that pane.
CScrollBar *CAnsiView::GetScrollBarCtrl(int nBar) const
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return nullptr;
    const int bar = AnsiPanes_BarOfLogical(nBar == SB_VERT ? 1 : 0, m_panes.activePane);
    return const_cast<CScrollBar *>(&m_bars[bar]);
}

// --- geometry and scrolling ---

int CAnsiView::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    s_cornerColor = Darkened(GetSysColor(COLOR_BTNFACE));
    for (int bar = 0; bar < 4; ++bar) {
        DWORD kind = (bar & 1) ? SBS_VERT | SBS_RIGHTALIGN : SBS_HORZ | SBS_BOTTOMALIGN;
        DWORD visible = bar < 2 ? WS_VISIBLE : 0;
        RECT none = {0, 0, 0, 0};
        if (!m_bars[bar].Create(WS_CHILD | visible | kind, none, this, kBarIds[bar]))
            return -1;
    }
    // Must be known before SetFont, which runs the first layout.
    m_panes.hBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    m_panes.vBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    // An existing base font in the shared block is kept; a block without one gets Courier at size
    // 15.
    if (m_settings->baseFont)
        SetFont(0, nullptr);
    else
        SetFont(15, "Courier");
    SetCaretMode(AVCARET_REAPPLY);
    InvalidateAll();
    return CView::OnCreate(lpCreateStruct);
}

// Copies margin and style into the layout, lets AnsiPanes_Layout compute and moves the bar windows
// accordingly. Without a window nothing happens; the next call after creation catches up.
void CAnsiView::LayOut()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    m_panes.margin = m_margin;
    m_panes.style = m_style;
    if (AnsiPanes_Layout(m_panes, client.right, client.bottom))
        InvalidateAll();
    for (int bar = 0; bar < 4; ++bar) {
        if (!m_bars[bar].m_hWnd)
            continue;
        const RECT &r = m_panes.barRect[bar];
        bool show = m_panes.barVisible[bar] && (bar >= 2 || m_panes.barShown[bar]);
        m_bars[bar].MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, m_sizeNesting <= 1);
        m_bars[bar].ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
}

void CAnsiView::OnSize(UINT, int cx, int cy)
{
    // Counts size messages that arrive while one is still being handled. Each call lays out, but
    // only the outermost one updates the view, and it collects its changes in one repaint.
    ++m_sizeNesting;
    LayOut();
    if (m_sizeNesting == 1 && cx > 0 && cy > 0) {
        bool batching = (m_dirty & DIRTY_BATCH) != 0;
        m_dirty |= DIRTY_BATCH;
        UpdateView(0);
        if (!batching) {
            m_dirty &= ~DIRTY_BATCH;
            RepaintIfDirty();
        }
    }
    --m_sizeNesting;
}

CPoint CAnsiView::GetScrollOrigin() const
{
    return CPoint(m_panes.firstColumn[m_panes.activePane & 1], m_panes.firstLine[(m_panes.activePane >> 1) & 1]);
}

CSize CAnsiView::GetPageSize() const
{
    return CSize(m_panes.visibleColumns[m_panes.activePane & 1], m_panes.visibleRows[(m_panes.activePane >> 1) & 1]);
}

unsigned CAnsiView::SetStyle(unsigned bits, unsigned mask)
{
    unsigned previous = m_style;
    // Only bits in mask change: bits 0x400 with mask 0xC00 turns column splitting on and row
    // splitting off.
    m_style = (bits & mask) | (m_style & ~mask);
    if (m_style != previous)
        UpdateView(0);
    return previous;
}

void CAnsiView::ResetScrollRanges()
{
    for (int bar = 0; bar < 4; ++bar)
        m_rangeCount[bar] = m_rangePage[bar] = -1;
}

// Gives each existing bar its range when its count or page differs from what it was last set to. A
// scroll origin beyond the new range is pulled back, and when bar 0 or 1 appears or vanishes the
// panes are laid out again, because their area changes.
void CAnsiView::SetupScrollRanges()
{
    bool relayout = false;
    // Bars 0 and 2 serve the left and right pane column, 1 and 3 the top and
    // bottom pane row; 2 and 3 only while their split exists.
    for (int bar = 0; bar < 4; ++bar) {
        const bool lines = (bar & 1) != 0;
        const int half = bar >> 1;
        if (half && !(lines ? m_panes.rowSplit : m_panes.columnSplit))
            continue;
        int count = lines ? m_lineCount : m_columnCount;
        int page = lines ? m_panes.visibleRows[half] : m_panes.visibleColumns[half];
        if (count == m_rangeCount[bar] && page == m_rangePage[bar])
            continue;
        m_rangeCount[bar] = count;
        m_rangePage[bar] = page;
        int &first = lines ? m_panes.firstLine[half] : m_panes.firstColumn[half];
        SCROLLINFO info = AnsiPanes_ScrollRange(count, page, first, m_style, lines);
        // For 80 columns with a page of 40 and the half-page limit nMax is 99, so an origin of 70
        // falls back to 99 - 40 = 59.
        if (info.nMax - (int)info.nPage < first) {
            int limit = lines ? count - page / 2 : info.nMax - (int)info.nPage;
            first = limit < 0 ? 0 : limit;
            info.nPos = first;
        }
        bool needed = AnsiPanes_BarNeeded(info);
        if (bar < 2 && needed != m_panes.barShown[bar]) {
            m_panes.barShown[bar] = needed;
            relayout = true;
        }
        if (m_bars[bar].m_hWnd) {
            m_bars[bar].EnableWindow(TRUE);
            m_bars[bar].SetScrollInfo(&info, TRUE);
        }
        InvalidateAll();
    }
    if (relayout)
        LayOut();
}

// Makes recorded changes take effect, in an order that matters: the caret is limited, a new style
// applied, the active pane scrolled to the caret, and the bars set to the new origins. Ranges
// follow last, because they may show or hide bars and so change the page size. Painting ends the
// call, and only if no outer batch is running.
void CAnsiView::UpdateView(unsigned flags)
{
    // The caret may stand on line m_lineCount, one below the last; a column stops at the last one.
    if (m_caretLine > m_lineCount)
        m_caretLine = m_lineCount;
    if (m_caretColumn > m_columnCount - 1)
        m_caretColumn = m_columnCount - 1;
    if (m_caretLine < 0)
        m_caretLine = 0;
    if (m_caretColumn < 0)
        m_caretColumn = 0;
    const bool batching = (m_dirty & DIRTY_BATCH) != 0;
    // Hooks called below may ask for a repaint; the flag keeps RepaintIfDirty from painting a half
    // updated view.
    m_dirty |= DIRTY_BATCH;

    if (m_style != m_appliedStyle) {
        unsigned changed = m_style ^ m_appliedStyle;
        m_appliedStyle = m_style;
        if (!(m_style & AVS_SPLIT_COLUMNS))
            m_panes.columnSplit = false;
        if (!(m_style & AVS_SPLIT_ROWS))
            m_panes.rowSplit = false;
        LayOut();
        if (changed & (AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS))
            OnSplitChanged(m_style & (AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS), m_panes.requestedSplitX,
                           m_panes.requestedSplitY);
        ResetScrollRanges();
    }

    const CSize pageBefore = GetPageSize();
    const CPoint originBefore = GetScrollOrigin();
    bool columnMoved = m_caretColumn != m_lastCaretColumn;
    // A negative last line comes from ForceCaretCheck. Distance 1 makes the line visible without
    // the centring of a far jump.
    int distance = m_lastCaretLine < 0 ? 1 : m_caretLine - m_lastCaretLine;
    if (m_caretLine != m_lastCaretLine && distance == 0)
        distance = 1;
    if (columnMoved || distance)
        m_dirty |= DIRTY_CARET;
    AnsiPanes_KeepCaretVisible(m_panes, m_caretColumn, m_caretLine, columnMoved, distance, (flags & AVUPDATE_CENTER_JUMP) != 0,
                               m_lineCount, m_columnCount);
    m_lastCaretColumn = m_caretColumn;
    m_lastCaretLine = m_caretLine;

    // Scroll positions of all bars.
    bool scrolled = GetScrollOrigin() != originBefore;
    for (int bar = 0; bar < 4; ++bar) {
        int value = (bar & 1) ? m_panes.firstLine[bar >> 1] : m_panes.firstColumn[bar >> 1];
        if (value == m_barPosition[bar])
            continue;
        m_barPosition[bar] = value;
        if (m_bars[bar].m_hWnd)
            m_bars[bar].SetScrollPos(value, TRUE);
        // Only the left pane column can be moved as pixels on the screen; where that works, the
        // full repaint below is saved.
        if (bar == 0 && ShiftColumns(value))
            continue;
        InvalidateAll();
    }
    if (scrolled && !(flags & AVUPDATE_NO_NOTIFY)) {
        OnScrolled();
        CPoint origin = GetScrollOrigin();
        NotifyParent(AVN_POSCHANGED, origin.x, origin.y);
    }
    if (m_caretMode != m_appliedCaretMode)
        m_dirty |= DIRTY_CARET;
    SetupScrollRanges();
    CSize page = GetPageSize();
    if (page != pageBefore)
        OnViewSizeChanged(page.cx, page.cy, page.cx - pageBefore.cx, page.cy - pageBefore.cy);

    if (!batching) {
        m_dirty &= ~DIRTY_BATCH;
        if (!(flags & AVUPDATE_NO_PAINT))
            RepaintIfDirty();
    }
}

void CAnsiView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar)
{
    // Bit 16 lies above the scroll codes and marks a horizontal request, so both directions share
    // one handler.
    OnVScroll(nSBCode | 0x10000, nPos, pScrollBar);
}

void CAnsiView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar)
{
    const bool lines = !(nSBCode & 0x10000);
    nSBCode &= 0xFFFF;
    int bar = -1;
    if (!pScrollBar) {
        bar = AnsiPanes_BarOfLogical(lines ? 1 : 0, m_panes.activePane);
    } else {
        for (int i = 0; i < 4; ++i)
            if (pScrollBar->m_hWnd == m_bars[i].m_hWnd)
                bar = i;
        if (bar < 0)
            return;
    }
    int half = bar >> 1;
    // A reference: the switch below writes the scroll origin itself, of the pane column or row the
    // bar belongs to, which need not be the active one.
    int &first = lines ? m_panes.firstLine[half] : m_panes.firstColumn[half];
    int visible = lines ? m_panes.visibleRows[half] : m_panes.visibleColumns[half];
    switch (nSBCode) {
    case SB_LINEUP: first -= 1; break;
    case SB_LINEDOWN: first += 1; break;
    // A page moves one line less than is visible: 30 rows scroll by 29, and one stays for
    // orientation.
    case SB_PAGEUP: first -= visible - 1; break;
    case SB_PAGEDOWN: first += visible - 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (!pScrollBar) {
            // The view's own scrolling (the middle-button panning) sends a
            // position near the current one, of which the message holds the
            // low 16 bits.
            first = AutoScroll_FullPosition(nPos, first);
        } else if ((lines ? m_lineCount : m_columnCount) > 32511) {
            // The message holds 16 bits; the bar knows the whole position.
            SCROLLINFO info = {};
            info.cbSize = sizeof(info);
            info.fMask = SIF_TRACKPOS;
            ::GetScrollInfo(m_bars[bar].m_hWnd, SB_CTL, &info);
            first = info.nTrackPos;
        } else {
            first = (int)nPos;
        }
        break;
    default:
        return;
    }
    // Only the lower limit is set here; for the active pane AnsiPanes_KeepCaretVisible in
    // UpdateView sets the upper one.
    if (first < 0)
        first = 0;
    InvalidateAll();
    // As long as the caret has not moved, UpdateView only limits the new origin instead of
    // returning to the caret.
    UpdateView(0);
}

BOOL CAnsiView::OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message)
{
    if (pWnd && pWnd->m_hWnd == m_hWnd && nHitTest == HTCLIENT) {
        ::SetCursor(m_cursor ? m_cursor : m_paneCursor);
        return TRUE;
    }
    return CView::OnSetCursor(pWnd, nHitTest, message);
}

CPoint CAnsiView::MoveCursor(int column, int line, bool extend)
{
    CPoint previous(m_caretColumn, m_caretLine);
    SetCursorPos(column, line, extend ? CARET_EXTEND : 0);
    UpdateView(AVUPDATE_NO_NOTIFY);
    RepaintIfDirty();
    return previous;
}

CPoint CAnsiView::ScrollToEx(int column, int line, bool repaint)
{
    CPoint previous = GetScrollOrigin();
    m_panes.firstColumn[m_panes.activePane & 1] = column < 0 ? 0 : column;
    m_panes.firstLine[(m_panes.activePane >> 1) & 1] = line < 0 ? 0 : line;
    // With no caret move given this call only limits the origin, so the caret may stay out of
    // view.
    AnsiPanes_KeepCaretVisible(m_panes, m_caretColumn, m_caretLine, false, 0, false, m_lineCount, m_columnCount);
    InvalidateAll();
    UpdateView(repaint ? AVUPDATE_NO_NOTIFY : AVUPDATE_NO_NOTIFY | AVUPDATE_NO_PAINT);
    if (repaint)
        RepaintIfDirty();
    return previous;
}

int CAnsiView::HitTest(int x, int y, POINT &paneOrigin) const
{
    return AnsiPanes_HitTest(m_panes, x, y, &paneOrigin);
}

// Handles each axis that both which and the style name; the result holds 1 for changed columns and
// 2 for changed rows. A position that AnsiPanes_SplitPixels answers with -1 closes the split. With
// both axes asked for, 200 in the low and 100 in the high word put the column bar at 200 and the
// row bar at 100.
int CAnsiView::SetSplit(unsigned which, int position)
{
    int result = 0;
    if ((which & AVS_SPLIT_COLUMNS) && (m_style & AVS_SPLIT_COLUMNS)) {
        int x = AnsiPanes_SplitPixels(position, m_panes.areaWidth, false);
        bool split = x >= 0;
        if (split != m_panes.columnSplit || (split && x != m_panes.requestedSplitX)) {
            m_panes.columnSplit = split;
            m_panes.requestedSplitX = split ? x : 0;
            result |= 1;
        }
    }
    if ((which & AVS_SPLIT_ROWS) && (m_style & AVS_SPLIT_ROWS)) {
        // With columns too the rows take the high word, alone the low word.
        int y = AnsiPanes_SplitPixels(position, m_panes.areaHeight, (which & AVS_SPLIT_COLUMNS) != 0);
        bool split = y >= 0;
        if (split != m_panes.rowSplit || (split && y != m_panes.requestedSplitY)) {
            m_panes.rowSplit = split;
            m_panes.requestedSplitY = split ? y : 0;
            result |= 2;
        }
    }
    if (result) {
        InvalidateAll();
        LayOut();
        OnSplitChanged(m_style & (AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS), m_panes.requestedSplitX,
                       m_panes.requestedSplitY);
        // The bars of a new pane column or row get their ranges.
        ResetScrollRanges();
        UpdateView(0);
    }
    return result;
}

int CAnsiView::SetActivePane(int pane, bool repaint)
{
    // Bits of panes that do not exist are dropped: with rows split alone, pane 3 means pane 2.
    if (!(m_style & AVS_SPLIT_COLUMNS) || !m_panes.columnSplit)
        pane &= ~1;
    if (!(m_style & AVS_SPLIT_ROWS) || !m_panes.rowSplit)
        pane &= ~2;
    if (pane == m_panes.activePane)
        return 0;
    m_panes.activePane = pane;
    ResetScrollRanges();
    // The caret stands at a place in the old pane; PlaceCaret shows it again in the new one.
    if (m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    m_dirty |= DIRTY_CARET;
    // Makes UpdateView treat the caret as moved, so the new pane scrolls to it.
    ForceCaretCheck(AVCHECK_COLUMN | AVCHECK_LINE);
    bool batching = (m_dirty & DIRTY_BATCH) != 0;
    m_dirty |= DIRTY_BATCH;
    UpdateView(0);
    if (!batching)
        m_dirty &= ~DIRTY_BATCH;
    if (repaint)
        RepaintIfDirty();
    return 1;
}

int CAnsiView::SwitchPane(bool backwards)
{
    SetActivePane(AnsiPanes_NextPane(m_panes, backwards), true);
    return m_panes.activePane;
}

// Flag 1 redraws the bar, flag 2 leaves out the layout. The result adds 2 for a bar that appeared
// or vanished and 1 when SetScrollInfo returned nonzero, so 3 means both.
int CAnsiView::SetScrollBarInfo(int logicalBar, SCROLLINFO &info, unsigned flags)
{
    int bar = AnsiPanes_BarOfLogical(logicalBar, m_panes.activePane);
    int result = 0;
    bool needed = AnsiPanes_BarNeeded(info);
    if (needed != m_panes.barShown[bar]) {
        m_panes.barShown[bar] = needed;
        if (!(flags & 2) && m_panes.clientWidth > 0 && m_panes.clientHeight > 0)
            LayOut();
        result = 2;
    }
    if (!m_bars[bar].m_hWnd)
        return result;
    m_bars[bar].EnableWindow(TRUE);
    return result + (m_bars[bar].SetScrollInfo(&info, (flags & 1) != 0) ? 1 : 0);
}

int CAnsiView::SetScrollPos(int logicalBar, int position, BOOL redraw)
{
    CScrollBar *bar = GetScrollBar(logicalBar);
    return bar && bar->m_hWnd ? bar->SetScrollPos(position, redraw) : 0;
}

BOOL CAnsiView::GetScrollInfo(int logicalBar, SCROLLINFO &info, UINT mask)
{
    CScrollBar *bar = GetScrollBar(logicalBar);
    return bar && bar->m_hWnd ? bar->GetScrollInfo(&info, mask) : FALSE;
}

// -1 cannot equal a caret position once UpdateView has limited it to 0 or more, so the next update
// scrolls to the caret.
void CAnsiView::ForceCaretCheck(unsigned which)
{
    if (which & AVCHECK_COLUMN)
        m_lastCaretColumn = -1;
    if (which & AVCHECK_LINE)
        m_lastCaretLine = -1;
}

// The opposite of ForceCaretCheck: the present caret counts as already shown, and the next update
// does not scroll for it.
void CAnsiView::ClearCaretCheck()
{
    m_lastCaretColumn = m_caretColumn;
    m_lastCaretLine = m_caretLine;
}

HCURSOR CAnsiView::SetPaneCursor(HCURSOR cursor)
{
    HCURSOR previous = m_paneCursor;
    m_paneCursor = cursor ? cursor : s_cursors[0];
    m_cursor = m_paneCursor;
    if (m_hWnd) {
        POINT point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        POINT origin;
        if (HitTest(point.x, point.y, origin) & HIT_PANE)
            ::SetCursor(m_cursor);
    }
    return previous;
}

HCURSOR CAnsiView::SetPaneCursorByName(LPCSTR systemCursor)
{
    return SetPaneCursor(::LoadCursorA(nullptr, systemCursor));
}

void CAnsiView::AcceptFiles(bool on)
{
    if (m_hWnd)
        ModifyStyleEx(on ? 0 : WS_EX_ACCEPTFILES, on ? WS_EX_ACCEPTFILES : 0);
}

int CAnsiView::PointToCell(int x, int y, int &column, int &line, int flags) const
{
    return AnsiPanes_PointToCell(m_panes, x, y, flags, m_lineCount, column, line);
}

void CAnsiView::NotifyParent(UINT code, int a, int b)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent)
        return;
    AnsiViewNotify notify = {};
    notify.header.hwndFrom = m_hWnd;
    notify.header.idFrom = (UINT_PTR)::GetWindowLongPtrA(m_hWnd, GWLP_ID);
    notify.header.code = code;
    notify.a = a;
    notify.b = b;
    ::SendMessageA(parent, WM_NOTIFY, notify.header.idFrom, (LPARAM)&notify);
}

// --- painting ---

void CAnsiView::RepaintIfDirty()
{
    // Paints straight to the window, without waiting for WM_PAINT. The first test ignores
    // DIRTY_BATCH, the second refuses while a batch runs.
    if (m_hWnd && (m_dirty & ~DIRTY_BATCH) && !(m_dirty & DIRTY_BATCH))
        OnDraw(nullptr);
}

// Unlike RepaintIfDirty this paints even inside a batch.
void CAnsiView::Refresh(int onlyIfDirty)
{
    if (!onlyIfDirty)
        InvalidateAll();
    if (m_hWnd && (m_dirty & ~DIRTY_BATCH))
        OnDraw(nullptr);
}

int CAnsiView::SelectAttribute(CDC *pDC, int attribute, unsigned flags)
{
    return AnsiCells_SelectAttribute(pDC->GetSafeHdc(), m_painter, attribute, flags);
}

int CAnsiView::DrawCells(CDC *pDC, const RECT &rect, const char *text, const unsigned short *attributes, int count,
                         unsigned flags, int tabWidth)
{
    return AnsiCells_Draw(pDC->GetSafeHdc(), m_painter, rect, text, attributes, count, flags, tabWidth);
}

// Records the mode and recreates the system caret in the present cell size. A value above
// AVCARET_MODE_MASK keeps the mode and only does the latter; without a window a valid mode is
// stored and nothing else happens.
int CAnsiView::SetCaretMode(unsigned mode)
{
    unsigned previous = m_caretMode;
    if (!m_hWnd) {
        if (mode <= AVCARET_MODE_MASK)
            m_caretMode = mode;
        return (int)previous;
    }
    if (m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    if (mode <= AVCARET_MODE_MASK)
        m_caretMode = mode;
    // The system caret belongs to the window with the focus, so it is created only then; the full
    // block is one pixel wider than a cell.
    if (m_hasFocus)
        ::CreateCaret(m_hWnd, nullptr, (m_caretMode & AVCARET_THIN) ? 2 : m_cellWidth + 1, m_cellHeight);
    bool wasDirty = (m_dirty & ~DIRTY_BATCH) != 0;
    if ((m_caretMode & AVCARET_VISIBLE) && !(previous & AVCARET_VISIBLE))
        InvalidateAll();
    m_dirty |= DIRTY_CARET;
    m_appliedCaretMode = m_caretMode;
    if (!wasDirty)
        RepaintIfDirty();
    return (int)previous;
}

// With a DC given everything is painted, as nothing is known of its content; without one only the
// dirty parts go to the window. Split bars come first, then the panes, then the caret, which must
// lie on finished cells, and last the corner between the two bars.
void CAnsiView::OnDraw(CDC *pDC)
{
    if (!pDC && !m_hWnd)
        return;
    CClientDC *own = pDC ? nullptr : new CClientDC(this);
    CDC &dc = pDC ? *pDC : *own;
    if (pDC)
        m_dirty |= DIRTY_ALL;
    const unsigned dirty = m_dirty & ~DIRTY_BATCH;
    // Cleared before painting, so what the hooks mark as dirty meanwhile is kept for the next
    // repaint. An open batch stays open.
    m_dirty &= DIRTY_BATCH;

    // The caches may describe another DC; without the reset a font or colour would be taken as
    // selected when it is not.
    m_painter.ResetCaches();
    SelectAttribute(&dc, 0, 0);
    if (dirty & DIRTY_ALL) {
        DrawSplitBars(dc);
        m_paintedFirstColumn = m_panes.columnSplit || m_panes.rowSplit ? -1 : m_panes.firstColumn[0];
    }
    const int panes[4] = {0, 1, 2, 3};
    for (int pane : panes) {
        if ((pane & 1) && !m_panes.columnSplit)
            continue;
        if ((pane & 2) && !m_panes.rowSplit)
            continue;
        PaintPane(dc, pane, dirty);
    }
    if ((dirty & DIRTY_CARET) && m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    PlaceCaret();
    if ((dirty & DIRTY_ALL) && m_panes.barShown[0] && m_panes.barShown[1])
        dc.FillSolidRect(m_panes.areaWidth, m_panes.areaHeight, m_panes.clientWidth - m_panes.areaWidth,
                         m_panes.clientHeight - m_panes.areaHeight, s_cornerColor);
    delete own;
}

// Draws the open split bars, and for a closed split that the style allows the small box that the
// hit test reports as its bar.
void CAnsiView::DrawSplitBars(CDC &dc)
{
    HDC hdc = dc.GetSafeHdc();
    const AnsiPaneLayout &p = m_panes;
    const bool rowBox = !p.rowSplit && (m_style & AVS_SPLIT_ROWS);
    if (p.columnSplit) {
        Bar_DrawSplitBar(hdc, p.splitX, p.clientHeight, FALSE);
        if (p.rowSplit) {
            // The row bar on both sides of the column bar, and where they
            // cross the face colour without an outline.
            Bar_DrawSplitBarAt(0, hdc, p.splitY, p.splitX + 1, TRUE);
            // The two halves of the row bar reach one pixel into the column bar on each side; the
            // fill below then covers the crossing, from splitX + 1 to splitX + 6.
            Bar_DrawSplitBarAt(p.splitX + 6, hdc, p.splitY, p.clientWidth - p.splitX - 6, TRUE);
            dc.FillSolidRect(p.splitX + 1, p.splitY + 2, 6, 4, GetSysColor(COLOR_BTNFACE));
        }
    } else {
        if (p.rowSplit)
            Bar_DrawSplitBar(hdc, p.splitY, p.clientWidth, TRUE);
        if (m_style & AVS_SPLIT_COLUMNS)
            Bar_DrawSplitBarAt(p.areaHeight, hdc, 0, p.clientHeight - p.areaHeight, FALSE);
    }
    if (rowBox)
        Bar_DrawSplitBarAt(p.areaWidth, hdc, 0, p.clientWidth - p.areaWidth, TRUE);
}

// Moves the painted text left on the screen for a scroll to the right and leaves just the
// uncovered strip to paint. False means nothing was moved and the caller must repaint; true means
// the scroll is dealt with, also where it ended in InvalidateAll here.
bool CAnsiView::ShiftColumns(int firstColumn)
{
    // Only what was painted whole at a known column moves; a shift that
    // leaves nothing of it in view, a split, a drag-scroll or a hidden
    // window repaint everything.
    const int shift = firstColumn - m_paintedFirstColumn;
    if (!m_hWnd || !::IsWindowVisible(m_hWnd) || m_paintedFirstColumn < 0 || (m_dirty & (DIRTY_ALL | DIRTY_COLUMNS)) ||
        m_panes.columnSplit || m_panes.rowSplit || m_pixelOffset.x || m_pixelOffset.y || shift <= 0 ||
        shift >= m_panes.visibleColumns[0])
        return false;
    // The caret's inverted image would otherwise be scrolled along with the text.
    if (m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    const RECT text = {m_margin, 0, m_panes.areaWidth, m_panes.areaHeight};
    const int pixels = shift * m_cellWidth;
    HRGN uncovered = ::CreateRectRgn(0, 0, 0, 0);
    if (!uncovered)
        return false;
    const int scrolled = ::ScrollWindowEx(m_hWnd, -pixels, 0, &text, &text, uncovered, nullptr, 0);
    // What the scroll could not fill from the screen must be the strip at
    // the right alone, else (a window covered part of the view) everything
    // is repainted.
    RECT box = {};
    const int kind = ::GetRgnBox(uncovered, &box);
    ::DeleteObject(uncovered);
    m_paintedFirstColumn = firstColumn;
    if (scrolled == ERROR || kind == COMPLEXREGION ||
        (kind == SIMPLEREGION && (box.left < text.right - pixels || box.top < text.top || box.bottom > text.bottom))) {
        InvalidateAll();
        return true;
    }
    // Rounds down, so a column cut by the old right edge is drawn again. For 805 pixels, 10-pixel
    // cells and a shift of 3 the strip starts at 805 - 30 = 775, and painting at column 77 counted
    // from the new first one.
    m_dirtyColumnsFrom = firstColumn + (text.right - text.left - pixels) / m_cellWidth;
    m_dirty |= DIRTY_COLUMNS | DIRTY_CARET;
    return true;
}

// Paints one pane in up to three passes: the whole rows that Dirty_RowsOfPane names, then after a
// sideways shift the new columns of the other rows, and at last the caret's row or its cells. Each
// goes through paintRow, which hides the caret, prints the text, blanks the rest and draws the
// margin.
void CAnsiView::PaintPane(CDC &dc, int pane, unsigned dirty)
{
    const int c = pane & 1, r = (pane >> 1) & 1;
    RECT area;
    area.left = c ? m_panes.splitX + SPLIT_BAR_SIZE : 0;
    area.top = r ? m_panes.splitY + SPLIT_BAR_SIZE : 0;
    area.right = (c || !m_panes.columnSplit) ? m_panes.areaWidth : m_panes.splitX;
    area.bottom = (r || !m_panes.rowSplit) ? m_panes.areaHeight : m_panes.splitY;
    const int firstColumn = m_panes.firstColumn[c];
    const int firstLine = m_panes.firstLine[r];
    // A drag-scroll shifts the panes of the active column (row) by its pixel
    // offset and paints one more column (row).
    const int shiftX = c == (m_panes.activePane & 1) ? m_pixelOffset.x : 0;
    const int shiftY = r == ((m_panes.activePane >> 1) & 1) ? m_pixelOffset.y : 0;
    const int columns = m_panes.visibleColumns[c] + (shiftX ? 1 : 0);
    const int rows = m_panes.visibleRows[r] + (shiftY ? 1 : 0);
    const int textLeft = area.left + m_margin;
    // The x pixel of column 0, left of the pane once it is scrolled: in the left pane with
    // 10-pixel cells, no margin and first column 5 it is -50.
    const int columnZero = textLeft - shiftX - m_cellWidth * firstColumn;
    const bool active = pane == m_panes.activePane;
    // The pane number goes to bits 8 and 9, 2 marks an inactive pane, and columnZero from bit 12
    // up lets the drawing count tab stops from the line's start.
    const unsigned flags = ((unsigned)pane << 8) | (active ? 0 : 2) | ((unsigned)columnZero << 12);

    // Separate clip regions keep a half scrolled first cell out of the margin and the margin out
    // of the text.
    HRGN textClip = ::CreateRectRgn(textLeft, area.top, area.right, area.bottom);
    HRGN marginClip = ::CreateRectRgn(area.left, area.top, textLeft, area.bottom);
    DirtyRows span = Dirty_RowsOfPane(dirty, firstLine, rows, firstColumn, m_caretColumn, m_caretLine);
    // The margin may show what the owner reads from the line's text (an
    // annotation hook): a row whose text changed gets its margin anew, also
    // when only its cells from the caret on are repainted.  The columns a
    // sideways shift brings into view leave the margin as it is.
    auto paintRow = [&](int row, int fromColumn, bool withMargin) {
        int line = firstLine + row;
        RECT rect = {columnZero + fromColumn * m_cellWidth, area.top - shiftY + row * m_cellHeight, area.right,
                     area.top - shiftY + (row + 1) * m_cellHeight};
        // The caret is drawn inverted on the screen: drawing under it while
        // it shows (also where it stood before a move that is not placed
        // yet) would leave its image behind once it is hidden.
        if (m_caretShown) {
            ::HideCaret(m_hWnd);
            m_caretShown = false;
        }
        ::SelectClipRgn(dc.GetSafeHdc(), textClip);
        int cells = PrintLine(&dc, rect, line, fromColumn, columns - (fromColumn - firstColumn), flags);
        RECT rest = rect;
        // PrintLine returns cells, not pixels; what it left of the row is filled with the
        // background colour then selected.
        rest.left = rect.left + cells * m_cellWidth;
        if (rest.left < rest.right)
            dc.ExtTextOut(0, 0, ETO_OPAQUE, &rest, "", 0, nullptr);
        if (m_margin > 0 && withMargin) {
            ::SelectClipRgn(dc.GetSafeHdc(), marginClip);
            RECT margin = {area.left, rect.top, textLeft, rect.bottom};
            DrawMargin(&dc, margin, line);
        }
    };
    for (int row = span.first; row <= span.last; ++row)
        paintRow(row, firstColumn, true);
    // The columns a sideways shift brought into view, on the other rows.
    if ((dirty & DIRTY_COLUMNS) && !(dirty & DIRTY_ALL)) {
        // The margin is included only if the strip starts at the first column, where the whole row
        // is new.
        for (int row = 0; row < rows; ++row)
            if (row < span.first || row > span.last)
                paintRow(row, m_dirtyColumnsFrom, m_dirtyColumnsFrom == firstColumn);
    }
    if (span.caretRow >= 0)
        paintRow(span.caretRow, firstColumn, true);
    if (span.caretCellsRow >= 0)
        paintRow(span.caretCellsRow, span.caretCellsColumn, true);
    ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
    ::DeleteObject(textClip);
    ::DeleteObject(marginClip);
}

// Shows the caret if the mode wants it, the view has the focus and the cell lies in the visible
// part of the active pane; otherwise it stays hidden until a later paint calls this again.
void CAnsiView::PlaceCaret()
{
    if (m_caretShown || !(m_caretMode & AVCARET_VISIBLE) || !m_hasFocus || m_rightMode == 3)
        return;
    const int pane = m_panes.activePane;
    const int c = pane & 1, r = (pane >> 1) & 1;
    int column = m_caretColumn - m_panes.firstColumn[c];
    int row = m_caretLine - m_panes.firstLine[r];
    // Above a row split a cut last row does not count, as the caret would reach into the split
    // bar.
    int rows = (r == 0 && m_panes.rowSplit) ? m_panes.topWholeRows : m_panes.visibleRows[r];
    if (column < 0 || column >= m_panes.visibleColumns[c] || row < 0 || row >= rows)
        return;
    int x = (c ? m_panes.splitX + SPLIT_BAR_SIZE : 0) + m_margin + m_cellWidth * column;
    int y = (r ? m_panes.splitY + SPLIT_BAR_SIZE : 0) + m_cellHeight * row;
    ::SetCaretPos(x, y);
    ::ShowCaret(m_hWnd);
    // HideCaret calls add up, so the flag must tell exactly whether one is due.
    m_caretShown = true;
}
