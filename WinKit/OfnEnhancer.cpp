#include "WinKit/OfnEnhancer.h"

#include "Framework/AnsiName.h"
#include "SysLib/PathNames.h"
#include "TextLib/CaseMap.h"
#include "TextLib/StringChain.h"
#include "WinKit/Clipboard.h"
#include "WinKit/OfnHookDialog.h"
#include "WinKit/PopupList.h"
#include "WinKit/Subclass.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

namespace {

constexpr int kTextSize = 260;          // shared folder and typed texts, 259 units and a terminator
constexpr int kMaxNames = 2000;         // names of one folder considered for completion
constexpr int kMaxPosted = 100;         // completions posted per typed text
constexpr DWORD kStopTimeout = 5000;    // the worker stops within a second; this only bounds the wait

using FileDialogFn = BOOL(WINAPI *)(OPENFILENAMEA *);
using FileDialogFnW = BOOL(WINAPI *)(OPENFILENAMEW *);

// State of the one enhanced dialog that runs at a time.  The lock guards the
// folder and typed texts and their change flags, shared with the worker.
struct EnhancerState {
    FileDialogFn systemOpen;
    FileDialogFn systemSave;
    FileDialogFnW systemOpenW;
    FileDialogFnW systemSaveW;
    bool unicode;  // the running dialog is the UTF-16 one: its texts and records are UTF-16
    std::wstring caption;  // check-box caption of the running call
    bool hasCaption;
    DWORD mode;
    char source[kTextSize];
    bool saveDialog;
    bool saveShownAsOpen;
    bool firstDialogCall;
    bool sizeSetOnce;
    LPOFNHOOKPROC callerHook;
    bool helperChecked;   // the hook window's framework object was looked for
    bool helperAttached;  // the helper object has the hook window: it passes the notifications on
    WNDPROC frameProc;
    HWND frame;
    int fieldId;  // id of the file-name field, taken over by the history combo
    int extraHeight;
    HWND popup;
    HANDLE worker;
    HANDLE wake;  // wakes the worker early: texts changed or stop
    volatile LONG running;
    // The completion works in UTF-16, so that a name with a letter the code
    // page lacks is never taken for its look-alike; an 8-bit dialog is
    // offered only the names it can take letter for letter.
    bool offerCodePageOnly;
    wchar_t folderText[kTextSize];
    wchar_t typedText[kTextSize];
    bool folderChanged;
    bool typedChanged;
    HANDLE lock;
};

EnhancerState g;

class Locked {
public:
    Locked()
    {
        if (!g.lock)  // once per process, on the dialog's thread before any worker runs
            g.lock = CreateSemaphoreA(nullptr, 1, 0x7FFF, nullptr);
        WaitForSingleObject(g.lock, INFINITE);
    }
    ~Locked() { ReleaseSemaphore(g.lock, 1, nullptr); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

// For the worker: a shared text that changed since it was last taken is
// copied (256 units at most) and marked taken; false when it did not change.
bool TakeChangedText(bool &changed, const wchar_t *text, wchar_t (&copy)[kTextSize])
{
    Locked locked;
    if (!changed)
        return false;
    lstrcpynW(copy, text, 257);
    changed = false;
    return true;
}

HWND Combo()
{
    return GetDlgItem(g.frame, g.fieldId);
}

HWND HiddenEdit()
{
    return GetDlgItem(g.frame, g.fieldId ^ PARTNER_ID_XOR);
}

// The file-name field: the edit 1152 where the dialog shows it; dialogs
// that show their combo box 1148 in its place have that one.
int FileNameFieldId(HWND frame)
{
    HWND edit = GetDlgItem(frame, OFN_FILENAME_ID);
    if (edit && IsWindowVisible(edit))
        return OFN_FILENAME_ID;
    if (GetDlgItem(frame, OFN_FILENAME_COMBO_ID))
        return OFN_FILENAME_COMBO_ID;
    return OFN_FILENAME_ID;
}

bool IsPopupVisible()
{
    return g.popup && IsWindowVisible(g.popup);
}

void HidePopup()
{
    if (IsPopupVisible())
        ShowWindow(g.popup, SW_HIDE);
}

HWND PopupListBox()
{
    return g.popup ? GetDlgItem(g.popup, POPUPLIST_LISTBOX_ID) : nullptr;
}

std::wstring Widen(const char *text, size_t length)
{
    if (length == 0)
        return std::wstring();
    const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &wide[0], units);
    return wide;
}

std::wstring Widen(const wchar_t *text, size_t length)
{
    return std::wstring(text, length);
}

// A text of the caller's record in the code page, by the framework's exact
// conversion: false when a letter is not in the code page (it then reads '?',
// never a look-alike that names something else).
bool InCodePage(const wchar_t *text, size_t length, std::string &ansi)
{
    return AfxAnsiNameFromWide(text, static_cast<int>(length), ansi);
}

bool InCodePage(const char *text, size_t length, std::string &ansi)
{
    ansi.assign(text, length);
    return true;
}

// The dialog's current folder in UTF-16: the 8-bit dialog answers
// CDM_GETFOLDERPATH in the code page.
void ReadFolderPath(wchar_t (&folder)[kTextSize])
{
    folder[0] = L'\0';
    if (g.unicode) {
        if (SendMessageW(g.frame, CDM_GETFOLDERPATH, kTextSize - 1, reinterpret_cast<LPARAM>(folder)) <= 0)
            folder[0] = L'\0';
        return;
    }
    char narrow[kTextSize] = "";
    if (SendMessageA(g.frame, CDM_GETFOLDERPATH, kTextSize - 1, reinterpret_cast<LPARAM>(narrow)) > 0)
        lstrcpynW(folder, Widen(narrow, std::strlen(narrow)).c_str(), kTextSize);
}

// Puts a name into the combo's field, all of it selected.  The 8-bit
// dialog's combo takes only a name the code page holds letter for letter.
void SetComboText(const wchar_t *text)
{
    HWND combo = Combo();
    if (g.unicode) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(combo, text);
    } else {
        std::string ansi;
        if (!InCodePage(text, std::wcslen(text), ansi))
            return;
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextA(combo, ansi.c_str());
    }
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 255));
}

// The popup's entry at `index` as it shows it (the list box is a UTF-16
// window); empty when there is none or it is too long for the field.
std::wstring PopupEntry(HWND list, LRESULT index)
{
    wchar_t text[kTextSize] = L"";
    if (index >= 0 && SendMessageW(list, LB_GETTEXTLEN, index, 0) < kTextSize)
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// Whether `p` points to a readable text of at most `limit` characters.
template <typename Char> bool IsReadableText(const Char *p, int limit)
{
    for (int i = 0; i <= limit; ++i) {
        auto address = reinterpret_cast<UINT_PTR>(p + i);
        if (i == 0 || address % 4096 < sizeof(Char)) {
            MEMORY_BASIC_INFORMATION region;
            if (!VirtualQuery(p + i, &region, sizeof region) || region.State != MEM_COMMIT ||
                (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
                return false;
        }
        if (p[i] == '\0')
            return true;
    }
    return false;
}

void SignalWorker()
{
    if (g.wake)
        SetEvent(g.wake);
}

void StartCompletion(HWND frame)
{
    if (!g.wake)
        g.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g.popup = PopupList_Create(0, WS_BORDER, nullptr, frame, OFN_POPUP_ID);
    if (!g.popup)
        return;
    g.offerCodePageOnly = !g.unicode;
    InterlockedExchange(&g.running, 1);
    g.worker = CreateThread(nullptr, 4096, Ofn_CompletionThread, frame, 0, nullptr);
}

// Stops the worker and waits for it, so that it posts nothing to a popup
// or dialog that is gone, then destroys the popup.
void StopCompletion()
{
    {
        Locked locked;
        g.folderText[0] = L'\0';
    }
    InterlockedExchange(&g.running, 0);
    SignalWorker();
    if (g.worker) {
        WaitForSingleObject(g.worker, kStopTimeout);
        CloseHandle(g.worker);
        g.worker = nullptr;
    }
    DestroyWindow(g.popup);
    g.popup = nullptr;
}

void ResizeOnce(HWND frame)
{
    if (g.sizeSetOnce || !g.firstDialogCall)
        return;
    g.sizeSetOnce = true;
    int width = 600, height = 450 + g.extraHeight;
    int icon = GetSystemMetrics(SM_CXICON);
    if (icon > 32) {
        width = width * icon / 32;
        height = height * icon / 32;
    }
    SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ApplyCaption(HWND frame)
{
    if (!g.hasCaption)
        return;
    HWND check = GetDlgItem(frame, OFN_READONLY_CHECK_ID);
    if (check) {
        HWND field = GetDlgItem(frame, FileNameFieldId(frame));
        RECT client = {0, 0, 450, 0};
        if (field)
            GetClientRect(field, &client);
        RECT box;
        GetWindowRect(check, &box);
        if (box.right - box.left < client.right)
            SetWindowPos(check, nullptr, 0, 0, client.right, box.bottom - box.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextW(check, g.caption.c_str());
    }
    if (g.saveShownAsOpen) {
        char text[64] = "";
        GetDlgItemTextA(frame, IDOK, text, sizeof text);
        SetDlgItemTextA(frame, IDOK, std::strcmp(text, "Ö&ffnen") == 0 ? "&Speichern" : "&Save");
        g.saveShownAsOpen = false;
    }
    g.hasCaption = false;
    g.caption.clear();
}

// Replaces the file-name field by a history combo, the field staying as its
// hidden partner.
void BuildHistoryCombo(HWND frame)
{
    g.fieldId = FileNameFieldId(frame);
    HWND field = GetDlgItem(frame, g.fieldId);
    if (g.mode == OFNX_HISTORY_NONE || !field)
        return;
    RECT place;
    GetWindowRect(field, &place);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT *>(&place), 2);
    // In the UTF-16 dialog the combo is a UTF-16 window too, so that a
    // name typed or picked there keeps every letter.
    wchar_t text[kTextSize] = L"";
    GetWindowTextW(field, text, kTextSize);
    SetWindowLongPtrA(field, GWLP_ID, g.fieldId ^ PARTNER_ID_XOR);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN;
    HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(g.fieldId));
    HWND combo = g.unicode ? CreateWindowExW(WS_EX_ACCEPTFILES, L"ComboBox", L"", style, place.left, place.top,
                                             place.right - place.left, 260, frame, id, GetModuleHandleW(nullptr),
                                             nullptr)
                           : CreateWindowExA(WS_EX_ACCEPTFILES, "ComboBox", "", style, place.left, place.top,
                                             place.right - place.left, 260, frame, id, GetModuleHandleA(nullptr),
                                             nullptr);
    if (!combo) {
        SetWindowLongPtrA(field, GWLP_ID, g.fieldId);
        return;
    }
    SetWindowPos(combo, field, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(combo, WM_SETFONT, SendMessageA(field, WM_GETFONT, 0, 0), FALSE);
    SetWindowTextW(combo, text);
    ShowWindow(field, SW_HIDE);
    Subclass_Install(field, Subclass_PartnerHiddenEditProc);
    Subclass_Install(combo, Subclass_PartnerComboProc);
    SetFocus(combo);
    Ofn_LoadSaveHistory(combo, g.mode, g.source, 0);
}

void OnShow(HWND frame)
{
    ResizeOnce(frame);
    ApplyCaption(frame);
    BuildHistoryCombo(frame);
    if (!g.popup && g.mode != OFNX_HISTORY_NONE && Combo())
        StartCompletion(frame);
}

void ShowCopyPathMenu(HWND frame)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuA(menu, MF_STRING, OFN_COPY_PATH_COMMAND, "Kopiere aktuellen Pfad");
    POINT cursor;
    GetCursorPos(&cursor);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, frame, nullptr);
    DestroyMenu(menu);
}

void Remember(const char *name)
{
    if (g.mode != OFNX_HISTORY_NONE && Combo())
        Ofn_RememberConfirmed(Combo(), name, g.mode, g.source, g.saveDialog);
}

// A confirmed UTF-16 name: the history is kept in the code page, so a name
// with a letter the code page lacks is not remembered at all (the class
// library refuses it), neither as it is nor as its look-alike.
void RememberWide(const wchar_t *name)
{
    std::string ansi;
    if (InCodePage(name, std::wcslen(name), ansi))
        Remember(ansi.c_str());
}

// A name typed or picked in the dialog names a file of the folder the
// dialog shows, not of the program's current directory: a bare file name
// or a relative path is taken from that folder, so that the history gets
// the folder the file is in.
std::wstring InShownFolder(const wchar_t *name)
{
    const bool rooted = name[0] == L'\\' || name[0] == L'/' || (name[0] && name[1] == L':');
    if (!name[0] || rooted)
        return name;
    wchar_t folder[kTextSize] = L"";
    ReadFolderPath(folder);
    if (!folder[0])
        return name;
    std::wstring joined = folder;
    if (joined.back() != L'\\' && joined.back() != L'/')
        joined += L'\\';
    joined += name;
    wchar_t full[kTextSize] = L"";
    const DWORD length = GetFullPathNameW(joined.c_str(), kTextSize, full, nullptr);
    return length > 0 && length < kTextSize ? std::wstring(full, length) : joined;
}

void OnPopupCommand(WORD code)
{
    HWND list = PopupListBox();
    if (code == LBN_SELCHANGE) {
        const std::wstring text = PopupEntry(list, SendMessageA(list, LB_GETCURSEL, 0, 0));
        if (!text.empty()) {
            SetComboText(text.c_str());
            HidePopup();
        }
    } else if (code == OFN_POPUP_FIRST_MATCH) {
        HWND combo = Combo();
        if (!combo || GetWindowTextLengthA(combo) == 0 || IsPopupVisible() ||
            SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0))
            return;
        RECT place;
        GetWindowRect(combo, &place);
        // Topmost, as a drop-down list is: above the dialog, which some
        // systems (Wine) lift over its owned popup a moment after it opened,
        // so that the mouse would reach the controls under the list.
        SetWindowPos(g.popup, HWND_TOPMOST, place.left, place.bottom, place.right - place.left - 20, 120,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void OnComboCommand(WORD code)
{
    HWND combo = Combo();
    switch (code) {
    case CBN_KILLFOCUS: {
        HWND focus = GetFocus();
        if (focus != g.popup && focus != PopupListBox())
            HidePopup();
        break;
    }
    case CBN_EDITCHANGE: {
        wchar_t text[kTextSize] = L"";
        GetWindowTextW(combo, text, kTextSize);
        {
            Locked locked;
            std::wcscpy(g.typedText, text);
            g.typedChanged = true;
        }
        SignalWorker();
        if (!text[0])
            HidePopup();
        break;
    }
    case CBN_DROPDOWN:
        HidePopup();
        break;
    case CBN_CLOSEUP: {
        if (g.mode == OFNX_HISTORY_NONE)
            break;
        LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        char text[kTextSize] = "";
        if (index >= 0 && SendMessageA(combo, CB_GETLBTEXTLEN, index, 0) < kTextSize)
            SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        DWORD attributes = text[0] ? GetFileAttributesA(text) : INVALID_FILE_ATTRIBUTES;
        // A folder from the history: the dialog changes into it.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            PostMessageA(g.frame, WM_COMMAND, IDOK, 0);
        break;
    }
    default:
        break;
    }
}

// Up and Down move through the popup, Enter turns slashes into backslashes.
bool OnKeyNotify(NMKEY *key)
{
    HWND combo = Combo();
    if (key->nVKey == VK_UP || key->nVKey == VK_DOWN) {
        if (!IsPopupVisible())
            return false;
        HWND list = PopupListBox();
        int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        int current = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
        int next = key->nVKey == VK_DOWN ? current + 1 : current - 1;
        if (next < 0)
            next = current < 0 && count > 0 ? 0 : current;
        if (next >= count)
            next = current;
        if (next != current && next >= 0) {
            SendMessageA(list, LB_SETCURSEL, next, 0);
            SetComboText(PopupEntry(list, next).c_str());
        }
        key->hdr.idFrom = SUBCLASS_KEY_HANDLED;
        return true;
    }
    if (key->nVKey == VK_RETURN && key->hdr.idFrom == static_cast<UINT_PTR>(g.fieldId) && combo) {
        // Read and written in UTF-16: the name may hold letters the code
        // page lacks.
        wchar_t text[kTextSize] = L"";
        LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (index >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, index, 0) < kTextSize)
            SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        else
            GetWindowTextW(combo, text, kTextSize);
        bool changed = false;
        for (wchar_t *p = text; *p; ++p)
            if (*p == L'/') {
                *p = L'\\';
                changed = true;
            }
        if (changed) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetWindowTextW(combo, text);
            SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 255));
        }
    }
    return false;
}

void OnFolderChange()
{
    HidePopup();
    wchar_t folder[kTextSize] = L"";
    ReadFolderPath(folder);
    {
        Locked locked;
        std::wcscpy(g.folderText, folder);
        g.folderChanged = g.typedChanged = true;
        g.typedText[0] = L'\0';
    }
    SignalWorker();
}

bool IsCdnNotification(UINT code)
{
    return static_cast<int>(code) >= static_cast<int>(CDN_INCLUDEITEM) &&
           static_cast<int>(code) <= static_cast<int>(CDN_INITDONE);
}

// What the enhancer does for one message of the frame; `answered` when
// the frame's own procedure must not see it.
LRESULT HandleFrameMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool &answered)
{
    HWND frame = g.frame;
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam)
            OnShow(frame);
        break;
    case WM_DESTROY:
        if (g.popup)
            StopCompletion();
        break;
    case WM_MOVING:
    case WM_LBUTTONDOWN:
        HidePopup();
        break;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == frame) {
            ShowCopyPathMenu(frame);
            answered = true;
        }
        break;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == OFN_COPY_PATH_COMMAND) {
            wchar_t folder[kTextSize] = L"";
            ReadFolderPath(folder);
            std::string ansi;
            InCodePage(folder, std::wcslen(folder), ansi);
            ClipPutResult why = CLIPPUT_OK;
            if (!ansi.empty() && !Clip_SetText(ansi.c_str(), static_cast<int>(ansi.size()), &why))
                Clip_ReportPut(frame, why);
        } else if (id == OFN_POPUP_ID && g.popup) {
            OnPopupCommand(code);
        } else if (id == g.fieldId && code == EN_CHANGE && g.mode != OFNX_HISTORY_NONE) {
            // The hidden field takes the text in its own width (the
            // partner members' rule).
            HWND combo = Combo(), hidden = HiddenEdit();
            wchar_t text[kTextSize] = L"", partner[kTextSize] = L"";
            GetWindowTextW(combo, text, kTextSize);
            if (hidden && IsWindowUnicode(hidden)) {
                SendMessageW(hidden, WM_PARTNER_GETTEXT, kTextSize, reinterpret_cast<LPARAM>(partner));
                if (std::wcscmp(text, partner) != 0)
                    SendMessageW(hidden, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            } else if (hidden) {
                char narrow[kTextSize] = "", current[kTextSize] = "";
                GetWindowTextA(combo, narrow, kTextSize);
                SendMessageA(hidden, WM_PARTNER_GETTEXT, kTextSize, reinterpret_cast<LPARAM>(current));
                if (std::strcmp(narrow, current) != 0)
                    SendMessageA(hidden, WM_PARTNER_SETTEXT, 0, reinterpret_cast<LPARAM>(narrow));
            }
            if (window == frame)
                CallWindowProcA(g.frameProc, frame, msg, wParam, reinterpret_cast<LPARAM>(combo));
        } else if (id == g.fieldId) {
            OnComboCommand(code);
        } else if (id == IDOK && g.mode != OFNX_HISTORY_LIST && g.mode != OFNX_HISTORY_NONE) {
            wchar_t text[kTextSize + 1] = L"";
            if (HWND combo = Combo())
                GetWindowTextW(combo, text, kTextSize + 1);
            RememberWide(InShownFolder(text).c_str());
        }
        break;
    }
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (header->code == static_cast<UINT>(NM_KEYDOWN) && g.popup) {
            if (OnKeyNotify(reinterpret_cast<NMKEY *>(lParam))) {
                answered = true;
                return 1;
            }
        } else if (header->code == static_cast<UINT>(CDN_FOLDERCHANGE)) {
            OnFolderChange();
        } else if (header->code == static_cast<UINT>(CDN_FILEOK)) {
            HidePopup();
            if (g.mode == OFNX_HISTORY_NONE)
                break;
            if (g.unicode) {
                const OPENFILENAMEW *record = reinterpret_cast<OFNOTIFYW *>(lParam)->lpOFN;
                if (record && record->lpstrFile) {
                    wchar_t name[kTextSize] = L"";
                    lstrcpynW(name, record->lpstrFile, kTextSize);
                    RememberWide(name);
                }
            } else {
                const OPENFILENAMEA *record = reinterpret_cast<OFNOTIFYA *>(lParam)->lpOFN;
                if (record && record->lpstrFile) {
                    char name[kTextSize] = "";
                    lstrcpynA(name, record->lpstrFile, kTextSize);
                    Remember(name);
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

size_t TextLength(const char *text)
{
    return std::strlen(text);
}

size_t TextLength(const wchar_t *text)
{
    return std::wcslen(text);
}

// Runs the system's dialog on the caller's record (8-bit or UTF-16) with
// the enhancer's hook chained in.  The history and its source are kept in
// the code page, converted exactly: an entry of a UTF-16 list with a letter
// the code page lacks is left out, never shown as a look-alike.
template <typename Record, typename DialogFn> BOOL RunDialog(Record *ofn, bool save, DialogFn system)
{
    using Char = typename std::remove_const<typename std::remove_pointer<decltype(ofn->lpstrFilter)>::type>::type;
    static const Char kEmpty[1] = {0};
    DWORD callerFlags = ofn->Flags;
    auto callerFilter = ofn->lpstrFilter;
    auto callerCustomFilter = ofn->lpstrCustomFilter;
    LPOFNHOOKPROC callerHookField = ofn->lpfnHook;

    DWORD flags = ofn->Flags;
    if (!(flags & OFN_ENABLETEMPLATE))
        flags |= OFN_ENABLESIZING;
    if (!save && (flags & OFNX_CHECKBOXTEXT)) {
        // "caption@" before the filter pairs; without '@' the whole first
        // string is the caption.
        const Char *filter = ofn->lpstrFilter ? ofn->lpstrFilter : kEmpty;
        const Char *at = filter;
        while (*at && *at != '@')
            ++at;
        g.caption = Widen(filter, static_cast<size_t>(at - filter));
        g.hasCaption = true;
        if (*at)
            ofn->lpstrFilter = at + 1;
    }
    flags &= ~OFNX_CHECKBOXTEXT;

    g.mode = flags & OFNX_HISTORY;
    const Char *source = kEmpty;
    if (g.mode >= OFNX_HISTORY_LIST && g.mode != OFNX_HISTORY_NONE) {
        source = ofn->lpstrCustomFilter ? ofn->lpstrCustomFilter : kEmpty;
        ofn->lpstrCustomFilter = nullptr;
    } else if (g.mode < OFNX_HISTORY_LIST) {
        if (ofn->lpstrDefExt && !IsReadableText(ofn->lpstrDefExt, 256))
            ofn->lpstrDefExt = nullptr;
        source = ofn->lpstrDefExt ? ofn->lpstrDefExt : kEmpty;
    }
    // The list of mode 0x30000000 is a multi-string; keep the whole entries
    // that fit before its two terminators.
    if (g.mode == OFNX_HISTORY_LIST) {
        size_t used = 0;
        for (const Char *entry = source; *entry; entry += TextLength(entry) + 1) {
            std::string narrow;
            if (!InCodePage(entry, TextLength(entry), narrow))
                continue;
            if (used + narrow.size() + 1 > sizeof g.source - 2)
                break;
            std::memcpy(g.source + used, narrow.c_str(), narrow.size() + 1);
            used += narrow.size() + 1;
        }
        g.source[used] = g.source[used + 1] = '\0';
    } else {
        std::string narrow;
        InCodePage(source, TextLength(source), narrow);
        lstrcpynA(g.source, narrow.c_str(), sizeof g.source);
    }

    g.saveDialog = save || g.saveShownAsOpen;
    if (!g.sizeSetOnce && !g.firstDialogCall && (flags & OFN_EXPLORER) && (flags & OFN_ENABLESIZING)) {
        g.firstDialogCall = true;
        if (!save)
            g.extraHeight = (flags & OFN_ENABLETEMPLATE) ? 100 : 0;
    }
    {
        // The dialog's folder and typed text start empty; the worker starts later.
        Locked locked;
        g.folderText[0] = g.typedText[0] = L'\0';
        g.folderChanged = g.typedChanged = false;
    }
    g.frameProc = nullptr;
    g.frame = nullptr;
    g.fieldId = OFN_FILENAME_ID;
    g.helperChecked = g.helperAttached = false;
    g.callerHook = (flags & OFN_ENABLEHOOK) && ofn->lpfnHook != Ofn_HookProc ? ofn->lpfnHook : nullptr;
    // A hook without OFN_EXPLORER would turn the dialog into the old style.
    if (!g.callerHook)
        flags |= OFN_EXPLORER;
    ofn->lpfnHook = Ofn_HookProc;
    ofn->Flags = flags | OFN_ENABLEHOOK;

    const bool outerUnicode = g.unicode;
    g.unicode = sizeof(Char) == sizeof(wchar_t);
    BOOL result = system(ofn);
    g.unicode = outerUnicode;

    ofn->lpfnHook = callerHookField;
    ofn->Flags = (callerFlags & ~OFN_READONLY) | (ofn->Flags & OFN_READONLY);
    // The caller's record is the caller's: filter and list stay as given.
    ofn->lpstrFilter = callerFilter;
    ofn->lpstrCustomFilter = callerCustomFilter;
    g.firstDialogCall = false;
    g.hasCaption = false;
    g.caption.clear();
    return result;
}

// Points one import slot at a replacement; returns the entry it held.
template <typename DialogFn> DialogFn Redirect(ULONG_PTR *slot, DialogFn replacement)
{
    auto previous = reinterpret_cast<DialogFn>(*slot);
    DWORD protection;
    if (VirtualProtect(slot, sizeof *slot, PAGE_WRITECOPY, &protection)) {
        *slot = reinterpret_cast<ULONG_PTR>(replacement);
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    }
    return previous;
}

void PatchImports(HMODULE module)
{
    auto *base = reinterpret_cast<BYTE *>(module);
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    auto *descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
    for (int d = 0; d < 256 && descriptor[d].Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char *>(base + descriptor[d].Name), "comdlg32.dll") != 0)
            continue;
        DWORD namesRva = descriptor[d].OriginalFirstThunk ? descriptor[d].OriginalFirstThunk
                                                          : descriptor[d].FirstThunk;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + namesRva);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor[d].FirstThunk);
        for (int i = 0; i < 4096 && names[i].u1.AddressOfData; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                continue;
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names[i].u1.AddressOfData);
            const char *name = reinterpret_cast<const char *>(byName->Name);
            auto *slot = reinterpret_cast<ULONG_PTR *>(&slots[i].u1.Function);
            if (std::strcmp(name, "GetOpenFileNameA") == 0 && *slot != reinterpret_cast<ULONG_PTR>(Ofn_GetOpenFileName))
                g.systemOpen = Redirect(slot, Ofn_GetOpenFileName);
            else if (std::strcmp(name, "GetSaveFileNameA") == 0 &&
                     *slot != reinterpret_cast<ULONG_PTR>(Ofn_GetSaveFileName))
                g.systemSave = Redirect(slot, Ofn_GetSaveFileName);
            else if (std::strcmp(name, "GetOpenFileNameW") == 0 &&
                     *slot != reinterpret_cast<ULONG_PTR>(Ofn_GetOpenFileNameW))
                g.systemOpenW = Redirect(slot, Ofn_GetOpenFileNameW);
            else if (std::strcmp(name, "GetSaveFileNameW") == 0 &&
                     *slot != reinterpret_cast<ULONG_PTR>(Ofn_GetSaveFileNameW))
                g.systemSaveW = Redirect(slot, Ofn_GetSaveFileNameW);
        }
        break;
    }
}

} // namespace

int Ofn_InstallHooks(const char *moduleName)
{
    static bool exitRegistered = false;
    if (!exitRegistered) {
        exitRegistered = true;
        std::atexit(COfnHookDialog::DeleteInstance);
    }
    HMODULE module = GetModuleHandleA(moduleName);
    if (module)
        PatchImports(module);
    // The system functions stay reachable even where no slot was found.
    if (!g.systemOpen)
        g.systemOpen = GetOpenFileNameA;
    if (!g.systemSave)
        g.systemSave = GetSaveFileNameA;
    if (!g.systemOpenW)
        g.systemOpenW = GetOpenFileNameW;
    if (!g.systemSaveW)
        g.systemSaveW = GetSaveFileNameW;

    // Files dropped from other programs (Explorer) reach an elevated editor.
    // WM_COPYDATA stays closed: the window that serves it decides whom it
    // lets in.
    using FilterFn = BOOL(WINAPI *)(UINT, DWORD);
    auto filter = reinterpret_cast<FilterFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("user32.dll"), "ChangeWindowMessageFilter")));
    if (filter) {
        filter(0x49, MSGFLT_ADD);
        filter(WM_DROPFILES, MSGFLT_ADD);
    }
    return 1;
}

BOOL WINAPI Ofn_GetOpenFileName(OPENFILENAMEA *ofn)
{
    if (!g.systemOpen)
        g.systemOpen = GetOpenFileNameA;
    return RunDialog(ofn, false, g.systemOpen);
}

BOOL WINAPI Ofn_GetOpenFileNameW(OPENFILENAMEW *ofn)
{
    if (!g.systemOpenW)
        g.systemOpenW = GetOpenFileNameW;
    return RunDialog(ofn, false, g.systemOpenW);
}

BOOL WINAPI Ofn_GetSaveFileNameW(OPENFILENAMEW *ofn)
{
    if (!g.systemSaveW)
        g.systemSaveW = GetSaveFileNameW;
    if (ofn->Flags & OFNX_CHECKBOXTEXT) {
        // Shown by the open function so that the check box exists.
        g.saveShownAsOpen = true;
        BOOL result = Ofn_GetOpenFileNameW(ofn);
        g.saveShownAsOpen = false;
        return result;
    }
    return RunDialog(ofn, true, g.systemSaveW);
}

BOOL WINAPI Ofn_GetSaveFileName(OPENFILENAMEA *ofn)
{
    if (!g.systemSave)
        g.systemSave = GetSaveFileNameA;
    if (ofn->Flags & OFNX_CHECKBOXTEXT) {
        // Shown by the open function so that the check box exists.
        g.saveShownAsOpen = true;
        BOOL result = Ofn_GetOpenFileName(ofn);
        g.saveShownAsOpen = false;
        return result;
    }
    return RunDialog(ofn, true, g.systemSave);
}

UINT_PTR CALLBACK Ofn_HookProc(HWND hookWindow, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The class library's dialog binds its object to the hook window before
    // the first message and may take WM_INITDIALOG itself, so the helper
    // takes the window over at the first message that reaches the hook.
    if (!g.helperChecked) {
        g.helperChecked = true;
        g.helperAttached = COfnHookDialog::Instance()->Attach(hookWindow) != 0;
    }
    if (!g.frameProc) {
        HWND frame = GetParent(hookWindow);
        if (frame) {
            g.frame = frame;
            g.frameProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Ofn_DialogWndProc)));
        }
    }
    // Without a framework object the dialog's notifications reach the hook.
    if (msg == WM_NOTIFY && !g.helperAttached && g.frame &&
        IsCdnNotification(reinterpret_cast<NMHDR *>(lParam)->code))
        Ofn_DialogWndProc(hookWindow, msg, wParam, lParam);
    return g.callerHook ? g.callerHook(hookWindow, msg, wParam, lParam) : 0;
}

LRESULT CALLBACK Ofn_DialogWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool answered = false;
    LRESULT result = HandleFrameMessage(window, msg, wParam, lParam, answered);
    if (answered || window != g.frame || !g.frameProc)
        return result;
    return CallWindowProcA(g.frameProc, window, msg, wParam, lParam);
}

namespace {

// The worker keeps each name in its chain as UTF-16 units with their
// terminator (the chain holds any bytes).
void AddName(CStringChain &names, const wchar_t *name)
{
    const size_t bytes = (std::wcslen(name) + 1) * sizeof(wchar_t);
    names.InsertN(static_cast<int>(bytes), reinterpret_cast<const char *>(name));
}

const wchar_t *NameAt(const CStringChain &names, int index)
{
    return reinterpret_cast<const wchar_t *>(names.GetText(index));
}

// Whether the name begins with the typed text, compared without case.
bool BeginsWith(const wchar_t *name, const wchar_t *typed)
{
    const size_t typedLength = std::wcslen(typed);
    return std::wcslen(name) >= typedLength &&
           Str_CompareNoCaseNW(name, typed, static_cast<int>(typedLength)) == 0;
}

// Whether the dialog can be offered the name: an 8-bit dialog only one that
// the code page holds letter for letter.
bool Offered(const wchar_t *name)
{
    std::string ansi;
    return !g.offerCodePageOnly || InCodePage(name, std::wcslen(name), ansi);
}

} // namespace

DWORD WINAPI Ofn_CompletionThread(void *frameArgument)
{
    HWND frame = static_cast<HWND>(frameArgument);
    CStringChain names;
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found;
    wchar_t typed[kTextSize] = L"";
    int position = 0, posted = 0, step = 0;
    auto closeSearch = [&] {
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        search = INVALID_HANDLE_VALUE;
    };
    while (g.running) {
        HWND popup = g.popup;
        bool haveName = false;
        wchar_t folder[kTextSize] = L"";
        if (TakeChangedText(g.folderChanged, g.folderText, folder)) {
            closeSearch();
            names.RemoveAll();
            position = posted = 0;
            PostMessageA(popup, LB_RESETCONTENT, 0, 0);
            if (folder[0]) {
                wchar_t pattern[kTextSize + 2];
                std::wcscpy(pattern, folder);
                Path_AddSeparatorW(pattern, static_cast<int>(std::wcslen(pattern)));
                std::wcscat(pattern, L"*");
                search = FindFirstFileW(pattern, &found);
                haveName = search != INVALID_HANDLE_VALUE;
                step = 1;
            }
        } else if (search != INVALID_HANDLE_VALUE) {
            haveName = FindNextFileW(search, &found) != 0;
            if (!haveName)
                closeSearch();
        }
        if (TakeChangedText(g.typedChanged, g.typedText, typed)) {
            position = posted = 0;
            PostMessageA(popup, LB_RESETCONTENT, 0, 0);
        }
        if (haveName && std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) {
            AddName(names, found.cFileName);
            if (names.GetCount() >= kMaxNames)
                closeSearch();
        }
        if (popup && typed[0] && position < names.GetCount() && posted < kMaxPosted) {
            const wchar_t *name = NameAt(names, position);
            if (BeginsWith(name, typed) && Offered(name)) {
                if (PopupList_PostStringW(popup, name)) {
                    if (posted == 0 &&
                        !PostMessageA(frame, WM_COMMAND, MAKEWPARAM(OFN_POPUP_ID, OFN_POPUP_FIRST_MATCH), 0)) {
                        Sleep(10);
                        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(OFN_POPUP_ID, OFN_POPUP_FIRST_MATCH), 0);
                    }
                    ++posted;
                    ++position;
                    continue;
                }
                Sleep(10);  // the popup's queue is full: the same name again later
            } else {
                ++position;
            }
        }
        if (search == INVALID_HANDLE_VALUE && (position >= names.GetCount() || posted >= kMaxPosted || !typed[0]))
            WaitForSingleObject(g.wake, 1000);
        else if (++step % 256 == 0)
            Sleep(10);
    }
    closeSearch();
    return 0;
}
