// Word-at-a-time scans and copies of byte text for loading and saving big
// files.  Most lines of a file are short plain ASCII: a call per line into
// the runtime's block functions costs more there than the work itself, so
// these run inline, eight bytes a step.
#pragma once

#include <cstdint>
#include <cstring>

namespace ByteRuns {

const uint64_t kOnes = 0x0101010101010101ULL;
const uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t Load(const char *p)
{
    uint64_t word;
    memcpy(&word, p, sizeof word); // a fixed size: compiled to one load
    return word;
}

inline void Store(char *p, uint64_t word)
{
    memcpy(p, &word, sizeof word);
}

// Whether a byte of the word is b (exact: the zero-byte test of word ^ b).
inline bool HasByte(uint64_t word, unsigned char b)
{
    const uint64_t x = word ^ (kOnes * b);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Copies bytes below 128 one at a time up to the first other byte or the
// length; returns their number and notes a tab.
inline int CopyAsciiBytes(char *out, const char *text, int length, bool &tab)
{
    int i = 0;
    for (; i < length && (unsigned char)text[i] < 0x80; ++i) {
        out[i] = text[i];
        tab = tab || text[i] == '\t';
    }
    return i;
}

// The bytes before the first CR or LF (or the length).
inline int FindBreak(const char *text, int length)
{
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        const uint64_t word = Load(text + i);
        if (HasByte(word, '\r') || HasByte(word, '\n'))
            break;
    }
    while (i < length && text[i] != '\r' && text[i] != '\n')
        ++i;
    return i;
}

// Copies the bytes of text up to the first byte above 127 or the length;
// returns their number.  `tab` tells whether they hold a tab.  The last
// bytes of a text of eight or more are taken as one word that overlaps the
// ones before.
inline int CopyAscii(char *out, const char *text, int length, bool &tab)
{
    int i = 0;
    tab = false;
    for (; i + 8 <= length; i += 8) {
        const uint64_t word = Load(text + i);
        if (word & kHighBits)
            return i + CopyAsciiBytes(out + i, text + i, length - i, tab);
        tab = tab || HasByte(word, '\t');
        Store(out + i, word);
    }
    if (i == length)
        return i;
    if (length >= 8) {
        const uint64_t last = Load(text + length - 8);
        if (!(last & kHighBits)) {
            tab = tab || HasByte(last, '\t');
            Store(out + length - 8, last);
            return length;
        }
    }
    return i + CopyAsciiBytes(out + i, text + i, length - i, tab);
}

// Copies bytes; short runs without a call.
inline void Copy(char *out, const char *text, int length)
{
    if (length >= 256) {
        memcpy(out, text, (size_t)length);
        return;
    }
    if (length < 8) {
        for (int i = 0; i < length; ++i)
            out[i] = text[i];
        return;
    }
    for (int i = 0; i + 8 < length; i += 8)
        Store(out + i, Load(text + i));
    Store(out + length - 8, Load(text + length - 8));
}

} // namespace ByteRuns
