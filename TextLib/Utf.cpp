/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and steps forwards or backwards through single
 * UTF-8 and UTF-16 characters. Each whole-text conversion pairs an input reader, which yields code
 * points, with an output writer, which stores them, and runs both through the one Convert loop.
 * That loop alone decides when the output is full and writes the terminator. UTF-8 input goes
 * through DecodeBounded, which also serves the public forward decoding and length functions.
 * Nothing is kept between calls: the position lives in the reader, and callers supply the buffers
 * except in the two string forms.
 */
#include "TextLib/Utf.h"

#include <limits.h>

#include "TextLib/CharUnit.h"

namespace {

constexpr unsigned kReplacementChar = 0xFFFD;
constexpr unsigned kMaxUtf16 = 0x10FFFF;

inline bool IsContinuation(unsigned b) { return (b & 0xC0) == 0x80; }
inline bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool IsSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDFFF; }

// The caller must have checked both halves, since only their low ten bits are used. The result
// lies between 0x10000 and 0x10FFFF.
inline unsigned CombineSurrogates(unsigned high, unsigned low)
{
    return 0x10000 + (((high & 0x3FF) << 10) | (low & 0x3FF));
}

// The code point an unpaired surrogate stands for.
inline unsigned LoneSurrogate(unsigned u)
{
    // The half's ten bits land where a high surrogate's would, so 0xD801 and 0xDC01 both give
    // 0x10400. A real pair can give that value too; only the returned length of 1 tells them
    // apart.
    return 0x10000 + ((u & 0x3FF) << 10);
}

// Length of the sequence that a lead byte announces; 1 for bytes that start
// no multi-byte sequence.
inline int LeadLength(unsigned b)
{
    // Stray continuation bytes 0x80 to 0xBF fall under the first test and count as single bytes.
    if (b < 0xC0 || b > 0xF7)
        return 1;
    return b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Value of a sequence of `length` bytes whose pattern has been checked.
unsigned SequenceValue(const unsigned char *p, int length)
{
    // Indexed by sequence length, this keeps the payload bits of the lead byte; entry 0 is a
    // filler. For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    static const unsigned kLeadBits[5] = {0, 0xFF, 0x1F, 0x0F, 0x07};
    unsigned cp = p[0] & kLeadBits[length];
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// Decodes the sequence at p, reading no byte at or beyond `avail`; a sequence
// cut by avail decodes as its single lead byte.
int DecodeBounded(const unsigned char *p, int avail, unsigned &codePoint)
{
    // The first byte is read before avail is looked at, so avail must be at least 1.
    const int length = LeadLength(p[0]);
    for (int i = 1; i < length; ++i) {
        // The limit is tested before the byte is read. A NUL is not a continuation byte, so the
        // loop also stops at a terminator and never reads past it, which is what lets callers pass
        // INT_MAX.
        if (i >= avail || !IsContinuation(p[i])) {
            codePoint = p[0];
            // Only the lead byte is consumed, so the bytes after it are decoded afresh: C3 41
            // yields 0xC3 and then 0x41.
            return 1;
        }
    }
    codePoint = SequenceValue(p, length);
    return length;
}

inline const unsigned char *Bytes(const char *text)
{
    return reinterpret_cast<const unsigned char *>(text);
}

// Input readers: each hands out the next code point until the input ends at
// a NUL or at its limit n.
// Unit by unit: Latin-1 bytes, or UTF-16 units with surrogates not combined.
template <class C>
struct UnitReader {
    const C *text;
    int n;
    int i = 0;
    bool Next(unsigned &cp)
    {
        // Testing n first keeps text[n] unread; a limit of zero or below gives empty input.
        if (i >= n || text[i] == 0)
            return false;
        cp = textlib::Unit(text[i++]);
        return true;
    }
};
using Latin1Reader = UnitReader<char>;
using Utf16UnitReader = UnitReader<wchar_t>;

struct Utf8Reader {
    const unsigned char *text;
    int n;
    int i = 0;
    bool Next(unsigned &cp)
    {
        if (i >= n)
            return false;
        const int length = DecodeBounded(text + i, n - i, cp);
        // This tests the decoded value rather than the byte, so the two-byte form C0 80 ends the
        // input just as a NUL does.
        if (cp == 0)
            return false;
        i += length;
        return true;
    }
};

// A surrogate pair within n is one code point; every other unit, a lone
// surrogate included, stands for its own value.
struct Utf16PairReader {
    const wchar_t *text;
    int n;
    int i = 0;
    bool Next(unsigned &cp)
    {
        if (i >= n || text[i] == 0)
            return false;
        cp = static_cast<unsigned short>(text[i++]);
        // The index already points past the high surrogate here. If n cuts the pair, the high half
        // is returned alone with its own value, unlike in Utf16_Decode, which maps it through
        // LoneSurrogate.
        if (IsHighSurrogate(cp) && i < n && IsLowSurrogate(static_cast<unsigned short>(text[i])))
            cp = CombineSurrogates(cp, static_cast<unsigned short>(text[i++]));
        return true;
    }
};

// Output writers: each writes one code point and returns the units written.
struct Utf8Writer {
    static constexpr int kReserve = 4; // longest sequence
    static int Write(char *out, unsigned cp) { return Utf8_Encode(out, cp); }
};

struct Utf16Writer {
    static constexpr int kReserve = 2; // surrogate pair
    static int Write(wchar_t *out, unsigned cp) { return Utf16_Encode(out, cp); }
};

struct Utf16NarrowWriter {
    static constexpr int kReserve = 1; // Latin-1 bytes widen to one unit
    static int Write(wchar_t *out, unsigned cp)
    {
        *out = static_cast<wchar_t>(cp);
        return 1;
    }
};

struct Latin1Writer {
    static constexpr int kReserve = 1;
    static int Write(char *out, unsigned cp)
    {
        *out = static_cast<char>(cp > 255 ? 0xFF : cp);
        return 1;
    }
};

// Converts while at least kReserve + 1 units of the capacity are free, so a
// character is never cut, and terminates the output.  `converted` receives the
// number of input characters taken.
template <class Writer, class Out, class Reader>
int Convert(Out *buffer, int size, Reader reader, int &converted)
{
    // Set before the size check so that the Count forms report 0 even when nothing can be written.
    converted = 0;
    if (size <= 0)
        return 0;
    int used = 0;
    unsigned cp;
    // Room is tested before Next, so no character is taken from the reader and then lost. With the
    // UTF-8 reserve of 4, a size of 5 admits one character of any length, while a size of 4 gives
    // empty output even for ASCII.
    while (used < size - Writer::kReserve && reader.Next(cp)) {
        used += Writer::Write(buffer + used, cp);
        ++converted;
    }
    // The last character started at or below size - kReserve - 1 and added at most kReserve units,
    // so used is at most size - 1 here.
    buffer[used] = 0;
    return used;
}

template <class Writer, class Out, class Reader>
int Convert(Out *buffer, int size, Reader reader)
{
    int converted;
    return Convert<Writer>(buffer, size, reader, converted);
}

} // namespace

int Utf8_Decode(const char *text, unsigned &codePoint)
{
    // INT_MAX means no limit, so the text needs a terminator or another byte that ends the
    // sequence.
    return DecodeBounded(Bytes(text), INT_MAX, codePoint);
}

int Utf8_DecodePrev(const char *start, const char *end, unsigned &codePoint)
{
    if (end <= start) {
        codePoint = 0;
        return 0;
    }
    const unsigned char *e = Bytes(end);
    // The last byte standing alone is the default answer, kept by each path that finds no matching
    // lead byte.
    codePoint = e[-1];
    if (!IsContinuation(e[-1]))
        return 1;
    // Walks back over continuation bytes until a lead byte announces exactly the distance covered.
    // For E2 82 AC, 82 does not match length 2, but E2 matches length 3. The bound on end - start
    // keeps the reads within the text.
    for (int length = 2; length <= 4 && length <= end - start; ++length) {
        const unsigned b = e[-length];
        if (LeadLength(b) == length) {
            // The bytes after the lead were found to be continuations in earlier steps, as
            // SequenceValue requires.
            codePoint = SequenceValue(e - length, length);
            return length;
        }
        // A lead byte of another length ends the search: in C3 82 AC the final AC stands alone, as
        // it does when decoding forwards.
        if (!IsContinuation(b))
            break;
    }
    return 1;
}

int Utf8_SequenceLength(const char *text)
{
    unsigned cp;
    return DecodeBounded(Bytes(text), INT_MAX, cp);
}

int Utf8_SequenceLengthN(const char *text, int n)
{
    if (n <= 0)
        return 0;
    unsigned cp;
    return DecodeBounded(Bytes(text), n, cp);
}

int Utf8_EncodedLength(unsigned codePoint)
{
    // These thresholds must stay equal to the branches of Utf8_Encode, or lengths computed in
    // advance will not match the bytes written.
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

int Utf8_Encode(char *out, unsigned cp)
{
    unsigned char *o = reinterpret_cast<unsigned char *>(out);
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // U+20AC becomes E2 82 AC. Surrogate values also take this branch and are not rejected.
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    // The mask keeps 21 bits in all, so higher bits of a larger value are dropped.
    o[0] = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 7));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

int Utf16_Decode(const wchar_t *text, unsigned &codePoint)
{
    const unsigned u = static_cast<unsigned short>(text[0]);
    if (!IsSurrogate(u)) {
        codePoint = u;
        return 1;
    }
    if (IsHighSurrogate(u)) {
        // The second unit is read only after a high surrogate, so on terminated text this reaches
        // the terminator at most.
        const unsigned next = static_cast<unsigned short>(text[1]);
        if (IsLowSurrogate(next)) {
            codePoint = CombineSurrogates(u, next);
            return 2;
        }
    }
    codePoint = LoneSurrogate(u);
    return 1;
}

int Utf16_DecodePrev(const wchar_t *start, const wchar_t *end, unsigned &codePoint)
{
    if (end <= start) {
        codePoint = 0;
        return 0;
    }
    const unsigned u = static_cast<unsigned short>(end[-1]);
    if (!IsSurrogate(u)) {
        codePoint = u;
        return 1;
    }
    // The distance is checked before end[-2] is read. A high surrogate just before end counts as
    // unpaired, whatever follows end.
    if (IsLowSurrogate(u) && end - start >= 2) {
        const unsigned before = static_cast<unsigned short>(end[-2]);
        if (IsHighSurrogate(before)) {
            codePoint = CombineSurrogates(before, u);
            return 2;
        }
    }
    codePoint = LoneSurrogate(u);
    return 1;
}

int Utf16_SequenceLength(const wchar_t *text)
{
    // The limit of 2 does not force a second read: text[1] is looked at only if text[0] is a high
    // surrogate.
    return Utf16_SequenceLengthN(text, 2);
}

int Utf16_SequenceLengthN(const wchar_t *text, int n)
{
    if (n <= 0)
        return 0;
    if (n >= 2 && IsHighSurrogate(static_cast<unsigned short>(text[0])) &&
        IsLowSurrogate(static_cast<unsigned short>(text[1])))
        return 2;
    return 1;
}

int Utf16_EncodedLength(unsigned codePoint)
{
    return codePoint >= 0x10000 && codePoint <= kMaxUtf16 ? 2 : 1;
}

int Utf16_Encode(wchar_t *out, unsigned cp)
{
    // Replacing first sends oversized values into the one-unit branch, in line with
    // Utf16_EncodedLength.
    if (cp > kMaxUtf16)
        cp = kReplacementChar;
    if (cp < 0x10000) {
        out[0] = static_cast<wchar_t>(cp);
        return 1;
    }
    // For U+1F600 the offset 0xF600 gives 0x3D, hence D83D, and the low ten bits 0x200 give DE00.
    // Subtracting 0x10000 leaves those low bits unchanged, so the second line can use cp directly.
    out[0] = static_cast<wchar_t>(0xD800 | ((cp - 0x10000) >> 10));
    out[1] = static_cast<wchar_t>(0xDC00 | (cp & 0x3FF));
    return 2;
}

int Utf8_FromLatin1(char *buffer, const char *text, int size)
{
    return Convert<Utf8Writer>(buffer, size, Latin1Reader{text, INT_MAX});
}

int Utf8_FromLatin1N(char *buffer, const char *text, int size, int n)
{
    return Convert<Utf8Writer>(buffer, size, Latin1Reader{text, n});
}

int Utf8_FromLatin1Count(char *buffer, const char *text, int size, int &used)
{
    return Convert<Utf8Writer>(buffer, size, Latin1Reader{text, INT_MAX}, used);
}

int Utf8_FromLatin1CountN(char *buffer, const char *text, int size, int &used, int n)
{
    return Convert<Utf8Writer>(buffer, size, Latin1Reader{text, n}, used);
}

int Utf8_FromUtf16(char *buffer, const wchar_t *text, int size)
{
    return Convert<Utf8Writer>(buffer, size, Utf16PairReader{text, INT_MAX});
}

int Utf8_FromUtf16N(char *buffer, const wchar_t *text, int size, int n)
{
    return Convert<Utf8Writer>(buffer, size, Utf16PairReader{text, n});
}

int Utf8_FromUtf16Count(char *buffer, const wchar_t *text, int size, int &count)
{
    return Convert<Utf8Writer>(buffer, size, Utf16PairReader{text, INT_MAX}, count);
}

int Utf8_FromUtf16CountN(char *buffer, const wchar_t *text, int size, int &count, int n)
{
    return Convert<Utf8Writer>(buffer, size, Utf16PairReader{text, n}, count);
}

int Utf8_ToLatin1(char *buffer, const char *text, int size)
{
    // C3 A9 becomes the single byte E9, whereas E2 82 AC, being above 255, becomes one 0xFF.
    return Convert<Latin1Writer>(buffer, size, Utf8Reader{Bytes(text), INT_MAX});
}

int Utf8_ToLatin1N(char *buffer, const char *text, int size, int n)
{
    return Convert<Latin1Writer>(buffer, size, Utf8Reader{Bytes(text), n});
}

int Utf8_ToUtf16(wchar_t *dest, const char *text, int size)
{
    return Convert<Utf16Writer>(dest, size, Utf8Reader{Bytes(text), INT_MAX});
}

int Utf8_ToUtf16N(wchar_t *dest, const char *text, int size, int n)
{
    return Convert<Utf16Writer>(dest, size, Utf8Reader{Bytes(text), n});
}

int Utf16_ToLatin1N(char *buffer, const wchar_t *text, int size, int n)
{
    // The unit reader does not join pairs, so a surrogate pair yields two 0xFF bytes and output
    // positions match input units.
    return Convert<Latin1Writer>(buffer, size, Utf16UnitReader{text, n});
}

int Utf16_FromLatin1N(wchar_t *dest, const char *text, int size, int n)
{
    // This writer never produces a pair, so a character is started while two units are free, one
    // of them for the terminator.
    return Convert<Utf16NarrowWriter>(dest, size, Latin1Reader{text, n});
}

std::string Utf8_FromUtf16String(const std::wstring &text)
{
    // A unit takes at most three bytes (a pair four for two), and a
    // character is started while five bytes are free.
    const int size = static_cast<int>(text.size()) * 3 + 5;
    std::string utf8(static_cast<size_t>(size), '\0');
    // The conversion fills the oversized string first, then resize trims it to the returned
    // length. A NUL inside text ends the result early, and empty text gives an empty string.
    utf8.resize(static_cast<size_t>(Utf8_FromUtf16N(&utf8[0], text.data(), size, static_cast<int>(text.size()))));
    return utf8;
}

std::wstring Utf8_ToUtf16String(const std::string &text)
{
    // A character takes at most two units, and one is started while three
    // units are free.
    const int size = static_cast<int>(text.size()) * 2 + 3;
    std::wstring utf16(static_cast<size_t>(size), L'\0');
    // Passing the byte count as the limit keeps a sequence cut off at the end of text from being
    // read beyond it; its bytes then decode singly.
    utf16.resize(static_cast<size_t>(Utf8_ToUtf16N(&utf16[0], text.data(), size, static_cast<int>(text.size()))));
    return utf16;
}
