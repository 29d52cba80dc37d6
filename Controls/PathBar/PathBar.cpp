// CPathBarCombo: creation, the path and its sections, history and text mode.
#include "Controls/PathBar/PathBar.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/PathBar/PathBarMetrics.h"

#include "SysLib/PathCompare.h"
#include "WinKit/FileIconCache.h"

#include <commctrl.h>
#include <shellapi.h>
#include <string.h>

// Turns a Windows combo box into a path bar that shows a path as clickable sections or as editable
// text. Create subclasses the combo, then CreateParts hooks its edit, builds the popup list and
// starts the worker. New paths from typing, drops, history or the combo's list meet in SetPath,
// which normalises and checks the text, lays out the sections under the lock and then calls
// PathChanged to update the window, history and parent. The section lists carry tags built from a
// path serial, so a list made for an earlier path can be told from a current one. The metrics must
// be set up before text is measured or parts are created.
PathBarMetrics PathBar_Metrics;

namespace {

// Child id that OnCommand expects from the combo's edit in its EN_CHANGE messages.
constexpr UINT EDIT_ID = 1001;
constexpr UINT PLACE_TIMER = 13339;
// CreateNew and OnStyleChangingMsg both remove these bits before adding COMBO_STYLE_SET, so
// creation and later style changes end in the same combo type.
constexpr DWORD COMBO_STYLE_CLEARED = 0x1 | 0x4 | 0x8;
constexpr DWORD COMBO_STYLE_SET = CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_AUTOHSCROLL;

// Takes exactly two characters, so "C:" passes and "C:\" does not. The 0x20 bit folds upper case
// to lower: 'C' (0x43) becomes 'c' (0x63), while '@' (0x40) becomes 0x60 and stays outside the
// range.
bool IsDriveOnly(const char *text, int length)
{
    return length == 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z');
}

// Whether a text without its one trailing separator equals the path.
bool SameAsPath(const char *text, const char *path)
{
    int length = int(strlen(text));
    if (length > 0 && IsPathSeparator(text[length - 1]))
        length--;
    int pathLength = int(strlen(path));
    return Path_CompareNA(text, path, length, pathLength) == 0;
}

} // namespace

// Runs its body once per process and returns at once afterwards. Create calls it first because the
// row heights, fonts and image list are read while the parts are built.
void PathBar_InitMetrics()
{
    static bool ready = false;
    if (ready)
        return;
    PathBarMetrics &m = PathBar_Metrics;
    LOGFONTA font = {};
    if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    m.barFont = CreateFontIndirectA(&font);
    // The same LOGFONT is reused, so the glyph font keeps the size of the bar font. Marlett is a
    // symbol font and needs SYMBOL_CHARSET, or Windows may substitute another face. barFont has to
    // be created before the name is overwritten.
    strcpy(font.lfFaceName, "Marlett");
    font.lfCharSet = SYMBOL_CHARSET;
    m.glyphFont = CreateFontIndirectA(&font);
    m.images = Shell_GetSysImageListSmall(1);
    m.folderIcon = Shell_GetFolderIconIndex(SHGFI_SMALLICON);
    m.iconWidth = GetSystemMetrics(SM_CXSMICON);
    m.iconHeight = GetSystemMetrics(SM_CYSMICON);
    // The image list's real icon size replaces the system metrics, which remain as the fallback
    // when there is no list.
    if (m.images)
        ImageList_GetIconSize(m.images, &m.iconWidth, &m.iconHeight);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m.barFont);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int fontHeight = int(metrics.tmHeight);
    // With 16-pixel icons and a font 13 high, combo rows are 16 + 2 = 18 and list rows max(17, 18)
    // = 18. With a font 16 high, combo rows stay 18 but list rows grow to 20.
    m.comboRowHeight = (m.iconHeight > fontHeight ? m.iconHeight : fontHeight) + 2;
    m.listRowHeight = (fontHeight + 4 > m.iconHeight + 2) ? fontHeight + 4 : m.iconHeight + 2;
    m.listTextMargin = m.iconWidth + 2 + 8;
    PathBar_LoadThemeApi();
    ready = true;
}

// Measures with barFont, so the result fits only text drawn in that font. Without a screen DC the
// width is 0, and LayoutSections then gives the name just its padding.
int PathBar_TextWidth(const char *text, int length)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 0;
    HGDIOBJ old = SelectObject(dc, PathBar_Metrics.barFont);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return int(size.cx);
}

// Returns a usable icon index even for a missing path: the folder icon stands in for a failed
// lookup. Whether the path was found is reported separately through exists, which may be null.
int PathBar_GetPathIcon(const char *path, bool *exists)
{
    DWORD attributes = GetFileAttributesA(path);
    bool found = attributes != INVALID_FILE_ATTRIBUTES;
    // "C:" without a separator means the current directory on that drive, so a failed query is
    // repeated with the root "C:\" before the drive counts as missing.
    if (!found && IsDriveOnly(path, int(strlen(path)))) {
        char root[4] = {path[0], ':', '\\', 0};
        found = GetFileAttributesA(root) != INVALID_FILE_ATTRIBUTES;
    }
    if (exists)
        *exists = found;
    int icon = found ? Shell_GetFileIconIndex(path, SHGFI_SMALLICON) : -1;
    return icon >= 0 ? icon : PathBar_Metrics.folderIcon;
}

// A double click goes to the same handler as a press, so the second of two quick clicks is not
// lost. The text messages are mapped too, so that outside callers read and set the path rather
// than the combo's own text.
BEGIN_MESSAGE_MAP(CPathBarCombo, CComboBox)
    ON_MESSAGE(WM_PAINT, OnPaintMsg)
    ON_MESSAGE(WM_SIZE, OnSizeMsg)
    ON_MESSAGE(WM_TIMER, OnTimerMsg)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMsg)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDownMsg)
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMsg)
    ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDownMsg)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMsg)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
    ON_MESSAGE(WM_DROPFILES, OnDropFilesMsg)
    ON_MESSAGE(WM_DESTROY, OnDestroyMsg)
    ON_MESSAGE(WM_STYLECHANGING, OnStyleChangingMsg)
    ON_MESSAGE(WM_SETTEXT, OnSetTextMsg)
    ON_MESSAGE(WM_GETTEXT, OnGetTextMsg)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLengthMsg)
    ON_MESSAGE(CB_SELECTSTRING, OnSelectStringMsg)
    ON_MESSAGE(CB_SETCURSEL, OnSetCurSelMsg)
    ON_MESSAGE(WM_PATHBAR_LISTREADY, OnListReadyMsg)
    ON_MESSAGE(WM_THEMECHANGED, OnThemeChangedMsg)
    ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

CPathBarCombo::CPathBarCombo() : history(0)
{
    path[0] = 0;
    typedText[0] = 0;
    for (int i = 0; i < PB_LISTS; i++) {
        // Each list entry carries a PathBarEntry beside its name; SetPath and IconOfSectionName
        // read the icon from it.
        sectionLists[i].SetUserDataSize(int(sizeof(PathBarEntry)));
        // -1 marks a list that belongs to no request. LayoutSections and GoToSection put it back
        // when they empty a list.
        sectionTag[i] = -1;
        sectionLength[i] = 0;
        dropWidth[i] = 280;
        dropHeight[i] = 450;
        dropScroll[i] = 0;
        sectionStart[i] = 0;
    }
    memset(elementPos, 0, sizeof elementPos);
}

CPathBarCombo::~CPathBarCombo()
{
    // The worker stops before the windows and the members it shares with the bar go away.
    StopWorker();
    DestroyDropDown();
    CloseTheme();
}

// The drop-down's popup frame passes the list view's notifications on to
// the bar; a popup list view would send them to the top-level window.
static LRESULT CALLBACK PathBar_DropHostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        // The bar's handle is stored after CreateWindowExA returns, so a notification arriving
        // earlier finds null and is answered with 0.
        HWND bar = reinterpret_cast<HWND>(GetWindowLongPtrA(host, GWLP_USERDATA));
        return bar ? SendMessageA(bar, WM_NOTIFY, wParam, lParam) : 0;
    }
    // Keeps the list view filling the whole client area, so resizing the frame is enough to resize
    // the list. During creation there is no child yet and nothing is moved.
    if (message == WM_SIZE) {
        HWND list = GetWindow(host, GW_CHILD);
        if (list)
            MoveWindow(list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    return DefWindowProcA(host, message, wParam, lParam);
}

static const char *DropHostClass()
{
    // The static initialiser registers the class on the first call and keeps the outcome. If it
    // fails, later calls also return null and CreateParts gives up.
    static ATOM atom = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PathBar_DropHostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "PathBarDropDown";
        return RegisterClassA(&wc);
    }();
    return atom ? "PathBarDropDown" : nullptr;
}

void CPathBarCombo::DestroyDropDown()
{
    // The frame is an owned popup, which Windows destroys along with its owner, so the handle may
    // already be dead here. Destroying the frame takes its child list view with it, hence both
    // handles are cleared.
    if (dropHost && ::IsWindow(dropHost))
        ::DestroyWindow(dropHost);
    dropHost = nullptr;
    dropList = nullptr;
}

// Stores the options without touching the window. CreateParts applies the drop and text mode
// settings, so a call made later does not itself change what the window shows. PBF_TEXTMODE is
// inverted: breadcrumbs are on unless it is given.
int CPathBarCombo::SetFlags(unsigned flags)
{
    dragEnabled = (flags & PBF_DRAG) != 0;
    acceptFiles = (flags & PBF_ACCEPTFILES) != 0;
    typedToList = (flags & PBF_TYPEDLIST) != 0;
    historyOn = (flags & PBF_HISTORY) != 0;
    existingOnly = (flags & PBF_EXISTING) != 0;
    tabToParent = (flags & PBF_TABPARENT) != 0;
    noNetwork = (flags & PBF_NONETWORK) != 0;
    breadcrumbMode = (flags & PBF_TEXTMODE) == 0;
    return 1;
}

// Attaches the bar to an existing combo and returns 1, or 0 after undoing its own steps. SetFlags
// has to come before CreateParts, which reads the flags.
int CPathBarCombo::Create(unsigned flags, HWND combo)
{
    PathBar_InitMetrics();
    SetFlags(flags);
    if (!combo || !SubclassWindow(combo))
        return 0;
    if (!CreateParts()) {
        // Only what the bar made is destroyed; a dialog's own combo stays.
        DestroyDropDown();
        // The edit gets its own procedure back before the bar lets go of the combo, since messages
        // would otherwise still reach PathBar_EditProc.
        if (editWindow && editProc)
            SetWindowLongPtrA(editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
        editProc = nullptr;
        HWND own = UnsubclassWindow();
        if (createdCombo && own)
            ::DestroyWindow(own);
        return 0;
    }
    // The size and fonts below are posted, not sent, so they are handled when the message loop
    // next runs, after creation has finished.
    OpenTheme();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::PostMessageA(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    ::PostMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(PathBar_Metrics.barFont), TRUE);
    ::PostMessageA(dropList, WM_SETFONT, reinterpret_cast<WPARAM>(PathBar_Metrics.barFont), TRUE);
    return 1;
}

int CPathBarCombo::CreateNew(unsigned flags, HWND parent, const RECT &rect, UINT id)
{
    DWORD style = (WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL) & ~COMBO_STYLE_CLEARED;
    // A combo's creation height includes its dropped list, so 300 is added to the height of the
    // visible bar.
    HWND combo = CreateWindowExA(WS_EX_ACCEPTFILES, "COMBOBOX", "", style | COMBO_STYLE_SET, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top + 300, parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
    if (!combo)
        return 0;
    // Set before Create, whose failure path destroys the combo only when this flag says the bar
    // made it.
    createdCombo = true;
    return Create(flags, combo);
}

int CPathBarCombo::CreateOverItem(unsigned flags, HWND dialog, UINT itemId)
{
    // Puts a new bar in the place of a dialog item. The item's screen rectangle is mapped to
    // dialog coordinates, the item is hidden rather than destroyed, and the new combo takes over
    // its id.
    HWND item = ::GetDlgItem(dialog, int(itemId));
    if (!item)
        return 0;
    RECT rect;
    ::GetWindowRect(item, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    ::ShowWindow(item, SW_HIDE);
    return CreateNew(flags, dialog, rect, itemId);
}

// The drop-down list view, the edit's subclass and the worker.
int CPathBarCombo::CreateParts()
{
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    // A combo without an edit leaves editWindow null. The bar still works then, but EnterTextMode
    // returns without doing anything.
    if (GetComboBoxInfo(m_hWnd, &info))
        editWindow = info.hwndItem;
    if (editWindow) {
        // The property is how PathBar_EditProc finds the bar, so it is set before the procedure is
        // swapped.
        SetPropA(editWindow, "PathBarCombo", this);
        editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PathBar_EditProc)));
    }
    const char *hostClass = DropHostClass();
    dropHost = hostClass ? CreateWindowExA(WS_EX_TOOLWINDOW, hostClass, "", WS_POPUP | WS_BORDER, 0, 0, 280, 450,
                                           m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr)
                         : nullptr;
    if (!dropHost)
        return 0;
    SetWindowLongPtrA(dropHost, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_hWnd));
    // LVS_OWNERDATA makes the list virtual: it asks for its rows by notification, which the frame
    // forwards to the bar. LVS_SHAREIMAGELISTS keeps it from destroying the system image list,
    // which belongs to the shell.
    dropList = CreateWindowExA(0, WC_LISTVIEWA, "",
                               WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA |
                                   LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS,
                               0, 0, 280, 450, dropHost, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!dropList)
        return 0;
    SetPropA(dropList, "PathBarCombo", this);
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dropList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PathBar_ListProc)));
    ListView_SetExtendedListViewStyle(dropList, LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT);
    ListView_SetHoverTime(dropList, 30);
    ListView_SetBkColor(dropList, GetSysColor(COLOR_MENU));
    ListView_SetTextBkColor(dropList, GetSysColor(COLOR_MENU));
    if (PathBar_Metrics.images)
        ListView_SetImageList(dropList, PathBar_Metrics.images, LVSIL_SMALL);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 260;
    ListView_InsertColumn(dropList, 0, &column);
    ::SendMessageA(m_hWnd, CB_SETITEMHEIGHT, WPARAM(-1), PathBar_Metrics.comboRowHeight);
    ::SendMessageA(m_hWnd, CB_SETITEMHEIGHT, 0, PathBar_Metrics.comboRowHeight);
    ::DragAcceptFiles(m_hWnd, acceptFiles);
    // In breadcrumb mode the bar draws the path; the edit shows only for typing.
    if (editWindow && breadcrumbMode)
        ::ShowWindow(editWindow, SW_HIDE);
    // Without breadcrumbs the bar is a plain editable combo, always typing.
    textMode = !breadcrumbMode;
    // The worker starts last, so a failure in the steps above leaves no thread for Create to stop.
    return StartWorker();
}

// Gives the combo back alive: the worker and popup go, the edit is visible again with its own
// procedure, and the subclass is removed last because the earlier steps still use the bar's
// window.
void CPathBarCombo::Detach()
{
    StopWorker();
    CloseDropDown();
    DestroyDropDown();
    if (editWindow && editProc) {
        SetWindowLongPtrA(editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
        RemovePropA(editWindow, "PathBarCombo");
        ::ShowWindow(editWindow, SW_SHOW);
    }
    editProc = nullptr;
    editWindow = nullptr;
    CloseTheme();
    if (m_hWnd)
        UnsubclassWindow();
}

LRESULT CPathBarCombo::OnDestroyMsg(WPARAM, LPARAM)
{
    StopWorker();
    ::KillTimer(m_hWnd, PLACE_TIMER);
    if (dropList)
        ::DestroyWindow(dropList);
    dropList = nullptr;
    // WM_DESTROY reaches a parent before its children are destroyed, so the edit still exists and
    // can be unhooked here. Its remaining messages then bypass the bar.
    if (editWindow && editProc) {
        SetWindowLongPtrA(editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
        RemovePropA(editWindow, "PathBarCombo");
    }
    editProc = nullptr;
    CloseTheme();
    return Default();
}

// Brings the text into the bar's path form; 0 when it is refused for its
// length.  Returns the new length.
static int PreparePathText(const char *text, int lengthOrForm, char *out, int *iconForm)
{
    int form = lengthOrForm & PBSP_FORM_MASK;
    *iconForm = 0;
    // Plain text comes with -1 for zero-terminated or with its length, and is made absolute by
    // GetFullPathNameA. Other values combine a form, option bits and a length in one number, and
    // their text is taken without being resolved.
    if (lengthOrForm == -1 || (lengthOrForm >= 0 && form == 0)) {
        int length = lengthOrForm == -1 ? int(strlen(text)) : lengthOrForm;
        // A text that ends before its stated length is refused, which also keeps the copy below
        // inside the text.
        if (length > PB_MAX_TYPED || (lengthOrForm >= 0 && int(strnlen(text, length)) < length))
            return 0;
        char source[PB_MAX_TYPED + 1];
        memcpy(source, text, length);
        source[length] = 0;
        if (length == 0)
            return 0;
        // When the buffer is too small, GetFullPathNameA returns the size it needs. A result of
        // PB_PATH_SIZE or more is therefore a failure, like 0.
        DWORD full = GetFullPathNameA(source, PB_PATH_SIZE, out, nullptr);
        return (full == 0 || full >= DWORD(PB_PATH_SIZE)) ? 0 : int(full);
    }
    if (form != PBSP_ASIS && form != PBSP_NETWORK)
        return 0;
    *iconForm = lengthOrForm & (PBSP_ICON | PBSP_NETLEVEL);
    int length = lengthOrForm & PBSP_LENGTH_MASK;
    if (int(strnlen(text, length)) < length)
        return 0;
    // A network name without leading separators gets two: "server\share" with length 12 becomes
    // "\\server\share" with length 14. With a prefix of 0 the first memcpy copies nothing.
    int prefix = (form == PBSP_NETWORK && !(length >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]))) ? 2 : 0;
    // The stated lengths are checked against the path buffer.
    if (prefix + length >= PB_PATH_SIZE)
        return 0;
    memcpy(out, "\\\\", prefix);
    memcpy(out + prefix, text, length);
    out[prefix + length] = 0;
    return prefix + length;
}

// Returns 1 when the bar shows the path, including when it already did, and 0 when the text is
// refused. For the forms, see PreparePathText.
int CPathBarCombo::SetPath(const char *text, int lengthOrForm)
{
    if (!text)
        return 0;
    char newPath[PB_PATH_SIZE];
    int iconForm = 0;
    int length = PreparePathText(text, lengthOrForm, newPath, &iconForm);
    if (length == 0)
        return 0;
    // The path is kept without a trailing separator, so "C:\" becomes "C:"; a lone "\" stays.
    if (length > 1 && IsPathSeparator(newPath[length - 1]))
        newPath[--length] = 0;
    textPending = 0;
    // LayoutSections splits at backslashes alone, so forward slashes have to be converted before
    // it runs.
    for (int i = 0; i < length; i++)
        if (newPath[i] == '/')
            newPath[i] = '\\';
    // A path differing just in case counts as the same: it succeeds with no new layout, history
    // entry or notification.
    if (_stricmp(newPath, path) == 0)
        return 1;

    // The lock is held until path, sections, tags and lists agree again. The refusals below have
    // to release it themselves.
    CPathBarLock::Lock();
    bool network = length >= 2 && newPath[0] == '\\' && newPath[1] == '\\';
    if (network && noNetwork) {
        CPathBarLock::Unlock();
        return 0;
    }
    int kind = (iconForm & PBSP_NETLEVEL) ? PBP_NETWORK_LEVEL : IsDriveOnly(newPath, length) ? PBP_DRIVE : PBP_FOLDER;
    int icon = chosenIcon;
    // With PBSP_ICON the caller's chosenIcon is used and the disk is not queried, so existingOnly
    // does not apply.
    if (!(iconForm & PBSP_ICON)) {
        HCURSOR cursor = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        bool exists = false;
        if (network) {
            char expanded[PB_PATH_SIZE];
            int expandedLength = Path_ExpandNetworkA(newPath, expanded, sizeof expanded);
            icon = PathBar_GetPathIcon(expandedLength > 0 ? expanded : newPath, &exists);
            // A network path with no file attributes is treated as a level above the folders, such
            // as a server, not as missing.
            kind = exists ? PBP_FOLDER : PBP_NETWORK_LEVEL;
        } else {
            icon = PathBar_GetPathIcon(newPath, &exists);
            if (!exists)
                kind = PBP_MISSING;
        }
        ::SetCursor(cursor);
        if (!exists && existingOnly) {
            CPathBarLock::Unlock();
            return 0;
        }
        if (!exists && network) {
            // A network level borrows the icon from the first list, whose names are compared
            // without the two leading separators.
            int entry = sectionLists[0].Find(newPath + 2, 0, -1, CHAIN_FIND_NO_CASE);
            PathBarEntry data;
            if (entry >= 0 && sectionLists[0].GetUserData(entry, &data))
                icon = data.icon;
        }
    }
    pathIcon = icon;
    pathKind = kind;
    // Must run before path is overwritten, because it compares the new names with the old path to
    // decide which lists survive.
    LayoutSections(newPath, length);
    memcpy(path, newPath, length + 1);
    CPathBarLock::Unlock();
    // Called after the unlock, since it sends messages to the parent whose handlers finish before
    // it returns.
    PathChanged();
    return 1;
}

// After a path change: the last list is requested, combo and edit show the
// path, the bar is redrawn, the history grows and the parent is told.
void CPathBarCombo::PathChanged()
{
    RequestList(sectionCount);
    // Goes straight to the combo's own procedure. Sent as a normal message in breadcrumb mode, the
    // text would come back to OnSetTextMsg and SetPath, which would find the path unchanged and
    // show nothing.
    CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    UpdateScroll();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    AddHistory();
    SendNotify(PBN_PATHCHANGED, 1);
}

// Lays out the sections of the new path and keeps the lists of the leading
// components it shares with the old one (under the lock).
void CPathBarCombo::LayoutSections(const char *newPath, int newLength)
{
    int oldSerial = pathSerial;
    // A new serial outdates the tags of all lists at once; those still valid are retagged below.
    // It is kept to 24 bits because the list number sits above it in a tag.
    pathSerial = (pathSerial + 1) & 0xFFFFFF;
    if (sectionLists[0].GetCount() > 0) {
        DWORD mask = Drive_GetLogicalMask();
        if (mask != driveMask)
            UpdateDrives(mask);
        // The first list does not depend on the path, so once filled it stays current after its
        // drives are brought up to date.
        sectionTag[0] = RequestOf(0);
    }
    elementPos[0] = 0;
    int x = buttonWidth;
    int count = 0, kept = 1;
    bool matching = true;
    for (int i = 0; i < newLength && count < PB_MAX_SECTIONS;) {
        // Runs of backslashes are skipped, so "\\server\share" gives "server" at 2 and "share" at
        // 9.
        while (i < newLength && newPath[i] == '\\')
            i++;
        if (i >= newLength)
            break;
        int start = i;
        while (i < newLength && newPath[i] != '\\')
            i++;
        int length = i - start;
        // Compares with the old section before its slot is overwritten further down. After the
        // first difference nothing matches, even if a later name happens to be equal.
        if (matching && count < sectionCount && sectionLength[count] == length &&
            _strnicmp(path + sectionStart[count], newPath + start, length) == 0) {
            // List count + 1 shows what lies inside section count, so it survives when that
            // section is unchanged. Going from "C:\Windows\System32" to "C:\Windows\Temp" matches
            // two sections, kept becomes 3, and lists 0 to 2 stay. A list without the old tag was
            // not current and is not promoted.
            int oldTag = ((count + 2) << 24) | (oldSerial & 0xFFFFFF);
            if (sectionTag[count + 1] == oldTag)
                sectionTag[count + 1] = RequestOf(count + 1);
            kept = count + 2;
        } else {
            matching = false;
        }
        sectionStart[count] = start;
        sectionLength[count] = short(length);
        // Even elements are arrows and odd ones names. With buttonWidth 16 and a name 20 wide, the
        // first name starts at 16, its arrow at 16 + 20 + 8 = 44, and the next position is 60.
        elementPos[2 * count + 1] = short(x);
        x += PathBar_TextWidth(newPath + start, length) + 8;
        elementPos[2 * count + 2] = short(x);
        x += buttonWidth;
        count++;
    }
    for (int i = kept; i < PB_LISTS; i++) {
        if (sectionTag[i] != -1 || sectionLists[i].GetCount())
            sectionLists[i].RemoveAll();
        sectionTag[i] = -1;
    }
    // One position past the last arrow is stored as well, which gives that arrow its right edge.
    elementPos[2 * count + 1] = short(x);
    sectionStart[count] = newLength;
    sectionCount = count;
    elementEnd = 2 * count + 1;
    ClearElementsBeyondEnd();
}

// Shortens the path to the given section, counted from 1. The last section is refused because it
// is already the current path.
int CPathBarCombo::GoToSection(int section)
{
    if (section < 1 || section >= sectionCount)
        return 0;
    CPathBarLock::Lock();
    int cut = sectionStart[section];
    path[cut] = 0;
    // The lists up to the chosen section stay valid for the shorter path.
    int oldSerial = pathSerial;
    pathSerial = (pathSerial + 1) & 0xFFFFFF;
    // Lists that were current for the old serial are moved to the new one; a list still waiting
    // for its content keeps its old tag and does not pass as ready.
    for (int i = 0; i <= section; i++)
        if (sectionTag[i] == (((i + 1) << 24) | oldSerial))
            sectionTag[i] = RequestOf(i);
    for (int i = section + 1; i < PB_LISTS; i++) {
        sectionLists[i].RemoveAll();
        sectionTag[i] = -1;
    }
    sectionCount = section;
    sectionStart[section] = cut;
    elementEnd = 2 * section + 1;
    ClearElementsBeyondEnd();
    // The list before the section usually spares a disk query; PathBar_GetPathIcon is asked when
    // the name is not in it.
    int icon = IconOfSectionName(section);
    pathIcon = icon >= 0 ? icon : PathBar_GetPathIcon(path, nullptr);
    pathKind = section == 1 && IsDriveOnly(path, sectionLength[0]) ? PBP_DRIVE : PBP_FOLDER;
    CPathBarLock::Unlock();
    PathChanged();
    return 1;
}

void CPathBarCombo::ClearElementsBeyondEnd()
{
    // Values from PBE_ICON up do not stand for parts of the path, so a hot one survives a shorter
    // path. The focus has no such exception.
    if (hotElement >= elementEnd && hotElement < PBE_ICON)
        hotElement = PBE_NONE;
    if (focusElement >= elementEnd)
        focusElement = PBE_NONE;
}

// The icon of a section's name in the list of the arrow before it, -1 when
// that list does not hold it (under the lock).
int CPathBarCombo::IconOfSectionName(int section) const
{
    const CStringChain &list = sectionLists[section - 1];
    const char *name = path + sectionStart[section - 1];
    for (int i = 0; i < list.GetCount(); i++) {
        int length = list.GetLength(i);
        const char *text = list.GetText(i);
        // An entry such as "C:\" has to match the section name "C:", so its trailing separator is
        // left out of the comparison.
        if (length > 0 && IsPathSeparator(text[length - 1]))
            length--;
        if (length == sectionLength[section - 1] && _strnicmp(text, name, length) == 0) {
            PathBarEntry entry;
            list.GetUserData(i, &entry);
            return entry.icon;
        }
    }
    return -1;
}

// The structure lives on this stack frame, so the message is sent rather than posted, and the
// receiver must not keep the pointer. Without a parent nothing is sent.
void CPathBarCombo::SendNotify(UINT code, int flag)
{
    HWND parent = GetParent() ? GetParent()->m_hWnd : nullptr;
    if (!parent)
        return;
    FolderTreeNotify notify = {};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(m_hWnd));
    notify.hdr.code = code;
    notify.flag = flag;
    notify.path = path;
    ::SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

void CPathBarCombo::AddHistory()
{
    if (!historyOn)
        return;
    if (historyIndex >= 0 && historyIndex < history.GetCount() && _stricmp(history.GetText(historyIndex), path) == 0)
        return;
    // A new path after going back drops the entries ahead: with A, B, C and index 0, visiting D
    // leaves A, D and index 1.
    while (history.GetCount() > historyIndex + 1)
        history.RemoveAt(history.GetCount() - 1);
    history.Insert(path, historyIndex + 1);
    historyIndex++;
    while (history.GetCount() > historyLimit) {
        history.RemoveAt(0);
        // Removing the oldest entry shifts the rest down, and the index has to follow to stay on
        // the same path.
        historyIndex--;
    }
}

int CPathBarCombo::GoHistory(int forward)
{
    int target = historyIndex + (forward ? 1 : -1);
    if (!historyOn || target < 0 || target >= history.GetCount())
        return 0;
    char entry[PB_PATH_SIZE];
    if (history.GetAt(target, entry, sizeof entry) < 0)
        return 0;
    int previous = historyIndex;
    // The index moves before SetPath because AddHistory, reached through it, compares the path
    // with the entry at this index. A match makes it return before it cuts off the newer entries.
    // A refused path restores the index.
    historyIndex = target;
    if (!SetPath(entry, PBSP_ASIS | int(strlen(entry)))) {
        historyIndex = previous;
        return 0;
    }
    return 1;
}

// Sections count from 1. The buffer needs room for the name and its zero; otherwise, or for a
// section outside the path, the result is -1.
int CPathBarCombo::GetSectionText(int section, char *out, int size) const
{
    if (section < 1 || section > sectionCount || size <= sectionLength[section - 1])
        return -1;
    memcpy(out, path + sectionStart[section - 1], sectionLength[section - 1]);
    out[sectionLength[section - 1]] = 0;
    return sectionLength[section - 1];
}

// A list is ready when its tag equals the request for the current path. Sections past the end of
// the path are not ready, whatever their tag says.
bool CPathBarCombo::IsListReady(int section) const
{
    CPathBarLock::Lock();
    bool ready = section >= 0 && section <= sectionCount && sectionTag[section] == RequestOf(section);
    CPathBarLock::Unlock();
    return ready;
}

int CPathBarCombo::GetListNames(int section, char *out, int size) const
{
    if (size < 1 || section < 0 || section >= PB_LISTS)
        return -1;
    CPathBarLock::Lock();
    int used = 0;
    out[0] = 0;
    const CStringChain &list = sectionLists[section];
    for (int i = 0; i < list.GetCount(); i++) {
        int length = list.GetLength(i);
        // Reserves two bytes beyond the name, for a separator and the zero. "ab" and "c" fill a
        // size of 5 exactly as "ab|c". If a name does not fit, the result is -1 and the buffer
        // keeps those before it.
        if (used + length + 2 > size) {
            used = -1;
            break;
        }
        if (i)
            out[used++] = '|';
        memcpy(out + used, list.GetText(i), length);
        used += length;
        out[used] = 0;
    }
    CPathBarLock::Unlock();
    return used;
}

int CPathBarCombo::SetBreadcrumbMode(int on)
{
    int previous = breadcrumbMode;
    if (on && !breadcrumbMode) {
        breadcrumbMode = 1;
        HWND focus = ::GetFocus();
        // While the user is typing, the edit stays open. Since breadcrumbMode is already set,
        // PathBar_EditProc closes it when the focus leaves.
        if (textMode && focus != m_hWnd && focus != editWindow) {
            CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
            ::ShowWindow(editWindow, SW_HIDE);
            textMode = 0;
        }
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else if (!on && breadcrumbMode) {
        breadcrumbMode = 0;
        EnterTextMode();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return previous;
}

int CPathBarCombo::SetAcceptFiles(int on)
{
    int previous = acceptFiles;
    // Without a window the setting is just remembered, and CreateParts applies it later.
    acceptFiles = on != 0;
    if (m_hWnd)
        ::DragAcceptFiles(m_hWnd, acceptFiles);
    return previous;
}

void CPathBarCombo::EnterTextMode()
{
    if (!editWindow)
        return;
    CloseDropDown();
    textMode = 1;
    ::SetWindowTextA(editWindow, path);
    // Setting the text above raises EN_CHANGE, which OnCommand records as typing because textMode
    // is already 1. The flag is cleared here so that the bar's own text does not count as the
    // user's.
    textPending = 0;
    ::ShowWindow(editWindow, SW_SHOW);
    ::SetFocus(editWindow);
    ::SendMessageA(editWindow, EM_SETSEL, 0, -1);
    PlaceEdit();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Throws away what was typed and shows the path again. Without breadcrumbs the edit stays visible
// and text mode stays on.
void CPathBarCombo::LeaveTextMode()
{
    if (editWindow)
        ::SetWindowTextA(editWindow, path);
    textPending = 0;
    if (breadcrumbMode) {
        // Cleared before the edit is hidden and the focus moves, so that the WM_KILLFOCUS branch
        // in PathBar_EditProc does not run as well.
        textMode = 0;
        if (editWindow)
            ::ShowWindow(editWindow, SW_HIDE);
        ::SetFocus(m_hWnd);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CPathBarCombo::ApplyEditText()
{
    char text[PB_PATH_SIZE];
    ::GetWindowTextA(editWindow, text, sizeof text);
    int accepted = SetPath(text, -1);
    if (accepted && typedToList)
        AddTypedEntry();
    // A refused path leaves the edit open with the text in it, so the user can correct it.
    if (accepted)
        LeaveTextMode();
    return accepted;
}

// Puts the path at the top of the combo's list: no duplicates, at most
// typedListLimit entries.
void CPathBarCombo::AddTypedEntry()
{
    char entry[PB_PATH_SIZE];
    int count = GetCount();
    // The length is checked first because GetLBText copies without knowing the size of the buffer.
    if (count > 0 && GetLBTextLen(0) < PB_PATH_SIZE && GetLBText(0, entry) >= 0 && strcmp(entry, path) == 0)
        return;
    // Goes from the end to the start, so a deletion does not shift the entries still to be
    // checked.
    for (int i = count - 1; i >= 0; i--)
        if (GetLBTextLen(i) < PB_PATH_SIZE && GetLBText(i, entry) >= 0 && strcmp(entry, path) == 0)
            DeleteString(UINT(i));
    InsertString(0, path);
    while (GetCount() > typedListLimit)
        DeleteString(UINT(GetCount() - 1));
}

// Finishes or cancels typing in breadcrumb mode and returns 1; without breadcrumbs it does nothing
// and returns 0. If no text is found, just the focus moves to the bar.
int CPathBarCombo::ApplyTypedPath(int cancel)
{
    if (!breadcrumbMode)
        return 0;
    if (cancel) {
        LeaveTextMode();
        return 1;
    }
    char text[PB_PATH_SIZE];
    // Once the edit has lost the focus it shows the path again, and what the user typed survives
    // in typedText, so that copy is preferred.
    if (textPending && typedText[0])
        strcpy(text, typedText);
    else if (!editWindow || ::GetWindowTextA(editWindow, text, sizeof text) <= 0)
        text[0] = 0;
    typedText[0] = 0;
    if (text[0]) {
        char full[PB_PATH_SIZE];
        DWORD length = GetFullPathNameA(text, sizeof full, full, nullptr);
        if (length > 0 && length < sizeof full && !SameAsPath(full, path))
            SetPath(full, PBSP_ASIS | int(length));
        LeaveTextMode();
    }
    ::SetFocus(m_hWnd);
    return 1;
}

LRESULT CALLBACK PathBar_EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    CPathBarCombo *bar = static_cast<CPathBarCombo *>(GetPropA(edit, "PathBarCombo"));
    if (!bar || !bar->editProc)
        return DefWindowProcA(edit, message, wParam, lParam);
    WNDPROC proc = bar->editProc;
    switch (message) {
    case WM_KEYDOWN:
        // Outside text mode the edit may still hold the focus, so its keys are passed on to the
        // bar's navigation.
        if (!bar->textMode) {
            bar->OnKey(UINT(wParam));
            return 0;
        }
        if (wParam == VK_RETURN) {
            bar->ApplyEditText();
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            bar->LeaveTextMode();
            return 0;
        }
        if (wParam == VK_TAB && bar->tabToParent && bar->GetParent()) {
            ::SetFocus(bar->GetParent()->m_hWnd);
            return 0;
        }
        break;
    case WM_CHAR:
        // The keys handled in WM_KEYDOWN also produce characters. They are swallowed here, since a
        // single-line edit would beep at them.
        if (!bar->textMode || wParam == '\r' || wParam == 27 || (wParam == '\t' && bar->tabToParent))
            return 0;
        break;
    case WM_KILLFOCUS:
        // Focus moving to the bar itself does not end typing. Otherwise the typed text is saved
        // first, because the next steps put the path back into the edit.
        if (bar->breadcrumbMode && bar->textMode && HWND(wParam) != bar->m_hWnd) {
            if (bar->textPending)
                ::GetWindowTextA(edit, bar->typedText, sizeof bar->typedText);
            // Cleared before the text is replaced, so the resulting EN_CHANGE is not taken for
            // typing. textPending stays set and tells ApplyTypedPath that typedText is worth
            // using.
            bar->textMode = 0;
            CallWindowProcA(proc, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(bar->path));
            ::ShowWindow(edit, SW_HIDE);
            ::InvalidateRect(bar->m_hWnd, nullptr, TRUE);
        }
        break;
    }
    return CallWindowProcA(proc, edit, message, wParam, lParam);
}

// The edit's changes and the context menu's commands; everything else goes
// on to the combo's own procedure.
BOOL CPathBarCombo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (editWindow && HWND(lParam) == editWindow && LOWORD(wParam) == EDIT_ID && HIWORD(wParam) == EN_CHANGE) {
        if (textMode)
            textPending = 1;
        // FALSE tells MFC the message is not used up, so the combo's own procedure still sees the
        // edit's change.
        return FALSE;
    }
    if (lParam == 0 && (LOWORD(wParam) == PBC_COPY_PATH || LOWORD(wParam) == PBC_COPY_SECTION)) {
        RunMenuCommand(LOWORD(wParam));
        return TRUE;
    }
    return CComboBox::OnCommand(wParam, lParam);
}

LRESULT CPathBarCombo::OnSetTextMsg(WPARAM, LPARAM lParam)
{
    if (textMode || !breadcrumbMode)
        return Default();
    const char *text = reinterpret_cast<const char *>(lParam);
    if (!text || !text[0]) {
        CPathBarLock::Lock();
        path[0] = 0;
        // Passing path as its own new value works because the length is 0 and the loop that
        // compares names does not run. Clearing this way bypasses PathChanged, so it adds no
        // history and sends no notification.
        LayoutSections(path, 0);
        CPathBarLock::Unlock();
        Default();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return TRUE;
    }
    return SetPath(text, -1) ? TRUE : FALSE;
}

LRESULT CPathBarCombo::OnGetTextMsg(WPARAM wParam, LPARAM lParam)
{
    if (textMode || !breadcrumbMode)
        return Default();
    char *out = reinterpret_cast<char *>(lParam);
    int size = int(wParam);
    if (!out || size <= 0)
        return 0;
    int length = int(strlen(path));
    // Shortens to the buffer as WM_GETTEXT requires: "C:\Windows" with size 4 gives "C:\" and
    // returns 3, not counting the zero.
    if (length > size - 1)
        length = size - 1;
    memcpy(out, path, length);
    out[length] = 0;
    return length;
}

LRESULT CPathBarCombo::OnGetTextLengthMsg(WPARAM, LPARAM)
{
    if (textMode || !breadcrumbMode)
        return Default();
    return LRESULT(strlen(path));
}

LRESULT CPathBarCombo::OnSelectStringMsg(WPARAM, LPARAM)
{
    // The combo handles the message first, so that OnCloseUp reads the new selection. Selecting by
    // message raises no close-up notification, hence the direct call.
    LRESULT index = Default();
    if (index != CB_ERR && !textMode && breadcrumbMode)
        OnCloseUp();
    return index;
}

LRESULT CPathBarCombo::OnSetCurSelMsg(WPARAM, LPARAM)
{
    LRESULT index = Default();
    OnCloseUp();
    return index;
}

// The combo's own list closed: a chosen entry becomes the path.
void CPathBarCombo::OnCloseUp()
{
    int index = GetCurSel();
    char entry[PB_PATH_SIZE];
    if (index >= 0 && GetLBTextLen(index) < PB_PATH_SIZE && GetLBText(index, entry) > 0) {
        SetPath(entry, -1);
        if (textMode)
            LeaveTextMode();
        return;
    }
    char shown[PB_PATH_SIZE];
    // With nothing chosen, text mode ends if the edit still shows the path; text the user has
    // changed stays open for editing.
    if (textMode && editWindow && ::GetWindowTextA(editWindow, shown, sizeof shown) >= 0 && strcmp(shown, path) == 0)
        LeaveTextMode();
}

LRESULT CPathBarCombo::OnStyleChangingMsg(WPARAM which, LPARAM lParam)
{
    if (which == WPARAM(GWL_STYLE) && lParam) {
        STYLESTRUCT *style = reinterpret_cast<STYLESTRUCT *>(lParam);
        // Changes the proposed style before Windows applies it, so whoever sets the style, the
        // combo keeps the type the bar relies on.
        style->styleNew = (style->styleNew & ~COMBO_STYLE_CLEARED) | COMBO_STYLE_SET;
    }
    return 0;
}

LRESULT CPathBarCombo::OnDropFilesMsg(WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    char name[PB_PATH_SIZE];
    // Takes the first dropped name; any further ones are ignored.
    if (acceptFiles && DragQueryFileA(drop, 0, name, sizeof name) > 0) {
        DWORD attributes = GetFileAttributesA(name);
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            int length = int(strlen(name));
            // A file leads to its folder: "C:\Docs\a.txt" is cut to 8 characters and then to 7,
            // "C:\Docs", and "C:\a.txt" ends as "C:". A name without a separator is cut to nothing
            // and ignored.
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                while (length > 0 && !IsPathSeparator(name[length - 1]))
                    length--;
                if (length > 0)
                    length--;
                if (length == 2 && name[1] == ':')
                    length = 2;
                name[length] = 0;
            }
            if (length > 0)
                SetPath(name, PBSP_ASIS | length);
        }
    }
    // Frees the memory of the drop, including when files are not accepted or the path is refused.
    DragFinish(drop);
    return 0;
}
