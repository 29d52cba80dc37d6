// CItemStore: growth with a kept previous array, finds, binary searches
// and sorts by a key at an offset.
#include "TextLib/ItemStore.h"

#include "TextLib/ByteBlock.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <type_traits>

namespace {

// Copying through memcpy lets a value sit at any byte offset in the data, since a direct load
// through a cast pointer would need the address aligned for T.
template <class T> T Read(const char *at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Comparing instead of subtracting keeps the sign right for operands far apart, where a difference
// would overflow.
template <class T> int Order(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

// Nothing is allocated here: with capacity 0, the first insert makes OpenGap fetch the array.
// Negative sizes and steps become 0, and a step of 0 selects proportional growth.
CItemStore::CItemStore(Kind kind, int recordSize, int growthStep)
    : count(0), recordSize(recordSize < 0 ? 0 : recordSize),
      growthStep(growthStep < 0 ? 0 : growthStep), capacity(0), array(nullptr),
      previous(nullptr), kind(kind)
{
}

CItemStore::~CItemStore()
{
    free(array);
    free(previous);
}

// Stride of the array, which differs from recordSize when the slots hold pointers to records.
int CItemStore::ElementSize() const
{
    return kind == INLINE_RECORDS ? recordSize : (int)sizeof(void *);
}

char *CItemStore::DataAt(int i) const
{
    return kind == INLINE_RECORDS ? array + (size_t)i * recordSize : (char *)SlotAt(i);
}

// Moves the items into a new array of newCapacity elements, leaving `gap`
// free elements at gapAt; the replaced array becomes the previous one.
bool CItemStore::Reallocate(int newCapacity, int keep, int gapAt, int gap)
{
    size_t size = (size_t)ElementSize();
    // The extra byte keeps the request above zero when the record size is 0; malloc may answer a
    // zero-byte request with null, which would look like a failure.
    char *grown = (char *)malloc((size_t)newCapacity * size + 1);
    if (!grown)
        return false;
    // With nothing to keep, array may be null and must not reach memcpy. Otherwise, with keep 5,
    // gapAt 2 and gap 3, items 0 and 1 stay in place and items 2 to 4 land at 5 to 7.
    if (keep > 0) {
        memcpy(grown, array, (size_t)gapAt * size);
        memcpy(grown + (size_t)(gapAt + gap) * size, array + (size_t)gapAt * size,
               (size_t)(keep - gapAt) * size);
    }
    // Only now, with the copy complete, is the older array released; a failed allocation has
    // returned earlier with the store untouched.
    free(previous);
    previous = array;
    array = grown;
    capacity = newCapacity;
    return true;
}

int CItemStore::OpenGap(int position, int n, bool singleGrowth)
{
    if ((unsigned)position > (unsigned)count)
        position = count;
    if (n <= 0)
        return position;
    if ((int64_t)count + n > capacity) {
        // Growth is measured from the capacity, not the count. With step 10, capacity 10 and n 1,
        // needed is 11 and grown is 10 * (1 + 1) = 20. A single insert without the step goes from
        // 16 to 24, and never below 16.
        int64_t needed = (int64_t)capacity + n;
        int64_t grown;
        if (growthStep && !singleGrowth)
            grown = growthStep * (needed / growthStep + 1);
        else
            grown = std::max<int64_t>((singleGrowth ? capacity : needed) * 3 / 2, 16);
        // One and a half times the old capacity can still be too little for a large n, so the real
        // need is the lower limit.
        if (grown < (int64_t)count + n)
            grown = (int64_t)count + n;
        // A record size of 0 counts as 1 here to keep the division below valid. The limit holds
        // the whole array under INT32_MAX bytes, not just the element count.
        int size = ElementSize() > 0 ? ElementSize() : 1;
        if (grown > INT32_MAX / size || !Reallocate((int)grown, count, position, n))
            return -1;
    } else {
        size_t size = (size_t)ElementSize();
        // Source and target overlap whenever the tail is longer than the gap, hence memmove. The
        // gap keeps its old bytes until the caller fills it.
        memmove(array + (size_t)(position + n) * size, array + (size_t)position * size,
                (size_t)(count - position) * size);
    }
    count += n;
    return position;
}

int CItemStore::SetStoreOptions(int size, int step)
{
    // The refusal comes before either setting changes, so a rejected call leaves the step alone
    // too. Size 0 means keep the current one.
    if (size != 0 && count != 0)
        return 0;
    if (size != 0)
        recordSize = size;
    if (step >= 0)
        growthStep = step;
    return 1;
}

void CItemStore::Close(int start, int end)
{
    // Inline records shrink sooner: their array holds the data itself.
    int shrinkFactor = kind == INLINE_RECORDS ? 2 : 4;
    size_t size = (size_t)ElementSize();
    memmove(array + (size_t)start * size, array + (size_t)end * size,
            (size_t)(count - end) * size);
    count -= end - start;
    if (count == 0) {
        // The emptied array is kept as the previous one, so a pointer just taken from it remains
        // readable. Capacity 0 makes the next insert allocate afresh.
        free(previous);
        previous = array;
        array = nullptr;
        capacity = 0;
        return;
    }
    // With step 10 and 5 inline records, shrinking starts at capacity 25 and leaves 15. The new
    // capacity lies below the threshold, so the next removal does not shrink again at once.
    bool oversized = growthStep ? (int64_t)capacity >= (int64_t)count + shrinkFactor * growthStep
                                : (int64_t)capacity >= (int64_t)shrinkFactor * count;
    if (oversized) {
        // A failed shrink leaves the larger array in use.
        Reallocate(growthStep ? count + growthStep : count * 3 / 2, count, count, 0);
    }
}

bool CItemStore::ClampRange(int &start, int &end) const
{
    if ((unsigned)start >= (unsigned)count)
        return false;
    // A negative end turns into a huge unsigned number and so means the end of the store: with 5
    // items, start 2 and end -1 give [2, 5).
    if ((unsigned)end > (unsigned)count)
        end = count;
    return start < end;
}

void *CItemStore::CopyRecord(int index, void *destination) const
{
    if (!IsIndex(index) || !destination)
        return nullptr;
    memcpy(destination, DataAt(index), (size_t)recordSize);
    return DataAt(index);
}

void *CItemStore::TakeSlot(int index)
{
    if (!IsIndex(index))
        return nullptr;
    // The slot must be read before Close, which moves later items over it and may replace the
    // array.
    void *pointer = SlotAt(index);
    Close(index, index + 1);
    return pointer;
}

bool CItemStore::Inside(int offset, int size) const
{
    if (kind == BLOCKS)
        return true;
    // The 64-bit sum cannot wrap for offsets near INT_MAX. In a 12-byte record a 4-byte value fits
    // at offset 8 but not at 9.
    return offset >= 0 && (int64_t)offset + size <= recordSize;
}

// Settles the bytes compared at an offset: records reach to their end when
// length is 0 or less and refuse fields outside the record.
bool CItemStore::BytesField(int &length, int offset) const
{
    // The store does not know how long a block is, so the caller has to give a positive length.
    if (kind == BLOCKS)
        return length > 0;
    if (offset < 0 || offset >= recordSize)
        return false;
    if (length <= 0)
        length = recordSize - offset;
    return (int64_t)offset + length <= recordSize;
}

template <class T> T CItemStore::ValueAt(int index, int offset) const
{
    // A failed check returns 0, the same as a stored 0; callers that must tell them apart check
    // the index and offset first.
    if (!IsIndex(index) || !Inside(offset, (int)sizeof(T)))
        return 0;
    return Read<T>(DataAt(index) + offset);
}

int CItemStore::GetIntAt(int index, int offset) const
{
    return ValueAt<int32_t>(index, offset);
}

int64_t CItemStore::GetInt64At(int index, int offset) const
{
    return ValueAt<int64_t>(index, offset);
}

template <class Match> int CItemStore::FindIf(int start, int end, Match match) const
{
    if (!ClampRange(start, end))
        return -1;
    // A linear scan, so the items need no particular order.
    for (int i = start; i < end; i++) {
        if (match(DataAt(i)))
            return i;
    }
    return -1;
}

int CItemStore::FindBytes(const void *key, int start, int end, int length, int offset) const
{
    if (!key || !BytesField(length, offset))
        return -1;
    // The lambda captures length by reference and sees the value BytesField has settled, so that
    // check has to run first.
    return FindIf(start, end, [&](const char *data) {
        return memcmp(data + offset, key, (size_t)length) == 0;
    });
}

int CItemStore::FindFn(const void *key, int start, int end,
                       int (*compare)(const void *key, const void *data)) const
{
    return FindIf(start, end, [&](const char *data) { return compare(key, data) == 0; });
}

template <class T> int CItemStore::FindValueAt(T value, int start, int end, int offset) const
{
    if (!Inside(offset, (int)sizeof(T)))
        return -1;
    return FindIf(start, end, [&](const char *data) { return Read<T>(data + offset) == value; });
}

int CItemStore::FindIntAt(int value, int start, int end, int offset) const
{
    return FindValueAt<int32_t>(value, start, end, offset);
}

int CItemStore::FindInt64At(int64_t value, int start, int end, int offset) const
{
    return FindValueAt<int64_t>(value, start, end, offset);
}

// BSEARCH_NO_CASE compares the values unsigned.
template <class T>
int CItemStore::BinarySearchValueAt(T value, int start, int end, int offset, unsigned flags) const
{
    typedef typename std::make_unsigned<T>::type Unsigned;
    if (!Inside(offset, (int)sizeof(T)))
        return -1;
    // The key is the left operand, so a negative result places it before the item at mid. The
    // items must already be sorted in the order the flag selects: unsigned, -1 comes after 1.
    return searchsort::BinarySearch(start, end, count, flags, [&](int mid) {
        T stored = Read<T>(DataAt(mid) + offset);
        return (flags & BSEARCH_NO_CASE) ? Order((Unsigned)value, (Unsigned)stored)
                                         : Order(value, stored);
    });
}

int CItemStore::BinarySearchIntAt(int value, int start, int end, int offset,
                                  unsigned flags) const
{
    return BinarySearchValueAt<int32_t>(value, start, end, offset, flags);
}

int CItemStore::BinarySearchInt64At(int64_t value, int start, int end, int offset,
                                    unsigned flags) const
{
    return BinarySearchValueAt<int64_t>(value, start, end, offset, flags);
}

int CItemStore::BinarySearchBytes(const void *key, int start, int end, int length, int offset,
                                  unsigned flags) const
{
    if (!key || !BytesField(length, offset))
        return -1;
    return searchsort::BinarySearch(start, end, count, flags, [&](int mid) {
        // memcmp promises only the sign of its result, not its size; Sign reduces it to -1, 0 or
        // 1.
        return Sign(memcmp(key, DataAt(mid) + offset, (size_t)length));
    });
}

int CItemStore::BinarySearchFn(const void *key, int start, int end, unsigned flags,
                               int (*compare)(const void *key, const void *data)) const
{
    return searchsort::BinarySearch(start, end, count, flags,
                                    [&](int mid) { return compare(key, DataAt(mid)); });
}

void CItemStore::SortBytes(int offset, int length, int start, int end, bool descending)
{
    if (kind != BLOCKS) {
        if (offset < 0 || offset >= recordSize)
            return;
        // Unlike in BytesField, length 0 stays 0 here, and all records then compare equal. A
        // length of 20 at offset 10 of a 16-byte record becomes 6.
        if (length < 0 || (int64_t)offset + length > recordSize)
            length = recordSize - offset;
    } else if (length <= 0) {
        return;
    }
    // The comparison works on indexes and looks up the data anew each time, because Exchange
    // changes what an index refers to during the sort.
    SortIndexes(start, end, descending, [&](int i, int j) {
        return memcmp(DataAt(i) + offset, DataAt(j) + offset, (size_t)length);
    });
}

void CItemStore::SortFieldCtx(FieldCompareFn compare, void *context, int offset, int start,
                              int end, bool descending)
{
    SortIndexes(start, end, descending, [&](int i, int j) {
        return compare(context, DataAt(i) + offset, DataAt(j) + offset);
    });
}

void CItemStore::Exchange(int i, int j)
{
    // Inline records trade their bytes, so a pointer into the array sees another record after a
    // sort. Pointer stores trade only the slots, and each block keeps its address.
    if (kind == INLINE_RECORDS) {
        Mem_Swap(DataAt(i), DataAt(j), recordSize);
        return;
    }
    void *slot = SlotAt(i);
    SlotAt(i) = SlotAt(j);
    SlotAt(j) = slot;
}
