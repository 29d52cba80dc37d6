#include "Framework/Dialog.h"

#include "Framework/NextMessage.h"
#include "Framework/WinApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// The dialog procedure the system calls from the dialog's default window
// procedure.  The framework has handled everything it wants before; the rest
// gets the dialog manager's default behaviour.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

} // namespace

CDialog::CDialog()
    : m_pParentWnd(nullptr), m_lpszTemplateName(nullptr), m_nIDHelp(0), m_lpDialogTemplate(nullptr),
      m_bInModal(FALSE), m_bEndModal(FALSE), m_nModalResult(-1)
{
}

CDialog::CDialog(UINT nIDTemplate, CWnd *pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(const char *pszTemplateName, CWnd *pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_lpszTemplateName = pszTemplateName;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd)
{
    if (!lpDialogTemplate)
        return FALSE;
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return TRUE;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd)
{
    return InitModalIndirect((LPCDLGTEMPLATE)GlobalLock(hDialogTemplate), pParentWnd);
}

LPCDLGTEMPLATE CDialog::LoadTemplate() const
{
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = FindResourceA(hInst, m_lpszTemplateName, (LPCSTR)RT_DIALOG);
    HGLOBAL hGlobal = hRes ? LoadResource(hInst, hRes) : nullptr;
    return hGlobal ? (LPCDLGTEMPLATE)LockResource(hGlobal) : nullptr;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent)
{
    if (m_hWnd || !lpTemplate)
        return FALSE;
    // The dialog window is the first window the dialog manager creates.
    BeginCreationHook(this);
    HWND hWnd = CreateDialogIndirectParamA(AfxGetResourceHandle(), lpTemplate, hWndParent, AfxDlgProc, 0);
    EndCreationHook();
    return hWnd != nullptr && m_hWnd == hWnd;
}

namespace {

struct OwnedDialogSearch {
    HWND owner;
    HWND found;
};

// A dialog window (a message box is one) that `owner` owns, shown.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<OwnedDialogSearch *>(data);
    char className[8] = "";
    if (::GetWindow(window, GW_OWNER) != search->owner || !::IsWindowVisible(window) ||
        !::GetClassNameA(window, className, sizeof className) || std::strcmp(className, "#32770") != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

HWND AfxModalPopup(HWND owner)
{
    HWND popup = ::GetLastActivePopup(owner);
    if (popup && popup != owner && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup))
        return popup;
    // A box that was never active yet is no window's last active popup:
    // the dialog the owner's thread shows over it, or the one that dialog,
    // disabled in turn, shows over itself.
    const DWORD thread = ::GetWindowThreadProcessId(owner, nullptr);
    for (HWND over = owner;;) {
        OwnedDialogSearch search = {over, nullptr};
        ::EnumThreadWindows(thread, FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found || ::IsWindowEnabled(search.found))
            return search.found;
        over = search.found;
    }
}

HWND AfxWorkingWindow()
{
    CWnd *pMain = AfxGetMainWnd();
    if (!pMain || !::IsWindow(pMain->m_hWnd))
        return GetActiveWindow();
    HWND hMain = GetAncestor(pMain->m_hWnd, GA_ROOT);
    // Its popups are the window the user works in only while a modal dialog
    // disables the main window; else one may be a floating toolbar, which
    // must not own (and disable only itself for) a dialog.
    if (::IsWindowEnabled(hMain))
        return hMain;
    HWND hPopup = AfxModalPopup(hMain);
    return hPopup ? hPopup : hMain;
}

HWND CDialog::ModalOwner() const
{
    if (m_pParentWnd && m_pParentWnd->m_hWnd)
        return GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT);
    return AfxWorkingWindow();
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate ? m_lpDialogTemplate : LoadTemplate();
    if (!lpTemplate || m_hWnd)
        return -1;
    HWND hOwner = ModalOwner();
    BOOL enableOwner = FALSE;
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        enableOwner = TRUE;
    }
    m_bInModal = TRUE;
    m_bEndModal = FALSE;
    m_nModalResult = -1;
    if (CreateFromTemplate(lpTemplate, hOwner)) {
        if (!m_bEndModal) {
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            RunModalLoop();
        }
    }
    // The owner is enabled before the dialog goes, so that it becomes active.
    if (enableOwner)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    DestroyWindow();
    m_bInModal = FALSE;
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    MSG msg;
    while (!m_bEndModal && m_hWnd) {
        if (!AfxGetNextMessage(&msg)) {
            // The application is quitting: leave the dialog, pass the quit on.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        bool ours = msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd);
        if (ours && WalkPreTranslateTree(m_hWnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd *pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(const char *pszTemplateName, CWnd *pParentWnd)
{
    m_lpszTemplateName = pszTemplateName;
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(LoadTemplate(), pParentWnd ? pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd)
{
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, pParentWnd ? pParentWnd->m_hWnd : nullptr);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    if (m_bInModal) {
        if (m_bEndModal)
            return;
        m_nModalResult = nResult;
        m_bEndModal = TRUE;
        // Wakes the modal loop when the call came from outside a message.
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        m_nModalResult = nResult;
        ::EndDialog(m_hWnd, nResult);
    }
}

void CDialog::CancelRunning()
{
    if (m_hWnd)
        SendMessage(WM_COMMAND, IDCANCEL);
}

namespace {

CContentsDialogGuard *s_innermostGuard = nullptr;

} // namespace

CContentsDialogGuard::CContentsDialogGuard(const CDocument *document, CDialog *dialog)
    : m_document(document), m_dialog(dialog), m_outer(s_innermostGuard)
{
    s_innermostGuard = this;
}

CContentsDialogGuard::~CContentsDialogGuard()
{
    s_innermostGuard = m_outer;
}

void CContentsDialogGuard::EndAll(const CDocument *document)
{
    for (CContentsDialogGuard *guard = s_innermostGuard; guard; guard = guard->m_outer) {
        if (guard->m_document != document)
            continue;
        guard->m_gone = true;
        // Its modal loop stops once the message that took the contents
        // away has been answered.
        if (guard->m_dialog)
            guard->m_dialog->CancelRunning();
    }
}

INT_PTR CContentsDialogGuard::RunModal(const CDocument *document, CDialog &dialog)
{
    const CContentsDialogGuard guard(document, &dialog);
    const INT_PTR result = dialog.DoModal();
    return guard.ContentsGone() ? IDCANCEL : result;
}

void CDialog::GotoDlgCtrl(CWnd *pWndCtrl)
{
    if (pWndCtrl)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, TRUE);
}

void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

BOOL CDialog::PreTranslateMessage(MSG *pMsg)
{
    // Keyboard navigation of the dialog (Tab, arrows, Enter, Esc, mnemonics).
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}
