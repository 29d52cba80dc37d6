#include "Framework/FileDialog.h"

#include "Framework/WinApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char *pszDefExt, const char *pszFileName, DWORD dwFlags,
                         const char *pszFilter, CWnd *pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(pszDefExt)
{
    m_pParentWnd = pParentWnd;
    m_szFileName[0] = 0;
    m_szFileTitle[0] = 0;
    if (pszFileName)
        lstrcpynA(m_szFileName, pszFileName, sizeof(m_szFileName));
    if (pszFilter && *pszFilter) {
        // "a|*.a|b|*.b||" becomes the list of NUL-separated strings that ends
        // with two NULs.
        m_strFilter = pszFilter;
        m_strFilter.Replace('|', '\0');
        if (m_strFilter[m_strFilter.GetLength() - 1] != '\0')
            m_strFilter += '\0';
    }
    ZeroMemory(&m_ofn, sizeof(m_ofn));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hInstance = AfxGetInstanceHandle();
    m_ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : m_strFilter.GetString();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof(m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = (LPARAM)this;
}

bool CFileDialog::IsHookWindow(HWND hWnd, const CREATESTRUCTA *pcs)
{
    // The hook window is the child dialog inside the system's dialog frame.
    char cls[16];
    return (pcs->style & WS_CHILD) && GetClassNameA(hWnd, cls, sizeof(cls)) && strcmp(cls, "#32770") == 0;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Normally the creation hook made the hook window this object's window
    // before its first message; if it did not, the object takes it now.
    if (message == WM_INITDIALOG) {
        CFileDialog *self = (CFileDialog *)((const OPENFILENAMEA *)lParam)->lCustData;
        if (self && !self->m_hWnd && self->SubclassWindow(hWnd))
            return self->OnInitDialog();
        return TRUE;
    }
    return 0;
}

INT_PTR CFileDialog::DoModal()
{
    if (m_hWnd)
        return IDCANCEL;
    m_ofn.hwndOwner = ModalOwner();
    BeginCreationHook(this, IsHookWindow);
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    EndCreationHook();
    // The hook window is gone; a wrapper that took it over may have left its
    // handle here.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        Detach();
    m_hWnd = nullptr;
    return ok ? IDOK : IDCANCEL;
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    const NMHDR *pNMHDR = (const NMHDR *)lParam;
    switch (pNMHDR->code) {
    case CDN_INITDONE:
        OnInitDone();
        return TRUE;
    case CDN_SELCHANGE:
        OnFileNameChange();
        return TRUE;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        return TRUE;
    case CDN_TYPECHANGE:
        OnTypeChange();
        return TRUE;
    case CDN_FILEOK:
        // The dialog reads the answer from the hook window's message result.
        *pResult = OnFileNameOK();
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *pResult);
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}

void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int cut = -1;
    for (int i = path.GetLength() - 1; i >= 0; i--) {
        char c = path[i];
        if (c == '\\' || c == '/' || c == ':') {
            cut = i;
            break;
        }
    }
    return path.Mid(cut + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
