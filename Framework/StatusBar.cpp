/*
 * Keeps a status bar whose pane list, m_panes, is the master copy; the control is only sent the
 * edges and texts worked out from it. Setters change a Pane first, then call UpdateAllPanes for
 * the geometry and ApplyPaneText for text and drawing type, and both do nothing while there is no
 * window. m_ctrl holds the same window handle as the bar, from CreateEx until WM_NCDESTROY, and
 * wraps the control's own messages. OnUpdateCmdUI walks the panes with one CStatusCmdUI, which
 * turns Enable, SetCheck and SetText into pane changes.
 */
#include "Framework/StatusBar.h"

#include "Framework/CmdUI.h"
#include "Framework/FrameWnd.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Room around a pane's text inside its frame.
const int kPanePadding = 8;
// The drawing types a pane style gives the control.
const UINT kDrawingTypes = SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW | SBT_RTLREADING;

// Greys and checks a pane during the idle update.
class CStatusCmdUI : public CCmdUI {
public:
    // Changes just the SBPS_DISABLED bit. ApplyPaneText reads it and sends an empty text, so the
    // stored text comes back when the pane is enabled again.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        CStatusBar *bar = static_cast<CStatusBar *>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex);
        UINT newStyle = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (newStyle != style)
            bar->SetPaneStyle((int)m_nIndex, newStyle);
    }
    void SetCheck(int nCheck) override
    {
        CStatusBar *bar = static_cast<CStatusBar *>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex);
        // Any non-zero check, the indeterminate 2 included, pops the pane out.
        UINT newStyle = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (newStyle != style)
            bar->SetPaneStyle((int)m_nIndex, newStyle);
    }
    void SetText(const char *pszText) override
    {
        static_cast<CStatusBar *>(m_pOther)->SetPaneText((int)m_nIndex, pszText);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// CStatusBarCtrl

BOOL CStatusBarCtrl::SetText(const char *pszText, int nPane, int nType)
{
    // Pane index and drawing type share wParam, the index in the low byte: pane 2 with SBT_POPOUT
    // (0x0200) goes out as 0x0202.
    return (BOOL)SendMessage(SB_SETTEXTA, (WPARAM)(nPane | nType), (LPARAM)pszText);
}

CString CStatusBarCtrl::GetText(int nPane, int *pType) const
{
    int type = 0;
    int length = GetTextLength(nPane, &type);
    if (pType)
        *pType = type;
    CString text;
    // For an owner-drawn pane SB_GETTEXTA returns the item data and copies no text, so the buffer
    // would stay unfilled.
    if (type & SBT_OWNERDRAW)
        return text;
    char *buf = text.GetBuffer(length);
    SendMessage(SB_GETTEXTA, (WPARAM)nPane, (LPARAM)buf);
    buf[length] = 0;
    text.ReleaseBuffer(length);
    return text;
}

int CStatusBarCtrl::GetTextLength(int nPane, int *pType) const
{
    // One result carries both values, the length in the low word and the drawing type in the high
    // word.
    LRESULT result = SendMessage(SB_GETTEXTLENGTHA, (WPARAM)nPane);
    if (pType)
        *pType = HIWORD(result);
    return LOWORD(result);
}

// Despite the name, pWidths holds the right edge of each part in client coordinates, not its
// width.
BOOL CStatusBarCtrl::SetParts(int nParts, const int *pWidths)
{
    return (BOOL)SendMessage(SB_SETPARTS, (WPARAM)nParts, (LPARAM)pWidths);
}

int CStatusBarCtrl::GetParts(int nParts, int *pParts) const
{
    return (int)SendMessage(SB_GETPARTS, (WPARAM)nParts, (LPARAM)pParts);
}

BOOL CStatusBarCtrl::GetRect(int nPane, LPRECT lpRect) const
{
    return (BOOL)SendMessage(SB_GETRECT, (WPARAM)nPane, (LPARAM)lpRect);
}

void CStatusBarCtrl::SetMinHeight(int nMin)
{
    SendMessage(SB_SETMINHEIGHT, (WPARAM)nMin);
}

BOOL CStatusBarCtrl::GetBorders(int &nHorz, int &nVert, int &nSpacing) const
{
    // Zeroed first, so a message that fails leaves all three results at 0.
    int borders[3] = {0, 0, 0};
    BOOL ok = (BOOL)SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
    nHorz = borders[0];
    nVert = borders[1];
    nSpacing = borders[2];
    return ok;
}

// ---------------------------------------------------------------------------
// CStatusBar

CStatusBar::CStatusBar() : m_bDrawItemTaken(FALSE)
{
    SetBorders(0, 2, 0, 0);
}

CStatusBar::~CStatusBar()
{
    // Done here, while the object is still a CStatusBar, so that this class's WindowProc gets
    // WM_NCDESTROY and clears m_ctrl.m_hWnd before the members are destroyed.
    DestroyWindow();
}

BOOL CStatusBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    m_dwStyle = dwStyle & CBRS_ALL;
    // The frame places and sizes the bar; the control must not.
    DWORD style = WindowStyleOf(dwStyle) | (dwCtrlStyle & 0xFFFF) | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                  CCS_NODIVIDER | CCS_NORESIZE;
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // m_ctrl is a second view of this window, not its owner; WM_NCDESTROY resets the copied
    // handle.
    m_ctrl.m_hWnd = m_hWnd;
    return TRUE;
}

// Measures in the control's font, or in the default GUI font if none is set. Without a window
// GetDC gives the screen's DC, so a width comes out even then; no DC at all counts as width 0.
int CStatusBar::TextWidth(const char *pszText) const
{
    HWND hWnd = m_hWnd;
    HDC hdc = ::GetDC(hWnd);
    if (!hdc)
        return 0;
    HFONT font = (HFONT)::SendMessageA(hWnd, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(hdc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(hdc, pszText, lstrlenA(pszText), &size);
    SelectObject(hdc, old);
    ::ReleaseDC(hWnd, hdc);
    return size.cx;
}

// Replaces the whole pane list. An id whose string is missing still gets a pane, empty and without
// text width, so pane indexes keep matching lpIDArray; only the result tells of it. A separator
// after the first place becomes an ordinary fixed pane of text width 0.
BOOL CStatusBar::SetIndicators(const UINT *lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    BOOL ok = TRUE;
    m_panes.clear();
    for (int i = 0; i < nIDCount; i++) {
        Pane pane;
        pane.nID = lpIDArray[i];
        pane.nStyle = SBPS_NORMAL;
        pane.cxText = 0;
        if (pane.nID != ID_SEPARATOR) {
            if (!pane.strText.LoadString(pane.nID))
                ok = FALSE;
            pane.cxText = TextWidth(pane.strText);
        } else if (i == 0) {
            // The message pane takes the room the others leave.
            pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
        }
        m_panes.push_back(pane);
    }
    UpdateAllPanes(TRUE, TRUE);
    return ok;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nID : ID_SEPARATOR;
}

// With duplicate ids the lowest index wins.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); i++) {
        if (m_panes[(size_t)i].nID == nIDFind)
            return i;
    }
    return -1;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!m_ctrl.GetRect(nIndex, lpRect))
        SetRectEmpty(lpRect);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT &nID, UINT &nStyle, int &cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = ID_SEPARATOR;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane &pane = m_panes[(size_t)nIndex];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane &pane = m_panes[(size_t)nIndex];
    // Only the text width and the stretch bit affect the geometry. The XOR leaves the bits that
    // differ: going from SBPS_STRETCH to SBPS_STRETCH | SBPS_NOBORDERS leaves 0x0100, the mask
    // makes that 0, and the edges are not sent again.
    BOOL resized = pane.cxText != cxWidth || ((pane.nStyle ^ nStyle) & SBPS_STRETCH);
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    if (resized)
        UpdateAllPanes(TRUE, FALSE);
    ApplyPaneText(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    // A bad index gives 0, which is also SBPS_NORMAL.
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane &pane = m_panes[(size_t)nIndex];
    if (pane.nStyle == nStyle)
        return;
    BOOL resized = (pane.nStyle ^ nStyle) & SBPS_STRETCH;
    pane.nStyle = nStyle;
    if (resized)
        UpdateAllPanes(TRUE, FALSE);
    ApplyPaneText(nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].strText : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString &rString) const
{
    rString = GetPaneText(nIndex);
}

BOOL CStatusBar::SetPaneText(int nIndex, const char *pszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane &pane = m_panes[(size_t)nIndex];
    // The copy is made before the pane changes, so pszNewText may point into the pane's present
    // text; null counts as empty.
    CString text(pszNewText ? pszNewText : "");
    if (pane.strText == text && !(pane.nStyle & SBPS_OWNERDRAW))
        return TRUE;
    pane.strText = text;
    // The control draws a text longer than its pane over the pane's border
    // and beyond: a pane of fixed width grows to fit its text (and keeps
    // that width, so that the panes beside it do not move with each text).
    if (!(pane.nStyle & (SBPS_STRETCH | SBPS_OWNERDRAW))) {
        // The width only grows here: a 55 pixel text in a 40 pixel pane sets cxText to 55, and a
        // later one of 30 leaves it there.
        const int needed = TextWidth(pane.strText);
        if (needed > pane.cxText) {
            pane.cxText = needed;
            UpdateAllPanes(TRUE, FALSE);
        }
    }
    if (bUpdate)
        ApplyPaneText(nIndex);
    return TRUE;
}

// Sends one pane's text and type. The index is not checked here, so callers must pass a valid one.
// For an owner-drawn pane the control keeps the pointer into strText as item data, so the text
// must be sent again after strText changes.
void CStatusBar::ApplyPaneText(int nIndex)
{
    if (!m_hWnd)
        return;
    const Pane &pane = m_panes[(size_t)nIndex];
    // The mask drops SBPS_DISABLED and SBPS_STRETCH, which mean nothing to the control.
    UINT type = pane.nStyle & kDrawingTypes;
    // A disabled pane keeps its text but shows none.
    const char *text = (pane.nStyle & SBPS_DISABLED) ? "" : pane.strText.GetString();
    m_ctrl.SetText(text, nIndex, (int)type);
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (!m_hWnd)
        return;
    int count = GetCount();
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        int horz = 0, vert = 0, spacing = 0;
        m_ctrl.GetBorders(horz, vert, spacing);
        // Fixed panes take their width first and stretching panes share the rest. With a client
        // width of 400, horz 0 and spacing 2, a stretching pane before fixed ones of 30 and 40
        // gives fixed = 40 + 50 = 90, room = 310 and right edges 310, 350 and 400.
        int fixed = 0, stretching = 0;
        for (const Pane &pane : m_panes) {
            if (pane.nStyle & SBPS_STRETCH)
                stretching++;
            else
                fixed += pane.cxText + kPanePadding + spacing;
        }
        // In a window too narrow for the fixed panes, stretching panes shrink to nothing instead
        // of getting a negative width.
        int room = std::max(0, client.Width() - 2 * horz - fixed);
        // At least one element, so that data() points to real storage even without panes.
        std::vector<int> rights((size_t)std::max(count, 1));
        int right = horz;
        for (int i = 0; i < count; i++) {
            const Pane &pane = m_panes[(size_t)i];
            // The division runs only for a stretching pane, so stretching is at least 1 here. Its
            // remainder stays unused at the right end.
            right += (pane.nStyle & SBPS_STRETCH) ? room / stretching : pane.cxText + kPanePadding + spacing;
            rights[(size_t)i] = right;
        }
        m_ctrl.SetParts(count, rights.data());
    }
    if (bUpdateText) {
        for (int i = 0; i < count; i++)
            ApplyPaneText(i);
    }
}

// Adds the control's needs to the size the base class works out: font height, both vertical
// borders and 4 pixels. A 13 pixel font with vert 2 adds 13 + 4 + 4 = 21. The width counts only
// when the bar is not stretched; a stretching pane then adds its own cxText.
CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    int horz = 0, vert = 0, spacing = 0;
    if (m_hWnd)
        m_ctrl.GetBorders(horz, vert, spacing);
    TEXTMETRICA tm;
    // Without a window or DC the font height stays 0.
    ZeroMemory(&tm, sizeof(tm));
    HDC hdc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    if (hdc) {
        HFONT font = (HFONT)SendMessage(WM_GETFONT);
        HGDIOBJ old = SelectObject(hdc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsA(hdc, &tm);
        SelectObject(hdc, old);
        ::ReleaseDC(m_hWnd, hdc);
    }
    size.cy += tm.tmHeight + 2 * vert + 4;
    if (!bStretch) {
        int width = 2 * horz;
        for (const Pane &pane : m_panes)
            width += pane.cxText + kPanePadding + spacing;
        size.cx += width;
    }
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    // The count is taken once and m_panes is indexed unchecked, so update handlers must not
    // shorten the pane list during the loop.
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        // Panes have no commands: without an update handler they stay as set.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, FALSE);
    }
    // bDisableIfNoHandler applies to the dialog controls on the bar, not to its panes.
    UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

// Clearing the flag tells OnChildNotify that nothing was drawn. An override that draws the pane
// must therefore not call this version.
void CStatusBar::DrawItem(LPDRAWITEMSTRUCT)
{
    m_bDrawItemTaken = FALSE;
}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_DRAWITEM) {
        // Set before the call, so an override counts as having drawn unless the base version
        // clears it. FALSE from here passes the message on to the parent.
        m_bDrawItemTaken = TRUE;
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (m_bDrawItemTaken && pResult)
            *pResult = TRUE;
        return m_bDrawItemTaken;
    }
    return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        // Part edges are absolute positions, so each new size needs them worked out again; the
        // texts are unaffected.
        UpdateAllPanes(TRUE, FALSE);
        return result;
    }
    case WM_SETTEXT:
        // The window text is the message pane's.
        return SetPaneText(0, (const char *)lParam);
    case WM_GETTEXT: {
        // A buffer of size 0 has no room even for the terminator, and wParam - 1 would make the
        // copy length negative.
        if (!wParam)
            return 0;
        CString text = GetPaneText(0);
        // wParam counts the terminator: for a 12 character text and a buffer of 10, n is 9 and the
        // NUL takes the last byte.
        int n = std::min(text.GetLength(), (int)wParam - 1);
        memcpy((char *)lParam, text.GetString(), (size_t)n);
        ((char *)lParam)[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return GetPaneText(0).GetLength();
    case WM_NCDESTROY: {
        LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        // Cleared only after the base class has finished with the window, so m_ctrl does not keep
        // a dead handle.
        m_ctrl.m_hWnd = nullptr;
        return result;
    }
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}
