/*
 * Moves combo box histories between a REG_MULTI_SZ registry value and the drop-down list, and
 * fills or trims list boxes and combo boxes from 8-bit text. A load reads the value, splits it
 * with ComboHistory_Entries and hands the result to FillCombo; the Spec forms open the key first
 * and the other forms expect one already open. A save gathers the field's text and the list's
 * items, writes them as one multi-string and rebuilds the list when no item was selected. The
 * List_ functions pick their messages by window class, while the history functions assume a combo
 * box.
 */
#include "WinKit/ComboHistory.h"

#include "Framework/String.h"
#include "Framework/Wnd.h"
#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The limit counts bytes in List_FillFromText and UTF-16 units in FillCombo, in both without the
// terminating null.
constexpr int kPieceMax = 255;
constexpr int kFirstEntryBuffer = 2048;

// The messages of a list box or, for any other class, a combo box.
struct ListMessages {
    // Both tables below are initialised by position, so a message added or moved here must change
    // in both of them.
    UINT addString, insertString, deleteString, getText, getTextLength, getCurSel, setCurSel;
};

const ListMessages kListBox = {LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_GETTEXT,
                               LB_GETTEXTLEN, LB_GETCURSEL,    LB_SETCURSEL};
const ListMessages kComboBox = {CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_GETLBTEXT,
                                CB_GETLBTEXTLEN, CB_GETCURSEL,    CB_SETCURSEL};

const ListMessages &MessagesOf(HWND window)
{
    // A longer class name is cut to 15 characters and still differs from the 7-letter name; if the
    // call fails, the zeroed buffer selects the combo box messages.
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "LISTBOX") == 0 ? kListBox : kComboBox;
}

// The text of item i; false when there is no such item.
bool ItemText(HWND window, const ListMessages &m, int i, std::string &text)
{
    // An index past the end answers a negative error, which is what ends the loop in
    // List_PutFirst.
    LRESULT length = SendMessageA(window, m.getTextLength, static_cast<WPARAM>(i), 0);
    if (length < 0)
        return false;
    // The extra character gives the control room for its terminating null; the resize below takes
    // it off again.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(window, m.getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return got >= 0;
}

// Deletes the items one by one, so that a combo box keeps its field's text.
void DeleteAllItems(HWND window, const ListMessages &m)
{
    // The delete message answers the number of items left: three items give 2, 1, 0 and the loop
    // ends. On an empty list the answer is a negative error, which ends it too.
    while (SendMessageA(window, m.deleteString, 0, 0) > 0) {
    }
}

// The histories keep every character of their entries: the combo's texts
// are read and set in UTF-16 and the value goes through the registry's
// wide interface (an 8-bit combo box converts them as its own 8-bit
// messages would; a value written in 8 bits reads as the characters it was
// written with).
bool ComboItemText(HWND combo, int i, std::wstring &text)
{
    // ComboHistory_Save walks the list until this answer turns negative.
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0)
        return false;
    text.assign(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return got >= 0;
}

// Adds the entries (each cut to kPieceMax units) to the combo's list and
// keeps its selection (emptying the list first selects the first entry,
// as List_FillFromText does).
void FillCombo(HWND combo, const std::vector<std::wstring> &entries, bool clear)
{
    // The selection must be read before the items go, because deleting them loses it.
    LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (clear)
        DeleteAllItems(combo, kComboBox);
    for (const std::wstring &entry : entries)
        if (!entry.empty())
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.substr(0, kPieceMax).c_str()));
    // Selecting an item also puts its text into the edit field, so without an earlier selection
    // (CB_ERR, negative) the message is not sent and typed text stays.
    if (selection >= 0)
        SendMessageW(combo, CB_SETCURSEL, clear ? 0 : static_cast<WPARAM>(selection), 0);
}

HWND ComboOf(CWnd *dialog, int comboId)
{
    CWnd *combo = dialog ? dialog->GetDlgItem(comboId) : nullptr;
    return combo ? combo->GetSafeHwnd() : nullptr;
}

// The entries of a multi-string.
std::vector<const char *> Entries(const char *multi)
{
    // The pointers refer into the caller's text and are valid only as long as it is. "a", "b" and
    // an empty string in a row give two entries.
    std::vector<const char *> entries;
    for (const char *p = multi; *p; p += std::strlen(p) + 1)
        entries.push_back(p);
    return entries;
}

// Opens the key of a history for reading (mode 0) or creation (mode 2).
bool OpenHistoryKey(CRegKeys &keys, const char *keyPath, DWORD mode)
{
    if (!keyPath)
        return false;
    if (keyPath[0] != '#')
        return keys.Open(HKEY_CURRENT_USER, keyPath, mode);
    if (!keys.Open(HKEY_CURRENT_USER, nullptr, mode))
        return false;
    // "#" alone stays at the key just opened with the null path; "#Name" goes on to the subkey
    // Name.
    return keyPath[1] == 0 || keys.OpenSubKey(keyPath + 1, mode != REGKEYS_MODE_CREATE);
}

} // namespace

int List_FillFromText(HWND list, const char *text, char separator, BOOL clear)
{
    if (!list || !text)
        return 0;
    const ListMessages &m = MessagesOf(list);
    LRESULT selection = SendMessageA(list, m.getCurSel, 0, 0);
    if (clear)
        DeleteAllItems(list, m);
    int added = 0;
    auto add = [&](const char *piece, size_t length) {
        if (length == 0)
            return;
        // A piece of 300 bytes is added as its first 255; the rest is dropped, not carried into
        // another item.
        std::string item(piece, length < kPieceMax ? length : kPieceMax);
        // A failed addition answers a negative value and is not counted.
        if (SendMessageA(list, m.addString, 0, reinterpret_cast<LPARAM>(item.c_str())) >= 0)
            ++added;
    };
    if (separator == 0) {
        for (const char *entry : Entries(text))
            add(entry, std::strlen(entry));
    } else {
        const char *start = text;
        // The terminating null is handled like a separator, so that the last piece is added before
        // the loop ends. With ';' the text "a;;b" adds "a" and "b".
        for (const char *p = text;; ++p) {
            if (*p == separator || *p == 0) {
                add(start, static_cast<size_t>(p - start));
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
    }
    if (selection >= 0)
        SendMessageA(list, m.setCurSel, clear ? 0 : static_cast<WPARAM>(selection), 0);
    return added;
}

int List_PutFirst(HWND list, const char *text, int maxIndex, BOOL exact)
{
    if (!list || !text)
        return 0;
    const ListMessages &m = MessagesOf(list);
    LRESULT selection = SendMessageA(list, m.getCurSel, 0, 0);
    SendMessageA(list, m.insertString, 0, reinterpret_cast<LPARAM>(text));
    std::string item;
    // The new text is item 0, so the search starts at 1. The index moves on only past a kept item,
    // since a deletion brings the next one down to the same index. With maxIndex 2 the list ends
    // with at most three items, 0 to 2.
    for (int i = 1; ItemText(list, m, i, item);) {
        bool equal = exact ? item == text : lstrcmpiA(item.c_str(), text) == 0;
        if (i <= maxIndex && !equal)
            ++i;
        else
            SendMessageA(list, m.deleteString, static_cast<WPARAM>(i), 0);
    }
    // Only a list that had a selection gets one, and it moves to the new first item.
    if (selection >= 0)
        SendMessageA(list, m.setCurSel, 0, 0);
    return 0;
}

namespace {

// Loads a history into the combo (see ComboHistory_Load); the first entry,
// without its marker byte, goes to `first` when given.
int LoadHistory(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, std::wstring *first)
{
    if (keys.GetLevel() < 0 || !valueName)
        return 0;
    // The prefix is no part of the value's name and must be stripped before the query.
    bool replace = valueName[0] == '#';
    if (replace)
        ++valueName;
    void *data = nullptr;
    if (!keys.QueryValueAllocEx(&data, valueName, REG_MULTI_SZ | REGKEYS_TYPE_WIDE) || !data)
        return 0;
    const std::vector<std::wstring> entries = ComboHistory_Entries(data, keys.GetValueSize());
    // The entries are copies by now, so the block can go before they are used.
    std::free(data);
    const wchar_t marker = static_cast<wchar_t>(COMBO_HISTORY_MARKER);
    HWND combo = ComboOf(dialog, comboId);
    size_t start = 0;
    if (combo) {
        if (replace) {
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            // ComboHistory_Entries returns no empty strings, so the first character can be read
            // without a length test. A marker with nothing after it empties the field.
            if (!entries.empty() && entries[0][0] == marker) {
                SetWindowTextW(combo, entries[0].c_str() + 1);
                start = 1;
            }
        } else {
            DeleteAllItems(combo, kComboBox);
        }
    }
    // This comes before the test for the combo, so the first entry is delivered even when the
    // dialog has no such control.
    if (first && !entries.empty())
        *first = entries[0][0] == marker ? entries[0].substr(1) : entries[0];
    // The list: from the start entry on, without copies of a marker's text.
    std::vector<std::wstring> list;
    const bool marked = start < entries.size() && entries[start][0] == marker;
    // With '#' and the entries marker+"abc", "abc", "def", start is 1 and the list becomes "abc",
    // "def".
    for (size_t i = start; i < entries.size(); ++i)
        if (!(marked && i > start && entries[i] == entries[start].substr(1)))
            list.push_back(entries[i]);
    if (!combo)
        return 0;
    // The difference of the counts leaves out additions the combo refused.
    const LRESULT before = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    FillCombo(combo, list, false);
    return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0) - before);
}

} // namespace

std::vector<std::wstring> ComboHistory_Entries(const void *data, size_t size)
{
    const BYTE *bytes = static_cast<const BYTE *>(data);
    std::vector<std::wstring> entries;
    std::wstring entry;
    for (size_t at = 0; at < size; at += 2) {
        // The low byte comes first: the bytes 41 00 42 give "A" and then, with a zero high half,
        // "B".
        const wchar_t unit = static_cast<wchar_t>(bytes[at] | (at + 1 < size ? bytes[at + 1] << 8 : 0));
        if (unit != 0) {
            entry += unit;
            continue;
        }
        if (entry.empty())
            return entries;
        entries.push_back(entry);
        entry.clear();
    }
    // Data that stops without a final null still yields its last entry.
    if (!entry.empty())
        entries.push_back(entry);
    return entries;
}

int ComboHistory_LoadBuf(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, char *buffer,
                         int size)
{
    std::wstring first;
    const int added = LoadHistory(dialog, comboId, valueName, keys, &first);
    if (buffer && size > 0) {
        // The 8-bit form the combo's own messages give.
        const int length = first.empty() ? 0
                                         : WideCharToMultiByte(CP_ACP, 0, first.data(), static_cast<int>(first.size()),
                                                               buffer, size - 1, nullptr, nullptr);
        // The conversion is given a length and so writes no null of its own. It answers 0 for text
        // that does not fit, which leaves an empty string.
        buffer[length > 0 ? length : 0] = 0;
    }
    return added;
}

int ComboHistory_LoadW(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, std::wstring &first)
{
    first.clear();
    return LoadHistory(dialog, comboId, valueName, keys, &first);
}

int ComboHistory_Load(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, CString &first)
{
    char buffer[kFirstEntryBuffer] = {};
    int added = ComboHistory_LoadBuf(dialog, comboId, valueName, keys, buffer, sizeof buffer);
    first = buffer;
    return added;
}

int ComboHistory_LoadSpec(CWnd *dialog, int comboId, const char *valueName, const char *keyPath, CString &first)
{
    CRegKeys keys;
    // When the key cannot be opened, `first` keeps its old content; ComboHistory_Load overwrites
    // it in every case.
    if (!OpenHistoryKey(keys, keyPath, 0))
        return 0;
    return ComboHistory_Load(dialog, comboId, valueName, keys, first);
}

int ComboHistory_Save(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys)
{
    HWND combo = ComboOf(dialog, comboId);
    if (keys.GetLevel() < 0 || !valueName || !combo)
        return 0;
    // The star is tested first, so "*#Name" loses both prefixes while "#*Name" would keep the star
    // in the name.
    bool allowEmpty = valueName[0] == '*';
    if (allowEmpty)
        ++valueName;
    bool marker = allowEmpty;
    if (valueName[0] == '#') {
        marker = true;
        ++valueName;
    }

    int length = GetWindowTextLengthW(combo);
    std::wstring current(static_cast<size_t>(length) + 1, L'\0');
    // The length asked for beforehand may be larger than the text, so the count actually copied
    // decides.
    current.resize(static_cast<size_t>(GetWindowTextW(combo, &current[0], length + 1)));
    LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // An empty field falls back to the selected item's text.
    if (current.empty() && selection >= 0)
        ComboItemText(combo, static_cast<int>(selection), current);
    if (current.empty() && !allowEmpty)
        return 0;

    // An empty entry would end the multi-string early: an empty field is
    // told by the marker entry alone.
    std::vector<std::wstring> entries;
    if (!current.empty())
        entries.push_back(current);
    std::wstring item;
    // The current text counts towards the limit: with 16 other items in the list, 15 of them are
    // kept. The comparison is exact, so "ABC" and "abc" are separate entries.
    for (int i = 0; entries.size() < COMBO_HISTORY_MAX && ComboItemText(combo, i, item); ++i)
        if (!item.empty() && item != current)
            entries.push_back(item);

    std::wstring value;
    // With a marker, the field "abc" and a list of "abc" and "de" give marker+"abc", "abc", "de"
    // and the closing null.
    if (marker) {
        value.push_back(static_cast<wchar_t>(COMBO_HISTORY_MARKER));
        value.append(current);
        value.push_back(L'\0');
    }
    for (const std::wstring &entry : entries) {
        value.append(entry);
        value.push_back(L'\0');
    }
    value.push_back(L'\0');
    // The list gets each entry cut to kPieceMax, while the registry value keeps it whole. Items
    // beyond the limit leave the list here, even if the write below fails.
    if (selection < 0) {
        // The current text moves to the top of the list.
        FillCombo(combo, entries, true);
    }
    // The size is in bytes and includes the nulls.
    if (!keys.SetValueEx(value.data(), static_cast<DWORD>(value.size() * sizeof(wchar_t)), valueName,
                         REG_MULTI_SZ | REGKEYS_TYPE_WIDE))
        return 0;
    return static_cast<int>(entries.size());
}

int ComboHistory_SaveSpec(CWnd *dialog, int comboId, const char *valueName, const char *keyPath)
{
    CRegKeys keys;
    if (!OpenHistoryKey(keys, keyPath, REGKEYS_MODE_CREATE))
        return 0;
    return ComboHistory_Save(dialog, comboId, valueName, keys);
}
