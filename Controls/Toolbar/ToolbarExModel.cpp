/*
 * Keeps the data behind the toolbar: the button array, the string table, the colors and the
 * labels, plus the lock and heap helpers they use. Buttons refer to strings by index in
 * tb.iString, so deleting strings renumbers the buttons, and inserting or deleting a button shifts
 * the hot and insertMark indexes. Changes do not measure or paint here: they set dirty bits or
 * TBXD_RENDER and invalidate part of the window, leaving that work for later. Messages name
 * buttons by index, command or reference, which is resolved to an array index first. Nothing here
 * takes the lock by itself.
 */
#include "Controls/Toolbar/ToolbarExModel.h"

#include "Controls/Toolbar/ToolbarExStrip.h"
#include "TextLib/QwAssert.h"
#include "WinKit/DibObject.h"

#include <cstdio>
#include <cstring>

namespace {

// Upper bound on the strings taken from one list; the walk stops there even if the text goes on.
constexpr int kMaxListStrings = 0x8000;
// Two special values of the `form` argument: the whole text is one string, or the list's first
// character is its separator. With other values the low word is the separator itself.
constexpr WPARAM kSingleString = 0xFFFE;
constexpr WPARAM kLeadingSeparator = 0xFFFF;

// Tells whether a button belongs to a stack, as its first or a later member, so that a button
// inserted behind it may change how the stack is drawn.
bool ArmsStack(const ToolbarExButton *button)
{
    return (button->draw & (TBXD_STACKED | TBXD_STACKFIRST)) != 0;
}

template <typename Char>
int LengthUpTo(const Char *text, Char separator)
{
    // The NUL is tested before the separator, so the last string of a list needs no separator
    // after it.
    int n = 0;
    while (text[n] && text[n] != separator)
        ++n;
    return n;
}

// Copies `length` characters, so the source needs no terminator. The length is kept in a WORD;
// AddList holds it to TBX_MAXSTRING before it gets here.
ToolbarExString *MakeString(const wchar_t *text, int length)
{
    auto *string = static_cast<ToolbarExString *>(Tbx_Alloc(sizeof(ToolbarExString) + length * sizeof(wchar_t)));
    if (!string)
        return nullptr;
    string->length = static_cast<WORD>(length);
    std::memcpy(string->text, text, length * sizeof(wchar_t));
    string->text[length] = 0;
    return string;
}

// Calls visit(text, length) for each string of a list until it answers false.
template <typename Char, typename Visit>
void WalkList(const Char *list, Char separator, bool single, Visit visit)
{
    const Char *p = list;
    for (int count = 0; count < kMaxListStrings && *p; ++count) {
        // For "Cut||Copy|" split at '|' the visits are "Cut", an empty string and "Copy". The
        // trailing separator adds nothing, because the loop then finds the NUL at p and ends.
        int length = single ? LengthUpTo(p, Char(0)) : LengthUpTo(p, separator);
        // With the NUL as separator the list ends at an empty string only.
        if (!visit(p, length) || single || (separator && !p[length]))
            break;
        p += length + 1;
    }
}

ToolbarExString *MakeListString(const wchar_t *text, int length)
{
    return MakeString(text, length);
}

// Converts ANSI text through a stack buffer, which is large enough only because AddList has
// already refused strings above TBX_MAXSTRING. A failed conversion gives null, which AddList
// treats like a failed allocation.
ToolbarExString *MakeListString(const char *text, int length)
{
    wchar_t widened[TBX_MAXSTRING + 1];
    int n = Tbx_Widen(text, length, widened, TBX_MAXSTRING);
    return n >= 0 ? MakeString(widened, n) : nullptr;
}

// All strings are checked before any is added, so a refused list leaves
// the table as it was.
template <typename Char>
int AddList(ToolbarExState *state, const Char *list, WPARAM form)
{
    bool single = form == kSingleString;
    Char separator = 0;
    // Stepping past the separator here keeps it from being read as an empty first string:
    // "|Cut|Copy" gives two strings, not three.
    if (form == kLeadingSeparator)
        separator = *list++;
    else if (!single)
        separator = static_cast<Char>(LOWORD(form));
    int count = 0;
    bool tooLong = false;
    // First pass: counts and checks lengths only. The walk ends at the first string that is too
    // long, so tooLong keeps the value of the last visit.
    WalkList(list, separator, single, [&](const Char *, int length) {
        tooLong = length > TBX_MAXSTRING;
        ++count;
        return !tooLong;
    });
    if (tooLong)
        return -1;
    int first = state->stringCount;
    // Room for the whole list is made at once, so the second pass can store pointers without
    // checking the capacity.
    if (!Tbx_Grow(reinterpret_cast<void **>(&state->strings), &state->stringCapacity, first + count, 32,
                  sizeof(ToolbarExString *)))
        return -1;
    bool failed = false;
    WalkList(list, separator, single, [&](const Char *text, int length) {
        ToolbarExString *string = MakeListString(text, length);
        failed = !string;
        if (string)
            state->strings[state->stringCount++] = string;
        return !failed;
    });
    // Strings stored before the failure are taken out again, which brings the table back to its
    // old count; only the larger capacity stays.
    if (failed) {
        Tbx_DeleteStrings(state, first, state->stringCount - first);
        return -1;
    }
    // The count before the call is the index of the first string added; the rest of the list
    // follows it without gaps.
    return first;
}

} // namespace

// Blocks come back zeroed, and code here relies on it: Tbx_AddResourceStrings gets its terminator
// that way. Release them with Tbx_Free.
void *Tbx_Alloc(size_t size)
{
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

void Tbx_Free(void *block)
{
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

// Makes room for `needed` items, growing by at least `step` to keep reallocations rare. With
// capacity 32 and step 32, a need of 33 gives 64 and a need of 100 gives 100.
bool Tbx_Grow(void **array, int *capacity, int needed, int step, size_t itemSize)
{
    if (needed <= *capacity)
        return true;
    int wanted = *capacity + step;
    if (wanted < needed)
        wanted = needed;
    size_t bytes = static_cast<size_t>(wanted) * itemSize;
    // The result goes into a separate variable because a failed HeapReAlloc leaves the old block
    // valid; array and capacity then stay as they were. Items added at the end are zeroed.
    void *grown = *array ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, *array, bytes) : Tbx_Alloc(bytes);
    if (!grown)
        return false;
    *array = grown;
    *capacity = wanted;
    return true;
}

// May be nested on one thread, as critical sections allow. Owner and depth are written only after
// entering, and each call needs its own Tbx_Unlock.
void Tbx_Lock(ToolbarExState *state)
{
    EnterCriticalSection(&state->lock);
    state->lockOwner = GetCurrentThreadId();
    ++state->lockDepth;
}

// `site` is a number the caller picks to mark the place of the call; it is shown when the unlock
// does not match a lock held by this thread. In that case the critical section is left alone.
void Tbx_Unlock(ToolbarExState *state, int site)
{
    // The owner is checked instead of the critical section's internal
    // counters, whose encoding differs between system versions.
    if (state->lockOwner != GetCurrentThreadId() || state->lockDepth < 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", site);
        MessageBoxA(nullptr, text, "Unlock Error", MB_OK);
        return;
    }
    // The owner is cleared while the section is still held; after leaving, another thread may
    // already have written its own id there.
    if (--state->lockDepth == 0)
        state->lockOwner = 0;
    LeaveCriticalSection(&state->lock);
}

// colorSet is read by Tbx_RecomputeColors at the end but not set here, so the state must arrive
// with it zeroed for the default colors to apply.
void Tbx_InitState(ToolbarExState *state)
{
    state->placeholder[0] = 0xFF00FF;
    state->placeholder[1] = 0x800080;
    state->minWidth = state->maxWidth = -1;
    state->buttonSize = {23, 22};
    state->bitmapSize = {16, 16};
    state->padding = {7, 7};
    state->spacingX = 2;
    state->spacingY = 4;
    state->buttonStructSize = sizeof(TBBUTTON);
    state->imageScale = 256;
    // -1 means no button; zero would name the first one.
    state->hot = -1;
    state->insertMark = -1;
    state->enabled = 1;
    state->rowsMode = 1;
    state->dirty = TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER;
    Tbx_RecomputeColors(state);
}

// Buttons go first, so that Tbx_DeleteStrings has no references left to renumber. Deleting from
// the end keeps the array from being shifted each time. Labels are not touched; Tbx_FreeLabels
// releases them.
void Tbx_FreeContents(ToolbarExState *state)
{
    while (state->buttonCount > 0)
        Tbx_DeleteButton(state, state->buttonCount - 1);
    Tbx_Free(state->buttons);
    state->buttons = nullptr;
    state->buttonCapacity = 0;
    Tbx_DeleteStrips(state);
    Tbx_Free(state->strips);
    state->strips = nullptr;
    state->stripCapacity = 0;
    Tbx_DeleteStrings(state, 0, state->stringCount);
    Tbx_Free(state->strings);
    state->strings = nullptr;
    state->stringCapacity = 0;
}

void Tbx_Invalidate(const ToolbarExState *state, const RECT *rect)
{
    // Without a window the call must be skipped, since InvalidateRect with a null handle repaints
    // every window on the desktop. A null rect stands for the whole client area.
    if (state->hwnd)
        InvalidateRect(state->hwnd, rect, FALSE);
}

void Tbx_InvalidateButton(const ToolbarExState *state, int index)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (button && !IsRectEmpty(&button->rect))
        Tbx_Invalidate(state, &button->rect);
}

// After an insertion or deletion at `index`: the rest of the row from the
// previous button on, or the whole client when rows may reflow.
void Tbx_InvalidateRowFrom(const ToolbarExState *state, int index)
{
    ToolbarExButton *previous = Tbx_Button(state, index - 1);
    if (state->rows >= 2 || !previous) {
        Tbx_Invalidate(state, nullptr);
        return;
    }
    // Starts at the previous button's right edge, as everything after it may have moved sideways,
    // and ends at the client's right edge to cover the space a deleted button left.
    RECT rest = {previous->rect.right, previous->rect.top, state->clientWidth, previous->rect.bottom};
    Tbx_Invalidate(state, &rest);
}

// Bounds-checked access that callers lean on: they pass index - 1 for the first button, or an
// index that may be -1, and test for null.
ToolbarExButton *Tbx_Button(const ToolbarExState *state, int index)
{
    return index >= 0 && index < state->buttonCount ? state->buttons[index] : nullptr;
}

bool Tbx_IsSeparator(const ToolbarExButton *button)
{
    return (button->tb.fsStyle & BTNS_SEP) != 0;
}

bool Tbx_IsHidden(const ToolbarExButton *button)
{
    return (button->tb.fsState & TBSTATE_HIDDEN) != 0;
}

// Turns a button reference into an array index, or -1 when nothing matches. The high word selects
// the form: by index, by command, or the nth match; other values are taken whole as a command id.
// Where buttons share a command, the first one wins.
int ToolbarEx_ResolveButton(const ToolbarExState *state, UINT_PTR reference)
{
    // References and command ids are 32-bit values in both builds.
    DWORD value = static_cast<DWORD>(reference);
    DWORD high = value >> 16;
    WORD low = LOWORD(value);
    if (high == TBX_BYINDEX)
        return low < state->buttonCount ? low : -1;
    if (high == TBX_BYCOMMAND) {
        for (int i = 0; i < state->buttonCount; ++i)
            if (state->buttons[i]->tb.idCommand == low)
                return i;
        return -1;
    }
    if (value >= 0x12800000 && value <= 0x12FFFFFF) {
        // Bits 16 to 22 count the matches to skip. Read as a command reference, 0x12820005 passes
        // over two buttons with command 5 and answers the third.
        int wanted = static_cast<int>((value >> 16) & 0x7F);
        bool byExStyle = (low & 0xFFF) == TBX_NTH_EXSTYLE;
        for (int i = 0; i < state->buttonCount; ++i) {
            const ToolbarExButtonData &tb = state->buttons[i]->tb;
            // In the style form the low 12 bits are used up by the marker, so only the top four
            // bits of the low word are tested against exStyle; one common bit is enough.
            bool match = byExStyle ? (tb.exStyle & low & 0xF000) != 0 : tb.idCommand == low;
            // The && lets the counter drop only on a match; buttons that do not match use up none
            // of it.
            if (match && wanted-- == 0)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < state->buttonCount; ++i)
        if (static_cast<DWORD>(state->buttons[i]->tb.idCommand) == value)
            return i;
    return -1;
}

// Accepts either a plain index or a reference. The comparison is unsigned, so a negative index
// arrives as a huge value and gives -1.
int ToolbarEx_IndexArg(const ToolbarExState *state, UINT_PTR value)
{
    if (value >= 0x12000000 && value <= 0x12FFFFFF)
        return ToolbarEx_ResolveButton(state, value);
    return value < static_cast<UINT_PTR>(state->buttonCount) ? static_cast<int>(value) : -1;
}

// Inserts a copy of the source and answers its index, or -1 when memory runs out, in which case no
// button is added. A position outside 0 to buttonCount appends.
int Tbx_InsertButton(ToolbarExState *state, int position, const TBBUTTON *source, bool keepExStyle)
{
    if (position < 0 || position > state->buttonCount)
        position = state->buttonCount;
    // The step grows with the array, so capacities run 0, 16, 40, 76 and many single insertions
    // cause few reallocations.
    if (state->buttonCount == state->buttonCapacity &&
        !Tbx_Grow(reinterpret_cast<void **>(&state->buttons), &state->buttonCapacity, state->buttonCount + 1,
                  state->buttonCapacity / 2 + 16, sizeof(ToolbarExButton *)))
        return -1;
    auto *button = static_cast<ToolbarExButton *>(Tbx_Alloc(sizeof(ToolbarExButton)));
    if (!button)
        return -1;
    std::memcpy(&button->tb, source, sizeof(TBBUTTON));
    // Must follow the copy: what the source brought along counts as exStyle only when the caller
    // asks to keep it.
    if (!keepExStyle)
        button->tb.exStyle = 0;
    button->draw = TBXD_RENDER;
    std::memmove(state->buttons + position + 1, state->buttons + position,
                 (state->buttonCount - position) * sizeof(ToolbarExButton *));
    state->buttons[position] = button;
    ++state->buttonCount;
    // Keeps both indexes on the same buttons: with hot at 2, an insertion at 2 moves that button
    // to 3, and hot follows.
    if (state->hot >= position)
        ++state->hot;
    if (state->insertMark >= position)
        ++state->insertMark;
    // A hidden button has no effect on what is shown, so neither a new layout nor a repaint is
    // asked for.
    if (Tbx_IsHidden(button))
        return position;
    if (!Tbx_IsSeparator(button))
        button->draw = static_cast<WORD>((button->draw & ~TBXD_LOOK) | Tbx_LookOf(state, button, false, false, 0));
    ToolbarExButton *previous = Tbx_Button(state, position - 1);
    if (previous && ArmsStack(previous)) {
        // Finds the start of the stack and marks its members for rendering. With a first member at
        // 0, stacked ones at 1 and 3 and the new button at 2, the walk goes back from 1 to 0, then
        // marks 0 to 3. The new button is let through although it has no TBXD_STACKED yet.
        int first = position - 1;
        while (first > 0 && (state->buttons[first]->draw & TBXD_STACKED))
            --first;
        for (int i = first; i < state->buttonCount; ++i) {
            ToolbarExButton *member = state->buttons[i];
            if (i > first && i != position && !(member->draw & TBXD_STACKED))
                break;
            member->draw |= TBXD_RENDER;
        }
    }
    state->dirty |= TBX_DIRTY_LAYOUT;
    Tbx_InvalidateRowFrom(state, position);
    return position;
}

// The low word is the number of buttons, 1 to 1023. A high word of zero appends; otherwise it must
// carry the TBX_ADDAT bits.
BOOL Tbx_AddButtons(ToolbarExState *state, WPARAM wParam, const TBBUTTON *buttons, bool keepExStyle)
{
    int count = LOWORD(wParam);
    if (count < 1 || count > 1023 || !buttons)
        return FALSE;
    int position = state->buttonCount;
    if (wParam > 0xFFFFFFFFu)
        return FALSE;
    if (wParam >= 0x10000) {
        DWORD high = HIWORD(wParam);
        if ((high >> 10) != (TBX_ADDAT >> 10))
            return FALSE;
        // The low ten bits of the high word give the position; 0x3FF, or one past the end, means
        // append.
        position = static_cast<int>(high & 0x3FF);
        if (position == 0x3FF || position > state->buttonCount)
            position = state->buttonCount;
    }
    // One failed insertion does not stop or undo the others; FALSE only tells that not all went
    // in.
    BOOL all = TRUE;
    for (int i = 0; i < count; ++i)
        if (Tbx_InsertButton(state, position + i, &buttons[i], keepExStyle) < 0)
            all = FALSE;
    return all;
}

bool Tbx_DeleteButton(ToolbarExState *state, int index)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button)
        return false;
    std::memmove(state->buttons + index, state->buttons + index + 1,
                 (state->buttonCount - index - 1) * sizeof(ToolbarExButton *));
    --state->buttonCount;
    if (button->cache)
        Dib_Free(button->cache);
    // For such a button dwData holds a window handle. The window is hidden, not destroyed, and
    // only if it still exists and still has the toolbar as its parent.
    if (button->tb.exStyle & TBXS_CHILD) {
        HWND child = reinterpret_cast<HWND>(button->tb.dwData);
        if (state->hwnd && IsWindow(child) && GetParent(child) == state->hwnd)
            ShowWindow(child, SW_HIDE);
    }
    Tbx_Free(button);
    // If the hot button itself goes, hot is cleared, so it does not pass to the button that slides
    // into its slot. The insert mark follows the same rule.
    if (state->hot == index)
        state->hot = -1;
    else if (state->hot > index)
        --state->hot;
    if (state->insertMark == index)
        state->insertMark = -1;
    else if (state->insertMark > index)
        --state->insertMark;
    state->dirty |= TBX_DIRTY_LAYOUT;
    Tbx_InvalidateRowFrom(state, index);
    return true;
}

bool Tbx_IsGroupMember(const ToolbarExButton *button)
{
    return (button->tb.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;
}

// Finds the checked button of the group around `index`, or -1. A group is a run of members broken
// by a non-member or by a BTNS_GROUPSTART button. If that flag is on 2 and 6, a search from 4
// looks at 4, 3, 2 and then 5. `index` should itself be a member.
int Tbx_FindGroupChecked(const ToolbarExState *state, int index)
{
    for (int i = index; i >= 0 && i < state->buttonCount; --i) {
        const ToolbarExButton *member = state->buttons[i];
        if (!Tbx_IsGroupMember(member))
            break;
        if (member->tb.fsState & TBSTATE_CHECKED)
            return i;
        if (member->tb.fsStyle & BTNS_GROUPSTART)  // the group's first
            break;
    }
    for (int i = index + 1; i < state->buttonCount; ++i) {
        const ToolbarExButton *member = state->buttons[i];
        if (!Tbx_IsGroupMember(member) || (member->tb.fsStyle & BTNS_GROUPSTART))
            break;
        if (member->tb.fsState & TBSTATE_CHECKED)
            return i;
    }
    return -1;
}

// Answers 0 only when a group member is already the checked one; otherwise 1, even if the state
// did not change.
int Tbx_CheckButton(ToolbarExState *state, int index, bool check)
{
    QW_ASSERT(index >= 0 && index < state->buttonCount);
    ToolbarExButton *button = state->buttons[index];
    if (check && Tbx_IsGroupMember(button)) {
        int checked = Tbx_FindGroupChecked(state, index);
        if (checked == index)
            return 0;
        // The old choice is released before the new one is set, which keeps a single button of the
        // group checked.
        if (checked >= 0) {
            state->buttons[checked]->tb.fsState &= ~TBSTATE_CHECKED;
            Tbx_RefreshButton(state, checked);
        }
    }
    if (check)
        button->tb.fsState |= TBSTATE_CHECKED;
    else
        button->tb.fsState &= ~TBSTATE_CHECKED;
    Tbx_RefreshButton(state, index);
    return 1;
}

// A click can check a group member but not uncheck it, so a group does not lose its choice; other
// buttons toggle. The toggle changes only the state bit and leaves the look as it was.
void Tbx_ClickCheck(ToolbarExState *state, int index)
{
    QW_ASSERT(index >= 0 && index < state->buttonCount);
    ToolbarExButton *button = state->buttons[index];
    if (Tbx_IsGroupMember(button))
        Tbx_CheckButton(state, index, true);
    else
        button->tb.fsState ^= TBSTATE_CHECKED;
}

// The mouse buttons that make a hot button look pressed while held down. Radio and check box
// styles answer none, so they look down only through their state.
int Tbx_CountingMouseBits(const ToolbarExButton *button)
{
    if (button->tb.exStyle & (TBXS_RADIO | TBXS_CHECKBOX))
        return 0;
    return (button->tb.exStyle & TBXS_MENU) ? MK_LBUTTON | MK_RBUTTON : MK_LBUTTON;
}

// Picks the look number: 0 and 1 normal, 2 and 3 hot, 4 and 5 disabled or indeterminate, 6 and 7
// hot over the arrow; the odd one of each pair is the down look. Disabled wins over hot. Also
// updates dropPressed, but only when it gets as far as the arrow case.
int Tbx_LookOf(ToolbarExState *state, const ToolbarExButton *button, bool hot, bool overArrow, int mouseBits)
{
    bool down = (button->tb.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0;
    if (!(button->tb.fsState & TBSTATE_ENABLED) || (button->tb.fsState & TBSTATE_INDETERMINATE))
        return down ? 5 : 4;
    if (!hot)
        return down ? 1 : 0;
    if (overArrow) {
        state->dropPressed = (mouseBits & MK_LBUTTON) != 0;
        return down ? 7 : 6;
    }
    return down || (mouseBits & Tbx_CountingMouseBits(button)) ? 3 : 2;
}

// Brings the look bits in line with the button's state, the hot index and the mouse, then repaints
// its rectangle. Call it after changing fsState; the other draw flags are kept.
void Tbx_RefreshButton(ToolbarExState *state, int index)
{
    ToolbarExButton *button = Tbx_Button(state, index);
    if (!button || Tbx_IsHidden(button))
        return;
    bool hot = index == state->hot;
    int look = Tbx_LookOf(state, button, hot, hot && state->hotArrow, state->mouseBits);
    button->draw = static_cast<WORD>((button->draw & ~TBXD_LOOK) | look);
    Tbx_InvalidateButton(state, index);
}

const ToolbarExString *Tbx_String(const ToolbarExState *state, INT_PTR index)
{
    return index >= 0 && index < state->stringCount ? state->strings[index] : nullptr;
}

int Tbx_Widen(const char *text, int length, wchar_t *out, int capacity)
{
    // MultiByteToWideChar reports 0 for failure and refuses a zero length, so empty text is
    // answered here to keep it apart from an error. The output gets no terminator.
    if (length == 0)
        return 0;
    int n = MultiByteToWideChar(CP_ACP, 0, text, length, out, capacity);
    return n > 0 ? n : -1;
}

int Tbx_AddStrings(ToolbarExState *state, const void *buffer, WPARAM form, bool wide)
{
    if (!buffer)
        return -1;
    return wide ? AddList(state, static_cast<const wchar_t *>(buffer), form)
                : AddList(state, static_cast<const char *>(buffer), form);
}

// Reads the raw string table instead of calling LoadString. Strings are stored in blocks of 16: id
// 35 is entry 3 of block 3. The text is a list whose first character is the separator.
int Tbx_AddResourceStrings(ToolbarExState *state, HMODULE module, UINT id)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), MAKEINTRESOURCEW(6));
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    auto *block = static_cast<const WORD *>(loaded ? LockResource(loaded) : nullptr);
    if (!block)
        return -1;
    const WORD *end = block + SizeofResource(module, resource) / sizeof(WORD);
    const WORD *entry = block;
    // Each entry is a length word followed by that many characters, so skipping one moves 1 +
    // length words. The checks after the loop keep a damaged length from reading past the
    // resource.
    for (UINT i = 0; i < id % 16 && entry < end; ++i)
        entry += 1 + *entry;
    if (entry >= end || *entry == 0 || entry + 1 + *entry > end)
        return -1;
    int length = *entry;
    // The resource text has no terminator; the extra zeroed character supplies the one that the
    // list walk needs.
    auto *text = static_cast<wchar_t *>(Tbx_Alloc((length + 1) * sizeof(wchar_t)));
    if (!text)
        return -1;
    std::memcpy(text, entry + 1, length * sizeof(wchar_t));
    int first = Tbx_AddStrings(state, text, kLeadingSeparator, true);
    Tbx_Free(text);
    return first;
}

// Removes up to `count` strings and answers how many went. Deleting 2 to 4 turns a button's
// iString 6 into 3 and 3 into -1, while 1 stays.
int Tbx_DeleteStrings(ToolbarExState *state, int first, int count)
{
    if (first < 0 || first >= state->stringCount || count <= 0)
        return 0;
    if (count > state->stringCount - first)
        count = state->stringCount - first;
    for (int i = first; i < first + count; ++i)
        Tbx_Free(state->strings[i]);
    std::memmove(state->strings + first, state->strings + first + count,
                 (state->stringCount - first - count) * sizeof(ToolbarExString *));
    state->stringCount -= count;
    bool lost = false;
    for (int i = 0; i < state->buttonCount; ++i) {
        ToolbarExButton *button = state->buttons[i];
        if (button->tb.iString >= first + count) {
            button->tb.iString -= count;
        } else if (button->tb.iString >= first) {
            // Its string is gone: it shows none rather than the one that
            // moved into the slot.
            button->tb.iString = -1;
            button->draw |= TBXD_RENDER;
            lost = true;
        }
    }
    // Buttons that were only renumbered still show the same text, so a new measure is needed only
    // when one lost its string.
    if (lost) {
        state->dirty |= TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE;
        Tbx_Invalidate(state, nullptr);
    }
    return count;
}

// Exact comparison, case included, over at most `entries` strings from `start`, which must not be
// negative.
int Tbx_FindString(const ToolbarExState *state, const wchar_t *text, int length, int start, int entries)
{
    for (int i = start; i < state->stringCount && entries > 0; ++i, --entries) {
        const ToolbarExString *string = state->strings[i];
        if (string->length == length && std::memcmp(string->text, text, length * sizeof(wchar_t)) == 0)
            return i;
    }
    return -1;
}

// Reuses an equal string when the table has one. The button's former string stays in the table,
// since other buttons may refer to it by index. On -1 the button is unchanged.
INT_PTR Tbx_SetButtonText(ToolbarExState *state, int index, const wchar_t *text)
{
    QW_ASSERT(index >= 0 && index < state->buttonCount);
    ToolbarExButton *button = state->buttons[index];
    int length = static_cast<int>(wcslen(text));
    int found = Tbx_FindString(state, text, length, 0, state->stringCount);
    if (found < 0) {
        found = Tbx_AddStrings(state, text, kSingleString, true);
        if (found < 0)
            return -1;
    }
    if (button->tb.iString != found) {
        button->tb.iString = found;
        button->draw |= TBXD_RENDER;
        state->dirty |= TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE;
        Tbx_Invalidate(state, nullptr);
    }
    return found;
}

// Fills in the default for each color not set explicitly. The order of the defaults must match the
// TBX_COLOR_ indexes.
void Tbx_RecomputeColors(ToolbarExState *state)
{
    const COLORREF defaults[TBX_COLOR_LABELFRAME] = {
        GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_MENUTEXT),
        GetSysColor(COLOR_3DLIGHT), 0x80C0FF, 0, GetSysColor(COLOR_INFOBK), GetSysColor(COLOR_INFOTEXT)};
    for (int i = 0; i < TBX_COLOR_LABELFRAME; ++i)
        if (!state->colorSet[i])
            state->colors[i] = defaults[i];
    // Comes last because it mixes the two label colors just settled. Each is halved, and the mask
    // drops the bit that the shift carries in from the neighboring channel: 0xFFFFFF and 0 give
    // 0x7F7F7F.
    if (!state->colorSet[TBX_COLOR_LABELFRAME])
        state->colors[TBX_COLOR_LABELFRAME] = ((state->colors[TBX_COLOR_LABELBACK] >> 1) & 0x7F7F7F) +
                                              ((state->colors[TBX_COLOR_LABELTEXT] >> 1) & 0x7F7F7F);
}

// Sets a color, or returns it to its default with CLR_INVALID, and answers the previous one.
COLORREF Tbx_SetColor(ToolbarExState *state, int index, COLORREF color)
{
    COLORREF old = state->colors[index];
    if (color == CLR_INVALID) {
        if (!state->colorSet[index])
            return old;
        state->colorSet[index] = 0;
    } else {
        // Flagged before the comparison, so a color equal to the current default still counts as
        // set and stays when the defaults change later.
        state->colorSet[index] = 1;
        if (color == old)
            return old;
        state->colors[index] = color;
    }
    Tbx_RecomputeColors(state);
    state->dirty |= TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER;
    Tbx_Invalidate(state, nullptr);
    return old;
}

bool Tbx_AddLabel(ToolbarExState *state, const TBX_LABELDESC *desc, const wchar_t *text)
{
    BYTE flags = LOBYTE(desc->flags);
    // An index is stored as a TBX_BYINDEX reference, the same form ToolbarEx_ResolveButton reads,
    // so indexes and commands can share the key field.
    DWORD key = (flags & TBXL_BYINDEX) ? (TBX_BYINDEX << 16) + LOWORD(desc->key) : desc->key;
    if (flags & TBXL_REPLACE)
        Tbx_RemoveLabel(state, key);
    size_t length = wcslen(text);
    auto *label = static_cast<ToolbarExLabel *>(Tbx_Alloc(sizeof(ToolbarExLabel) + length * sizeof(wchar_t)));
    if (!label)
        return false;
    label->key = key;
    label->offsetX = desc->x;
    label->offsetY = desc->y;
    label->flags = static_cast<BYTE>(flags | TBXL_PLACE);
    label->group = static_cast<BYTE>(desc->flags >> 8);
    std::memcpy(label->text, text, (length + 1) * sizeof(wchar_t));
    // New labels go to the head of the list, so a search by key meets the newest first.
    label->next = state->labels;
    state->labels = label;
    Tbx_Invalidate(state, nullptr);
    return true;
}

// Removes one label per call, the newest match, so clearing a group with several labels takes
// repeated calls until the answer is false. With TBX_LABELGROUP in the high word the low word is
// the group number; otherwise the whole key must match.
bool Tbx_RemoveLabel(ToolbarExState *state, DWORD key)
{
    bool byGroup = HIWORD(key) == TBX_LABELGROUP;
    // Walks the links rather than the labels, so the head needs no special case when it is the one
    // removed.
    for (ToolbarExLabel **link = &state->labels; *link; link = &(*link)->next) {
        ToolbarExLabel *label = *link;
        if (byGroup ? label->group == LOWORD(key) : label->key == key) {
            *link = label->next;
            Tbx_Free(label);
            Tbx_Invalidate(state, nullptr);
            return true;
        }
    }
    return false;
}

// Frees the list without asking for a repaint, unlike Tbx_RemoveLabel. The head moves on before
// its label is freed.
void Tbx_FreeLabels(ToolbarExState *state)
{
    while (ToolbarExLabel *label = state->labels) {
        state->labels = label->next;
        Tbx_Free(label);
    }
}
