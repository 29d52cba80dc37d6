// CPathDlg: the history of chosen paths and where it is kept.  A registry
// location names a key path and a value, separated by '\' or '/' ("Tools\Dir"):
// the last chosen path is the REG_SZ value of that name, the history the
// REG_MULTI_SZ value of the name followed by "Last".  A location starting with
// '#' is relative to HKEY_CURRENT_USER itself, any other to the
// application key (or HKEY_CURRENT_USER when the program has none).
#include "Controls/PathDialog/PathDlg.h"

#include "Controls/Shell/NetworkPath.h"
#include "SysLib/RegKeys.h"

#include <cstring>

namespace {

// Components this long end the key walk: the rest is the value name.
constexpr int kLongestKeyName = PATHDLG_PATH_SIZE;
// SetHistory takes at most this many items of a list.
constexpr int kHistoryTaken = 2 * PATHDLG_HISTORY_MAX;
const char kHistorySuffix[] = "Last";

} // namespace

void CPathDlg::EnsureHistory()
{
    if (!history) {
        history = new CStringChain(0);
        history->SetMruLimit(PATHDLG_HISTORY_MAX, CHAIN_FIND_NO_CASE);
    }
}

void CPathDlg::AddHistory(const char *text)
{
    if (!text)
        return;
    EnsureHistory();
    CString entry(text);
    int length = entry.GetLength();
    if (length > 1 && IsPathSeparator(entry[length - 1]) && entry[length - 2] != ':')
        entry = entry.Left(length - 1);
    history->AddMru(entry);
}

void CPathDlg::SetHistory(const CStringChain &list)
{
    int count = list.GetCount() < kHistoryTaken ? list.GetCount() : kHistoryTaken;
    // From the last to the first, so that the list's first item ends in front.
    for (int i = count - 1; i >= 0; i--)
        AddHistory(list.GetText(i));
}

void CPathDlg::SetHistoryText(const char *multiString)
{
    if (!multiString)
        return;
    CStringChain list(0);
    list.InsertMultiSz(multiString);
    SetHistory(list);
}

void CPathDlg::SetRegistrySpec(const char *location)
{
    registrySpec = location;
    LoadRegistry(location, path.IsEmpty() ? PATHDLG_LOAD_PATH | PATHDLG_LOAD_HISTORY : PATHDLG_LOAD_HISTORY);
}

// Opens the key of a location (writable and created when `create`) and gives
// the value name; false when a key cannot be opened.
bool CPathDlg::OpenLocationKey(CRegKeys &keys, const char *location, bool create, CString &valueName) const
{
    if (!location || !*location)
        return false;
    const DWORD mode = create ? REGKEYS_MODE_CREATE : 0;
    bool opened;
    if (*location == '#') {
        location++;
        opened = keys.Open(HKEY_CURRENT_USER, "", mode);
    } else if (CRegKeys::HasAppKeyNames()) {
        opened = keys.Open(HKEY_CURRENT_USER, nullptr, mode);
    } else {
        opened = keys.Open(HKEY_CURRENT_USER, "", mode);
    }
    if (!opened)
        return false;
    const char *component = location;
    for (;;) {
        const char *end = component;
        while (*end && !IsPathSeparator(*end))
            end++;
        int length = int(end - component);
        if (!*end || length >= kLongestKeyName) {
            valueName = component;
            return true;
        }
        if (!keys.OpenSubKey(CString(component, length), !create))
            return false;
        component = end + 1;
    }
}

void CPathDlg::LoadRegistry(const char *location, int what)
{
    CRegKeys keys;
    CString name;
    if (!OpenLocationKey(keys, location, false, name))
        return;
    if (what & PATHDLG_LOAD_PATH) {
        char text[PATHDLG_PATH_SIZE];
        if (keys.QueryStringBuf(text, sizeof text, name))
            SetPath(text);
    }
    if (what & PATHDLG_LOAD_HISTORY) {
        CStringChain list(0);
        if (keys.QueryStringChain(list, name + kHistorySuffix))
            SetHistory(list);
    }
}

// Writes the chosen path and the history; failures are not reported.
void CPathDlg::WriteRegistry()
{
    CRegKeys keys;
    CString name;
    if (!OpenLocationKey(keys, registrySpec, true, name))
        return;
    keys.SetString(path, name);
    if (history) {
        AddHistory(path);
        keys.SetStringChain(*history, name + kHistorySuffix, 0, history->GetCount());
    }
}
