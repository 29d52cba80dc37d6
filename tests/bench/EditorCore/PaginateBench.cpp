// Prints how long wrapped pagination takes for 100,000 and 200,000 lines
// (the time should grow in proportion), and how long one page of a laid-out
// 100,000-line text takes to print, first page against a late one (the
// same: a page is found in the page table, not by laying out those before).
#include "Editor/View/PageLayout.h"
#include "Editor/View/TextView.h"

#include "Framework/Dc.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/WinApp.h"

#include "tests/bench/BenchClock.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Line lengths 0 to 299 from a fixed linear congruential sequence.
std::vector<int> LineLengths(int lines)
{
    std::vector<int> ends(lines);
    unsigned seed = 12345;
    for (int &end : ends) {
        seed = seed * 1103515245u + 12345u;
        end = (int)((seed >> 16) % 300);
    }
    return ends;
}

void BenchPaginate(int lines)
{
    std::vector<int> ends = LineLengths(lines);
    std::vector<PageStart> pages;
    int current = 0;
    LARGE_INTEGER start = BenchNow();
    int count = PageLayout_Paginate(ends, 0, 0, 96, 60, lines / 2, pages, current);
    printf("paginate %d lines (wrapped, %d pages): %.2f ms\n", lines, count, SecondsSince(start) * 1e3);
}

// Prints one page of the job into a metafile; seconds taken.
double PrintOnePage(CTextView &view, CDC &printer, CPrintInfo &info, UINT page)
{
    CDC record;
    record.m_hAttribDC = printer.m_hAttribDC;
    record.m_hDC = ::CreateEnhMetaFileA(printer.m_hAttribDC, nullptr, nullptr, nullptr);
    info.m_nCurPage = page;
    LARGE_INTEGER start = BenchNow();
    view.OnPrint(&record, &info);
    double seconds = SecondsSince(start);
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(record.m_hDC));
    record.m_hDC = record.m_hAttribDC = nullptr;
    return seconds;
}

void BenchPrintPages(int lines)
{
    CTextView view(2048, lines + 16, 0, "PaginateBench");
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "    int value = compute(alpha, beta); // line " + std::to_string(i) + "\r\n";
    view.InsertTextZ(text.c_str(), 0, 0, TEXT_UTF8);

    PrintSettings &print = PrintSettings_Get();
    print.flags = PRINT_BLACK_WHITE | PRINT_WRAP;
    CDC printer;
    printer.m_hDC = printer.m_hAttribDC = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    CPrintInfo info;
    info.m_pPD->m_pd.hDC = printer.m_hDC;
    LARGE_INTEGER start = BenchNow();
    BOOL laidOut = view.LayOutPrintJob(&info);
    double layout = SecondsSince(start);
    info.m_pPD->m_pd.hDC = nullptr;
    if (!laidOut) {
        printf("print layout refused on this screen\n");
    } else {
        view.OnBeginPrinting(&printer, &info);
        printf("lay out a %d-line print job (%d pages): %.2f ms\n", lines, print.pageCount, layout * 1e3);
        printf("print page 1: %.3f ms\n", PrintOnePage(view, printer, info, 1) * 1e3);
        printf("print page %d: %.3f ms\n", print.pageCount, PrintOnePage(view, printer, info, print.pageCount) * 1e3);
        view.OnEndPrinting(&printer, &info);
    }
    ::DeleteDC(printer.m_hDC);
    printer.m_hDC = printer.m_hAttribDC = nullptr;
}

} // namespace

int main()
{
    CWinApp app("PaginateBench");
    BenchPaginate(100000);
    BenchPaginate(200000);
    BenchPrintPages(100000);
    return 0;
}
