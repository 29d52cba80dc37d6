// CStringChain: formatted inserts, replacements and appends.
#include "TextLib/StringChain.h"

#include "TextLib/FmtEngine.h"
#include "TextLib/FmtVariadic.h"

#include <stdlib.h>

// Turns formatted text into chain items: Formatted runs the formatter with FormatSink gathering
// its output, then hands the finished text to a lambda that inserts, replaces or appends it. The
// sorted inserts search for the position between formatting and inserting, so the chain must
// already be in the order that search uses. The variadic forms pass their arguments on to the V
// forms, and those without Ex in their name pass null user data. When the buffer can't grow the
// result is -1 and the chain stays unchanged.
int CStringChain::FormatSink(void *target, const char *chars, int count)
{
    ChainFormatBuffer *buffer = (ChainFormatBuffer *)target;
    // After one failed growth all later pieces are dropped, so a text with a hole in it can't
    // build up. Formatted learns of the failure from the flag, not from the count returned here.
    if (count <= 0 || buffer->failed)
        return 0;
    // The sum is taken in 64 bits because two ints could overflow. A text that exactly fills the
    // capacity fits, as no terminator is stored.
    if ((int64_t)buffer->length + count > buffer->capacity) {
        // Adds half the old capacity and 256 bytes so that many small pieces don't each cause a
        // copy. With length 1000, capacity 1024 and count 100 the new size is 1000 + 100 + 512 +
        // 256 = 1868.
        int64_t grown = (int64_t)buffer->length + count + buffer->capacity / 2 + 256;
        // Capacity is kept in an int, so a larger size is handled like a failed malloc.
        char *data = grown > INT32_MAX ? nullptr : (char *)malloc((size_t)grown);
        if (!data) {
            // The old data and onHeap stay as they are, so Formatted still frees an earlier heap
            // block.
            buffer->failed = 1;
            return 0;
        }
        memcpy(data, buffer->data, (size_t)buffer->length);
        // The first buffer is Formatted's stack array, which must not go to free; onHeap is set
        // from the first growth on.
        if (buffer->onHeap)
            free(buffer->data);
        buffer->data = data;
        buffer->capacity = (int)grown;
        buffer->onHeap = 1;
    }
    memcpy(buffer->data + buffer->length, chars, (size_t)count);
    buffer->length += count;
    return count;
}

// Formats into a buffer on the stack (moving to the heap when it grows) and
// hands the text, not terminated, to target(length, text).
template <class Target>
int CStringChain::Formatted(const char *format, va_list args, Target target)
{
    char local[1024];
    // Starts with the stack array as data and its size as capacity; the length and both flags
    // start at zero.
    ChainFormatBuffer buffer = {local, (int)sizeof local, 0, 0, 0};
    Fmt_VPrintA(&buffer, FormatSink, format, args);
    // The target must run before the free below, since its text points into the buffer. It gets an
    // explicit length because nothing has written a NUL.
    int result = buffer.failed ? -1 : target(buffer.length, buffer.data);
    if (buffer.onHeap)
        free(buffer.data);
    return result;
}

// Locate receives the formatted text because the place may depend on it; it runs just before the
// insert, so the position still fits the chain.
template <class Locate>
int CStringChain::InsertSortedFormatted(const void *userData, const char *format, va_list args,
                                        Locate locate)
{
    return Formatted(format, args, [&](int length, const char *text) {
        int position = locate(length, text);
        // A search can return -1, as BinarySearchKeyedN does when items have fewer than 4 bytes of
        // user data. The text then goes to the front, instead of passing on the -1 that AddFormat
        // uses as its position.
        return InsertN(length, text, position < 0 ? 0 : position, userData);
    });
}

namespace {

// The first 32-bit or 64-bit value of the user data, 0 without user data
// (what the new item's zero-filled user data then holds).
template <class T> T FirstValue(const void *userData)
{
    T value = 0;
    // memcpy copes with user data at any alignment. A non-null block must hold at least sizeof(T)
    // bytes, whatever size the chain itself uses.
    if (userData)
        memcpy(&value, userData, sizeof value);
    return value;
}

} // namespace

int CStringChain::InsertFormatV(const void *userData, int position, const char *format,
                                va_list args)
{
    // The position goes to InsertN as given, and InsertN's result is returned.
    return Formatted(format, args, [&](int length, const char *text) {
        return InsertN(length, text, position, userData);
    });
}

FMT_VARIADIC(CStringChain::InsertFormatEx(const void *userData, int position,
                                          const char *format, ...),
             InsertFormatV(userData, position, format, args))
FMT_VARIADIC(CStringChain::InsertFormat(int position, const char *format, ...),
             InsertFormatV(nullptr, position, format, args))
FMT_VARIADIC(CStringChain::AddFormat(const char *format, ...),
             InsertFormatV(nullptr, -1, format, args))

int CStringChain::InsertSortedFormatV(const void *userData, unsigned flags, const char *format,
                                      va_list args)
{
    return InsertSortedFormatted(userData, format, args, [&](int length, const char *text) {
        // Searches the whole chain. The flags must describe its present order, for example
        // BSEARCH_NO_CASE for a chain sorted without regard to case, or the new text lands in the
        // wrong place.
        return BinarySearchN(length, text, 0, count, flags);
    });
}

FMT_VARIADIC(CStringChain::InsertSortedFormatEx(const void *userData, unsigned flags,
                                                const char *format, ...),
             InsertSortedFormatV(userData, flags, format, args))
FMT_VARIADIC(CStringChain::InsertSortedFormat(unsigned flags, const char *format, ...),
             InsertSortedFormatV(nullptr, flags, format, args))

int CStringChain::InsertSortedKeyedFormatV(const void *userData, unsigned flags,
                                           const char *format, va_list args)
{
    // The key comes from the start of the user data, the same bytes BinarySearchKeyedN reads from
    // stored items, so the new item is placed by the key it will carry.
    int key = FirstValue<int32_t>(userData);
    return InsertSortedFormatted(userData, format, args, [&](int length, const char *text) {
        return BinarySearchKeyedN(key, length, text, 0, count, flags);
    });
}

// The form without user data searches with key 0 and so places the text among the items whose key
// is 0.
FMT_VARIADIC(CStringChain::InsertSortedKeyedFormatEx(const void *userData, unsigned flags,
                                                     const char *format, ...),
             InsertSortedKeyedFormatV(userData, flags, format, args))
FMT_VARIADIC(CStringChain::InsertSortedKeyedFormat(unsigned flags, const char *format, ...),
             InsertSortedKeyedFormatV(nullptr, flags, format, args))

int CStringChain::InsertSortedByUserIntFormatV(const void *userData, unsigned flags,
                                               const char *format, va_list args)
{
    int value = FirstValue<int32_t>(userData);
    return InsertSortedFormatted(userData, format, args, [&](int, const char *) {
        // The text plays no part in the order here. Values compare as signed unless flags holds
        // BSEARCH_NO_CASE, which makes this search unsigned.
        return BinarySearchUserInt(value, 0, count, flags);
    });
}

FMT_VARIADIC(CStringChain::InsertSortedByUserIntFormatEx(const void *userData, unsigned flags,
                                                         const char *format, ...),
             InsertSortedByUserIntFormatV(userData, flags, format, args))
FMT_VARIADIC(CStringChain::InsertSortedByUserIntFormat(unsigned flags, const char *format,
                                                       ...),
             InsertSortedByUserIntFormatV(nullptr, flags, format, args))

int CStringChain::InsertSortedByUserInt64FormatV(const void *userData, unsigned flags,
                                                 const char *format, va_list args)
{
    // Reads 8 bytes, so non-null user data must be at least that long.
    int64_t value = FirstValue<int64_t>(userData);
    return InsertSortedFormatted(userData, format, args, [&](int, const char *) {
        return BinarySearchUserInt64(value, 0, count, flags);
    });
}

FMT_VARIADIC(CStringChain::InsertSortedByUserInt64FormatEx(const void *userData,
                                                           unsigned flags,
                                                           const char *format, ...),
             InsertSortedByUserInt64FormatV(userData, flags, format, args))
FMT_VARIADIC(CStringChain::InsertSortedByUserInt64Format(unsigned flags, const char *format,
                                                         ...),
             InsertSortedByUserInt64FormatV(nullptr, flags, format, args))

// The second name of the 64-bit sorted insert does the same.
int CStringChain::InsertSortedByUserInt64Format2V(const void *userData, unsigned flags,
                                                  const char *format, va_list args)
{
    return InsertSortedByUserInt64FormatV(userData, flags, format, args);
}

FMT_VARIADIC(CStringChain::InsertSortedByUserInt64Format2Ex(const void *userData,
                                                            unsigned flags,
                                                            const char *format, ...),
             InsertSortedByUserInt64FormatV(userData, flags, format, args))
FMT_VARIADIC(CStringChain::InsertSortedByUserInt64Format2(unsigned flags, const char *format,
                                                          ...),
             InsertSortedByUserInt64FormatV(nullptr, flags, format, args))

int CStringChain::SetFormatV(const void *userData, int index, const char *format,
                             va_list args)
{
    // Checked before formatting, so a rejected index costs no formatting work.
    if (!IsIndex(index))
        return -1;
    return Formatted(format, args, [&](int length, const char *text) {
        return SetAtN(length, text, index, userData);
    });
}

FMT_VARIADIC(CStringChain::SetFormatEx(const void *userData, int index, const char *format,
                                       ...),
             SetFormatV(userData, index, format, args))
FMT_VARIADIC(CStringChain::SetFormat(int index, const char *format, ...),
             SetFormatV(nullptr, index, format, args))

int CStringChain::AppendFormatV(const void *userData, int index, const char *format,
                                va_list args)
{
    if (!IsIndex(index))
        return -1;
    // The new text is complete in its own buffer before the chain changes, so a format argument
    // may point at the text of the very item being extended.
    return Formatted(format, args, [&](int length, const char *text) {
        return AppendTextN(length, text, index, userData);
    });
}

FMT_VARIADIC(CStringChain::AppendFormatEx(const void *userData, int index, const char *format,
                                          ...),
             AppendFormatV(userData, index, format, args))
FMT_VARIADIC(CStringChain::AppendFormat(int index, const char *format, ...),
             AppendFormatV(nullptr, index, format, args))
