// The text view's window life and the state of its commands: creation with
// the drop target and the caret-word timer, the focus handlers (the status
// panes and the parent's notifications are in TextViewStatus.cpp), and the
// enabled and checked state of the edit and view commands in menus and tool
// bars.
#include "Editor/View/TextView.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/CmdUI.h"
#include "WinKit/Clipboard.h"

BEGIN_MESSAGE_MAP(CTextView, CAnsiView)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_VIEW_REQUEST, OnViewRequest)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_EDIT_SELECT_WORD, OnSelectWord)
    ON_COMMAND(ID_EDIT_COPY_WORD, OnCopyContextWord)
    ON_COMMAND(ID_EDIT_CARET_WORD, OnCaretWordCommand)
    ON_COMMAND(ID_EDIT_FIND, OnFind)
    ON_COMMAND(ID_EDIT_REPLACE, OnReplace)
    ON_COMMAND(ID_EDIT_FIND_NEXT, OnFindNext)
    ON_COMMAND(ID_EDIT_FIND_WORD, OnFindWord)
    ON_COMMAND(ID_VIEW_OPTIONS, OnViewOptions)
    ON_COMMAND_RANGE(ID_MEMORY_COPY_ACCEL_FIRST, ID_MEMORY_COPY_ACCEL_LAST, OnMemoryCopyAccel)
    ON_COMMAND_RANGE(ID_MEMORY_PASTE_ACCEL_FIRST, ID_MEMORY_PASTE_ACCEL_LAST, OnMemoryPasteAccel)
    ON_COMMAND_RANGE(ID_MEMORY_COPY_FIRST, ID_MEMORY_COPY_LAST, OnMemoryCopyCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND_NEXT, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CARET_WORD, OnUpdateCommand)
    ON_COMMAND(ID_SPELL_ENABLE, OnSpellToggle)
    ON_UPDATE_COMMAND_UI(ID_SPELL_ENABLE, OnUpdateSpellToggle)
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
    if (nIDEvent == ID_TIMER_CARET_WORD) {
        OnCaretWordTick();
        return;
    }
    if (nIDEvent == ID_TIMER_CARRY_STATES) {
        CarryStatesSlice();
        return;
    }
    // The focus timer's ticks only keep idle processing going.
    if (nIDEvent == ID_TIMER_FOCUS)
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
    RegisterDropTarget();
    // Programs that drop files without OLE send WM_DROPFILES.
    AcceptFiles(true);
    if (!m_caretWordDisabled)
        SetTimer(ID_TIMER_CARET_WORD, CARET_WORD_PERIOD, nullptr);
}

void CTextView::OnUpdateCommand(CCmdUI *pCmdUI)
{
    switch (pCmdUI->m_nID) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_CLEAR:
        pCmdUI->Enable(GetSelectionMode() != 0);
        break;
    case ID_EDIT_UNDO:
        pCmdUI->Enable(m_edit.GetUndoRing().UndoCount() > 0);
        break;
    case ID_EDIT_REDO:
        pCmdUI->Enable(m_edit.GetUndoRing().RedoCount() > 0);
        break;
    case ID_EDIT_PASTE:
        pCmdUI->Enable(!m_readOnly && Clip_HasText());
        break;
    case ID_EDIT_FIND_NEXT:
        pCmdUI->Enable(!m_lastFind.empty());
        break;
    case ID_EDIT_CARET_WORD: {
        const unsigned mode = (ViewOptions & VIEWOPT_CARET_WORD_MODE) >> 20;
        pCmdUI->Enable((ViewOptions & VIEWOPT_CARET_WORD) && !m_caretWordDisabled && mode != 3);
        pCmdUI->SetCheck(mode != 0);
        break;
    }
    default:
        break;
    }
}
