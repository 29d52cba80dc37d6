// The tree list's selection core: the caret item and column, the selected
// count, toggling in multiple selection and the hot cell.
#include "Controls/TreeList/TreeListState.h"

// Changes the selection by asking the parent with TVN_SELCHANGINGA, updating TVIS_SELECTED,
// selectedCount and the caret fields, then reporting TVN_SELCHANGEDA. TreeList_Select drives this:
// it clears other selected items through TreeList_ToggleSelection, moves the caret, then expands
// and scrolls as the style asks. Notifying releases the lock, so items may disappear during it,
// and item numbers are looked up again afterwards. The hot cell is kept apart from the selection,
// as a TLF_HOT flag plus hotItem and hotColumn.
static UINT NotifiedAction(const TreeListState *state, UINT action)
{
    // These two bits only steer TreeList_Select; the parent receives the action without them.
    action &= ~(TL_SEL_REPLACE | TL_SEL_DESELECT);
    if (!(state->exStyle & TL_EX_MULTISELECT))
        action &= ~0x800000u;
    return action;
}

// Sends TVN_SELCHANGINGA or TVN_SELCHANGEDA; the answer of the first refuses.
static LRESULT SendSelection(TreeListState *state, int code, UINT action, UINT oldItem, int oldColumn,
                             UINT newItem, int newColumn)
{
    NMTREEVIEWA record = {};
    record.action = NotifiedAction(state, action);
    TreeList_FillNotifyItem(state, &record.itemOld, oldItem, oldColumn);
    TreeList_FillNotifyItem(state, &record.itemNew, newItem, newColumn);
    return TreeList_NotifyParent(state, &record.hdr, code);
}

static void RepaintSelection(TreeListState *state, UINT item, int column)
{
    if (column > 0 || (state->exStyle & TL_EX_FULLROW))
        TreeList_RepaintRow(state, item);
    else
        TreeList_RepaintCell(state, item, column);
}

// Returns 1 only when the bit was flipped. The caret is refused here because its bit changes
// together with selectedItem in TreeList_Select.
int TreeList_ToggleSelection(TreeListState *state, UINT item, UINT action)
{
    if (!(state->exStyle & TL_EX_MULTISELECT) || item == state->selectedItem || !TreeList_Item(state, item))
        return 0;
    if (SendSelection(state, TVN_SELCHANGINGA, action, 0, 0, item, 0))
        return 0;
    // The parent may have deleted the item while answering, so the entry is fetched only now.
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return 0;
    entry->state ^= TVIS_SELECTED;
    if (entry->state & TVIS_SELECTED)
        ++state->selectedCount;
    else
        --state->selectedCount;
    TreeList_RepaintCell(state, item, 0);
    SendSelection(state, TVN_SELCHANGEDA, action, 0, 0, item, 0);
    return 1;
}

// Multiple selection with replacement: every selected item except the caret
// is deselected first.
static void DeselectOthers(TreeListState *state, UINT action)
{
    // The caret counts as one, so with a caret and selectedCount 3 the walk can stop as soon as
    // the count is down to 1.
    for (UINT item = state->firstRoot; item && state->selectedCount > (state->selectedItem ? 1u : 0u);) {
        // Taken before the toggle, whose notifications may delete the current item and its links.
        UINT next = TreeList_NextPreOrder(state, item, 0);
        const TreeListItem *entry = state->items[item];
        if ((entry->state & TVIS_SELECTED) && item != state->selectedItem)
            TreeList_ToggleSelection(state, item, action);
        item = TreeList_Item(state, next) ? next : 0;
    }
}

// The ancestor chain of an item, the item first; 0 ends it.
static int AncestorChain(const TreeListState *state, UINT item, UINT *chain, int capacity)
{
    int count = 0;
    for (UINT up = item; up && count < capacity; up = state->items[up]->parent)
        chain[count++] = up;
    return count;
}

// Single expand: the old caret's branch closes and the new one opens below
// their common ancestor, unless the parent's answer keeps them (bit 0 the
// old branch open, bit 1 the new one closed).
static void SingleExpand(TreeListState *state, UINT oldItem, UINT newItem)
{
    // newItem must be live on entry, as its state is read unchecked; oldItem may be 0 or deleted,
    // which leaves its state 0.
    NMTREEVIEWA record = {};
    record.itemOld.mask = record.itemNew.mask = TVIF_HANDLE | TVIF_STATE;
    record.itemOld.hItem = TL_ItemHandle(oldItem);
    record.itemNew.hItem = TL_ItemHandle(newItem);
    if (const TreeListItem *old = TreeList_Item(state, oldItem))
        record.itemOld.state = old->state;
    record.itemNew.state = state->items[newItem]->state;
    LRESULT answer = TreeList_NotifyParent(state, &record.hdr, TVN_SINGLEEXPAND);
    constexpr int kDepth = 1024;
    UINT oldChain[kDepth], newChain[kDepth];
    // Built after the notification, so that both chains reflect the tree as the parent left it.
    int oldCount = TreeList_Item(state, oldItem) ? AncestorChain(state, oldItem, oldChain, kDepth) : 0;
    int newCount = TreeList_Item(state, newItem) ? AncestorChain(state, newItem, newChain, kDepth) : 0;
    // Strip the common ancestors from the root end of both chains.
    while (oldCount > 0 && newCount > 0 && oldChain[oldCount - 1] == newChain[newCount - 1]) {
        // Old chain 7, 3, 1 and new chain 9, 4, 1 lose the shared 1, leaving 7, 3 to collapse and
        // 9, 4 to expand. If the old caret is an ancestor of the new one, its chain empties and it
        // stays open.
        --oldCount;
        --newCount;
    }
    if (!(answer & 1))
        for (int i = 0; i < oldCount; ++i) {
            // Looked up at each step, since an earlier expand or collapse can make an item go
            // away.
            const TreeListItem *entry = TreeList_Item(state, oldChain[i]);
            if (entry && (entry->state & TVIS_EXPANDED))
                TreeList_ExpandCore(state, oldChain[i], TVE_COLLAPSE);
        }
    // Runs from the highest remaining ancestor down to the item itself; items without children are
    // skipped.
    if (!(answer & 2))
        for (int i = newCount - 1; i >= 0; --i) {
            const TreeListItem *entry = TreeList_Item(state, newChain[i]);
            if (entry && !(entry->state & TVIS_EXPANDED) && entry->firstChild)
                TreeList_ExpandCore(state, newChain[i], TVE_EXPAND);
        }
}

int TreeList_Select(TreeListState *state, UINT item, int column, UINT action)
{
    if (item && !TreeList_Item(state, item))
        return 0;
    if (column < 0 || (column > 0 && column >= state->columnCount))
        return 0;
    bool multi = (state->exStyle & TL_EX_MULTISELECT) != 0;
    // With several items selected, choosing the caret again is not a no-op: the others may have to
    // be deselected.
    if (item == state->selectedItem && column == state->selectedColumn && (!multi || state->selectedCount <= 1))
        return 1;
    if (multi && (action & TL_SEL_REPLACE))
        DeselectOthers(state, action);
    // Read after DeselectOthers, whose notifications may move the caret, and kept for
    // TVN_SELCHANGEDA, which is sent once the fields are overwritten.
    UINT oldItem = state->selectedItem;
    int oldColumn = state->selectedColumn;
    if (SendSelection(state, TVN_SELCHANGINGA, action, oldItem, oldColumn, item, column))
        return 0;
    if (item && !TreeList_Item(state, item))
        return 0;
    // Uses the current caret rather than oldItem, because the parent may have changed it while
    // answering.
    if (TreeListItem *old = TreeList_Item(state, state->selectedItem)) {
        RepaintSelection(state, state->selectedItem, state->selectedColumn);
        // Emptying the caret deselects it in multiple selection too.
        bool replaced = !multi || (action & TL_SEL_REPLACE) || item == 0;
        // A move between columns of one item must not drop its bit, hence the comparison with
        // item.
        if (replaced && state->selectedItem != item && (old->state & TVIS_SELECTED)) {
            old->state &= ~TVIS_SELECTED;
            --state->selectedCount;
        }
    }
    if (TreeListItem *entry = TreeList_Item(state, item)) {
        bool was = (entry->state & TVIS_SELECTED) != 0;
        bool now = !(action & TL_SEL_DESELECT);
        // The count moves only when the bit does. Replacing selected A by unselected B takes it
        // from 1 to 0 above and back to 1 here.
        if (was != now) {
            entry->state ^= TVIS_SELECTED;
            if (now)
                ++state->selectedCount;
            else
                --state->selectedCount;
        }
        if (column > 0)
            TreeList_CellCreate(state, item, column);
        RepaintSelection(state, item, column);
    }
    // Stored before TVN_SELCHANGEDA, so a parent that queries the control from its handler finds
    // the new caret.
    state->selectedItem = item;
    state->selectedColumn = item ? column : 0;
    SendSelection(state, TVN_SELCHANGEDA, action, oldItem, oldColumn, item, column);
    int result = 1;
    if ((state->style & TL_STYLE_SINGLEEXPAND) && TreeList_Item(state, item)) {
        // When only the column changed, both chains are identical and strip to nothing, so no
        // branch opens or closes.
        SingleExpand(state, oldItem, item);
        result = 2;
    }
    if ((state->style & TL_STYLE_SHOWSELECTION) && TreeList_Item(state, item))
        TreeList_EnsureVisible(state, item);
    return result;
}

// Returns 1 when the requested cell is hot or the mark was cleared on request, 0 when refused.
LRESULT TreeList_SetHotCell(TreeListState *state, UINT item, int column)
{
    if (!(state->exStyle & TL_EX_CELLSELECT))
        column = 0;
    if (item && !TreeList_Item(state, item))
        return 0;
    if (column < 0 || (column > 0 && column >= state->columnCount)) {
        // Item 0 with column 0 passes every check, so this clears the mark and recurses just once.
        TreeList_SetHotCell(state, 0, 0);
        return 0;
    }
    if (item == state->hotItem && column == state->hotColumn)
        return 1;
    if (TreeListItem *old = TreeList_Item(state, state->hotItem)) {
        TreeListCell *cell = TreeList_Cell(state, state->hotItem, state->hotColumn);
        if (state->hotColumn > 0 && cell)
            cell->flags &= ~TLF_HOT;
        else
            old->flags &= ~TLF_HOT;
        TreeList_RepaintCell(state, state->hotItem, state->hotColumn);
    }
    // Reset before the new cell is tried, so a refusal below leaves no hot cell rather than a
    // stale one.
    state->hotItem = 0;
    state->hotColumn = 0;
    if (!item)
        return 1;
    if (column > 0) {
        // A missing cell is not created here, unlike in TreeList_Select.
        TreeListCell *cell = TreeList_Cell(state, item, column);
        if (!cell)
            return 0;
        cell->flags |= TLF_HOT;
    } else {
        state->items[item]->flags |= TLF_HOT;
    }
    state->hotItem = item;
    state->hotColumn = column;
    TreeList_RepaintCell(state, item, column);
    return 1;
}
