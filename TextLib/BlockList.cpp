// CBlockList: insertion, replacement and removal of blocks.
#include "TextLib/BlockList.h"

#include <stdlib.h>
#include <string.h>

// Keeps a growable list of block pointers and, when it owns them, copies data on the way in and
// frees blocks on the way out. Incoming pointers that may need copying pass through Keep, and
// blocks dropped or replaced pass through Release, which both follow ownFlag. Slot handling comes
// from CItemStore.
CBlockList::CBlockList(int ownFlag, int growthStep)
    : CItemStore(BLOCKS, 0, growthStep), ownFlag(ownFlag)
{
}

CBlockList::~CBlockList()
{
    RemoveRange(0, count);
}

int CBlockList::SetOptions(int ownFlag, int growthStep)
{
    // Ownership cannot begin while blocks are present, since the list would later free pointers it
    // was given without ownership.
    if (ownFlag != 0 && count != 0)
        return 0;
    if (ownFlag != 0)
        this->ownFlag = ownFlag;
    return SetStoreOptions(0, growthStep);
}

// The pointer a slot receives: a copy in an owning list given a length.
void *CBlockList::Keep(const void *pointer, int length)
{
    if (!ownFlag || length <= 0 || !pointer)
        return (void *)pointer;
    void *copy = malloc((size_t)length);
    if (copy)
        memcpy(copy, pointer, (size_t)length);
    return copy;
}

void CBlockList::Release(void *block)
{
    if (ownFlag)
        free(block);
}

int CBlockList::Insert(const void *pointer, int position, int length)
{
    void *block = Keep(pointer, length);
    // A null result for a non-null pointer can only mean that the copy failed; a null pointer
    // itself is a valid entry.
    if (!block && pointer)
        return -1;
    position = OpenGap(position, 1);
    if (position < 0) {
        // Frees only a copy made here; a pointer stored as it is still belongs to the caller.
        if (block != pointer)
            free(block);
        return -1;
    }
    SlotAt(position) = block;
    return position;
}

int CBlockList::InsertMany(void *const *pointers, int position, int n)
{
    position = OpenGap(position, n);
    for (int i = 0; position >= 0 && i < n; i++)
        SlotAt(position + i) = pointers[i];
    return position;
}

int CBlockList::SetAt(const void *pointer, int index, int length)
{
    if (!IsIndex(index))
        return Insert(pointer, index, length);
    // The copy is made before the old block is released, so a failure leaves the slot intact and
    // the source may lie inside the old block.
    void *block = Keep(pointer, length);
    if (!block && pointer)
        return -1;
    // The list owns the block it replaces; dropping it would leak.
    if (SlotAt(index) != block)
        Release(SlotAt(index));
    SlotAt(index) = block;
    return index;
}

int CBlockList::SetMany(void *const *pointers, int start, int n)
{
    if (!IsIndex(start))
        return InsertMany(pointers, start, n);
    int i = 0;
    for (; i < n && start + i < count; i++) {
        // Storing the same pointer again must not free it, as the slot would then hold a freed
        // block.
        if (SlotAt(start + i) != pointers[i])
            Release(SlotAt(start + i));
        SlotAt(start + i) = pointers[i];
    }
    if (i < n)
        InsertMany(pointers + i, count, n - i);
    return start;
}

void *CBlockList::GetData(int index, void *destination, int length) const
{
    if (!IsIndex(index) || !destination)
        return nullptr;
    // The length must not exceed the size of the block.
    if (length > 0)
        memcpy(destination, SlotAt(index), (size_t)length);
    return SlotAt(index);
}

// Bypasses Release, so the caller of an owning list must free the block.
void *CBlockList::DetachAt(int index)
{
    return TakeSlot(index);
}

int CBlockList::RemoveRange(int start, int end)
{
    return RemoveSlots(start, end, [this](void *block) { Release(block); });
}

void CBlockList::Sort(int (*compare)(const CBlockList *list, int i, int j), int start, int end,
                      bool descending)
{
    SortIndexes(start, end, descending, [&](int i, int j) { return compare(this, i, j); });
}
