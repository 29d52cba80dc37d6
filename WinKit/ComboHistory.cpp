#include "WinKit/ComboHistory.h"

#include "Framework/String.h"
#include "Framework/Wnd.h"
#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPieceMax = 255;
constexpr int kFirstEntryBuffer = 2048;

// The messages of a list box or, for any other class, a combo box.
struct ListMessages {
    UINT addString, insertString, deleteString, getText, getTextLength, getCurSel, setCurSel;
};

const ListMessages kListBox = {LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_GETTEXT,
                               LB_GETTEXTLEN, LB_GETCURSEL,    LB_SETCURSEL};
const ListMessages kComboBox = {CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_GETLBTEXT,
                                CB_GETLBTEXTLEN, CB_GETCURSEL,    CB_SETCURSEL};

const ListMessages &MessagesOf(HWND window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "LISTBOX") == 0 ? kListBox : kComboBox;
}

// The text of item i; false when there is no such item.
bool ItemText(HWND window, const ListMessages &m, int i, std::string &text)
{
    LRESULT length = SendMessageA(window, m.getTextLength, static_cast<WPARAM>(i), 0);
    if (length < 0)
        return false;
    text.assign(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(window, m.getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return got >= 0;
}

// Deletes the items one by one, so that a combo box keeps its field's text.
void DeleteAllItems(HWND window, const ListMessages &m)
{
    while (SendMessageA(window, m.deleteString, 0, 0) > 0) {
    }
}

HWND ComboOf(CWnd *dialog, int comboId)
{
    CWnd *combo = dialog ? dialog->GetDlgItem(comboId) : nullptr;
    return combo ? combo->GetSafeHwnd() : nullptr;
}

// The entries of a multi-string.
std::vector<const char *> Entries(const char *multi)
{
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
        std::string item(piece, length < kPieceMax ? length : kPieceMax);
        if (SendMessageA(list, m.addString, 0, reinterpret_cast<LPARAM>(item.c_str())) >= 0)
            ++added;
    };
    if (separator == 0) {
        for (const char *entry : Entries(text))
            add(entry, std::strlen(entry));
    } else {
        const char *start = text;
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
    for (int i = 1; ItemText(list, m, i, item);) {
        bool equal = exact ? item == text : lstrcmpiA(item.c_str(), text) == 0;
        if (i <= maxIndex && !equal)
            ++i;
        else
            SendMessageA(list, m.deleteString, static_cast<WPARAM>(i), 0);
    }
    if (selection >= 0)
        SendMessageA(list, m.setCurSel, 0, 0);
    return 0;
}

int ComboHistory_LoadBuf(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, char *buffer,
                         int size)
{
    if (keys.GetLevel() < 0 || !valueName)
        return 0;
    bool replace = valueName[0] == '#';
    if (replace)
        ++valueName;
    void *data = nullptr;
    if (!keys.QueryValueAlloc(&data, valueName, REG_MULTI_SZ) || !data)
        return 0;
    std::vector<const char *> entries = Entries(static_cast<const char *>(data));
    HWND combo = ComboOf(dialog, comboId);
    size_t start = 0;
    if (combo) {
        if (replace) {
            SendMessageA(combo, CB_RESETCONTENT, 0, 0);
            if (!entries.empty() && entries[0][0] == COMBO_HISTORY_MARKER) {
                SetWindowTextA(combo, entries[0] + 1);
                start = 1;
            }
        } else {
            DeleteAllItems(combo, kComboBox);
        }
    }
    if (buffer && size > 0 && !entries.empty()) {
        const char *first = entries[0][0] == COMBO_HISTORY_MARKER ? entries[0] + 1 : entries[0];
        size_t length = std::strlen(first);
        if (length > static_cast<size_t>(size - 1))
            length = static_cast<size_t>(size - 1);
        std::memcpy(buffer, first, length);
        buffer[length] = 0;
    }
    // The list: from the start entry on, without copies of a marker's text.
    std::string list;
    const char *startEntry = start < entries.size() ? entries[start] : nullptr;
    bool marked = startEntry && startEntry[0] == COMBO_HISTORY_MARKER;
    for (size_t i = start; i < entries.size(); ++i) {
        if (marked && i > start && std::strcmp(entries[i], startEntry + 1) == 0)
            continue;
        list.append(entries[i]);
        list.push_back('\0');
    }
    list.push_back('\0');
    int added = combo ? List_FillFromText(combo, list.c_str(), 0, FALSE) : 0;
    std::free(data);
    return added;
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
    if (!OpenHistoryKey(keys, keyPath, 0))
        return 0;
    return ComboHistory_Load(dialog, comboId, valueName, keys, first);
}

int ComboHistory_Save(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys)
{
    HWND combo = ComboOf(dialog, comboId);
    if (keys.GetLevel() < 0 || !valueName || !combo)
        return 0;
    bool allowEmpty = valueName[0] == '*';
    if (allowEmpty)
        ++valueName;
    bool marker = allowEmpty;
    if (valueName[0] == '#') {
        marker = true;
        ++valueName;
    }

    int length = GetWindowTextLengthA(combo);
    std::string current(static_cast<size_t>(length) + 1, '\0');
    current.resize(static_cast<size_t>(GetWindowTextA(combo, &current[0], length + 1)));
    LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (current.empty() && selection >= 0)
        ItemText(combo, kComboBox, static_cast<int>(selection), current);
    if (current.empty() && !allowEmpty)
        return 0;

    // An empty entry would end the multi-string early: an empty field is
    // told by the marker entry alone.
    std::vector<std::string> entries;
    if (!current.empty())
        entries.push_back(current);
    std::string item;
    for (int i = 0; entries.size() < COMBO_HISTORY_MAX && ItemText(combo, kComboBox, i, item); ++i)
        if (!item.empty() && item != current)
            entries.push_back(item);

    std::string value, list;
    if (marker) {
        value.push_back(COMBO_HISTORY_MARKER);
        value.append(current);
        value.push_back('\0');
    }
    for (const std::string &entry : entries) {
        list.append(entry);
        list.push_back('\0');
    }
    value.append(list);
    value.push_back('\0');
    list.push_back('\0');
    if (selection < 0) {
        // The current text moves to the top of the list.
        List_FillFromText(combo, list.c_str(), 0, TRUE);
    }
    if (!keys.SetMultiStringN(value.data(), static_cast<DWORD>(value.size()), valueName))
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
