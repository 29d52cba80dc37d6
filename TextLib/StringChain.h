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
// Find modes of the linear finds and the most-recently-used operations:
// 0 exact, CHAIN_FIND_QUICK case-insensitive with a fast pre-check of the
// first bytes, any other value case-insensitive.  Binary searches take the
// BSEARCH_ flags of SearchSort.h.
//
// Heap blocks handed out (`GetAtAlloc`, `PopBackAlloc`, ...) are freed by
// the caller with free(); item references out of `AllocItem` and `DetachAt`
// with `FreeItem`.
#pragma once

#include "TextLib/SearchSort.h"

#include <stdarg.h>
#include <stdint.h>
#include <string.h>

const int CHAIN_FIND_EXACT = 0;
const int CHAIN_FIND_NO_CASE = 1;
const int CHAIN_FIND_QUICK = 0x12345678;

class CString;
class CStringChain;

// The growing output buffer of the formatted members: it starts on the
// caller's stack (1024 bytes) and moves to the heap when the text outgrows
// it.  `failed` is set when the heap block could not be allocated.
struct ChainFormatBuffer {
    char *data;
    int capacity;
    int length;
    int onHeap;
    int failed;
};

// Callbacks of the binary searches and sorts.  A search callback compares
// the key with an item (negative: the key sorts before it).
typedef int (*ChainItemCompareFn)(const void *key, const void *item);
typedef int (*ChainItemCompareCtxFn)(const void *key, const void *item, void *context);
typedef int (*ChainTextCompareFn)(const char *key, const char *text);
typedef int (*ChainTextCompareNFn)(const char *key, const char *text, int n);
typedef int (*ChainSortFn)(const CStringChain *chain, int i, int j);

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
    // InsertN of the class library's string (in the library's CString unit).
    int InsertString(const CString &text, int position = -1, const void *userData = nullptr);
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

    // Linear finds: the first index in [start, end) that matches, or -1.
    int FindN(int length, const char *text, int start = 0, int end = -1,
              int mode = CHAIN_FIND_EXACT) const;
    int Find(const char *text, int start = 0, int end = -1, int mode = CHAIN_FIND_EXACT) const;
    // The first 32-bit (64-bit) user value equals the key and the text matches.
    int FindKeyedN(int key, int length, const char *text, int start, int end, int mode) const;
    int FindKeyed64N(int64_t key, int length, const char *text, int start, int end,
                     int mode) const;
    int FindUserInt(int value, int start = 0, int end = -1) const;
    int FindUserInt64(int64_t value, int start = 0, int end = -1) const;
    int FindUserIntAt(int value, int offset, int start = 0, int end = -1) const;
    int FindUserInt64At(int64_t value, int offset, int start = 0, int end = -1) const;

    // Binary searches of a range sorted in the order they compare.  Text
    // order: the common length bytewise (BSEARCH_NO_CASE: Str_CompareNoCaseNA),
    // then the shorter text first (last with BSEARCH_PREFIX_LAST).
    int BinarySearchN(int length, const char *text, int start, int end, unsigned flags) const;
    int BinarySearch(const char *text, int start, int end, unsigned flags) const;
    // The key against the first user value (unsigned), then text order.
    int BinarySearchKeyedN(int key, int length, const char *text, int start, int end,
                           unsigned flags) const;
    int BinarySearchKeyed64N(int64_t key, int length, const char *text, int start, int end,
                             unsigned flags) const;
    // User values: signed, unsigned with BSEARCH_NO_CASE.
    int BinarySearchUserInt(int value, int start, int end, unsigned flags) const;
    int BinarySearchUserInt64(int64_t value, int start, int end, unsigned flags) const;
    int BinarySearchUserIntAt(int value, int offset, int start, int end, unsigned flags) const;
    int BinarySearchUserInt64At(int64_t value, int offset, int start, int end,
                                unsigned flags) const;
    int BinarySearchFn(const void *key, int start, int end, unsigned flags,
                       ChainItemCompareFn compare) const;
    int BinarySearchFnCtx(void *context, const void *key, int start, int end, unsigned flags,
                          ChainItemCompareCtxFn compare) const;
    int BinarySearchFnText(const char *key, int start, int end, unsigned flags,
                           ChainTextCompareFn compare) const;
    // compare(key, text, n) over the shorter length; when that is equal and
    // the lengths differ, the longer text sorts first.
    int BinarySearchFnN(int length, const char *key, int start, int end, unsigned flags,
                        ChainTextCompareNFn compare) const;

    // Inserts where BinarySearchN over the whole list puts the text (at the
    // end when it answers -1).
    int InsertSorted(const char *text, unsigned flags, const void *userData = nullptr)
    {
        int length = text ? (int)strlen(text) : 0;
        return InsertN(length, text, BinarySearchN(length, text, 0, count, flags), userData);
    }
    // Inserts where BinarySearchUserInt puts the first 32-bit value of
    // userData; -1 without userData.
    int InsertSortedByUserInt(const char *text, unsigned flags, const void *userData)
    {
        int value;
        if (!userData)
            return -1;
        memcpy(&value, userData, sizeof value);
        return Insert(text, BinarySearchUserInt(value, 0, count, flags), userData);
    }

    // Sorts reorder references only; item references stay valid.
    void Sort(int start, int end, ChainSortFn compare, bool descending = false);
    // compare(context, reference of item i + offset, reference of item j +
    // offset); an offset equal to the user-data size compares the texts.
    void SortFieldCtx(FieldCompareFn compare, void *context, int offset, int start, int end,
                      bool descending = false);
    void SortText(ChainTextCompareFn compare, int start, int end, bool descending = false);

    // Comparisons of items i and j for Sort.
    static int CompareText(const CStringChain *chain, int i, int j);
    static int CompareTextNoCase(const CStringChain *chain, int i, int j);
    static int CompareUserInt(const CStringChain *chain, int i, int j);
    static int CompareUserIntText(const CStringChain *chain, int i, int j);
    static int CompareUserIntTextNoCase(const CStringChain *chain, int i, int j);
    static int CompareUserUInt(const CStringChain *chain, int i, int j);
    static int CompareUserUIntText(const CStringChain *chain, int i, int j);
    static int CompareUserUIntTextNoCase(const CStringChain *chain, int i, int j);
    static int CompareUserInt64(const CStringChain *chain, int i, int j);
    static int CompareUserInt64Text(const CStringChain *chain, int i, int j);
    static int CompareUserInt64TextNoCase(const CStringChain *chain, int i, int j);
    static int CompareUserUInt64(const CStringChain *chain, int i, int j);
    static int CompareUserUInt64Text(const CStringChain *chain, int i, int j);
    static int CompareUserUInt64TextNoCase(const CStringChain *chain, int i, int j);
    static int CompareLength(const CStringChain *chain, int i, int j);
    static int CompareLengthText(const CStringChain *chain, int i, int j);
    static int CompareLengthTextNoCase(const CStringChain *chain, int i, int j);

    // Most-recently-used lists: the list keeps at most mruLimit items and
    // recognises an existing entry by FindN in mruMode (a new list: 16
    // items, exact).
    // Stores the limit (negative: 16) and the mode, removes duplicates
    // among the first limit items and every item from the limit on; returns
    // the count.  A limit of 0 empties the list.
    int SetMruLimit(int limit, int mode);
    // Moves an entry found among the first mruLimit items to the front and
    // returns 0; 1 when absent (nothing changes).
    int MoveToFront(const char *text);
    // MoveToFront, or when absent inserts the text at the front and trims
    // to the limit; returns the count.  A found entry keeps its user data.
    int AddMru(const char *text, const void *userData = nullptr);
    int TrimToMru();

    // Splitting: inserts the parts of a text cut at every separator from
    // the position on, each with userData; returns the clamped position or
    // -1 (null text, empty InsertSplit text, negative length).  Separator 0
    // reads a double-NUL-terminated multi-string.  A leading separator gives
    // an empty first part, a trailing one no empty last part.
    int InsertSplit(int separator, const char *text, int position = -1,
                    const void *userData = nullptr);
    int InsertSplitN(int separator, int length, const char *text, int position = -1,
                     const void *userData = nullptr);
    int InsertMultiSz(const char *text, int position = -1, const void *userData = nullptr)
    {
        return InsertSplit(0, text, position, userData);
    }

    // Joining into a new heap block (free with free()).  Ranges: a negative
    // start counts as 0, a start or end past the end as count, a negative end
    // gives an empty range.  Each returns 0 and hands out null when the block
    // cannot be allocated.
    // Each text followed by a NUL, then one more NUL; returns the size.
    int JoinMultiSz(int start, int end, char **result) const;
    int JoinAllMultiSz(char **result) const { return JoinMultiSz(0, count, result); }
    // The texts separated by the separator and NUL-terminated; returns the
    // size with the NUL (an empty range: 1).  Separator 0 is JoinMultiSz.
    int Join(int start, int end, char **result, int separator) const;
    // The texts with a line end after every perLine-th item (CR LF; perLine
    // 0 means 1; a negative perLine its absolute value with LF alone),
    // leaving out the items from the one that would make the block exceed
    // byteLimit bytes (-1: 0x10000000); returns the length without the NUL.
    int JoinLines(int start, int end, char **result, int byteLimit, int perLine) const;
    int JoinAllLines(char **result, int byteLimit, int perLine) const
    {
        return JoinLines(0, count, result, byteLimit, perLine);
    }
    // The text Join makes, stored in the class library's string without the
    // terminating NUL (separator 0: each text followed by its NUL, the
    // string's own terminator ending the multi-string); returns the
    // string's length, -1 when out of memory.
    int JoinToCString(int start, int end, CString &string, int separator) const;

    // Case and white space over a range of texts.
    void MakeLower(int start = 0, int end = -1);
    void MakeUpper(int start = 0, int end = -1);
    // Remove leading (trailing) blanks, tabs, CR and LF.
    void TrimLeft(int start = 0, int end = -1);
    void TrimRight(int start = 0, int end = -1);

    // Formatted members: the text that the format (the library's format
    // language) makes of the arguments goes to the operation named.  The Ex
    // and V forms take userData (copied as by Insert; the Set forms keep the
    // old item's user data when it is null).  Each returns the operation's
    // result, or -1 when the text could not be built.
    // InsertN at the position; AddFormat at the end.
    int InsertFormatV(const void *userData, int position, const char *format, va_list args);
    int InsertFormatEx(const void *userData, int position, const char *format, ...);
    int InsertFormat(int position, const char *format, ...);
    int AddFormat(const char *format, ...);
    // InsertN where a search over the whole list puts the text (a result
    // below 0 inserts at 0): BinarySearchN with the flags; Keyed:
    // BinarySearchKeyedN with the first 32-bit value of userData (0 without);
    // ByUserInt / ByUserInt64: the first 32-bit / 64-bit value of userData.
    int InsertSortedFormatV(const void *userData, unsigned flags, const char *format,
                            va_list args);
    int InsertSortedFormatEx(const void *userData, unsigned flags, const char *format, ...);
    int InsertSortedFormat(unsigned flags, const char *format, ...);
    int InsertSortedKeyedFormatV(const void *userData, unsigned flags, const char *format,
                                 va_list args);
    int InsertSortedKeyedFormatEx(const void *userData, unsigned flags, const char *format,
                                  ...);
    int InsertSortedKeyedFormat(unsigned flags, const char *format, ...);
    int InsertSortedByUserIntFormatV(const void *userData, unsigned flags, const char *format,
                                     va_list args);
    int InsertSortedByUserIntFormatEx(const void *userData, unsigned flags,
                                      const char *format, ...);
    int InsertSortedByUserIntFormat(unsigned flags, const char *format, ...);
    int InsertSortedByUserInt64FormatV(const void *userData, unsigned flags,
                                       const char *format, va_list args);
    int InsertSortedByUserInt64FormatEx(const void *userData, unsigned flags,
                                        const char *format, ...);
    int InsertSortedByUserInt64Format(unsigned flags, const char *format, ...);
    int InsertSortedByUserInt64Format2V(const void *userData, unsigned flags,
                                        const char *format, va_list args);
    int InsertSortedByUserInt64Format2Ex(const void *userData, unsigned flags,
                                         const char *format, ...);
    int InsertSortedByUserInt64Format2(unsigned flags, const char *format, ...);
    // SetAtN / AppendTextN of the item; an invalid index returns -1 before
    // anything is formatted.
    int SetFormatV(const void *userData, int index, const char *format, va_list args);
    int SetFormatEx(const void *userData, int index, const char *format, ...);
    int SetFormat(int index, const char *format, ...);
    int AppendFormatV(const void *userData, int index, const char *format, va_list args);
    int AppendFormatEx(const void *userData, int index, const char *format, ...);
    int AppendFormat(int index, const char *format, ...);

    // The formatted members' output callback: appends count characters to
    // a ChainFormatBuffer and returns count (0 for a count of 0 or less, or
    // when the buffer cannot grow).
    static int FormatSink(void *target, const char *chars, int count);

private:
    bool IsIndex(int index) const { return (unsigned)index < (unsigned)count; }
    int ClampPosition(int position) const
    {
        return (unsigned)position > (unsigned)count ? count : position;
    }
    char *TextOf(void *item) const { return (char *)item + userDataSize; }
    const char *TextOf(const void *item) const { return (const char *)item + userDataSize; }
    // The text length stored in the 32 bits before the reference.
    static int ItemLength(const void *item)
    {
        int length;
        memcpy(&length, (const char *)item - 4, sizeof length);
        return length;
    }
    bool GrowTo(int64_t newCapacity);
    int PlaceItems(void *const *newItems, int n, int position);
    int ReplaceItem(int index, void *item);
    bool WriteUserValue(int index, int offset, const void *value, void *old, int size);
    template <class T> T WriteUserColumn(int index, T value, int column);
    int PopAlloc(int index, char **text, void *userData);
    int Pop(int index, int size, char *buffer, void *userData);

    // Search helpers: the clamped range and the user value at an offset
    // (0 when the user data is too small).
    bool ClampRange(int &start, int &end) const;
    template <class T> T UserValue(int index, int offset) const;
    // Orders two items by the user value of type T at offset 0.
    template <class T> static int CompareUserValue(const CStringChain *chain, int i, int j);
    bool TextMatches(const void *item, int length, const char *text, int mode) const;
    int CompareTextOrder(const void *item, int length, const char *text, unsigned flags) const;
    template <class Match> int FindIf(int start, int end, Match match) const;
    template <class Compare> int Search(int start, int end, unsigned flags,
                                        Compare compare) const;
    template <class Compare> void SortRange(int start, int end, bool descending,
                                            Compare compare);
    bool ClampJoinRange(int &start, int &end) const;
    template <class Target> int Formatted(const char *format, va_list args, Target target);
    template <class Locate> int InsertSortedFormatted(const void *userData, const char *format,
                                                      va_list args, Locate locate);
    template <class Edit> void EditTexts(int start, int end, Edit edit);

    int count;
    int capacity;
    unsigned userDataSize;
    int mruLimit;
    int mruMode;
    int reserved;
    void **items;
};
