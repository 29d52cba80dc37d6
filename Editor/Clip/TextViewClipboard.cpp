// The text view's clipboard, text memories, key snippets and column paste.
// Text leaves the view as UTF-16 for the clipboard (both text formats) and
// the memories, and goes back in through InsertAtCaret as one undo step;
// in an 8-bit text the view asks first when it holds characters the code
// page lacks.
#include "Editor/View/TextView.h"

#include "Editor/Clip/ClipText.h"
#include "Editor/Clip/ColumnPaste.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "SysLib/RegKeys.h"
#include "TextLib/CaseMap.h"

#include <cstdlib>
#include <cstring>

namespace {

const int SNIPPET_INDEX_LAST = PASTE_INDEX_SNIPPET + KEY_SNIPPET_SLOTS - 1;

const char kMemoryFullText[] = "Für die Kopie in den Textspeicher ist nicht genug Arbeitsspeicher frei. "
                               "Der Text wurde nicht kopiert.";

void __cdecl ShowClipError(HWND owner, const char *text) { Clip_ShowFailure(owner, text); }

} // namespace

void(__cdecl *CTextView::s_reportClipError)(HWND, const char *) = ShowClipError;

bool CTextView::ReportClipResult(ClipTextResult result)
{
    // Nothing to paste, or the user ended the wait for the clipboard.
    if (result == CLIPTEXT_OK || result == CLIPTEXT_NO_TEXT || result == CLIPTEXT_GIVEN_UP)
        return result == CLIPTEXT_OK;
    s_reportClipError(m_hWnd, ClipText_ErrorText(result));
    return false;
}

// The misspelt word the last context menu found, onto the clipboard.
void CTextView::OnCopyContextWord()
{
    int first = 0, end = 0;
    if (!WordColumnsAt(m_contextCell.x, m_contextCell.y, first, end))
        return;
    char *text = nullptr;
    const int length = GetText(&text, first, m_contextCell.y, end, m_contextCell.y, TEXT_UTF16);
    if (text && length > 0)
        ReportClipResult(ClipText_Put(m_hWnd, (const wchar_t *)text, length / (int)sizeof(wchar_t)));
    free(text);
}

ClipTextResult CTextView::SelectionUtf16Alloc(wchar_t **text, int *units) const
{
    *text = nullptr;
    *units = 0;
    const int mode = m_edit.GetSelectionMode();
    if (!mode)
        return CLIPTEXT_NO_TEXT;
    const CPoint anchor = GetAnchor();
    char *utf8 = nullptr;
    int length = 0;
    int first = 0, end = 0;
    if (mode == 2 && (ViewOptions & VIEWOPT_LINEWISE) && GetSelectedLines(first, end) > 0)
        length = GetText(&utf8, 0, first, 0, end, TEXT_UTF8);
    else
        length = GetText(&utf8, anchor.x, anchor.y, m_caretColumn, m_caretLine, TEXT_UTF8);
    // A selection's text comes back as a block, empty or not, unless
    // memory ran out for it.
    if (!utf8)
        return CLIPTEXT_NO_MEMORY;
    ClipTextResult result = ClipText_Utf16FromUtf8Alloc(utf8, length, text, units);
    free(utf8);
    if (result != CLIPTEXT_OK || *units > 0)
        return result;
    free(*text);
    *text = nullptr;
    if (mode != 1 || !(ViewOptions & VIEWOPT_VIRTUAL_SPACE) || m_caretColumn == anchor.x)
        return CLIPTEXT_NO_TEXT;
    // A selection beyond the line's end copies the blanks it spans.
    const int blanks = abs(m_caretColumn - anchor.x);
    wchar_t *spaces = (wchar_t *)calloc((size_t)blanks + 1, sizeof(wchar_t));
    if (!spaces)
        return CLIPTEXT_NO_MEMORY;
    for (int i = 0; i < blanks; ++i)
        spaces[i] = L' ';
    *text = spaces;
    *units = blanks;
    return CLIPTEXT_OK;
}

int CTextView::CopyToMemory(int index)
{
    const bool memory = index >= 0 && index < TEXT_MEMORY_COUNT;
    wchar_t *text = nullptr;
    int units = 0;
    ClipTextResult result = SelectionUtf16Alloc(&text, &units);
    if (result == CLIPTEXT_OK) {
        if (!memory)
            result = ClipText_Put(m_hWnd, text, units);
        else if (m_memories.Set(index, text, units))
            // Saved at the end, or its older value removed when it is too
            // long to be saved.
            ViewOptions |= VIEWOPT_CHANGED;
        else
            result = CLIPTEXT_NO_MEMORY;
    }
    free(text);
    if (result == CLIPTEXT_NO_MEMORY && memory) {
        s_reportClipError(m_hWnd, kMemoryFullText);
        return 0;
    }
    return ReportClipResult(result) ? units : 0;
}

int CTextView::PasteText(const void *text, int units, int form)
{
    // An empty text pastes nothing, as an empty clipboard does: the
    // selection stays (a snippet may decode to nothing).
    const bool empty = !text || (form == TEXT_UTF16 ? *(const wchar_t *)text : *(const char *)text) == 0;
    if (empty || !AskChangeVeto(this, m_caretColumn, m_caretLine, m_modified))
        return 0;
    std::wstring kept;
    const TextAdmission admission =
        form == TEXT_UTF16 ? AdmitUtf16((const wchar_t *)text, units, kept) : ADMIT_ALL;
    if (admission == ADMIT_ALL)
        return InsertAtCaret(text, form);
    if (admission == ADMIT_WITHOUT_UNHELD && !kept.empty())
        return InsertAtCaret(kept.c_str(), form);
    return 0;
}

int CTextView::PasteFromMemory(int index)
{
    if (m_readOnly) {
        m_edit.Beep();
        return 0;
    }
    // Snippets are 8-bit text: every character they hold is one of the
    // code page.  Memories and the clipboard may hold any, and a memory of
    // a single character pastes like any other text.
    int units = 0;
    if (index >= 0 && index < TEXT_MEMORY_COUNT) {
        const wchar_t *text = m_memories.Get(index, &units);
        return PasteText(text, units, TEXT_UTF16);
    }
    if (index >= PASTE_INDEX_SNIPPET && index <= SNIPPET_INDEX_LAST)
        return PasteText(m_snippets.Get(index - PASTE_INDEX_SNIPPET), 0, 0);
    wchar_t *clip = nullptr;
    if (!ReportClipResult(ClipText_GetAlloc(&clip, &units)))
        return 0;
    const int inserted = PasteText(clip, units, TEXT_UTF16);
    free(clip);
    return inserted;
}

int CTextView::CopyToMemoryCmd(UINT id) { return CopyToMemory((int)id - ID_MEMORY_COPY_FIRST); }
int CTextView::CopyToMemoryAccel(UINT id) { return CopyToMemory((int)id - ID_MEMORY_COPY_ACCEL_FIRST); }
int CTextView::PasteMemoryAccel(UINT id) { return PasteFromMemory((int)id - ID_MEMORY_PASTE_ACCEL_FIRST); }

void CTextView::OnEditCopy() { CopyToMemory(PASTE_INDEX_CLIPBOARD); }

void CTextView::OnEditCut()
{
    // The selection goes only when the clipboard holds it.
    if (CopyToMemory(PASTE_INDEX_CLIPBOARD) > 0) {
        DeleteSelection(0);
        UpdateView(0);
        RepaintIfDirty();
    }
}

void CTextView::OnEditPaste() { PasteFromMemory(PASTE_INDEX_CLIPBOARD); }

int CTextView::ColumnPaste(bool count)
{
    if (m_readOnly) {
        m_edit.Beep();
        return 1;
    }
    const int line = m_caretLine;
    const int caretColumn = m_caretColumn;
    const int anchorColumn = GetAnchor().x;
    // One read serves both the paste and the number counted up from it.
    wchar_t *clip = nullptr;
    int units = 0;
    if (!ReportClipResult(ClipText_GetAlloc(&clip, &units)))
        return 1;
    char next[COLUMN_PASTE_TEXT_MAX + 16] = "";
    if (count && m_edit.GetSelectionMode() == 1 && units <= COLUMN_PASTE_TEXT_MAX) {
        char narrow[COLUMN_PASTE_TEXT_MAX + 1];
        int n = 0;
        for (; n < units && clip[n] < 128; ++n)
            narrow[n] = (char)clip[n];
        narrow[n] = 0;
        if (!ColumnPaste_NextNumber(narrow, next, sizeof(next)))
            next[0] = 0;
    }
    const int inserted = PasteText(clip, units, TEXT_UTF16);
    free(clip);
    if (!inserted)
        return 1;
    const CPoint origin = GetScrollOrigin();
    const int rows = GetPageSize().cy;
    const int nearEnd = rows >= 8 ? rows - 7 : rows / 4;
    if (line >= origin.y + rows - nearEnd)
        ScrollToEx(origin.x, origin.y + 1, false);
    SetCursorPos(anchorColumn, line + 1, 0);
    if (caretColumn != anchorColumn)
        SetCursorPos(caretColumn, line + 1, CARET_EXTEND);
    if (next[0]) {
        wchar_t wide[sizeof(next)];
        int n = 0;
        for (; next[n]; ++n)
            wide[n] = (unsigned char)next[n];
        ReportClipResult(ClipText_Put(m_hWnd, wide, n));
    }
    UpdateView(0);
    RepaintIfDirty();
    return 1;
}

int CTextView::OnCtrlKeyDown(UINT virtualKey, bool shift)
{
    const int slot = KeySnippet_SlotOfVirtualKey(virtualKey);
    if (slot >= 0 && m_snippets.Get(slot) && !shift) {
        PasteFromMemory(PASTE_INDEX_SNIPPET + slot);
        return 1;
    }
    switch (virtualKey) {
    case 'X': OnEditCut(); return 1;
    case 'C': OnEditCopy(); return 1;
    case 'V': OnEditPaste(); return 1;
    case 'F': OnFind(); return 1;
    case 'H': OnReplace(); return 1;
    case 'A': SelectAll(); return 1;
    case 'Y': UndoRedo(1); return 1;
    case 'Z': UndoRedo(-1); return 1;
    case 'P':
        ::SendMessageA(::GetAncestor(m_hWnd, GA_ROOT), WM_COMMAND, ID_FILE_PRINT, 0);
        return 1;
    default:
        // Other letters and digits are taken by the shortcut (no control
        // character follows); the extra keys without a snippet type on.
        return slot >= 0 && slot < KEY_SNIPPET_FIRST_EXTRA ? 0 : -1;
    }
}

bool CTextView::SettingsKeyPath(char *buffer, int capacity) const
{
    if (m_settings->registryPath && (int)strlen(m_settings->registryPath) < capacity) {
        strcpy(buffer, m_settings->registryPath);
        return true;
    }
    return BuildRegistryPath(buffer, capacity, m_settings->name) > 0;
}

int CTextView::LoadKeySnippets(const char *name)
{
    m_snippets.Clear();
    char path[1024];
    if (!name || !SettingsKeyPath(path, sizeof(path)))
        return 0;
    // The machine's configuration when it has the key, else the user's.
    CRegKeys key;
    if (!key.Open(HKEY_LOCAL_MACHINE, path, 0) && !key.Open(HKEY_CURRENT_USER, path, 0))
        return 0;
    char format[REGKEYS_NAME_MAX + 1] = "";
    if (name[0] == '.') {
        if (!key.QueryStringBuf(format, sizeof(format), name))
            return 0;
        Str_UpperA(format);
    } else {
        strncpy(format, name, sizeof(format) - 1);
        format[sizeof(format) - 1] = 0;
    }
    if (!key.OpenSubKey(format, true) || !key.OpenSubKey("Accel", true))
        return 0;
    m_snippets.Read(key);
    return 1;
}
