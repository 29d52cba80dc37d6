// CItemStore: the storage, growth, search and sort shared by the record and
// block containers (CBlockList, CRecordList, CRecordArray), which derive
// from it.
//
// Items are either pointers to data blocks or fixed-size records stored
// inline.  Every reallocation of the array keeps the array it replaces as
// the "previous" array (freeing the one kept before), so data read through
// an old array stays readable until the next reallocation; an array left
// empty by a removal becomes the previous array.  The store never frees
// item data: the containers decide what they own.
//
// Positions: an insert position past the end (or negative) is the end.  The
// finds and binary searches take start unsigned (a negative start lies past
// the end) and clamp end to the count; the sorts take a negative start as 0.
// Values at an offset are read inside the item's data; stores of fixed-size
// records check that they lie inside the record, block stores cannot.
#pragma once

#include "TextLib/SearchSort.h"

#include <stdint.h>
#include <string.h>

// The common base of the three containers; it has no virtual members and
// is not used on its own.
class CItemStore {
public:
    CItemStore(const CItemStore &) = delete;
    CItemStore &operator=(const CItemStore &) = delete;

    int GetCount() const { return count; }
    // Items the array holds before it grows.
    int GetCapacity() const { return capacity; }

    // The 32-bit or 64-bit value at the offset of an item's data; 0 for an
    // invalid index or a value outside the record.
    int GetIntAt(int index, int offset) const;
    int64_t GetInt64At(int index, int offset) const;
    // First index in [start, end) whose data at the offset equals the key's
    // length bytes.  Records: length 0 or less reaches to the record's end.
    int FindBytes(const void *key, int start, int end, int length, int offset) const;
    // First index for which compare(key, data) is 0.
    int FindFn(const void *key, int start, int end,
               int (*compare)(const void *key, const void *data)) const;
    int FindIntAt(int value, int start, int end, int offset) const;
    int FindInt64At(int64_t value, int start, int end, int offset) const;
    // Binary searches with the BSEARCH_ flags; values signed, unsigned with
    // BSEARCH_NO_CASE; bytes unsigned.
    int BinarySearchIntAt(int value, int start, int end, int offset, unsigned flags) const;
    int BinarySearchInt64At(int64_t value, int start, int end, int offset,
                            unsigned flags) const;
    int BinarySearchBytes(const void *key, int start, int end, int length, int offset,
                          unsigned flags) const;
    int BinarySearchFn(const void *key, int start, int end, unsigned flags,
                       int (*compare)(const void *key, const void *data)) const;
    // Quicksort by the length bytes at the offset, unsigned byte order.
    // Records: an offset outside sorts nothing, a negative or too long
    // length reaches to the record's end.
    void SortBytes(int offset, int length, int start, int end, bool descending = false);
    // compare(context, data of item i + offset, data of item j + offset).
    void SortFieldCtx(FieldCompareFn compare, void *context, int offset, int start, int end,
                      bool descending = false);

protected:
    enum Kind {
        BLOCKS,          // pointers to blocks of any size (offsets unchecked)
        RECORD_POINTERS, // pointers to records of recordSize bytes
        INLINE_RECORDS,  // records of recordSize bytes in the array itself
    };
    CItemStore(Kind kind, int recordSize, int growthStep);
    ~CItemStore();

    bool IsIndex(int index) const { return (unsigned)index < (unsigned)count; }
    // The data of item i: the record, or the block the slot points to.
    char *DataAt(int i) const;
    // The pointer slot of item i (pointer stores only).
    void *&SlotAt(int i) const { return ((void **)array)[i]; }
    // SetOptions: -1 keeps the step; a new record size only while empty.
    int SetStoreOptions(int size, int step);

    // Opens a gap of n items at the clamped position and returns the
    // position, or -1 when the array cannot grow.  singleGrowth grows by
    // half without the step, as single-record inserts do.
    int OpenGap(int position, int n, bool singleGrowth = false);
    // Removes the items [start, end) from the array (their data is the
    // caller's business) and shrinks when the array became much too large.
    void Close(int start, int end);
    // Clamps a range (start taken unsigned); false when it is empty.
    bool ClampRange(int &start, int &end) const;
    // Pointer stores: takes the pointer of an item out of the store without
    // releasing it; null for an invalid index.
    void *TakeSlot(int index);
    // Pointer stores: hands the pointers of the items [start, end) to
    // release(pointer) and removes the items; returns the number removed.
    template <class Release> int RemoveSlots(int start, int end, Release release)
    {
        if (!ClampRange(start, end))
            return 0;
        for (int i = start; i < end; i++)
            release(SlotAt(i));
        Close(start, end);
        return end - start;
    }
    // Sorts with compare(i, j) on item indexes.
    template <class Compare> void SortIndexes(int start, int end, bool descending,
                                              Compare compare)
    {
        if (start < 0)
            start = 0;
        if ((unsigned)end > (unsigned)count)
            end = count;
        if (end - start < 2)
            return;
        searchsort::QuickSort(start, end - 1, descending, compare,
                              [this](int i, int j) { Exchange(i, j); });
    }

    // Records lying one after another at source, as record(i) for the
    // inserts and overwrites of the record stores.
    auto Consecutive(const void *source) const
    {
        const char *bytes = (const char *)source;
        size_t size = (size_t)recordSize;
        return [bytes, size](int i) { return bytes + (size_t)i * size; };
    }
    // Record stores: copies the record into destination and returns the
    // record; null for an invalid index or a null destination.
    void *CopyRecord(int index, void *destination) const;

    // Overwrites the records from start on with record(i) while both
    // remain and inserts the rest at the end through insert(source,
    // position, n); a start at or past the end inserts them all.
    template <class Source, class Insert>
    int OverwriteRecords(Source record, int start, int n, Insert insert)
    {
        if (!IsIndex(start))
            return insert(record, start, n);
        int i = 0;
        for (; i < n && start + i < count; i++)
            memcpy(DataAt(start + i), record(i), (size_t)recordSize);
        if (i < n)
            insert([&](int k) { return record(i + k); }, count, n - i);
        return start;
    }

    int count;
    int recordSize;

private:
    int ElementSize() const;
    bool Inside(int offset, int size) const;
    bool BytesField(int &length, int offset) const;
    bool Reallocate(int newCapacity, int keep, int gapAt, int gap);
    void Exchange(int i, int j);
    template <class Match> int FindIf(int start, int end, Match match) const;
    // The value of type T at an offset of an item's data, the first index
    // holding a value there, and the binary search for one (0 or -1 when the
    // value lies outside the record).
    template <class T> T ValueAt(int index, int offset) const;
    template <class T> int FindValueAt(T value, int start, int end, int offset) const;
    template <class T>
    int BinarySearchValueAt(T value, int start, int end, int offset, unsigned flags) const;

    int growthStep;
    int capacity;
    char *array;
    char *previous;
    Kind kind;
};
