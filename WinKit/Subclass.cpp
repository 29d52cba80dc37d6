#include "WinKit/Subclass.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>

ATOM CeData;

namespace {

WNDPROC g_editClassProc;
WNDPROC g_comboClassProc;

// Key whose key-down the dialog handled last, one per key-reporting member;
// the character and key-up messages of that key are swallowed.
UINT g_keysComboEditKey;
UINT g_keysComboKey;
UINT g_editKeysKey;

// Selection of a combo's edit, kept while neither the combo nor its edit has
// the focus (the combo box resets the edit's selection when it loses focus).
const char kEditSelectionProp[] = "CeEditSel";

// Partner texts are file names and short field texts.
constexpr int kPartnerTextSize = 260;
constexpr int kEditPartnerTextSize = 1024;

void EnsureInit()
{
    if (CeData == 0)
        Subclass_Init();
}

// Set on a window whose member was installed as a Unicode procedure: its
// messages, and the partner texts sent to it, are UTF-16.
const char kWideProp[] = "CeWide";

WNDPROC PreviousProc(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(GetPropA(hwnd, MAKEINTATOM(CeData)));
}

bool IsWide(HWND hwnd)
{
    return GetPropA(hwnd, kWideProp) != nullptr;
}

LRESULT CallPrevious(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = PreviousProc(hwnd);
    if (IsWide(hwnd))
        return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                        : DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!previous)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

// Sends a message on in the width the member received it in.
LRESULT SendOn(HWND self, HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return IsWide(self) ? SendMessageW(target, msg, wParam, lParam) : SendMessageA(target, msg, wParam, lParam);
}

// A member that takes file names (the partner members) or the text of a
// wide field (the combo members) is installed as a Unicode procedure on a
// Unicode window: an 8-bit procedure would turn each typed or set letter
// outside the code page into a look-alike.  The other members stay 8-bit.
LRESULT InstallSelf(HWND hwnd, WNDPROC self, WNDPROC classProc, LPARAM lParam, bool wideCapable = false)
{
    EnsureInit();
    const bool wide = wideCapable && IsWindowUnicode(hwnd);
    WNDPROC previous;
    if (lParam) {
        previous = reinterpret_cast<WNDPROC>(lParam);
    } else {
        previous = reinterpret_cast<WNDPROC>(wide ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                                  : GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
        // Installing twice must never make the procedure call itself.
        if (previous == self)
            previous = classProc;
        if (wide)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self));
        else
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self));
    }
    SetPropA(hwnd, MAKEINTATOM(CeData), reinterpret_cast<HANDLE>(previous));
    if (wide)
        SetPropA(hwnd, kWideProp, reinterpret_cast<HANDLE>(1));
    else
        RemovePropA(hwnd, kWideProp);
    return 1;
}

LRESULT RemoveSelf(HWND hwnd, LPARAM keepProc)
{
    EnsureInit();
    WNDPROC previous = PreviousProc(hwnd);
    if (!previous)
        return 0;  // not installed: nothing to put back
    if (!keepProc) {
        if (IsWide(hwnd))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        else
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    RemovePropA(hwnd, MAKEINTATOM(CeData));
    RemovePropA(hwnd, kWideProp);
    return reinterpret_cast<LRESULT>(previous);
}

// Handles the install and remove messages of a member for edits.
bool HandleEditProtocol(HWND hwnd, UINT msg, LPARAM lParam, WNDPROC self, LRESULT &result,
                        bool wideCapable = false)
{
    if (msg == WM_SUBCLASS_INSTALL) {
        result = InstallSelf(hwnd, self, g_editClassProc, lParam, wideCapable);
        return true;
    }
    if (msg == WM_SUBCLASS_REMOVE) {
        result = RemoveSelf(hwnd, lParam);
        return true;
    }
    return false;
}

// The same for a member for combo boxes, which also installs its edit member
// on the combo's edit child (a drop-down list has none).  Removal leaves the
// edit child subclassed.
bool HandleComboProtocol(HWND hwnd, UINT msg, LPARAM lParam, WNDPROC self, WNDPROC editMember,
                         LRESULT &result, bool wideCapable = false)
{
    if (msg == WM_SUBCLASS_INSTALL) {
        result = InstallSelf(hwnd, self, g_comboClassProc, lParam, wideCapable);
        HWND edit = GetWindow(hwnd, GW_CHILD);
        if (edit)
            result = editMember(edit, WM_SUBCLASS_INSTALL, 0, 0);
        return true;
    }
    if (msg == WM_SUBCLASS_REMOVE) {
        result = RemoveSelf(hwnd, lParam);
        return true;
    }
    return false;
}

bool IsKeyMessage(UINT msg)
{
    return msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR;
}

bool IsEditMessage(UINT msg)
{
    return msg >= EM_GETSEL && msg <= 0xD9;
}

HWND PartnerOf(HWND control)
{
    return GetDlgItem(GetParent(control), GetDlgCtrlID(control) ^ PARTNER_ID_XOR);
}

// Offers a key to `reporter`'s parent; true when the parent handled it.
bool ReportKey(HWND reporter, UINT code, WPARAM key, LPARAM keyData)
{
    NMKEY notify = {};
    notify.hdr.code = code;
    notify.nVKey = static_cast<UINT>(key);
    notify.uFlags = static_cast<UINT>(keyData);
    return Subclass_NotifyKey(reporter, &notify) != 0;
}

// The same for a member that remembers the handled key in `remembered`
// (an unhandled one clears it).
bool OfferKey(HWND reporter, UINT code, WPARAM key, LPARAM keyData, UINT &remembered)
{
    if (ReportKey(reporter, code, key, keyData)) {
        remembered = static_cast<UINT>(key);
        return true;
    }
    remembered = 0;
    return false;
}

// Down arrow on a closed combo list with items opens the list.
bool OpenListOnDown(HWND combo)
{
    if (SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) || SendMessageA(combo, CB_GETCOUNT, 0, 0) < 1)
        return false;
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    return true;
}

// The partner texts (WM_PARTNER_SETTEXT, WM_PARTNER_GETTEXT) are in the
// width of the partner's member: these set and compare them from either
// width.
std::wstring Widened(const char *text)
{
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(units > 0 ? units : 1, L'\0');
    if (units <= 0 || MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], units) != units)
        return std::wstring();
    wide.resize(units - 1);
    return wide;
}

std::string Narrowed(const wchar_t *text)
{
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes : 1, '\0');
    if (bytes <= 0 || WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], bytes, nullptr, nullptr) != bytes)
        return std::string();
    narrow.resize(bytes - 1);
    return narrow;
}

// The calls of either width that the partner texts and the combo's items
// go through.
template <typename Char> struct WidthCalls;
template <> struct WidthCalls<char> {
    static LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return SendMessageA(hwnd, msg, wParam, lParam);
    }
};
template <> struct WidthCalls<wchar_t> {
    static LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return SendMessageW(hwnd, msg, wParam, lParam);
    }
};

// Sets the partner's text with WM_PARTNER_SETTEXT when it differs from
// `text`, given in the partner's own width.  Returns whether it was set.
template <typename Char> bool SyncPartnerText(HWND partner, const Char *text, int bufferSize)
{
    std::basic_string<Char> current(static_cast<size_t>(bufferSize > 0 ? bufferSize : 1), Char());
    WidthCalls<Char>::Send(partner, WM_PARTNER_GETTEXT, bufferSize, reinterpret_cast<LPARAM>(&current[0]));
    const bool differs = std::basic_string<Char>(current.c_str()) != text;
    if (differs)
        WidthCalls<Char>::Send(partner, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return differs;
}

// Sets the partner's text when it differs from `text`, in the partner's
// width.  Returns whether it was set.
bool SyncPartnerW(HWND partner, const wchar_t *text, int bufferSize)
{
    if (!text)
        text = L"";
    return IsWide(partner) ? SyncPartnerText(partner, text, bufferSize)
                           : SyncPartnerText(partner, Narrowed(text).c_str(), bufferSize);
}

bool SyncPartner(HWND partner, const char *text, int bufferSize)
{
    if (!text)
        text = "";
    return IsWide(partner) ? SyncPartnerText(partner, Widened(text).c_str(), bufferSize)
                           : SyncPartnerText(partner, text, bufferSize);
}

void PostCommand(HWND target, int id, WORD code, HWND from)
{
    PostMessageA(target, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

// Reads the first dropped file's name into `name`; finishes the drop in
// every case.  Returns false when the drop held no file.
bool TakeDroppedFile(WPARAM wParam, char (&name)[MAX_PATH])
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    bool found = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0 &&
                 DragQueryFileA(drop, 0, name, MAX_PATH) > 0;
    DragFinish(drop);
    return found;
}

// Where a dropped file's name goes and who hears of it.
struct DropTarget {
    HWND textWindow;  // takes the name through its previous procedure (no mirroring)
    HWND combo;       // its list selection is cleared first, or null
    HWND control;     // the notifications carry its id and go to its parent
    HWND from;        // lParam of the notifications
    bool partner;     // the control's partner gets the name too
};

// The drop steps shared by the drop members: the first file's name, then
// the notifications posted in the order given.  Always answers 0.
LRESULT HandleDrop(WPARAM drop, const DropTarget &target, std::initializer_list<WORD> codes)
{
    char name[MAX_PATH];
    if (!TakeDroppedFile(drop, name))
        return 0;
    if (target.combo)
        SendMessageA(target.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (IsWide(target.textWindow)) {
        const std::wstring wide = Widened(name);
        CallPrevious(target.textWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    } else {
        CallPrevious(target.textWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    }
    HWND partner = target.partner ? PartnerOf(target.control) : nullptr;
    if (partner && IsWide(partner)) {
        const std::wstring wide = Widened(name);
        SendMessageW(partner, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    } else if (partner) {
        SendMessageA(partner, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    }
    HWND parent = GetParent(target.control);
    int id = GetDlgCtrlID(target.control);
    for (WORD code : codes)
        PostCommand(parent, id, code, target.from);
    return 0;
}

// Swallows what a read-only edit must not do: typing, clipboard edits and
// the Backspace and Delete keys.
bool IsEditingMessage(UINT msg, WPARAM wParam)
{
    if (msg == WM_CHAR || msg == WM_CUT || msg == WM_PASTE || msg == WM_CLEAR)
        return true;
    return IsKeyMessage(msg) && (wParam == VK_BACK || wParam == VK_DELETE);
}

// Copies the current list item of a combo into a WM_GETTEXT buffer of
// `size` characters of either width.
template <typename Char> LRESULT GetCurrentItemText(HWND combo, LRESULT index, WPARAM size, Char *buffer)
{
    if (size == 0 || !buffer)
        return 0;
    const LRESULT length = WidthCalls<Char>::Send(combo, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0) {
        buffer[0] = Char();
        return 0;
    }
    std::basic_string<Char> item(static_cast<size_t>(length) + 1, Char());
    WidthCalls<Char>::Send(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&item[0]));
    const size_t copied =
        std::min(std::char_traits<Char>::length(item.c_str()), static_cast<size_t>(size - 1));
    std::char_traits<Char>::copy(buffer, item.c_str(), copied);
    buffer[copied] = Char();
    return static_cast<LRESULT>(copied);
}

bool IsMirroredEditNotification(WORD code)
{
    switch (code) {
    case EN_CHANGE: case EN_UPDATE: case EN_SETFOCUS: case EN_KILLFOCUS: case EN_ERRSPACE:
    case EN_MAXTEXT: case EN_HSCROLL: case EN_VSCROLL: case 0x702: case SCN_FILEDROPPED:
    case 0x705: case 0x706:
        return true;
    default:
        return false;
    }
}

} // namespace

void Subclass_Init()
{
    WNDCLASSA wc;
    if (GetClassInfoA(nullptr, "EDIT", &wc))
        g_editClassProc = wc.lpfnWndProc;
    if (GetClassInfoA(nullptr, "COMBOBOX", &wc))
        g_comboClassProc = wc.lpfnWndProc;
    CeData = GlobalAddAtomW(L"CeData");
}

int Subclass_Install(HWND hwnd, WNDPROC proc)
{
    EnsureInit();
    proc(hwnd, WM_SUBCLASS_INSTALL, 0, 0);
    return 1;
}

LRESULT Subclass_InstallEx(HWND hwnd, WNDPROC proc)
{
    if (!proc)
        return 0;
    EnsureInit();
    return proc(hwnd, WM_SUBCLASS_INSTALL, 0, 0);
}

int Subclass_InstallByUserData(HWND hwnd, WNDPROC proc)
{
    if (!proc)
        return 0;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return 1;
}

LRESULT Subclass_NotifyKey(HWND control, NMKEY *key)
{
    key->hdr.hwndFrom = control;
    key->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    LRESULT answer = SendMessageA(GetParent(control), WM_NOTIFY, key->hdr.idFrom,
                                  reinterpret_cast<LPARAM>(key));
    // The answer is lost when the notification travels through a combo box;
    // the marker in idFrom is not.
    return key->hdr.idFrom == SUBCLASS_KEY_HANDLED ? 1 : answer;
}

LRESULT CALLBACK Subclass_ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_ComboEditProc, result, true)) {
        if (msg == WM_SUBCLASS_REMOVE)
            RemovePropA(hwnd, kEditSelectionProp);
        return result;
    }
    HWND combo = GetParent(hwnd);
    switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        SendMessageA(GetParent(combo), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(combo), msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(hwnd));
        if (msg == WM_KILLFOCUS) {
            LRESULT selection = CallPrevious(hwnd, EM_GETSEL, 0, 0);
            SetPropA(hwnd, kEditSelectionProp, reinterpret_cast<HANDLE>(selection));
        }
        break;
    case WM_NCDESTROY:
        RemovePropA(hwnd, kEditSelectionProp);
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleComboProtocol(hwnd, msg, lParam, Subclass_ComboProc, Subclass_ComboEditProc, result, true))
        return result;
    if (msg == WM_CTLCOLOREDIT) {
        // The dialog colours the edit as it colours the combo.
        HWND parent = GetParent(hwnd);
        WNDPROC parentProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(parent, GWLP_WNDPROC));
        return CallWindowProcA(parentProc, parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd));
    }
    if (msg == CB_GETEDITSEL) {
        HWND edit = GetWindow(hwnd, GW_CHILD);
        HWND focus = GetFocus();
        if (edit && focus != hwnd && focus != edit && GetPropA(edit, kEditSelectionProp)) {
            DWORD selection = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(edit, kEditSelectionProp)));
            if (wParam)
                *reinterpret_cast<DWORD *>(wParam) = LOWORD(selection);
            if (lParam)
                *reinterpret_cast<DWORD *>(lParam) = HIWORD(selection);
            return selection;
        }
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_KeysComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_KeysComboEditProc, result))
        return result;
    if (IsKeyMessage(msg)) {
        if (msg != WM_KEYDOWN && wParam == g_keysComboEditKey)
            return 0;
        HWND combo = GetParent(hwnd);
        if (wParam == VK_TAB || wParam == VK_RETURN) {
            SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
            UINT code = wParam == VK_RETURN ? static_cast<UINT>(NM_RETURN) : static_cast<UINT>(NM_KEYDOWN);
            if (OfferKey(combo, code, wParam, lParam, g_keysComboEditKey))
                return 0;
        } else if (msg == WM_KEYDOWN && wParam == VK_DOWN && OpenListOnDown(combo)) {
            return 0;
        }
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_KeysComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleComboProtocol(hwnd, msg, lParam, Subclass_KeysComboProc, Subclass_KeysComboEditProc, result))
        return result;
    if (IsKeyMessage(msg)) {
        if (msg != WM_KEYDOWN && wParam == g_keysComboKey)
            return 0;
        if (wParam == VK_TAB) {
            SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
            if (OfferKey(hwnd, NM_KEYDOWN, wParam, lParam, g_keysComboKey))
                return 0;
        } else if (msg == WM_KEYDOWN && wParam == VK_DOWN && OpenListOnDown(hwnd)) {
            return 0;
        }
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_PartnerComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_PartnerComboEditProc, result, true))
        return result;
    if (msg == WM_SETTEXT) {
        result = CallPrevious(hwnd, msg, wParam, lParam);
        HWND combo = GetParent(hwnd);
        HWND partner = result ? PartnerOf(combo) : nullptr;
        const bool changed =
            partner && (IsWide(hwnd) ? SyncPartnerW(partner, reinterpret_cast<const wchar_t *>(lParam),
                                                    kEditPartnerTextSize)
                                     : SyncPartner(partner, reinterpret_cast<const char *>(lParam),
                                                   kEditPartnerTextSize));
        if (changed)
            SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), EN_CHANGE),
                         reinterpret_cast<LPARAM>(combo));
        return result;
    }
    if (msg == WM_KEYDOWN && ReportKey(hwnd, NM_KEYDOWN, wParam, lParam))
        return 0;
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_PartnerComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleComboProtocol(hwnd, msg, lParam, Subclass_PartnerComboProc, Subclass_PartnerComboEditProc,
                            result, true))
        return result;
    HWND edit = GetWindow(hwnd, GW_CHILD);
    const bool wide = IsWide(hwnd);
    switch (msg) {
    case WM_SETTEXT: {
        result = CallPrevious(hwnd, msg, wParam, lParam);
        HWND partner = PartnerOf(hwnd);
        if (partner && lParam && wide)
            SyncPartnerW(partner, reinterpret_cast<const wchar_t *>(lParam), kPartnerTextSize);
        else if (partner && lParam)
            SyncPartner(partner, reinterpret_cast<const char *>(lParam), kPartnerTextSize);
        return edit ? SendOn(hwnd, edit, WM_SETTEXT, wParam, lParam) : result;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        LRESULT index = SendMessageA(hwnd, CB_GETCURSEL, 0, 0);
        if (index >= 0) {
            if (msg == WM_GETTEXTLENGTH)
                return SendOn(hwnd, hwnd, CB_GETLBTEXTLEN, index, 0);
            if (wide)
                return GetCurrentItemText(hwnd, index, wParam, reinterpret_cast<wchar_t *>(lParam));
            return GetCurrentItemText(hwnd, index, wParam, reinterpret_cast<char *>(lParam));
        }
        if (edit)
            return SendOn(hwnd, edit, msg, wParam, lParam);
        break;
    }
    case WM_NOTIFY:
        if (edit && reinterpret_cast<NMHDR *>(lParam)->hwndFrom == edit) {
            result = CallPrevious(hwnd, msg, wParam, lParam);
            SendMessageA(GetParent(hwnd), WM_NOTIFY, wParam, lParam);
            return result;
        }
        break;
    case WM_KEYDOWN:
        if (ReportKey(hwnd, NM_KEYDOWN, wParam, lParam))
            return 0;
        break;
    case WM_COMMAND: {
        WORD code = HIWORD(wParam);
        if (!edit || reinterpret_cast<HWND>(lParam) != edit || !IsMirroredEditNotification(code))
            break;
        result = CallPrevious(hwnd, msg, wParam, lParam);
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), lParam);
        if (code == EN_CHANGE) {
            HWND partner = PartnerOf(hwnd);
            if (partner && IsWide(partner)) {
                wchar_t text[kPartnerTextSize];
                text[0] = L'\0';
                SendMessageW(edit, WM_GETTEXT, kPartnerTextSize, reinterpret_cast<LPARAM>(text));
                SendMessageW(partner, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            } else if (partner) {
                char text[kPartnerTextSize];
                text[0] = '\0';
                SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
                SendMessageA(partner, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            }
            // The dialog sees the combo's edit change once more, now with
            // the partner up to date.
            CallPrevious(hwnd, msg, wParam, lParam);
        }
        return result;
    }
    case WM_DROPFILES:
        if (!(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
            break;
        return HandleDrop(wParam, {hwnd, hwnd, hwnd, hwnd, true}, {CBN_EDITCHANGE, EN_CHANGE, SCN_FILEDROPPED});
    default:
        if (IsEditMessage(msg) && edit)
            return SendOn(hwnd, edit, msg, wParam, lParam);
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_PartnerHiddenEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_PartnerHiddenEditProc, result, true))
        return result;
    if (msg == WM_PARTNER_SETTEXT)
        return CallPrevious(hwnd, WM_SETTEXT, wParam, lParam);
    if (msg == WM_PARTNER_GETTEXT)
        return CallPrevious(hwnd, WM_GETTEXT, wParam, lParam);
    if (msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || IsEditMessage(msg)) {
        result = CallPrevious(hwnd, msg, wParam, lParam);
        HWND partner = PartnerOf(hwnd);
        return partner ? SendOn(hwnd, partner, msg, wParam, lParam) : result;
    }
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        HWND partner = PartnerOf(hwnd);
        if (partner && ReportKey(partner, NM_KEYDOWN, wParam, lParam))
            return 0;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_DropComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_DropComboEditProc, result))
        return result;
    if (msg == WM_DROPFILES) {
        HWND combo = GetParent(hwnd);
        return HandleDrop(wParam, {hwnd, combo, combo, hwnd, false}, {CBN_EDITCHANGE, SCN_FILEDROPPED});
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_DropComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleComboProtocol(hwnd, msg, lParam, Subclass_DropComboProc, Subclass_DropComboEditProc, result))
        return result;
    if (msg == WM_DROPFILES)
        return HandleDrop(wParam, {hwnd, hwnd, hwnd, hwnd, false}, {CBN_EDITCHANGE, SCN_FILEDROPPED});
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_DropEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_DropEditProc, result))
        return result;
    if (msg == WM_DROPFILES)
        return HandleDrop(wParam, {hwnd, nullptr, hwnd, hwnd, false}, {EN_CHANGE, SCN_FILEDROPPED});
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_EditKeysProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_EditKeysProc, result))
        return result;
    if (IsKeyMessage(msg)) {
        if (msg != WM_KEYDOWN && wParam == g_editKeysKey)
            return 0;
        if ((wParam == VK_TAB || wParam == VK_RETURN) &&
            OfferKey(hwnd, NM_KEYDOWN, wParam, lParam, g_editKeysKey))
            return 0;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_ReadOnlyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_ReadOnlyEditProc, result))
        return result;
    if (IsEditingMessage(msg, wParam))
        return 0;
    if (msg == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_EnabledLookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_EnabledLookProc, result))
        return result;
    if (msg == WM_ENABLE)
        return CallPrevious(hwnd, msg, TRUE, lParam);
    if (!IsWindowEnabled(hwnd)) {
        if (msg == WM_SETFOCUS)
            return 0;
        if (msg == WM_GETDLGCODE)
            return DLGC_STATIC;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Subclass_DisabledReadOnlyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (HandleEditProtocol(hwnd, msg, lParam, Subclass_DisabledReadOnlyEditProc, result))
        return result;
    if (msg == WM_ENABLE)
        return CallPrevious(hwnd, msg, TRUE, lParam);
    if (IsWindowEnabled(hwnd)) {
        if (msg == WM_GETDLGCODE)
            return DLGC_WANTARROWS;
    } else if (IsEditingMessage(msg, wParam)) {
        return 0;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}
