// Printing of the text view without a printer: the job is laid out on the
// screen's DC, each page is recorded as a metafile, and the texts the page
// draws are read back from its records by their place on the sheet.
#include "Editor/View/PrintSettings.h"
#include "Editor/View/AnsiViewSettings.h"
#include "Editor/View/TextView.h"

#include "Framework/AfxRes.h"
#include "Framework/Dc.h"
#include "Framework/Document.h"
#include "Framework/FrameWnd.h"
#include "Framework/PreviewView.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records every page as an enhanced metafile on the screen's DC.
class CPageRecorder : public CDC {
public:
    CPageRecorder() { m_hDC = m_hAttribDC = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr); }
    ~CPageRecorder() override
    {
        for (HENHMETAFILE h : pages)
            ::DeleteEnhMetaFile(h);
        ::DeleteDC(m_hAttribDC);
        m_hDC = m_hAttribDC = nullptr;
    }
    int StartDoc(const DOCINFOA *) override { return 1; }
    int StartPage() override
    {
        m_hDC = ::CreateEnhMetaFileA(m_hAttribDC, nullptr, nullptr, nullptr);
        return m_hDC ? 1 : -1;
    }
    int EndPage() override
    {
        pages.push_back(::CloseEnhMetaFile(m_hDC));
        m_hDC = m_hAttribDC;
        return 1;
    }
    int EndDoc() override { return 1; }
    int AbortDoc() override { return 1; }

    std::vector<HENHMETAFILE> pages;
};

// The texts of a page: by y, the strings drawn on that row ordered by x;
// and the count of rectangles drawn.
struct PageText {
    std::map<int, std::map<int, std::string>> rows;
    int rectangles = 0;

    std::string Row(int y) const
    {
        std::string all;
        auto it = rows.find(y);
        if (it != rows.end())
            for (const auto &piece : it->second)
                all += piece.second;
        return all;
    }
    // Every row's text, top to bottom, each followed by '|'.
    std::string All() const
    {
        std::string all;
        for (const auto &row : rows)
            all += Row(row.first) + "|";
        return all;
    }
};

int CALLBACK CollectRecord(HDC, HANDLETABLE *, const ENHMETARECORD *record, int, LPARAM context)
{
    PageText &page = *reinterpret_cast<PageText *>(context);
    if (record->iType == EMR_RECTANGLE) {
        page.rectangles++;
    } else if (record->iType == EMR_EXTTEXTOUTA || record->iType == EMR_EXTTEXTOUTW) {
        const EMREXTTEXTOUTA *text = reinterpret_cast<const EMREXTTEXTOUTA *>(record);
        const char *base = reinterpret_cast<const char *>(record);
        std::string s;
        for (DWORD i = 0; i < text->emrtext.nChars; ++i) {
            if (record->iType == EMR_EXTTEXTOUTA)
                s += base[text->emrtext.offString + i];
            else
                s += (char)reinterpret_cast<const WCHAR *>(base + text->emrtext.offString)[i];
        }
        if (!s.empty())
            page.rows[text->emrtext.ptlReference.y][text->emrtext.ptlReference.x] += s;
    }
    return 1;
}

PageText ReadPage(HENHMETAFILE page)
{
    PageText text;
    ::EnumEnhMetaFile(nullptr, page, CollectRecord, &text, nullptr);
    return text;
}

int CALLBACK CollectFont(HDC, HANDLETABLE *, const ENHMETARECORD *record, int, LPARAM context)
{
    if (record->iType == EMR_EXTCREATEFONTINDIRECTW)
        reinterpret_cast<std::vector<LOGFONTW> *>(context)->push_back(
            reinterpret_cast<const EMREXTCREATEFONTINDIRECTW *>(record)->elfw.elfLogFont);
    return 1;
}

// The fixed-pitch fonts a page makes to draw its text with (the header's
// font is not fixed).
std::vector<LOGFONTW> PageFonts(HENHMETAFILE page)
{
    std::vector<LOGFONTW> fonts, fixed;
    ::EnumEnhMetaFile(nullptr, page, CollectFont, &fonts, nullptr);
    for (const LOGFONTW &font : fonts)
        if ((font.lfPitchAndFamily & 3) == FIXED_PITCH)
            fixed.push_back(font);
    return fixed;
}

int CALLBACK CollectRasterFace(const LOGFONTA *font, const TEXTMETRICA *, DWORD type, LPARAM context)
{
    if ((type & RASTER_FONTTYPE) && (font->lfPitchAndFamily & 3) == FIXED_PITCH)
        reinterpret_cast<std::vector<std::string> *>(context)->push_back(font->lfFaceName);
    return 1;
}

// The faces of the screen's raster fonts of fixed pitch.
std::vector<std::string> RasterFaces()
{
    std::vector<std::string> faces;
    LOGFONTA all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExA(screen, &all, CollectRasterFace, reinterpret_cast<LPARAM>(&faces), 0);
    ::ReleaseDC(nullptr, screen);
    return faces;
}

// Whether the screen gives the font as one that scales (not a raster font).
bool Scales(HFONT font)
{
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRICA metrics = {};
    bool vector = ::GetTextMetricsA(screen, &metrics) && (metrics.tmPitchAndFamily & TMPF_VECTOR);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return vector;
}

class TextViewPrint : public ::testing::Test {
protected:
    // The six settings of the process's record.
    static int *Setting(int index)
    {
        PrintSettings &print = PrintSettings_Get();
        int *settings[] = {&print.linesPerPage, &print.topMargin, &print.bottomMargin,
                           &print.leftMargin,   &print.rightMargin, &print.flags};
        return settings[index];
    }

    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            saved[i] = *Setting(i);
        PrintSettings &print = PrintSettings_Get();
        print.linesPerPage = 60;
        print.flags = PRINT_BLACK_WHITE;
        print.topMargin = 20;
        print.bottomMargin = 10;
        print.leftMargin = 20;
        print.rightMargin = 10;
    }
    void TearDown() override
    {
        for (int i = 0; i < 6; ++i)
            *Setting(i) = saved[i];
        PrintSettings &print = PrintSettings_Get();
        PrintSettings_SetText(print.header, nullptr);
        PrintSettings_SetText(print.footer, nullptr);
    }

    // Lays the job out on the recorder's device and prints every page.
    bool Print(CTextView &view, bool selection = false)
    {
        CPrintInfo info;
        if (selection)
            view.OfferSelectionForPrinting(&info);
        info.m_pPD->m_pd.hDC = recorder.m_hAttribDC;
        BOOL laidOut = view.LayOutPrintJob(&info);
        info.m_pPD->m_pd.hDC = nullptr; // the recorder's
        if (!laidOut)
            return false;
        return view.PrintPages(&recorder, &info) != FALSE;
    }

    static void Fill(CTextView &view, int lines)
    {
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "Zeile " + std::to_string(i) + (i < lines ? "\r\n" : "");
        view.InsertTextZ(text.c_str(), 0, 0, TEXT_UTF8);
    }

    CWinApp app;
    CPageRecorder recorder;
    int saved[6] = {}; // the process's settings, restored afterwards
};

TEST_F(TextViewPrint, PagesWithoutWrappingHoldTheirLinesHeaderAndFooter)
{
    CTextView view(2048, 50000, 0, "TextViewPrintPages");
    Fill(view, 121);
    PrintSettings &print = PrintSettings_Get();
    PrintSettings_SetText(print.header, "&LSeite &N&Rvon &M");
    PrintSettings_SetText(print.footer, "Ende &x");
    ASSERT_TRUE(Print(view));
    ASSERT_EQ(3u, recorder.pages.size());

    const int rowsTop = print.topEdge;
    for (int page = 0; page < 3; ++page) {
        PageText text = ReadPage(recorder.pages[page]);
        int first = page * 60 + 1;
        EXPECT_EQ("Zeile " + std::to_string(first), text.Row(rowsTop)) << "page " << page + 1;
        if (page < 2) {
            EXPECT_EQ("Zeile " + std::to_string(first + 59), text.Row(rowsTop + 59 * print.lineHeight));
        }
        std::string all = text.All();
        EXPECT_NE(std::string::npos, all.find("Seite " + std::to_string(page + 1) + "von 3|")) << all;
        EXPECT_NE(std::string::npos, all.find("Ende &x|")) << all;
        EXPECT_EQ(0, text.rectangles) << "a frame without the frame flag";
    }
    PageText last = ReadPage(recorder.pages[2]);
    EXPECT_EQ("", last.Row(rowsTop + print.lineHeight)) << "page 3 holds line 121 alone";
}

// A raster font does not scale to the printer: the pages are drawn with a
// font that scales, unless the settings ask for the view's own font.
TEST_F(TextViewPrint, RasterFontGivesWayToOneThatScales)
{
    CTextView view(2048, 50000, 0, "TextViewPrintRaster");
    Fill(view, 3);
    // The first raster face of fixed pitch that the view takes as one.
    bool raster = false;
    const std::vector<std::string> faces = RasterFaces();
    for (const std::string &face : faces) {
        view.SetFont(15, face.c_str());
        HFONT shown = AnsiFont_Create(view.GetSettings()->font);
        raster = shown && AnsiFont_HasFace(shown, face.c_str()) && !Scales(shown);
        if (shown)
            ::DeleteObject(shown);
        if (raster)
            break;
    }
    if (!raster)
        GTEST_SKIP() << "no raster font the view takes here (" << faces.size() << " raster faces): nothing to swap";
    const struct {
        int flags;
        bool swapped;
    } cases[] = {{PRINT_BLACK_WHITE, true}, {PRINT_BLACK_WHITE | PRINT_SAME_FONT, false}};
    for (const auto &c : cases) {
        PrintSettings_Get().flags = c.flags;
        ASSERT_TRUE(Print(view));
        const std::vector<LOGFONTW> fonts = PageFonts(recorder.pages.back());
        ASSERT_FALSE(fonts.empty());
        int scaling = 0;
        for (const LOGFONTW &font : fonts) {
            HFONT made = ::CreateFontIndirectW(&font);
            scaling += Scales(made);
            ::DeleteObject(made);
        }
        if (c.swapped)
            EXPECT_EQ((int)fonts.size(), scaling) << "every font of the page scales";
        else
            EXPECT_LT(scaling, (int)fonts.size()) << "the view's raster font is kept";
        EXPECT_EQ("Zeile 1", ReadPage(recorder.pages.back()).Row(PrintSettings_Get().topEdge)) << c.flags;
    }
}

TEST_F(TextViewPrint, WrappingContinuesLongLinesOnFurtherRows)
{
    CTextView view(2048, 50000, 0, "TextViewPrintWrap");
    PrintSettings &print = PrintSettings_Get();
    print.flags = PRINT_BLACK_WHITE | PRINT_WRAP | PRINT_FRAME;
    PrintSettings_SetText(print.header, "&D");
    std::string longLine(250, 'x');
    view.InsertTextZ(("a\r\n" + longLine + "\r\n\r\nb").c_str(), 0, 0, TEXT_UTF8);
    ASSERT_TRUE(Print(view));
    ASSERT_EQ(1u, recorder.pages.size());
    const int perRow = print.charsPerLine;
    ASSERT_GT(perRow, 0);
    const int longRows = (250 + perRow - 1) / perRow;

    PageText text = ReadPage(recorder.pages[0]);
    std::string expected = "a|";
    for (int r = 0; r < longRows; ++r)
        expected += std::string(r + 1 < longRows ? perRow : 250 - r * perRow, 'x') + "|";
    expected += "b|"; // the empty line takes a row of its own
    EXPECT_EQ("b", text.Row(print.topEdge + (2 + longRows) * print.lineHeight));
    EXPECT_EQ(expected, text.All());
    // The body frame and, with a header, its box.
    EXPECT_EQ(2, text.rectangles);
}

TEST_F(TextViewPrint, SelectionPrintsItsColumnsWithoutHeader)
{
    CTextView view(2048, 50000, 0, "TextViewPrintSelection");
    Fill(view, 600);
    PrintSettings &print = PrintSettings_Get();
    PrintSettings_SetText(print.header, "Kopf");
    view.SetCursorPos(2, 2, 0); // from "ile 3"
    view.SelectTo(7, 4);        // to the end of "Zeile 5", before "00"
    print.flags = PRINT_BLACK_WHITE;
    CPrintInfo probe;
    view.OfferSelectionForPrinting(&probe);
    EXPECT_TRUE(probe.m_pPD->PrintSelection());
    EXPECT_FALSE(probe.m_pPD->m_pd.Flags & PD_NOSELECTION);

    ASSERT_TRUE(Print(view, true));
    ASSERT_EQ(1u, recorder.pages.size()) << "a three-line selection prints one page";
    EXPECT_EQ("ile 3|Zeile 4|Zeile 5|", ReadPage(recorder.pages[0]).All());
}

// The preview opens at the page that holds the first visible line, and
// shows page 2 of a 1000-line text with its own header.
TEST_F(TextViewPrint, PreviewStartsAtTheVisiblePage)
{
    CDocument *doc = new CDocument; // goes with its view
    doc->SetPathName("C:\\Texte\\a.txt", FALSE);
    CCreateContext context = {RUNTIME_CLASS(CTextView), doc, nullptr, nullptr, nullptr};
    CFrameWnd *frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Vorschau", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 520), nullptr, nullptr, 0,
                              &context));
    CTextView *view =
        static_cast<CTextView *>(CWnd::FromHandlePermanent(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd));
    ASSERT_NE(nullptr, view);
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    Fill(*view, 1000);
    view->ScrollTo(0, 130); // line 131 lies on page 3 of 60-line pages
    PrintSettings_SetText(PrintSettings_Get().header, "&D &N &M");

    CPrintInfo *info = new CPrintInfo; // the preview's from here on
    info->m_bPreview = TRUE;
    info->m_pPD->m_pd.hDC = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(view->LayOutPrintJob(info));
    EXPECT_EQ(3u, info->m_nCurPage);
    CPreviewView *preview = new CPreviewView;
    ASSERT_TRUE(preview->Create(frame, view, info));
    EXPECT_EQ(3u, preview->GetCurrentPage());
    EXPECT_EQ(17, PrintSettings_Get().pageCount);
    preview->Close();
    frame->DestroyWindow();
}

} // namespace
