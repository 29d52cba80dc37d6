/*
 * Shows the entries as rows of a tree list in a modal dialog and writes the outcome back on OK.
 * OnInitDialog copies the entries and their cells into m_rows, and every tree item carries the
 * index of its row as lParam, so sorting or deleting items leaves the row indexes unchanged. Edits
 * and deletions change m_rows and the tree while the dialog runs. Finish then reads the marks from
 * the tree, and CommitRows brings entries and m_cells up to date; cancelling skips both. The
 * columns have to be added before the first entry, because each entry gets its cells according to
 * the column count.
 */
#include "Controls/Select/TreeSelectDialog.h"

#include "Controls/TreeList/TreeListState.h"
#include "Framework/Menu.h"

#include <algorithm>

namespace {

// Where the tree dialog was last closed.
SelectDialogPlace g_treePlace;

// The state image index sits in bits 12 to 15 of an item's state: index 1 (0x1000) is unchecked,
// index 2 (0x2000) is checked, and 0 means that the item shows no state image.
const UINT kStateImageMask = 0xF000;
const UINT kChecked = 0x2000;
const UINT kUnchecked = 0x1000;

// An emptied row leaves the tree only after the edit that emptied it has
// ended, so that no input handler of the tree meets its item gone.
const UINT WM_SELECT_REMOVE_ROW = WM_APP + 0x160;

// TLM_SETCOLUMNEDITMODE: an edit box, started by typing, Return or a
// double click.
const UINT kEditBoxMode = 1;
const UINT kEditOnDoubleClick = 0x02;

// Packs the word parameter of TLM_SETCOLUMNEDITMODE: the flags in the low byte, the mode from bit
// 8 and the column from bit 11. Column 2 with flags 0 gives 0x02 | 0x100 | 0x1000 = 0x1102.
WPARAM EditBoxWord(int column, int flags)
{
    // The mask keeps higher bits of the caller's flags out of the mode and column fields.
    return (WPARAM)(((UINT)flags & 0xFF) | kEditOnDoubleClick | (kEditBoxMode << 8) | ((UINT)column << 11));
}

} // namespace

BEGIN_MESSAGE_MAP(CTreeSelectDialog, CSelectDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY(HDN_ITEMCLICKA, IDC_SELECT_TREE, OnHeaderClick)
    ON_NOTIFY(NM_DBLCLK, IDC_SELECT_TREE, OnTreeDoubleClick)
    ON_NOTIFY(NM_RETURN, IDC_SELECT_TREE, OnTreeReturn)
    ON_NOTIFY(TVN_KEYDOWN, IDC_SELECT_TREE, OnTreeKeyDown)
    ON_NOTIFY(TVN_ENDLABELEDITA, IDC_SELECT_TREE, OnTreeEndEdit)
    ON_COMMAND(IDC_SELECT_TREE_DELETE, OnDeleteEntry)
    ON_MESSAGE(WM_SELECT_REMOVE_ROW, OnRemoveRow)
END_MESSAGE_MAP()

int CTreeSelectDialog::AddColumn(const char *text, int width, int format, int flags)
{
    // Entries that already exist have their cells sized for the present columns, so a later column
    // would find no cell in them.
    if (entries.Count() > 0)
        return -1;
    m_columns.push_back({text ? text : "", width, format, flags});
    return (int)m_columns.size() - 1;
}

int CTreeSelectDialog::AddEntry(int position, int value, const char *text, BYTE mark)
{
    // The cells go in at the index that entries.Add reports, which keeps m_cells parallel to the
    // entries. Column 0 is stored in the entry itself, so with three columns a row here holds two
    // cells.
    const int index = entries.Add(position, value, text, mark);
    if (index >= 0)
        m_cells.insert(m_cells.begin() + index, std::vector<CString>(ColumnCount() - 1));
    return index;
}

const char *CTreeSelectDialog::GetCellText(int entry, int column) const
{
    if (column == 0)
        return entries.Text(entry);
    // Column c is stored at c - 1, so a row of two cells accepts the columns 1 and 2.
    if (!entries.IsValid(entry) || column < 1 || column > (int)m_cells[entry].size())
        return nullptr;
    // The pointer leads into the stored CString and can become invalid when the cell changes.
    return m_cells[entry][column - 1];
}

BOOL CTreeSelectDialog::SetCellText(int entry, int column, const char *text)
{
    if (column == 0)
        return entries.SetText(entry, text);
    if (!entries.IsValid(entry) || column < 1 || column > (int)m_cells[entry].size())
        return FALSE;
    // A null text is stored as an empty cell.
    m_cells[entry][column - 1] = text ? text : "";
    return TRUE;
}

// Brings the cells into the order the entries were just sorted into: order[i] is the old index of
// the entry now at i. With {2, 0, 1} the cells of old entry 2 come first. Every entry has to
// appear exactly once, or its cells would be lost or doubled.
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

// The template t is a local that lives until CDialog::DoModal returns, so its memory outlasts the
// creation of the dialog. The black frame only reserves the place over which OnInitDialog creates
// the tree.
INT_PTR CTreeSelectDialog::DoModal()
{
    typedef CSelectTemplate T;
    T t(WS_THICKFRAME, 225, 184);
    t.Add(T::Static, IDC_SELECT_PROMPT, "", WS_VISIBLE | SS_LEFT, 5, 3, 215, 8);
    t.Add(T::Static, IDC_SELECT_TREE_FRAME, "", SS_BLACKFRAME, 0, 15, 225, 145);
    t.AddButtons(55, 120, 165);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

// TVS_SHOWSELALWAYS keeps the selected row visible while a button has the focus.
DWORD CTreeSelectDialog::TreeStyle() const
{
    return WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_SHOWSELALWAYS |
           ((mode & SELECT_TREE_CHECKBOXES) ? TVS_CHECKBOXES : 0) | ((mode & SELECT_TREE_EDIT) ? TVS_EDITLABELS : 0);
}

void CTreeSelectDialog::InsertColumns()
{
    if (m_columns.empty()) {
        // Without columns of the caller's the entries fill one column
        // without a header.
        m_tree.SendMessage(TVM_SETEXTENDEDSTYLE, TL_EX_NOHEADER, TL_EX_NOHEADER);
        m_tree.InsertColumn(0, "", LVCFMT_LEFT, -1);
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        m_tree.InsertColumn((int)c, column.text, column.format, column.width);
    }
    if (!(mode & SELECT_TREE_EDIT))
        return;
    // Cells are selected one by one, and a click on the selected cell edits it.
    m_tree.SendMessage(TVM_SETEXTENDEDSTYLE, TL_EX_CELLSELECT | TL_EX_CLICKEDIT, TL_EX_CELLSELECT | TL_EX_CLICKEDIT);
    // ColumnCount is 1 even without columns of the caller's; the flags are then 0 instead of being
    // read from an empty vector.
    for (int c = 0; c < ColumnCount(); ++c)
        m_tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditBoxWord(c, m_columns.empty() ? 0 : m_columns[c].flags), 0);
}

// Adds the tree item of m_rows[row] at the end. The state takes effect only where marks are shown;
// null means that the tree refused the item.
HTREEITEM CTreeSelectDialog::InsertRow(int row, UINT state)
{
    const Row &record = m_rows[row];
    const UINT stateMask = ShowsMarks() ? kStateImageMask : 0;
    // The row index goes into lParam, from which RowOf and CompareRows find the record again
    // whatever the item's position.
    HTREEITEM item = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | (stateMask ? TVIF_STATE : 0), record.texts[0], 0, 0,
                                       state, stateMask, (LPARAM)row, TVI_ROOT, TVI_LAST);
    if (!item)
        return nullptr;
    // Column 0 was already set by InsertItem.
    for (size_t c = 1; c < record.texts.size(); ++c)
        m_tree.SetItemEx(item, (int)c, TVIF_TEXT, record.texts[c], 0, 0, 0, 0, 0);
    return item;
}

// Appends an empty record with entry -1 and makes it the new-entry row. The row that had this role
// before becomes an ordinary one by this alone, and CommitRows will add it as an entry.
void CTreeSelectDialog::AppendNewRow()
{
    m_rows.push_back({-1, std::vector<CString>(ColumnCount()), false});
    m_newRow = (int)m_rows.size() - 1;
    // The new-entry row has no check box until it holds an entry.
    if (!InsertRow(m_newRow, 0))
        m_newRow = -1;
}

BOOL CTreeSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitCommon();
    if (!m_tree.CreateOverItem(0, TreeStyle(), IDC_SELECT_TREE_FRAME, this, IDC_SELECT_TREE))
        return TRUE;
    // State images without check boxes show the marks; only a double
    // click changes them.
    if ((mode & SELECT_TREE_STATEIMAGES) && !(mode & SELECT_TREE_CHECKBOXES))
        m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, (LPARAM)TL_BUILTIN_CHECKBOXES);
    InsertColumns();

    // The dialog object can be run again, so rows and sort state of an earlier run are dropped. At
    // the start row i shows entry i, and only sorting or removing makes the display differ from
    // that.
    m_rows.clear();
    m_newRow = -1;
    m_sortColumn = -1;
    for (int i = 0; i < entries.Count(); ++i) {
        // A row's texts begin with the entry's own text, followed by its cells, so texts can be
        // indexed by column without the offset that m_cells needs.
        Row row = {i, {entries.Text(i)}, false};
        row.texts.insert(row.texts.end(), m_cells[i].begin(), m_cells[i].end());
        m_rows.push_back(row);
        HTREEITEM item = InsertRow(i, entries.Mark(i) ? kChecked : kUnchecked);
        if (item && i == current)
            m_tree.SelectItem(item);
    }
    if (mode & SELECT_TREE_NEWROW)
        AppendNewRow();

    g_treePlace.Restore(m_hWnd);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its default control.
    if (focusList) {
        GotoDlgCtrl(&m_tree);
        return FALSE;
    }
    return TRUE;
}

// Keeps the tree at full width above the two buttons, which stay centred at the bottom with their
// sizes and gap unchanged.
void CTreeSelectDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    HWND okButton = ::GetDlgItem(m_hWnd, IDOK);
    HWND cancelButton = ::GetDlgItem(m_hWnd, IDCANCEL);
    // WM_SIZE can arrive before the controls exist, and a minimized window has no room to lay out.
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
    // With cy 300 and buttons 24 high the margin is 8, the buttons start at 268 and the tree ends
    // at 260.
    const int buttonTop = cy - buttonHeight - margin;
    const int left = (cx - 2 * buttonWidth - gap) / 2;
    m_tree.MoveWindow(0, tree.top, cx, buttonTop - margin - tree.top);
    ::MoveWindow(okButton, left, buttonTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(cancelButton, left + buttonWidth + gap, buttonTop, buttonWidth, buttonHeight, TRUE);
}

// Maps a tree item to its record, or -1 for a null item, an index out of range or a removed row. A
// row emptied by an edit stays in the tree until OnRemoveRow runs, and the removed check keeps it
// from being chosen or deleted meanwhile.
int CTreeSelectDialog::RowOf(HTREEITEM item) const
{
    if (!item)
        return -1;
    const int row = (int)m_tree.GetItemData(item);
    return row >= 0 && row < (int)m_rows.size() && !m_rows[row].removed ? row : -1;
}

// Header clicks -----------------------------------------------------------------

int CALLBACK CTreeSelectDialog::CompareRows(LPARAM row1, LPARAM row2, LPARAM self)
{
    // The tree passes the lParams of the two items, which are row indexes, and self is the pointer
    // SortByColumn put into the sort record.
    const auto *dialog = (const CTreeSelectDialog *)self;
    if (row1 == row2)
        return 0;
    // The new-entry row stays last in either direction.
    if (dialog->IsNewRow((int)row1))
        return 1;
    if (dialog->IsNewRow((int)row2))
        return -1;
    const int column = dialog->m_sortColumn;
    // The texts come from m_rows, which OnTreeEndEdit keeps current, so edited cells sort by their
    // new text.
    int order = SelectEntries_CompareText(dialog->m_rows[row1].texts[column], dialog->m_rows[row2].texts[column]);
    // Equal texts fall back to the row index, so that no two different rows compare as equal. Rows
    // 1 and 4 with the same text give 1 before 4 ascending and 4 before 1 descending.
    if (order == 0)
        order = row1 < row2 ? -1 : 1;
    return dialog->m_sortDescending ? -order : order;
}

void CTreeSelectDialog::SortByColumn(int column)
{
    // Has to be computed before m_sortColumn is overwritten. The first click on a column sorts
    // ascending, the second descending, the third ascending again.
    m_sortDescending = column == m_sortColumn && !m_sortDescending;
    m_sortColumn = column;
    TVSORTCB sort = {TVI_ROOT, CompareRows, (LPARAM)this};
    m_tree.SortChildrenCB(&sort);
}

void CTreeSelectDialog::OnHeaderClick(NMHDR *record, LRESULT *result)
{
    *result = 0;
    const int column = ((const NMHEADERA *)record)->iItem;
    if (!(mode & SELECT_TREE_NOSORT) && column >= 0 && column < ColumnCount())
        SortByColumn(column);
}

// Choosing ----------------------------------------------------------------------

void CTreeSelectDialog::OnTreeDoubleClick(NMHDR *record, LRESULT *result)
{
    *result = 0;
    // Only a plain list, or one that shows the marks alone, chooses by a
    // double click; the others use it for check boxes and edits.
    if (mode != 0 && mode != SELECT_TREE_STATEIMAGES)
        return;
    HTREEITEM item = ((const NMTREEVIEWA *)record)->itemNew.hItem;
    const int row = RowOf(item);
    // The new-entry row holds nothing that could be chosen.
    if (row < 0 || IsNewRow(row))
        return;
    // Finish takes the marks from the tree items, so the chosen row has to be marked there to be
    // stored as marked. Marks on other rows stay.
    if (mode == SELECT_TREE_STATEIMAGES)
        m_tree.SetItemState(item, kChecked, kStateImageMask);
    *result = 1;
    // The row is passed on because Finish would otherwise take the last checked one, which may be
    // a different row.
    Finish(row);
}

void CTreeSelectDialog::OnTreeReturn(NMHDR *, LRESULT *result)
{
    // The tree keeps Return for itself; where it edits nothing, Return
    // still does what the default button does.
    *result = 0;
    if (!(mode & SELECT_TREE_EDIT))
        OnOK();
}

void CTreeSelectDialog::OnOK()
{
    Finish(-1);
}

void CTreeSelectDialog::OnCancel()
{
    // TRUE discards the text of an open edit. The entries need no restoring, since they are
    // written only by CommitRows.
    m_tree.EndEditLabelNow(TRUE);
    EndDialog(IDCANCEL);
}

// Ends the dialog with OK. It closes the edit, collects the marks, settles the chosen row, commits
// the rows and only then translates the row into an entry index.
void CTreeSelectDialog::Finish(int chosenRow)
{
    // An edit still open counts as ended by the user.
    m_tree.EndEditLabelNow(FALSE);
    // Sized after the open edit has ended, because that can append a row through OnTreeEndEdit.
    // The marks start from the entries, so they survive where the tree shows none.
    std::vector<BYTE> marks(m_rows.size(), 0);
    for (size_t r = 0; r < m_rows.size(); ++r)
        marks[r] = entries.Mark(m_rows[r].entry);
    int lastChecked = -1;
    // The walk follows the display order, so after a sort lastChecked is the lowest checked row on
    // the screen and not the one with the highest index.
    for (HTREEITEM item = m_tree.GetRootItem(); item && ShowsMarks(); item = m_tree.GetNextSiblingItem(item)) {
        const int row = RowOf(item);
        if (row < 0 || IsNewRow(row))
            continue;
        marks[row] = (m_tree.GetItemState(item, kStateImageMask) & kStateImageMask) == kChecked;
        if (marks[row])
            lastChecked = row;
    }
    // Where marks are shown only they count: with nothing checked the result is -1 even though a
    // row is selected.
    if (chosenRow < 0)
        chosenRow = ShowsMarks() ? lastChecked : RowOf(m_tree.GetSelectedItem());
    if (IsNewRow(chosenRow))
        chosenRow = -1;
    // Removing entries shifts the indexes behind them and added rows get theirs only now, so the
    // result cannot be taken before the commit.
    const std::vector<int> entryOf = CommitRows(marks);
    TakeResult(chosenRow >= 0 ? entryOf[chosenRow] : -1);
    EndDialog(IDOK);
}

// Works in three steps whose order matters: the surviving entries are written while their old
// indexes still hold, then the removed ones are deleted, and last the rows added in the dialog
// become entries.
std::vector<int> CTreeSelectDialog::CommitRows(const std::vector<BYTE> &marks)
{
    const int rowCount = (int)m_rows.size();
    std::vector<int> removed;
    for (int r = 0; r < rowCount; ++r) {
        const Row &row = m_rows[r];
        if (row.entry < 0)
            continue;
        if (row.removed) {
            removed.push_back(row.entry);
            continue;
        }
        entries.SetText(row.entry, row.texts[0]);
        entries.SetMark(row.entry, marks[r]);
        // The first text belongs to the entry, the others to its cells; both sides hold
        // ColumnCount() - 1 strings.
        std::copy(row.texts.begin() + 1, row.texts.end(), m_cells[row.entry].begin());
    }
    // The last first, so that the indexes still to remove hold.
    std::sort(removed.rbegin(), removed.rend());
    // With 2 and 5 removed the order is 5, 2: deleting 5 leaves index 2 valid, while the other way
    // round old entry 5 would have moved to 4.
    for (int entry : removed) {
        entries.Remove(entry);
        m_cells.erase(m_cells.begin() + entry);
    }
    std::vector<int> entryOf(rowCount, -1);
    for (int r = 0; r < rowCount; ++r) {
        const Row &row = m_rows[r];
        if (row.removed || IsNewRow(r))
            continue;
        if (row.entry >= 0) {
            // removed is descending, so its reverse iterators ascend as lower_bound needs. The
            // result counts the removed entries in front of this one: with 2 and 5 removed, entry
            // 6 becomes 4 and entry 3 becomes 2.
            const auto before = std::lower_bound(removed.rbegin(), removed.rend(), row.entry) - removed.rbegin();
            entryOf[r] = row.entry - (int)before;
        } else {
            // A row whose entry cannot be added keeps -1 and its cells are skipped. Indexes
            // already put into entryOf are not adjusted afterwards, so an added entry must not
            // shift earlier ones.
            entryOf[r] = AddEntry(-1, 0, row.texts[0], marks[r]);
            for (int c = 1; entryOf[r] >= 0 && c < (int)row.texts.size(); ++c)
                SetCellText(entryOf[r], c, row.texts[c]);
        }
    }
    return entryOf;
}

// Editing, adding and removing ----------------------------------------------------

void CTreeSelectDialog::OnTreeEndEdit(NMHDR *record, LRESULT *result)
{
    // 0 lets the tree store the text in the cell.
    *result = 0;
    const TVITEMA &item = ((const NMTVDISPINFOA *)record)->item;
    const int row = RowOf(item.hItem);
    // The edited column arrives in cChildren.
    const int column = item.cChildren;
    // A null text means that the edit was cancelled.
    if (!item.pszText || row < 0 || column < 0 || column >= ColumnCount())
        return;
    // This reference must not be used after AppendNewRow, whose push_back can move the rows in
    // memory.
    Row &edited = m_rows[row];
    if (IsNewRow(row)) {
        if (!*item.pszText)
            return;
        // The new-entry row becomes an entry and a new one follows it.
        edited.texts[column] = item.pszText;
        // The row was inserted without a state image, so it gets an unchecked one as soon as it
        // counts as an entry.
        if (ShowsMarks() && !(m_tree.GetItemState(item.hItem, kStateImageMask) & kStateImageMask))
            m_tree.SetItemState(item.hItem, kUnchecked, kStateImageMask);
        AppendNewRow();
        return;
    }
    edited.texts[column] = item.pszText;
    const bool empty = std::all_of(edited.texts.begin(), edited.texts.end(),
                                   [](const CString &text) { return text.IsEmpty(); });
    // One emptied cell is not enough; the texts of all columns have to be empty.
    if ((mode & SELECT_TREE_DROPEMPTY) && empty) {
        // Set at once and not with the posted message, so that an OK arriving first still drops
        // the entry in CommitRows.
        edited.removed = true;
        PostMessage(WM_SELECT_REMOVE_ROW, (WPARAM)row);
    }
}

LRESULT CTreeSelectDialog::OnRemoveRow(WPARAM row, LPARAM)
{
    // Compares the item data directly because RowOf answers -1 for a row already flagged as
    // removed. If the item is gone, nothing happens.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        if (m_tree.GetItemData(item) == (DWORD_PTR)row) {
            RemoveItem(item);
            break;
        }
    return 0;
}

void CTreeSelectDialog::RemoveItem(HTREEITEM item)
{
    // The row that takes its place becomes the selected one.
    HTREEITEM next = m_tree.GetNextSiblingItem(item);
    if (!next)
        next = m_tree.GetPrevSiblingItem(item);
    // The neighbour and the selection are both read before DeleteItem, after which the handle is
    // no longer valid and the selection may have moved.
    const bool wasSelected = m_tree.GetSelectedItem() == item;
    m_tree.DeleteItem(item);
    if (wasSelected && next)
        m_tree.SelectItem(next);
}

// Reached from the menu command and from the Delete key. The key handler does not look at the
// mode, so the option is checked here.
void CTreeSelectDialog::OnDeleteEntry()
{
    if (!(mode & SELECT_TREE_DELETE))
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    const int row = RowOf(item);
    if (row < 0 || IsNewRow(row))
        return;
    // The record stays in m_rows as a flagged slot, since erasing it would shift the indexes that
    // the other items carry. The entry itself goes in CommitRows.
    m_rows[row].removed = true;
    RemoveItem(item);
}

void CTreeSelectDialog::OnTreeKeyDown(NMHDR *record, LRESULT *result)
{
    *result = 0;
    if (((const NMTVKEYDOWN *)record)->wVKey == VK_DELETE)
        OnDeleteEntry();
}

void CTreeSelectDialog::OnContextMenu(CWnd *window, CPoint point)
{
    if (!(mode & SELECT_TREE_DELETE) || !window || window->GetSafeHwnd() != m_tree.GetSafeHwnd())
        return;
    HTREEITEM selected = m_tree.GetSelectedItem();
    const int row = RowOf(selected);
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the selected row, or the tree's corner.
        RECT rect = {0, 0, 0, 0};
        if (selected)
            m_tree.GetItemRect(selected, &rect, TRUE);
        // Without a selected item the rectangle is still all zero, which is the tree's top left
        // corner.
        point = CPoint(rect.left, rect.bottom);
        m_tree.ClientToScreen(&point);
    }
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The command is greyed when no entry is selected, which includes the new-entry row.
    const UINT state = row >= 0 && !IsNewRow(row) ? MF_ENABLED : MF_GRAYED;
    menu.AppendMenu(MF_STRING | state, IDC_SELECT_TREE_DELETE, "&Löschen");
    // The dialog owns the menu, so the choice arrives as a command and the message map leads it to
    // OnDeleteEntry.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CTreeSelectDialog::OnDestroy()
{
    // The place is stored while the window still exists.
    g_treePlace.Store(m_hWnd);
    CDialog::OnDestroy();
}
