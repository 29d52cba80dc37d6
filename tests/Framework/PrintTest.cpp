// Printing without a printer: the print loop writes into a DC that records
// each page as a metafile, the abort dialog is driven like a user would,
// and the print preview is drawn into a bitmap and read back.
#include "Framework/AfxRes.h"
#include "Framework/Dc.h"
#include "Framework/Document.h"
#include "Framework/FrameWnd.h"
#include "Framework/PreviewView.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/StatusBar.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each page fills its top-left quarter with its own colour.
const COLORREF kPageColors[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(200, 200, 0)};
const COLORREF kWhite = RGB(255, 255, 255);

// Sends every page into a metafile of its own, recorded on the screen's DC
// as the reference device.
class CRecordingDC : public CDC {
public:
    CRecordingDC() { m_hDC = m_hAttribDC = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr); }
    ~CRecordingDC() override
    {
        for (HENHMETAFILE h : pages)
            ::DeleteEnhMetaFile(h);
    }
    int StartDoc(const DOCINFOA *lpDocInfo) override
    {
        docName = lpDocInfo->lpszDocName ? lpDocInfo->lpszDocName : "";
        return 1;
    }
    int StartPage() override
    {
        RECT frame = {0, 0, GetDeviceCaps(HORZSIZE) * 100, GetDeviceCaps(VERTSIZE) * 100};
        m_hDC = ::CreateEnhMetaFileA(m_hAttribDC, nullptr, &frame, nullptr);
        return m_hDC ? 1 : -1;
    }
    int EndPage() override
    {
        pages.push_back(::CloseEnhMetaFile(m_hDC));
        m_hDC = m_hAttribDC;
        return 1;
    }
    int EndDoc() override
    {
        ended = true;
        return 1;
    }
    int AbortDoc() override
    {
        aborted = true;
        return 1;
    }

    std::string docName;
    std::vector<HENHMETAFILE> pages;
    bool ended = false, aborted = false;
};

// The colour at (fx, fy), fractions of the sheet, of a picture played into
// a white bitmap of the sheet's shape.
COLORREF PixelOf(HENHMETAFILE hPage, double fx, double fy)
{
    HDC screen = ::GetDC(nullptr);
    int w = 200, h = 200 * ::GetDeviceCaps(screen, VERTRES) / ::GetDeviceCaps(screen, HORZRES);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT rect = {0, 0, w, h};
    ::FillRect(mem, &rect, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ::PlayEnhMetaFile(mem, hPage, &rect);
    COLORREF color = ::GetPixel(mem, (int)(w * fx), (int)(h * fy));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    return color;
}

class CPrintTestView : public CView {
    DECLARE_DYNCREATE(CPrintTestView)
public:
    UINT m_nPageCount = 3;
    HDC m_hPrinter = nullptr; // handed out instead of the system's printer
    std::vector<UINT> m_printed;
    int m_nBegun = 0, m_nEnded = 0;
    // Called at the end of OnPrint (the abort test waits there).
    std::function<void(UINT)> m_onPage;

    void OnDraw(CDC *) override {}
    BOOL OnPreparePrinting(CPrintInfo *pInfo) override
    {
        pInfo->SetMaxPage(m_nPageCount);
        if (!m_hPrinter)
            return DoPreparePrinting(pInfo);
        pInfo->m_pPD->m_pd.hDC = m_hPrinter;
        m_hPrinter = nullptr;
        return TRUE;
    }
    void OnBeginPrinting(CDC *, CPrintInfo *) override { m_nBegun++; }
    void OnEndPrinting(CDC *, CPrintInfo *) override { m_nEnded++; }
    void OnPrint(CDC *pDC, CPrintInfo *pInfo) override
    {
        UINT page = pInfo->m_nCurPage;
        m_printed.push_back(page);
        CRect quarter = pInfo->m_rectDraw;
        quarter.right = quarter.left + quarter.Width() / 2;
        quarter.bottom = quarter.top + quarter.Height() / 2;
        HBRUSH brush = ::CreateSolidBrush(kPageColors[(page - 1) % 4]);
        ::FillRect(pDC->m_hDC, &quarter, brush);
        ::DeleteObject(brush);
        if (m_onPage)
            m_onPage(page);
    }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPrintTestView, CView)

BEGIN_MESSAGE_MAP(CPrintTestView, CView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class CPrintTestFrame : public CFrameWnd {
public:
    CStatusBar m_statusBar;
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDocument *doc = new CDocument; // goes with its view
        doc->SetTitle("Bericht");
        CCreateContext context = {RUNTIME_CLASS(CPrintTestView), doc, nullptr, nullptr, nullptr};
        frame = new CPrintTestFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Druck", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 520), nullptr, nullptr, 0,
                                  &context));
        ASSERT_TRUE(frame->m_statusBar.Create(frame));
        view = static_cast<CPrintTestView *>(CWnd::FromHandlePermanent(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd));
        ASSERT_NE(nullptr, view);
        frame->SetActiveView(view);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow(); // deletes the frame, the view and the document
    }

    CWinApp app{"Druck"};
    CPrintTestFrame *frame = nullptr;
    CPrintTestView *view = nullptr;
};

TEST_F(PrintTest, PrintsTheChosenPagesOnceEach)
{
    struct Case {
        UINT pageCount;   // 0xFFFF: the view does not know
        DWORD rangeFrom;  // 0: all pages
        DWORD rangeTo;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {3, 0, 0, {1, 2, 3}},
        {4, 2, 3, {2, 3}},
        {0xFFFF, 0, 0, {1}}, // an unknown count prints one page
    };
    for (const Case &c : cases) {
        view->m_printed.clear();
        view->m_nBegun = view->m_nEnded = 0;
        CPrintInfo info;
        info.SetMaxPage(c.pageCount);
        if (c.rangeFrom) {
            info.m_pPD->m_pd.Flags |= PD_PAGENUMS;
            info.m_pPD->m_pd.nFromPage = (WORD)c.rangeFrom;
            info.m_pPD->m_pd.nToPage = (WORD)c.rangeTo;
        }
        CRecordingDC dc;
        EXPECT_TRUE(view->PrintPages(&dc, &info));
        EXPECT_EQ(c.expected, view->m_printed);
        EXPECT_EQ(1, view->m_nBegun);
        EXPECT_EQ(1, view->m_nEnded);
        EXPECT_TRUE(dc.ended);
        EXPECT_FALSE(dc.aborted);
        EXPECT_EQ("Bericht", dc.docName);
        EXPECT_FALSE(dc.IsPrinting());
        ASSERT_EQ(c.expected.size(), dc.pages.size());
        for (size_t i = 0; i < dc.pages.size(); i++) {
            EXPECT_EQ(kPageColors[(c.expected[i] - 1) % 4], PixelOf(dc.pages[i], 0.25, 0.25)) << i;
            EXPECT_EQ(kWhite, PixelOf(dc.pages[i], 0.75, 0.75)) << i;
        }
    }
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(PrintTest, AbortDialogShowsThePageAndCancelsBeforeTheNext)
{
    std::atomic<bool> clicked{false};
    std::string pageText, docText;
    qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
        HWND dlg = d.WaitDialog("Drucken");
        if (!dlg)
            return;
        docText = d.GetText(dlg, AFX_IDC_PRINT_DOCNAME);
        pageText = d.GetText(dlg, AFX_IDC_PRINT_PAGENUM);
        d.Click(dlg, IDCANCEL);
        clicked = true;
        d.WaitGone(dlg);
    });
    // The first page is not done before the user pressed "Abbrechen".
    view->m_onPage = [&](UINT) { qwtest::WaitFor([&] { return clicked.load(); }); };
    CPrintInfo info;
    info.SetMaxPage(3);
    CRecordingDC dc;
    EXPECT_FALSE(view->PrintPages(&dc, &info));
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("Bericht", docText);
    EXPECT_EQ("Seite 1", pageText);
    EXPECT_EQ(std::vector<UINT>{1}, view->m_printed);
    EXPECT_TRUE(dc.aborted);
    EXPECT_FALSE(dc.ended);
    EXPECT_EQ(1, view->m_nEnded);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(PrintTest, JobThePrinterRefusesIsReportedInGerman)
{
    // A memory DC starts no print job.
    view->m_hPrinter = ::CreateCompatibleDC(nullptr);
    std::string message;
    qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
        HWND box = d.WaitDialog("Druck");
        if (!box)
            return;
        message = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
    });
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ("", driver.Join());
    EXPECT_NE(std::string::npos, message.find("Das Dokument konnte nicht gedruckt werden.")) << message;
    EXPECT_TRUE(view->m_printed.empty());
    EXPECT_EQ(1, view->m_nBegun);
    EXPECT_EQ(1, view->m_nEnded);
}

class PreviewTest : public PrintTest {
protected:
    CPreviewView *OpenPreview()
    {
        view->m_hPrinter = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        return CPreviewView::FromFrame(frame);
    }
    // The colour in the middle of the top-left quarter of the nIndex-th shown
    // page, as the preview draws it.
    COLORREF PageColor(CPreviewView *preview, UINT nIndex)
    {
        CRect client, page = preview->GetPageRect(nIndex);
        preview->GetClientRect(&client);
        HDC screen = ::GetDC(nullptr);
        HDC mem = ::CreateCompatibleDC(screen);
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(mem, bmp);
        preview->SendMessage(WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT);
        COLORREF color = ::GetPixel(mem, page.left + page.Width() / 4, page.top + page.Height() / 4);
        ::SelectObject(mem, old);
        ::DeleteObject(bmp);
        ::DeleteDC(mem);
        return color;
    }
    bool Enabled(CPreviewView *preview, UINT nID) { return ::IsWindowEnabled(::GetDlgItem(preview->m_hWnd, nID)) != 0; }
};

TEST_F(PreviewTest, PagesTurnAndClosingRestoresTheFrame)
{
    CRect viewBefore;
    view->GetWindowRect(&viewBefore);
    CPreviewView *preview = OpenPreview();
    ASSERT_NE(nullptr, preview);
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_FALSE(frame->m_statusBar.IsWindowVisible());
    EXPECT_EQ(1, view->m_nBegun);
    CRect client, previewRect;
    frame->GetClientRect(&client);
    preview->GetClientRect(&previewRect);
    // The bars made room.
    EXPECT_EQ(client.Width(), previewRect.Width());
    EXPECT_EQ(client.Height(), previewRect.Height());

    EXPECT_EQ(1u, preview->GetCurrentPage());
    EXPECT_EQ(kPageColors[0], PageColor(preview, 0));
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_PREV));
    // A clicked button hands the keyboard back to the preview.
    ::SetFocus(::GetDlgItem(preview->m_hWnd, AFX_ID_PREVIEW_NEXT));
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(preview->m_hWnd, ::GetFocus());
    // Coming back to the frame (from another program, say) lands on the
    // preview, not on the hidden view.
    ::SetFocus(nullptr);
    frame->SendMessage(WM_SETFOCUS);
    EXPECT_EQ(preview->m_hWnd, ::GetFocus());
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(3u, preview->GetCurrentPage());
    EXPECT_EQ(kPageColors[2], PageColor(preview, 0));
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_NEXT));
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT); // past the last page: stays
    EXPECT_EQ(3u, preview->GetCurrentPage());
    EXPECT_EQ("Seite 3 von 3", qwtest::WindowTextOf(::GetDlgItem(preview->m_hWnd, AFX_IDC_PREVIEW_PAGEDESC)));

    // Two pages side by side, turned two at a time.
    preview->SendMessage(WM_KEYDOWN, VK_PRIOR);
    preview->SendMessage(WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(1u, preview->GetCurrentPage());
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    EXPECT_EQ(2u, preview->GetPagesShown());
    EXPECT_LT(preview->GetPageRect(0).right, preview->GetPageRect(1).left);
    EXPECT_EQ(kPageColors[0], PageColor(preview, 0));
    EXPECT_EQ(kPageColors[1], PageColor(preview, 1));
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(3u, preview->GetCurrentPage());
    EXPECT_EQ(kPageColors[2], PageColor(preview, 0));

    // Zoomed, one page as wide as the window.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOM);
    EXPECT_TRUE(preview->IsZoomed());
    EXPECT_EQ(1u, preview->GetPagesShown());
    preview->GetClientRect(&previewRect);
    EXPECT_EQ(previewRect.Width() - 16, preview->GetPageRect(0).Width());
    EXPECT_EQ(kPageColors[2], PageColor(preview, 0));

    preview->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(nullptr, CPreviewView::FromFrame(frame));
    EXPECT_EQ(view->m_hWnd, frame->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_TRUE(frame->m_statusBar.IsWindowVisible());
    CRect viewAfter;
    view->GetWindowRect(&viewAfter);
    EXPECT_TRUE(viewBefore == viewAfter);
    EXPECT_EQ(1, view->m_nEnded);
}

// A clicked page button that greys out (no page left in its direction)
// would take the focus along to no window: the preview keeps it.  Escape
// closes the preview wherever the focus is, also from no window, where it
// comes to the frame as a system key without Alt; Alt+Escape stays the
// system's.
TEST_F(PreviewTest, EscapeClosesThePreviewWhereverTheFocusIs)
{
    CPreviewView *preview = OpenPreview();
    ASSERT_NE(nullptr, preview);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    ::SetFocus(::GetDlgItem(preview->m_hWnd, AFX_ID_PREVIEW_NEXT));
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    ASSERT_EQ(3u, preview->GetCurrentPage());
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_NEXT));
    EXPECT_EQ(preview->m_hWnd, ::GetFocus());

    MSG altEscape = {frame->m_hWnd, WM_SYSKEYDOWN, VK_ESCAPE, 1 | (1 << 29), 0, {}};
    EXPECT_FALSE(frame->PreTranslateMessage(&altEscape));
    EXPECT_EQ(preview, CPreviewView::FromFrame(frame));
    ::SetFocus(nullptr);
    MSG escape = {frame->m_hWnd, WM_SYSKEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(frame->PreTranslateMessage(&escape));
    EXPECT_EQ(nullptr, CPreviewView::FromFrame(frame));
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(1, view->m_nEnded);
    // Without a preview the key is the frame's again.
    EXPECT_FALSE(frame->PreTranslateMessage(&escape));
}

TEST_F(PreviewTest, PrintButtonClosesThePreviewAndPrints)
{
    CPreviewView *preview = OpenPreview();
    ASSERT_NE(nullptr, preview);
    // The print command arrives after the preview has gone; a memory DC
    // then stands in for the printer and refuses the job.
    view->m_hPrinter = ::CreateCompatibleDC(nullptr);
    qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
        HWND box = d.WaitDialog("Druck");
        if (box)
            d.Click(box, IDOK);
    });
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
    EXPECT_EQ(nullptr, CPreviewView::FromFrame(frame));
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(2, view->m_nBegun); // the preview's job and the print job
    EXPECT_EQ(2, view->m_nEnded);
}

} // namespace
