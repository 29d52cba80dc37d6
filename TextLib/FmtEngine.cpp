// The formatted output driver.  One template serves the 8-bit and the UTF-16
// engine; they differ only in which string and character letters take the
// other width and in the binary digit of 0 (see FmtConvert.h).
//
// Produced text collects in a staging buffer that is written out in runs:
// at 1124 staged characters, before every string (8-bit strings of the 8-bit
// engine and UTF-16 strings of the UTF-16 engine go to the sink straight from
// the argument) and at the end.  Literal runs longer than 128 characters go
// to the sink straight from the format.
#include "TextLib/FmtEngine.h"

#include "TextLib/CharUnit.h"
#include "TextLib/FmtConvert.h"
#include "TextLib/FmtVariadic.h"

#include <stdint.h>
#include <string.h>

// Bits 0-4: 1 star, 2 digit, 4 precision point, 8 size letter, 16 conversion
// letter.  Bits 5-7: flag code 1 plus, 2 blank, 3 '#', 4 minus, 5 zero,
// 6 discard, 7 position.  The blank, '+' and '-' are digits as well, which
// the width and precision loops take literally.
const unsigned char FmtClassTable[128] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0x42, 0,    0,    0x60, 0,    0,    0,    0,    0,    0,    0x01, 0x22, 0,    0x82, 0x04, 0,
    0xA2, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0,    0,    0,    0,    0,    0,
    0xE0, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0,    0x08, 0,    0x10, 0x08, 0x10, 0,    0,
    0,    0,    0,    0x10, 0,    0x10, 0,    0,    0x10, 0,    0,    0,    0,    0,    0,    0,
    0,    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x08, 0x10, 0x08, 0x10, 0x08, 0x10, 0x10, 0x10,
    0x10, 0x08, 0,    0x10, 0x08, 0x10, 0,    0x08, 0x10, 0,    0x08, 0,    0,    0,    0xC0, 0,
};

// Marks a character that is no conversion letter. ParseConversion looks a letter up only after
// FmtClassTable gave it the conversion bit, so the two tables must agree: a letter with that bit
// but no entry here would reach Convert as kind 255 and fall through to ConvertNumber.
#define X_ 0xFF
const unsigned char FmtConversionMap[128] = {
    X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_,
    X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_,
    X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_,
    X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_, X_,
    X_, 17, 8,  0,  19, 15, 21, 13, X_, X_, X_, 22, X_, 18, X_, X_,
    X_, X_, X_, 2,  X_, 20, X_, X_, 10, X_, X_, X_, X_, X_, X_, X_,
    X_, 17, 8,  1,  5,  14, 16, 12, X_, 4,  X_, 22, X_, 18, 11, 7,
    9,  X_, X_, 3,  X_, 6,  X_, X_, 10, X_, X_, X_, X_, X_, X_, X_,
};
#undef X_

// Indexed by a control character below 32. A lowercase entry is the letter of a short escape, so 9
// gives "\t"; the others are the last hex digit of a "\x0" escape, so 27 gives 'B'. ConvertChar
// tells the two apart by comparing with 'F', which relies on lowercase letters sorting after
// uppercase ones.
const char FmtEscapeLetters[33] = "0123456abtnvfrEF0123456789ABCDEF";

namespace {

// These numbers are the entries of FmtConversionMap, so a kind can be renumbered only together
// with that table.
enum Kind : unsigned char {
    KIND_WIDE_CHAR = 0,
    KIND_CHAR = 1,
    KIND_WIDE_STRING = 2,
    KIND_STRING = 3,
    KIND_INT_I = 4,
    KIND_INT_D = 5,
    KIND_UNSIGNED = 6,
    KIND_OCTAL = 7,
    KIND_BINARY = 8,
    KIND_POINTER = 9,
    KIND_HEX = 10,
    KIND_COUNT = 11,
    KIND_GENERAL = 12,
    KIND_GENERAL_UPPER = 13,
    KIND_EXP = 14,
    KIND_EXP_UPPER = 15,
    KIND_FIXED = 16,
    KIND_HEX_FLOAT = 17,
    KIND_DUMP = 18,
    KIND_GROUPED_SIGNED = 19,
    KIND_GROUPED_UNSIGNED = 20,
    KIND_GROUPED_FIXED = 21,
    KIND_TIME = 22,
};

// The low five bits of a FmtClassTable entry. A character may carry several, as '0' is both a flag
// and a digit.
enum : unsigned {
    CLASS_STAR = 1,
    CLASS_DIGIT = 2,
    CLASS_POINT = 4,
    CLASS_SIZE = 8,
    CLASS_CONVERSION = 16,
};

// The upper three bits of a FmtClassTable entry, compared after a shift by 5. Zero means no flag,
// which is why the codes start at 1.
enum FlagCode : unsigned {
    FLAG_PLUS = 1,
    FLAG_BLANK,
    FLAG_ALTERNATE,
    FLAG_MINUS,
    FLAG_ZERO,
    FLAG_DISCARD,
    FLAG_POSITION,
};

// How an argument lies in the variable argument list. Reading one with the wrong type would
// misplace those after it.
enum ArgType : unsigned char { ARG_INT, ARG_INT64, ARG_DOUBLE, ARG_POINTER };

// One argument as read from the list; 32-bit values and pointers are held
// zero-extended in `integer`.
union ArgValue {
    // The union carries no tag: whoever takes a value must know the type it was read with.
    uint64_t integer;
    double real;
};

// One slot for each position letter from 'A' to 'L'; ParseConversion and the header's `position`
// use the same range.
const int kCacheSlots = 12;
const int kFillPiece = 256;

using textlib::Unit;

// Characters of 128 and above belong to no class, so they end a run of digits and never index past
// the table.
inline unsigned ClassOf(unsigned c) { return c < 128 ? FmtClassTable[c] : 0; }

// Used both when an argument is taken and when FillCache scans ahead, so the two agree on the
// layout of the list. Sizes "h" and "hh" still read an int, because smaller integers are promoted
// when passed; CutToSize narrows them afterwards.
ArgType ArgTypeOf(unsigned kind, unsigned size)
{
    switch (kind) {
    case KIND_WIDE_CHAR:
    case KIND_CHAR:
        return ARG_INT;
    case KIND_WIDE_STRING:
    case KIND_STRING:
    case KIND_COUNT:
    case KIND_DUMP:
        return ARG_POINTER;
    case KIND_GENERAL:
    case KIND_GENERAL_UPPER:
    case KIND_EXP:
    case KIND_EXP_UPPER:
    case KIND_FIXED:
    case KIND_HEX_FLOAT:
    case KIND_GROUPED_FIXED:
        return ARG_DOUBLE;
    }
    return size == FMT_SIZE_64 ? ARG_INT64 : ARG_INT;
}

bool IsSignedKind(unsigned kind)
{
    return kind == KIND_INT_I || kind == KIND_INT_D || kind == KIND_GROUPED_SIGNED;
}

// The argument cut to the conversion's size: "hh" and "h" keep the low 8
// or 16 bits, sign-extended for the signed conversions.
uint64_t CutToSize(uint64_t value, unsigned size, bool isSigned)
{
    switch (size) {
    case FMT_SIZE_64:
        return value;
    case FMT_SIZE_8:
        return isSigned ? uint64_t(int64_t(int8_t(value))) : uint8_t(value);
    case FMT_SIZE_16:
        return isSigned ? uint64_t(int64_t(int16_t(value))) : uint16_t(value);
    }
    // Covers no size and the 32-bit sizes. ReadArg holds an int zero-extended, so -1 arrives as
    // 0xFFFFFFFF; the signed path turns it back into a 64-bit -1, while the unsigned path leaves
    // 4294967295.
    return isSigned ? uint64_t(int64_t(int32_t(uint32_t(value)))) : uint32_t(value);
}

// CONV_CONVERT has a valid letter. CONV_DROP prints nothing, but its stars still consume
// arguments. CONV_END_ALL stops the whole format.
enum ConversionEnd { CONV_CONVERT, CONV_DROP, CONV_END_ALL };

// `kind` means something only with CONV_CONVERT, and `next` stays null with CONV_END_ALL, so `end`
// has to be tested before either is used.
template <typename Ch>
struct ParsedConversion {
    FmtConversion conv;
    bool widthStar;
    bool precisionStar;
    unsigned char kind;
    ConversionEnd end;
    const Ch *next; // where the format goes on
};

// Width and precision digits: every character of the digit class counts,
// so a blank, '+' or '-' among the digits adds -16, -5 or -3.
template <typename Ch>
const Ch *ReadDigits(const Ch *p, int *value)
{
    // Unsigned, so that a long digit string or a negative step wraps instead of overflowing a
    // signed int. For ".-3" the '-' gives -3 and the '3' then -30 + 3, so the precision becomes
    // -27.
    unsigned number = 0;
    for (unsigned c; (ClassOf(c = Unit(*p)) & CLASS_DIGIT) != 0; p++)
        number = number * 10 + (c - '0');
    *value = int(number);
    return p;
}

template <typename Ch>
const Ch *ReadSize(const Ch *p, unsigned char *size)
{
    switch (Unit(*p)) {
    case 'I':
        // Each character is tested only if the one before it matched, so a format that ends after
        // 'I' is not read past its NUL.
        if (p[1] == '6' && p[2] == '4') {
            *size = FMT_SIZE_64;
            return p + 3;
        }
        *size = FMT_SIZE_32;
        return p[1] == '3' && p[2] == '2' ? p + 3 : p + 1;
    case 'q':
        *size = FMT_SIZE_64;
        return p + 1;
    case 'l':
        *size = p[1] == 'l' ? FMT_SIZE_64 : FMT_SIZE_32;
        return p[1] == 'l' ? p + 2 : p + 1;
    case 'h':
        *size = p[1] == 'h' ? FMT_SIZE_8 : FMT_SIZE_16;
        return p[1] == 'h' ? p + 2 : p + 1;
    }
    *size = FMT_SIZE_32; // L, j, t, w, z
    return p + 1;
}

// Parses the conversion after a '%'; `p` is at a character below 128
// that is neither '%' nor NUL.
template <typename Ch>
ParsedConversion<Ch> ParseConversion(const Ch *p)
{
    ParsedConversion<Ch> r = {};
    FmtConversion &s = r.conv;
    r.end = CONV_END_ALL;

    // Flags.  A character of 128 or above repeats the flag before it.
    unsigned entry = 0;
    // Flags may come in any order and repeat. The loop also takes every leading blank, '+', '-'
    // and '0', so these count as width digits only after another digit: in "%05d" the 0 is a flag
    // and the width is 5.
    for (;;) {
        unsigned c = Unit(*p);
        unsigned e = c < 128 ? FmtClassTable[c] : entry;
        if ((e >> 5) == 0)
            break;
        entry = e;
        p++;
        switch (e >> 5) {
        case FLAG_PLUS:
            s.sign = '+';
            s.plus = true;
            break;
        case FLAG_BLANK:
            if (s.sign != '+')
                s.sign = ' ';
            s.space = true;
            break;
        case FLAG_ALTERNATE:
            s.alternate = true;
            break;
        case FLAG_MINUS:
            s.left = true;
            // '-' wins over '0' in either order: it clears zeroPad here, and a later '0' does not
            // set it again. zeroFlag survives, because WriteString uses '-' together with '0' to
            // ask for an ellipsis.
            s.zeroPad = false;
            break;
        case FLAG_ZERO:
            s.zeroFlag = true;
            if (!s.left)
                s.zeroPad = true;
            break;
        case FLAG_DISCARD:
            s.discard = true;
            break;
        case FLAG_POSITION:
            // p already stands behind the '@'. If no letter from 'A' to 'L' follows, the '@' is
            // skipped and the conversion takes its arguments in order.
            if (Unit(*p) >= 'A' && Unit(*p) <= 'L') {
                s.position = int(Unit(*p) - 'A' + 1);
                p++;
            }
            break;
        }
    }

    if (ClassOf(Unit(*p)) & CLASS_STAR) {
        r.widthStar = true;
        s.hasWidth = true;
        // A character of 128 or above right after a star returns with `end` still at CONV_END_ALL,
        // so the rest of the format is not printed. The same holds after the precision mark and
        // after a size.
        if (Unit(*++p) >= 128)
            return r;
    } else if (ClassOf(Unit(*p)) & CLASS_DIGIT) {
        s.hasWidth = true;
        p = ReadDigits(p, &s.width);
    }

    // A '*' in this place marks the precision just as '.' does, so "%5*3d" reads like "%5.3d". A
    // mark without digits or a star behind it leaves a precision of 0, which is not the same as
    // none given.
    if (ClassOf(Unit(*p)) & (CLASS_POINT | CLASS_STAR)) {
        s.hasPrecision = true;
        unsigned c = Unit(*++p);
        if (c >= 128)
            return r;
        if (c == '*') {
            r.precisionStar = true;
            if (Unit(*++p) >= 128)
                return r;
        } else if (ClassOf(c) & CLASS_DIGIT) {
            p = ReadDigits(p, &s.precision);
        }
    }

    if (ClassOf(Unit(*p)) & CLASS_SIZE) {
        p = ReadSize(p, &s.size);
        if (Unit(*p) >= 128)
            return r;
    }

    unsigned c = Unit(*p);
    r.next = p;
    // A NUL also ends up here: `next` then points at it and the loop in Run stops by itself.
    if (!(ClassOf(c) & CLASS_CONVERSION)) {
        r.end = CONV_DROP; // the character starts the next literal run
        return r;
    }
    s.letter = char(c);
    r.kind = FmtConversionMap[c];
    r.end = CONV_CONVERT;
    r.next = p + 1;
    return r;
}

inline bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Room for the 8-bit writers' output in the UTF-16 engine, which widens it.
template <typename Ch>
struct NarrowArea {
    char chars[FMT_STAGE_SIZE];
};
// The 8-bit engine lets the writers work directly in the staging buffer, so its driver carries no
// second buffer.
template <>
struct NarrowArea<char> {
};

// This pair of overloads lets the template pick the twin by the type of the destination.
inline int FormatInteger(uint64_t value, char *dest, const FmtConversion &conv, int precision, int room)
{
    return Fmt_FormatIntegerA(value, dest, conv, precision, room);
}
inline int FormatInteger(uint64_t value, wchar_t *dest, const FmtConversion &conv, int precision, int room)
{
    return Fmt_FormatIntegerW(value, dest, conv, precision, room);
}

// State of one formatted call. Text being built lies in m_stage behind m_staged and does not count
// as output until m_staged is advanced. The counters are never reset, so an object serves a single
// Run.
template <typename Ch>
class Driver {
public:
    typedef int (*WriteFn)(void *, const Ch *, int);

    Driver(void *target, WriteFn write, va_list args) : m_target(target), m_write(write)
    {
        // Works on a copy of its own, which the destructor ends; the caller still has to end the
        // list it passed in.
        va_copy(m_args, args);
    }
    ~Driver() { va_end(m_args); }
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    int Run(const Ch *format);

private:
    static const bool kWide = sizeof(Ch) == 2;

    // The total grows by what the sink returns, not by `count`, so a sink that reports fewer
    // characters, or a negative value, shows in the result of Run and in the 'n' conversion.
    void Write(const Ch *chars, int count) { m_total += m_write(m_target, chars, count); }
    void Flush()
    {
        Write(m_stage, m_staged);
        m_staged = 0;
    }
    void FlushIfAny()
    {
        if (m_staged > 0)
            Flush();
    }
    // Checks for room on every character, because string text has no upper length. The number
    // writers instead rely on the room Run leaves them.
    void Put(unsigned c)
    {
        if (m_staged == FMT_STAGE_SIZE)
            Flush();
        m_stage[m_staged++] = Ch(c);
    }
    void PutFill(Ch c, int count);
    void WriteFill(Ch c, int count);

    const Ch *LiteralRun(const Ch *format);
    ArgValue ReadArg(ArgType type);
    ArgValue TakeArg(const FmtConversion &conv, ArgType type);
    void FillCache(int position, ArgType type, const Ch *rest);

    void Convert(FmtConversion &conv, unsigned kind);
    void ConvertChar(FmtConversion &conv, unsigned kind);
    void ConvertString(const FmtConversion &conv, unsigned kind);
    template <typename S>
    void WriteString(const S *text, const FmtConversion &conv);
    void ConvertNumber(FmtConversion &conv, unsigned kind);
    void Finish(int length, const FmtConversion &conv, unsigned kind);

    // In the 8-bit engine the writer's text lands just where Finish expects it, at m_stage +
    // m_staged. In the UTF-16 engine it lands in m_narrow, and WidenNarrow has to copy it over
    // before Finish runs.
    char *NarrowDest()
    {
        if constexpr (kWide)
            return m_narrow.chars;
        else
            return m_stage + m_staged;
    }
    void WidenNarrow(int length)
    {
        // Going through unsigned char keeps characters from 128 to 255 from being sign-extended
        // into large UTF-16 units.
        if constexpr (kWide)
            for (int i = 0; i < length; i++)
                m_stage[m_staged + i] = static_cast<unsigned char>(m_narrow.chars[i]);
    }

    void *m_target;
    WriteFn m_write;
    va_list m_args;
    int m_total = 0;
    int m_staged = 0;
    // While this is below 12, the list stands right behind argument m_filled. TakeArg and
    // FillCache both depend on that when they read on.
    int m_filled = 0; // cache slots filled
    int m_taken = 0;  // arguments taken in order
    ArgValue m_cache[kCacheSlots];
    Ch m_stage[FMT_STAGE_SIZE];
    NarrowArea<Ch> m_narrow;
};

template <typename Ch>
int Driver<Ch>::Run(const Ch *f)
{
    while (*f) {
        // Afterwards at most 1123 characters are staged, so every conversion starts with at least
        // 2248 - 1123 = 1125 free. That covers the 1024 characters the digit grouping may pad to,
        // and the '%' stored below without a check.
        if (m_staged >= FMT_FLUSH_LEVEL)
            Flush();
        if (Unit(*f) != '%') {
            f = LiteralRun(f);
            continue;
        }
        unsigned c = Unit(f[1]);
        // A single '%' at the end of the format prints nothing.
        if (c == 0)
            break;
        // Both the '%' and this character are dropped. Together with the tests around it, this
        // meets the precondition of ParseConversion.
        if (c >= 128) {
            f += 2;
            continue;
        }
        if (c == '%') {
            m_stage[m_staged++] = '%';
            f += 2;
            continue;
        }

        ParsedConversion<Ch> parsed = ParseConversion(f + 1);
        if (parsed.end == CONV_END_ALL)
            break;
        FmtConversion &conv = parsed.conv;
        const bool converts = parsed.end == CONV_CONVERT;
        // The cache is filled ahead only if the conversion really reads its position, through a
        // star or its value. The scan has to start at parsed.next, since the current conversion's
        // own type is passed separately.
        if (conv.position > m_filled && (converts || parsed.widthStar || parsed.precisionStar))
            FillCache(conv.position, converts ? ArgTypeOf(parsed.kind, conv.size) : ARG_INT,
                      parsed.next);
        // Width, precision and value are taken in this order, which is the order of the arguments
        // in the list. With a position all of them read the same slot.
        if (parsed.widthStar)
            conv.width = int(uint32_t(TakeArg(conv, ARG_INT).integer));
        if (parsed.precisionStar)
            conv.precision = int(uint32_t(TakeArg(conv, ARG_INT).integer));
        f = parsed.next;
        if (converts)
            Convert(conv, parsed.kind);
    }
    FlushIfAny();
    return m_total;
}

template <typename Ch>
const Ch *Driver<Ch>::LiteralRun(const Ch *f)
{
    int n = 0;
    // The caller guarantees that the first character is neither NUL nor '%', so n is at least 1
    // and Run always moves on.
    while (n < FMT_FLUSH_LEVEL && f[n] && Unit(f[n]) != '%')
        n++;
    // A run cut by the limit never separates the two halves of a surrogate
    // pair: sinks that encode each run on its own would break the character.
    if (kWide && n == FMT_FLUSH_LEVEL && IsHighSurrogate(Unit(f[n - 1])) && IsLowSurrogate(Unit(f[n])))
        n--;
    if (n <= 128 && m_staged + n <= FMT_STAGE_SIZE) {
        memcpy(m_stage + m_staged, f, n * sizeof(Ch));
        m_staged += n;
    } else {
        // Staged text comes earlier in the output and has to leave first. With nothing staged, the
        // sink gets a call with a count of 0.
        Flush();
        Write(f, n);
    }
    return f + n;
}

template <typename Ch>
void Driver<Ch>::PutFill(Ch c, int count)
{
    // Works in pieces so that a width larger than the buffer is no problem: 3000 blanks on an
    // empty stage become 2248, a flush, and 752 that stay staged.
    while (count > 0) {
        if (m_staged == FMT_STAGE_SIZE)
            Flush();
        int piece = FMT_STAGE_SIZE - m_staged;
        if (piece > count)
            piece = count;
        for (int i = 0; i < piece; i++)
            m_stage[m_staged + i] = c;
        m_staged += piece;
        count -= piece;
    }
}

// Sends fill straight to the sink and leaves m_stage alone. Finish needs this because its text
// still lies there, where PutFill would overwrite it. A count of 600 goes out as 256, 256 and 88.
template <typename Ch>
void Driver<Ch>::WriteFill(Ch c, int count)
{
    Ch piece[kFillPiece];
    for (int i = 0; i < kFillPiece && i < count; i++)
        piece[i] = c;
    for (; count > 0; count -= kFillPiece)
        Write(piece, count < kFillPiece ? count : kFillPiece);
}

template <typename Ch>
ArgValue Driver<Ch>::ReadArg(ArgType type)
{
    ArgValue value;
    value.integer = 0;
    switch (type) {
    case ARG_INT:
        // The cast to unsigned keeps the upper half zero; CutToSize brings the sign back where the
        // conversion is signed.
        value.integer = uint32_t(va_arg(m_args, int));
        break;
    case ARG_INT64:
        value.integer = uint64_t(va_arg(m_args, long long));
        break;
    case ARG_DOUBLE:
        value.real = va_arg(m_args, double);
        break;
    case ARG_POINTER:
        value.integer = reinterpret_cast<uintptr_t>(va_arg(m_args, const void *));
        break;
    }
    return value;
}

// Arguments in order come from the list (the first twelve are kept in the
// cache as well) or, once the cache holds their number, from the cache; a
// position '@X' always reads the cache.
template <typename Ch>
ArgValue Driver<Ch>::TakeArg(const FmtConversion &conv, ArgType type)
{
    // A position does not advance m_taken, so conversions without one go on counting as if this
    // one were not there.
    if (conv.position)
        return m_cache[conv.position - 1];
    int number = ++m_taken;
    // The slot was read earlier with the type found then; `type` has no influence on it.
    if (number <= m_filled)
        return m_cache[number - 1];
    ArgValue value = ReadArg(type);
    // From the thirteenth argument on nothing is kept, so such an argument can be read once only.
    if (number <= kCacheSlots) {
        m_cache[number - 1] = value;
        m_filled = number;
    }
    return value;
}

// Fills the cache up to `position` and every position the rest of the
// format uses, reading the list in order with the types those conversions
// give their arguments (4-byte int for positions nothing uses).
template <typename Ch>
void Driver<Ch>::FillCache(int position, ArgType type, const Ch *rest)
{
    // Indexed from 1 like the positions. An entry of `types` is set only where `recorded` is true.
    ArgType types[kCacheSlots + 1];
    bool recorded[kCacheSlots + 1] = {};
    int highest = position;
    auto record = [&](int at, ArgType t) {
        if (at >= 1 && at <= kCacheSlots) {
            types[at] = t;
            recorded[at] = true;
            if (at > highest)
                highest = at;
        }
    };

    // Counts the later conversions in order just as TakeArg will. In "%@Bs %d" the 's' wants slot
    // 2 as a pointer, and the scan finds 'd' as number 1, an int; slot 1 is read as int, slot 2 as
    // pointer, and 'd' later finds its value in the cache.
    int sequence = m_taken;
    // Has to step through the format exactly as Run does, with the same skips and the same ends.
    // Otherwise the recorded types would shift against the arguments that are taken later.
    for (const Ch *f = rest; *f;) {
        if (Unit(*f) != '%') {
            f++;
            continue;
        }
        unsigned c = Unit(f[1]);
        if (c == 0)
            break;
        if (c >= 128 || c == '%') {
            f += 2;
            continue;
        }
        ParsedConversion<Ch> later = ParseConversion(f + 1);
        if (later.end == CONV_END_ALL)
            break;
        if (!later.conv.position) {
            // Stars of a conversion with a position read that position.
            if (later.widthStar)
                record(++sequence, ARG_INT);
            if (later.precisionStar)
                record(++sequence, ARG_INT);
        }
        if (later.end == CONV_CONVERT)
            record(later.conv.position ? later.conv.position : ++sequence,
                   ArgTypeOf(later.kind, later.conv.size));
        f = later.next;
    }
    // Recorded last, so the conversion being carried out decides the type of its slot even if a
    // later one names the same position with another.
    record(position, type);

    // Starts behind the slots already filled, because the list cannot be read backwards.
    for (int slot = m_filled + 1; slot <= highest; slot++)
        m_cache[slot - 1] = ReadArg(recorded[slot] ? types[slot] : ARG_INT);
    m_filled = highest;
}

template <typename Ch>
void Driver<Ch>::Convert(FmtConversion &conv, unsigned kind)
{
    switch (kind) {
    case KIND_WIDE_CHAR:
    case KIND_CHAR:
        ConvertChar(conv, kind);
        break;
    case KIND_WIDE_STRING:
    case KIND_STRING:
        ConvertString(conv, kind);
        break;
    case KIND_COUNT: {
        int *count = reinterpret_cast<int *>(uintptr_t(TakeArg(conv, ARG_POINTER).integer));
        // A null pointer takes its argument and stores nothing. Staged characters are added
        // because the sink has not counted them yet. The target is an int whatever size was given.
        if (count)
            *count = m_total + m_staged;
        break;
    }
    default:
        ConvertNumber(conv, kind);
        break;
    }
}

template <typename Ch>
void Driver<Ch>::ConvertChar(FmtConversion &conv, unsigned kind)
{
    const unsigned value = uint32_t(TakeArg(conv, ARG_INT).integer) & 0xFFFF;
    const bool otherWidthSize = conv.size == FMT_SIZE_32 || conv.size == FMT_SIZE_64;
    Ch *out = m_stage + m_staged;
    int length = 0;
    unsigned c; // the character as tested; its low 8 bits are written by the 8-bit forms
    if (kWide) {
        // The UTF-16 engine keeps the whole unit for 'c' and for the "l" and "ll" sizes; 'C'
        // without a size and the "h" sizes keep the low 8 bits.
        const bool unitForm = otherWidthSize || (kind == KIND_CHAR && conv.size == FMT_SIZE_NONE);
        c = unitForm ? value : value & 0xFF;
    } else {
        const bool wideForm = otherWidthSize || (kind == KIND_WIDE_CHAR && conv.size == FMT_SIZE_NONE);
        c = value;
        // Example: "%3C" with 0x20AC in the 8-bit engine gives three blanks.
        if (wideForm && value > 255)
            length = -1; // no 8-bit character; the width still pads
    }
    const unsigned written = kWide ? c : c & 0xFF;

    if (length < 0) {
        length = 0;
    } else if (conv.alternate && (conv.plus || conv.space)) {
        if (c < 32) {
            out[length++] = '\\';
            const char letter = FmtEscapeLetters[c];
            if (letter > 'F') {
                out[length++] = letter;
            } else {
                out[length++] = 'x';
                out[length++] = '0';
                out[length++] = Ch('0' + c / 16);
                out[length++] = letter;
            }
        } else if (c == '\\') {
            out[length++] = '\\';
            out[length++] = '\\';
        } else {
            out[length++] = Ch(written);
        }
    } else if (conv.alternate && c < 32) {
        out[length++] = '.';
    } else {
        out[length++] = Ch(written);
    }
    // Finish pads with zeros only when no precision is set, and a precision has no other use for a
    // character.
    if (conv.zeroPad && conv.hasPrecision)
        conv.hasPrecision = false;
    Finish(length, conv, kind);
}

template <typename Ch>
void Driver<Ch>::ConvertString(const FmtConversion &conv, unsigned kind)
{
    const bool otherWidthSize = conv.size == FMT_SIZE_32 || conv.size == FMT_SIZE_64;
    // The letter that means UTF-16 text when no size is given: 's' in the UTF-16 engine, 'S' in
    // the 8-bit one. The "l" and "ll" sizes mean UTF-16 and the "h" sizes mean 8-bit text in both.
    const unsigned otherWidthLetter = kWide ? KIND_STRING : KIND_WIDE_STRING;
    const bool wideText = otherWidthSize || (kind == otherWidthLetter && conv.size == FMT_SIZE_NONE);
    const void *pointer = reinterpret_cast<const void *>(uintptr_t(TakeArg(conv, ARG_POINTER).integer));
    if (wideText)
        WriteString(pointer ? static_cast<const wchar_t *>(pointer) : L"(null)", conv);
    else
        WriteString(pointer ? static_cast<const char *>(pointer) : "(null)", conv);
}

template <typename Ch>
template <typename S>
void Driver<Ch>::WriteString(const S *text, const FmtConversion &conv)
{
    FlushIfAny();
    int length;
    if (!conv.hasPrecision)
        length = textlib::TextLength(text);
    else if (conv.precision <= 0)
        length = 0;
    else if (conv.plus || conv.space)
        length = conv.precision; // exactly that many, NULs included
    else
        length = textlib::LenBound(text, conv.precision);

    const int width = conv.hasWidth ? conv.width : 0;
    int produced = 0;
    // Padding is computed from the length of the source, before it is known whether units will be
    // left out below.
    if (length < width && !conv.left) {
        PutFill(conv.zeroPad ? '0' : ' ', width - length);
        produced = width - length;
    }
    // The '#' and ellipsis forms write UTF-16 units as their low 8 bits in
    // the 8-bit engine; the plain form leaves out what 8 bits cannot hold.
    auto shown = [](unsigned unit) { return kWide ? unit : unit & 0xFF; };

    if (conv.alternate) {
        int count = length;
        bool dots = false;
        // With '-' and a width, '#' also cuts the text to the width. Twenty characters in a width
        // of 8 show 5 and "..."; a width of 2 shows two characters without dots.
        if (conv.hasWidth && conv.left && length > width) {
            dots = width > 2;
            count = dots ? width - 3 : width < 0 ? 0 : width;
        }
        for (int i = 0; i < count; i++) {
            unsigned c = shown(Unit(text[i]));
            Put(c < 32 ? '.' : c);
        }
        if (dots)
            PutFill('.', 3);
        produced += count + (dots ? 3 : 0);
    } else if (conv.hasPrecision && conv.left && conv.zeroFlag && text[length] != 0) {
        if (length < 4) {
            PutFill('.', length);
        } else {
            for (int i = 0; i < length - 3; i++)
                Put(shown(Unit(text[i])));
            PutFill('.', 3);
        }
        produced += length;
    } else if (sizeof(S) == sizeof(Ch)) {
        FlushIfAny(); // the fill before it
        // The branch is compiled for both text types, hence the cast; it runs only when their
        // sizes match.
        if (length > 0)
            Write(reinterpret_cast<const Ch *>(text), length);
        produced += length;
    } else {
        for (int i = 0; i < length; i++) {
            unsigned unit = Unit(text[i]);
            if (!kWide && unit > 255)
                continue;
            Put(unit);
            produced++;
        }
    }
    // Fills up for '-', and also for units that were left out. With a width of 5 and three units,
    // one of them above 255, two blanks go first, two characters follow and one more blank ends
    // the field.
    if (produced < width)
        PutFill(' ', width - produced);
}

template <typename Ch>
void Driver<Ch>::ConvertNumber(FmtConversion &conv, unsigned kind)
{
    const ArgValue arg = TakeArg(conv, ArgTypeOf(kind, conv.size));
    const int room = FMT_STAGE_SIZE - m_staged;
    const int precision = conv.hasPrecision ? conv.precision : FMT_NO_PRECISION;
    const char *digits = (conv.letter >= 'a' && conv.letter <= 'z') ? FmtDigitsLower : FmtDigitsUpper;
    int length = 0;

    switch (kind) {
    case KIND_INT_I:
    case KIND_INT_D:
    case KIND_UNSIGNED:
    case KIND_OCTAL:
    case KIND_BINARY:
    case KIND_POINTER:
    case KIND_HEX: {
        int digitsAtLeast = conv.hasPrecision ? conv.precision : 1;
        if (kind == KIND_POINTER) {
            // Eight hex digits, and two more for the prefix that '#' adds. A smaller width is
            // raised to this, and without a precision the number itself is written with at least 8
            // digits, so 0x1234 gives 00001234.
            const int minimumWidth = conv.alternate ? 10 : 8;
            if (!conv.hasWidth || conv.width < minimumWidth) {
                conv.hasWidth = true;
                conv.width = minimumWidth;
            }
            if (conv.alternate)
                conv.zeroPad = true;
            if (!conv.hasPrecision)
                digitsAtLeast = 8;
        }
        uint64_t value = CutToSize(arg.integer, conv.size, IsSignedKind(kind));
        length = FormatInteger(value, m_stage + m_staged, conv, digitsAtLeast, room);
        break;
    }
    case KIND_GROUPED_SIGNED:
    case KIND_GROUPED_UNSIGNED: {
        // Grouped in the 8-bit writers by both engines, so both give the same text.
        char *text = NarrowDest();
        uint64_t value = CutToSize(arg.integer, conv.size, IsSignedKind(kind));
        // The precision goes to the grouping as decimal places and not to the integer writer,
        // which gets a minimum of one digit.
        length = Fmt_FormatIntegerA(value, text, conv, 1, room);
        length = Fmt_GroupDigits(length, text, conv, conv.hasPrecision ? conv.precision : 0,
                                 conv.hasWidth ? conv.width : 0);
        WidenNarrow(length);
        conv.zeroPad = false; // padded by the grouping
        break;
    }
    case KIND_GENERAL:
    case KIND_GENERAL_UPPER:
    case KIND_EXP:
    case KIND_EXP_UPPER:
    case KIND_FIXED:
    case KIND_HEX_FLOAT:
    case KIND_GROUPED_FIXED: {
        char *text = NarrowDest();
        conv.lowerExp = conv.letter == 'e' || conv.letter == 'g';
        if (kind == KIND_FIXED || kind == KIND_GROUPED_FIXED)
            length = Fmt_FormatFixed(arg.real, text, conv, precision);
        else if (kind == KIND_EXP || kind == KIND_EXP_UPPER)
            length = Fmt_FormatExp(arg.real, text, conv, precision);
        else if (kind == KIND_HEX_FLOAT)
            length = Fmt_FormatHexFloat(arg.real, text, conv, precision, digits);
        else
            length = Fmt_FormatGeneral(arg.real, text, conv, precision);
        if (kind == KIND_GROUPED_FIXED) {
            // Fmt_FormatFixed has already applied the precision, so the grouping gets 0 here.
            length = Fmt_GroupDigits(length, text, conv, 0, conv.hasWidth ? conv.width : 0);
            conv.zeroPad = false;
        }
        WidenNarrow(length);
        conv.hasPrecision = false; // so that zero padding applies
        break;
    }
    case KIND_DUMP: {
        const void *pointer = reinterpret_cast<const void *>(uintptr_t(arg.integer));
        length = Fmt_FormatDump(pointer, NarrowDest(), conv, precision, digits);
        WidenNarrow(length);
        conv.zeroPad = false;
        conv.hasPrecision = false;
        // Has to be tested after the dump, since Fmt_FormatDump may clear `alternate` and lower
        // the width. If it cleared the flag, Finish still pads to the width that is left.
        if (conv.alternate && conv.hasWidth && !conv.left)
            conv.width = 0; // the dump already fitted the width
        break;
    }
    case KIND_TIME: {
        conv.datePart = conv.letter == 'K';
        // A 32-bit time is unsigned (it reaches 2106); a 64-bit one is taken whole.
        int64_t time = conv.size == FMT_SIZE_64 ? int64_t(arg.integer) : int64_t(uint32_t(arg.integer));
        length = Fmt_FormatTime(time, NarrowDest(), conv, precision);
        WidenNarrow(length);
        conv.zeroPad = false;
        conv.hasPrecision = false;
        break;
    }
    }
    Finish(length, conv, kind);
}

// The common tail of characters and numbers: discard, or pad to the width.
template <typename Ch>
void Driver<Ch>::Finish(int length, const FmtConversion &conv, unsigned kind)
{
    // The argument has been taken but m_staged stays where it is, so the next output overwrites
    // the text.
    if (conv.discard)
        return;
    Ch *text = m_stage + m_staged;
    // A width that is not above the length adds nothing. A negative width from a star therefore
    // means no padding here and does not switch to left alignment.
    const int pad = conv.hasWidth && conv.width > length ? conv.width - length : 0;
    if (pad == 0) {
        m_staged += length;
        return;
    }
    // A precision switches zero padding off, so callers that want zeros in spite of one clear
    // hasPrecision first.
    const bool zeros = conv.zeroPad && !conv.hasPrecision;
    int lead = 0; // sign and "0x"/"0b" prefix stay before zero padding
    // With a width of 10, "0x1f" has a lead of 2 and a pad of 6 and becomes "0x0000001f"; "-5" in
    // a width of 4 becomes "-005".
    if (zeros) {
        if (length > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' '))
            lead = 1;
        const bool prefixed = kind == KIND_HEX || kind == KIND_POINTER || kind == KIND_BINARY ||
                              kind == KIND_HEX_FLOAT;
        if (prefixed && lead + 1 < length && text[lead] == '0') {
            unsigned letter = Unit(text[lead + 1]);
            if (letter == 'x' || letter == 'X' || letter == 'b' || letter == 'B')
                lead += 2;
        }
    }

    if (m_staged + length + pad <= FMT_STAGE_SIZE) {
        if (conv.left) {
            for (int i = 0; i < pad; i++)
                text[length + i] = ' ';
        } else {
            // Source and target overlap whenever the pad is shorter than the part moved, so memcpy
            // would not do.
            memmove(text + lead + pad, text + lead, (length - lead) * sizeof(Ch));
            for (int i = 0; i < pad; i++)
                text[lead + i] = zeros ? '0' : ' ';
        }
        m_staged += length + pad;
        return;
    }

    // Too long for the staging buffer: the parts go to the sink in order.
    if (m_staged > 0)
        Write(m_stage, m_staged);
    if (conv.left) {
        Write(text, length);
        WriteFill(' ', pad);
    } else if (zeros) {
        if (lead > 0)
            Write(text, lead);
        WriteFill('0', pad);
        Write(text + lead, length - lead);
    } else {
        WriteFill(' ', pad);
        Write(text, length);
    }
    // Reset last: the staged characters and the text behind them have both been written by now.
    m_staged = 0;
}

} // namespace

// The result is the sum of what `write` returned. The driver with its buffers lives on the stack,
// so calls share nothing but the constant tables.
int Fmt_VPrintA(void *target, FmtWriteFn write, const char *format, va_list args)
{
    Driver<char> driver(target, write, args);
    return driver.Run(format);
}

// `args` is the list that the macro sets up around the call, and the name has to match the one it
// uses.
FMT_VARIADIC(Fmt_PrintA(void *target, FmtWriteFn write, const char *format, ...),
             Fmt_VPrintA(target, write, format, args))

int Fmt_VPrintW(void *target, FmtWriteFnW write, const wchar_t *format, va_list args)
{
    Driver<wchar_t> driver(target, write, args);
    return driver.Run(format);
}

FMT_VARIADIC(Fmt_PrintW(void *target, FmtWriteFnW write, const wchar_t *format, ...),
             Fmt_VPrintW(target, write, format, args))
