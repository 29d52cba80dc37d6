// CView: a window that shows a document inside a frame.  Painting goes
// through OnPrepareDC and OnDraw; the document tells its views about changes
// through OnUpdate; the frame tells the active view with OnActivateView.
// A view lives on the heap and deletes itself when its window is destroyed.
#pragma once

#include "Framework/Wnd.h"

class CDC;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
struct CPrintInfo;

// What the template hands to the frame and the frame to its view while
// they are created (the lpCreateParams of their windows).
struct CCreateContext {
    const CRuntimeClass *m_pNewViewClass;
    CDocument *m_pCurrentDoc;
    CDocTemplate *m_pNewDocTemplate;
    CView *m_pLastView;
    CFrameWnd *m_pCurrentFrame;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    // Leaves its document.
    ~CView() override;

    CDocument *GetDocument() const { return m_pDocument; }

    // Draws the document; pDC is prepared by OnPrepareDC.
    virtual void OnDraw(CDC *pDC) = 0;
    // pInfo is set while printing or previewing a page; for a document
    // without a known page count the base lets only page 1 print.
    virtual void OnPrepareDC(CDC *pDC, CPrintInfo *pInfo = nullptr);
    // Once, when the frame first shows the document: OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed; the base repaints the whole view.
    virtual void OnUpdate(CView *pSender, LPARAM lHint, CObject *pHint);
    // The view became (bActivate) or stopped being the frame's active view;
    // the base gives the newly active view the focus.
    virtual void OnActivateView(BOOL bActivate, CView *pActivateView, CView *pDeactiveView);
    // The frame was activated or deactivated (nState as in WM_ACTIVATE).
    virtual void OnActivateFrame(UINT nState, CFrameWnd *pFrameWnd);

    // Commands: the view first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;
    // A command sent to the view itself waits for the end of a task as one
    // sent to its frame does (CWinApp::HoldsCommand).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCTA &cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- Printing and print preview (ViewPrint.cpp) ----
    // Command handlers for the view's message map: ID_FILE_PRINT prints
    // with the print dialog, ID_FILE_PRINT_DIRECT on the application's
    // printer without it, ID_FILE_PRINT_PREVIEW opens the preview in the
    // view's frame.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // A job: OnPreparePrinting (page range, printer DC), OnBeginPrinting,
    // per page OnPrepareDC and OnPrint, OnEndPrinting.
    // The base runs DoPreparePrinting.
    virtual BOOL OnPreparePrinting(CPrintInfo *pInfo);
    virtual void OnBeginPrinting(CDC *pDC, CPrintInfo *pInfo);
    // The base draws the page with OnDraw.
    virtual void OnPrint(CDC *pDC, CPrintInfo *pInfo);
    virtual void OnEndPrinting(CDC *pDC, CPrintInfo *pInfo);

    // The print loop: prints pInfo's pages from GetFromPage to GetToPage on
    // pDC (as long as OnPrepareDC lets it go on) with the abort dialog up;
    // reports a failed job to the user.  TRUE when every page was printed.
    BOOL PrintPages(CDC *pDC, CPrintInfo *pInfo);

protected:
    // Runs the print dialog (not for direct printing or the preview, which
    // take the application's printer) and leaves the printer DC in
    // pInfo->m_pPD->m_pd.hDC; tells the user and gives FALSE when there is
    // no printer or the dialog was cancelled.
    BOOL DoPreparePrinting(CPrintInfo *pInfo);

private:
    void PrintJob(BOOL bDirect);

protected:
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    void OnSetFocus(CWnd *pOldWnd);

    CDocument *m_pDocument;

    DECLARE_MESSAGE_MAP()
};
