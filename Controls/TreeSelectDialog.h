// CTreeSelectDialog: the "Auswahl" dialog with a TreeList: entries as rows
// with further columns and check boxes.
#pragma once

#include "Controls/SelectDialog.h"
#include "Controls/TreeListCtrl.h"

constexpr int IDC_SELECT_TREE_FRAME = 1046;
constexpr int IDC_SELECT_TREE = 1007;

// Option bits (the dialog's mode).
constexpr int SELECT_TREE_CHECKBOXES = 0x01;

class CTreeSelectDialog : public CSelectDialog {
public:
    explicit CTreeSelectDialog(CWnd *parent = nullptr) : CSelectDialog(parent) {}

    // A column (only before the first entry): its index, or -1.
    int AddColumn(const char *text, int width, int format = LVCFMT_LEFT, int flags = 0);
    // The entry's index with an empty row of cells, or -1.
    int AddEntry(int position, int value, const char *text, BYTE mark = 0);
    // Column 0 is the entry's text; null for a bad entry or column.
    const char *GetCellText(int entry, int column) const;
    BOOL SetCellText(int entry, int column, const char *text);
    void SortByText() { Reorder(entries.SortByText()); }
    void SortByValue() { Reorder(entries.SortByValue()); }
    void RemoveAllEntries();

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    struct Column {
        CString text;
        int width;
        int format;
        int flags;
    };
    void Reorder(const std::vector<int> &order);
    UINT MarkState(int index) const;
    void FillTree();

    CTreeListCtrl m_tree;
    std::vector<Column> m_columns;
    std::vector<std::vector<CString>> m_cells; // per entry, columns 1 and up
};
