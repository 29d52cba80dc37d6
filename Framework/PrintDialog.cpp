/*
 * Wraps PrintDlgA around one PRINTDLGA block, m_pd, that lives as long as the object. The
 * constructor presets it, and DoModal or GetDefaults lets the system store the device mode and
 * device names handles there. The getters and CreatePrinterDC then lock those global blocks to
 * read the chosen printer, so they yield nothing useful before one of the two calls has succeeded
 * or the caller has filled m_pd.
 */
#include "Framework/PrintDialog.h"

#include "Framework/WinApp.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd *pParentWnd)
{
    m_pParentWnd = pParentWnd;
    ZeroMemory(&m_pd, sizeof(m_pd));
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.hInstance = AfxGetInstanceHandle();
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDevMode)
        GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames)
        GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = ModalOwner();
    // The hook of the dialog shown (print or print setup) names its window.
    const DWORD hookFlag = (m_pd.Flags & PD_PRINTSETUP) ? PD_ENABLESETUPHOOK : PD_ENABLEPRINTHOOK;
    // The hook is switched on for this call alone and removed afterwards, so a later GetDefaults
    // runs without it.
    m_pd.Flags |= hookFlag;
    m_pd.lpfnPrintHook = m_pd.lpfnSetupHook = HookProc;
    m_pd.lCustData = reinterpret_cast<LPARAM>(this);
    const BOOL ok = ::PrintDlgA(&m_pd);
    m_hRunning = nullptr;
    m_pd.Flags &= ~hookFlag;
    m_pd.lpfnPrintHook = m_pd.lpfnSetupHook = nullptr;
    // PrintDlgA returns FALSE for an error as well as for a cancel, so both come back as IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CPrintDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Only WM_INITDIALOG brings the PRINTDLGA in lParam, and its lCustData is the object DoModal
    // stored. Returning 0 leaves other messages to the dialog.
    if (message != WM_INITDIALOG)
        return 0;
    if (CPrintDialog *self = reinterpret_cast<CPrintDialog *>(reinterpret_cast<const PRINTDLGA *>(lParam)->lCustData))
        self->m_hRunning = hWnd;
    // The dialog sets the first control's focus.
    return TRUE;
}

void CPrintDialog::CancelRunning()
{
    if (m_hRunning)
        ::SendMessageA(m_hRunning, WM_COMMAND, IDCANCEL, 0);
}

BOOL CPrintDialog::GetDefaults()
{
    // The saved flags are put back after the call; with PD_RETURNDEFAULT left in, a later DoModal
    // would show no dialog.
    DWORD flags = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT;
    m_pd.Flags &= ~PD_RETURNDC;
    // PD_RETURNDEFAULT requires empty device blocks.
    if (m_pd.hDevMode)
        GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames)
        GlobalFree(m_pd.hDevNames);
    // Cleared so that the destructor does not free the old blocks again if the call fails.
    m_pd.hDevMode = m_pd.hDevNames = nullptr;
    BOOL ok = ::PrintDlgA(&m_pd);
    m_pd.Flags = flags;
    return ok;
}

CString CPrintDialog::DevNamesField(int which) const
{
    CString result;
    if (!m_pd.hDevNames)
        return result;
    const DEVNAMES *names = (const DEVNAMES *)GlobalLock(m_pd.hDevNames);
    if (!names)
        return result;
    // The offsets count characters from the start of the block, which are bytes in the ANSI
    // version. The index is 0 for the driver, 1 for the device and 2 for the port.
    WORD offsets[3] = {names->wDriverOffset, names->wDeviceOffset, names->wOutputOffset};
    result = (const char *)names + offsets[which];
    GlobalUnlock(m_pd.hDevNames);
    return result;
}

CString CPrintDialog::GetDriverName() const { return DevNamesField(0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesField(1); }
CString CPrintDialog::GetPortName() const { return DevNamesField(2); }

DEVMODEA *CPrintDialog::GetDevMode() const
{
    if (!m_pd.hDevMode)
        return nullptr;
    // The block stays locked for the caller; freeing it ends the lock.
    return (DEVMODEA *)GlobalLock(m_pd.hDevMode);
}

int CPrintDialog::GetCopies() const
{
    // The device mode's count wins when the flag is set; nCopies serves when there is no block or
    // it cannot be locked.
    if (m_pd.Flags & PD_USEDEVMODECOPIES) {
        DEVMODEA *dm = GetDevMode();
        if (dm) {
            int copies = dm->dmCopies;
            GlobalUnlock(m_pd.hDevMode);
            return copies;
        }
    }
    return m_pd.nCopies;
}

HDC CPrintDialog::CreatePrinterDC()
{
    CString driver = GetDriverName(), device = GetDeviceName();
    if (device.IsEmpty())
        return nullptr;
    // A null device mode is acceptable here: CreateDCA then uses the device's default settings.
    DEVMODEA *dm = GetDevMode();
    HDC hDC = ::CreateDCA(driver.IsEmpty() ? nullptr : driver.GetString(), device, nullptr, dm);
    if (dm)
        GlobalUnlock(m_pd.hDevMode);
    return hDC;
}
