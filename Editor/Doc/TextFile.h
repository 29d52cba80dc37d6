// Reading a text file into lines and writing lines back as a text file, in
// 8-bit text, UTF-8 and UTF-16 of either byte order, with CR LF or LF line
// ends and an optional byte-order mark.  The document connects these to its
// file and to the view's line store.
#pragma once

// Encodings of a text file.
enum {
    TEXT_ENCODING_ANSI = 0,    // 8-bit text, windows-1252
    TEXT_ENCODING_UTF8 = 1,
    TEXT_ENCODING_UTF16LE = 2,
    TEXT_ENCODING_UTF16BE = 3,
};

// The form of a line handed to a sink or asked of a source.
enum TextLineForm {
    TEXT_LINE_ANSI, // 8-bit windows-1252 bytes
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
    // 1: the last line ends with a line end too; 0: the file ends after the
    // last line's text.
    int finalLineEnd;
};

// The format of a new text: 8-bit, CR LF, no mark, every line ended.
const TextFileFormat TEXT_FORMAT_DEFAULT = {TEXT_ENCODING_ANSI, 0, 0, 0, 1};

// What a loaded text cannot give back of its file when it is written in the
// format read (bits of TextFile_Read's result).
const unsigned TEXT_LOST_NUL = 0x1;       // NUL bytes or units became blanks
const unsigned TEXT_LOST_LINE_ENDS = 0x2; // line ends of several kinds, or lone CRs, are written as one kind
const unsigned TEXT_LOST_ODD_BYTE = 0x4;  // UTF-16 text ended in half a unit, which was dropped
const unsigned TEXT_LOST_SPLIT = 0x8;     // a line too long for the text became several lines
const unsigned TEXT_LOST_REST = 0x10;     // the text holds only the start of the file

// The read block.
const int TEXT_READ_BLOCK = 65536;

class TextByteReader {
public:
    virtual ~TextByteReader() = default;
    // Bytes read into buffer, 0 at the end.
    virtual int Read(void *buffer, int count) = 0;
    // Starts reading again at the first byte; false when it cannot.
    virtual bool Rewind() = 0;
};

class TextLineSink {
public:
    virtual ~TextLineSink() = default;
    // Appends the text of one line after the last: the number of lines it
    // became (more than one when it was too long for one), -1 when it was
    // refused.
    virtual int AppendLine(const void *text, int bytes, TextLineForm form) = 0;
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
    // The UTF-8 text of a line (as the line store keeps it) and its length
    // in bytes, valid until the source changes; the writer converts it.
    // The writer asks from several threads at once while the text stays as
    // it is.
    virtual const char *GetLineUtf8(int line, int &length) = 0;
};

// Reads the whole text.  decodeMode 0 reads unmarked text as UTF-8 when it
// is valid UTF-8 holding at least one multi-byte character, else as 8-bit;
// 1 reads it as UTF-8; 2 also leaves byte-order marks undecoded.  Lines end
// at CR LF, LF or CR and are handed on whole; NUL becomes a blank.  Fills
// format; returns the TEXT_LOST_ bits, 0 when writing the text in that
// format gives back the file byte for byte.  A line the sink refuses ends
// the reading (TEXT_LOST_REST).
unsigned TextFile_Read(TextByteReader &reader, TextLineSink &sink, int decodeMode, TextFileFormat &format);

// Texts of at least this many lines are converted by threads of their own
// while they are written.  Below it, starting and ending the threads and
// handing them the blocks costs more than they save: each of these steps
// waits for the system (under Wine a whole millisecond or more on a busy
// machine), while the calling thread converts a line in well under a
// microsecond.
const int TEXT_WRITE_THREADED_LINES = 1 << 22;

// Writes every line of source followed by its line end (the last one only
// with finalLineEnd), after the mark when the format asks for one; false
// when memory for a line ran short (the text is then written only in part).
// The writer is called from the calling thread, with blocks of about a
// megabyte; the lines of a text of TEXT_WRITE_THREADED_LINES or more are
// converted by threads of their own meanwhile.
bool TextFile_Write(TextLineSource &source, TextByteWriter &writer, const TextFileFormat &format);
