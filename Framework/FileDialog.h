// CFileDialog: the system's open and save dialogs.  DoModal calls
// GetOpenFileNameA or GetSaveFileNameA through the program's import entries
// (so that a redirection of those entries applies); the explorer-style hook
// window of the dialog becomes this object's window while it runs, so its
// notifications reach OnNotify and the virtual handlers below.
#pragma once

#include "Framework/Dialog.h"

#include <commdlg.h>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter lists pairs of "description|pattern" separated by '|'.
    explicit CFileDialog(BOOL bOpenFileDialog, const char *pszDefExt = nullptr, const char *pszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char *pszFilter = nullptr,
                         CWnd *pParentWnd = nullptr);

    OPENFILENAMEA m_ofn;

    // IDOK when a name was chosen, IDCANCEL otherwise (also when the dialog
    // failed).
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    // TRUE rejects the chosen name (the dialog stays open).
    virtual BOOL OnFileNameOK();

    BOOL m_bOpenFileDialog;

private:
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool IsHookWindow(HWND hWnd, const CREATESTRUCTA *pcs);

    CString m_strFilter;
    CString m_strDefExt;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[MAX_PATH];
};
