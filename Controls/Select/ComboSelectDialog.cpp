/*
 * Runs a modal dialog with one combo box, either a fixed drop-down list or one with an edit field.
 * DoModal builds a template in memory that holds both boxes, and OnInitDialog shows the one mode
 * picks, then fills it from entries. Each combo item carries its entry index as item data, which
 * OnOK turns back into current, resultText and resultValue. Callers set entries, mode and current
 * before DoModal and read the results afterwards.
 */
#include "Controls/Select/ComboSelectDialog.h"


INT_PTR CComboSelectDialog::DoModal()
{
    typedef CSelectTemplate T;
    T t(0, 227, 76);
    // Both combo boxes share one place and lack WS_VISIBLE, so neither shows until OnInitDialog
    // picks one.
    t.Add(T::Static, IDC_SELECT_PROMPT, "", WS_VISIBLE | SS_LEFT, 15, 15, 195, 8);
    t.Add(T::ComboBox, IDC_SELECT_COMBO_LIST, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 15, 25, 195, 145);
    t.Add(T::ComboBox, IDC_SELECT_COMBO_EDIT, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 15, 25,
          195, 145);
    t.AddButtons(55, 115, 50);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CComboSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs before the combo box is shown and filled, so it appears at its final width.
    FollowSize(InitCommon());
    CWnd *combo = ShowControl(ComboId());
    if (!combo)
        return TRUE;
    for (int i = 0; i < entries.Count(); ++i) {
        const LRESULT item = combo->SendMessage(CB_ADDSTRING, 0, (LPARAM)entries.Text(i));
        if (item >= 0)
            combo->SendMessage(CB_SETITEMDATA, (WPARAM)item, i);
    }
    if (current >= entries.Count())
        current = -1;
    // A fixed list starts on its first entry, while free text may start with no selection and
    // shows resultText instead.
    if (current < 0 && mode != 1)
        current = 0;
    if (current >= 0)
        combo->SendMessage(CB_SETCURSEL, (WPARAM)current);
    else
        combo->SetWindowText(resultText);
    if (!cancelAllowed)
        HideCancel();
    if (focusList) {
        GotoDlgCtrl(combo);
        return FALSE;
    }
    return TRUE;
}

void CComboSelectDialog::FollowSize(SIZE added)
{
    if (!added.cx && !added.cy)
        return;
    for (int id : {IDC_SELECT_PROMPT, IDC_SELECT_COMBO_LIST, IDC_SELECT_COMBO_EDIT, IDOK, IDCANCEL}) {
        CWnd *control = GetDlgItem(id);
        if (!control)
            continue;
        RECT rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // With 40 by 20 pixels added, prompt and combo boxes widen by 40, and the buttons move 20
        // right and 20 down.
        const bool button = id == IDOK || id == IDCANCEL;
        const int x = rect.left + (button ? added.cx / 2 : 0);
        const int y = rect.top + (button ? added.cy : 0);
        const int width = rect.right - rect.left + (button ? 0 : added.cx);
        // A combo box's height includes its drop-down list.
        RECT full = rect;
        if (id == IDC_SELECT_COMBO_LIST || id == IDC_SELECT_COMBO_EDIT)
            control->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&full);
        control->SetWindowPos(nullptr, x, y, width, full.bottom - full.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CComboSelectDialog::HideCancel()
{
    CWnd *cancel = GetDlgItem(IDCANCEL);
    CWnd *ok = GetDlgItem(IDOK);
    if (!cancel || !ok)
        return;
    cancel->ShowWindow(SW_HIDE);
    RECT rect;
    ok->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Centres OK where the pair stood: the buttons span 55 to 165 in the template, and 3/5 of a
    // width of 50 moves OK to 85 to 135, both centred on 110.
    const int shift = (rect.right - rect.left) * 3 / 5;
    ok->SetWindowPos(nullptr, rect.left + shift, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CComboSelectDialog::OnOK()
{
    CWnd *combo = GetDlgItem(ComboId());
    const LRESULT selection = combo ? combo->SendMessage(CB_GETCURSEL) : CB_ERR;
    if (selection >= 0) {
        TakeResult((int)combo->SendMessage(CB_GETITEMDATA, (WPARAM)selection));
    } else {
        current = -1;
        resultValue = 0;
        resultText.Empty();
        if (combo)
            combo->GetWindowText(resultText);
    }
    EndDialog(IDOK);
}

void CComboSelectDialog::OnCancel()
{
    // Without a permitted cancel, Esc and the close box end the dialog as OK does, with the
    // present choice as result.
    if (!cancelAllowed)
        return OnOK();
    resultText.Empty();
    current = -1;
    EndDialog(IDCANCEL);
}
