// Field comparisons for sorting containers by a value inside their items.
#include "TextLib/SearchSort.h"

#include <stdint.h>
#include <string.h>

namespace {

template <class T> T Read(const void *at)
{
    T value;
    // Copying bytes lets a field lie at an unaligned address inside a record.
    memcpy(&value, at, sizeof value);
    return value;
}

template <class T> int Order(const void *a, const void *b)
{
    T x = Read<T>(a), y = Read<T>(b);
    // Comparing avoids the overflow a 32-bit difference can have, as with INT32_MIN minus 1.
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

int Field_CompareInt(void *, const void *a, const void *b)
{
    return Order<int32_t>(a, b);
}

int Field_CompareUInt(void *, const void *a, const void *b)
{
    return Order<uint32_t>(a, b);
}

int Field_CompareShort(void *, const void *a, const void *b)
{
    // Both values widen to int, so the difference stays within -65535 to 65535.
    return Read<int16_t>(a) - Read<int16_t>(b);
}

int Field_CompareUShort(void *, const void *a, const void *b)
{
    return Read<uint16_t>(a) - Read<uint16_t>(b);
}
