// CRecentFileList: the most recently used files, newest first, kept in the
// application's registry key (section "Recent File List", values "File1",
// "File2" ...) and shown in the File menu in place of the item
// ID_FILE_MRU_FILE1.
#pragma once

#include "Framework/String.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    // nSize entries at most (1 to 16); nMaxDispLen: display names longer
    // than this are shortened in their middle part.
    CRecentFileList(UINT nStart, const char *pszSection, const char *pszEntryFormat, int nSize,
                    int nMaxDispLen = 30);
    virtual ~CRecentFileList() {}

    int GetSize() const { return (int)m_arrNames.size(); }
    // The entry, empty beyond the end.
    CString operator[](int nIndex) const;

    // Puts the full path of pszPathName first (an older entry of the same
    // file, letter case ignored, goes away; the oldest falls off the end).
    virtual void Add(const char *pszPathName);
    virtual void Remove(int nIndex);

    // The name shown in the menu: the file name alone when the file is in
    // pszCurDir, else the path, shortened to nMaxDispLen as "C:\...\dir\name".
    // FALSE for an empty entry.
    virtual BOOL GetDisplayName(CString &strName, int nIndex, const char *pszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // Replaces the menu items of the list by "&1 name" ...; without entries
    // the menu keeps its first item's original text, disabled.
    virtual void UpdateMenu(CCmdUI *pCmdUI);

    virtual void ReadList();
    virtual void WriteList();

protected:
    UINT m_nStart; // the first command id
    int m_nSize;   // maximum number of entries
    int m_nMaxDisplayLength;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal; // the menu text without entries
    std::vector<CString> m_arrNames;
};

// Shortens a path to at most nMaxLength characters by replacing directories
// after the root with "..."; the file name itself is always kept whole.
CString AfxAbbreviatePath(const char *pszPath, int nMaxLength);
