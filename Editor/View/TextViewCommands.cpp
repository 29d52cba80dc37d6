// The text view's window life and the state of its commands: creation with
// the drop target and the caret-word timer, the focus timer and the focus
// notifications to the parent, the view requests, and the enabled and
// checked state of the edit and view commands in menus and tool bars.
#include "Editor/View/TextView.h"

#include "Framework/CmdUI.h"

namespace {

// Commands the view answers or reports the state of.
const UINT kCommandCut = 57635;
const UINT kCommandCopy = 57634;
const UINT kCommandClear = 57632;
const UINT kCommandUndo = 57643;
const UINT kCommandRedo = 32800;
const UINT kCommandPaste = 57637;
const UINT kCommandFindNext = 32802;
const UINT kCommandCaretWord = 32863;
const UINT kCommandSelectAll = 32845;
const UINT kCommandSelectWord = 34891;

// The parent notification of a focus change: the header and three zeros.
struct TextViewNotify {
    NMHDR header;
    int values[3];
};

} // namespace

BEGIN_MESSAGE_MAP(CTextView, CAnsiView)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_VIEW_REQUEST, OnViewRequest)
    ON_COMMAND(kCommandUndo, OnEditUndo)
    ON_COMMAND(kCommandRedo, OnEditRedo)
    ON_COMMAND(kCommandClear, OnEditClear)
    ON_COMMAND(kCommandSelectAll, OnSelectAll)
    ON_COMMAND(kCommandSelectWord, OnSelectWord)
    ON_UPDATE_COMMAND_UI(kCommandCut, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandCopy, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandClear, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandUndo, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandRedo, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandPaste, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandFindNext, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(kCommandCaretWord, OnUpdateCommand)
END_MESSAGE_MAP()

int CTextView::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    int result = CAnsiView::OnCreate(lpCreateStruct);
    if (result != -1)
        OnCreated();
    return result;
}

void CTextView::OnTimer(UINT_PTR nIDEvent)
{
    // The caret-word timer drives a highlight this build does not draw yet;
    // the focus timer's ticks only keep idle processing going.
    if (nIDEvent == ID_TIMER_CARET_WORD || nIDEvent == ID_TIMER_FOCUS)
        return;
    CAnsiView::OnTimer(nIDEvent);
}

void CTextView::OnSetFocus(CWnd *pOldWnd)
{
    CAnsiView::OnSetFocus(pOldWnd);
    OnFocusChanged(true);
}

void CTextView::OnKillFocus(CWnd *pNewWnd)
{
    CAnsiView::OnKillFocus(pNewWnd);
    OnFocusChanged(false);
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

void CTextView::OnUpdateCommand(CCmdUI *pCmdUI)
{
    switch (pCmdUI->m_nID) {
    case kCommandCut:
    case kCommandCopy:
    case kCommandClear:
        pCmdUI->Enable(GetSelectionMode() != 0);
        break;
    case kCommandUndo:
        pCmdUI->Enable(m_edit.GetUndoRing().UndoCount() > 0);
        break;
    case kCommandRedo:
        pCmdUI->Enable(m_edit.GetUndoRing().RedoCount() > 0);
        break;
    case kCommandPaste:
        pCmdUI->Enable(!m_readOnly && ::IsClipboardFormatAvailable(CF_TEXT));
        break;
    case kCommandFindNext:
        // No search has run in this build, so there is no text to find again.
        pCmdUI->Enable(FALSE);
        break;
    case kCommandCaretWord: {
        const unsigned mode = (ViewOptions & VIEWOPT_CARET_WORD_MODE) >> 20;
        pCmdUI->Enable((ViewOptions & VIEWOPT_CARET_WORD) && !m_caretWordDisabled && mode != 3);
        pCmdUI->SetCheck(mode != 0);
        break;
    }
    default:
        break;
    }
}
