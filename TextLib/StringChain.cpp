// CStringChain: items, insertion, replacement, user data and removal.
#include "TextLib/StringChain.h"

#include <stdlib.h>
#include <string.h>

namespace {

// NewItem writes the length this many bytes before the item reference, and ItemLength in the
// header reads it back with a literal 4, so the two must change together.
const int kLengthSize = 4;

int &LengthOf(void *item)
{
    return *(int *)((char *)item - kLengthSize);
}

// The address malloc returned, which is the only one free() accepts; an item reference lies
// kLengthSize bytes past it.
void *BlockOf(void *item)
{
    return (char *)item - kLengthSize;
}

// Allocates an item block of the given text length without filling it;
// null when the size does not fit the address space or the heap is full.
void *NewItem(int length, unsigned userDataSize)
{
    // The sum is formed in 64 bits so that it cannot wrap where size_t has 32. With 8 bytes of
    // user data and the text "abc" it is 4 + 8 + 3 + 1 = 16.
    uint64_t size = (uint64_t)kLengthSize + userDataSize + (uint64_t)length + 1;
    if (length < 0 || size > (uint64_t)(size_t)-1)
        return nullptr;
    char *block = (char *)malloc((size_t)size);
    if (!block)
        return nullptr;
    void *item = block + kLengthSize;
    // Only the length and the closing NUL are set here; user data and text hold garbage until the
    // caller fills them.
    LengthOf(item) = length;
    ((char *)item)[userDataSize + length] = '\0';
    return item;
}

void CopyUserData(void *item, unsigned userDataSize, const void *userData)
{
    if (userData)
        memcpy(item, userData, userDataSize);
    else
        memset(item, 0, userDataSize);
}

} // namespace

// Nothing is allocated until the first insertion; a null array with capacity 0 makes PlaceItems
// grow at once.
CStringChain::CStringChain(int userDataSize)
    : count(0), capacity(0), userDataSize(userDataSize < 0 ? 0 : userDataSize),
      mruLimit(16), mruMode(0), reserved(0), items(nullptr)
{
}

CStringChain::~CStringChain()
{
    RemoveAll();
}

CStringChain &CStringChain::operator=(const CStringChain &source)
{
    if (&source == this)
        return *this;
    // The old items go first because their blocks are laid out for the old user data size. The new
    // size must then be in place before InsertRange, which sizes and fills the copies by it. An
    // empty source makes InsertRange return -1, which simply leaves this list empty.
    RemoveAll();
    userDataSize = source.userDataSize;
    mruLimit = source.mruLimit;
    mruMode = source.mruMode;
    reserved = source.reserved;
    InsertRange(&source, 0, 0, source.count);
    return *this;
}

int CStringChain::SetUserDataSize(int size)
{
    if (size == -1)
        return (int)userDataSize;
    // Existing blocks do not record their user data size, and TextOf finds the text by the list's
    // current value, so a change with items present would shift every text. After RemoveAll the
    // size can be set again.
    if (count != 0 || size < 0)
        return -1;
    userDataSize = (unsigned)size;
    return size;
}

int CStringChain::RemoveAll()
{
    while (count > 0)
        FreeItem(items[--count]);
    // The array goes too, so items and capacity are reset together; the next GrowTo then calls
    // realloc on null, which allocates afresh. The user data size and the MRU settings stay.
    free(items);
    items = nullptr;
    capacity = 0;
    return 1;
}

void *CStringChain::AllocItem(int length, const char *text, int userDataSize,
                              const void *userData)
{
    // The length is dropped before NewItem sees it, so a null text gives an empty item whatever
    // length was passed, even a negative one.
    if (!text)
        length = 0;
    if (userDataSize < 0)
        return nullptr;
    void *item = NewItem(length, (unsigned)userDataSize);
    if (!item)
        return nullptr;
    CopyUserData(item, (unsigned)userDataSize, userData);
    memcpy((char *)item + userDataSize, text ? text : "", (size_t)length);
    return item;
}

void CStringChain::FreeItem(void *item)
{
    if (item)
        free(BlockOf(item));
}

bool CStringChain::GrowTo(int64_t newCapacity)
{
    // Keeps the array's byte size within INT32_MAX, so the capacity fits an int and count + n
    // stays far from overflow.
    if (newCapacity > INT32_MAX / (int)sizeof(void *))
        return false;
    // When realloc fails the old array is still valid and still in items, so the list is
    // unchanged.
    void **grown = (void **)realloc(items, (size_t)newCapacity * sizeof(void *));
    if (!grown)
        return false;
    items = grown;
    capacity = (int)newCapacity;
    return true;
}

// Stores n ready item references at the clamped position, growing the
// reference array first; returns the position, -1 when it cannot grow.
int CStringChain::PlaceItems(void *const *newItems, int n, int position)
{
    // The unsigned comparison in ClampPosition turns -1 into a huge value, so negative positions
    // land at count as those past the end do.
    position = ClampPosition(position);
    // Growing already at equality leaves at least one slot spare. Single inserts take the capacity
    // from 0 to 35 / 2 = 17, and the insert that would make 17 items takes it to (51 + 35) / 2 =
    // 43. A batch adds n before scaling, so the result exceeds count + n for a batch of any size:
    // 5 items into a new list give (15 + 32) / 2 = 23.
    if ((int64_t)count + n >= capacity) {
        int64_t grown = n == 1 ? ((int64_t)capacity * 3 + 35) / 2
                               : (((int64_t)capacity + n) * 3 + 32) / 2;
        if (!GrowTo(grown))
            return -1;
    }
    // Opens a gap of n slots by moving the references from position on; the ranges may overlap,
    // hence memmove. The item blocks themselves stay put, so references and text pointers held by
    // callers survive an insertion.
    memmove(items + position + n, items + position,
            (size_t)(count - position) * sizeof(void *));
    memcpy(items + position, newItems, (size_t)n * sizeof(void *));
    count += n;
    return position;
}

int CStringChain::Insert(const char *text, int position, const void *userData)
{
    return InsertN(text ? (int)strlen(text) : 0, text, position, userData);
}

int CStringChain::InsertN(int length, const char *text, int position, const void *userData)
{
    if (length < 0)
        return -1;
    void *item = AllocItem(length, text, (int)userDataSize, userData);
    if (!item)
        return -1;
    int placed = PlaceItems(&item, 1, position);
    // PlaceItems takes ownership only on success, so the unplaced block has to be freed here.
    if (placed < 0)
        FreeItem(item);
    return placed;
}

// The item must have been made with this list's user data size; the block carries no record of it
// and nothing here can check. When -1 comes back the caller still owns the item.
int CStringChain::InsertItem(void *item, int position)
{
    if (!item)
        return -1;
    return PlaceItems(&item, 1, position);
}

int CStringChain::InsertRange(const CStringChain *source, int position, int start, int end)
{
    if (!source || source->count == 0)
        return -1;
    if (start < 0)
        start = 0;
    // An end of -1 becomes a huge unsigned value and is cut to count by the same test as an end
    // that is too large.
    if ((unsigned)end > (unsigned)source->count)
        end = source->count;
    if (end <= start)
        return -1;
    int n = end - start;
    // The copies are made before this list changes, so a range of this
    // very list is copied as it stood.
    void **copies = (void **)malloc((size_t)n * sizeof(void *));
    if (!copies)
        return -1;
    for (int i = 0; i < n; i++) {
        void *from = source->items[start + i];
        void *item = NewItem(ItemLength(from), userDataSize);
        if (!item) {
            // Frees the copies made so far, from i - 1 down to 0; slot i was not filled.
            while (i > 0)
                FreeItem(copies[--i]);
            free(copies);
            return -1;
        }
        // The lists may differ in user data size, so only the smaller size is copied and the rest
        // zeroed: from 4 bytes into 8, four are copied and four cleared. For the same reason each
        // text is located through its own list's TextOf.
        unsigned shared = userDataSize < source->userDataSize ? userDataSize
                                                              : source->userDataSize;
        memcpy(item, from, shared);
        memset((char *)item + shared, 0, userDataSize - shared);
        memcpy(TextOf(item), source->TextOf(from), (size_t)ItemLength(from));
        copies[i] = item;
    }
    int placed = PlaceItems(copies, n, position);
    // None of the copies entered the list, so all n are still owned here. On success only the
    // temporary array is freed.
    if (placed < 0) {
        for (int i = 0; i < n; i++)
            FreeItem(copies[i]);
    }
    free(copies);
    return placed;
}

// Closes the gap without freeing the block, so ownership passes to the caller, who can hand it to
// InsertItem or FreeItem.
void *CStringChain::DetachAt(int index)
{
    if (!IsIndex(index))
        return nullptr;
    void *item = items[index];
    memmove(items + index, items + index + 1, (size_t)(count - index - 1) * sizeof(void *));
    count--;
    return item;
}

// Puts a new block in place of the item at index and frees the old one.
int CStringChain::ReplaceItem(int index, void *item)
{
    void *old = items[index];
    items[index] = item;
    FreeItem(old);
    return index;
}

int CStringChain::SetAt(const char *text, int index, const void *userData)
{
    return SetAtN(text ? (int)strlen(text) : 0, text, index, userData);
}

int CStringChain::SetAtN(int length, const char *text, int index, const void *userData)
{
    if (!IsIndex(index) || length < 0)
        return -1;
    // An item reference is the address of its user data, so passing the old one copies those bytes
    // into the new block. The old block is freed only in ReplaceItem, after the copy, so text may
    // point into the very item being replaced.
    void *item = AllocItem(length, text, (int)userDataSize,
                           userData ? userData : items[index]);
    if (!item)
        return -1;
    return ReplaceItem(index, item);
}

int CStringChain::AppendText(const char *text, int index, const void *userData)
{
    return AppendTextN(text ? (int)strlen(text) : 0, text, index, userData);
}

int CStringChain::AppendTextN(int length, const char *text, int index, const void *userData)
{
    // With nothing to append the index comes back as given, before it is checked.
    if (!text || length <= 0)
        return index;
    if (!IsIndex(index))
        return InsertN(length, text, count, userData);
    void *old = items[index];
    int oldLength = ItemLength(old);
    // Written as a subtraction because oldLength + length could itself overflow an int.
    if (length > INT32_MAX - oldLength)
        return -1;
    void *item = NewItem(oldLength + length, userDataSize);
    if (!item)
        return -1;
    // User data and old text are adjacent, so one copy moves both; userData is not used for an
    // existing item. Appending "de" to "abc" puts the new bytes at text offset 3, and NewItem has
    // already set the NUL at offset 5.
    memcpy(item, old, userDataSize + (size_t)oldLength);
    memcpy(TextOf(item) + oldLength, text, (size_t)length);
    return ReplaceItem(index, item);
}

const char *CStringChain::GetText(int index) const
{
    return IsIndex(index) ? TextOf(items[index]) : nullptr;
}

int CStringChain::GetLength(int index) const
{
    return IsIndex(index) ? ItemLength(items[index]) : 0;
}

int CStringChain::GetAt(int index, char *buffer, int size) const
{
    if (IsIndex(index)) {
        int length = ItemLength(items[index]);
        // Strictly greater leaves room for the NUL: "abc" needs a size of 4, and a size of 3
        // empties the buffer and returns -1.
        if (size > length) {
            memcpy(buffer, TextOf(items[index]), (size_t)length + 1);
            return length;
        }
    }
    if (size > 0)
        buffer[0] = '\0';
    return -1;
}

int CStringChain::GetAtAlloc(int index, char **text) const
{
    *text = nullptr;
    if (!IsIndex(index))
        return -1;
    int length = ItemLength(items[index]);
    char *copy = (char *)malloc((size_t)length + 1);
    if (!copy)
        return -1;
    memcpy(copy, TextOf(items[index]), (size_t)length + 1);
    *text = copy;
    return length;
}

// The destination must hold userDataSize bytes. The reference returned points into the list's own
// block and is valid only until that item is replaced or removed.
void *CStringChain::GetUserData(int index, void *destination) const
{
    if (!IsIndex(index))
        return nullptr;
    if (destination)
        memcpy(destination, items[index], userDataSize);
    return items[index];
}

int CStringChain::GetUserInt(int index) const
{
    int value = 0;
    // User data begins 4 bytes into the block and need not be aligned for wider types, so values
    // are copied bytewise rather than read through a cast pointer.
    if (IsIndex(index) && userDataSize >= sizeof value)
        memcpy(&value, items[index], sizeof value);
    return value;
}

void *CStringChain::SetUserData(int index, const void *source)
{
    if (!IsIndex(index))
        return nullptr;
    CopyUserData(items[index], userDataSize, source);
    return items[index];
}

// Writes size bytes at a byte offset of the item's user data when the
// whole value lies inside it; the old bytes go to `old` (zeroed first).
bool CStringChain::WriteUserValue(int index, int offset, const void *value, void *old,
                                  int size)
{
    // Clearing first gives callers a defined 0 to return when the write is refused.
    memset(old, 0, (size_t)size);
    // The end is computed in 64 bits so that a large offset cannot wrap. In 8 bytes of user data,
    // offset 4 with size 4 fits, while offset 6 would end at 10 and is refused.
    if (!IsIndex(index) || offset < 0 || (int64_t)offset + size > (int64_t)userDataSize)
        return false;
    char *at = (char *)items[index] + offset;
    memcpy(old, at, (size_t)size);
    memcpy(at, value, (size_t)size);
    return true;
}

void *CStringChain::SetUserPtr(int index, void *pointer)
{
    void *old;
    WriteUserValue(index, 0, &pointer, &old, sizeof pointer);
    return old;
}

int CStringChain::SetUserInt(int index, int value)
{
    return SetUserIntAt(index, value, 0);
}

int64_t CStringChain::SetUserInt64(int index, int64_t value)
{
    return SetUserInt64At(index, value, 0);
}

int CStringChain::SetUserShort(int index, int value)
{
    return SetUserShortAt(index, value, 0);
}

int CStringChain::SetUserByte(int index, int value)
{
    return SetUserByteAt(index, value, 0);
}

// Writes a value into column `column` of the user data, columns counted in
// the value's own size; the old value, or 0 when the column is out of range.
template <class T> T CStringChain::WriteUserColumn(int index, T value, int column)
{
    T old;
    // Bounds the column so that the byte offset below cannot overflow an int. Column 1 of a 4-byte
    // type is bytes 4 to 7.
    if (column < 0 || column > INT32_MAX / (int)sizeof(T))
        return 0;
    WriteUserValue(index, column * (int)sizeof(T), &value, &old, sizeof value);
    return old;
}

int CStringChain::SetUserIntAt(int index, int value, int column)
{
    return WriteUserColumn<int>(index, value, column);
}

int64_t CStringChain::SetUserInt64At(int index, int64_t value, int column)
{
    return WriteUserColumn<int64_t>(index, value, column);
}

int CStringChain::SetUserShortAt(int index, int value, int column)
{
    // The unsigned type keeps the low 16 bits and returns the old value without sign: after
    // storing -1, the next call returns 65535.
    return WriteUserColumn<uint16_t>(index, (uint16_t)value, column);
}

int CStringChain::SetUserByteAt(int index, int value, int offset)
{
    uint8_t old, bits = (uint8_t)value;
    WriteUserValue(index, offset, &bits, &old, sizeof bits);
    return old;
}

void CStringChain::Swap(int i, int j)
{
    if (count == 0)
        return;
    // Unlike most members, an invalid index here means the last item, so -1 can be used for it.
    if (!IsIndex(i))
        i = count - 1;
    if (!IsIndex(j))
        j = count - 1;
    void *item = items[i];
    items[i] = items[j];
    items[j] = item;
}

int CStringChain::Move(int from, int to)
{
    if (from == to)
        return to;
    if (count == 0)
        return 0;
    if (from == -1)
        from = count - 1;
    if (to == -1)
        to = count - 1;
    if (!IsIndex(from) || !IsIndex(to))
        return -1;
    void *item = items[from];
    // The items between the two positions shift one slot towards the vacated one, and `to` is the
    // final index of the moved item. Moving 0 to 2 in A B C D gives B C A D; moving 2 to 0 gives C
    // A B D.
    if (from < to)
        memmove(items + from, items + from + 1, (size_t)(to - from) * sizeof(void *));
    else
        memmove(items + to + 1, items + to, (size_t)(from - to) * sizeof(void *));
    items[to] = item;
    return to;
}

int CStringChain::RemoveAt(int index)
{
    if (!IsIndex(index))
        return 0;
    return RemoveRange(index, index + 1);
}

int CStringChain::RemoveRange(int start, int end)
{
    if (start < 0)
        start = 0;
    if ((unsigned)end > (unsigned)count)
        end = count;
    if (end <= start)
        return 0;
    // The blocks are freed while their references are still in the array; the memmove then
    // overwrites those slots. The return value is the number of items removed.
    for (int i = start; i < end; i++)
        FreeItem(items[i]);
    memmove(items + start, items + end, (size_t)(count - end) * sizeof(void *));
    count -= end - start;
    return end - start;
}

int CStringChain::PopAlloc(int index, char **text, void *userData)
{
    if (count == 0)
        return -1;
    // The text is copied out first because this step can fail; in that case the item stays in the
    // list and userData is untouched.
    int length = GetAtAlloc(index, text);
    if (length < 0)
        return -1;
    GetUserData(index, userData);
    RemoveAt(index);
    return length;
}

int CStringChain::Pop(int index, int size, char *buffer, void *userData)
{
    if (count == 0) {
        if (size > 0)
            buffer[0] = '\0';
        return -1;
    }
    // User data is copied before the fit of the text is known, so it is written even when the
    // buffer is too small and the item stays.
    GetUserData(index, userData);
    int length = GetAt(index, buffer, size);
    if (length >= 0)
        RemoveAt(index);
    return length;
}

int CStringChain::PopBackAlloc(char **text, void *userData)
{
    // On an empty list the index is -1, which does no harm as PopAlloc tests count first.
    return PopAlloc(count - 1, text, userData);
}

int CStringChain::PopBack(int size, char *buffer, void *userData)
{
    return Pop(count - 1, size, buffer, userData);
}

int CStringChain::PopFrontAlloc(char **text, void *userData)
{
    return PopAlloc(0, text, userData);
}

int CStringChain::PopFront(int size, char *buffer, void *userData)
{
    return Pop(0, size, buffer, userData);
}
