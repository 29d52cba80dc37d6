// CMainFrame's status pane service: WM_STATUS_PANES adds, fills, colours
// and removes panes of the status bar in groups; coloured panes are drawn
// by the frame from records it keeps per pane.
#include "Editor/App/MainFrm.h"

#include "Framework/OwnMessage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Status bar pane types that mark a coloured pane.
const UINT kColouredPane = SBPS_OWNERDRAW | SBPS_POPOUT;
// Owner-drawn panes that are not coloured ones go to this message.
const UINT WM_DRAW_OTHER_PANE = 0x593;
// Plain pane texts longer than this are not carried into a coloured pane.
const int kMaxCarriedText = 256;

// Width of one character for pane widths given in characters: the icon
// title font's average width, computed once.
int CharWidth()
{
    // Zero means not computed yet. The fallback 7 is stored before the font is asked for, so a
    // failed query is cached too and not tried again.
    static int width = 0;
    if (width)
        return width;
    width = 7;
    LOGFONTA font;
    if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        return width;
    int average = std::abs(static_cast<int>(font.lfWidth));
    if (HFONT handle = CreateFontIndirectA(&font)) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, handle);
        TEXTMETRICA metrics;
        if (GetTextMetricsA(dc, &metrics))
            average = metrics.tmAveCharWidth;
        // GDI does not delete a font that is still selected into a device context, so the old one
        // goes back in before DeleteObject.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(handle);
    }
    // Without metrics and with a font width of 0, the width is estimated as two thirds of the
    // height: an lfHeight of -12 gives 12 * 2 / 3 = 8.
    if (average == 0)
        average = std::abs(static_cast<int>(font.lfHeight)) * 2 / 3;
    width = std::min(average > 0 ? average : 7, 25);
    return width;
}

// A negative colour stands for the system colour. COLORREF values have a zero high byte, so as a
// LONG they are never negative.
COLORREF PaneColour(LONG colour, int sysColour)
{
    return colour < 0 ? GetSysColor(sysColour) : static_cast<COLORREF>(colour);
}

} // namespace

std::vector<StatusPaneSlot> CMainFrame::ReadPanes() const
{
    std::vector<StatusPaneSlot> panes;
    // m_paneGroups has kMaxPanes entries, so panes of the bar beyond that are left out.
    int count = std::min(m_wndStatusBar.GetCount(), CStatusPaneModel::kMaxPanes);
    for (int i = 0; i < count; ++i) {
        // The last field, from, starts as the pane's own index. After the model has rearranged the
        // list, it still tells ApplyPanes which old pane a slot came from.
        StatusPaneSlot slot = {0, 0, 0, m_paneGroups[i], i};
        m_wndStatusBar.GetPaneInfo(i, slot.id, slot.style, slot.width);
        panes.push_back(slot);
    }
    return panes;
}

// Sets the bar to the panes.  Texts and coloured records go with their
// panes when keepTexts is set; otherwise moved panes start out plain with
// their resource text, and their owners set them again.
void CMainFrame::ApplyPanes(const std::vector<StatusPaneSlot> &panes, bool keepTexts)
{
    // The texts are copied before SetIndicators, which sets the panes up anew. The list may hold
    // at most kMaxPanes entries, because records and m_paneGroups are indexed by its positions.
    int oldCount = m_wndStatusBar.GetCount();
    std::vector<CString> texts;
    for (int i = 0; i < oldCount; ++i)
        texts.push_back(m_wndStatusBar.GetPaneText(i));
    StatusPaneRecord *records[CStatusPaneModel::kMaxPanes] = {};
    std::vector<UINT> ids;
    for (const StatusPaneSlot &pane : panes)
        ids.push_back(pane.id);
    // Missing string resources only leave the new panes empty.
    m_wndStatusBar.SetIndicators(ids.data(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < panes.size(); ++i) {
        const StatusPaneSlot &pane = panes[i];
        // A negative from marks a slot without an old pane. Without keepTexts, a pane must also
        // have kept its place: if pane 1 of 0, 1, 2 is removed, pane 0 keeps its text and colours,
        // while old pane 2, now at index 1 with from 2, loses them.
        bool carried = pane.from >= 0 && (keepTexts || pane.from == static_cast<int>(i));
        UINT style = pane.style;
        if (carried && pane.from < CStatusPaneModel::kMaxPanes) {
            // The record changes owner: its old entry is cleared so that FreePaneRecords below
            // does not free it. Collecting in a local array keeps a moved record from overwriting
            // one that a later slot still needs.
            records[i] = m_paneRecords[pane.from];
            m_paneRecords[pane.from] = nullptr;
        } else {
            // The pane has no record to be drawn from, so it must not stay marked as coloured.
            style &= ~kColouredPane;
        }
        m_paneGroups[i] = pane.group;
        m_wndStatusBar.SetPaneInfo(static_cast<int>(i), pane.id, style, pane.width);
        if (carried && pane.from < oldCount)
            m_wndStatusBar.SetPaneText(static_cast<int>(i), texts[static_cast<size_t>(pane.from)]);
    }
    // Indexes past the new end lose their group, or a pane added there later would be read back
    // with a stale one.
    for (size_t i = panes.size(); i < CStatusPaneModel::kMaxPanes; ++i)
        m_paneGroups[i] = 0;
    // What is left in m_paneRecords belongs to panes that were dropped or not carried. It must be
    // freed before the copy, which would otherwise leak it.
    FreePaneRecords();
    std::memcpy(m_paneRecords, records, sizeof records);
}

void CMainFrame::FreePaneRecords()
{
    for (StatusPaneRecord *&record : m_paneRecords) {
        std::free(record);
        record = nullptr;
    }
}

LRESULT CMainFrame::OnStatusBarRequest(WPARAM wParam, LPARAM lParam)
{
    if (StatusPanes_PassesPointer(wParam) && !IsOwnMessage(WM_STATUS_PANES, wParam, lParam))
        return 0;
    if (!m_wndStatusBar.m_hWnd)
        return wParam > STATUS_PANES_SET_COLORS ? 1 : 0;
    switch (wParam) {
    case STATUS_PANES_SET_USER:
    case STATUS_PANES_INSERT: {
        // A null lParam is taken as an empty list.
        const StatusPaneList empty = {nullptr, nullptr, 0};
        const StatusPaneList &list = lParam ? *reinterpret_cast<const StatusPaneList *>(lParam) : empty;
        if (wParam == STATUS_PANES_INSERT && !m_paneModel.IsInitialised())
            return 0;
        std::vector<StatusPaneSlot> panes = ReadPanes();
        if (wParam == STATUS_PANES_SET_USER) {
            int count = m_paneModel.SetUserPanes(panes, list, CharWidth());
            ApplyPanes(panes, true);
            return count;
        }
        // On -1 the bar is left as it was, and the sender gets the -1.
        LRESULT result = m_paneModel.InsertGroup(panes, list, CharWidth());
        if (result != -1)
            ApplyPanes(panes, false);
        return result;
    }
    case STATUS_PANES_REMOVE: {
        if (!m_paneModel.IsInitialised())
            return 0;
        std::vector<StatusPaneSlot> panes = ReadPanes();
        LRESULT count = m_paneModel.RemoveGroup(panes, lParam);
        ApplyPanes(panes, false);
        return count;
    }
    case STATUS_PANES_SET_TEXT:
    case STATUS_PANES_SET_COLORS: {
        const StatusPaneRequest *request = reinterpret_cast<const StatusPaneRequest *>(lParam);
        // A null request gives index -1, so the check below returns before request is read.
        int index = request ? CStatusPaneModel::PaneIndex(request->pane, m_wndStatusBar.GetCount()) : -1;
        if (!m_paneModel.IsInitialised() || index < 0 || index >= CStatusPaneModel::kMaxPanes)
            return 0;
        LONG background = request->background, textColor = request->textColor;
        // Colours only where the frame says it draws them.
        if (SendMessage(WM_MENUICON_QUERY) != MENUICON_QUERY_ANSWER)
            background = textColor = -1;
        if (wParam == STATUS_PANES_SET_TEXT)
            return SetPaneTextAndColors(index, request->text, background, textColor, request->redraw);
        return ChangePaneColors(index, background, textColor, request->redraw);
    }
    default:
        return 1;
    }
}

LRESULT CMainFrame::SetPaneTextAndColors(int index, const char *text, LONG background, LONG textColor, BOOL redraw)
{
    const char *shown = text ? text : "";
    UINT style = m_wndStatusBar.GetPaneStyle(index);
    StatusPaneRecord *old = m_paneRecords[index];
    // The old record is detached but kept until the end: it is put back if the allocation fails,
    // and its presence forces a repaint when the pane turns plain.
    m_paneRecords[index] = nullptr;
    if (background < 0 && textColor < 0) {
        m_wndStatusBar.SetPaneStyle(index, style & ~kColouredPane);
        m_wndStatusBar.SetPaneText(index, shown, redraw || old);
    } else {
        size_t length = std::strlen(shown);
        // The text[1] in the struct already holds the terminator: a text of 5 characters needs 6
        // bytes, one inside sizeof and 5 more.
        auto *record = static_cast<StatusPaneRecord *>(std::malloc(sizeof(StatusPaneRecord) + length));
        if (!record) {
            m_paneRecords[index] = old;
            return 0;
        }
        record->background = background;
        record->textColor = textColor;
        record->length = static_cast<int>(length);
        std::memcpy(record->text, shown, length + 1);
        // The record is in place before the style marks the pane as coloured, so that a draw set
        // off by the next calls finds it.
        m_paneRecords[index] = record;
        m_wndStatusBar.SetPaneStyle(index, style | kColouredPane);
        // The bar gets the text as well, because ApplyPanes reads it back from there when the
        // layout changes.
        m_wndStatusBar.SetPaneText(index, shown, TRUE);
        if (redraw) {
            CRect rect;
            m_wndStatusBar.GetItemRect(index, &rect);
            m_wndStatusBar.RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
    std::free(old);
    return 1;
}

LRESULT CMainFrame::ChangePaneColors(int index, LONG background, LONG textColor, BOOL redraw)
{
    const StatusPaneRecord *record = m_paneRecords[index];
    // Colours that are already in force are answered with 1 and no repaint. A pane without a
    // record counts as having default colours.
    if (record ? record->background == background && record->textColor == textColor
               : background < 0 && textColor < 0)
        return 1;
    CString text;
    if (record) {
        // The text is copied, since SetPaneTextAndColors frees the record it comes from.
        text = record->text;
    } else {
        text = m_wndStatusBar.GetPaneText(index);
        if (text.GetLength() >= kMaxCarriedText)
            text.Empty();
    }
    return SetPaneTextAndColors(index, text, background, textColor, redraw);
}

LRESULT CMainFrame::OnMenuIconQuery(WPARAM, LPARAM)
{
    return MENUICON_QUERY_ANSWER;
}

void CMainFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (IsSentByOtherThread())
        return;
    if (nIDCtl == AFX_IDW_STATUS_BAR && lpDrawItemStruct) {
        UINT pane = lpDrawItemStruct->itemID;
        // Both style bits must be set: a pane with SBPS_OWNERDRAW alone goes to
        // WM_DRAW_OTHER_PANE.
        bool coloured = (m_wndStatusBar.GetPaneStyle(static_cast<int>(pane)) & kColouredPane) == kColouredPane;
        // Sent through SendOwnMessage because OnDrawStatusPane refuses a message that IsOwnMessage
        // does not confirm.
        SendOwnMessage(m_hWnd, coloured ? WM_DRAW_STATUS_PANE : WM_DRAW_OTHER_PANE,
                       reinterpret_cast<WPARAM>(m_wndStatusBar.m_hWnd), reinterpret_cast<LPARAM>(lpDrawItemStruct));
        return;
    }
    if (!m_menuIcons.Draw(lpDrawItemStruct, MenuMode))
        CFrameWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

LRESULT CMainFrame::OnDrawStatusPane(WPARAM wParam, LPARAM lParam)
{
    const DRAWITEMSTRUCT *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    // The index is checked here because it is used directly on m_paneRecords.
    if (!item || !IsOwnMessage(WM_DRAW_STATUS_PANE, wParam, lParam) ||
        item->itemID >= static_cast<UINT>(CStatusPaneModel::kMaxPanes))
        return 0;
    const StatusPaneRecord *record = m_paneRecords[item->itemID];
    if (!record)
        return 0;
    HDC dc = item->hDC;
    RECT rect = item->rcItem;
    COLORREF oldBack = SetBkColor(dc, PaneColour(record->background, COLOR_MENU));
    COLORREF oldText = SetTextColor(dc, PaneColour(record->textColor, COLOR_WINDOWTEXT));
    UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    // With TA_CENTER and TA_BASELINE the point is the middle of the text on its baseline: a pane
    // from 100 to 160 with its bottom at 20 gets it at 130, 19. ETO_OPAQUE fills the whole pane
    // with the background colour.
    ExtTextOutA(dc, (rect.left + rect.right) / 2, rect.bottom - 1, ETO_CLIPPED | ETO_OPAQUE, &rect, record->text,
                static_cast<UINT>(record->length), nullptr);
    // The device context came with the draw request, so its alignment and colours are put back for
    // whoever uses it next.
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    return 1;
}
