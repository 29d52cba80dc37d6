#include "Editor/Edit/LineStore.h"

#include "Editor/Edit/AnsiCodePage.h"
#include "Editor/Edit/BlockPrefetch.h"
#include "Editor/Edit/ByteRuns.h"
#include "TextLib/Utf.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const int kInitialCapacity = 512;
const int kShrinkLimit = 4096;
const int kGrowthExtra = 512;
// The scratch buffer a store starts with and keeps between long lines.
const size_t kScratchKeep = 4096;
// Room beyond a line's bytes: padding of a cut, a terminator.
const int kScratchSlack = 16;
// Appended lines are cut from chunks of this size; a record larger than a
// sixteenth of it gets a heap block of its own.
const size_t kChunkSize = 1024 * 1024;
const size_t kChunkRecordMax = kChunkSize / 16;
// A line array larger than this moves from the heap into pages reserved
// for it, so that a big text grows it without copying it again and again.
const size_t kHeapArrayMax = 1024 * 1024;
// Where address space is scarce (32-bit) the reservation is twice the
// array, at least this; a 64-bit store reserves room for its most lines.
const size_t kReserveMin = 64 * 1024 * 1024;
const size_t kPage = 4096;

// A record of its own gets a heap block with room for the width, rounded
// up as the heap rounds it anyway, so that a line that is typed into grows
// in place for a while.
size_t HeapBlockSize(int length)
{
    return (CLineStore::BlockSize(length) + CLineStore::WIDTH_BYTES + 15) & ~(size_t)15;
}

size_t RoundUpPage(size_t bytes)
{
    return (bytes + kPage - 1) & ~(kPage - 1);
}

// Bytes of pages to reserve for an array of `bytes` that can grow to `most`.
size_t ArrayReserve(size_t bytes, size_t most)
{
    size_t reserve = most;
    if (sizeof(void *) < 8) {
        const size_t ample = bytes < kReserveMin / 2 ? kReserveMin : bytes * 2;
        if (ample < most)
            reserve = ample;
    }
    return RoundUpPage(reserve > bytes ? reserve : bytes);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether a text is plain ASCII without tabs, as wide as it is long.
bool IsPlain(const char *text, int length)
{
    for (int i = 0; i < length; ++i)
        if ((unsigned char)text[i] >= 0x80 || text[i] == '\t')
            return false;
    return true;
}

// Where a record whose text is not plain keeps its width: after its block.
char *WidthBytes(const TextLine *line)
{
    return (char *)line + CLineStore::BlockSize(line->length);
}

// Bytes of the character at text (a plain byte without a call, so that long
// lines walk fast).
int CharLength(const char *text, int rest)
{
    return (unsigned char)*text < 0x80 ? 1 : Utf8_SequenceLengthN(text, rest);
}

// Units of the line break at `at` (LF, CR LF, CR CR LF or a lone CR), 0
// when none stands there.
template <class UnitAt> int BreakUnits(UnitAt unit, int at, int end)
{
    if (at >= end)
        return 0;
    if (unit(at) == '\n')
        return 1;
    if (unit(at) != '\r')
        return 0;
    if (at + 2 < end && unit(at + 1) == '\r' && unit(at + 2) == '\n')
        return 3;
    return at + 1 < end && unit(at + 1) == '\n' ? 2 : 1;
}

// A zero line handed out for indexes outside the text; nobody writes to it.
const TextLine s_emptyLine = {};

} // namespace

// Walks a text of any form piece by piece; pieces end at CR, LF, CR LF or
// CR CR LF.  Positions count bytes (8-bit forms) or units (UTF-16).
class CLineStore::PieceReader {
public:
    PieceReader(const void *text, int length, int flags)
        : m_bytes((const char *)text), m_units((const wchar_t *)text), m_wide((flags & TEXT_UTF16) != 0),
          m_utf8(!m_wide && (flags & TEXT_UTF8) != 0), m_pos(0), m_end(m_wide ? length / 2 : length),
          m_searchedFrom(-1), m_break(-1)
    {
    }

    bool Wide() const { return m_wide; }
    bool Utf8() const { return m_utf8; }
    bool AtEnd() const { return m_pos >= m_end; }
    bool AtBreak() const { return !AtEnd() && IsBreakUnit(m_pos); }
    int Pos() const { return m_pos; }
    void Seek(int pos) { m_pos = pos; }
    const char *Bytes() const { return m_bytes + m_pos; }

    bool HasBreak() const { return NextBreak(0) < m_end; }

    // Units up to the next break or the end.
    int PieceRest() const { return NextBreak(m_pos) - m_pos; }

    void SkipBreak()
    {
        m_pos += BreakUnits([this](int i) { return Unit(i); }, m_pos, m_end);
    }

    // The next character of the piece (not a break) and its units.
    unsigned Next(int &units) const
    {
        if (!m_wide) {
            units = 1;
            return AnsiCodePage_ToUnicode((unsigned char)m_bytes[m_pos]);
        }
        unsigned unit = (unsigned short)m_units[m_pos];
        if (unit >= 0xD800 && unit < 0xDC00 && m_pos + 1 < m_end) {
            unsigned low = (unsigned short)m_units[m_pos + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                units = 2;
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        units = 1;
        return unit;
    }

    void Advance(int units) { m_pos += units; }

private:
    unsigned Unit(int i) const { return m_wide ? (unsigned short)m_units[i] : (unsigned char)m_bytes[i]; }
    // The first break at or after from, or the end.  The last break found
    // is kept, so that asking whether the text has a break and then how
    // long its first piece is scans its bytes once.
    int NextBreak(int from) const
    {
        if (m_searchedFrom >= 0 && m_searchedFrom <= from && from <= m_break)
            return m_break;
        int i = from;
        if (m_wide) {
            while (i < m_end && !IsBreakUnit(i))
                ++i;
        } else {
            i += ByteRuns::FindBreak(m_bytes + from, m_end - from);
        }
        m_searchedFrom = from;
        m_break = i;
        return i;
    }
    bool IsBreakUnit(int i) const
    {
        unsigned u = Unit(i);
        return u == '\r' || u == '\n';
    }

    const char *m_bytes;
    const wchar_t *m_units;
    bool m_wide;
    bool m_utf8;
    int m_pos;
    int m_end;
    mutable int m_searchedFrom; // where the kept break was searched from, -1: none
    mutable int m_break;
};

CLineStore::CLineStore(int maxLineLength, int maxLineCount)
    : m_lines((TextLine **)calloc(kInitialCapacity + 1, sizeof(TextLine *))), m_arrayReserved(0),
      m_arrayCommitted(0), m_capacity(kInitialCapacity),
      m_count(0), m_maxLineLength(maxLineLength < LINE_LENGTH_MAX ? maxLineLength : LINE_LENGTH_MAX),
      m_maxLineCount(maxLineCount), m_scratch((char *)malloc(kScratchKeep)), m_scratchSize(m_scratch ? kScratchKeep : 0),
      m_chunks(nullptr), m_chunkCount(0), m_chunkCapacity(0), m_chunkNext(nullptr), m_chunkRest(0), m_widest(0),
      m_notOwned(false), m_tabWidth(4), m_memoryLimit(DefaultMemoryLimit()), m_memoryBytes(0), m_listener(nullptr),
      m_recolourFirst(0), m_recolourLast(-1), m_bulkAppend(false), m_prefetch(nullptr)
{
}

CLineStore::~CLineStore()
{
    EndBulkAppend();
    if (!m_notOwned) {
        for (int i = m_count - 1; i >= 0; --i)
            FreeLine(m_lines[i]);
        FreeChunks();
    }
    free(m_chunks);
    FreeArray();
    free(m_scratch);
}

size_t CLineStore::BlockSize(int length)
{
    return offsetof(TextLine, text) + (size_t)length + 1;
}

int CLineStore::DisplayWidth(const TextLine *line)
{
    if (!(line->flags & LINE_WIDE))
        return line->length;
    int width;
    memcpy(&width, WidthBytes(line), WIDTH_BYTES);
    return width;
}

int CLineStore::ColumnToByte(int column, const char *text, int length, int tabWidth)
{
    int offset = 0;
    int reached = 0;
    while (reached < column && offset < length) {
        if (text[offset] == '\t') {
            reached += tabWidth - reached % tabWidth;
            ++offset;
        } else {
            ++reached;
            offset += CharLength(text + offset, length - offset);
        }
    }
    return offset;
}

int CLineStore::ByteToColumn(int offset, const char *text, int length, int tabWidth)
{
    return AdvanceColumn(0, text, offset < length ? offset : length, tabWidth);
}

int CLineStore::BreakLength(const char *text, int length, int at)
{
    return BreakUnits([text](int i) { return (unsigned char)text[i]; }, at, length);
}

int CLineStore::AdvanceColumn(int column, const char *text, int length, int tabWidth)
{
    for (int i = 0; i < length;) {
        if (text[i] == '\t') {
            column += tabWidth - column % tabWidth;
            ++i;
        } else {
            ++column;
            i += CharLength(text + i, length - i);
        }
    }
    return column;
}

int CLineStore::MeasureIndent(const char *text, int length, int tabWidth)
{
    int column = 0;
    for (int i = 0; i < length && IsBlank(text[i]); ++i)
        column += text[i] == '\t' ? tabWidth - column % tabWidth : 1;
    return column;
}

TextLine *CLineStore::NewLine(const char *text, int length)
{
    if (length < 0)
        length = 0;
    // Large records count against the memory limit, the many small ones
    // of edited lines do not.
    const size_t size = HeapBlockSize(length);
    const bool large = size > kChunkRecordMax;
    TextLine *line = !large || MayTake(size) ? (TextLine *)malloc(size) : nullptr;
    if (!line)
        return nullptr;
    if (large)
        m_memoryBytes += size;
    return FillLine(line, text, length);
}

TextLine *CLineStore::NewChunkLine(const char *text, int length)
{
    if (length < 0)
        length = 0;
    // The record takes room for its width only when its text needs it.
    const size_t size = BlockSize(length);
    if (size + WIDTH_BYTES > kChunkRecordMax)
        return NewLine(text, length);
    if (size + WIDTH_BYTES > m_chunkRest && !AddChunk())
        return nullptr;
    TextLine *line = FillLine((TextLine *)m_chunkNext, text, length);
    const size_t used = size + (line->flags & LINE_WIDE ? WIDTH_BYTES : 0);
    m_chunkNext += used;
    m_chunkRest -= used;
    return line;
}

TextLine *CLineStore::FillLine(TextLine *line, const char *text, int length) const
{
    // The fields and the terminator start as zeros; the text, which runs on
    // past the record's two-byte array, is copied.
    char *const bytes = (char *)line + offsetof(TextLine, text);
    memset(line, 0, offsetof(TextLine, text));
    bytes[length] = 0;
    line->length = length;
    // Plain ASCII without tabs is as wide as it is long: measured while it
    // is copied.
    bool tab = false;
    const int plain = ByteRuns::CopyAscii(bytes, text, length, tab);
    if (plain == length && !tab)
        return line;
    ByteRuns::Copy(bytes + plain, text + plain, length - plain);
    const int width = ByteToColumn(length, line->text, length, m_tabWidth);
    line->flags = LINE_WIDE;
    memcpy(WidthBytes(line), &width, WIDTH_BYTES);
    return line;
}

void CLineStore::MeasureWidth(TextLine *line) const
{
    if (IsPlain(line->text, line->length)) {
        line->flags &= ~LINE_WIDE;
        return;
    }
    const int width = ByteToColumn(line->length, line->text, line->length, m_tabWidth);
    line->flags |= LINE_WIDE;
    memcpy(WidthBytes(line), &width, WIDTH_BYTES);
}

void CLineStore::NoteWidth(const TextLine *line)
{
    const int width = DisplayWidth(line);
    if (width > m_widest)
        m_widest = width;
}

void CLineStore::RemeasureWidths()
{
    m_widest = 0;
    for (int i = 0; i < m_count; ++i) {
        TextLine *line = m_lines[i];
        // A plain line is as wide as it is long at any tab width.
        if (line->flags & LINE_WIDE)
            MeasureWidth(line);
        NoteWidth(line);
    }
}

bool CLineStore::ReserveScratch(long long bytes)
{
    const long long limit = (long long)m_maxLineLength * 3 + kScratchSlack;
    bytes += kScratchSlack;
    if (bytes > limit)
        bytes = limit;
    if ((size_t)bytes <= m_scratchSize)
        return true;
    char *grown = (char *)realloc(m_scratch, (size_t)bytes);
    if (!grown)
        return false;
    m_scratch = grown;
    m_scratchSize = (size_t)bytes;
    return true;
}

void CLineStore::TrimScratch()
{
    if (m_scratchSize <= kScratchKeep)
        return;
    char *small = (char *)realloc(m_scratch, kScratchKeep);
    if (small) {
        m_scratch = small;
        m_scratchSize = kScratchKeep;
    }
}

bool CLineStore::AddChunk()
{
    if (m_chunkCount == m_chunkCapacity) {
        const int capacity = m_chunkCapacity ? m_chunkCapacity * 2 : 16;
        char **chunks = (char **)realloc(m_chunks, capacity * sizeof(char *));
        if (!chunks)
            return false;
        m_chunks = chunks;
        m_chunkCapacity = capacity;
    }
    char *chunk = MayTake(kChunkSize) ? NewChunk() : nullptr;
    if (!chunk)
        return false;
    m_memoryBytes += kChunkSize;
    // The chunks stay ordered by address for ChunkOf.
    int at = m_chunkCount;
    while (at > 0 && (uintptr_t)m_chunks[at - 1] > (uintptr_t)chunk)
        --at;
    memmove(m_chunks + at + 1, m_chunks + at, (m_chunkCount - at) * sizeof(char *));
    m_chunks[at] = chunk;
    ++m_chunkCount;
    m_chunkNext = chunk;
    m_chunkRest = kChunkSize;
    return true;
}

char *CLineStore::NewChunk()
{
    if (m_bulkAppend && !m_prefetch && m_chunkCount > 0) {
        m_prefetch = new (std::nothrow) CBlockPrefetch(kChunkSize);
        // Without the thread the chunks are made here, as at other times.
        if (m_prefetch && !m_prefetch->Start(CBlockPrefetch::ThreadCount())) {
            delete m_prefetch;
            m_prefetch = nullptr;
            m_bulkAppend = false;
        }
    }
    char *chunk = m_prefetch ? m_prefetch->Take() : nullptr;
    return chunk ? chunk : (char *)malloc(kChunkSize);
}

void CLineStore::EndBulkAppend()
{
    m_bulkAppend = false;
    delete m_prefetch;
    m_prefetch = nullptr;
}

bool CLineStore::InChunk(const TextLine *line) const
{
    const uintptr_t address = (uintptr_t)line;
    int low = 0;
    int high = m_chunkCount;
    // The last chunk starting at or before the address.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if ((uintptr_t)m_chunks[middle] <= address)
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 && address - (uintptr_t)m_chunks[low - 1] < kChunkSize;
}

void CLineStore::FreeChunks()
{
    for (int i = 0; i < m_chunkCount; ++i)
        free(m_chunks[i]);
    m_memoryBytes -= (unsigned long long)m_chunkCount * kChunkSize;
    m_chunkCount = 0;
    m_chunkNext = nullptr;
    m_chunkRest = 0;
}

void CLineStore::FreeLine(TextLine *line)
{
    if (!line)
        return;
    SetLineColours(line, nullptr);
    SetSideValue(m_userValues, LINE_USER_VALUE, line, 0);
    SetSideValue(m_misspelt, LINE_MISSPELT, line, 0);
    // A record in a chunk goes with its chunk, when the store is emptied.
    if (InChunk(line))
        return;
    const size_t size = HeapBlockSize(line->length);
    if (size > kChunkRecordMax)
        m_memoryBytes -= size;
    free(line);
}

const TextLine *CLineStore::GetLine(int index) const
{
    return (index >= 0 && index < m_count) ? m_lines[index] : &s_emptyLine;
}

void CLineStore::MarkRecolour(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_lines[index]->flags |= LINE_RECOLOUR;
    if (m_recolourFirst > m_recolourLast) {
        m_recolourFirst = m_recolourLast = index;
        return;
    }
    if (index < m_recolourFirst)
        m_recolourFirst = index;
    if (index > m_recolourLast)
        m_recolourLast = index;
}

bool CLineStore::TakeRecolourSpan(int &first, int &last)
{
    first = m_recolourFirst;
    last = m_recolourLast < m_count ? m_recolourLast : m_count - 1;
    m_recolourFirst = 0;
    m_recolourLast = -1;
    return first <= last;
}

TextLine *CLineStore::GetLineForUpdate(int index) const
{
    return (index >= 0 && index < m_count) ? m_lines[index] : nullptr;
}

const char *CLineStore::GetLineText(int index, int *length) const
{
    if ((unsigned)index >= (unsigned)m_count) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = m_lines[index]->length;
    return m_lines[index]->text;
}

int CLineStore::GetLineLength(int index) const
{
    return DisplayWidth(GetLine(index));
}

int CLineStore::GetIndentWidth(int index) const
{
    const TextLine *line = GetLine(index);
    return MeasureIndent(line->text, line->length, m_tabWidth);
}

int CLineStore::LineUserValue(int index, bool set, int value)
{
    TextLine *line = GetLineForUpdate(index);
    if (!line)
        return 0;
    const int old = (int)SideValue(m_userValues, LINE_USER_VALUE, line);
    if (set && !SetSideValue(m_userValues, LINE_USER_VALUE, line, (uintptr_t)(unsigned)value))
        MessageBeep(MB_OK); // memory is short: the line keeps its value
    return old;
}

unsigned char *CLineStore::LineColours(const TextLine *line) const
{
    return (unsigned char *)SideValue(m_colours, LINE_COLOURED, line);
}

bool CLineStore::SetLineColours(TextLine *line, unsigned char *colours)
{
    free(LineColours(line));
    SetSideValue(m_colours, LINE_COLOURED, line, 0);
    if (SetSideValue(m_colours, LINE_COLOURED, line, (uintptr_t)colours))
        return true;
    free(colours);
    return false;
}

int CLineStore::MisspeltCount(const TextLine *line) const
{
    return (int)SideValue(m_misspelt, LINE_MISSPELT, line);
}

bool CLineStore::SetMisspeltCount(TextLine *line, int count)
{
    return SetSideValue(m_misspelt, LINE_MISSPELT, line, (uintptr_t)(unsigned)count);
}

uintptr_t CLineStore::SideValue(const CRecordMap &map, unsigned char bit, const TextLine *line) const
{
    uintptr_t value = 0;
    if (line->flags & bit)
        map.Find(line, value);
    return value;
}

bool CLineStore::SetSideValue(CRecordMap &map, unsigned char bit, TextLine *line, uintptr_t value)
{
    uintptr_t old;
    if (value == 0) {
        if (line->flags & bit)
            map.Take(line, old);
        line->flags &= ~bit;
        return true;
    }
    if (!map.Set(line, value))
        return false;
    line->flags |= bit;
    return true;
}

void CLineStore::MoveSideValue(CRecordMap &map, unsigned char bit, TextLine *from, TextLine *to)
{
    if (!(from->flags & bit))
        return;
    const uintptr_t value = SideValue(map, bit, from);
    SetSideValue(map, bit, from, 0);
    // The slot just freed takes it: no memory is needed.
    SetSideValue(map, bit, to, value);
}

int CLineStore::CutToCharacter(const char *text, int length) const
{
    if (length > m_maxLineLength) {
        length = m_maxLineLength;
        // Never end inside a multi-byte character.
        while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80)
            --length;
    }
    return length;
}

bool CLineStore::Resize(int capacity)
{
    if (capacity == m_capacity)
        return true;
    const size_t bytes = ((size_t)capacity + 1) * sizeof(TextLine *);
    if (m_arrayReserved == 0 && bytes <= kHeapArrayMax) {
        TextLine **lines = (TextLine **)realloc(m_lines, bytes);
        if (!lines)
            return false;
        m_lines = lines;
    } else if (m_arrayReserved != 0 && bytes <= m_arrayReserved) {
        if (!CommitArrayBytes(bytes))
            return false;
    } else if (!MoveToReservedPages(bytes)) {
        return false;
    }
    m_capacity = capacity;
    return true;
}

bool CLineStore::MoveToReservedPages(size_t bytes)
{
    const size_t most = ((size_t)m_maxLineCount + 1) * sizeof(TextLine *);
    const size_t reserve = ArrayReserve(bytes, most);
    if (!MayTake(RoundUpPage(bytes)))
        return false;
    void *pages = VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS);
    if (!pages)
        return false;
    if (!VirtualAlloc(pages, RoundUpPage(bytes), MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(pages, 0, MEM_RELEASE);
        return false;
    }
    memcpy(pages, m_lines, (size_t)m_count * sizeof(TextLine *));
    FreeArray();
    m_lines = (TextLine **)pages;
    m_arrayReserved = reserve;
    m_arrayCommitted = RoundUpPage(bytes);
    m_memoryBytes += m_arrayCommitted;
    return true;
}

bool CLineStore::CommitArrayBytes(size_t bytes)
{
    const size_t needed = RoundUpPage(bytes);
    char *const base = (char *)m_lines;
    if (needed > m_arrayCommitted) {
        if (!MayTake(needed - m_arrayCommitted) ||
            !VirtualAlloc(base + m_arrayCommitted, needed - m_arrayCommitted, MEM_COMMIT, PAGE_READWRITE))
            return false;
    } else if (needed < m_arrayCommitted) {
        VirtualFree(base + needed, m_arrayCommitted - needed, MEM_DECOMMIT);
    }
    m_memoryBytes += needed;
    m_memoryBytes -= m_arrayCommitted;
    m_arrayCommitted = needed;
    return true;
}

void CLineStore::FreeArray()
{
    if (m_arrayReserved) {
        VirtualFree(m_lines, 0, MEM_RELEASE);
        m_memoryBytes -= m_arrayCommitted;
    } else
        free(m_lines);
    m_lines = nullptr;
    m_arrayReserved = m_arrayCommitted = 0;
}

unsigned long long CLineStore::DefaultMemoryLimit()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalVirtual / 16 * 7 : ~0ULL;
}

int CLineStore::GrownCapacity() const
{
    // No larger than the most lines need.
    const long long most = m_maxLineCount > m_capacity ? m_maxLineCount : m_capacity + 1LL;
    const long long grown = (long long)m_capacity * 3 / 2 + kGrowthExtra;
    return (int)(grown < most ? grown : most);
}

void CLineStore::CheckCapacity()
{
    if (m_count < m_capacity / 2 && m_count < kShrinkLimit)
        Resize(m_capacity / 2 + kGrowthExtra);
    else if (m_count >= m_capacity)
        Resize(GrownCapacity());
}

bool CLineStore::Place(int index, TextLine *line)
{
    ++m_changes;
    if (m_count >= m_capacity && !Resize(GrownCapacity()))
        return false;
    if (index < m_count)
        memmove(m_lines + index + 1, m_lines + index, (m_count - index) * sizeof(TextLine *));
    m_lines[index] = line;
    ++m_count;
    NoteWidth(line);
    CheckCapacity();
    return true;
}

int CLineStore::InsertLine(int index, const char *text, int length)
{
    return AddLine(index, text, length, false);
}

int CLineStore::AddLine(int index, const char *text, int length, bool inChunk)
{
    if (m_notOwned || m_count >= m_maxLineCount)
        return 0;
    if (index < 0 || index > m_count)
        index = m_count;
    length = CutToCharacter(text, length);
    TextLine *line = inChunk ? NewChunkLine(text, length) : NewLine(text, length);
    if (!line)
        return 0;
    if (!Place(index, line)) {
        FreeLine(line);
        return 0;
    }
    // The marked lines below moved down with the rest.
    if (m_recolourFirst <= m_recolourLast && m_recolourLast >= index)
        ++m_recolourLast;
    MarkChanged(index);
    if (m_listener)
        m_listener->OnLineInserted(index);
    return 1;
}

int CLineStore::ReplaceLine(int index, const char *text, int length)
{
    ++m_changes;
    if (m_notOwned)
        return 0;
    if (index < 0 || index >= m_count)
        return InsertLine(index, text, length);
    TextLine *old = m_lines[index];
    length = CutToCharacter(text, length);
    // The line grows or shrinks within its block: a record in a chunk only
    // keeps its length, a record of its own its rounded block.
    // A record in a chunk has room for a width only when its text needed
    // one.
    const bool fits = InChunk(old) ? length == old->length && ((old->flags & LINE_WIDE) || IsPlain(text, length))
                                   : HeapBlockSize(length) == HeapBlockSize(old->length);
    if (length >= 0 && fits) {
        if (!LineColours(old))
            SetMisspeltCount(old, 0);
        memmove(old->text, text, length);
        old->text[length] = 0;
        old->length = length;
        SetLineColours(old, nullptr);
        MeasureWidth(old);
        NoteWidth(old);
        MarkChanged(index);
        return 1;
    }
    old = SwapLine(index, text, length);
    if (!old)
        return 0;
    FreeLine(old);
    return 1;
}

int CLineStore::ReplaceBytes(int index, int offset, int removed, const char *bytes, int count)
{
    ++m_changes;
    if (m_notOwned || index < 0 || index >= m_count)
        return 0;
    TextLine *old = m_lines[index];
    const int length = old->length;
    if (offset < 0 || removed < 0 || count < 0 || offset > length || removed > length - offset)
        return 0;
    const int newLength = length - removed + count;
    if (newLength > m_maxLineLength)
        return 0;
    const char *tail = old->text + offset + removed;
    const int tailLength = length - offset - removed;
    const size_t oldSize = HeapBlockSize(length), newSize = HeapBlockSize(newLength);
    if (InChunk(old) || oldSize <= kChunkRecordMax || newSize <= kChunkRecordMax) {
        // A short line is put together and replaced whole.
        if (!ReserveScratch(newLength))
            return 0;
        memcpy(m_scratch, old->text, offset);
        memcpy(m_scratch + offset, bytes, count);
        memcpy(m_scratch + offset + count, tail, tailLength);
        const int replaced = ReplaceLine(index, m_scratch, newLength);
        TrimScratch();
        return replaced;
    }
    if (newSize > oldSize && !MayTake(newSize - oldSize))
        return 0;
    // The width follows from the bytes that changed while no tab after
    // them moves to another column; removed characters beyond ASCII may
    // leave the line plain, which only a measure of the whole line sees.
    const bool counted = !memchr(bytes, '\t', count) && !memchr(old->text + offset, '\t', length - offset) &&
                         IsPlain(old->text + offset, removed);
    const int width = counted ? DisplayWidth(old) - ByteToColumn(removed, old->text + offset, removed, m_tabWidth) +
                                    ByteToColumn(count, bytes, count, m_tabWidth)
                              : 0;
    const bool wide = (old->flags & LINE_WIDE) || !IsPlain(bytes, count);
    // As ReplaceLine: the colours go, the count of misspelt words stays
    // only with them; the other side values move with the record.
    if (!LineColours(old))
        SetMisspeltCount(old, 0);
    SetLineColours(old, nullptr);
    const uintptr_t user = SideValue(m_userValues, LINE_USER_VALUE, old);
    const uintptr_t misspelt = SideValue(m_misspelt, LINE_MISSPELT, old);
    SetSideValue(m_userValues, LINE_USER_VALUE, old, 0);
    SetSideValue(m_misspelt, LINE_MISSPELT, old, 0);
    TextLine *line = old;
    if (newSize > oldSize) {
        line = (TextLine *)realloc(old, newSize);
        if (!line) {
            SetSideValue(m_userValues, LINE_USER_VALUE, old, user);
            SetSideValue(m_misspelt, LINE_MISSPELT, old, misspelt);
            return 0;
        }
    }
    memmove(line->text + offset + count, line->text + offset + removed, tailLength);
    memcpy(line->text + offset, bytes, count);
    line->text[newLength] = 0;
    line->length = newLength;
    if (newSize < oldSize) {
        if (TextLine *smaller = (TextLine *)realloc(line, newSize))
            line = smaller;
    }
    m_memoryBytes = m_memoryBytes - oldSize + newSize;
    SetSideValue(m_userValues, LINE_USER_VALUE, line, user);
    SetSideValue(m_misspelt, LINE_MISSPELT, line, misspelt);
    m_lines[index] = line;
    if (counted) {
        if (wide) {
            line->flags |= LINE_WIDE;
            memcpy(WidthBytes(line), &width, WIDTH_BYTES);
        }
    } else {
        MeasureWidth(line);
    }
    NoteWidth(line);
    MarkChanged(index);
    return 1;
}

TextLine *CLineStore::SwapLine(int index, const char *text, int length)
{
    ++m_changes;
    TextLine *old = m_lines[index];
    TextLine *line = NewLine(text, CutToCharacter(text, length));
    if (!line)
        return nullptr;
    MoveSideValue(m_userValues, LINE_USER_VALUE, old, line);
    line->groupBits = old->groupBits;
    line->openRegion = old->openRegion;
    if (LineColours(old))
        MoveSideValue(m_misspelt, LINE_MISSPELT, old, line);
    m_lines[index] = line;
    NoteWidth(line);
    MarkChanged(index);
    return old;
}

TextLine *CLineStore::SwapBack(int index, TextLine *record)
{
    ++m_changes;
    TextLine *current = m_lines[index];
    MoveSideValue(m_userValues, LINE_USER_VALUE, current, record);
    MoveSideValue(m_misspelt, LINE_MISSPELT, current, record);
    m_lines[index] = record;
    MarkChanged(index);
    return current;
}

int CLineStore::DeleteLine(int index)
{
    ++m_changes;
    if (m_notOwned)
        return 0;
    if (index < 0 || index >= m_count)
        return 1;
    if (m_listener)
        m_listener->OnLineDeleted(index);
    FreeLine(m_lines[index]);
    memmove(m_lines + index, m_lines + index + 1, (m_count - index - 1) * sizeof(TextLine *));
    --m_count;
    if (m_count == 0)
        FreeChunks();
    CheckCapacity();
    // The marked lines below moved up with the rest (the upper bound is cut
    // to the text when it is taken); the line that now follows the gap has
    // a new line before it.
    MarkRecolour(index);
    return 1;
}

int CLineStore::DeleteAllLines()
{
    ++m_changes;
    if (m_notOwned)
        return 0;
    int count = m_count;
    m_count = 0;
    m_widest = 0;
    m_recolourFirst = 0;
    m_recolourLast = -1;
    for (int i = count - 1; i >= 0; --i) {
        if (m_listener)
            m_listener->OnLineDeleted(i);
        FreeLine(m_lines[i]);
    }
    FreeChunks();
    m_colours.Clear();
    m_userValues.Clear();
    m_misspelt.Clear();
    CheckCapacity();
    return 1;
}

int CLineStore::Padding(char *out, int fromColumn, int toColumn) const
{
    // Tabs to the last tab stop at or before the column, then blanks.
    int tabs = 0;
    int column = fromColumn;
    int firstStop = fromColumn + (m_tabWidth - fromColumn % m_tabWidth);
    if (firstStop <= toColumn) {
        tabs = 1 + (toColumn - firstStop) / m_tabWidth;
        column = firstStop + (tabs - 1) * m_tabWidth;
    }
    int blanks = toColumn > column ? toColumn - column : 0;
    if (out) {
        memset(out, '\t', tabs);
        memset(out + tabs, ' ', blanks);
    }
    return tabs + blanks;
}

int CLineStore::ConvertChunk(PieceReader &reader, int used)
{
    int rest = reader.PieceRest();
    // UTF-8 stays as long as it is, the other forms grow to at most three
    // bytes a unit.
    if (!ReserveScratch(used + (reader.Utf8() ? 1LL : 3LL) * rest))
        return -1;
    char *out = m_scratch + used;
    if (reader.Utf8()) {
        int room = m_maxLineLength - used;
        if (room < 0)
            room = 0;
        const char *src = reader.Bytes();
        int n = rest;
        if (n > room) {
            n = room;
            while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
                --n;
            // A line broken by length ends after a blank near its end.
            int lowest = n - m_maxLineLength / 4;
            for (int i = n - 1; i >= 0 && i >= lowest; --i) {
                if (IsBlank(src[i])) {
                    n = i + 1;
                    break;
                }
            }
        }
        ByteRuns::Copy(out, src, n);
        reader.Advance(n);
        return n;
    }

    const int limit = m_maxLineLength - 4;
    const int end = reader.Pos() + rest;
    int written = 0;
    if (!reader.Wide() && used + 3LL * rest < limit) {
        // The piece fits whatever its characters: runs of plain ASCII are
        // their own UTF-8 and are copied whole.
        while (reader.Pos() < end) {
            bool tab = false;
            const int run = ByteRuns::CopyAscii(out + written, reader.Bytes(), end - reader.Pos(), tab);
            written += run;
            reader.Advance(run);
            if (reader.Pos() >= end)
                break;
            int units = 0;
            written += Utf8_Encode(out + written, reader.Next(units));
            reader.Advance(units);
        }
        return written;
    }
    int blankWritten = -1, blankPos = -1;
    const bool narrow = !reader.Wide();
    while (reader.Pos() < end) {
        const unsigned char plain = narrow ? (unsigned char)*reader.Bytes() : 0x80;
        if (plain < 0x80 && used + written + 1 < limit) {
            // Plain ASCII is its own UTF-8.
            out[written++] = (char)plain;
            reader.Advance(1);
            if (plain == ' ' || plain == '\t') {
                blankWritten = written;
                blankPos = reader.Pos();
            }
            continue;
        }
        int units = 0;
        unsigned c = reader.Next(units);
        int size = Utf8_EncodedLength(c);
        if (used + written + size >= limit) {
            if (blankWritten >= 0 && used + blankWritten > m_maxLineLength * 3 / 4) {
                written = blankWritten;
                reader.Seek(blankPos);
            }
            break;
        }
        written += Utf8_Encode(out + written, c);
        reader.Advance(units);
        if (c == ' ' || c == '\t') {
            blankWritten = written;
            blankPos = reader.Pos();
        }
    }
    return written;
}

CLineStore::InsertResult CLineStore::InsertText(const void *text, int column, int line, int flags, int length,
                                                int &caretLine)
{
    InsertResult result = {0, column, line, column, line, false};
    if (m_notOwned)
        return result;
    if (line < 0 || line > m_count)
        line = m_count;
    result.endLine = result.startLine = line;
    if (!text || length <= 0) {
        // An empty line read from a file is packed like the others.
        if (flags & TEXT_AS_LINES)
            InsertOwnLine(result, "", 0, caretLine);
        return result;
    }

    PieceReader reader(text, length, flags);
    const bool hasBreak = reader.HasBreak();
    // Lines appended as lines (a file being read) are packed into chunks.
    const bool appending = (flags & TEXT_AS_LINES) && line == m_count;
    // A line read from a file in UTF-8 that fits goes straight into its
    // record.
    if (appending && reader.Utf8() && !hasBreak && length <= m_maxLineLength) {
        InsertOwnLine(result, (const char *)text, length, caretLine);
        return result;
    }
    const InsertResult unchanged = result;
    const int caretBefore = caretLine;

    // Where the first piece goes: into the target line (head, padding, the
    // piece, and the tail moved behind the last piece), or new lines.  The
    // target line's old record stays aside until the insertion is complete,
    // so that a failure can put it back.
    bool merge = false;
    bool prependLast = false;
    TextLine *original = nullptr;
    const char *tail = nullptr;
    int tailLength = 0;
    int index = line;
    int firstAdded = -1;
    int used = 0;
    bool failed = false;
    if (line < m_count && !(flags & TEXT_AS_LINES) && (!hasBreak || column > 0)) {
        const TextLine *target = m_lines[line];
        int offset = ColumnToByte(column, target->text, target->length, m_tabWidth);
        int padLength = column > DisplayWidth(target) ? Padding(nullptr, DisplayWidth(target), column) : 0;
        if (offset + padLength + (target->length - offset) <= m_maxLineLength) {
            if (!ReserveScratch(offset + padLength)) {
                result.newLines = -1;
                return result;
            }
            merge = true;
            tailLength = target->length - offset;
            tail = target->text + offset;
            memcpy(m_scratch, target->text, offset);
            if (padLength)
                Padding(m_scratch + offset, DisplayWidth(target), column);
            used = offset + padLength;
        } else if (offset > 0) {
            index = line + 1;
        }
    } else if (line < m_count && !(flags & TEXT_AS_LINES)) {
        // At column 0 with line breaks the last piece goes in front of the
        // target line, which moves down.
        prependLast = true;
    }

    bool first = true;
    bool more = true;
    while (more) {
        if (!first || !merge) {
            used = 0;
            if (first && index >= m_count && column > 0 && Padding(nullptr, 0, column) <= m_maxLineLength &&
                ReserveScratch(Padding(nullptr, 0, column)))
                used = Padding(m_scratch, 0, column);
        }
        int converted = ConvertChunk(reader, used);
        if (converted < 0) {
            failed = true;
            break;
        }
        used += converted;
        if (reader.AtBreak())
            reader.SkipBreak();
        else if (reader.AtEnd())
            more = false;
        bool last = !more;

        bool ownLine = false;
        if (first && merge) {
            original = SwapLine(line, m_scratch, used);
            failed = !original;
        } else if (last && prependLast && index < m_count &&
                   used + m_lines[index]->length <= m_maxLineLength &&
                   ReserveScratch(used + m_lines[index]->length)) {
            const TextLine *existing = m_lines[index];
            memcpy(m_scratch + used, existing->text, existing->length);
            failed = !ReplaceLine(index, m_scratch, used + existing->length);
        } else if (last && used == 0 && !first && !merge) {
            // A text ending in a line break adds no empty line of its own:
            // it ends at the start of the line after its last line.
            result.endLine = index;
            result.endColumn = 0;
            result.lastOnOwnLine = false;
            --index;
            break;
        } else if (AddLine(index, m_scratch, used, appending && index == m_count)) {
            if (firstAdded < 0)
                firstAdded = index;
            if (index <= caretLine)
                ++caretLine;
            ++result.newLines;
            ownLine = true;
        } else {
            failed = true;
        }
        if (failed)
            break;
        if (first && !merge) {
            result.startColumn = 0;
            result.startLine = index;
        }
        result.lastOnOwnLine = ownLine;
        result.endLine = index;
        // A line of its own was measured when it was made.
        result.endColumn = ownLine ? DisplayWidth(m_lines[index]) : ByteToColumn(used, m_scratch, used, m_tabWidth);
        first = false;
        if (more)
            ++index;
    }

    // Text that went into an existing line ends where the old tail (or the
    // old line end) follows it.
    if (merge && !failed) {
        result.lastOnOwnLine = false;
        if (tailLength > 0) {
            const TextLine *last = m_lines[result.endLine];
            if (last->length + tailLength <= m_maxLineLength && ReserveScratch(last->length + tailLength)) {
                memcpy(m_scratch, last->text, last->length);
                memcpy(m_scratch + last->length, tail, tailLength);
                failed = !ReplaceLine(result.endLine, m_scratch, last->length + tailLength);
            } else if (InsertLine(result.endLine + 1, tail, tailLength)) {
                if (result.endLine + 1 <= caretLine)
                    ++caretLine;
                ++result.newLines;
            } else {
                failed = true;
            }
        }
    }
    if (failed) {
        // An insertion that cannot complete leaves the text as it was.
        MessageBeep(MB_OK);
        for (int i = 0; i < result.newLines; ++i)
            DeleteLine(firstAdded);
        if (original)
            FreeLine(SwapBack(line, original));
        caretLine = caretBefore;
        result = unchanged;
        result.newLines = -1;
        return result;
    }
    FreeLine(original);
    TrimScratch();
    return result;
}

void CLineStore::InsertOwnLine(InsertResult &result, const char *text, int length, int &caretLine)
{
    const int line = result.startLine;
    if (!AddLine(line, text, length, line == m_count)) {
        MessageBeep(MB_OK);
        result.newLines = -1;
        return;
    }
    if (line <= caretLine)
        ++caretLine;
    result.newLines = 1;
    result.startColumn = 0;
    result.endColumn = DisplayWidth(m_lines[line]);
    result.lastOnOwnLine = true;
}

int CLineStore::DeleteRange(int x1, int y1, int x2, int y2, int &caretLine)
{
    if (m_notOwned)
        return 0;
    if (y2 < y1 || (y2 == y1 && x2 < x1)) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    if (y1 < 0 || y1 >= m_count)
        return 0;
    const TextLine *first = m_lines[y1];
    int head = ColumnToByte(x1, first->text, first->length, m_tabWidth);
    if (y1 == y2) {
        int end = ColumnToByte(x2, first->text, first->length, m_tabWidth);
        if (end <= head || !ReserveScratch(head + first->length - end))
            return 0;
        memcpy(m_scratch, first->text, head);
        memcpy(m_scratch + head, first->text + end, first->length - end);
        return ReplaceLine(y1, m_scratch, head + first->length - end);
    }

    bool toEnd = y2 >= m_count;
    int lastDeleted = toEnd ? m_count - 1 : y2;
    const char *tailText = "";
    int tailLength = 0;
    if (!toEnd) {
        const TextLine *last = m_lines[y2];
        int end = ColumnToByte(x2, last->text, last->length, m_tabWidth);
        tailText = last->text + end;
        tailLength = last->length - end;
    }
    // The joined line must fit: refuse rather than lose text.
    if (head + tailLength > m_maxLineLength || !ReserveScratch(head + tailLength))
        return 0;
    memcpy(m_scratch, first->text, head);
    memcpy(m_scratch + head, tailText, tailLength);
    if (!ReplaceLine(y1, m_scratch, head + tailLength))
        return 0;
    for (int y = lastDeleted; y > y1; --y) {
        DeleteLine(y);
        if (y <= caretLine)
            --caretLine;
    }
    if (toEnd && head + tailLength == 0) {
        DeleteLine(y1);
        if (caretLine > m_count)
            caretLine = m_count;
    }
    return 1;
}

int CLineStore::GetText(char **out, int x1, int y1, int x2, int y2, int flags) const
{
    *out = nullptr;
    if (y2 < y1 || (y2 == y1 && x2 < x1)) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    // Points before the text mean its start, points after it its end.
    if (y1 < 0) {
        y1 = 0;
        x1 = 0;
    }
    if (y2 < 0) {
        y2 = 0;
        x2 = 0;
    }
    if (y2 > m_count) {
        y2 = m_count;
        x2 = 0;
    }
    // The UTF-8 bytes of the range, lines joined by CR LF.
    size_t size = 1;
    for (int y = y1; y <= y2 && y < m_count; ++y)
        size += m_lines[y]->length + 2;
    char *utf8 = (char *)malloc(size);
    if (!utf8)
        return 0;
    int n = 0;
    for (int y = y1; y1 < m_count && y <= y2; ++y) {
        const TextLine *line = GetLine(y);
        int from = y == y1 ? ColumnToByte(x1, line->text, line->length, m_tabWidth) : 0;
        int to = y == y2 ? ColumnToByte(x2, line->text, line->length, m_tabWidth) : line->length;
        if (to > from) {
            memcpy(utf8 + n, line->text + from, to - from);
            n += to - from;
        }
        if (y < y2) {
            utf8[n++] = '\r';
            utf8[n++] = '\n';
        }
    }
    utf8[n] = 0;

    if (flags & TEXT_UTF8) {
        *out = utf8;
        return n;
    }
    char *converted = (char *)malloc(ConvertedSizeMax(n, flags));
    int bytes = converted ? ConvertUtf8(utf8, n, flags, converted) : 0;
    free(utf8);
    *out = converted;
    return bytes;
}

int CLineStore::ConvertUtf8(const char *utf8, int length, int flags, char *out)
{
    if (flags & TEXT_UTF8) {
        ByteRuns::Copy(out, utf8, length);
        out[length] = 0;
        return length;
    }
    if (flags & TEXT_UTF16) {
        const int units = Utf8_ToUtf16N((wchar_t *)out, utf8, length + 4, length);
        return units * (int)sizeof(wchar_t);
    }
    int bytes = 0;
    for (int i = 0; i < length;) {
        // Runs of plain ASCII are their own 8-bit text.
        bool tab = false;
        const int plain = ByteRuns::CopyAscii(out + bytes, utf8 + i, length - i, tab);
        bytes += plain;
        i += plain;
        if (i >= length)
            break;
        unsigned codePoint = 0;
        const int sequence = Utf8_Decode(utf8 + i, codePoint);
        out[bytes++] = AnsiCodePage_Narrow(codePoint);
        i += sequence < 1 ? 1 : sequence;
    }
    out[bytes] = 0;
    return bytes;
}

int CLineStore::GetTextToBuffer(char *buffer, int capacity, int x1, int y1, int x2, int y2, int flags) const
{
    if (capacity <= 0)
        return 0;
    char *text = nullptr;
    int length = GetText(&text, x1, y1, x2, y2, flags);
    if (length > capacity - 1)
        length = capacity - 1;
    if (length > 0)
        memcpy(buffer, text, length);
    buffer[length] = 0;
    free(text);
    return length;
}

int CLineStore::SetLine(const void *text, int line, int length, int flags)
{
    if (!text || line < 0 || m_notOwned)
        return -1;
    const bool utf8 = (flags & TEXT_UTF8) && !(flags & TEXT_UTF16);
    if (!ReserveScratch((utf8 ? 1LL : 3LL) * length))
        return -1;
    int used;
    if (utf8) {
        used = CutToCharacter((const char *)text, length);
        memcpy(m_scratch, text, used);
    } else {
        PieceReader reader(text, length, flags);
        const int limit = m_maxLineLength - 4;
        used = 0;
        while (!reader.AtEnd()) {
            int units = 0;
            unsigned c = reader.Next(units);
            if (used + Utf8_EncodedLength(c) > limit)
                break;
            used += Utf8_Encode(m_scratch + used, c);
            reader.Advance(units);
        }
    }
    int index = line >= m_count ? m_count : line;
    if (!(index == m_count ? InsertLine(index, m_scratch, used) : ReplaceLine(index, m_scratch, used)))
        index = -1;
    TrimScratch();
    return index;
}

int CLineStore::GetColorAt(int offset, int line, const ColourDefaults &defaults) const
{
    const TextLine *record = GetLine(line);
    const unsigned char *own = LineColours(record);
    if (own && offset >= 0 && offset < record->length)
        return own[offset];
    // The column colours stand in for the line's own colour bytes and are
    // indexed the same way, by byte, as the painter reads them.
    if (defaults.columnColours && offset >= 0 && offset < defaults.columnCount)
        return defaults.columnColours[offset];
    return defaults.colour;
}

int CLineStore::GetColoredText(void **text, unsigned char **colours, int line, int firstColumn, int endColumn,
                               int flags, const ColourDefaults &defaults) const
{
    const TextLine *record = GetLine(line);
    const int width = DisplayWidth(record);
    if (endColumn < 0 || endColumn > width)
        endColumn = width;
    if (firstColumn < 0)
        firstColumn = 0;
    if (firstColumn > endColumn)
        firstColumn = endColumn;
    const bool wide = (flags & COLORED_UTF16) != 0;
    // At most four output units per column (a UTF-8 character), and the
    // terminators.
    const size_t capacity = (size_t)(endColumn - firstColumn) * 4 + 2;
    char *bytes = wide ? nullptr : (char *)malloc(capacity);
    wchar_t *units = wide ? (wchar_t *)malloc(capacity * sizeof(wchar_t)) : nullptr;
    unsigned char *out = (unsigned char *)malloc(capacity);
    if ((!bytes && !units) || !out) {
        free(bytes);
        free(units);
        free(out);
        *text = nullptr;
        *colours = nullptr;
        return 0;
    }

    int n = 0;
    int column = 0;
    for (int offset = 0; offset < record->length && column < endColumn;) {
        unsigned char c = (unsigned char)record->text[offset];
        int length = 1;
        int columns = 1;
        unsigned codePoint = c;
        if (c == '\t') {
            columns = m_tabWidth - column % m_tabWidth;
        } else if (c >= 0xC0) {
            length = Utf8_Decode(record->text + offset, codePoint);
            if (length > record->length - offset)
                length = record->length - offset;
        }
        int colour = GetColorAt(offset, line, defaults);
        if (column + columns > firstColumn) {
            int produced = 0;
            unsigned char encoded[4];
            wchar_t pair[2];
            if (c == '\t' && (flags & COLORED_EXPAND_TABS)) {
                // Blanks for the visible part of the tab.
                int from = column < firstColumn ? firstColumn : column;
                int to = column + columns < endColumn ? column + columns : endColumn;
                for (int k = from; k < to; ++k) {
                    if (wide)
                        units[n] = L' ';
                    else
                        bytes[n] = ' ';
                    out[n++] = (unsigned char)colour;
                }
            } else if (wide) {
                produced = Utf16_Encode(pair, codePoint);
                for (int k = 0; k < produced; ++k) {
                    units[n] = pair[k];
                    out[n++] = (unsigned char)colour;
                }
            } else if ((flags & COLORED_UTF8) && codePoint > 127) {
                produced = Utf8_Encode((char *)encoded, codePoint);
                for (int k = 0; k < produced; ++k) {
                    bytes[n] = (char)encoded[k];
                    out[n++] = (unsigned char)colour;
                }
            } else {
                bytes[n] = AnsiCodePage_Narrow(codePoint);
                out[n++] = (unsigned char)colour;
            }
        }
        column += columns;
        offset += length;
    }
    if (wide)
        units[n] = 0;
    else
        bytes[n] = 0;
    out[n] = 0;
    // 255 marks a line whose colouring is not known yet.
    if (n > 0 && out[0] == 255)
        out[0] = 0;
    *text = wide ? (void *)units : (void *)bytes;
    *colours = out;
    return n;
}
