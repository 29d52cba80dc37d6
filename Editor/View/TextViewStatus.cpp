// The text view's status panes: while it has the focus the view owns the
// frame's two user panes, the position text and the insert or overwrite
// mode, and sends them again whenever they change.
#include "Editor/View/TextView.h"

#include "Editor/Messages/StatusPaneRequests.h"
#include "Editor/View/ViewStatusText.h"
#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"

#include <cstring>

namespace {

// The parent notification of a focus change: the header and three zeros.
struct TextViewNotify {
    NMHDR header;
    int values[3];
};

// The user panes of the view: the position, 22 characters wide, and the
// mode, 4 characters wide.
const UINT kPaneIds[2] = {0, 0};
const int kPaneWidths[2] = {-22, -4};
const int kPositionPane = 0;
const int kModePane = 1;

} // namespace

void CTextView::SendStatusPanes(WPARAM code, LPARAM request)
{
    CWnd *frame = GetParentFrame();
    if (!frame)
        frame = AfxGetMainWnd();
    if (frame && frame->m_hWnd)
        StatusPanes_Send(frame->m_hWnd, code, request);
}

int CTextView::UpdateStatus()
{
    m_statusHeld = false;
    if (!m_hasFocus || !m_statusPanesActive)
        return 0;
    char text[sizeof m_lastStatusText] = "";
    int state = 0;
    const ViewHook &hook = Hook(VIEWHOOK_STATUSTEXT);
    if (hook.callback) {
        state = reinterpret_cast<ViewStatusHookProc>(hook.callback)(this, hook.user, m_caretColumn, m_caretLine,
                                                                    m_lastStatusState, text);
        text[sizeof text - 1] = 0;
        if (state == m_lastStatusState)
            return 0;
    } else {
        state = (m_caretColumn << 2) | (m_caretLine << 16) | (int)(m_caretMode & AVCARET_MODE_MASK);
        const CPoint anchor = GetAnchor();
        ViewStatus_FormatPosition(text, sizeof text, m_caretColumn, m_caretLine, GetSelectionMode() != 0, anchor.x,
                                  anchor.y);
        // The selection's size changes the text without moving the caret.
        if (state == m_lastStatusState && strcmp(text, m_lastStatusText) == 0)
            return 0;
    }
    m_lastStatusState = state;
    memcpy(m_lastStatusText, text, sizeof text);
    StatusPaneRequest request = {kPositionPane, text, 1, -1, -1};
    SendStatusPanes(STATUS_PANES_SET_TEXT, (LPARAM)&request);
    request.pane = kModePane;
    request.text = ViewStatus_ModeText((m_caretMode & AVCARET_THIN) != 0);
    SendStatusPanes(STATUS_PANES_SET_TEXT, (LPARAM)&request);
    return 1;
}

void CTextView::OnKeysPainted()
{
    if (m_statusHeld)
        UpdateStatus();
}

void CTextView::OnFocusChanged(bool gained)
{
    m_lastStatusState = -1;
    m_lastStatusText[0] = 0;
    if (gained) {
        const StatusPaneList panes = {kPaneIds, kPaneWidths, 2};
        SendStatusPanes(STATUS_PANES_SET_USER, (LPARAM)&panes);
        m_statusPanesActive = true;
        UpdateStatus();
        SetTimer(ID_TIMER_FOCUS, FOCUS_PERIOD, nullptr);
    } else {
        const StatusPaneList none = {nullptr, nullptr, 0};
        SendStatusPanes(STATUS_PANES_SET_USER, (LPARAM)&none);
        KillTimer(ID_TIMER_FOCUS);
        m_statusPanesActive = false;
    }
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    TextViewNotify notify = {};
    notify.header.hwndFrom = m_hWnd;
    notify.header.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    notify.header.code = gained ? VN_FOCUSGAINED : VN_FOCUSLOST;
    ::SendMessageA(parent, WM_NOTIFY, notify.header.idFrom, (LPARAM)&notify);
}
