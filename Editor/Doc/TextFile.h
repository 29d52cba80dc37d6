// Reading a text file into lines and writing lines back as a text file, in
// 8-bit text, UTF-8 and UTF-16 of either byte order, with CR LF or LF line
// ends and an optional byte-order mark.  The document connects these to its
// file and to the view's line store.
#pragma once

#include <string>

// Encodings of a text file.
enum {
    TEXT_ENCODING_ANSI = 0,    // 8-bit text, each byte one Latin-1 character
    TEXT_ENCODING_UTF8 = 1,
    TEXT_ENCODING_UTF16LE = 2,
    TEXT_ENCODING_UTF16BE = 3,
};

// The form of a line handed to a sink or asked of a source.
enum TextLineForm {
    TEXT_LINE_LATIN1,
    TEXT_LINE_UTF8,
    TEXT_LINE_UTF16, // little-endian units of the host
};

struct TextFileFormat {
    int encoding; // TEXT_ENCODING_
    int lfOnly;   // 1: lines end with LF, 0: with CR LF
    int bom;      // 1: a byte-order mark stands before the text
    // 1: a byte-order mark was found but left undecoded (decode mode 2); the
    // text then holds the file's bytes, mark included, and is written back
    // as it was read.
    int undecoded;
};

// Longest piece of a line handed on at once, in bytes or UTF-16 units.
const int TEXT_LINE_PIECE_MAX = 2047;
// The read buffer and the point below which it is refilled.
const int TEXT_READ_BLOCK = 6144;

class TextByteReader {
public:
    virtual ~TextByteReader() = default;
    // Bytes read into buffer, 0 at the end.
    virtual int Read(void *buffer, int count) = 0;
};

class TextLineSink {
public:
    virtual ~TextLineSink() = default;
    // Appends one line after the last; false when the line is refused.
    virtual bool AppendLine(const void *text, int bytes, TextLineForm form) = 0;
};

class TextByteWriter {
public:
    virtual ~TextByteWriter() = default;
    virtual void Write(const void *data, int count) = 0;
};

class TextLineSource {
public:
    virtual ~TextLineSource() = default;
    virtual int GetLineCount() = 0;
    // The text of a line in the given form (UTF-16 as host units).
    virtual void GetLineText(int line, TextLineForm form, std::string &text) = 0;
};

// Reads the whole text.  decodeMode 0 reads unmarked text as 8-bit, 1 as
// UTF-8, 2 also leaves byte-order marks undecoded.  Lines end at CR LF, LF
// or CR and are cut into pieces of at most TEXT_LINE_PIECE_MAX bytes or
// units (never inside a UTF-8 sequence or a surrogate pair); NUL becomes a
// blank.  Fills format; returns false when the sink refused a line, which
// ends the reading.
bool TextFile_Read(TextByteReader &reader, TextLineSink &sink, int decodeMode, TextFileFormat &format);

// Writes every line of source followed by its line end, after the mark when
// the format asks for one.
void TextFile_Write(TextLineSource &source, TextByteWriter &writer, const TextFileFormat &format);
