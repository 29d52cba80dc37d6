/*
 * Keeps file paths in m_arrNames, newest at index 0 and at most m_nSize of them, and carries them
 * between the application's profile and a menu. ReadList replaces the list from the profile; Add
 * and Remove change it in memory only, so WriteList must follow for a change to last. UpdateMenu
 * rebuilds the menu items from the list, taking each label from GetDisplayName, which shortens
 * long paths with AfxAbbreviatePath.
 */
#include "Framework/RecentFileList.h"

#include "Framework/CmdUI.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"

namespace {

// The full path of a name (the name itself when it cannot be made full).
CString FullPath(const char *pszPathName)
{
    char full[MAX_PATH];
    // The result is 0 on failure and the needed size when the buffer is too small, hence both
    // tests.
    DWORD n = GetFullPathNameA(pszPathName, MAX_PATH, full, nullptr);
    return (n > 0 && n < MAX_PATH) ? CString(full) : CString(pszPathName);
}

} // namespace

CString AfxAbbreviatePath(const char *pszPath, int nMaxLength)
{
    CString path(pszPath);
    if (path.GetLength() <= nMaxLength)
        return path;
    // Without a backslash ReverseFind gives -1, so nameStart is 0 and the whole path counts as the
    // name.
    int nameStart = path.ReverseFind('\\') + 1;
    CString name = path.Mid(nameStart);
    // The root: "C:\" or "\\server\share\".
    int rootEnd = 0;
    // For "\\srv\pub\a.txt" server is 5 and share is 9, so the root is the first 10 characters,
    // "\\srv\pub\".
    if (path.Left(2) == "\\\\") {
        int server = path.Find('\\', 2);
        int share = server < 0 ? -1 : path.Find('\\', server + 1);
        rootEnd = share < 0 ? 0 : share + 1;
    } else if (path.GetLength() > 2 && path[1] == ':' && path[2] == '\\') {
        rootEnd = 3;
    }
    // With no root, or a file directly in it, there is no directory to drop.
    if (rootEnd == 0 || rootEnd >= nameStart)
        return name;
    CString root = path.Left(rootEnd);
    // Drop whole directories after the root until it fits.
    CString rest = path.Mid(rootEnd);
    // The 4 is the length of "...\". With a limit of 20, "C:\Data\Work\Plans\a.txt" needs 28, then
    // 23 without "Data\", then 18 without "Work\", and gives "C:\...\Plans\a.txt".
    while (root.GetLength() + 4 + rest.GetLength() > nMaxLength) {
        int slash = rest.Find('\\');
        if (slash < 0)
            break;
        rest = rest.Mid(slash + 1);
    }
    // Even root, dots and name are too long together, so the name goes alone, whatever its own
    // length.
    if (rest == name && root.GetLength() + 4 + name.GetLength() > nMaxLength)
        return name;
    return root + "...\\" + rest;
}

// The size is clamped: 0 becomes 1 and 20 becomes 16.
CRecentFileList::CRecentFileList(UINT nStart, const char *pszSection, const char *pszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_nSize(nSize < 1 ? 1 : nSize > 16 ? 16 : nSize), m_nMaxDisplayLength(nMaxDispLen),
      m_strSectionName(pszSection), m_strEntryFormat(pszEntryFormat)
{
}

CString CRecentFileList::operator[](int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSize() ? m_arrNames[(size_t)nIndex] : CString();
}

void CRecentFileList::Add(const char *pszPathName)
{
    CString path = FullPath(pszPathName);
    if (path.IsEmpty())
        return;
    // Erasing the older entry first makes a reopened file move to the front instead of pushing
    // another one off the end.
    for (size_t i = 0; i < m_arrNames.size(); i++) {
        if (m_arrNames[i].CompareNoCase(path) == 0) {
            m_arrNames.erase(m_arrNames.begin() + (ptrdiff_t)i);
            break;
        }
    }
    m_arrNames.insert(m_arrNames.begin(), path);
    if ((int)m_arrNames.size() > m_nSize)
        m_arrNames.resize((size_t)m_nSize);
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetSize())
        m_arrNames.erase(m_arrNames.begin() + nIndex);
}

BOOL CRecentFileList::GetDisplayName(CString &strName, int nIndex, const char *pszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    // An index out of range yields an empty string here, and so FALSE.
    CString path = (*this)[nIndex];
    if (path.IsEmpty())
        return FALSE;
    // The directory part keeps its backslash: 8 characters for "C:\Data\a.txt". Both sides are
    // trimmed before the comparison, so "C:\Data" matches.
    int nameStart = path.ReverseFind('\\') + 1;
    // A file of the current folder shows its name alone.
    if (pszCurDir && nCurDir > 0 && nameStart > 0 && path.Left(nameStart).TrimRight('\\').CompareNoCase(
                                                          CString(pszCurDir, nCurDir).TrimRight('\\')) == 0) {
        strName = path.Mid(nameStart);
        return TRUE;
    }
    strName = AfxAbbreviatePath(path, m_nMaxDisplayLength);
    // When the caller does not insist on a name, one that is still too long comes back empty, yet
    // with TRUE.
    if (!bAtLeastName && strName.GetLength() > m_nMaxDisplayLength)
        strName.Empty();
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI *pCmdUI)
{
    CMenu *menu = pCmdUI->m_pMenu;
    if (!menu)
        return;
    // The text is saved once, before the first replacement; later this position holds a file's
    // label.
    if (m_strOriginal.IsEmpty()) {
        char text[256];
        if (menu->GetMenuString(pCmdUI->m_nIndex, text, sizeof(text), MF_BYPOSITION) > 0)
            m_strOriginal = text;
    }
    if (m_arrNames.empty()) {
        // The placeholder item stays, disabled.
        if (!m_strOriginal.IsEmpty())
            menu->ModifyMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, pCmdUI->m_nID, m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    // Out with the old items of the list, in with the current ones.
    for (int i = 0; i < m_nSize; i++)
        menu->DeleteMenu(m_nStart + (UINT)i, MF_BYCOMMAND);

    char curDir[MAX_PATH];
    DWORD nCurDir = GetCurrentDirectoryA(MAX_PATH, curDir);
    // A result this large means the buffer was too small. Length 0 turns off the current folder
    // test.
    if (nCurDir >= MAX_PATH)
        nCurDir = 0;
    UINT index = pCmdUI->m_nIndex;
    for (int i = 0; i < GetSize(); i++) {
        CString name;
        if (!GetDisplayName(name, i, curDir, (int)nCurDir))
            continue;
        // '&' in a file name is shown, not taken as a mnemonic.
        name.Replace("&", "&&");
        CString text;
        // Index 0 gives "&1 name" and index 9 gives "1&0 name", with the digit after '&' as the
        // key.
        if (i < 9)
            text.Format("&%d %s", i + 1, (const char *)name);
        else
            text.Format("1&0 %s", (const char *)name);
        // The command id follows the list index i, not the menu position, so it still names the
        // right entry when one was skipped.
        menu->InsertMenu(index++, MF_BYPOSITION | MF_STRING, m_nStart + (UINT)i, text);
    }
    // The menu update goes on after the last item inserted.
    pCmdUI->m_nIndex = index - 1;
    pCmdUI->m_nIndexMax = (UINT)menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList()
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return;
    m_arrNames.clear();
    // Empty slots are skipped, so the list has no gaps: values 1 and 3 become indexes 0 and 1.
    for (int i = 0; i < m_nSize; i++) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        CString path = app->GetProfileString(m_strSectionName, entry);
        if (!path.IsEmpty())
            m_arrNames.push_back(path);
    }
}

void CRecentFileList::WriteList()
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return;
    // The section is written anew, so that removed entries go too.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    // Numbering starts at 1, as ReadList expects.
    for (int i = 0; i < GetSize(); i++) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[(size_t)i]);
    }
}
