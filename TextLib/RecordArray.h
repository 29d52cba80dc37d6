// CRecordArray: records of one fixed size stored one after another in one
// growable array.  Searches and sorts: CItemStore.
#pragma once

#include "TextLib/ItemStore.h"

class CRecordArray : public CItemStore {
public:
    explicit CRecordArray(int recordSize, int growthStep = 0);

    // A step of 0 or more is stored (-1 keeps it); a non-zero record size
    // only while the array is empty (else 0 is returned); 0 keeps the size.
    int SetOptions(int recordSize, int growthStep);

    // Copies n records lying one after another at source (or each from
    // its address in the array); returns the position, or -1 when out of
    // memory.
    int InsertRecords(const void *source, int position, int n);
    int InsertRecordPtrs(const void *const *records, int position, int n);
    // Makes room for n records (contents undefined) and returns the first;
    // the position goes to positionOut when given.  n <= 0 returns null.
    void *InsertUninit(int position, int n, int *positionOut);
    // Overwrites the records from start on while both remain, then appends
    // the rest; a start at or past the end inserts.  Returns start.
    int SetRecords(const void *source, int start, int n);
    int SetRecordPtrs(const void *const *records, int start, int n);
    // Copies the record into destination and returns its place in the
    // array (valid until the array changes); null for an invalid index or a
    // null destination.
    void *GetRecord(int index, void *destination) const;

    int RemoveRange(int start, int end);

    // compare(array, i, j).
    void Sort(int (*compare)(const CRecordArray *array, int i, int j), int start, int end,
              bool descending = false);

private:
    template <class Source> int InsertFrom(Source record, int position, int n);
    auto Inserter()
    {
        return [this](auto record, int position, int n) { return InsertFrom(record, position, n); };
    }
};
