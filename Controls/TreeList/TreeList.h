// The "TreeList" window class: a tree view whose rows carry further columns
// of text under a header control.  It answers the tree-view messages (8-bit
// forms) and adds its own TLM_ messages and TLN_ notifications.
//
// Items are named by small numbers (their slots in the item table), passed
// wherever a message takes an HTREEITEM; 0 is no item.  Only the low 32 bits
// of a handle are read, so TVI_ROOT and the other TVI_ constants of either
// build mean the same.
#pragma once

#include <windows.h>
#include <commctrl.h>

// The item state bit of the focus mark (not in every SDK's headers).
#ifndef TVIS_FOCUSED
#define TVIS_FOCUSED 0x0001
#endif

// Own messages.
constexpr UINT TLM_COLUMNTEXTCOLOR = 4430;
constexpr UINT TLM_SETITEMDATA = 4431;
constexpr UINT TLM_GETITEMDATA = 4432;
constexpr UINT TLM_COUNTITEMS = 4433;
constexpr UINT TLM_BEGINDRAG = 4434;
constexpr UINT TLM_SETCELLVALUE = 4435;
constexpr UINT TLM_SETAUTOSCROLL = 4436;
constexpr UINT TLM_RUNDEFERRED = 4437;
constexpr UINT TLM_SETDROPTARGET = 4438;
constexpr UINT TLM_SETITEMEX = 4439;
constexpr UINT TLM_MOVEITEM = 4440;  // + TL_MOVE_* mode (4440..4443)
constexpr UINT TLM_SETCOLUMNORDER = 4444;
constexpr UINT TLM_GETCOLUMNORDER = 4445;
constexpr UINT TLM_SETFOCUSCELL = 4446;
constexpr UINT TLM_GETCELLVISIBILITY = 4447;
constexpr UINT TLM_OPTION = 4448;
constexpr UINT TLM_SELECTSUBTREE = 4449;
constexpr UINT TLM_FINDITEMTEXT = 4451;
constexpr UINT TLM_GETROWSVISIBLE = 4452;
constexpr UINT TLM_SETCOLUMNEDITPARAM = 4453;
constexpr UINT TLM_SETCOLUMNEDITMODE = 4455;
constexpr UINT TLM_SORTCHILDRENEX = 4456;
constexpr UINT TLM_GETITEMEXTRA = 4457;
constexpr UINT TLM_GETEXTRASIZE = 4458;
constexpr UINT TLM_SETEXTRASIZE = 4459;
constexpr UINT TLM_GETCOLUMNWIDTH = 4460;
constexpr UINT TLM_SETCOLUMNWIDTH = 4461;
constexpr UINT TLM_GETCOLUMN = 4463;
constexpr UINT TLM_SETCOLUMN = 4465;
constexpr UINT TLM_GETITEMROW = 4466;
constexpr UINT TLM_GETROWCOUNT = 4467;
constexpr UINT TLM_GETROWITEM = 4468;
constexpr UINT TLM_GETCELLTEXTCOLOR = 4469;
constexpr UINT TLM_SETCELLTEXTCOLOR = 4470;
constexpr UINT TLM_GETCELLBKCOLOR = 4471;
constexpr UINT TLM_SETCELLBKCOLOR = 4472;
constexpr UINT TLM_SETHOTCELL = 4473;
constexpr UINT TLM_SELECTCELL = 4474;
constexpr UINT TLM_INSERTCOLUMN = 4476;
constexpr UINT TLM_DELETECOLUMN = 4477;
constexpr UINT TLM_GETCOLUMNCOUNT = 4478;
constexpr UINT TLM_GETHEADER = 4479;

// TLM_MOVEITEM modes (added to the message number).
constexpr UINT TL_MOVE_BEFORE = 0;
constexpr UINT TL_MOVE_AFTER = 1;
constexpr UINT TL_MOVE_FIRSTCHILD = 2;
constexpr UINT TL_MOVE_LASTCHILD = 3;

// Notifications.
constexpr int TLN_TOOLTIP = -432;
constexpr int TLN_CHECKCHANGED = -433;
constexpr int TLN_CHOICECHANGED = -434;
constexpr int TLN_BEGINEDITKEY = -435;
constexpr int TLN_CLICKCELL = -436;
constexpr int TLN_RCLICKCELL = -437;
constexpr int TLN_COLUMNWIDTH = -438;
constexpr int TLN_HEADERRCLICK = -439;
constexpr int TLN_ENDDRAG = -440;
constexpr int TLN_SCROLL = -441;

// Own TVITEMA mask bits.
constexpr UINT TLIF_RAWSTATE = 0x2000;        // with TVIF_STATE: the cell state unfiltered
constexpr UINT TLIF_CELL = 0x8000;            // the cell of the column in cChildren
constexpr UINT TLIF_DEFERRED = 0x10000;       // selection, expansion and rows on the window's thread
constexpr UINT TLIF_PARAMININTEGRAL = 0x10000000;  // TLI_SORTCB insert: lParam is in iIntegral
constexpr UINT TLIF_TEXTPOINTER = 0x80000000; // TVM_GETITEMA: the stored text's address

// Own insert positions (hInsertAfter).
constexpr UINT TLI_AFTERPARENT = 0xFFFF0005;
constexpr UINT TLI_BEFOREPARENT = 0xFFFF0006;
constexpr UINT TLI_SORTCB = 0xFFFF0007;
constexpr UINT TLI_INDEX = 0xFFE00000;        // + n (below 0x100000): child number n

// TVM_DELETEITEM wParam modes and the lParam that keeps the fixed rows.
constexpr WPARAM TL_DELETE_NOROWS = 0x87;
constexpr WPARAM TL_DELETE_CHILDREN = 0x88;
constexpr WPARAM TL_DELETE_DEFERRED = 0x89;
constexpr WPARAM TL_DELETE_CHILDREN_DEFERRED = 0x8A;
constexpr UINT TL_ROOT_KEEPFIXED = 0xFFFF0009;

// Own TVM_EXPAND flags.
constexpr UINT TLE_ANCESTORS = 0x80000000;
constexpr UINT TLE_PARENT = 0x20000000;
constexpr UINT TLE_SUBTREE = 0x10000000;
constexpr UINT TLE_SIBLINGS = 0x8000000;
constexpr UINT TLE_QUIET = 0x4000000;
constexpr UINT TLE_DEFERRED = 0x2000000;
constexpr UINT TLE_ALREADYPARTIAL = 0x40000000;

// Own TVM_GETNEXTITEM codes.
constexpr UINT TLGN_NEXTSELECTED = 11;
constexpr UINT TLGN_DROPHILITECOLUMN = 12;
constexpr UINT TLGN_CARETCOLUMN = 13;
constexpr UINT TLGN_FIRSTSCROLLED = 14;
constexpr UINT TLGN_FOCUS = 15;
constexpr UINT TLGN_FOCUSCOLUMN = 16;
constexpr UINT TLGN_NEXTSELECTEDINSUBTREE = 17;
constexpr UINT TLGN_LASTCHILD = 18;
constexpr UINT TLGN_NEXTPREORDER = 19;
constexpr UINT TLGN_FIXEDROWEND = 20;
constexpr UINT TLGN_NEXTCHECKED = 21;
constexpr UINT TLGN_LEVEL = 22;
constexpr UINT TLGN_CHILDNUMBER = 0x6A000000;  // + n
constexpr UINT TLGN_NTHSIBLING = 0x6B000000;   // + n

// Scope and condition bits of TLM_SETITEMEX (mask) and TLM_COUNTITEMS.
constexpr UINT TL_SCOPE_SIBLINGS = 0x100000;
constexpr UINT TL_SCOPE_ITEM = 0x200000;
constexpr UINT TL_SCOPE_ANCESTORS = 0x400000;
constexpr UINT TL_SCOPE_DESCENDANTS = 0x2000000;
constexpr UINT TL_IF_ANYHIGHBIT = 0x10000;     // stateMask bits
constexpr UINT TL_IF_ANYLOWBIT = 0x20000;
constexpr UINT TL_TAKE_OWNHIGHBITS = 0x40000;
constexpr UINT TL_SWAP_HALVES = 0x80000;

// TLM_COUNTITEMS tests (mask of the TVITEMA match record).
constexpr UINT TL_MATCH_IMAGE = 0x02;
constexpr UINT TL_MATCH_PARAM = 0x04;
constexpr UINT TL_MATCH_STATE = 0x08;
constexpr UINT TL_MATCH_ALL = 0x10;

// TreeListFindArg flags.
constexpr UINT TL_FIND_TEXT = 0x01;
constexpr UINT TL_FIND_PARAM = 0x04;
constexpr UINT TL_FIND_STATE = 0x08;
constexpr UINT TL_FIND_INROWS = 0x1000000;
constexpr UINT TL_FIND_FROMCHILD = 0x2000000;
constexpr UINT TL_FIND_FROMNEXT = 0x4000000;
constexpr UINT TL_FIND_NOCASE = 0x8000000;
constexpr UINT TL_FIND_SUBTREE = 0x10000000;
constexpr UINT TL_FIND_RELATIVE = 0x20000000;

// TreeListColumnArg mask bits (besides HDI-like 0x01 fmt ... 0x20 minimum).
constexpr UINT TLCF_FMT = 0x01;
constexpr UINT TLCF_WIDTH = 0x02;
constexpr UINT TLCF_TEXT = 0x04;
constexpr UINT TLCF_WEIGHT = 0x08;
constexpr UINT TLCF_IMAGE = 0x10;
constexpr UINT TLCF_MINWIDTH = 0x20;
constexpr UINT TLCF_SHADED = 0x10000000;     // flag A from fmt bit 0x10000000
constexpr UINT TLCF_COLLAPSED = 0x20000000;  // collapsed from fmt bit 0x20000000
constexpr UINT TLCF_RESHARE = 0x40000000;    // share the free width again
constexpr UINT TLCF_OWNERDRAW = 0x80000000;  // flag B from fmt bit 0x80000000

// cx of TLM_SETCOLUMN that asks for the saved (or current) width.
constexpr int TL_SAVED_WIDTH = 0x44332211;
// TLM_SETCOLUMNORDER wParam with a null array: take the header's order.
constexpr WPARAM TL_ORDER_FROM_HEADER = 0x88776655;

constexpr int TL_MAX_COLUMNS = 32;

// TLM_OPTION: option number in wParam, this bit to write.
constexpr WPARAM TL_OPTION_WRITE = 0x80000000;

struct TreeListColumnArg {
    UINT mask;
    int fmt;
    int cx;
    char *pszText;
    int cchTextMax;
    int iSubItem;  // not read
    int iImage;
    int minWidth;
};

struct TreeListFindArg {
    UINT flags;
    int column;
    UINT state;
    UINT stateMask;
    LPARAM itemData;
    const char *text;
};

// Compare function of TLI_SORTCB inserts: negative puts the new item before
// the sibling, positive after it.
typedef int(CALLBACK *TreeListInsertCompare)(HWND window, HTREEITEM sibling,
                                             const char *siblingText, const char *newText,
                                             LPARAM siblingParam, LPARAM data);
// Compare function of TLM_SORTCHILDRENEX: positive puts item1 after item2.
typedef int(CALLBACK *TreeListSortCompare)(HWND window, HTREEITEM item1, HTREEITEM item2,
                                           LPARAM param1, LPARAM param2, LPARAM data);

struct TreeListSortArg {
    HTREEITEM hParent;
    TreeListSortCompare compare;
    LPARAM data;
};

// TLM_SETCELLVALUE record: kind bit 0 text colour (else background), bit 1
// repaint later on the window's thread; the column; the colour (-1 = none).
struct TreeListCellValueArg {
    BYTE kind;
    BYTE column;
    BYTE reserved[2];
    COLORREF color;
};

// TLN_COLUMNWIDTH record.
struct TreeListColumnWidthNotify {
    NMHDR hdr;
    int column;
    int position;
    int left;
    int width;
};

// TLN_BEGINEDITKEY record.  The parent answers 0 (no edit) or an edit word:
// 0x20000000 a combo box (with 0x40000000 a drop-down list), 0x10000000 open
// its list at once, 0x80000000 the editor covers the whole cell, bits 8..15
// the separator of the choice text, 0x80 the control frees the choice text
// afterwards (it must then come from HeapAlloc on GetProcessHeap()).  The
// parent may fill the drop width, the choice count and the choices.
struct TreeListBeginEditNotify {
    NMHDR hdr;
    TVITEMA item;          // the item or cell (cChildren = column)
    UINT trigger;
    int dropWidth;
    int choiceCount;       // 255 on entry
    char *choiceText;      // entries split at the separator
    char **choiceArray;    // or a null-ended array of entries
    POINT point;
};

// TLN_SCROLL record: a non-zero answer refuses the change.
struct TreeListScrollNotify {
    NMHDR hdr;
    int direction;      // 0 horizontal, 1 vertical
    int position;       // the new position
    int otherPosition;  // the other direction's position
    int code;           // the scroll code
};

// TLN_HEADERRCLICK record.
struct TreeListHeaderClickNotify {
    NMHDR hdr;
    HDHITTESTINFO hit;
};

// The record the owner-draw function (option 8) gets for a text of a column
// with flag B.  Answer 0: the control draws the text; 1: the function drew it;
// anything else: the control draws it without clipping.
struct TreeListOwnerDraw {
    HWND control;
    HDC dc;
    RECT rect;
    HTREEITEM item;
    LPARAM lParam;
    const char *text;
    int textLength;
    UINT drawState;  // the item's flags << 16 | the low state bits
    int row;
    int column;
    int textOffset;  // from the row's top to the text's top
    COLORREF textColor;
};
typedef LRESULT(CALLBACK *TreeListOwnerDrawFunction)(TreeListOwnerDraw *record, LPARAM value);

// Registers "TreeList" once per process; 1 on success (also when already
// registered), 0 when registration fails.
int TreeList_RegisterClass(HINSTANCE instance);
LRESULT CALLBACK TreeList_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
