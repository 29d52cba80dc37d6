// C string and character literals.
//
// A C compiler reads every hexadecimal digit after "\x", so a hexadecimal
// escape followed by a hexadecimal digit would swallow it.  The writers
// therefore close and reopen the literal ("\x01""5") after such an escape,
// and a single character inside a string literal is escaped in octal, whose
// three digits end the escape whatever follows.
#include "TextLib/Literal.h"

#include "TextLib/CharUnit.h"
#include "TextLib/NumParse.h"
#include "TextLib/Utf.h"

#include <string.h>

using textlib::Unit;

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Value of the letter and quoting escapes, or -1 for characters without one.
int SimpleEscapeValue(unsigned c)
{
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'v': return 11;
    case 'f': return 12;
    case 'r': return 13;
    case '"':
    case '\'':
    case '?':
    case '\\':
        return int(c);
    }
    return -1;
}

// The letter of a control character's one-letter escape, or 0.
char EscapeLetter(unsigned c)
{
    switch (c) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    }
    return 0;
}

inline unsigned DigitValue(unsigned c) { return c < 128 ? DigitValueTable[c] : 127; }
inline bool IsHexDigit(unsigned c) { return DigitValue(c) < 16; }

template <typename Ch>
unsigned DecodeEscape(const Ch *text, int *used, unsigned hexMask)
{
    int n = 1;
    unsigned value = Unit(text[0]);
    if (value == '\\') {
        const unsigned next = Unit(text[1]);
        int simple = SimpleEscapeValue(next);
        if (simple >= 0) {
            value = unsigned(simple);
            n = 2;
        } else if (next == 'x' || next == 'X') {
            value = 0;
            for (n = 2; n < 5 && IsHexDigit(Unit(text[n])); n++)
                value = value * 16 + DigitValue(Unit(text[n]));
            value &= hexMask;
        } else if (next >= '0' && next <= '7') {
            value = 0;
            for (n = 1; n < 4 && Unit(text[n]) >= '0' && Unit(text[n]) <= '7'; n++)
                value = value * 8 + (Unit(text[n]) - '0');
            value &= 0xFF;
        }
    }
    if (used)
        *used = n;
    return value;
}

template <typename Ch>
int Unescape(void *dest, uint32_t capacityAndFlags, const Ch *source, int *used)
{
    const int capacity = int(capacityAndFlags & LIT_CAPACITY_MASK);
    const uint32_t flags = capacityAndFlags & ~uint32_t(LIT_CAPACITY_MASK);
    const unsigned hexMask = sizeof(Ch) == 1 ? 0xFF : 0xFFFF;
    unsigned char *out = static_cast<unsigned char *>(dest);
    int written = 0, i = 0;

    const bool quoted = Unit(source[0]) == '"' && !(flags & LIT_NO_QUOTES);
    if (quoted)
        i = 1;
    for (;;) {
        unsigned c = Unit(source[i]);
        if (c == 0)
            break;
        if (quoted && c == '"') {
            i++;
            if (Unit(source[i]) != '"')
                break;
            i++; // "a""b": the next literal continues this one
            continue;
        }
        int n;
        unsigned value = DecodeEscape(source + i, &n, hexMask);
        if (flags & LIT_UTF16) {
            if (capacity - written < 2)
                break;
            uint16_t unit = uint16_t(value);
            memcpy(out + written, &unit, 2);
            written += 2;
        } else if (flags & LIT_UTF8) {
            // A character whose sequence does not fit ends the output; it
            // is never cut in the middle.
            if (Utf8_EncodedLength(value) > capacity - written)
                break;
            written += Utf8_Encode(reinterpret_cast<char *>(out + written), value);
        } else {
            if (written >= capacity)
                break;
            out[written++] = static_cast<unsigned char>(value);
        }
        i += n;
    }

    if (flags & LIT_UTF16) {
        if (capacity - written >= 2)
            memset(out + written, 0, 2);
    } else if (written < capacity) {
        out[written] = 0;
    }
    if (used)
        *used = i;
    return written;
}

// The characters of a writer's source: bytes, UTF-8 or UTF-16 text.
class LiteralSource {
public:
    LiteralSource(const void *source, int length, uint32_t flags)
        : m_bytes(static_cast<const unsigned char *>(source)), m_length(length < 0 ? 0 : length),
          m_flags(flags)
    {
    }

    // The next character, or -1 at the end.
    long Next()
    {
        if (m_flags & LIT_UTF16) {
            if (m_length - m_pos < 2) // an odd last byte is ignored
                return -1;
            uint16_t unit;
            memcpy(&unit, m_bytes + m_pos, 2);
            m_pos += 2;
            return unit;
        }
        if (m_pos >= m_length)
            return -1;
        if (m_flags & LIT_UTF8) {
            const char *text = reinterpret_cast<const char *>(m_bytes + m_pos);
            int n = Utf8_SequenceLengthN(text, m_length - m_pos);
            unsigned cp = m_bytes[m_pos];
            if (n > 1)
                Utf8_Decode(text, cp);
            m_pos += n;
            return long(cp);
        }
        return m_bytes[m_pos++];
    }

private:
    const unsigned char *m_bytes;
    int m_length;
    uint32_t m_flags;
    int m_pos = 0;
};

template <typename Out>
int Escape(Out *dest, int destSize, const void *source, int sourceLength, uint32_t flags)
{
    if (destSize <= 0)
        return 0;
    const bool wide = sizeof(Out) == 2;
    const bool quotes = !(flags & LIT_NO_QUOTES);
    if (quotes && destSize < 3) { // no room for both quotes
        dest[0] = 0;
        return 0;
    }
    int used = 0;
    if (quotes)
        dest[used++] = '"';
    // Room as the thresholds count it: they keep two places for the closing
    // quote and the terminator, of which an unquoted literal needs one.
    auto room = [&]() { return destSize - used + (quotes ? 0 : 1); };
    auto writable = [&](long c) { return wide || c <= 0xFF; };
    auto put = [&](unsigned c) { dest[used++] = Out(c); };

    LiteralSource reader(source, sourceLength, flags);
    while (room() >= 3) {
        long c = reader.Next();
        if (c < 0)
            break;
        if (!writable(c))
            continue;
        if (c >= 32 && c != '"' && c != '\\') {
            if (wide && c > 0xFFFF) {
                if (room() < 4)
                    break;
                wchar_t pair[2];
                Utf16_Encode(pair, unsigned(c));
                put(Unit(pair[0]));
                put(Unit(pair[1]));
            } else {
                put(unsigned(c));
            }
            continue;
        }

        char letter = 0;
        if (!(flags & LIT_HEX_ESCAPES)) {
            if (c == '"' || c == '\\')
                letter = char(c);
            else if (c == '\r' || c == '\n' || !(flags & LIT_BASIC_ESCAPES))
                letter = EscapeLetter(unsigned(c));
        }
        if (letter) {
            if (room() < 5)
                break;
            put('\\');
            put(letter);
            continue;
        }

        const int roomBefore = room();
        if (roomBefore < 8)
            break;
        put('\\');
        put('x');
        if (!(flags & LIT_SHORT_HEX))
            put('0');
        put(kHexDigits[c >> 4]);
        put(kHexDigits[c & 15]);
        // A hexadecimal digit right after the escape would continue it.
        LiteralSource ahead = reader;
        long next;
        do
            next = ahead.Next();
        while (next >= 0 && !writable(next));
        if (next >= 0 && next < 128 && IsHexDigit(unsigned(next))) {
            if (roomBefore < 12)
                break;
            put('"');
            put('"');
        }
    }

    if (quotes && destSize - used >= 2)
        dest[used++] = '"';
    if (destSize - used >= 1)
        dest[used] = 0;
    return used;
}

template <typename Out>
int FromChar(unsigned ch, Out *out, int flags)
{
    int n = 0;
    if (flags == 0)
        out[n++] = '\'';
    if (ch == '\\' || ch == '\'' || ch == '"') {
        out[n++] = '\\';
        out[n++] = Out(ch);
    } else if (ch < 32) {
        out[n++] = '\\';
        if (char letter = EscapeLetter(ch)) {
            out[n++] = letter;
        } else if (flags == 0) {
            out[n++] = 'x';
            out[n++] = kHexDigits[ch >> 4];
            out[n++] = kHexDigits[ch & 15];
        } else {
            // Inside a string literal the next character is unknown: three
            // octal digits end the escape whatever follows.
            out[n++] = Out('0' + (ch >> 6));
            out[n++] = Out('0' + (ch >> 3 & 7));
            out[n++] = Out('0' + (ch & 7));
        }
    } else {
        out[n++] = Out(ch);
    }
    if (flags == 0)
        out[n++] = '\'';
    out[n] = 0;
    return n;
}

} // namespace

int Lit_DecodeEscapeA(const char *text, int *used) { return int(DecodeEscape(text, used, 0xFF)); }
int Lit_DecodeEscapeW(const wchar_t *text, int *used) { return int(DecodeEscape(text, used, 0xFFFF)); }

int Lit_UnescapeA(void *dest, uint32_t capacityAndFlags, const char *source, int *used)
{
    return Unescape(dest, capacityAndFlags, source, used);
}

int Lit_UnescapeW(void *dest, uint32_t capacityAndFlags, const wchar_t *source, int *used)
{
    return Unescape(dest, capacityAndFlags, source, used);
}

int Lit_EscapeA(char *dest, int destSize, const void *source, int sourceLength, uint32_t flags)
{
    return Escape(dest, destSize, source, sourceLength, flags);
}

int Lit_EscapeW(wchar_t *dest, int destSize, const void *source, int sourceLength, uint32_t flags)
{
    return Escape(dest, destSize, source, sourceLength, flags);
}

int Lit_FromCharA(unsigned ch, char *out, int flags) { return FromChar(ch & 0xFF, out, flags); }
int Lit_FromCharW(unsigned ch, wchar_t *out, int flags) { return FromChar(ch & 0xFFFF, out, flags); }
