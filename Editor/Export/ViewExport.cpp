/*
 * Connects a text view with the exporters and the C literal converter. Colours are copied from the
 * view before an exporter opens, because the document head already uses them; then lines or a
 * range are fetched as UTF-8 with their colour entries and written, and closing adds the tail. A
 * file export uses the exporter's own file sink, while a selection goes into a memory stream whose
 * block the caller receives and has to free.
 */
#include "Editor/Export/ViewExport.h"

#include "Editor/Export/CLiteral.h"
#include "Editor/Export/HtmlExporter.h"
#include "Editor/Export/RtfExporter.h"
#include "Editor/Syntax/ColorTable.h"
#include "Editor/View/TextView.h"

#include "SysLib/FileBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

// The highest colour entry an exporter holds.
const int kLastColorEntry = 255;
// The masked bits reach the exporter unconverted, so these constants have to match the
// EXPORT_STYLE_ values.
const int kStyleBits = COLOR_STYLE_BOLD | COLOR_STYLE_ITALIC | COLOR_STYLE_UNDERLINE;

// Writes the columns [firstColumn, endColumn) of a line (an end below 0:
// to the line's end).
bool WriteColumns(const CTextView &view, CTextExporter &exporter, int line, int firstColumn, int endColumn,
                  bool endOfLine)
{
    void *text = nullptr;
    unsigned char *colours = nullptr;
    const int length = view.GetColoredText(&text, &colours, line, firstColumn, endColumn, COLORED_UTF8);
    // A missing text or colour block counts as a failed line; both blocks are released either way,
    // as free accepts null.
    const bool written =
        text && colours && exporter.WriteUtf8(static_cast<const char *>(text), length, colours, endOfLine ? 1 : 0);
    free(text);
    free(colours);
    return written;
}

bool ExportWith(const CTextView &view, CTextExporter &exporter, const char *path)
{
    ViewExport_LoadColors(view, exporter);
    if (!exporter.OpenFile(path))
        return false;
    const bool written = ViewExport_WriteLines(view, exporter, 0, view.CAnsiView::GetLineCount());
    // The tail is written even after a failed line; the file is closed.
    const bool closed = exporter.Close() != 0;
    return written && closed;
}

} // namespace

// The exporter's write callback for a memory stream.
int ExporterWriteCallback(void *stream, const void *bytes, int count)
{
    // The sink comes back as a void pointer, so Open must have been given a CFileBuffer pointer
    // for this cast to hold.
    return static_cast<CFileBuffer *>(stream)->WriteBlock(bytes, count);
}

void ViewExport_LoadColors(const CTextView &view, CTextExporter &exporter)
{
    COLORREF text = 0, background = 0;
    int style = 0;
    // Stops at the first index for which the view reports no colour; exporter entries beyond it
    // keep what they had. System colours become black text on white.
    for (int index = 0; index <= kLastColorEntry && view.GetColor(index, text, background, style); ++index)
        exporter.SetColor(index, text == COLOR_SYSTEM ? RGB(0, 0, 0) : text,
                          background == COLOR_SYSTEM ? RGB(255, 255, 255) : background, style & kStyleBits);
    exporter.SetTabWidth(CTextView::GetTabWidth());
}

bool ViewExport_WriteLines(const CTextView &view, CTextExporter &exporter, int first, int end)
{
    for (int line = first; line < end; ++line)
        if (!WriteColumns(view, exporter, line, 0, -1, true))
            return false;
    return true;
}

bool ViewExport_WriteRange(const CTextView &view, CTextExporter &exporter, POINT start, POINT end)
{
    if (start.y == end.y)
        return WriteColumns(view, exporter, start.y, start.x, end.x, false);
    const int lineCount = view.CAnsiView::GetLineCount();
    for (int line = start.y; line <= end.y && line < lineCount; ++line) {
        const bool last = line == end.y;
        if (!WriteColumns(view, exporter, line, line == start.y ? start.x : 0, last ? end.x : -1, !last))
            return false;
    }
    return true;
}

bool ViewExport_GetSelection(const CTextView &view, POINT &start, POINT &end)
{
    if (view.GetSelectionMode() == 0)
        return false;
    const CPoint anchor = view.GetAnchor();
    const CPoint caret = view.GetCursorPos();
    // Orders by line, then by column, so a selection made backwards also yields start before end.
    const bool anchorFirst = anchor.y < caret.y || (anchor.y == caret.y && anchor.x <= caret.x);
    start = anchorFirst ? anchor : caret;
    end = anchorFirst ? caret : anchor;
    return true;
}

bool ViewExport_IsRtfPath(const char *path)
{
    const char *dot = strrchr(path, '.');
    // A separator after the last dot means the dot belongs to a directory: "my.rtf\page" has no
    // extension and is exported as HTML.
    return dot && !strpbrk(dot, "\\/") && _stricmp(dot + 1, "rtf") == 0;
}

bool ViewExport_ToFile(const CTextView &view, const char *path)
{
    if (ViewExport_IsRtfPath(path)) {
        CRtfExporter rtf;
        return ExportWith(view, rtf, path);
    }
    CHtmlExporter html;
    return ExportWith(view, html, path);
}

char *ViewExport_SelectionAlloc(const CTextView &view, bool rtf, size_t *length)
{
    *length = 0;
    POINT start, end;
    if (!ViewExport_GetSelection(view, start, end))
        return nullptr;
    CFileBuffer stream(FILEBUFFER_DEFAULT_SIZE);
    if (!stream.OpenGrowable(nullptr))
        return nullptr;
    CRtfExporter rtfExporter;
    CHtmlExporter htmlExporter;
    CTextExporter &exporter = rtf ? static_cast<CTextExporter &>(rtfExporter) : htmlExporter;
    ViewExport_LoadColors(view, exporter);
    // With no close callback the exporter merely forgets the stream when it closes, so the block
    // can still be taken from it below.
    bool written = exporter.Open(&stream, ExporterWriteCallback, nullptr) != 0;
    written = written && ViewExport_WriteRange(view, exporter, start, end);
    // Close stands first so that it runs even after a failed write. It must precede the reading of
    // the length, since it still adds the tail.
    written = exporter.Close() != 0 && written;
    // The stream's block is the caller's once it is taken; it holds a
    // terminator after the data.
    char *data = reinterpret_cast<char *>(stream.GetBuffer());
    const long size = stream.GetLength();
    stream.Close();
    // On failure the block has already been taken from the stream, so it is freed here and the
    // caller gets null with length 0.
    if (!written || !data || size < 0) {
        free(data);
        return nullptr;
    }
    *length = static_cast<size_t>(size);
    return data;
}

char *ViewExport_SelectionAsCLiteralAlloc(const CTextView &view, size_t *length)
{
    *length = 0;
    POINT start, end;
    if (!ViewExport_GetSelection(view, start, end))
        return nullptr;
    char *text = nullptr;
    const int bytes = view.GetTextRange(&text, start.x, start.y, end.x, end.y, TEXT_UTF8);
    if (!text)
        return nullptr;
    // The converter copies into a block of its own, so the range text can go at once; its null on
    // failure is passed on to the caller.
    char *literal = CLiteral_FromTextAlloc(text, static_cast<size_t>(bytes), length);
    free(text);
    return literal;
}
