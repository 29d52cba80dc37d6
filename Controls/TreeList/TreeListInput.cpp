// The tree list's answers to the user: the hit test, mouse buttons and their
// notifications, check boxes, hot tracking, the wheel, the keyboard with its
// navigation and incremental search, paste routing, the scroll bars and
// their setters, and the focus mark.
#include "Controls/TreeList/TreeListState.h"

#include <cstring>

namespace {

constexpr DWORD kDoubleClickTime = 700;   // a press emulated as double click
// The limit applies to the horizontal and vertical movement added together: 3 pixels across and 3
// down still pass, 4 and 3 do not.
constexpr int kDoubleClickDistance = 6;
constexpr int kSearchMax = 16;
constexpr int kHScrollLine = 16;
constexpr int kOwnScrollCode = 12;         // position in wParam >> 4
constexpr int kLargeRowCount = 32511;      // above it the 16-bit thumb position is cut

// Hit-test bits besides the TVHT_ ones.
constexpr UINT kHitOnText = 0x40000;
constexpr UINT kHitItem = kHitOnText | TVHT_ONITEM;   // 0x40046
constexpr UINT kHitCellImage = 0x200000;
constexpr UINT kHitCellRest = 0x100000;
// This value contains the kHitCellEmpty bit as well, so a test for text has to compare both bits,
// (flags & kHitCellText) == kHitCellText, and not merely look for a nonzero result.
constexpr UINT kHitCellText = 0x480000;
constexpr UINT kHitCellEmpty = 0x400000;
constexpr UINT kHitPastColumns = 0x800000;
// The mask covers the image, text and empty zones but leaves out kHitCellRest, so a press beside a
// cell's text selects only when TL_STYLE_FULLROWHIT adds that bit.
constexpr UINT kHitCells = 0x680000;
constexpr UINT kHitHot = 0x600046;

// Check-box toggles and the release of a pressed check box carry these
// actions in TLN_CHECKCHANGED.
constexpr UINT kActionCheckClick = 0x10000;
constexpr UINT kActionCheckRelease = 0x10003;
// Goes into the action given to TreeList_Select when the item was selected before the press or
// key. It shares its number with kHitPastColumns, but that one lives in hit-test flags and the two
// must not be mixed.
constexpr UINT kAlreadySelected = 0x800000;

// The incremental-search text is one for the process, as typing goes to one
// control at a time.
char g_search[kSearchMax + 1];
// Does not count the terminator. SearchCharacter starts afresh once 16 characters are held, so the
// terminator lands at index 16 at the latest, the last byte of g_search.
int g_searchLength = 0;
DWORD g_searchTime = 0;
int g_searchStart = 0;  // the row a search began after (+ 1)
// Times from this clock are compared by unsigned subtraction, which stays right when the tick
// count wraps to zero.
DWORD(WINAPI *g_clock)() = GetTickCount;

// Folds a to z and the bytes 0xE0 to 0xFE by subtracting 32, so 0xE4 becomes 0xC4. The parameter
// is unsigned because a signed char above 0x7F would miss the second range.
UINT UpperSearchChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE) ? c - 32u : c;
}

// The high bit of GetKeyState is the key's state as of the message being handled, not at this
// instant, so it matches the key press under treatment.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

// Null puts the system tick count back, so g_clock can be called without a check.
void TreeList_SetClock(DWORD(WINAPI *clock)()) { g_clock = clock ? clock : GetTickCount; }

DWORD TreeList_Now() { return g_clock(); }

// Hit test -----------------------------------------------------------------------

static UINT HitColumnZero(TreeListState *state, UINT item, int x, int y, int rowTop)
{
    // The zones are tested from left to right, so each test relies on x being past the earlier
    // ones: indent and button, state image, icon, then the text.
    const TreeListItem *entry = state->items[item];
    TreeListItemLayout layout;
    TreeList_ItemLayout(state, item, &layout);
    if (x < layout.contentLeft) {
        // The expand button sits in the last indent strip, directly left of the content. With
        // contentLeft 40 and indent 20 the strip begins at 20 and the button takes x from 21 to
        // 34.
        int stripLeft = layout.contentLeft - state->indent;
        int centre = rowTop + state->rowHeight / 2;
        // An item whose children are supplied through the callback gets a button even without
        // TLF_BUTTON, since whether it has children is not stored.
        bool button = (state->style & TL_STYLE_BUTTONS) && layout.strip >= 0 &&
                      ((entry->flags & TLF_BUTTON) || (entry->callbackFlags & TLCB_CHILDREN));
        if (button && x >= stripLeft + 1 && x <= stripLeft + 14 && y >= centre - 6 && y <= centre + 7)
            return TVHT_ONITEMBUTTON;
        return TVHT_ONITEMINDENT;
    }
    if (state->lists[TL_LIST_STATE] && x < layout.imageLeft)
        return TVHT_ONITEMSTATEICON;
    if (x < layout.textLeft - 4 && (entry->flags & TLF_HASIMAGE))
        return TVHT_ONITEMICON;
    // The text is measured only when the earlier zones have not matched. If no device context is
    // available the width counts as 0 and the label shrinks to a few pixels.
    HDC dc = GetDC(state->hwnd);
    int width = dc ? TreeList_TextWidth(state, dc, item, 0) : 0;
    if (dc)
        ReleaseDC(state->hwnd, dc);
    // Callback text counts as present without asking for it here, and its width is then measured
    // like stored text.
    bool hasText = (entry->callbackFlags & TLCB_TEXT) || (entry->text && entry->text[0]);
    if (hasText) {
        if (x <= layout.textLeft + width + 5)
            return kHitOnText | TVHT_ONITEMLABEL;
        return TVHT_ONITEMRIGHT;
    }
    // An item without text still needs a place to click: the first 20 pixels count as text.
    // Farther right the label bit alone remains, which still selects the item but fails a test for
    // kHitOnText.
    return x < layout.textLeft + 20 ? kHitOnText | TVHT_ONITEMLABEL : TVHT_ONITEMLABEL;
}

static UINT HitCell(TreeListState *state, UINT item, int column, int x)
{
    // The image is tested before the text. What remains is split by whether x lies on the text
    // with some slack, or beside it.
    TreeListCellLayout layout;
    TreeList_CellLayout(state, item, column, &layout);
    if (layout.imageWidth && x >= layout.imageLeft && x < layout.imageLeft + layout.imageWidth)
        return kHitCellImage;
    const TreeListCell *cell = TreeList_Cell(state, item, column);
    bool hasText = cell && ((cell->callbackFlags & TLCB_TEXT) || (cell->text && cell->text[0]));
    int align = state->columns[column].align;
    if (!hasText) {
        // An empty cell offers 20 pixels at the edge where its text would start, the right edge
        // for a right-aligned column (align 2), as if they were text.
        bool nearSide = align == 2 ? x >= layout.textRight - 20 : x < layout.textLeft + 20;
        return nearSide ? kHitCellText : kHitCellEmpty;
    }
    HDC dc = GetDC(state->hwnd);
    int width = dc ? TreeList_TextWidth(state, dc, item, column) : 0;
    if (dc)
        ReleaseDC(state->hwnd, dc);
    // The text's left end is worked out from the alignment. Centred between 100 and 200 with a
    // width of 40 it begins at 130, and with a slack of 3 the hit zone runs from 127 to 173.
    int left = layout.textLeft + 2;
    if (align == 1)
        left = (layout.textLeft + layout.textRight - width) / 2;
    else if (align == 2)
        left = layout.textRight - 2 - width;
    int slack = align == 1 ? 3 : 5;
    return x >= left - slack && x <= left + width + slack ? kHitCellText : kHitCellRest;
}

// The column under a client x (display order), or -1 right of the last one.
static int ColumnAt(const TreeListState *state, int x)
{
    // Without columns the whole width belongs to column 0, so the edges are not consulted.
    if (state->columnCount == 0)
        return 0;
    // The edges are in unscrolled coordinates: a client x of 30 with a scroll position of 50 is
    // looked up as 80.
    int absolute = x + state->hScrollPos;
    for (int position = 0; position < state->columnCount; ++position) {
        int column = state->order[position];
        // The edges are indexed by column, not by display position, so the right end is the left
        // edge of nextColumn. The range excludes its right end, and a column of zero width can
        // therefore not be hit.
        if (absolute >= state->edges[column] && absolute < state->edges[state->columns[column].nextColumn])
            return column;
    }
    return -1;
}

// Returns the item under a client point, or 0. Outside the row area the flags combine, for example
// TVHT_ABOVE with TVHT_TOLEFT, and the header counts as above. Both out values are set on each
// path, so callers may pass uninitialised variables.
UINT TreeList_HitTest(TreeListState *state, POINT point, UINT *flags, int *column)
{
    *flags = 0;
    *column = 0;
    if (point.y < state->headerHeight)
        *flags |= TVHT_ABOVE;
    if (point.y >= state->clientHeight)
        *flags |= TVHT_BELOW;
    if (point.x >= state->clientWidth)
        *flags |= TVHT_TORIGHT;
    if (point.x < 0)
        *flags |= TVHT_TOLEFT;
    if (*flags)
        return 0;
    // A row height of zero or less is replaced by 1 to keep the division defined.
    int screen = (point.y - state->headerHeight) / (state->rowHeight > 0 ? state->rowHeight : 1);
    int row = TreeList_RowOfScreen(state, screen);
    // The sign is checked before the cast, since a negative row would turn into a huge unsigned
    // number.
    if (row < 0 || static_cast<UINT>(row) >= state->rowCount) {
        *flags = TVHT_NOWHERE;
        return 0;
    }
    UINT item = state->rows[row];
    int hit = ColumnAt(state, point.x);
    // The item is returned here too, with column 0 although no column was hit. Callers must
    // therefore test the flags before treating column 0 as hit.
    if (hit < 0) {
        *flags = kHitPastColumns;
        return item;
    }
    // Merged cells count as one cell of their first column.
    const TreeListItem *entry = state->items[item];
    // A join needs two bits: bit n of mergeEffective for the column, and bit 16 + n of the item's
    // state for its cell running on into column n + 1. A hit on column 3 with columns 1 and 2 both
    // joined ends at column 1.
    while (hit > 0 && (state->mergeEffective & (1 << (hit - 1))) && (entry->state & (1u << (16 + hit - 1))))
        --hit;
    *column = hit;
    // Hits right of column 0 carry the column number in the top byte, so column 3 adds 0x03000000.
    // Code comparing cell zones masks with 0xFF0000 to drop it.
    if (hit == 0)
        *flags = HitColumnZero(state, item, point.x, point.y, TreeList_RowTop(state, screen));
    else
        *flags = HitCell(state, item, hit, point.x) | (static_cast<UINT>(hit) << 24);
    return item;
}

static LRESULT OnHitTest(TreeListState *state, TVHITTESTINFO *info)
{
    // The answer goes out twice, as the handle in the structure and as the message result. A null
    // structure yields 0.
    if (!info)
        return 0;
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, info->pt, &flags, &column);
    info->flags = flags;
    info->hItem = TL_ItemHandle(item);
    return static_cast<LRESULT>(item);
}

// Scroll setters ------------------------------------------------------------------

static int ClampFirstRow(const TreeListState *state, int row)
{
    // One empty row may show below the last item: 100 rows with 20 whole rows on screen allow a
    // first row of 81. When the rows fit the window the limit can be negative, so the clamp to 0
    // has to come second.
    int last = static_cast<int>(state->rowCount) - state->wholeRows + 1;
    if (row > last)
        row = last;
    return row < 0 ? 0 : row;
}

static int ClampHScroll(const TreeListState *state, int position)
{
    // The last position shows the right end of the last column at the
    // window's right edge, as the scroll bar's range does (an odd width
    // halved twice would allow one pixel more).
    int total = state->columnCount > 0 ? state->edges[state->columnCount] : state->widestRow;
    // With columns ending at 500 and a window 300 wide the last position is 200. Without columns
    // the widest row takes the place of the columns' end.
    int last = total - state->clientWidth;
    if (position > last)
        position = last;
    return position < 0 ? 0 : position;
}

// Asks the parent with TLN_SCROLL; true when it lets the change happen.
static bool ScrollAllowed(TreeListState *state, int direction, int position, int code)
{
    // Direction is 1 for vertical and 0 for horizontal. The record holds the position wished for
    // and the current position of the other axis. A nonzero answer from the parent refuses the
    // scroll.
    TreeListScrollNotify record = {};
    record.direction = direction;
    record.position = position;
    record.otherPosition = direction ? state->hScrollPos : state->firstRow;
    record.code = code;
    return TreeList_NotifyParent(state, &record.hdr, TLN_SCROLL) == 0;
}

// Returns 1 when the rows moved, 0 when there was nothing to do and -1 when the parent refused.
int TreeList_ScrollVertical(TreeListState *state, int row, int code)
{
    if (state->style & TL_STYLE_NOSCROLL)
        return 0;
    // Clamping comes before the comparison and the notification: pushing on at either end sends
    // nothing, and the parent is told the position that will really be used.
    row = ClampFirstRow(state, row);
    if (row == state->firstRow)
        return 0;
    if (!ScrollAllowed(state, 1, row, code))
        return -1;
    TreeList_SetFirstRow(state, row);
    return 1;
}

// Gives the same three results as TreeList_ScrollVertical, for a position in pixels.
int TreeList_ScrollHorizontal(TreeListState *state, int position, int code)
{
    if (state->style & TL_STYLE_NOSCROLL)
        return 0;
    position = ClampHScroll(state, position);
    if (position == state->hScrollPos)
        return 0;
    if (!ScrollAllowed(state, 0, position, code))
        return -1;
    state->hScrollPos = position;
    // The header is a window of its own and is scrolled by shifting it left. It is widened by the
    // same amount to keep reaching the right edge: position 40 in a window 300 wide puts it at -40
    // with a width of 340.
    if (state->header)
        SetWindowPos(state->header, nullptr, -position, 0, state->clientWidth + position, state->headerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    TreeList_UpdateHScroll(state);
    TreeList_RepaintAll(state);
    return 1;
}

// The own code 12 carries the position above its low four bits.
static int ScrollCode(WPARAM wParam)
{
    // The standard scroll codes are below 12, so the low four bits can tell the own code apart.
    // Row 100 arrives as 100 * 16 + 12 = 1612, and 1612 >> 4 gives 100 again.
    return (wParam & 0xF) == kOwnScrollCode ? kOwnScrollCode : LOWORD(wParam);
}

// WM_VSCROLL and WM_HSCROLL run under the lock like every other handler,
// since workers change the rows and positions under it.
static void OnVScroll(TreeListState *state, WPARAM wParam)
{
    // While a cell is being edited the rows stay where they are under the editor.
    if (state->editColumn >= 0)
        return;
    int code = ScrollCode(wParam);
    // A page is one row less than the window shows, so one row stays in sight as a guide, and it
    // is at least 1 so the keys and the bar still move a tiny window.
    int page = state->wholeRows - 1 > 1 ? state->wholeRows - 1 : 1;
    int row = state->firstRow;
    switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= page; break;
    case SB_PAGEDOWN: row += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The message has room for only 16 bits of the position. For long lists the full value is
        // fetched from the scroll bar, and if that fails the cut one is used.
        row = HIWORD(wParam);
        if (state->rowCount > kLargeRowCount) {
            SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            if (GetScrollInfo(state->hwnd, SB_VERT, &info))
                row = info.nTrackPos;
        }
        break;
    case kOwnScrollCode: row = static_cast<int>(wParam >> 4); break;
    // Other codes, SB_ENDSCROLL among them, change nothing and send no notification.
    default: return;
    }
    // Out-of-range rows from the cases above are left to TreeList_ScrollVertical, which clamps
    // them.
    TreeList_ScrollVertical(state, row, code);
}

static void OnHScroll(TreeListState *state, WPARAM wParam)
{
    // As with vertical scrolling, an open editor holds the position.
    if (state->editColumn >= 0)
        return;
    int code = ScrollCode(wParam);
    int position = state->hScrollPos;
    switch (code) {
    case SB_LINELEFT: position -= kHScrollLine; break;
    case SB_LINERIGHT: position += kHScrollLine; break;
    // Horizontally a page is the full client width in pixels, with no overlap.
    case SB_PAGELEFT: position -= state->clientWidth; break;
    case SB_PAGERIGHT: position += state->clientWidth; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = HIWORD(wParam); break;
    case kOwnScrollCode: position = static_cast<int>(wParam >> 4); break;
    default: return;
    }
    TreeList_ScrollHorizontal(state, position, code);
}

static LRESULT OnWheel(TreeListState *state, WPARAM wParam)
{
    UINT keys = LOWORD(wParam);
    // With the left button down the wheel scrolls only while that button
    // drags items (the drag then moves the drop mark to the rows that come
    // under the mouse); a plain press, a selection by the mouse or a pressed
    // check box keeps the rows where they are.
    bool leftOutsideDrag = (keys & MK_LBUTTON) && !state->dragItem;
    // The answer is 1 even when the wheel is ignored, so the message counts as dealt with.
    if ((keys & (MK_MBUTTON | MK_RBUTTON)) || leftOutsideDrag || state->editColumn >= 0)
        return 1;
    // The high word is signed, hence the cast to short: turning towards the user gives a negative
    // delta. One notch of 120 makes 2 rows, 18 with Ctrl and 6 with Shift, and Ctrl wins when both
    // are held.
    int rows = static_cast<short>(HIWORD(wParam)) / 60;
    if (keys & MK_CONTROL)
        rows *= 9;
    else if (keys & MK_SHIFT)
        rows *= 3;
    // A positive delta means turning away from the user, which moves towards the start of the
    // list, so the rows are subtracted.
    TreeList_ScrollVertical(state, state->firstRow - rows, SB_THUMBPOSITION);
    return 1;
}

// Bringing a cell into view -------------------------------------------------------

static void EnsureRowVisible(TreeListState *state, int row, bool first)
{
    // The rows numbered below options[4] are fixed at the top and need no scrolling.
    int fixed = static_cast<int>(state->options[4]);
    if (row < fixed)
        return;
    int margin = static_cast<int>(state->options[13]);
    // The number of scrolled rows that fit below the fixed ones, held at 1 or more for a very low
    // window.
    int window = state->wholeRows - fixed;
    if (window < 1)
        window = 1;
    // Extra rows around the target are shown only when the window is more than 7 rows larger than
    // that margin.
    bool roomy = window > margin + 7;
    int top = state->firstRow + fixed;  // the first scrolled row on screen
    int target = state->firstRow;
    if (first) {
        target = row - fixed;
        if (roomy && margin < row - fixed - target)
            target -= margin;
    } else if (row < top) {
        // The first row on screen is counted without the fixed rows, so subtracting them puts the
        // target right beneath them.
        target = row - fixed;
    } else if (row >= top + window) {
        // Puts the row last on screen. With 2 fixed rows, a window of 18 and row 50, the first row
        // becomes 31; the scrolled rows then run from 33 to 50.
        target = row - fixed - window + 1;
        // The margin shows some rows beyond the target, and is skipped near the end of the list
        // where they do not exist.
        if (roomy && row + margin < static_cast<int>(state->rowCount))
            target += margin;
    }
    if (target != state->firstRow)
        TreeList_ScrollVertical(state, target, SB_THUMBPOSITION);
}

static void EnsureColumnVisible(TreeListState *state, UINT item, int column)
{
    // An invalid column leaves the horizontal position alone, which also covers a list without
    // columns.
    if (column < 0 || column >= state->columnCount)
        return;
    int left = state->edges[column];
    int right = state->edges[state->columns[column].nextColumn];
    // Column 0 may be wider than the window and cannot be shown whole, so the range is narrowed to
    // the part the item's indent, images and text take up.
    if (column == 0 && right - left > state->clientWidth) {
        const TreeListItem *entry = state->items[item];
        int content = entry->level * state->indent + (state->rootLines ? state->indent : 0) +
                      (state->lists[TL_LIST_STATE] ? state->stateImageWidth : 0);
        int width = entry->textWidth;
        if (width > 0) {
            int end = content + width + (width <= 50 ? 70 : 20);
            if (entry->flags & TLF_HASIMAGE)
                end += state->imageWidth;
            right = left + end;
            if (end > content + 20) {
                // Moves the left end just far enough to show the end of the text with 10 pixels to
                // spare, but not past the start of the content. With left 0, content 40, end 360
                // and a window of 340 it becomes 30; with a window of 200 it would be 170 and is
                // held at 40.
                int narrowed = left + end - state->clientWidth + 10;
                left = narrowed < left + content ? narrowed : left + content;
            }
        }
    }
    int position = state->hScrollPos;
    int windowRight = position + state->clientWidth;
    // A column wholly outside is brought to the left edge, while one cut at the right is moved
    // just until its right end shows. The check on the left end follows last, so the start of a
    // column too wide for the window wins over its end.
    if (left >= windowRight || right <= position)
        position = left;
    else if (right > windowRight)
        position = right - state->clientWidth;
    if (left < position)
        position = left;
    int total = state->columnCount > 0 ? state->edges[state->columnCount] : 0;
    if (position > total - state->clientWidth / 2)
        position = total - state->clientWidth / 2;
    if (position < 0)
        position = 0;
    if (position != state->hScrollPos)
        TreeList_ScrollHorizontal(state, position, SB_THUMBPOSITION);
}

// Returns -1 for an unknown item, 1 when the item was in the rows already, and 0 when ancestors
// had to be expanded or could not be. The scrolling does not alter that result.
LRESULT TreeList_EnsureCellVisible(TreeListState *state, UINT item, int column, bool first)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return -1;
    // The row field counts from 1 and is 0 for an item that is not in the rows, which is why 1 is
    // subtracted wherever a row index is needed.
    LRESULT result = entry->row ? 1 : 0;
    // Expand the collapsed ancestors from the nearest one upwards.
    while (!entry->row) {
        UINT collapsed = 0;
        for (UINT up = entry->parent; up && !collapsed; up = state->items[up]->parent)
            if (!(state->items[up]->state & TVIS_EXPANDED))
                collapsed = up;
        // An item without a row and without a collapsed ancestor cannot be helped by expanding.
        // Leaving here also keeps the loop from running forever, as does leaving when an expansion
        // is refused.
        if (!collapsed || TreeList_ExpandCore(state, collapsed, TVE_EXPAND) < 0)
            return 0;
        // The item is looked up again after each expansion, because the pointer may no longer be
        // valid and the item itself may be gone.
        entry = TreeList_Item(state, item);
        if (!entry)
            return 0;
        if (!entry->row && (state->exStyle & TL_EX_HIDEITEMS) && collapsed == entry->parent)
            return 0;  // hidden: expansion cannot bring it into the rows
    }
    EnsureRowVisible(state, static_cast<int>(entry->row) - 1, first);
    // Scrolling the rows notifies the parent, so the item is checked once more before its column
    // is used.
    if (TreeList_Item(state, item))
        EnsureColumnVisible(state, item, column);
    return result;
}

LRESULT TreeList_EnsureVisible(TreeListState *state, UINT item)
{
    // For the selected item its selected cell is brought into view, for others column 0.
    return TreeList_EnsureCellVisible(state, item, item == state->selectedItem ? state->selectedColumn : 0, false);
}

// TLM_GETCELLVISIBILITY.
static LRESULT CellVisibility(TreeListState *state, UINT item, int column)
{
    // Results: -1 unknown item, 0 not in the rows, 1 outside the window, 2 in the partly visible
    // last row, 3 cut at a side, 4 fully visible.
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return -1;
    if (!entry->row)
        return 0;
    int screen = TreeList_ScreenRow(state, static_cast<int>(entry->row) - 1);
    if (screen < 0 || screen >= state->partialRows)
        return 1;
    bool lastPartial = screen >= state->wholeRows;
    // With a column that does not exist the question is about the row alone, so 4 then means that
    // the row is whole.
    if (column < 0 || column >= state->columnCount)
        return lastPartial ? 2 : 4;
    int left, right;
    TreeList_ColumnSpan(state, column, 0, &left, &right);
    if (right <= 0 || left >= state->clientWidth)
        return 1;
    // Reported before the check of the sides, so a cell cut at both the bottom and a side gives 2.
    if (lastPartial)
        return 2;
    return left < 0 || right > state->clientWidth ? 3 : 4;
}

// Check boxes ----------------------------------------------------------------------

static UINT ToggledCheck(const TreeListState *state, UINT itemState)
{
    // With TL_EX_SINGLECHECK bit 0x1000 alone is the check mark and is flipped. Otherwise the
    // state image index is exchanged: 0x1000 becomes 0x2000 and 0x2000 becomes 0x1000, while an
    // item with no state image gets 0x1000.
    if (state->exStyle & TL_EX_SINGLECHECK)
        return itemState ^ 0x1000;
    return (itemState & ~TVIS_STATEIMAGEMASK) | (itemState & 0x1000 ? 0x2000u : 0x1000u);
}

static void SendCheckChanged(TreeListState *state, UINT item, int column, UINT oldItem, UINT action, POINT point,
                             UINT mask)
{
    NMTREEVIEWA record = {};
    record.action = action;
    TreeList_FillNotifyItem(state, &record.itemNew, item, column);
    // The mask and text are set after TreeList_FillNotifyItem, so that nothing the helper writes
    // can replace them.
    record.itemNew.mask = mask;
    record.itemNew.pszText = const_cast<char *>(TreeList_ItemText(state, item, column, false));
    record.itemNew.cchTextMax = static_cast<int>(strlen(record.itemNew.pszText));
    // When no other item lost its check, itemOld stays zero from the initialisation.
    if (oldItem)
        TreeList_FillNotifyItem(state, &record.itemOld, oldItem, 0);
    record.ptDrag = point;
    TreeList_NotifyParent(state, &record.hdr, TLN_CHECKCHANGED);
}

// Returns true only when the check changed. Used for a mouse press on the box and for the space
// key, which passes the point (0, 0).
bool TreeList_ToggleCheckBox(TreeListState *state, UINT item, POINT point)
{
    TreeListItem *entry = TreeList_Item(state, item);
    // options[12] is a mask of item state bits; an item with one of them set keeps its check.
    if (!entry || (entry->state & state->options[12]))
        return false;
    UINT unchecked = 0;
    if (state->exStyle & TL_EX_RADIO) {
        // In radio mode a checked item cannot be unchecked by clicking it, so one that is checked
        // stays so until another takes over.
        if (TreeList_IsChecked(state, entry->state))
            return false;
        // The item checked last may have been deleted since, so it is looked up and not assumed to
        // exist.
        if (TreeListItem *last = TreeList_Item(state, state->lastChecked)) {
            if (state->exStyle & TL_EX_SINGLECHECK)
                last->state &= ~0x1000u;
            else
                last->state = (last->state & ~TVIS_STATEIMAGEMASK) | 0x1000;
            unchecked = state->lastChecked;
            TreeList_RepaintRow(state, unchecked);
        }
    }
    // The previous item was cleared above first, and the single notification below then reports
    // both: the new item in itemNew and the cleared one in itemOld.
    entry->state = ToggledCheck(state, entry->state);
    state->lastChecked = item;
    TreeList_RepaintRow(state, item);
    SendCheckChanged(state, item, 0, unchecked, kActionCheckClick, point, TVIF_HANDLE | TVIF_STATE | TVIF_TEXT | TVIF_PARAM);
    return true;
}

// Selection by the user ------------------------------------------------------------------

static void SetFocusMark(TreeListState *state, UINT item, int column)
{
    // Finds the byte that holds the mark: the item's own flags for column 0, the cell's flags for
    // the others. A cell is created if needed, so null means no such item or that no cell could be
    // made.
    auto flagsOf = [state](UINT which, int col) -> BYTE * {
        TreeListItem *entry = TreeList_Item(state, which);
        if (!entry)
            return nullptr;
        if (col > 0) {
            TreeListCell *cell = TreeList_CellCreate(state, which, col);
            return cell ? &cell->flags : nullptr;
        }
        return &entry->flags;
    };
    if (BYTE *old = flagsOf(state->focusItem, state->focusColumn)) {
        *old &= ~TLF_FOCUSMARK;
        TreeList_RepaintCell(state, state->focusItem, state->focusColumn);
    }
    // The position is stored in either selection mode, but the visible mark is set only with
    // multiple selection. Clearing the old one first keeps a single mark in the tree.
    state->focusItem = item;
    state->focusColumn = item ? column : 0;
    if (!(state->exStyle & TL_EX_MULTISELECT))
        return;
    if (BYTE *now = flagsOf(item, column)) {
        *now |= TLF_FOCUSMARK;
        TreeList_RepaintCell(state, item, column);
    }
}

// The row of an item, or of its nearest ancestor in the rows for an item
// hidden in a collapsed subtree; -1 when none is in the rows.
static int FollowedRow(const TreeListState *state, UINT item)
{
    while (item && !state->items[item]->row)
        item = state->items[item]->parent;
    return item ? static_cast<int>(state->items[item]->row) - 1 : -1;
}

// Every row between two rows selected (hidden descendants following their
// row), every other selected item deselected.
static void SelectRange(TreeListState *state, int fromRow, int toRow, UINT action)
{
    // The anchor may lie below or above the pressed row, so the ends are put in order first.
    if (fromRow > toRow) {
        int swap = fromRow;
        fromRow = toRow;
        toRow = swap;
    }
    for (UINT item = state->firstRoot; item;) {
        // The successor is read before the toggle and checked afterwards, so the walk ends if that
        // item has vanished meanwhile.
        UINT next = TreeList_NextPreOrder(state, item, 0);
        const TreeListItem *entry = TreeList_Item(state, item);
        // The caret item is left out: callers select it with TreeList_Select first, and it must
        // not be toggled off here.
        if (entry && item != state->selectedItem) {
            int row = FollowedRow(state, item);
            // The test for row >= 0 matters when an end of the range is -1, as for an anchor that
            // is no longer in the rows; items without a row would otherwise count as inside.
            bool inside = row >= 0 && row >= fromRow && row <= toRow;
            if (inside != ((entry->state & TVIS_SELECTED) != 0))
                TreeList_ToggleSelection(state, item, action);
        }
        item = TreeList_Item(state, next) ? next : 0;
    }
}

static int RowOf(const TreeListState *state, UINT item)
{
    // Turns the field that counts from 1 into a row index, with -1 for an unknown item or one
    // inside a collapsed branch.
    const TreeListItem *entry = TreeList_Item(state, item);
    return entry && entry->row ? static_cast<int>(entry->row) - 1 : -1;
}

// A press on an item or cell; false when the decision waits for the release.
static bool SelectByPress(TreeListState *state, UINT item, int column, bool right, UINT keys)
{
    bool multi = (state->exStyle & TL_EX_MULTISELECT) != 0;
    bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    const TreeListItem *entry = state->items[item];
    bool selected = (entry->state & TVIS_SELECTED) != 0;
    if (multi) {
        // A right press on a selected item or on the focused cell leaves the selection as it is,
        // so a menu can act on the whole group.
        if (right && (selected || (item == state->focusItem && column == state->focusColumn)))
            return true;
        // A plain press on one of several selected items must not break up the group yet.
        // pendingClick makes OnLeftUp reduce the selection to the item under the mouse.
        if (!right && !shift && !ctrl && selected && state->selectedCount > 1) {
            state->pendingClick = true;
            return false;
        }
        // The caret is selected first because SelectRange skips it. The anchor does not move: with
        // the anchor in row 3, a press on row 7 selects 3 to 7, and a following one on row 5 gives
        // 3 to 5. Without an anchor in the rows this becomes an ordinary press.
        if (!right && shift && RowOf(state, state->anchorItem) >= 0) {
            TreeList_Select(state, item, column, TVC_BYMOUSE | (selected ? kAlreadySelected : 0));
            SelectRange(state, RowOf(state, state->anchorItem), RowOf(state, item), TVC_BYMOUSE);
            SetFocusMark(state, item, column);
            return true;
        }
        // With Ctrl a selected item that is not the caret is taken out of the selection, while
        // other items become the caret. The flag set here makes the next keyboard move in
        // MoveCaret replace the selection.
        if (!right && ctrl) {
            state->anchorItem = item;
            state->anchorByCtrlClick = true;
            if (selected && item != state->selectedItem)
                TreeList_ToggleSelection(state, item, TVC_BYMOUSE);
            else
                TreeList_Select(state, item, column, TVC_BYMOUSE | (selected ? kAlreadySelected : 0));
            SetFocusMark(state, item, column);
            return true;
        }
    }
    // Without Ctrl the new item replaces the selection.
    UINT action = TVC_BYMOUSE | (ctrl ? 0 : TL_SEL_REPLACE) | (selected ? kAlreadySelected : 0);
    // If the selection is refused, the anchor, the focus mark and the scroll position keep their
    // old values. The caller still gets true, as there is nothing to decide at the release.
    if (TreeList_Select(state, item, column, action)) {
        state->anchorItem = item;
        state->anchorByCtrlClick = false;
        SetFocusMark(state, item, column);
        TreeList_EnsureCellVisible(state, item, column, false);
    }
    return true;
}

// Mouse ------------------------------------------------------------------------------

static bool TakeFocus(TreeListState *state)
{
    if (GetFocus() == state->hwnd)
        return true;
    // SetFocus sends messages to both windows before it returns, and their handlers may need the
    // lock, so it is given up for the call and then taken back to the same depth.
    int released = TreeList_Unlock(state);
    SetFocus(state->hwnd);
    TreeList_Relock(state, released);
    // Asked again, since a handler of those messages may have moved the focus elsewhere.
    return GetFocus() == state->hwnd;
}

static LRESULT SendClick(TreeListState *state, int code, UINT item, int column, UINT flags, POINT point)
{
    NMTREEVIEWA record = {};
    // The receiver gets the hit-test flags in the action field, and so can tell which part was
    // clicked. A click on empty space is sent too, with item 0.
    record.action = flags;
    TreeList_FillNotifyItem(state, &record.itemNew, item, column);
    record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | 0x4000;
    if (!item)
        record.itemNew.stateMask = 0;
    // The value -1 is LPSTR_TEXTCALLBACK: a click notification brings no text along.
    record.itemNew.pszText = reinterpret_cast<char *>(-1);
    record.itemNew.cchTextMax = -1;
    record.ptDrag = point;
    return TreeList_NotifyParent(state, &record.hdr, code);
}

static void ToggleExpansion(TreeListState *state, UINT item)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry)
        return;
    // A partly expanded item is expanded fully; a toggle would collapse it.
    UINT action = (entry->state & TVIS_EXPANDPARTIAL) ? TVE_EXPAND : TVE_TOGGLE;
    TreeList_ExpandCore(state, item, action);
}

static void OnButtonDown(TreeListState *state, bool right, bool dbl, UINT keys, POINT point)
{
    bool plain = !(keys & (MK_SHIFT | MK_CONTROL));
    // The focus is taken before the hit test, so changes made by focus handlers are already in
    // place when the item is looked up. A disabled list, or one that cannot get the focus, ignores
    // the press.
    if (!state->enabled || !TakeFocus(state))
        return;
    if (!right) {
        DWORD now = TreeList_Now();
        int distance = abs(point.x - state->lastPressPoint.x) + abs(point.y - state->lastPressPoint.y);
        // While a tip is shown, a second press that is close enough in time and place is treated
        // as a double click even if it came as a plain one.
        if (!dbl && state->tipShown && now - state->lastPressTime < kDoubleClickTime &&
            distance <= kDoubleClickDistance)
            dbl = true;
        state->lastPressTime = now;
        state->lastPressPoint = point;
        // A new press drops whatever an earlier one left for its release.
        state->pendingClick = state->pendingEdit = false;
    }
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, point, &flags, &column);
    bool toggleAfter = false;
    bool fullRowHit = (state->style & TL_STYLE_FULLROWHIT) != 0;
    // A partly expanded item opens at once, with either button. Otherwise the toggle waits for the
    // parent's answer to the click, and the right button does not toggle.
    if (item && (flags & TVHT_ONITEMBUTTON)) {
        const TreeListItem *entry = state->items[item];
        if (entry->state & TVIS_EXPANDPARTIAL)
            TreeList_ExpandCore(state, item, TVE_EXPAND);
        else
            toggleAfter = !right;
    } else if (item && column == 0 && (flags & TVHT_ONITEMSTATEICON) && (state->style & TL_STYLE_CHECKBOXES)) {
        if (!right)
            TreeList_ToggleCheckBox(state, item, point);
    } else if (item && column == 0 && (flags & (kHitItem | (fullRowHit ? TVHT_ONITEMRIGHT : 0)))) {
        // Read before SelectByPress moves the caret. Click-to-edit normally needs the item to have
        // been the caret already, so a first click selects and a second one edits.
        bool wasCaret = item == state->selectedItem && state->selectedColumn == 0;
        // A double click first tries to start the editor, and expands or collapses the item only
        // if no editor opened.
        if (SelectByPress(state, item, 0, right, keys) && !right && dbl) {
            if (!TreeList_StartEditByTrigger(state, item, 0, TL_TRIGGER_DOUBLECLICK, point))
                toggleAfter = true;
        } else if (!right && !dbl && (state->exStyle & TL_EX_CLICKEDIT) && plain) {
            // Bit 0 of options[7] narrows the editing zone to the text itself; without it,
            // anywhere but the icon will do. Bit 1 lets the first click edit too.
            bool onText = state->options[7] & 0x01 ? (flags & kHitOnText) != 0 : !(flags & TVHT_ONITEMICON);
            if (onText && (wasCaret || (state->options[7] & 0x02))) {
                // Editing begins in OnLeftUp, and only if the caret item is still the one under
                // the mouse.
                state->pendingEdit = true;
                state->pendingEditColumn = 0;
            }
        }
    } else if (item && column > 0 && (flags & (kHitCells | (fullRowHit ? kHitCellRest : 0)))) {
        const TreeListColumn &record = state->columns[column];
        // The mask removes the column number from the top byte; otherwise this comparison would
        // fail for cells right of column 0.
        bool onCheck = (flags & 0xFF0000) == kHitCellImage;
        bool checkColumn = record.editMode == 6 || record.editMode == 7;
        // The caret goes to the pressed column with cell selection, or when the image of an
        // editable column with flag 0x40 was hit. In other cases a press in a cell selects the
        // item through column 0.
        int selectColumn = (state->exStyle & TL_EX_CELLSELECT) || (record.editMode && (record.editFlags & 0x40) && onCheck)
                               ? column
                               : 0;
        bool wasCaret = item == state->selectedItem && state->selectedColumn == selectColumn;
        bool editNow = false;
        if (!right && onCheck && checkColumn) {
            const TreeListCell *cell = TreeList_Cell(state, item, column);
            // Flag 0x20 locks the column's boxes, except for cells whose state has 0x8000 set.
            bool locked = (record.editFlags & 0x20) && !(cell && (cell->state & 0x8000));
            // The caret's own box changes at the release; a box of another
            // item at once, as the press selects that item.
            if (!locked && item != state->selectedItem && !dbl && (record.editFlags & 0x40)) {
                editNow = true;
            } else if (!locked) {
                // The press is remembered and drawn, and the notification follows in OnLeftUp if
                // the button comes up over the same cell.
                state->pressedCheckItem = item;
                state->pressedCheckColumn = column;
                TreeList_RepaintCell(state, item, column);
            }
        }
        if (SelectByPress(state, item, selectColumn, right, keys) && !right && dbl) {
            // The activate trigger is used for an editable column with flag 0x02, or with 0x40
            // when the image was hit; other double clicks use the plain trigger.
            bool asks = (record.editFlags & 0x02) || ((record.editFlags & 0x40) && onCheck);
            UINT trigger = asks && record.editMode ? TL_TRIGGER_ACTIVATE : TL_TRIGGER_DOUBLECLICK;
            if (!TreeList_StartEditByTrigger(state, item, column, trigger, point))
                toggleAfter = true;
        } else if (editNow) {
            // Runs after SelectByPress above, so the item is selected by the time its box is
            // changed.
            TreeList_StartEditByTrigger(state, item, column, TL_TRIGGER_ACTIVATE, point);
        } else if (!right && !dbl && (state->exStyle & TL_EX_CLICKEDIT) && (flags & kHitCellText) == kHitCellText &&
                   (wasCaret || (state->options[7] & 0x02)) && plain) {
            state->pendingEdit = true;
            state->pendingEditColumn = column;
        }
    }
    int code = right ? (dbl ? NM_RDBLCLK : NM_RCLICK) : (dbl ? NM_DBLCLK : NM_CLICK);
    // The click is reported after the selection has changed. A nonzero answer stops the expansion
    // below, but does not undo the selection or an editor already open.
    LRESULT answer = SendClick(state, code, item, column, flags, point);
    if (toggleAfter && !answer)
        ToggleExpansion(state, item);
}

static void OnLeftUp(TreeListState *state, POINT point)
{
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, point, &flags, &column);
    // Completes the press that SelectByPress put off: the group shrinks to the item under the
    // mouse, which also becomes the anchor for a later Shift press.
    if (state->pendingClick && item) {
        int selectColumn = state->exStyle & TL_EX_CELLSELECT ? column : 0;
        TreeList_Select(state, item, selectColumn, TVC_BYMOUSE | TL_SEL_REPLACE | kAlreadySelected);
        state->anchorItem = item;
        SetFocusMark(state, item, selectColumn);
    }
    // Both values are taken before the pending flags are cleared, and the flags are cleared before
    // the editor starts, so a nested message cannot start it twice.
    bool edit = state->pendingEdit && item == state->selectedItem;
    int editColumn = state->pendingEditColumn;
    state->pendingClick = state->pendingEdit = false;
    if (edit)
        TreeList_StartEditByTrigger(state, item, editColumn, TL_TRIGGER_RELEASE, point);
    UINT pressed = state->pressedCheckItem;
    int pressedColumn = state->pressedCheckColumn;
    // Cleared before the repaint and the notification, so the box is no longer held as pressed
    // when either runs.
    state->pressedCheckItem = 0;
    state->pressedCheckColumn = 0;
    if (pressed && TreeList_Item(state, pressed)) {
        TreeList_RepaintCell(state, pressed, pressedColumn);
        // As with a push button, the release counts only over the cell that was pressed.
        if (pressed == item && pressedColumn == column) {
            NMTREEVIEWA record = {};
            record.action = kActionCheckRelease;
            TreeList_FillNotifyItem(state, &record.itemNew, item, column);
            record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_TEXT | TVIF_PARAM | TLIF_CELL;
            record.itemNew.pszText = const_cast<char *>(TreeList_ItemText(state, item, column, false));
            record.itemNew.cchTextMax = static_cast<int>(strlen(record.itemNew.pszText));
            record.ptDrag = point;
            LRESULT answer = TreeList_NotifyParent(state, &record.hdr, TLN_CHECKCHANGED);
            const TreeListColumn &columnRecord = state->columns[column];
            // A nonzero answer from the parent keeps the box from changing.
            if (!answer && columnRecord.editMode && (columnRecord.editFlags & 0x40))
                TreeList_StartEditByTrigger(state, item, column, TL_TRIGGER_ACTIVATE, point);
        }
    }
    // Sent for each left release, with item 0 when nothing is under the mouse.
    SendClick(state, TLN_CLICKCELL, item, column, flags, point);
}

static void TrackLeave(TreeListState *state)
{
    if (state->trackingLeave)
        return;
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, state->hwnd, 0};
    // The system sends WM_MOUSELEAVE once per request, so the flag holds until OnMouseLeave clears
    // it. If the request fails the flag stays false and the next call tries again.
    state->trackingLeave = TrackMouseEvent(&track) != FALSE;
}

static void SetHoverCheck(TreeListState *state, UINT item, int column)
{
    // Mouse moves arrive in great numbers; leaving early here avoids repainting while the mouse
    // stays on one box.
    if (item == state->hoverCheckItem && column == state->hoverCheckColumn)
        return;
    if (state->hoverCheckItem)
        TreeList_RepaintCell(state, state->hoverCheckItem, state->hoverCheckColumn);
    state->hoverCheckItem = item;
    state->hoverCheckColumn = column;
    if (item) {
        TreeList_RepaintCell(state, item, column);
        // Needed so that the highlight goes away when the mouse leaves the window without a
        // further move inside it.
        TrackLeave(state);
    }
}

static void OnMouseMove(TreeListState *state, UINT keys, POINT point)
{
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, point, &flags, &column);
    if (!(state->style & TL_STYLE_NOTOOLTIPS)) {
        if (state->enabled)
            TreeList_TipAtPoint(state, item, column, flags);
        else
            TreeList_HideTip(state);
    }
    // Moving off the cell, or a release that was missed, cancels the pressed box. Coming back with
    // the button still down does not press it again, so OnLeftUp then sends no change.
    if (state->pressedCheckItem && (!(keys & MK_LBUTTON) || item != state->pressedCheckItem ||
                                    column != state->pressedCheckColumn)) {
        TreeList_RepaintCell(state, state->pressedCheckItem, state->pressedCheckColumn);
        state->pressedCheckItem = 0;
    }
    if ((state->style & TL_STYLE_TRACKSELECT) && state->enabled) {
        if (item && (flags & kHitHot)) {
            TreeList_SetHotCell(state, item, column);
            TrackLeave(state);
        } else {
            TreeList_SetHotCell(state, 0, 0);
        }
    }
    UINT hoverItem = 0;
    int hoverColumn = 0;
    // Hovering is tracked for the built-in check boxes only: in column 0 when the state list is
    // the built-in one, in other columns when no list of their own is set and the edit mode is 6
    // or 7.
    if (item && column == 0 && (flags & TVHT_ONITEMSTATEICON) && state->lists[TL_LIST_STATE] == TL_BUILTIN_CHECKBOXES) {
        hoverItem = item;
    } else if (item && column > 0 && (flags & 0xFF0000) == kHitCellImage && !state->lists[TL_LIST_CHECKCOLUMN]) {
        int mode = state->columns[column].editMode;
        if (mode == 6 || mode == 7) {
            hoverItem = item;
            hoverColumn = column;
        }
    }
    // True while the left button is down over such a box, regardless of where the button was
    // pressed.
    state->checkPressed = hoverItem && (keys & MK_LBUTTON);
    SetHoverCheck(state, hoverItem, hoverColumn);
}

static void OnMouseLeave(TreeListState *state)
{
    // Cleared first, so that the move handler can ask for another leave message if the mouse is in
    // fact still over the list.
    state->trackingLeave = false;
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(state->hwnd, &cursor);
    // The move handler does the cleaning up: a point outside the client area hits no item, which
    // drops the hot cell and hovered box, and the empty key state cancels a pressed one.
    OnMouseMove(state, 0, cursor);
}

// Keyboard -----------------------------------------------------------------------------

static int CurrentRow(const TreeListState *state)
{
    // When the selected item is not in the rows, the focus mark's row serves as the starting
    // point; -1 means that neither has one.
    int row = RowOf(state, state->selectedItem);
    return row >= 0 ? row : RowOf(state, state->focusItem);
}

// The next display position in a direction whose column has a width.
// Whether an item's cell of a column runs on into the next column.
static bool MergedOn(const TreeListState *state, UINT itemState, int column)
{
    // The item's state has room for 16 join bits, 16 to 31, so columns from 16 on cannot be joined
    // and the bound keeps the shifts in range.
    return column >= 0 && column < 16 && (state->mergeEffective & (1 << column)) && (itemState & (1u << (16 + column)));
}

// The first and the last column of the merged group a column belongs to.
static int GroupFirst(const TreeListState *state, UINT itemState, int column)
{
    // With columns 1 and 2 joined onwards, column 3 leads back to 1; GroupLast goes from 1 to 3
    // for the same item.
    while (column > 0 && MergedOn(state, itemState, column - 1))
        --column;
    return column;
}

static int GroupLast(const TreeListState *state, UINT itemState, int column)
{
    while (MergedOn(state, itemState, column))
        ++column;
    return column;
}

// The next display position in a direction whose column has a width, a
// merged group counting as one column.
static int NextColumn(const TreeListState *state, UINT itemState, int column, int step)
{
    // The step starts from the end of the group that faces the direction. Going right from column
    // 1 of the group 1 to 3 would otherwise reach column 2 and be led back to 1.
    column = step > 0 ? GroupLast(state, itemState, column) : GroupFirst(state, itemState, column);
    int position = state->columns[column].position + step;
    for (; position >= 0 && position < state->columnCount; position += step) {
        int candidate = state->order[position];
        // Columns of zero width are invisible and passed over.
        if (state->columns[candidate].width > 0)
            return GroupFirst(state, itemState, candidate);
    }
    // With no column left in that direction the current group is kept, so the caret stays where it
    // is.
    return GroupFirst(state, itemState, column);
}

static void ScrollOnlyKey(TreeListState *state, UINT key)
{
    // Handles keys pressed with Ctrl: the view moves while the caret and selection stay. A page
    // here is the full number of whole rows.
    int page = state->wholeRows > 0 ? state->wholeRows : 1;
    switch (key) {
    case VK_SPACE: {
        const TreeListItem *entry = TreeList_Item(state, state->selectedItem);
        if (entry && ((entry->flags & TLF_BUTTON) || (entry->callbackFlags & TLCB_CHILDREN)))
            ToggleExpansion(state, state->selectedItem);
        break;
    }
    case VK_PRIOR: TreeList_ScrollVertical(state, state->firstRow - page, SB_PAGEUP); break;
    case VK_NEXT: TreeList_ScrollVertical(state, state->firstRow + page, SB_PAGEDOWN); break;
    case VK_END:
        TreeList_ScrollVertical(state, static_cast<int>(state->rowCount) - state->wholeRows, SB_BOTTOM);
        break;
    case VK_HOME: TreeList_ScrollVertical(state, 0, SB_TOP); break;
    case VK_LEFT: TreeList_ScrollHorizontal(state, state->hScrollPos - kHScrollLine, SB_LINELEFT); break;
    case VK_RIGHT: TreeList_ScrollHorizontal(state, state->hScrollPos + kHScrollLine, SB_LINERIGHT); break;
    case VK_UP: TreeList_ScrollVertical(state, state->firstRow - 1, SB_LINEUP); break;
    case VK_DOWN: {
        // A first row within the count of the fixed rows goes past them at once.
        int row = state->firstRow + 1;
        if (row < static_cast<int>(state->options[4]))
            row = static_cast<int>(state->options[4]);
        TreeList_ScrollVertical(state, row, SB_LINEDOWN);
        break;
    }
    }
}

// The row and column a navigation key leads to; false for keys that only
// notify.
static bool NavigationTarget(TreeListState *state, UINT key, int *row, int *column)
{
    // The row may come out below 0 or past the end, since MoveCaret clamps it. Without a current
    // row it starts at -1, so Down leads to row 0.
    int current = *row;
    const TreeListItem *entry = current >= 0 ? state->items[state->rows[current]] : nullptr;
    bool cells = (state->exStyle & TL_EX_CELLSELECT) && state->columnCount > 1;
    int page = state->wholeRows - 1 > 1 ? state->wholeRows - 1 : 1;
    int fixed = static_cast<int>(state->options[4]);
    switch (key) {
    case VK_BACK:
        if (entry && entry->parent)
            *row = RowOf(state, entry->parent);
        return true;
    case VK_PRIOR: *row = current - page; return true;
    case VK_NEXT: *row = current + page; return true;
    case VK_END: *row = static_cast<int>(state->rowCount) - 1; return true;
    // Home stops first at the first row below the fixed ones: with 2 fixed rows it goes from row
    // 10 to row 2, and from there to row 0.
    case VK_HOME: *row = current > fixed ? fixed : 0; return true;
    case VK_UP: *row = current - 1; return true;
    case VK_DOWN: *row = current + 1; return true;
    case VK_LEFT:
        if (cells) {
            *column = NextColumn(state, entry ? entry->state : 0, *column, -1);
        } else if (entry && (entry->state & TVIS_EXPANDED) && (entry->flags & TLF_BUTTON)) {
            // The row is left unchanged, so the collapse is the whole effect and MoveCaret finds
            // nothing to do. A further Left then goes to the parent.
            TreeList_ExpandCore(state, state->rows[current], TVE_COLLAPSE);
        } else if (entry && entry->parent) {
            *row = RowOf(state, entry->parent);
        }
        return true;
    case VK_RIGHT:
        if (cells) {
            *column = NextColumn(state, entry ? entry->state : 0, *column, 1);
        } else if (entry && (entry->state & TVIS_EXPANDED) && entry->firstChild) {
            *row = RowOf(state, entry->firstChild);
        } else if (entry && ((entry->flags & TLF_BUTTON) || (entry->callbackFlags & TLCB_CHILDREN))) {
            // The first Right opens a closed item; the next one goes to its first child.
            TreeList_ExpandCore(state, state->rows[current], TVE_EXPAND);
        }
        return true;
    }
    return false;
}

static void MoveCaret(TreeListState *state, int row, int column, bool shift)
{
    if (state->rowCount == 0)
        return;
    if (row < 0)
        row = 0;
    if (row >= static_cast<int>(state->rowCount))
        row = static_cast<int>(state->rowCount) - 1;
    UINT target = state->rows[row];
    // Without cell selection the caret stays in column 0; with it, a merged group is entered at
    // its first column.
    column = state->exStyle & TL_EX_CELLSELECT ? GroupFirst(state, state->items[target]->state, column) : 0;
    int previousRow = CurrentRow(state);
    // Pressing on at the first or last row ends here, with no selection call and no scrolling.
    if (row == previousRow && column == state->selectedColumn)
        return;
    bool multi = (state->exStyle & TL_EX_MULTISELECT) != 0;
    // When no range is being extended, the old caret becomes the anchor before the caret moves.
    // From row 4, Shift with Down selects 4 to 5; on the next press two items are selected, so the
    // anchor stays and the range becomes 4 to 6.
    if (state->selectedCount < 2 || !shift)
        state->anchorItem = state->selectedItem ? state->selectedItem : state->rows[row];
    else
        SetFocusMark(state, 0, 0);
    bool selected = (state->items[target]->state & TVIS_SELECTED) != 0;
    UINT action = TVC_BYKEYBOARD | (selected ? kAlreadySelected : 0);
    if (!shift || !multi || state->anchorByCtrlClick)
        action |= TL_SEL_REPLACE;
    state->anchorByCtrlClick = false;
    // A refused selection ends the move before the range, mark or scroll position is touched.
    if (!TreeList_Select(state, target, column, action))
        return;
    if (multi && shift)
        SelectRange(state, RowOf(state, state->anchorItem), row, TVC_BYKEYBOARD);
    SetFocusMark(state, target, column);
    if (!(state->style & TL_STYLE_NOSCROLL))
        TreeList_EnsureCellVisible(state, target, column, false);
}

static void StartReturnEdit(TreeListState *state)
{
    UINT item = state->selectedItem;
    if (!TreeList_Item(state, item))
        return;
    int column = state->selectedColumn;
    POINT none = {0, 0};
    // Ctrl with Return activates an editable column. The other cases pass VK_RETURN itself as the
    // trigger, and the point (0, 0) as there is no mouse position.
    if (column < state->columnCount && state->columns[column].editMode)
        TreeList_StartEditByTrigger(state, item, column, Held(VK_CONTROL) ? TL_TRIGGER_ACTIVATE : VK_RETURN, none);
    else
        TreeList_StartEditByTrigger(state, item, column, VK_RETURN, none);
}

static void OnKeyDown(TreeListState *state, UINT key, LPARAM lParam)
{
    if (!state->enabled || !TakeFocus(state))
        return;
    bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    // Tab hands the focus to the parent window and ends here, without a key notification. The lock
    // is given up around SetFocus as in TakeFocus.
    if (key == VK_TAB && (state->exStyle & TL_EX_TABTOPARENT)) {
        HWND parent = GetParent(state->hwnd);
        int released = TreeList_Unlock(state);
        SetFocus(parent);
        TreeList_Relock(state, released);
        return;
    }
    // The paste keys also end here, before TVN_KEYDOWN is sent.
    if ((ctrl && !shift && key == 'V') || (shift && !ctrl && key == VK_INSERT)) {
        TreeList_Paste(state);
        return;
    }
    // With TL_EX_CTRLHOMEEND these two keys move the caret even with Ctrl held, where they would
    // otherwise just scroll.
    bool replaceHomeEnd = ctrl && !shift && (key == VK_HOME || key == VK_END) && (state->exStyle & TL_EX_CTRLHOMEEND);
    if (ctrl && !shift && !replaceHomeEnd) {
        ScrollOnlyKey(state, key);
    } else if (key == VK_SPACE && (state->style & TL_STYLE_CHECKBOXES) && state->selectedColumn == 0) {
        POINT none = {0, 0};
        if (state->selectedItem)
            TreeList_ToggleCheckBox(state, state->selectedItem, none);
    } else {
        int row = CurrentRow(state);
        int column = state->selectedColumn;
        if (NavigationTarget(state, key, &row, &column))
            MoveCaret(state, row, column, shift && !replaceHomeEnd);
    }
    NMTVKEYDOWN record = {};
    record.wVKey = static_cast<WORD>(key);
    record.flags = static_cast<UINT>(lParam);
    // The parent hears of the key after the caret has moved. A nonzero answer makes OnChar swallow
    // the character that belongs to this key.
    state->ignoreNextChar = TreeList_NotifyParent(state, &record.hdr, TVN_KEYDOWN) != 0;
    // Return is tested outside the branches above, so it works with Ctrl too, which
    // StartReturnEdit distinguishes.
    if (key == VK_RETURN) {
        NMHDR hdr = {};
        TreeList_NotifyParent(state, &hdr, NM_RETURN);
        StartReturnEdit(state);
    }
}

// Incremental search -------------------------------------------------------------------

static bool BeginsWith(const char *text, const char *prefix, int length)
{
    // Only the text is folded, as the prefix was folded when it was typed. A text shorter than the
    // prefix fails at its terminator, and both sides are compared as unsigned so that bytes above
    // 0x7F can match.
    for (int i = 0; i < length; ++i)
        if (!text[i] || UpperSearchChar(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

// The first row from `start` (wrapping) whose text in the column begins with
// the prefix; -1 when none does.
static int FindRowWithPrefix(TreeListState *state, int start, int column, const char *prefix, int length)
{
    int count = static_cast<int>(state->rowCount);
    for (int k = 0; k < count; ++k) {
        // Each row is tried once, beginning at start. A start equal to the count, as after the
        // last row, wraps to row 0, and an empty list never reaches the remainder.
        int row = (start + k) % count;
        if (BeginsWith(TreeList_ItemText(state, state->rows[row], column, true), prefix, length))
            return row;
    }
    return -1;
}

static void SearchCharacter(TreeListState *state, unsigned char character)
{
    DWORD now = TreeList_Now();
    // The pause allowed before a new search grows with the text: 500 ms with nothing typed, 750 ms
    // after one or two characters, 1000 ms after more. A full buffer of 16 also begins anew.
    DWORD limit = g_searchLength == 0 ? 500 : g_searchLength <= 2 ? 750 : 1000;
    bool restart = now - g_searchTime > limit || g_searchLength > 15;
    g_searchTime = now;
    if (restart)
        g_searchLength = 0;
    g_search[g_searchLength++] = static_cast<char>(UpperSearchChar(character));
    g_search[g_searchLength] = '\0';
    // A new search begins after the caret's row; later characters search
    // from that same place again.
    if (restart) {
        // Keeping the starting place lets a longer prefix match the same row again. With the caret
        // in row 4 the search starts at 5; if A finds row 7, then AB also starts at 5 and may stay
        // on 7.
        int caret = CurrentRow(state);
        g_searchStart = caret < 0 ? 0 : caret + 1;
    }
    // OnChar has made sure that there are rows, so the divisor is not zero. The remainder also
    // covers a list that shrank since the search began.
    int start = g_searchStart % static_cast<int>(state->rowCount);
    int column = state->selectedColumn;
    int row = FindRowWithPrefix(state, start, column, g_search, g_searchLength);
    if (row < 0) {
        // Repeated letters step through the rows that begin with them.
        row = FindRowWithPrefix(state, start, column, g_search, 1);
        // With rows 5, 8 and 12 beginning with A and the start at 5, typing A three times walks
        // from 5 to 8 to 12, provided no row begins with AA. A letter that matches no row leaves
        // the position as it was.
        for (int i = 1; i < g_searchLength && row >= 0; ++i) {
            char next[2] = {g_search[i], '\0'};
            int found = FindRowWithPrefix(state, row + 1, column, next, 1);
            if (found >= 0)
                row = found;
        }
    }
    if (row < 0)
        return;
    UINT item = state->rows[row];
    if (TreeList_Select(state, item, column, TL_SEL_REPLACE)) {
        TreeList_EnsureCellVisible(state, item, column, false);
        SetFocusMark(state, item, column);
    }
}

static LRESULT GetSearchString(char *buffer)
{
    // The text is reported for 750 ms after the last key, whatever the longer limit used while
    // typing.
    bool fresh = TreeList_Now() - g_searchTime <= 750;
    // Without a buffer the result is the length, without the terminator. With one it is 1 for
    // success, and the buffer must hold up to 17 bytes.
    if (!buffer)
        return fresh ? g_searchLength : 0;
    if (!fresh) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, g_search, static_cast<size_t>(g_searchLength) + 1);
    return 1;
}

static void OnChar(TreeListState *state, WPARAM character, LPARAM lParam)
{
    // Set by OnKeyDown when the parent refused the key; it is used up by one character message.
    if (state->ignoreNextChar) {
        state->ignoreNextChar = false;
        return;
    }
    // Control characters such as Return, Tab and Escape arrive here too, and were already dealt
    // with as keys.
    if (!state->enabled || character < 32)
        return;
    // One message can stand for several presses of a held key. A count of 0 is taken as 1.
    int repeat = LOWORD(lParam) > 0 ? LOWORD(lParam) : 1;
    for (int i = 0; i < repeat; ++i) {
        // Read anew in each round, as the search below can move the caret.
        UINT item = state->selectedItem;
        int column = state->selectedColumn;
        POINT none = {0, 0};
        UINT trigger = TL_TRIGGER_CHARACTER + static_cast<UINT>(character & 0xFF);
        if (item && column < state->columnCount) {
            const TreeListColumn &record = state->columns[column];
            int mode = record.editMode;
            // In these edit modes a character goes to the editor unless flag 0x10 is set, and the
            // search is not tried, even if no editor opens.
            if ((mode == 1 || mode == 2 || mode == 5 || mode == 7) && !(record.editFlags & 0x10)) {
                TreeList_StartEditByTrigger(state, item, column, trigger, none);
                return;
            }
        }
        // Other cells are offered the bare character, and it goes on to the search only when no
        // editor started. An open editor ends the loop, so the remaining repeats are dropped.
        if (item && TreeList_StartEditByTrigger(state, item, column, static_cast<UINT>(character & 0xFF), none))
            return;
        if (state->rowCount == 0 || (state->exStyle & TL_EX_NOSEARCH))
            return;
        SearchCharacter(state, static_cast<unsigned char>(character));
    }
}

// Paste and the focus mark ----------------------------------------------------------

void TreeList_Paste(TreeListState *state)
{
    UINT item = state->selectedItem;
    // Windows also offers CF_TEXT for text copied as Unicode, so the single check covers both.
    if (!TreeList_Item(state, item) || !IsClipboardFormatAvailable(CF_TEXT))
        return;
    POINT none = {0, 0};
    TreeList_StartEditByTrigger(state, item, state->selectedColumn, TL_TRIGGER_PASTE, none);
}

static LRESULT SetFocusCell(TreeListState *state, UINT item, int column)
{
    // Item 0xFFFFFFFF and column -1 stand for the present values, so either half can be changed
    // alone.
    if (item == 0xFFFFFFFF)
        item = state->focusItem;
    if (column == -1)
        column = state->focusColumn;
    if (!(state->exStyle & TL_EX_CELLSELECT))
        column = 0;
    if (item && !TreeList_Item(state, item))
        return 0;
    // Column 0 is accepted even when the list has no columns.
    if (column < 0 || (column > 0 && column >= state->columnCount))
        return 0;
    if (item == state->focusItem && column == state->focusColumn)
        return 1;
    if (!item) {
        SetFocusMark(state, 0, 0);
        return 1;
    }
    // With single selection the focus follows the caret, so moving it means selecting the item.
    // The fields are set directly, as the visible mark belongs to multiple selection.
    if (!(state->exStyle & TL_EX_MULTISELECT)) {
        if (!TreeList_Select(state, item, column, TVC_UNKNOWN | TL_SEL_REPLACE))
            return 0;
        state->focusItem = item;
        state->focusColumn = column;
        return 1;
    }
    SetFocusMark(state, item, column);
    // With multiple selection the mark can move without selecting. The caret follows only onto an
    // item that is selected already, and TL_SEL_REPLACE is left out to keep the others.
    if (state->items[item]->state & TVIS_SELECTED)
        TreeList_Select(state, item, column, TVC_UNKNOWN);
    return 1;
}

// TLM_SELECTSUBTREE: bit 1 selects (else deselects), bit 0 takes the
// descendants along; the item and its following siblings change.
static void ApplySelection(TreeListState *state, UINT item, bool select)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    // Items already in the wanted state are skipped, so they cause no selection call.
    if (!entry || ((entry->state & TVIS_SELECTED) != 0) == select)
        return;
    // The caret item has to go through TreeList_Select, with item 0 to deselect it, so that
    // selectedItem is changed as well; a plain toggle serves for the rest.
    if (item == state->selectedItem)
        TreeList_Select(state, select ? item : 0, 0, TVC_UNKNOWN);
    else
        TreeList_ToggleSelection(state, item, TVC_UNKNOWN);
}

static LRESULT SelectSubtree(TreeListState *state, WPARAM how, UINT item)
{
    if (!(state->exStyle & TL_EX_MULTISELECT))
        return 0;
    if (item == TL_ROOT)
        item = state->firstRoot;
    else if (!TreeList_Item(state, item))
        return 0;
    // So 3 selects with descendants, 2 selects the items alone, 1 and 0 deselect in the same two
    // ways. Siblings before the given item are not touched.
    bool select = (how & 2) != 0, descendants = (how & 1) != 0;
    for (UINT sibling = item; TreeList_Item(state, sibling);) {
        // The third argument of TreeList_NextPreOrder keeps the walk inside this sibling's
        // subtree. Each step looks the item up again, as changing the selection may have removed
        // it.
        for (UINT current = sibling; TreeList_Item(state, current);
             current = descendants ? TreeList_NextPreOrder(state, current, sibling) : 0)
            ApplySelection(state, current, select);
        sibling = TreeList_Item(state, sibling) ? state->items[sibling]->next : 0;
    }
    return 1;
}

// Dispatch ------------------------------------------------------------------------------

LRESULT TreeList_InputMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    // The message counts as handled unless a branch takes that back, so the cases need only return
    // their result. Unknown messages fall through to the end and are left to the caller.
    switch (message) {
    case TVM_HITTEST:
        return OnHitTest(state, reinterpret_cast<TVHITTESTINFO *>(lParam));
    case TVM_GETISEARCHSTRINGA:
        return GetSearchString(reinterpret_cast<char *>(lParam));
    case TLM_SETFOCUSCELL:
        return SetFocusCell(state, TL_Handle(lParam), static_cast<int>(wParam));
    case TLM_SELECTSUBTREE:
        return SelectSubtree(state, wParam, TL_Handle(lParam));
    case TLM_GETCELLVISIBILITY:
        return CellVisibility(state, TL_Handle(lParam), static_cast<int>(wParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        OnButtonDown(state, message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK,
                     message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK, static_cast<UINT>(wParam), TreeList_PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLeftUp(state, TreeList_PointOf(lParam));
        return 0;
    case WM_RBUTTONUP: {
        UINT flags;
        int column;
        POINT point = TreeList_PointOf(lParam);
        UINT item = TreeList_HitTest(state, point, &flags, &column);
        SendClick(state, TLN_RCLICKCELL, item, column, flags, point);
        *handled = false;  // the default procedure follows with WM_CONTEXTMENU
        return 0;
    }
    case WM_MOUSEMOVE:
        OnMouseMove(state, static_cast<UINT>(wParam), TreeList_PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave(state);
        return 0;
    case WM_MOUSEWHEEL:
        return OnWheel(state, wParam);
    case WM_KEYDOWN:
        OnKeyDown(state, static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_CHAR:
        OnChar(state, wParam, lParam);
        return 0;
    case WM_VSCROLL:
        OnVScroll(state, wParam);
        return 0;
    case WM_HSCROLL:
        OnHScroll(state, wParam);
        return 0;
    }
    *handled = false;
    return 0;
}
