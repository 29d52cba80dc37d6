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
    BOOL PreCreateWindow(CREATESTRUCTA &cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    void OnSetFocus(CWnd *pOldWnd);

    CDocument *m_pDocument;

    DECLARE_MESSAGE_MAP()
};
