/*
 * Swaps one shared object in for the framework object of a hook window, so that OnNotify can pass
 * dialog notifications to Ofn_DialogWndProc before the base class handles them.
 */
#include "WinKit/OfnHookDialog.h"

#include "WinKit/OfnEnhancer.h"

namespace {
COfnHookDialog *g_instance;
}

COfnHookDialog::COfnHookDialog()
    : CFileDialog(TRUE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY), m_previousOwner(nullptr)
{
}

COfnHookDialog::~COfnHookDialog()
{
    // The hook window belongs to the system's dialog; it is never destroyed here.
    if (m_hWnd)
        Detach();
}

COfnHookDialog *COfnHookDialog::Instance()
{
    if (!g_instance)
        g_instance = new COfnHookDialog;
    return g_instance;
}

void COfnHookDialog::DeleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

int COfnHookDialog::Attach(HWND hookWindow)
{
    CWnd *owner = CWnd::FromHandlePermanent(hookWindow);
    if (!owner || owner == this || owner->m_hWnd != hookWindow)
        return 0;
    if (m_hWnd)
        Detach();
    // The old object must let go of the window before CWnd::Attach below binds it here; the handle
    // is then written back as a plain field value.
    owner->Detach();
    owner->m_hWnd = hookWindow;
    m_previousOwner = owner;
    return CWnd::Attach(hookWindow) ? 1 : 0;
}

BOOL COfnHookDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    int code = static_cast<int>(header->code);
    // These codes are negative, so CDN_INCLUDEITEM (-608) is the lower end and CDN_INITDONE (-601)
    // the upper.
    if (code >= static_cast<int>(CDN_INCLUDEITEM) && code <= static_cast<int>(CDN_INITDONE))
        Ofn_DialogWndProc(m_hWnd, WM_NOTIFY, wParam, lParam);
    return CFileDialog::OnNotify(wParam, lParam, result);
}
