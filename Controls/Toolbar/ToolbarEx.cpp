/*
 * Implements the window procedure of a tool bar control that answers the standard TB_ messages and
 * its own TBXM_ set. Each window has one ToolbarExState record, created in WM_NCCREATE, reached
 * through the window's extra bytes and freed in WM_NCDESTROY. A message first passes the plain
 * reads, which take no lock, then the window messages, and from WM_USER on goes to Dispatch, which
 * holds the record's lock while a handler works. Handlers seldom draw: they change fields, collect
 * dirty bits and invalidate, and code that needs current rectangles runs the pending layout first.
 * Messages from windows hosted on buttons are passed on to the owner slots.
 */
#include "Controls/Toolbar/ToolbarEx.h"

#include "Controls/Toolbar/ToolbarExDraw.h"
#include "Controls/Toolbar/ToolbarExLayout.h"
#include "Controls/Toolbar/ToolbarExModel.h"
#include "Controls/Toolbar/ToolbarExMouse.h"
#include "Controls/Toolbar/ToolbarExStrip.h"
#include "Framework/UserCommand.h"

#include <algorithm>
#include <cstring>

namespace {

// Live toolbar windows minus one: the first creation sets up the shared
// resources, the last destruction frees them.
LONG g_liveWindows = -1;
// Set once the class exists, so later calls of ToolbarEx_RegisterClass return at once.
bool g_registered;

// Check sites of the lock, shown by "Unlock Error".
enum : int { kSiteMessage = 2, kSiteForward = 3 };

// The standard state messages and the bit each one sets or reads.
constexpr BYTE kStateBits[6] = {TBSTATE_ENABLED, TBSTATE_CHECKED,       TBSTATE_PRESSED,
                                TBSTATE_HIDDEN,  TBSTATE_INDETERMINATE, TBSTATE_MARKED};

// Extended button info: the extended style at this byte offset.
constexpr UINT kInfoExStyleOffset = 48;
// The smallest cbSize that holds the extra DWORD: 48 + 4 = 52. The button info handlers drop the
// extended style bit from the mask for a smaller structure, so they don't touch memory behind it.
constexpr UINT kInfoWithExStyle = kInfoExStyleOffset + sizeof(DWORD);
// Mask bit beside the TBIF_ flags that asks for the extended style DWORD.
constexpr DWORD kInfoExStyle = 0x10000000;
// With this mask bit pszText carries the string index itself instead of a buffer, and TBIF_TEXT is
// ignored.
constexpr DWORD kInfoStringIndex = 0x8000000;
// Upper limit in pixels that SetCustomWidth clamps to.
constexpr int kMaxCustomWidth = 512;

// Null before OnNcCreate has stored the record and after OnNcDestroy has cleared it, so callers
// must test the result.
ToolbarExState *StateOf(HWND hwnd)
{
    return reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(hwnd, 0));
}

// Packs a size as the TB_ messages return it, height in the high word: 24 wide and 22 high gives
// 0x00160018. Going through DWORD keeps a height of 0x8000 or more from turning the 64-bit result
// negative.
LRESULT MakeSize(int width, int height)
{
    return static_cast<LRESULT>((static_cast<DWORD>(height & 0xFFFF) << 16) | (width & 0xFFFF));
}

// Adds to the pending dirty bits and invalidates the whole window. Bits set earlier stay set, so
// several changes in a row can share one layout pass.
void InvalidateAll(ToolbarExState *state, BYTE dirty)
{
    state->dirty |= dirty;
    Tbx_Invalidate(state, nullptr);
}

// For a change that can alter a button's size or place: the button is rendered again and the whole
// bar measured and laid out.
void MarkForLayout(ToolbarExButton *button, ToolbarExState *state)
{
    button->draw |= TBXD_RENDER;
    InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE);
}

// ---- window lifetime ----

LRESULT OnNcCreate(HWND hwnd)
{
    auto *state = static_cast<ToolbarExState *>(Tbx_Alloc(sizeof(ToolbarExState)));
    if (!state)
        return TRUE;  // WM_CREATE fails without a record
    InitializeCriticalSection(&state->lock);
    state->hwnd = hwnd;
    // Counts windows that have a record: the first one moves the counter from -1 to 0. OnNcDestroy
    // leaves early without a record, so a failed allocation does not upset the balance.
    InterlockedIncrement(&g_liveWindows);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return TRUE;
}

// Fills the record once the window exists and its client size can be read. Returning -1 makes
// CreateWindow fail, which is how a missing record from OnNcCreate gets reported.
LRESULT OnCreate(ToolbarExState *state, const CREATESTRUCTW *create)
{
    if (!state)
        return -1;
    TbxLockScope lock(state, kSiteMessage);
    Tbx_InitState(state);
    // The creating parent is the first owner slot until TB_SETPARENT replaces it; ForwardChild
    // uses it while slot 1 is empty.
    state->owner[0] = create->hwndParent;
    state->style = static_cast<DWORD>(create->style);
    HDC dc = GetDC(state->hwnd);
    // Without a device context the depth is taken as 32 bits, which also makes trueColor true
    // below.
    state->depth = dc ? GetDeviceCaps(dc, BITSPIXEL) : 32;
    if (dc)
        ReleaseDC(state->hwnd, dc);
    state->trueColor = state->depth > 8;
    RECT client;
    GetClientRect(state->hwnd, &client);
    state->clientWidth = client.right;
    state->clientHeight = client.bottom;
    SetTimer(state->hwnd, TBX_TIMER, 1000, nullptr);
    Tbx_MeasureFont(state);
    return 0;
}

// The last step of a window's life. WM_DESTROY has already freed the contents under the lock; here
// the labels go while the record still exists, then the window's pointer is cleared before the
// lock and the record are destroyed, so a later message finds null and goes to the default
// procedure.
void OnNcDestroy(HWND hwnd, ToolbarExState *state)
{
    if (!state)
        return;
    Tbx_FreeLabels(state);
    SetWindowLongPtrW(hwnd, 0, 0);
    DeleteCriticalSection(&state->lock);
    Tbx_Free(state);
    // The last window takes the counter from 0 back to -1, and the font and frame images shared by
    // all bars are freed.
    if (InterlockedDecrement(&g_liveWindows) < 0) {
        Tbx_ReleaseDefaultFont();
        Tbx_FreeFrameImages();
    }
}

// Invalidates just the newly uncovered area. Growing from 200 x 30 to 260 x 30 repaints the strip
// from x = 200 to 260; shrinking repaints nothing. A width or height of 0, as in a minimized
// window, keeps the stored value.
void OnSize(ToolbarExState *state, LPARAM lParam)
{
    int width = LOWORD(lParam), height = HIWORD(lParam);
    if (width && width > state->clientWidth) {
        RECT strip = {state->clientWidth, 0, width, state->clientHeight};
        Tbx_Invalidate(state, &strip);
    }
    if (height && height > state->clientHeight) {
        // Runs across the new width, so the corner uncovered when both sides grow is included; the
        // first strip stops at the old height.
        RECT strip = {0, state->clientHeight, width ? width : state->clientWidth, height};
        Tbx_Invalidate(state, &strip);
    }
    if (width)
        state->clientWidth = width;
    if (height)
        state->clientHeight = height;
}

// Tells the parent about a focus change as the common controls do. A repeated message with the
// same state sends nothing. The notice can live on the stack because SendMessage returns after the
// parent has handled it.
void OnFocus(ToolbarExState *state, bool focus)
{
    if (state->focus == focus)
        return;
    state->focus = focus;
    NMHDR notice = {state->hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(state->hwnd)),
                    static_cast<UINT>(focus ? NM_SETFOCUS : NM_KILLFOCUS)};
    SendMessageW(GetParent(state->hwnd), WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
}

// Compares the new style with the cached one and does the least work the changed bits need:
// enabling repaints, turning the bar vertical lays it out, and the flat, list and stack styles
// also render the buttons again.
void OnStyleChanged(ToolbarExState *state, const STYLESTRUCT *change)
{
    TbxLockScope lock(state, kSiteMessage);
    DWORD changed = state->style ^ change->styleNew;
    state->style = change->styleNew;
    if (changed & WS_DISABLED) {
        state->enabled = !(change->styleNew & WS_DISABLED);
        Tbx_Invalidate(state, nullptr);
    }
    if (changed & CCS_VERT)
        InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE);
    if (changed & (TBSTYLE_FLAT | TBSTYLE_LIST | TBXSTYLE_STACK))
        InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
}

// Messages of hosted child windows go on to the owner slots.
LRESULT ForwardChild(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A WM_COMMAND from a menu or accelerator has no window in lParam, so there is no hosted
    // sender to look for.
    if (!lParam)
        return 0;
    HWND sender = msg == WM_NOTIFY ? reinterpret_cast<const NMHDR *>(lParam)->hwndFrom : reinterpret_cast<HWND>(lParam);
    TbxLockScope lock(state, kSiteForward);
    bool hosted = false;
    // A sender counts as hosted when some button has the child flag and its window handle. The
    // flag must be tested too, since dwData holds other values on other buttons.
    for (int i = 0; i < state->buttonCount && !hosted; ++i)
        hosted = (state->buttons[i]->tb.exStyle & TBXS_CHILD) && reinterpret_cast<HWND>(state->buttons[i]->tb.dwData) == sender;
    if (!hosted)
        return 0;
    // Slot 1 takes precedence over slot 0 as the main target; slot 2 is an additional one, where
    // -1 means that the bar's window is asked for it.
    HWND targets[2] = {state->owner[1] ? state->owner[1] : state->owner[0], state->owner[2]};
    // The targets have been copied, so the lock is given up before the sends. A receiver may take
    // long or wait for another thread that itself sends a message to this bar.
    lock.Release();
    // ToolbarEx_WndProc answers this query with 0, so a real second target has to come from code
    // that handles the message in front of it, such as a subclass.
    if (targets[1] == reinterpret_cast<HWND>(-1))
        targets[1] = reinterpret_cast<HWND>(SendMessageW(state->hwnd, TBXM_QUERYTARGET, 0, 0));
    for (HWND target : targets) {
        if (!target)
            continue;
        if (msg == WM_NOTIFY) {
            // Sent at once and not posted, because lParam points to the sender's structure, which
            // is valid just during the call. The receiver's result is dropped: ForwardChild
            // returns 0.
            SendMessageW(target, WM_NOTIFY, wParam, lParam);
            continue;
        }
        UserCommand_Post(target, wParam, lParam);
        // A combo box selection is followed by a second command that names the chosen item. Item
        // data of 1 or more is the command id; otherwise it is the control id plus the selection,
        // so control 100 with item 2 selected gives 102.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT selection = SendMessageW(sender, CB_GETCURSEL, 0, 0);
            LRESULT data = SendMessageW(sender, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
            WPARAM command = data >= 1 ? static_cast<WPARAM>(data) : static_cast<WPARAM>(LOWORD(wParam) + selection);
            UserCommand_Post(target, command, reinterpret_cast<LPARAM>(state->hwnd));
        }
    }
    return 0;
}

// ---- standard toolbar messages ----

LRESULT SetStateBit(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    int index = ToolbarEx_ResolveButton(state, wParam);
    if (index < 0)
        return 0;
    bool set = lParam != 0;
    // Checking has its own routine and does not go through the plain bit change below.
    if (msg == TB_CHECKBUTTON)
        return Tbx_CheckButton(state, index, set);
    ToolbarExButton *button = state->buttons[index];
    BYTE bit = kStateBits[msg - TB_ENABLEBUTTON];
    BYTE changed = static_cast<BYTE>(set ? button->tb.fsState | bit : button->tb.fsState & ~bit);
    if (changed == button->tb.fsState)
        return 1;
    button->tb.fsState = changed;
    // The marked bit is stored without refreshing the button.
    if (bit != TBSTATE_MARKED)
        Tbx_RefreshButton(state, index);
    // Hiding or showing moves the buttons that follow, so the layout is redone and the area from
    // this row on repainted.
    if (bit == TBSTATE_HIDDEN) {
        state->dirty |= TBX_DIRTY_LAYOUT;
        Tbx_InvalidateRowFrom(state, index);
    }
    return 1;
}

// Reads the same table from TB_ISBUTTONENABLED on, whose messages come in the same order. -1 for
// an unknown button keeps it apart from a clear bit.
LRESULT GetStateBit(ToolbarExState *state, UINT msg, WPARAM wParam)
{
    int index = ToolbarEx_ResolveButton(state, wParam);
    if (index < 0)
        return -1;
    return (state->buttons[index]->tb.fsState & kStateBits[msg - TB_ISBUTTONENABLED]) ? 1 : 0;
}

// A position beyond the count, including -1 which arrives as a huge unsigned value, is passed on
// as -1; a position equal to the count is kept. The new index is turned into TRUE or FALSE, so
// index 0 counts as success.
LRESULT InsertOne(ToolbarExState *state, WPARAM position, LPARAM lParam, bool keepExStyle)
{
    if (!lParam)
        return FALSE;
    int at = position > static_cast<WPARAM>(state->buttonCount) ? -1 : static_cast<int>(position);
    return Tbx_InsertButton(state, at, reinterpret_cast<const TBBUTTON *>(lParam), keepExStyle) >= 0;
}

LRESULT GetItemRect(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button || !lParam)
        return FALSE;
    // Earlier messages may have left the layout pending, and without this the caller would get the
    // old rectangle.
    Tbx_LayoutIfDirty(state);
    *reinterpret_cast<RECT *>(lParam) = button->rect;
    return TRUE;
}

// Stores a pair of fields; a change marks the bar dirty and repaints it.
template <typename T>
void StorePair(ToolbarExState *state, T *first, T *second, T a, T b, BYTE dirty)
{
    // Storing the values already present costs no layout and no repaint.
    if (a == *first && b == *second)
        return;
    *first = a;
    *second = b;
    InvalidateAll(state, dirty);
}

// The SIZE form of StorePair, for the button size, bitmap size and padding.
void StoreSize(ToolbarExState *state, SIZE *field, SIZE value, BYTE dirty)
{
    StorePair(state, &field->cx, &field->cy, value.cx, value.cy, dirty);
}

// Both parts of an lParam size, each at least 2.
SIZE AtLeastTwo(LPARAM lParam)
{
    return {std::max(2, static_cast<int>(LOWORD(lParam))), std::max(2, static_cast<int>(HIWORD(lParam)))};
}

// Each part of 0 means 24; the size is at least the bitmap size plus the
// padding, so repeated calls with one size store one size.
LRESULT SetButtonSize(ToolbarExState *state, LPARAM lParam)
{
    // The words are read as signed, so 0xFFFF is -1 and gets refused instead of becoming a width
    // of 65535.
    int width = static_cast<short>(LOWORD(lParam)), height = static_cast<short>(HIWORD(lParam));
    if (width < 0 || height < 0)
        return 0;
    // With a bitmap width of 16 and padding of 7, a requested 0 becomes max(24, 23) = 24; with a
    // bitmap width of 24 it becomes max(24, 31) = 31.
    width = std::max(width ? width : 24, static_cast<int>(state->bitmapSize.cx + state->padding.cx));
    height = std::max(height ? height : 24, static_cast<int>(state->bitmapSize.cy + state->padding.cy));
    StoreSize(state, &state->buttonSize, {width, height}, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
    return 1;
}

// Sets one of the three owner windows and returns the former one. A plain TB_SETPARENT changes
// slot 0; with TBX_OWNERSLOT in the high word of lParam, the low word chooses slot 0 to 2 and a
// higher number changes nothing.
LRESULT SetParentSlot(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    int slot = 0;
    // HIWORD sees just the low 32 bits, so the range test keeps a larger 64-bit value from being
    // taken for a tagged slot number.
    if (static_cast<ULONG_PTR>(lParam) <= 0xFFFFFFFFu && HIWORD(lParam) == TBX_OWNERSLOT) {
        slot = LOWORD(lParam);
        if (slot > 2)
            return 0;
    }
    HWND old = state->owner[slot];
    state->owner[slot] = reinterpret_cast<HWND>(wParam);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT ChangeBitmap(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    int index = ToolbarEx_ResolveButton(state, wParam);
    if (index < 0)
        return 0;
    ToolbarExButton *button = state->buttons[index];
    if (button->tb.iBitmap == static_cast<int>(lParam))
        return 1;
    button->tb.iBitmap = static_cast<int>(lParam);
    // Clearing the measured flag has the button's size worked out again, since the new image may
    // have another size.
    button->draw = static_cast<WORD>((button->draw & ~TBXD_MEASURED) | TBXD_RENDER);
    state->dirty |= TBX_DIRTY_LAYOUT;
    const RECT &r = button->rect;
    // A changed width pushes the buttons to the right and may move others to a different row, so
    // the rest of this row and everything below it are repainted.
    RECT rest = {r.left, r.top, state->clientWidth, r.bottom};
    RECT below = {0, r.bottom, state->clientWidth, state->clientHeight};
    Tbx_Invalidate(state, &rest);
    Tbx_Invalidate(state, &below);
    return 1;
}

// Copies a stored string: wide with a terminator within `capacity` units,
// or converted to ANSI within `capacity` bytes.  The length copied.
int CopyString(const ToolbarExString *string, void *buffer, int capacity, bool wide)
{
    // A missing string is copied as an empty one. The capacity must be at least 1, as the
    // terminator is written even then; callers see to that.
    const wchar_t *text = string ? string->text : L"";
    int length = string ? string->length : 0;
    if (wide) {
        // One unit is kept for the terminator: a text of 10 units and a capacity of 6 copies 5 and
        // returns 5.
        int n = std::min(length, capacity - 1);
        std::memcpy(buffer, text, n * sizeof(wchar_t));
        static_cast<wchar_t *>(buffer)[n] = 0;
        return n;
    }
    char narrow[2 * TBX_MAXSTRING + 2];
    // An empty text skips the conversion, because the function treats a length of 0 as an error. A
    // failed conversion also gives 0 bytes and ends as an empty string.
    int bytes = length ? WideCharToMultiByte(CP_ACP, 0, text, length, narrow, sizeof narrow, nullptr, nullptr) : 0;
    int n = std::min(std::max(bytes, 0), capacity - 1);
    std::memcpy(buffer, narrow, n);
    static_cast<char *>(buffer)[n] = 0;
    return n;
}

// The message names no buffer size: the whole text with its terminator is
// written, which callers size by the string's length (at most 256 units).
LRESULT GetButtonText(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    int index = ToolbarEx_ResolveButton(state, wParam);
    if (index < 0 || !lParam)
        return -1;
    const ToolbarExString *string = Tbx_String(state, state->buttons[index]->tb.iString);
    // This capacity leaves two bytes for each of the TBX_MAXSTRING units and one for the
    // terminator.
    return CopyString(string, reinterpret_cast<void *>(lParam), 2 * TBX_MAXSTRING + 1, wide);
}

LRESULT GetString(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    const ToolbarExString *string = Tbx_String(state, HIWORD(wParam));
    // The low word of wParam is the buffer size and the high word the string index. A size of 0 is
    // refused because not even the terminator would fit.
    int size = LOWORD(wParam);
    if (!string || !lParam || size < 1)
        return -1;
    return CopyString(string, reinterpret_cast<void *>(lParam), size, wide);
}

// wParam is the horizontal gap. The vertical gap changes just when the high word of lParam holds
// TBX_LISTGAP_VERTICAL; otherwise the present one is stored again. Negative gaps become 0.
LRESULT SetListGap(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    int horizontal = std::max(0, static_cast<int>(static_cast<INT_PTR>(wParam)));
    int vertical = state->spacingY;
    if (static_cast<ULONG_PTR>(lParam) <= 0xFFFFFFFFu && HIWORD(lParam) == TBX_LISTGAP_VERTICAL)
        vertical = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
    StorePair(state, &state->spacingX, &state->spacingY, horizontal, vertical,
              TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
    return 0;
}

// The low word is the minimum and the high word the maximum width. All negative values are stored
// as -1, so lParam 0xFFFF0014 stores 20 and -1, and two different negative values don't count as a
// change.
LRESULT SetButtonWidth(ToolbarExState *state, LPARAM lParam)
{
    int low = static_cast<short>(LOWORD(lParam)), high = static_cast<short>(HIWORD(lParam));
    StorePair(state, &state->minWidth, &state->maxWidth, low < 0 ? -1 : low, high < 0 ? -1 : high,
              TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
    return 1;
}

LRESULT SetInsertMark(ToolbarExState *state, LPARAM lParam)
{
    auto *mark = reinterpret_cast<const TBINSERTMARK *>(lParam);
    if (!mark)
        return 0;
    UINT_PTR value = static_cast<UINT_PTR>(static_cast<unsigned>(mark->iButton));
    // Values from 0x12000000 to 0x12FFFFFF are button references and get resolved; all others are
    // indexes. An index of -1 becomes 0xFFFFFFFF in the unsigned comparison, lies above the range
    // and is passed on as -1.
    int index = value >= 0x12000000 && value <= 0x12FFFFFF ? ToolbarEx_ResolveButton(state, value) : mark->iButton;
    return Tbx_SetInsertMark(state, index, mark->dwFlags);
}

LRESULT HitTest(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return -1;
    // The point is compared with button positions, so a pending layout has to be done first.
    Tbx_LayoutIfDirty(state);
    return Tbx_HitTest(state, *reinterpret_cast<const POINT *>(lParam), wParam == TBX_HITTEST_ARROW);
}

LRESULT InsertMarkHitTest(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    if (!wParam || !lParam)
        return 0;
    // As in HitTest, the positions must be current before the point is tested. The answer is
    // written to the caller's structure in wParam.
    Tbx_LayoutIfDirty(state);
    return Tbx_InsertMarkHitTest(state, *reinterpret_cast<const POINT *>(lParam),
                                 reinterpret_cast<TBINSERTMARK *>(wParam));
}

LRESULT Dispatch(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled);

// One own message sent on from a handler, under the lock it already holds.
LRESULT Resend(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The flag is dropped, because the messages sent this way are all ones that Dispatch handles.
    bool handled;
    return Dispatch(state, msg, wParam, lParam, &handled);
}

// Copies the fields named in the mask to the caller's structure. A missing structure or one
// smaller than TBBUTTONINFOW gives -1 before anything in it is used.
LRESULT GetButtonInfo(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    auto *info = reinterpret_cast<TBBUTTONINFOW *>(lParam);
    if (!info || info->cbSize < sizeof(TBBUTTONINFOW))
        return -1;
    DWORD mask = info->dwMask;
    // A caller that passes the standard structure has no room for the extra DWORD, so its request
    // is ignored.
    if (info->cbSize < kInfoWithExStyle)
        mask &= ~kInfoExStyle;
    // With TBIF_BYINDEX wParam is a plain index, compared unsigned so that a negative one fails as
    // well. Otherwise it is a reference for ToolbarEx_IndexArg.
    int index = (mask & TBIF_BYINDEX) ? (wParam < static_cast<WPARAM>(state->buttonCount) ? static_cast<int>(wParam) : -1)
                                      : ToolbarEx_IndexArg(state, wParam);
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return 0;
    const ToolbarExButtonData &tb = button->tb;
    if (mask & TBIF_COMMAND)
        info->idCommand = tb.idCommand;
    if (mask & TBIF_LPARAM)
        info->lParam = tb.dwData;
    if (mask & TBIF_IMAGE)
        info->iImage = tb.iBitmap;
    if (mask & TBIF_STATE)
        info->fsState = tb.fsState;
    if (mask & TBIF_STYLE)
        info->fsStyle = tb.fsStyle;
    if (mask & kInfoExStyle)
        *reinterpret_cast<DWORD *>(reinterpret_cast<BYTE *>(info) + kInfoExStyleOffset) = tb.exStyle;
    if (mask & TBIF_SIZE)
        info->cx = button->width;
    // The index is returned in the pointer field itself, without a buffer. This is tested before
    // TBIF_TEXT, so when both bits are set no text is copied.
    if (mask & kInfoStringIndex)
        info->pszText = reinterpret_cast<LPWSTR>(tb.iString);
    else if ((mask & TBIF_TEXT) && info->pszText && info->cchText > 0)
        CopyString(Tbx_String(state, tb.iString), info->pszText, info->cchText, wide);
    return index;
}

// Setting goes through the own messages, the command id first.
LRESULT SetButtonInfo(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    auto *info = reinterpret_cast<const TBBUTTONINFOW *>(lParam);
    if (!info || info->cbSize < sizeof(TBBUTTONINFOW))
        return 0;
    DWORD mask = info->dwMask;
    if (info->cbSize < kInfoWithExStyle)
        mask &= ~kInfoExStyle;
    int index = (mask & TBIF_BYINDEX) ? (wParam < static_cast<WPARAM>(state->buttonCount) ? static_cast<int>(wParam) : -1)
                                      : ToolbarEx_IndexArg(state, wParam);
    if (index < 0)
        return 0;
    // From here on the button is addressed by its index, so the new command id set first does not
    // affect how the following steps find it.
    WPARAM at = static_cast<WPARAM>(index);
    if (mask & TBIF_COMMAND)
        Resend(state, TBXM_SETCOMMAND, at, info->idCommand);
    if (mask & TBIF_LPARAM)
        Resend(state, TBXM_SETDATA, at, static_cast<LPARAM>(info->lParam));
    if (mask & TBIF_IMAGE)
        Resend(state, TBXM_SETIMAGE, at, info->iImage);
    // State and style go in one message, each with a mask byte of 0xFF when given and 0 when not.
    // State 0x04 with style 0x02 makes 0xFF04FF02; style 0x02 alone makes 0x0000FF02 and leaves
    // the state as it is.
    if (mask & (TBIF_STATE | TBIF_STYLE)) {
        DWORD parts = 0;
        if (mask & TBIF_STATE)
            parts |= 0xFF000000 | static_cast<DWORD>(info->fsState) << 16;
        if (mask & TBIF_STYLE)
            parts |= 0xFF00 | info->fsStyle;
        Resend(state, TBXM_SETSTATESTYLE, at, static_cast<LPARAM>(parts));
    }
    if (mask & kInfoExStyle) {
        // Just the low word is used, and the mask of 0xFFFF in the high word replaces all extended
        // style bits.
        WORD ex = LOWORD(*reinterpret_cast<const DWORD *>(reinterpret_cast<const BYTE *>(info) + kInfoExStyleOffset));
        Resend(state, TBXM_SETEXSTYLE, at, static_cast<LPARAM>(0xFFFF0000u | ex));
    }
    // Must follow the data and the extended style: the width is kept in dwData as well, and
    // SetCustomWidth refuses swatch and child buttons by the flags just set.
    if (mask & TBIF_SIZE)
        Resend(state, TBXM_SETCUSTOMWIDTH, at, info->cx);
    if (mask & kInfoStringIndex)
        Resend(state, TBXM_SETSTRINGINDEX, at, reinterpret_cast<LPARAM>(info->pszText));
    else if ((mask & TBIF_TEXT) && info->pszText)
        Resend(state, wide ? TBXM_SETBUTTONTEXTW : TBXM_SETBUTTONTEXTA, at, reinterpret_cast<LPARAM>(info->pszText));
    return 1;
}

// ---- own messages ----

LRESULT SetStateStyle(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return 0;
    DWORD parts = static_cast<DWORD>(lParam);
    BYTE stateMask, stateBits, styleMask = 0, styleBits = 0;
    if (HIWORD(parts) == TBX_STATEONLY) {
        stateMask = HIBYTE(LOWORD(parts));
        stateBits = LOBYTE(LOWORD(parts));
    } else {
        stateMask = static_cast<BYTE>(parts >> 24);
        stateBits = static_cast<BYTE>(parts >> 16);
        styleMask = static_cast<BYTE>(parts >> 8);
        styleBits = static_cast<BYTE>(parts);
    }
    styleMask &= ~BTNS_SEP;  // a separator stays one, a button stays a button
    ToolbarExButtonData &tb = button->tb;
    LRESULT old = static_cast<LRESULT>(tb.fsState) << 16 | tb.fsStyle;
    // Bits outside the mask keep their value: state 0x05 with mask 0x04 and bits 0 becomes 0x01,
    // so the button is disabled but stays checked.
    BYTE newState = static_cast<BYTE>((tb.fsState & ~stateMask) | (stateBits & stateMask));
    BYTE newStyle = static_cast<BYTE>((tb.fsStyle & ~styleMask) | (styleBits & styleMask));
    BYTE stateChanged = tb.fsState ^ newState, styleChanged = tb.fsStyle ^ newStyle;
    tb.fsState = newState;
    tb.fsStyle = newStyle;
    // The tested bits can change a button's size or the row breaks and need a layout. Other state
    // changes refresh the one button, while a change of just the marked bit or of the remaining
    // style bits is stored without drawing.
    if ((styleChanged & (BTNS_DROPDOWN | 0x10 | 0x40)) || (stateChanged & (TBSTATE_HIDDEN | TBSTATE_WRAP | TBSTATE_ELLIPSES)))
        MarkForLayout(button, state);
    else if (stateChanged & ~TBSTATE_MARKED)
        Tbx_RefreshButton(state, index);
    return old;
}

// Buttons selected by TBXM_SET...MASKED: [first, end) without separators,
// or every button of one command.
template <typename Visit>
int ForSelected(ToolbarExState *state, WPARAM wParam, Visit visit)
{
    int selected = 0;
    // The by-command form visits every button with that id, separators included, as several
    // buttons may share one command.
    if (HIWORD(wParam) == TBX_BYCOMMAND) {
        for (int i = 0; i < state->buttonCount; ++i)
            if (state->buttons[i]->tb.idCommand == LOWORD(wParam)) {
                visit(i);
                ++selected;
            }
        return selected;
    }
    // The high word is the end, not included, and is cut to the button count: wParam 0x00050002
    // visits buttons 2, 3 and 4. The result counts the visited buttons, whether or not the visit
    // changed them.
    int end = std::min(static_cast<int>(HIWORD(wParam)), state->buttonCount);
    for (int i = LOWORD(wParam); i < end; ++i)
        if (!Tbx_IsSeparator(state->buttons[i])) {
            visit(i);
            ++selected;
        }
    return selected;
}

// Applies one mask and value to the style, state or extended style of several buttons. In each
// branch `changed` ends up with just the bits that matter for the layout, and the bar is marked
// once after the loop.
LRESULT SetMasked(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WORD mask = HIWORD(lParam), bits = LOWORD(lParam);
    bool layout = false;
    int selected = ForSelected(state, wParam, [&](int i) {
        ToolbarExButton *button = state->buttons[i];
        ToolbarExButtonData &tb = button->tb;
        WORD changed;
        if (msg == TBXM_SETSTYLEMASKED) {
            // The separator bit is taken out of the mask, as in SetStateStyle, so a range change
            // can't turn buttons into separators.
            BYTE m = static_cast<BYTE>(mask & ~BTNS_SEP);
            BYTE value = static_cast<BYTE>((tb.fsStyle & ~m) | (bits & m));
            changed = tb.fsStyle ^ value;
            tb.fsStyle = value;
            // Group membership affects neither size nor place, so it needs no layout.
            changed &= ~(BTNS_GROUP | BTNS_GROUPSTART);
        } else if (msg == TBXM_SETSTATEMASKED) {
            BYTE value = static_cast<BYTE>((tb.fsState & ~mask) | (bits & mask));
            changed = tb.fsState ^ value;
            tb.fsState = value;
            // Changes such as enabled or checked refresh the button here. Hidden and wrap are left
            // to the layout after the loop.
            if (changed & ~(TBSTATE_HIDDEN | TBSTATE_WRAP))
                Tbx_RefreshButton(state, i);
            changed &= TBSTATE_HIDDEN | TBSTATE_WRAP;
        } else {
            WORD value = static_cast<WORD>((tb.exStyle & ~mask) | (bits & mask));
            changed = tb.exStyle ^ value;
            tb.exStyle = value;
            changed &= ~TBXS_MENU;
        }
        if (changed) {
            button->draw |= TBXD_RENDER;
            layout = true;
        }
    });
    if (layout)
        InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE);
    return selected;
}

LRESULT SetImage(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return 0;
    int old = button->tb.iBitmap;
    // Both images are looked up so their sizes can be compared. Equal sizes repaint just this
    // button; a different size can move its neighbours and needs a layout.
    TbxImage before = {}, after = {};
    Tbx_FindImage(state, old, &before);
    Tbx_FindImage(state, static_cast<int>(lParam), &after);
    button->tb.iBitmap = static_cast<int>(lParam);
    button->draw |= TBXD_RENDER;
    if (before.width == after.width && before.height == after.height)
        Tbx_InvalidateButton(state, index);
    else
        MarkForLayout(button, state);
    return old;
}

// The high word of lParam is the mask, the low word the new bits. A missing button gives -1,
// because 0 is a possible old style. A change of TBXS_MENU alone needs no layout.
LRESULT SetExStyle(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return -1;
    WORD old = button->tb.exStyle, mask = HIWORD(lParam);
    button->tb.exStyle = static_cast<WORD>((old & ~mask) | (LOWORD(lParam) & mask));
    if ((old ^ button->tb.exStyle) & ~TBXS_MENU)
        MarkForLayout(button, state);
    return old;
}

// The meaning of dwData depends on the extended style: the window of a child button, the colour of
// a swatch, or a custom width. On other buttons it is the caller's own value, so storing it draws
// nothing.
LRESULT SetData(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return 0;
    DWORD_PTR old = button->tb.dwData;
    button->tb.dwData = static_cast<DWORD_PTR>(lParam);
    // Another hosted window may need another size and has to be placed, so the bar is laid out. A
    // new swatch colour keeps the size, so that button alone is rendered again.
    if (button->tb.exStyle & TBXS_CHILD) {
        MarkForLayout(button, state);
    } else if ((button->tb.exStyle & TBXS_SWATCH) && (button->draw & TBXD_IMAGE)) {
        button->draw |= TBXD_RENDER;
        Tbx_InvalidateButton(state, index);
    }
    return static_cast<LRESULT>(old);
}

// Sets a fixed width, or removes it with 0, and returns the former one, 0 if there was none.
// Swatch and child buttons give -1, since their dwData is already in use and the width would
// overwrite it.
LRESULT SetCustomWidth(ToolbarExState *state, int index, LPARAM lParam)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button || (button->tb.exStyle & (TBXS_SWATCH | TBXS_CHILD)))
        return -1;
    // Clamped before narrowing to int, so a large 64-bit value does not wrap: 600 becomes 512 and
    // -5 becomes 0.
    int width = static_cast<int>(std::min<INT_PTR>(std::max<INT_PTR>(lParam, 0), kMaxCustomWidth));
    bool has = (button->tb.exStyle & TBXS_CUSTOMWIDTH) != 0;
    int previous = has ? LOWORD(button->tb.dwData) : 0;
    // The second test covers a dwData that happens to equal the width while the flag is not set:
    // with 80 stored as plain data, a request for 80 still has to set the flag.
    if (width != static_cast<int>(LOWORD(button->tb.dwData)) || has != (width != 0)) {
        button->tb.dwData = static_cast<DWORD_PTR>(width);
        if (width)
            button->tb.exStyle |= TBXS_CUSTOMWIDTH;
        else
            button->tb.exStyle &= ~TBXS_CUSTOMWIDTH;
        MarkForLayout(button, state);
    }
    return previous;
}

LRESULT FindString(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    if (!lParam)
        return -1;
    wchar_t widened[TBX_MAXSTRING + 1];
    const wchar_t *text = reinterpret_cast<const wchar_t *>(lParam);
    int length;
    if (wide) {
        // Counting stops one unit past the limit, enough to recognise a text that is too long
        // without reading further.
        length = static_cast<int>(wcsnlen(text, TBX_MAXSTRING + 1));
    } else {
        auto *narrow = reinterpret_cast<const char *>(lParam);
        int bytes = static_cast<int>(strnlen(narrow, 255));
        // Narrow texts of 255 bytes or more are refused before the conversion.
        if (bytes > 254)
            return -1;
        length = Tbx_Widen(narrow, bytes, widened, TBX_MAXSTRING);
        text = widened;
    }
    if (length < 0 || length > TBX_MAXSTRING)
        return -1;
    // The text is passed with its length and so needs no terminator; the two words of wParam go
    // along with it.
    return Tbx_FindString(state, text, length, LOWORD(wParam), HIWORD(wParam));
}

LRESULT SetButtonText(ToolbarExState *state, int index, LPARAM lParam, bool wide)
{
    if (!Tbx_Button(state, index) || !lParam)
        return -1;
    if (wide)
        return Tbx_SetButtonText(state, index, reinterpret_cast<const wchar_t *>(lParam));
    auto *narrow = reinterpret_cast<const char *>(lParam);
    wchar_t widened[TBX_MAXSTRING + 1];
    // Reading one byte past the limit tells a text of the greatest length from one that is too
    // long, which is refused and not cut.
    int bytes = static_cast<int>(strnlen(narrow, TBX_MAXSTRING + 1));
    int length = bytes > TBX_MAXSTRING ? -1 : Tbx_Widen(narrow, bytes, widened, TBX_MAXSTRING);
    if (length < 0)
        return -1;
    // Tbx_SetButtonText gets no length and needs the terminator; the buffer has one unit more than
    // the limit for it.
    widened[length] = 0;
    return Tbx_SetButtonText(state, index, widened);
}

// The wide text goes straight through, a narrow one by way of a temporary wide copy. No fixed
// limit applies to labels here, so that copy is allocated to the text's length.
LRESULT AddLabel(ToolbarExState *state, WPARAM wParam, LPARAM lParam, bool wide)
{
    auto *desc = reinterpret_cast<const TBX_LABELDESC *>(wParam);
    if (!desc || !lParam)
        return 0;
    if (wide)
        return Tbx_AddLabel(state, desc, reinterpret_cast<const wchar_t *>(lParam));
    auto *narrow = reinterpret_cast<const char *>(lParam);
    int bytes = static_cast<int>(strlen(narrow));
    // One unit per byte is enough, because a narrow character never widens to more units than it
    // has bytes.
    auto *text = static_cast<wchar_t *>(Tbx_Alloc((bytes + 1) * sizeof(wchar_t)));
    if (!text)
        return 0;
    int length = Tbx_Widen(narrow, bytes, text, bytes);
    bool added = length >= 0 && Tbx_AddLabel(state, desc, text);
    // Freed whether or not the label was added, so Tbx_AddLabel must not keep this pointer.
    Tbx_Free(text);
    return added;
}

LRESULT DeleteButtons(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    // The end is not included and is cut to the button count; 0xFFFF stands for all buttons up to
    // the last.
    int end = lParam == 0xFFFF ? state->buttonCount : static_cast<int>(std::min<LPARAM>(lParam, state->buttonCount));
    int low = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
    // A start at or behind the end counts as 0, so a start of 5 with an end of 3 deletes buttons 0
    // to 2.
    if (low >= end)
        low = 0;
    int deleted = 0;
    // Goes backwards, since each deletion moves the later buttons down and a forward loop would
    // skip some.
    for (int i = end - 1; i >= low; --i)
        deleted += Tbx_DeleteButton(state, i) ? 1 : 0;
    return deleted;
}

// Counts the buttons from the low word up to, but not including, the high word of wParam whose
// extended style matches the value under the mask. A mask of 0 matches every button in the range.
LRESULT CountButtons(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    int end = std::min(static_cast<int>(HIWORD(wParam)), state->buttonCount);
    WORD mask = HIWORD(lParam), value = LOWORD(lParam);
    int count = 0;
    for (int i = LOWORD(wParam); i < end; ++i)
        if ((state->buttons[i]->tb.exStyle & mask) == (value & mask))
            ++count;
    return count;
}

// Reads or sets one of two colours and returns the old one in both cases. The top bit of wParam
// asks for a write: 1 reads the second colour, 0x80000001 replaces it. Other slots give 0.
LRESULT PlaceholderColors(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    WPARAM slot = wParam & 0x7FFFFFFF;
    if (slot > 1)
        return 0;
    COLORREF old = state->placeholder[slot];
    COLORREF color = static_cast<COLORREF>(lParam);
    if ((wParam & 0x80000000) && color != old) {
        // PlainRead calls this without the lock, so the write takes it here. Reads stay free of
        // it.
        TbxLockScope lock(state, kSiteMessage);
        state->placeholder[slot] = color;
        if (state->buttonCount)
            InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
    }
    return old;
}

// Writes the command ids of the first buttons as ints, at most wParam of them, and returns how
// many. The caller's buffer must have room for wParam ints.
LRESULT GetButtonWords(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    auto *ids = reinterpret_cast<int *>(lParam);
    if (!ids)
        return 0;
    int n = static_cast<int>(std::min<WPARAM>(wParam, state->buttonCount));
    for (int i = 0; i < n; ++i)
        ids[i] = state->buttons[i]->tb.idCommand;
    return n;
}

// Messages that read plain values without the lock; -1 when not one of them.
bool PlainRead(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Runs ahead of the window procedure's switch, so a query for the button count returns at once
    // even while another thread holds the lock. False means the message is not one of these.
    switch (msg) {
    case TB_BUTTONCOUNT: *result = state->buttonCount; return true;
    case TB_GETSTYLE: *result = state->style; return true;
    case TB_GETBUTTONSIZE: *result = MakeSize(state->buttonSize.cx, state->buttonSize.cy); return true;
    case TB_GETPADDING: *result = MakeSize(state->padding.cx, state->padding.cy); return true;
    case TBXM_GETSTRINGCOUNT: *result = state->stringCount; return true;
    case WM_GETFONT: *result = reinterpret_cast<LRESULT>(state->font); return true;
    // The size given here limits how much TB_GETBUTTON copies to the caller.
    case TB_BUTTONSTRUCTSIZE: state->buttonStructSize = static_cast<int>(wParam); *result = 0; return true;
    case TBXM_COUNTIMAGES: *result = Tbx_CountImages(wParam, lParam); return true;
    case TBXM_PLACEHOLDERCOLORS: *result = PlaceholderColors(state, wParam, lParam); return true;
    default: return false;
    }
}

// The messages handled under the lock; `handled` turns false for a message
// that is not the control's (the default procedure gets it).
LRESULT Dispatch(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    // Held until the handler returns. Handlers that send own messages through Resend enter it
    // again on the same thread, which a critical section allows.
    TbxLockScope lock(state, kSiteMessage);
    int index = -1;
    // These own messages mostly name a button in wParam, so it is resolved once for all of them.
    // For the others index stays -1 and button null; a case in the range with another meaning of
    // wParam leaves both unused.
    if (msg >= TBXM_REFRESHHOT && msg <= TBXM_SETCOLOR)
        index = ToolbarEx_IndexArg(state, wParam);
    ToolbarExButton *button = Tbx_Button(state, index);
    switch (msg) {
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_INDETERMINATE:
    case TB_MARKBUTTON: return SetStateBit(state, msg, wParam, lParam);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
    case TB_ISBUTTONHIGHLIGHTED: return GetStateBit(state, msg, wParam);
    case TB_GETSTATE: {
        int at = ToolbarEx_ResolveButton(state, wParam);
        return at < 0 ? -1 : state->buttons[at]->tb.fsState;
    }
    case TB_ADDBITMAP: return Tbx_AddBitmap(state, wParam, lParam);
    case TB_ADDBUTTONSA:
    case TB_ADDBUTTONSW: return Tbx_AddButtons(state, wParam, reinterpret_cast<const TBBUTTON *>(lParam), false);
    case TB_INSERTBUTTONA:
    case TB_INSERTBUTTONW: return InsertOne(state, wParam, lParam, false);
    case TB_DELETEBUTTON: return Tbx_DeleteButton(state, ToolbarEx_IndexArg(state, wParam));
    case TB_GETBUTTON: {
        ToolbarExButton *at = Tbx_Button(state, ToolbarEx_IndexArg(state, wParam));
        if (!at || !lParam)
            return FALSE;
        // Copies as much as the caller declared with TB_BUTTONSTRUCTSIZE, but not more than the
        // record holds. A negative declared size copies nothing.
        size_t size = std::min<size_t>(std::max(state->buttonStructSize, 0), sizeof(ToolbarExButton));
        std::memcpy(reinterpret_cast<void *>(lParam), at, size);
        return TRUE;
    }
    case TB_COMMANDTOINDEX: return ToolbarEx_ResolveButton(state, wParam);
    case TB_ADDSTRINGA:
    case TB_ADDSTRINGW:
        // A pointer is never below 0x10000 on Windows, so a smaller lParam is a string resource id
        // and wParam its module. Otherwise lParam points to the strings.
        if (static_cast<ULONG_PTR>(lParam) < 0x10000)
            return Tbx_AddResourceStrings(state, reinterpret_cast<HMODULE>(wParam), static_cast<UINT>(lParam));
        return Tbx_AddStrings(state, reinterpret_cast<const void *>(lParam), wParam, msg == TB_ADDSTRINGW);
    case TB_GETITEMRECT: return GetItemRect(state, ToolbarEx_IndexArg(state, wParam), lParam);
    // Differs from TB_GETITEMRECT in how wParam is resolved: there through ToolbarEx_IndexArg,
    // here through ToolbarEx_ResolveButton.
    case TB_GETRECT: return GetItemRect(state, ToolbarEx_ResolveButton(state, wParam), lParam);
    case TB_SETBUTTONSIZE: return SetButtonSize(state, lParam);
    case TB_SETBITMAPSIZE:
        StoreSize(state, &state->bitmapSize, AtLeastTwo(lParam), TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE);
        return 1;
    case TB_SETPARENT: return SetParentSlot(state, wParam, lParam);
    case TB_CHANGEBITMAP: return ChangeBitmap(state, wParam, lParam);
    case TB_GETBITMAP: {
        int at = ToolbarEx_ResolveButton(state, wParam);
        return at < 0 ? 0 : state->buttons[at]->tb.iBitmap;
    }
    case TB_GETBUTTONTEXTA:
    case TB_GETBUTTONTEXTW: return GetButtonText(state, wParam, lParam, msg == TB_GETBUTTONTEXTW);
    case TB_REPLACEBITMAP: return Tbx_ReplaceBitmap(state, wParam, reinterpret_cast<const TBREPLACEBITMAP *>(lParam));
    case TB_SETINDENT:
        // The indent moves the buttons but leaves their sizes alone, so a layout without measuring
        // is enough.
        if (static_cast<int>(wParam) != state->indent) {
            state->indent = static_cast<int>(wParam);
            InvalidateAll(state, TBX_DIRTY_LAYOUT);
        }
        return 1;
    case TB_SETBUTTONWIDTH: return SetButtonWidth(state, lParam);
    case TB_GETBUTTONINFOA:
    case TB_GETBUTTONINFOW: return GetButtonInfo(state, wParam, lParam, msg == TB_GETBUTTONINFOW);
    case TB_SETBUTTONINFOA:
    case TB_SETBUTTONINFOW: return SetButtonInfo(state, wParam, lParam, msg == TB_SETBUTTONINFOW);
    case TB_HITTEST: return HitTest(state, wParam, lParam);
    case TB_SETINSERTMARK: return SetInsertMark(state, lParam);
    case TB_INSERTMARKHITTEST: return InsertMarkHitTest(state, wParam, lParam);
    case TB_GETEXTENDEDSTYLE: return 0;
    case TB_SETPADDING:
        StoreSize(state, &state->padding, AtLeastTwo(lParam), TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
        // Returns the padding as stored, which may be larger than requested: 7 by 1 comes back as
        // 7 by 2.
        return MakeSize(state->padding.cx, state->padding.cy);
    case TB_GETSTRINGA:
    case TB_GETSTRINGW: return GetString(state, wParam, lParam, msg == TB_GETSTRINGW);
    case TB_SETLISTGAP: return SetListGap(state, wParam, lParam);

    case TBXM_REMOVELABEL: return Tbx_RemoveLabel(state, static_cast<DWORD>(wParam));
    case TBXM_ADDLABELA:
    case TBXM_ADDLABELW: return AddLabel(state, wParam, lParam, msg == TBXM_ADDLABELW);
    case TBXM_RELAYOUT:
        // The caller adds dirty bits of its own. With a non-zero low word in lParam the bar is
        // repainted if anything is pending, including bits left by earlier messages.
        state->dirty |= LOBYTE(wParam);
        if (LOWORD(lParam) && state->dirty)
            Tbx_Invalidate(state, nullptr);
        return 1;
    case TBXM_SETCUSTOMWIDTH: return SetCustomWidth(state, index, lParam);
    case TBXM_FINDCHILDBUTTON:
        // The child flag is tested first, since a swatch colour or a custom width could equal the
        // handle by chance.
        for (int i = 0; i < state->buttonCount; ++i)
            if ((state->buttons[i]->tb.exStyle & TBXS_CHILD) && state->buttons[i]->tb.dwData == static_cast<DWORD_PTR>(lParam))
                return i;
        return -1;
    case TBXM_SETBUTTONTEXTA:
    case TBXM_SETBUTTONTEXTW: return SetButtonText(state, index, lParam, msg == TBXM_SETBUTTONTEXTW);
    case TBXM_SETSTATESTYLE: return SetStateStyle(state, index, lParam);
    case TBXM_GETSTATESTYLE: return button ? static_cast<LRESULT>(button->tb.fsState) << 16 | button->tb.fsStyle : 0;
    case TBXM_SETCOMMAND: {
        if (!button)
            return 0;
        int old = button->tb.idCommand;
        // The id is not drawn, so nothing is invalidated.
        button->tb.idCommand = static_cast<int>(lParam);
        return old;
    }
    case TBXM_GETCOMMAND: return button ? button->tb.idCommand : 0;
    case TBXM_SETIMAGE: return SetImage(state, index, lParam);
    case TBXM_GETIMAGE: return button ? button->tb.iBitmap : 0;
    case TBXM_SETSTRINGINDEX: {
        if (!button)
            return 0;
        INT_PTR old = button->tb.iString;
        button->tb.iString = static_cast<INT_PTR>(lParam);
        // Another text can change the button's width, so the bar has to be laid out again.
        MarkForLayout(button, state);
        return old;
    }
    case TBXM_GETSTRINGINDEX: return button ? button->tb.iString : 0;
    // Both arguments are clamped before the cast, so large 64-bit values stay large instead of
    // turning negative.
    case TBXM_DELETESTRINGS: return Tbx_DeleteStrings(state, static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)),
                                                      static_cast<int>(std::min<LPARAM>(std::max<LPARAM>(lParam, 0), 0x7FFFFFFF)));
    case TBXM_FINDSTRINGA:
    case TBXM_FINDSTRINGW: return FindString(state, wParam, lParam, msg == TBXM_FINDSTRINGW);
    case TBXM_COUNTBUTTONS: return CountButtons(state, wParam, lParam);
    case TBXM_SETSTYLEMASKED:
    case TBXM_SETSTATEMASKED:
    case TBXM_SETEXSTYLEMASKED: return SetMasked(state, msg, wParam, lParam);
    case TBXM_GETBITMAPINFO:
        return Tbx_GetBitmapInfo(state, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<TBX_BITMAPINFO *>(lParam));
    case TBXM_GETBUTTONWORDS: return GetButtonWords(state, wParam, lParam);
    case TBXM_DELETEBITMAPS: return Tbx_DeleteStrips(state);
    case TBXM_DELETEBUTTONS: return DeleteButtons(state, wParam, lParam);
    case TBXM_GETBITMAPSIZE: return MakeSize(state->bitmapSize.cx, state->bitmapSize.cy);
    // Same value as TBXM_GETCOMMAND, but -1 for a missing button, which tells it from a separator
    // with the id 0.
    case TBXM_GETBUTTONWORD: return button ? button->tb.idCommand : -1;
    case TBXM_GETEXSTYLE: return button ? button->tb.exStyle : -1;
    case TBXM_SETEXSTYLE: return SetExStyle(state, index, lParam);
    case TBXM_GETDATA: return button ? static_cast<LRESULT>(button->tb.dwData) : 0;
    case TBXM_SETDATA: return SetData(state, index, lParam);
    case TBXM_SETIMAGESCALE:
        return Tbx_SetImageScale(state, static_cast<INT_PTR>(wParam), static_cast<int>(lParam));
    case TBXM_GETIDEALSIZE:
        // The ideal size is a result of the layout and would be out of date while one is pending.
        Tbx_LayoutIfDirty(state);
        return MakeSize(state->idealWidth, state->idealHeight);
    case TBXM_CALCLAYOUT:
        return Tbx_CalcLayout(state, static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)), lParam);
    case TBXM_INSERTBUTTONEX: return InsertOne(state, wParam, lParam, true);
    case TBXM_ADDBUTTONSAT: return Tbx_AddButtons(state, wParam, reinterpret_cast<const TBBUTTON *>(lParam), true);
    case TBXM_SETCOLOR:
        // wParam is unsigned, so this one test also refuses negative indexes.
        if (wParam >= TBX_COLOR_COUNT)
            return -1;
        return Tbx_SetColor(state, static_cast<int>(wParam), static_cast<COLORREF>(lParam));
    default:
        *handled = false;
        return 0;
    }
}

} // namespace

// Returns 1 when the class can be used, 0 when registering failed. A class that already exists
// counts as success, since windows can be created from it all the same.
int ToolbarEx_RegisterClass(HINSTANCE instance)
{
    if (g_registered)
        return 1;
    WNDCLASSW wc = {};
    // Without this style Windows would send a second button-down instead of the double-click
    // messages handled below.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ToolbarEx_WndProc;
    // Room for the one pointer that StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = TOOLBAREX_CLASSW;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 0;
    g_registered = true;
    return 1;
}

// The order of the tests matters: creation comes first because no complete record exists yet, then
// windows without a record are sent to the default procedure, and after that all code may rely on
// a valid state.
LRESULT CALLBACK ToolbarEx_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        return OnNcCreate(hwnd);
    ToolbarExState *state = StateOf(hwnd);
    if (msg == WM_CREATE)
        return OnCreate(state, reinterpret_cast<const CREATESTRUCTW *>(lParam));
    // Messages can come before WM_NCCREATE, such as WM_GETMINMAXINFO, and after WM_NCDESTROY;
    // there is no record for them to work on.
    if (!state)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT plain;
    if (PlainRead(state, msg, wParam, lParam, &plain))
        return plain;
    switch (msg) {
    // Frees the contents but keeps the record and its lock, because further messages can arrive
    // until WM_NCDESTROY.
    case WM_DESTROY: {
        TbxLockScope lock(state, kSiteMessage);
        Tbx_FreeContents(state);
        return 0;
    }
    // No lock is taken, as OnNcDestroy deletes it.
    case WM_NCDESTROY:
        OnNcDestroy(hwnd, state);
        return 0;
    case WM_SIZE: {
        TbxLockScope lock(state, kSiteMessage);
        OnSize(state, lParam);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        OnFocus(state, msg == WM_SETFOCUS);
        return 0;
    case WM_ENABLE: {
        TbxLockScope lock(state, kSiteMessage);
        if (state->enabled != (wParam != 0)) {
            state->enabled = wParam != 0;
            // The cached style is read again so that it carries the new WS_DISABLED bit. Otherwise
            // the next WM_STYLECHANGED would take that bit for a change.
            state->style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            Tbx_Invalidate(state, nullptr);
        }
        return 0;
    }
    case WM_STYLECHANGED:
        // A change of the extended window style comes with another wParam and is ignored.
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && lParam)
            OnStyleChanged(state, reinterpret_cast<const STYLESTRUCT *>(lParam));
        return 0;
    case WM_SYSCOLORCHANGE: {
        TbxLockScope lock(state, kSiteMessage);
        Tbx_RecomputeColors(state);
        InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
        return 0;
    }
    case WM_SETFONT: {
        TbxLockScope lock(state, kSiteMessage);
        HFONT font = reinterpret_cast<HFONT>(wParam);
        // A new font changes the text sizes, so everything is measured, laid out and rendered
        // again. The redraw flag in lParam is not consulted.
        if (font != state->font) {
            state->font = font;
            Tbx_MeasureFont(state);
            InvalidateAll(state, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER);
        }
        return 0;
    }
    case WM_PAINT:
        Tbx_Paint(state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting fills every pixel
    case WM_DRAWITEM:
        // A draw request with the id 1 goes on to the parent under the bar's own control id, so
        // the parent sees it as coming from the bar.
        if (wParam != 1)
            return 0;
        return SendMessageW(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), lParam);
    case WM_NOTIFY:
    case WM_COMMAND:
        return ForwardChild(state, msg, wParam, lParam);
    case WM_TIMER:
        if (wParam == TBX_TIMER)
            break;
        Tbx_RefreshHot(state);
        return 0;
    case TBXM_REFRESHHOT:
        if (wParam == TBX_TIMER)
            break;
        Tbx_RefreshHot(state);
        return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        return Tbx_OnMouse(state, msg, wParam, lParam);
    // Key messages are swallowed, and the tooltip messages answer 0. For TBXM_QUERYTARGET, 0 tells
    // ForwardChild that there is no second target.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case TB_GETTOOLTIPS:
    case TB_SETTOOLTIPS:
    case TBXM_QUERYTARGET:
        return 0;
    default: {
        // Dispatch is for messages from WM_USER on. Window messages not listed above go to the
        // default procedure without taking the lock.
        if (msg < WM_USER)
            break;
        bool handled = false;
        LRESULT result = Dispatch(state, msg, wParam, lParam, &handled);
        if (handled)
            return result;
        break;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
