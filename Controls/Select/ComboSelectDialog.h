// CComboSelectDialog: the "Auswahl" dialog with a combo box.  Mode 0 offers
// only the entries; mode 1 also takes free text.
#pragma once

#include "Controls/Select/SelectDialog.h"

constexpr int IDC_SELECT_COMBO_LIST = 1132;
constexpr int IDC_SELECT_COMBO_EDIT = 1133;

class CComboSelectDialog : public CSelectDialog {
public:
    explicit CComboSelectDialog(CWnd *parent = nullptr) : CSelectDialog(parent) {}

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    int ComboId() const { return mode == 1 ? IDC_SELECT_COMBO_EDIT : IDC_SELECT_COMBO_LIST; }
    void HideCancel();
    // Follows a size adjustment: the prompt and the combo box widen, the
    // buttons keep their place relative to the centre and the bottom.
    void FollowSize(SIZE added);
};
