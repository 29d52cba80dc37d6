// The tree list's item table and the operations that read and write items:
// insertion with its positions, get and set of items and cells, the bulk
// update, counting, text search and the TVM_GETNEXTITEM relations.
#include "Controls/TreeList/TreeListState.h"

#include <cstdlib>
#include <cstring>

// Helpers ---------------------------------------------------------------------

TreeListCell *TreeList_Cell(const TreeListState *state, UINT item, int column)
{
    // Column 0 is the item itself and has no cell, so it yields null like a column outside the
    // table, a column without a cell table or an item that is not live. A null result can also
    // mean that the cell was not created yet.
    if (column <= 0 || column >= TL_MAX_COLUMNS || !state->cells[column] || !TreeList_Item(state, item))
        return nullptr;
    return state->cells[column][item];
}

// Finds the cell or makes it on first use, so a plain read through TreeList_GetItem can allocate.
// The column limit here is the current column count, which is tighter than the table limit
// TreeList_Cell checks.
TreeListCell *TreeList_CellCreate(TreeListState *state, UINT item, int column)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry || column <= 0 || column >= state->columnCount || !state->cells[column])
        return nullptr;
    // A reference into the column's table, so the assignment below also stores the new cell there.
    // Growing the tables would leave it dangling.
    TreeListCell *&cell = state->cells[column][item];
    if (!cell) {
        cell = static_cast<TreeListCell *>(calloc(1, sizeof(TreeListCell)));
        if (!cell)
            return nullptr;
        // A new cell starts with the item's focus and bold bits, so a cell created late looks like
        // the rest of its row. The other state bits start at 0.
        cell->state = entry->state & (TVIS_FOCUSED | TVIS_BOLD);
        cell->image = TL_IMAGE_NONE;
        // The insert mark may have been placed before this cell existed, so the mark colour is
        // applied at creation too.
        if (item == state->insertMarkItem) {
            cell->backColor = state->colors[TL_COLOR_INSERTMARK];
            cell->flags |= TLF_BKCOLOR;
        }
    }
    return cell;
}

// Frees the text and the cell but not the table entry that points to the cell: the caller has to
// clear or replace that entry.
void TreeList_FreeCell(TreeListCell *cell)
{
    if (!cell)
        return;
    free(cell->text);
    free(cell);
}

// Replaces an owned string and its length together. When memory fails, the old text and length
// stay as they were, so the caller can report failure without repairing anything.
bool TreeList_StoreText(char **stored, WORD *storedLength, const char *text)
{
    // Null clears the stored text and counts as success. Callers that want null refused must test
    // for it first, as TreeList_SetItem does.
    if (!text) {
        free(*stored);
        *stored = nullptr;
        *storedLength = 0;
        return true;
    }
    // The length field is 16 bits wide: longer texts are cut.
    size_t length = strnlen(text, 0xFFFF);
    // An equal text leaves the buffer untouched, so an address handed out earlier by
    // TreeList_GetItem stays valid.
    if (*stored && *storedLength == length && memcmp(*stored, text, length) == 0)
        return true;
    char *copy = *stored;
    // The buffer is reused when the new text is no longer than the recorded length. That length is
    // the text's, not the allocation's: after "abcdef" and then "ab" it is 2, so storing "abcd"
    // allocates again although 7 bytes are there.
    if (!copy || *storedLength < length) {
        copy = static_cast<char *>(malloc(length + 1));
        if (!copy)
            return false;
        free(*stored);
    }
    // The new text may lie inside the stored buffer, for instance its own tail, so the ranges can
    // overlap. Such a text is no longer than the stored one and therefore does not reach the free
    // above.
    memmove(copy, text, length);
    copy[length] = '\0';
    *stored = copy;
    *storedLength = static_cast<WORD>(length);
    return true;
}

// The two check modes read the state differently. With single check the 0x1000 bit alone decides,
// so 0x3000 is checked; otherwise the whole state image field must be 0x2000, so 0x1000 and 0x3000
// are both unchecked.
bool TreeList_IsChecked(const TreeListState *state, UINT itemState)
{
    if (state->exStyle & TL_EX_SINGLECHECK)
        return (itemState & 0x1000) != 0;
    return (itemState & TVIS_STATEIMAGEMASK) == 0x2000;
}

// Folds the 26 ASCII capitals, 'A' (65) to 97 for example. Bytes above 127 pass unchanged, so the
// order does not depend on the locale.
static int FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares byte by byte and returns the first difference. A shorter text sorts first because its
// terminator is compared too: "ab" against "abc" gives 0 - 99 = -99.
int TreeList_CompareNoCase(const char *a, const char *b)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    for (;; ++x, ++y) {
        int difference = FoldAscii(*x) - FoldAscii(*y);
        // Testing one side for the end is enough: with no difference, a zero in x means a zero in
        // y.
        if (difference != 0 || *x == 0)
            return difference;
    }
}

// One step of a depth-first walk: first child, else next sibling, else the next sibling of the
// nearest ancestor that has one. With top set, the walk stays below that item; with top 0 it runs
// to the end of the tree. If A has the children B and C, the step after C is 0 for top A, but A's
// next sibling for top 0.
UINT TreeList_NextPreOrder(const TreeListState *state, UINT item, UINT top)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return 0;
    if (entry->firstChild)
        return entry->firstChild;
    // The test against top comes before the sibling is read, so the siblings of top are not
    // returned. Above a root item the number becomes 0 and the lookup fails, which also ends the
    // loop.
    while (item != top && entry) {
        if (entry->next)
            return entry->next;
        item = entry->parent;
        entry = TreeList_Item(state, item);
    }
    return 0;
}

// Climbs from the item through its parents. The top item counts as part of its own subtree, and a
// top of 0 gives false because the loop ends before comparing 0.
bool TreeList_IsInSubtree(const TreeListState *state, UINT item, UINT top)
{
    for (const TreeListItem *entry; item; item = entry->parent) {
        if (item == top)
            return true;
        entry = TreeList_Item(state, item);
        if (!entry)
            return false;
    }
    return false;
}

// Table growth and slots ------------------------------------------------------

static size_t SlotWords(UINT capacity) { return capacity / 64 + 1; }

// Keeps one bit per slot, 64 to a word: slot 70 is bit 6 of word 1. The bitmap must agree with the
// item table, since FindFreeSlot looks at nothing else.
static void MarkSlot(TreeListState *state, UINT slot, bool used)
{
    // The constant has to be 64 bits wide before the shift, which goes up to 63.
    uint64_t bit = uint64_t(1) << (slot % 64);
    if (used)
        state->usedSlots[slot / 64] |= bit;
    else
        state->usedSlots[slot / 64] &= ~bit;
}

// The first empty slot in first..last, or 0.
static UINT FindFreeSlot(const TreeListState *state, UINT first, UINT last)
{
    for (UINT slot = first; slot <= last;) {
        // The shift drops the slots before the starting one, so bit 0 now stands for `slot`
        // itself. Zeros come in from the top and do not mean free slots.
        uint64_t used = state->usedSlots[slot / 64] >> (slot % 64);
        // Skips the word when the slots left in it are taken. Because of the zeros shifted in, a
        // full rest is not all ones: from slot 60 four bits remain, full means 0xF, and the search
        // goes on at slot 64.
        if (~used == 0 || (slot % 64 != 0 && used == (~uint64_t(0) >> (slot % 64)))) {
            slot = (slot / 64 + 1) * 64;
            continue;
        }
        // A real zero bit is known to be in this word, so the loop stops before it reaches the
        // shifted-in zeros. The slot found may still lie beyond `last`, which gives 0.
        while ((used & 1) && slot <= last) {
            used >>= 1;
            ++slot;
        }
        return slot <= last ? slot : 0;
    }
    return 0;
}

// Returns an enlarged copy whose new part is zero, which means empty in these tables. The old
// array is left alone so that the caller can still back out.
template <typename T>
static T *GrowArray(T *old, size_t oldCount, size_t newCount)
{
    T *grown = static_cast<T *>(calloc(newCount, sizeof(T)));
    if (grown && old)
        memcpy(grown, old, oldCount * sizeof(T));
    return grown;
}

// Enlarges the tables as one step: either they grow together or the state stays as it was and
// false is returned. The items themselves do not move, so item and cell pointers stay good, but
// pointers into the tables do not.
bool TreeList_GrowTables(TreeListState *state)
{
    UINT old = state->capacity;
    // Grows by half plus 64, which also works from an empty table: 0, 64, 160, 304.
    UINT capacity = old + old / 2 + 64;
    // The item and cell tables hold one more entry than the capacity because slot 0 means "no
    // item" and numbers start at 1. The row table is indexed from 0 and needs no extra entry.
    TreeListItem **items = GrowArray(state->items, old + 1, capacity + 1);
    UINT *rows = GrowArray(state->rows, old, capacity);
    uint64_t *slots = GrowArray(state->usedSlots, SlotWords(old), SlotWords(capacity));
    TreeListCell **cells[TL_MAX_COLUMNS] = {};
    bool ok = items && rows && slots;
    for (int column = 1; ok && column < TL_MAX_COLUMNS; ++column) {
        if (state->cells[column]) {
            cells[column] = GrowArray(state->cells[column], old + 1, capacity + 1);
            ok = cells[column] != nullptr;
        }
    }
    if (!ok) {
        // The old tables are still in the state, so dropping the new ones undoes the attempt.
        // Those that were not allocated are null, which free accepts.
        free(items);
        free(rows);
        free(slots);
        for (auto *table : cells)
            free(table);
        return false;
    }
    // From here on nothing can fail, so the old tables may go.
    free(state->items);
    free(state->rows);
    free(state->usedSlots);
    state->items = items;
    state->rows = rows;
    state->usedSlots = slots;
    for (int column = 1; column < TL_MAX_COLUMNS; ++column) {
        if (cells[column]) {
            free(state->cells[column]);
            state->cells[column] = cells[column];
        }
    }
    state->capacity = capacity;
    return true;
}

// Insertion -------------------------------------------------------------------

// A children value that makes the expand button follow the real children.
constexpr int kChildrenFollow = 2;

// Both button flags are cleared first, so an earlier value leaves nothing behind.
// TLF_BUTTONFOLLOWS is what lets TreeList_LinkChild and TreeList_Unlink switch the button later;
// the values 0 and 1 leave it off and fix the button.
static void ApplyChildrenValue(TreeListItem *entry, int children)
{
    entry->callbackFlags &= ~TLCB_CHILDREN;
    entry->flags &= ~(TLF_BUTTON | TLF_BUTTONFOLLOWS);
    // Besides the callback mark, the button starts out from the children the item really has.
    if (children == I_CHILDRENCALLBACK) {
        entry->callbackFlags |= TLCB_CHILDREN;
        entry->flags |= TLF_BUTTONFOLLOWS | (entry->firstChild ? TLF_BUTTON : 0);
    } else if (children == 1) {
        // Without TLF_BUTTONFOLLOWS the button stays even when the item has no children or loses
        // its last one.
        entry->flags |= TLF_BUTTON;
    } else if (children != 0) {
        entry->flags |= TLF_BUTTONFOLLOWS | (entry->firstChild ? TLF_BUTTON : 0);
    }
}

// TLF_HASIMAGE depends on the normal image list as it is at the time of this call, and a callback
// image counts as having one.
static void ApplyImage(TreeListState *state, TreeListItem *entry, int image)
{
    entry->image = image;
    if (image == TL_IMAGE_CALLBACK)
        entry->callbackFlags |= TLCB_IMAGE;
    else
        entry->callbackFlags &= ~TLCB_IMAGE;
    if (state->lists[TL_LIST_NORMAL] && image != TL_IMAGE_NONE)
        entry->flags |= TLF_HASIMAGE;
    else
        entry->flags &= ~TLF_HASIMAGE;
}

static void ApplySelectedImage(TreeListItem *entry, int image)
{
    entry->selectedImage = image;
    if (image == TL_IMAGE_CALLBACK)
        entry->callbackFlags |= TLCB_SELECTEDIMAGE;
    else
        entry->callbackFlags &= ~TLCB_SELECTEDIMAGE;
}

// Binary search over the siblings of a parent; returns the sibling after
// which the new item goes (0 = first).  The lock is released while a
// caller's compare function runs.
static UINT SortedPosition(TreeListState *state, UINT parent, const char *text,
                           TreeListInsertCompare compare, LPARAM data, bool mayAsk)
{
    // The parent must be 0 or a live item, as its entry is read without a check.
    UINT first = parent ? TreeList_Item(state, parent)->firstChild : state->firstRoot;
    UINT count = 0;
    // The siblings form a linked list, so they have to be counted and walked. The binary search
    // saves compare calls, not steps.
    for (UINT item = first; item; item = state->items[item]->next)
        ++count;
    // While this is set TreeList_InsertItem refuses to work, so a compare function that calls back
    // with the lock released cannot add siblings to the list being searched.
    state->busy = true;
    // Search the `count` siblings from lowItem on.
    UINT lowItem = first, after = 0;
    // At the top of the loop the new item is known to go behind `after`, and `count` siblings from
    // lowItem on are undecided. With 5 siblings the third is compared first; if the new item goes
    // behind it, 5 - 3 = 2 remain, starting at the fourth.
    while (count > 0) {
        UINT half = count / 2;
        UINT middle = lowItem;
        for (UINT step = 0; step < half; ++step)
            middle = state->items[middle]->next;
        int result;
        // Both ways of comparing use the same sign: a positive result puts the new item after the
        // sibling. The caller's function gets the sibling's text first, the built-in compare the
        // new text first.
        if (compare) {
            const TreeListItem *sibling = state->items[middle];
            // A callback text is passed as an empty string; the owner is not asked for it here.
            const char *siblingText = sibling->callbackFlags & TLCB_TEXT ? "" : sibling->text ? sibling->text : "";
            LPARAM siblingParam = sibling->lParam;
            int released = TreeList_Unlock(state);
            result = compare(state->hwnd, TL_ItemHandle(middle), siblingText, text, siblingParam, data);
            TreeList_Relock(state, released);
        } else {
            result = TreeList_CompareNoCase(text, TreeList_ItemText(state, middle, 0, mayAsk));
        }
        // The item table is checked again before the links of `middle` are followed, because the
        // sibling may be gone by now. The position found so far is then used.
        if (!TreeList_Item(state, middle))
            break;  // the tree changed under the compare function
        // Equal texts go to the left half, so a new item lands before its equals: inserting "b"
        // among "a", "b", "b" returns "a" as the item to follow.
        if (result <= 0) {
            count = half;
        } else {
            after = middle;
            lowItem = state->items[middle]->next;
            count -= half + 1;
        }
    }
    state->busy = false;
    return after;
}

// The sibling after which an item goes for an insert position, or 0 for the
// first place; `parent` may be changed by the position.
static bool ResolvePosition(TreeListState *state, const TVINSERTSTRUCTA *insert, UINT *parent,
                            UINT *after, const char *text)
{
    UINT where = TL_Handle(insert->hInsertAfter);
    UINT reference = TL_Handle(insert->hParent);
    // For these two positions hParent names a reference item rather than a parent: the new item
    // becomes its sibling. Going before the first sibling gives an `after` of 0, which is the
    // first place.
    if (where == TLI_AFTERPARENT || where == TLI_BEFOREPARENT) {
        const TreeListItem *entry = TreeList_Item(state, reference);
        if (!entry)
            return false;
        *parent = entry->parent;
        *after = where == TLI_AFTERPARENT ? reference : entry->previous;
        return true;
    }
    const TreeListItem *parentEntry = TreeList_Item(state, *parent);
    UINT first = parentEntry ? parentEntry->firstChild : state->firstRoot;
    UINT last = parentEntry ? parentEntry->lastChild : state->lastRoot;
    // TL_ROOT as a position overrides the given parent: the item is added behind the last root
    // item.
    if (where == TL_ROOT) {
        *parent = 0;
        *after = state->lastRoot;
    } else if (where == TL_FIRST) {
        *after = 0;
    } else if (where == TL_SORT) {
        *after = SortedPosition(state, *parent, text, nullptr, 0, !(insert->item.mask & TLIF_DEFERRED));
    } else if (where == TLI_SORTCB) {
        // For this position hItem carries the compare function and lParam the value passed to it,
        // so neither is read as item data.
        auto compare = reinterpret_cast<TreeListInsertCompare>(insert->item.hItem);
        if (!compare)
            return false;
        *after = SortedPosition(state, *parent, text, compare, insert->item.lParam, false);
    } else if (where >= TLI_INDEX && where < TLI_INDEX + 0x100000) {
        // Counts from 0: with three children index 2 ends with `after` on the second child, so the
        // new item becomes the third.
        UINT index = where - TLI_INDEX;
        *after = 0;
        for (UINT item = first; item && index > 0; item = state->items[item]->next, --index)
            *after = item;
        // An index beyond the number of children appends.
        if (index > 0)
            *after = last;
    } else {
        // Other values are taken as the handle of the sibling to follow. One that is not a child
        // of this parent puts the item at the end instead of failing.
        const TreeListItem *entry = TreeList_Item(state, where);
        *after = entry && entry->parent == *parent ? where : last;
    }
    return true;
}

// Puts an item into a sibling list. It must already be in the item table, and `after` must be 0 or
// a child of the same parent, or two lists would be tied together.
void TreeList_LinkChild(TreeListState *state, UINT item, UINT parent, UINT after)
{
    TreeListItem *entry = state->items[item];
    TreeListItem *parentEntry = TreeList_Item(state, parent);
    // The references stand for the ends of the parent's list or of the root list, so the code
    // below treats both alike.
    UINT &first = parentEntry ? parentEntry->firstChild : state->firstRoot;
    UINT &last = parentEntry ? parentEntry->lastChild : state->lastRoot;
    entry->parent = parent;
    entry->previous = after;
    // The follower has to be read before the neighbour's links are changed below, which would
    // overwrite it.
    entry->next = after ? state->items[after]->next : first;
    if (entry->previous)
        state->items[entry->previous]->next = item;
    else
        first = item;
    if (entry->next)
        state->items[entry->next]->previous = item;
    else
        last = item;
    // Shows the button as soon as there is a child, unless its value was fixed by the caller.
    if (parentEntry && (parentEntry->flags & TLF_BUTTONFOLLOWS))
        parentEntry->flags |= TLF_BUTTON;
}

// Takes an item out of its sibling list and nothing more: the item keeps its parent number, its
// children and its table slot, and the rows are not rebuilt here.
void TreeList_Unlink(TreeListState *state, UINT item)
{
    TreeListItem *entry = state->items[item];
    TreeListItem *parentEntry = TreeList_Item(state, entry->parent);
    UINT &first = parentEntry ? parentEntry->firstChild : state->firstRoot;
    UINT &last = parentEntry ? parentEntry->lastChild : state->lastRoot;
    if (entry->previous)
        state->items[entry->previous]->next = entry->next;
    else
        first = entry->next;
    if (entry->next)
        state->items[entry->next]->previous = entry->previous;
    else
        last = entry->previous;
    entry->previous = entry->next = 0;
    // The counterpart of the step in TreeList_LinkChild: with the last child gone, a button that
    // follows the children disappears.
    if (parentEntry && !parentEntry->firstChild && (parentEntry->flags & TLF_BUTTONFOLLOWS))
        parentEntry->flags &= ~TLF_BUTTON;
}

static UINT InitialState(TreeListState *state, const TVITEMA &item)
{
    UINT initial = 0;
    // An explicit state wins over the checkbox default, so a caller that passes one also sets the
    // check image. The default 0x1000 reads as unchecked in normal mode but as checked in single
    // check mode, where it is therefore left out.
    if (item.mask & TVIF_STATE)
        initial = item.state & item.stateMask;
    else if ((state->style & TL_STYLE_CHECKBOXES) && !(state->exStyle & TL_EX_SINGLECHECK))
        initial = 0x1000;
    // In single expand style the expanded bit is not accepted from the caller, here or in
    // WriteItemState.
    if (state->style & TL_STYLE_SINGLEEXPAND)
        initial &= ~TVIS_EXPANDED;
    return initial;
}

// Returns the new item's number, or 0 on failure. The steps that can fail come before the item
// enters the table, so a failed insert leaves no half-linked item behind.
LRESULT TreeList_InsertItem(TreeListState *state, const TVINSERTSTRUCTA *insert)
{
    if (!insert || state->busy)
        return 0;
    const TVITEMA &item = insert->item;
    UINT parent = TL_Handle(insert->hParent);
    if (parent == TL_ROOT)
        parent = 0;
    UINT where = TL_Handle(insert->hInsertAfter);
    // For the two positions relative to hParent the reference is checked by ResolvePosition
    // instead.
    if (parent && where != TLI_AFTERPARENT && where != TLI_BEFOREPARENT && !TreeList_Item(state, parent))
        return 0;
    // The callback mark is a special pointer value, not a string, and must not be read. Such an
    // item is sorted as an empty text and gets its callback flag further down.
    bool callbackText = (item.mask & TVIF_TEXT) && item.pszText == LPSTR_TEXTCALLBACKA;
    const char *text = (item.mask & TVIF_TEXT) && !callbackText && item.pszText ? item.pszText : "";

    UINT after = 0;
    if (!ResolvePosition(state, insert, &parent, &after, text))
        return 0;
    // Makes sure that at least one of the slots 1 to capacity is free, which the slot search below
    // relies on.
    if (state->itemCount + 1 > state->capacity && !TreeList_GrowTables(state))
        return 0;
    // The extra bytes asked for in the state follow the item in the same block and start as zero.
    auto *entry = static_cast<TreeListItem *>(calloc(1, sizeof(TreeListItem) + state->extraSize));
    if (!entry)
        return 0;
    if (!callbackText && !TreeList_StoreText(&entry->text, &entry->textLength, text)) {
        free(entry);
        return 0;
    }
    // The search goes on after the slot given out last and wraps to slot 1, so low numbers that
    // became free are not taken first. With the last slot just used, the first call has an empty
    // range and returns 0.
    UINT slot = FindFreeSlot(state, state->lastUsed + 1, state->capacity);
    if (!slot)
        slot = FindFreeSlot(state, 1, state->capacity);
    state->lastUsed = slot;

    UINT initial = InitialState(state, item);
    // A deferred insert takes selection and expansion out of the state and queues them under the
    // new slot number. The low half of the value holds the bits and the high half their mask; 0xA2
    // is selected 0x02, expanded 0x20 and partial 0x80.
    if ((item.mask & TLIF_DEFERRED) && (item.mask & TVIF_STATE)) {
        UINT deferred = initial & (TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
        initial &= ~deferred;
        if (deferred)
            TreeList_QueueDeferredOp(state, TLOP_SETSTATEQUIET, slot, deferred | (0xA2u << 16));
    }
    bool select = (initial & TVIS_SELECTED) != 0;
    // The selected bit is left to TreeList_Select at the end, so that the selection is not changed
    // behind its back.
    entry->state = initial & ~TVIS_SELECTED;
    // A sorted insert with a compare function carries the compare data in
    // lParam; the item's own value then travels in iIntegral.
    if (where == TLI_SORTCB)
        entry->lParam = item.mask & TLIF_PARAMININTEGRAL ? insert->itemex.iIntegral : 0;
    else if (item.mask & TVIF_PARAM)
        entry->lParam = item.lParam;
    // Without the image bit the index is 0, the first image of the list, and not "no image".
    ApplyImage(state, entry, item.mask & TVIF_IMAGE ? item.iImage : 0);
    ApplySelectedImage(entry, item.mask & TVIF_SELECTEDIMAGE ? item.iSelectedImage : 0);
    ApplyChildrenValue(entry, item.mask & TVIF_CHILDREN ? item.cChildren : kChildrenFollow);
    if (callbackText)
        entry->callbackFlags |= TLCB_TEXT;
    // The parent is looked up here because the position may have replaced the one the caller gave.
    TreeListItem *parentEntry = TreeList_Item(state, parent);
    entry->level = parentEntry ? static_cast<WORD>(parentEntry->level + 1) : 0;
    // Must be read before linking, which gives the parent its first child.
    bool hadChildren = parentEntry && parentEntry->firstChild;

    // TreeList_LinkChild finds the item through the table, so the slot is filled first; the bitmap
    // and the count are kept in step with it.
    state->items[slot] = entry;
    MarkSlot(state, slot, true);
    ++state->itemCount;
    TreeList_LinkChild(state, slot, parent, after);

    // Another child under a collapsed parent changes no row. A root item or a child of an expanded
    // parent can, and a first child can change the parent's button.
    if (!parentEntry || !hadChildren || (parentEntry->state & TVIS_EXPANDED)) {
        if (item.mask & TLIF_DEFERRED)
            TreeList_QueueDeferredOp(state, TLOP_REBUILDROWS, TreeList_RowsAnchor(state, entry->previous, parent), 0);
        else
            TreeList_RebuildRowsNear(state, entry->previous, parent);
    }
    // Selection comes last, when the item is linked and, unless deferred, its row has been worked
    // out.
    if (select)
        TreeList_Select(state, slot, 0, TVC_UNKNOWN | TL_SEL_REPLACE);
    return slot;
}

// Reading ---------------------------------------------------------------------

static void CopyTextOut(TVITEMA *item, const char *text, WORD length, bool pointer)
{
    // Hands out the address of the stored text without copying. The caller must not write to it,
    // and it holds until the text is replaced; cchTextMax then reports the size with the
    // terminator.
    if (pointer) {
        item->pszText = const_cast<char *>(text ? text : "");
        item->cchTextMax = length + 1;
        return;
    }
    if (item->cchTextMax <= 0 || !item->pszText)
        return;
    size_t count = text ? length : 0;
    // Keeps one byte for the terminator: "hello" into a buffer of 4 becomes "hel".
    if (count > static_cast<size_t>(item->cchTextMax - 1))
        count = item->cchTextMax - 1;
    if (count)
        memcpy(item->pszText, text, count);
    item->pszText[count] = '\0';
}

// The live item of a TVITEMA and the column it addresses (TLIF_CELL); null
// for a bad item or column.
static TreeListItem *AddressedItem(TreeListState *state, const TVITEMA *item, UINT *number, int *column)
{
    if (!item)
        return nullptr;
    *number = TL_Handle(item->hItem);
    *column = item->mask & TLIF_CELL ? item->cChildren : 0;
    // Column 0 is accepted even when there are no columns, since it means the item itself. Higher
    // columns must exist.
    if (*column < 0 || (*column > 0 && *column >= state->columnCount))
        return nullptr;
    return TreeList_Item(state, *number);
}

// Fills in the fields the mask asks for and returns 1, or 0 for a bad request. Callback values are
// reported as their marks; the owner is not asked for the real ones.
LRESULT TreeList_GetItem(TreeListState *state, TVITEMA *item)
{
    UINT number;
    int column;
    TreeListItem *entry = AddressedItem(state, item, &number, &column);
    if (!entry)
        return 0;
    // A length without a buffer is refused before a field has been written.
    if ((item->mask & TVIF_TEXT) && !(item->mask & TLIF_TEXTPOINTER) && item->cchTextMax > 0 && !item->pszText)
        return 0;
    // The stored text's address is handed out only on the window's thread:
    // a worker calling directly gets a copy, which the window cannot free
    // under it.
    bool pointer = (item->mask & TLIF_TEXTPOINTER) && GetCurrentThreadId() == state->ownerThread;
    // Cells have no value of their own, so a cell request gets the one of its item.
    if (item->mask & TVIF_PARAM)
        item->lParam = entry->lParam;
    if (column > 0) {
        TreeListCell *cell = TreeList_CellCreate(state, number, column);
        if (!cell)
            return 0;
        if (item->mask & TVIF_IMAGE)
            item->iImage = cell->image;
        if (item->mask & TVIF_TEXT) {
            if (cell->callbackFlags & TLCB_TEXT)
                item->pszText = LPSTR_TEXTCALLBACKA;
            else
                CopyTextOut(item, cell->text, cell->textLength, pointer);
        }
        if (item->mask & TVIF_STATE) {
            UINT value = cell->state & item->stateMask;
            // Removes the bits 0xE2, which include selected, expanded and partial: for a cell they
            // belong to the item, and TreeList_SetItem sends them there. A raw request gets them
            // as stored in the cell.
            item->state = item->mask & TLIF_RAWSTATE ? value : value & (0xFFFFFF00 | 0x1D);
        }
        return 1;
    }
    if (item->mask & TVIF_IMAGE)
        item->iImage = entry->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = entry->selectedImage;
    // Reports the real children, not the button: an item given the children value 1 but without a
    // child reads as 0.
    int children = entry->callbackFlags & TLCB_CHILDREN ? I_CHILDRENCALLBACK : entry->firstChild ? 1 : 0;
    // With TLIF_CELL this field brought in the column number, so it is overwritten even if it was
    // not asked for.
    if ((item->mask & TVIF_CHILDREN) || (item->mask & TLIF_CELL))
        item->cChildren = children;
    if (item->mask & TVIF_TEXT) {
        if (entry->callbackFlags & TLCB_TEXT)
            item->pszText = LPSTR_TEXTCALLBACKA;
        else
            CopyTextOut(item, entry->text, entry->textLength, pointer);
    }
    if (item->mask & TVIF_STATE)
        item->state = entry->state & item->stateMask;
    return 1;
}

// Writing ---------------------------------------------------------------------

// Stores a text or a callback mark; false when memory fails.
static bool WriteText(char **stored, WORD *length, BYTE *callbackFlags, int *textWidth, const char *text)
{
    // The mark replaces the text, so the stored copy is dropped. Clearing cannot fail.
    if (text == LPSTR_TEXTCALLBACKA) {
        TreeList_StoreText(stored, length, nullptr);
        *callbackFlags |= TLCB_TEXT;
    } else {
        // On failure the old text, its callback flag and its width stay. Otherwise the width is
        // reset, since it was that of the old text.
        if (!TreeList_StoreText(stored, length, text))
            return false;
        *callbackFlags &= ~TLCB_TEXT;
    }
    *textWidth = 0;
    return true;
}

// Carries out a changed selected bit as a selection; false when refused.
static bool ApplySelectedBit(TreeListState *state, UINT item, int column, bool select)
{
    // With multiple selection the item is added to those selected; without it, it replaces them.
    if (select)
        return TreeList_Select(state, item, column, TVC_UNKNOWN |
                               (state->exStyle & TL_EX_MULTISELECT ? 0 : TL_SEL_REPLACE)) != 0;
    // Toggling clears the bit because the callers come here only when the wanted bit differs from
    // the current one.
    if ((state->exStyle & TL_EX_MULTISELECT) && item != state->selectedItem)
        return TreeList_ToggleSelection(state, item, TVC_UNKNOWN) != 0;
    // Taking the selection from the current item means selecting item 0, that is, none.
    if (item == state->selectedItem)
        return TreeList_Select(state, 0, 0, TVC_UNKNOWN) != 0;
    return true;
}

// The state part of a write on an item; returns false when the item went
// away or an expand was refused.  `visible` is set when the row needs a repaint.
static bool WriteItemState(TreeListState *state, UINT item, UINT value, UINT mask, bool deferred,
                           bool *visible)
{
    TreeListItem *entry = state->items[item];
    if (state->style & TL_STYLE_SINGLEEXPAND)
        mask &= ~TVIS_EXPANDED;
    UINT old = entry->state;
    // Merges the masked bits and notes which of them differ: state 0x1002 with value 0x2000 and
    // mask 0xF000 becomes 0x2002, and the changed bits are 0x3000.
    UINT wanted = (old & ~mask) | (value & mask);
    UINT changed = old ^ wanted;
    // Selection and expansion are carried out below, not stored directly.
    entry->state = (wanted & ~(TVIS_SELECTED | TVIS_EXPANDED)) | (old & (TVIS_SELECTED | TVIS_EXPANDED));
    // An item without children has nothing to expand, so the bit is stored directly. Flipping it
    // is right because the state still holds the old value and `changed` says the new one differs.
    if (!entry->firstChild && (changed & TVIS_EXPANDED))
        entry->state ^= TVIS_EXPANDED;
    if (changed & (0x04 | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK))
        *visible = true;
    // These bits can change how the text is drawn, so its width has to be measured again.
    if (changed & (TVIS_FOCUSED | TVIS_DROPHILITED | TVIS_BOLD)) {
        entry->textWidth = 0;
        *visible = true;
    }
    if (changed & TVIS_STATEIMAGEMASK) {
        // Hiding or showing an item changes which rows exist, so a repaint would not be enough.
        if ((state->exStyle & TL_EX_HIDEITEMS) && (changed & TL_STATE_HIDDEN))
            TreeList_RebuildRowsNear(state, entry->previous, entry->parent);
        // The hidden bit is taken out before the check test, so hiding an item is not mistaken for
        // checking it.
        UINT checkState = state->exStyle & TL_EX_HIDEITEMS ? wanted & ~TL_STATE_HIDDEN : wanted;
        if (TreeList_IsChecked(state, checkState))
            state->lastChecked = item;
        else if (state->lastChecked == item)
            state->lastChecked = 0;
    }
    // The merge bits sit in the upper half of the state, hence the shift. A change there repaints
    // the whole row rather than one cell.
    UINT mergeBits = static_cast<UINT>(state->mergeEffective) << 16;
    if (changed & mergeBits) {
        if (deferred)
            TreeList_QueueDeferredOp(state, TLOP_REPAINTROW, item, 0);
        else
            TreeList_RepaintRow(state, item);
    }
    // When the selection is refused the expansion is skipped as well, but the write still succeeds
    // as long as the item exists.
    if ((changed & TVIS_SELECTED) && !ApplySelectedBit(state, item, 0, (wanted & TVIS_SELECTED) != 0))
        return TreeList_Item(state, item) != nullptr;
    // The selection may have led to the item's removal, so the old pointer is not used again.
    entry = TreeList_Item(state, item);
    if (!entry)
        return false;
    if ((changed & TVIS_EXPANDED) && entry->firstChild) {
        UINT action = wanted & TVIS_EXPANDED ? TVE_EXPAND : TVE_COLLAPSE;
        if (wanted & TVIS_EXPANDPARTIAL)
            action |= TVE_EXPANDPARTIAL;
        if (TreeList_ExpandCore(state, item, action) < 0)
            return false;
    }
    return TreeList_Item(state, item) != nullptr;
}

// Writes the fields named in the mask to an item or a cell and asks for one repaint at the end.
// Returns 0 on failure, and parts written before the failing one stay written.
LRESULT TreeList_SetItem(TreeListState *state, const TVITEMA *request)
{
    UINT item;
    int column;
    TreeListItem *entry = AddressedItem(state, request, &item, &column);
    if (!entry)
        return 0;
    UINT mask = request->mask;
    // Refused here because TreeList_StoreText would take null as an order to clear the text.
    if ((mask & TVIF_TEXT) && !request->pszText)
        return 0;
    UINT value = request->state, stateMask = request->stateMask;
    bool deferred = (mask & TLIF_DEFERRED) != 0;
    // A deferred write queues selection and expansion and removes them from the mask, so they are
    // not carried out twice. For value 0x20 with mask 0x22 on an item that has neither bit, the
    // queued value is 0x00220020. A raw cell write is left out because it does not touch the
    // item's state.
    if (deferred && (mask & TVIF_STATE) && (column == 0 || !(mask & TLIF_RAWSTATE))) {
        UINT bits = stateMask & (TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
        UINT current = entry->state & bits;
        if ((value & bits) != current) {
            stateMask &= ~bits;
            TreeList_QueueDeferredOp(state, TLOP_SETSTATE, item, (value & bits) | (bits << 16));
        }
    }
    bool visible = false;
    // Even a cell request writes the item's value here, to match TreeList_GetItem.
    if (mask & TVIF_PARAM)
        entry->lParam = request->lParam;
    if (column > 0) {
        TreeListCell *cell = TreeList_CellCreate(state, item, column);
        if (!cell)
            return 0;
        if (mask & TVIF_IMAGE) {
            visible |= cell->image != request->iImage;
            cell->image = request->iImage;
            if (request->iImage == TL_IMAGE_CALLBACK)
                cell->callbackFlags |= TLCB_IMAGE;
            else
                cell->callbackFlags &= ~TLCB_IMAGE;
        }
        if ((mask & TVIF_TEXT) &&
            !WriteText(&cell->text, &cell->textLength, &cell->callbackFlags, &cell->textWidth, request->pszText))
            return 0;
        visible |= (mask & TVIF_TEXT) != 0;
        if (mask & TVIF_STATE) {
            // Splits the mask between cell and item. With 0x12 the cell gets 0x10 (bold) and the
            // item 0x02 (selected); a raw write gives the cell the whole mask and the item
            // nothing.
            UINT cellMask = mask & TLIF_RAWSTATE ? stateMask : stateMask & ~0xE2u;
            UINT old = cell->state;
            cell->state = (old & ~cellMask) | (value & cellMask);
            if (old != cell->state) {
                visible = true;
                cell->textWidth = 0;
            }
            UINT itemMask = mask & TLIF_RAWSTATE ? 0 : stateMask & 0xE2;
            // Selection is carried out here rather than in WriteItemState because the column
            // matters in cell select mode, while WriteItemState passes column 0. The bit is then
            // dropped from the mask so that it is not applied twice.
            if ((itemMask & TVIS_SELECTED) && ((value ^ entry->state) & TVIS_SELECTED)) {
                int selectColumn = state->exStyle & TL_EX_CELLSELECT ? column : 0;
                ApplySelectedBit(state, item, selectColumn, (value & TVIS_SELECTED) != 0);
                itemMask &= ~TVIS_SELECTED;
            }
            // The selection just made may have removed the item, and WriteItemState needs a live
            // one.
            if (itemMask && TreeList_Item(state, item) &&
                !WriteItemState(state, item, value, itemMask, deferred, &visible))
                return 0;
        }
    } else {
        if (mask & TVIF_IMAGE) {
            visible |= entry->image != request->iImage && state->lists[TL_LIST_NORMAL];
            ApplyImage(state, entry, request->iImage);
        }
        if (mask & TVIF_SELECTEDIMAGE) {
            // A new selected image changes nothing on screen while the item is not selected.
            visible |= entry->selectedImage != request->iSelectedImage && (entry->state & TVIS_SELECTED);
            ApplySelectedImage(entry, request->iSelectedImage);
        }
        if (mask & TVIF_CHILDREN) {
            // Comparing the flags before and after shows whether the button changed, whatever
            // value was passed.
            BYTE before = entry->flags;
            ApplyChildrenValue(entry, request->cChildren);
            visible |= before != entry->flags;
        }
        if ((mask & TVIF_TEXT) &&
            !WriteText(&entry->text, &entry->textLength, &entry->callbackFlags, &entry->textWidth, request->pszText))
            return 0;
        visible |= (mask & TVIF_TEXT) != 0;
        if ((mask & TVIF_STATE) && !WriteItemState(state, item, value, stateMask, deferred, &visible))
            return 0;
    }
    // Selecting and expanding can end with the item gone, which is reported as 0 and leaves
    // nothing to repaint.
    entry = TreeList_Item(state, item);
    if (!entry)
        return 0;
    // Row numbers in items start at 1, so 0 means the item is in no row and needs no repaint.
    if (visible && entry->row) {
        if (deferred)
            TreeList_QueueDeferredOp(state, TLOP_REPAINTCELL, item, column);
        else
            TreeList_RepaintCell(state, item, column);
    }
    return 1;
}

// Bulk update, count and search -------------------------------------------------

// Calls `visit` for each item of the scopes; stops when it returns false.
template <typename Visit>
static void ForEachInScope(TreeListState *state, UINT item, UINT scopes, Visit visit)
{
    // TL_ROOT is no real item: it has no entry, parents or siblings, so the descendants scope is
    // the one that counts and it covers the whole tree.
    if (item == TL_ROOT) {
        if (!(scopes & TL_SCOPE_DESCENDANTS))
            return;
        for (UINT next = state->firstRoot; next; next = TreeList_NextPreOrder(state, next, 0))
            if (!visit(next))
                return;
        return;
    }
    // The order is the item, its ancestors from the parent up, its siblings and then its
    // descendants. Apart from the root case, `item` must be live, since its entry is read
    // directly.
    if ((scopes & TL_SCOPE_ITEM) && !visit(item))
        return;
    if (scopes & TL_SCOPE_ANCESTORS) {
        for (UINT up = state->items[item]->parent; up; up = state->items[up]->parent)
            if (!visit(up))
                return;
    }
    if (scopes & TL_SCOPE_SIBLINGS) {
        const TreeListItem *parent = TreeList_Item(state, state->items[item]->parent);
        for (UINT sibling = parent ? parent->firstChild : state->firstRoot; sibling;) {
            // The next sibling is read before the visit, so the walk can go on if the visit
            // unlinks the current one.
            UINT next = state->items[sibling]->next;
            if (sibling != item && !visit(sibling))
                return;
            sibling = next;
        }
    }
    if (scopes & TL_SCOPE_DESCENDANTS) {
        for (UINT next = state->items[item]->firstChild; next; next = TreeList_NextPreOrder(state, next, item))
            if (!visit(next))
                return;
    }
}

// The scope bits share the mask with the field bits, so they have to be removed before a request
// goes to TreeList_SetItem.
constexpr UINT kScopeBits = TL_SCOPE_SIBLINGS | TL_SCOPE_ITEM | TL_SCOPE_ANCESTORS | TL_SCOPE_DESCENDANTS;

// Applies one request to the items of the scopes. Returns the number of successful writes, -1 for
// an unknown start item and 0 for a null request.
LRESULT TreeList_SetItemEx(TreeListState *state, TVITEMA *request)
{
    if (!request)
        return 0;
    UINT start = TL_Handle(request->hItem);
    if (start != TL_ROOT && !TreeList_Item(state, start))
        return -1;
    TVITEMA saved = *request;
    UINT scopes = request->mask & kScopeBits;
    // The conditions are bits 16 to 19 of the state mask, so they are also part of `high` and
    // `low` below.
    UINT conditions = request->stateMask & 0xF0000;
    UINT high = saved.stateMask & 0xFFFF0000;
    UINT low = saved.stateMask >> 16;
    LRESULT changed = 0;
    ForEachInScope(state, start, scopes, [&](UINT item) {
        const TreeListItem *entry = TreeList_Item(state, item);
        if (!entry)
            return true;
        TVITEMA one = saved;
        one.mask &= ~kScopeBits;
        one.hItem = TL_ItemHandle(item);
        UINT own = entry->state;
        // An item is skipped when every bit under `high` differs from the wanted state; one equal
        // bit lets it through. The tested bits are then taken out of the write mask, so they act
        // as a condition and are not stored.
        if (conditions & TL_IF_ANYHIGHBIT) {
            one.stateMask &= ~high;
            if (((own ^ saved.state) & high) == high)
                return true;
        } else if (conditions & TL_IF_ANYLOWBIT) {
            // The same test on the item's lower half, against the wanted bits moved down by 16.
            one.stateMask &= ~high;
            if (((own ^ (saved.state >> 16)) & low) == low)
                return true;
        } else if (conditions & TL_TAKE_OWNHIGHBITS) {
            // Copies the item's own upper bits into its lower half, limited to the mask.
            one.stateMask |= low;
            one.state = (one.state & ~low) | ((own >> 16) & low);
        }
        // Sends the item's lower bits to the upper half. As `own` was read before the write, this
        // and the step above together exchange the two halves under the mask.
        if (conditions & TL_SWAP_HALVES) {
            UINT swapped = high >> 16;
            one.state = (one.state & ~high) | ((own & swapped) << 16);
        }
        // Counts the writes that succeed, even if they leave the item as it was.
        if (TreeList_SetItem(state, &one))
            ++changed;
        return true;
    });
    *request = saved;
    return changed;
}

// The tests are alternatives: one that holds is enough, and with no test bit set nothing matches.
// FindTestsHold works the other way round and needs each requested test to hold.
static bool Matches(const TreeListItem *entry, const TVITEMA &match)
{
    return ((match.mask & TL_MATCH_STATE) && (entry->state & match.stateMask) == (match.state & match.stateMask)) ||
           ((match.mask & TL_MATCH_PARAM) && entry->lParam == match.lParam) ||
           ((match.mask & TL_MATCH_IMAGE) && entry->image == match.iImage) || (match.mask & TL_MATCH_ALL);
}

LRESULT TreeList_CountItems(TreeListState *state, const TVITEMA *match)
{
    if (!match)
        return -1;
    UINT start = TL_Handle(match->hItem);
    if (start != TL_ROOT && !TreeList_Item(state, start))
        return -1;
    LRESULT count = 0;
    // From the root the whole tree is counted, whatever scope bits are set.
    ForEachInScope(state, start, start == TL_ROOT ? TL_SCOPE_DESCENDANTS : match->mask & kScopeBits,
                   [&](UINT item) {
                       count += Matches(state->items[item], *match);
                       return true;
                   });
    return count;
}

// An item passes unless a requested test fails, so with no test flags the first item looked at is
// the answer.
static bool FindTestsHold(TreeListState *state, UINT item, const TreeListFindArg &arg)
{
    const TreeListItem *entry = state->items[item];
    if ((arg.flags & TL_FIND_PARAM) && entry->lParam != arg.itemData)
        return false;
    if ((arg.flags & TL_FIND_STATE) && ((arg.state ^ entry->state) & arg.stateMask))
        return false;
    if (arg.flags & TL_FIND_TEXT) {
        // Without columns the limit is 1, so the item's own text in column 0 can still be
        // searched.
        if (arg.column < 0 || arg.column >= (state->columnCount > 0 ? state->columnCount : 1) || !arg.text)
            return false;
        const char *text = TreeList_ItemText(state, item, arg.column, true);
        // Getting the text may ask the owner, so the item is looked up again before going on. The
        // lengths must agree: a matching beginning is not a hit.
        if (!TreeList_Item(state, item) || strlen(text) != strlen(arg.text))
            return false;
        if (arg.flags & TL_FIND_NOCASE ? TreeList_CompareNoCase(text, arg.text) != 0 : strcmp(text, arg.text) != 0)
            return false;
    }
    return true;
}

LRESULT TreeList_FindItemText(TreeListState *state, UINT start, TreeListFindArg *arg)
{
    if (!arg)
        return 0;
    UINT flags = arg->flags;
    UINT item;
    // The flags choose where to begin: at the first child, at the next sibling or at the start
    // item itself, which is then tested too.
    if (flags & TL_FIND_FROMCHILD) {
        if (start == TL_ROOT)
            item = state->firstRoot;
        else if (const TreeListItem *entry = TreeList_Item(state, start))
            item = entry->firstChild;
        else
            return 0;
    } else if (start == TL_ROOT) {
        // The root cannot be tested and has no sibling, so without the child flag it is accepted
        // only as the start of a subtree search.
        if (!(flags & TL_FIND_SUBTREE) || (flags & TL_FIND_FROMNEXT))
            return 0;
        item = state->firstRoot;
    } else {
        const TreeListItem *entry = TreeList_Item(state, start);
        if (!entry)
            return 0;
        item = flags & TL_FIND_FROMNEXT ? entry->next : start;
    }
    if (!(flags & TL_FIND_SUBTREE)) {
        // Without the subtree flag the search stays among the siblings. The item is looked up
        // again after each test because the test may have removed it.
        for (; item; item = TreeList_Item(state, item) ? state->items[item]->next : 0)
            if (FindTestsHold(state, item, *arg))
                return item;
        return 0;
    }
    // Bits 8 to 15 hold the maximum plus one: a field of 3 gives 2, so levels 0 and 1 can be
    // reached by descending. A field of 0 gives -1 and no children are entered.
    int maxLevel = static_cast<int>((flags >> 8) & 0xFF) - 1;
    int minLevel = static_cast<int>((flags >> 16) & 0xFF);
    bool inRows = (flags & TL_FIND_INROWS) != 0;
    // A relative search takes its minimum from the start item, which must lie below the maximum
    // and, for a row search, have a row. The level is also written back into the caller's flags,
    // cut to 8 bits.
    if (flags & TL_FIND_RELATIVE) {
        const TreeListItem *entry = TreeList_Item(state, item);
        if (!entry || (inRows && !entry->row) || entry->level >= maxLevel)
            return 0;
        minLevel = entry->level;
        arg->flags = (flags & ~0xFF0000u) | (static_cast<UINT>(minLevel & 0xFF) << 16);
    }
    while (item) {
        if (FindTestsHold(state, item, *arg))
            return item;
        const TreeListItem *entry = TreeList_Item(state, item);
        if (!entry)
            return 0;
        // The maximum level is exclusive: children are entered only while
        // they stay below it.
        bool enter = entry->firstChild && entry->level + 1 < maxLevel &&
                     (!inRows || (entry->row && (entry->state & TVIS_EXPANDED)));
        if (enter) {
            item = entry->firstChild;
            continue;
        }
        // On to the next sibling, climbing while siblings run out; the walk
        // never climbs above the minimum level, and a walk relative to its
        // start item stays inside that item's subtree.
        for (;;) {
            entry = state->items[item];
            // In a relative search an item at the minimum level is the start item, so its siblings
            // are not taken.
            if (entry->next && (entry->level > minLevel || !(flags & TL_FIND_RELATIVE))) {
                item = entry->next;
                break;
            }
            item = entry->parent;
            if (!item)
                return 0;
            // With an absolute minimum of 1, climbing from level 2 to level 1 goes on with the
            // siblings there, while reaching level 0 ends the search.
            int level = state->items[item]->level;
            if (level < minLevel || (level == minLevel && (flags & TL_FIND_RELATIVE)))
                return 0;
        }
    }
    return 0;
}

// Relations -----------------------------------------------------------------------

static UINT RowItem(const TreeListState *state, int row)
{
    // Rows count from 0 here, and a row outside the table gives 0. Callers can therefore pass a
    // neighbouring row without checking it.
    return row >= 0 && static_cast<UINT>(row) < state->rowCount ? state->rows[row] : 0;
}

// The starting item is not tested, so feeding each result back in walks through the selected items
// without repeating one.
static UINT NextSelectedFrom(const TreeListState *state, UINT item, UINT top)
{
    for (UINT next = TreeList_NextPreOrder(state, item, top); next; next = TreeList_NextPreOrder(state, next, top))
        if (state->items[next]->state & TVIS_SELECTED)
            return next;
    return 0;
}

// With multiple selection the focus item comes first and the selected item stands in for it.
// Otherwise a single selected item wins, and the focus item is used when none or several are
// selected.
static UINT FocusItem(const TreeListState *state)
{
    if (state->exStyle & TL_EX_MULTISELECT)
        return state->focusItem ? state->focusItem : state->selectedItem;
    return state->selectedCount == 1 ? state->selectedItem : state->focusItem;
}

LRESULT TreeList_GetNextItem(TreeListState *state, UINT code, UINT item)
{
    bool root = item == TL_ROOT;
    const TreeListItem *entry = root ? nullptr : TreeList_Item(state, item);
    // The listed codes ask about the control as a whole and ignore `item`. For the others this
    // check ensures that `entry` is set unless the root was given, so the branches below test only
    // for the root.
    bool needsItem = code != TVGN_ROOT && code != TVGN_FIRSTVISIBLE && code != TVGN_DROPHILITE &&
                     code != TVGN_CARET && code != TVGN_LASTVISIBLE && code != TLGN_DROPHILITECOLUMN &&
                     code != TLGN_CARETCOLUMN && code != TLGN_FIRSTSCROLLED && code != TLGN_FOCUS &&
                     code != TLGN_FOCUSCOLUMN && code != TLGN_FIXEDROWEND;
    if (needsItem && !root && !entry)
        return 0;
    // The child's index travels in the code itself and starts at 0. Running out of children leaves
    // 0, while an index above 0x3FFFFF falls through to the switch.
    if ((code & 0xFF000000) == TLGN_CHILDNUMBER && (code & 0xFFFFFF) <= 0x3FFFFF) {
        UINT n = code & 0x3FFFFF;
        UINT child = root ? state->firstRoot : entry->firstChild;
        for (; child && n > 0; --n)
            child = state->items[child]->next;
        return child;
    }
    // Counts forward from the item: 0 is the item itself, 2 the second one after it.
    if ((code & 0xFF000000) == TLGN_NTHSIBLING) {
        if (root)
            return 0;
        UINT n = code & 0xFFFFFF;
        UINT sibling = item;
        for (; sibling && n > 0; --n)
            sibling = state->items[sibling]->next;
        return sibling;
    }
    switch (code) {
    case TVGN_NEXT:
        return root ? 0 : entry->next;
    case TVGN_PREVIOUS:
        return root ? 0 : entry->previous;
    case TVGN_PARENT:
        return root ? 0 : entry->parent;
    case TVGN_CHILD:
        return root ? state->firstRoot : entry->firstChild;
    case TVGN_FIRSTVISIBLE:
        return RowItem(state, state->firstRow);
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        int step = code == TVGN_NEXTVISIBLE ? 1 : -1;
        if (root) {
            const TreeListItem *first = TreeList_Item(state, state->firstRoot);
            // From the root the answer is the first root item, but only when its row comes after
            // the first row shown.
            return code == TVGN_NEXTVISIBLE && first && static_cast<int>(first->row) - 1 > state->firstRow
                       ? state->firstRoot : 0;
        }
        // Turns the item's row into a 0-based one; an item without a row gives -1. With firstRow
        // 10 and partialRows 5, items in rows 10 to 14 are accepted, and the item after row 14 is
        // still returned although it lies outside that range.
        int row = static_cast<int>(entry->row) - 1;
        if (row < state->firstRow || row >= state->firstRow + state->partialRows)
            return 0;
        return RowItem(state, row + step);
    }
    case TVGN_DROPHILITE:
        return state->hotItem;
    case TVGN_CARET:
        return state->selectedItem;
    case TVGN_LASTVISIBLE:
        return RowItem(state, static_cast<int>(state->rowCount) - 1);
    case TLGN_NEXTSELECTED:
        if (root) {
            // With one item selected the answer is known without walking the tree.
            if (state->selectedCount == 1)
                return state->selectedItem;
            const TreeListItem *first = TreeList_Item(state, state->firstRoot);
            // The first root item needs its own test, because NextSelectedFrom begins after the
            // item it is given.
            if (first && (first->state & TVIS_SELECTED))
                return state->firstRoot;
            return state->firstRoot ? NextSelectedFrom(state, state->firstRoot, 0) : 0;
        }
        return NextSelectedFrom(state, item, 0);
    case TLGN_DROPHILITECOLUMN:
        return state->hotColumn;
    case TLGN_CARETCOLUMN:
        return state->selectedColumn;
    case TLGN_FIRSTSCROLLED:
        // options[4] is added to the first row here, while TLGN_FIXEDROWEND takes it as a row
        // index by itself.
        return RowItem(state, state->firstRow + static_cast<int>(state->options[4]));
    case TLGN_FOCUS:
        return FocusItem(state);
    case TLGN_FOCUSCOLUMN:
        // Makes the same choice as FocusItem, so that the column belongs to the item TLGN_FOCUS
        // returns.
        if (state->exStyle & TL_EX_MULTISELECT)
            return state->focusItem ? state->focusColumn : state->selectedColumn;
        return state->selectedCount == 1 ? state->selectedColumn : state->focusColumn;
    case TLGN_NEXTSELECTEDINSUBTREE:
        if (root) {
            const TreeListItem *first = TreeList_Item(state, state->firstRoot);
            if (!first)
                return 0;
            return first->state & TVIS_SELECTED ? state->firstRoot : NextSelectedFrom(state, state->firstRoot, 0);
        }
        // The item is both start and limit, so the search stays among its descendants.
        return NextSelectedFrom(state, item, item);
    case TLGN_LASTCHILD:
        return root ? state->lastRoot : entry->lastChild;
    case TLGN_NEXTPREORDER:
        // The root gives the first item, so a caller can begin with TL_ROOT and pass each result
        // back until 0 to visit the whole tree.
        return root ? state->firstRoot : TreeList_NextPreOrder(state, item, 0);
    case TLGN_FIXEDROWEND:
        return RowItem(state, static_cast<int>(state->options[4]));
    case TLGN_NEXTCHECKED: {
        // The given item is not tested itself, but from the root the first root item is.
        UINT next = root ? state->firstRoot : TreeList_NextPreOrder(state, item, 0);
        for (; next; next = TreeList_NextPreOrder(state, next, 0))
            if (TreeList_IsChecked(state, state->items[next]->state))
                return next;
        return 0;
    }
    case TLGN_LEVEL:
        // Root items have level 0 too, so this result does not tell them from TL_ROOT.
        return root ? 0 : entry->level;
    default:
        return state->firstRoot;  // TVGN_ROOT and the unlisted codes
    }
}
