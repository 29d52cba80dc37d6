// The text view's text in the exporters' formats: the whole text as an HTML
// or RTF file, and the selection on the clipboard as RTF, as HTML source or
// as C string literals, each with the view's colours and tab width.
#pragma once

#include <windows.h>

#include <cstddef>

class CTextExporter;
class CTextView;

// The clipboard format of "Kopieren mit Farbe".
const char *const RTF_CLIPBOARD_FORMAT = "Rich Text Format";

// The exporters' write callback for a memory stream (CFileBuffer *).
int ExporterWriteCallback(void *stream, const void *bytes, int count);

// The view's colour entries (system colours as black text on white) and its
// tab width into the exporter.
void ViewExport_LoadColors(const CTextView &view, CTextExporter &exporter);
// Writes the lines [first, end) whole, each with its end of line; false when
// a write failed.
bool ViewExport_WriteLines(const CTextView &view, CTextExporter &exporter, int first, int end);
// Writes the text between two ordered cells: within one line without an end
// of line, else from the start column to the end column with every line but
// the last ended.
bool ViewExport_WriteRange(const CTextView &view, CTextExporter &exporter, POINT start, POINT end);
// The selection's ends in text order (by line, then by column); false
// without a selection.
bool ViewExport_GetSelection(const CTextView &view, POINT &start, POINT &end);

// Whether a path names an RTF file (extension "rtf" in any case).
bool ViewExport_IsRtfPath(const char *path);
// Writes the whole text to the file, as RTF for an RTF path, else as HTML;
// false when the file could not be opened or written.
bool ViewExport_ToFile(const CTextView &view, const char *path);

// The selection as an RTF (rtf true) or HTML document in a new block
// (malloc) with a terminator; null without a selection or when memory is
// short.  `length` receives the bytes without the terminator.
char *ViewExport_SelectionAlloc(const CTextView &view, bool rtf, size_t *length);
// The selection as C string literals (CLiteral_FromTextAlloc); null
// without a selection or when memory is short.
char *ViewExport_SelectionAsCLiteralAlloc(const CTextView &view, size_t *length);
