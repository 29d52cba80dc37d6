// CStringChain: the library's ordered, growable list of texts.
//
// Every item is one heap block: a 32-bit text length, `userDataSize` bytes
// of caller data, the text (any bytes) and a terminating NUL.  The list keeps
// an array of item references; a reference is the address of the item's user
// data, so the text starts `userDataSize` bytes after it and the length lies
// in the 32 bits before it.  The list owns its items.
//
// Positions: an insert position past the end or negative means "at the end";
// an index is valid only when 0 <= index < count.  A range is [start, end):
// a negative start counts as 0 and an end past the end (or -1) as count.
// A null text stands for the empty text.  Not found is -1.
//
// Heap blocks handed out (`GetAtAlloc`, `PopBackAlloc`, ...) are freed by
// the caller with free(); item references out of `AllocItem` and `DetachAt`
// with `FreeItem`.
#pragma once

#include <stdint.h>

class CStringChain {
public:
    explicit CStringChain(int userDataSize = 0);
    ~CStringChain();
    CStringChain(const CStringChain &) = delete;
    CStringChain &operator=(const CStringChain &source);

    // -1 returns the current size; otherwise sets it while the list is
    // empty and returns it, or returns -1 (list not empty, size below 0).
    int SetUserDataSize(int size);
    int GetCount() const { return count; }
    // Reference slots allocated; grows by (capacity * 3 + 35) / 2.
    int GetCapacity() const { return capacity; }
    int RemoveAll();

    // Insertion; each returns the position of the first new item, or -1
    // when nothing was inserted (bad argument, allocation failure).
    // Null userData zero-fills the item's user data.
    int Insert(const char *text, int position = -1, const void *userData = nullptr);
    int InsertN(int length, const char *text, int position = -1,
                const void *userData = nullptr);
    // Takes over an item made by AllocItem or taken out by DetachAt.
    int InsertItem(void *item, int position = -1);
    // Inserts copies of source's items [start, end); the source may be this list.
    int InsertRange(const CStringChain *source, int position, int start, int end);

    // Item blocks outside a list.
    static void *AllocItem(int length, const char *text, int userDataSize,
                           const void *userData);
    static void FreeItem(void *item);
    void *DetachAt(int index);

    // Replacement: null userData keeps the old item's user data.  Returns
    // the index, -1 for an invalid index.
    int SetAt(const char *text, int index, const void *userData = nullptr);
    int SetAtN(int length, const char *text, int index, const void *userData = nullptr);
    // Appends to the item's text; an invalid index inserts the text as a
    // new last item with userData and returns its position.
    int AppendText(const char *text, int index, const void *userData = nullptr);
    int AppendTextN(int length, const char *text, int index,
                    const void *userData = nullptr);

    // Reading.
    const char *GetText(int index) const;
    int GetLength(int index) const;
    // Copies the text with its NUL when size >= length + 1 and returns the
    // length; otherwise empties the buffer (size > 0) and returns -1.
    int GetAt(int index, char *buffer, int size) const;
    int GetAtAlloc(int index, char **text) const;
    // Copies the user data into destination (when not null) and returns
    // the item reference; null for an invalid index.
    void *GetUserData(int index, void *destination) const;
    int GetUserInt(int index) const;

    // Writing user data; each returns the value that was there before, 0
    // when nothing was written (invalid index, value outside the user data).
    void *SetUserData(int index, const void *source);
    void *SetUserPtr(int index, void *pointer);
    int SetUserInt(int index, int value);
    int64_t SetUserInt64(int index, int64_t value);
    int SetUserShort(int index, int value);
    int SetUserByte(int index, int value);
    int SetUserIntAt(int index, int value, int column);
    int64_t SetUserInt64At(int index, int64_t value, int column);
    int SetUserShortAt(int index, int value, int column);
    int SetUserByteAt(int index, int value, int offset);

    // Moving and removing.
    void Swap(int i, int j);
    int Move(int from, int to);
    int RemoveAt(int index);
    int RemoveRange(int start, int end);
    // Remove the last (first) item and hand out its text and user data.
    // The Alloc forms return the length or -1 for an empty list; the buffer
    // forms remove the item only when its text fitted (see GetAt).
    int PopBackAlloc(char **text, void *userData);
    int PopBack(int size, char *buffer, void *userData);
    int PopFrontAlloc(char **text, void *userData);
    int PopFront(int size, char *buffer, void *userData);

private:
    bool IsIndex(int index) const { return (unsigned)index < (unsigned)count; }
    int ClampPosition(int position) const
    {
        return (unsigned)position > (unsigned)count ? count : position;
    }
    char *TextOf(void *item) const { return (char *)item + userDataSize; }
    bool GrowTo(int64_t newCapacity);
    int PlaceItems(void *const *newItems, int n, int position);
    int ReplaceItem(int index, void *item);
    bool WriteUserValue(int index, int offset, const void *value, void *old, int size);
    int PopAlloc(int index, char **text, void *userData);
    int Pop(int index, int size, char *buffer, void *userData);

    int count;
    int capacity;
    unsigned userDataSize;
    int mruLimit;
    int mruMode;
    int reserved;
    void **items;
};
