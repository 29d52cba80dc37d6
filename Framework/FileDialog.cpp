#include "Framework/FileDialog.h"

#include "Framework/AfxRes.h"
#include "Framework/AnsiName.h"
#include "Framework/WinApp.h"

#include <cstring>
#include <string>
#include <vector>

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
        CFileDialog *self = (CFileDialog *)((const OPENFILENAMEW *)lParam)->lCustData;
        if (self && !self->m_hWnd && self->SubclassWindow(hWnd))
            return self->OnInitDialog();
        return TRUE;
    }
    return 0;
}

namespace {

// The units of a string list (strings each ended by a NUL, the list by a
// second one) with its final NUL, or of a single string with its NUL; no
// more than `limit` units when that is not 0.
template <typename Char> int ListLength(const Char *text, bool list, size_t limit = 0)
{
    size_t length = 0;
    while ((limit == 0 || length + 1 < limit) && (text[length] || (list && length > 0 && text[length - 1])))
        ++length;
    return static_cast<int>(length + 1);
}

// An 8-bit text (or string list) of the record in UTF-16, in a buffer of at
// least `minimumUnits` units (also the most read when not 0); empty for none.
std::vector<wchar_t> Widened(const char *text, bool list, size_t minimumUnits = 0)
{
    std::vector<wchar_t> wide(minimumUnits > 0 ? minimumUnits : 1, L'\0');
    if (!text)
        return wide;
    const int length = ListLength(text, list, minimumUnits);
    const int units = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (units <= 0)
        return wide;
    if (wide.size() < static_cast<size_t>(units) + 1)
        wide.resize(static_cast<size_t>(units) + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), units);
    return wide;
}

const wchar_t *TextOrNull(const char *given, const std::vector<wchar_t> &wide)
{
    return given ? wide.data() : nullptr;
}

void ReportNameOutsideCodePage(std::string shown, BOOL bSaving)
{
    // A list of names (several chosen) is shown as one line.
    for (char &c : shown) {
        if (c == '\0')
            c = ' ';
    }
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    if (CWinApp *app = AfxGetApp())
        app->ReportNameOutsideCodePage(shown.c_str(), bSaving);
    else
        AfxMessageBox(AFX_IDP_INVALID_FILENAME, MB_ICONEXCLAMATION);
}

} // namespace

INT_PTR CFileDialog::DoModal()
{
    if (m_hWnd)
        return IDCANCEL;
    std::vector<wchar_t> filter = Widened(m_ofn.lpstrFilter, true);
    std::vector<wchar_t> customFilter = Widened(m_ofn.lpstrCustomFilter, true, m_ofn.nMaxCustFilter);
    std::vector<wchar_t> file = Widened(m_ofn.lpstrFile, false, m_ofn.nMaxFile);
    std::vector<wchar_t> fileTitle(m_ofn.nMaxFileTitle > 0 ? m_ofn.nMaxFileTitle : 1, L'\0');
    std::vector<wchar_t> initialDir = Widened(m_ofn.lpstrInitialDir, false);
    std::vector<wchar_t> title = Widened(m_ofn.lpstrTitle, false);
    std::vector<wchar_t> defExt = Widened(m_ofn.lpstrDefExt, false);
    const bool namedTemplate = m_ofn.lpTemplateName && !IS_INTRESOURCE(m_ofn.lpTemplateName);
    std::vector<wchar_t> templateName = Widened(namedTemplate ? m_ofn.lpTemplateName : nullptr, false);

    OPENFILENAMEW wide;
    ZeroMemory(&wide, sizeof(wide));
    wide.lStructSize = sizeof(wide);
    wide.hwndOwner = ModalOwner();
    wide.hInstance = m_ofn.hInstance;
    wide.lpstrFilter = TextOrNull(m_ofn.lpstrFilter, filter);
    wide.lpstrCustomFilter = m_ofn.lpstrCustomFilter ? customFilter.data() : nullptr;
    wide.nMaxCustFilter = m_ofn.lpstrCustomFilter ? static_cast<DWORD>(customFilter.size()) : 0;
    wide.nFilterIndex = m_ofn.nFilterIndex;
    wide.lpstrFile = file.data();
    wide.nMaxFile = static_cast<DWORD>(file.size());
    wide.lpstrFileTitle = m_ofn.lpstrFileTitle ? fileTitle.data() : nullptr;
    wide.nMaxFileTitle = m_ofn.lpstrFileTitle ? static_cast<DWORD>(fileTitle.size()) : 0;
    wide.lpstrInitialDir = TextOrNull(m_ofn.lpstrInitialDir, initialDir);
    wide.lpstrTitle = TextOrNull(m_ofn.lpstrTitle, title);
    wide.Flags = m_ofn.Flags;
    wide.lpstrDefExt = TextOrNull(m_ofn.lpstrDefExt, defExt);
    wide.lCustData = m_ofn.lCustData;
    wide.lpfnHook = m_ofn.lpfnHook;
    wide.lpTemplateName = namedTemplate ? templateName.data() : reinterpret_cast<LPCWSTR>(m_ofn.lpTemplateName);
    wide.FlagsEx = m_ofn.FlagsEx;

    m_ofn.hwndOwner = wide.hwndOwner;
    BeginCreationHook(this, IsHookWindow);
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&wide) : ::GetSaveFileNameW(&wide);
    EndCreationHook();
    // The hook window is gone; a wrapper that took it over may have left its
    // handle here.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        Detach();
    m_hWnd = nullptr;

    m_ofn.Flags = wide.Flags;
    m_ofn.nFilterIndex = wide.nFilterIndex;
    if (m_ofn.lpstrCustomFilter && m_ofn.nMaxCustFilter > 0)
        WideCharToMultiByte(CP_ACP, 0, customFilter.data(), ListLength(customFilter.data(), true, customFilter.size()),
                            m_ofn.lpstrCustomFilter, static_cast<int>(m_ofn.nMaxCustFilter), nullptr, nullptr);
    return ok && TakeResult(wide) ? IDOK : IDCANCEL;
}

void CFileDialog::CancelRunning()
{
    // Posted, not sent: the caller may run inside the dialog's own OK (a
    // message from another program, taken while the dialog accepted a name
    // and ends), and the system's dialog frees its state on cancel as on
    // OK, so a cancel run inside the OK frees it twice.  The dialog's loop
    // takes the posted one only while the dialog has not ended.
    if (HWND frame = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
        ::PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
}

bool CFileDialog::TakeResult(const OPENFILENAMEW &wide)
{
    const bool list = (wide.Flags & OFN_ALLOWMULTISELECT) != 0;
    std::string name;
    if (!AfxAnsiNameFromWide(wide.lpstrFile, ListLength(wide.lpstrFile, list), name)) {
        ReportNameOutsideCodePage(name, !m_bOpenFileDialog);
        return false;
    }
    if (!m_ofn.lpstrFile || name.size() > m_ofn.nMaxFile)
        return false;
    std::memcpy(m_ofn.lpstrFile, name.data(), name.size());
    // Where the name and its extension begin, in bytes of the 8-bit name.
    const char *path = m_ofn.lpstrFile;
    const char *start = path;
    if (list && wide.nFileOffset > 0 && wide.lpstrFile[wide.nFileOffset - 1] == L'\0') {
        start = path + std::strlen(path) + 1;
    } else {
        for (const char *c = path; *c; ++c) {
            if (*c == '\\' || *c == '/' || *c == ':')
                start = c + 1;
        }
    }
    m_ofn.nFileOffset = static_cast<WORD>(start - path);
    const char *dot = std::strrchr(start, '.');
    m_ofn.nFileExtension = static_cast<WORD>(dot ? dot + 1 - path : 0);
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0 && wide.lpstrFileTitle) {
        std::string title;
        AfxAnsiNameFromWide(wide.lpstrFileTitle, ListLength(wide.lpstrFileTitle, false), title);
        lstrcpynA(m_ofn.lpstrFileTitle, title.c_str(), static_cast<int>(m_ofn.nMaxFileTitle));
    }
    return true;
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
