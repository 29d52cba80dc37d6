// The tree list's operations on the shape of the tree: the list of visible
// rows, deletion, expanding and collapsing, moving a subtree, the sorts and
// the insertion mark row.
#include "Controls/TreeList/TreeListState.h"

#include <cstdlib>
#include <cstring>

// Rows ------------------------------------------------------------------------

static bool IsHidden(const TreeListState *state, const TreeListItem *entry)
{
    // The hidden state bit counts only while TL_EX_HIDEITEMS is set, so clearing that style makes
    // flagged items eligible for rows again at the next rebuild.
    return (state->exStyle & TL_EX_HIDEITEMS) && (entry->state & TL_STATE_HIDDEN);
}

// Decides TLF_LINEDOWN: a sibling that is itself hidden must not keep the tree line running, so
// the search goes on past it.
static bool HasLaterVisibleSibling(const TreeListState *state, const TreeListItem *entry)
{
    for (UINT next = entry->next; next; next = state->items[next]->next)
        if (!IsHidden(state, state->items[next]))
            return true;
    return false;
}

// The item that follows in display order, skipping hidden subtrees.
static UINT DisplaySuccessor(const TreeListState *state, UINT item)
{
    // The item must be a live index, since it is looked up unchecked. A result of 0 means the
    // display order has ended.
    const TreeListItem *entry = state->items[item];
    UINT next = (entry->state & TVIS_EXPANDED) && entry->firstChild ? entry->firstChild : 0;
    // With no child to enter, climbs until some ancestor has a next sibling. With A (children B
    // and C) followed by D, C has no next, so the climb goes to A and finds D. Climbing past a
    // root makes item 0 and ends the loop.
    while (!next && item) {
        next = state->items[item]->next;
        if (!next)
            item = state->items[item]->parent;
    }
    // A hidden candidate is left by its sibling or an ancestor's sibling, never by its children,
    // which drops its whole subtree. The replacement may be hidden too, hence the outer loop.
    while (next && IsHidden(state, state->items[next])) {
        UINT skip = next;
        next = state->items[skip]->next;
        while (!next && (skip = state->items[skip]->parent) != 0)
            next = state->items[skip]->next;
    }
    return next;
}

// Option 15: column 0 widens to fit the texts of the rows that changed.
static void WidenFirstColumn(TreeListState *state, UINT first, UINT end)
{
    HDC dc = GetDC(state->hwnd);
    if (!dc)
        return;
    int widest = 0;
    for (UINT row = first; row < end; ++row) {
        UINT item = state->rows[row];
        const TreeListItem *entry = state->items[item];
        // Rows flagged TLCB_TEXT take no part in the measuring, so they cannot widen the column.
        if (entry->callbackFlags & TLCB_TEXT)
            continue;
        // Indent grows with depth: at level 2 with an indent of 19, a text of 50 and an image of
        // 16 need 50 + 38 + 16 = 104 pixels.
        int width = TreeList_TextWidth(state, dc, item, 0) + entry->level * state->indent +
                    (entry->flags & TLF_HASIMAGE ? state->imageWidth : 0);
        if (width > widest)
            widest = width;
    }
    ReleaseDC(state->hwnd, dc);
    // These parts are the same for each row, so adding them once after the loop does not change
    // which row is widest. The column is only ever widened here, and only when it falls short by
    // more than 2 pixels.
    widest += (state->rootLines ? state->indent : 0) + (state->lists[TL_LIST_STATE] ? state->stateImageWidth : 0) +
              static_cast<int>(state->options[15]) + 6;
    // The header answers on the window's thread: other threads post.
    if (widest <= state->columns[0].width + 2)
        return;
    // On the owner thread the new width is in force when this returns; a posted request is carried
    // out later, so callers on other threads must not count on it yet.
    if (GetCurrentThreadId() == state->ownerThread)
        SendMessageA(state->hwnd, TLM_SETCOLUMNWIDTH, 0, widest);
    else
        PostMessageA(state->hwnd, TLM_SETCOLUMNWIDTH, 0, widest);
}

// Refills the display list behind the item from, or all of it when from is 0. The tree links and
// expanded bits must already be in their new state, because the rows are derived from them alone.
void TreeList_RebuildRows(TreeListState *state, UINT from)
{
    const TreeListItem *fromEntry = TreeList_Item(state, from);
    // An anchor without a row is itself not displayed, so there is no place in the list to
    // continue from and the rows are left alone.
    if (from && (!fromEntry || !fromEntry->row))
        return;
    // Row numbers in entries are 1-based with 0 for "not in the rows", while the rows array is
    // 0-based. An anchor at index 4 has row 5, which is also the index of the slot after it.
    UINT index = from ? fromEntry->row : 0;  // first row to fill
    UINT oldCount = state->rowCount;
    // The anchor keeps its row, but a sibling inserted or deleted after it
    // changes whether its tree line runs on down, through its subtree's rows
    // too.
    if (fromEntry) {
        // The flags are kept to repaint the anchor only if its line really changed; the refill
        // below starts after it and would not notice.
        BYTE before = fromEntry->flags;
        TreeListItem *anchor = state->items[from];
        if (HasLaterVisibleSibling(state, anchor))
            anchor->flags |= TLF_LINEDOWN;
        else
            anchor->flags &= ~TLF_LINEDOWN;
        if (anchor->flags != before)
            TreeList_RepaintFromRow(state, static_cast<int>(anchor->row) - 1);
    }
    // Forget the row numbers of the entries that are refilled.
    for (UINT row = index; row < oldCount; ++row) {
        // The old slots may still name items that have been deleted, so the lookup may give null.
        // An entry whose number does not point back to this slot is left untouched.
        TreeListItem *entry = TreeList_Item(state, state->rows[row]);
        if (entry && entry->row == row + 1)
            entry->row = 0;
    }
    // The anchor's successor is already filtered for hidden items, but the first root is not, so a
    // full rebuild steps over hidden roots itself.
    UINT item = from ? DisplaySuccessor(state, from) : state->firstRoot;
    if (!from)
        while (item && IsHidden(state, state->items[item]))
            item = state->items[item]->next;
    // Starting at the old count means "no difference found yet"; the first differing or additional
    // slot replaces it.
    UINT firstChanged = oldCount;
    // Filling stops at the capacity of the rows array; items beyond it get no row number.
    for (; item && index < state->capacity; item = DisplaySuccessor(state, item), ++index) {
        TreeListItem *entry = state->items[item];
        // The old content has to be compared before the next line overwrites it. If A B C D
        // becomes A C D, index 1 held B and now gets C, so painting starts at 1 and rows above
        // stay as they are.
        if (firstChanged == oldCount && (index >= oldCount || state->rows[index] != item))
            firstChanged = index;
        state->rows[index] = item;
        entry->row = index + 1;
        if (HasLaterVisibleSibling(state, entry))
            entry->flags |= TLF_LINEDOWN;
        else
            entry->flags &= ~TLF_LINEDOWN;
    }
    // A list that only lost its tail shows no differing slot: going from 10 rows to 7,
    // firstChanged is still 10 and is pulled back to 7, so that the vacated area is repainted.
    if (index != oldCount && firstChanged > index)
        firstChanged = index;
    state->rowCount = index;
    if (firstChanged < oldCount || index != oldCount)
        TreeList_RepaintFromRow(state, static_cast<int>(firstChanged));
    if (index != oldCount)
        TreeList_UpdateVScrollThrottled(state);
    // Only rows from the first difference on are measured. After a pure cut at the end
    // firstChanged equals index and there is nothing to measure.
    if (state->options[15] && state->columnCount > 0 && firstChanged < index)
        WidenFirstColumn(state, firstChanged, index);
}

// Chooses the nearest displayed item above a change: the previous sibling if it has a row, else
// the parent, else 0, which makes TreeList_RebuildRows refill everything.
UINT TreeList_RowsAnchor(const TreeListState *state, UINT previous, UINT parent)
{
    // A hidden sibling has no row to start from, so the search goes back to the closest earlier
    // one that is not hidden.
    if (state->exStyle & TL_EX_HIDEITEMS)
        while (previous && IsHidden(state, state->items[previous]))
            previous = state->items[previous]->previous;
    const TreeListItem *entry = TreeList_Item(state, previous);
    if (entry && entry->row)
        return previous;
    entry = TreeList_Item(state, parent);
    return entry && entry->row ? parent : 0;
}

void TreeList_RebuildRowsNear(TreeListState *state, UINT previous, UINT parent)
{
    TreeList_RebuildRows(state, TreeList_RowsAnchor(state, previous, parent));
}

// Deletion --------------------------------------------------------------------

static void ForgetItem(TreeListState *state, UINT item)
{
    // Each field that names the item is cleared before its slot is given up, or it would go on
    // holding a number that stands for no item or for a later one. The selected item is not
    // handled here: DeleteLeaf clears it together with the selection count.
    if (state->hotItem == item)
        state->hotItem = 0;
    if (state->insertMarkItem == item)
        state->insertMarkItem = 0;
    if (state->lastChecked == item)
        state->lastChecked = 0;
    if (state->focusItem == item)
        state->focusItem = 0;
    if (state->anchorItem == item)
        state->anchorItem = 0;
    if (state->hoverCheckItem == item)
        state->hoverCheckItem = 0;
    if (state->pressedCheckItem == item)
        state->pressedCheckItem = 0;
    if (state->dropTarget == item)
        state->dropTarget = 0;
    if (state->tipItem == item)
        TreeList_HideTip(state);
    if (state->editItem == item && state->editColumn >= 0) {
        // The edit of a deleted item ends without a word to the parent.
        state->editItem = 0;
        // A negative editColumn is what marks that no edit is running, as the test above shows.
        state->editColumn = -1;
        if (state->editor)
            ShowWindow(state->editor, SW_HIDE);
    }
}

// Sends the notifications of a leaf's deletion and frees it; false when the
// parent's answer deleted it already.
static bool DeleteLeaf(TreeListState *state, UINT item, bool deferred)
{
    // Works in two stages: notifications while the item is still linked and readable, then the
    // removal. The item must be looked up again after each notification, because the parent window
    // may delete it from its handler.
    TreeListItem *entry = state->items[item];
    if (entry->state & TVIS_SELECTED) {
        if (deferred) {
            // The lParam travels with the queued operation because the entry is freed before the
            // queue is worked off. The selection itself is taken back further down.
            TreeList_QueueDeferredOp(state, TLOP_SELCHANGED, item, static_cast<UINT_PTR>(entry->lParam));
        } else {
            NMTREEVIEWA record = {};
            record.itemOld.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_CELL;
            record.itemOld.hItem = TL_ItemHandle(item);
            record.itemOld.state = entry->state & ~TVIS_SELECTED;
            record.itemOld.stateMask = 0xFFFFFFFF;
            record.itemOld.lParam = entry->lParam;
            // Together with TLIF_CELL, cChildren carries the selected column; other selected items
            // report 0.
            record.itemOld.cChildren = item == state->selectedItem ? state->selectedColumn : 0;
            // The selection is withdrawn before the message goes out, so a handler that asks for
            // it no longer finds this item.
            if (item == state->selectedItem) {
                state->selectedItem = 0;
                state->selectedColumn = 0;
            }
            entry->state &= ~TVIS_SELECTED;
            --state->selectedCount;
            TreeList_NotifyParent(state, &record.hdr, TVN_SELCHANGEDA);
            entry = TreeList_Item(state, item);
            if (!entry)
                return false;
        }
    }
    // A deferred deletion sends no TVN_DELETEITEMA at all; its only trace for the parent is the
    // queued selection change.
    if (!deferred) {
        NMTREEVIEWA record = {};
        record.itemOld.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        record.itemOld.hItem = TL_ItemHandle(item);
        record.itemOld.state = entry->state;
        record.itemOld.stateMask = 0xFFFFFFFF;
        record.itemOld.lParam = entry->lParam;
        TreeList_NotifyParent(state, &record.hdr, TVN_DELETEITEMA);
        entry = TreeList_Item(state, item);
        if (!entry)
            return false;
        // Returning true with the item still alive is intended: DeleteSubtree looks the item up
        // again and goes down into the new children.
        if (entry->firstChild)
            return true;  // the parent added children meanwhile: they go first
    }
    // From here on no notification is sent, so the item can be taken apart without the tree
    // changing underneath.
    TreeList_Unlink(state, item);
    ForgetItem(state, item);
    // Still selected here means a deferred deletion, or a handler that selected the item again
    // during TVN_DELETEITEMA. The count has to drop in both cases.
    if (entry->state & TVIS_SELECTED) {
        --state->selectedCount;
        if (state->selectedItem == item) {
            state->selectedItem = 0;
            state->selectedColumn = 0;
        }
    }
    // Column 0 has no cell; its text belongs to the entry and is freed below. The loop covers all
    // possible columns, not just the columnCount in use.
    for (int column = 1; column < TL_MAX_COLUMNS; ++column) {
        if (state->cells[column]) {
            TreeList_FreeCell(state->cells[column][item]);
            state->cells[column][item] = nullptr;
        }
    }
    state->items[item] = nullptr;
    // One bit per item in 64-bit words: item 130 is bit 2 of word 2. Clearing it marks the number
    // as free.
    state->usedSlots[item / 64] &= ~(uint64_t(1) << (item % 64));
    free(entry->text);
    free(entry);
    --state->itemCount;
    return true;
}

// Deletes an item with its subtree (or only its children), deepest and last
// first, without recursion.  False when the item itself went away during a
// notification, which ends the deletion as a failure.
static bool DeleteSubtree(TreeListState *state, UINT item, bool deferred, bool childrenOnly)
{
    // Goes down by lastChild to a leaf, deletes it and returns to its parent. For R with children
    // A and B, where B has b1 and b2, the order is b2, b1, B, A, R. The position is just an item
    // number, looked up afresh on each pass.
    UINT current = item;
    for (;;) {
        TreeListItem *entry = TreeList_Item(state, current);
        // A handler may have deleted the current item. The walk then restarts at the top item, and
        // fails only if that is gone as well.
        if (!entry) {
            if (!TreeList_Item(state, item))
                return false;
            current = item;
            continue;
        }
        if (entry->lastChild) {
            current = entry->lastChild;
            continue;
        }
        if (current == item) {
            if (childrenOnly)
                return true;
            if (!DeleteLeaf(state, item, deferred))
                return false;
            // DeleteLeaf also returns true when it spared the item because of new children, so
            // only the lookup tells whether the work is done.
            if (!TreeList_Item(state, item))
                return true;
            continue;  // the parent added children meanwhile
        }
        // The parent has to be read before the leaf is freed. The result of DeleteLeaf does not
        // matter here: whoever removed the leaf, the walk goes on from the parent, or from the top
        // item if the parent is gone.
        UINT parent = entry->parent;
        DeleteLeaf(state, current, deferred);
        current = TreeList_Item(state, parent) ? parent : item;
    }
}

static void ClampFirstRow(TreeListState *state, bool deferred)
{
    // Allows one empty row at the bottom: with 20 rows and 8 whole rows in view the last first row
    // is 13, showing 13 to 19. With 5 rows it would be -2, which becomes 0.
    int last = static_cast<int>(state->rowCount) - state->wholeRows + 1;
    int first = state->firstRow > last ? last : state->firstRow;
    if (first < 0)
        first = 0;
    if (first == state->firstRow)
        return;
    if (deferred) {
        TreeList_QueueDeferredOp(state, TLOP_FIRSTROW, 0, static_cast<UINT_PTR>(first));
        TreeList_QueueDeferredOp(state, TLOP_REPAINTALL, 0, 0);
    } else {
        TreeList_SetFirstRow(state, first);
    }
}

// The row count after the root level was cut: the row of the deepest last
// visible descendant of the last root item.
static UINT RowsOfRemainingRoots(const TreeListState *state)
{
    // Follows the last children through expanded items. Deeper ones stand lower, so each row found
    // replaces the one before, and being 1-based it equals the count of rows up to there. Items
    // without a row leave the value alone.
    UINT item = state->lastRoot;
    UINT rows = 0;
    while (const TreeListItem *entry = TreeList_Item(state, item)) {
        if (entry->row)
            rows = entry->row;
        item = (entry->state & TVIS_EXPANDED) ? entry->lastChild : 0;
    }
    return rows;
}

static LRESULT DeleteRootLevel(TreeListState *state, bool keepFixed, bool deferred)
{
    if (!state->firstRoot)
        return 0;
    UINT keep = 0;
    if (keepFixed) {
        // With options[4] at 2 and roots A B C D, keep ends on B, so D and C are deleted. With 0
        // keep stays 0 and the whole level goes.
        UINT fixed = state->options[4];
        for (UINT item = state->firstRoot; item && fixed > 0; item = state->items[item]->next, --fixed)
            keep = item;
    }
    // Deleting from the end leaves the earlier roots' row numbers valid, so the row list below is
    // merely cut and not refilled.
    while (state->lastRoot && state->lastRoot != keep)
        DeleteSubtree(state, state->lastRoot, deferred, false);
    UINT rows = RowsOfRemainingRoots(state);
    for (UINT row = rows; row < state->rowCount; ++row) {
        TreeListItem *entry = TreeList_Item(state, state->rows[row]);
        if (entry && entry->row == row + 1)
            entry->row = 0;
    }
    state->rowCount = rows;
    if (deferred) {
        TreeList_QueueDeferredOp(state, TLOP_VSCROLLBAR, 0, 0);
        TreeList_QueueDeferredOp(state, TLOP_REPAINTALL, 0, 0);
    } else {
        TreeList_UpdateVScroll(state);
        TreeList_RepaintAll(state);
    }
    // Must follow the new rowCount, from which the highest permitted first row is computed.
    ClampFirstRow(state, deferred);
    return 1;
}

// Returns 1 when the deletion went through and 0 when it was refused or the item vanished during a
// notification. TL_DELETE_NOROWS leaves the row list as it was, so the caller has to rebuild it
// before the rows are relied on.
LRESULT TreeList_DeleteItem(TreeListState *state, WPARAM mode, UINT item)
{
    // A sort in progress holds an array of item numbers and relinks them afterwards; none of them
    // may disappear meanwhile.
    if (state->busy)
        return 0;
    bool deferred = mode == TL_DELETE_DEFERRED || mode == TL_DELETE_CHILDREN_DEFERRED;
    bool childrenOnly = mode == TL_DELETE_CHILDREN || mode == TL_DELETE_CHILDREN_DEFERRED;
    bool rebuild = mode != TL_DELETE_NOROWS;
    // For the two root values only the deferred part of the mode matters; the children-only and
    // no-rows variants make no difference.
    if (item == TL_ROOT || item == TL_ROOT_KEEPFIXED)
        return DeleteRootLevel(state, item == TL_ROOT_KEEPFIXED, deferred);
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return 0;
    if (childrenOnly) {
        if (!DeleteSubtree(state, item, deferred, true))
            return 0;
        entry = TreeList_Item(state, item);
        if (entry && entry->row) {
            if (deferred)
                TreeList_QueueDeferredOp(state, TLOP_REBUILDROWS, item, 0);
            else
                TreeList_RebuildRows(state, item);
        }
    } else {
        // Both neighbours are noted now because the entry is freed by the deletion, and the
        // rebuild needs them to find its starting row.
        UINT previous = entry->previous, parent = entry->parent;
        if (!DeleteSubtree(state, item, deferred, false))
            return 0;
        if (rebuild) {
            // The anchor is worked out at once, from the rows as they stand, and only the refill
            // waits in the queue.
            if (deferred)
                TreeList_QueueDeferredOp(state, TLOP_REBUILDROWS, TreeList_RowsAnchor(state, previous, parent), 0);
            else
                TreeList_RebuildRowsNear(state, previous, parent);
        }
    }
    ClampFirstRow(state, deferred);
    return 1;
}

// Expanding and collapsing ------------------------------------------------------

static void SendExpandNotify(TreeListState *state, UINT item, UINT action, int code, LRESULT *answer)
{
    // The item must be live on entry. The handler may delete it, so callers that go on using it
    // look it up again.
    const TreeListItem *entry = state->items[item];
    NMTREEVIEWA record = {};
    record.action = action;
    record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    record.itemNew.hItem = TL_ItemHandle(item);
    record.itemNew.state = entry->state;
    record.itemNew.stateMask = 0xFFFFFFFF;
    record.itemNew.lParam = entry->lParam;
    *answer = TreeList_NotifyParent(state, &record.hdr, code);
}

// After a collapse: a selected item that left the rows hands the selection
// to its nearest ancestor still in the rows, when the collapsed item lies on
// that path.
static void KeepSelectionVisible(TreeListState *state, UINT collapsed)
{
    const TreeListItem *selected = TreeList_Item(state, state->selectedItem);
    // Relies on the rows having been rebuilt already: a row of 0 is how a selection that
    // disappeared is recognised.
    if (!selected || selected->row || !TreeList_IsInSubtree(state, state->selectedItem, collapsed))
        return;
    UINT ancestor = selected->parent;
    while (ancestor && !state->items[ancestor]->row)
        ancestor = state->items[ancestor]->parent;
    // If no ancestor is in the rows either, the selection stays where it is.
    if (ancestor)
        TreeList_Select(state, ancestor, state->selectedColumn, TVC_UNKNOWN | TL_SEL_REPLACE);
}

// Returns 1 when the state changed, 0 when the item was already expanded, -1 when the parent
// window refused, and -2 when the item does not exist or was deleted by a handler. Callers treat 0
// and above as success.
int TreeList_ExpandCore(TreeListState *state, UINT item, UINT action)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return -2;
    UINT kind = action & 0x0F;
    // A partly expanded item counts as not yet open, so toggling it expands it fully instead of
    // collapsing it.
    if (kind == 0 || kind == TVE_TOGGLE)
        kind = (entry->state & TVIS_EXPANDED) && !(entry->state & TVIS_EXPANDPARTIAL) ? TVE_COLLAPSE : TVE_EXPAND;
    bool notify = !state->noExpandNotify;
    LRESULT answer = 0;
    if (notify) {
        SendExpandNotify(state, item, kind, TVN_ITEMEXPANDINGA, &answer);
        entry = TreeList_Item(state, item);
        if (!entry)
            return -2;
        if (answer)
            return -1;
    }
    bool changed;
    if (kind == TVE_EXPAND) {
        changed = !(entry->state & TVIS_EXPANDED);
        entry->state |= TVIS_EXPANDED;
    } else {
        // A collapse is reported as a change even if the item was collapsed before; ExpandOne
        // filters that case out beforehand.
        changed = true;
        entry->state &= ~TVIS_EXPANDED;
    }
    // The partial bit follows the current request: a full expand of a partly expanded item clears
    // it.
    entry->state &= ~TVIS_EXPANDPARTIAL;
    if (action & TVE_EXPANDPARTIAL)
        entry->state |= TVIS_EXPANDPARTIAL;
    // The rows are rebuilt before TVN_ITEMEXPANDEDA, so its handler already sees the new display.
    if (changed && entry->row)
        TreeList_RebuildRows(state, item);
    if (notify) {
        SendExpandNotify(state, item, kind, TVN_ITEMEXPANDEDA, &answer);
        entry = TreeList_Item(state, item);
        if (!entry)
            return -2;
    }
    // Set only after both notifications, so during the first expansion the state they report still
    // lacks TVIS_EXPANDEDONCE.
    if (kind == TVE_EXPAND)
        entry->state |= TVIS_EXPANDEDONCE;
    else
        KeepSelectionVisible(state, item);
    // Without a rebuild nothing has repainted the item, although its partial bit may have changed.
    if (!changed)
        TreeList_RepaintRow(state, item);
    return changed ? 1 : 0;
}

// The action of TVM_EXPAND on one item; true when it succeeded.
static bool ExpandOne(TreeListState *state, UINT item, UINT flags)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return false;
    // Like the system tree view, an item without children and without a
    // button has nothing to expand.
    if (!entry->firstChild && !(entry->flags & TLF_BUTTON) && !(entry->callbackFlags & TLCB_CHILDREN))
        return false;
    UINT action = flags & 0x0F;
    bool partial = (flags & TVE_EXPANDPARTIAL) != 0;
    UINT state0 = entry->state;
    if (action == TVE_COLLAPSE) {
        bool ok = true;
        // Collapsing an item that is already collapsed succeeds without notifications and merely
        // drops the partial bit.
        if (state0 & TVIS_EXPANDED)
            ok = TreeList_ExpandCore(state, item, TVE_COLLAPSE) >= 0;
        else
            entry->state &= ~TVIS_EXPANDPARTIAL;
        // The reset also applies to an item that was collapsed before. The lookup is repeated
        // because the collapse notifications may have removed the item.
        if (ok && (flags & TVE_COLLAPSERESET) && (entry = TreeList_Item(state, item)) != nullptr) {
            entry->state &= ~TVIS_EXPANDEDONCE;
            TreeList_DeleteItem(state, TL_DELETE_CHILDREN, item);
        }
        return ok;
    }
    if (action == TVE_EXPAND) {
        if (state0 & TVIS_EXPANDED) {
            if (partial) {
                // A partial expand of an open item does nothing if the flag says so or if both
                // bits are set already; otherwise it runs through the core to set the partial bit,
                // with notifications.
                if ((flags & TLE_ALREADYPARTIAL) ||
                    (state0 & (TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL)) == (TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL))
                    return true;
                return TreeList_ExpandCore(state, item, TVE_EXPAND | TVE_EXPANDPARTIAL) >= 0;
            }
            // Open but only partly: the core runs once more to clear the partial bit. A fully open
            // item succeeds silently.
            if (state0 & TVIS_EXPANDPARTIAL)
                return TreeList_ExpandCore(state, item, TVE_EXPAND) >= 0;
            return true;
        }
        return TreeList_ExpandCore(state, item, TVE_EXPAND | (partial ? TVE_EXPANDPARTIAL : 0)) >= 0;
    }
    // The core takes an action of 0 as a toggle.
    if (action == TVE_TOGGLE)
        return TreeList_ExpandCore(state, item, 0) >= 0;
    return false;
}

LRESULT TreeList_Expand(TreeListState *state, UINT flags, UINT item)
{
    // The request is queued without checking the item, so the result 1 only means accepted. The
    // flag is removed so that the queued call does the work instead of queueing again.
    if (flags & TLE_DEFERRED) {
        TreeList_QueueDeferredOp(state, TLOP_EXPAND, flags & ~TLE_DEFERRED, item);
        return 1;
    }
    if (flags & TLE_PARENT) {
        if (item == TL_ROOT)
            return 0;
        const TreeListItem *entry = TreeList_Item(state, item);
        if (!entry)
            return 0;
        // The request is redirected to the parent. A root item has none, so it works only together
        // with TLE_SUBTREE and then covers the whole root level.
        flags &= ~TLE_PARENT;
        if (entry->parent) {
            item = entry->parent;
        } else if (flags & TLE_SUBTREE) {
            item = state->firstRoot;
            flags |= TLE_SIBLINGS;
        } else {
            return 0;
        }
    }
    // The former value is put back at the end, so a quiet call inside another quiet one does not
    // switch notifications on again.
    bool quiet = state->noExpandNotify;
    if (flags & TLE_QUIET)
        state->noExpandNotify = true;
    LRESULT result = 0;
    if (flags & TLE_SUBTREE) {
        // The item with its subtree (TVI_ROOT: the whole tree), and with
        // TLE_SIBLINGS the following siblings with theirs.
        UINT first = item == TL_ROOT ? state->firstRoot : item;
        const TreeListItem *firstEntry = TreeList_Item(state, first);
        if (firstEntry) {
            bool wholeLevel = item == TL_ROOT || (flags & TLE_SIBLINGS);
            // Bounds the walk: the first item itself confines it to that subtree, while its parent
            // (0 for roots) lets it run on through the following siblings.
            UINT stop = wholeLevel ? firstEntry->parent : first;
            // Only the first item decides the result; failures further down, such as leaves
            // without a button, are ignored. For TL_ROOT a tree with any item counts as success.
            result = ExpandOne(state, first, flags) || item == TL_ROOT;
            for (UINT next = TreeList_NextPreOrder(state, first, stop); next;
                 next = TreeList_NextPreOrder(state, next, stop))
                ExpandOne(state, next, flags);
        }
    } else if (item != TL_ROOT) {
        result = ExpandOne(state, item, flags);
    }
    if (result && (flags & TLE_ANCESTORS) && item != TL_ROOT) {
        const TreeListItem *entry = TreeList_Item(state, item);
        // Each ancestor is looked up again after its expansion, as a handler may have deleted it;
        // the climb then ends.
        for (UINT up = entry ? entry->parent : 0; up; up = TreeList_Item(state, up) ? state->items[up]->parent : 0)
            ExpandOne(state, up, flags);
    }
    state->noExpandNotify = quiet;
    return result;
}

// Moving ------------------------------------------------------------------------

static void ShiftLevels(TreeListState *state, UINT item, int difference)
{
    if (difference == 0)
        return;
    // The walk starts with the item and covers its descendants. The difference may be negative: a
    // level of 5 with -3 becomes 2.
    for (UINT next = item; next; next = TreeList_NextPreOrder(state, next, item))
        state->items[next]->level = static_cast<WORD>(state->items[next]->level + difference);
}

// Returns 0 when the move is refused, 1 when the item is already in place and 2 when it moved. The
// target is first turned into a parent and the sibling to follow, where 0 means first in the
// level.
LRESULT TreeList_MoveItem(TreeListState *state, UINT mode, UINT item, UINT target)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (state->busy || !entry)
        return 0;
    UINT parent, after;
    if (target == 0 || target == TL_LAST) {
        parent = 0;
        after = state->lastRoot;
    } else if (target == TL_ROOT) {
        if (!(mode & TL_MOVE_FIRSTCHILD))
            return 0;
        parent = 0;
        // The bare TL_MOVE_FIRSTCHILD puts the item first; a mode with further bits beside it puts
        // it last.
        after = mode == TL_MOVE_FIRSTCHILD ? 0 : state->lastRoot;
    } else {
        const TreeListItem *targetEntry = TreeList_Item(state, target);
        if (!targetEntry)
            return 0;
        if (target == item)
            return 1;
        // Moving an item below itself would cut the subtree loose and close its parent links into
        // a ring.
        if (TreeList_IsInSubtree(state, target, item))
            return 0;
        if (mode & TL_MOVE_FIRSTCHILD) {
            parent = target;
            after = mode == TL_MOVE_FIRSTCHILD ? 0 : targetEntry->lastChild;
        } else {
            parent = targetEntry->parent;
            after = mode == TL_MOVE_AFTER ? target : targetEntry->previous;
        }
    }
    // The place to go may be described by the item itself: moved before its own next sibling, it
    // finds itself as that sibling's previous. Unlinking it then would lose the reference point.
    if (after == item || (entry->parent == parent && entry->previous == after))
        return 1;
    // The rows change from the earlier of the old place and the new one.
    UINT anchor = after ? after : parent;
    // Changes to 0-based rows, with 0xFFFFFFFF for "not displayed". As the largest value it loses
    // the comparison below against any real row.
    UINT oldRow = entry->row ? entry->row - 1 : 0xFFFFFFFF;
    const TreeListItem *anchorEntry = TreeList_Item(state, anchor);
    UINT anchorRow = anchorEntry && anchorEntry->row ? anchorEntry->row - 1 : anchor ? 0xFFFFFFFF : 0;
    UINT firstRow = oldRow < anchorRow ? oldRow : anchorRow;

    // Read before the relinking, since the level shift is the difference between the new depth and
    // this one.
    int oldLevel = entry->level;
    TreeList_Unlink(state, item);
    TreeList_LinkChild(state, item, parent, after);
    const TreeListItem *parentEntry = TreeList_Item(state, parent);
    ShiftLevels(state, item, (parentEntry ? parentEntry->level + 1 : 0) - oldLevel);
    // Rebuilding starts from the item above the earlier place, so that place is refilled as well.
    // Moving from row 6 to behind row 2 gives firstRow 2 and anchor rows[1]. If neither place is
    // displayed the rows stay untouched.
    if (firstRow != 0xFFFFFFFF)
        TreeList_RebuildRows(state, firstRow > 0 && firstRow <= state->rowCount ? state->rows[firstRow - 1] : 0);
    return 2;
}

// Sorting -----------------------------------------------------------------------

struct SortEntry {
    // Item number and lParam are copied together, so the callback comparisons run without reading
    // the tree.
    UINT item;
    LPARAM param;
};

// Iterative quicksort: the middle element is the pivot, the larger part is
// stacked and the smaller one sorted first, so the stack stays logarithmic.
template <typename Compare>
static void QuickSort(SortEntry *a, int count, Compare compare)
{
    struct Range {
        int low, high;
    };
    // The part being sorted is at most half of its range while the other is stacked, so for an int
    // count the depth stays near 31, well within 64.
    Range stack[64];
    int depth = 0;
    int low = 0, high = count - 1;
    for (;;) {
        while (high > low) {
            // Written this way the sum cannot overflow, unlike (low + high) / 2.
            int middle = low + (high - low) / 2;
            // The pivot is parked in a[low], out of the way of both scans, which start from the
            // slots beside it.
            SortEntry pivot = a[middle];
            a[middle] = a[low];
            a[low] = pivot;
            int i = low, j = high + 1;
            for (;;) {
                // The bounds in both scans hold even if a caller's compare function contradicts
                // itself. Both also stop at equal entries, which splits long runs of equals
                // evenly, but the sort does not keep their order.
                do
                    ++i;
                while (i <= high && compare(a[i], pivot) < 0);
                // Stops at the pivot's slot by itself: the pivot is not
                // compared with itself, since a caller's compare function
                // need not answer 0 for that.
                do
                    --j;
                while (j > low && compare(a[j], pivot) > 0);
                if (i >= j)
                    break;
                SortEntry swap = a[i];
                a[i] = a[j];
                a[j] = swap;
            }
            // The scans have crossed, so a[j] belongs to the left part and may take the first
            // slot; the pivot lands at j, its final place.
            a[low] = a[j];
            a[j] = pivot;
            // Sort the smaller part now, stack the larger one.
            if (j - low < high - j) {
                // With low 0, high 9 and the pivot at 3, the left part has 3 entries and the right
                // 6: 4 to 9 is stacked and 0 to 2 goes on.
                stack[depth++] = {j + 1, high};
                high = j - 1;
            } else {
                stack[depth++] = {low, j - 1};
                low = j + 1;
            }
        }
        if (depth == 0)
            return;
        --depth;
        low = stack[depth].low;
        high = stack[depth].high;
    }
}

// Sorts the children of one parent; false when memory fails.
static bool SortOneLevel(TreeListState *state, UINT parent, int kind, const void *compare, LPARAM data)
{
    const TreeListItem *parentEntry = TreeList_Item(state, parent);
    UINT first = parentEntry ? parentEntry->firstChild : state->firstRoot;
    int capacity = 128, count = 0;
    auto *entries = static_cast<SortEntry *>(malloc(capacity * sizeof(SortEntry)));
    if (!entries)
        return false;
    for (UINT item = first; item; item = state->items[item]->next) {
        if (count == capacity) {
            // A failed realloc leaves the old block allocated, so it has to be freed here. Nothing
            // has been relinked by then.
            auto *grown = static_cast<SortEntry *>(realloc(entries, 2 * capacity * sizeof(SortEntry)));
            if (!grown) {
                free(entries);
                return false;
            }
            entries = grown;
            capacity *= 2;
        }
        entries[count++] = {item, state->items[item]->lParam};
    }
    if (count < 2) {
        free(entries);
        return true;
    }
    // While this is set, deletions, moves and further sorts are refused, which keeps the numbers
    // in the array valid during the comparisons.
    state->busy = true;
    HWND hwnd = state->hwnd;
    if (kind == TL_SORT_TEXT) {
        QuickSort(entries, count, [state](const SortEntry &a, const SortEntry &b) {
            // Two callback texts fill different buffers: copy the first.
            char first[sizeof state->dispText[0]];
            strncpy(first, TreeList_ItemText(state, a.item, 0, true), sizeof first - 1);
            // strncpy writes no terminator when the text fills the buffer.
            first[sizeof first - 1] = '\0';
            return TreeList_CompareNoCase(first, TreeList_ItemText(state, b.item, 0, true));
        });
    } else {
        // The caller's compare function runs with the lock released; the count returned here lets
        // TreeList_Relock restore the same depth. The text sort needs no foreign function and
        // keeps the lock.
        int released = TreeList_Unlock(state);
        if (kind == TL_SORT_CALLBACK) {
            auto function = reinterpret_cast<PFNTVCOMPARE>(const_cast<void *>(compare));
            QuickSort(entries, count, [function, data](const SortEntry &a, const SortEntry &b) {
                return function(a.param, b.param, data);
            });
        } else {
            auto function = reinterpret_cast<TreeListSortCompare>(const_cast<void *>(compare));
            QuickSort(entries, count, [function, data, hwnd](const SortEntry &a, const SortEntry &b) {
                return function(hwnd, TL_ItemHandle(a.item), TL_ItemHandle(b.item), a.param, b.param, data);
            });
        }
        TreeList_Relock(state, released);
    }
    state->busy = false;
    // Relink the siblings in the new order.
    TreeListItem *owner = TreeList_Item(state, parent);
    // Only the sibling links and the owner's two ends change; each item keeps its own children and
    // level.
    for (int i = 0; i < count; ++i) {
        TreeListItem *entry = state->items[entries[i].item];
        entry->previous = i > 0 ? entries[i - 1].item : 0;
        entry->next = i + 1 < count ? entries[i + 1].item : 0;
    }
    (owner ? owner->firstChild : state->firstRoot) = entries[0].item;
    (owner ? owner->lastChild : state->lastRoot) = entries[count - 1].item;
    free(entries);
    return true;
}

LRESULT TreeList_SortChildren(TreeListState *state, UINT parent, bool recursive, int kind,
                              const void *compare, LPARAM data)
{
    if (parent == TL_ROOT)
        parent = 0;
    const TreeListItem *entry = TreeList_Item(state, parent);
    // Parent 0 stands for the root level and needs no entry. Sorting without a compare function is
    // possible for TL_SORT_TEXT only.
    if ((parent && !entry) || (kind != TL_SORT_TEXT && !compare) || state->busy)
        return 0;
    // A parent with exactly one child has nothing to reorder at its level:
    // the sort takes that child's children instead.
    const UINT first = entry ? entry->firstChild : state->firstRoot;
    const UINT level = first && first == (entry ? entry->lastChild : state->lastRoot) ? first : parent;
    if (recursive) {
        // Every descendant's children first; these inner sorts keep the rows.
        const TreeListItem *levelEntry = TreeList_Item(state, level);
        // An item's children are sorted before the walk steps on, so it follows the new links and
        // still reaches each descendant. Parents with a single child are skipped.
        for (UINT item = levelEntry ? levelEntry->firstChild : first; item;
             item = TreeList_NextPreOrder(state, item, level))
            if (state->items[item]->firstChild && state->items[item]->firstChild != state->items[item]->lastChild &&
                !SortOneLevel(state, item, kind, compare, data))
                return 0;
    }
    if (!SortOneLevel(state, level, kind, compare, data))
        return 0;
    // The lookup is repeated because the lock may have been released during the sort.
    entry = TreeList_Item(state, parent);
    if (!parent)
        TreeList_RebuildRows(state, 0);
    else if (entry && entry->row && (entry->state & TVIS_EXPANDED))
        TreeList_RebuildRows(state, parent);
    // Reordering can carry the selected item out of view, so it is scrolled back.
    if ((state->style & TL_STYLE_SHOWSELECTION) && state->selectedItem)
        TreeList_EnsureVisible(state, state->selectedItem);
    return 1;
}

// The insertion mark row ----------------------------------------------------------

LRESULT TreeList_SetInsertMark(TreeListState *state, bool after, UINT item)
{
    bool hadMark = state->insertMarkItem != 0;
    if (hadMark) {
        UINT mark = state->insertMarkItem;
        // Cleared first, so the mark is already forgotten while its item is being deleted.
        state->insertMarkItem = 0;
        // The mark row is the control's own: it goes without notifications.
        const TreeListItem *markEntry = TreeList_Item(state, mark);
        if (markEntry) {
            UINT previous = markEntry->previous, parent = markEntry->parent;
            // Deferred mode is used here only to keep TVN_DELETEITEMA from being sent; the
            // deletion itself happens at once and the rows are rebuilt directly below.
            DeleteSubtree(state, mark, true, false);
            TreeList_RebuildRowsNear(state, previous, parent);
        }
    }
    // Item 0 only takes the mark away, and the result tells whether there was one.
    if (!item)
        return hadMark ? 1 : 0;
    // Checked after the removal: an unknown item leaves the control without a mark, and so does
    // the old mark itself, which no longer exists.
    if (!TreeList_Item(state, item))
        return 0;
    TVINSERTSTRUCTA insert = {};
    // hParent names the item beside which the mark goes, not its parent; the special hInsertAfter
    // values choose the side.
    insert.hParent = TL_ItemHandle(item);
    insert.hInsertAfter = TL_ItemHandle(after ? TLI_AFTERPARENT : TLI_BEFOREPARENT);
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = const_cast<char *>("");
    insert.item.iImage = insert.item.iSelectedImage = TL_IMAGE_NONE;
    UINT mark = static_cast<UINT>(TreeList_InsertItem(state, &insert));
    if (!mark)
        return 0;
    TreeListItem *entry = state->items[mark];
    entry->backColor = state->colors[TL_COLOR_INSERTMARK];
    entry->flags |= TLF_BKCOLOR;
    state->insertMarkItem = mark;
    // Column 0 belongs to the entry itself, so cells are created from column 1 on.
    for (int column = 1; column < state->columnCount; ++column)
        TreeList_CellCreate(state, mark, column);
    TreeList_RepaintRow(state, mark);
    return mark;
}
