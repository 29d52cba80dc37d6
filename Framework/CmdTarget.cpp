/*
 * Finds the handler of a command in the chain of message maps and calls it. OnCmdMsg splits the
 * code into message and notification, FindMessageEntry searches from the most derived map to the
 * base, and DispatchCmdMsg casts the stored pointer back by the entry's signature.
 */
#include "Framework/CmdTarget.h"

#include "Framework/CmdUI.h"
#include "Framework/WinApp.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP *CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY s_entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    // The null base link ends the walk in FindMessageEntry.
    static const AFX_MSGMAP s_map = {nullptr, &s_entries[0]};
    return &s_map;
}

const AFX_MSGMAP *CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY *CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP *map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY *e = map->lpEntries; e->nSig != AfxSig_end; e++) {
            // Both ends of the id range count, and the first match wins, so order within a table
            // matters.
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    UINT nMsg = 0;
    UINT code = (UINT)nCode;
    // CN_UPDATE_COMMAND_UI is -1 and must stay whole to equal the (UINT) cast in the tables;
    // split, it would give 0xFFFF twice. Other codes are split: 0x004E0005 gives message 0x4E,
    // WM_NOTIFY, and code 5.
    if (nCode != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(nCode);
        code = LOWORD(nCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;
    const AFX_MSGMAP_ENTRY *entry = FindMessageEntry(nMsg, code, nID);
    if (!entry)
        return FALSE;
    // A query only: nothing is called and pExtra is not touched.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(nID, entry, pExtra);
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, const AFX_MSGMAP_ENTRY *pEntry, void *pExtra)
{
    AFX_PMSG pfn = pEntry->pfn;
    switch (pEntry->nSig) {
    case AfxSig_vv:
        (this->*pfn)();
        return TRUE;
    case AfxSig_bv:
        // The handler's FALSE goes back to the caller as if no entry had been found.
        return (this->*AfxHandlerCast<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vw:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        return TRUE;
    case AfxSig_cmdui: {
        CCmdUI *pCmdUI = static_cast<CCmdUI *>(pExtra);
        // Cleared first, so the command counts as handled unless the handler sets the flag again.
        pCmdUI->m_bContinueRouting = FALSE;
        (this->*AfxHandlerCast<void (CCmdTarget::*)(CCmdUI *)>(pfn))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_notify: {
        AFX_NOTIFY *notify = static_cast<AFX_NOTIFY *>(pExtra);
        (this->*AfxHandlerCast<void (CCmdTarget::*)(NMHDR *, LRESULT *)>(pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    case AfxSig_notify_range: {
        AFX_NOTIFY *notify = static_cast<AFX_NOTIFY *>(pExtra);
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, NMHDR *, LRESULT *)>(pfn))(nID, notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    default:
        // A window-message entry cannot be reached through a command code.
        return FALSE;
    }
}

void CCmdTarget::BeginWaitCursor()
{
    AfxDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    AfxDoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    // BeginWaitCursor and EndWaitCursor pass 1 and -1 and belong in pairs; 0 leaves that balance
    // alone.
    AfxDoWaitCursor(0);
}
