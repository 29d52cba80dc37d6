/*
 * Wraps the "TreeList" window class as an MFC-style control: methods pack their arguments into a
 * record on the stack, send it as a message, and cast the reply back to a handle, index or flag.
 * Items, columns and text live in the control's window, so the window must exist before the other
 * methods are used. Messages travel either through SendMessage or straight through the shared
 * TreeListDirectProc pointer, with Call choosing the path for helpers that serve both. Direct
 * methods depend on that pointer, which CreateDirect and CreateOverItemDirect fetch. The row
 * methods at the end translate a row number to an item handle first and then use the ordinary item
 * messages.
 */
#include "Controls/TreeList/TreeListCtrl.h"

#include "Framework/WinApp.h"

#include <cstring>

// One pointer serves all instances in the process. It stays null until FetchDirectProc stores the
// control's reply, and CallDirect answers 0 while it is null.
WNDPROC TreeListDirectProc = nullptr;

// The recorded base is the tree-control class the wrapper derives from, so
// that IsKindOf(RUNTIME_CLASS(CTreeCtrl)) holds for it.
IMPLEMENT_DYNAMIC(CTreeListCtrl, CTreeCtrl)

namespace {

// WS_VISIBLE is absent here but present in kOverItemStyle, so a window made by Create stays hidden
// unless the caller's style includes that bit or the window is shown later.
constexpr DWORD kCreateStyle = WS_CHILD | WS_HSCROLL | WS_VSCROLL;
constexpr DWORD kOverItemStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;
// Sent as the text length field beside caller strings without measuring them, so it is no promise
// that the string has that many bytes.
constexpr int kTextMax = 256;
constexpr WPARAM kOptionDirectProc = 11;

// TreeListColumnArg mask bits.
constexpr UINT kColFormat = 0x01;
constexpr UINT kColWidth = 0x02;
constexpr UINT kColText = 0x04;
constexpr UINT kColWeight = 0x08;
constexpr UINT kColMinWidth = 0x20;
constexpr UINT kColShaded = 0x10000000;
constexpr UINT kColCollapsed = 0x20000000;
constexpr UINT kColShare = 0x40000000;
constexpr UINT kColOwnerDraw = 0x80000000;
// Acts as "not given" for InsertColumn: with this value the minimum-width bit stays out of the
// mask. Other values, zero and negatives included, are sent.
constexpr int kDefaultMinWidth = 0x8000;

// The state bits a row insert and a cell change may set.
constexpr UINT kRowStateMask = 0xFF13;
// Narrower than the row mask by the high byte: a stateMask of 0xFFFF becomes 0xFF13 for a row
// insert but 0x13 for a cell change.
constexpr UINT kCellStateMask = 0x13;

LPARAM ColumnArg(TreeListColumnArg *arg) { return reinterpret_cast<LPARAM>(arg); }

} // namespace

// Creation ------------------------------------------------------------------------------

BOOL CTreeListCtrl::Create(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
    if (!TreeList_RegisterClass(AfxGetInstanceHandle()))
        return FALSE;
    return CWnd::CreateEx(exStyle, "TreeList", nullptr, style | kCreateStyle, rect, parent, id);
}

// Creates the control on the rectangle of an existing child of parent, found by itemId. That child
// is neither hidden nor destroyed here. Returns FALSE for a null parent, an unknown itemId or a
// failed creation.
BOOL CTreeListCtrl::PlaceOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId)
{
    if (!parent || !TreeList_RegisterClass(AfxGetInstanceHandle()))
        return FALSE;
    HWND item = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(itemId));
    if (!item)
        return FALSE;
    RECT rect;
    if (!::GetWindowRect(item, &rect))
        return FALSE;
    // GetWindowRect gives screen coordinates while a child window is placed in its parent's client
    // coordinates. The RECT is converted as two points, top-left and bottom-right.
    MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT *>(&rect), 2);
    if (!CWnd::CreateEx(exStyle, "TreeList", nullptr, style | kOverItemStyle, rect, parent, newId))
        return FALSE;
    ::SetWindowPos(m_hWnd, item, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    // The preceding call puts the new window directly behind the placeholder in z-order, which is
    // also the dialog's tab order, so keyboard navigation reaches it at the same place. Its result
    // does not affect the return value.
    return TRUE;
}

BOOL CTreeListCtrl::CreateOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId)
{
    return PlaceOverItem(exStyle, style, itemId, parent, newId);
}

// Must run after the window exists, because the pointer is the control's answer to a message. A
// non-null answer is kept for later controls; a null one is asked for again at the next direct
// creation.
void CTreeListCtrl::FetchDirectProc() const
{
    if (!TreeListDirectProc)
        TreeListDirectProc = reinterpret_cast<WNDPROC>(SendMessage(TLM_OPTION, kOptionDirectProc));
}

BOOL CTreeListCtrl::CreateDirect(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
    if (!Create(exStyle, style, rect, parent, id))
        return FALSE;
    FetchDirectProc();
    return TRUE;
}

BOOL CTreeListCtrl::CreateOverItemDirect(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId)
{
    if (!PlaceOverItem(exStyle, style, itemId, parent, newId))
        return FALSE;
    FetchDirectProc();
    return TRUE;
}

// Runs the control's procedure as a plain function call on the calling thread, without the thread
// switch or the subclass procedures that SendMessage would go through. A 0 result can also mean
// that the pointer has not been fetched, so a direct insert or search then yields a null handle.
LRESULT CTreeListCtrl::CallDirect(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!TreeListDirectProc)
        return 0;
    return TreeListDirectProc(m_hWnd, message, wParam, lParam);
}

LRESULT CTreeListCtrl::Call(bool direct, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return direct ? CallDirect(message, wParam, lParam) : SendMessage(message, wParam, lParam);
}

// Columns -------------------------------------------------------------------------------

int CTreeListCtrl::InsertColumn(int index, const char *text, int format, int width, int minWidth)
{
    TreeListColumnArg arg = {};
    if (text) {
        arg.mask |= kColText;
        arg.pszText = const_cast<char *>(text);
        arg.cchTextMax = kTextMax;
    }
    if (format >= 0) {
        arg.mask |= kColFormat | kColShaded | kColOwnerDraw;
        arg.fmt = format;
    }
    if (minWidth != kDefaultMinWidth) {
        arg.mask |= kColMinWidth;
        arg.minWidth = minWidth;
    }
    // The sign of width chooses its meaning: 120 sends a width of 120, while -3 sends a weight of
    // 3. Zero counts as a width.
    if (width >= 0) {
        arg.mask |= kColWidth;
        arg.cx = width;
    } else {
        arg.mask |= kColWeight;
        arg.cx = -width;
    }
    return static_cast<int>(SendMessage(TLM_INSERTCOLUMN, static_cast<WPARAM>(index), ColumnArg(&arg)));
}

// Null text is replaced before strlen runs, since strlen must not receive a null pointer. Unlike
// InsertColumn, the length sent is the measured one.
BOOL CTreeListCtrl::SetColumnText(int column, const char *text)
{
    TreeListColumnArg arg = {};
    arg.mask = kColText;
    arg.pszText = const_cast<char *>(text ? text : "");
    arg.cchTextMax = static_cast<int>(strlen(arg.pszText));
    return static_cast<BOOL>(SendMessage(TLM_SETCOLUMN, static_cast<WPARAM>(column), ColumnArg(&arg)));
}

// Works on the header window inside the control, shared by the image and bitmap setters. Does
// nothing if there is no header or the column cannot be read.
void CTreeListCtrl::SetHeaderFormat(int column, UINT infoMask, int formatBit, bool on, BOOL right, int image,
                                    HBITMAP bitmap)
{
    HWND header = reinterpret_cast<HWND>(SendMessage(TLM_GETHEADER));
    if (!header)
        return;
    // The current format is read first because writing HDI_FORMAT replaces the whole fmt value;
    // building it from scratch would lose the alignment and text bits.
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    if (!::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return;
    item.fmt = on ? item.fmt | formatBit : item.fmt & ~formatBit;
    // Tests the lowest bit of right, so TRUE puts the picture on the right but a BOOL of 2 does
    // not.
    item.fmt = right & 1 ? item.fmt | HDF_BITMAP_ON_RIGHT : item.fmt & ~HDF_BITMAP_ON_RIGHT;
    // infoMask tells the header which of the two fields below to take. Both are filled, and the
    // one not named by the mask is ignored.
    item.mask = HDI_FORMAT | infoMask;
    item.iImage = image;
    item.hbm = bitmap;
    ::SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

void CTreeListCtrl::SetColumnImage(int column, int image, BOOL right)
{
    // An index of -1 still keeps the image flag on, as it is the common controls' value for asking
    // the owner for the image. Smaller values, such as -2, turn the flag off.
    SetHeaderFormat(column, HDI_IMAGE, HDF_IMAGE, image >= -1, right, image, nullptr);
}

void CTreeListCtrl::SetColumnBitmap(int column, HBITMAP bitmap, BOOL right)
{
    SetHeaderFormat(column, HDI_BITMAP, HDF_BITMAP, bitmap != nullptr, right, 0, bitmap);
}

// The flag goes into mask in both cases and into fmt only when turned on. Switching off therefore
// sends the mask bit with a zero value, which differs from not mentioning the flag.
BOOL CTreeListCtrl::SetColumnFlag(int column, int flag, BOOL on)
{
    TreeListColumnArg arg = {};
    arg.mask = static_cast<UINT>(flag);
    arg.fmt = on ? flag : 0;
    return static_cast<BOOL>(SendMessage(TLM_SETCOLUMN, static_cast<WPARAM>(column), ColumnArg(&arg)));
}

BOOL CTreeListCtrl::SetColumnShaded(int column, BOOL on) { return SetColumnFlag(column, static_cast<int>(kColShaded), on); }

BOOL CTreeListCtrl::SetColumnOwnerDraw(int column, BOOL on)
{
    return SetColumnFlag(column, static_cast<int>(kColOwnerDraw), on);
}

// A negative width or share is left out of the request. share has three cases: negative omits it,
// 0 sends the mask bit with the value off, positive sends it on. For example, collapsed TRUE,
// width 50 and share 0 give mask 0x60000002, fmt 0x20000000 and cx 50.
BOOL CTreeListCtrl::CollapseColumn(int column, BOOL collapsed, int width, int share)
{
    TreeListColumnArg arg = {};
    arg.mask = kColCollapsed;
    arg.fmt = collapsed ? static_cast<int>(kColCollapsed) : 0;
    if (width >= 0) {
        arg.mask |= kColWidth;
        arg.cx = width;
    }
    if (share >= 0) {
        arg.mask |= kColShare;
        if (share > 0)
            arg.fmt |= static_cast<int>(kColShare);
    }
    return static_cast<BOOL>(SendMessage(TLM_SETCOLUMN, static_cast<WPARAM>(column), ColumnArg(&arg)));
}

// Items ---------------------------------------------------------------------------------

static void FillItem(TVITEMA *item, UINT mask, const char *text, int image, int selectedImage, UINT state,
                     UINT stateMask, LPARAM lParam)
{
    // Copies every field regardless of mask; the mask tells the receiver which ones count, so
    // callers may pass fillers for the rest. cchTextMax, hItem and cChildren are left to the
    // caller.
    item->mask = mask;
    item->pszText = const_cast<char *>(text);
    item->iImage = image;
    item->iSelectedImage = selectedImage;
    item->state = state;
    item->stateMask = stateMask;
    item->lParam = lParam;
}

// Adapts a plain two-text compare to the control's callback form. The caller's function arrives as
// the compare data, and the arguments are swapped: with sibling "b" and new text "a" it is called
// as compare("a", "b").
int CALLBACK CTreeListCtrl::CompareTrampoline(HWND, HTREEITEM, const char *siblingText, const char *newText,
                                              LPARAM, LPARAM compareData)
{
    auto compare = reinterpret_cast<TreeListTextCompare>(compareData);
    return compare(newText, siblingText);
}

// A sorted insert whose item value travels in iIntegral (the lParam field
// holds the compare data).  iIntegral is an int: a value wider than that (a
// pointer in the 64-bit build) is stored after the insert.
HTREEITEM CTreeListCtrl::InsertSorted(bool direct, UINT mask, const char *text, int image, int selectedImage,
                                      UINT state, UINT stateMask, LPARAM lParam, TreeListInsertCompare compare,
                                      HTREEITEM parent, LPARAM compareData)
{
    // item and itemex are overlapping views of the same storage. FillItem writes the common fields
    // through item, and iIntegral lies beyond them in itemex, so neither overwrites the other.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(TLI_SORTCB));
    // TVIF_PARAM is removed because lParam now carries the compare data, and TLIF_PARAMININTEGRAL
    // marks the item value as being in iIntegral.
    FillItem(&insert.item, (mask & ~TVIF_PARAM) | TLIF_PARAMININTEGRAL, text, image, selectedImage, state,
             stateMask, compareData);
    // Without TVIF_PARAM the value is 0, whatever lParam the caller passed.
    LPARAM value = mask & TVIF_PARAM ? lParam : 0;
    insert.itemex.iIntegral = static_cast<int>(value);
    insert.item.hItem = reinterpret_cast<HTREEITEM>(compare);  // the control's compare callback
    auto item = reinterpret_cast<HTREEITEM>(
        Call(direct, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // The int is widened again and compared to detect lost bits. A value of 0x100000005 travels as
    // 5, differs, and is sent whole by the second message; -1 survives sign extension and needs
    // none. The compare callback must not count on the full value of the new item during the
    // insert.
    if (item && static_cast<LPARAM>(insert.itemex.iIntegral) != value)
        Call(direct, TLM_SETITEMDATA, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(item));
    return item;
}

HTREEITEM CTreeListCtrl::InsertItemSorted(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                          UINT stateMask, LPARAM lParam, TreeListTextCompare compare,
                                          HTREEITEM parent)
{
    // The trampoline calls this pointer without checking it, so a null one has to be stopped here.
    if (!compare)
        return nullptr;
    return InsertSorted(false, mask, text, image, selectedImage, state, stateMask, lParam, CompareTrampoline, parent,
                        reinterpret_cast<LPARAM>(compare));
}

HTREEITEM CTreeListCtrl::InsertItemSortedBy(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                            UINT stateMask, LPARAM compareData, TreeListInsertCompare compare,
                                            HTREEITEM parent)
{
    // The caller's LPARAM is compare data, not an item value, so TVIF_PARAM is dropped and the
    // item gets 0. InsertItemSortedByEx takes both separately.
    return InsertSorted(false, mask & ~TVIF_PARAM, text, image, selectedImage, state, stateMask, 0, compare, parent,
                        compareData);
}

HTREEITEM CTreeListCtrl::InsertItemSortedByEx(UINT mask, const char *text, int image, int selectedImage,
                                              UINT state, UINT stateMask, LPARAM lParam,
                                              TreeListInsertCompare compare, HTREEITEM parent, LPARAM compareData)
{
    return InsertSorted(false, mask, text, image, selectedImage, state, stateMask, lParam, compare, parent,
                        compareData);
}

HTREEITEM CTreeListCtrl::InsertItemDirect(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                          UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter)
{
    // No sorting takes place here, so lParam keeps its usual role as the item value and the
    // position comes from insertAfter.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    FillItem(&insert.item, mask | TLIF_DEFERRED, text, image, selectedImage, state, stateMask, lParam);
    return reinterpret_cast<HTREEITEM>(CallDirect(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM CTreeListCtrl::InsertItemSortedByDirect(UINT mask, const char *text, int image, int selectedImage,
                                                  UINT state, UINT stateMask, LPARAM compareData,
                                                  TreeListInsertCompare compare, HTREEITEM parent)
{
    return InsertSorted(true, (mask & ~TVIF_PARAM) | TLIF_DEFERRED, text, image, selectedImage, state, stateMask, 0,
                        compare, parent, compareData);
}

HTREEITEM CTreeListCtrl::InsertItemSortedByExDirect(UINT mask, const char *text, int image, int selectedImage,
                                                    UINT state, UINT stateMask, LPARAM lParam,
                                                    TreeListInsertCompare compare, HTREEITEM parent,
                                                    LPARAM compareData)
{
    return InsertSorted(true, mask, text, image, selectedImage, state, stateMask, lParam, compare, parent,
                        compareData);
}

int CTreeListCtrl::SetItemExVia(bool direct, HTREEITEM item, int column, UINT mask, const char *text, int image,
                                int selectedImage, UINT state, UINT stateMask, LPARAM lParam)
{
    TVITEMA record = {};
    FillItem(&record, mask | TLIF_CELL, text, image, selectedImage, state, stateMask, lParam);
    record.hItem = item;
    // With TLIF_CELL in the mask, cChildren carries the column number instead of a child count.
    record.cChildren = column;
    record.cchTextMax = text ? kTextMax : 0;
    return static_cast<int>(Call(direct, TLM_SETITEMEX, 0, reinterpret_cast<LPARAM>(&record)));
}

int CTreeListCtrl::SetItemEx(HTREEITEM item, int column, UINT mask, const char *text, int image, int selectedImage,
                             UINT state, UINT stateMask, LPARAM lParam)
{
    return SetItemExVia(false, item, column, mask, text, image, selectedImage, state, stateMask, lParam);
}

int CTreeListCtrl::SetItemExDirect(HTREEITEM item, int column, UINT mask, const char *text, int image,
                                   int selectedImage, UINT state, UINT stateMask, LPARAM lParam)
{
    return SetItemExVia(true, item, column, mask | TLIF_DEFERRED, text, image, selectedImage, state, stateMask,
                        lParam);
}

int CTreeListCtrl::CountItems(HTREEITEM item, UINT mask, UINT state, UINT stateMask, LPARAM lParam, int image)
{
    TVITEMA match = {};
    // The record serves as a pattern here: mask selects the fields to match, and the
    // selected-image field is a filler of 0.
    FillItem(&match, mask, nullptr, image, 0, state, stateMask, lParam);
    match.hItem = item;
    return static_cast<int>(SendMessage(TLM_COUNTITEMS, 0, reinterpret_cast<LPARAM>(&match)));
}

HTREEITEM CTreeListCtrl::FindItemTextVia(bool direct, HTREEITEM start, UINT flags, int column, const char *text,
                                         LPARAM itemData, UINT state, UINT stateMask)
{
    // Initialised by position, so the order must follow the declaration of TreeListFindArg. The
    // text pointer is passed on as it is, null included.
    TreeListFindArg arg = {flags, column, state, stateMask, itemData, text};
    return reinterpret_cast<HTREEITEM>(
        Call(direct, TLM_FINDITEMTEXT, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&arg)));
}

HTREEITEM CTreeListCtrl::FindItemText(HTREEITEM start, UINT flags, int column, const char *text, LPARAM itemData,
                                      UINT state, UINT stateMask)
{
    return FindItemTextVia(false, start, flags, column, text, itemData, state, stateMask);
}

HTREEITEM CTreeListCtrl::FindItemTextDirect(HTREEITEM start, UINT flags, int column, const char *text,
                                            LPARAM itemData, UINT state, UINT stateMask)
{
    return FindItemTextVia(true, start, flags, column, text, itemData, state, stateMask);
}

CImageList *CTreeListCtrl::CreateDragImage(HTREEITEM item, int value)
{
    auto list = reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_CREATEDRAGIMAGE, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(item)));
    if (!list)
        return nullptr;
    // The caller receives a heap-allocated wrapper and has to delete it; no reference is kept
    // here.
    auto *wrapper = new CImageList;
    wrapper->Attach(list);
    return wrapper;
}

// Rows ----------------------------------------------------------------------------------

static HTREEITEM ItemHandle(UINT_PTR number) { return reinterpret_cast<HTREEITEM>(number); }

// The text (when given), the image as both images (when not negative) and
// the state (when not negative) of a row's item or cell.
static void FillRowFields(TVITEMA *item, const char *text, int image, int state, UINT stateMask)
{
    // Bits are added to the existing mask, so the record's mask must be set before this runs. Null
    // text, image -1 or state -1 leave their fields out, while image 0 and state 0 are real
    // values.
    if (text) {
        item->mask |= TVIF_TEXT;
        item->pszText = const_cast<char *>(text);
        item->cchTextMax = kTextMax;
    }
    if (image >= 0) {
        item->mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        item->iImage = item->iSelectedImage = image;
    }
    if (state >= 0) {
        item->mask |= TVIF_STATE;
        item->state = static_cast<UINT>(state);
        item->stateMask = stateMask;
    }
}

// Returns the new item's row, or -1 if the insert fails. The row is asked for afterwards because
// an insert at a row that does not exist goes to the end, not to the number requested.
int CTreeListCtrl::InsertRow(int row, const char *text, int image, int state, UINT stateMask)
{
    TVINSERTSTRUCTA insert = {};
    HTREEITEM at = ItemHandle(static_cast<UINT_PTR>(SendMessage(TLM_GETROWITEM, 0, row)));
    // When the row exists, its own item is passed as hParent and TLI_BEFOREPARENT makes it the
    // reference to insert before, not a parent to insert under. Otherwise the new item is appended
    // at the root.
    insert.hParent = at ? at : TVI_ROOT;
    insert.hInsertAfter = at ? ItemHandle(TLI_BEFOREPARENT) : TVI_LAST;
    FillRowFields(&insert.item, text, image, state, stateMask & kRowStateMask);
    auto item = SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    if (!item)
        return -1;
    return static_cast<int>(SendMessage(TLM_GETITEMROW, 0, item));
}

// Prepares a record addressing one cell by row and column. FALSE means the row has no item, and
// the record is then left untouched.
BOOL CTreeListCtrl::RowCellRecord(int row, int column, UINT mask, TVITEMA *record) const
{
    auto item = static_cast<UINT_PTR>(SendMessage(TLM_GETROWITEM, 0, row));
    if (!item)
        return FALSE;
    record->mask = mask;
    record->hItem = ItemHandle(item);
    record->cChildren = column;
    return TRUE;
}

BOOL CTreeListCtrl::SetRowCell(int row, int column, const char *text, int image, int state, UINT stateMask)
{
    TVITEMA change = {};
    // This has to come before FillRowFields, because RowCellRecord assigns mask and would wipe out
    // bits added earlier.
    if (!RowCellRecord(row, column, TLIF_CELL | TVIF_HANDLE, &change))
        return FALSE;
    FillRowFields(&change, text, image, state, stateMask & kCellStateMask);
    return SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)) ? TRUE : FALSE;
}

BOOL CTreeListCtrl::GetRowText(int row, char *buffer, int size, int column)
{
    if (!buffer || size <= 0)
        return FALSE;
    // Cleared before the lookup so that a caller who ignores a FALSE result still reads a
    // terminated, empty string.
    buffer[0] = '\0';
    TVITEMA request = {};
    if (!RowCellRecord(row, column, TVIF_TEXT | TLIF_CELL, &request))
        return FALSE;
    request.pszText = buffer;
    request.cchTextMax = size;
    BOOL ok = SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request)) ? TRUE : FALSE;
    // The control may answer with its own text in place of the buffer.
    if (ok && request.pszText && request.pszText != buffer) {
        // strncpy adds no terminator when the source fills the count, hence the explicit one
        // below. With size 8 at most 7 characters are copied and buffer[7] ends the string; with
        // size 1 nothing is copied and the result is empty. Longer text is cut while the method
        // still returns TRUE.
        strncpy(buffer, request.pszText, static_cast<size_t>(size) - 1);
        buffer[size - 1] = '\0';
    }
    return ok;
}
