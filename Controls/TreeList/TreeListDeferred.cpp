// The tree list's notifications to its parent and its queue of work that
// must run on the window's own thread (drained by TLM_RUNDEFERRED).
#include "Controls/TreeList/TreeListState.h"

#include <cstdlib>
#include <cstring>

// Carries the tree list's traffic with its parent window and holds work back for the window's own
// thread. TreeList_QueueDeferredOp appends to a linked list in the state record and posts
// TLM_RUNDEFERRED once; TreeList_RunDeferred then takes the nodes off in order and hands them to
// RunOne. Notifications go through TreeList_NotifyParent, which gives up the critical section
// while the parent runs and takes it back to the same depth. Another thread or the parent may
// therefore change the tree meanwhile, so item pointers must be looked up again after a
// notification.
int TreeList_Unlock(TreeListState *state)
{
    if (state->lockHolder != GetCurrentThreadId())
        return 0;
    int released = state->lockDepth;
    state->lockDepth = 0;
    state->lockHolder = 0;
    for (int level = 0; level < released; ++level)
        LeaveCriticalSection(&state->lock);
    return released;
}

// Takes the depth that TreeList_Unlock returned, so the two must be paired on one thread. A depth
// of 2 enters the section twice; 0, the answer to a thread that held nothing, does nothing. The
// holder and depth are written after the section is entered, because until then they belong to
// another thread.
void TreeList_Relock(TreeListState *state, int released)
{
    if (released <= 0)
        return;
    for (int level = 0; level < released; ++level)
        EnterCriticalSection(&state->lock);
    state->lockDepth = released;
    state->lockHolder = GetCurrentThreadId();
}

// A replacement must return zeroed memory that free() accepts: the queue never sets a new node's
// next pointer, and it releases nodes with free().
static void *(*g_allocNode)(size_t, size_t) = calloc;

void TreeList_SetDeferredAllocator(void *(*allocate)(size_t count, size_t size))
{
    g_allocNode = allocate ? allocate : calloc;
}

LRESULT TreeList_NotifyParent(TreeListState *state, NMHDR *record, int code)
{
    HWND hwnd = state->hwnd;
    record->hwndFrom = hwnd;
    record->idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(hwnd, GWLP_ID));
    record->code = static_cast<UINT>(code);
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    // Holding the section across SendMessageA could deadlock if the parent's handler waits for a
    // thread that needs the tree.
    int released = TreeList_Unlock(state);
    LRESULT answer = SendMessageA(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
    TreeList_Relock(state, released);
    return answer;
}

// Fills a notification record for an item or, with a column above 0, one of its cells; cChildren
// carries the column. For an item that no longer exists the handle and column are still set, while
// state and lParam stay zero.
void TreeList_FillNotifyItem(TreeListState *state, TVITEMA *out, UINT item, int column)
{
    memset(out, 0, sizeof *out);
    out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_CELL;
    out->hItem = TL_ItemHandle(item);
    out->cChildren = column;
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return;
    out->state = entry->state;
    if (column > 0) {
        const TreeListCell *cell = TreeList_Cell(state, item, column);
        // The mask 0xE2 covers TVIS_SELECTED and the three expansion bits, which a cell takes from
        // its item; the other bits come from the cell. Item state 0x30 with cell state 0x06 gives
        // 0x20 | 0x04 = 0x24.
        out->state = (entry->state & 0xE2) | (cell ? cell->state & ~0xE2u : 0);
    }
    out->stateMask = 0xFFFFFFFF;
    out->lParam = entry->lParam;
}

void TreeList_QueueDeferredOp(TreeListState *state, int operation, UINT_PTR arg1, UINT_PTR arg2)
{
    // A run of row rebuilds, as a worker's many insertions queue them, is
    // one rebuild: from the same anchor (each insert under a parent whose new
    // rows are not built yet names that parent), or of all rows once any of
    // them asks for all.  Run one by one, each would rebuild the parent's
    // whole subtree again.
    TreeListDeferredOp *tail = state->queueTail;
    // Only the tail is compared, so a rebuild never moves ahead of other work queued after an
    // earlier rebuild. With anchor 5 at the tail, another 5 is dropped, a 0 turns the tail into 0,
    // and a 7 gets its own node.
    if (operation == TLOP_REBUILDROWS && tail && tail->operation == TLOP_REBUILDROWS &&
        (arg1 == 0 || tail->arg1 == 0 || arg1 == tail->arg1)) {
        if (arg1 != tail->arg1)
            tail->arg1 = 0;
        return;
    }
    auto *node = static_cast<TreeListDeferredOp *>(g_allocNode(1, sizeof(TreeListDeferredOp)));
    if (node) {
        node->operation = operation;
        node->arg1 = arg1;
        node->arg2 = arg2;
        if (state->queueTail)
            state->queueTail->next = node;
        else
            state->queueHead = node;
        state->queueTail = node;
    } else if (operation == TLOP_SELCHANGED) {
        // Without memory for a node the work is still done: a selection
        // change is kept in the state record (the latest one wins), any
        // other operation becomes a full refresh after the queue.
        state->lostSelChange = true;
        state->lostSelItem = arg1;
        state->lostSelParam = arg2;
    } else {
        state->lostRefresh = true;
    }
    // One message serves the whole queue: ten operations queued before it arrives still post it
    // once.
    if (!state->deferredPosted) {
        state->deferredPosted = true;
        PostMessageA(state->hwnd, TLM_RUNDEFERRED, 0, 0);
    }
}

// Reports the item in itemOld and leaves itemNew without a handle. The lParam comes from the queue
// and not from the tree, so it is right even if the item has been deleted since.
static void SendDeferredSelChanged(TreeListState *state, UINT item, LPARAM param)
{
    NMTREEVIEWA record = {};
    record.action = 0;
    record.itemOld.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_CELL;
    record.itemOld.hItem = TL_ItemHandle(item);
    record.itemOld.state = TVIS_SELECTED;
    record.itemOld.stateMask = 0xFFFFFFFF;
    record.itemOld.pszText = LPSTR_TEXTCALLBACKA;
    record.itemOld.cchTextMax = -1;
    record.itemOld.lParam = param;
    record.itemNew.mask = record.itemOld.mask;
    record.itemNew.stateMask = 0xFFFFFFFF;
    record.itemNew.pszText = LPSTR_TEXTCALLBACKA;
    record.itemNew.cchTextMax = -1;
    TreeList_NotifyParent(state, &record.hdr, TVN_SELCHANGEDA);
}

static void RunOne(TreeListState *state, const TreeListDeferredOp &op)
{
    UINT item = static_cast<UINT>(op.arg1);
    switch (op.operation) {
    case TLOP_SETSTATE:
    case TLOP_SETSTATEQUIET: {
        TVITEMA change = {};
        change.mask = TVIF_STATE;
        change.hItem = TL_ItemHandle(item);
        // The second argument packs the new state in its low 16 bits and the state mask above
        // them: 0x00200020 sets TVIS_EXPANDED and touches no other bit.
        change.state = static_cast<UINT>(op.arg2) & 0xFFFF;
        change.stateMask = static_cast<UINT>(op.arg2) >> 16;
        // The former value is put back, not plain false, so a quiet change inside an already quiet
        // stretch does not end it.
        bool quiet = state->noExpandNotify;
        if (op.operation == TLOP_SETSTATEQUIET)
            state->noExpandNotify = true;
        TreeList_SetItem(state, &change);
        state->noExpandNotify = quiet;
        break;
    }
    case TLOP_EXPAND:
        // Here the first argument holds the expand flags and the second the item, the reverse of
        // most operations. The deferral bit is removed because this is the deferred run itself.
        TreeList_Expand(state, static_cast<UINT>(op.arg1) & ~TLE_DEFERRED, static_cast<UINT>(op.arg2));
        break;
    case TLOP_SELCHANGED:
        SendDeferredSelChanged(state, item, static_cast<LPARAM>(op.arg2));
        break;
    case TLOP_HSCROLLPOS:
        state->hScrollPos = static_cast<int>(op.arg2);
        TreeList_UpdateHScroll(state);
        TreeList_RepaintAll(state);
        break;
    case TLOP_FIRSTROW:
        TreeList_SetFirstRow(state, static_cast<int>(op.arg2));
        break;
    case TLOP_HSCROLLBAR:
        TreeList_UpdateHScroll(state);
        break;
    case TLOP_VSCROLLBAR:
        TreeList_UpdateVScroll(state);
        break;
    case TLOP_REBUILDROWS: {
        // An anchor that left the rows meanwhile rebuilds them all.
        const TreeListItem *anchor = TreeList_Item(state, item);
        // Rows count from 1, so a row of 0 means the item is not shown.
        TreeList_RebuildRows(state, anchor && anchor->row ? item : 0);
        break;
    }
    case TLOP_REPAINTCELL:
        TreeList_RepaintCell(state, item, static_cast<int>(op.arg2));
        break;
    case TLOP_REPAINTALL:
        TreeList_RepaintAll(state);
        break;
    case TLOP_REPAINTROW:
        TreeList_RepaintRow(state, item);
        break;
    }
}

// What was queued without a node: a full refresh and the latest selection
// change; their number.
static int RunLostOperations(TreeListState *state)
{
    int count = 0;
    if (state->lostRefresh) {
        // The flag is cleared before the work, so that a loss recorded while the work runs is not
        // wiped out afterwards.
        state->lostRefresh = false;
        // The rows come first because both scroll bars depend on them, and the refresh precedes
        // the selection report so the parent finds current rows.
        TreeList_RebuildRows(state, 0);
        TreeList_UpdateVScroll(state);
        TreeList_UpdateHScroll(state);
        TreeList_RepaintAll(state);
        ++count;
    }
    if (state->lostSelChange) {
        state->lostSelChange = false;
        SendDeferredSelChanged(state, static_cast<UINT>(state->lostSelItem), static_cast<LPARAM>(state->lostSelParam));
        ++count;
    }
    return count;
}

int TreeList_RunDeferred(TreeListState *state)
{
    int count = 0;
    state->runningDeferred = true;
    // The head is read afresh on every pass, so operations that a running one queues are done in
    // the same drain.
    while (TreeListDeferredOp *node = state->queueHead) {
        state->queueHead = node->next;
        if (!state->queueHead)
            state->queueTail = nullptr;
        // The node is copied, unlinked and freed before it runs, since the operation may call the
        // parent and come back to this queue.
        TreeListDeferredOp op = *node;
        free(node);
        RunOne(state, op);
        ++count;
    }
    count += RunLostOperations(state);
    state->runningDeferred = false;
    state->deferredPosted = false;
    return count;
}

// Drops the queued work without running it.
void TreeList_FreeDeferred(TreeListState *state)
{
    while (TreeListDeferredOp *node = state->queueHead) {
        state->queueHead = node->next;
        free(node);
    }
    state->queueTail = nullptr;
}

// Asks the parent for the parts named in the mask and leaves its reply in the caller's record.
// False means the item is missing, either from the start or because it was deleted while the
// parent ran.
bool TreeList_AskDispInfo(TreeListState *state, UINT item, int column, UINT mask,
                          NMTVDISPINFOA *answer)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return false;
    memset(answer, 0, sizeof *answer);
    TVITEMA &request = answer->item;
    request.mask = mask | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    request.hItem = TL_ItemHandle(item);
    request.state = entry->state;
    request.lParam = entry->lParam;
    if (column > 0) {
        request.mask |= TLIF_CELL;
        request.cChildren = column;
        const TreeListCell *cell = TreeList_Cell(state, item, column);
        request.state = (entry->state & 0xE2) | (cell ? cell->state & ~0xE2u : 0);
    }
    request.stateMask = 0xFFFFFFFF;
    if (mask & TVIF_TEXT) {
        // Items and cells have separate buffers, so one text of each kind can be in use together;
        // the next request of the same kind overwrites it.
        char *buffer = state->dispText[column > 0 ? 1 : 0];
        buffer[0] = '\0';
        request.pszText = buffer;
        request.cchTextMax = sizeof state->dispText[0] - 1;
    }
    TreeList_NotifyParent(state, &answer->hdr, TVN_GETDISPINFOA);
    return TreeList_Item(state, item) != nullptr;
}

// Never returns null. The result points to the stored text or to a shared buffer, so a caller that
// keeps it across another request or a change of the tree must copy it.
const char *TreeList_ItemText(TreeListState *state, UINT item, int column, bool mayAsk)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return "";
    const char *text;
    BYTE callbacks;
    if (column > 0) {
        TreeListCell *cell = TreeList_Cell(state, item, column);
        if (!cell)
            return "";
        text = cell->text;
        callbacks = cell->callbackFlags;
    } else {
        text = entry->text;
        callbacks = entry->callbackFlags;
    }
    if (!(callbacks & TLCB_TEXT))
        return text ? text : "";
    if (!mayAsk)
        return "";
    NMTVDISPINFOA answer;
    if (!TreeList_AskDispInfo(state, item, column, TVIF_TEXT, &answer) || !answer.item.pszText)
        return "";
    // The parent may answer with its own text in place of the buffer.
    char *buffer = state->dispText[column > 0 ? 1 : 0];
    // LPSTR_TEXTCALLBACKA is a marker and not a readable address, so it must not reach strncpy.
    if (answer.item.pszText != buffer && answer.item.pszText != LPSTR_TEXTCALLBACKA) {
        strncpy(buffer, answer.item.pszText, sizeof state->dispText[0] - 1);
        buffer[sizeof state->dispText[0] - 1] = '\0';
    }
    buffer[sizeof state->dispText[0] - 1] = '\0';
    return buffer;
}
