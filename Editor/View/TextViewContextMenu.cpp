// The text view's context menu: the edit, search and options commands above
// the base view's items, and the owner's hook, which may take the menu over
// and is told the misspelt word under the mouse.
#include "Editor/View/TextView.h"

#include "Editor/Spell/SpellSettings.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"
#include "WinKit/BitmapCutOut.h"
#include "WinKit/Clipboard.h"

#include <cstdlib>
#include <cstring>

namespace {

const int kMenuImageSize = 13;

// Images of IDB_EDIT_MENU_IMAGES by command.
struct MenuImage {
    UINT id;
    int image;
};

} // namespace

// ScanWord's results for both directions are used as distances from the column, so the word is the
// half-open range first to end: at column 7 with 3 before and 2 after it runs from 4 to 9. The
// outputs stay untouched when the cell is out of range.
bool CTextView::WordColumnsAt(int column, int line, int &first, int &end) const
{
    // A column equal to the line's length passes, so the place just behind the last character
    // still finds the word that ends there.
    if (line < 0 || line >= m_lines.GetCount() || column < 0 || column > m_lines.GetLineLength(line))
        return false;
    const int offset = ColumnToOffset(line, column);
    const int before = m_edit.ScanWord(line, offset, false);
    const int after = m_edit.ScanWord(line, offset, true);
    // A word run holds no tabs: each of its characters is one column.
    first = column - before;
    end = column + after;
    return before + after > 0;
}

bool CTextView::FindMisspeltWord(int column, int line, char word[CONTEXT_WORD_SIZE])
{
    // Cleared ahead of every test, so that each failing return leaves line -1, which
    // SelectContextWord turns down.
    m_contextWordLine = -1;
    m_contextWordStart = m_contextWordEnd = 0;
    if (line < 0 || line >= m_lines.GetCount())
        return false;
    // Colours are kept only for a span of lines, so this line's must be made before its marks can
    // be read. A plain scheme makes none here, hence the null test below.
    PrepareColours(line, line + 1);
    const int offset = ColumnToOffset(line, column);
    SpellCheckBytes(line, offset, offset + 1);
    const TextLine *record = m_lines.GetLine(line);
    const unsigned char *colours = m_lines.LineColours(record);
    if (!colours || offset < 0 || offset >= record->length || !(colours[offset] & COLOR_MISSPELT))
        return false;
    // The run of marked bytes around the offset is the word: with bytes 4 to 8 marked and offset
    // 6, start becomes 4 and end 9.
    int start = offset, end = offset + 1;
    while (start > 0 && (colours[start - 1] & COLOR_MISSPELT))
        --start;
    while (end < record->length && (colours[end] & COLOR_MISSPELT))
        ++end;
    // One byte is needed for the closing zero. A longer word is refused, not cut, and the
    // remembered range stays cleared.
    if (end - start >= CONTEXT_WORD_SIZE)
        return false;
    memcpy(word, record->text + start, (size_t)(end - start));
    word[end - start] = 0;
    m_contextWordLine = line;
    m_contextWordStart = start;
    m_contextWordEnd = end;
    return true;
}

// Compares the mark FillContextMenu took with the present one: the whole mark with selectionToo,
// otherwise only its change count. If no menu was offered the answer is a silent false; after a
// change the user is told first.
bool CTextView::ContextMenuHolds(bool selectionToo)
{
    if (!m_contextOffered)
        return false;
    const SelectionMark now = MarkSelection();
    if (selectionToo ? now == m_contextMark : now.changes == m_contextMark.changes)
        return true;
    TellChangedUnderMenu(selectionToo);
    return false;
}

void CTextView::TellChangedUnderMenu(bool selectionToo)
{
    AfxMessageBox(selectionToo ? "Der Text oder die Auswahl wurde geändert, während das Menü offen war. "
                                 "Der gewählte Befehl wurde nicht ausgeführt."
                               : "Der Text wurde geändert, während das Menü offen war. "
                                 "Der gewählte Befehl wurde nicht ausgeführt.",
                  MB_OK | MB_ICONEXCLAMATION);
}

int CTextView::SelectContextWord()
{
    // The word's place is a byte range of the line as it was.
    if (!ContextMenuHolds(false))
        return 0;
    // The line is -1 when the last search found no word, and the end is checked against the line's
    // length before the offsets become columns.
    if (m_contextWordLine < 0 || m_contextWordLine >= m_lines.GetCount() ||
        m_contextWordEnd > m_lines.GetLine(m_contextWordLine)->length)
        return 0;
    const int first = OffsetToColumn(m_contextWordLine, m_contextWordStart);
    const int end = OffsetToColumn(m_contextWordLine, m_contextWordEnd);
    // The order matters: the first move puts the caret at the word's start, and the second extends
    // the selection from there to its end.
    SetCursorPos(first, m_contextWordLine, CARET_NO_WRAP);
    SetCursorPos(end, m_contextWordLine, CARET_EXTEND | CARET_NO_WRAP);
    UpdateView(0);
    RepaintIfDirty();
    return GetSelectionMode();
}

// Returns true when the owner's hook took the menu over, so that ShowContextMenu leaves out the
// base view's part. The selection mark is taken before the hook runs, so later commands are
// compared with the state the menu was opened on.
bool CTextView::FillContextMenu(CMenu &menu, int x, int y, bool ownMenu)
{
    m_contextOffered = true;
    m_contextMark = MarkSelection();
    int column = 0, line = 0;
    const bool onCell = PointToCell(x, y, column, line, 0) == 1;
    const ViewHook &hook = Hook(VIEWHOOK_CONTEXTMENU);
    if (hook.callback) {
        char word[CONTEXT_WORD_SIZE];
        // The search runs only for a hit cell and with the spelling flag set; otherwise the hook
        // gets null. The word lies in a local buffer, so its pointer is good only during the call.
        const bool misspelt = onCell && (GetSpellFlags() & SPELL_CONTEXT_MENU) && FindMisspeltWord(column, line, word);
        if (reinterpret_cast<ViewMenuHookProc>(hook.callback)(this, hook.user, menu.GetSafeHmenu(), column, line,
                                                              misspelt ? word : nullptr))
            return true;
    }

    const bool selection = GetSelectionMode() != 0;
    UINT copyId = ID_EDIT_COPY;
    const char *copyText = "&Kopieren";
    bool word = false;
    if (!selection) {
        m_contextCell = CPoint(column, line);
        int first = 0, end = 0;
        word = onCell && WordColumnsAt(column, line, first, end);
        // Without a selection the entry carries the word command even if no word was found; it
        // then keeps the plain text and is greyed below.
        copyId = ID_EDIT_COPY_WORD;
        if (word)
            copyText = "&Kopiere Wort";
    }
    menu.AppendMenu(MF_STRING, ID_EDIT_CUT, "&Ausschneiden");
    menu.AppendMenu(MF_STRING, copyId, copyText);
    menu.AppendMenu(MF_STRING, ID_EDIT_PASTE, "&Einfügen");
    menu.AppendMenu(MF_STRING, ID_EDIT_CLEAR, "&Löschen");
    menu.AppendMenu(MF_SEPARATOR, 0, (const char *)nullptr);
    menu.AppendMenu(MF_STRING, ID_EDIT_FIND, "&Suchen");
    menu.AppendMenu(MF_STRING, ID_EDIT_REPLACE, "&Erset&zen");
    menu.AppendMenu(MF_SEPARATOR, 0, (const char *)nullptr);
    menu.AppendMenu(MF_STRING, ID_VIEW_OPTIONS, "&Einstellungen");
    // A menu passed in by the caller gets the entries but no images. copyId stands in the table
    // because the copy entry's id depends on the selection.
    if (ownMenu) {
        const MenuImage images[] = {
            {ID_EDIT_CUT, 0}, {ID_EDIT_PASTE, 1}, {copyId, 2}, {ID_EDIT_CLEAR, 3}, {ID_EDIT_FIND, 4}};
        for (const MenuImage &image : images)
            MenuBmp_SetItemBitmap(menu.GetSafeHmenu(), image.id, IDB_EDIT_MENU_IMAGES, image.image, kMenuImageSize);
    }
    if (!selection) {
        menu.EnableMenuItem(ID_EDIT_CUT, MF_BYCOMMAND | MF_GRAYED);
        menu.EnableMenuItem(ID_EDIT_CLEAR, MF_BYCOMMAND | MF_GRAYED);
        if (!word)
            menu.EnableMenuItem(copyId, MF_BYCOMMAND | MF_GRAYED);
    }
    const bool clipText = Clip_HasText();
    if (m_readOnly)
        menu.EnableMenuItem(ID_EDIT_REPLACE, MF_BYCOMMAND | MF_GRAYED);
    if (m_readOnly || !clipText)
        menu.EnableMenuItem(ID_EDIT_PASTE, MF_BYCOMMAND | MF_GRAYED);
    return false;
}

void CTextView::ShowContextMenu(int x, int y, CMenu *pMenu)
{
    CMenu own;
    // Only a menu created here is destroyed at the end; one passed in stays with its caller. If
    // creation fails, nothing is shown.
    if (!pMenu && !own.CreatePopupMenu())
        return;
    CMenu &menu = pMenu ? *pMenu : own;
    if (!FillContextMenu(menu, x, y, !pMenu))
        CAnsiView::ShowContextMenu(x, y, &menu);
    if (!pMenu)
        own.DestroyMenu();
}

void CTextView::RunContextCommand(UINT id)
{
    // These work on the selection or at the caret that the menu was opened
    // on, or on the word at its cell; the suggestions and the lookup check
    // what they were offered for themselves, also when they are held to
    // run later, and the others read what they need once they run.
    switch (id) {
    // A moved selection would make these act on other text than the menu was opened on, so both
    // text and selection must be unchanged.
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_CLEAR:
        if (!ContextMenuHolds(true))
            return;
        break;
    // The word is found by its cell, not by the selection, so only a change of the text stops this
    // command.
    case ID_EDIT_COPY_WORD:
        if (!ContextMenuHolds(false))
            return;
        break;
    default:
        break;
    }
    CAnsiView::RunContextCommand(id);
}
