// CListSelectDialog: the "Auswahl" dialog with a list.  Mode 0 chooses one
// entry, mode 1 several, mode 2 marks exactly one entry, mode 3 marks any
// number; modes 2 and 3 draw a check box before each entry.
#pragma once

#include "Controls/Select/SelectDialog.h"
#include "Controls/Select/SelectTypeAhead.h"
#include "Framework/ListBox.h"

constexpr int IDC_SELECT_LIST_SINGLE = 1133;
constexpr int IDC_SELECT_LIST_MULTIPLE = 1134;
constexpr int IDC_SELECT_LIST_ONE_MARK = 1135;
constexpr int IDC_SELECT_LIST_MARKS = 1136;
// The list's right button asks the dialog for its popup menu.
constexpr int IDC_SELECT_LIST_MENU = 1137;
constexpr int IDC_SELECT_ALL = 1138;
constexpr int IDC_SELECT_NONE = 1139;

class CListSelectDialog;

// The dialog's list, subclassed for marks, keys and the popup menu.
class CSelectListBox : public CListBox {
public:
    CListSelectDialog *dialog = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT draw) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnChar(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};

class CListSelectDialog : public CSelectDialog {
    friend class CSelectListBox;

public:
    explicit CListSelectDialog(CWnd *parent = nullptr) : CSelectDialog(parent) {}

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The mark an entry shows while the dialog runs (its own mark until OK).
    BOOL IsShownMarked(int index) const;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lParam);
    void OnListDoubleClick();
    void OnListMenu();
    void OnSelectAll() { SetAll(true); }
    void OnSelectNone() { SetAll(false); }
    DECLARE_MESSAGE_MAP()

private:
    int ListId() const { return IDC_SELECT_LIST_SINGLE + mode; }
    bool HasMarks() const { return mode >= 2; }
    // A click or the blank key on an entry: marks it (mode 2) or toggles
    // its mark (mode 3).
    void MarkClicked(int index);
    void SetAll(bool on);
    void TypeAhead(unsigned char key);
    void Layout(int cx, int cy);

    CSelectListBox m_list;
    CSelectTypeAhead m_typeAhead;
    std::vector<BYTE> m_marks; // the marks while the dialog runs
    SIZE m_minSize = {0, 0};
};
