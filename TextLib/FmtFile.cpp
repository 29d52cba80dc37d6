// Formatted output to C-runtime streams.  The converting sinks collect their
// output in small buffers and write it with fwrite.
#include "TextLib/FmtFile.h"

#include "TextLib/FmtVariadic.h"

#include <stdint.h>

namespace {

const int kBufferSize = 256;

// Collects bytes (or units) and writes them in blocks; counts what fwrite took.
template <typename T>
class BlockWriter {
public:
    explicit BlockWriter(FILE *file, int flushLevel) : m_file(file), m_flushLevel(flushLevel) {}
    ~BlockWriter() { Flush(); }

    void Put(T value)
    {
        m_buffer[m_count++] = value;
        if (m_count >= m_flushLevel)
            Flush();
    }
    void Flush()
    {
        if (m_count > 0)
            m_written += int(fwrite(m_buffer, sizeof(T), m_count, m_file));
        m_count = 0;
    }
    int Written()
    {
        Flush();
        return m_written;
    }

private:
    FILE *m_file;
    int m_flushLevel;
    int m_count = 0;
    int m_written = 0;
    T m_buffer[kBufferSize];
};

void PutUtf8(BlockWriter<unsigned char> &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.Put(uint8_t(cp));
    } else if (cp < 0x800) {
        out.Put(uint8_t(0xC0 | cp >> 6));
        out.Put(uint8_t(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.Put(uint8_t(0xE0 | cp >> 12));
        out.Put(uint8_t(0x80 | (cp >> 6 & 0x3F)));
        out.Put(uint8_t(0x80 | (cp & 0x3F)));
    } else {
        out.Put(uint8_t(0xF0 | cp >> 18));
        out.Put(uint8_t(0x80 | (cp >> 12 & 0x3F)));
        out.Put(uint8_t(0x80 | (cp >> 6 & 0x3F)));
        out.Put(uint8_t(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A run that starts with a low surrogate may complete a pair whose high half
// ended the previous run and went to the file with its low ten bits 0: read
// those four bytes back and, if they are such a half, give the code point
// to rewrite them with.  Needs a stream opened for reading and writing.
bool CompleteSplitPair(FILE *file, unsigned low, uint32_t *cp)
{
    unsigned char bytes[4];
    if (fseek(file, -4, SEEK_CUR) != 0)
        return false;
    if (fread(bytes, 1, 4, file) != 4) {
        // A write-only stream: the failed read is ours, not the caller's.
        clearerr(file);
        fseek(file, 4, SEEK_CUR);
        return false;
    }
    const bool fourByteSequence = (bytes[0] & 0xF8) == 0xF0 && (bytes[1] & 0xC0) == 0x80 &&
                                  (bytes[2] & 0xC0) == 0x80 && (bytes[3] & 0xC0) == 0x80;
    uint32_t value = uint32_t(bytes[0] & 7) << 18 | uint32_t(bytes[1] & 0x3F) << 12 |
                     uint32_t(bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F);
    const bool completes = fourByteSequence && (value & 0x3FF) == 0;
    // Between reading and writing the stream needs a positioning call.
    if (fseek(file, completes ? -4 : 0, SEEK_CUR) != 0 || !completes)
        return false;
    *cp = value | (low & 0x3FF);
    return true;
}

int VFilePrint(FILE *file, FmtWriteFn sink, const char *format, va_list args)
{
    return Fmt_VPrintA(file, sink, format, args);
}

int VFilePrint(FILE *file, FmtWriteFnW sink, const wchar_t *format, va_list args)
{
    return Fmt_VPrintW(file, sink, format, args);
}

} // namespace

int FmtFileSink(void *file, const char *chars, int count)
{
    return count > 0 ? int(fwrite(chars, 1, count, static_cast<FILE *>(file))) : 0;
}

int FmtFileUtf8Sink(void *file, const char *chars, int count)
{
    BlockWriter<unsigned char> out(static_cast<FILE *>(file), kBufferSize - 2);
    for (int i = 0; i < count; i++)
        PutUtf8(out, static_cast<unsigned char>(chars[i]));
    return out.Written();
}

int FmtFileUtf16Sink(void *file, const char *chars, int count)
{
    BlockWriter<uint16_t> out(static_cast<FILE *>(file), kBufferSize);
    for (int i = 0; i < count; i++)
        out.Put(static_cast<unsigned char>(chars[i]));
    return out.Written();
}

int FmtFileSinkW(void *file, const wchar_t *chars, int count)
{
    BlockWriter<unsigned char> out(static_cast<FILE *>(file), kBufferSize);
    for (int i = 0; i < count; i++)
        if (unsigned(chars[i]) < 256)
            out.Put(static_cast<unsigned char>(chars[i]));
    return out.Written();
}

int FmtFileUtf8SinkW(void *file, const wchar_t *chars, int count)
{
    FILE *stream = static_cast<FILE *>(file);
    BlockWriter<unsigned char> out(stream, kBufferSize - 4);
    int rewritten = 0;
    for (int i = 0; i < count; i++) {
        unsigned u = static_cast<unsigned short>(chars[i]);
        if (IsHighSurrogate(u)) {
            uint32_t cp = 0x10000 + ((u - 0xD800) << 10);
            if (i + 1 < count && IsLowSurrogate(static_cast<unsigned short>(chars[i + 1])))
                cp |= static_cast<unsigned short>(chars[++i]) & 0x3FF;
            PutUtf8(out, cp);
        } else if (IsLowSurrogate(u)) {
            uint32_t cp;
            if (i == 0 && CompleteSplitPair(stream, u, &cp)) {
                PutUtf8(out, cp);
                rewritten = 4; // these bytes replace four already counted
            }
        } else {
            PutUtf8(out, u);
        }
    }
    return out.Written() - rewritten;
}

int FmtFileUtf16SinkW(void *file, const wchar_t *chars, int count)
{
    return count > 0 ? int(fwrite(chars, 2, count, static_cast<FILE *>(file))) : 0;
}

#define FMT_FILE_PRINT(name, vname, Ch, sink)              \
    int vname(FILE *file, const Ch *format, va_list args)   \
    {                                                       \
        return VFilePrint(file, sink, format, args);        \
    }                                                       \
    FMT_VARIADIC(name(FILE *file, const Ch *format, ...), vname(file, format, args))

FMT_FILE_PRINT(Fmt_FilePrintA, Fmt_VFilePrintA, char, FmtFileSink)
FMT_FILE_PRINT(Fmt_FilePrintUtf8A, Fmt_VFilePrintUtf8A, char, FmtFileUtf8Sink)
FMT_FILE_PRINT(Fmt_FilePrintUtf16A, Fmt_VFilePrintUtf16A, char, FmtFileUtf16Sink)
FMT_FILE_PRINT(Fmt_FilePrintW, Fmt_VFilePrintW, wchar_t, FmtFileSinkW)
FMT_FILE_PRINT(Fmt_FilePrintUtf8W, Fmt_VFilePrintUtf8W, wchar_t, FmtFileUtf8SinkW)
FMT_FILE_PRINT(Fmt_FilePrintUtf16W, Fmt_VFilePrintUtf16W, wchar_t, FmtFileUtf16SinkW)
#undef FMT_FILE_PRINT
