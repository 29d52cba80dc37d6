/*
 * Ties window handles to CWnd objects and carries window messages to their handlers. A thread's
 * creation hook catches a window while it is being made, attaches it to the waiting wrapper and
 * swaps in AfxWndProc; existing windows join through SubclassWindow. A message then passes through
 * WindowProc and OnWndMsg, which offers control notifications to the child's wrapper before
 * searching this window's message map; what stays unhandled goes to DefWindowProc and the window's
 * earlier procedure. The message being handled is kept per thread so that Default can replay it.
 * WM_NCDESTROY undoes the link and ends with PostNcDestroy.
 */
#include "Framework/Wnd.h"

#include "Framework/CmdUI.h"
#include "Framework/DataExchange.h"
#include "Framework/Dc.h"
#include "Framework/GdiObject.h"
#include "Framework/HandleMap.h"
#include "Framework/Menu.h"
#include "Framework/ScrollBar.h"
#include "Framework/WinApp.h"

#include <mutex>
#include <vector>
#include <set>
#include <string>

#include <shellapi.h>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

namespace {

// Window property holding the procedure a subclassed window had before, so
// that its messages still reach it when the wrapper has been detached.
const char kSuperProp[] = "QwFwSuperProc";

// Permanent entries are wrappers entered by Attach; temporary ones only stand in for a handle and
// are dropped by DeleteTempMap.
CHandleMap &WndMap()
{
    return HandleMapOf<CWnd, &CWnd::m_hWnd>();
}

// Per-thread state of the window procedure and of window creation.
struct PendingCreation {
    CWnd *pWnd; // the wrapper waiting for its window, null once caught
    // Optional test that picks the right window when a call creates several; null takes the first
    // one that is not an IME window.
    CWnd::CreationFilter pfnAccept;
};

// Being thread_local it starts zeroed: no pending wrapper, no hook, depth 0.
struct ThreadState {
    PendingCreation pending; // the innermost creation in progress
    HHOOK hHook;             // the creation hook, installed while creations are pending
    // Counts BeginCreationHook calls not yet ended. While it is above zero, t_outerCreations holds
    // one entry fewer than this count.
    int nCreateDepth;
    MSG lastMsg;             // the message being handled (for Default)
};
thread_local ThreadState t_state;
// Creations interrupted by nested ones (a window created in OnCreate).
thread_local std::vector<PendingCreation> t_outerCreations;

// Asks the update handlers whether a command is enabled, without touching any
// user-interface item.
class CTestCmdUI : public CCmdUI {
public:
    // Starts TRUE so that a command without an update handler counts as enabled.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // Check marks, radio marks and text are ignored, since there is no menu item behind this
    // object to change.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char *) override {}
};

// The system may create IME helper windows on the thread while the requested window is being made;
// the hook must not give them the waiting wrapper. A class name too long for the buffer is cut off
// and simply fails to match.
bool IsImeClass(HWND hWnd)
{
    char name[32];
    if (!GetClassNameA(hWnd, name, sizeof(name)))
        return false;
    return lstrcmpiA(name, "IME") == 0 || lstrcmpiA(name, "MSCTFIME UI") == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Window procedure, creation hook, handle map

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd *pWnd = CWnd::FromHandlePermanent(hWnd);
    // The window still has this procedure but its wrapper was detached. Messages go to the
    // procedure saved in the property, or to the system default if there is none.
    if (!pWnd) {
        WNDPROC super = (WNDPROC)GetPropA(hWnd, kSuperProp);
        // This is the last message a window gets, so the property is removed here. The saved
        // procedure is already in a local and still receives the message below.
        if (nMsg == WM_NCDESTROY && super) {
            SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)super);
            RemovePropA(hWnd, kSuperProp);
        }
        return super ? CallWindowProcA(super, hWnd, nMsg, wParam, lParam)
                     : DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    // Refused input is dropped before the wrapper or the earlier procedure sees it.
    CWinApp *app = AfxGetApp();
    if (app && app->RefusesSentInput(nMsg))
        return 0;
    // Handlers can cause further messages before they return. If OnSize sets the window text,
    // WM_SETTEXT overwrites lastMsg; restoring it afterwards lets a later Default() in OnSize
    // still replay WM_SIZE.
    MSG saved = t_state.lastMsg;
    t_state.lastMsg.hwnd = hWnd;
    t_state.lastMsg.message = nMsg;
    t_state.lastMsg.wParam = wParam;
    t_state.lastMsg.lParam = lParam;
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    // Cleanup waits until the handlers and the earlier procedure have seen the message, as they
    // still need m_hWnd and m_pfnSuper. The lookup below goes by handle and only compares pWnd, so
    // it does not touch a wrapper that was detached or deleted meanwhile.
    if (nMsg == WM_NCDESTROY) {
        // The window is gone: give the handle back its first procedure, forget
        // it and let the wrapper clean up (it may delete itself).
        if (CWnd::FromHandlePermanent(hWnd) == pWnd) {
            if (pWnd->m_pfnSuper)
                SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)pWnd->m_pfnSuper);
            RemovePropA(hWnd, kSuperProp);
            pWnd->m_pfnSuper = nullptr;
            // Detach clears m_hWnd before PostNcDestroy, so a wrapper that deletes itself there
            // does not try to destroy the window again. pWnd must not be used after that call.
            pWnd->Detach();
            pWnd->PostNcDestroy();
        }
    }
    t_state.lastMsg = saved;
    return result;
}

// Runs for window creations on this thread while a creation is pending. The system calls it before
// the new window gets WM_NCCREATE, so the wrapper sees the window's messages from the first one
// on.
LRESULT CALLBACK CWnd::CbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    PendingCreation &pending = t_state.pending;
    if (nCode == HCBT_CREATEWND && pending.pWnd) {
        HWND hWnd = (HWND)wParam;
        const CREATESTRUCTA *pcs = ((const CBT_CREATEWNDA *)lParam)->lpcs;
        if (!IsImeClass(hWnd) && (!pending.pfnAccept || pending.pfnAccept(hWnd, pcs))) {
            CWnd *pWnd = pending.pWnd;
            // Cleared first, so that later windows made by the same call, such as children, are
            // not taken too. EndCreationHook reads the null as success.
            pending.pWnd = nullptr;
            pWnd->Attach(hWnd);
            // Needs the attached handle: the new procedure finds the wrapper through the map.
            pWnd->SubclassNow();
        }
    }
    return CallNextHookEx(t_state.hHook, nCode, wParam, lParam);
}

// Must be paired with one EndCreationHook on the same thread. Example: creating a frame installs
// the hook at depth 0 and makes it 1; a child created in the frame's OnCreate finds depth 1, so
// the frame's entry is pushed and the depth becomes 2. Ending the child pops that entry, and
// ending the frame removes the hook.
void CWnd::BeginCreationHook(CWnd *pWnd, CreationFilter pfnAccept)
{
    ThreadState &state = t_state;
    if (state.nCreateDepth++ == 0) {
        state.hHook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    } else {
        t_outerCreations.push_back(state.pending);
    }
    state.pending.pWnd = pWnd;
    state.pending.pfnAccept = pfnAccept;
}

// Returns whether the hook attached a window to the wrapper given to the matching
// BeginCreationHook.
bool CWnd::EndCreationHook()
{
    ThreadState &state = t_state;
    // Read before the outer entry is restored, which would replace the value asked for.
    bool caught = state.pending.pWnd == nullptr;
    if (--state.nCreateDepth == 0) {
        state.pending.pWnd = nullptr;
        if (state.hHook)
            UnhookWindowsHookEx(state.hHook);
        state.hHook = nullptr;
    } else {
        state.pending = t_outerCreations.back();
        t_outerCreations.pop_back();
    }
    return caught;
}

// Requires m_hWnd to be attached.
void CWnd::SubclassNow()
{
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    // A window whose wrapper was only detached still runs AfxWndProc. Storing that as its own
    // earlier procedure would make it call itself without end, so m_pfnSuper stays null and the
    // property from the first subclassing remains in use.
    if (old != AfxWndProc) {
        m_pfnSuper = old;
        SetPropA(m_hWnd, kSuperProp, (HANDLE)old);
    }
}

// Returns a class name built from the attributes, so equal requests share one class. With instance
// 400000, CS_DBLCLKS (8), cursor 10003, brush 6 and no icon, all in hex, the name is
// "QwFw:400000:8:10003:6:0". Null means that registration failed; the name is then not remembered,
// and the next call tries again.
const char *AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    static std::set<std::string> names;
    // Room to spare: the prefix, five numbers of up to eight hex digits and four colons take at
    // most 49 characters.
    char name[96];
    wsprintfA(name, "QwFw:%x:%x:%x:%x:%x", (UINT)(UINT_PTR)AfxGetInstanceHandle(), nClassStyle,
              (UINT)(UINT_PTR)hCursor, (UINT)(UINT_PTR)hbrBackground, (UINT)(UINT_PTR)hIcon);
    std::lock_guard<std::mutex> guard(lock);
    // Set elements do not move when others are inserted, so the pointers returned from earlier
    // calls stay valid.
    auto it = names.find(name);
    if (it != names.end())
        return it->c_str();
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    // The class may exist without being in the set; registering the same name again would fail, so
    // it is reused.
    if (!GetClassInfoA(AfxGetInstanceHandle(), name, &wc)) {
        wc.style = nClassStyle;
        // The class itself has only default behaviour. AfxWndProc is put in place per window by
        // SubclassNow, which then records this procedure as the earlier one.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        if (!RegisterClassA(&wc))
            return nullptr;
    }
    return names.insert(name).first->c_str();
}

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

// Only the permanent wrapper destroys the window; a temporary one leaves it alone. Destroying
// normally leads through AfxWndProc to Detach, so the second test catches what is left. Derived
// parts are already gone here, so their overrides no longer receive the closing messages; a class
// that needs them must destroy its window earlier.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
    if (m_hWnd)
        Detach();
}

// The result may be a temporary wrapper, so do not keep the pointer beyond the current message;
// use FromHandlePermanent to ask for a real one.
CWnd *CWnd::FromHandle(HWND hWnd)
{
    return static_cast<CWnd *>(WndMap().FromHandle(hWnd));
}

// Null for a null handle and for a window no wrapper was attached to, so callers can pass on a
// handle without testing it.
CWnd *CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? static_cast<CWnd *>(WndMap().LookupPermanent(hWnd)) : nullptr;
}

void CWnd::DeleteTempMap()
{
    WndMap().DeleteTemp();
}

// Keeps handles and wrappers one to one: fails if this object already has a window, the handle is
// null or another wrapper owns it. The window procedure is not changed here.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (m_hWnd || !hWndNew || FromHandlePermanent(hWndNew))
        return FALSE;
    // A temporary wrapper of the same handle would now be stale.
    if (WndMap().LookupTemporary(hWndNew))
        WndMap().RemoveHandle(hWndNew);
    WndMap().SetPermanent(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

// Leaves the window alive and its procedure unchanged; AfxWndProc then falls back on the saved
// property. The map entry is removed only if it is this object's, so a temporary wrapper cannot
// unlink the permanent one.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && FromHandlePermanent(h) == this)
        WndMap().RemoveHandle(h);
    m_hWnd = nullptr;
    return h;
}

// Takes over a window that already exists. Attaching comes first, so a window with another
// permanent wrapper is refused before its procedure is touched.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    SubclassNow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd *pParent)
{
    if (!pParent)
        return FALSE;
    HWND hCtl = ::GetDlgItem(pParent->m_hWnd, (int)nID);
    return hCtl ? SubclassWindow(hCtl) : FALSE;
}

// Unlike Detach, this also puts the earlier procedure back, so messages no longer pass through
// AfxWndProc. If m_pfnSuper is null there is nothing to restore and only the link is cut.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        RemovePropA(m_hWnd, kSuperProp);
        m_pfnSuper = nullptr;
    }
    return Detach();
}

// ---------------------------------------------------------------------------
// Creation and destruction

BOOL CWnd::Create(const char *pszClassName, const char *pszWindowName, DWORD dwStyle, const RECT &rect,
                  CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(0, pszClassName, pszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam);
}

// Turns the rectangle's edges into position and size: (10, 20, 110, 70) gives x 10, y 20, width
// 100 and height 50. For a child window the system reads the menu argument as the control id,
// hence the cast of nID.
BOOL CWnd::CreateEx(DWORD dwExStyle, const char *pszClassName, const char *pszWindowName, DWORD dwStyle,
                    const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, pszClassName, pszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char *pszClassName, const char *pszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = pszClassName;
    cs.lpszName = pszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // An override may change any field of cs or refuse the creation. This comes before the hook is
    // installed, so a refusal has nothing to undo.
    if (!PreCreateWindow(cs))
        return FALSE;

    BeginCreationHook(this);
    HWND hWnd = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx,
                                cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Saved because removing the hook can overwrite the error the caller wants to read.
    DWORD error = GetLastError();
    EndCreationHook();
    SetLastError(error);
    // A failed creation has already run WM_NCDESTROY (and PostNcDestroy) when
    // the window existed for a moment; the object must not be touched then.
    return hWnd != nullptr;
}

// Supplies a default class when none is named. An override that does not call this must set
// lpszClass itself.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA &cs)
{
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
        if (!cs.lpszClass)
            return FALSE;
    }
    return TRUE;
}

// The object may be gone on return if its PostNcDestroy deletes it.
BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// Last call made on a wrapper whose window has gone. m_hWnd is already null, so an override may
// delete the object but cannot make window calls.
void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------------------
// Message processing

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE means no handler took the message. A handler that did take it decides the result, and
    // the default processing runs only if the handler calls it.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Meant to be called from inside a message handler. It passes on the parameters as they arrived,
// not the handler's decoded arguments.
LRESULT CWnd::Default()
{
    const MSG &m = t_state.lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A wrapper attached to a window that another wrapper subclassed still
    // reaches the window's first procedure through the window property.
    WNDPROC super = m_pfnSuper ? m_pfnSuper : (WNDPROC)GetPropA(m_hWnd, kSuperProp);
    // The saved value may be a special handle instead of a plain address, for instance when a
    // Unicode window is subclassed with the ANSI call, so it must go through CallWindowProcA.
    if (super)
        return CallWindowProcA(super, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Returns TRUE with *pResult set when a handler took the message, FALSE to ask for default
// processing. Messages a control sends to its parent are first offered to the control's wrapper
// and reach this window's map only if that declines.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    switch (message) {
    // Commands and notifications are routed by id and code in OnCommand and OnNotify; they return
    // from here without the plain message lookup below.
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *dis = (const DRAWITEMSTRUCT *)lParam;
        // For a menu item hwndItem holds a menu handle, not a window, so there is no child to ask.
        if (dis->CtlType != ODT_MENU && SendChildNotify(dis->hwndItem, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        const MEASUREITEMSTRUCT *mis = (const MEASUREITEMSTRUCT *)lParam;
        // This structure carries no window handle, so the control is found by its id. If it is not
        // found, the null handle makes SendChildNotify return FALSE.
        if (mis->CtlType != ODT_MENU &&
            SendChildNotify(::GetDlgItem(m_hWnd, (int)mis->CtlID), message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    case WM_COMPAREITEM:
        if (SendChildNotify(((const COMPAREITEMSTRUCT *)lParam)->hwndItem, message, wParam, lParam, pResult))
            return TRUE;
        break;
    case WM_DELETEITEM:
        if (SendChildNotify(((const DELETEITEMSTRUCT *)lParam)->hwndItem, message, wParam, lParam, pResult))
            return TRUE;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // lParam is null when the window's own scroll bar moved, and WM_CTLCOLORDLG passes the
        // dialog itself; neither has a child to offer the message to.
        if (lParam && (HWND)lParam != m_hWnd && SendChildNotify((HWND)lParam, message, wParam, lParam, pResult))
            return TRUE;
        break;
    default:
        break;
    }
    UINT lookup = message;
    // The seven colour messages share one WM_CTLCOLOR map entry. The original message is still
    // passed on, because DispatchWndMsg works out the control type from it.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        lookup = WM_CTLCOLOR;
    const AFX_MSGMAP_ENTRY *entry = FindMessageEntry(lookup, 0, 0);
    return entry ? DispatchWndMsg(entry, message, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::DispatchWndMsg(const AFX_MSGMAP_ENTRY *pEntry, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT *pResult)
{
    // The map stores handlers under one general pointer type; nSig names the real one. Each case
    // must cast back to exactly the signature the handler was declared with and unpack wParam and
    // lParam to match. Handlers that return nothing give the result 0 unless the case sets
    // another.
    AFX_PMSG pfn = pEntry->pfn;
    LRESULT r = 0;
    switch (pEntry->nSig) {
    case AfxSig_vv:
        (this->*pfn)();
        break;
    case AfxSig_lwl:
        r = (this->*AfxHandlerCast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_is:
        r = (this->*AfxHandlerCast<int (CCmdTarget::*)(LPCREATESTRUCTA)>(pfn))((LPCREATESTRUCTA)lParam);
        break;
    // The casts to short keep negative values: a low word of 0xFFF6 arrives as -10, not 65526.
    case AfxSig_vwii:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, int, int)>(pfn))(
            (UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case AfxSig_vwr:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, LPRECT)>(pfn))((UINT)wParam, (LPRECT)lParam);
        // The handler returns nothing, but WM_SIZING expects TRUE once it has been processed.
        r = TRUE;
        break;
    case AfxSig_vwww:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, UINT, UINT)>(pfn))(
            (UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vW:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(CWnd *)>(pfn))(FromHandle((HWND)wParam));
        break;
    case AfxSig_vwp:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, CPoint)>(pfn))((UINT)wParam, CPoint(lParam));
        break;
    // The high word is the signed wheel movement: 0xFF88 becomes -120, one notch towards the user.
    // The low word holds the key flags.
    case AfxSig_bwsp:
        r = (this->*AfxHandlerCast<BOOL (CCmdTarget::*)(UINT, short, CPoint)>(pfn))(
            LOWORD(wParam), (short)HIWORD(wParam), CPoint(lParam));
        break;
    case AfxSig_vwwp:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, UINT, CPoint)>(pfn))(
            GET_KEYSTATE_WPARAM(wParam), GET_XBUTTON_WPARAM(wParam), CPoint(lParam));
        // The extra mouse buttons, unlike the others, expect TRUE when handled.
        r = TRUE;
        break;
    case AfxSig_wv:
        r = (this->*AfxHandlerCast<UINT (CCmdTarget::*)()>(pfn))();
        break;
    case AfxSig_vD:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(HDROP)>(pfn))((HDROP)wParam);
        break;
    case AfxSig_bWww:
        r = (this->*AfxHandlerCast<BOOL (CCmdTarget::*)(CWnd *, UINT, UINT)>(pfn))(
            FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwwS:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, UINT, CScrollBar *)>(pfn))(
            LOWORD(wParam), HIWORD(wParam), static_cast<CScrollBar *>(FromHandle((HWND)lParam)));
        break;
    case AfxSig_vt:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT_PTR)>(pfn))((UINT_PTR)wParam);
        break;
    case AfxSig_vDRAW:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(pfn))((int)wParam,
                                                                                 (LPDRAWITEMSTRUCT)lParam);
        r = TRUE;
        break;
    case AfxSig_vMEASURE:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(
            (int)wParam, (LPMEASUREITEMSTRUCT)lParam);
        r = TRUE;
        break;
    // The low word is the popup's position in its parent menu, the high word tells whether it is
    // the window menu.
    case AfxSig_vMwb:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(CMenu *, UINT, BOOL)>(pfn))(
            CMenu::FromHandle((HMENU)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vWp:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(CWnd *, CPoint)>(pfn))(FromHandle((HWND)wParam),
                                                                           CPoint(lParam));
        break;
    case AfxSig_bWc:
        r = (this->*AfxHandlerCast<BOOL (CCmdTarget::*)(CWnd *, COPYDATASTRUCT *)>(pfn))(
            FromHandle((HWND)wParam), (COPYDATASTRUCT *)lParam);
        break;
    case AfxSig_vwl:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
        break;
    case AfxSig_bb:
        r = (this->*AfxHandlerCast<BOOL (CCmdTarget::*)(BOOL)>(pfn))((BOOL)wParam);
        break;
    case AfxSig_viS:
        (this->*AfxHandlerCast<void (CCmdTarget::*)(int, LPSTYLESTRUCT)>(pfn))((int)wParam,
                                                                               (LPSTYLESTRUCT)lParam);
        break;
    // The type is the distance from the first colour message: WM_CTLCOLORSTATIC (0x138) minus
    // WM_CTLCOLORMSGBOX (0x132) gives 6, which is CTLCOLOR_STATIC. The returned brush becomes the
    // message result.
    case AfxSig_hDWw:
        r = (LRESULT)(this->*AfxHandlerCast<HBRUSH (CCmdTarget::*)(CDC *, CWnd *, UINT)>(pfn))(
            CDC::FromHandle((HDC)wParam), FromHandle((HWND)lParam), message - WM_CTLCOLORMSGBOX);
        break;
    case AfxSig_bD:
        r = (this->*AfxHandlerCast<BOOL (CCmdTarget::*)(CDC *)>(pfn))(CDC::FromHandle((HDC)wParam));
        break;
    // An unknown signature leaves *pResult alone and counts as not handled, so the message gets
    // default processing.
    default:
        return FALSE;
    }
    *pResult = r;
    return TRUE;
}

// Menu items and accelerators come without a control handle; control notifications carry one and
// are first offered to the control's own wrapper.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu item or an accelerator: a command its update handler has
        // disabled is not run.
        if (nID == 0)
            return FALSE;
        // An accelerator can fire without its menu having been opened, so the enabled state is
        // asked for now and not taken from the menu.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE marks the disabled command as dealt with, which stops further processing.
        if (!state.m_bEnabled)
            return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator; using one code lets a single
        // handler serve both.
        nCode = CN_COMMAND;
    } else {
        if (SendChildNotify(hWndCtrl, WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT *pResult)
{
    NMHDR *pNMHDR = (NMHDR *)lParam;
    if (!pNMHDR)
        return FALSE;
    if (SendChildNotify(pNMHDR->hwndFrom, WM_NOTIFY, pNMHDR->idFrom, lParam, pResult))
        return TRUE;
    // The handler writes its answer through pResult, which becomes the result of WM_NOTIFY.
    AFX_NOTIFY notify = {pResult, pNMHDR};
    // WM_NOTIFY in the high word keeps these codes apart from WM_COMMAND codes. NM_CLICK (-2) has
    // the low word 0xFFFE, and with WM_NOTIFY (0x4E) that gives 0x004EFFFE.
    return OnCmdMsg((UINT)pNMHDR->idFrom, (int)MAKELONG(LOWORD(pNMHDR->code), WM_NOTIFY), &notify, nullptr);
}

// Runs on the child's wrapper, with a message that was sent to its parent.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Lets a control class handle its own notifications. Adding WM_REFLECT_BASE gives them separate
// map entries, so a scroll message about the control is not mistaken for one sent to it. FALSE
// hands the message back to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    switch (message) {
    case WM_COMMAND:
        // The id is 0 because the control is answering for itself, whatever id its parent gave it.
        if (!OnCmdMsg(0, (int)MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr))
            return FALSE;
        // OnCommand passes no result pointer, so it has to be tested.
        if (pResult)
            *pResult = 1;
        return TRUE;
    case WM_NOTIFY: {
        NMHDR *pNMHDR = (NMHDR *)lParam;
        LRESULT local = 0;
        // Gives the handler a place to write to even when the caller wants no result.
        AFX_NOTIFY notify = {pResult ? pResult : &local, pNMHDR};
        return OnCmdMsg(0, (int)MAKELONG(LOWORD(pNMHDR->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default: {
        LRESULT result = 0;
        if (!OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &result))
            return FALSE;
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    }
}

// Only a permanent wrapper can have handlers of its own, so no temporary one is made for other
// controls; they yield FALSE and the parent goes on.
BOOL CWnd::SendChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    CWnd *pChild = FromHandlePermanent(hWndChild);
    return pChild ? pChild->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

// FALSE lets the message go on to normal translation and dispatch.
BOOL CWnd::PreTranslateMessage(MSG *)
{
    return FALSE;
}

// Offers a message to its target first and then to the windows above it, until one takes it.
// hWndStop gets its turn before the walk ends. A message without a window is not offered to
// anyone.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG *pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd *pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

// TRUE moves data from the controls to the members, FALSE the other way. An override of
// DoDataExchange reports a failure through the m_bFailed flag of the exchange object.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CWnd::DoDataExchange(CDataExchange *) {}

// Runs the update handler of each command in the popup. A handler may add or remove items while
// the loop runs, so the count is taken again after each one.
void CWnd::UpdateMenuItems(CMenu *pPopupMenu, BOOL bDisableIfNoHandler)
{
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = (UINT)pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = pPopupMenu->GetMenuItemID((int)state.m_nIndex);
        // Separators and popups have no command of their own.
        if (state.m_nID == 0 || state.m_nID == (UINT)-1)
            continue;
        state.m_pSubMenu = nullptr;
        // System commands are left to the system.
        state.DoUpdate(this, bDisableIfNoHandler && state.m_nID < 0xF000);
        // A handler may have removed items: continue after the updated one.
        UINT count = (UINT)pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            // With five items, if the handler of item 2 removes it, the index steps back to 1 and
            // the loop's increment lands on 2, the former item 3. For item 0 the index passes
            // below zero, the test below fails and the increment brings it back to 0.
            state.m_nIndex -= state.m_nIndexMax - count;
            // Steps past entries still carrying the id just updated, so that they are not updated
            // once more.
            while (state.m_nIndex < count && pPopupMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID)
                state.m_nIndex++;
        }
        state.m_nIndexMax = count;
    }
}

// ---------------------------------------------------------------------------
// Default handlers

int CWnd::OnCreate(LPCREATESTRUCTA) { return (int)Default(); }
// These handlers ignore their arguments: Default() replays the message as it arrived. An override
// that calls its base with changed values therefore does not change what the earlier procedure
// receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
// The default processing marks the window as painted. An override that neither calls this nor
// begins painting itself keeps getting WM_PAINT.
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
// Handlers with a return value pass back the answer of the earlier procedure, as the sender acts
// on it.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnXButtonDown(UINT, UINT, CPoint) { Default(); }
void CWnd::OnXButtonUp(UINT, UINT, CPoint) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar *) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar *) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
BOOL CWnd::OnCopyData(CWnd *, COPYDATASTRUCT *) { return (BOOL)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
// The brush is used to paint the control's background; the system does not free it.
HBRUSH CWnd::OnCtlColor(CDC *, CWnd *, UINT) { return (HBRUSH)Default(); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return (BOOL)Default(); }
// The system's default processing destroys the window, so an override that wants to keep it open
// must not call this.
void CWnd::OnClose() { Default(); }

// Brings the items up to date just before the menu appears. The window menu is left to the system,
// and FALSE keeps items without a handler as they are.
void CWnd::OnInitMenuPopup(CMenu *pPopupMenu, UINT, BOOL bSysMenu)
{
    Default();
    if (!bSysMenu && pPopupMenu)
        UpdateMenuItems(pPopupMenu, FALSE);
}

// ---------------------------------------------------------------------------
// Window calls

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// For a top-level popup window the system returns the owner here, not a parent.
CWnd *CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd *CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd *CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd *CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
void CWnd::SetWindowText(const char *pszString) { ::SetWindowTextA(m_hWnd, pszString ? pszString : ""); }
int CWnd::GetWindowText(char *pszStringBuf, int nMaxCount) const { return ::GetWindowTextA(m_hWnd, pszStringBuf, nMaxCount); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::GetWindowText(CString &rString) const
{
    // The length may be larger than the real text, so it only sizes the buffer. One more is passed
    // to the read for the terminator, and the count actually copied sets the string's length; 0
    // leaves it empty.
    int n = ::GetWindowTextLengthA(m_hWnd);
    char *buf = rString.GetBuffer(n);
    int got = ::GetWindowTextA(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

void CWnd::SetDlgItemText(int nID, const char *pszString) { ::SetDlgItemTextA(m_hWnd, nID, pszString ? pszString : ""); }

int CWnd::GetDlgItemText(int nID, CString &rString) const
{
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    // A missing control gives an empty string, the same as a control without text.
    if (!hItem) {
        rString.Empty();
        return 0;
    }
    FromHandle(hItem)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
// A result of 0 can mean either the number 0 or text that is not a number; pTrans tells them
// apart.
UINT CWnd::GetDlgItemInt(int nID, BOOL *pTrans, BOOL bSigned) const { return ::GetDlgItemInt(m_hWnd, nID, pTrans, bSigned); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
// A RECT is laid out as two points, hence the count of 2. With exactly two points the system also
// keeps left and right in order for mirrored windows.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)lpRect, 2); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)lpRect, 2); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special positions (HWND_TOP, HWND_TOPMOST ...) arrive as pointers
    // holding the handle values.
    HWND after = (HWND)pWndInsertAfter;
    if ((UINT_PTR)pWndInsertAfter > 0xFFFF && pWndInsertAfter != (const CWnd *)HWND_MESSAGE)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// Returns whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
// Returns whether the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
CWnd *CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd *CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd *CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd *CWnd::GetCapture() { return FromHandle(::GetCapture()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE); }

namespace {
// Bits are removed first and added second, so a bit in both masks ends up set. Style 0x50000000
// without 0x10000000 and with 0x00800000 becomes 0x40800000. FALSE means there was nothing to
// change.
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = (DWORD)::GetWindowLongPtrA(hWnd, index);
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, index, (LONG_PTR)newStyle);
    // Some styles, such as borders, show only after a SetWindowPos with SWP_FRAMECHANGED. The
    // fixed flags keep size, position and order, so the zeros are ignored.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn *prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)prgnUpdate->m_hObject : nullptr, flags);
}

// Turning drawing back on does not repaint what changed meanwhile; the caller has to invalidate
// the window.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
// Each context obtained here or from GetWindowDC must be given back with ReleaseDC.
CDC *CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC *CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC *pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CFont *CWnd::GetFont() const { return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }

// Without a font the control goes back to the system font. The control does not take ownership, so
// the font must outlive its use there.
void CWnd::SetFont(CFont *pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CMenu *CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu *pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu *CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

int CWnd::MessageBox(const char *pszText, const char *pszCaption, UINT nType)
{
    // Without an application object the caption stays null and the system shows its own default
    // title.
    if (!pszCaption) {
        CWinApp *app = AfxGetApp();
        pszCaption = app ? app->m_pszAppName : nullptr;
    }
    return ::MessageBoxA(m_hWnd, pszText, pszCaption, nType);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) { ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) { ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw); }
// The caller fills in cbSize and fMask here, whereas GetScrollInfo sets both itself.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) { return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw); }

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

CScrollBar *CWnd::GetScrollBarCtrl(int) const { return nullptr; }

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

// Centres on the given window, else on the parent of a child or the owner of another window. The
// result is not limited to the screen.
void CWnd::CenterWindow(CWnd *pAlternateOwner)
{
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    if (!hCenter)
        hCenter = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect area;
    // A hidden or minimized window gives no useful place to centre on, so the work area of the
    // nearest monitor is used, which leaves out the taskbar.
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
        ::GetWindowRect(hCenter, &area);
    } else {
        MONITORINFO mi;
        mi.cbSize = sizeof(mi);
        HMONITOR mon = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
        if (mon && ::GetMonitorInfoA(mon, &mi))
            area = mi.rcWork;
        else
            ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect rc;
    GetWindowRect(&rc);
    // On an area 1920 wide starting at 0, a window 400 wide gets x = (1920 - 400) / 2 = 760. A
    // window larger than the area sticks out equally on both sides.
    int x = area.left + (area.Width() - rc.Width()) / 2;
    int y = area.top + (area.Height() - rc.Height()) / 2;
    // The position so far is in screen coordinates, but a child is placed relative to its parent's
    // client area.
    if (GetStyle() & WS_CHILD) {
        CPoint pt(x, y);
        ::ScreenToClient(::GetParent(m_hWnd), &pt);
        x = pt.x;
        y = pt.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
