// CRecordArray: records stored inline.
#include "TextLib/RecordArray.h"

#include <string.h>

CRecordArray::CRecordArray(int recordSize, int growthStep)
    : CItemStore(INLINE_RECORDS, recordSize, growthStep)
{
}

int CRecordArray::SetOptions(int recordSize, int growthStep)
{
    return SetStoreOptions(recordSize, growthStep);
}

// record(i) gives the address of the i-th source record.
template <class Source> int CRecordArray::InsertFrom(Source record, int position, int n)
{
    // With nothing to insert, the position is still normalised: the unsigned cast makes a negative
    // one huge, so with count 5 both -1 and 9 give 5.
    if (n <= 0)
        return (unsigned)position > (unsigned)count ? count : position;
    // OpenGap returns the place actually used; a negative result skips the copy loop and is passed
    // back as the failure.
    position = OpenGap(position, n);
    for (int i = 0; position >= 0 && i < n; i++)
        memcpy(DataAt(position + i), record(i), (size_t)recordSize);
    return position;
}

int CRecordArray::InsertRecords(const void *source, int position, int n)
{
    return InsertFrom(Consecutive(source), position, n);
}

int CRecordArray::InsertRecordPtrs(const void *const *records, int position, int n)
{
    return InsertFrom([&](int i) { return records[i]; }, position, n);
}

void *CRecordArray::InsertUninit(int position, int n, int *positionOut)
{
    // On either null return positionOut is left unwritten.
    if (n <= 0)
        return nullptr;
    position = OpenGap(position, n);
    if (position < 0)
        return nullptr;
    if (positionOut)
        *positionOut = position;
    return DataAt(position);
}

int CRecordArray::SetRecords(const void *source, int start, int n)
{
    // The inserter handles what runs past the end: with 5 records, start 3 and n 4, records 3 and
    // 4 are overwritten and two appended.
    return OverwriteRecords(Consecutive(source), start, n, Inserter());
}

int CRecordArray::SetRecordPtrs(const void *const *records, int start, int n)
{
    return OverwriteRecords([&](int i) { return records[i]; }, start, n, Inserter());
}

void *CRecordArray::GetRecord(int index, void *destination) const
{
    return CopyRecord(index, destination);
}

int CRecordArray::RemoveRange(int start, int end)
{
    // The end is exclusive: 2 to 5 removes three records.
    if (!ClampRange(start, end))
        return 0;
    Close(start, end);
    return end - start;
}

void CRecordArray::Sort(int (*compare)(const CRecordArray *array, int i, int j), int start,
                        int end, bool descending)
{
    // The callback receives indexes, not record addresses, so it must look the records up through
    // the array passed to it.
    SortIndexes(start, end, descending, [&](int i, int j) { return compare(this, i, j); });
}
