/*
 * Runs a toolbar window of class TOOLBAREX_CLASS inside the framework's control bar, mostly by
 * sending it messages. CreateEx has to succeed before buttons can be loaded; LoadToolBars then
 * swaps strips and buttons together, and the AddBitmap calls either replace the first strip in
 * place or build a descriptor and go through LoadToolBars. The layout methods ask the control for
 * a size and add the frame of CControlBar. Changes of style or scale end in Relayout, which makes
 * the main frame place the bar again. Commands and notifications of windows hosted on buttons are
 * passed on to the main frame.
 */
#include "Controls/Toolbar/ToolBarNew.h"

#include "Framework/FrameWnd.h"
#include "Framework/String.h"
#include "Framework/UserCommand.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"
#include "TextLib/QwAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBarNew, CToolBar)

BEGIN_MESSAGE_MAP(CToolBarNew, CToolBar)
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace {

// Last resort of MenuText, indexed by menu item number like the lines of the string resource and
// the texts given to SetMenuText.
const char *const kMenuTexts[TBN_MENU_COUNT] = {"Kleine Icons", "Mittler Icons", "Große Icons",
                                                "Flache Symbolleiste", "ausblenden"};
// String resource whose lines replace the context-menu texts.
const UINT kMenuTextsString = 16385;
// Limits a line taken from the string resource; a text given to SetMenuText is used in full.
const int kMenuTextMax = 63;
// Item n starts out with 0xD000 + n, so item 2 sends 0xD002. SetMenuCommand can change the
// commands, but the bar recognises its own hide request by the constant kHideCommand.
const WORD kFirstMenuCommand = 0xD000;
const UINT kHideCommand = kFirstMenuCommand + TBN_MENU_HIDE;
// Length the control lays a single row out in.
const int kOneRow = 17000;
// Minimum bar length for 32-pixel icons, and its limits.
const int kMinLengthBase = 28;
const int kMinLengthLow = 16;
const int kMinLengthHigh = 48;
// TB_ADDBITMAP descriptor flags of resource strips (count from the width,
// variable-width when it does not divide, cell width written back), and
// the flags always added to those of an in-memory descriptor.
const WORD kResourceStripFlags = TBXA_VARIABLEIFUNEVEN | TBXA_COUNTFROMWIDTH | TBXA_WRITEWIDTH;
const WORD kDescStripFlags = TBXA_COUNTFROMWIDTH | TBXA_WRITEWIDTH;
// TBXM_ADDBUTTONSAT wParam: one button appended.
const WPARAM kAppendOne = MAKEWPARAM(1, TBX_ADDAT | 0x3FF);
// The control's window style bits that the frame's layout relies on:
// child, no parent alignment, no vertical move, no divider, no resize.
const DWORD kControlWindowBits = WS_CHILD | CCS_NOMOVEY | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
const DWORD kControlStyleMask = 0xFFBF0000; // window style bits kept (CBRS_GRIPPER is the bar's)
// Window style bits whose change needs a new layout.
const DWORD kLayoutStyles = WS_VISIBLE | TBSTYLE_FLAT | TBXSTYLE_STACK;
// In a combined value the style is the low word and the state the high word. XOR with this bit
// converts between the control's form, where the bit means enabled, and the form that SetButtonEx
// takes and GetButtonEx returns, where 0 is an enabled plain button.
const DWORD kEnabledBit = TBSTATE_ENABLED << 16;
// Owner slots of TB_SETPARENT: 1 the main frame, 2 asks TBXM_QUERYTARGET.
const LPARAM kOwnerSlot1 = MAKELPARAM(1, TBX_OWNERSLOT);
const LPARAM kOwnerSlot2 = MAKELPARAM(2, TBX_OWNERSLOT);
// The n-th button with extended style TBXS_CHILD (reference form).
UINT_PTR NthChildRef(int n)
{
    // n is placed from bit 16 upwards, so n = 3 adds 0x30000; the extended style to look for sits
    // in the low word.
    return static_cast<UINT_PTR>(TBX_NTHBUTTON) << 16 | (TBXS_CHILD & 0xF000) | TBX_NTH_EXSTYLE |
           static_cast<UINT_PTR>(n) << 16;
}
// The n-th button with command id (reference form).
UINT_PTR NthCommandRef(UINT id, int n)
{
    // Only the low 16 bits of the id take part in the search.
    return static_cast<UINT_PTR>(TBX_NTHBUTTON) << 16 | LOWORD(id) | static_cast<UINT_PTR>(n) << 16;
}
// Values in this range are button references that TB_COMMANDTOINDEX turns into an index;
// MakeCheckGroup and AddChildWnd take others as a plain index or a command id. The top byte is
// fixed, which leaves bits 16 to 23 for a number from 0 to 255.
const UINT_PTR kRefFirst = 0x12000000, kRefLast = 0x12FFFFFF;

// TB_GETBUTTONINFOA record with the control's extended style at byte 48.
const DWORD kInfoExStyle = 0x10000000;
struct ButtonInfoEx {
    union {
        TBBUTTONINFOA info;
        // TBBUTTONINFOA has 32 bytes in a 32-bit build and 48 in a 64-bit build. This member keeps
        // the union at 48 in both, so exStyle does not move.
        BYTE raw[48];
    };
    DWORD exStyle;
};
static_assert(offsetof(ButtonInfoEx, exStyle) == 48, "the extended style sits at byte 48");

// A tool bar resource: version, cell width, height, item count, items.
struct ToolBarImage {
    WORD version, cellWidth, height, itemCount;
    // Points into the loaded resource, not to a copy, so it is valid as long as the module stays
    // loaded.
    const WORD *items;
};

BOOL FindToolBarResource(HINSTANCE hRes, UINT id, ToolBarImage *image)
{
    HRSRC found = FindResourceA(hRes, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(241));
    HGLOBAL loaded = found ? LoadResource(hRes, found) : nullptr;
    const WORD *data = loaded ? static_cast<const WORD *>(LockResource(loaded)) : nullptr;
    DWORD size = found ? SizeofResource(hRes, found) : 0;
    // The four header words must be there before data[3] may be read. After that the items must
    // fit too: 10 items need (4 + 10) * 2 = 28 bytes.
    if (!data || size < 4 * sizeof(WORD) || size < (4u + data[3]) * sizeof(WORD))
        return FALSE;
    *image = {data[0], data[1], data[2], data[3], data + 4};
    return TRUE;
}

CFrameWnd *MainFrame()
{
    CWnd *main = AfxGetMainWnd();
    // Null when there is no main window yet or it is not a frame; the callers test for that.
    return main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd *>(main) : nullptr;
}

} // namespace

// --- CToolBarNewCmdUI ---

void CToolBarNewCmdUI::Enable(BOOL bOn)
{
    // Tells the framework's update that a handler has decided, so it does not disable the button
    // for lack of one.
    m_bEnableChanged = TRUE;
    // The low word addresses the style and the high word the state, each with the bits in the low
    // byte and the mask in the high byte. A style mask of 0 leaves the style alone. Disabling
    // clears the pressed bit as well, so a button held down at that moment does not stay down.
    const LPARAM masked = bOn ? MAKELPARAM(0, MAKEWORD(TBSTATE_ENABLED, TBSTATE_ENABLED))
                              : MAKELPARAM(0, MAKEWORD(0, TBSTATE_ENABLED | TBSTATE_PRESSED));
    static_cast<CToolBarNew *>(m_pOther)->Send(TBXM_SETSTATESTYLE, m_nIndex, masked);
}

void CToolBarNewCmdUI::SetCheck(int nCheck)
{
    CToolBarNew *bar = static_cast<CToolBarNew *>(m_pOther);
    DWORD old = static_cast<DWORD>(bar->Send(TBXM_GETSTATESTYLE, m_nIndex));
    // Both check bits are cleared first, so values other than 1 and 2 uncheck the button. The
    // remaining state survives: an enabled button with state 0x04 becomes 0x05 for nCheck 1.
    BYTE state = static_cast<BYTE>(HIWORD(old) & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE));
    if (nCheck == 1)
        state |= TBSTATE_CHECKED;
    else if (nCheck == 2)
        state |= TBSTATE_INDETERMINATE;
    BYTE style = static_cast<BYTE>(LOBYTE(old) | BTNS_CHECK);
    // The masks of 0xFF replace the whole style and state bytes, which is why the old ones were
    // read first.
    bar->Send(TBXM_SETSTATESTYLE, m_nIndex, MAKELPARAM(MAKEWORD(style, 0xFF), MAKEWORD(state, 0xFF)));
}

// --- CToolBarNew ---

CToolBarNew::CToolBarNew()
    : m_wMenuItems(0), m_nIconSize(0), m_nMinLength(kMinLengthLow), m_nCellWidth(0)
{
    // A null text makes MenuText look for the item's text in the string resource.
    for (int n = 0; n < TBN_MENU_COUNT; ++n) {
        m_pszMenuText[n] = nullptr;
        m_nMenuCommand[n] = static_cast<WORD>(kFirstMenuCommand + n);
    }
}

CToolBarNew::~CToolBarNew() = default;

BOOL CToolBarNew::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    // The control style of 0 also means no menu item bits, so a bar made this way has no context
    // menu of its own.
    return CreateEx(pParentWnd, 0, dwStyle, GetBorders(), nID);
}

BOOL CToolBarNew::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    // The high word says which items the context menu offers, bit n for item n; the low word goes
    // into the window style below.
    m_wMenuItems = HIWORD(dwCtrlStyle);
    static bool commonControls = false;
    if (!commonControls) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
        // Only success is remembered, so a failed initialisation is tried again with the next bar.
        commonControls = InitCommonControlsEx(&icc) != FALSE;
    }
    // An icon height of 32 gives 28. A height of 48 gives 16 * 2 + 28 = 60, limited to 48; a
    // height of 16 gives -4, raised to 16.
    int length = (GetSystemMetrics(SM_CYICON) - 32) * 64 / 32 + kMinLengthBase;
    m_nMinLength = std::min(std::max(length, kMinLengthLow), kMinLengthHigh);
    // The window class must exist before CWnd::CreateEx asks for it.
    if (!ToolbarEx_RegisterClass(AfxGetInstanceHandle()))
        return FALSE;
    SetBorders(rcBorders);
    m_dwStyle = dwStyle & CBRS_ALL;
    if (nID == AFX_IDW_TOOLBAR)
        m_dwStyle |= CBRS_HIDE_INPLACE;
    DWORD style = (dwStyle & kControlStyleMask) | (dwStyle & (CCS_NOMOVEY | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                                             CCS_NODIVIDER)) |
                  (dwCtrlStyle & 0xFFFF) | kControlWindowBits;
    if (!CWnd::CreateEx(0, TOOLBAREX_CLASS, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The control has to know the size of TBBUTTON before the first button is added.
    Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // A bar can be created before the main window is known; the owner slots are then left unset.
    if (CWnd *main = AfxGetMainWnd()) {
        Send(TB_SETPARENT, reinterpret_cast<WPARAM>(main->m_hWnd), kOwnerSlot1);
        Send(TB_SETPARENT, static_cast<WPARAM>(-1), kOwnerSlot2);
    }
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

BOOL CToolBarNew::LoadToolBar(UINT nIDResource)
{
    // The 0 ends the entry list for LoadToolBars.
    const UINT_PTR entries[2] = {nIDResource, 0};
    return LoadToolBars(entries);
}

// An image's number is the position of its id among the non-zero items of all lists, as separators
// take up no image. With the lists {10, 0, 11} and {12}, id 12 has image 2. An id found nowhere
// gets the total, here 3.
int CToolBarNew::ImageOfCommand(const WORD *const *itemLists, const int *itemCounts, int lists, UINT id)
{
    int image = 0;
    for (int l = 0; l < lists; ++l) {
        for (int i = 0; i < itemCounts[l]; ++i) {
            if (itemLists[l][i] == id)
                return image;
            if (itemLists[l][i])
                ++image;
        }
    }
    return image;
}

// An entry whose kinds byte is set is the address of a ToolBarNewDesc, otherwise a resource id.
// TBN_KEEP_BUTTONS as count rebuilds the buttons the bar has now. After the old content is
// removed, FALSE means that a strip or a button was refused, and the bar may then be partly
// filled.
BOOL CToolBarNew::LoadToolBars(const UINT_PTR *entries, const UINT *ids, int count, const BYTE *kinds, int scale)
{
    if (!entries || !m_hWnd)
        return FALSE;
    HINSTANCE hRes = AfxGetResourceHandle();
    // Every entry is looked at before anything is removed: a missing
    // resource leaves the bar as it was.
    const WORD *lists[TBN_MAX_ENTRIES];
    int counts[TBN_MAX_ENTRIES];
    int nEntries = 0;
    // Stops at a 0 entry or after TBN_MAX_ENTRIES, so a full array needs no terminator.
    for (; nEntries < TBN_MAX_ENTRIES && entries[nEntries]; ++nEntries) {
        if (kinds && kinds[nEntries]) {
            auto *desc = reinterpret_cast<const ToolBarNewDesc *>(entries[nEntries]);
            lists[nEntries] = desc->items;
            counts[nEntries] = desc->itemCount;
        } else {
            ToolBarImage image;
            if (!FindToolBarResource(hRes, static_cast<UINT>(entries[nEntries]), &image))
                return FALSE;
            lists[nEntries] = image.items;
            counts[nEntries] = image.itemCount;
        }
    }
    std::vector<UINT> kept;
    if (count == TBN_KEEP_BUTTONS) {
        // Has to be read before the buttons are deleted below. ids points into kept from here on,
        // so the vector must live until the buttons are added.
        kept = PresentCommands();
        ids = kept.data();
        count = static_cast<int>(kept.size());
        // A bar without buttons has nothing to keep, so the items of the first entry are used
        // instead.
        if (!count)
            ids = nullptr;
    }
    Send(TBXM_DELETEBUTTONS, 0, 0xFFFF);
    Send(TBXM_DELETEBITMAPS);
    BOOL stripsOk = TRUE;
    for (int n = 0; n < nEntries && stripsOk; ++n)
        stripsOk = AddStrip(entries, n, kinds, scale, hRes);
    BOOL buttonsOk;
    // Ids given by the caller, or those kept, get their images from the lists of all entries.
    // Without ids, or after a refused strip, the buttons come from the first entry's items.
    if (ids && count > 0 && stripsOk) {
        buttonsOk = AddButtonsFor(ids, count, lists, counts, nEntries);
    } else {
        std::vector<UINT> first(lists[0], lists[0] + (nEntries ? counts[0] : 0));
        buttonsOk = AddButtonsFor(first.data(), static_cast<int>(first.size()), lists, counts, nEntries ? 1 : 0);
    }
    m_bDelayedButtonLayout = TRUE;
    CWnd *parent = GetParent();
    CRect client;
    GetClientRect(&client);
    // In a popup parent the bar is made at least as wide as the parent's client area. Elsewhere it
    // is sized here only while it has practically no size, so a bar already laid out keeps its
    // place until the next layout.
    if (parent && (parent->GetStyle() & WS_POPUP)) {
        CRect area;
        parent->GetClientRect(&area);
        RecalcSize(TRUE, area.Width());
    } else if (client.Width() < 2 || client.Height() < 2) {
        RecalcSize(TRUE, 0);
    }
    return stripsOk && buttonsOk;
}

// Looks up the resource a second time, since the first pass in LoadToolBars kept only items and
// counts.
BOOL CToolBarNew::AddStrip(const UINT_PTR *entries, int n, const BYTE *kinds, int scale, HINSTANCE hRes)
{
    TBX_ADDBITMAPDESC add = {};
    WORD cellWidth;
    if (kinds && kinds[n]) {
        auto *desc = reinterpret_cast<const ToolBarNewDesc *>(entries[n]);
        add.instance = desc->instance;
        add.source = desc->source;
        add.flags = static_cast<WORD>(desc->flags | kDescStripFlags);
        // A descriptor's own scale wins over the scale of the whole call; 0 there means that it
        // has none.
        add.scale = static_cast<WORD>(desc->scale ? desc->scale : scale);
        cellWidth = desc->cellWidth;
    } else {
        ToolBarImage image;
        if (!FindToolBarResource(hRes, static_cast<UINT>(entries[n]), &image))
            return FALSE;
        add.instance = hRes;
        add.source = entries[n];
        add.flags = kResourceStripFlags;
        add.scale = static_cast<WORD>(scale);
        cellWidth = image.cellWidth;
    }
    add.cellWidth = cellWidth;
    // The control writes the width it settled on back into add, so cellWidth is read from there
    // afterwards and not from the local variable.
    if (Send(TB_ADDBITMAP, MAKEWPARAM(0, TBX_ADDBITMAPDESC_MARK), reinterpret_cast<LPARAM>(&add)) == -1)
        return FALSE;
    // The first strip with a fixed width sets this, and later strips do not change it.
    // AddBitmapSource falls back on it when the caller names no width.
    if (!m_nCellWidth && add.cellWidth != TBX_VARIABLE_WIDTH)
        m_nCellWidth = add.cellWidth;
    return TRUE;
}

// An id of 0 becomes a separator without image or command. The first button the control refuses
// ends the loop, and those added before it stay.
BOOL CToolBarNew::AddButtonsFor(const UINT *ids, int count, const WORD *const *lists, const int *counts, int nLists)
{
    // Used only without lists: the ids {10, 0, 11} get the images 0 and 1, the separator none.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        button.iString = -1;
        if (ids[i] == 0) {
            button.iBitmap = -1;
            button.fsStyle = TBSTYLE_SEP;
        } else {
            // Without strip lists the images are numbered in order.
            button.iBitmap = nLists ? ImageOfCommand(lists, counts, nLists, ids[i]) : image++;
            button.idCommand = static_cast<int>(ids[i]);
            button.fsState = TBSTATE_ENABLED;
        }
        if (!Send(TBXM_ADDBUTTONSAT, kAppendOne, reinterpret_cast<LPARAM>(&button)))
            return FALSE;
    }
    return TRUE;
}

// The ids in button order. The control reports how many words it filled in, and the result is cut
// to that number; a negative answer gives an empty list.
std::vector<UINT> CToolBarNew::PresentCommands() const
{
    int present = static_cast<int>(Send(TB_BUTTONCOUNT));
    std::vector<int> words(static_cast<size_t>(std::max(present, 0)));
    if (present > 0)
        present = static_cast<int>(
            Send(TBXM_GETBUTTONWORDS, static_cast<WPARAM>(present), reinterpret_cast<LPARAM>(words.data())));
    return std::vector<UINT>(words.begin(), words.begin() + std::max(present, 0));
}

CSize CToolBarNew::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // The control packs its answer as width in the low word and height in the high word. kOneRow
    // is wide enough to keep the buttons in one row, while 0 asks for a single column. The size is
    // only measured, not applied.
    DWORD size = static_cast<DWORD>(Send(TBXM_CALCLAYOUT, bHorz ? kOneRow : 0, 0));
    CSize frame = CControlBar::CalcFixedLayout(FALSE, bHorz);
    return CSize(LOWORD(size) + frame.cx, HIWORD(size) + frame.cy);
}

CSize CToolBarNew::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // Only a commit lets the control rearrange its buttons; other calls measure, as while the user
    // drags the bar.
    LPARAM apply = (dwMode & LM_COMMIT) ? TBX_CALC_APPLY : 0;
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        bool horz = (dwMode & LM_HORZDOCK) != 0;
        CSize frame = CControlBar::CalcFixedLayout(FALSE, horz);
        int length = horz ? kOneRow : 0;
        // On a vertical side nLength is a height only together with LM_LENGTHY; without it the bar
        // stays in one column.
        if (!horz && (dwMode & LM_LENGTHY) && nLength > 0)
            length = DockedColumnsWidth(nLength - frame.cy);
        DWORD size = static_cast<DWORD>(Send(TBXM_CALCLAYOUT, static_cast<WPARAM>(length), apply));
        m_bDelayedButtonLayout = FALSE;
        return CSize(LOWORD(size) + frame.cx, HIWORD(size) + frame.cy);
    }
    CSize frame = CControlBar::CalcFixedLayout(FALSE, TRUE);
    int length;
    // For a floating bar LM_LENGTHY makes nLength a height and the control finds the width for it.
    // Otherwise nLength, or the width remembered from the last commit, is the outer width, from
    // which the frame is taken off: 200 with a frame of 8 leaves 192.
    if (dwMode & LM_LENGTHY) {
        apply |= TBX_CALC_HEIGHT;
        length = nLength - frame.cy;
    } else {
        length = ((dwMode & LM_MRUWIDTH) ? m_nMRUWidth : nLength) - frame.cx;
    }
    // A negative length, possible with a small nLength, would turn into a huge WPARAM, so it is
    // raised to 0.
    DWORD size = static_cast<DWORD>(Send(TBXM_CALCLAYOUT, static_cast<WPARAM>(std::max(length, 0)), apply));
    // The minimum applies only to the floating form; docked sizes returned above may be narrower.
    CSize result(std::max<int>(LOWORD(size) + frame.cx, m_nMinLength), HIWORD(size) + frame.cy);
    if (dwMode & LM_COMMIT)
        m_nMRUWidth = result.cx;
    return result;
}

// A bar docked on the left or right side stands in one column while that
// fits the side's height; a longer column wraps into as many columns as it
// takes, so that every button stays reachable: the width that lays the
// buttons out in rows of that many, 0 for one column.
int CToolBarNew::DockedColumnsWidth(int height)
{
    DWORD column = static_cast<DWORD>(Send(TBXM_CALCLAYOUT, 0, 0));
    // A column of width 0 has to leave here too, as its multiples would never reach oneRow in the
    // loop below.
    if (HIWORD(column) <= height || LOWORD(column) == 0)
        return 0;
    const int oneRow = LOWORD(static_cast<DWORD>(Send(TBXM_CALCLAYOUT, kOneRow, 0)));
    int width = LOWORD(column);
    // With a column 24 wide this tries 48, 72, 96 and so on, and takes the first width whose
    // height fits. When none fits, it ends with the first multiple that reaches the single row's
    // width, and that one is returned.
    for (int columns = 2; width < oneRow; ++columns) {
        width = LOWORD(column) * columns;
        if (HIWORD(static_cast<DWORD>(Send(TBXM_CALCLAYOUT, static_cast<WPARAM>(width), 0))) <= height)
            break;
    }
    return width;
}

// Always measures the single horizontal row, whatever side the bar is on. nMinWidth can only widen
// the result, and only the size of the window changes, not its position.
CSize CToolBarNew::RecalcSize(BOOL bResize, int nMinWidth)
{
    CSize size = CalcFixedLayout(FALSE, TRUE);
    size.cx = std::max<int>(size.cx, nMinWidth);
    if (bResize)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

void CToolBarNew::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler)
{
    CToolBarNewCmdUI state;
    // CToolBarNewCmdUI casts this pointer back to CToolBarNew, so it must be the bar itself.
    // m_nIndex is a button index, which its messages use to address the button.
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(Send(TB_BUTTONCOUNT));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        TBBUTTONINFOA info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE;
        // Separators carry no command to update, and a button whose record cannot be read is
        // passed over.
        if (Send(TB_GETBUTTONINFOA, state.m_nIndex, reinterpret_cast<LPARAM>(&info)) < 0 ||
            (info.fsStyle & TBSTYLE_SEP))
            continue;
        state.m_nID = static_cast<UINT>(info.idCommand);
        // An update handler of the bar itself comes first.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // These two ids name no command, so no handler of the target is asked about them.
        if (LOWORD(state.m_nID) != 0 && LOWORD(state.m_nID) != 0xFFFF)
            state.DoUpdate(pTarget, bDisableIfNoHandler);
    }
    // Lets the framework update the windows placed on the bar as well, which the loop over the
    // buttons does not reach.
    UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

BOOL CToolBarNew::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_COMMAND) {
        // A menu command has no sender window, so lParam is 0 here; with a sender it is treated as
        // a hosted window's command below. TRUE ends the routing, whereas the base class gets
        // whatever is not taken.
        if (LOWORD(wParam) == kHideCommand && !lParam) {
            if (CFrameWnd *frame = MainFrame())
                frame->ShowControlBar(this, FALSE, FALSE);
            *pResult = 0;
            return TRUE;
        }
        if (lParam && ForwardChildCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
    } else if (message == WM_NOTIFY && lParam && ForwardChildNotify(wParam, lParam, pResult)) {
        return TRUE;
    }
    return CToolBar::OnWndMsg(message, wParam, lParam, pResult);
}

// A hosted window's command goes to the main frame, whose routing reaches
// the active view; a combo box's new selection follows as a second command.
BOOL CToolBarNew::ForwardChildCommand(WPARAM wParam, LPARAM lParam)
{
    HWND sender = reinterpret_cast<HWND>(lParam);
    // A negative answer means that the sender stands on none of the buttons; FALSE then leaves the
    // message to the base class.
    if (Send(TBXM_FINDCHILDBUTTON, 0, lParam) < 0)
        return FALSE;
    CFrameWnd *frame = MainFrame();
    // The command of a hosted window counts as handled even when there is no frame to receive it.
    if (!frame)
        return TRUE;
    // Posted as the user's when the user worked the control (UserCommand_Post).
    UserCommand_Post(frame->m_hWnd, wParam, lParam);
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        LRESULT selection = ::SendMessageA(sender, CB_GETCURSEL, 0, 0);
        LRESULT data = ::SendMessageA(sender, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
        // Item data of 1 or more is sent as the command itself. Otherwise the command is the
        // control's id plus the selection: id 500 with the fourth entry, selection 3, gives 503.
        WPARAM second = data >= 1 && data != CB_ERR ? static_cast<WPARAM>(data)
                                                    : static_cast<WPARAM>(LOWORD(wParam) + selection);
        UserCommand_Post(frame->m_hWnd, second, lParam);
    }
    return TRUE;
}

BOOL CToolBarNew::ForwardChildNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
    if (Send(TBXM_FINDCHILDBUTTON, 0, reinterpret_cast<LPARAM>(header->hwndFrom)) < 0)
        return FALSE;
    *pResult = 0;
    CFrameWnd *frame = MainFrame();
    if (!frame)
        return TRUE;
    // The frame is asked first, then the active view if there is one. Both get the notification,
    // and a non-zero answer of the view replaces that of the frame.
    CWnd *targets[2] = {frame, frame->GetActiveView()};
    for (CWnd *target : targets) {
        if (!target)
            continue;
        LRESULT answer = target->SendMessage(WM_NOTIFY, wParam, lParam);
        if (answer)
            *pResult = answer;
    }
    return TRUE;
}

void CToolBarNew::OnTimer(UINT_PTR nIDEvent)
{
    // This timer belongs to the control's hot tracking; other timers are left to the base class.
    if (nIDEvent == TBX_TIMER)
        Send(TBXM_REFRESHHOT);
    else
        CToolBar::OnTimer(nIDEvent);
}

int CToolBarNew::SetMenuCommand(int nItem, UINT nID)
{
    if (nItem < 0 || nItem >= TBN_MENU_COUNT)
        return -1;
    // Returns the former command so that a caller can put it back. -1 reports a bad item number,
    // and the new command is kept in 16 bits.
    int old = m_nMenuCommand[nItem];
    m_nMenuCommand[nItem] = static_cast<WORD>(nID);
    return old;
}

void CToolBarNew::SetMenuText(int nItem, const char *pszText)
{
    if (nItem >= 0 && nItem < TBN_MENU_COUNT)
        m_pszMenuText[nItem] = pszText;
}

// Tries the text set for the item, then line n of the string resource, then the built-in text. n
// must be a valid item number, as it is not checked here.
CString CToolBarNew::MenuText(int n) const
{
    if (m_pszMenuText[n])
        return CString(m_pszMenuText[n]);
    CString lines;
    if (lines.LoadString(kMenuTextsString)) {
        int start = 0;
        // Moves start behind the n-th line break. For "A\nB\nC" and n = 2 it goes from 0 to 2 to 4
        // and the line is "C". With too few lines Find gives -1 and the built-in text is used, as
        // it is for an empty line.
        for (int line = 0; line < n && start >= 0; ++line) {
            start = lines.Find('\n', start);
            if (start >= 0)
                ++start;
        }
        if (start >= 0) {
            int end = lines.Find('\n', start);
            CString text = lines.Mid(start, (end < 0 ? lines.GetLength() : end) - start);
            if (!text.IsEmpty())
                return text.Left(kMenuTextMax);
        }
    }
    return CString(kMenuTexts[n]);
}

void CToolBarNew::OnContextMenu(CWnd *pWnd, CPoint pos)
{
    if (!pWnd)
        return;
    // With no item enabled the message gets its default handling instead of an empty menu.
    if (!(m_wMenuItems & ((1 << TBN_MENU_COUNT) - 1))) {
        Default();
        return;
    }
    CFrameWnd *frame = MainFrame();
    HMENU menu = CreatePopupMenu();
    if (!frame || !menu) {
        if (menu)
            DestroyMenu(menu);
        return;
    }
    bool anyBefore = false;
    for (int n = 0; n < TBN_MENU_COUNT; ++n) {
        if (!(m_wMenuItems & (1 << n)))
            continue;
        // Sets the flat item and the hide item apart from what stands above them. The hide item
        // alone gets no separator, because nothing was added before it.
        if (n >= TBN_MENU_FLAT && anyBefore && GetMenuItemCount(menu) > 0 &&
            (n == TBN_MENU_HIDE || !(GetMenuState(menu, GetMenuItemCount(menu) - 1, MF_BYPOSITION) & MF_SEPARATOR)))
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        UINT flags = MF_STRING;
        // The size items act like a radio group around m_nIconSize, while the flat item shows the
        // window's present style.
        if ((n < TBN_MENU_FLAT && n == m_nIconSize) || (n == TBN_MENU_FLAT && (GetStyle() & TBSTYLE_FLAT)))
            flags |= MF_CHECKED;
        AppendMenuA(menu, flags, m_nMenuCommand[n], MenuText(n));
        anyBefore = true;
    }
    // The bar's own hide command is answered here; the others go to the
    // frame, sent within the click that opened the menu, as the user's.
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, pos.x, pos.y,
                                                   0, frame->m_hWnd, nullptr));
    DestroyMenu(menu);
    // TPM_RETURNCMD hands the choice back here and posts no command, so the hide item must be
    // carried out in this place too. 0 means that the menu was closed without a choice.
    if (chosen == kHideCommand)
        frame->ShowControlBar(this, FALSE, FALSE);
    else if (chosen)
        frame->SendMessage(WM_COMMAND, chosen, 0);
}

// For a visible bar the control first drops its measurements, then hiding and showing the bar
// makes the frame arrange it anew. This order matters, as the frame would otherwise be given sizes
// from the old measurements.
void CToolBarNew::Relayout()
{
    m_bDelayedButtonLayout = TRUE;
    CFrameWnd *frame = MainFrame();
    if (IsVisible()) {
        Send(TBXM_RELAYOUT, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE, 0);
        if (frame) {
            frame->ShowControlBar(this, FALSE, FALSE);
            frame->ShowControlBar(this, TRUE, FALSE);
        }
    } else {
        // A hidden bar must not be shown by this, so the frame is left out of it.
        Send(TBXM_RELAYOUT, TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE, 1);
    }
}

DWORD CToolBarNew::SetWindowStyle(DWORD dwStyle)
{
    // Replaces the complete window style, unlike ModifyWindowStyle, and lays out anew whatever has
    // changed.
    DWORD old = static_cast<DWORD>(SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle)));
    Relayout();
    return old;
}

DWORD CToolBarNew::ModifyWindowStyle(DWORD dwBits, DWORD dwMask, BOOL bRelayout)
{
    DWORD old = GetStyle();
    // Bits outside dwMask keep their old value, so dwBits counts only where the mask is set.
    DWORD style = (old & ~dwMask) | (dwBits & dwMask);
    if (style != old)
        SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    // A layout costs a hide and show of the bar, so it is done only when one of the bits that
    // affect it has really changed.
    if (bRelayout && ((style ^ old) & kLayoutStyles))
        Relayout();
    return old;
}

int CToolBarNew::SetImageScale(int nScale, BOOL bRelayout)
{
    // Strip -1 stands for all strips.
    return SetStripScale(-1, nScale, bRelayout);
}

int CToolBarNew::SetStripScale(int nStrip, int nScale, BOOL bRelayout)
{
    int old = static_cast<int>(Send(TBXM_SETIMAGESCALE, static_cast<WPARAM>(static_cast<INT_PTR>(nStrip)), nScale));
    // A scale of 0 is compared as 256, so setting 0 where 256 was in force causes no new layout.
    if (old != (nScale ? nScale : 256) && bRelayout)
        Relayout();
    return old;
}

// Replaces all buttons but leaves the strips, with images numbered in the order of the ids.
// Without an id array it adds nIDCount blank enabled buttons, which SetButton can fill in later. A
// negative count is refused before anything is deleted.
BOOL CToolBarNew::SetButtons(const UINT *lpIDArray, int nIDCount)
{
    if (nIDCount < 0)
        return FALSE;
    Send(TBXM_DELETEBUTTONS, 0, 0xFFFF);
    m_bDelayedButtonLayout = TRUE;
    if (lpIDArray)
        return AddButtonsFor(lpIDArray, nIDCount, nullptr, nullptr, 0);
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON button = {};
        button.fsState = TBSTATE_ENABLED;
        button.iString = -1;
        if (!Send(TBXM_ADDBUTTONSAT, kAppendOne, reinterpret_cast<LPARAM>(&button)))
            return FALSE;
    }
    return TRUE;
}

void CToolBarNew::SetButton(UINT_PTR nRef, int nID, int nStateStyle, int nImage)
{
    // This XOR and the one in SetButtonEx cancel each other, so the state reaches the control as
    // it was given: 0x40000 arrives as enabled. -1 is passed on untouched, since it means no
    // change.
    SetButtonEx(nRef, nID, nStateStyle == -1 ? -1 : static_cast<int>(nStateStyle ^ kEnabledBit), nImage, 0, 0);
}

// -1 leaves the command or the state and style unchanged. For the image -1 is itself a value to
// set, so only numbers below it mean no change.
int CToolBarNew::SetButtonEx(UINT_PTR nRef, int nID, int nStateStyle, int nImage, WORD wExStyle, WORD wExMask)
{
    if (nID != -1)
        Send(TBXM_SETCOMMAND, nRef, nID);
    if (nStateStyle != -1) {
        DWORD value = static_cast<DWORD>(nStateStyle) ^ kEnabledBit;
        // The masks of 0xFF make the control replace the whole style and state bytes, so bits
        // missing from nStateStyle are cleared.
        Send(TBXM_SETSTATESTYLE, nRef,
             MAKELPARAM(MAKEWORD(LOBYTE(value), 0xFF), MAKEWORD(LOBYTE(HIWORD(value)), 0xFF)));
    }
    if (nImage >= -1)
        Send(TBXM_SETIMAGE, nRef, nImage);
    // Without a mask no extended style bit could change, so nothing is sent and the result is 0.
    if (!wExMask)
        return 0;
    return static_cast<int>(Send(TBXM_SETEXSTYLE, nRef, MAKELPARAM(wExStyle, wExMask)));
}

BOOL CToolBarNew::GetButton(int nIndex, UINT *pID, UINT *pStateStyle, int *pImage) const
{
    return GetButtonEx(nIndex, pID, pStateStyle, pImage, nullptr);
}

BOOL CToolBarNew::GetButtonEx(int nIndex, UINT *pID, UINT *pStateStyle, int *pImage, WORD *pExStyle) const
{
    ButtonInfoEx record = {};
    // The size and the mask bit go together: the longer record is announced only when the extended
    // style is wanted, otherwise the standard one is sent.
    record.info.cbSize = pExStyle ? sizeof(record) : sizeof(record.info);
    record.info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STATE | TBIF_STYLE | TBIF_IMAGE |
                         (pExStyle ? kInfoExStyle : 0);
    if (Send(TB_GETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&record)) < 0)
        return FALSE;
    if (pID)
        *pID = static_cast<UINT>(record.info.idCommand);
    // An enabled check button has state 4 and style 2, so 0x40002 is turned into 2, the form that
    // SetButtonEx accepts.
    if (pStateStyle)
        *pStateStyle = (static_cast<UINT>(record.info.fsState) << 16 | record.info.fsStyle) ^ kEnabledBit;
    if (pImage)
        *pImage = record.info.iImage;
    if (pExStyle)
        *pExStyle = static_cast<WORD>(record.exStyle);
    return TRUE;
}

BOOL CToolBarNew::MakeCheckGroup(UINT_PTR nRef, int nCount)
{
    if (nCount < 2)
        return FALSE;
    // nRef is either a button reference, resolved to an index here, or already the index of the
    // first button.
    int first = nRef >= kRefFirst && nRef <= kRefLast ? static_cast<int>(Send(TB_COMMANDTOINDEX, nRef))
                                                      : static_cast<int>(nRef);
    if (first < 0)
        return FALSE;
    BOOL all = TRUE;
    for (int i = 0; i < nCount; ++i) {
        WORD bits = static_cast<WORD>(i == 0 ? BTNS_GROUP | BTNS_GROUPSTART : BTNS_GROUP);
        // The end of the range is exclusive, so each message covers one button: a group of three
        // from index 4 uses 4 to 5, 5 to 6 and 6 to 7. Only the first one also gets
        // BTNS_GROUPSTART, which keeps it apart from a group in front of it.
        WPARAM range = MAKEWPARAM(first + i, first + i + 1);
        if (Send(TBXM_SETSTYLEMASKED, range, MAKELPARAM(bits, BTNS_GROUP | BTNS_GROUPSTART)) != 1)
            all = FALSE;
    }
    return all;
}

int CToolBarNew::AddLabel(const char *pszText, DWORD dwKey, int x, int y, BYTE flags, BYTE group)
{
    // The flags fill the low byte and the group the next one, so flags 2 and group 3 make 0x302.
    // The coordinates are cut to 16 bits.
    TBX_LABELDESC label = {dwKey, static_cast<short>(x), static_cast<short>(y),
                           static_cast<DWORD>(flags) | static_cast<DWORD>(group) << 8};
    return static_cast<int>(Send(TBXM_ADDLABELA, reinterpret_cast<WPARAM>(&label),
                                 reinterpret_cast<LPARAM>(pszText)));
}

void CToolBarNew::SetButtonColors(int nCount, const UINT *pIDs, const COLORREF *pColors, COLORREF crPlaceholder)
{
    // A placeholder colour of -1 keeps the present one. The buttons are then addressed by command
    // id, not by index.
    if (crPlaceholder != static_cast<COLORREF>(-1))
        Send(TBXM_PLACEHOLDERCOLORS, 0x80000000, crPlaceholder);
    for (int i = 0; i < nCount && pIDs && pColors; ++i)
        SetButtonColor(MAKELONG(pIDs[i], TBX_BYCOMMAND), pColors[i], 0);
}

void CToolBarNew::SetButtonColorsRange(int nCount, UINT nFirstID, const COLORREF *pColors, COLORREF crPlaceholder)
{
    std::vector<UINT> ids(static_cast<size_t>(std::max(nCount, 0)));
    // Builds consecutive ids: a first id of 100 and a count of 3 give 100, 101 and 102. A negative
    // count gives none.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = nFirstID + static_cast<UINT>(i);
    SetButtonColors(nCount, ids.data(), pColors, crPlaceholder);
}

void CToolBarNew::SetButtonColor(UINT_PTR nRef, COLORREF cr, int nForm)
{
    DWORD value = cr;
    // Packs the colour into 16 bits with 5 for red at the bottom, 6 for green from bit 5 and 5 for
    // blue from bit 11, under a high word of 0xFFFF. RGB(255, 128, 0) becomes 31 | 32 << 5, that
    // is 0xFFFF041F. For other forms the COLORREF is sent as it is.
    if (nForm == -1)
        value = 0xFFFF0000u | (GetRValue(cr) >> 3) | (GetGValue(cr) >> 2) << 5 | (GetBValue(cr) >> 3) << 11;
    Send(TBXM_SETDATA, nRef, static_cast<LPARAM>(value));
}

void CToolBarNew::SetPlaceholderColors(COLORREF crFirst, COLORREF crSecond)
{
    // -1 as the first colour leaves both colours alone, even if the second one is given.
    if (crFirst == static_cast<COLORREF>(-1))
        return;
    Send(TBXM_PLACEHOLDERCOLORS, 0x80000000, crFirst);
    Send(TBXM_PLACEHOLDERCOLORS, 0x80000001, crSecond);
}

CWnd *CToolBarNew::GetChildWnd(int n) const
{
    if (n < 0 || n >= TBN_MAX_CHILDREN)
        return nullptr;
    // The data of a child button is the window handle that AddChildWnd stored. The window may have
    // been destroyed since, hence the IsWindow test.
    HWND child = reinterpret_cast<HWND>(Send(TBXM_GETDATA, NthChildRef(n)));
    return child && ::IsWindow(child) ? CWnd::FromHandle(child) : nullptr;
}

CWnd *CToolBarNew::FindChildWnd(UINT nCtrlID, int n) const
{
    for (int i = 0; i < TBN_MAX_CHILDREN; ++i) {
        CWnd *child = GetChildWnd(i);
        if (!child)
            break;
        // n is counted down only when the id matches, because && reaches n-- only then. With n = 1
        // the second window of that id is returned.
        if (static_cast<UINT>(::GetDlgCtrlID(child->m_hWnd)) == nCtrlID && n-- == 0)
            return child;
    }
    return nullptr;
}

// The button is chosen in one of three ways: by a reference, as the n-th button of a command id,
// or, for a negative n, as the first button of that id that has no window yet. When none is found
// the result is -1 and the window is left as it was.
int CToolBarNew::AddChildWnd(CWnd *pWnd, UINT_PTR nRef, int n, BOOL bSetFont)
{
    if (!pWnd || !pWnd->m_hWnd)
        return -1;
    int index = -1;
    if (nRef >= kRefFirst && nRef <= kRefLast) {
        index = static_cast<int>(Send(TB_COMMANDTOINDEX, nRef));
    } else if (n >= 0) {
        index = static_cast<int>(Send(TB_COMMANDTOINDEX, NthCommandRef(static_cast<UINT>(nRef), n)));
    } else {
        int count = static_cast<int>(Send(TB_BUTTONCOUNT));
        for (int i = 0; i < count && index < 0; ++i) {
            TBBUTTONINFOA info = {};
            info.cbSize = sizeof(info);
            info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_LPARAM;
            if (Send(TB_GETBUTTONINFOA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)) >= 0 &&
                info.idCommand == LOWORD(nRef) && !info.lParam)
                index = i;
        }
    }
    if (index < 0)
        return -1;
    char className[16] = "";
    ::GetClassNameA(pWnd->m_hWnd, className, sizeof className);
    if (bSetFont && (lstrcmpiA(className, "Edit") == 0 || lstrcmpiA(className, "ComboBox") == 0))
        pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
    // Moved under the bar if it is not there already, so that the window stands where its button
    // is drawn.
    if (::GetParent(pWnd->m_hWnd) != m_hWnd)
        ::SetParent(pWnd->m_hWnd, m_hWnd);
    // The extended style is what NthChildRef searches for, and the data is what GetChildWnd reads
    // back, so a hosted window needs both.
    Send(TBXM_SETEXSTYLE, static_cast<WPARAM>(index), MAKELPARAM(TBXS_CHILD, TBXS_CHILD));
    Send(TBXM_SETDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(pWnd->m_hWnd));
    return static_cast<int>(Send(TBXM_COUNTBUTTONS, MAKEWPARAM(0, index), MAKELPARAM(TBXS_CHILD, TBXS_CHILD)));
}

BOOL CToolBarNew::AddBitmapHandle(HBITMAP hbm, int nCellWidth, BOOL bTakeOver, const UINT *pIDs, int nCount,
                                  int nScale)
{
    // A null instance tells AddBitmapSource that the source is a bitmap handle and not a resource
    // id.
    return AddBitmapSource(nullptr, reinterpret_cast<UINT_PTR>(hbm), nCellWidth, bTakeOver, pIDs, nCount, nScale);
}

BOOL CToolBarNew::AddBitmapResource(UINT nID, int nCellWidth, HINSTANCE hModule, const UINT *pIDs, int nCount,
                                    int nScale)
{
    // The default module is filled in here because a null instance would make the id look like a
    // bitmap handle.
    return AddBitmapSource(hModule ? hModule : AfxGetResourceHandle(), nID, nCellWidth, FALSE, pIDs, nCount,
                           nScale);
}

BOOL CToolBarNew::AddBitmapSource(HINSTANCE hInst, UINT_PTR source, int nCellWidth, BOOL bTakeOver,
                                  const UINT *pIDs, int nCount, int nScale)
{
    HBITMAP handle = hInst ? nullptr : reinterpret_cast<HBITMAP>(source);
    // With bTakeOver the bitmap belongs to this call from the start, so it is deleted on these
    // early failures too and the caller must not use it again.
    auto fail = [&]() {
        if (bTakeOver && handle)
            DeleteObject(handle);
        return FALSE;
    };
    int cell = nCellWidth > 0 ? nCellWidth : m_nCellWidth;
    if (cell <= 0 || !m_hWnd)
        return fail();
    int images;
    // Cells of different widths cannot be counted by division, so the control is asked for the
    // number of images.
    if (cell == TBX_VARIABLE_WIDTH) {
        images = hInst ? static_cast<int>(Send(TBXM_COUNTIMAGES, source, reinterpret_cast<LPARAM>(hInst)))
                       : static_cast<int>(Send(TBXM_COUNTIMAGES, 0xFFFF, static_cast<LPARAM>(source)));
    } else {
        // The bitmap's width gives the count; a resource is loaded for it
        // and freed again.
        HBITMAP counted = handle ? handle
                                 : static_cast<HBITMAP>(LoadImageA(hInst, MAKEINTRESOURCEA(source), IMAGE_BITMAP,
                                                                   0, 0, LR_CREATEDIBSECTION));
        BITMAP bm = {};
        // A strip 160 pixels wide with cells of 16 holds 10 images; a rest narrower than a cell is
        // not counted.
        images = counted && GetObjectA(counted, sizeof bm, &bm) ? bm.bmWidth / cell : 0;
        // Only the bitmap loaded here for counting is freed, not the one from the caller.
        if (counted && counted != handle)
            DeleteObject(counted);
    }
    if (images < 1)
        return fail();
    std::vector<WORD> items;
    if (!pIDs) {
        TBX_BITMAPINFO first = {};
        // Without ids the first strip is exchanged in place if the control can do it, which leaves
        // the buttons untouched. When there is no such strip or the exchange is refused, the
        // strips are loaded anew below.
        if (Send(TBXM_GETBITMAPINFO, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(&first)) == 1) {
            TBREPLACEBITMAP replace = {first.instance, first.source, hInst, source,
                                       cell == TBX_VARIABLE_WIDTH ? TBX_VARIABLE_WIDTH : images};
            if (Send(TB_REPLACEBITMAP, static_cast<WPARAM>(nScale), reinterpret_cast<LPARAM>(&replace))) {
                // The control keeps its own copy of the pixels.
                if (bTakeOver && handle)
                    DeleteObject(handle);
                Relayout();
                return TRUE;
            }
        }
        // The present buttons stay; their ids name the new images in order.
        for (UINT id : PresentCommands())
            if (id && static_cast<int>(items.size()) < images)
                items.push_back(static_cast<WORD>(id));
    } else {
        // Zeros are kept as separators but use up no image. With 2 images the ids {10, 0, 11, 12}
        // are cut to {10, 0, 11}.
        int imagesLeft = images;
        for (int i = 0; i < nCount && imagesLeft > 0; ++i) {
            items.push_back(static_cast<WORD>(pIDs[i]));
            if (pIDs[i])
                --imagesLeft;
        }
    }
    // The items follow the header in the same block; there is room for at least one, even when the
    // list is empty.
    std::vector<BYTE> block(offsetof(ToolBarNewDesc, items) + std::max<size_t>(items.size(), 1) * sizeof(WORD));
    auto *desc = reinterpret_cast<ToolBarNewDesc *>(block.data());
    desc->instance = hInst;
    desc->source = source;
    // Hands the ownership of the bitmap on to the control together with the strip.
    desc->flags = static_cast<WORD>(bTakeOver && handle ? TBXA_TAKEHANDLE : 0);
    desc->scale = static_cast<WORD>(nScale);
    desc->version = 1;
    desc->cellWidth = static_cast<WORD>(cell);
    desc->itemCount = static_cast<WORD>(items.size());
    if (!items.empty())
        std::memcpy(desc->items, items.data(), items.size() * sizeof(WORD));
    // The entry is the address of the block above, marked as such by the kinds byte, so the block
    // has to live until LoadToolBars returns.
    const UINT_PTR entries[2] = {reinterpret_cast<UINT_PTR>(desc), 0};
    const BYTE kinds[1] = {1};
    // With ids the count of 0 makes the descriptor's items the new buttons; without them the
    // present buttons are rebuilt and look up their images in those items.
    return LoadToolBars(entries, nullptr, pIDs ? 0 : TBN_KEEP_BUTTONS, kinds, nScale);
}
