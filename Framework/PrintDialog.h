// CPrintDialog: the system's print and print-setup dialog.  The device mode
// and device names blocks it returns belong to the object (freed by its
// destructor) unless the caller takes them out of m_pd.
#pragma once

#include "Framework/Dialog.h"

#include <commdlg.h>

class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd *pParentWnd = nullptr);
    ~CPrintDialog() override;

    PRINTDLGA m_pd;

    INT_PTR DoModal() override;
    // Cancels the system's dialog while DoModal runs it.
    void CancelRunning() override;
    // Fills m_pd with the default printer without showing the dialog.
    BOOL GetDefaults();
    // A DC of the chosen printer (owned by the caller), made from the device
    // names and mode; null when there is no printer.
    HDC CreatePrinterDC();
    // The DC the dialog made (PD_RETURNDC); the caller deletes it.
    HDC GetPrinterDC() const { return m_pd.hDC; }

    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    // The locked device mode (valid while the object holds the block).
    DEVMODEA *GetDevMode() const;
    int GetCopies() const;
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

private:
    CString DevNamesField(int which) const;
    // Learns the system dialog's window when it opens.
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hRunning = nullptr; // the system's dialog while DoModal runs it
};
