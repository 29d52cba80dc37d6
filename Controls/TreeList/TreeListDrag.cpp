// Dragging in the tree list: drag detection and TVN_BEGINDRAGA, the
// internal drag that moves items inside the control (drop mark, hover
// expansion, auto-scroll, drop and cancel with TLN_ENDDRAG), and the drag
// image that callers use to drag items elsewhere.
#include "Controls/TreeList/TreeListState.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns mouse, key and timer messages into drags of tree items. TreeList_DragMessage serves the
// drag commands and two timers first, then gives messages to DuringDrag while dragItem is nonzero;
// otherwise it arms or disarms a candidate and lets the input handlers follow. DetectDrag or a
// command leads to StartDrag, and DragMove keeps the drop mark up to date. Drop reads its place
// from that mark (target, height and offset), so it must do so before EndDrag clears it. Target 0
// means no mark, and TL_LAST means the space below the last row.
constexpr UINT_PTR kHoverTimer = 14608;
constexpr UINT_PTR kAutoScrollTimer = 14611;
constexpr UINT kHoverInterval = 500;
// OnHoverTimer counts first and then compares, so the fifth tick expands: about 2.5 seconds at 500
// ms a tick.
constexpr int kHoverTicksToExpand = 4;
constexpr UINT kDragScrollInterval = 100;
constexpr int kDragDistance = 2;
constexpr int kBetweenMarkHeight = 3;
constexpr int kBottomMarkOffset = 5;  // the "after" mark sits this far above the row's end

// Candidate buttons and drag start flags.
constexpr BYTE kCandidateLeft = 0x01;
constexpr BYTE kCandidateRight = 0x02;
constexpr BYTE kStartedLeft = 0x01;
constexpr BYTE kStartedByMessage = 0x80;

// Option 3: the rules of the internal drag.
constexpr UINT kRuleNoChildDrop = 0x01;
constexpr UINT kRuleKeepLevel = 0x02;
constexpr UINT kRuleKeepParent = 0x04;
constexpr UINT kRuleLeavesOnly = 0x08;
// Protects the first options[4] rows: they can be neither dragged with the mouse nor dropped on.
constexpr UINT kRuleFixedRows = 0x10;
constexpr UINT kRuleRootsOnly = 0x20;
constexpr UINT kRuleReportOutside = 0x40;
constexpr UINT kRuleReportCancel = 0x80;
// Applies to drags begun by TLM_BEGINDRAG, which are refused unless the selected item has text in
// column 0.
constexpr UINT kRuleNeedsCaretText = 0x100;
constexpr UINT kRuleNothingBelow = 0x200;

// TLN_ENDDRAG result words: count | mode << 24 | move result << 30.
constexpr UINT kSingleCount = 0x20000001;
// For a single item the word is 4 << 24 | 0x20000001 = 0x24000001; for three selected items it is
// 0x04000003.
constexpr UINT kModeOutside = 4;
constexpr UINT kModeCancelled = 5;

// Hit-test flags outside the rows, and on an item's images or label.
constexpr UINT kHitOutside = 0xF00;
constexpr UINT kHitExpandable = TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON;

constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 1;
constexpr int kCursorNo = 2;

// Fills the drag image's background and is then masked out, so pixels drawn in exactly this colour
// become transparent too.
constexpr COLORREF kMaskColor = 0x5B4D7B;
constexpr int kImageMaxWidth = 240;
constexpr int kImageMaxHeight = 32;

UINT Rules(const TreeListState *state) { return state->options[3]; }

// Rows count from 1: with options[4] at 2, rows 1 and 2 are fixed and row 3 is not. An item that
// is not shown has row 0 and is not fixed.
bool InFixedRows(const TreeListState *state, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    return entry && entry->row && entry->row - 1 < state->options[4];
}

// An item flagged to show a button counts as a parent even before it has a child. The entry must
// not be null.
bool HasChildren(const TreeListItem *entry) { return entry->firstChild || (entry->flags & TLF_BUTTON); }

// The -1 lets CheckLevel treat the top of the tree like any parent: -1 + 1 is level 0.
int LevelOf(const TreeListState *state, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    return entry ? entry->level : -1;  // the root level's parent is -1
}

UINT ParentOf(const TreeListState *state, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    return entry ? entry->parent : 0;
}

// Builds the same MK_ bits that mouse messages carry, for the places that have no mouse message at
// hand.
UINT KeysNow()
{
    UINT keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        keys |= MK_LBUTTON;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    return keys;
}

// A drag begun by message moves just the item it names, however many are selected.
bool OnlyOneDragged(const TreeListState *state)
{
    return state->selectedCount < 2 || (state->dragFlags & kStartedByMessage);
}

} // namespace

// The drop mark -------------------------------------------------------------------------

static void RepaintMark(TreeListState *state, UINT target)
{
    // TL_LAST names no item, so everything from the last row downwards is painted again.
    if (target == TL_LAST)
        TreeList_RepaintFromRow(state, static_cast<int>(state->rowCount) - 1);
    else
        TreeList_RepaintRow(state, target);
}

// Sets the mark (item 0 clears it); false when nothing changed.
static bool SetDropMark(TreeListState *state, UINT target, int height, int offset)
{
    // A target that has been deleted is treated as a request to clear the mark.
    if (target && target != TL_LAST && !TreeList_Item(state, target))
        target = 0;
    if (height >= state->rowHeight) {
        height = state->rowHeight;
        offset = 0;
    }
    // Keeps the mark's lower edge inside the row: with a row height of 16, a mark 3 high at offset
    // 14 moves to 12. An offset of 0 is left alone, because DropMode reads it as "before".
    if (offset + height > state->rowHeight - 1 && offset > 0)
        offset = state->rowHeight - 1 - height;
    if (offset < 0)
        offset = 0;
    // DragMove relies on this answer to skip the drop checks while the mark stays where it is.
    if (target == state->dropTarget && height == state->dropMarkHeight && offset == state->dropMarkOffset)
        return false;
    UINT old = state->dropTarget;
    // The hover timer runs just while there is a mark, and a new target starts its count again.
    if (target != old) {
        if (!target)
            KillTimer(state->hwnd, kHoverTimer);
        else if (!old)
            SetTimer(state->hwnd, kHoverTimer, kHoverInterval, nullptr);
        state->hoverTicks = 0;
    }
    // The new values must be stored before the repaints, so that the old row is drawn without the
    // mark and the new one with it.
    state->dropTarget = target;
    state->dropMarkHeight = height;
    state->dropMarkOffset = offset;
    if (old)
        RepaintMark(state, old);
    if (target)
        RepaintMark(state, target);
    return true;
}

// An interval of 0 stops the timer; others are held between 30 and 900 ms, so 10 becomes 30.
// Setting the timer again replaces the running one, as the id is the same.
static LRESULT SetAutoScroll(TreeListState *state, UINT mode, UINT interval)
{
    state->autoScrollMode = static_cast<BYTE>(mode);
    state->autoScrollTicks = 0;
    if (!interval)
        return KillTimer(state->hwnd, kAutoScrollTimer);
    if (interval < 30)
        interval = 30;
    if (interval > 900)
        interval = 900;
    return static_cast<LRESULT>(SetTimer(state->hwnd, kAutoScrollTimer, interval, nullptr));
}

// Where the mouse is for the timers: the drag's own position while an
// internal drag holds the capture, else the cursor.
static POINT TimerPoint(TreeListState *state)
{
    if (state->dragItem)
        return state->dragPoint;
    // The mark and the auto-scroll can also be switched on by message without an internal drag,
    // and then no drag position exists.
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(state->hwnd, &point);
    return point;
}

static void OnHoverTimer(TreeListState *state)
{
    // The count goes back to 0 only on an expansion, a new target or a mouse move. Over an item
    // that cannot expand, every further tick therefore tests again.
    if (++state->hoverTicks <= kHoverTicksToExpand)
        return;
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, TimerPoint(state), &flags, &column);
    const TreeListItem *entry = TreeList_Item(state, item);
    // Only the images or label of a collapsed parent in column 0 count. The test uses the mouse
    // position itself, not the point half a row lower that DragMove uses for the mark.
    if (entry && column == 0 && (flags & kHitExpandable) && !(entry->state & TVIS_EXPANDED) && HasChildren(entry)) {
        state->hoverTicks = 0;
        TreeList_ExpandCore(state, item, TVE_EXPAND);
    }
}

static void OnAutoScrollTimer(TreeListState *state)
{
    POINT point = TimerPoint(state);
    bool upper = point.y < state->clientHeight / 2;
    // d is the distance past the edge: above the first row, measured from the bottom of the
    // header, or from the last pixel line downwards. A negative d lies inside the rows and does
    // not scroll.
    int d = upper ? state->headerHeight - point.y : point.y - state->clientHeight + 1;
    BYTE mode = state->autoScrollMode;
    if ((mode & 0x01) && (point.y < 0 || point.y > state->clientHeight))
        return;
    // This mode bit limits scrolling to the strip as wide as an image at the left, and starts it
    // one row height before the edge.
    if (mode & 0x02) {
        if (point.x < 0 || point.x > state->imageWidth)
            return;
        d += state->rowHeight;
    }
    if (d < 0)
        return;
    d = mode & 0x01 ? d + 2 : d / 3;
    // The further out the mouse is, the fewer ticks a line takes. Without mode bit 0x01, d = 0
    // waits for 12 ticks, d = 30 becomes 10 and waits for 2, and from 33 on every tick scrolls.
    if (++state->autoScrollTicks < 12 - (d < 11 ? d : 11))
        return;
    state->autoScrollTicks = 0;
    SendMessageA(state->hwnd, WM_VSCROLL, upper ? SB_LINEUP : SB_LINEDOWN, 0);
}

// The level and parent rules ------------------------------------------------------------

// Checks a drop of an item against option 3 bits 0x02 and 0x04; may move
// the target up to the nearest place where the item keeps its level (and
// parent), and answers whether the drop is allowed there.
static bool CheckLevel(TreeListState *state, UINT item, UINT *target, UINT *mode)
{
    // With neither rule set, any level and parent will do, and target and mode stay as they came.
    UINT rules = Rules(state) & (kRuleKeepLevel | kRuleKeepParent);
    if (!rules)
        return true;
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return false;
    int level = entry->level;
    UINT oldParent = entry->parent;
    UINT to = *target == TL_LAST ? 0 : *target;
    // The comparison relies on both child modes being numbered from TL_MOVE_FIRSTCHILD up. Before
    // or after a target, the new parent is the target's parent; for TL_LAST it is 0, the top of
    // the tree.
    UINT newParent = *mode >= TL_MOVE_FIRSTCHILD ? to : ParentOf(state, to);
    bool parentOk = !(rules & kRuleKeepParent) || newParent == oldParent;
    if (LevelOf(state, newParent) + 1 == level && parentOk)
        return true;
    // A child drop names its parent outright, so no nearby place is looked for.
    if (*mode >= TL_MOVE_FIRSTCHILD)
        return false;
    // Climb from the row just above the drop place through ancestors that
    // end their parent's list, looking for a row of the item's level.
    UINT start;
    if (*target == TL_LAST || !to)
        start = state->rowCount ? state->rows[state->rowCount - 1] : 0;
    else if (*mode == TL_MOVE_AFTER)
        start = to;
    else {
        const TreeListItem *toEntry = TreeList_Item(state, to);
        // Rows count from 1 and the array from 0, so the row above row 5 is rows[3]. Above row 1
        // there is nothing; start stays 0 and the drop is refused.
        start = toEntry && toEntry->row > 1 ? state->rows[toEntry->row - 2] : 0;
    }
    // Say B (level 1) is the last child of A, C (level 2) is the last child of B, and a level 1
    // item is dropped before the root that follows. The climb starts at C, goes on to B and
    // answers "after B", which is the same place on the screen.
    for (UINT row = start; row;) {
        const TreeListItem *candidate = TreeList_Item(state, row);
        if (!candidate || candidate->level < level)
            return false;
        if (candidate->level == level) {
            if ((rules & kRuleKeepParent) && candidate->parent != oldParent)
                return false;
            *target = row;
            *mode = TL_MOVE_AFTER;
            return true;
        }
        // If a sibling follows, the place after this branch's ancestor lies further down than the
        // mark, so climbing on would drop the item somewhere the user did not point at.
        if (candidate->next)
            return false;
        row = candidate->parent;
    }
    return false;
}

// Whether a single item may go to the target with the mode (which the
// level rules may change).
static bool MayDrop(TreeListState *state, UINT item, UINT *target, UINT *mode)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return false;
    if ((Rules(state) & kRuleLeavesOnly) && HasChildren(entry))
        return false;
    if (*target == TL_LAST && (Rules(state) & kRuleNothingBelow))
        return false;
    // Moving an item beside or into its own descendants would cut the branch off from the tree.
    if (*target && *target != TL_LAST && TreeList_IsInSubtree(state, *target, item))
        return false;
    return CheckLevel(state, item, target, mode);
}

static UINT DropMode(const TreeListState *state, UINT keys)
{
    // Without Ctrl, or where child drops are barred, the mark's offset decides: 0 is before the
    // target, anything else after it. Ctrl makes the item the last child, and Ctrl with Shift the
    // first.
    if ((Rules(state) & kRuleNoChildDrop) || !(keys & MK_CONTROL))
        return state->dropMarkOffset ? TL_MOVE_AFTER : TL_MOVE_BEFORE;
    return keys & MK_SHIFT ? TL_MOVE_FIRSTCHILD : TL_MOVE_LASTCHILD;
}

// The selected items in tree order.
static std::vector<UINT> SelectedItems(TreeListState *state)
{
    // The list is collected in full first, because Drop moves items while going through it and a
    // live walk would lose its place.
    std::vector<UINT> items;
    for (UINT item = static_cast<UINT>(TreeList_GetNextItem(state, TLGN_NEXTSELECTED, TL_ROOT)); item;
         item = static_cast<UINT>(TreeList_GetNextItem(state, TLGN_NEXTSELECTED, item)))
        items.push_back(item);
    return items;
}

// The drag ------------------------------------------------------------------------------

static void SetDragCursor(int which) { SetCursor(TreeList_Cursor(which)); }

// Ends the drag state: mark, auto-scroll, capture; the caller reports.
static void EndDrag(TreeListState *state)
{
    // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with dragItem
    // at 0 that message no longer reaches DuringDrag.
    state->dragItem = 0;
    SetDropMark(state, 0, 0, 0);
    SetAutoScroll(state, 0, 0);
    if (GetCapture() == state->hwnd)
        ReleaseCapture();
}

static void DragMove(TreeListState *state, UINT keys, POINT point)
{
    // The left button was let go without its release message arriving here. The drag ends with no
    // drop and no TLN_ENDDRAG.
    if ((state->dragFlags & kStartedLeft) && !(keys & MK_LBUTTON)) {
        EndDrag(state);
        return;
    }
    bool onto = (keys & MK_CONTROL) && !(Rules(state) & kRuleNoChildDrop);
    int height = onto ? state->rowHeight : kBetweenMarkHeight;
    POINT hitPoint = point;
    // Testing half a row lower picks the row boundary nearest to the mouse. With 16-pixel rows and
    // a row at 32 to 47, y = 36 tests 44 and marks before this row, while y = 44 tests 52 and
    // finds the next row.
    if (!onto)
        hitPoint.y += state->rowHeight / 2;
    // A hand that trembles by up to 2 pixels does not restart the wait for the hover expansion.
    if (abs(point.x - state->dragPoint.x) > kDragDistance || abs(point.y - state->dragPoint.y) > kDragDistance)
        state->hoverTicks = 0;
    state->dragPoint = point;
    state->dragKeys = keys;

    UINT flags;
    int column;
    UINT target = TreeList_HitTest(state, hitPoint, &flags, &column);
    if (flags & kHitOutside) {
        SetDropMark(state, 0, 0, 0);
        SetDragCursor(kCursorNo);
        return;
    }
    int offset = 0;
    const TreeListItem *hit = TreeList_Item(state, target);
    if (!hit) {
        target = TL_LAST;
    } else if (!onto && hit->row > 1) {
        // In the upper half of the hit row, below a row of another level,
        // the mark goes to the bottom of that row (after it, at its level).
        int rowTop = TreeList_RowTop(state, TreeList_ScreenRow(state, static_cast<int>(hit->row) - 1));
        UINT above = state->rows[hit->row - 2];
        // The upper half of the hit row stands for a mouse in the lower half of the row above,
        // since the point was moved down by half a row.
        if (hitPoint.y - rowTop < state->rowHeight / 2 && LevelOf(state, above) != hit->level) {
            bool fixed = state->options[4] && (Rules(state) & kRuleFixedRows);
            if (fixed && InFixedRows(state, target)) {
                target = TL_LAST;
            } else if (above != hit->parent || !(Rules(state) & kRuleKeepParent)) {
                // When a first child is hit and parents must be kept, this is skipped and the mark
                // stays before the child; after the row above, the item would become its parent's
                // sibling.
                target = above;
                // With a row height of 16 the mark starts at 11 and ends at 14, inside the row.
                // The nonzero offset also tells DropMode that the drop goes after the target.
                offset = state->rowHeight - kBottomMarkOffset;
            }
        }
    }
    if (!SetDropMark(state, target, height, offset))
        return;
    UINT dragged = state->dragItem;
    if (!TreeList_Item(state, dragged) || ((Rules(state) & kRuleFixedRows) && InFixedRows(state, target))) {
        SetDragCursor(kCursorNo);
        return;
    }
    UINT mode = DropMode(state, keys);
    bool allowed = false;
    if (OnlyOneDragged(state)) {
        // The checks may move the place, so they get a copy: the mark stays where the mouse is,
        // and DropOne works out the final place again.
        UINT checkedTarget = target;
        allowed = MayDrop(state, dragged, &checkedTarget, &mode);
    } else {
        // One selected item that may be dropped is enough for the hand cursor; Drop skips those
        // that are refused.
        for (UINT item : SelectedItems(state)) {
            UINT checkedTarget = target, checkedMode = mode;
            if (MayDrop(state, item, &checkedTarget, &checkedMode)) {
                allowed = true;
                break;
            }
        }
    }
    SetDragCursor(allowed ? kCursorHand : kCursorNo);
}

static void StartDrag(TreeListState *state, UINT item, BYTE flags, UINT keys, POINT point)
{
    // The item, flags and point must be set before DragMove, which reads all three.
    state->dragItem = item;
    state->dragFlags = flags;
    state->dragPoint = point;
    SetCapture(state->hwnd);
    TreeList_SetHotCell(state, 0, 0);
    DragMove(state, keys, point);
    // The first DragMove can already end the drag if the left button is up, and then no scroll
    // timer may be left running.
    if (state->dragItem)
        SetAutoScroll(state, 0, kDragScrollInterval);
}

// itemOld carries the drop target and itemNew the dragged item; the packed result word travels in
// the action field.
static void SendEndDrag(TreeListState *state, UINT action, UINT target, UINT item, POINT point)
{
    NMTREEVIEWA record = {};
    record.action = action;
    record.itemOld.mask = TVIF_HANDLE;
    record.itemOld.hItem = TL_ItemHandle(target);
    record.itemNew.mask = TVIF_HANDLE;
    record.itemNew.hItem = TL_ItemHandle(item);
    record.ptDrag = point;
    TreeList_NotifyParent(state, &record.hdr, TLN_ENDDRAG);
}

// Moves one item (after the checks); the move's result, 0 when refused.
static LRESULT DropOne(TreeListState *state, UINT item, UINT target, UINT mode)
{
    // May change the local target and mode, so the move and the expansion below use the adjusted
    // place.
    if (!MayDrop(state, item, &target, &mode))
        return 0;
    LRESULT moved = TreeList_MoveItem(state, mode, item, target);
    const TreeListItem *targetEntry = TreeList_Item(state, target);
    // The target is opened after a child drop so that the moved item can be seen; it is looked up
    // after the move because the move may have changed the tree.
    if (moved && mode >= TL_MOVE_FIRSTCHILD && targetEntry && !(targetEntry->state & TVIS_EXPANDED))
        TreeList_ExpandCore(state, target, TVE_EXPAND);
    return moved;
}

static void Drop(TreeListState *state, UINT keys, POINT point)
{
    // All of this is read before EndDrag, which clears the dragged item and the mark.
    UINT dragged = state->dragItem;
    UINT target = state->dropTarget;
    UINT mode = DropMode(state, keys);
    bool single = OnlyOneDragged(state);
    EndDrag(state);
    SetDragCursor(kCursorArrow);
    if (target == TL_LAST) {
        if (Rules(state) & kRuleNothingBelow)
            return;
        // The space below the rows becomes target 0, which CheckLevel also takes as the end of the
        // list.
        target = 0;
    } else if (!TreeList_Item(state, target)) {
        RECT client = {0, 0, state->clientWidth, state->clientHeight};
        // Without a mark there is nothing to move. The parent is told only if the rule asks for it
        // and the button was released outside the client area; the target is then 0.
        if ((Rules(state) & kRuleReportOutside) && !PtInRect(&client, point)) {
            UINT count = single ? kSingleCount : state->selectedCount;
            SendEndDrag(state, kModeOutside << 24 | count, 0, single ? dragged : state->selectedItem, point);
        }
        return;
    }
    if ((Rules(state) & kRuleFixedRows) && InFixedRows(state, target))
        return;
    UINT word;
    if (single) {
        LRESULT moved = DropOne(state, dragged, target, mode);
        if (!moved)
            return;
        // The count is in the low bits, the mode from bit 24 and the low two bits of the move's
        // result at the top: one item with result 1 gives 0x40000001 | mode << 24.
        word = 1 | mode << 24 | static_cast<UINT>(moved) << 30;
    } else {
        // Each selected item follows the one moved before it; the selected
        // items inside a moved one go with it.
        std::vector<UINT> moved;
        LRESULT last = 0;
        UINT place = target, placeMode = mode;
        for (UINT item : SelectedItems(state)) {
            bool inside = false;
            for (UINT top : moved)
                inside = inside || TreeList_IsInSubtree(state, item, top);
            if (inside)
                continue;
            // A refused item is left where it is, and the next one is tried at the same place.
            LRESULT result = DropOne(state, item, place, placeMode);
            if (!result)
                continue;
            moved.push_back(item);
            last = result;
            // Chaining keeps the tree order: A, B and C dropped after X give X, A, B, C, where
            // placing each directly after X would give X, C, B, A.
            place = item;
            placeMode = TL_MOVE_AFTER;
        }
        if (moved.empty())
            return;
        // The report names the first item moved, which need not be the one under the mouse when
        // the drag began.
        dragged = moved.front();
        word = static_cast<UINT>(moved.size()) | mode << 24 | static_cast<UINT>(last) << 30;
    }
    SendEndDrag(state, word, target, dragged, point);
}

static void CancelDrag(TreeListState *state)
{
    // Taken before EndDrag clears the dragged item; the report gives the last drag position, as a
    // cancelling key has none of its own.
    UINT dragged = state->dragItem;
    bool single = OnlyOneDragged(state);
    POINT point = state->dragPoint;
    EndDrag(state);
    SetDragCursor(kCursorArrow);
    if (Rules(state) & kRuleReportCancel) {
        UINT count = single ? kSingleCount : state->selectedCount;
        SendEndDrag(state, kModeCancelled << 24 | count, 0, single ? dragged : state->selectedItem, point);
    }
}

// Drag detection: a move of more than 2 pixels with the left button held
// on an armed item reports TVN_BEGINDRAGA and may start the internal drag.
static void DetectDrag(TreeListState *state, UINT keys, POINT point)
{
    if (abs(point.x - state->dragDetectPoint.x) <= kDragDistance &&
        abs(point.y - state->dragDetectPoint.y) <= kDragDistance)
        return;
    // Disarmed before the parent is told, because its handler may run a message loop of its own
    // and further moves would report the same drag again.
    state->dragCandidate &= static_cast<BYTE>(~kCandidateLeft);
    // A press that became a drag must no longer count as a click or open the label editor.
    state->pendingClick = state->pendingEdit = false;
    UINT item = state->dragCandidateItem;
    if (!TreeList_Item(state, item))
        return;
    NMTREEVIEWA record = {};
    TreeList_FillNotifyItem(state, &record.itemNew, item, 0);
    record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | 0x4000;
    record.itemNew.pszText = LPSTR_TEXTCALLBACKA;
    record.itemNew.cchTextMax = -1;
    record.itemNew.cChildren = state->dragCandidateColumn;
    record.ptDrag = point;
    // An answer of 1 keeps the internal drag from starting, so the parent can run a drag of its
    // own.
    if (TreeList_NotifyParent(state, &record.hdr, TVN_BEGINDRAGA) == 1)
        return;
    const TreeListItem *entry = TreeList_Item(state, item);  // the parent may have changed the tree
    // options[2] is a mask of item states: an item with any of these bits set is not dragged.
    if (!entry || !(state->style & TL_STYLE_DRAGITEMS) || (entry->state & state->options[2]))
        return;
    if ((Rules(state) & kRuleFixedRows) && InFixedRows(state, item))
        return;
    if (entry->parent && (Rules(state) & kRuleRootsOnly))
        return;
    StartDrag(state, item, kStartedLeft, keys, point);
}

static void ArmCandidate(TreeListState *state, BYTE button, POINT point)
{
    if (state->style & TL_STYLE_NODRAG)
        return;
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, point, &flags, &column);
    if (!item)
        return;
    // The buttons share one item, column and point, so a second press while the first is held
    // replaces them.
    state->dragCandidate |= button;
    state->dragCandidateItem = item;
    state->dragCandidateColumn = column;
    state->dragDetectPoint = point;
}

static LRESULT BeginDragByMessage(TreeListState *state, UINT item)
{
    // A second drag cannot begin while one is running.
    if (!TreeList_Item(state, item) || state->dragItem)
        return 0;
    if ((Rules(state) & kRuleNeedsCaretText) &&
        (!state->selectedItem || !*TreeList_ItemText(state, state->selectedItem, 0, true)))
        return 0;
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(state->hwnd, &point);
    UINT keys = KeysNow();
    // If the left button is up now, the flag is left out; otherwise the first DragMove would take
    // the missing button as the end of the drag.
    StartDrag(state, item, static_cast<BYTE>(kStartedByMessage | (keys & MK_LBUTTON ? kStartedLeft : 0)), keys,
              point);
    return 1;
}

// The drag image -------------------------------------------------------------------------

// Copies a device-dependent bitmap through a DIB into a new bitmap; null
// when memory fails.
static HBITMAP CopyThroughDib(HDC screen, HBITMAP source, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The same header serves for reading and writing, so the bottom-up row order of a positive
    // height cancels out.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one DWORD and rows need no padding, so width times height is the
    // exact buffer size.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!GetDIBits(screen, source, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS))
        return nullptr;
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    if (copy && !SetDIBits(screen, copy, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS)) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

// Draws the image and text of an item, or the text of one cell, into a new one-picture image list
// that the caller must destroy. Null means a bad item or column, or a failed GDI call.
static HIMAGELIST CreateDragImage(TreeListState *state, int column, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    // A control without columns still has column 0.
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    if (!entry || column < 0 || column >= columns)
        return nullptr;
    bool missingCell = column > 0 && !TreeList_Cell(state, item, column);
    char text[260];
    // The text is copied, and cut to 259 characters, because the pointer may lead into the shared
    // answer buffer.
    strncpy(text, missingCell ? "????" : TreeList_ItemText(state, item, column, true), sizeof text - 1);
    text[sizeof text - 1] = '\0';
    entry = TreeList_Item(state, item);  // asking the parent may have changed the tree
    if (!entry)
        return nullptr;
    HIMAGELIST images = state->lists[TL_LIST_NORMAL];
    int image = column == 0 ? entry->image : -1;
    bool withImage = images && image >= 0;
    HFONT font = (entry->state & TVIS_BOLD) && state->boldFont ? state->boldFont : state->font;

    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = dc ? SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    SIZE extent = {0, 0};
    int length = static_cast<int>(strlen(text));
    if (dc)
        GetTextExtentPoint32A(dc, text, length, &extent);
    // A missing cell gets a fixed width of four text heights instead of the measured one.
    if (missingCell)
        extent.cx = 4 * state->textHeight;
    // Two pixels separate image and text: a 16-pixel image and a 50-pixel text make 18 + 50 = 68.
    int left = withImage ? state->imageWidth + 2 : 0;
    int width = extent.cx + left;
    int height = state->textHeight > state->imageHeight || !withImage ? state->textHeight : state->imageHeight;
    if (width > kImageMaxWidth)
        width = kImageMaxWidth;
    if (height > kImageMaxHeight)
        height = kImageMaxHeight;
    // An empty text without an image would give a width of 0, for which no usable bitmap can be
    // made.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;

    HIMAGELIST list = nullptr;
    // Made from the screen and not from the memory DC, which starts out with a monochrome bitmap
    // and would yield another one.
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        RECT area = {0, 0, width, height};
        SetBkColor(dc, kMaskColor);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
        SetTextColor(dc, state->colors[TL_COLOR_TEXT]);
        RECT textArea = {left, 0, width, height};
        ExtTextOutA(dc, left, (height - extent.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &textArea, text,
                    static_cast<UINT>(length), nullptr);
        if (withImage)
            ImageList_Draw(images, image, dc, 0, (height - state->imageHeight) / 2, ILD_TRANSPARENT);
        // GetDIBits needs a bitmap that is not selected into a device context, so this must come
        // before the copy.
        SelectObject(dc, oldBitmap);
        HBITMAP copy = CopyThroughDib(screen, bitmap, width, height);
        if (copy) {
            list = ImageList_Create(width, height, ILC_MASK | ILC_COLORDDB, 1, 0);
            // The list keeps its own copy of the pixels, so the bitmap is deleted whether or not
            // this succeeds.
            if (list && ImageList_AddMasked(list, copy, kMaskColor) < 0) {
                ImageList_Destroy(list);
                list = nullptr;
            }
            DeleteObject(copy);
        }
        DeleteObject(bitmap);
    }
    if (dc) {
        // The old font goes back in first, so that the control's font is not still selected when
        // the DC is deleted.
        SelectObject(dc, oldFont);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    return list;
}

// Messages -------------------------------------------------------------------------------

static LRESULT SetDropTargetByMessage(TreeListState *state, int offset, UINT item)
{
    // Offset 0 marks the whole row, and any other offset draws the thin mark there. The answer is
    // the target now in force, 0 if the item does not exist.
    if (offset == 0)
        SetDropMark(state, item, state->rowHeight, 0);
    else
        SetDropMark(state, item, kBetweenMarkHeight, offset);
    return state->dropTarget;
}

// Mouse and key messages during an internal drag belong to the drag.
static LRESULT DuringDrag(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    switch (message) {
    case WM_MOUSEMOVE:
        DragMove(state, static_cast<UINT>(wParam), TreeList_PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        Drop(state, static_cast<UINT>(wParam), TreeList_PointOf(lParam));
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        CancelDrag(state);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A drag begun by the caller ends with the left button's release:
        // the press that comes before it selects and arms nothing.
        if (!(state->dragFlags & kStartedByMessage))
            break;
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Escape cancels. Pressing or releasing Ctrl or Shift replays the last move with the new
        // modifiers and the old button bits, so the mark changes without the mouse; other keys are
        // swallowed.
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
            CancelDrag(state);
        else if (wParam == VK_CONTROL || wParam == VK_SHIFT)
            DragMove(state, (state->dragKeys & ~(MK_CONTROL | MK_SHIFT)) | (KeysNow() & (MK_CONTROL | MK_SHIFT)),
                     state->dragPoint);
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel counts as a move of the drag with the keys it reports:
        // the drop mark follows the rows that scrolled under the mouse.
        LRESULT result = TreeList_InputMessage(state, message, wParam, lParam, handled);
        // Scrolling may have ended the drag, so it is tested again. The stored point is used
        // because a wheel message carries screen coordinates.
        if (state->dragItem)
            DragMove(state, LOWORD(wParam), state->dragPoint);
        *handled = true;
        return result;
    }
    case WM_CAPTURECHANGED:
        // Capture passing to this same window, as when StartDrag sets it again, is not a loss and
        // must not end the drag.
        if (reinterpret_cast<HWND>(lParam) != state->hwnd)
            EndDrag(state);
        return 0;
    }
    *handled = false;
    return 0;
}

LRESULT TreeList_DragMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    switch (message) {
    case TLM_BEGINDRAG:
        return BeginDragByMessage(state, TL_Handle(lParam));
    case TLM_SETDROPTARGET:
        return SetDropTargetByMessage(state, static_cast<int>(wParam), TL_Handle(lParam));
    case TLM_SETAUTOSCROLL:
        return SetAutoScroll(state, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    case TVM_CREATEDRAGIMAGE:
        return reinterpret_cast<LRESULT>(CreateDragImage(state, static_cast<int>(wParam), TL_Handle(lParam)));
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            OnHoverTimer(state);
            return 0;
        }
        if (wParam == kAutoScrollTimer) {
            OnAutoScrollTimer(state);
            return 0;
        }
        break;
    }
    // Messages that the drag does not claim go on to the arming code below and then to the other
    // handlers.
    if (state->dragItem) {
        LRESULT result = DuringDrag(state, message, wParam, lParam, handled);
        if (*handled)
            return result;
    }
    // Arming and disarming the drag candidates; the input handlers follow.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The press is left unhandled, so the input handlers still select and set the focus as
        // usual.
        ArmCandidate(state, message == WM_LBUTTONDOWN ? kCandidateLeft : kCandidateRight, TreeList_PointOf(lParam));
        break;
    case WM_LBUTTONUP:
        state->dragCandidate &= static_cast<BYTE>(~kCandidateLeft);
        break;
    case WM_RBUTTONUP:
        state->dragCandidate &= static_cast<BYTE>(~kCandidateRight);
        break;
    case WM_MOUSEMOVE:
        // The button bit is checked as well as the candidate, since the release may have gone to
        // another window; a press on a check box does not start a drag.
        if ((state->dragCandidate & kCandidateLeft) && (wParam & MK_LBUTTON) && !state->checkPressed) {
            DetectDrag(state, static_cast<UINT>(wParam), TreeList_PointOf(lParam));
            // Once the drag has started, the move is consumed so that the input handlers do not
            // act on it as well.
            if (state->dragItem)
                return 0;
        }
        break;
    }
    *handled = false;
    return 0;
}
