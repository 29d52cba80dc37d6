#include "TextLib/WebText.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/HtmlEntity.h"
#include "TextLib/NumFormat.h"
#include "TextLib/NumParse.h"
#include "TextLib/Utf.h"

#include <string.h>

namespace {

using textlib::TextLength;
using textlib::Unit;

constexpr uint32_t kWordMask = 0x3000001F;                       // letters, digits, '_', Latin-1
constexpr uint32_t kSpaceLikeMask = CC_TAB | CC_NEWLINE | CC_SPACE; // 0xE0
constexpr uint32_t kTagNameMask = CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE;

// A UTF-16 unit above 255 has the class CC_OTHER.
inline uint32_t ClassOf(unsigned u)
{
    return u < 256 ? CharClassTable[u] : CC_OTHER;
}

inline unsigned LowerAscii(unsigned u)
{
    return u >= 'A' && u <= 'Z' ? u + 0x20 : u;
}

// The byte values that a decoder or encoder handles one by one; everything
// else is copied in runs.  Values above 255 are never members.
class ByteSet {
public:
    void Add(unsigned c) { m_member[c] = true; }
    void AddRange(unsigned first, unsigned last)
    {
        for (unsigned c = first; c <= last; ++c)
            m_member[c] = true;
    }
    void AddAll(const char *chars)
    {
        for (; *chars; ++chars)
            Add(Unit(*chars));
    }
    bool Has(unsigned u) const { return u < 256 && m_member[u]; }

private:
    bool m_member[256] = {};
};

inline int ParseHexN(const char *text, int n, int *used)
{
    return Num_ParseIntNA(text, n, 16 | NUM_NO_MINUS | NUM_NO_LEADING_SPACE, used);
}
inline int ParseHexN(const wchar_t *text, int n, int *used)
{
    return Num_ParseIntNW(text, n, 16 | NUM_NO_MINUS | NUM_NO_LEADING_SPACE, used);
}

// Output up to a capacity: the decoders' Latin-1 bytes or UTF-16 units, the
// encoders' bytes.
template <class O>
class TextOutput {
public:
    TextOutput(O *dest, int cap) : m_dest(dest), m_cap(cap) {}

    int Length() const { return m_len; }
    bool HasRoom(int count) const { return m_cap - m_len >= count; }
    // The last character written, 0 when none.
    unsigned Last() const { return m_len > 0 ? Unit(m_dest[m_len - 1]) : 0; }

    // Writes one code point, whole or not at all; false when it does not
    // fit.  A code point 0 is written as a blank.
    bool Put(unsigned cp)
    {
        if (m_len >= m_cap)
            return false;
        if (cp == 0)
            cp = ' ';
        if constexpr (sizeof(O) == 1) {
            if (cp == 0x20AC) {
                // The Latin-1 output spells the euro sign out; writing it
                // only whole lets a caller resume at the reference.
                if (!HasRoom(4))
                    return false;
                memcpy(m_dest + m_len, "Euro", 4);
                m_len += 4;
                return true;
            }
            m_dest[m_len++] = static_cast<O>(cp <= 0xFF ? cp : 0xFF);
        } else {
            // The capacity keeps one unit free for the second half of a pair.
            m_len += Utf16_Encode(m_dest + m_len, cp);
        }
        return true;
    }

    // Copies as much of a run of ordinary characters as fits; returns how
    // much that was.
    template <class C>
    int CopyRun(const C *run, int count)
    {
        if (count > m_cap - m_len)
            count = m_cap - m_len;
        for (int k = 0; k < count; ++k)
            m_dest[m_len + k] = static_cast<O>(Unit(run[k]));
        m_len += count;
        return count;
    }

    // Appends an encoded form whole; false when it does not fit.
    bool Append(const char *piece, int count)
    {
        static_assert(sizeof(O) == 1, "encoded forms are bytes");
        if (!HasRoom(count))
            return false;
        memcpy(m_dest + m_len, piece, count);
        m_len += count;
        return true;
    }

    void Terminate() { m_dest[m_len] = 0; }

private:
    O *m_dest;
    int m_cap;
    int m_len = 0;
};

// Copies the runs of ordinary characters and hands each other one to
// `handle`, which returns the position after it, or -1 to stop there; `copy`
// returns how much of a run fitted.  Returns the position reached.
template <class C, class Ordinary, class Copy, class Handle>
int WalkRuns(const C *text, int length, Ordinary ordinary, Copy copy, Handle handle)
{
    int i = 0;
    while (i < length) {
        int j = i;
        while (j < length && ordinary(Unit(text[j])))
            ++j;
        i += copy(text + i, j - i);
        if (i < j || i >= length)
            break;
        const int next = handle(i);
        if (next < 0)
            break;
        i = next;
    }
    return i;
}

// Below its smallest useful size an output gets the empty text (when the
// terminator fits) and nothing is consumed.
template <class O>
bool IsTooSmall(O *dest, int size, int minimum, int *consumed)
{
    if (size >= minimum)
        return false;
    if (size >= 1)
        dest[0] = 0;
    if (consumed)
        *consumed = 0;
    return true;
}

// --- Decoding -----------------------------------------------------------------

// Decodes 8-bit text (C = char) or UTF-16 text whose units below 256 carry
// the bytes (C = wchar_t) into Latin-1 (O = char) or UTF-16 (O = wchar_t).
template <class C, class O>
class WebDecoder {
public:
    static constexpr bool kUnitInput = sizeof(C) == 2;

    WebDecoder(const C *text, int length, uint32_t flags, O *dest, int cap)
        : m_text(text), m_length(length),
          m_flags(kUnitInput ? flags & ~(WEBDEC_SHRINK_BLANKS | WEBDEC_SHRINK_WHITE |
                                         WEBDEC_SMALL_TABLE)
                             : flags),
          m_out(dest, cap)
    {
        const bool small = (m_flags & WEBDEC_SMALL_TABLE) != 0;
        m_table = small ? HtmlEntityTableSmall : HtmlEntityTableLarge;
        m_tableCount = small ? HTML_ENTITY_SMALL_COUNT : HTML_ENTITY_LARGE_COUNT;
        m_special.Add(0);
        if (m_flags & WEBDEC_JOIN_LINES) {
            m_special.Add('\n');
            m_special.Add('\r');
        }
        if (m_flags & WEBDEC_SHRINK_WHITE)
            m_special.Add('\t');
        if (m_flags & (WEBDEC_SHRINK_BLANKS | WEBDEC_SHRINK_WHITE))
            m_special.Add(' ');
        if (m_flags & WEBDEC_PERCENT)
            m_special.Add('%');
        if (m_flags & WEBDEC_REFERENCES)
            m_special.Add('&');
        if (m_flags & WEBDEC_PLUS_BLANK)
            m_special.Add('+');
        if (m_flags & (WEBDEC_STOP_AT_TAG | WEBDEC_STRIP_TAGS | WEBDEC_BR_LF | WEBDEC_BR_CRLF))
            m_special.Add('<');
        if (m_flags & WEBDEC_UTF8)
            m_special.AddRange(0xC0, 0xFF);
    }

    int Run(int *consumed)
    {
        const int end = WalkRuns(
            m_text, m_length, [this](unsigned u) { return !m_special.Has(u); },
            [this](const C *run, int count) { return m_out.CopyRun(run, count); },
            [this](int i) { return HandleSpecial(i); });
        m_out.Terminate();
        if (consumed)
            *consumed = end;
        return m_out.Length();
    }

private:
    unsigned At(int i) const { return Unit(m_text[i]); }

    // Handles the special character at i; returns the position after it, or
    // -1 when decoding stops at i.
    int HandleSpecial(int i)
    {
        const unsigned u = At(i);
        int next = i + 1;
        switch (u) {
        case 0:
        case '+':
            return m_out.Put(' ') ? next : -1;
        case ' ':
        case '\t':
            if (m_out.Length() == 0 || (ClassOf(m_out.Last()) & kSpaceLikeMask))
                return next;
            return m_out.Put(' ') ? next : -1;
        case '\r':
        case '\n':
            if ((ClassOf(m_out.Last()) & kWordMask) && next < m_length &&
                (ClassOf(At(next)) & kWordMask))
                return m_out.Put(' ') ? next : -1;
            return next;
        case '%':
            return Percent(i);
        case '&':
            return Reference(i);
        case '<':
            return Tag(i);
        default: // a UTF-8 lead byte
            return m_out.Put(Utf8(u, next, &next)) ? next : -1;
        }
    }

    // Value of the escape '%' at i, or -1 when no hexadecimal digit follows;
    // `next` receives the position after it.
    int PercentValue(int i, int *next) const
    {
        const int available = m_length - i - 1;
        int used = 0;
        const int value = ParseHexN(m_text + i + 1, available < 2 ? available : 2, &used);
        *next = i + 1 + used;
        return used > 0 ? value : -1;
    }

    int Percent(int i)
    {
        int next;
        const int value = PercentValue(i, &next);
        if (value < 0)
            return m_out.Put('%') ? i + 1 : -1;
        unsigned cp = unsigned(value);
        if ((m_flags & WEBDEC_UTF8) && cp >= 0xC0)
            cp = Utf8(cp, next, &next);
        return m_out.Put(cp) ? next : -1;
    }

    // The byte at i, raw or as a percent escape; 0x100 (no byte) for a unit
    // above 255 or a '%' without digits.
    unsigned ByteAt(int i, int *next) const
    {
        const unsigned u = At(i);
        *next = i + 1;
        if (u == '%' && (m_flags & WEBDEC_PERCENT)) {
            const int value = PercentValue(i, next);
            return value < 0 ? 0x100 : unsigned(value);
        }
        return u <= 0xFF ? u : 0x100;
    }

    // Decodes the UTF-8 sequence whose lead byte came before `pos`.  Only a
    // well-formed sequence counts: an overlong form, a surrogate or a value
    // above U+10FFFF would let encoded separators such as '/' slip through,
    // so the lead byte then stands for the Latin-1 character of its value.
    unsigned Utf8(unsigned lead, int pos, int *next) const
    {
        *next = pos;
        int count;
        unsigned cp, minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return lead;
        }
        int at = pos;
        for (int k = 0; k < count; ++k) {
            if (at >= m_length)
                return lead;
            int after;
            const unsigned byte = ByteAt(at, &after);
            if ((byte & 0xC0) != 0x80)
                return lead;
            cp = (cp << 6) | (byte & 0x3F);
            at = after;
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return lead;
        *next = at;
        return cp;
    }

    int Reference(int i)
    {
        const C *text = m_text + i + 1;
        const int available = m_length - i - 1;
        unsigned cp = '&';
        int used;
        if constexpr (kUnitInput)
            used = UnitReference(text, available, &cp);
        else
            used = Html_ParseEntityNA(text, available, &cp, m_table, m_tableCount);
        return m_out.Put(used > 0 ? cp : '&') ? i + 1 + used : -1;
    }

    // The reference rules of the UTF-16 decoder: a name is the run of at most
    // 7 ASCII letters and digits that must equal a name of the large table;
    // a number is decimal.
    int UnitReference(const C *text, int available, unsigned *cp) const
    {
        if (available > 0 && text[0] == '#') {
            if (available < 2 || !(ClassOf(Unit(text[1])) & CC_DIGIT))
                return 0;
            return Html_ParseEntityNW(text, available, cp, m_table, m_tableCount);
        }
        int run = 0;
        while (run < 7 && run < available &&
               (ClassOf(Unit(text[run])) & (CC_DIGIT | CC_UPPER | CC_LOWER)))
            ++run;
        if (run == 0 || Html_ParseEntityNW(text, run, cp, m_table, m_tableCount) != run)
            return 0;
        return run < available && text[run] == ';' ? run + 1 : run;
    }

    int Tag(int i)
    {
        if (m_flags & WEBDEC_STOP_AT_TAG)
            return -1;
        int end = i + 1;
        while (end < m_length && At(end) != '>')
            ++end;
        if (end >= m_length)
            return -1; // a tag without its end ends the decoding
        if ((m_flags & (WEBDEC_BR_LF | WEBDEC_BR_CRLF)) && end - i >= 3 &&
            LowerAscii(At(i + 1)) == 'b' && LowerAscii(At(i + 2)) == 'r' &&
            !(ClassOf(At(i + 3)) & kTagNameMask)) {
            const bool crlf = (m_flags & WEBDEC_BR_CRLF) != 0;
            if (!m_out.HasRoom(crlf ? 2 : 1))
                return -1;
            if (crlf)
                m_out.Put('\r');
            m_out.Put('\n');
        }
        return end + 1;
    }

    const C *m_text;
    int m_length;
    uint32_t m_flags;
    ByteSet m_special;
    const HtmlEntity *m_table;
    int m_tableCount;
    TextOutput<O> m_out;
};

template <class C, class O>
int Decode(const C *text, int length, O *dest, int size, uint32_t flags, int *consumed)
{
    // A wide output keeps one unit free for the second half of a pair.
    const int reserve = sizeof(O) == 1 ? 1 : 2;
    if (IsTooSmall(dest, size, reserve + 1, consumed))
        return 0;
    if (length < 0)
        length = TextLength(text);
    return WebDecoder<C, O>(text, length, flags, dest, size - reserve).Run(consumed);
}

// --- Encoding -----------------------------------------------------------------

ByteSet EncodeSet(uint32_t flags)
{
    ByteSet set;
    set.Add(0);
    set.AddRange(0x80, 0xFF);
    if (flags & WEBENC_URL) {
        set.AddRange(0x01, 0x20);
        set.Add(0x7F);
        set.AddAll("!\"#$%&'()*+,/:;<=>?@\\");
    } else {
        set.AddAll("\"&'<>");
    }
    if (flags & WEBENC_SEPARATORS)
        set.AddAll("/:\\");
    if (flags & WEBENC_PLUS_BLANK)
        set.Add(' ');
    if (flags & WEBENC_BR_LF)
        set.Add('\n');
    if (flags & WEBENC_BR_CRLF)
        set.Add('\r');
    return set;
}

int PercentEscape(char *out, unsigned byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out[0] = '%';
    out[1] = kHex[(byte >> 4) & 0xF];
    out[2] = kHex[byte & 0xF];
    return 3;
}

int DecimalReference(char *out, unsigned cp)
{
    out[0] = '&';
    out[1] = '#';
    int n = 2 + Num_FormatIntA(int32_t(cp), out + 2, NUMFMT_SIGNED);
    out[n++] = ';';
    return n;
}

// Longest encoded form: four UTF-8 bytes as percent escapes.
constexpr int kPieceSize = 16;

// Writes the encoded form of the character at i into piece; returns its
// length and stores the input characters it stands for in `used`.
template <class C>
int EncodeOne(const C *text, int i, int length, uint32_t flags, char *piece, int *used)
{
    const bool url = (flags & WEBENC_URL) != 0;
    unsigned cp = Unit(text[i]);
    *used = 1;
    if (cp == 0) {
        if (url)
            return PercentEscape(piece, 0);
        piece[0] = ' ';
        return 1;
    }
    if (cp == '\r' && (flags & WEBENC_BR_CRLF)) {
        if (i + 1 < length && Unit(text[i + 1]) == '\n') {
            *used = 2;
            memcpy(piece, "<br>", 4);
            return 4;
        }
        memcpy(piece, "\r<br>", 5);
        return 5;
    }
    if (cp == '\n' && (flags & WEBENC_BR_LF)) {
        memcpy(piece, "<br>", 4);
        return 4;
    }
    if (cp == ' ' && (flags & WEBENC_PLUS_BLANK)) {
        piece[0] = '+';
        return 1;
    }
    if (sizeof(C) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length) {
        const unsigned low = Unit(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            *used = 2;
        }
    }
    if (cp >= 0x80 && (flags & WEBENC_UTF8))
        return Utf8_Encode(piece, cp);
    if (!url)
        return DecimalReference(piece, cp);
    if (cp <= 0xFF)
        return PercentEscape(piece, cp);
    // A URL carries other characters as the escapes of their UTF-8 bytes.
    char bytes[4];
    const int count = Utf8_Encode(bytes, cp);
    int n = 0;
    for (int k = 0; k < count; ++k)
        n += PercentEscape(piece + n, Unit(bytes[k]));
    return n;
}

template <class C>
int Encode(const C *text, int length, char *dest, int size, uint32_t flags, int *consumed)
{
    // An output of fewer than nine characters stays empty.
    if (IsTooSmall(dest, size, 9, consumed))
        return 0;
    if (length < 0)
        length = TextLength(text);
    const ByteSet set = EncodeSet(flags);
    TextOutput<char> out(dest, size - 1);
    // Units above 255 are never members of the set, and always encoded.
    const int end = WalkRuns(
        text, length, [&set](unsigned u) { return u <= 0xFF && !set.Has(u); },
        [&out](const C *run, int count) { return out.CopyRun(run, count); },
        [&](int i) {
            char piece[kPieceSize];
            int used;
            const int n = EncodeOne(text, i, length, flags, piece, &used);
            return out.Append(piece, n) ? i + used : -1;
        });
    out.Terminate();
    if (consumed)
        *consumed = end;
    return out.Length();
}

} // namespace

int Web_DecodeA(const char *text, int length, char *dest, int size, uint32_t flags, int *consumed)
{
    return Decode(text, length, dest, size, flags, consumed);
}
int Web_DecodeToWideA(const char *text, int length, wchar_t *dest, int size, uint32_t flags,
                      int *consumed)
{
    return Decode(text, length, dest, size, flags, consumed);
}
int Web_DecodeW(const wchar_t *text, int length, wchar_t *dest, int size, uint32_t flags,
                int *consumed)
{
    return Decode(text, length, dest, size, flags, consumed);
}
int Web_EncodeA(const char *text, int length, char *dest, int size, uint32_t flags, int *consumed)
{
    return Encode(text, length, dest, size, flags, consumed);
}
int Web_EncodeW(const wchar_t *text, int length, char *dest, int size, uint32_t flags,
                int *consumed)
{
    return Encode(text, length, dest, size, flags, consumed);
}
