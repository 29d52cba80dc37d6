// CRecordList: records in blocks of their own.
#include "TextLib/RecordList.h"

#include <stdlib.h>
#include <string.h>

CRecordList::CRecordList(int recordSize, int growthStep)
    : CItemStore(RECORD_POINTERS, recordSize, growthStep)
{
}

CRecordList::~CRecordList()
{
    // This has to run while count still tells how many slots are filled. Records handed out by
    // DetachAt or SetPtr are no longer in a slot and outlive the list.
    RemoveRange(0, count);
}

int CRecordList::SetOptions(int recordSize, int growthStep)
{
    return SetStoreOptions(recordSize, growthStep);
}

// record(i) gives the address of the i-th source record.
template <class Source> int CRecordList::InsertFrom(Source record, int position, int n)
{
    // Nothing to insert opens no gap. The unsigned test sends a negative position to the end too:
    // with 5 records, -1 and 9 both give 5, while 3 stays 3.
    if (n <= 0)
        return (unsigned)position > (unsigned)count ? count : position;
    position = OpenGap(position, n);
    if (position < 0)
        return -1;
    for (int i = 0; i < n; i++) {
        // The extra byte keeps the request above zero, since malloc(0) may return null and would
        // pass for a failure here.
        void *copy = malloc((size_t)recordSize + 1);
        if (!copy) {
            // Out of memory: take back the slots not yet filled.
            Close(position + i, position + n);
            // Copies made before the failure stay in the list: with n 5 failing at i 2, two
            // records remain and three slots are closed.
            return -1;
        }
        memcpy(copy, record(i), (size_t)recordSize);
        SlotAt(position + i) = copy;
    }
    return position;
}

int CRecordList::InsertRecords(const void *source, int position, int n)
{
    return InsertFrom(Consecutive(source), position, n);
}

int CRecordList::InsertRecordPtrs(const void *const *records, int position, int n)
{
    return InsertFrom([&](int i) { return records[i]; }, position, n);
}

void *CRecordList::InsertNew(int position, int *positionOut)
{
    // Allocating before the gap is opened means a failure here leaves the list untouched.
    void *record = malloc((size_t)recordSize + 1);
    if (!record)
        return nullptr;
    position = OpenGap(position, 1, true);
    if (position < 0) {
        free(record);
        return nullptr;
    }
    SlotAt(position) = record;
    if (positionOut)
        *positionOut = position;
    return record;
}

int CRecordList::InsertPtr(void *record, int position)
{
    if (!record)
        return -1;
    position = OpenGap(position, 1, true);
    // On -1 the record was not stored, so it still belongs to the caller.
    if (position >= 0)
        SlotAt(position) = record;
    return position;
}

void *CRecordList::SetPtr(void *record, int index)
{
    if (!IsIndex(index)) {
        InsertPtr(record, count);
        return nullptr;
    }
    void *old = SlotAt(index);
    SlotAt(index) = record;
    return old;
}

int CRecordList::SetRecords(const void *source, int start, int n)
{
    // Inserter() wraps InsertFrom, so records that go past the end get new blocks as in
    // InsertRecords.
    return OverwriteRecords(Consecutive(source), start, n, Inserter());
}

int CRecordList::SetRecordPtrs(const void *const *records, int start, int n)
{
    return OverwriteRecords([&](int i) { return records[i]; }, start, n, Inserter());
}

void *CRecordList::GetRecord(int index, void *destination) const
{
    return CopyRecord(index, destination);
}

void *CRecordList::DetachAt(int index)
{
    // No free is passed here, unlike in RemoveRange, so the caller must free the block.
    return TakeSlot(index);
}

int CRecordList::RemoveRange(int start, int end)
{
    // Slots are released with free, which is why InsertPtr and SetPtr need malloc blocks.
    return RemoveSlots(start, end, free);
}

void CRecordList::Sort(int (*compare)(const CRecordList *list, int i, int j), int start,
                       int end, bool descending)
{
    SortIndexes(start, end, descending, [&](int i, int j) { return compare(this, i, j); });
}
