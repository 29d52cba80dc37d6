/*
 * Holds what the selection dialogs share: the template in memory, the entries, the size
 * adjustment, the result and the remembered screen place. A derived dialog builds a
 * CSelectTemplate in DoModal, calls InitCommon from OnInitDialog and hands the chosen entry index
 * to TakeResult before it closes.
 */
#include "Controls/Select/SelectDialog.h"

#include <cstring>

namespace {
const short kButtonWidth = 50;
const short kButtonHeight = 14;
} // namespace

int SelectDialog_AdjustedSize(int size, int adjust, int divisor)
{
    // With divisor 347, 0x123402B6 has the low word 694 and doubles a width of 400 to 800. A plain
    // 100 turns 694 into 694 + 200 = 894, and a negative value shrinks the dialog.
    if ((adjust & 0xFFFF0000) == SELECT_SIZE_SCALE)
        return MulDiv(size, adjust & 0xFFFF, divisor);
    return size + MulDiv(adjust, size, divisor);
}

CSelectTemplate::CSelectTemplate(DWORD style, short cx, short cy)
    : CMemDialogTemplate("Auswahl", style | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, cx, cy,
                         "MS Sans Serif", 8)
{
}

void CSelectTemplate::AddButtons(short okX, short cancelX, short y)
{
    Add(Button, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, okX, y, kButtonWidth,
        kButtonHeight);
    Add(Button, IDCANCEL, "Abbrechen", WS_VISIBLE | WS_TABSTOP, cancelX, y, kButtonWidth, kButtonHeight);
}

CSelectDialog::CSelectDialog(CWnd *parent)
{
    m_pParentWnd = parent;
}

int CSelectDialog::AddEntry(int position, int value, const char *text, BYTE mark)
{
    // An insertion does not move current, so choose the current entry after the last insertion or
    // sort.
    return entries.Add(position, value, text, mark);
}

int CSelectDialog::FindEntry(const char *text, BOOL ignoreCase)
{
    const int index = entries.Find(text, ignoreCase != FALSE);
    if (index >= 0)
        current = index;
    return index;
}

SIZE CSelectDialog::InitCommon()
{
    // An empty title keeps the caption from the template.
    if (!title.IsEmpty())
        SetWindowText(title);
    CWnd *promptText = GetDlgItem(IDC_SELECT_PROMPT);
    if (promptText) {
        promptText->SetWindowText(prompt);
        promptText->ShowWindow(prompt.IsEmpty() ? SW_HIDE : SW_SHOW);
    }
    SIZE added = {0, 0};
    if (!widthAdjust && !heightAdjust)
        return added;
    RECT rect;
    GetWindowRect(&rect);
    // Measures the whole window in pixels, frame and caption included.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    added.cx = widthAdjust ? SelectDialog_AdjustedSize(width, widthAdjust, 347) - width : 0;
    added.cy = heightAdjust ? SelectDialog_AdjustedSize(height, heightAdjust, 301) - height : 0;
    SetWindowPos(nullptr, 0, 0, width + added.cx, height + added.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return added;
}

CWnd *CSelectDialog::ShowControl(int id)
{
    CWnd *control = GetDlgItem(id);
    if (control)
        control->ShowWindow(SW_SHOW);
    return control;
}

void CSelectDialog::TakeResult(int index)
{
    // An invalid index becomes -1, for which the text is empty and Value returns 0, so the three
    // result fields agree.
    current = entries.IsValid(index) ? index : -1;
    resultText = current >= 0 ? entries.Text(current) : "";
    resultValue = entries.Value(current);
}

bool SelectDialog_PlaceUsable(POINT topLeft, int screenWidth, int screenHeight)
{
    // On a 1920 by 1080 screen, x may run from -20 to 1869 and y from -20 to 1029, which keeps the
    // top left part of the dialog within reach.
    return topLeft.x >= -20 && topLeft.x <= screenWidth - 51 && topLeft.y >= -20 && topLeft.y <= screenHeight - 51;
}

void SelectDialogPlace::Store(HWND dialog)
{
    RECT rect;
    if (!GetWindowRect(dialog, &rect))
        return;
    topLeft = {rect.left, rect.top};
    known = true;
}

void SelectDialogPlace::Restore(HWND dialog) const
{
    // The metrics are those of the primary monitor, so a place further right or below is ignored
    // and the dialog opens where it was created.
    if (known && SelectDialog_PlaceUsable(topLeft, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)))
        SetWindowPos(dialog, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
