// The binary search and the quicksort shared by the string list and the
// record containers.  Both work on item indexes through the caller's
// comparison (and exchange), so each container keeps its own storage.
#pragma once

// Binary-search flags.
const unsigned BSEARCH_NO_CASE = 0x1;     // texts case-insensitive, numbers unsigned
const unsigned BSEARCH_FIRST = 0x2;       // end on the first of the equal items
const unsigned BSEARCH_AFTER_LAST = 0x4;  // return the position after the last equal item
const unsigned BSEARCH_INSERT = 0x8;      // no equal item: return the insertion position
const unsigned BSEARCH_PREFIX_LAST = 0x10; // texts: a proper prefix sorts after the longer text

// A comparison of two fields for the SortFieldCtx operations; the
// context is the caller's.
typedef int (*FieldCompareFn)(void *context, const void *a, const void *b);

namespace searchsort {

// Searches the items [lo, end) of count items; compare(mid) compares the key
// with item mid (negative: the key sorts before it).  lo is taken unsigned:
// at or past the end gives count with BSEARCH_INSERT, else -1.  end is
// clamped to count unsigned.  The result is the found index, the insertion
// position (BSEARCH_INSERT) or -1.
template <class Compare>
int BinarySearch(int lo, int end, int count, unsigned flags, Compare compare)
{
    if ((unsigned)lo >= (unsigned)count)
        return (flags & BSEARCH_INSERT) ? count : -1;
    int hi = (unsigned)end > (unsigned)count ? count : end;
    if (hi <= lo)
        return -1;
    hi--;
    for (;;) {
        int half = (hi - lo + 1) / 2;
        int mid = lo + half;
        int r = compare(mid);
        if (half == 0) {
            if (r == 0)
                return (flags & BSEARCH_AFTER_LAST) ? lo + 1 : lo;
            if (!(flags & BSEARCH_INSERT))
                return -1;
            return r < 0 ? lo : lo + 1;
        }
        if (r < 0) {
            hi = mid - 1;
        } else if (r > 0) {
            lo = mid + 1 > hi ? hi : mid + 1;
        } else {
            if (!(flags & (BSEARCH_FIRST | BSEARCH_AFTER_LAST)))
                return mid;
            if (flags & BSEARCH_FIRST)
                hi = mid - 1;
            else
                lo = mid + 1 > hi ? hi : mid + 1;
            // An equal item exists, so the end of the search is a position.
            flags |= BSEARCH_INSERT;
        }
    }
}

// Sorts the items [lo, hi] (inclusive) without recursion: compare(i, j)
// orders two items, exchange(i, j) swaps them.  The middle item is the
// pivot; the larger part waits on a stack of 30 ranges while the smaller
// is sorted, so the stack never overflows.  Equal items keep no order.
template <class Compare, class Exchange>
void QuickSort(int lo, int hi, bool descending, Compare compare, Exchange exchange)
{
    struct Range {
        int lo, hi;
    } stack[30];
    int pending = 0;
    auto order = [&](int i, int j) {
        int r = compare(i, j);
        return descending ? -r : r;
    };
    if (hi - lo < 1)
        return;
    for (;;) {
        int mid = lo + (hi - lo) / 2;
        if (mid != lo)
            exchange(mid, lo);
        int i = lo, j = hi + 1;
        for (;;) {
            for (i++; i <= hi && order(i, lo) <= 0; i++) {
            }
            for (j--; j > lo && order(j, lo) >= 0; j--) {
            }
            if (j < i)
                break;
            exchange(i, j);
        }
        if (j != lo)
            exchange(lo, j);
        Range below = {lo, j - 1}, above = {i, hi};
        Range smaller = below, larger = above;
        if (below.hi - below.lo > above.hi - above.lo) {
            smaller = above;
            larger = below;
        }
        if (larger.hi - larger.lo >= 1)
            stack[pending++] = larger;
        if (smaller.hi - smaller.lo >= 1) {
            lo = smaller.lo;
            hi = smaller.hi;
        } else if (pending > 0) {
            pending--;
            lo = stack[pending].lo;
            hi = stack[pending].hi;
        } else {
            return;
        }
    }
}

} // namespace searchsort

// Field comparisons for the SortFieldCtx operations; the context is unused.
// -1, 0 or 1 for 32-bit values, the difference for 16-bit values.
int Field_CompareInt(void *context, const void *a, const void *b);
int Field_CompareUInt(void *context, const void *a, const void *b);
int Field_CompareShort(void *context, const void *a, const void *b);
int Field_CompareUShort(void *context, const void *a, const void *b);
