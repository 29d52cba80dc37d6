// The line store of the text view: one record per line (a heap block, or a
// slice of a large chunk for lines appended in bulk) holding the line's
// UTF-8 text, its colour bytes and the colouring state at its end,
// and the operations that insert, replace, delete and hand out text.
// Positions are cells (column, line): columns count display cells with tabs
// expanded and every UTF-8 character one column; byte offsets are derived
// per line.  Text crosses the store's borders as 8-bit text (windows-1252,
// AnsiCodePage.h), UTF-8 or UTF-16.
#pragma once

#include "Editor/Edit/RecordMap.h"

#include <cstddef>

// Text forms of the text operations (neither flag: 8-bit windows-1252 text,
// where a character the code page lacks becomes the byte 0xFF).
const int TEXT_UTF8 = 0x400;
const int TEXT_UTF16 = 0x800;
// Insert the text as new lines only.
const int TEXT_AS_LINES = 0x1;
// Forms of GetColoredText.
const int COLORED_EXPAND_TABS = 0x1;
const int COLORED_UTF8 = 0x100;
const int COLORED_UTF16 = 0x200;

// The longest line a store keeps, in UTF-8 bytes: lines of any length a text
// file is likely to hold load whole, and the widest line (every byte a tab of
// the widest tab stop) still counts its columns in an int.
const int LINE_LENGTH_MAX = 0x3FFF000;
// The most lines a store keeps; memory runs out long before.
const int LINE_COUNT_MAX = 0x7FFFFFF;

// A record is packed without alignment: a file's lines average a few dozen
// bytes, and every byte of padding per line grows a big text by megabytes.
// The compiler knows each field may sit at any address (all targets of this
// program read unaligned fields directly).  The length and the store's bits
// share one word: the longest line needs 26 bits.  A record holds only what
// every line needs: what few lines have lives beside the records in the
// store (colour bytes: CLineStore::LineColours; the count of misspelt words:
// MisspeltCount; the owner's value: LineUserValue), and the display width of
// a line of plain ASCII without tabs is its length (CLineStore::DisplayWidth).
// The indent of a line is not kept: it is measured when asked for
// (GetIndentWidth), which only the caret's Home and the automatic indent do.
#pragma pack(push, 1)
struct TextLine {
    unsigned length : 27;         // text bytes without terminator
    unsigned flags : 5;           // LINE_* bits, the store's
    unsigned char groupBits;      // character-group state at the line's end
    unsigned char openRegion;     // index + 1 of the region open at the end
    char text[2];                 // the text and its NUL, in the same block
};
#pragma pack(pop)
static_assert(LINE_LENGTH_MAX < (1 << 27), "a line's length fits its field");

class CBlockPrefetch;

// Receives what the store does to its lines.
class ILineStoreListener {
public:
    virtual void OnLineInserted(int index) = 0;
    // Called before the line is removed.
    virtual void OnLineDeleted(int index) = 0;

protected:
    ~ILineStoreListener() = default;
};

class CLineStore {
public:
    CLineStore(int maxLineLength, int maxLineCount);
    ~CLineStore();
    CLineStore(const CLineStore &) = delete;
    CLineStore &operator=(const CLineStore &) = delete;

    // --- records (static helpers) ---
    // Byte size of the block of a line of the length: the fields, the text
    // and its terminator; a line that is not plain ASCII without tabs has
    // its display width in WIDTH_BYTES after them.
    static size_t BlockSize(int length);
    static const int WIDTH_BYTES = (int)sizeof(int);
    // Columns of the whole line.
    static int DisplayWidth(const TextLine *line);
    static int ColumnToByte(int column, const char *text, int length, int tabWidth);
    static int ByteToColumn(int offset, const char *text, int length, int tabWidth);
    // The column after `length` bytes of text that begin at `column`.
    static int AdvanceColumn(int column, const char *text, int length, int tabWidth);
    // Bytes of the line break at byte `at` of a text (LF, CR LF, CR CR LF or
    // a lone CR, as inserted text is cut into lines), 0 when none stands there.
    static int BreakLength(const char *text, int length, int at);
    // Columns of the leading blanks and tabs.
    static int MeasureIndent(const char *text, int length, int tabWidth);

    // --- access ---
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetMaxLineLength() const { return m_maxLineLength; }
    int GetMaxLineCount() const { return m_maxLineCount; }
    // The widest display width a line had since the store was last emptied
    // (it does not shrink when that line shrinks or goes).
    int GetWidestLine() const { return m_widest; }
    // Counts every change of the lines (one inserted, replaced, swapped or
    // deleted, or all of them emptied, whether it worked or not): the same
    // count later means the same text.
    unsigned GetChangeCount() const { return m_changes; }
    // The record, or a shared empty record outside the text.
    const TextLine *GetLine(int index) const;
    TextLine *GetLineForUpdate(int index) const;
    // The text and its length; null and 0 outside the text.
    const char *GetLineText(int index, int *length) const;
    int GetLineLength(int index) const;
    // Whether the line is plain ASCII without tabs, as measured whenever
    // its text is set; false outside the text.
    bool IsPlainAscii(int index) const
    {
        return index >= 0 && index < m_count && !(m_lines[index]->flags & LINE_WIDE);
    }
    // Columns of the line's leading blanks and tabs; 0 outside the text.
    int GetIndentWidth(int index) const;
    // The owner's value of a line (0 unless set), kept when the text is
    // replaced; sets it when asked to and returns the value it had.
    int LineUserValue(int index, bool set, int value);
    // The colour bytes of a line of this store (one per text byte, the
    // block rounded up as its maker made it), or null when it has none.
    unsigned char *LineColours(const TextLine *line) const;
    // Gives the line the colour block (malloc'd; the store frees it from now
    // on), or none for null, and frees the block it had; false, the block
    // freed and the line without colours when memory is short.
    bool SetLineColours(TextLine *line, unsigned char *colours);
    // The count of misspelt words the spelling marks of a line were last
    // made with (0 unless set); it stays when the text is replaced while the
    // line has colours.  Setting it is false, the count unchanged, when
    // memory is short.
    int MisspeltCount(const TextLine *line) const;
    bool SetMisspeltCount(TextLine *line, int count);
    void SetTabWidth(int tabWidth) { m_tabWidth = tabWidth; }
    int GetTabWidth() const { return m_tabWidth; }
    // Measures the width of every line again, after the tab width changed.
    void RemeasureWidths();
    void SetListener(ILineStoreListener *listener) { m_listener = listener; }
    // While the lines are not owned every change is refused and no line is
    // freed by the store.
    void SetLinesNotOwned(bool notOwned) { m_notOwned = notOwned; }
    bool LinesNotOwned() const { return m_notOwned; }
    // The bytes of chunks, large records and a large line array the store
    // takes at most; beyond them a new one is refused.  A store starts with
    // seven sixteenths of the process's address space: a text too large for
    // a 32-bit process then loads only in part, and the program keeps the
    // memory it needs for the text's colours, to say so and to go on.
    void SetMemoryLimit(unsigned long long bytes) { m_memoryLimit = bytes; }
    static unsigned long long DefaultMemoryLimit();
    // While a text is loaded (its lines appended one after the other),
    // threads of their own ready the chunks ahead of need, once the first
    // one is full: the page faults of fresh memory then overlap the
    // placing of the lines (CBlockPrefetch).
    void BeginBulkAppend() { m_bulkAppend = true; }
    void EndBulkAppend();

    // --- line primitives: 0 and no change while the lines are not owned ---
    // 0 at the maximum line count; an index past the end appends.
    int InsertLine(int index, const char *text, int length);
    // An index at or past the end inserts; the user value, group bits and
    // open region stay, the colours go.
    int ReplaceLine(int index, const char *text, int length);
    // Replaces `removed` bytes at byte `offset` of a line by `count` bytes
    // (both runs whole characters), as ReplaceLine with the line so changed
    // would: a long line changes in its own block, where only the bytes
    // after the change move and the width is counted from the bytes that
    // changed (from the whole line when a tab stands at or after them).
    // 0 and no change outside the text, for a range outside the line or
    // past the longest line.
    int ReplaceBytes(int index, int offset, int removed, const char *bytes, int count);
    int DeleteLine(int index);
    // Removes every line (the listener hears of each, last first).
    int DeleteAllLines();

    // --- lines to colour again ---
    // Every line made or changed, and the line after it (its line before
    // changed), is marked until a colouring pass takes it: colouring that
    // passes through every marked line ends as a fresh colouring would.
    bool NeedsRecolour(int index) const
    {
        return index >= 0 && index < m_count && (m_lines[index]->flags & LINE_RECOLOUR);
    }
    void ClearRecolour(int index)
    {
        if (index >= 0 && index < m_count)
            m_lines[index]->flags &= ~LINE_RECOLOUR;
    }
    // The first and last line that may be marked, and forgets them; false
    // when none is.
    bool TakeRecolourSpan(int &first, int &last);

    // --- text operations ---
    // Where the last insertion ended and how the caret line moved.
    struct InsertResult {
        int newLines;   // lines added, -1 when the line count limit stopped it
        int endColumn;  // cell just after the inserted text (after a
                        // final line break: the next line's start)
        int endLine;
        int startColumn; // cell where the inserted text begins
        int startLine;
        bool lastOnOwnLine; // the last piece became a line of its own, so
                            // removing the text ends at the next line's start
    };
    // Inserts a text of length bytes in the form of the flags at the cell;
    // caretLine follows the lines inserted at or above it.
    InsertResult InsertText(const void *text, int column, int line, int flags, int length, int &caretLine);
    // Removes the text between two cells (ordered here); caretLine follows.
    // 0 for an empty range or a first line past the end.
    int DeleteRange(int x1, int y1, int x2, int y2, int &caretLine);
    // The text between two cells, lines joined by CR LF, in the form of the
    // flags, as a new block (malloc) with a terminator; its length in bytes.
    int GetText(char **out, int x1, int y1, int x2, int y2, int flags) const;
    // Converts UTF-8 text (a line's) to the form of the flags into out,
    // which holds at least ConvertedSizeMax bytes, with a terminator; the
    // bytes written without it.
    static int ConvertUtf8(const char *utf8, int length, int flags, char *out);
    static size_t ConvertedSizeMax(int length, int flags)
    {
        // The converters start a character only with room to spare: UTF-16
        // gets a few units more than the text can need.
        if ((flags & TEXT_UTF16) && !(flags & TEXT_UTF8))
            return ((size_t)length + 4) * sizeof(wchar_t);
        return (size_t)length + 1;
    }
    // GetText into a buffer, cut to capacity - 1 bytes and terminated.
    int GetTextToBuffer(char *buffer, int capacity, int x1, int y1, int x2, int y2, int flags) const;
    // Replaces a line's text (appends at or past the end) from a text of the
    // form of the flags; the line index, -1 when refused.
    int SetLine(const void *text, int line, int length, int flags);

    // Colours of a line without colour bytes: from an array indexed by byte
    // offset like the line's own colour bytes (as far as it reaches), else
    // one colour.
    struct ColourDefaults {
        const unsigned char *columnColours;
        int columnCount;
        int colour;
    };
    // The text of the columns [firstColumn, endColumn) of a line (an end
    // below 0: the line's width) with one colour byte per output unit, both
    // new blocks (malloc) with a terminator; the number of units.  Flags:
    // COLORED_UTF16 units, COLORED_UTF8 bytes for characters above 127, else
    // 8-bit bytes; COLORED_EXPAND_TABS blanks up to each tab stop in the
    // tab's colour.
    int GetColoredText(void **text, unsigned char **colours, int line, int firstColumn, int endColumn, int flags,
                       const ColourDefaults &defaults) const;
    // The colour at a byte offset of a line by the same rules.
    int GetColorAt(int offset, int line, const ColourDefaults &defaults) const;

private:
    class PieceReader;
    // The bits of TextLine::flags.
    enum : unsigned char {
        LINE_RECOLOUR = 0x1,   // the colours may no longer fit the text or
                               // the line before (see TakeRecolourSpan)
        LINE_WIDE = 0x2,       // not plain ASCII without tabs: the display
                               // width follows the text (DisplayWidth)
        LINE_COLOURED = 0x4,   // has colour bytes in m_colours
        LINE_USER_VALUE = 0x8, // has a value in m_userValues
        LINE_MISSPELT = 0x10,  // has a count in m_misspelt
    };
    // Records are made and freed only here: a record is either a heap block
    // of its own or a slice of a chunk, and FreeLine alone tells them apart.
    // Every record that leaves the line array (deleted, replaced, swapped
    // back after a failed insertion, or the whole text emptied) goes through
    // FreeLine; a record is never grown in place beyond its block.
    // A new record of the text (cut to no more than the length given), a
    // heap block of its own.
    TextLine *NewLine(const char *text, int length);
    // Frees a record of this store (a record in a chunk only its colours).
    void FreeLine(TextLine *line);
    bool Place(int index, TextLine *line);
    int AddLine(int index, const char *text, int length, bool inChunk);
    // Inserts the text as a line of its own at the result's start line (a
    // record in a chunk when it is appended) and fills in the result; a
    // beep and newLines -1 when it cannot.
    void InsertOwnLine(InsertResult &result, const char *text, int length, int &caretLine);
    // Writes the fields and text of a new record into its block, which
    // has room for the width after the text.
    TextLine *FillLine(TextLine *line, const char *text, int length) const;
    // Measures the width of a record's text and keeps it when the text is
    // not plain (a heap record has room for it, a record in a chunk only
    // when it was made for text that is not plain).
    void MeasureWidth(TextLine *line) const;
    // The value of a record in one of the side maps, whose bit in the
    // record tells that it has one; 0 when it has none.
    uintptr_t SideValue(const CRecordMap &map, unsigned char bit, const TextLine *line) const;
    // Sets it (0 removes it, which never fails); false and no change when
    // memory is short.
    bool SetSideValue(CRecordMap &map, unsigned char bit, TextLine *line, uintptr_t value);
    // Hands a record's value, when it has one, over to the record that
    // replaces it.
    void MoveSideValue(CRecordMap &map, unsigned char bit, TextLine *from, TextLine *to);
    // A new record cut from the current chunk (a large one from the heap).
    TextLine *NewChunkLine(const char *text, int length);
    bool AddChunk();
    // The memory of a new chunk, from the prefetching thread while one runs.
    char *NewChunk();
    bool InChunk(const TextLine *line) const;
    // Frees the chunks, once no line is left in them.
    void FreeChunks();
    // Puts a new record of the text in place of the line's (keeping the
    // owner's values) and returns the old record, not freed; null and no
    // change when no record could be made.
    TextLine *SwapLine(int index, const char *text, int length);
    // Puts a record back in the line's place; returns the one it replaces.
    TextLine *SwapBack(int index, TextLine *record);
    // Whether the store may take `bytes` more within its memory limit.
    bool MayTake(size_t bytes) const { return m_memoryBytes + bytes <= m_memoryLimit; }
    void CheckCapacity();
    // The capacity the array grows to when it is full.
    int GrownCapacity() const;
    bool Resize(int capacity);
    // Moves the array into pages reserved for it, which it then grows in
    // without being copied; false when memory is short.
    bool MoveToReservedPages(size_t bytes);
    bool CommitArrayBytes(size_t bytes);
    void FreeArray();
    // Converts as much of a piece as fits after `used` bytes of the line
    // built in the scratch buffer; returns the bytes written (-1 when memory
    // is short) and advances the reader.
    int ConvertChunk(PieceReader &reader, int used);
    int Padding(char *out, int fromColumn, int toColumn) const;
    int CutToCharacter(const char *text, int length) const;
    // Makes the scratch buffer hold at least `bytes` bytes (no more than
    // the longest line and its slack need); false when memory is short.
    bool ReserveScratch(long long bytes);
    // Gives back a scratch buffer that a long line made large.
    void TrimScratch();
    void NoteWidth(const TextLine *line);
    // Marks the line (when it exists) for colouring again.
    void MarkRecolour(int index);
    // Marks a changed line and the line after it.
    void MarkChanged(int index)
    {
        MarkRecolour(index);
        MarkRecolour(index + 1);
    }

    // The array of records: a heap block while it is small, else pages
    // reserved for it (m_arrayReserved bytes, the first m_arrayCommitted of
    // them in use).
    TextLine **m_lines;
    size_t m_arrayReserved;
    size_t m_arrayCommitted;
    int m_capacity;
    int m_count;
    int m_maxLineLength;
    int m_maxLineCount;
    char *m_scratch; // grows with the lines built in it
    size_t m_scratchSize;
    // Chunks that records of appended lines are cut from, ordered by
    // address; their space comes back when the store is emptied.
    char **m_chunks;
    int m_chunkCount;
    int m_chunkCapacity;
    char *m_chunkNext;
    size_t m_chunkRest;
    int m_widest;
    unsigned m_changes = 0; // see GetChangeCount
    bool m_notOwned;
    int m_tabWidth;
    unsigned long long m_memoryLimit;
    // The bytes counted against the limit.
    unsigned long long m_memoryBytes;
    ILineStoreListener *m_listener;
    // Colour blocks (unsigned char *), owner's values and misspelt word
    // counts of the records with the bit LINE_COLOURED, LINE_USER_VALUE or
    // LINE_MISSPELT.
    CRecordMap m_colours;
    CRecordMap m_userValues;
    CRecordMap m_misspelt;
    // Bounds of the marked lines; m_recolourFirst > m_recolourLast: none.
    int m_recolourFirst;
    int m_recolourLast;
    bool m_bulkAppend;
    CBlockPrefetch *m_prefetch;
};
