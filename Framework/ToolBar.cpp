/*
 * Runs a tool bar control as a bar that a frame can dock, lay out and update. The buttons live in
 * the control, while the object keeps the button and image sizes and the bitmap the control draws
 * from. LoadToolBar reads a resource, then sets the sizes, the images and the buttons in that
 * order. Layout requests first set the wrap state of the buttons and then measure their
 * rectangles. The idle update walks the buttons with a CToolCmdUI, which reads style and state as
 * one packed value and writes it back when it differs.
 */
#include "Framework/ToolBar.h"

#include "Framework/CmdUI.h"
#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Width of a separator between buttons.
const int kSeparatorWidth = 8;

// The tool bar resource: version 1, image width and height, item count and
// the item ids, all 16-bit.
struct ToolBarResource {
    WORD wVersion;
    WORD wWidth;
    WORD wHeight;
    WORD wItemCount;
    // WORD items[wItemCount] follow.
};

// Enables and checks one button during the idle update.
class CToolCmdUI : public CCmdUI {
public:
    // Disabling also drops the pressed bit, so a button disabled while held down does not stay
    // drawn as pressed.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        CToolBar *bar = static_cast<CToolBar *>(m_pOther);
        UINT style = bar->GetButtonStyle((int)m_nIndex);
        UINT state = HIWORD(style);
        UINT newState = bOn ? (state | TBSTATE_ENABLED) : (state & ~(TBSTATE_ENABLED | TBSTATE_PRESSED));
        // Idle updates come often; writing only real changes spares the control needless
        // repainting.
        if (newState != state)
            bar->SetButtonStyle((int)m_nIndex, MAKELONG(LOWORD(style), newState));
    }
    void SetCheck(int nCheck) override
    {
        CToolBar *bar = static_cast<CToolBar *>(m_pOther);
        UINT style = bar->GetButtonStyle((int)m_nIndex);
        // Both bits are cleared first, so going from 2 to 1 cannot leave a button checked and
        // indeterminate at once. Values other than 1 and 2 leave it unchecked.
        UINT state = HIWORD(style) & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE);
        if (nCheck == 1)
            state |= TBSTATE_CHECKED;
        else if (nCheck == 2)
            state |= TBSTATE_INDETERMINATE;
        UINT newStyle = MAKELONG(LOWORD(style) | BTNS_CHECK, state);
        // The whole packed value is compared, because the first call may add BTNS_CHECK even when
        // the state bits stay the same.
        if (newStyle != style)
            bar->SetButtonStyle((int)m_nIndex, newStyle);
    }
    // Does nothing, so an update handler that sets a text for its menu item leaves the button as
    // it is.
    void SetText(const char *) override {}
};

} // namespace

// The default button is the 16 x 15 image plus 7 pixels each way, the same margin LoadToolBar
// adds.
CToolBar::CToolBar() : m_sizeButton(23, 22), m_sizeImage(16, 15), m_hbmImageWell(nullptr)
{
    SetBorders(1, 1, 1, 1);
}

CToolBar::~CToolBar()
{
    DestroyWindow();
    // The control draws from this bitmap, so it is deleted only after the window is gone.
    if (m_hbmImageWell)
        DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    // Passing the current borders keeps those set by the constructor, since CreateEx overwrites
    // them with its argument.
    return CreateEx(pParentWnd, 0, dwStyle, GetBorders(), nID);
}

BOOL CToolBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    SetBorders(rcBorders);
    m_dwStyle = dwStyle & CBRS_ALL;
    if (nID == AFX_IDW_TOOLBAR)
        m_dwStyle |= CBRS_HIDE_INPLACE;
    // The frame places and sizes the bar; the control must not.
    DWORD style = WindowStyleOf(dwStyle) | (dwCtrlStyle & 0xFFFF) | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                  CCS_NODIVIDER | CCS_NORESIZE;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The control must learn the structure size before it is given bitmaps or buttons.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Sends the stored sizes, which may have been set while there was no window to receive them.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_hWnd) {
        // Both messages take the width in the low word and the height in the high word.
        SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
        SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
        Invalidate();
    }
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    HINSTANCE hRes = AfxGetResourceHandle();
    HRSRC hRsrc = FindResourceA(hRes, MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(241));
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = LoadResource(hRes, hRsrc);
    DWORD size = SizeofResource(hRes, hRsrc);
    const ToolBarResource *data = hGlobal ? static_cast<const ToolBarResource *>(LockResource(hGlobal)) : nullptr;
    // The header size is tested before its fields are read. Each item then needs 2 bytes after the
    // 8-byte header, so 5 items need at least 18 bytes.
    if (!data || size < sizeof(ToolBarResource) || data->wVersion != 1 ||
        size < sizeof(ToolBarResource) + data->wItemCount * sizeof(WORD))
        return FALSE;
    const WORD *items = reinterpret_cast<const WORD *>(data + 1);
    std::vector<UINT> ids(items, items + data->wItemCount);
    // Must come before LoadBitmap, which divides the bitmap's width by the image width set here. A
    // 16 x 15 image gives a 23 x 22 button.
    SetSizes(CSize(data->wWidth + 7, data->wHeight + 7), CSize(data->wWidth, data->wHeight));
    if (!LoadBitmap(nIDResource))
        return FALSE;
    return SetButtons(ids.data(), (int)ids.size());
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    // The light grey of the bitmap becomes the button face colour.
    HBITMAP hbm = (HBITMAP)LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource), IMAGE_BITMAP, 0, 0,
                                      LR_LOADMAP3DCOLORS);
    if (!hbm)
        return FALSE;
    BITMAP bm;
    GetObjectA(hbm, sizeof(bm), &bm);
    // The images lie side by side: a bitmap 160 pixels wide with 16-pixel images holds 10. A zero
    // image width gives a count of 0 instead of a division by zero.
    int count = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    BOOL ok;
    // Replacing keeps the image numbers starting at 0; adding a second bitmap would put its images
    // after the old ones.
    if (m_hbmImageWell) {
        TBREPLACEBITMAP replace = {nullptr, (UINT_PTR)m_hbmImageWell, nullptr, (UINT_PTR)hbm, count};
        ok = (BOOL)SendMessage(TB_REPLACEBITMAP, 0, (LPARAM)&replace);
    } else {
        TBADDBITMAP add = {nullptr, (UINT_PTR)hbm};
        // Success returns the index of the first new image, which is 0 for the first bitmap, so
        // failure has to be tested as -1.
        ok = SendMessage(TB_ADDBITMAP, (WPARAM)count, (LPARAM)&add) != -1;
    }
    if (!ok) {
        DeleteObject(hbm);
        return FALSE;
    }
    // The old bitmap may go only now that the control has switched to the new one.
    if (m_hbmImageWell)
        DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbm;
    return TRUE;
}

// Replaces all buttons. A null array is refused even when the count is 0.
BOOL CToolBar::SetButtons(const UINT *lpIDArray, int nIDCount)
{
    if (!lpIDArray || nIDCount < 0)
        return FALSE;
    // Deletes index 0 repeatedly, as the rest move down by one. Returning on failure keeps the
    // loop from running forever.
    while (GetCount() > 0) {
        if (!SendMessage(TB_DELETEBUTTON, 0))
            return FALSE;
    }
    std::vector<TBBUTTON> buttons((size_t)nIDCount);
    int image = 0;
    for (int i = 0; i < nIDCount; i++) {
        TBBUTTON &b = buttons[(size_t)i];
        ZeroMemory(&b, sizeof(b));
        if (lpIDArray[i] == ID_SEPARATOR) {
            // For a separator the control reads this field as a width in pixels, not as an image
            // number.
            b.iBitmap = kSeparatorWidth;
            b.fsStyle = TBSTYLE_SEP;
        } else {
            // Separators use up no image: a command, a separator and a command get image 0, none
            // and image 1.
            b.iBitmap = image++;
            b.idCommand = (int)lpIDArray[i];
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
            b.iString = -1;
        }
    }
    if (nIDCount && !SendMessage(TB_ADDBUTTONSA, (WPARAM)nIDCount, (LPARAM)buttons.data()))
        return FALSE;
    // The new buttons have no wrap state yet; the flag stands until Layout runs, and the dock site
    // is asked to lay out again.
    m_bDelayedButtonLayout = TRUE;
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
    return TRUE;
}

int CToolBar::GetCount() const
{
    return (int)SendMessage(TB_BUTTONCOUNT);
}

// An index out of range gives 0, which cannot be told from a separator.
UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button;
    ZeroMemory(&button, sizeof(button));
    if (!SendMessage(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&button))
        return 0;
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
}

// Returns the first match, or -1 when no button has the id.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    int count = GetCount();
    for (int i = 0; i < count; i++) {
        if (GetItemID(i) == nIDFind)
            return i;
    }
    return -1;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    // The message fails for a hidden button or a bad index; the empty rectangle then adds nothing
    // to the size measured in CalcFixedLayout.
    if (!SendMessage(TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect))
        SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button;
    ZeroMemory(&button, sizeof(button));
    if (!SendMessage(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&button))
        return 0;
    return MAKELONG(button.fsStyle, button.fsState);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTONINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    // TBIF_BYINDEX makes the control take the number as a position; otherwise it would be read as
    // a command id.
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    SendMessage(TB_SETBUTTONINFOA, (WPARAM)nIndex, (LPARAM)&info);
}

void CToolBar::Layout(BOOL bHorz)
{
    int count = GetCount();
    for (int i = 0; i < count; i++) {
        UINT style = GetButtonStyle(i);
        UINT state = HIWORD(style);
        // A button with TBSTATE_WRAP ends its row, so setting it on every button makes a column
        // and clearing it everywhere makes one row.
        UINT wanted = bHorz ? (state & ~TBSTATE_WRAP) : (state | TBSTATE_WRAP);
        if (wanted != state)
            SetButtonStyle(i, MAKELONG(LOWORD(style), wanted));
    }
    m_bDelayedButtonLayout = FALSE;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The wrap states must be set first, because the rectangles read below depend on them.
    Layout(bHorz);
    CSize content(0, 0);
    int count = GetCount();
    for (int i = 0; i < count; i++) {
        CRect rect;
        GetItemRect(i, &rect);
        // The rectangles share one origin, so the largest right and bottom edges give the extent:
        // three 23-pixel buttons from 0 reach 69.
        content.cx = std::max(content.cx, rect.right);
        content.cy = std::max(content.cy, rect.bottom);
    }
    // Keeps a bar with few or no buttons at least one button thick.
    if (bHorz)
        content.cy = std::max(content.cy, m_sizeButton.cy);
    else
        content.cx = std::max(content.cx, m_sizeButton.cx);
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    // Along a stretched axis the base class's length stands alone. A stretched horizontal bar thus
    // adds only the content height, a stretched vertical one only the width, and an unstretched
    // bar both.
    if (!bStretch || !bHorz)
        size.cx += content.cx;
    if (!bStretch || bHorz)
        size.cy += content.cy;
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // Docked requests may stretch; the others are measured unstretched, and LM_COMMIT stores the
    // resulting width. The length argument is not used.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    CSize size = CalcFixedLayout(FALSE, (dwMode & LM_HORZ) != 0);
    if (dwMode & LM_COMMIT)
        m_nMRUWidth = size.cx;
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    // The loop counter is the object's own index, by which Enable and SetCheck find the button to
    // change.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        UINT id = GetItemID((int)state.m_nIndex);
        if (id == ID_SEPARATOR)
            continue;
        state.m_nID = id;
        // An update handler of the bar itself comes first.
        if (CWnd::OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHandler);
    }
    UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, CRect *pRect) const
{
    int count = GetCount();
    for (int i = 0; i < count; i++) {
        CRect rect;
        if (!SendMessage(TB_GETITEMRECT, (WPARAM)i, (LPARAM)&rect))
            continue;
        // PtInRect leaves out the right and bottom edges; widening by one takes them in. Where two
        // buttons meet, the lower index wins.
        rect.right++;
        rect.bottom++;
        if (!rect.PtInRect(point))
            continue;
        TBBUTTON button;
        ZeroMemory(&button, sizeof(button));
        // A hit on a separator ends the search with -1, the same result as a miss.
        if (!SendMessage(TB_GETBUTTON, (WPARAM)i, (LPARAM)&button) || (button.fsStyle & TBSTYLE_SEP))
            return -1;
        if (pRect)
            *pRect = rect;
        return button.idCommand;
    }
    return -1;
}
