// The tree list's in-place editing (the column edit modes, label edits by
// trigger, the editor window with its subclass and the end of an edit) and
// its tracking tooltip with the delayed tips of timer 14610.
#include "Controls/TreeList/TreeListState.h"

#include <cstdlib>
#include <cstring>

namespace {

// The editor gets this id as its child window id; EditorProc puts it in the WM_COMMAND messages it
// sends and TreeList_EditMessage matches it, so both ends must use the same value.
constexpr int kEditorId = 3;
constexpr int kTooltipId = 2;
constexpr int kEditLimit = 2048;
// It is larger than kEditLimit, so a text of 2048 bytes and its NUL fit whole.
constexpr int kEditTextSize = 2052;  // the editor's text as TVN_ENDLABELEDITA passes it
constexpr int kChoiceMax = 1024;
constexpr int kChoiceEntryMax = 1023;
constexpr size_t kInfoTipMax = 1023;
constexpr int kComboEntryMax = 255;
// These two codes travel in the high word of WM_COMMAND beside the real EN_ and CBN_ codes, so
// neither may equal one that OnEditorCommand handles.
constexpr UINT kAcceptCode = 0x1578;
constexpr UINT kCancelCode = 0x1579;
// One timer id serves two uses: ticks of kTipTick while a delayed tip counts down, then kTipPeriod
// for rechecking the cursor under a shown tip. Setting one replaces the other.
constexpr UINT_PTR kTipTimer = 14610;
constexpr UINT kTipPeriod = 1500;
constexpr UINT kTipTick = 500;
constexpr UINT kDelayedTipMask = 0x40000000;
// The upper 24 bits mark this form of TVM_EDITLABELA; the low byte is left free for the column.
constexpr UINT kEditMarkedForm = 0xF5A5A500;
// In the layout of a WM_KEYDOWN lParam the low word is the repeat count, here 1. The same value is
// used for all four arrows.
constexpr LPARAM kArrowKeyData = 0x500001;
constexpr const char kPrevProcProp[] = "TreeListEditorPrev";
constexpr const char kOwnerProp[] = "TreeListEditorOwner";

// Edit word bits (answer of TLN_BEGINEDITKEY and the editor request word).
constexpr UINT kWordWholeCell = 0x80000000;
// In a TLN_BEGINEDITKEY answer this bit counts only together with kWordCombo; in the request word
// the two bits form a number, the editor kind.
constexpr UINT kWordDropList = 0x40000000;
constexpr UINT kWordCombo = 0x20000000;
constexpr UINT kWordOpenList = 0x10000000;
constexpr UINT kWordFreeChoices = 0x80;

// Column edit flags.
constexpr BYTE kFlagReturnMovesDown = 0x01;
constexpr BYTE kFlagWholeCell = 0x04;
constexpr BYTE kFlagChoiceArray = 0x08;
constexpr BYTE kFlagNoTyping = 0x10;
constexpr BYTE kFlagLocked = 0x20;
constexpr BYTE kFlagOpenList = 0x80;

// Both save values store the text. kSaveByReturn also sets a mask bit for the parent and can move
// the selection to the next row.
enum EndHow { kSave, kSaveByReturn, kCancel };

bool IsCheckMode(int mode) { return mode == 6 || mode == 7; }
// These modes let a typed character open an editor; in modes 3, 4 and 6 a character is ignored.
bool TypingMode(int mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 7; }

// The state pointer sits in the control's extra window bytes at offset 0. The result can be null,
// so EditorProc tests it before use.
TreeListState *StateOfControl(HWND control)
{
    return control ? reinterpret_cast<TreeListState *>(GetWindowLongPtrA(control, 0)) : nullptr;
}

// The choices of a column: where each starts and how long it is.
struct ChoiceList {
    // These point into the column's own data and are no copies. In the separator form an entry has
    // no NUL of its own, so it must be read together with its length.
    const char *starts[kChoiceMax];
    int lengths[kChoiceMax];
    int count;
};

// Reads at most `capacity` choices of a column; returns the count.
int ReadChoices(const TreeListColumn &record, const char **starts, int *lengths, int capacity)
{
    // A zero editByte2 sets no limit of its own. Otherwise it is the number of choices to read,
    // which is how a list can be cut before its natural end.
    int limit = record.editByte2 ? record.editByte2 : kChoiceMax;
    if (limit > capacity)
        limit = capacity;
    int count = 0;
    if (!record.editData)
        return 0;
    if (record.editFlags & kFlagChoiceArray) {
        auto *array = reinterpret_cast<const char *const *>(record.editData);
        // The array form ends at a null pointer or at the limit, whichever comes first, so an
        // array without a closing null needs a limit no larger than its size.
        for (; count < limit && array[count]; ++count) {
            starts[count] = array[count];
            // An array entry counts for at most 1023 bytes, so with a NUL it fits the buffers of
            // kChoiceEntryMax + 1 bytes.
            lengths[count] = static_cast<int>(strnlen(array[count], kChoiceEntryMax));
        }
        return count;
    }
    const char *text = reinterpret_cast<const char *>(record.editData);
    char separator = static_cast<char>(record.editByte1);
    while (count < limit) {
        // With '|' as separator, "red|green" gives "red" and "green": the first ends at the bar,
        // and for the second strchr finds nothing, so the end of the text closes it.
        const char *end = separator ? strchr(text, separator) : text + strlen(text);
        if (!end)
            end = text + strlen(text);
        if (!separator && end == text)
            break;  // an empty entry ends a NUL-separated list
        starts[count] = text;
        lengths[count] = static_cast<int>(end - text);
        ++count;
        if (!*end)
            break;
        text = end + 1;
        // A separator at the very end adds no empty choice: "red|green|" still gives two. An empty
        // entry in the middle is kept, so "a||b" gives three.
        if (separator && !*text)
            break;
    }
    return count;
}

void ReadChoices(const TreeListColumn &record, ChoiceList *list, int capacity = kChoiceMax)
{
    list->count = ReadChoices(record, list->starts, list->lengths, capacity);
}

// The match is exact and case-sensitive, and the first of equal entries wins. Lengths are compared
// first, so "red" does not match the start of "redder". Returns -1 when nothing matches.
int FindChoice(const char *const *starts, const int *lengths, int count, const char *text)
{
    size_t length = strlen(text);
    for (int i = 0; i < count; ++i)
        if (static_cast<size_t>(lengths[i]) == length && strncmp(starts[i], text, length) == 0)
            return i;
    return -1;
}

// Fills a combo box with choices, each cut to `maxLength` bytes.
void AddChoices(HWND combo, const char *const *starts, const int *lengths, int count, int maxLength)
{
    // maxLength must not exceed kChoiceEntryMax, or the copy would overrun this buffer; the
    // callers pass 255 or 1023.
    char entry[kChoiceEntryMax + 1];
    for (int i = 0; i < count; ++i) {
        int length = lengths[i] < maxLength ? lengths[i] : maxLength;
        memcpy(entry, starts[i], static_cast<size_t>(length));
        entry[length] = '\0';
        // The combo box copies the string, so one buffer serves all entries. The box is created
        // without CBS_SORT, so an entry's index stays the index of its choice, and EndEdit relies
        // on that to pick an image.
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
}

void SelectEqualEntry(HWND combo, const char *text)
{
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    char entry[kChoiceEntryMax + 1];
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so an entry too long for the buffer has to be passed
        // over before it is fetched.
        if (SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) > kChoiceEntryMax)
            continue;
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
        // Unlike FindChoice this ignores case, so "RED" in the cell selects "Red". Without a match
        // the combo box keeps the selection it had.
        if (TreeList_CompareNoCase(entry, text) == 0) {
            SendMessageA(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
}

// The item must exist, since its entry is read without a test. Column 0 is the item itself and
// returns its state unchanged.
UINT CellState(const TreeListState *state, UINT item, int column)
{
    const TreeListItem *entry = state->items[item];
    if (column == 0)
        return entry->state;
    const TreeListCell *cell = TreeList_Cell(state, item, column);
    // The bits of 0xE2 come from the item and the rest from the cell: item 0x1022 and cell 0x2010
    // give 0x22 | 0x2010 = 0x2032. Bold and the check image are therefore the cell's own, and a
    // bold item does not make its cells bold.
    return (entry->state & 0xE2) | (cell ? cell->state & ~0xE2u : 0);
}

// The record keeps the text pointer and makes no copy, so the text must outlive the notification.
// cChildren carries the column, and cchTextMax is the text's length until a caller that offers a
// larger buffer replaces it.
void FillEditItem(TreeListState *state, TVITEMA *out, UINT item, int column, UINT mask, char *text)
{
    TreeList_FillNotifyItem(state, out, item, column);
    out->mask = mask;
    out->cChildren = column;
    out->pszText = text;
    out->cchTextMax = text ? static_cast<int>(strlen(text)) : 0;
}

} // namespace

// Column edit modes -------------------------------------------------------------

static LRESULT SetColumnEditMode(TreeListState *state, WPARAM packed, LPARAM list)
{
    int flags = static_cast<int>(packed & 0xFF);
    int mode = static_cast<int>((packed >> 8) & 0x7);
    int column = static_cast<int>((packed >> 11) & 0x3F);
    // A control without columns still has column 0, the item itself. The same rule is applied
    // wherever this file checks a column.
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    // Column 0 cannot take a check mode; the request fails before anything is changed.
    if (column >= columns || (column == 0 && IsCheckMode(mode)))
        return 0;
    TreeListColumn &record = state->columns[column];
    // The old mode and flags are read before they are overwritten, because the repaint at the end
    // depends on whether the check boxes or the lock changed.
    bool wasCheck = IsCheckMode(record.editMode);
    bool wasLocked = (record.editFlags & kFlagLocked) != 0;
    record.editMode = static_cast<BYTE>(mode);
    record.editFlags = static_cast<BYTE>(flags);
    record.editByte1 = static_cast<BYTE>((packed >> 17) & 0xFF);
    record.editByte2 = static_cast<BYTE>((packed >> 25) & 0x7F);
    // The pointer itself is stored and read again at each edit, so the caller must keep the list
    // alive as long as the column uses it.
    record.editData = list;
    // Setting a mode clears the image base, so TLM_SETCOLUMNEDITPARAM has to come after it.
    record.editParam = -1;
    // The first check column brings in the built-in boxes if no list was set. Their size is
    // fetched before the row height is computed again, so that the new height can take account of
    // it.
    if (IsCheckMode(mode) && !state->lists[TL_LIST_CHECKCOLUMN]) {
        state->lists[TL_LIST_CHECKCOLUMN] = TL_BUILTIN_CHECKBOXES;
        TreeList_BuiltinCheckSize(state, &state->checkImageWidth, &state->checkImageHeight);
        TreeList_ComputeRowHeight(state);
    }
    if (wasCheck != IsCheckMode(mode) || wasLocked != ((flags & kFlagLocked) != 0))
        TreeList_RepaintColumn(state, column);
    return 1;
}

static LRESULT SetColumnEditParam(TreeListState *state, WPARAM column, LPARAM value)
{
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    // The comparison is unsigned, so a negative column turns into a huge number and is refused. A
    // column without an edit mode is refused too.
    if (column >= static_cast<WPARAM>(columns) || !state->columns[column].editMode)
        return 0;
    // This is the image of the first choice; the others follow by index. A negative value leaves
    // the cell's images alone.
    state->columns[column].editParam = static_cast<int>(value);
    return 1;
}

// The editor ----------------------------------------------------------------------

static LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The old procedure and the control's window are kept as window properties, so the same EditorProc
// can serve the editor and a combo box's children. Until the first property is set, EditorProc
// falls back to DefWindowProcA.
static void Subclass(HWND window, HWND control)
{
    LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc));
    SetPropA(window, kPrevProcProp, reinterpret_cast<HANDLE>(previous));
    SetPropA(window, kOwnerProp, control);
}

static BOOL CALLBACK SubclassChild(HWND child, LPARAM control)
{
    Subclass(child, reinterpret_cast<HWND>(control));
    // TRUE keeps the enumeration going to the next child.
    return TRUE;
}

// The caret placement of an edit request word, as an EM_SETSEL pair.
static DWORD PlaceCaret(TreeListState *state, HWND editor, UINT placement, const char *text, bool bold)
{
    int length = static_cast<int>(strlen(text));
    // Without a placement bit the whole text is selected, so the first typed character replaces
    // it.
    int start = 0, end = length;
    // Both bits together give a selection with 9 bits for each end: 0xC0A02 selects from 2 to 5.
    if ((placement & 0xC0000) == 0xC0000) {
        start = static_cast<int>(placement & 0x1FF);
        end = static_cast<int>((placement >> 9) & 0x1FF);
    } else if (placement & 0x80000) {
        // This bit alone gives a caret position in characters: 0x80003 puts the caret before the
        // fourth character.
        start = end = static_cast<int>(placement & 0x7FFFF);
    } else if (placement & 0x40000) {
        int x = static_cast<int>(placement & 0x3FFFF);
        // The third form is a pixel position. The 4 taken off here is the 4 that ClickPlacement
        // adds.
        if (x > 4)
            x -= 4;
        HDC dc = GetDC(editor);
        if (dc) {
            HGDIOBJ old = SelectObject(dc, bold ? state->boldFont : state->font);
            int fit = 0;
            SIZE size = {};
            GetTextExtentExPointA(dc, text, length, x, &fit, nullptr, &size);
            // Example with characters 7 pixels wide and x at 18: two fit (14 pixels), the third
            // ends at 21, its middle is 17, so the caret goes after the third. If the whole text
            // fits left of x, all of it stays selected.
            if (fit < length) {
                // The character under x counts when x passes its middle.
                SIZE upTo = {}, past = {};
                GetTextExtentPoint32A(dc, text, fit, &upTo);
                GetTextExtentPoint32A(dc, text, fit + 1, &past);
                if (x > (upTo.cx + past.cx) / 2)
                    ++fit;
                start = end = fit;
            }
            SelectObject(dc, old);
            ReleaseDC(editor, dc);
        }
    }
    // A placement comes from the request word and may lie past the end of a shorter text, so both
    // ends are cut to its length.
    if (start > length)
        start = length;
    if (end > length)
        end = length;
    return MAKELONG(start, end);
}

// The window is created hidden and without size; TreeList_StartEditor places and shows it once the
// parent has agreed. Alignment is applied only to an edit box that covers the whole cell.
static HWND CreateEditor(TreeListState *state, int kind, bool wholeCell, int align)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(state->hwnd, GWLP_HINSTANCE));
    HWND editor;
    if (kind == TL_EDITOR_EDIT) {
        DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL;
        if (wholeCell && align == 1)
            style |= ES_CENTER;
        else if (wholeCell && align == 2)
            style |= ES_RIGHT;
        editor = CreateWindowExA(0, "EDIT", "", style, 0, 0, 0, 0, state->hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
        if (editor)
            SendMessageA(editor, EM_LIMITTEXT, kEditLimit, 0);
    } else {
        DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | CBS_AUTOHSCROLL |
                      (kind == TL_EDITOR_DROPLIST ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
        editor = CreateWindowExA(0, "COMBOBOX", "", style, 0, 0, 0, 0, state->hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
        if (editor) {
            SendMessageA(editor, CB_LIMITTEXT, kEditLimit, 0);
            SendMessageA(editor, CB_RESETCONTENT, 0, 0);
        }
    }
    if (!editor)
        return nullptr;
    const TreeListThemeApi *theme = TreeList_Theme();
    if (theme->setWindowTheme)
        theme->setWindowTheme(editor, L"", L"");
    Subclass(editor, state->hwnd);
    // In a combo box with a text field, that child gets the keys, so it must be subclassed as well
    // or Return and Escape would never reach EditorProc. A plain edit box has no children and the
    // call does nothing.
    EnumChildWindows(editor, SubclassChild, reinterpret_cast<LPARAM>(state->hwnd));
    return editor;
}

static void DestroyEditor(TreeListState *state)
{
    HWND old = state->editor;
    // The handle is cleared before the window is destroyed. Messages the dying editor sends to the
    // control then no longer match state->editor and cannot end or save an edit.
    state->editor = nullptr;
    if (old && IsWindow(old))
        DestroyWindow(old);
}

// The editor's rectangle for a cell: the text part, or the whole cell.
static RECT EditorArea(TreeListState *state, UINT item, int column, bool wholeCell, bool *hasImage)
{
    const TreeListItem *entry = state->items[item];
    // Rows are counted from 1 in the entry, hence the minus 1. The caller makes sure the row is
    // not 0.
    int screen = TreeList_ScreenRow(state, static_cast<int>(entry->row) - 1);
    RECT area = {};
    area.top = TreeList_RowTop(state, screen);
    area.bottom = area.top + state->rowHeight;
    *hasImage = false;
    if (column == 0) {
        TreeListItemLayout layout;
        TreeList_ItemLayout(state, item, &layout);
        area.left = wholeCell ? layout.columnLeft : layout.textLeft - 4;
        area.right = layout.columnRight;
        *hasImage = (entry->flags & TLF_HASIMAGE) != 0;
    } else {
        TreeListCellLayout layout;
        TreeList_CellLayout(state, item, column, &layout);
        *hasImage = layout.imageWidth > 0;
        // In a check column even a whole-cell editor covers only the text part, so the check box
        // stays visible beside it.
        bool checkColumn = IsCheckMode(state->columns[column].editMode);
        area.left = wholeCell && !checkColumn ? layout.left : layout.textLeft;
        area.right = wholeCell && !checkColumn ? layout.right : layout.textRight;
    }
    return area;
}

// The word holds the column in bits 0 to 7, the caret placement in 8 to 27, the editor kind in 29
// and 30 and the whole-cell flag in 31. Returns null if the item, the column, the window or the
// parent does not allow the edit.
HWND TreeList_StartEditor(TreeListState *state, UINT item, UINT word)
{
    int column = static_cast<int>(word & 0xFF);
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    if (!TreeList_Item(state, item) || column >= columns)
        return nullptr;
    if (item != state->selectedItem || column != state->selectedColumn)
        TreeList_Select(state, item, column, TVC_UNKNOWN);
    TreeList_EnsureCellVisible(state, item, column, false);
    DestroyEditor(state);
    // The item is looked up again after selecting, scrolling and destroying the old editor,
    // instead of trusting the first test. An item without a row has no place on screen and gets no
    // editor.
    TreeListItem *entry = TreeList_Item(state, item);
    if (!entry || !entry->row)
        return nullptr;
    // Two bits can hold 3, for instance when both the combo and the drop list bit are set; that
    // ends up as a drop list.
    int kind = static_cast<int>((word >> 29) & 0x3);
    if (kind > TL_EDITOR_DROPLIST)
        kind = TL_EDITOR_DROPLIST;
    bool wholeCell = (word & kWordWholeCell) != 0;
    int align = column > 0 ? state->columns[column].align : 0;
    HWND editor = CreateEditor(state, kind, wholeCell, align);
    if (!editor)
        return nullptr;
    // The handle is stored before the parent is asked, so that a different handle afterwards shows
    // that another editor took over.
    state->editor = editor;
    state->editorKind = kind;
    char text[kEditTextSize];
    const char *current = TreeList_ItemText(state, item, column, true);
    // The text is copied at once, because the pointer belongs to the control and later calls may
    // change what it points to.
    strncpy(text, current, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    entry = TreeList_Item(state, item);
    if (!entry || !entry->row) {
        DestroyEditor(state);
        return nullptr;
    }
    const TreeListCell *cell = column > 0 ? TreeList_Cell(state, item, column) : nullptr;
    // Remembers whether this text is supplied by the parent on request. EndEdit then sends the new
    // text back to the parent instead of storing it in the item.
    state->editTextAsked = ((cell ? cell->callbackFlags : entry->callbackFlags) & TLCB_TEXT) != 0;
    bool bold = (CellState(state, item, column) & TVIS_BOLD) != 0;
    bool hasImage;
    RECT area = EditorArea(state, item, column, wholeCell, &hasImage);
    int width;
    if (wholeCell) {
        width = area.right - area.left - 2;
        if (hasImage && column == 0)
            width -= state->imageWidth;
    } else {
        HDC dc = GetDC(state->hwnd);
        SIZE size = {};
        if (dc) {
            HGDIOBJ old = SelectObject(dc, bold ? state->boldFont : state->font);
            GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
            SelectObject(dc, old);
            ReleaseDC(state->hwnd, dc);
        }
        // The minimum grows by one pixel per character. An edit box for 5 characters measuring 30
        // pixels would be 40 wide, but the minimum is 48 + 5, so it becomes 53.
        int least = (kind == TL_EDITOR_EDIT ? 48 : 60) + static_cast<int>(strlen(text));
        width = size.cx + 10;
        if (kind != TL_EDITOR_EDIT)
            width += GetSystemMetrics(SM_CXVSCROLL);
        if (width < least)
            width = least;
        int cellWidth = area.right - area.left;
        // A centered editor 53 wide in a cell of 200 moves right by 73. For right alignment the
        // extra 2 makes up for the 2 that is added when the window is placed.
        if (align == 1 && width < cellWidth)
            area.left += (cellWidth - width) / 2;
        else if (align == 2 && width < cellWidth)
            area.left = area.right - width - 2;
    }
    NMTVDISPINFOA begin = {};
    FillEditItem(state, &begin.item, item, column, TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_PARAM | TLIF_CELL, text);
    // A nonzero answer refuses the edit. While handling the notification the parent may also have
    // deleted the item or started another edit; in the latter case the newer editor is left alone
    // and only this call gives up.
    if (TreeList_NotifyParent(state, &begin.hdr, TVN_BEGINLABELEDITA) || !TreeList_Item(state, item) ||
        state->editor != editor) {
        if (state->editor == editor)
            DestroyEditor(state);
        return nullptr;
    }
    TreeList_HideTip(state);
    // The height of a combo box includes its opened list, so 260 is not the height of the closed
    // field.
    int height = kind == TL_EDITOR_EDIT ? state->textHeight + 4 : 260;
    SetWindowPos(editor, HWND_TOP, area.left + 2, area.top + (kind == TL_EDITOR_EDIT ? 1 : 0), width, height,
                 SWP_NOACTIVATE);
    SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? state->boldFont : state->font), FALSE);
    DWORD selection = PlaceCaret(state, editor, (word >> 8) & 0xFFFFF, text, bold);
    // A drop list has no text field; FillCombo selects its entry later. For the others the text
    // must be set before the selection, which would otherwise apply to an empty field.
    if (kind != TL_EDITOR_DROPLIST)
        SetWindowTextA(editor, text);
    if (kind == TL_EDITOR_EDIT)
        SendMessageA(editor, EM_SETSEL, LOWORD(selection), HIWORD(selection));
    else if (kind == TL_EDITOR_COMBO)
        SendMessageA(editor, CB_SETEDITSEL, 0, static_cast<LPARAM>(selection));
    // A column of 0 or more marks the edit as running. It is set only now, so an attempt to end
    // the edit from within the begin notification finds nothing to end.
    state->editItem = item;
    state->editColumn = column;
    state->editSelection = selection;
    // Setting the text above went through WM_SETTEXT in EditorProc, which marks it as changed, so
    // the mark has to be cleared after that and not before.
    state->textChanged = false;
    ShowWindow(editor, SW_SHOW);
    // SetFocus delivers focus messages before it returns, and their handlers may call back into
    // the control, so it runs between the unlock and the relock. The value from TreeList_Unlock
    // has to be handed to TreeList_Relock.
    int released = TreeList_Unlock(state);
    SetFocus(editor);
    TreeList_Relock(state, released);
    return editor;
}

// This reads the edited cell from the state, so it may be called only after TreeList_StartEditor
// succeeded.
static void FillCombo(TreeListState *state, HWND combo, const ChoiceList &choices, int maxLength, bool selectCurrent)
{
    AddChoices(combo, choices.starts, choices.lengths, choices.count, maxLength);
    if (selectCurrent) {
        char text[kEditTextSize];
        GetWindowTextA(combo, text, sizeof text);
        // A drop list that has no selection yet has no window text either, so its current text
        // comes from the cell.
        if (state->editorKind == TL_EDITOR_DROPLIST)
            strncpy(text, TreeList_ItemText(state, state->editItem, state->editColumn, true), sizeof text - 1);
        text[sizeof text - 1] = '\0';
        SelectEqualEntry(combo, text);
    }
}

// A typed character, a key or a paste reaches the new editor.
static void PassTrigger(TreeListState *state, UINT trigger)
{
    HWND editor = state->editor;
    // A character may come in two forms: added to TL_TRIGGER_CHARACTER, where the low byte counts,
    // or as a plain code from 32 up. Either goes to the editor as WM_CHAR and replaces the
    // selected text.
    if (trigger >= TL_TRIGGER_CHARACTER) {
        SendMessageA(editor, WM_CHAR, trigger & 0xFF, 1);
        state->textChanged = true;
    } else if (trigger >= 32 && trigger < 0x10000) {
        SendMessageA(editor, WM_CHAR, trigger, 1);
        state->textChanged = true;
    } else if (trigger == TL_TRIGGER_PASTE) {
        // The paste is posted and so runs after the present message is done. The text counts as
        // changed once the editor reports it.
        if (state->editorKind != TL_EDITOR_DROPLIST)
            PostMessageA(editor, WM_PASTE, 0, 0);
    } else {
        // Return, a click and the like leave the text as it was. This also clears a mark that
        // filling the combo box may have set.
        state->textChanged = false;
    }
}

static UINT ClickPlacement(TreeListState *state, UINT item, int column, UINT trigger, POINT point)
{
    // Only a mouse release places the caret by its position; with the extended style set, or with
    // another trigger, 0 lets the editor select everything.
    if (trigger != TL_TRIGGER_RELEASE || (state->exStyle & TL_EX_CLICKSELECTSALL))
        return 0;
    int textLeft;
    if (column == 0) {
        TreeListItemLayout layout;
        TreeList_ItemLayout(state, item, &layout);
        textLeft = layout.textLeft;
    } else {
        TreeListCellLayout layout;
        TreeList_CellLayout(state, item, column, &layout);
        textLeft = layout.textLeft + 2;
    }
    int x = point.x - textLeft + 4;
    // The result is already shifted to its place in the request word: x = 20 gives 0x40014 << 8 =
    // 0x4001400. PlaceCaret later takes off the 4 and measures 16 pixels into the text. A click
    // too far left of the text returns 0.
    return x > 0 ? (0x40000u + static_cast<UINT>(x)) << 8 : 0;
}

// Modes 4 to 7 act on the cell at once: the next choice or the check box.
static bool ActivateCell(TreeListState *state, UINT item, int column, UINT trigger, POINT point)
{
    const TreeListColumn &record = state->columns[column];
    int mode = record.editMode;
    char text[kEditTextSize];
    strncpy(text, TreeList_ItemText(state, item, column, true), sizeof text - 1);
    text[sizeof text - 1] = '\0';
    // Reading the text is followed by a fresh test of the item, because the code below reads its
    // entry directly.
    if (!TreeList_Item(state, item))
        return false;
    TVITEMA change = {};
    change.mask = TVIF_TEXT | TLIF_CELL;
    change.hItem = TL_ItemHandle(item);
    change.cChildren = column;
    UINT cellState = CellState(state, item, column);
    if (IsCheckMode(mode)) {
        UINT image;
        // With single check the box switches between no image and image 1, 0x1000. Otherwise it
        // goes between image 1 and image 2: 0 gives 0x1000, 0x1000 gives 0x2000, and 0x2000 gives
        // 0x1000 again.
        if (state->exStyle & TL_EX_SINGLECHECK)
            image = (cellState ^ 0x1000) & TVIS_STATEIMAGEMASK;
        else
            image = cellState & 0x1000 ? 0x2000 : 0x1000;
        // The mask below overwrites all four state image bits. In a locked column 0x8000 permits
        // editing the cell, and with TL_EX_HIDEITEMS 0x4000 is kept too, so both must be carried
        // over or the click would clear them.
        UINT keep = 0;
        if (record.editFlags & kFlagLocked)
            keep |= 0x8000;
        if (state->exStyle & TL_EX_HIDEITEMS)
            keep |= 0x4000;
        change.mask |= TVIF_STATE;
        change.state = image | (cellState & keep);
        change.stateMask = TVIS_STATEIMAGEMASK;
    }
    ChoiceList choices;
    // Check columns may have choices as well; the text then moves on together with the box.
    ReadChoices(record, &choices);
    int index = FindChoice(choices.starts, choices.lengths, choices.count, text);
    // A text that is not among the choices starts at the first one, and the last wraps round: with
    // three choices, index 2 is followed by 0.
    int next = index < 0 || index + 1 >= choices.count ? 0 : index + 1;
    char chosen[kChoiceEntryMax + 1] = "";
    if (choices.count > 0) {
        memcpy(chosen, choices.starts[next], static_cast<size_t>(choices.lengths[next]));
        chosen[choices.lengths[next]] = '\0';
        change.pszText = chosen;
        if (record.editParam >= 0) {
            change.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            const TreeListCell *cell = TreeList_Cell(state, item, column);
            bool doubled = cell && (cell->state & 0x40);
            // Each choice has its own image counted from the base, or a pair of images if the
            // cell's 0x40 bit is set. Base 10 and choice 2 give image 12, or 14 with pairs.
            change.iImage = change.iSelectedImage = record.editParam + (doubled ? 2 * next : next);
        }
    } else {
        // Without choices the text is left out of the change; otherwise the null text would be
        // passed on as a new value.
        change.mask &= ~TVIF_TEXT;
    }
    LRESULT written = TreeList_SetItem(state, &change);
    // Writing may have cost the item its existence, and the notification below needs it.
    if (!TreeList_Item(state, item))
        return written != 0;
    NMTREEVIEWA record2 = {};
    record2.action = trigger;
    // The text is read again after the change, so the parent sees what the cell holds now.
    FillEditItem(state, &record2.itemNew, item, column, TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_PARAM | TLIF_CELL,
                 const_cast<char *>(TreeList_ItemText(state, item, column, false)));
    record2.itemNew.cchTextMax = kEditTextSize - 1;
    record2.ptDrag = point;
    TreeList_NotifyParent(state, &record2.hdr, IsCheckMode(mode) ? TLN_CHECKCHANGED : TLN_CHOICECHANGED);
    return written != 0;
}

static bool StartColumnEdit(TreeListState *state, UINT item, int column, UINT trigger, POINT point)
{
    const TreeListColumn &record = state->columns[column];
    int mode = record.editMode;
    // A running edit has to end first; a second one is refused here.
    if (state->editColumn >= 0 || mode == 0)
        return false;
    bool activate = trigger == TL_TRIGGER_ACTIVATE;
    // Without the edit style a check box can still be switched by the activate trigger; everything
    // else needs the style.
    if (!(state->style & TL_STYLE_EDIT) && !(activate && IsCheckMode(mode)))
        return false;
    // In a locked column a cell can be edited only if its own state has the bit 0x8000.
    if ((record.editFlags & kFlagLocked) && !(CellState(state, item, column) & 0x8000))
        return false;
    // When options[16] is set, options[4] is the last row that can be edited: with 3, rows 1 to 3
    // remain open and row 4 is refused.
    if (state->options[16] && state->items[item]->row > state->options[4])
        return false;
    bool ownTrigger = trigger >= TL_TRIGGER_DOUBLECLICK && trigger < TL_TRIGGER_CHARACTER;
    // Both forms of a typed character are brought to one code. The triggers between them count as
    // no character.
    UINT character = trigger >= TL_TRIGGER_CHARACTER ? trigger & 0xFF : trigger < 0x10000 ? trigger : 0;
    if (trigger == VK_RETURN || ownTrigger) {
        // Return and the control's own triggers open the cell in every mode. A character must be
        // above 32, so the space bar does not start an edit here.
        state->textChanged = false;
    } else if (character > 32 && TypingMode(mode) && !(record.editFlags & kFlagNoTyping)) {
        state->textChanged = true;
    } else {
        return false;
    }
    // Modes 4 and 6 have no editor at all. Modes 5 and 7 act at once only when activated; with
    // other triggers they fall through to an edit box.
    if (mode == 4 || mode == 6 || ((mode == 5 || mode == 7) && activate))
        return ActivateCell(state, item, column, trigger, point);
    int kind = mode == 2 ? TL_EDITOR_COMBO : mode == 3 ? TL_EDITOR_DROPLIST : TL_EDITOR_EDIT;
    UINT word = static_cast<UINT>(column) | (static_cast<UINT>(kind) << 29) |
                ((record.editFlags & kFlagWholeCell) ? kWordWholeCell : 0) | ClickPlacement(state, item, column, trigger, point);
    HWND editor = TreeList_StartEditor(state, item, word);
    if (!editor)
        return false;
    if (kind != TL_EDITOR_EDIT) {
        ChoiceList choices;
        ReadChoices(state->columns[column], &choices);
        // Entries are cut at 255 bytes in the list, so the shown text may be shorter than the
        // choice. EndEdit therefore prefers the selected index to the text.
        FillCombo(state, editor, choices, kComboEntryMax, true);
        if (state->columns[column].editFlags & kFlagOpenList)
            SendMessageA(editor, CB_SHOWDROPDOWN, TRUE, 0);
    }
    // The drop list of mode 3 has no field to type in, so it gets no character, and 0 simply marks
    // the text as unchanged.
    PassTrigger(state, TypingMode(mode) ? trigger : (trigger == TL_TRIGGER_PASTE ? trigger : 0));
    return true;
}

// Label edit by trigger: the parent decides with TLN_BEGINEDITKEY.
static bool StartLabelEdit(TreeListState *state, UINT item, int column, UINT trigger, POINT point)
{
    if (!(state->style & TL_STYLE_EDIT))
        return false;
    TreeListBeginEditNotify record = {};
    FillEditItem(state, &record.item, item, column, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_CELL,
                 const_cast<char *>(TreeList_ItemText(state, item, column, true)));
    // The fill helper's state is replaced for a cell by the mixed state of item and cell.
    if (column > 0)
        record.item.state = CellState(state, item, column);
    record.trigger = trigger;
    // The parent may change this default in the record; it limits how many choices are read from
    // its answer.
    record.choiceCount = 255;
    record.point = point;
    UINT answer = static_cast<UINT>(TreeList_NotifyParent(state, &record.hdr, TLN_BEGINEDITKEY));
    if (!answer || !TreeList_Item(state, item))
        return false;
    // The pointer is taken out before the editor starts, so the text is freed below even if no
    // editor comes up.
    char *ownedChoices = answer & kWordFreeChoices ? record.choiceText : nullptr;
    // As a double click, Return passes the later test that selects the current entry in the list,
    // and no character is sent to the editor.
    if (trigger == VK_RETURN)
        trigger = TL_TRIGGER_DOUBLECLICK;
    int kind = answer & kWordCombo ? (answer & kWordDropList ? TL_EDITOR_DROPLIST : TL_EDITOR_COMBO) : TL_EDITOR_EDIT;
    // Bits 8 to 15 of the answer hold the choice separator. They are left out of the word, where
    // the same bits would be read as a caret placement.
    UINT word = static_cast<UINT>(column) | (static_cast<UINT>(kind) << 29) | (answer & kWordWholeCell) |
                ClickPlacement(state, item, column, trigger, point);
    HWND editor = TreeList_StartEditor(state, item, word);
    if (editor && kind != TL_EDITOR_EDIT) {
        // The record's choices read as a column's choice list would be.
        TreeListColumn source = {};
        // A count outside 1 to 1023 is replaced by the full capacity of 1024.
        int limit = record.choiceCount > 0 && record.choiceCount < kChoiceMax ? record.choiceCount : kChoiceMax;
        source.editByte1 = static_cast<BYTE>((answer >> 8) & 0xFF);
        if (record.choiceArray) {
            source.editFlags = kFlagChoiceArray;
            source.editData = reinterpret_cast<LPARAM>(record.choiceArray);
        } else {
            source.editData = reinterpret_cast<LPARAM>(record.choiceText);
        }
        ChoiceList choices;
        ReadChoices(source, &choices, limit);
        // For a plain typed character no entry is selected, so the list does not replace the text
        // before the character arrives.
        FillCombo(state, editor, choices, kChoiceEntryMax, trigger >= TL_TRIGGER_DOUBLECLICK);
        if (record.dropWidth > 0)
            SendMessageA(editor, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(record.dropWidth), 0);
        if (answer & kWordOpenList)
            SendMessageA(editor, CB_SHOWDROPDOWN, TRUE, 0);
        // Selecting an entry replaces the field's text and selection, so the placement worked out
        // by TreeList_StartEditor is set once more.
        if (kind == TL_EDITOR_COMBO)
            SendMessageA(editor, CB_SETEDITSEL, 0, static_cast<LPARAM>(state->editSelection));
    }
    // The parent hands over a choice text from the process heap when it asks
    // the control to free it.
    if (ownedChoices)
        HeapFree(GetProcessHeap(), 0, ownedChoices);
    if (!editor)
        return false;
    PassTrigger(state, trigger);
    return true;
}

bool TreeList_StartEditByTrigger(TreeListState *state, UINT item, int column, UINT trigger, POINT point)
{
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    if (!TreeList_Item(state, item) || column < 0 || column >= columns)
        return false;
    // An edit mode on the column decides alone: if it refuses the trigger, the parent is not asked
    // with TLN_BEGINEDITKEY.
    if (state->columns[column].editMode)
        return StartColumnEdit(state, item, column, trigger, point);
    return StartLabelEdit(state, item, column, trigger, point);
}

// Ending the edit ---------------------------------------------------------------------

static LRESULT EndEdit(TreeListState *state, EndHow how)
{
    UINT item = state->editItem;
    int column = state->editColumn;
    if (column < 0)
        return 0;
    // The edit is marked as over before anything else happens. Hiding the editor takes its focus,
    // and the resulting focus message would otherwise end and save the same edit again.
    state->editItem = 0;
    state->editColumn = -1;
    HWND editor = state->editor;
    int comboSelection = -1;
    char text[kEditTextSize] = "";
    if (editor) {
        // Text and selection are read while the editor still shows them. The window is only hidden
        // here; the next TreeList_StartEditor destroys it.
        GetWindowTextA(editor, text, kEditTextSize - 1);
        if (state->editorKind != TL_EDITOR_EDIT)
            comboSelection = static_cast<int>(SendMessageA(editor, CB_GETCURSEL, 0, 0));
        ShowWindow(editor, SW_HIDE);
    }
    if (!TreeList_Item(state, item))
        return 0;
    NMTVDISPINFOA end = {};
    if (how == kCancel) {
        // A null text tells the parent that the edit was cancelled.
        FillEditItem(state, &end.item, item, column, 0x100801C, nullptr);
    } else {
        // Two extra bits tell the parent how the edit ended: 0x20000000 for a changed text and
        // 0x10000000 for Return. A changed text ended by Return has the mask 0x3000801D.
        UINT mask = 0x801D | (state->textChanged ? 0x20000000u : 0) | (how == kSaveByReturn ? 0x10000000u : 0);
        FillEditItem(state, &end.item, item, column, mask, text);
        end.item.cchTextMax = kEditTextSize - 1;
    }
    // A nonzero answer keeps the text from being stored. After a cancel the answer makes no
    // difference.
    if (TreeList_NotifyParent(state, &end.hdr, TVN_ENDLABELEDITA) || how == kCancel)
        return 0;
    if (!TreeList_Item(state, item))
        return 0;
    // The parent owns this text, so it gets the new one through TVN_SETDISPINFOA and the item
    // itself is not written. The move to the next row is skipped as well.
    if (state->editTextAsked) {
        NMTVDISPINFOA back = {};
        back.item.mask = 0x801D;
        back.item.hItem = TL_ItemHandle(item);
        back.item.stateMask = 0xFFFFFF1D;
        back.item.cChildren = column;
        back.item.pszText = text;
        back.item.cchTextMax = kEditTextSize - 1;
        back.item.lParam = state->items[item]->lParam;
        TreeList_NotifyParent(state, &back.hdr, TVN_SETDISPINFOA);
        return 1;
    }
    const TreeListColumn &record = state->columns[column];
    bool returnRule = (record.editFlags & kFlagReturnMovesDown) && how == kSaveByReturn && record.editMode != 0 &&
                      record.editMode != 4;
    // Return on an unchanged text ends the edit without writing and without moving down.
    if (returnRule && strcmp(text, TreeList_ItemText(state, item, column, false)) == 0)
        return 1;
    TVITEMA change = {};
    change.mask = TVIF_TEXT | TLIF_CELL;
    change.hItem = TL_ItemHandle(item);
    change.cChildren = column;
    change.pszText = text;
    if (record.editMode && record.editParam >= 0) {
        // In the combo modes the selected entry gives the index directly. A text typed freely has
        // no selection (-1) and is looked up among the choices, as in the edit box modes. Base 10
        // and index 2 give image 12.
        int index = record.editMode == 2 || record.editMode == 3 ? comboSelection : -1;
        if (index < 0) {
            ChoiceList choices;
            ReadChoices(record, &choices);
            index = FindChoice(choices.starts, choices.lengths, choices.count, text);
        }
        change.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        change.iImage = change.iSelectedImage = record.editParam + index;
    }
    TreeList_SetItem(state, &change);
    if (returnRule) {
        const TreeListItem *entry = TreeList_Item(state, item);
        // The entry counts rows from 1 and the array from 0, so rows[entry->row] is already the
        // next row: the item in row 3 sits at rows[2] and is followed by rows[3]. In the last row
        // the selection stays.
        if (entry && entry->row && entry->row < state->rowCount)
            TreeList_Select(state, state->rows[entry->row], column, TL_SEL_REPLACE | TVC_BYKEYBOARD);
    }
    return 1;
}

static void OnEditorCommand(TreeListState *state, UINT code)
{
    switch (code) {
    // The standard codes here are CBN_SELCHANGE (1), CBN_EDITCHANGE (5) and EN_CHANGE (0x300).
    // They come from both editor kinds, so one list serves for either.
    case 1:
    case 5:
    case 0x300:
    case 0x1000:
        state->textChanged = true;
        return;
    case CBN_KILLFOCUS:
    case EN_KILLFOCUS:
    case kAcceptCode:
    case kCancelCode: {
        // After Return or Escape the hidden editor still reports its loss of focus; the edit is
        // over by then and the message is dropped.
        if (state->editColumn < 0)
            return;
        // Focus moving into the combo box's own children is no focus loss.
        if (code == CBN_KILLFOCUS || code == EN_KILLFOCUS) {
            HWND focus = GetFocus();
            if (focus && state->editor && (focus == state->editor || IsChild(state->editor, focus)))
                return;
        }
        bool combo = state->editorKind != TL_EDITOR_EDIT;
        // Losing the focus saves the text; only the cancel code throws it away.
        EndEdit(state, code == kCancelCode ? kCancel : code == kAcceptCode ? kSaveByReturn : kSave);
        if (combo && code != EN_KILLFOCUS) {
            int released = TreeList_Unlock(state);
            SetFocus(state->hwnd);
            TreeList_Relock(state, released);
        }
        return;
    }
    }
}

// Editor procedure --------------------------------------------------------------------

// The arrow keys that leave the editor at its edges (extended style 0x4000).
static bool ArrowLeaves(HWND hwnd, bool editBox, bool comboWindow, UINT key)
{
    // The combo box window itself has no caret to ask for. Only its text field or a plain edit box
    // can answer EM_GETSEL.
    if (comboWindow)
        return false;
    DWORD start = 0, end = 0;
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    int length = GetWindowTextLengthA(hwnd);
    switch (key) {
    // Left leaves only with the caret before the first character and nothing selected, Right only
    // with it after the last. Up and Down leave an edit box from anywhere, but in a combo box they
    // belong to the list.
    case VK_LEFT: return start == 0 && end == 0;
    case VK_RIGHT: return static_cast<int>(start) == length && static_cast<int>(end) == length;
    case VK_UP:
    case VK_DOWN: return editBox;
    }
    return false;
}

static LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPrevProcProp));
    HWND control = static_cast<HWND>(GetPropA(hwnd, kOwnerProp));
    // The property is missing while the window is being subclassed and again after WM_NCDESTROY
    // has removed it.
    if (!previous)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    TreeListState *state = StateOfControl(control);
    char className[16] = "";
    switch (message) {
    case WM_GETDLGCODE:
        // In a dialog this keeps Return, Escape, Tab and the arrows from being taken by the
        // dialog's own key handling.
        return DLGC_WANTALLKEYS;
    case WM_SETTEXT: {
        LRESULT result = CallWindowProcA(previous, hwnd, message, wParam, lParam);
        if (state)
            state->textChanged = true;
        return result;
    }
    case WM_KEYDOWN: {
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            HWND editor = state ? state->editor : nullptr;
            // hwnd may be the combo box's inner field, but TreeList_EditMessage accepts only the
            // editor's own handle, so that one is passed.
            SendMessageA(control, WM_COMMAND, MAKEWPARAM(kEditorId, wParam == VK_RETURN ? kAcceptCode : kCancelCode),
                         reinterpret_cast<LPARAM>(editor));
            return 0;
        }
        GetClassNameA(hwnd, className, sizeof className);
        bool comboWindow = lstrcmpiA(className, "ComboBox") == 0;
        bool editBox = state && state->editorKind == TL_EDITOR_EDIT;
        bool arrow = wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN;
        // With Shift held the arrow goes to the editor, which extends its selection.
        if (state && arrow && (state->exStyle & TL_EX_ODDHEIGHT) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
            ArrowLeaves(hwnd, editBox, comboWindow, static_cast<UINT>(wParam))) {
            // The order matters: the edit is ended first, then the control gets the arrow and
            // moves its selection. All three are posted, so this procedure has returned before the
            // editor is hidden. The accept code counts as an end by Return.
            PostMessageA(control, WM_COMMAND, MAKEWPARAM(kEditorId, kAcceptCode), reinterpret_cast<LPARAM>(state->editor));
            PostMessageA(control, WM_KEYDOWN, wParam, kArrowKeyData);
            // The two top bits are what a WM_KEYUP carries: the key was down and is now being
            // released.
            PostMessageA(control, WM_KEYUP, wParam, kArrowKeyData | 0xC0000000);
            return 0;
        }
        // Down on a closed list opens it instead of stepping to the next entry. The question goes
        // to state->editor, since hwnd may be its child.
        if (state && wParam == VK_DOWN && !editBox && !SendMessageA(state->editor, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessageA(state->editor, CB_SHOWDROPDOWN, TRUE, 0);
            return 0;
        }
        break;
    }
    case WM_CHAR:
        // The key was already handled as WM_KEYDOWN; its character is swallowed so that the edit
        // field does not beep.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            return 0;
        break;
    case WM_MOUSEWHEEL:
        if (state && state->editorKind != TL_EDITOR_EDIT && SendMessageA(state->editor, CB_GETDROPPEDSTATE, 0, 0)) {
            // The wheel distance is signed, hence the cast. Turning down by 240 gives -2 steps, so
            // top index 5 becomes 7. Less than one notch gives 0 and the list stays.
            int steps = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            int top = static_cast<int>(SendMessageA(state->editor, CB_GETTOPINDEX, 0, 0)) - steps;
            SendMessageA(state->editor, CB_SETTOPINDEX, top > 0 ? top : 0, 0);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // This is the last message of the window, so the old procedure is put back and the
        // properties are removed here. The local copy of the pointer still carries the message to
        // it below.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(hwnd, kPrevProcProp);
        RemovePropA(hwnd, kOwnerProp);
        break;
    }
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

// Tooltips ------------------------------------------------------------------------------

static LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPrevProcProp));
    HWND control = static_cast<HWND>(GetPropA(hwnd, kOwnerProp));
    if (!previous)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // wParam is the window that just lost the focus; it gets it back, so the tip never keeps the
    // keyboard.
    if (message == WM_SETFOCUS && wParam) {
        SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    // The tip lies over the item, so its mouse messages are handed to the control in the control's
    // coordinates. The wheel is left out because it carries screen coordinates. The casts to short
    // keep negative positions negative.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL && control) {
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(hwnd, control, &point, 1);
        return TreeList_WndProc(control, message, wParam, MAKELPARAM(point.x, point.y));
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(hwnd, kPrevProcProp);
        RemovePropA(hwnd, kOwnerProp);
    }
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

void TreeList_CreateTooltip(TreeListState *state)
{
    // Repeated calls keep the existing tooltip. With TL_STYLE_NOTOOLTIPS the handle stays null,
    // which TreeList_TipAtPoint takes as no tips at all.
    if (state->tooltip || (state->style & TL_STYLE_NOTOOLTIPS))
        return;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(state->hwnd, GWLP_HINSTANCE));
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               0, 0, 0, 0, state->hwnd, nullptr, instance, nullptr);
    if (!tip)
        return;
    TOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // A tracking tool appears only on TTM_TRACKACTIVATE, and with TTF_ABSOLUTE exactly at the
    // given position. TrackActivate must name the tool by the same window and id as here.
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = state->hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(state->hwnd);
    GetClientRect(state->hwnd, &tool.rect);
    // The text is not stored in the tooltip; it asks with TTN_GETDISPINFOA, which OnTipNotify
    // answers.
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // A maximum width also lets the tooltip break lines at line ends in the text; the value is
    // large enough that width alone hardly ever does.
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 10000);
    SetWindowLongPtrA(tip, GWLP_ID, kTooltipId);
    SetWindowLongPtrA(tip, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    LONG_PTR previous = SetWindowLongPtrA(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TooltipProc));
    SetPropA(tip, kPrevProcProp, reinterpret_cast<HANDLE>(previous));
    SetPropA(tip, kOwnerProp, state->hwnd);
    state->tooltip = tip;
}

static void TrackActivate(TreeListState *state, bool on)
{
    HWND tip = state->tooltip;
    if (!tip)
        return;
    TOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = state->hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(state->hwnd);
    POINT at = state->tipPoint;
    int released = TreeList_Unlock(state);
    // The position is sent before activation, so the tip does not flash up at its old place first.
    if (on)
        SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(tip, TTM_TRACKACTIVATE, on, reinterpret_cast<LPARAM>(&tool));
    TreeList_Relock(state, released);
}

void TreeList_HideTip(TreeListState *state)
{
    if (!state->tipItem && !state->tipShown)
        return;
    bool shown = state->tipShown;
    // The state is cleared before the tooltip is told, because its messages can come back into the
    // control. A delayed tip that never appeared needs only its timer stopped.
    state->tipItem = 0;
    state->tipColumn = 0;
    state->tipCountdown = 0;
    state->tipShown = false;
    KillTimer(state->hwnd, kTipTimer);
    if (shown)
        TrackActivate(state, false);
}

static bool StoreTipText(TreeListState *state, const char *text, size_t maxLength)
{
    size_t length = strnlen(text, maxLength);
    if (length + 1 > static_cast<size_t>(state->textBufferSize)) {
        // The size is rounded up to a multiple of 256: a text of 300 bytes needs 301 and gets 512,
        // so small growth does not reallocate each time.
        size_t size = (length + 1 + 255) / 256 * 256;
        char *grown = static_cast<char *>(realloc(state->textBuffer, size));
        // The old buffer stays valid and in place if there is no memory; only then does the call
        // fail.
        if (!grown)
            return false;
        state->textBuffer = grown;
        state->textBufferSize = static_cast<int>(size);
    }
    memcpy(state->textBuffer, text, length);
    state->textBuffer[length] = '\0';
    return true;
}

// Keeps the shown tip inside the work area of its monitor.
static void KeepTipOnScreen(TreeListState *state)
{
    RECT tip;
    if (!state->tooltip || !GetWindowRect(state->tooltip, &tip))
        return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromRect(&tip, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT &work = monitor.rcWork;
    int x = tip.left, y = tip.top;
    // Right and bottom are corrected first, left and top last. A tip larger than the work area
    // thus shows its beginning and runs over at the far side.
    if (tip.right > work.right)
        x -= tip.right - work.right;
    if (tip.bottom > work.bottom)
        y -= tip.bottom - work.bottom;
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    if (x != tip.left || y != tip.top)
        SetWindowPos(state->tooltip, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static void ShowTip(TreeListState *state)
{
    state->tipShown = true;
    // The tip must be active before it is moved, since its final size is known only once it has
    // its text. The timer then watches for the cursor leaving.
    TrackActivate(state, true);
    KeepTipOnScreen(state);
    SetTimer(state->hwnd, kTipTimer, kTipPeriod, nullptr);
}

// The text rectangle of an item or cell, its right edge inside the client.
static RECT TipRect(TreeListState *state, UINT item, int column)
{
    RECT rect = {};
    // As with TVM_GETITEMRECT, the item is passed in the first bytes of the rectangle that
    // receives the result.
    memcpy(&rect, &item, sizeof item);
    TreeList_GetItemRect(state, column > 0 ? 0x81 | (static_cast<UINT>(column) << 24) : 0x81, &rect);
    if (rect.right > state->clientWidth)
        rect.right = state->clientWidth;
    return rect;
}

void TreeList_TipAtPoint(TreeListState *state, UINT item, int column, UINT flags)
{
    bool overPart = column == 0 ? (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON)) != 0
                                : (flags & 0xFF0000) != 0;
    if (!item || !overPart || !state->tooltip) {
        TreeList_HideTip(state);
        return;
    }
    // The tip for this cell is shown or already counting down, so mouse moves within it neither
    // restart the delay nor make it flicker.
    if (item == state->tipItem && column == state->tipColumn)
        return;
    // From here on no tip is recorded, so each early return below leaves the control without one.
    TreeList_HideTip(state);
    RECT rect = TipRect(state, item, column);
    POINT at = {rect.left, rect.top};
    bool bold = (CellState(state, item, column) & TVIS_BOLD) != 0;
    int countdown = 0;
    const char *text;
    size_t maxLength = static_cast<size_t>(-1);
    if (state->exStyle & TL_EX_ASKTOOLTIP) {
        NMTREEVIEWA ask = {};
        FillEditItem(state, &ask.itemNew, item, column, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_CELL,
                     const_cast<char *>(TreeList_ItemText(state, item, column, true)));
        ask.ptDrag = at;
        // A zero answer, a null text or an item deleted meanwhile means no tip. Otherwise the
        // parent may have replaced the text and moved the position, still in client coordinates.
        if (!TreeList_NotifyParent(state, &ask.hdr, TLN_TOOLTIP) || !ask.itemNew.pszText || !TreeList_Item(state, item))
            return;
        text = ask.itemNew.pszText;
        at = ask.ptDrag;
        // The delay comes in milliseconds and is rounded up to whole ticks: 1200 gives (1200 +
        // 499) / 500 = 3 ticks, or 1500 ms.
        if ((ask.itemNew.mask & kDelayedTipMask) && ask.itemNew.lParam > 0)
            countdown = static_cast<int>((ask.itemNew.lParam + kTipTick - 1) / kTipTick);
    } else {
        text = TreeList_ItemText(state, item, column, true);
        if (!TreeList_Item(state, item))
            return;
        bool always = column == 0 && (state->style & TL_STYLE_INFOTIP);
        if (always)
            maxLength = kInfoTipMax;  // the item's text shown whether it fits or not
        HDC dc = GetDC(state->hwnd);
        int width = 0;
        if (dc) {
            width = TreeList_TextWidth(state, dc, item, column);
            // When no width is returned for a text that is not empty, the text is measured here in
            // the font it is drawn with.
            if (width == 0 && *text) {
                HGDIOBJ old = SelectObject(dc, bold ? state->boldFont : state->font);
                SIZE size = {};
                GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
                width = size.cx;
                SelectObject(dc, old);
            }
            ReleaseDC(state->hwnd, dc);
        }
        // A text that fits needs no tip. In a rectangle 100 wide, 95 + 4 is below 100 and shows
        // nothing, while 96 + 4 is not and brings the tip.
        if (!*text || (!always && width + 4 < rect.right - rect.left))
            return;
    }
    // The text is copied before the tip is shown, because the tooltip asks for the buffer during
    // activation.
    if (!*text || !StoreTipText(state, text, maxLength))
        return;
    ClientToScreen(state->hwnd, &at);
    state->tipPoint = at;
    state->tipFont = bold ? state->boldFont : state->font;
    state->tipItem = item;
    state->tipColumn = column;
    state->tipCountdown = countdown;
    if (countdown > 0)
        SetTimer(state->hwnd, kTipTimer, kTipTick, nullptr);
    else
        ShowTip(state);
}

static void TipUnderCursor(TreeListState *state)
{
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(state->hwnd, &cursor);
    UINT flags;
    int column;
    UINT item = TreeList_HitTest(state, cursor, &flags, &column);
    if (state->tipCountdown > 0) {
        // While ticks remain nothing else is checked. Only when the count reaches 0 does it matter
        // whether the cursor is still over the same cell; if not, the tip is dropped and the new
        // place is treated like a fresh mouse move.
        if (--state->tipCountdown > 0)
            return;
        if (item == state->tipItem && column == state->tipColumn) {
            ShowTip(state);
            return;
        }
        TreeList_HideTip(state);
    }
    TreeList_TipAtPoint(state, item, column, flags);
}

static void OnTipTimer(TreeListState *state)
{
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    // The tip itself counts as the control, since it covers the text it explains and would
    // otherwise hide itself at the first tick.
    if (under != state->hwnd && (!state->tooltip || under != state->tooltip)) {
        TreeList_HideTip(state);
        return;
    }
    TipUnderCursor(state);
}

static LRESULT OnTipNotify(TreeListState *state, NMHDR *record)
{
    if (record->code != TTN_GETDISPINFOA)
        return 0;
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(record);
    // The tooltip gets a pointer to the control's buffer, so the buffer must keep this text while
    // the tip is up.
    info->lpszText = state->textBuffer;
    // The font is set while the tooltip asks for its text, so bold and normal cells each get a tip
    // in their own font.
    if (state->tipFont)
        SendMessageA(state->tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(state->tipFont), FALSE);
    return 0;
}

// Dispatch -------------------------------------------------------------------------------

LRESULT TreeList_EditMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    switch (message) {
    case TLM_SETCOLUMNEDITMODE:
        return SetColumnEditMode(state, wParam, lParam);
    case TLM_SETCOLUMNEDITPARAM:
        return SetColumnEditParam(state, wParam, lParam);
    case TVM_EDITLABELA: {
        if (!(state->style & TL_STYLE_EDIT))
            return 0;
        UINT word = static_cast<UINT>(wParam);
        UINT item = TL_Handle(lParam);
        // 0xF5A5A503 edits column 3 as if Return had been pressed there and returns 1 or 0. Any
        // other word goes straight to the editor and the result is its window handle.
        if ((word & 0xFFFFFF00) == kEditMarkedForm) {
            POINT none = {0, 0};
            return TreeList_StartEditByTrigger(state, item, static_cast<int>(word & 0xFF), VK_RETURN, none) ? 1 : 0;
        }
        state->textChanged = false;
        return reinterpret_cast<LRESULT>(TreeList_StartEditor(state, item, word));
    }
    case TVM_ENDEDITLABELNOW:
        // A nonzero wParam cancels and zero saves. The caller gets 0 either way and does not learn
        // whether the text was stored.
        EndEdit(state, wParam ? kCancel : kSave);
        return 0;
    case WM_COMMAND:
        // The handle must match as well as the id; commands from an editor that has been replaced
        // stay unhandled.
        if (LOWORD(wParam) == kEditorId && state->editor && reinterpret_cast<HWND>(lParam) == state->editor) {
            OnEditorCommand(state, HIWORD(wParam));
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kTipTimer) {
            OnTipTimer(state);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto *record = reinterpret_cast<NMHDR *>(lParam);
        if (record && state->tooltip && record->hwndFrom == state->tooltip)
            return OnTipNotify(state, record);
        break;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        // The editor window remains after an edit, only hidden, so its handle alone does not show
        // that an edit is running.
        if (state->editor && IsWindowVisible(state->editor))
            return SendMessageA(state->editor, message, wParam, lParam);
        // Without an open editor a paste goes to the tree list itself; cut, copy and clear do
        // nothing but still count as handled.
        if (message == WM_PASTE)
            TreeList_Paste(state);
        return 0;
    }
    *handled = false;
    return 0;
}
