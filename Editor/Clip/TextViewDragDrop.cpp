// Dragging the text view's selection with OLE, and dropping text (from this
// view, another view or another program) and files onto the view.
#include "Editor/View/TextView.h"

#include "Editor/Clip/ClipText.h"
#include "Editor/Clip/TextDropTarget.h"
#include "Framework/WinApp.h"
#include "WinKit/OleDrag.h"

#include <cstdlib>

CTextView *CTextView::s_dropView = nullptr;

void CTextView::RegisterDropTarget()
{
    if (!m_dropTarget)
        m_dropTarget = new CTextDropTarget(this);
    m_dropTarget->Register(this);
}

void CTextView::RevokeDropTarget()
{
    if (!m_dropTarget)
        return;
    m_dropTarget->Revoke();
    delete m_dropTarget;
    m_dropTarget = nullptr;
}

namespace {

bool OffersText(COleDataObject *data)
{
    return data->IsDataAvailable(CF_UNICODETEXT) || data->IsDataAvailable(CF_TEXT);
}

// The dropped text as UTF-16 (the 8-bit form only when no other is
// offered), to be freed; null when none could be read.
wchar_t *DroppedTextAlloc(COleDataObject *data, int &units)
{
    units = 0;
    for (UINT format : {(UINT)CF_UNICODETEXT, (UINT)CF_TEXT}) {
        if (!data->IsDataAvailable((CLIPFORMAT)format))
            continue;
        HGLOBAL block = data->GetGlobalData((CLIPFORMAT)format);
        wchar_t *text = ClipText_FromGlobalAlloc(block, format, &units);
        if (block)
            GlobalFree(block);
        if (text)
            return text;
    }
    return nullptr;
}

} // namespace

int CTextView::StartDrag()
{
    if (!m_dragsStarted || !m_edit.GetSelectionMode())
        return 0;
    wchar_t *text = nullptr;
    int units = 0;
    int result = 0;
    if (SelectionUtf16Alloc(&text, &units) == CLIPTEXT_OK) {
        // The drag waits for a drop that another program may take, and a
        // move deletes the selection it began with: meanwhile the editor
        // runs no command and lets no other program move the selection or
        // change the text, as while it waits for a program.
        const CProgramWait dragging;
        m_ownDrag = true;
        result = Ole_DragText(text, units, OLE_TEXT_UTF16);
        m_ownDrag = false;
    }
    free(text);
    return result;
}

DROPEFFECT CTextView::OnDragEnter(COleDataObject *pDataObject, DWORD keyState, CPoint)
{
    s_dropView = this;
    if (m_readOnly || !m_dropsAccepted)
        m_dropEffect = DROPEFFECT_NONE;
    else if (pDataObject->IsDataAvailable(CF_HDROP) && !OffersText(pDataObject))
        m_dropEffect = DROPEFFECT_COPY; // files are opened
    else if (!OffersText(pDataObject))
        m_dropEffect = DROPEFFECT_NONE;
    else
        m_dropEffect = (m_ownDrag && (keyState & MK_CONTROL)) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return m_dropEffect;
}

DROPEFFECT CTextView::OnDragOver(COleDataObject *pDataObject, DWORD keyState, CPoint point)
{
    return OnDragEnter(pDataObject, keyState, point);
}

DROPEFFECT CTextView::OnDragScroll(DWORD, CPoint)
{
    return m_dropEffect;
}

void CTextView::OnDragLeave()
{
    m_dropEffect = DROPEFFECT_NONE;
    s_dropView = nullptr;
}

BOOL CTextView::OnDrop(COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    s_dropView = this;
    if (m_readOnly || !m_dropsAccepted || m_dropEffect == DROPEFFECT_NONE) {
        OnDragLeave();
        return FALSE;
    }
    if (pDataObject->IsDataAvailable(CF_HDROP) && !OffersText(pDataObject)) {
        OnDragLeave();
        HGLOBAL files = pDataObject->GetGlobalData(CF_HDROP);
        if (!files)
            return FALSE;
        OnDropFiles((HDROP)files); // finishes the drop, which frees the block
        return TRUE;
    }
    int column = 0, line = 0;
    PointToCell(point.x, point.y, column, line, 0);
    if (!AskChangeVeto(this, column, line, m_modified)) {
        OnDragLeave();
        return FALSE;
    }
    int units = 0;
    wchar_t *text = DroppedTextAlloc(pDataObject, units);
    // Characters the text's format lacks go in only as its owner decides;
    // nothing (a moved selection neither) changes when nothing goes in.
    std::wstring kept;
    const TextAdmission admission = text ? AdmitUtf16(text, units, kept) : ADMIT_NOTHING;
    if (admission == ADMIT_WITHOUT_UNHELD) {
        free(text);
        text = kept.empty() ? nullptr : _wcsdup(kept.c_str());
        units = (int)kept.size();
    }
    if (!text || admission == ADMIT_NOTHING) {
        free(text);
        OnDragLeave();
        return FALSE;
    }
    bool paired = false;
    if (m_ownDrag && m_edit.GetSelectionMode()) {
        if (HitSelection(column, line)) {
            free(text);
            OnDragLeave();
            return FALSE;
        }
        if (dropEffect == DROPEFFECT_MOVE) {
            // The drop cell as it stands once the selection is gone.
            int x1 = 0, y1 = 0;
            GetSelectionStart(x1, y1);
            const CPoint anchor = GetAnchor();
            const bool anchorLast = anchor.y > y1 || (anchor.y == y1 && anchor.x > x1);
            int x2 = anchorLast ? anchor.x : m_caretColumn;
            int y2 = anchorLast ? anchor.y : m_caretLine;
            if (y1 != y2 && (ViewOptions & VIEWOPT_LINEWISE)) {
                y2 += x2 > 0 ? 1 : 0;
                x1 = x2 = 0;
            }
            if (line == y2 && column >= x2) {
                column = x1 + column - x2;
                line = y1;
            } else if (line > y2) {
                line -= y2 - y1;
            }
            paired = DeleteSelection(1) != 0;
            if (!paired) {
                free(text);
                OnDragLeave();
                return FALSE;
            }
        }
    }
    const int inserted = text && units > 0 ? InsertDropped(text, units, column, line, paired) : 0;
    free(text);
    OnDragLeave();
    return inserted;
}

int CTextView::InsertDropped(const wchar_t *text, int units, int column, int line, bool paired)
{
    const int modifiedBefore = m_modified;
    const bool inserted = InsertText(text, column, line, TEXT_UTF16 | TEXTOP_UNDO_POINTS | TEXTOP_CARET_TO_END,
                                     units * (int)sizeof(wchar_t)) >= 0;
    FinishInsertion(line, inserted, paired, modifiedBefore);
    return inserted ? 1 : 0;
}

void CTextView::ReplayArmedClick()
{
    m_dragArmed = false;
    CAnsiView::OnLButtonDown(MK_LBUTTON | MOUSE_SKIP_HOOKS, m_armPoint);
}

int CTextView::OnMouseMoveHook(UINT mouseFlags, int, int, int column, int line)
{
    if (!m_dragArmed || !(mouseFlags & MK_LBUTTON) || CPoint(column, line) == m_armCell)
        return 0;
    m_dragArmed = false;
    if (!StartDrag())
        ReplayArmedClick();
    return 1;
}

int CTextView::OnLButtonUpHook(UINT, int, int, int, int)
{
    if (m_dragArmed)
        ReplayArmedClick();
    return 0;
}
