/*
 * Shows a dialog with a tree list of entries and carries the user's choice back. Texts and marks
 * live in entries, the further columns in m_cells, one row per entry, so both are inserted, sorted
 * and cleared together. DoModal leads to OnInitDialog, which makes the tree and calls FillTree;
 * each item carries its entry index, by which OnOK finds the entry again. Columns and entries are
 * therefore set before DoModal.
 */
#include "Controls/TreeSelectDialog.h"

namespace {

// Where the tree dialog was last closed.
SelectDialogPlace g_treePlace;

// The state image index sits in bits 12 to 15 of an item's state: 1 (0x1000) is the empty box, 2
// (0x2000) the ticked one.
const UINT kStateImageMask = 0xF000;
const UINT kChecked = 0x2000;
const UINT kUnchecked = 0x1000;

} // namespace

BEGIN_MESSAGE_MAP(CTreeSelectDialog, CSelectDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CTreeSelectDialog::AddColumn(const char *text, int width, int format, int flags)
{
    // A row's cells are sized when its entry is added, so a later column would have no cell in
    // existing rows.
    if (entries.Count() > 0)
        return -1;
    m_columns.push_back({text ? text : "", width, format, flags});
    return (int)m_columns.size() - 1;
}

int CTreeSelectDialog::AddEntry(int position, int value, const char *text, BYTE mark)
{
    const int index = entries.Add(position, value, text, mark);
    // Inserting at the index Add returned keeps both lists parallel. Column 0 is not stored here:
    // three columns give two cells.
    if (index >= 0)
        m_cells.insert(m_cells.begin() + index, std::vector<CString>(m_columns.size() > 1 ? m_columns.size() - 1 : 0));
    return index;
}

const char *CTreeSelectDialog::GetCellText(int entry, int column) const
{
    if (column == 0)
        return entries.Text(entry);
    // Cell 0 belongs to column 1: with two cells, column 2 reads cell 1 and column 3 gives null.
    if (!entries.IsValid(entry) || column < 1 || column > (int)m_cells[entry].size())
        return nullptr;
    return m_cells[entry][column - 1];
}

BOOL CTreeSelectDialog::SetCellText(int entry, int column, const char *text)
{
    if (!entries.IsValid(entry) || column < 1 || column > (int)m_cells[entry].size())
        return FALSE;
    m_cells[entry][column - 1] = text ? text : "";
    return TRUE;
}

// order lists old indices in their new sequence: {2, 0, 1} puts old row 2 first. The sort methods
// have already reordered entries by then.
void CTreeSelectDialog::Reorder(const std::vector<int> &order)
{
    std::vector<std::vector<CString>> cells;
    cells.reserve(order.size());
    for (int index : order)
        cells.push_back(m_cells[index]);
    m_cells.swap(cells);
}

void CTreeSelectDialog::RemoveAllEntries()
{
    entries.RemoveAll();
    m_cells.clear();
}

INT_PTR CTreeSelectDialog::DoModal()
{
    typedef CSelectTemplate T;
    T t(WS_THICKFRAME, 225, 184);
    t.Add(T::Static, IDC_SELECT_PROMPT, "", WS_VISIBLE | SS_LEFT, 5, 3, 215, 8);
    t.Add(T::Static, IDC_SELECT_TREE_FRAME, "", SS_BLACKFRAME, 0, 15, 225, 145);
    t.AddButtons(55, 120, 165);
    // t must outlive the modal loop's start, since the dialog is created from its memory.
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

UINT CTreeSelectDialog::MarkState(int index) const
{
    return entries.Mark(index) ? kChecked : kUnchecked;
}

void CTreeSelectDialog::FillTree()
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        m_tree.InsertColumn((int)c, column.text, column.format, column.width);
    }
    const bool checks = (mode & SELECT_TREE_CHECKBOXES) != 0;
    const UINT mask = TVIF_TEXT | TVIF_PARAM | (checks ? TVIF_STATE : 0);
    for (int i = 0; i < entries.Count(); ++i) {
        HTREEITEM item = m_tree.InsertItem(mask, entries.Text(i), 0, 0, checks ? MarkState(i) : 0,
                                           checks ? kStateImageMask : 0, (LPARAM)i, TVI_ROOT, TVI_LAST);
        if (!item)
            break;
        for (size_t c = 0; c < m_cells[i].size(); ++c)
            m_tree.SetItemEx(item, (int)c + 1, TVIF_TEXT, m_cells[i][c], 0, 0, 0, 0, 0);
        if (i == current)
            m_tree.SelectItem(item);
    }
}

BOOL CTreeSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitCommon();
    const DWORD style = WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_SHOWSELALWAYS |
                        ((mode & SELECT_TREE_CHECKBOXES) ? TVS_CHECKBOXES : 0);
    if (!m_tree.CreateOverItem(0, style, IDC_SELECT_TREE_FRAME, this, IDC_SELECT_TREE))
        return TRUE;
    FillTree();
    g_treePlace.Restore(m_hWnd);
    if (focusList) {
        GotoDlgCtrl(&m_tree);
        return FALSE;
    }
    return TRUE;
}

void CTreeSelectDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    HWND okButton = ::GetDlgItem(m_hWnd, IDOK);
    HWND cancelButton = ::GetDlgItem(m_hWnd, IDCANCEL);
    // WM_SIZE can arrive before OnInitDialog has made the tree.
    if (type == SIZE_MINIMIZED || !m_tree.GetSafeHwnd() || !okButton || !cancelButton)
        return;
    RECT ok, cancel, tree;
    ::GetWindowRect(okButton, &ok);
    ::GetWindowRect(cancelButton, &cancel);
    m_tree.GetWindowRect(&tree);
    ScreenToClient(&ok);
    ScreenToClient(&cancel);
    ScreenToClient(&tree);
    const int buttonWidth = ok.right - ok.left;
    const int buttonHeight = ok.bottom - ok.top;
    const int gap = cancel.left - ok.right;
    const int margin = buttonHeight / 3;
    const int buttonTop = cy - buttonHeight - margin;
    // Centres the button pair: with cx 400, buttons 80 wide and a gap of 20, OK starts at 110 and
    // Cancel at 210.
    const int left = (cx - 2 * buttonWidth - gap) / 2;
    m_tree.MoveWindow(0, tree.top, cx, buttonTop - margin - tree.top);
    ::MoveWindow(okButton, left, buttonTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(cancelButton, left + buttonWidth + gap, buttonTop, buttonWidth, buttonHeight, TRUE);
}

void CTreeSelectDialog::OnOK()
{
    int chosen = -1;
    const bool checks = (mode & SELECT_TREE_CHECKBOXES) != 0;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const int index = (int)m_tree.GetItemData(item);
        if (!checks || !entries.IsValid(index))
            continue;
        const bool checked = (m_tree.GetItemState(item, kStateImageMask) & kStateImageMask) == kChecked;
        entries.SetMark(index, checked);
        // Every row's mark is written back, but the last ticked row becomes the result: ticks on 1
        // and 3 give 3, none gives -1.
        if (checked)
            chosen = index;
    }
    if (!checks) {
        HTREEITEM selected = m_tree.GetSelectedItem();
        chosen = selected ? (int)m_tree.GetItemData(selected) : -1;
    }
    TakeResult(chosen);
    EndDialog(IDOK);
}

void CTreeSelectDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTreeSelectDialog::OnDestroy()
{
    // Runs for OK and Cancel alike, while the window still has a place to read.
    g_treePlace.Store(m_hWnd);
    CDialog::OnDestroy();
}
