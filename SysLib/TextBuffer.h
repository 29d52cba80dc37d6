// CTextBuffer: a CFileBuffer with readers of lines, words, quoted texts,
// punctuation and numbers that work directly on the buffered window.
//
// The window is the bytes from the stream position up to the fill.  The
// readers return offsets relative to the position and do not move it; the
// caller moves on with Advance.  Blanks are the space and the tab.
#pragma once

#include "SysLib/FileBuffer.h"

class CTextBuffer : public CFileBuffer {
public:
    explicit CTextBuffer(int bufferSize = FILEBUFFER_DEFAULT_SIZE) : CFileBuffer(bufferSize) {}
    CTextBuffer(const wchar_t *name, int bufferSize) : CFileBuffer(name, bufferSize) {}
    CTextBuffer(const char *name, int bufferSize) : CFileBuffer(name, bufferSize) {}

    int Advance(int n, const BYTE **data, int readAhead);
    int LineLength(bool excludeEnd, int max);
    int NextLine(const BYTE **data, int readAhead, int *length, int skip);
    int ReadLine(char *destination, int size, int *length, int skip);

    int ReadQuoted(char *destination, int size, int *length, bool escapes);
    int ReadDelimited(char *destination, int size, char open, char close, int *length);
    int ReadPunct(char *character);
    int ReadWord(char *destination, int size, int *length);
    int ReadWordOrQuoted(char *destination, int size, int *length, bool escapes);
    int ReadSymbol(char *destination, int size, int *length);
    // Kinds: 0 decimal, 1 hexadecimal digits, 2 also a leading "0x".
    int ReadNumber(char *destination, int size, int *length, int kind);

    int WordLength(int max);
    int TokenLength(bool escapes, int max);
    int SymbolLength(int max);
    int NumberLength(int kind, int max);
    int QuotedLength(bool escapes, int max);

    int UpperCase(int n);
    int LowerCase(int n);
    int SkipBlanks(bool lineEnds);

    // The window: bytes at the position and how many there are.
    const BYTE *Window() const { return m_buffer ? m_buffer + m_position : nullptr; }
    int WindowSize() const { return m_buffer ? m_fill - m_position : 0; }

private:
    int Blanks(int from) const;
    int RunLength(int from, int max, bool (*member)(BYTE)) const;
    int NumberRun(int from, int kind, int max) const;
    int CopyOut(char *destination, int size, int *length, int from, int count) const;
    template <class Run> int ReadRun(char *destination, int size, int *length, Run run) const;
};
