// The tree list's repaint operations, its scroll bars and its row height:
// what the tree operations and the columns call when rows, widths or sizes
// change.
#include "Controls/TreeList/TreeListState.h"

static bool MayPaint(const TreeListState *state) { return !state->redrawOff && IsWindow(state->hwnd); }

void TreeList_RepaintAll(TreeListState *state)
{
    if (MayPaint(state))
        InvalidateRect(state->hwnd, nullptr, FALSE);
}

static void InvalidateRows(TreeListState *state, int screen, int count, int left, int right)
{
    if (!MayPaint(state) || screen < 0)
        return;
    RECT rect = {left, state->headerHeight + screen * state->rowHeight, right,
                 state->headerHeight + (screen + count) * state->rowHeight};
    InvalidateRect(state->hwnd, &rect, FALSE);
}

void TreeList_RepaintRow(TreeListState *state, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (entry && entry->row)
        InvalidateRows(state, TreeList_ScreenRow(state, static_cast<int>(entry->row) - 1), 1, 0, state->clientWidth);
}

void TreeList_RepaintCell(TreeListState *state, UINT item, int column)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry || !entry->row)
        return;
    int left = 0, right = state->clientWidth;
    if (state->columnCount > 0 && column >= 0 && column < state->columnCount)
        TreeList_ColumnSpan(state, column, entry->state, &left, &right);
    InvalidateRows(state, TreeList_ScreenRow(state, static_cast<int>(entry->row) - 1), 1, left, right);
}

void TreeList_RepaintFromRow(TreeListState *state, int row)
{
    if (!MayPaint(state))
        return;
    int screen = TreeList_ScreenRow(state, row);
    if (screen < 0)
        screen = row < state->firstRow ? static_cast<int>(state->options[4]) : -1;
    if (screen < 0)
        return;
    RECT rect = {0, state->headerHeight + screen * state->rowHeight, state->clientWidth, state->clientHeight};
    InvalidateRect(state->hwnd, &rect, FALSE);
}

void TreeList_RepaintFromX(TreeListState *state, int x)
{
    if (!MayPaint(state))
        return;
    RECT rect = {x, 0, state->clientWidth, state->clientHeight};
    InvalidateRect(state->hwnd, &rect, FALSE);
}

void TreeList_RepaintColumn(TreeListState *state, int column)
{
    if (!MayPaint(state) || column < 0 || column >= state->columnCount)
        return;
    RECT rect = {state->edges[column] - state->hScrollPos, state->headerHeight,
                 state->edges[state->columns[column].nextColumn] - state->hScrollPos, state->clientHeight};
    InvalidateRect(state->hwnd, &rect, FALSE);
}

// Scroll bars and the header belong to the window's thread: a direct call
// from another thread leaves such updates to the deferred queue, so that it
// never waits for the window's thread while it holds the lock.
static bool OnOwnerThread(const TreeListState *state) { return GetCurrentThreadId() == state->ownerThread; }

static void SetVScroll(TreeListState *state, bool redraw)
{
    int rows = static_cast<int>(state->rowCount);
    // When the rows shrank under the first row, the first row moves up.
    int last = rows - state->wholeRows + 1;
    if (state->firstRow > last)
        state->firstRow = last > 0 ? last : 0;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (state->exStyle & TL_EX_VSCROLLALWAYS)
        info.fMask |= SIF_DISABLENOSCROLL;
    if (!(state->style & TL_STYLE_NOSCROLL)) {
        info.nMax = rows > 0 ? rows - 1 : 0;
        info.nPage = static_cast<UINT>(state->wholeRows > 0 ? state->wholeRows : 0);
        info.nPos = state->firstRow;
    }
    state->vScrollRows = state->rowCount;
    state->vScrollWhole = state->wholeRows;
    SetScrollInfo(state->hwnd, SB_VERT, &info, redraw && !state->redrawOff);
}

void TreeList_UpdateVScroll(TreeListState *state)
{
    if (!OnOwnerThread(state)) {
        TreeList_QueueDeferredOp(state, TLOP_VSCROLLBAR, 0, 0);
        return;
    }
    state->vScrollTick = TreeList_Now();
    SetVScroll(state, true);
}

// Rows that change in quick succession (a worker filling the tree) redraw
// the bar at most every kVScrollInterval ms; the values are set at once and
// the redraw is left to the deferred queue.
constexpr DWORD kVScrollInterval = 200;

void TreeList_UpdateVScrollThrottled(TreeListState *state)
{
    if (!OnOwnerThread(state)) {
        TreeList_QueueDeferredOp(state, TLOP_VSCROLLBAR, 0, 0);
        return;
    }
    if (state->rowCount == state->vScrollRows && state->wholeRows == state->vScrollWhole)
        return;
    // While the queue drains, a queued redraw would run in the same pass:
    // it is done at once.
    if (state->runningDeferred || TreeList_Now() - state->vScrollTick >= kVScrollInterval) {
        TreeList_UpdateVScroll(state);
        return;
    }
    int firstRow = state->firstRow;
    SetVScroll(state, false);
    TreeList_QueueDeferredOp(state, TLOP_VSCROLLBAR, 0, 0);
    if (state->firstRow != firstRow)
        TreeList_QueueDeferredOp(state, TLOP_REPAINTALL, 0, 0);
}

void TreeList_UpdateHScroll(TreeListState *state)
{
    if (!OnOwnerThread(state)) {
        TreeList_QueueDeferredOp(state, TLOP_HSCROLLBAR, 0, 0);
        return;
    }
    // Without columns the widest row content seen by the last paint decides.
    int total = state->columnCount > 0 ? state->edges[state->columnCount] : state->widestRow;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (!(state->style & TL_STYLE_NOSCROLL) && !(state->exStyle & TL_EX_NOHSCROLL) && total > state->clientWidth) {
        info.nMax = total - 1;
        info.nPage = static_cast<UINT>(state->clientWidth > 0 ? state->clientWidth : 0);
        info.nPos = state->hScrollPos;
    } else {
        state->hScrollPos = 0;
    }
    SetScrollInfo(state->hwnd, SB_HORZ, &info, !state->redrawOff);
}

void TreeList_SetFirstRow(TreeListState *state, int row)
{
    if (row < 0)
        row = 0;
    if (row == state->firstRow)
        return;
    state->firstRow = row;
    TreeList_UpdateVScroll(state);
    TreeList_RepaintAll(state);
}

void TreeList_ComputeRowHeight(TreeListState *state)
{
    if (state->rowHeightSet)
        return;
    int height = 8;
    if (state->checkImageHeight > height)
        height = state->checkImageHeight;
    int images[] = {state->stateImageHeight, state->fourthImageHeight, state->imageHeight};
    for (int image : images)
        if (image > height)
            height = image;
    height += 1;
    if (state->exStyle & (TL_EX_GRID | TL_EX_ALTROWS))
        height += 1;
    if (height < state->textHeight + 3)
        height = state->textHeight + 3;
    if (height < static_cast<int>(state->options[10]))
        height = static_cast<int>(state->options[10]);
    if (state->exStyle & TL_EX_GRID)
        height += 1;
    if ((state->style & TL_STYLE_EVENHEIGHT) && (height & 1))
        height += 1;
    if (height == state->rowHeight)
        return;
    state->rowHeight = height;
    TreeList_OnSize(state, state->clientWidth, state->clientHeight);
    TreeList_RepaintAll(state);
}
