#include "Editor/Doc/TextFile.h"

#include "Editor/Edit/ByteRuns.h"
#include "Editor/Edit/LineStore.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Kinds of line ends met while reading.
const unsigned kEndCrLf = 0x1;
const unsigned kEndLf = 0x2;
const unsigned kEndCr = 0x4;

// The read block with two terminating zero bytes (a heap block, aligned for
// UTF-16 units).
struct ReadBuffer {
    ReadBuffer() : bytes(static_cast<char *>(malloc(TEXT_READ_BLOCK + 2))) {}
    ~ReadBuffer() { free(bytes); }
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    char *bytes;
    int size = 0;        // bytes of data
    int pos = 0;         // first byte not yet used
    int swapped = 0;     // big-endian text: units before this offset are swapped
    bool atEnd = false;  // the reader has no more bytes
    long long fileBytes = 0; // bytes read from the reader, up to the data's end
};

void Fill(TextByteReader &reader, ReadBuffer &buf)
{
    while (!buf.atEnd && buf.size < TEXT_READ_BLOCK) {
        int got = reader.Read(buf.bytes + buf.size, TEXT_READ_BLOCK - buf.size);
        if (got <= 0) {
            buf.atEnd = true;
        } else {
            buf.size += got;
            buf.fileBytes += got;
        }
    }
    buf.bytes[buf.size] = '\0';
    buf.bytes[buf.size + 1] = '\0';
}

// Drops the used bytes and reads more after the rest.
void Refill(TextByteReader &reader, ReadBuffer &buf)
{
    int left = buf.size - buf.pos;
    memmove(buf.bytes, buf.bytes + buf.pos, left);
    buf.swapped -= buf.pos;
    buf.size = left;
    buf.pos = 0;
    Fill(reader, buf);
}

// Swaps the bytes of each whole UTF-16 unit.
void SwapUnits(char *bytes, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char first = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = first;
    }
}

void SwapUnits(ReadBuffer &buf)
{
    const int whole = (buf.size - buf.swapped) & ~1;
    SwapUnits(buf.bytes + buf.swapped, static_cast<size_t>(whole));
    buf.swapped += whole;
}

// A block of bytes that grows at its end: the text of a line that goes on
// beyond the read block, or converted text on its way to the writer.
// Its capacity starts at `first` bytes and doubles up to `most` (more
// only when a single need is larger), so that a long text is not copied
// again for every piece it grows by.
class ByteBlock {
public:
    ByteBlock(size_t first, size_t most) : m_first(first), m_most(most) {}
    ~ByteBlock() { free(m_data); }
    ByteBlock(const ByteBlock &) = delete;
    ByteBlock &operator=(const ByteBlock &) = delete;

    const char *Data() const { return m_data; }
    size_t Size() const { return m_size; }
    void Clear() { m_size = 0; }
    // Room for `bytes` more bytes after the data; null when memory is short.
    char *Reserve(size_t bytes)
    {
        const size_t need = m_size + bytes;
        if (need > m_capacity) {
            size_t capacity = m_capacity ? m_capacity : m_first;
            while (capacity < need)
                capacity = capacity <= m_most / 2 ? capacity * 2 : (need > m_most ? need : m_most);
            char *data = static_cast<char *>(realloc(m_data, capacity));
            if (!data)
                return nullptr;
            m_data = data;
            m_capacity = capacity;
        }
        return m_data + m_size;
    }
    void Commit(size_t bytes) { m_size += bytes; }
    // False when memory is short.
    bool Append(const void *bytes, size_t count)
    {
        if (count == 0)
            return true;
        char *end = Reserve(count);
        if (!end)
            return false;
        memcpy(end, bytes, count);
        m_size += count;
        return true;
    }

private:
    const size_t m_first;
    const size_t m_most;
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The leading bytes of whole words of eight that are plain ASCII.
int AsciiWords(const unsigned char *bytes, int count)
{
    int n = 0;
    while (n + 8 <= count && !(ByteRuns::Load(reinterpret_cast<const char *>(bytes) + n) & ByteRuns::kHighBits))
        n += 8;
    return n;
}

// Checks that bytes fed to it in any pieces form UTF-8: no overlong forms,
// no surrogates, nothing above U+10FFFF.
class Utf8Check {
public:
    void Feed(const unsigned char *bytes, int count)
    {
        for (int i = 0; i < count && m_valid; ++i) {
            if (m_need == 0) {
                i += AsciiWords(bytes + i, count - i);
                if (i == count)
                    break;
            }
            unsigned char b = bytes[i];
            if (m_need == 0) {
                if (b < 0x80)
                    continue;
                m_multiByte = true;
                m_low = 0x80;
                m_high = 0xBF;
                if (b >= 0xC2 && b <= 0xDF) {
                    m_need = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    m_need = 2;
                    if (b == 0xE0)
                        m_low = 0xA0;
                    else if (b == 0xED)
                        m_high = 0x9F;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    m_need = 3;
                    if (b == 0xF0)
                        m_low = 0x90;
                    else if (b == 0xF4)
                        m_high = 0x8F;
                } else {
                    m_valid = false;
                }
                continue;
            }
            if (b < m_low || b > m_high) {
                m_valid = false;
                continue;
            }
            m_low = 0x80;
            m_high = 0xBF;
            --m_need;
        }
    }
    bool Valid() const { return m_valid; }
    bool MultiByte() const { return m_multiByte; }
    // Valid to the end and holding a character beyond ASCII.
    bool IsUtf8Text() const { return m_valid && m_need == 0 && m_multiByte; }

private:
    int m_need = 0;
    unsigned char m_low = 0x80, m_high = 0xBF;
    bool m_valid = true;
    bool m_multiByte = false;
};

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

// Feeds the check the reader's bytes up to its end or until they are not
// UTF-8, through `block` (TEXT_READ_BLOCK bytes).
void CheckRest(TextByteReader &reader, Utf8Check &check, char *block)
{
    for (int got; check.Valid() && (got = reader.Read(block, TEXT_READ_BLOCK)) > 0;)
        check.Feed(reinterpret_cast<unsigned char *>(block), got);
}

// Starts reading again at the first byte and passes over `bytes`; false
// when the reader cannot.
bool ReturnTo(TextByteReader &reader, long long bytes, char *block)
{
    if (!reader.Rewind())
        return false;
    while (bytes > 0) {
        const int got = reader.Read(block, bytes < TEXT_READ_BLOCK ? static_cast<int>(bytes) : TEXT_READ_BLOCK);
        if (got <= 0)
            return false;
        bytes -= got;
    }
    return true;
}

// How unmarked 8-bit text is read after its first block.
enum class Utf8Verdict { kAnsi, kUtf8, kUndecided };

// Whether unmarked text is UTF-8, from the first block when it can tell:
// 8-bit text when it is not UTF-8 or when the whole text is in it and
// plain ASCII.  A block of plain ASCII that the text goes on after leaves
// it undecided: its lines are the same in either form, and the first line
// beyond ASCII decides (LineReader).  A block with UTF-8 characters is
// decided by reading on to the end and starting again at the first byte.
// kAnsi with `failed` when the reader cannot start again.
Utf8Verdict FirstBlockVerdict(TextByteReader &reader, ReadBuffer &buf, bool &failed)
{
    Utf8Check check;
    check.Feed(reinterpret_cast<unsigned char *>(buf.bytes), buf.size);
    if (check.Valid() && !buf.atEnd && !check.MultiByte())
        return Utf8Verdict::kUndecided;
    if (check.Valid() && !buf.atEnd) {
        // The block is read again after the rewind: it serves the check.
        CheckRest(reader, check, buf.bytes);
        if (!reader.Rewind()) {
            failed = true;
            return Utf8Verdict::kAnsi;
        }
        buf.size = buf.pos = 0;
        buf.fileBytes = 0;
        buf.atEnd = false;
        Fill(reader, buf);
    }
    return check.IsUtf8Text() ? Utf8Verdict::kUtf8 : Utf8Verdict::kAnsi;
}

bool IsLineEnd(unsigned unit) { return unit == '\r' || unit == '\n'; }

// The leading bytes of a run that hold no line end and no NUL, eight at a
// time (some of the rest may be such bytes too); ORs them into `seen`.
int PlainBytes(const char *text, int avail, uint64_t &seen)
{
    int n = 0;
    for (; n + 8 <= avail; n += 8) {
        const uint64_t word = ByteRuns::Load(text + n);
        if (ByteRuns::HasByte(word, '\r') || ByteRuns::HasByte(word, '\n') || ByteRuns::HasByte(word, 0))
            break;
        seen |= word;
    }
    return n;
}

int PlainBytes(const wchar_t *, int, uint64_t &) { return 0; }

// Reads the lines of text in units of one byte (8-bit and UTF-8) or two
// (UTF-16).
template <typename Unit> class LineReader {
public:
    // undecided: unmarked 8-bit text whose form the first line beyond
    // ASCII decides (FirstBlockVerdict).
    LineReader(TextByteReader &reader, ReadBuffer &buf, TextLineSink &sink, TextLineForm form, bool bigEndian,
               TextFileFormat &format, bool undecided = false)
        : m_reader(reader), m_buf(buf), m_sink(sink), m_form(form), m_bigEndian(bigEndian), m_format(format),
          m_undecided(undecided)
    {
    }

    unsigned Run()
    {
        for (;;) {
            if (m_bigEndian)
                SwapUnits(m_buf);
            const int avail = (m_buf.size - m_buf.pos) / static_cast<int>(sizeof(Unit));
            if (avail == 0) {
                if (!m_buf.atEnd) {
                    Refill(m_reader, m_buf);
                    continue;
                }
                if (m_buf.size > m_buf.pos)
                    m_lost |= TEXT_LOST_ODD_BYTE;
                if (m_pending.Size() > 0 && Hand(nullptr, 0))
                    m_format.finalLineEnd = 0;
                // A file without a line (empty, or a mark alone) has no line
                // end either: the empty line that typing leaves behind in it
                // is written as nothing.
                if (!m_lineRead)
                    m_format.finalLineEnd = 0;
                return m_lost;
            }
            Unit *text = reinterpret_cast<Unit *>(m_buf.bytes + m_buf.pos);
            int n = ScanLine(text, avail);
            const bool endFound = n < avail;
            // A line that goes on beyond the block, or whose CR may be
            // followed by an LF still unread, waits for more.
            if ((!endFound && !m_buf.atEnd) || (endFound && text[n] == '\r' && n + 1 == avail && !m_buf.atEnd)) {
                if (!Keep(text, n))
                    return m_lost | TEXT_LOST_REST;
                m_buf.pos += n * static_cast<int>(sizeof(Unit));
                Refill(m_reader, m_buf);
                continue;
            }
            if (!Hand(text, n))
                return m_lost;
            int used = n;
            if (endFound)
                used += LineEnd(text, n, avail);
            m_format.finalLineEnd = endFound ? 1 : 0;
            m_buf.pos += used * static_cast<int>(sizeof(Unit));
        }
    }

    unsigned LineEnds() const { return m_ends; }

private:
    // Units up to a line end or the data's end; NUL becomes a blank.  The
    // units of the line are ORed into m_seen on the way.
    int ScanLine(Unit *text, int avail)
    {
        int n = PlainBytes(text, avail, m_seen);
        while (n < avail && !IsLineEnd(static_cast<unsigned>(text[n]))) {
            if (text[n] == 0) {
                text[n] = ' ';
                m_lost |= TEXT_LOST_NUL;
            }
            m_seen |= static_cast<unsigned>(text[n]);
            ++n;
        }
        return n;
    }

    // The form the line is handed on in: a line of 8-bit text that is plain
    // ASCII is its own UTF-8, which the sink takes without converting it.
    TextLineForm LineForm() const
    {
        return m_form == TEXT_LINE_ANSI && !(m_seen & ByteRuns::kHighBits) ? TEXT_LINE_UTF8 : m_form;
    }

    // The units of the line end at n; notes its kind.
    int LineEnd(const Unit *text, int n, int avail)
    {
        if (text[n] == '\n') {
            m_ends |= kEndLf;
            return 1;
        }
        if (n + 1 < avail && text[n + 1] == '\n') {
            m_ends |= kEndCrLf;
            return 2;
        }
        m_ends |= kEndCr;
        return 1;
    }

    // Keeps the start of a line that goes on; a line too long for the text
    // is handed on in pieces.
    bool Keep(const Unit *text, int n)
    {
        const int bytes = n * static_cast<int>(sizeof(Unit));
        if (m_pending.Size() + bytes > static_cast<size_t>(LINE_LENGTH_MAX)) {
            m_lost |= TEXT_LOST_SPLIT;
            // The units kept below were scanned already: they still count
            // for the form of the piece they start.
            const uint64_t seen = m_seen;
            if (!Hand(nullptr, 0))
                return false;
            m_seen = seen;
        }
        if (!m_pending.Append(text, static_cast<size_t>(bytes))) {
            m_lost |= TEXT_LOST_REST;
            return false;
        }
        return true;
    }

    // Decides whether the text is UTF-8 at its first line beyond ASCII: the
    // lines before are plain ASCII, so the text from this line's start (the
    // kept start and the data from m_buf.pos) to the end is checked, and
    // the reading goes on where it was.  False when the reader cannot go
    // back there or memory is short.
    bool Decide()
    {
        m_undecided = false;
        Utf8Check check;
        check.Feed(reinterpret_cast<const unsigned char *>(m_pending.Data()), static_cast<int>(m_pending.Size()));
        check.Feed(reinterpret_cast<const unsigned char *>(m_buf.bytes + m_buf.pos), m_buf.size - m_buf.pos);
        if (check.Valid() && !m_buf.atEnd) {
            char *block = static_cast<char *>(malloc(TEXT_READ_BLOCK));
            bool back = block != nullptr;
            if (back) {
                CheckRest(m_reader, check, block);
                back = ReturnTo(m_reader, m_buf.fileBytes, block);
            }
            free(block);
            if (!back)
                return false;
        }
        if (check.IsUtf8Text()) {
            m_form = TEXT_LINE_UTF8;
            m_format.encoding = TEXT_ENCODING_UTF8;
        }
        return true;
    }

    // Hands on a line: the kept start and the units given; false when the
    // reading is to end.
    bool Hand(const Unit *text, int n)
    {
        if (m_undecided && (m_seen & ByteRuns::kHighBits) && !Decide()) {
            m_lost |= TEXT_LOST_REST;
            return false;
        }
        const void *line = text;
        int bytes = n * static_cast<int>(sizeof(Unit));
        if (m_pending.Size() > 0) {
            if (!Keep(text, n))
                return false;
            line = m_pending.Data();
            bytes = static_cast<int>(m_pending.Size());
        }
        int lines = m_sink.AppendLine(line ? line : "", bytes, LineForm());
        m_pending.Clear();
        m_seen = 0;
        m_lineRead = true;
        if (lines < 0) {
            m_lost |= TEXT_LOST_REST;
            return false;
        }
        if (lines > 1)
            m_lost |= TEXT_LOST_SPLIT;
        return true;
    }

    TextByteReader &m_reader;
    ReadBuffer &m_buf;
    TextLineSink &m_sink;
    TextLineForm m_form;
    bool m_bigEndian;
    TextFileFormat &m_format;
    ByteBlock m_pending{TEXT_READ_BLOCK, LINE_LENGTH_MAX};
    unsigned m_lost = 0;
    unsigned m_ends = 0;
    uint64_t m_seen = 0; // the units of the line so far, ORed
    bool m_lineRead = false;
    bool m_undecided;
};

} // namespace

unsigned TextFile_Read(TextByteReader &reader, TextLineSink &sink, int decodeMode, TextFileFormat &format)
{
    format = TEXT_FORMAT_DEFAULT;
    format.lfOnly = 1;
    ReadBuffer buf;
    if (!buf.bytes)
        return TEXT_LOST_REST;
    Fill(reader, buf);
    buf.pos = ReadMark(reinterpret_cast<unsigned char *>(buf.bytes), buf.size, decodeMode, format);
    const bool utf16 = buf.pos == 2;
    TextLineForm form8 = decodeMode != 0 || buf.pos == 3 ? TEXT_LINE_UTF8 : TEXT_LINE_ANSI;
    bool undecided = false;
    if (form8 == TEXT_LINE_ANSI && !format.bom) {
        bool failed = false;
        const Utf8Verdict verdict = FirstBlockVerdict(reader, buf, failed);
        if (failed)
            return TEXT_LOST_REST;
        undecided = verdict == Utf8Verdict::kUndecided;
        if (verdict == Utf8Verdict::kUtf8) {
            format.encoding = TEXT_ENCODING_UTF8;
            form8 = TEXT_LINE_UTF8;
        }
    }
    buf.swapped = buf.pos;

    unsigned lost;
    unsigned ends;
    if (utf16) {
        LineReader<wchar_t> lines(reader, buf, sink, TEXT_LINE_UTF16, format.encoding == TEXT_ENCODING_UTF16BE,
                                  format);
        lost = lines.Run();
        ends = lines.LineEnds();
    } else {
        LineReader<char> lines(reader, buf, sink, form8, false, format, undecided);
        lost = lines.Run();
        ends = lines.LineEnds();
    }
    // The text is written with CR LF when the file had any, else with LF.
    if (ends & kEndCrLf)
        format.lfOnly = 0;
    if (ends & (format.lfOnly ? kEndCr : kEndLf | kEndCr))
        lost |= TEXT_LOST_LINE_ENDS;
    return lost;
}

namespace {

// The writer gets the text in blocks of about this size.
const size_t kWriteBlock = 1024 * 1024;
// A block of converted lines grows as far as its longest line needs.
const size_t kConvertedMost = SIZE_MAX;
// A text of TEXT_WRITE_THREADED_LINES lines or more is converted by
// threads of their own, a batch of lines at a time, while the calling
// thread writes the converted batches in order.
const int kBatchLines = 16384;
// Converting threads at most: beyond them the writing is what takes the time.
const int kConvertersMax = 3;

// How every line is written.
struct LineForm {
    int flags;             // the line store's conversion: TEXT_UTF8, TEXT_UTF16 or 0 (8-bit)
    const char *lineEnd;   // in the text's encoding
    size_t lineEndSize;
    bool swapUnits;        // big-endian UTF-16
    bool finalLineEnd;     // the last line too ends with the line end
    int count;             // lines of the text
};

// Converts lines from `first` on, with their line ends, into the emptied
// block until `end` or until the block holds a write block's worth; the
// line after the last one converted, -1 when memory ran short.
int ConvertLines(TextLineSource &source, int first, int end, const LineForm &form, ByteBlock &block)
{
    block.Clear();
    int line = first;
    for (; line < end && block.Size() < kWriteBlock; ++line) {
        int length = 0;
        const char *text = source.GetLineUtf8(line, length);
        if (!text)
            length = 0;
        // The converted line, its line end and the converter's terminator.
        char *out = block.Reserve(CLineStore::ConvertedSizeMax(length, form.flags) + form.lineEndSize);
        if (!out)
            return -1;
        size_t bytes = length > 0 ? static_cast<size_t>(CLineStore::ConvertUtf8(text, length, form.flags, out)) : 0;
        if (line + 1 < form.count || form.finalLineEnd) {
            ByteRuns::Copy(out + bytes, form.lineEnd, static_cast<int>(form.lineEndSize));
            bytes += form.lineEndSize;
        }
        if (form.swapUnits)
            SwapUnits(out, bytes);
        block.Commit(bytes);
    }
    return line;
}

// Converts and writes the lines on the calling thread alone.
bool WriteLines(TextLineSource &source, TextByteWriter &writer, const LineForm &form)
{
    ByteBlock block(kWriteBlock * 2, kConvertedMost);
    for (int line = 0; line < form.count;) {
        line = ConvertLines(source, line, form.count, form, block);
        if (line < 0)
            return false;
        writer.Write(block.Data(), static_cast<int>(block.Size()));
    }
    return true;
}

// The lines of a big text converted by several threads and written in
// order by the calling thread.  Batch b of kBatchLines lines goes to
// converter b % converters and through slot b % slots, so that each slot
// serves one converter and the writer takes the slots in turn; a batch of
// long lines passes its slot in several blocks.
class ParallelWrite {
public:
    ParallelWrite(TextLineSource &source, const LineForm &form) : m_source(source), m_form(form) {}
    ~ParallelWrite() { Stop(); }
    ParallelWrite(const ParallelWrite &) = delete;
    ParallelWrite &operator=(const ParallelWrite &) = delete;

    // Starts up to `converters` threads; false when none started.
    bool Start(int converters)
    {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!m_stop)
            return false;
        for (int i = 0; i < converters; ++i) {
            Slot *pair = &m_slots[2 * i];
            if (!OpenSlot(pair[0]) || !OpenSlot(pair[1]))
                break;
            m_starts[i] = {this, i};
            m_threads[i] = CreateThread(nullptr, 0, &ParallelWrite::Run, &m_starts[i], CREATE_SUSPENDED, nullptr);
            if (!m_threads[i])
                break;
            ++m_converters;
        }
        // Every thread learns the count before it takes its first batch.
        for (int i = 0; i < m_converters; ++i)
            ResumeThread(m_threads[i]);
        return m_converters > 0;
    }

    // Writes the converted batches in order; false when memory ran short
    // in a converter (what came before is written).
    bool Write(TextByteWriter &writer)
    {
        for (int batch = 0; batch < Batches(); ++batch) {
            Slot &slot = SlotOf(batch);
            for (bool last = false; !last;) {
                WaitForSingleObject(slot.filled, INFINITE);
                if (slot.failed)
                    return false;
                writer.Write(slot.block.Data(), static_cast<int>(slot.block.Size()));
                last = slot.last;
                SetEvent(slot.free);
            }
        }
        return true;
    }

private:
    struct Slot {
        ByteBlock block{kWriteBlock * 2, kConvertedMost};
        HANDLE free = nullptr;   // the writer is done with the block (set at first)
        HANDLE filled = nullptr; // the converter filled it
        bool last = false;       // the block ends its batch
        bool failed = false;     // memory ran short
    };

    static bool OpenSlot(Slot &slot)
    {
        slot.free = CreateEventA(nullptr, FALSE, TRUE, nullptr);
        slot.filled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        return slot.free && slot.filled;
    }

    // What a converting thread starts with.
    struct ThreadStart {
        ParallelWrite *self;
        int converter;
    };

    static DWORD WINAPI Run(void *start)
    {
        const ThreadStart &thread = *static_cast<ThreadStart *>(start);
        thread.self->Convert(thread.converter);
        return 0;
    }

    int Batches() const { return (m_form.count + kBatchLines - 1) / kBatchLines; }
    Slot &SlotOf(int batch) { return m_slots[batch % (2 * m_converters)]; }

    void Convert(int converter)
    {
        for (int batch = converter; batch < Batches(); batch += m_converters) {
            Slot &slot = SlotOf(batch);
            const int end = batch + 1 < Batches() ? (batch + 1) * kBatchLines : m_form.count;
            for (int line = batch * kBatchLines; line < end;) {
                const HANDLE waits[2] = {slot.free, m_stop};
                if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    // Stopped (nobody waits then), or the wait failed: the
                    // writer must not wait for this block in vain.
                    slot.failed = true;
                    SetEvent(slot.filled);
                    return;
                }
                line = ConvertLines(m_source, line, end, m_form, slot.block);
                slot.failed = line < 0;
                slot.last = line == end;
                SetEvent(slot.filled);
                if (line < 0)
                    return;
            }
        }
    }

    // Ends the threads (at once when the writing stopped early) and closes
    // the handles.
    void Stop()
    {
        if (m_stop)
            SetEvent(m_stop);
        for (int i = 0; i < m_converters; ++i) {
            WaitForSingleObject(m_threads[i], INFINITE);
            CloseHandle(m_threads[i]);
        }
        for (Slot &slot : m_slots) {
            if (slot.free)
                CloseHandle(slot.free);
            if (slot.filled)
                CloseHandle(slot.filled);
        }
        if (m_stop)
            CloseHandle(m_stop);
    }

    TextLineSource &m_source;
    const LineForm &m_form;
    HANDLE m_stop = nullptr; // set when the writer stopped
    HANDLE m_threads[kConvertersMax] = {};
    ThreadStart m_starts[kConvertersMax] = {};
    Slot m_slots[2 * kConvertersMax];
    int m_converters = 0;
};

// Threads worth converting with beside the writing one.
int ConverterCount()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const int others = static_cast<int>(system.dwNumberOfProcessors) - 1;
    return others < 1 ? 1 : others > kConvertersMax ? kConvertersMax : others;
}

} // namespace

bool TextFile_Write(TextLineSource &source, TextByteWriter &writer, const TextFileFormat &format)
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
    const bool utf16 = encoding == TEXT_ENCODING_UTF16LE || encoding == TEXT_ENCODING_UTF16BE;
    static const char kLineEnds[2][2][5] = {{"\r\n", "\r\0\n\0"}, {"\n", "\n\0"}};
    LineForm form;
    form.flags = utf16 ? TEXT_UTF16 : encoding == TEXT_ENCODING_UTF8 ? TEXT_UTF8 : 0;
    form.lineEnd = kLineEnds[format.lfOnly ? 1 : 0][utf16 ? 1 : 0];
    form.lineEndSize = (format.lfOnly ? 1 : 2) * (utf16 ? 2 : 1);
    form.swapUnits = encoding == TEXT_ENCODING_UTF16BE;
    form.finalLineEnd = format.finalLineEnd != 0;
    form.count = source.GetLineCount();
    if (form.count >= TEXT_WRITE_THREADED_LINES) {
        ParallelWrite parallel(source, form);
        if (parallel.Start(ConverterCount()))
            return parallel.Write(writer);
    }
    return WriteLines(source, writer, form);
}
