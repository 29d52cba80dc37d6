// CFileDialog: the system's open and save dialogs.  DoModal runs them in
// UTF-16, through GetOpenFileNameW or GetSaveFileNameW of the program's
// import entries (so that a redirection of those entries applies), and
// hands the chosen name back in m_ofn in the ANSI code page.  A name that
// the code page cannot hold letter for letter is not taken: the system's
// own conversion would give a look-alike ('O' for the Greek Omega) that
// names another file.  The application reports it, and DoModal answers
// IDCANCEL.  The explorer-style hook window of the dialog becomes this
// object's window while it runs, so its notifications reach OnNotify and
// the virtual handlers below; in the UTF-16 dialog they carry OFNOTIFYW.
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

    // The caller's record, in the code page: DoModal runs the dialog on a
    // UTF-16 copy of it and writes the outcome back.
    OPENFILENAMEA m_ofn;

    // IDOK when a name was chosen, IDCANCEL otherwise (also when the dialog
    // failed, or the name chosen lies outside the code page).
    INT_PTR DoModal() override;
    // Cancels the system's dialog around the hook window by a posted
    // cancel, which its own loop takes.
    void CancelRunning() override;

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
    // Writes the dialog's UTF-16 outcome into m_ofn; false when the name
    // does not convert letter for letter or does not fit m_ofn's buffer.
    bool TakeResult(const OPENFILENAMEW &wide);
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool IsHookWindow(HWND hWnd, const CREATESTRUCTA *pcs);

    CString m_strFilter;
    CString m_strDefExt;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[MAX_PATH];
};
