/*
 * Builds the input dialogs' template as a vector of words and, once the dialog window exists,
 * stretches it and sets its texts. BuildTemplate appends the header and the four controls, and
 * InputDialog_Template keeps the plain and the password version in statics, so the pointer it
 * returns stays valid until program exit. InputDialog_Init then works on the live window:
 * InputDialog_AdjustWidth turns the requested width into pixels and Shift applies these to the
 * single controls.
 */
#include "WinKit/InputDialogLayout.h"

#include "Framework/Dialog.h"
#include "Framework/String.h"

#include <vector>

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr WORD kButtonClass = 0x80, kEditClass = 0x81, kStaticClass = 0x82;
constexpr int kWidthBase = 354;

void PutText(std::vector<WORD> &data, const wchar_t *text)
{
    do
        data.push_back(static_cast<WORD>(*text));
    while (*text++);
}

void PutDword(std::vector<WORD> &data, DWORD value)
{
    data.push_back(LOWORD(value));
    data.push_back(HIWORD(value));
}

void PutItem(std::vector<WORD> &data, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
             const wchar_t *text)
{
    if (data.size() % 2)
        data.push_back(0);  // items start on a DWORD boundary
    PutDword(data, style);
    PutDword(data, 0);
    for (short value : {x, y, cx, cy})
        data.push_back(static_cast<WORD>(value));
    data.push_back(id);
    data.push_back(0xFFFF);
    data.push_back(cls);
    PutText(data, text);
    data.push_back(0);  // no creation data
}

std::vector<WORD> BuildTemplate(bool password)
{
    std::vector<WORD> data;
    PutDword(data, kDialogStyle);
    PutDword(data, 0);
    // The control count must match the number of PutItem calls below, as the dialog manager reads
    // exactly this many items.
    data.push_back(4);
    for (short value : {0, 0, 232, 58})
        data.push_back(static_cast<WORD>(value));
    data.push_back(0);  // no menu
    data.push_back(0);  // the standard class
    PutText(data, L"Dateinamen eingeben");
    data.push_back(8);
    PutText(data, L"MS Sans Serif");
    PutItem(data, kEditStyle | (password ? ES_PASSWORD : 0), 5, 15, 220, 13, INPUT_DIALOG_EDIT, kEditClass, L"");
    PutItem(data, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 35, 50, 14, IDOK, kButtonClass,
            L"OK");
    PutItem(data, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 175, 35, 50, 14, IDCANCEL, kButtonClass,
            L"Abbrechen");
    PutItem(data, WS_CHILD | WS_VISIBLE | WS_GROUP, 5, 5, 220, 8, INPUT_DIALOG_PROMPT, kStaticClass, L"");
    return data;
}

// GetWindowRect gives screen coordinates while a child is placed in its parent's client
// coordinates, hence the conversion. A control that does not exist is skipped.
void Shift(CDialog &dialog, int id, int move, int widen)
{
    CWnd *item = dialog.GetDlgItem(id);
    if (!item)
        return;
    RECT r;
    item->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    item->SetWindowPos(nullptr, r.left + move, r.top, r.right - r.left + widen, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

} // namespace

LPCDLGTEMPLATE InputDialog_Template(bool password)
{
    // Built once; DWORD-aligned storage as the template needs.
    static const std::vector<WORD> plain = BuildTemplate(false);
    static const std::vector<WORD> hidden = BuildTemplate(true);
    return reinterpret_cast<LPCDLGTEMPLATE>((password ? hidden : plain).data());
}

int InputDialog_AdjustWidth(CDialog &dialog, int adjustment, bool widenPrompt)
{
    if (adjustment == 0)
        return 0;
    RECT r;
    dialog.GetWindowRect(&r);
    int width = r.right - r.left;
    int added;
    // With a width of 354, INPUT_WIDTH_SET | 708 adds 354 * 708 / 354 - 354 = 354 pixels. A plain
    // 10 at a width of 531 adds 10 * 531 / 354 = 15, and a negative value narrows the dialog.
    if ((adjustment & 0xFFFF0000) == INPUT_WIDTH_SET)
        added = width * (adjustment & 0xFFFF) / kWidthBase - width;
    else
        added = adjustment * width / kWidthBase;
    dialog.SetWindowPos(nullptr, 0, 0, width + added, r.bottom - r.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    Shift(dialog, INPUT_DIALOG_EDIT, 0, added);
    if (widenPrompt)
        Shift(dialog, INPUT_DIALOG_PROMPT, 0, added);
    Shift(dialog, IDOK, added, 0);
    Shift(dialog, IDCANCEL, added, 0);
    return added;
}

BOOL InputDialog_Init(CDialog &dialog, LONG_PTR mark, int focus, int &widthAdjust, bool widenPrompt,
                      const CString &caption, const CString &prompt)
{
    HWND window = dialog.GetSafeHwnd();
    SetWindowLongPtrA(window, GWLP_USERDATA, mark);
    // Posted, not sent, so the focus moves to the edit after the dialog manager has finished its
    // own initial focus handling.
    if (focus)
        dialog.PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, INPUT_DIALOG_EDIT)), TRUE);
    // The variable holds the request before this line and pixels after it, so a second pass would
    // read the pixels as a new request.
    widthAdjust = InputDialog_AdjustWidth(dialog, widthAdjust, widenPrompt);
    // The qualified name bypasses virtual dispatch; an override that calls this function would
    // otherwise be entered again.
    dialog.CDialog::OnInitDialog();
    if (!caption.IsEmpty())
        dialog.SetWindowText(caption);
    if (!prompt.IsEmpty())
        SetDlgItemTextA(window, INPUT_DIALOG_PROMPT, prompt);
    return TRUE;
}
