// Prints how long exporting a text of 25,000, 50,000 and 100,000 lines as
// HTML and RTF takes, from a text view and with a colour change every few
// characters; the time per line should stay the same as the text grows.
#include "Editor/Export/HtmlExporter.h"
#include "Editor/Export/RtfExporter.h"
#include "Editor/Export/ViewExport.h"
#include "Editor/View/TextView.h"

#include "SysLib/FileBuffer.h"
#include "tests/bench/BenchClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kLine[] = "\tint value = compute(alpha, beta); // a <typical> line & \xC3\xA4 \xE2\x82\xAC";

// Seconds to export the view's lines into a memory stream.
double ExportView(const CTextView &view, CTextExporter &exporter)
{
    CFileBuffer stream(FILEBUFFER_DEFAULT_SIZE);
    if (!stream.OpenGrowable(nullptr))
        return -1;
    ViewExport_LoadColors(view, exporter);
    const LARGE_INTEGER start = BenchNow();
    exporter.Open(&stream, ExporterWriteCallback, nullptr);
    ViewExport_WriteLines(view, exporter, 0, view.CAnsiView::GetLineCount());
    exporter.Close();
    const double seconds = SecondsSince(start);
    free(stream.GetBuffer());
    stream.Close();
    return seconds;
}

// Seconds to write the lines with a new colour entry every third byte.
double ExportColoured(CTextExporter &exporter, int lines)
{
    const int length = static_cast<int>(sizeof kLine) - 1;
    unsigned char colours[sizeof kLine];
    for (int i = 0; i < length; ++i)
        colours[i] = static_cast<unsigned char>(i / 3 % 8);
    for (int e = 1; e < 8; ++e)
        exporter.SetColor(e, RGB(e * 30, 0, 0), e % 2 ? RGB(255, 255, 255) : RGB(255, 255, 200), e % 4);
    CFileBuffer stream(FILEBUFFER_DEFAULT_SIZE);
    if (!stream.OpenGrowable(nullptr))
        return -1;
    const LARGE_INTEGER start = BenchNow();
    exporter.Open(&stream, ExporterWriteCallback, nullptr);
    for (int line = 0; line < lines; ++line)
        exporter.WriteUtf8(kLine, length, colours, 1);
    exporter.Close();
    const double seconds = SecondsSince(start);
    free(stream.GetBuffer());
    stream.Close();
    return seconds;
}

} // namespace

int main()
{
    for (int lines : {25000, 50000, 100000}) {
        CTextView view(2048, 200000, 0, "ExportBench");
        for (int i = 0; i < lines; ++i)
            view.InsertLine(i, kLine, static_cast<int>(sizeof kLine) - 1);
        CHtmlExporter html;
        CRtfExporter rtf;
        const double viewHtml = ExportView(view, html);
        const double viewRtf = ExportView(view, rtf);
        CHtmlExporter colouredHtml;
        CRtfExporter colouredRtf;
        const double runsHtml = ExportColoured(colouredHtml, lines);
        const double runsRtf = ExportColoured(colouredRtf, lines);
        printf("%6d lines: view HTML %.3f s, RTF %.3f s; colour runs HTML %.3f s, RTF %.3f s "
               "(%.2f / %.2f / %.2f / %.2f us per line)\n",
               lines, viewHtml, viewRtf, runsHtml, runsRtf, viewHtml * 1e6 / lines, viewRtf * 1e6 / lines,
               runsHtml * 1e6 / lines, runsRtf * 1e6 / lines);
    }
    return 0;
}
