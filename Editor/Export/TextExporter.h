// CTextExporter: writes coloured text as a document of another format
// (HTML, RTF) through a sink: an opaque pointer with a write and a close
// callback, so that one writer serves a file and a memory stream alike.
// The caller sets one colour entry per colour of the view, opens the
// exporter, writes lines with one colour-entry byte per text unit and closes
// it.  The writers know nothing of views or documents.
#pragma once

#include <windows.h>

#include <cstdio>

// Style bits of a colour entry.
const int EXPORT_STYLE_BOLD = 0x1;
const int EXPORT_STYLE_ITALIC = 0x2;
const int EXPORT_STYLE_UNDERLINE = 0x4;

// Encodings of the text handed to CTextExporter::Write.
const int EXPORT_TEXT_8BIT = 0;  // each byte is the code point of the same value
const int EXPORT_TEXT_UTF16 = 1;
const int EXPORT_TEXT_UTF8 = 2;

struct ExporterColor {
    DWORD text;       // 0xRRGGBB
    DWORD background; // 0xRRGGBB
    int style;        // EXPORT_STYLE_ bits
};

// The sink's callbacks: the write callback returns the bytes it took.
typedef int (*ExporterWriteFn)(void *sink, const void *bytes, int count);
typedef void (*ExporterCloseFn)(void *sink);

// Sink callbacks of a C-runtime file (FILE *).
int ExporterFileWrite(void *file, const void *bytes, int count);
void ExporterFileClose(void *file);

class CTextExporter {
public:
    CTextExporter();
    virtual ~CTextExporter();
    CTextExporter(const CTextExporter &) = delete;
    CTextExporter &operator=(const CTextExporter &) = delete;

    // Writes the document tail, runs the close callback and forgets the
    // sink; 1, or 0 when the exporter is not open or the tail was not taken.
    int Close();
    // Opens the exporter on a sink (closing an open one first) and writes
    // the document head; 1 on success.  When the head is not taken
    // completely the close callback has run and the exporter stays closed.
    int Open(void *sink, ExporterWriteFn write, ExporterCloseFn close);
    // Writes `length` units of text (negative: up to the terminator) in the
    // encoding (EXPORT_TEXT_), with one colour entry per unit read where a
    // character starts (null: the current colour), and ends the line when
    // `endOfLine` is non-zero.  Non-zero on success; 0 when closed, for an
    // unknown encoding or when the sink took less than it was given (the
    // output stops there).
    int Write(const void *text, int length, const unsigned char *attributes, int endOfLine, int encoding);
    int WriteUtf8(const char *text, int length, const unsigned char *attributes, int endOfLine)
    {
        return Write(text, length, attributes, endOfLine, EXPORT_TEXT_UTF8);
    }

    // Sets an entry of the colour table (COLORREF colours, -1 taken as
    // white); 1, or 0 for an index outside 0 to 255 or when the table
    // cannot grow.
    int SetColor(int index, COLORREF text, COLORREF background, int style);
    // 1 to 32; returns the previous width.
    int SetTabWidth(int width);
    // Opens a file (created or truncated) as the sink; Open's result.
    int OpenFile(const char *path);
    int OpenFileW(const wchar_t *path);

    bool IsOpen() const { return m_sink != nullptr; }

    // The character at the start of a UTF-8 text of `length` bytes (at
    // least 1): a complete 2-, 3- or 4-byte sequence up to U+10FFFF is
    // decoded, any other byte stands for itself.  Returns the bytes used.
    static int DecodeUtf8(const unsigned char *text, int length, unsigned &codePoint);

protected:
    // The pieces of the format.  Each returns false once the sink took
    // less than it was given.
    virtual bool PutHead() = 0;
    virtual bool PutTail() = 0;
    // Switches the output from the current entry to entry e (they differ).
    virtual bool PutEntryChange(int e) = 0;
    // One character other than a tab.
    virtual bool PutCharacter(unsigned codePoint) = 0;
    virtual bool PutLineEnd() = 0;

    // The entry of an index; an index outside the table gives entry 0.
    const ExporterColor &Color(int index) const;
    int Capacity() const { return m_capacity; }

    // Output, collected and handed to the sink in blocks.
    bool Put(const char *bytes, int count);
    bool PutText(const char *text);
    bool PutFormat(const char *format, ...);
    // The tags of the style bits: closing ones for bits 1, 2, 4 in that
    // order, opening ones for bits 4, 2, 1; tags[0] belongs to bold, [1] to
    // italic, [2] to underline.
    bool PutStyleTags(int style, const char *const tags[3], bool opening);

    int m_entry; // current colour entry
    int m_style; // current style bits

private:
    // Opens the exporter on a file just opened (or null); the file is
    // written unbuffered, so a failed write shows at once.
    int OpenStream(FILE *file);
    // The character of the text that starts at unit `index`; the units used.
    static int NextCharacter(const void *text, int index, int length, int encoding, unsigned &codePoint);
    bool PutUnit(unsigned codePoint, const unsigned char *attributes, int index);
    bool PutTab();
    bool Send(const char *bytes, int count);
    bool Flush();
    // Runs the close callback and forgets the sink.
    void ReleaseSink();

    void *m_sink;
    ExporterColor *m_colors;
    int m_capacity; // entries allocated, a multiple of 8
    int m_column;   // output columns of the current line
    int m_tabWidth;
    ExporterCloseFn m_close;
    ExporterWriteFn m_write;
    bool m_failed;  // the sink took less than it was given
    int m_pending;  // bytes in m_buffer
    char m_buffer[2048];
};
