// CByteBuffer: a growable block of bytes with editing of ranges (append,
// insert, replace, remove, read, move).  Growth takes half again of the
// needed size, at least 1536 bytes, so that a buffer filled by small appends
// is copied only a logarithmic number of times.
#pragma once

#include <stdint.h>

class CByteBuffer {
public:
    CByteBuffer();
    // Allocates `initialCapacity` bytes when above 0; the capacity stays 0
    // when the allocation fails.
    explicit CByteBuffer(int initialCapacity);
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer &) = delete;
    CByteBuffer &operator=(const CByteBuffer &) = delete;

    void Free();

    // Reallocates to max(needed, 1024) * 3 / 2 bytes (at most INT32_MAX),
    // keeping the contents; the new capacity, or 0 when the allocation fails
    // (the old block is kept).
    int Grow(int needed);

    // Each of these returns the new length; n <= 0 returns 0 (Extend,
    // Append) or the unchanged length (the others).  When the buffer cannot
    // grow, nothing is written and the unchanged length is returned.  The
    // source must not lie inside the buffer (growth frees the old block).
    int Extend(int n);
    int Append(const void *source, int n);
    // A position past the end means at the end.
    int InsertAt(const void *source, int n, int position);
    // The removeCount bytes at the position are replaced by n new ones; a
    // negative count removes nothing, one beyond the end removes the rest;
    // a position past the end appends and removes nothing.
    int Replace(const void *source, int n, int removeCount, int position);
    // Removes up to n bytes at the position; a position at or past the end
    // changes nothing.
    int Remove(int n, int position);

    // Copies up to n bytes from the offset; returns the number copied.
    int Read(void *destination, int n, int offset) const;

    // Moves the n bytes at `from` so that they start at `to`; the bytes in
    // between shift the other way.  Returns `to`, or -1 when a value is
    // negative or the block or its target does not lie within the length.
    int MoveBlock(int from, int n, int to);

    uint8_t *Data() { return data; }
    const uint8_t *Data() const { return data; }
    int Length() const { return length; }
    int Capacity() const { return capacity; }

private:
    // Makes room for `extra` bytes beyond the length; false when that would
    // pass INT32_MAX or the allocation fails.
    bool Reserve(int extra);
    // Exchanges the adjacent regions [start, middle) and [middle, end).
    bool Rotate(int start, int middle, int end);

    uint8_t *data = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;
};
