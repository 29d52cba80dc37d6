// CCmdTarget and message maps.  Every class that handles messages or commands
// declares a static table of entries (DECLARE_MESSAGE_MAP and the
// BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP block); each table names the table of
// its base class, and searches walk from the most derived class to CCmdTarget,
// so a derived class's entry hides its base's entry for the same message or
// command.  The ON_WM_* entries for window messages live in Framework/Wnd.h.
#pragma once

#include "Framework/Object.h"

#include <cstring>

class CCmdTarget;
class CCmdUI;

// A handler as stored in a table; it is cast back to its real type (given by
// the entry's signature) before it is called.
typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures.  The names tell the return type and the arguments.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,          // void ()
    AfxSig_vw,          // void (UINT): a command of a range
    AfxSig_bv,          // BOOL (): a reflected notification that may pass on
    AfxSig_cmdui,       // void (CCmdUI*)
    AfxSig_notify,      // void (NMHDR*, LRESULT*)
    AfxSig_notify_range, // void (UINT, NMHDR*, LRESULT*)
    AfxSig_lwl,         // LRESULT (WPARAM, LPARAM)
    AfxSig_is,          // int (LPCREATESTRUCT)
    AfxSig_vwii,        // void (UINT, int, int)
    AfxSig_vwr,         // void (UINT, LPRECT)
    AfxSig_vwww,        // void (UINT, UINT, UINT)
    AfxSig_vW,          // void (CWnd*)
    AfxSig_vwp,         // void (UINT, CPoint)
    AfxSig_bwsp,        // BOOL (UINT, short, CPoint)
    AfxSig_vwwp,        // void (UINT, UINT, CPoint)
    AfxSig_wv,          // UINT ()
    AfxSig_vD,          // void (HDROP)
    AfxSig_bWww,        // BOOL (CWnd*, UINT, UINT)
    AfxSig_vwwS,        // void (UINT, UINT, CScrollBar*)
    AfxSig_vt,          // void (UINT_PTR)
    AfxSig_vDRAW,       // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vMEASURE,    // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_vMwb,        // void (CMenu*, UINT, BOOL)
    AfxSig_vWp,         // void (CWnd*, CPoint)
    AfxSig_bWc,         // BOOL (CWnd*, COPYDATASTRUCT*)
    AfxSig_vwl,         // void (UINT, LPARAM)
    AfxSig_bb,          // BOOL (BOOL)
    AfxSig_viS,         // void (int, LPSTYLESTRUCT)
    AfxSig_hDWw,        // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_bD,          // BOOL (CDC*)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or WM_COMMAND / WM_NOTIFY (plus WM_REFLECT_BASE when reflected)
    UINT nCode;    // notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range (= nID for one id)
    UINT nSig;     // AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP *(*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY *lpEntries;
};

// What OnCmdMsg reports instead of calling when asked only whether a handler
// exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget *pTarget;
    AFX_PMSG pmf;
};

// The extra argument of a WM_NOTIFY routed through OnCmdMsg.
struct AFX_NOTIFY {
    LRESULT *pResult;
    NMHDR *pNMHDR;
};

// Command codes of OnCmdMsg.  Notification codes are kept as 16-bit values
// (WM_NOTIFY codes are negative 32-bit numbers; their low words are unique).  The high word of the code names the message
// (0 = WM_COMMAND), the low word the notification.
const int CN_COMMAND = 0;
const int CN_UPDATE_COMMAND_UI = -1;

// Messages reflected back to the child control that sent them are looked up
// in the child's map under this offset.
const UINT WM_REFLECT_BASE = 0xBC00;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() {}

    // Finds the handler of a command (nCode as above) in this object's message
    // map and calls it; with pHandlerInfo it only reports the handler.  Classes
    // that route commands to other targets override this.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo);

    // Cursor shown while the application is busy (CWaitCursor uses these).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP *GetThisMessageMap();
    virtual const AFX_MSGMAP *GetMessageMap() const;

    // The first entry for the message, code and id in this object's map chain.
    const AFX_MSGMAP_ENTRY *FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
    // Calls a command handler found by FindMessageEntry.
    BOOL DispatchCmdMsg(UINT nID, const AFX_MSGMAP_ENTRY *pEntry, void *pExtra);
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP *GetThisMessageMap(); \
    const AFX_MSGMAP *GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP *theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass [[maybe_unused]]; \
        typedef baseClass TheBaseClass; \
        static const AFX_MSGMAP_ENTRY s_entries[] = {

#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, AfxSig_end, nullptr}}; \
        static const AFX_MSGMAP s_map = {&TheBaseClass::GetThisMessageMap, &s_entries[0]}; \
        return &s_map; \
    }

// Handlers are stored as AFX_PMSG and turned back into their real type
// before a call; both directions copy the bits of the member pointer.
template <class To, class From>
inline To AfxHandlerCast(From pfn)
{
    static_assert(sizeof(To) == sizeof(From), "member pointers differ in size");
    To to;
    memcpy(&to, &pfn, sizeof(to));
    return to;
}

// Stores a handler after checking it has the exact type `type` (a pointer to
// a member of CCmdTarget with the handler's signature).
#define AFX_HANDLER(type, pfn) AfxHandlerCast<AFX_PMSG>(static_cast<type>(pfn))

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, (UINT)CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv, \
     AFX_HANDLER(void (CCmdTarget::*)(), &ThisClass::memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw, \
     AFX_HANDLER(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, \
     AFX_HANDLER(void (CCmdTarget::*)(CCmdUI *), &ThisClass::memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui, \
     AFX_HANDLER(void (CCmdTarget::*)(CCmdUI *), &ThisClass::memberFxn)},

// Control notifications (WM_COMMAND from a child control).
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv, \
     AFX_HANDLER(void (CCmdTarget::*)(), &ThisClass::memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vw, \
     AFX_HANDLER(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)

// WM_NOTIFY from a child control: void handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, \
     AFX_HANDLER(void (CCmdTarget::*)(NMHDR *, LRESULT *), &ThisClass::memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notify_range, \
     AFX_HANDLER(void (CCmdTarget::*)(UINT, NMHDR *, LRESULT *), &ThisClass::memberFxn)},

// Notifications reflected to the control that sent them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notify, \
     AFX_HANDLER(void (CCmdTarget::*)(NMHDR *, LRESULT *), &ThisClass::memberFxn)},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_vv, \
     AFX_HANDLER(void (CCmdTarget::*)(), &ThisClass::memberFxn)},
// As above, but the handler returns FALSE to let the parent handle it too.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_bv, \
     AFX_HANDLER(BOOL (CCmdTarget::*)(), &ThisClass::memberFxn)},

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, \
     AFX_HANDLER(LRESULT (CCmdTarget::*)(WPARAM, LPARAM), &ThisClass::memberFxn)},
