// Records and internal operations of the "TreeList" control, shared by its
// units: the window procedure (TreeList.cpp), the columns and header
// (TreeListColumns.cpp), the item operations (TreeListItems.cpp), the tree
// operations (TreeListTree.cpp), the selection (TreeListSelection.cpp), the
// repaint and scroll-bar helpers (TreeListRepaint.cpp) and the lock with its
// deferred-operation queue (TreeListDeferred.cpp).
#pragma once

#include "Controls/TreeList/TreeList.h"

#include <cstdint>

// TreeListItem::callbackFlags and TreeListCell::callbackFlags.
constexpr BYTE TLCB_TEXT = 0x01;
constexpr BYTE TLCB_IMAGE = 0x02;
constexpr BYTE TLCB_SELECTEDIMAGE = 0x20;
constexpr BYTE TLCB_CHILDREN = 0x40;

// TreeListItem::flags and TreeListCell::flags.
constexpr BYTE TLF_BUTTONFOLLOWS = 0x01;  // the expand button follows the real children
constexpr BYTE TLF_BUTTON = 0x02;         // the expand button is shown
constexpr BYTE TLF_HASIMAGE = 0x04;
constexpr BYTE TLF_HOT = 0x08;
constexpr BYTE TLF_TEXTCOLOR = 0x10;
constexpr BYTE TLF_BKCOLOR = 0x20;
constexpr BYTE TLF_FOCUSMARK = 0x40;
constexpr BYTE TLF_LINEDOWN = 0x80;       // a later sibling follows in the rows

constexpr UINT TL_STATE_HIDDEN = 0x4000;  // with TL_EX_HIDEITEMS
constexpr int TL_IMAGE_NONE = -2;
constexpr int TL_IMAGE_CALLBACK = -1;

// Window styles as the control reads them.
constexpr DWORD TL_STYLE_BUTTONS = 0x01;
constexpr DWORD TL_STYLE_LINES = 0x02;
constexpr DWORD TL_STYLE_ROOTLINES = 0x04;
constexpr DWORD TL_STYLE_EDIT = 0x08;
constexpr DWORD TL_STYLE_NODRAG = 0x10;
constexpr DWORD TL_STYLE_SHOWSELECTION = 0x20;
constexpr DWORD TL_STYLE_NOTOOLTIPS = 0x80;
constexpr DWORD TL_STYLE_CHECKBOXES = 0x100;
constexpr DWORD TL_STYLE_TRACKSELECT = 0x200;
constexpr DWORD TL_STYLE_INFOTIP = 0x800;
constexpr DWORD TL_STYLE_FULLROWHIT = 0x1000;
constexpr DWORD TL_STYLE_SINGLEEXPAND = 0x400;
constexpr DWORD TL_STYLE_NOSCROLL = 0x2000;
constexpr DWORD TL_STYLE_EVENHEIGHT = 0x4000;
constexpr DWORD TL_STYLE_DRAGITEMS = 0x8000;

// Extended style bits.
constexpr DWORD TL_EX_MULTISELECT = 0x2;
constexpr DWORD TL_EX_NOHSCROLL = 0x20;
constexpr DWORD TL_EX_TABTOPARENT = 0x40;
constexpr DWORD TL_EX_RADIO = 0x2000;
constexpr DWORD TL_EX_HIDEITEMS = 0x200;
constexpr DWORD TL_EX_VSCROLLALWAYS = 0x400;
constexpr DWORD TL_EX_COLUMNWIDTHNOTIFY = 0x800;
constexpr DWORD TL_EX_DRAGCOLUMNS = 0x1000;
constexpr DWORD TL_EX_ODDHEIGHT = 0x4000;
constexpr DWORD TL_EX_SINGLECHECK = 0x8000;
constexpr DWORD TL_EX_GRID = 0x10000;
constexpr DWORD TL_EX_ALTROWS = 0x20000;
constexpr DWORD TL_EX_CELLSELECT = 0x40000;
constexpr DWORD TL_EX_FULLROW = 0x80000;
constexpr DWORD TL_EX_ASKTOOLTIP = 0x100000;
constexpr DWORD TL_EX_EXPANDEDIMAGE = 0x200000;
constexpr DWORD TL_EX_NOSEARCH = 0x400000;
constexpr DWORD TL_EX_NOHEADERSIZE = 0x800000;
constexpr DWORD TL_EX_NOHEADER = 0x1000000;
constexpr DWORD TL_EX_DISABLEDSHADE = 0x2000000;
constexpr DWORD TL_EX_TREEAREA = 0x4000000;
constexpr DWORD TL_EX_SHAREDSIZING = 0x8000000;
constexpr DWORD TL_EX_CTRLHOMEEND = 0x10000000;
constexpr DWORD TL_EX_CALLERLISTS = 0x20000000;
constexpr DWORD TL_EX_CLICKEDIT = 0x40000000;
constexpr DWORD TL_EX_CLICKSELECTSALL = 0x80000000;

constexpr int TL_COLORS = 18;
constexpr int TL_COLOR_BK = 0;
constexpr int TL_COLOR_ODDROW = 1;
constexpr int TL_COLOR_EVENROW = 2;
constexpr int TL_COLOR_GRID = 3;
constexpr int TL_COLOR_TEXT = 4;
constexpr int TL_COLOR_LINE = 5;
constexpr int TL_COLOR_BUTTONFRAME = 6;
constexpr int TL_COLOR_HOTTEXT = 7;
constexpr int TL_COLOR_FULLROW = 8;
constexpr int TL_COLOR_FULLROWEVEN = 9;
constexpr int TL_COLOR_INSERTMARK = 10;
constexpr int TL_COLOR_BUTTONFILL = 11;
constexpr int TL_COLOR_SHADED = 12;
constexpr int TL_COLOR_SHADEDODD = 13;
constexpr int TL_COLOR_SHADEDEVEN = 14;
constexpr int TL_COLOR_DISABLEDBELOW = 15;
constexpr int TL_COLOR_FIXEDLINE = 16;
constexpr int TL_COLOR_INACTIVESEL = 17;

// Image list kinds.
constexpr int TL_LIST_NORMAL = 0;
constexpr int TL_LIST_STATE = 2;
constexpr int TL_LIST_CHECKCOLUMN = 3;
constexpr int TL_LIST_FOURTH = 4;
constexpr int TL_LIST_HEADER = 5;
constexpr int TL_LISTS = 6;
// The state list value that asks for the built-in check boxes.
#define TL_BUILTIN_CHECKBOXES (reinterpret_cast<HIMAGELIST>(1))

constexpr int TL_OPTIONS = 17;  // options 1..16

struct TreeListItem {
    LPARAM lParam;
    char *text;
    UINT state;
    int image;
    int selectedImage;
    int textWidth;
    UINT firstChild, lastChild;
    UINT previous, next;
    UINT row;  // 1 + index in the rows, 0 when not in them
    UINT parent;
    WORD level;
    WORD textLength;
    BYTE callbackFlags;
    BYTE flags;
    BYTE reserved[2];
    COLORREF backColor;
    COLORREF textColor;
    // the caller-defined extra bytes follow
};

struct TreeListCell {
    char *text;
    UINT state;
    int image;
    int textWidth;
    WORD textLength;
    BYTE callbackFlags;
    BYTE flags;
    COLORREF backColor;
    COLORREF textColor;
};

struct TreeListColumn {
    LPARAM editData;
    int editParam;
    short nominalWidth;
    short width;
    short minWidth;
    short savedWidth;
    BYTE hasMin;
    BYTE weight;
    BYTE nextColumn;
    BYTE position;
    BYTE align;
    BYTE editMode;
    BYTE editFlags;
    BYTE reserved1;
    BYTE editByte1, editByte2;
    BYTE flagA;
    BYTE flagB;
};

struct TreeListDeferredOp {
    TreeListDeferredOp *next;
    UINT_PTR arg1;
    UINT_PTR arg2;
    int operation;
};

// Deferred operations (run on the window's thread by TLM_RUNDEFERRED).
enum TreeListDeferredKind {
    TLOP_SETSTATE = 1,
    TLOP_SETSTATEQUIET = 2,
    TLOP_EXPAND = 3,
    TLOP_SELCHANGED = 4,
    TLOP_HSCROLLPOS = 5,
    TLOP_FIRSTROW = 6,
    TLOP_HSCROLLBAR = 7,
    TLOP_VSCROLLBAR = 8,
    TLOP_REBUILDROWS = 9,
    TLOP_REPAINTCELL = 10,
    TLOP_REPAINTALL = 11,
    TLOP_REPAINTROW = 12,
};

struct TreeListState {
    HWND hwnd;
    CRITICAL_SECTION lock;
    int lockDepth;     // levels taken by the lock's holder; changed only by it
    DWORD lockHolder;  // the thread holding the lock, 0 when free
    DWORD ownerThread;

    LPARAM ownerDrawFunction;  // option 8
    LPARAM ownerDrawValue;     // option 9

    HIMAGELIST lists[TL_LISTS];  // by kind; kind 1 unused
    bool ownsList[TL_LISTS];
    bool fourthApart;            // the fourth list does not follow the normal one
    int stateImageWidth, stateImageHeight;
    int checkImageWidth, checkImageHeight;
    int imageWidth, imageHeight;
    int fourthImageWidth, fourthImageHeight;

    HFONT font;
    HFONT boldFont;
    HFONT ownBoldFont;  // created by the control; deleted by it
    int textHeight;
    int ascent;
    bool fixedPitch;
    int ellipsisWidth, boldEllipsisWidth;

    HWND editor;
    HWND header;
    HWND tooltip;

    COLORREF colors[TL_COLORS];
    bool colorSet[TL_COLORS];

    int rowHeight;
    bool rowHeightSet;
    int indent;
    UINT options[TL_OPTIONS];

    // Visible rows: item numbers in display order.
    UINT rowCount;
    UINT *rows;

    // The vertical scroll bar's last update: its time, rows and page.
    DWORD vScrollTick;
    UINT vScrollRows;
    int vScrollWhole;

    TreeListDeferredOp *queueHead, *queueTail;
    bool deferredPosted;
    bool runningDeferred;  // TLM_RUNDEFERRED is draining the queue
    // Operations queued when no node could be allocated.
    bool lostRefresh;
    bool lostSelChange;
    UINT_PTR lostSelItem, lostSelParam;

    // Item table: slots 1..capacity; slot 0 stays empty.
    TreeListItem **items;
    TreeListCell **cells[TL_MAX_COLUMNS];  // columns 1..31
    uint64_t *usedSlots;                   // bit per slot, for the free-slot search
    UINT capacity;
    UINT itemCount;
    UINT lastUsed;
    int extraSize;

    UINT firstRoot, lastRoot;
    UINT lastChecked;

    int hScrollPos;
    int firstRow;
    int clientWidth, clientHeight;
    int rowsAreaHeight;
    int wholeRows;
    int partialRows;

    DWORD style;
    DWORD exStyle;
    int headerHeight;
    int columnCount;

    // Columns.
    TreeListColumn columns[TL_MAX_COLUMNS];
    COLORREF columnTextColors[TL_MAX_COLUMNS];
    int weightedCount;
    int weightedSum;  // nominal widths of the weighted columns
    int fixedSum;     // widths of the fixed columns
    int flagACount;
    BYTE order[TL_MAX_COLUMNS + 1];
    int edges[TL_MAX_COLUMNS + 2];
    WORD mergeRequested, mergeEffective;

    // Selection and marks.
    UINT selectedCount;
    UINT selectedItem;
    int selectedColumn;
    UINT focusItem;
    int focusColumn;
    UINT hotItem;
    int hotColumn;
    int editColumn;  // -1 while no edit runs
    UINT insertMarkItem;

    // Text buffers: tooltip and editor texts (grown as needed), and the two
    // buffers that TVN_GETDISPINFOA fills (item and cell).
    char *textBuffer;
    int textBufferSize;
    char dispText[2][260];

    // Painting (TreeListPaint.cpp).
    HANDLE treeTheme;    // the "TREEVIEW" theme, null without visual styles
    HANDLE buttonTheme;  // the "BUTTON" theme of the built-in check boxes
    bool themed;
    HIMAGELIST classicChecks;  // the drawn check boxes when no theme draws them
    int widestRow;
    UINT dropTarget;  // the drop mark's row item (TL_LAST: below the last row)
    int dropMarkHeight;  // the mark's height in the row (the whole row at most)
    int dropMarkOffset;  // its distance from the row's top

    // Dragging (TreeListDrag.cpp).
    BYTE dragCandidate;     // armed by a press: bit 0 left button, bit 1 right
    UINT dragCandidateItem;
    int dragCandidateColumn;
    POINT dragDetectPoint;  // where the press armed the candidate
    UINT dragItem;          // non-zero while an internal drag runs
    BYTE dragFlags;         // 0x01 started with the left button, 0x80 by TLM_BEGINDRAG
    UINT dragKeys;          // the key state and position of the last drag move
    POINT dragPoint;
    int hoverTicks;         // ticks of timer 14608 over the same target
    BYTE autoScrollMode;
    int autoScrollTicks;

    // Input (TreeListInput.cpp).
    UINT anchorItem;
    bool anchorByCtrlClick;
    UINT hoverCheckItem;
    int hoverCheckColumn;
    UINT pressedCheckItem;
    int pressedCheckColumn;
    bool checkPressed;     // the hovered check box is held down
    bool pendingClick;     // a plain press on a selected item, decided at the release
    bool pendingEdit;      // the release starts an edit
    int pendingEditColumn;
    DWORD lastPressTime;
    POINT lastPressPoint;
    bool ignoreNextChar;   // the parent handled the last key
    bool trackingLeave;

    // In-place editing and tooltips (TreeListEdit.cpp).
    UINT editItem;
    int editorKind;        // TL_EDITOR_*
    DWORD editSelection;
    bool textChanged;
    bool editTextAsked;    // the edited text came from the parent
    UINT tipItem;
    int tipColumn;
    int tipCountdown;
    POINT tipPoint;
    HFONT tipFont;
    bool tipShown;

    bool redrawOff;
    bool busy;
    bool rootLines;
    bool enabled;
    bool hasFocus;
    bool noExpandNotify;
    BYTE iconHalfSize;
};

// The default colour table computed from system colours (GetSysColor or a
// stand-in).
void TreeList_DefaultColors(DWORD(WINAPI *systemColor)(int), COLORREF *defaults);

// Item access ------------------------------------------------------------

// Low 32 bits of a handle, as the control reads item arguments.
inline UINT TL_Handle(const void *handle) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(handle)); }
inline UINT TL_Handle(LPARAM value) { return static_cast<UINT>(value); }
inline HTREEITEM TL_ItemHandle(UINT item) { return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item)); }
constexpr UINT TL_ROOT = 0xFFFF0000;
constexpr UINT TL_FIRST = 0xFFFF0001;
constexpr UINT TL_LAST = 0xFFFF0002;
constexpr UINT TL_SORT = 0xFFFF0003;

// The live item of a number, or null for 0, a number beyond the table or an
// empty slot.
inline TreeListItem *TreeList_Item(const TreeListState *state, UINT item)
{
    return item != 0 && item <= state->capacity ? state->items[item] : nullptr;
}
TreeListCell *TreeList_Cell(const TreeListState *state, UINT item, int column);
// The cell of a live item and a column 1..columnCount-1, created when missing
// (with the item's focus and bold bits); null on allocation failure.
TreeListCell *TreeList_CellCreate(TreeListState *state, UINT item, int column);
void TreeList_FreeCell(TreeListCell *cell);
// The caller-defined extra bytes of an item.
inline BYTE *TreeList_ItemExtra(TreeListItem *entry) { return reinterpret_cast<BYTE *>(entry + 1); }
// Replaces a stored text (null = none); returns false when memory fails.
bool TreeList_StoreText(char **stored, WORD *storedLength, const char *text);
bool TreeList_IsChecked(const TreeListState *state, UINT itemState);
int TreeList_CompareNoCase(const char *a, const char *b);

// Lock, notifications and deferred operations (TreeListDeferred.cpp) -----

// The window's lock is recursive (the window procedure calls itself while
// holding it); lockDepth counts the levels its holder took, so that the
// holder can release all of them around a call that may wait for another
// thread and take them again afterwards.
class TreeListLock {
public:
    explicit TreeListLock(TreeListState *state) : m_state(state)
    {
        EnterCriticalSection(&state->lock);
        if (state->lockDepth++ == 0)
            state->lockHolder = GetCurrentThreadId();
    }
    ~TreeListLock()
    {
        if (--m_state->lockDepth == 0)
            m_state->lockHolder = 0;
        LeaveCriticalSection(&m_state->lock);
    }
    TreeListLock(const TreeListLock &) = delete;
    TreeListLock &operator=(const TreeListLock &) = delete;

private:
    TreeListState *m_state;
};

// Releases every level of the lock the calling thread holds (none when it
// holds none); returns their number for TreeList_Relock.
int TreeList_Unlock(TreeListState *state);
void TreeList_Relock(TreeListState *state, int released);
// Sends WM_NOTIFY with the record to the parent, with the lock released
// around the call; fills hwndFrom, idFrom and code.
LRESULT TreeList_NotifyParent(TreeListState *state, NMHDR *record, int code);
// Fills an NMTREEVIEWA item part for an item (or a cell with column > 0).
void TreeList_FillNotifyItem(TreeListState *state, TVITEMA *out, UINT item, int column);
void TreeList_QueueDeferredOp(TreeListState *state, int operation, UINT_PTR arg1, UINT_PTR arg2);
int TreeList_RunDeferred(TreeListState *state);
// The allocator of queue nodes (calloc unless replaced; null restores it).
void TreeList_SetDeferredAllocator(void *(*allocate)(size_t count, size_t size));
void TreeList_FreeDeferred(TreeListState *state);
// Asks the parent for what an item or cell keeps as a callback
// (TVN_GETDISPINFOA with the requested TVIF_ bits); false when the item
// went away meanwhile.
bool TreeList_AskDispInfo(TreeListState *state, UINT item, int column, UINT mask,
                          NMTVDISPINFOA *answer);
// The text of an item (column 0) or cell, asked from the parent for callback
// texts; an empty text for a missing cell.  Copies into the dispinfo buffer
// when asked, so the result stays valid until the next ask of that kind.
const char *TreeList_ItemText(TreeListState *state, UINT item, int column, bool mayAsk);

// Repainting, scroll bars and row height (TreeListRepaint.cpp) ----------------

void TreeList_RepaintAll(TreeListState *state);
void TreeList_RepaintRow(TreeListState *state, UINT item);
void TreeList_RepaintCell(TreeListState *state, UINT item, int column);
void TreeList_RepaintFromRow(TreeListState *state, int row);
void TreeList_RepaintFromX(TreeListState *state, int x);
void TreeList_RepaintColumn(TreeListState *state, int column);
// Sets and redraws the vertical scroll bar.
void TreeList_UpdateVScroll(TreeListState *state);
// The same for row changes: nothing when the rows and the page are
// unchanged, and a redraw at most every 200 ms.
void TreeList_UpdateVScrollThrottled(TreeListState *state);
void TreeList_UpdateHScroll(TreeListState *state);
void TreeList_ComputeRowHeight(TreeListState *state);
void TreeList_SetFirstRow(TreeListState *state, int row);

// Painting and geometry (TreeListPaint.cpp) ------------------------------------

// The visual-style functions, looked up once by name; absent ones are null.
struct TreeListThemeApi {
    HRESULT(WINAPI *setWindowTheme)(HWND, LPCWSTR, LPCWSTR);
    HRESULT(WINAPI *endBufferedPaint)(HANDLE, BOOL);
    HANDLE(WINAPI *beginBufferedPaint)(HDC, const RECT *, int, void *, HDC *);
    HRESULT(WINAPI *bufferedPaintInit)();
    HRESULT(WINAPI *bufferedPaintUnInit)();
    HANDLE(WINAPI *openThemeData)(HWND, LPCWSTR);
    HRESULT(WINAPI *closeThemeData)(HANDLE);
    HRESULT(WINAPI *drawThemeBackground)(HANDLE, HDC, int, int, const RECT *, const RECT *);
    HRESULT(WINAPI *getThemePartSize)(HANDLE, HDC, int, int, const RECT *, int, SIZE *);
    HRESULT(WINAPI *getThemeBackgroundContentRect)(HANDLE, HDC, int, int, const RECT *, RECT *);
};

// Column 0 of an item in client coordinates: the column, the button strip
// (strip -1 = none), and where the state image, image and text start.
struct TreeListItemLayout {
    int columnLeft, columnRight;
    int strip;
    int contentLeft;
    int stateLeft;
    int imageLeft;
    int textLeft;
};

// A cell (columns 1 and up) in client coordinates: its span (merged columns
// included), its image or check box and its text part.
struct TreeListCellLayout {
    int left, right;
    int imageLeft, imageWidth;
    bool imageOnRight;
    int textLeft, textRight;
};

constexpr int TL_CURSOR_ARROW = 0;
constexpr int TL_CURSOR_HAND = 1;
constexpr int TL_CURSOR_NO = 2;

const TreeListThemeApi *TreeList_Theme();
// The process-wide pen, brush and cursors live while a control lives.
void TreeList_AcquireResources();
void TreeList_ReleaseResources();
HPEN TreeList_DottedPen();
HBRUSH TreeList_DropBrush();
HCURSOR TreeList_Cursor(int which);
void TreeList_OpenThemes(TreeListState *state);
void TreeList_CloseThemes(TreeListState *state);
void TreeList_UpdateThemedFlag(TreeListState *state);
// The size of the built-in check boxes: 16 x 16, or the theme's part size
// (width + 3) when larger.
void TreeList_BuiltinCheckSize(const TreeListState *state, int *width, int *height);
// The drawn check boxes (made on first use; the control owns them).
HIMAGELIST TreeList_ClassicCheckBoxes(TreeListState *state);
void TreeList_Paint(TreeListState *state, HDC given);
LRESULT TreeList_GetItemRect(TreeListState *state, WPARAM code, RECT *rect);
// The screen row of a row index (-1 scrolled out) and back.
int TreeList_ScreenRow(const TreeListState *state, int row);
int TreeList_RowOfScreen(const TreeListState *state, int screen);
int TreeList_RowTop(const TreeListState *state, int screen);
void TreeList_ColumnSpan(const TreeListState *state, int column, UINT itemState, int *left, int *right);
void TreeList_ItemLayout(const TreeListState *state, UINT item, TreeListItemLayout *layout);
void TreeList_CellLayout(const TreeListState *state, UINT item, int column, TreeListCellLayout *layout);
// The image index an item shows (offsets of expanded items applied); sets
// `fourth` when it comes from the fourth list.
int TreeList_ImageIndex(const TreeListState *state, const TreeListItem *entry, bool *fourth);

// Columns (TreeListColumns.cpp) -------------------------------------------

void TreeList_InitColumns(TreeListState *state);
LRESULT TreeList_InsertColumn(TreeListState *state, int index, const TreeListColumnArg *arg);
LRESULT TreeList_DeleteColumn(TreeListState *state, int column);
LRESULT TreeList_GetColumn(TreeListState *state, int column, TreeListColumnArg *arg);
LRESULT TreeList_SetColumn(TreeListState *state, int column, const TreeListColumnArg *arg);
LRESULT TreeList_SetColumnOrder(TreeListState *state, WPARAM count, const int *order);
LRESULT TreeList_OnHeaderNotify(TreeListState *state, NMHDR *record);
void TreeList_OnSize(TreeListState *state, int width, int height);
void TreeList_SetFont(TreeListState *state, HFONT font);
void TreeList_SetMergeMask(TreeListState *state, WORD requested);
void TreeList_DestroyColumns(TreeListState *state);
void TreeList_RecomputeEdges(TreeListState *state);
// The pixel width of an item's (column 0) or cell's text, measured once and
// cached; 0 for callback texts and missing cells.
int TreeList_TextWidth(TreeListState *state, HDC dc, UINT item, int column);
// Splits a width change d among participants with the weights given, laid
// end to end; the split starts at unit W mod S and the shares sum exactly to
// d.  Pure logic, shared with the tests.
void TreeList_SplitWidthChange(const int *weights, int count, int d, int W, int *shares);

// Items (TreeListItems.cpp) -------------------------------------------------

bool TreeList_GrowTables(TreeListState *state);
LRESULT TreeList_InsertItem(TreeListState *state, const TVINSERTSTRUCTA *insert);
LRESULT TreeList_GetItem(TreeListState *state, TVITEMA *item);
LRESULT TreeList_SetItem(TreeListState *state, const TVITEMA *item);
LRESULT TreeList_SetItemEx(TreeListState *state, TVITEMA *item);
LRESULT TreeList_CountItems(TreeListState *state, const TVITEMA *match);
LRESULT TreeList_FindItemText(TreeListState *state, UINT start, TreeListFindArg *arg);
LRESULT TreeList_GetNextItem(TreeListState *state, UINT code, UINT item);
// Pre-order successor of an item within the subtree of `top` (0 = whole tree).
UINT TreeList_NextPreOrder(const TreeListState *state, UINT item, UINT top);
bool TreeList_IsInSubtree(const TreeListState *state, UINT item, UINT top);

// Tree operations (TreeListTree.cpp) ---------------------------------------

void TreeList_RebuildRows(TreeListState *state, UINT from);
// The position the rows are rebuilt from near an item: its previous sibling
// when in the rows, else its parent when in them, else 0 (all).
UINT TreeList_RowsAnchor(const TreeListState *state, UINT previous, UINT parent);
void TreeList_RebuildRowsNear(TreeListState *state, UINT previous, UINT parent);
LRESULT TreeList_DeleteItem(TreeListState *state, WPARAM mode, UINT item);
LRESULT TreeList_Expand(TreeListState *state, UINT flags, UINT item);
// The core expand (2), collapse (1) or toggle (0); -1 refused, 0 no change,
// 1 changed, -2 the item went away.
int TreeList_ExpandCore(TreeListState *state, UINT item, UINT action);
LRESULT TreeList_MoveItem(TreeListState *state, UINT mode, UINT item, UINT target);
LRESULT TreeList_SortChildren(TreeListState *state, UINT parent, bool recursive, int kind,
                              const void *compare, LPARAM data);
LRESULT TreeList_SetInsertMark(TreeListState *state, bool after, UINT item);
void TreeList_LinkChild(TreeListState *state, UINT item, UINT parent, UINT after);
void TreeList_Unlink(TreeListState *state, UINT item);

// Sort kinds of TreeList_SortChildren.
constexpr int TL_SORT_TEXT = 0;
constexpr int TL_SORT_CALLBACK = 1;
constexpr int TL_SORT_EXTENDED = 2;

// Selection (TreeListSelection.cpp) -----------------------------------------

// Selects an item (0 empties the caret) in a column; 0 refused, 1 selected,
// 2 selected with the single-expand handling done.
int TreeList_Select(TreeListState *state, UINT item, int column, UINT action);
// Toggles one item's selection (multiple selection, not the caret).
int TreeList_ToggleSelection(TreeListState *state, UINT item, UINT action);
LRESULT TreeList_SetHotCell(TreeListState *state, UINT item, int column);

// Input (TreeListInput.cpp) ----------------------------------------------------

// The keyboard and mouse messages and the input-related TVM_/TLM_ messages.
LRESULT TreeList_InputMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled);
// The item under a client point (0 for none) with the hit-test flags and the
// column.
UINT TreeList_HitTest(TreeListState *state, POINT point, UINT *flags, int *column);
// Brings an item into the rows and a cell into view (first: make its row
// the first scrolled one); 1 it was in the rows, 0 expanded into them, -1 bad.
LRESULT TreeList_EnsureCellVisible(TreeListState *state, UINT item, int column, bool first);
LRESULT TreeList_EnsureVisible(TreeListState *state, UINT item);
// The scroll setters with TLN_SCROLL: 1 moved, 0 no change, -1 refused.
int TreeList_ScrollVertical(TreeListState *state, int row, int code);
int TreeList_ScrollHorizontal(TreeListState *state, int position, int code);
bool TreeList_ToggleCheckBox(TreeListState *state, UINT item, POINT point);
void TreeList_Paste(TreeListState *state);
// The clock of the timed input (double-click emulation, incremental
// search); GetTickCount unless replaced (null restores it).
void TreeList_SetClock(DWORD(WINAPI *clock)());
DWORD TreeList_Now();

// The client point of a mouse message (signed coordinates).
inline POINT TreeList_PointOf(LPARAM lParam)
{
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return point;
}

// Dragging (TreeListDrag.cpp) ---------------------------------------------------

// The drag messages, and the mouse and key messages while a drag is armed
// or runs; the rest falls through to the input handlers.
LRESULT TreeList_DragMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled);

// In-place editing and tooltips (TreeListEdit.cpp) ------------------------------

// Edit triggers besides keys (13 Return, or a character of 32 and up).
constexpr UINT TL_TRIGGER_DOUBLECLICK = 0x10000;  // also Return
constexpr UINT TL_TRIGGER_ACTIVATE = 0x10001;
constexpr UINT TL_TRIGGER_RELEASE = 0x10002;
constexpr UINT TL_TRIGGER_PASTE = 0x10004;
constexpr UINT TL_TRIGGER_CHARACTER = 0x1000000;  // + character

constexpr int TL_EDITOR_EDIT = 0;
constexpr int TL_EDITOR_COMBO = 1;
constexpr int TL_EDITOR_DROPLIST = 2;

// Starts the editor for a request word (column, caret placement, kind,
// whole cell); the editor window, or null when refused.
HWND TreeList_StartEditor(TreeListState *state, UINT item, UINT word);
LRESULT TreeList_EditMessage(TreeListState *state, UINT message, WPARAM wParam, LPARAM lParam, bool *handled);
// Starts the edit of a cell by a trigger; true when an edit started or a
// column edit acted.
bool TreeList_StartEditByTrigger(TreeListState *state, UINT item, int column, UINT trigger, POINT point);
void TreeList_CreateTooltip(TreeListState *state);
// The tooltip logic for the cell under the mouse (item 0: none).
void TreeList_TipAtPoint(TreeListState *state, UINT item, int column, UINT flags);
void TreeList_HideTip(TreeListState *state);

// Selection action bits.
constexpr UINT TL_SEL_REPLACE = 0x8000;
constexpr UINT TL_SEL_DESELECT = 0x4000;
