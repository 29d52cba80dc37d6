// CRecordList: a growable list of separately allocated records of one
// fixed size, which the list owns (each a malloc block of the record size).
// Searches and sorts: CItemStore.
#pragma once

#include "TextLib/ItemStore.h"

class CRecordList : public CItemStore {
public:
    explicit CRecordList(int recordSize, int growthStep = 0);
    ~CRecordList();

    // A step of 0 or more is stored (-1 keeps it); a non-zero record size
    // only while the list is empty (else 0 is returned); 0 keeps the size.
    int SetOptions(int recordSize, int growthStep);

    // Copies n records lying one after another at source (or each from
    // its address in the array) into new blocks; returns the position, or
    // -1 when out of memory.
    int InsertRecords(const void *source, int position, int n);
    int InsertRecordPtrs(const void *const *records, int position, int n);
    // Inserts one uninitialised record and returns it (null when out of
    // memory); the position goes to positionOut when given.
    void *InsertNew(int position, int *positionOut);
    // Takes over a malloc block of the record size; returns the position.
    int InsertPtr(void *record, int position);
    // Stores the record pointer in place of the old one and returns the old
    // one, which the list no longer owns; an index at or past the end
    // appends and returns null.
    void *SetPtr(void *record, int index);
    // Overwrites the records from start on while both remain, then appends
    // the rest; a start at or past the end inserts.  Returns start.
    int SetRecords(const void *source, int start, int n);
    int SetRecordPtrs(const void *const *records, int start, int n);
    // Copies the record into destination and returns the record; null for
    // an invalid index or a null destination.
    void *GetRecord(int index, void *destination) const;

    void *DetachAt(int index);
    int RemoveRange(int start, int end);

    // compare(list, i, j).
    void Sort(int (*compare)(const CRecordList *list, int i, int j), int start, int end,
              bool descending = false);

private:
    template <class Source> int InsertFrom(Source record, int position, int n);
    auto Inserter()
    {
        return [this](auto record, int position, int n) { return InsertFrom(record, position, n); };
    }
};
