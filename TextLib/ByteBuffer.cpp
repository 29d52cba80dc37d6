// CByteBuffer: the heap block, its growth and the range edits.
#include "TextLib/ByteBuffer.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Regions up to this size are set aside on the stack while a block moves.
const int kStackSpill = 1024;
const int kGrowthFloor = 1024;

} // namespace

CByteBuffer::CByteBuffer() = default;

CByteBuffer::CByteBuffer(int initialCapacity)
{
    if (initialCapacity > 0) {
        data = (uint8_t *)malloc((size_t)initialCapacity);
        if (data)
            capacity = initialCapacity;
    }
}

CByteBuffer::~CByteBuffer()
{
    free(data);
}

void CByteBuffer::Free()
{
    free(data);
    data = nullptr;
    length = capacity = 0;
}

// The new block is filled before the old one is freed, so a failed malloc leaves data, length and
// capacity as they were. A need of 100 gives 1536 bytes, a need of 4000 gives 6000.
int CByteBuffer::Grow(int needed)
{
    // Held in 64 bits because tripling passes INT32_MAX from a need of 715827883 upwards.
    int64_t size = needed > kGrowthFloor ? needed : kGrowthFloor;
    size = size * 3 / 2;
    if (size > INT32_MAX)
        size = INT32_MAX;
    uint8_t *grown = (uint8_t *)malloc((size_t)size);
    if (!grown)
        return 0;
    if (length > 0)
        memcpy(grown, data, (size_t)length);
    free(data);
    data = grown;
    capacity = (int32_t)size;
    return capacity;
}

bool CByteBuffer::Reserve(int extra)
{
    // Written as a subtraction because length + extra could overflow; length is never negative, so
    // the right side cannot.
    if (extra > INT32_MAX - length)
        return false;
    int needed = length + extra;
    // Grow is reached only when needed exceeds the capacity, so its 0 on failure compares as
    // false.
    return needed <= capacity || Grow(needed) >= needed;
}

int CByteBuffer::Extend(int n)
{
    if (n <= 0)
        return 0;
    // Only the length moves: the added bytes keep whatever the block held until the caller writes
    // them.
    if (Reserve(n))
        length += n;
    return length;
}

int CByteBuffer::Append(const void *source, int n)
{
    if (n <= 0)
        return 0;
    return Replace(source, n, 0, length);
}

int CByteBuffer::InsertAt(const void *source, int n, int position)
{
    return Replace(source, n, 0, position);
}

int CByteBuffer::Replace(const void *source, int n, int removeCount, int position)
{
    // Room is reserved for n bytes on top of the whole length, without counting the removed ones.
    // Replacing 4 bytes by 4 in a full block therefore still grows it.
    if (n <= 0 || !Reserve(n))
        return length;
    if (position < 0 || position > length)
        position = length;
    int tail = length - position;
    if (removeCount < 0)
        removeCount = 0;
    int rest = tail > removeCount ? tail - removeCount : 0;
    // The rest moves before the new bytes are written, which could otherwise overwrite it. With
    // length 10, position 3, removeCount 2 and n 4, the rest is 5 bytes, moved from 5 to 7, and
    // the length becomes 12.
    memmove(data + position + n, data + length - rest, (size_t)rest);
    memcpy(data + position, source, (size_t)n);
    length = position + n + rest;
    return length;
}

int CByteBuffer::Remove(int n, int position)
{
    if (n <= 0 || position < 0 || position >= length)
        return length;
    // Cutting off the end needs no move, and comparing with the difference avoids an overflow of
    // position + n.
    if (n >= length - position) {
        length = position;
        return length;
    }
    memmove(data + position, data + position + n, (size_t)(length - position - n));
    length -= n;
    return length;
}

int CByteBuffer::Read(void *destination, int n, int offset) const
{
    if (n <= 0 || offset < 0 || offset >= length)
        return 0;
    if (n > length - offset)
        n = length - offset;
    memcpy(destination, data + offset, (size_t)n);
    return n;
}

// Needs start <= middle <= end within the length, which MoveBlock checks. Only the shorter region
// is set aside, and its allocation comes before the first move, so a failure leaves the bytes
// unchanged.
bool CByteBuffer::Rotate(int start, int middle, int end)
{
    int front = middle - start, back = end - middle;
    int spilled = front < back ? front : back;
    uint8_t stackArea[kStackSpill];
    uint8_t *aside = stackArea;
    if (spilled > kStackSpill) {
        aside = (uint8_t *)malloc((size_t)spilled);
        if (!aside)
            return false;
    }
    if (front <= back) {
        memcpy(aside, data + start, (size_t)front);
        memmove(data + start, data + middle, (size_t)back);
        memcpy(data + start + back, aside, (size_t)front);
    } else {
        memcpy(aside, data + middle, (size_t)back);
        memmove(data + start + back, data + start, (size_t)front);
        memcpy(data + start, aside, (size_t)back);
    }
    if (aside != stackArea)
        free(aside);
    return true;
}

int CByteBuffer::MoveBlock(int from, int n, int to)
{
    if (length == 0)
        return from == 0 && n == 0 && to == 0 ? 0 : -1;
    if (from < 0 || n < 0 || to < 0 || n > length || from > length - n || to > length - n)
        return -1;
    if (from == to || n == 0)
        return to;
    // The block and the bytes it jumps over are adjacent regions, so a move is one exchange.
    // Moving 2 bytes from 1 to 4 calls Rotate(1, 3, 6); moving them back calls Rotate(1, 4, 6).
    bool moved = to > from ? Rotate(from, from + n, to + n) : Rotate(to, from, from + n);
    return moved ? to : -1;
}
