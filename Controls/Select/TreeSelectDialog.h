// CTreeSelectDialog: the "Auswahl" dialog with a TreeList: entries as rows
// with further columns and check boxes, sorted by a click on a column
// header, optionally edited, added and removed in place.  Changes made while
// the dialog runs reach the entries only through OK.
#pragma once

#include "Controls/Select/SelectDialog.h"
#include "Controls/TreeList/TreeListCtrl.h"

constexpr int IDC_SELECT_TREE_FRAME = 1046;
constexpr int IDC_SELECT_TREE = 1007;
// The command that removes the selected entry (option SELECT_TREE_DELETE).
constexpr int IDC_SELECT_TREE_DELETE = 57632;

// Option bits (the dialog's mode).
constexpr int SELECT_TREE_CHECKBOXES = 0x01;  // check boxes the user toggles
constexpr int SELECT_TREE_STATEIMAGES = 0x02; // marks shown as state images checked / unchecked
constexpr int SELECT_TREE_NOSORT = 0x08;      // a header click does not sort
constexpr int SELECT_TREE_NEWROW = 0x10;      // an empty last row takes new entries
constexpr int SELECT_TREE_DELETE = 0x20;      // the Delete key and "&Löschen" remove an entry
constexpr int SELECT_TREE_DROPEMPTY = 0x40;   // an entry whose cells all become empty goes
constexpr int SELECT_TREE_EDIT = 0x80;        // cells are edited in place

class CTreeSelectDialog : public CSelectDialog {
public:
    explicit CTreeSelectDialog(CWnd *parent = nullptr) : CSelectDialog(parent) {}

    // A column (only before the first entry): its index, or -1.  The flags
    // are the tree list's edit flags of the column (the low byte of
    // TLM_SETCOLUMNEDITMODE), used while cells are edited.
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
    void OnContextMenu(CWnd *window, CPoint point);
    void OnHeaderClick(NMHDR *record, LRESULT *result);
    void OnTreeDoubleClick(NMHDR *record, LRESULT *result);
    void OnTreeReturn(NMHDR *record, LRESULT *result);
    void OnTreeKeyDown(NMHDR *record, LRESULT *result);
    void OnTreeEndEdit(NMHDR *record, LRESULT *result);
    void OnDeleteEntry();
    LRESULT OnRemoveRow(WPARAM row, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct Column {
        CString text;
        int width;
        int format;
        int flags;
    };
    // A row of the running dialog; the tree items' lParam is its index.
    struct Row {
        int entry;                  // the entry it shows, -1 for one added meanwhile
        std::vector<CString> texts; // every column's text, column 0 the entry's
        bool removed;
    };

    void Reorder(const std::vector<int> &order);
    int ColumnCount() const { return m_columns.empty() ? 1 : (int)m_columns.size(); }
    bool ShowsMarks() const { return (mode & (SELECT_TREE_CHECKBOXES | SELECT_TREE_STATEIMAGES)) != 0; }
    bool IsNewRow(int row) const { return row == m_newRow; }
    DWORD TreeStyle() const;
    void InsertColumns();
    HTREEITEM InsertRow(int row, UINT state);
    void AppendNewRow();
    // Deletes the item and selects the row that takes its place.
    void RemoveItem(HTREEITEM item);
    int RowOf(HTREEITEM item) const;
    void SortByColumn(int column);
    static int CALLBACK CompareRows(LPARAM row1, LPARAM row2, LPARAM self);
    // Writes the rows and the marks of the tree into the entries and ends
    // the dialog with OK; chosenRow (or else the last checked or the
    // selected row) gives the result.
    void Finish(int chosenRow);
    // The entry index each row has once the rows are written (-1 for none).
    std::vector<int> CommitRows(const std::vector<BYTE> &marks);

    CTreeListCtrl m_tree;
    std::vector<Column> m_columns;
    std::vector<std::vector<CString>> m_cells; // per entry, columns 1 and up
    std::vector<Row> m_rows;
    int m_newRow = -1;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};
