// The "TreeList" window class: registration, the per-window state record,
// creation and destruction, the message dispatch, options, extended style,
// image lists and colours.
#include "Controls/TreeList/TreeListState.h"

#include "WinKit/Fonts.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultIndent = 19;
constexpr int kMinIndent = 5;
constexpr int kMaxIndent = 64;
constexpr int kMaxRowHeight = 256;
constexpr int kMaxExtraSize = 0x1000000;
constexpr int kTextBufferSize = 256;
constexpr UINT kQuietMessage = 0x2006;  // answered with 0
// Both constants lie above the 16-bit column number in the wParam of TLM_COLUMNTEXTCOLOR.
constexpr WPARAM kReadOnlyColor = 0x20000;
constexpr WPARAM kRepaintColumnColor = 0x10000;
constexpr DWORD kExRepaintRows = 0x2000000 | 0x40E0002;
constexpr DWORD kExRowHeight = TL_EX_VSCROLLALWAYS | TL_EX_GRID;

TreeListState *StateOf(HWND hwnd)
{
    // The window's extra bytes hold the pointer; it is null until OnCreate stores it and again
    // after OnNcDestroy.
    return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(hwnd, 0));
}

// Weighted mean of each channel. The parts may not add up to more than total, or a channel would
// spill into the next one. White with 7 parts and black with 1 part of 8 give 1785 / 8 = 223 per
// channel.
COLORREF Blend(COLORREF a, int partsA, COLORREF b, int partsB, int total)
{
    auto channel = [&](int shift) {
        return ((((a >> shift) & 0xFF) * partsA + ((b >> shift) & 0xFF) * partsB) / total) << shift;
    };
    return static_cast<COLORREF>(channel(0) | channel(8) | channel(16));
}

COLORREF Darken(COLORREF color)
{
    // The limit of 16 keeps the subtraction from going below zero; darker channels stay as they
    // are. Blue loses more than the others: white becomes 244, 244, 240.
    int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    if (red >= 0x10)
        red -= 11;
    if (green >= 0x10)
        green -= 11;
    if (blue >= 0x10)
        blue -= 15;
    return RGB(red, green, blue);
}

int ColorDistance(COLORREF a, COLORREF b)
{
    // Squared distance, without the root, so limits are compared as squares too.
    int red = GetRValue(a) - GetRValue(b), green = GetGValue(a) - GetGValue(b), blue = GetBValue(a) - GetBValue(b);
    return red * red + green * green + blue * blue;
}

// The colour table's defaults, for the entries the caller did not set.
void ComputeDefaultColors(TreeListState *state)
{
    COLORREF defaults[TL_COLORS];
    TreeList_DefaultColors(GetSysColor, defaults);
    // Entries the caller has set are kept, which lets this run again after a change of the system
    // colours.
    for (int i = 0; i < TL_COLORS; ++i)
        if (!state->colorSet[i])
            state->colors[i] = defaults[i];
}

} // namespace

void TreeList_DefaultColors(DWORD(WINAPI *systemColor)(int), COLORREF *defaults)
{
    COLORREF window = systemColor(COLOR_WINDOW), text = systemColor(COLOR_WINDOWTEXT);
    COLORREF highlight = systemColor(COLOR_HIGHLIGHT), face = systemColor(COLOR_BTNFACE);
    COLORREF odd = systemColor(COLOR_INFOBK);
    // 64 is a distance of 8: a tooltip colour that differs from the window by 7 in one channel
    // gives 49 and would hardly be seen. The odd rows then take the window colour with 8 less
    // blue, or no blue when there is less than 8.
    if (ColorDistance(odd, window) < 64)
        odd = RGB(GetRValue(window), GetGValue(window), GetBValue(window) >= 8 ? GetBValue(window) - 8 : 0);
    // The order is that of the colour indices used by the set and get colour messages, so entries
    // may not be moved. XOR with 0xFF0000 flips the blue channel: black text gives pure blue.
    const COLORREF table[TL_COLORS] = {
        window, odd, window, face, text, text, systemColor(COLOR_BTNSHADOW), text ^ 0xFF0000,
        Blend(odd, 7, highlight, 1, 8), Blend(window, 7, highlight, 1, 8), systemColor(COLOR_INFOBK), window,
        Darken(window), Darken(odd), Darken(window), Blend(systemColor(COLOR_SCROLLBAR), 1, window, 3, 4),
        Blend(systemColor(COLOR_MENU), 1, 0, 0, 2), Blend(face, 3, highlight, 1, 4),
    };
    memcpy(defaults, table, sizeof table);
}

// Registration ------------------------------------------------------------------

int TreeList_RegisterClass(HINSTANCE instance)
{
    static LONG registered = 0;
    // Two threads can both get past this test; the later registration then fails with
    // ERROR_CLASS_ALREADY_EXISTS, which counts as success below.
    if (registered)
        return 1;
    WNDCLASSA windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = TreeList_WndProc;
    // Room for the state pointer that StateOf reads at offset 0.
    windowClass.cbWndExtra = sizeof(TreeListState *);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Nothing is erased by the system, and WM_ERASEBKGND is answered with 1, so painting has to
    // cover the background itself.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = "TreeList";
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 0;
    InterlockedExchange(&registered, 1);
    return 1;
}

// Creation and destruction --------------------------------------------------------

static void UpdateCheckBoxList(TreeListState *state);

static LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA *create)
{
    // The record starts zero-filled, and what is not set below relies on that. Returning -1 from
    // here makes the window creation fail.
    auto *state = static_cast<TreeListState *>(calloc(1, sizeof(TreeListState)));
    if (!state)
        return -1;
    state->textBuffer = static_cast<char *>(calloc(kTextBufferSize, 1));
    // Two entries for a capacity of 1: item slots are numbered from 1 to capacity, so the array is
    // one longer than the capacity.
    state->items = static_cast<TreeListItem **>(calloc(2, sizeof(TreeListItem *)));
    state->rows = static_cast<UINT *>(calloc(1, sizeof(UINT)));
    state->usedSlots = static_cast<uint64_t *>(calloc(1, sizeof(uint64_t)));
    // One check serves the four allocations, since free accepts the null pointers of those that
    // failed.
    if (!state->textBuffer || !state->items || !state->rows || !state->usedSlots) {
        free(state->textBuffer);
        free(state->items);
        free(state->rows);
        free(state->usedSlots);
        free(state);
        return -1;
    }
    state->textBufferSize = kTextBufferSize;
    state->capacity = 1;
    state->usedSlots[0] = 1;  // slot 0 is never used
    InitializeCriticalSection(&state->lock);
    state->hwnd = hwnd;
    state->ownerThread = GetCurrentThreadId();
    // From here on messages find the record, including those sent while the steps below set up
    // fonts, themes and child windows; the lock and the arrays therefore have to exist already.
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    state->indent = kDefaultIndent;
    state->options[1] = 1;
    state->options[13] = 3;
    state->style = static_cast<DWORD>(create->style);
    state->enabled = !(create->style & WS_DISABLED);
    state->editColumn = -1;
    // Icons 32 pixels high give 4, and 48 pixels give 6.
    state->iconHalfSize = static_cast<BYTE>(GetSystemMetrics(SM_CYICON) * 4 / 32);
    // Root lines need the root style together with buttons or lines; OnStyleChanged repeats this
    // rule.
    state->rootLines = (state->style & (TL_STYLE_BUTTONS | TL_STYLE_LINES)) && (state->style & TL_STYLE_ROOTLINES);
    for (COLORREF &color : state->columnTextColors)
        color = CLR_INVALID;
    TreeList_AcquireResources();
    TreeList_InitColumns(state);
    // The client size is recorded before the layout steps; TreeList_OnSize is then called as it is
    // for WM_SIZE.
    RECT client;
    GetClientRect(hwnd, &client);
    state->clientWidth = client.right;
    state->clientHeight = client.bottom;
    TreeList_SetFont(state, nullptr);
    ComputeDefaultColors(state);
    TreeList_OpenThemes(state);
    UpdateCheckBoxList(state);
    TreeList_ComputeRowHeight(state);
    TreeList_OnSize(state, client.right, client.bottom);
    TreeList_UpdateVScroll(state);
    TreeList_CreateTooltip(state);
    return 0;
}

static void DestroyOwnedList(TreeListState *state, int kind)
{
    HIMAGELIST list = state->lists[kind];
    // The built-in check boxes are a marker value and no real image list, so they must not reach
    // ImageList_Destroy. TL_EX_CALLERLISTS overrides an ownership noted earlier.
    if (state->ownsList[kind] && list && list != TL_BUILTIN_CHECKBOXES && !(state->exStyle & TL_EX_CALLERLISTS)) {
        // The same list may sit in several kinds: destroy it once.
        for (int other = 0; other < TL_LISTS; ++other)
            if (other != kind && state->lists[other] == list)
                state->ownsList[other] = false;
        ImageList_Destroy(list);
    }
    state->ownsList[kind] = false;
    state->lists[kind] = nullptr;
}

static void OnDestroy(TreeListState *state)
{
    // The items go first, while the columns, image lists and child windows they may refer to still
    // exist.
    TreeList_DeleteItem(state, TL_DELETE_NOROWS, TL_ROOT);
    HWND children[] = {state->editor, state->header, state->tooltip};
    // The fields are cleared before the windows are destroyed, so that messages arriving during
    // DestroyWindow no longer find them; a header notification, for instance, fails the comparison
    // in LockedMessage.
    state->editor = state->header = state->tooltip = nullptr;
    for (HWND child : children)
        if (child && IsWindow(child))
            DestroyWindow(child);
    for (int kind = 0; kind < TL_LISTS; ++kind)
        DestroyOwnedList(state, kind);
    TreeList_DestroyColumns(state);
    TreeList_CloseThemes(state);
    if (state->classicChecks)
        ImageList_Destroy(state->classicChecks);
    state->classicChecks = nullptr;
}

static void OnNcDestroy(HWND hwnd, TreeListState *state)
{
    // Runs for the window's last message and without the lock, because the lock itself is deleted
    // here.
    TreeList_FreeDeferred(state);
    free(state->textBuffer);
    free(state->items);
    free(state->rows);
    free(state->usedSlots);
    // Cleared before the lock and the record go, so a later message gets a null state and takes
    // the short path in TreeList_WndProc.
    SetWindowLongPtrA(hwnd, 0, 0);
    DeleteCriticalSection(&state->lock);
    TreeList_ReleaseResources();
    memset(state, 0, sizeof *state);
    free(state);
}

// Options, styles, image lists and colours ---------------------------------------------

static LRESULT OnOption(TreeListState *state, WPARAM wParam, LPARAM lParam)
{
    // The write flag is split off the option number; a call without it just reads.
    UINT option = static_cast<UINT>(wParam & ~TL_OPTION_WRITE);
    bool write = (wParam & TL_OPTION_WRITE) != 0;
    // Answered before the range check, and a write is ignored: the result is the address of the
    // window procedure.
    if (option == 11)
        return reinterpret_cast<LRESULT>(&TreeList_WndProc);
    // Also guards the index into the options array.
    if (option < 1 || option >= TL_OPTIONS)
        return 0;
    // A live count instead of a stored option, so it can't be written.
    if (option == 6)
        return state->selectedCount;
    UINT previous = state->options[option];
    // Option 5 is stored as 0 or 0x80000000 but reported as 0 or 1.
    if (option == 5)
        previous = previous ? 1 : 0;
    if (!write)
        return previous;
    UINT value = static_cast<UINT>(lParam);
    switch (option) {
    case 5:
        state->options[5] = value ? 0x80000000 : 0;
        TreeList_RepaintAll(state);
        break;
    case 10:
        // The row height depends on this value, and the vertical scroll range on the row height,
        // hence the order.
        state->options[10] = value;
        TreeList_ComputeRowHeight(state);
        TreeList_UpdateVScroll(state);
        break;
    case 14:
        // Keeps the low 16 bits, the same part that is handed to the merge mask: 0x12345 is stored
        // as 0x2345.
        state->options[14] = value & 0xFFFF;
        TreeList_SetMergeMask(state, static_cast<WORD>(value));
        break;
    default:
        state->options[option] = value;
        // Option 1 matters to the picture once there are rows; other options stored here wait for
        // the next paint.
        if (option == 4 || (option == 1 && state->rowCount))
            TreeList_RepaintAll(state);
        break;
    }
    return previous;
}

// Options 8 and 9 hold a function address and its value, which do not fit a
// 32-bit option word in the 64-bit build: they are kept apart.
static LRESULT OnOwnerDrawOption(WPARAM wParam, LPARAM lParam, LPARAM *slot)
{
    // Returns the old value on reads and writes alike, and changes the slot on a write alone.
    LRESULT previous = *slot;
    if (wParam & TL_OPTION_WRITE)
        *slot = lParam;
    return previous;
}

static LRESULT OnSetExtendedStyle(TreeListState *state, WPARAM mask, LPARAM bits)
{
    // A mask of 0 stands for all bits. Otherwise bits outside it stay: old style 5 with mask 4 and
    // bits 0 gives 1.
    DWORD masked = mask ? static_cast<DWORD>(mask) : 0xFFFFFFFF;
    DWORD old = state->exStyle;
    state->exStyle = (old & ~masked) | (static_cast<DWORD>(bits) & masked);
    // The steps below run for bits that really changed, so setting the same style again costs
    // nothing.
    DWORD changed = old ^ state->exStyle;
    if (changed & TL_EX_NOHSCROLL)
        TreeList_UpdateHScroll(state);
    if (changed & kExRepaintRows)
        TreeList_RepaintAll(state);
    if (changed & kExRowHeight) {
        if ((changed & TL_EX_VSCROLLALWAYS) && (state->exStyle & TL_EX_VSCROLLALWAYS)) {
            // A provisional range of 0 to 100 with a page of 10 makes the scroll bar appear;
            // TreeList_UpdateVScroll then works out the real values.
            SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
            SetScrollInfo(state->hwnd, SB_VERT, &info, TRUE);
        }
        TreeList_ComputeRowHeight(state);
        TreeList_UpdateVScroll(state);
        TreeList_UpdateHScroll(state);
    }
    // Without cell selection column 0 is the one that can be selected, so a selection in another
    // column moves there on the same item.
    if ((changed & TL_EX_CELLSELECT) && !(state->exStyle & TL_EX_CELLSELECT) && state->selectedColumn)
        TreeList_Select(state, state->selectedItem, 0, TVC_UNKNOWN);
    if (changed & TL_EX_NOHEADER) {
        state->headerHeight = state->header && !(state->exStyle & TL_EX_NOHEADER) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
        // The header is shifted left by the scroll position and widened by the same amount, so its
        // right end still meets the client edge: a width of 300 scrolled by 50 gives x = -50 and
        // width 350.
        if (state->header)
            SetWindowPos(state->header, nullptr, -state->hScrollPos, 0, state->clientWidth + state->hScrollPos,
                         state->headerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The client size is the same, but the header takes a different share of it, so the layout
        // is run again.
        TreeList_OnSize(state, state->clientWidth, state->clientHeight);
        TreeList_RepaintAll(state);
    }
    if (changed & TL_EX_HIDEITEMS)
        TreeList_RebuildRows(state, 0);
    // The answer is the new style, not the previous one.
    return state->exStyle;
}

// The image size of a list (0 for none and for the built-in check boxes).
static void ReadImageSize(HIMAGELIST list, int *width, int *height)
{
    *width = *height = 0;
    // The built-in marker can't be asked for its size; callers that accept it use
    // TreeList_BuiltinCheckSize instead.
    if (list && list != TL_BUILTIN_CHECKBOXES)
        ImageList_GetIconSize(list, width, height);
}

static LRESULT OnSetImageList(TreeListState *state, WPARAM wParam, HIMAGELIST list)
{
    int kind = static_cast<int>(wParam & 0xFF);
    // Either the flag in wParam or the extended style leaves the new list with the caller.
    bool callerKeeps = (wParam & 0x40000000) != 0 || (state->exStyle & TL_EX_CALLERLISTS);
    // The upper bound keeps the index inside the list arrays; kind 1 is not supported.
    if (kind > TL_LIST_HEADER || kind == 1)
        return 0;
    HIMAGELIST previous = state->lists[kind];
    // While the fourth list merely mirrors the normal one, its slot is not reported as a previous
    // list and not destroyed.
    if (kind == TL_LIST_FOURTH && !state->fourthApart)
        previous = nullptr;
    // Replacing a list the control owns destroys it; the previous one is
    // reported only when the caller still holds it.
    if (previous != list) {
        // Setting the list that is already there skips this step, or the control would destroy the
        // list it is about to use.
        if (state->ownsList[kind] && !(kind == TL_LIST_FOURTH && !state->fourthApart)) {
            DestroyOwnedList(state, kind);
            previous = nullptr;
        }
    }
    state->lists[kind] = list;
    state->ownsList[kind] = list && list != TL_BUILTIN_CHECKBOXES && !callerKeeps;
    switch (kind) {
    case TL_LIST_NORMAL:
        ReadImageSize(list, &state->imageWidth, &state->imageHeight);
        // The mirror follows the normal list, sizes included, until the fourth kind gets a list of
        // its own.
        if (!state->fourthApart) {
            state->lists[TL_LIST_FOURTH] = list;
            state->fourthImageWidth = state->imageWidth;
            state->fourthImageHeight = state->imageHeight;
        }
        // The header shows the normal list as long as none was set for it.
        if (state->header && !state->lists[TL_LIST_HEADER])
            SendMessageA(state->header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        // Slots run from 1 to capacity inclusive and may be empty. Each item carries a flag for
        // having an image, which depends on the list being there, so it is refreshed throughout.
        for (UINT item = 1; item <= state->capacity; ++item)
            if (TreeListItem *entry = state->items[item]) {
                if (list && entry->image != TL_IMAGE_NONE)
                    entry->flags |= TLF_HASIMAGE;
                else
                    entry->flags &= ~TLF_HASIMAGE;
            }
        break;
    case TL_LIST_STATE:
        if (list == TL_BUILTIN_CHECKBOXES)
            TreeList_BuiltinCheckSize(state, &state->stateImageWidth, &state->stateImageHeight);
        else
            ReadImageSize(list, &state->stateImageWidth, &state->stateImageHeight);
        break;
    case TL_LIST_CHECKCOLUMN:
        if (list == TL_BUILTIN_CHECKBOXES)
            TreeList_BuiltinCheckSize(state, &state->checkImageWidth, &state->checkImageHeight);
        else
            ReadImageSize(list, &state->checkImageWidth, &state->checkImageHeight);
        break;
    case TL_LIST_FOURTH:
        // Passing null or the normal list turns the fourth slot back into a mirror.
        state->fourthApart = list && list != state->lists[TL_LIST_NORMAL];
        if (!state->fourthApart) {
            state->lists[TL_LIST_FOURTH] = state->lists[TL_LIST_NORMAL];
            // A mirror is never owned, as the list belongs to the normal slot.
            state->ownsList[TL_LIST_FOURTH] = false;
        }
        ReadImageSize(state->lists[TL_LIST_FOURTH], &state->fourthImageWidth, &state->fourthImageHeight);
        break;
    // The header's images don't affect the row height, so this case returns before the common
    // ending.
    case TL_LIST_HEADER:
        if (state->header)
            SendMessageA(state->header, HDM_SETIMAGELIST, 0,
                         reinterpret_cast<LPARAM>(list ? list : state->lists[TL_LIST_NORMAL]));
        TreeList_RepaintAll(state);
        return reinterpret_cast<LRESULT>(previous);
    }
    // A height set by the caller stays, and a repaint is enough; otherwise the new image size can
    // change the computed height.
    if (state->rowHeightSet)
        TreeList_RepaintAll(state);
    else
        TreeList_ComputeRowHeight(state);
    return reinterpret_cast<LRESULT>(previous);
}

static LRESULT OnGetImageList(const TreeListState *state, WPARAM kind)
{
    if (kind > TL_LIST_HEADER || kind == 1)
        return 0;
    return reinterpret_cast<LRESULT>(state->lists[kind]);
}

static LRESULT OnSetColor(TreeListState *state, WPARAM index, LPARAM value)
{
    if (index >= TL_COLORS)
        return -1;
    COLORREF previous = state->colors[index];
    COLORREF color = static_cast<COLORREF>(value);
    // CLR_INVALID gives the entry back to the defaults: the mark is dropped first, because
    // ComputeDefaultColors skips marked entries.
    if (color == CLR_INVALID) {
        state->colorSet[index] = false;
        ComputeDefaultColors(state);
    } else {
        state->colorSet[index] = true;
        state->colors[index] = color;
    }
    // Called for both branches, since a set and a reset entry can each affect the flag.
    TreeList_UpdateThemedFlag(state);
    if (state->colors[index] != previous)
        TreeList_RepaintAll(state);
    return previous;
}

static LRESULT OnGetColor(const TreeListState *state, WPARAM index)
{
    // Index and range are checked here, so the get messages can pass wParam straight on.
    return index < TL_COLORS ? static_cast<LRESULT>(state->colors[index]) : -1;
}

static LRESULT OnColumnTextColor(TreeListState *state, WPARAM wParam, LPARAM value)
{
    UINT column = LOWORD(wParam);
    if (column >= TL_MAX_COLUMNS)
        return -1;
    COLORREF previous = state->columnTextColors[column];
    // The flags sit above the column: 0x10003 sets column 3 and repaints it, 3 sets it without a
    // repaint, and 0x20003 just reads.
    if (wParam < kReadOnlyColor && previous != static_cast<COLORREF>(value)) {
        state->columnTextColors[column] = static_cast<COLORREF>(value);
        if (wParam & kRepaintColumnColor)
            TreeList_RepaintColumn(state, static_cast<int>(column));
    }
    // Going through int makes CLR_INVALID come out as -1 in 64 bits too.
    return static_cast<LRESULT>(static_cast<int>(previous));
}

// Cell colours --------------------------------------------------------------------

static LRESULT GetCellColor(TreeListState *state, UINT item, int column, bool text)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry || column < 0 || column >= TL_MAX_COLUMNS)
        return -1;
    BYTE flag = text ? TLF_TEXTCOLOR : TLF_BKCOLOR;
    // Column 0 keeps its colours in the item itself; the other columns have cell records, which
    // exist only where something was stored.
    if (column == 0)
        return entry->flags & flag ? static_cast<LRESULT>(text ? entry->textColor : entry->backColor) : -1;
    const TreeListCell *cell = TreeList_Cell(state, item, column);
    if (!cell || !(cell->flags & flag))
        return -1;
    return static_cast<LRESULT>(text ? cell->textColor : cell->backColor);
}

// Sets one cell's colour; returns the previous value (-1 = none).
static LRESULT SetOneCellColor(TreeListState *state, UINT item, int column, bool text, COLORREF color,
                               bool deferredRepaint)
{
    // The callers have checked that the item exists; the pointer is used without a test for column
    // 0.
    TreeListItem *entry = TreeList_Item(state, item);
    BYTE flag = text ? TLF_TEXTCOLOR : TLF_BKCOLOR;
    BYTE *flags;
    COLORREF *slot;
    if (column == 0) {
        flags = &entry->flags;
        slot = text ? &entry->textColor : &entry->backColor;
    } else {
        // Clearing a colour that was never set must not create a cell record.
        if (color == CLR_INVALID && !TreeList_Cell(state, item, column))
            return -1;
        TreeListCell *cell = TreeList_CellCreate(state, item, column);
        if (!cell)
            return -1;
        flags = &cell->flags;
        slot = text ? &cell->textColor : &cell->backColor;
    }
    // -1 stands for no colour before and after the change, so the comparison below catches
    // setting, clearing and replacing alike.
    LRESULT previous = *flags & flag ? static_cast<LRESULT>(*slot) : -1;
    if (color == CLR_INVALID)
        *flags &= ~flag;
    else {
        *flags |= flag;
        *slot = color;
    }
    LRESULT now = *flags & flag ? static_cast<LRESULT>(*slot) : -1;
    if (now != previous) {
        // The deferred form puts the repaint into the queue that TLM_RUNDEFERRED works off, and
        // leaves out the neighbour column.
        if (deferredRepaint)
            TreeList_QueueDeferredOp(state, TLOP_REPAINTCELL, item, static_cast<UINT_PTR>(column));
        else
            TreeList_RepaintCell(state, item, column);
        // A background runs on into the next column when that follows directly.
        int next = column < state->columnCount ? state->columns[column].nextColumn : state->columnCount;
        // Reaches the neighbour when the next column in display order is also the next by number:
        // from column 2 that is column 3, but not column 5.
        if (!text && !deferredRepaint && next < state->columnCount && next == column + 1)
            TreeList_RepaintCell(state, item, next);
    }
    return previous;
}

static LRESULT SetCellColor(TreeListState *state, WPARAM packed, LPARAM value, bool text)
{
    // The item is in the low 24 bits and the column in the top 8: 0x02000005 is item 5, column 2.
    UINT item = static_cast<UINT>(packed & 0xFFFFFF);
    int column = static_cast<int>((packed >> 24) & 0xFF);
    if (!TreeList_Item(state, item))
        return -1;
    COLORREF color = static_cast<COLORREF>(value);
    // Column 255 addresses the whole row; the answer is the previous colour of column 0.
    if (column == 255) {
        LRESULT first = -1;
        // With no columns defined, column 0 still exists as the item itself.
        int columns = state->columnCount > 0 ? state->columnCount : 1;
        for (int i = 0; i < columns; ++i) {
            LRESULT previous = SetOneCellColor(state, item, i, text, color, false);
            if (i == 0)
                first = previous;
        }
        return first;
    }
    // Column 0 passes even when the column count is 0.
    if (column > 0 && column >= state->columnCount)
        return -1;
    return SetOneCellColor(state, item, column, text, color, false);
}

static LRESULT OnSetCellValue(TreeListState *state, UINT item, const TreeListCellValueArg *arg)
{
    if (!arg || !TreeList_Item(state, item) || (arg->column > 0 && arg->column >= state->columnCount))
        return -1;
    // Bit 0 of kind chooses the text colour over the background, bit 1 the deferred repaint.
    return SetOneCellColor(state, item, arg->column, (arg->kind & 1) != 0, arg->color, (arg->kind & 2) != 0);
}

// Simple item messages ------------------------------------------------------------

static LRESULT OnSetItemHeight(TreeListState *state, WPARAM wParam)
{
    int previous = state->rowHeight;
    int height = static_cast<int>(static_cast<INT_PTR>(wParam));
    // -1 gives up the fixed height and returns to the computed one.
    if (height == -1) {
        state->rowHeightSet = false;
        TreeList_ComputeRowHeight(state);
        return previous;
    }
    // Rounding comes before the lower limit: a height of 1 becomes 0 here and is raised to 1
    // again, while 17 becomes 16.
    if ((height & 1) && !(state->exStyle & TL_EX_ODDHEIGHT))
        --height;
    if (height < 1)
        height = 1;
    if (height > kMaxRowHeight)
        height = kMaxRowHeight;
    state->rowHeight = height;
    state->rowHeightSet = true;
    // The number of rows that fit changes with the height, so the layout runs again at the same
    // client size.
    TreeList_OnSize(state, state->clientWidth, state->clientHeight);
    TreeList_RepaintAll(state);
    return previous;
}

static LRESULT OnSetIndent(TreeListState *state, WPARAM wParam)
{
    int previous = state->indent;
    int indent = static_cast<int>(static_cast<INT_PTR>(wParam));
    // Out-of-range values are moved to the nearest limit, 5 or 64, rather than refused.
    if (indent < kMinIndent)
        indent = kMinIndent;
    if (indent > kMaxIndent)
        indent = kMaxIndent;
    state->indent = indent;
    if (indent != previous)
        TreeList_RepaintAll(state);
    return previous;
}

static LRESULT OnSetExtraSize(TreeListState *state, LPARAM size)
{
    // -1 reports a bad size and 0 that items already exist; the size can be set only while the
    // control is empty.
    if (size < 0 || size > kMaxExtraSize)
        return -1;
    if (state->itemCount > 0)
        return 0;
    state->extraSize = static_cast<int>(size);
    return size;
}

static LRESULT OnSelectItem(TreeListState *state, WPARAM code, UINT item)
{
    switch (code) {
    case TVGN_CARET:
        return TreeList_Select(state, item, 0, TVC_UNKNOWN | TL_SEL_REPLACE) ? 1 : 0;
    case TVGN_DROPHILITE:
        return TreeList_SetHotCell(state, item, 0);
    case TVGN_FIRSTVISIBLE: {
        const TreeListItem *entry = TreeList_Item(state, item);
        if (!entry)
            return 0;
        // Row numbers count from 1, and 0 means the item is in no row at present, for example
        // under a collapsed parent; it is then brought into view first.
        if (!entry->row && TreeList_EnsureVisible(state, item) < 0)
            return 0;
        // Looked up again, because making the item visible can change its row and the item table.
        entry = TreeList_Item(state, item);
        if (entry && entry->row)
            TreeList_SetFirstRow(state, static_cast<int>(entry->row) - 1);
        return 1;
    }
    default:
        return 0;
    }
}

// TVM_SORTCHILDRENCB (a TVSORTCB) and TLM_SORTCHILDRENEX (a TreeListSortArg).
static LRESULT OnSortWithCallback(TreeListState *state, WPARAM recursive, LPARAM record, int kind)
{
    if (!record)
        return 0;
    HTREEITEM parent;
    const void *compare;
    LPARAM data;
    // The two records differ in type, so each is read through its own; the kind goes along with
    // the untyped function pointer to tell the sort how to call it.
    if (kind == TL_SORT_CALLBACK) {
        const auto *sort = reinterpret_cast<const TVSORTCB *>(record);
        parent = sort->hParent;
        compare = reinterpret_cast<const void *>(sort->lpfnCompare);
        data = sort->lParam;
    } else {
        const auto *sort = reinterpret_cast<const TreeListSortArg *>(record);
        parent = sort->hParent;
        compare = reinterpret_cast<const void *>(sort->compare);
        data = sort->data;
    }
    return TreeList_SortChildren(state, TL_Handle(parent), recursive != 0, kind, compare, data);
}

static LRESULT OnSetRedraw(TreeListState *state, WPARAM on)
{
    bool wasOff = state->redrawOff;
    state->redrawOff = !on;
    // Only the change from off to on catches up with painting and scroll bars; turning it on twice
    // does nothing more.
    if (on && wasOff) {
        TreeList_RepaintAll(state);
        TreeList_UpdateVScroll(state);
        TreeList_UpdateHScroll(state);
    }
    return 0;
}

// Style 0x100: the built-in check boxes stand in as the state list while
// the caller set none.
static void UpdateCheckBoxList(TreeListState *state)
{
    bool wanted = (state->style & TL_STYLE_CHECKBOXES) != 0;
    // A list the caller has set takes precedence over the built-in boxes.
    if (wanted && !state->lists[TL_LIST_STATE]) {
        state->lists[TL_LIST_STATE] = TL_BUILTIN_CHECKBOXES;
        TreeList_BuiltinCheckSize(state, &state->stateImageWidth, &state->stateImageHeight);
    } else if (!wanted && (state->ownsList[TL_LIST_STATE] || state->lists[TL_LIST_STATE] == TL_BUILTIN_CHECKBOXES)) {
        // Runs for an owned list or the built-in marker; a list that the caller keeps stays in
        // place when the style goes away.
        DestroyOwnedList(state, TL_LIST_STATE);
        state->stateImageWidth = state->stateImageHeight = 0;
    }
    TreeList_ComputeRowHeight(state);
}

static void OnStyleChanged(TreeListState *state, const STYLESTRUCT *styles)
{
    // The new style is stored before the steps below, as they read it from the state.
    DWORD changed = styles->styleOld ^ styles->styleNew;
    state->style = styles->styleNew;
    // Precedes the general repaint, because the check boxes can change the row height.
    if (changed & TL_STYLE_CHECKBOXES)
        UpdateCheckBoxList(state);
    if (changed & TL_STYLE_EVENHEIGHT)
        TreeList_ComputeRowHeight(state);
    if (changed & (TL_STYLE_BUTTONS | TL_STYLE_LINES | TL_STYLE_ROOTLINES | 0x40 | TL_STYLE_CHECKBOXES | 0x200)) {
        state->rootLines =
            (state->style & (TL_STYLE_BUTTONS | TL_STYLE_LINES)) && (state->style & TL_STYLE_ROOTLINES);
        TreeList_RepaintAll(state);
    }
    if (changed & TL_STYLE_NOSCROLL) {
        TreeList_UpdateVScroll(state);
        TreeList_UpdateHScroll(state);
    }
    if (changed & WS_DISABLED) {
        state->enabled = !(state->style & WS_DISABLED);
        // A disabled control gets no more mouse input that could take down an open tip.
        if (!state->enabled)
            TreeList_HideTip(state);
        TreeList_RepaintAll(state);
    }
    if (changed & TL_STYLE_NOTOOLTIPS) {
        if (state->style & TL_STYLE_NOTOOLTIPS)
            TreeList_HideTip(state);
        else
            TreeList_CreateTooltip(state);
    }
}

static void OnFocus(TreeListState *state, bool gained)
{
    state->hasFocus = gained;
    // With several items selected their look changes together; otherwise repainting the one
    // selected cell is enough.
    if (state->selectedCount > 1)
        TreeList_RepaintAll(state);
    else
        TreeList_RepaintCell(state, state->selectedItem, state->selectedColumn);
    // The parent is told last, when the focus flag already has its new value.
    NMHDR record = {};
    TreeList_NotifyParent(state, &record, gained ? NM_SETFOCUS : NM_KILLFOCUS);
}

// Dispatch ----------------------------------------------------------------------------

static LRESULT NoLockMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    // These messages read or swap single fields or go on to the header, and are answered without
    // taking the lock. Whatever leaves the switch by break is reported as not handled and goes to
    // LockedMessage.
    switch (message) {
    case TVM_GETCOUNT:
        return state->itemCount;
    case TVM_GETINDENT:
        return state->indent;
    case TVM_GETIMAGELIST:
        return OnGetImageList(state, wParam);
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(state->editor);
    case TVM_GETVISIBLECOUNT:
        return state->wholeRows;
    case TVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(state->tooltip);
    case TVM_SETTOOLTIPS: {
        HWND previous = state->tooltip;
        state->tooltip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETITEMHEIGHT:
        return state->rowHeight;
    case TVM_GETBKCOLOR:
        // wParam selects the entry of the colour table, so this message reads more than the
        // background.
        return OnGetColor(state, wParam);
    case TVM_GETTEXTCOLOR:
        return OnGetColor(state, TL_COLOR_TEXT);
    case TVM_GETLINECOLOR:
        return OnGetColor(state, TL_COLOR_LINE);
    case TVM_GETINSERTMARKCOLOR:
        return OnGetColor(state, TL_COLOR_INSERTMARK);
    case TVM_GETEXTENDEDSTYLE:
        return state->exStyle;
    case TLM_GETITEMDATA: {
        const TreeListItem *entry = TreeList_Item(state, TL_Handle(lParam));
        return entry ? entry->lParam : 0;
    }
    case TLM_GETROWSVISIBLE:
        return state->partialRows;
    case TLM_GETITEMEXTRA: {
        TreeListItem *entry = TreeList_Item(state, TL_Handle(lParam));
        // Without an extra size the items have no such area, and the answer is 0.
        return entry && state->extraSize > 0 ? reinterpret_cast<LRESULT>(TreeList_ItemExtra(entry)) : 0;
    }
    case TLM_GETEXTRASIZE:
        return state->extraSize;
    case TLM_GETROWCOUNT:
        return state->rowCount;
    case TLM_GETCOLUMNCOUNT:
        return state->columnCount;
    case TLM_GETHEADER:
        return reinterpret_cast<LRESULT>(state->header);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case TLM_GETCOLUMNORDER:
        if (!lParam || !state->header)
            return 0;
        // The header control keeps the display order; wParam is the number of entries the caller's
        // array holds.
        return SendMessageA(state->header, HDM_GETORDERARRAY, wParam, lParam);
    case TLM_GETCOLUMNWIDTH: {
        if (!state->header || wParam >= static_cast<WPARAM>(state->columnCount))
            return 0;
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        // When the header gives no answer, the caller's lParam comes back as the fallback width.
        if (!SendMessageA(state->header, HDM_GETITEMA, wParam, reinterpret_cast<LPARAM>(&item)))
            return lParam;
        return item.cxy;
    }
    case TLM_SETCOLUMNWIDTH: {
        if (!state->header || wParam >= static_cast<WPARAM>(state->columnCount) || lParam < 0)
            return 0;
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = static_cast<int>(lParam);
        return SendMessageA(state->header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&item));
    }
    case TLM_OPTION:
        // Option 16 is answered here without the lock; the other numbers fall through to OnOption.
        if ((wParam & ~TL_OPTION_WRITE) == 16) {
            LRESULT previous = state->options[16];
            if (wParam & TL_OPTION_WRITE)
                state->options[16] = static_cast<UINT>(lParam);
            return previous;
        }
        break;
    }
    *handled = false;
    return 0;
}

static LRESULT LockedMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    // Runs under the lock that TreeList_WndProc holds. The cases mostly unpack the parameters,
    // with item handles turned into slot numbers by TL_Handle.
    switch (message) {
    case TVM_INSERTITEMA:
        return TreeList_InsertItem(state, reinterpret_cast<const TVINSERTSTRUCTA *>(lParam));
    case TVM_DELETEITEM:
        return TreeList_DeleteItem(state, wParam, TL_Handle(lParam));
    case TVM_EXPAND:
        return TreeList_Expand(state, static_cast<UINT>(wParam), TL_Handle(lParam));
    case TVM_SETINDENT:
        return OnSetIndent(state, wParam);
    case TVM_SETIMAGELIST:
        return OnSetImageList(state, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM:
        return TreeList_GetNextItem(state, static_cast<UINT>(wParam), TL_Handle(lParam));
    case TVM_SELECTITEM:
        return OnSelectItem(state, wParam, TL_Handle(lParam));
    case TVM_GETITEMA:
        return TreeList_GetItem(state, reinterpret_cast<TVITEMA *>(lParam));
    case TVM_SETITEMA:
        return TreeList_SetItem(state, reinterpret_cast<const TVITEMA *>(lParam));
    case TVM_SORTCHILDREN:
        return TreeList_SortChildren(state, TL_Handle(lParam), wParam != 0, TL_SORT_TEXT, nullptr, 0);
    case TVM_SORTCHILDRENCB:
        return OnSortWithCallback(state, wParam, lParam, TL_SORT_CALLBACK);
    case TLM_SORTCHILDRENEX:
        return OnSortWithCallback(state, wParam, lParam, TL_SORT_EXTENDED);
    case TVM_ENSUREVISIBLE:
        // This special handle value stands for the focused item.
        return TreeList_EnsureVisible(state, TL_Handle(lParam) == 0xFFFF0008 ? state->focusItem : TL_Handle(lParam));
    case TVM_SETINSERTMARK:
        return TreeList_SetInsertMark(state, wParam != 0, TL_Handle(lParam));
    case TVM_SETITEMHEIGHT:
        return OnSetItemHeight(state, wParam);
    case TVM_SETBKCOLOR:
        return OnSetColor(state, wParam, lParam);
    case TVM_SETTEXTCOLOR:
        return OnSetColor(state, TL_COLOR_TEXT, lParam);
    case TVM_SETLINECOLOR:
        return OnSetColor(state, TL_COLOR_LINE, lParam);
    case TVM_SETINSERTMARKCOLOR:
        return OnSetColor(state, TL_COLOR_INSERTMARK, lParam);
    case TVM_GETITEMSTATE: {
        const TreeListItem *entry = TreeList_Item(state, TL_Handle(wParam));
        return entry ? entry->state : 0;
    }
    case TVM_SETEXTENDEDSTYLE:
        return OnSetExtendedStyle(state, wParam, lParam);
    case TLM_COLUMNTEXTCOLOR:
        return OnColumnTextColor(state, wParam, lParam);
    case TLM_SETITEMDATA: {
        TreeListItem *entry = TreeList_Item(state, TL_Handle(lParam));
        if (!entry)
            return FALSE;
        entry->lParam = static_cast<LPARAM>(wParam);
        return TRUE;
    }
    case TLM_COUNTITEMS:
        return TreeList_CountItems(state, reinterpret_cast<const TVITEMA *>(lParam));
    case TLM_SETCELLVALUE:
        return OnSetCellValue(state, TL_Handle(wParam), reinterpret_cast<const TreeListCellValueArg *>(lParam));
    case TLM_RUNDEFERRED:
        return TreeList_RunDeferred(state);
    case TLM_SETITEMEX:
        return TreeList_SetItemEx(state, reinterpret_cast<TVITEMA *>(lParam));
    // The four messages are consecutive, and their distance from TLM_MOVEITEM is the kind of move
    // passed on.
    case TLM_MOVEITEM + TL_MOVE_BEFORE:
    case TLM_MOVEITEM + TL_MOVE_AFTER:
    case TLM_MOVEITEM + TL_MOVE_FIRSTCHILD:
    case TLM_MOVEITEM + TL_MOVE_LASTCHILD:
        return TreeList_MoveItem(state, message - TLM_MOVEITEM, TL_Handle(lParam), TL_Handle(wParam));
    case TLM_SETCOLUMNORDER:
        return TreeList_SetColumnOrder(state, wParam, reinterpret_cast<const int *>(lParam));
    case TLM_OPTION:
        return OnOption(state, wParam, lParam);
    case TLM_FINDITEMTEXT:
        return TreeList_FindItemText(state, TL_Handle(wParam), reinterpret_cast<TreeListFindArg *>(lParam));
    case TLM_SETEXTRASIZE:
        return OnSetExtraSize(state, lParam);
    case TLM_GETCOLUMN:
        return TreeList_GetColumn(state, static_cast<int>(wParam), reinterpret_cast<TreeListColumnArg *>(lParam));
    case TLM_SETCOLUMN:
        return TreeList_SetColumn(state, static_cast<int>(wParam),
                                  reinterpret_cast<const TreeListColumnArg *>(lParam));
    case TLM_GETITEMROW: {
        const TreeListItem *entry = TreeList_Item(state, TL_Handle(lParam));
        // Rows are stored from 1 and reported from 0: stored row 4 is answered as 3, and an item
        // in no row as -1.
        return entry && entry->row ? static_cast<LRESULT>(entry->row) - 1 : -1;
    }
    case TLM_GETROWITEM:
        // A negative or too large row gives 0, which is never a valid item.
        return lParam >= 0 && static_cast<UINT_PTR>(lParam) < state->rowCount ? state->rows[lParam] : 0;
    case TLM_GETCELLTEXTCOLOR:
        return GetCellColor(state, TL_Handle(wParam), static_cast<int>(lParam), true);
    case TLM_GETCELLBKCOLOR:
        return GetCellColor(state, TL_Handle(wParam), static_cast<int>(lParam), false);
    case TLM_SETCELLTEXTCOLOR:
        return SetCellColor(state, wParam, lParam, true);
    case TLM_SETCELLBKCOLOR:
        return SetCellColor(state, wParam, lParam, false);
    case TLM_SETHOTCELL:
        return TreeList_SetHotCell(state, TL_Handle(lParam), static_cast<int>(wParam));
    case TLM_SELECTCELL: {
        // Without the cell selection style the requested column is ignored and column 0 is used.
        int column = state->exStyle & TL_EX_CELLSELECT ? static_cast<int>(wParam) : 0;
        UINT item = TL_Handle(lParam);
        if (!TreeList_Item(state, item))
            return 0;
        return TreeList_Select(state, item, column, TVC_UNKNOWN | TL_SEL_REPLACE) ? 1 : 0;
    }
    case TLM_INSERTCOLUMN:
        return TreeList_InsertColumn(state, static_cast<int>(wParam),
                                     reinterpret_cast<const TreeListColumnArg *>(lParam));
    case TLM_DELETECOLUMN:
        return TreeList_DeleteColumn(state, static_cast<int>(wParam));
    case WM_SIZE:
        TreeList_OnSize(state, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFONT:
        TreeList_SetFont(state, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_SETREDRAW:
        return OnSetRedraw(state, wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        OnFocus(state, message == WM_SETFOCUS);
        return 0;
    case WM_STYLECHANGED:
        // Changes of the extended window style arrive with the same message and are ignored.
        if (wParam == static_cast<WPARAM>(GWL_STYLE))
            OnStyleChanged(state, reinterpret_cast<const STYLESTRUCT *>(lParam));
        return 0;
    case WM_SYSCOLORCHANGE:
        TreeList_OpenThemes(state);
        ComputeDefaultColors(state);
        // The system sends this message to top-level windows, so a child control has to pass it on
        // to its own header.
        if (state->header)
            SendMessageA(state->header, WM_SYSCOLORCHANGE, wParam, lParam);
        TreeList_RepaintAll(state);
        return 0;
    case TVM_GETITEMRECT:
        return TreeList_GetItemRect(state, wParam, reinterpret_cast<RECT *>(lParam));
    case WM_SHOWWINDOW:
        // Leaves the switch unhandled on purpose, so that DefWindowProcA still gets the message.
        if (wParam) {
            TreeList_UpdateVScroll(state);
            TreeList_UpdateHScroll(state);
        }
        break;

    case WM_NOTIFY: {
        auto *record = reinterpret_cast<NMHDR *>(lParam);
        // Notifications from other child windows, such as the tooltip, go on to the next handlers.
        if (record && record->hwndFrom && record->hwndFrom == state->header)
            return TreeList_OnHeaderNotify(state, record);
        break;
    }
    }
    *handled = false;
    return 0;
}

LRESULT CALLBACK TreeList_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the state lookup, because this message creates the state.
    if (message == WM_CREATE)
        return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA *>(lParam));
    TreeListState *state = StateOf(hwnd);
    if (!state) {
        // Before creation or after the record is gone: the control's own
        // messages answer 0 and touch nothing.
        if ((message >= TV_FIRST && message < TV_FIRST + 0x100) || (message >= TLM_COLUMNTEXTCOLOR && message <= TLM_GETHEADER))
            return 0;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_DESTROY: {
        // The lock covers the teardown of items and windows; the record itself lives on until
        // WM_NCDESTROY.
        TreeListLock lock(state);
        OnDestroy(state);
        return 0;
    }
    case WM_NCDESTROY:
        // The state pointer is dead after this call, so the default procedure gets just the window
        // handle.
        OnNcDestroy(hwnd, state);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: {
        const MSG *key = reinterpret_cast<const MSG *>(lParam);
        // In a dialog, Enter would press the default button; claiming this one key lets the
        // control see it.
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS;
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_NOTIFYFORMAT:
        // Makes child controls such as the header send ANSI notifications, matching the ANSI
        // window procedure.
        return NFR_ANSI;
    case WM_ENABLE: {
        TreeListLock lock(state);
        // The style-change handler may have updated the flag already; then there is nothing left
        // to repaint.
        if ((wParam != 0) != state->enabled) {
            state->enabled = wParam != 0;
            state->style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
            TreeList_RepaintAll(state);
        }
        return 0;
    }
    case kQuietMessage:
        return 0;
    case WM_DRAWITEM:
        // The header's owner-drawn items are drawn by the parent.
        if (state->header && reinterpret_cast<const DRAWITEMSTRUCT *>(lParam)->hwndItem == state->header)
            return SendMessageA(GetParent(hwnd), WM_DRAWITEM, GetWindowLongPtrA(hwnd, GWLP_ID), lParam);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        TreeList_Paint(state, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    // Options 8 and 9 are caught before the general handlers, where the value would be cut to 32
    // bits.
    if (message == TLM_OPTION && (wParam & ~TL_OPTION_WRITE) == 9)
        return OnOwnerDrawOption(wParam, lParam, &state->ownerDrawValue);
    if (message == TLM_OPTION && (wParam & ~TL_OPTION_WRITE) == 8)
        return OnOwnerDrawOption(wParam, lParam, &state->ownerDrawFunction);
    bool handled;
    LRESULT result = NoLockMessage(state, message, wParam, lParam, &handled);
    if (handled)
        return result;
    {
        // The handlers run in turn until one sets the flag: item and column messages, then
        // dragging, input and editing. A message two of them know goes to the earlier one.
        TreeListLock lock(state);
        result = LockedMessage(state, message, wParam, lParam, &handled);
        if (!handled)
            result = TreeList_DragMessage(state, message, wParam, lParam, &handled);
        if (!handled)
            result = TreeList_InputMessage(state, message, wParam, lParam, &handled);
        if (!handled)
            result = TreeList_EditMessage(state, message, wParam, lParam, &handled);
    }
    if (handled)
        return result;
    // Outside the scope above, so the default procedure runs without this call holding the lock.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
