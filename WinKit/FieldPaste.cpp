#include "WinKit/FieldPaste.h"

#include "WinKit/Clipboard.h"

#include <commctrl.h>

#include <memory>
#include <string>

namespace {

// The subclass id of the bounded paste (SetWindowSubclass).
const UINT_PTR kPasteSubclassId = 0x51F7;
// The character that Ctrl+V types.
const WPARAM kCtrlV = 0x16;

// The clipboard's text in UTF-16, as far as its block holds it; the system
// gives 8-bit text in this form too.
class FieldTextReader : public ClipReader {
public:
    std::wstring text;
    HANDLE Fetch() override { return GetClipboardData(CF_UNICODETEXT); }
    void Take(HANDLE data) override
    {
        const wchar_t *units = static_cast<const wchar_t *>(GlobalLock(data));
        if (!units)
            return;
        const SIZE_T capacity = GlobalSize(data) / sizeof(wchar_t);
        SIZE_T length = 0;
        while (length < capacity && units[length])
            ++length;
        text.assign(units, length);
        GlobalUnlock(data);
    }
};

bool IsKeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LRESULT CALLBACK PasteProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_PASTE:
        FieldPaste_Paste(edit);
        return 0;
    case WM_CHAR:
        // The keys go on as the paste message, through every procedure of
        // the field, so that one that refuses a paste sees it.
        if (wParam == kCtrlV) {
            SendMessageW(edit, WM_PASTE, 0, 0);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_INSERT && IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_MENU)) {
            SendMessageW(edit, WM_PASTE, 0, 0);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, PasteProc, kPasteSubclassId);
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

bool IsEditControl(HWND window)
{
    wchar_t name[16] = L"";
    return GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"Edit") == 0;
}

thread_local HHOOK t_watch = nullptr;

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && IsEditControl(reinterpret_cast<HWND>(wParam)))
        FieldPaste_Attach(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool FieldPaste_Attach(HWND edit)
{
    return SetWindowSubclass(edit, PasteProc, kPasteSubclassId, 0) != FALSE;
}

bool FieldPaste_Watch()
{
    if (!t_watch)
        t_watch = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
    return t_watch != nullptr;
}

void FieldPaste_EndWatch()
{
    if (t_watch)
        UnhookWindowsHookEx(t_watch);
    t_watch = nullptr;
}

void FieldPaste_Paste(HWND edit)
{
    if (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY)
        return;
    std::unique_ptr<ClipReader> reader(new FieldTextReader);
    const ClipReadResult read = Clip_Read(reader);
    // A wait the user ended pastes nothing, as chosen.
    if (read == CLIPREAD_GIVEN_UP)
        return;
    if (read != CLIPREAD_OK) {
        Clip_ShowFailure(GetAncestor(edit, GA_ROOT), Clip_ReadFailureText(read));
        return;
    }
    std::wstring &text = static_cast<FieldTextReader *>(reader.get())->text;
    // A single-line field ends the text at its first line end, as an edit
    // control's own paste does.
    if (!(GetWindowLongPtrW(edit, GWL_STYLE) & ES_MULTILINE)) {
        const size_t end = text.find(L'\n');
        if (end != std::wstring::npos)
            text.resize(end > 0 && text[end - 1] == L'\r' ? end - 1 : end);
    }
    // The field may have gone while the clipboard was read.
    if (!text.empty() && IsWindow(edit))
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}
