// Byte-block primitives.
#include "TextLib/ByteBlock.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Exchanges the adjacent parts [0, left) and [left, left + right) of a
// block: the smaller part goes aside, the larger moves over, the smaller
// comes back.  Parts over 1024 bytes go aside on the heap.
bool Rotate(unsigned char *block, int left, int right)
{
    unsigned char local[1024];
    int smaller = left < right ? left : right;
    unsigned char *aside = local;
    if (smaller > (int)sizeof local) {
        aside = (unsigned char *)malloc((size_t)smaller);
        // Nothing has moved yet, so a failed allocation leaves the block unchanged.
        if (!aside)
            return false;
    }
    // For "ABcde" with parts of 2 and 3, "AB" goes aside, "cde" moves to the front and "AB"
    // returns at 3, giving "cdeAB". The larger part overlaps its target, hence memmove.
    if (left <= right) {
        memcpy(aside, block, (size_t)left);
        memmove(block, block + left, (size_t)right);
        memcpy(block + right, aside, (size_t)left);
    } else {
        memcpy(aside, block + left, (size_t)right);
        memmove(block + right, block, (size_t)left);
        memcpy(block, aside, (size_t)right);
    }
    if (aside != local)
        free(aside);
    return true;
}

// The sign is not a true ordering: for units more than 32768 apart it flips. 0x0041 against 0xFF21
// gives 288, although the first is smaller.
int Wrap16(unsigned a, unsigned b)
{
    return (int16_t)(uint16_t)(a - b);
}

// Folds only 'a' to 'z'; accented letters keep their case and compare as different.
unsigned UpperAscii(unsigned unit)
{
    return unit >= 'a' && unit <= 'z' ? unit - 0x20 : unit;
}

int ClampPosition(int position, int length)
{
    if (position < 0)
        return 0;
    return position > length ? length : position;
}

} // namespace

int Mem_CompareMasked(const void *a, const void *b, const void *mask, int length)
{
    const unsigned char *pa = (const unsigned char *)a, *pb = (const unsigned char *)b;
    const unsigned char *pm = (const unsigned char *)mask;
    for (int i = 0; i < length; i++) {
        int x = pa[i] & pm[i], y = pb[i] & pm[i];
        if (x != y)
            return x - y;
    }
    return 0;
}

int Mem_CompareW(const wchar_t *a, const wchar_t *b, int count)
{
    for (int i = 0; i < count; i++) {
        if (a[i] != b[i])
            return Wrap16(a[i], b[i]);
    }
    return 0;
}

int Mem_CompareNoCaseW(const wchar_t *a, const wchar_t *b, int count)
{
    for (int i = 0; i < count; i++) {
        unsigned x = UpperAscii(a[i]), y = UpperAscii(b[i]);
        if (x != y)
            return Wrap16(x, y);
    }
    return 0;
}

void Mem_Swap(void *a, void *b, int length)
{
    unsigned char *pa = (unsigned char *)a, *pb = (unsigned char *)b;
    for (int i = 0; i < length; i++) {
        unsigned char byte = pa[i];
        pa[i] = pb[i];
        pb[i] = byte;
    }
}

uint32_t Mem_FillW(wchar_t *destination, int value, int count)
{
    for (int i = 0; i < count; i++)
        destination[i] = (wchar_t)value;
    // Only the low 16 bits count: 0x20 returns 0x00200020.
    return (uint32_t)(uint16_t)value * 0x10001u;
}

void Mem_FillInt32(void *destination, int value, int count)
{
    for (int i = 0; i < count; i++)
        memcpy((char *)destination + 4 * i, &value, 4);
}

int Mem_FillPair(void *destination, int first, int second, int count)
{
    int pair[2] = {first, second};
    for (int i = 0; i < count; i++)
        memcpy((char *)destination + 8 * i, pair, 8);
    return first;
}

int Buf_Insert(char *buffer, const char *text, int length, int count, int position)
{
    if (length < 0)
        length = 0;
    if (count <= 0)
        return length;
    position = ClampPosition(position, length);
    // The tail must move before the text is written over it: inserting "cd" at 2 into "abef" first
    // shifts "ef" to 4. Source and target overlap, so this needs memmove, while text itself must
    // lie outside the buffer.
    memmove(buffer + position + count, buffer + position, (size_t)(length - position));
    memcpy(buffer + position, text, (size_t)count);
    return length + count;
}

int Buf_InsertBounded(char *buffer, const char *text, int length, int count, int position,
                      int capacity)
{
    if (length < 0)
        length = 0;
    if (count <= 0)
        return length;
    // An insertion is a replacement of zero bytes, so the cutting rules live in one place.
    return Buf_ReplaceBounded(buffer, text, length, count, 0, position, capacity);
}

int Buf_Replace(char *buffer, const char *text, int length, int count, int replaced,
                int position)
{
    return Buf_ReplaceBounded(buffer, text, length, count, replaced, position, INT32_MAX);
}

int Buf_ReplaceBounded(char *buffer, const char *text, int length, int count, int replaced,
                       int position, int capacity)
{
    if (length < 0)
        length = 0;
    // An empty text changes nothing: the bytes named by replaced stay as well.
    if (count <= 0)
        return length;
    position = ClampPosition(position, length);
    if (replaced < 0)
        replaced = 0;
    // The bytes after the replaced ones; none when the replacement reaches
    // past the end (or the text is appended).
    int tailStart = replaced > length - position ? length : position + replaced;
    int tail = length - tailStart;
    int64_t room = (int64_t)capacity - position;
    // A position beyond the capacity yields 0 and leaves the buffer untouched.
    if (room < 0)
        return 0;
    // The new text has priority for the room, and the tail gets what is left. Replacing 1 byte at
    // 2 of "abcdef" by "XYZ" with capacity 7 leaves room 5, so the tail shrinks from 3 to 2 and
    // the result is "abXYZde".
    if (count > room)
        count = (int)room;
    if (tail > room - count)
        tail = (int)(room - count);
    memmove(buffer + position + count, buffer + tailStart, (size_t)tail);
    memcpy(buffer + position, text, (size_t)count);
    return position + count + tail;
}

int Buf_Delete(char *buffer, int length, int count, int position)
{
    if (length <= 0)
        return 0;
    // The part of the range before the buffer is taken off the count: 5 bytes at -2 delete 3 bytes
    // at 0.
    if (position < 0) {
        // Compared by differences: count + position may not fit an int.
        count = count < INT_MIN - position ? 0 : count + position;
        position = 0;
    }
    if (count <= 0 || position >= length)
        return length;
    // Compared by subtraction so that a huge count cannot overflow; a range past the end deletes
    // up to the end.
    if (count > length - position)
        count = length - position;
    memmove(buffer + position, buffer + position + count,
            (size_t)(length - position - count));
    return length - count;
}

int Buf_Move(void *buffer, int from, int count, int to)
{
    if (from < 0 || count < 0 || to < 0)
        return -1;
    if (from == to || count == 0)
        return to;
    unsigned char *bytes = (unsigned char *)buffer;
    // Moving a block swaps it with the bytes it passes over. In "abcdef", moving 2 bytes from 1 to
    // 3 exchanges "bc" and "de", giving "adebcf". The bytes touched end at the larger of from and
    // to, plus count.
    bool done = to < from ? Rotate(bytes + to, from - to, count)
                          : Rotate(bytes + from, count, to - from);
    return done ? to : -1;
}

int Buf_MoveBounded(void *buffer, int from, int count, int to, int size)
{
    // Without contents only an empty move can succeed, and it returns 0 rather than to.
    if (size <= 0) {
        if (count == 0)
            return size < to ? -1 : 0;
        return -1;
    }
    // The sums are formed in 64 bits so that large arguments cannot wrap round and pass the test.
    // Negative arguments are left for Buf_Move to reject.
    if ((int64_t)from + count > size || (int64_t)to + count > size)
        return -1;
    return Buf_Move(buffer, from, count, to);
}
