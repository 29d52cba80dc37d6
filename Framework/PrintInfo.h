// CPrintInfo: the state of one print job or print preview, handed to the
// view's printing functions.  It owns the job's print dialog and the printer
// DC in the dialog's m_pd.hDC until the print loop or the preview takes it.
#pragma once

#include "Framework/Rect.h"

#include <windows.h>

class CPrintDialog;

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo &) = delete;
    CPrintInfo &operator=(const CPrintInfo &) = delete;

    CPrintDialog *m_pPD;       // the job's dialog: page range, copies, printer DC
    BOOL m_bDirect;            // print without showing the dialog
    BOOL m_bPreview;           // the pages go to the print preview
    BOOL m_bContinuePrinting;  // cleared by OnPrepareDC to end the job early
    UINT m_nCurPage;           // the page being printed or shown
    UINT m_nNumPreviewPages;   // pages side by side in the preview (1 or 2)
    CRect m_rectDraw;          // the printable area of the page, logical units
    void *m_lpUserData;        // the view's own job data

    // The document's page range; GetMaxPage is 0xFFFF while unknown.
    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    // The pages the user chose: the dialog's range, else all pages.
    UINT GetFromPage() const;
    UINT GetToPage() const;
};
