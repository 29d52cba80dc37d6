// The tree list's columns: the column records, the header child, fixed and
// weighted widths with their redistribution, collapsing, the display order,
// merged columns, the header's notifications, size changes and the fonts.
#include "Controls/TreeList/TreeListState.h"

#include "WinKit/Fonts.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps the column records of the tree list and the header child in step and works out each
// column's width, edge and display order. A width change from a resize, an insert, a delete or a
// header drag goes to the column records first, then to the header, and last into the running
// sums, the edges and the scroll range. The header reports back the widths it is given, so a
// record must hold its new width before the header hears of it. Columns are numbered by header
// index, with the tree in column 0; the order array maps display positions to those numbers.
constexpr int kHeaderId = 1;
constexpr int kDefaultMinWidth = 16;
// Saved for a column that is collapsed while its width is 0, because a savedWidth of 0 would read
// as not collapsed.
constexpr int kCollapsedDefault = 100;
// The weight is stored in a BYTE, so larger requests are cut to this value.
constexpr int kMaxWeight = 255;
constexpr int kFitPadding = 8;

// savedWidth does two jobs: it is the width to restore and, by being non-zero, the collapsed mark.
// Code that collapses a column must therefore never store 0 in it.
bool IsCollapsed(const TreeListColumn &column) { return column.savedWidth != 0; }

// A fixed column has weight 0. A collapsed weighted column keeps its weight but neither gives nor
// takes width until it is expanded.
bool Participates(const TreeListColumn &column) { return column.weight > 0 && !IsCollapsed(column); }

// nominalWidth is what the sharing arithmetic works on and may fall below the minimum; only the
// shown width is held up. With a minimum of 40, a nominal 45 that loses 10 becomes 35 but shows
// 40, and gaining the 10 back shows 45 again. A minWidth without hasMin is stored but has no
// effect here.
int ShownWidth(const TreeListColumn &column)
{
    if (IsCollapsed(column))
        return 0;
    return column.hasMin && column.nominalWidth < column.minWidth ? column.minWidth : column.nominalWidth;
}

// Floor division that rounds towards minus infinity.
long long FloorDiv(long long a, long long b)
{
    // C++ division truncates towards zero, so a negative inexact quotient is one too high: -7 / 2
    // gives -3 and is lowered to -4. The width split needs the same rounding direction on both
    // sides of zero.
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The header answers this message with a change notification before SendMessageA returns, which
// leads back into TreeList_OnHeaderNotify. Callers store the width in the record beforehand, so
// that the report matches and is dropped.
void SetHeaderWidth(TreeListState *state, int column, int width)
{
    if (!state->header)
        return;
    HDITEMA item = {};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    SendMessageA(state->header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
}

void SendColumnWidth(TreeListState *state, int column)
{
    // The parent hears of widths only when the window has this extended style, so callers need not
    // test it themselves.
    if (!(state->exStyle & TL_EX_COLUMNWIDTHNOTIFY))
        return;
    TreeListColumnWidthNotify record = {};
    record.column = column;
    record.position = state->columns[column].position;
    record.left = state->edges[column];
    record.width = state->columns[column].width;
    TreeList_NotifyParent(state, &record.hdr, TLN_COLUMNWIDTH);
}

// Rebuilds the totals from the records instead of adjusting them, so it can be called at any point
// after a change. Weighted columns count with their nominal width, fixed ones with their shown
// width; a collapsed weighted column still counts in weightedCount but adds 0 to weightedSum.
void RecomputeSums(TreeListState *state)
{
    state->weightedCount = state->weightedSum = state->fixedSum = state->flagACount = 0;
    for (int i = 0; i < state->columnCount; ++i) {
        const TreeListColumn &column = state->columns[i];
        if (column.weight) {
            ++state->weightedCount;
            state->weightedSum += IsCollapsed(column) ? 0 : column.nominalWidth;
        } else {
            state->fixedSum += column.width;
        }
        state->flagACount += column.flagA ? 1 : 0;
    }
}

// Renumbers the display positions and next-column links from the order.
void LinkOrder(TreeListState *state)
{
    int count = state->columnCount;
    for (int position = 0; position < count; ++position) {
        int column = state->order[position];
        state->columns[column].position = static_cast<BYTE>(position);
        // The last displayed column links to the column count, so a walk along nextColumn ends as
        // soon as the link is no longer below columnCount. With the order 0, 2, 1 the links are 0
        // to 2, 2 to 1 and 1 to 3.
        state->columns[column].nextColumn = static_cast<BYTE>(position + 1 < count ? state->order[position + 1] : count);
    }
    state->order[count] = static_cast<BYTE>(count);
    if (count == 0)
        state->columns[0].nextColumn = 1;
}

// Applies every weighted column's shown width after a nominal change;
// returns whether any changed.
bool ApplyShownWidths(TreeListState *state, int except)
{
    bool any = false;
    for (int i = 0; i < state->columnCount; ++i) {
        TreeListColumn &column = state->columns[i];
        if (!column.weight || i == except)
            continue;
        int shown = ShownWidth(column);
        if (shown == column.width)
            continue;
        // Stored before the header is told, so that the header's own report finds an equal width
        // and does not start TrackColumn in the middle of the loop.
        column.width = static_cast<short>(shown);
        any = true;
        SetHeaderWidth(state, i, shown);
        SendColumnWidth(state, i);
    }
    return any;
}

// Shares a width change d among the weighted, not collapsed columns
// (except one); W picks the rotating start.
void Redistribute(TreeListState *state, int d, int W, int except = -1)
{
    // members maps the packed positions used by the split back to column numbers, because fixed,
    // collapsed and excepted columns leave gaps.
    int weights[TL_MAX_COLUMNS], members[TL_MAX_COLUMNS], shares[TL_MAX_COLUMNS];
    int n = 0;
    for (int i = 0; i < state->columnCount; ++i) {
        if (i != except && Participates(state->columns[i])) {
            members[n] = i;
            weights[n++] = state->columns[i].weight;
        }
    }
    if (n == 0 || d == 0)
        return;
    TreeList_SplitWidthChange(weights, n, d, W, shares);
    // The shares go to the nominal widths, even of columns already held at their minimum. Such a
    // column can show the same width before and after, in which case ApplyShownWidths skips it.
    for (int k = 0; k < n; ++k)
        state->columns[members[k]].nominalWidth = static_cast<short>(state->columns[members[k]].nominalWidth + shares[k]);
    ApplyShownWidths(state, except);
    RecomputeSums(state);
    if (d > 0)
        TreeList_RepaintAll(state);
}

// A result of 0 means that no column can take or give width; callers test for it before sharing,
// and an insert then uses the free client width instead.
int ParticipantWeights(const TreeListState *state)
{
    int sum = 0;
    for (int i = 0; i < state->columnCount; ++i)
        if (Participates(state->columns[i]))
            sum += state->columns[i].weight;
    return sum;
}

// Turns the header's justify bits into the stored form: 0 left, 1 centred, 2 right.
int AlignOf(int fmt)
{
    switch (fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        return 2;
    case HDF_CENTER:
        return 1;
    default:
        return 0;
    }
}

bool CreateHeader(TreeListState *state)
{
    int height = state->exStyle & TL_EX_NOHEADER ? 0 : GetSystemMetrics(SM_CYHSCROLL);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(state->hwnd, GWLP_HINSTANCE));
    // The header is moved left by the scroll position and widened by the same amount, so its items
    // line up with the scrolled rows while its right end still meets the client edge. As a result,
    // header client coordinates equal the unscrolled coordinates kept in edges.
    HWND header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP,
                                  -state->hScrollPos, 0, state->clientWidth + state->hScrollPos, height, state->hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), instance, nullptr);
    if (!header)
        return false;
    state->header = header;
    state->headerHeight = height;
    HIMAGELIST list = state->lists[TL_LIST_HEADER] ? state->lists[TL_LIST_HEADER] : state->lists[TL_LIST_NORMAL];
    SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(Font_GetStandard(0)), FALSE);
    // The row height comes first because TreeList_OnSize divides the rows area by it. The
    // unchanged client size makes OnSize skip the width sharing and only work out the rows area
    // again under the new header height.
    TreeList_ComputeRowHeight(state);
    TreeList_OnSize(state, state->clientWidth, state->clientHeight);
    return true;
}

void DestroyHeader(TreeListState *state)
{
    HWND header = state->header;
    // The field is cleared before the window is destroyed, so code that tests state->header
    // already sees no header while the destruction runs.
    state->header = nullptr;
    state->headerHeight = 0;
    if (header)
        DestroyWindow(header);
    TreeList_ComputeRowHeight(state);
    TreeList_OnSize(state, state->clientWidth, state->clientHeight);
}

// Repaints from the left of the first changed edge.
void RelayoutFrom(TreeListState *state)
{
    int before[TL_MAX_COLUMNS + 2];
    // The old edges must be copied before the recomputation overwrites them. The copy takes
    // TL_MAX_COLUMNS + 2 entries: one left edge per column, the right end of the last column and
    // the client limit.
    memcpy(before, state->edges, sizeof before);
    TreeList_RecomputeEdges(state);
    for (int i = 0; i <= state->columnCount; ++i) {
        if (before[i] != state->edges[i]) {
            int left = before[i] < state->edges[i] ? before[i] : state->edges[i];
            // Edges are measured from the unscrolled left side, so the scroll position is taken
            // off to get a client coordinate.
            TreeList_RepaintFromX(state, left - state->hScrollPos);
            break;
        }
    }
    TreeList_UpdateHScroll(state);
}

void ShiftColumnIndexes(TreeListState *state, int from, int by)
{
    int *indexes[] = {&state->selectedColumn, &state->hotColumn,         &state->focusColumn,
                      &state->editColumn,     &state->hoverCheckColumn, &state->pressedCheckColumn,
                      &state->tipColumn};
    // Index 0 and the negative "none" value stay as they are. After an insert at 2, a stored 3
    // becomes 4 and a 1 is kept; after deleting column 2 the call starts at 3, so 3 becomes 2.
    for (int *index : indexes)
        if (*index >= from && *index > 0)
            *index += by;
}

} // namespace

// Pure width arithmetic -------------------------------------------------------------

void TreeList_SplitWidthChange(const int *weights, int count, int d, int W, int *shares)
{
    // S is the number of weight units, and each unit stands for an equal part of the change.
    // Without a positive total the function returns with shares untouched, so callers must pass at
    // least one positive weight.
    int S = 0;
    for (int i = 0; i < count; ++i)
        S += weights[i];
    if (count <= 0 || S <= 0)
        return;
    if (count == 1) {
        shares[0] = d;
        return;
    }
    for (int i = 0; i < count; ++i)
        shares[i] = 0;
    // The unit where the split starts and the participant that holds it.
    int startUnit = ((W % S) + S) % S;
    int start = 0, unitsBefore = 0;
    // Finds the participant whose units include startUnit. The second modulo above keeps startUnit
    // in 0 to S - 1 even for a negative W, so the walk ends inside the array.
    while (unitsBefore + weights[start] <= startUnit)
        unitsBefore += weights[start++];
    // The units of the first participant that lie from startUnit on; its earlier units are served
    // last, after the wrap. For weights 1, 2, 1 and W = 6, startUnit is 2, so column 1 gets one
    // unit at the start and one at the end.
    int firstPart = unitsBefore + weights[start] - startUnit;
    // Walk the segments from the start unit, wrapping around; each gets the
    // change of its units by cumulative rounding, so the shares sum to d.
    long long units = 0, given = 0;
    auto give = [&](int index, int segment) {
        units += segment;
        // Rounding the running total rather than each share keeps the sum exact. With weights 1,
        // 2, 1, d = 3 and W = 5, the walk starts at participant 1: the totals after 2, 3 and 4
        // units are 1, 2 and 3, so each participant gets 1. The product is formed in long long to
        // avoid overflow.
        long long upTo = FloorDiv(units * d, S);
        shares[index] += static_cast<int>(upTo - given);
        given = upTo;
    };
    give(start, firstPart);
    for (int k = 1; k < count; ++k) {
        int index = (start + k) % count;
        give(index, weights[index]);
    }
    // Completes the circle when the start fell inside a participant. Only then has the unit count
    // reached S and the running total reached d.
    if (firstPart < weights[start])
        give(start, weights[start] - firstPart);
}

void TreeList_RecomputeEdges(TreeListState *state)
{
    int count = state->columnCount;
    int left = 0;
    for (int position = 0; position < count; ++position) {
        int column = state->order[position];
        state->edges[column] = left;
        // The first displayed column takes one pixel less unless its width is 0. Edges are stored
        // by column number although the walk goes by display position.
        left += state->columns[column].width - (position == 0 && state->columns[column].width > 0 ? 1 : 0);
    }
    // Closes the one-pixel gap that the shortened first column leaves. Widths 100 and 50 in a
    // client of 150 put the second edge at 99 and the end at 149, which is raised to 150.
    if (count > 0 && left == state->clientWidth - 1)
        ++left;
    state->edges[count] = left;
    state->edges[count + 1] = state->clientWidth + 1;
}

// Setup and teardown ------------------------------------------------------------------

void TreeList_InitColumns(TreeListState *state)
{
    state->columnCount = 0;
    // With no columns the link of record 0 still points past the count, so walks along nextColumn
    // stop at once.
    state->columns[0].nextColumn = 1;
    state->columns[0].minWidth = kDefaultMinWidth;
    state->order[0] = 0;
}

void TreeList_DestroyColumns(TreeListState *state)
{
    // Column 0 has no cell table; its text and state are held by the items themselves. The tables
    // have capacity + 1 slots because slot 0 is reserved for "no item", hence the inclusive loop,
    // and an empty slot reaches TreeList_FreeCell as null.
    for (int column = 1; column < TL_MAX_COLUMNS; ++column) {
        TreeListCell **table = state->cells[column];
        if (!table)
            continue;
        for (UINT item = 0; item <= state->capacity; ++item)
            TreeList_FreeCell(table[item]);
        free(table);
        state->cells[column] = nullptr;
    }
    // Only a bold font made by TreeList_SetFont is deleted; the standard fonts and the caller's
    // font are not owned here.
    if (state->ownBoldFont) {
        DeleteObject(state->ownBoldFont);
        state->ownBoldFont = nullptr;
    }
    state->columnCount = 0;
}

// Insert and delete ---------------------------------------------------------------------

LRESULT TreeList_InsertColumn(TreeListState *state, int index, const TreeListColumnArg *arg)
{
    if (!arg || state->columnCount >= TL_MAX_COLUMNS)
        return -1;
    bool created = false;
    // The header exists only while there are columns. created records that this call made it, so a
    // later failure can remove it again.
    if (!state->header) {
        if (!CreateHeader(state))
            return -1;
        created = true;
    }
    int count = state->columnCount;
    // Column 0 holds the tree: a new column goes after it.
    if (index > count)
        index = count;
    if (index < 1)
        index = count > 0 ? 1 : 0;

    TreeListColumn record = {};
    record.minWidth = kDefaultMinWidth;
    if (arg->mask & TLCF_MINWIDTH) {
        // A negative minimum is stored by its size but not enforced: -30 gives minWidth 30 with
        // hasMin false.
        record.minWidth = static_cast<short>(arg->minWidth < 0 ? -arg->minWidth : arg->minWidth);
        record.hasMin = arg->minWidth >= 0;
    }
    int width;
    bool fixed = (arg->mask & TLCF_WIDTH) != 0;
    // This local hides the C library's free inside the function, so memory cannot be released by
    // that plain name here.
    int free = state->clientWidth - state->fixedSum - state->weightedSum;
    if (fixed) {
        width = arg->cx > 0 ? arg->cx : 0;
    } else {
        // For a weighted column cx carries the weight, not a width, and a missing weight counts as
        // 1.
        int weight = arg->mask & TLCF_WEIGHT ? arg->cx : 1;
        record.weight = static_cast<BYTE>(weight < 1 ? 1 : weight > kMaxWeight ? kMaxWeight : weight);
        int sum = ParticipantWeights(state);
        // The new column gets its proportional part of what the weighted columns now hold: with
        // 300 pixels over a weight sum of 2, a new weight of 1 gets 300 * 1 / 3 = 100. The first
        // weighted column takes whatever width is free.
        width = sum > 0 ? state->weightedSum * record.weight / (record.weight + sum) : (free > 0 ? free : 0);
    }
    record.nominalWidth = static_cast<short>(width);
    // A column inserted collapsed keeps its intended width in savedWidth and shows 0, so nothing
    // is taken from the other columns for it.
    if ((arg->mask & TLCF_COLLAPSED) && (arg->fmt & TLCF_COLLAPSED))
        record.savedWidth = static_cast<short>(width ? width : kCollapsedDefault);
    record.width = static_cast<short>(ShownWidth(record));
    record.align = static_cast<BYTE>(arg->mask & TLCF_FMT ? AlignOf(arg->fmt) : 0);
    record.flagA = (arg->mask & TLCF_SHADED) && (arg->fmt & TLCF_SHADED);
    record.flagB = (arg->mask & TLCF_OWNERDRAW) && (arg->fmt & TLCF_OWNERDRAW);
    record.editParam = -1;

    HDITEMA item = {};
    item.mask = HDI_WIDTH | HDI_FORMAT;
    item.cxy = record.width;
    item.fmt = (arg->mask & TLCF_FMT ? arg->fmt & HDF_JUSTIFYMASK : HDF_LEFT);
    if ((arg->mask & TLCF_TEXT) && arg->pszText) {
        item.mask |= HDI_TEXT;
        item.fmt |= HDF_STRING;
        item.pszText = arg->pszText;
        item.cchTextMax = static_cast<int>(strlen(arg->pszText));
    }
    if (arg->mask & TLCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.fmt |= HDF_IMAGE;
        item.iImage = arg->iImage;
    }
    // The header is asked first because its answer decides the column number. The records are
    // still unchanged, so both failure paths only need to undo the header item and, if it is new,
    // the header.
    int column = static_cast<int>(SendMessageA(state->header, HDM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item)));
    if (column < 0 || column > count) {
        if (column >= 0)
            SendMessageA(state->header, HDM_DELETEITEM, column, 0);
        if (created)
            DestroyHeader(state);
        return -1;
    }
    TreeListCell **table = nullptr;
    if (column > 0) {
        // calloc leaves each slot null, which means that the item has no cell in this column yet.
        table = static_cast<TreeListCell **>(calloc(state->capacity + 1, sizeof(TreeListCell *)));
        if (!table) {
            SendMessageA(state->header, HDM_DELETEITEM, column, 0);
            if (created)
                DestroyHeader(state);
            return -1;
        }
        // Runs from the top down so that no table pointer is overwritten before it has moved.
        for (int c = count; c > column; --c)
            state->cells[c] = state->cells[c - 1];
        state->cells[column] = table;
    }
    // Records, text colours and the display order move up by one.
    memmove(&state->columns[column + 1], &state->columns[column], (count - column) * sizeof(TreeListColumn));
    memmove(&state->columnTextColors[column + 1], &state->columnTextColors[column],
            (count - column) * sizeof(COLORREF));
    state->columnTextColors[column] = CLR_INVALID;
    state->columns[column] = record;
    // The order holds column numbers, so those at or above the new number are renamed before a
    // slot is opened. The new column's display position equals its number: inserting column 1 into
    // the order 0, 2, 1 first gives 0, 3, 2 and then 0, 1, 3, 2.
    for (int position = 0; position < count; ++position)
        if (state->order[position] >= column)
            ++state->order[position];
    memmove(&state->order[column + 1], &state->order[column], count - column);
    state->order[column] = static_cast<BYTE>(column);
    state->columnCount = count + 1;
    LinkOrder(state);
    ShiftColumnIndexes(state, column, 1);

    // The width a new column takes comes from the weighted columns.
    if (record.width > 0 && !IsCollapsed(record) && count > 0)
        Redistribute(state, -record.width, state->clientWidth, column);
    // Redistribute returns early when no column can share the width, so the sums are rebuilt here
    // in any case.
    RecomputeSums(state);
    // The requested merge bits are applied again because the neighbours in display order may have
    // changed.
    TreeList_SetMergeMask(state, static_cast<WORD>(state->options[14]));
    RelayoutFrom(state);
    if (state->insertMarkItem && column > 0)
        TreeList_CellCreate(state, state->insertMarkItem, column);
    // Sent after the layout so that the record carries the new left edge.
    SendColumnWidth(state, column);
    return column;
}

LRESULT TreeList_DeleteColumn(TreeListState *state, int column)
{
    int count = state->columnCount;
    // Column 0 holds the tree and can go only as the last remaining column.
    if (column < 0 || column >= count || (column == 0 && count > 1))
        return 0;
    if (state->selectedColumn == column)
        state->selectedColumn = 0;
    if (state->focusColumn == column)
        state->focusColumn = 0;
    if (state->hotColumn == column) {
        state->hotColumn = 0;
        state->hotItem = 0;
    }
    if (state->editColumn == column) {
        // The edit of a removed column ends without a word to the parent.
        state->editColumn = -1;
        state->editItem = 0;
        if (state->editor)
            ShowWindow(state->editor, SW_HIDE);
    }
    if (state->tipColumn == column)
        TreeList_HideTip(state);
    if (state->hoverCheckColumn == column)
        state->hoverCheckItem = 0;
    if (state->pressedCheckColumn == column)
        state->pressedCheckItem = 0;
    if (state->header)
        SendMessageA(state->header, HDM_DELETEITEM, column, 0);
    // The position and widths are needed after the memmove has overwritten the record, so a copy
    // is kept.
    TreeListColumn removed = state->columns[column];
    if (TreeListCell **table = state->cells[column]) {
        for (UINT item = 0; item <= state->capacity; ++item)
            TreeList_FreeCell(table[item]);
        free(table);
    }
    for (int c = column; c + 1 < TL_MAX_COLUMNS; ++c)
        state->cells[c] = state->cells[c + 1];
    // The last slot has to be cleared, or its table pointer would remain in two slots after the
    // shift and be freed twice.
    state->cells[TL_MAX_COLUMNS - 1] = nullptr;
    memmove(&state->columns[column], &state->columns[column + 1], (count - column - 1) * sizeof(TreeListColumn));
    memmove(&state->columnTextColors[column], &state->columnTextColors[column + 1],
            (count - column - 1) * sizeof(COLORREF));
    state->columnTextColors[count - 1] = CLR_INVALID;
    memset(&state->columns[count - 1], 0, sizeof(TreeListColumn));
    // The order is closed up at the display position, not at the column number. Deleting column 1
    // from the order 0, 2, 1 removes the third entry, leaving 0, 2, and the renumbering makes that
    // 0, 1.
    int position = removed.position;
    memmove(&state->order[position], &state->order[position + 1], count - position - 1);
    for (int p = 0; p < count - 1; ++p)
        if (state->order[p] > column)
            --state->order[p];
    state->columnCount = count - 1;
    LinkOrder(state);
    ShiftColumnIndexes(state, column + 1, -1);

    if (state->columnCount == 0) {
        // The memset above cleared the record, so the starting values of the empty state are put
        // back before the header goes.
        TreeList_InitColumns(state);
        RecomputeSums(state);
        DestroyHeader(state);
        TreeList_RepaintAll(state);
        return 1;
    }
    // The deleted column's width goes back to the weighted columns.
    int freed = removed.weight ? (IsCollapsed(removed) ? 0 : removed.nominalWidth) : removed.width;
    RecomputeSums(state);
    // A weighted column gives back its nominal width, the amount it added to weightedSum; a fixed
    // one gives back its shown width and a collapsed one nothing. With only fixed columns left,
    // the space stays empty.
    if (ParticipantWeights(state) > 0)
        Redistribute(state, freed, state->clientWidth);
    RecomputeSums(state);
    TreeList_SetMergeMask(state, static_cast<WORD>(state->options[14]));
    RelayoutFrom(state);
    return 1;
}

// Get and set -------------------------------------------------------------------------------

LRESULT TreeList_GetColumn(TreeListState *state, int column, TreeListColumnArg *arg)
{
    if (!arg || !state->header || column < 0 || column >= state->columnCount)
        return 0;
    HDITEMA item = {};
    UINT asked = arg->mask & (TLCF_FMT | TLCF_WIDTH | TLCF_TEXT | TLCF_IMAGE);
    if (asked & TLCF_FMT)
        item.mask |= HDI_FORMAT;
    if (asked & TLCF_WIDTH)
        item.mask |= HDI_WIDTH;
    // Text is requested only when the caller supplies a buffer with room.
    if ((asked & TLCF_TEXT) && arg->pszText && arg->cchTextMax > 0) {
        item.mask |= HDI_TEXT;
        item.pszText = arg->pszText;
        item.cchTextMax = arg->cchTextMax;
    }
    if (asked & TLCF_IMAGE)
        item.mask |= HDI_IMAGE;
    LRESULT result = SendMessageA(state->header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    UINT filled = 0;
    if (item.mask & HDI_FORMAT) {
        arg->fmt = item.fmt;
        filled |= TLCF_FMT;
    }
    if (item.mask & HDI_WIDTH) {
        arg->cx = item.cxy;
        filled |= TLCF_WIDTH;
    }
    if (item.mask & HDI_TEXT)
        filled |= TLCF_TEXT;
    if (item.mask & HDI_IMAGE) {
        arg->iImage = item.iImage;
        filled |= TLCF_IMAGE;
    }
    // On return the mask names only what was filled in. Weight, minimum and the control's own
    // flags are not reported, so their bits come back cleared.
    arg->mask = filled;
    return result;
}

// Handles a header-reported width w of a column as a track; corrects the
// header to the minimum.
static void TrackColumn(TreeListState *state, int column, int w)
{
    // Both the live drag and the header's change reports end here. The width is first limited by
    // this column's minimum, then by what the neighbour can give.
    TreeListColumn &record = state->columns[column];
    bool corrected = false;
    if (record.hasMin && w < record.minWidth) {
        // The column already stands at its minimum, so only the header is put back and no layout
        // or notification follows.
        if (record.width == record.minWidth) {
            SetHeaderWidth(state, column, record.width);
            return;
        }
        w = record.minWidth;
        corrected = true;
    }
    int next = -1;
    if (state->exStyle & TL_EX_SHAREDSIZING) {
        // Trade the change with the next expanded column in display order.
        next = record.nextColumn;
        while (next < state->columnCount && IsCollapsed(state->columns[next]))
            next = state->columns[next].nextColumn;
        // There is no expanded column to the right to trade with, so the header is returned to the
        // recorded width.
        if (next >= state->columnCount) {
            SetHeaderWidth(state, column, record.width);
            return;
        }
        if (column == 0 && w < 1)
            w = 1;
        TreeListColumn &other = state->columns[next];
        int floor = other.hasMin ? other.minWidth : 0;
        int otherWidth = other.width - (w - record.width);
        // The part the neighbour cannot give is taken off the request. With widths 100 and 60, a
        // neighbour minimum of 16 and a drag to 150, the neighbour would be left with 10; w drops
        // by 6 to 144, the neighbour stops at 16, and the sum stays 160.
        if (otherWidth < floor) {
            w -= floor - otherWidth;
            otherWidth = floor;
            corrected = true;
        }
        other.width = other.nominalWidth = static_cast<short>(otherWidth);
    }
    // The records change first: the header reports each width it is given,
    // and a report equal to the record is ignored.
    record.width = record.nominalWidth = static_cast<short>(w);
    if (corrected)
        SetHeaderWidth(state, column, w);
    if (next >= 0)
        SetHeaderWidth(state, next, state->columns[next].width);
    RecomputeSums(state);
    RelayoutFrom(state);
    SendColumnWidth(state, column);
    if (next >= 0)
        SendColumnWidth(state, next);
}

LRESULT TreeList_SetColumn(TreeListState *state, int column, const TreeListColumnArg *arg)
{
    if (!arg || !state->header || column < 0 || column >= state->columnCount)
        return 0;
    TreeListColumn &record = state->columns[column];
    int oldWidth = record.width;
    int cx = arg->cx;
    // The sentinel is replaced before the collapse bits are handled, because expanding clears
    // savedWidth.
    if (cx == TL_SAVED_WIDTH)
        cx = IsCollapsed(record) ? record.savedWidth : record.width;
    bool widthSet = (arg->mask & TLCF_WIDTH) != 0;
    if (arg->mask & TLCF_COLLAPSED) {
        if (arg->fmt & TLCF_COLLAPSED) {
            if (!IsCollapsed(record))
                record.savedWidth = static_cast<short>(record.width ? record.width : kCollapsedDefault);
        } else if (IsCollapsed(record)) {
            // Expanding without a given width restores the saved one; an explicit width takes
            // precedence over it.
            if (!widthSet) {
                cx = record.savedWidth;
                widthSet = true;
            }
            record.savedWidth = 0;
        }
    }
    HDITEMA item = {};
    if (arg->mask & TLCF_FMT) {
        item.mask |= HDI_FORMAT;
        // The control's own flags travel in the high bits of fmt and are removed before the header
        // sees them. HDF_STRING is added back so that a caller who passes only an alignment does
        // not lose the title.
        item.fmt = (arg->fmt & ~(TLCF_SHADED | TLCF_COLLAPSED | TLCF_RESHARE | TLCF_OWNERDRAW)) | HDF_STRING;
        int align = AlignOf(arg->fmt);
        if (align != record.align) {
            record.align = static_cast<BYTE>(align);
            TreeList_RepaintColumn(state, column);
        }
    }
    if (arg->mask & TLCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = arg->iImage;
    }
    int newWidth = IsCollapsed(record) ? 0 : widthSet ? (cx > 0 ? cx : 0) : record.width;
    // Setting a width changes the nominal width and then applies the minimum. Collapsing alone
    // leaves the nominal width as it was and only sets the shown width to 0.
    if (widthSet) {
        record.nominalWidth = static_cast<short>(newWidth);
        newWidth = ShownWidth(record);
        record.width = static_cast<short>(newWidth);
    } else if (arg->mask & TLCF_COLLAPSED) {
        record.width = static_cast<short>(newWidth);
    }
    if (widthSet || (arg->mask & TLCF_COLLAPSED)) {
        item.mask |= HDI_WIDTH;
        item.cxy = newWidth;
    }
    if ((arg->mask & TLCF_TEXT) && arg->pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = arg->pszText;
        item.cchTextMax = static_cast<int>(strlen(arg->pszText));
    }
    LRESULT result = 1;
    if (item.mask) {
        // The record already holds the new width, so the change report sent during this call is
        // ignored by TreeList_OnHeaderNotify.
        result = SendMessageA(state->header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
        if (!result) {
            RecomputeSums(state);
            return 0;
        }
    }
    bool flagsChanged = false;
    if (arg->mask & TLCF_SHADED) {
        BYTE value = (arg->fmt & TLCF_SHADED) != 0;
        flagsChanged |= record.flagA != value;
        record.flagA = value;
    }
    if (arg->mask & TLCF_OWNERDRAW) {
        BYTE value = (arg->fmt & TLCF_OWNERDRAW) != 0;
        flagsChanged |= record.flagB != value;
        record.flagB = value;
    }
    if (flagsChanged)
        TreeList_RepaintColumn(state, column);
    RecomputeSums(state);
    if ((arg->mask & TLCF_RESHARE) && state->weightedCount > 0 && (widthSet || (arg->mask & TLCF_COLLAPSED))) {
        // With the fmt bit set, the sharing columns start from 0 and divide all the width the
        // others leave: a client of 300 with 100 fixed and weights 1 and 3 gives 50 and 150.
        // Without it, only this column's change is passed on, so collapsing an 80-pixel column
        // hands 80 to the others.
        if (arg->fmt & TLCF_RESHARE) {
            // Share the whole free width anew.
            int others = 0;
            for (int i = 0; i < state->columnCount; ++i) {
                if (Participates(state->columns[i]))
                    state->columns[i].nominalWidth = 0;
                else
                    others += state->columns[i].width;
            }
            RecomputeSums(state);
            Redistribute(state, state->clientWidth - others, state->clientWidth);
        } else {
            Redistribute(state, oldWidth - record.width, state->clientWidth, column);
        }
    }
    RecomputeSums(state);
    RelayoutFrom(state);
    return result;
}

LRESULT TreeList_SetColumnOrder(TreeListState *state, WPARAM count, const int *order)
{
    int columns = state->columnCount;
    int wanted[TL_MAX_COLUMNS];
    if (!order) {
        // The header is asked for its order after the user has dragged a column. Any other count
        // with a null array means the natural order 0, 1, 2 and so on.
        if (count == TL_ORDER_FROM_HEADER && state->header) {
            if (!SendMessageA(state->header, HDM_GETORDERARRAY, columns, reinterpret_cast<LPARAM>(wanted)))
                return 0;
            if (columns > 0 && wanted[0] != 0)
                return 0;
        } else {
            for (int i = 0; i < columns; ++i)
                wanted[i] = i;
        }
    } else {
        // Column 0 must stay first, and the array must be a permutation: 0, 2, 2 is refused by the
        // seen test. Nothing is changed before the whole array has passed.
        if (count != static_cast<WPARAM>(columns) || columns == 0 || order[0] != 0)
            return 0;
        bool seen[TL_MAX_COLUMNS] = {};
        for (int i = 0; i < columns; ++i) {
            if (order[i] < 0 || order[i] >= columns || seen[order[i]])
                return 0;
            seen[order[i]] = true;
            wanted[i] = order[i];
        }
    }
    bool same = true;
    for (int i = 0; i < columns; ++i)
        same &= state->order[i] == wanted[i];
    if (same)
        return 1;
    for (int i = 0; i < columns; ++i)
        state->order[i] = static_cast<BYTE>(wanted[i]);
    // The links must be renewed before the merge mask is worked out, since TreeList_SetMergeMask
    // reads nextColumn.
    LinkOrder(state);
    if (state->header)
        SendMessageA(state->header, HDM_SETORDERARRAY, columns, reinterpret_cast<LPARAM>(wanted));
    TreeList_SetMergeMask(state, static_cast<WORD>(state->options[14]));
    TreeList_RecomputeEdges(state);
    TreeList_RepaintAll(state);
    for (int i = 0; i < columns; ++i)
        SendColumnWidth(state, i);
    return 1;
}

void TreeList_SetMergeMask(TreeListState *state, WORD requested)
{
    state->mergeRequested = requested;
    WORD effective = 0;
    // Bit i takes effect only while column i + 1 is displayed directly after column i. In a
    // three-column list with request bits 0 and 1, the order 0, 2, 1 drops both; the natural order
    // brings them back because the request is stored apart from the effective mask.
    for (int i = 0; i < 16 && i < state->columnCount - 1; ++i)
        if ((requested & (1 << i)) && state->columns[i].nextColumn == i + 1)
            effective |= static_cast<WORD>(1 << i);
    if (effective != state->mergeEffective) {
        state->mergeEffective = effective;
        TreeList_RepaintAll(state);
    }
}

// Header notifications -------------------------------------------------------------------

static int MeasureText(HDC dc, const char *text)
{
    SIZE size = {};
    if (text && *text)
        GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    return size.cx;
}

int TreeList_TextWidth(TreeListState *state, HDC dc, UINT item, int column)
{
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return 0;
    const TreeListCell *cell = column > 0 ? TreeList_Cell(state, item, column) : nullptr;
    if (column > 0 && !cell)
        return 0;
    BYTE callbacks = cell ? cell->callbackFlags : entry->callbackFlags;
    int cached = cell ? cell->textWidth : entry->textWidth;
    // A width of 0 means not measured yet, so an empty text is measured again on each call. Text
    // supplied by callback is not cached and yields 0.
    if ((callbacks & TLCB_TEXT) || cached > 0)
        return (callbacks & TLCB_TEXT) ? 0 : cached;
    UINT itemState = cell ? cell->state : entry->state;
    // Bold entries are wider, so the font must match the one for the item's or cell's state. The
    // old font goes back into the DC before the width is stored.
    HGDIOBJ old = SelectObject(dc, itemState & TVIS_BOLD ? state->boldFont : state->font);
    int width = MeasureText(dc, cell ? cell->text : entry->text);
    SelectObject(dc, old);
    if (cell)
        TreeList_Cell(state, item, column)->textWidth = width;
    else
        entry->textWidth = width;
    return width;
}

// The width that fits every row's content of a column; 0 for a bad column.
static int FitWidth(TreeListState *state, int column)
{
    if (column < 0 || column >= state->columnCount)
        return 0;
    HDC dc = GetDC(state->hwnd);
    if (!dc)
        return 0;
    int widest = 0;
    // Goes through the row table, so an item that is in no row does not widen the column. Measured
    // texts are cached by TreeList_TextWidth, which makes a second fit cheaper.
    for (UINT row = 0; row < state->rowCount; ++row) {
        UINT item = state->rows[row];
        TreeListItem *entry = TreeList_Item(state, item);
        if (!entry)
            continue;
        int width = TreeList_TextWidth(state, dc, item, column) + kFitPadding;
        if (column == 0) {
            // The indent depends on the level: a text of 50 at level 2 with an indent of 19 needs
            // 50 + 8 + 38 = 96 pixels before any image.
            width += entry->level * state->indent;
            if (entry->flags & TLF_HASIMAGE)
                width += state->imageWidth;
        } else if (const TreeListCell *cell = TreeList_Cell(state, item, column)) {
            if (cell->image != TL_IMAGE_NONE)
                width += state->fourthImageWidth;
        }
        if (width > widest)
            widest = width;
    }
    ReleaseDC(state->hwnd, dc);
    // These parts are the same for each row of the tree column, so they are added once to the
    // widest result.
    if (column == 0) {
        if (state->exStyle & TL_EX_GRID)
            widest += 1;
        if (state->rootLines)
            widest += state->indent;
        if (state->lists[TL_LIST_STATE])
            widest += state->stateImageWidth;
    }
    return widest;
}

static bool LaterExpandedColumn(const TreeListState *state, int column)
{
    for (int next = state->columns[column].nextColumn; next < state->columnCount; next = state->columns[next].nextColumn)
        if (!IsCollapsed(state->columns[next]))
            return true;
    return false;
}

static LRESULT OnBeginTrack(TreeListState *state, int column)
{
    SetFocus(state->hwnd);
    // For this notification TRUE stops the drag and FALSE lets it start. With shared sizing a drag
    // also needs an expanded column further right to trade with.
    if (state->exStyle & TL_EX_NOHEADERSIZE)
        return TRUE;
    if ((state->exStyle & TL_EX_SHAREDSIZING) && !LaterExpandedColumn(state, column))
        return TRUE;
    const TreeListColumn &record = state->columns[column];
    if (!IsCollapsed(record))
        return FALSE;
    if (record.width == 0 && record.position > 0) {
        // Hand the drag to the divider before the collapsed column.
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(state->header, &cursor);
        int divider = state->edges[column];  // the right edge of the column before
        // The messages are posted so that they arrive after this refusal has returned to the
        // header. The button-up ends the present press, and the new press two pixels left of the
        // edge lands on the divider of the column before. No scroll correction is needed because
        // the header window itself is shifted.
        PostMessageA(state->header, WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
        PostMessageA(state->header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider - 2, cursor.y));
    }
    return TRUE;
}

static LRESULT ForwardHeaderClick(TreeListState *state, NMHDR *record)
{
    SetFocus(state->hwnd);
    // The whole NMHEADERA is copied so the parent still finds the item and button behind the
    // NMHDR, while the header's own record is left alone by the resend.
    NMHEADERA copy = *reinterpret_cast<NMHEADERA *>(record);
    return TreeList_NotifyParent(state, &copy.hdr, static_cast<int>(record->code));
}

static LRESULT OnHeaderRightClick(TreeListState *state)
{
    TreeListHeaderClickNotify record = {};
    // The click position is taken from the cursor because the plain NMHDR of a right click carries
    // none. Clicks outside the items and dividers are not reported.
    GetCursorPos(&record.hit.pt);
    ScreenToClient(state->header, &record.hit.pt);
    if (SendMessageA(state->header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&record.hit)) < 0 ||
        !(record.hit.flags & (HHT_ONHEADER | HHT_ONDIVIDER | HHT_ONDIVOPEN)))
        return 0;
    TreeList_NotifyParent(state, &record.hdr, TLN_HEADERRCLICK);
    return 0;
}

LRESULT TreeList_OnHeaderNotify(TreeListState *state, NMHDR *record)
{
    // Must come before the cast below: a right click sends only an NMHDR, and reading iItem from
    // it would run past the record.
    if (record->code == NM_RCLICK)
        return OnHeaderRightClick(state);
    auto *header = reinterpret_cast<NMHEADERA *>(record);
    int column = header->iItem;
    if (column < 0 || column >= state->columnCount)
        return 0;
    switch (record->code) {
    case HDN_ITEMCHANGEDA:
        // The comparison breaks the loop between control and header: widths set by this code are
        // already in the record, so only changes made by the header go on to TrackColumn.
        if (header->pitem && (header->pitem->mask & HDI_WIDTH) && header->pitem->cxy != state->columns[column].width)
            TrackColumn(state, column, header->pitem->cxy);
        return 0;
    case HDN_BEGINTRACKA:
        return OnBeginTrack(state, column);
    case HDN_TRACKA:
    case HDN_ENDTRACKA:
        if (record->code == HDN_ENDTRACKA)
            SetFocus(state->hwnd);
        if (header->pitem && (header->pitem->mask & HDI_WIDTH))
            TrackColumn(state, column, header->pitem->cxy);
        return 0;
    case HDN_DIVIDERDBLCLICKA: {
        SetFocus(state->hwnd);
        if ((state->exStyle & TL_EX_NOHEADERSIZE) || IsCollapsed(state->columns[column]))
            return 0;
        int fit = FitWidth(state, column);
        // The header's report of this width may already run TrackColumn. The direct call
        // afterwards meets the same limits and settles on the same widths.
        SetHeaderWidth(state, column, fit);
        TrackColumn(state, column, fit);
        return 0;
    }
    case HDN_BEGINDRAG:
        return (state->exStyle & TL_EX_DRAGCOLUMNS) && column != 0 ? FALSE : TRUE;
    case HDN_ENDDRAG:
        // Neither moving column 0 nor dropping a column in front of it is accepted, which keeps
        // the tree column first.
        if (column == 0 || !header->pitem || header->pitem->iOrder == 0 || !(state->exStyle & TL_EX_DRAGCOLUMNS))
            return TRUE;
        // The header changes its order only after this notification returns FALSE. The message is
        // therefore posted, so that TreeList_SetColumnOrder reads the finished order.
        PostMessageA(state->hwnd, TLM_SETCOLUMNORDER, TL_ORDER_FROM_HEADER, 0);
        return FALSE;
    case HDN_ITEMCLICKA:
    case HDN_ITEMDBLCLICKA:
        return ForwardHeaderClick(state, record);
    }
    return 0;
}

// Size and fonts ----------------------------------------------------------------------------

void TreeList_OnSize(TreeListState *state, int width, int height)
{
    int oldWidth = state->clientWidth, oldHeight = state->clientHeight;
    // The new client size is stored first because the edges and the scroll range are computed from
    // it.
    state->clientWidth = width;
    state->clientHeight = height;
    if (width != oldWidth) {
        int d = width - oldWidth;
        if (ParticipantWeights(state) > 0)
            Redistribute(state, d, d > 0 ? width : oldWidth);
        RelayoutFrom(state);
        int smaller = width < oldWidth ? width : oldWidth;
        // Starts left of the old or new edge by the width of a bold ellipsis and a margin, since
        // text cut off there has to be drawn again.
        TreeList_RepaintFromX(state, smaller - state->boldEllipsisWidth - 8);
        if (state->header)
            SetWindowPos(state->header, nullptr, -state->hScrollPos, 0, width + state->hScrollPos, state->headerHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE | (d > 0 ? 0 : SWP_NOREDRAW));
    }
    int area = height - state->headerHeight;
    if (area < 0)
        area = 0;
    // Guards the divisions below while no row height is known yet.
    int rowHeight = state->rowHeight > 0 ? state->rowHeight : 1;
    state->rowsAreaHeight = area;
    state->wholeRows = area / rowHeight;
    // Counts a row that is only partly visible: an area of 105 with rows of 20 gives 5 whole rows
    // and 6 with the partial one.
    state->partialRows = (area + rowHeight - 1) / rowHeight;
    if (height > oldHeight) {
        int rows = static_cast<int>(state->rowCount);
        // When the taller window would show space below the last row, the first row is set so that
        // one blank line remains. With 10 rows, firstRow 6 and room for 8, it becomes 10 - 8 + 1 =
        // 3, showing rows 3 to 9. A negative result becomes 0.
        if (state->wholeRows > 2 && rows < state->firstRow + state->wholeRows + 1) {
            int first = rows - state->wholeRows + 1;
            state->firstRow = first > 0 ? first : 0;
        }
        TreeList_RepaintFromRow(state, state->firstRow);
    }
    TreeList_UpdateVScroll(state);
}

static void ClearTextWidths(TreeListState *state)
{
    // Slot 0 is no item, so the walk starts at 1. Cached widths hold for one font only and have to
    // go when it changes.
    for (UINT item = 1; item <= state->capacity; ++item) {
        if (!state->items[item])
            continue;
        state->items[item]->textWidth = 0;
        for (int column = 1; column < TL_MAX_COLUMNS; ++column)
            if (state->cells[column] && state->cells[column][item])
                state->cells[column][item]->textWidth = 0;
    }
}

void TreeList_SetFont(TreeListState *state, HFONT font)
{
    HFONT bold;
    // A null font selects the shared standard pair. For another font a bold companion is made from
    // its description, and if that fails the font itself stands in for it.
    if (!font || font == Font_GetStandard(0)) {
        font = Font_GetStandard(0);
        bold = Font_GetStandard(1);
    } else {
        LOGFONTA description;
        bold = nullptr;
        if (GetObjectA(font, sizeof description, &description)) {
            description.lfWeight = FW_BOLD;
            description.lfEscapement = 1;
            description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
            bold = CreateFontIndirectA(&description);
        }
        if (!bold)
            bold = font;
    }
    // The earlier bold font is released only if this control made it and it is not the one now
    // chosen. The new one is then recorded as owned only when it differs from both the given font
    // and the standard bold.
    if (state->ownBoldFont && state->ownBoldFont != bold) {
        DeleteObject(state->ownBoldFont);
        state->ownBoldFont = nullptr;
    }
    if (bold != font && bold != Font_GetStandard(1))
        state->ownBoldFont = bold;
    bool changed = font != state->font;
    state->font = font;
    state->boldFont = bold;
    HDC dc = GetDC(state->hwnd);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA metrics;
        if (GetTextMetricsA(dc, &metrics) && changed) {
            state->textHeight = metrics.tmHeight;
            state->ascent = metrics.tmAscent + 1;
            // In the Windows metrics the TMPF_FIXED_PITCH bit is set for variable-width fonts,
            // despite its name, hence the negation.
            state->fixedPitch = !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
        }
        state->ellipsisWidth = MeasureText(dc, "...");
        SelectObject(dc, bold);
        state->boldEllipsisWidth = MeasureText(dc, "...");
        SelectObject(dc, old);
        ReleaseDC(state->hwnd, dc);
    }
    // Setting the same font again keeps the measured texts and the row height; only the bold
    // companion and the ellipsis widths are renewed above.
    if (changed) {
        ClearTextWidths(state);
        TreeList_ComputeRowHeight(state);
        TreeList_RepaintAll(state);
    }
}
