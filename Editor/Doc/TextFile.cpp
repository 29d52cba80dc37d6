#include "Editor/Doc/TextFile.h"

#include "TextLib/Utf.h"

#include <cstring>

namespace {

// The buffer holds the block, two terminating zero bytes, and is aligned for
// UTF-16 units.
struct ReadBuffer {
    alignas(wchar_t) char bytes[TEXT_READ_BLOCK + 2];
    int size = 0;        // bytes of data
    int pos = 0;         // first byte not yet used
    int swapped = 0;     // big-endian text: units before this offset are swapped
    bool atEnd = false;  // the reader has no more bytes
};

void Fill(TextByteReader &reader, ReadBuffer &buf)
{
    while (!buf.atEnd && buf.size < TEXT_READ_BLOCK) {
        int got = reader.Read(buf.bytes + buf.size, TEXT_READ_BLOCK - buf.size);
        if (got <= 0)
            buf.atEnd = true;
        else
            buf.size += got;
    }
    buf.bytes[buf.size] = '\0';
    buf.bytes[buf.size + 1] = '\0';
}

// Drops the used bytes and reads more when the rest could end inside the
// next line or its line end.
void Refill(TextByteReader &reader, ReadBuffer &buf, bool utf16)
{
    int left = buf.size - buf.pos;
    bool low = utf16 ? left < 2 * (TEXT_LINE_PIECE_MAX + 2) : left <= TEXT_LINE_PIECE_MAX + 1;
    if (!low || buf.atEnd)
        return;
    memmove(buf.bytes, buf.bytes + buf.pos, left);
    buf.swapped -= buf.pos;
    buf.size = left;
    buf.pos = 0;
    Fill(reader, buf);
}

void SwapUnits(ReadBuffer &buf)
{
    for (; buf.swapped + 2 <= buf.size; buf.swapped += 2) {
        char first = buf.bytes[buf.swapped];
        buf.bytes[buf.swapped] = buf.bytes[buf.swapped + 1];
        buf.bytes[buf.swapped + 1] = first;
    }
}

bool IsLineEnd(unsigned unit) { return unit == '\r' || unit == '\n'; }

// Bytes or units to skip after a line's text at index n of avail: the line
// end found there (CR LF counts as one and clears lfOnly), else nothing.
template <typename Unit>
int LineEndLength(const Unit *text, int n, int avail, TextFileFormat &format)
{
    if (n >= avail || !IsLineEnd(static_cast<unsigned>(text[n])))
        return 0;
    if (text[n] == '\r' && n + 1 < avail && text[n + 1] == '\n') {
        format.lfOnly = 0;
        return 2;
    }
    return 1;
}

// Scans a line's text up to a line end, the data's end or the piece limit;
// NUL becomes a blank.
template <typename Unit>
int ScanLine(Unit *text, int avail)
{
    int n = 0;
    while (n < avail && n < TEXT_LINE_PIECE_MAX && !IsLineEnd(static_cast<unsigned>(text[n]))) {
        if (text[n] == 0)
            text[n] = ' ';
        ++n;
    }
    return n;
}

// A piece cut at the limit ends before a character it would split.
int KeepUtf8Whole(const char *text, int n, int avail)
{
    for (int lead = n - 1; lead >= 0 && lead >= n - 3; --lead) {
        unsigned char byte = static_cast<unsigned char>(text[lead]);
        if (byte < 0x80)
            return n;
        if (byte >= 0xC0) {
            int length = Utf8_SequenceLengthN(text + lead, avail - lead);
            return lead > 0 && lead + length > n ? lead : n;
        }
    }
    return n;
}

int KeepUtf16Whole(const wchar_t *text, int n, int avail)
{
    if (n > 1 && n < avail && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF &&
        text[n] >= 0xDC00 && text[n] <= 0xDFFF)
        return n - 1;
    return n;
}

// Sets the format from a byte-order mark; returns the mark's length when the
// text is to be decoded after it, else 0.
int ReadMark(const unsigned char *b, int size, int decodeMode, TextFileFormat &format)
{
    int length = 0;
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        format.encoding = TEXT_ENCODING_UTF16LE;
        length = 2;
    } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        format.encoding = TEXT_ENCODING_UTF16BE;
        length = 2;
    } else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        format.encoding = TEXT_ENCODING_UTF8;
        length = 3;
    }
    if (length == 0) {
        // Unmarked text read as UTF-8 is written back as UTF-8.
        if (decodeMode != 0)
            format.encoding = TEXT_ENCODING_UTF8;
        return 0;
    }
    format.bom = 1;
    if (decodeMode == 2) {
        format.undecoded = 1;
        return 0;
    }
    return length;
}

} // namespace

bool TextFile_Read(TextByteReader &reader, TextLineSink &sink, int decodeMode, TextFileFormat &format)
{
    format = TextFileFormat{TEXT_ENCODING_ANSI, 1, 0, 0};
    ReadBuffer buf;
    Fill(reader, buf);
    buf.pos = ReadMark(reinterpret_cast<unsigned char *>(buf.bytes), buf.size, decodeMode, format);
    bool utf16 = buf.pos == 2;
    bool bigEndian = utf16 && format.encoding == TEXT_ENCODING_UTF16BE;
    TextLineForm form8 = decodeMode != 0 || buf.pos == 3 ? TEXT_LINE_UTF8 : TEXT_LINE_LATIN1;
    buf.swapped = buf.pos;

    for (;;) {
        Refill(reader, buf, utf16);
        if (utf16) {
            if (bigEndian)
                SwapUnits(buf);
            int avail = (buf.size - buf.pos) / 2;
            if (avail < 1)
                return true;
            wchar_t *units = reinterpret_cast<wchar_t *>(buf.bytes + buf.pos);
            int n = KeepUtf16Whole(units, ScanLine(units, avail), avail);
            if (!sink.AppendLine(units, n * 2, TEXT_LINE_UTF16))
                return false;
            buf.pos += 2 * (n + LineEndLength(units, n, avail, format));
        } else {
            int avail = buf.size - buf.pos;
            if (avail < 1)
                return true;
            char *text = buf.bytes + buf.pos;
            int n = ScanLine(text, avail);
            if (form8 == TEXT_LINE_UTF8 && n == TEXT_LINE_PIECE_MAX)
                n = KeepUtf8Whole(text, n, avail);
            if (!sink.AppendLine(text, n, form8))
                return false;
            buf.pos += n + LineEndLength(text, n, avail, format);
        }
    }
}

void TextFile_Write(TextLineSource &source, TextByteWriter &writer, const TextFileFormat &format)
{
    int encoding = format.undecoded ? TEXT_ENCODING_UTF8 : format.encoding;
    if (format.bom && !format.undecoded) {
        static const unsigned char marks[][3] = {{0xEF, 0xBB, 0xBF}, {0xFF, 0xFE, 0}, {0xFE, 0xFF, 0}};
        if (encoding == TEXT_ENCODING_UTF8)
            writer.Write(marks[0], 3);
        else if (encoding == TEXT_ENCODING_UTF16LE)
            writer.Write(marks[1], 2);
        else if (encoding == TEXT_ENCODING_UTF16BE)
            writer.Write(marks[2], 2);
    }
    bool utf16 = encoding == TEXT_ENCODING_UTF16LE || encoding == TEXT_ENCODING_UTF16BE;
    TextLineForm form = utf16 ? TEXT_LINE_UTF16
                        : encoding == TEXT_ENCODING_UTF8 ? TEXT_LINE_UTF8 : TEXT_LINE_LATIN1;
    const char *lineEnd = format.lfOnly ? "\n" : "\r\n";
    std::string text;
    int count = source.GetLineCount();
    for (int line = 0; line < count; ++line) {
        source.GetLineText(line, form, text);
        for (const char *end = lineEnd; *end; ++end) {
            text += *end;
            if (utf16)
                text += '\0';
        }
        if (encoding == TEXT_ENCODING_UTF16BE)
            for (size_t i = 0; i + 1 < text.size(); i += 2)
                std::swap(text[i], text[i + 1]);
        writer.Write(text.data(), static_cast<int>(text.size()));
    }
}
