// CBlockList: a growable list of pointers to data blocks of any size.
//
// An owning list copies data inserted with a length into blocks of its own
// (malloc) and frees every block that leaves it; blocks it takes over by
// pointer must come from malloc as well.  A list that does not own its
// blocks never frees them.  Searches and sorts: CItemStore.
#pragma once

#include "TextLib/ItemStore.h"

class CBlockList : public CItemStore {
public:
    explicit CBlockList(int ownFlag = 0, int growthStep = 0);
    ~CBlockList();

    // A step of 0 or more is stored (-1 keeps it); a non-zero own flag only
    // while the list is empty (else 0 is returned); 0 keeps the flag.
    int SetOptions(int ownFlag, int growthStep);

    // An owning list with a length above 0 stores a copy of the length
    // bytes, otherwise the pointer itself.  Returns the position, or -1
    // when out of memory.
    int Insert(const void *pointer, int position = -1, int length = 0);
    // Stores the n pointers as they are; returns the position.
    int InsertMany(void *const *pointers, int position, int n);
    // Replaces the block at index (an owning list frees the old block);
    // an index at or past the end inserts.  Returns the index.
    int SetAt(const void *pointer, int index, int length = 0);
    // Replaces the pointers from start on while both remain, then appends
    // the rest; a start at or past the end inserts.  Returns start.
    int SetMany(void *const *pointers, int start, int n);
    // Copies length bytes of the block into destination and returns the
    // block; null for an invalid index or a null destination.
    void *GetData(int index, void *destination, int length) const;

    // Takes the block out without freeing it; null for an invalid index.
    void *DetachAt(int index);
    // Frees (when owning) and removes the blocks [start, end); returns the
    // number removed.
    int RemoveRange(int start, int end);

    // compare(list, i, j).
    void Sort(int (*compare)(const CBlockList *list, int i, int j), int start, int end,
              bool descending = false);

private:
    void *Keep(const void *pointer, int length);
    void Release(void *block);

    int ownFlag;
};
