#include "WinKit/WideField.h"

#include "TextLib/Utf.h"

#include <cwchar>

namespace {

// The procedure below the typed-character member of a wide field's edit.
const wchar_t kPreviousProp[] = L"QwWideFieldProc";

// The message loops read their messages in 8-bit form.  The characters of
// a key that reached the field wait in the queue once the key has been
// translated: taken here in their UTF-16 form, they reach the field as
// typed.  Only characters next in line are taken, so that messages queued
// before them keep their order.
void TakeTypedCharacters(HWND edit)
{
    MSG msg;
    while (PeekMessageW(&msg, edit, 0, 0, PM_NOREMOVE) && msg.message == WM_CHAR &&
           PeekMessageW(&msg, edit, WM_CHAR, WM_CHAR, PM_REMOVE))
        SendMessageW(edit, WM_CHAR, msg.wParam, msg.lParam);
}

LRESULT CALLBACK TypedCharactersProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProp));
    if (!previous)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
        RemovePropW(hwnd, kPreviousProp);
    const LRESULT result = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    if (msg == WM_KEYDOWN && IsWindow(hwnd))
        TakeTypedCharacters(hwnd);
    return result;
}

bool InstallTypedCharacters(HWND edit)
{
    const LONG_PTR previous = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    if (!previous || !SetPropW(edit, kPreviousProp, reinterpret_cast<HANDLE>(previous)))
        return false;
    if (!SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TypedCharactersProc))) {
        RemovePropW(edit, kPreviousProp);
        return false;
    }
    return true;
}

// The place a control was made with, in the dialog's client coordinates: a
// combo box's height is that of its dropped list.
RECT CreationPlace(HWND dialog, HWND control, bool combo)
{
    RECT place = {};
    GetWindowRect(control, &place);
    // The message's result is no guide (0 under Wine, whose combo answers
    // CB_OKAY): the rectangle is.
    RECT dropped = {};
    if (combo)
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    if (dropped.bottom > dropped.top)
        place.bottom = place.top + (dropped.bottom - dropped.top);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

// Gives a combo box made anew what its list had in the old one.  The
// height it was made with is its list's height only once the font is set:
// a combo sizes its list when it is sized after that (made with the height
// alone, its list opened with none under Wine).  Its extended keyboard
// interface and the list's width are the old one's too.
void TakeComboState(HWND combo, HWND old, const RECT &place)
{
    SetWindowPos(combo, nullptr, 0, 0, place.right - place.left, place.bottom - place.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(combo, CB_SETEXTENDEDUI, SendMessageW(old, CB_GETEXTENDEDUI, 0, 0), 0);
    const LRESULT droppedWidth = SendMessageW(old, CB_GETDROPPEDWIDTH, 0, 0);
    if (droppedWidth > 0)
        SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(droppedWidth), 0);
}

} // namespace

bool WideField_Make(HWND dialog, int id)
{
    HWND old = GetDlgItem(dialog, id);
    if (!old)
        return false;
    if (IsWindowUnicode(old))
        return true;
    wchar_t className[32] = L"";
    GetClassNameW(old, className, sizeof(className) / sizeof(className[0]));
    const bool combo = _wcsicmp(className, L"ComboBox") == 0;
    if (!combo && _wcsicmp(className, L"Edit") != 0 && _wcsicmp(className, L"ListBox") != 0)
        return false;
    const RECT place = CreationPlace(dialog, old, combo);
    const std::wstring text = WideField_GetText(dialog, id);
    // A combo box hands the scroll bar of its style to its list and keeps
    // none itself: the history lists that the fields replace all scroll, and
    // so does the new one's list when its rows do not fit.
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_STYLE));
    if (combo)
        style |= WS_VSCROLL;
    HWND wide = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(old, GWL_EXSTYLE)), className, L"",
                                style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(old, GWLP_HINSTANCE)), nullptr);
    if (!wide)
        return false;
    SendMessageW(wide, WM_SETFONT, static_cast<WPARAM>(SendMessageW(old, WM_GETFONT, 0, 0)), FALSE);
    if (combo)
        TakeComboState(wide, old, place);
    SetWindowTextW(wide, text.c_str());
    // Tab and arrow keys go through the controls in their order of the
    // z-order: the new one takes the old one's place.
    SetWindowPos(wide, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND focus = GetFocus();
    const bool focused = focus == old || IsChild(old, focus);
    DestroyWindow(old);
    if (focused)
        SetFocus(wide);
    HWND edit = combo ? FindWindowExW(wide, nullptr, L"Edit", nullptr)
                      : _wcsicmp(className, L"Edit") == 0 ? wide : nullptr;
    return !edit || InstallTypedCharacters(edit);
}

std::wstring WideField_GetText(HWND dialog, int id)
{
    HWND field = GetDlgItem(dialog, id);
    const int length = field ? GetWindowTextLengthW(field) : 0;
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(field, &text[0], length + 1);
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return text;
}

bool WideField_SetText(HWND dialog, int id, const std::wstring &text)
{
    HWND field = GetDlgItem(dialog, id);
    return field && SetWindowTextW(field, text.c_str());
}

std::string WideField_GetUtf8(HWND dialog, int id)
{
    return Utf8_FromUtf16String(WideField_GetText(dialog, id));
}

bool WideField_SetUtf8(HWND dialog, int id, const std::string &utf8)
{
    return WideField_SetText(dialog, id, Utf8_ToUtf16String(utf8));
}
