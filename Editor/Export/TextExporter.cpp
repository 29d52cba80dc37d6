/*
 * Drives an export from text units to sink bytes. Open takes the sink and has the derived class
 * write its head; Write decodes one character at a time, announces colour changes, expands tabs
 * and hands the rest to the derived class; Close writes the tail and releases the sink. Output
 * gathers in m_buffer, and once the sink takes too little, m_failed turns further output away
 * until the next Open. The colour table belongs to the exporter and stays in place from one
 * document to the next.
 */
#include "Editor/Export/TextExporter.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The table grows by this many entries at a time.
const int kColorStep = 8;
const ExporterColor kDefaultColor = {0x000000, 0xFFFFFF, 0};

// A COLORREF (0x00BBGGRR) as 0xRRGGBB; -1 (no colour) as white.
DWORD ToRgb(COLORREF color)
{
    if (color == static_cast<COLORREF>(-1))
        return 0xFFFFFF;
    // Swaps red and blue: 0x000080FF becomes 0xFF8000.
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

int ExporterFileWrite(void *file, const void *bytes, int count)
{
    // A negative count would turn into a huge size_t in the call below.
    if (count <= 0)
        return 0;
    return static_cast<int>(fwrite(bytes, 1, static_cast<size_t>(count), static_cast<FILE *>(file)));
}

void ExporterFileClose(void *file)
{
    fclose(static_cast<FILE *>(file));
}

CTextExporter::CTextExporter()
    : m_entry(0), m_style(0), m_sink(nullptr), m_colors(nullptr), m_capacity(0), m_column(0), m_tabWidth(4),
      m_close(nullptr), m_write(nullptr), m_failed(false), m_pending(0)
{
    // Allocates the first eight entries, so that entry 0 normally exists before the caller sets a
    // colour; if memory is short, Color falls back to kDefaultColor.
    SetColor(0, RGB(0, 0, 0), RGB(255, 255, 255), 0);
}

CTextExporter::~CTextExporter()
{
    // The derived part is already gone here, so PutTail cannot be called. An exporter destroyed
    // while open closes its sink without a tail; call Close first for a complete document.
    ReleaseSink();
    free(m_colors);
}

int CTextExporter::SetColor(int index, COLORREF text, COLORREF background, int style)
{
    if (index < 0 || index > 255)
        return 0;
    if (index >= m_capacity) {
        // Rounds up to whole steps: index 8 gives (8 / 8 + 1) * 8 = 16 entries.
        const int capacity = (index / kColorStep + 1) * kColorStep;
        ExporterColor *grown =
            static_cast<ExporterColor *>(realloc(m_colors, static_cast<size_t>(capacity) * sizeof(ExporterColor)));
        // The members are still untouched here, so the old table stays valid when realloc fails.
        if (!grown)
            return 0;
        for (int i = m_capacity; i < capacity; ++i)
            grown[i] = kDefaultColor;
        m_colors = grown;
        m_capacity = capacity;
    }
    m_colors[index].text = ToRgb(text);
    m_colors[index].background = ToRgb(background);
    m_colors[index].style = style < 0 ? 0 : style;
    return 1;
}

int CTextExporter::SetTabWidth(int width)
{
    const int previous = m_tabWidth;
    // PutTab relies on this range: it divides by the width and takes at most 32 blanks from its
    // string.
    m_tabWidth = width < 1 ? 1 : width > 32 ? 32 : width;
    return previous;
}

const ExporterColor &CTextExporter::Color(int index) const
{
    if (index >= 0 && index < m_capacity)
        return m_colors[index];
    return m_capacity > 0 ? m_colors[0] : kDefaultColor;
}

int CTextExporter::OpenFile(const char *path)
{
    // The open document is finished before fopen truncates the new file, which may have the same
    // path.
    Close();
    return OpenStream(path ? fopen(path, "wb") : nullptr);
}

int CTextExporter::OpenFileW(const wchar_t *path)
{
    Close();
    return OpenStream(path ? _wfopen(path, L"wb") : nullptr);
}

int CTextExporter::OpenStream(FILE *file)
{
    if (!file)
        return 0;
    // Our own buffer collects the output; the runtime's would only hide a
    // failed write until the file is closed.
    setvbuf(file, nullptr, _IONBF, 0);
    // A failing Open has closed the file through the close callback.
    return Open(file, ExporterFileWrite, ExporterFileClose);
}

int CTextExporter::Open(void *sink, ExporterWriteFn write, ExporterCloseFn close)
{
    if (IsOpen())
        Close();
    if (!sink)
        return 0;
    m_sink = sink;
    m_write = write;
    m_close = close;
    // Without a write callback the exporter counts as failed from the start: the head is refused,
    // the sink is closed and the null pointer is never called.
    m_failed = !write;
    m_pending = 0;
    m_column = 0;
    m_entry = 0;
    m_style = 0;
    // Flushing the head at once lets a sink that takes nothing fail in Open instead of at the
    // first line.
    if (!PutHead() || !Flush()) {
        ReleaseSink();
        return 0;
    }
    return 1;
}

int CTextExporter::Close()
{
    if (!IsOpen())
        return 0;
    // After an earlier short write the tail is refused too, so Close also reports failures that
    // happened during Write.
    const bool written = PutTail() && Flush();
    ReleaseSink();
    return written ? 1 : 0;
}

void CTextExporter::ReleaseSink()
{
    if (m_sink && m_close)
        m_close(m_sink);
    m_sink = nullptr;
    m_write = nullptr;
    m_close = nullptr;
    m_pending = 0;
}

int CTextExporter::Write(const void *text, int length, const unsigned char *attributes, int endOfLine,
                         int encoding)
{
    if (!IsOpen() || encoding < EXPORT_TEXT_8BIT || encoding > EXPORT_TEXT_UTF8)
        return 0;
    if (!text)
        length = 0;
    else if (length < 0)
        length = static_cast<int>(encoding == EXPORT_TEXT_UTF16 ? wcslen(static_cast<const wchar_t *>(text))
                                                                : strlen(static_cast<const char *>(text)));
    bool written = true;
    for (int index = 0; index < length && written;) {
        unsigned codePoint = 0;
        const int used = NextCharacter(text, index, length, encoding, codePoint);
        // The colour is taken at the character's first unit; entries for its remaining units are
        // skipped.
        written = PutUnit(codePoint, attributes, index);
        index += used;
    }
    if (written && endOfLine) {
        written = PutLineEnd();
        m_column = 0;
    }
    // Flush stands first so that it runs even after a failed piece. It also leaves the buffer
    // empty between calls.
    return Flush() && written ? 1 : 0;
}

int CTextExporter::NextCharacter(const void *text, int index, int length, int encoding, unsigned &codePoint)
{
    if (encoding == EXPORT_TEXT_UTF8)
        return DecodeUtf8(static_cast<const unsigned char *>(text) + index, length - index, codePoint);
    if (encoding == EXPORT_TEXT_8BIT) {
        codePoint = static_cast<const unsigned char *>(text)[index];
        return 1;
    }
    const wchar_t *units = static_cast<const wchar_t *>(text);
    codePoint = units[index];
    // A surrogate pair is one character.
    if (codePoint >= 0xD800 && codePoint < 0xDC00 && index + 1 < length && units[index + 1] >= 0xDC00 &&
        units[index + 1] < 0xE000) {
        // The units 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[index + 1] - 0xDC00);
        return 2;
    }
    return 1;
}

int CTextExporter::DecodeUtf8(const unsigned char *text, int length, unsigned &codePoint)
{
    const unsigned char lead = text[0];
    codePoint = lead;
    int more = 0;
    unsigned value = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
    }
    // A sequence cut off by the end of the text yields its lead byte alone; the bytes after it are
    // then decoded by themselves.
    if (more == 0 || more >= length)
        return 1;
    for (int i = 1; i <= more; ++i) {
        if (!IsContinuation(text[i]))
            return 1;
        // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
        value = value << 6 | (text[i] & 0x3F);
    }
    if (value > 0x10FFFF)
        return 1;
    codePoint = value;
    return more + 1;
}

bool CTextExporter::PutUnit(unsigned codePoint, const unsigned char *attributes, int index)
{
    if (attributes) {
        const int entry = attributes[index] < m_capacity ? attributes[index] : 0;
        // PutEntryChange has to update m_entry itself, or the change would be written again before
        // the next character.
        if (entry != m_entry && !PutEntryChange(entry))
            return false;
    }
    if (codePoint == '\t')
        return PutTab();
    ++m_column;
    return PutCharacter(codePoint);
}

bool CTextExporter::PutTab()
{
    static const char kBlanks[] = "                                "; // 32, the widest tab
    // With width 4, column 5 gives 3 blanks and column 8 a full 4. The column carries over between
    // Write calls until a line ends.
    const int blanks = m_tabWidth - m_column % m_tabWidth;
    m_column += blanks;
    return Put(kBlanks, blanks);
}

// The two orders mirror each other so that tags nest: style 5 opens underline, then bold, and
// closes bold, then underline.
bool CTextExporter::PutStyleTags(int style, const char *const tags[3], bool opening)
{
    static const int kClosingOrder[3] = {0, 1, 2};
    static const int kOpeningOrder[3] = {2, 1, 0};
    const int *order = opening ? kOpeningOrder : kClosingOrder;
    for (int i = 0; i < 3; ++i)
        if ((style & 1 << order[i]) && !PutText(tags[order[i]]))
            return false;
    return true;
}

bool CTextExporter::Put(const char *bytes, int count)
{
    if (m_failed)
        return false;
    // With 2040 bytes pending, 20 more do not fit into 2048: the buffer is sent first, which keeps
    // the order even for a piece too large to be buffered.
    if (m_pending + count > static_cast<int>(sizeof m_buffer)) {
        if (!Flush())
            return false;
        if (count > static_cast<int>(sizeof m_buffer))
            return Send(bytes, count);
    }
    memcpy(m_buffer + m_pending, bytes, static_cast<size_t>(count));
    m_pending += count;
    return true;
}

bool CTextExporter::PutText(const char *text)
{
    return Put(text, static_cast<int>(strlen(text)));
}

bool CTextExporter::PutFormat(const char *format, ...)
{
    char piece[96];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    // vsnprintf returns the full length needed, so a piece of 96 characters or more is refused
    // whole instead of being written cut off. Formats have to stay below that.
    return length >= 0 && length < static_cast<int>(sizeof piece) && Put(piece, length);
}

bool CTextExporter::Send(const char *bytes, int count)
{
    if (m_write(m_sink, bytes, count) != count)
        m_failed = true;
    return !m_failed;
}

bool CTextExporter::Flush()
{
    if (m_failed)
        return false;
    const int pending = m_pending;
    // Reset before sending, so that bytes the sink refused are not offered a second time.
    m_pending = 0;
    return pending == 0 || Send(m_buffer, pending);
}
