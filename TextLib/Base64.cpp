// Base64 encoding and decoding.
#include "TextLib/Base64.h"

#include "TextLib/CharUnit.h"

namespace {

using textlib::Unit;

// Converts bytes to Base64 text and back, for 8-bit and 16-bit characters through shared
// templates. Encoding sends groups of three bytes through LineWriter, which adds the line ends;
// decoding collects six bits per character and delivers a byte once eight are there. The chunk
// forms unpack the caller's state word, work on local copies and pack it again, so the calls for
// one stream must run in order with the same word.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Chunk encoder state: two carried bytes, the line column, the carried count.
const uint32_t kColumnShift = 16;
const uint32_t kColumnMask = 0x7FF;
const uint32_t kCarriedShift = 28;
// Equals kColumnMask, so a column always fits its field and cannot spill into the carried count
// above it.
const int kLongestLine = 2047;

// Chunk decoder state: pending bits in the low byte, their count on top.
const uint32_t kPendingShift = 28;

// The six-bit value of an alphabet character, -1 for any other.
int SextetOf(unsigned c)
{
    if (c >= 'A' && c <= 'Z')
        return (int)(c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int)(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return (int)(c - '0' + 52);
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Writes alphabet characters with a LF after every lineLength of them.
template <class C> struct LineWriter {
    C *buffer;
    int lineLength;
    int column;
    int n = 0;

    // Padding also passes through here, so '=' counts towards the line length. With no line length
    // the column does not advance.
    void Put(char c)
    {
        buffer[n++] = (C)c;
        if (lineLength > 0 && ++column == lineLength) {
            buffer[n++] = '\n';
            column = 0;
        }
    }
    // Joins three bytes into 24 bits and writes the leading six-bit pieces. 0x4D alone with 2
    // characters gives 19 and 16, "TQ".
    void PutGroup(unsigned a, unsigned b, unsigned c, int characters)
    {
        unsigned bits = a << 16 | b << 8 | c;
        for (int i = 0; i < characters; i++)
            Put(kAlphabet[bits >> (18 - 6 * i) & 63]);
    }
    // Ends only a line that has characters, so text that just filled its line gets no second LF.
    // The terminator is not counted.
    int Finish()
    {
        if (lineLength > 0 && column > 0) {
            buffer[n++] = '\n';
            column = 0;
        }
        buffer[n] = 0;
        return n;
    }
};

// The byte accessor lets byte arrays and 16-bit units share this loop. One byte left over gives
// two characters and "==", two give three and "=".
template <class C, class Byte> int Encode(Byte byte, int count, C *buffer, int lineLength)
{
    LineWriter<C> out{buffer, lineLength, 0};
    int i = 0;
    for (; i + 3 <= count; i += 3)
        out.PutGroup(byte(i), byte(i + 1), byte(i + 2), 4);
    if (count - i == 1) {
        out.PutGroup(byte(i), 0, 0, 2);
        out.Put('=');
        out.Put('=');
    } else if (count - i == 2) {
        out.PutGroup(byte(i), byte(i + 1), 0, 3);
        out.Put('=');
    }
    return out.Finish();
}

template <class C>
int EncodeChunk(const unsigned char *bytes, int count, uint32_t *state, C *buffer,
                int lineLength)
{
    // Must precede the use of lineLength, or the column could outgrow its 11 bits in the state.
    if (lineLength > kLongestLine)
        lineLength = kLongestLine;
    unsigned carried[3] = {*state & 0xFF, *state >> 8 & 0xFF, 0};
    int held = (int)(*state >> kCarriedShift);
    LineWriter<C> out{buffer, lineLength, (int)(*state >> kColumnShift & kColumnMask)};
    if (!bytes) {
        // Finishing: what waits is written without padding.
        if (held > 0)
            out.PutGroup(carried[0], held > 1 ? carried[1] : 0, 0, held + 1);
        *state = 0;
        return out.Finish();
    }
    int i = 0;
    // Tops up a group begun by an earlier call; with nothing waiting, the direct loop below takes
    // the input without this detour.
    while (held > 0 && held < 3 && i < count)
        carried[held++] = bytes[i++];
    if (held == 3) {
        out.PutGroup(carried[0], carried[1], carried[2], 4);
        held = 0;
    }
    // If the group is still incomplete, held is not 0 and all input has already been used, so this
    // loop is skipped.
    for (; held == 0 && i + 3 <= count; i += 3)
        out.PutGroup(bytes[i], bytes[i + 1], bytes[i + 2], 4);
    while (i < count)
        carried[held++] = bytes[i++];
    // Only terminates the text; Finish would end a line that the next chunk may continue.
    out.buffer[out.n] = 0;
    *state = (uint32_t)held << kCarriedShift | (uint32_t)out.column << kColumnShift |
             carried[1] << 8 | carried[0];
    // Bytes already written are wiped, leaving just the column in the state.
    if (held == 0)
        *state &= ~0xFFFFu;
    return out.n;
}

// Decodes up to a NUL or length characters into capacity outputs, starting
// from and leaving the pending bits in *pending / *pendingCount.
template <class C, class Out>
int Decode(const C *text, int length, int capacity, unsigned *pending, int *pendingCount,
           Out put)
{
    if (capacity <= 0)
        return 0;
    int written = 0;
    for (int i = 0; (length < 0 || i < length) && text[i] != 0; i++) {
        int sextet = SextetOf(Unit(text[i]));
        if (sextet < 0)
            continue;
        *pending = (*pending << 6 | (unsigned)sextet) & 0x3FFF;
        *pendingCount += 6;
        // Starting from 0, the count waiting between characters is 0, 2, 4 or 6, so at most 12
        // bits are held here. "TQ" collects 0x4D0; shifting out 4 bits delivers 0x4D.
        if (*pendingCount >= 8) {
            *pendingCount -= 8;
            put(written++, (unsigned char)(*pending >> *pendingCount));
            *pending &= (1u << *pendingCount) - 1;
            if (written == capacity)
                break;
        }
    }
    return written;
}

// Between characters at most six bits wait, so they fit the state's low byte and their count its
// top four bits.
template <class C> int DecodeChunk(unsigned char *buffer, int capacity, uint32_t *state,
                                   const C *text, int length)
{
    unsigned pending = *state & 0xFF;
    int count = (int)(*state >> kPendingShift);
    int written = Decode(text, length, capacity, &pending, &count,
                         [&](int at, unsigned char byte) { buffer[at] = byte; });
    *state = (uint32_t)count << kPendingShift | pending;
    return written;
}

template <class C> int DecodedLength(const C *text, int length)
{
    int count = 0;
    for (int i = 0; (length < 0 || i < length) && text[i] != 0; i++)
        count += SextetOf(Unit(text[i])) >= 0;
    // The product is taken in 64 bits because count * 3 can exceed an int. "TQ==" has two alphabet
    // characters, and 2 * 3 / 4 gives 1.
    return (int)((int64_t)count * 3 / 4);
}

} // namespace

int Base64_EncodeA(const void *bytes, int count, char *buffer, int lineLength)
{
    const unsigned char *data = (const unsigned char *)bytes;
    return Encode([data](int i) { return (unsigned)data[i]; }, count, buffer, lineLength);
}

int Base64_EncodeW(const wchar_t *units, int count, wchar_t *buffer, int lineLength)
{
    return Encode([units](int i) { return Unit(units[i]) & 0xFF; }, count, buffer, lineLength);
}

int Base64_EncodeChunkA(const void *bytes, int count, uint32_t *state, char *buffer,
                        int lineLength)
{
    return EncodeChunk((const unsigned char *)bytes, count, state, buffer, lineLength);
}

int Base64_EncodeChunkW(const void *bytes, int count, uint32_t *state, wchar_t *buffer,
                        int lineLength)
{
    return EncodeChunk((const unsigned char *)bytes, count, state, buffer, lineLength);
}

int Base64_DecodedLengthA(const char *text, int length)
{
    return DecodedLength(text, length);
}

int Base64_DecodedLengthW(const wchar_t *text, int length)
{
    return DecodedLength(text, length);
}

int Base64_DecodeA(void *buffer, int capacity, const char *text, int length)
{
    // A local state makes this a one-piece decode; bits left at the end that do not fill a byte
    // are dropped.
    uint32_t state = 0;
    return DecodeChunk((unsigned char *)buffer, capacity, &state, text, length);
}

int Base64_DecodeW(wchar_t *buffer, int capacity, const wchar_t *text, int length)
{
    unsigned pending = 0;
    int count = 0;
    // Calls Decode directly because each byte must fill a whole wchar_t, while DecodeChunk stores
    // single bytes.
    return Decode(text, length, capacity, &pending, &count,
                  [&](int at, unsigned char byte) { buffer[at] = byte; });
}

int Base64_DecodeChunkA(void *buffer, int capacity, uint32_t *state, const char *text,
                        int length)
{
    return DecodeChunk((unsigned char *)buffer, capacity, state, text, length);
}

int Base64_DecodeChunkW(void *buffer, int capacity, uint32_t *state, const wchar_t *text,
                        int length)
{
    return DecodeChunk((unsigned char *)buffer, capacity, state, text, length);
}
