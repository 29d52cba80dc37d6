// CTextBuffer: readers over the buffered window of a stream.
#include "SysLib/TextBuffer.h"

#include "TextLib/CaseMap.h"

#include <string.h>

#include <algorithm>

namespace {

// These tests work on single bytes and ignore the locale. Setting bit 0x20 folds upper case onto
// lower case, so one range covers both: 'A' 0x41 becomes 0x61.
bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(BYTE c) { return c == '\r' || c == '\n'; }
bool IsAlnum(BYTE c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
// Bytes from 0x80 up count as word characters, so letters of a code page or of UTF-8 do not split
// a word.
bool IsWordChar(BYTE c) { return IsAlnum(c) || c == '_' || c >= 0x80; }
bool IsSymbolChar(BYTE c) { return c >= 0x21 && c <= 0x7F && !IsAlnum(c) && c != '_'; }
bool IsHexDigit(BYTE c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

} // namespace

// Moves the position n bytes forward and then fills the window; returns the bytes available or -1.
// The Read and Length methods below only report a count from the position, which the caller passes
// here or to NextLine as the skip.
int CTextBuffer::Advance(int n, const BYTE **data, int readAhead)
{
    if (m_writable || !m_read)
        return -1;
    if (n > 0) {
        int inWindow = std::min(n, WindowSize());
        m_position += inWindow;
        // What lies beyond the window is skipped by seeking, since those bytes are not buffered.
        if (n > inWindow && Seek(n - inWindow, SEEK_CUR) < 0)
            return -1;
    }
    int available = Fill(readAhead);
    if (data)
        *data = available < 0 ? nullptr : Window();
    return available;
}

// Counts to the line end, and over it unless excludeEnd is set; CR LF counts as one end. For ab CR
// LF the answer is 2 without the end and 4 with it. A limit of 3 cuts the pair and gives 3.
int CTextBuffer::LineLength(bool excludeEnd, int max)
{
    const BYTE *p = Window();
    int limit = std::min(max, WindowSize());
    int n = 0;
    while (n < limit && !IsLineEnd(p[n]))
        ++n;
    if (!excludeEnd && n < limit) {
        if (p[n] == '\r' && n + 1 < limit && p[n + 1] == '\n')
            n += 2;
        else
            ++n;
    }
    return n;
}

int CTextBuffer::NextLine(const BYTE **data, int readAhead, int *length, int skip)
{
    // A negative skip stands for the rest of the current line, as far as the window holds it.
    if (skip < 0)
        skip = LineLength(false, WindowSize());
    int available = Advance(skip, data, readAhead);
    if (length)
        *length = available > 0 ? LineLength(false, available) : 0;
    return available;
}

int CTextBuffer::ReadLine(char *destination, int size, int *length, int skip)
{
    if (length)
        *length = 0;
    if (size <= 0)
        return 0;
    if (skip < 0)
        skip = LineLength(false, WindowSize());
    int available = Advance(skip, nullptr, size);
    // The line end is copied too, and a longer line is cut to leave room for the terminator. At
    // the end of the data or on failure n is 0 and the result is an empty string.
    int n = available > 0 ? LineLength(false, std::min(available, size - 1)) : 0;
    memcpy(destination, Window(), n);
    destination[n] = 0;
    if (length)
        *length = n;
    return n;
}

// Returns an index in the window, not a count: the first non-blank at or after from.
int CTextBuffer::Blanks(int from) const
{
    const BYTE *p = Window();
    int end = WindowSize();
    int n = from;
    while (n < end && IsBlank(p[n]))
        ++n;
    return n;
}

int CTextBuffer::RunLength(int from, int max, bool (*member)(BYTE)) const
{
    const BYTE *p = Window();
    int end = std::min(WindowSize(), from + max);
    int n = from;
    while (n < end && member(p[n]))
        ++n;
    return n - from;
}

// Kind 0 takes decimal digits, other kinds hexadecimal ones, and kind 2 also a leading 0x. For
// 0x1F kind 2 gives 4, while kinds 0 and 1 stop after the first 0.
int CTextBuffer::NumberRun(int from, int kind, int max) const
{
    const BYTE *p = Window();
    int end = std::min(WindowSize(), from + max);
    int n = from;
    if (kind == 2 && n + 1 < end && p[n] == '0' && (p[n + 1] | 0x20) == 'x')
        n += 2;
    while (n < end && (kind == 0 ? p[n] >= '0' && p[n] <= '9' : IsHexDigit(p[n])))
        ++n;
    return n - from;
}

// Copies `count` window bytes from `from`, cut to size - 1, terminated.
int CTextBuffer::CopyOut(char *destination, int size, int *length, int from, int count) const
{
    // With size 4 and count 10, three bytes and the terminator are written. A size of 0 or less
    // leaves the destination untouched.
    int n = std::max(0, std::min(count, size - 1));
    if (size > 0) {
        memcpy(destination, Window() + from, n);
        destination[n] = 0;
    }
    if (length)
        *length = size > 0 ? n : 0;
    return n;
}

// Copies the text between double quotes and returns the offset past the closing quote and the
// blanks after it. For two blanks, "a b", a blank and x, that is 8. Without an opening quote, or
// with none closing on the line, the text is empty.
int CTextBuffer::ReadQuoted(char *destination, int size, int *length, bool escapes)
{
    const BYTE *p = Window();
    int end = WindowSize();
    int start = Blanks(0);
    if (start >= end || p[start] != '"') {
        CopyOut(destination, size, length, 0, 0);
        return start;
    }
    int n = start + 1;
    // An escaped quote is stepped over as a pair, and its backslash stays in the copied text.
    while (n < end && p[n] != '"' && !IsLineEnd(p[n]))
        n += escapes && p[n] == '\\' && n + 1 < end && p[n + 1] == '"' ? 2 : 1;
    if (n >= end || p[n] != '"') {
        CopyOut(destination, size, length, 0, 0);
        return std::min(n, end);
    }
    CopyOut(destination, size, length, start + 1, n - start - 1);
    return Blanks(n + 1);
}

// A zero open starts at the position without skipping blanks; a zero close reads to the line end.
// Delimiters do not nest: the first close ends the text. For (a,b) c the copy is a,b and the
// result 6.
int CTextBuffer::ReadDelimited(char *destination, int size, char open, char close, int *length)
{
    const BYTE *p = Window();
    int end = WindowSize();
    int start = 0;
    if (open) {
        start = Blanks(0);
        if (start >= end || p[start] != static_cast<BYTE>(open)) {
            CopyOut(destination, size, length, 0, 0);
            return start;
        }
        ++start;
    }
    int n = start;
    while (n < end && !IsLineEnd(p[n]) && (!close || p[n] != static_cast<BYTE>(close)))
        ++n;
    if (close && (n >= end || p[n] != static_cast<BYTE>(close))) {
        CopyOut(destination, size, length, 0, 0);
        return n;
    }
    CopyOut(destination, size, length, start, n - start);
    return close ? Blanks(n + 1) : n;
}

int CTextBuffer::ReadPunct(char *character)
{
    int start = Blanks(0);
    if (start < WindowSize() && IsSymbolChar(Window()[start])) {
        *character = static_cast<char>(Window()[start]);
        return Blanks(start + 1);
    }
    *character = 0;
    return start;
}

// Copies the run(start) bytes that follow the blanks at the position;
// returns the blanks and the run together.
template <class Run> int CTextBuffer::ReadRun(char *destination, int size, int *length, Run run) const
{
    int start = Blanks(0);
    int n = run(start);
    CopyOut(destination, size, length, start, n);
    // Uses the full run, not the copied part, so a small buffer does not leave the rest of a word
    // to be read as the next one. Blanks after the run are not included.
    return start + n;
}

int CTextBuffer::ReadWord(char *destination, int size, int *length)
{
    return ReadRun(destination, size, length,
                   [this](int start) { return RunLength(start, WindowSize(), IsWordChar); });
}

int CTextBuffer::ReadWordOrQuoted(char *destination, int size, int *length, bool escapes)
{
    int start = Blanks(0);
    if (start < WindowSize() && Window()[start] == '"')
        return ReadQuoted(destination, size, length, escapes);
    return ReadWord(destination, size, length);
}

int CTextBuffer::ReadSymbol(char *destination, int size, int *length)
{
    return ReadRun(destination, size, length,
                   [this](int start) { return RunLength(start, WindowSize(), IsSymbolChar); });
}

int CTextBuffer::ReadNumber(char *destination, int size, int *length, int kind)
{
    return ReadRun(destination, size, length,
                   [this, kind](int start) { return NumberRun(start, kind, WindowSize()); });
}

int CTextBuffer::WordLength(int max) { return RunLength(0, max, IsWordChar); }

int CTextBuffer::SymbolLength(int max) { return RunLength(0, max, IsSymbolChar); }

int CTextBuffer::NumberLength(int kind, int max) { return NumberRun(0, kind, max); }

// Only a double quote starts a quoted token here, though QuotedLength also accepts a single one.
int CTextBuffer::TokenLength(bool escapes, int max)
{
    if (WindowSize() > 0 && Window()[0] == '"')
        return QuotedLength(escapes, max);
    return WordLength(max);
}

// The length includes both quotes. For 'it\'s' it is 7 with escapes and 5 without. An unclosed
// text counts up to the line end or the limit.
int CTextBuffer::QuotedLength(bool escapes, int max)
{
    const BYTE *p = Window();
    int end = std::min(WindowSize(), max);
    if (end <= 0 || (p[0] != '"' && p[0] != '\''))
        return 0;
    BYTE quote = p[0];
    int n = 1;
    while (n < end && !IsLineEnd(p[n])) {
        if (escapes && p[n] == '\\' && n + 1 < end && p[n + 1] == quote) {
            n += 2;
            continue;
        }
        if (p[n++] == quote)
            break;
    }
    return std::min(n, end);
}

int CTextBuffer::UpperCase(int n)
{
    // Changes only buffered bytes, in place, so n is cut to the window. LowerCase does the same.
    n = std::max(0, std::min(n, WindowSize()));
    if (n)
        Str_UpperNA(reinterpret_cast<char *>(m_buffer + m_position), n);
    return n;
}

int CTextBuffer::LowerCase(int n)
{
    n = std::max(0, std::min(n, WindowSize()));
    if (n)
        Str_LowerNA(reinterpret_cast<char *>(m_buffer + m_position), n);
    return n;
}

// Only counts and does not move the position; blanks beyond the window are not seen.
int CTextBuffer::SkipBlanks(bool lineEnds)
{
    const BYTE *p = Window();
    int end = WindowSize();
    int n = 0;
    while (n < end && (IsBlank(p[n]) || (lineEnds && IsLineEnd(p[n]))))
        ++n;
    return n;
}
