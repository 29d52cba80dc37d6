// Formatted output into memory buffers.
#include "TextLib/FmtPrint.h"

#include "TextLib/FmtVariadic.h"

#include <new>
#include <string.h>

namespace {

// The unbounded front ends trust the caller's buffer; the limit only keeps
// the counts far from overflow.
const int kUnboundedLimit = 0x10000000;

// Blocks hold a few characters beyond the capacity, so that the terminator
// after a buffer filled to its capacity stays inside the block.
const int kBlockSpare = 4;
// Counted in characters, without the spare: the first block takes 132 characters and reports a
// capacity of 128.
const int kFirstCapacity = 128;

// Stores as much of the run as still fits and returns only that number. A full buffer is no error:
// later runs return 0 and the text stays cut at the limit.
template <typename Ch>
int BufferSink(void *target, const Ch *chars, int count)
{
    FmtBufferTarget *t = static_cast<FmtBufferTarget *>(target);
    int room = t->limit - t->length;
    if (count > room)
        count = room;
    // Covers a full buffer as well as an empty or negative run, which must not reach memcpy as a
    // huge unsigned size.
    if (count <= 0)
        return 0;
    memcpy(static_cast<Ch *>(t->buffer) + t->length, chars, count * sizeof(Ch));
    t->length += count;
    return count;
}

// Returns null on failure instead of throwing, so the sinks can report 0 characters taken.
template <typename Ch>
Ch *AllocateChars(int count)
{
    return static_cast<Ch *>(::operator new(count * sizeof(Ch), std::nothrow));
}

template <typename Ch>
int GrowSink(void *target, const Ch *chars, int count)
{
    FmtGrowBuffer *grow = static_cast<FmtGrowBuffer *>(target);
    if (count <= 0)
        return 0;
    // The spare is not part of capacity, so a run that ends exactly at capacity needs no new
    // block.
    if (grow->length + count > grow->capacity) {
        // Grows by half plus the run plus 128, rounded down to a multiple of 16. With capacity
        // 128, length 120 and a run of 20, the sum 340 becomes 336. Rounding loses at most 15,
        // less than the 128 added, so the run fits.
        int capacity = (grow->capacity + grow->capacity / 2 + count + 128) & ~15;
        Ch *block = AllocateChars<Ch>(capacity + kBlockSpare);
        if (!block)
            return 0; // the old block and its content stay; this run is lost
        // The old text must be copied before its block is freed. With no text yet the old pointer
        // may be null, which operator delete accepts.
        if (grow->length > 0)
            memcpy(block, grow->buffer, grow->length * sizeof(Ch));
        ::operator delete(grow->buffer);
        grow->buffer = block;
        grow->capacity = capacity;
    }
    memcpy(static_cast<Ch *>(grow->buffer) + grow->length, chars, count * sizeof(Ch));
    grow->length += count;
    return count;
}

// These two overloads let the templates below pick the engine by character type.
int VPrint(void *target, FmtWriteFn write, const char *format, va_list args)
{
    return Fmt_VPrintA(target, write, format, args);
}
int VPrint(void *target, FmtWriteFnW write, const wchar_t *format, va_list args)
{
    return Fmt_VPrintW(target, write, format, args);
}

// The limit must leave one character free, because the terminator lands at index limit when the
// text fills the buffer. The length comes from the target, not from the engine's result.
template <typename Ch, typename WriteFn>
int PrintBuffer(Ch *buffer, int limit, WriteFn sink, const Ch *format, va_list args)
{
    FmtBufferTarget target = {buffer, 0, limit};
    VPrint(&target, sink, format, args);
    buffer[target.length] = 0;
    return target.length;
}

template <typename Ch, typename WriteFn>
int PrintGrow(FmtGrowBuffer *grow, WriteFn sink, const Ch *format, va_list args)
{
    // A null buffer is enough to mark an empty target, since stale length and capacity are
    // overwritten here. If allocation fails it stays null, and the next call tries again.
    if (!grow->buffer) {
        grow->length = 0;
        grow->buffer = AllocateChars<Ch>(kFirstCapacity + kBlockSpare);
        grow->capacity = grow->buffer ? kFirstCapacity : 0;
        if (!grow->buffer)
            return 0;
    }
    int result = VPrint(grow, sink, format, args);
    // The pointer is read again because the sink may have replaced the block during printing.
    static_cast<Ch *>(grow->buffer)[grow->length] = 0;
    return result;
}

} // namespace

int FmtBufferSinkA(void *target, const char *chars, int count) { return BufferSink(target, chars, count); }
int FmtBufferSinkW(void *target, const wchar_t *chars, int count) { return BufferSink(target, chars, count); }
int FmtGrowSinkA(void *target, const char *chars, int count) { return GrowSink(target, chars, count); }
int FmtGrowSinkW(void *target, const wchar_t *chars, int count) { return GrowSink(target, chars, count); }

int Fmt_VSPrintA(char *buffer, const char *format, va_list args)
{
    return PrintBuffer(buffer, kUnboundedLimit, FmtBufferSinkA, format, args);
}

FMT_VARIADIC(Fmt_SPrintA(char *buffer, const char *format, ...),
             Fmt_VSPrintA(buffer, format, args))

int Fmt_VSPrintW(wchar_t *buffer, const wchar_t *format, va_list args)
{
    return PrintBuffer(buffer, kUnboundedLimit, FmtBufferSinkW, format, args);
}

FMT_VARIADIC(Fmt_SPrintW(wchar_t *buffer, const wchar_t *format, ...),
             Fmt_VSPrintW(buffer, format, args))

int Fmt_VPrintBufferA(char *buffer, int size, const char *format, va_list args)
{
    // With size 1 the limit is 0, so only the terminator is written and the result is 0.
    return size <= 0 ? 0 : PrintBuffer(buffer, size - 1, FmtBufferSinkA, format, args);
}

FMT_VARIADIC(Fmt_PrintBufferA(char *buffer, int size, const char *format, ...),
             Fmt_VPrintBufferA(buffer, size, format, args))

int Fmt_VPrintBufferW(wchar_t *buffer, int size, const wchar_t *format, va_list args)
{
    // The size counts wchar_t units, not bytes.
    return size <= 0 ? 0 : PrintBuffer(buffer, size - 1, FmtBufferSinkW, format, args);
}

FMT_VARIADIC(Fmt_PrintBufferW(wchar_t *buffer, int size, const wchar_t *format, ...),
             Fmt_VPrintBufferW(buffer, size, format, args))

int Fmt_VPrintGrowA(FmtGrowBuffer *grow, const char *format, va_list args)
{
    return PrintGrow(grow, FmtGrowSinkA, format, args);
}

FMT_VARIADIC(Fmt_PrintGrowA(FmtGrowBuffer *grow, const char *format, ...),
             Fmt_VPrintGrowA(grow, format, args))

int Fmt_VPrintGrowW(FmtGrowBuffer *grow, const wchar_t *format, va_list args)
{
    // Length and capacity count characters of one width, so a buffer filled here must not be
    // passed to the 8-bit functions, or the reverse.
    return PrintGrow(grow, FmtGrowSinkW, format, args);
}

FMT_VARIADIC(Fmt_PrintGrowW(FmtGrowBuffer *grow, const wchar_t *format, ...),
             Fmt_VPrintGrowW(grow, format, args))
