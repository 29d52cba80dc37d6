// The text view's window life and the state of its commands: creation with
// the drop target and the caret-word timer, the focus timer and the focus
// notifications to the parent, the view requests, and the enabled and
// checked state of the edit and view commands in menus and tool bars.
#include "TextView.h"

#include "Framework/CmdUI.h"

namespace {

// Commands whose state the view reports.
const UINT kCommandCut = 57635;
const UINT kCommandCopy = 57634;
const UINT kCommandClear = 57632;
const UINT kCommandUndo = 57643;
const UINT kCommandRedo = 32800;
const UINT kCommandPaste = 57637;
const UINT kCommandFindNext = 32802;
const UINT kCommandCaretWord = 32863;

// The parent notification of a focus change: the header and three zeros.
struct TextViewNotify {
    NMHDR header;
    int values[3];
};

} // namespace

BOOL CTextView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    switch (message) {
    case WM_VIEW_REQUEST:
        *pResult = OnViewRequest(wParam, lParam);
        return TRUE;
    case WM_TIMER:
        // The caret-word timer drives a highlight this build does not draw
        // yet; the focus timer's ticks only keep idle processing going.
        if (wParam == ID_TIMER_CARET_WORD || wParam == ID_TIMER_FOCUS) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_CREATE: {
        LRESULT created = 0;
        BOOL handled = CAnsiView::OnWndMsg(message, wParam, lParam, &created);
        if (handled && created != -1)
            OnCreated();
        *pResult = created;
        return handled;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        BOOL handled = CAnsiView::OnWndMsg(message, wParam, lParam, pResult);
        OnFocusChanged(message == WM_SETFOCUS);
        return handled;
    }
    default:
        break;
    }
    return CAnsiView::OnWndMsg(message, wParam, lParam, pResult);
}

void CTextView::OnCreated()
{
    // Registering fails on a thread without OLE; such a view takes no drops
    // and works otherwise.
    m_dropTarget.Register(this);
    if (!m_caretWordDisabled)
        SetTimer(ID_TIMER_CARET_WORD, CARET_WORD_PERIOD, nullptr);
}

void CTextView::OnFocusChanged(bool gained)
{
    if (gained)
        SetTimer(ID_TIMER_FOCUS, FOCUS_PERIOD, nullptr);
    else
        KillTimer(ID_TIMER_FOCUS);
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    TextViewNotify notify = {};
    notify.header.hwndFrom = m_hWnd;
    notify.header.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    notify.header.code = gained ? VN_FOCUSGAINED : VN_FOCUSLOST;
    ::SendMessageA(parent, WM_NOTIFY, notify.header.idFrom, (LPARAM)&notify);
}

BOOL CTextView::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (nCode == CN_UPDATE_COMMAND_UI && !pHandlerInfo && pExtra) {
        CCmdUI *pCmdUI = static_cast<CCmdUI *>(pExtra);
        if (pCmdUI->m_nID == nID && UpdateCommandState(pCmdUI))
            return TRUE;
    }
    return CAnsiView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CTextView::UpdateCommandState(CCmdUI *pCmdUI)
{
    switch (pCmdUI->m_nID) {
    case kCommandCut:
    case kCommandCopy:
    case kCommandClear:
        pCmdUI->Enable(GetSelectionMode() != 0);
        return true;
    case kCommandUndo:
        pCmdUI->Enable(m_edit.GetUndoRing().UndoCount() > 0);
        return true;
    case kCommandRedo:
        pCmdUI->Enable(m_edit.GetUndoRing().RedoCount() > 0);
        return true;
    case kCommandPaste:
        pCmdUI->Enable(!m_readOnly && ::IsClipboardFormatAvailable(CF_TEXT));
        return true;
    case kCommandFindNext:
        // No search has run in this build, so there is no text to find again.
        pCmdUI->Enable(FALSE);
        return true;
    case kCommandCaretWord: {
        const unsigned mode = (ViewOptions & VIEWOPT_CARET_WORD_MODE) >> 20;
        pCmdUI->Enable((ViewOptions & VIEWOPT_CARET_WORD) && !m_caretWordDisabled && mode != 3);
        pCmdUI->SetCheck(mode != 0);
        return true;
    }
    default:
        return false;
    }
}
