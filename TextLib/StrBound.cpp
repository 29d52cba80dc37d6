/*
 * Copies, appends, trims, prepends and splices terminated texts in buffers of a given size,
 * cutting what does not fit. The work is done by templates over the character type; the A and W
 * functions pick the instance and pass INT_MAX for a limit the caller did not give. A template
 * measures with LenBound, moves with MoveChars and then writes the terminator. The size counts the
 * terminator, and a size of 0 or less writes nothing and returns 0.
 */
#include "TextLib/StrBound.h"

#include <limits.h>

#include <memory>
#include <new>

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"

namespace {

using textlib::LenBound;
using textlib::MoveChars;

// Tabs, blanks and line ends.
constexpr uint32_t kTrimClasses = CC_TAB | CC_NEWLINE | CC_SPACE;

inline int SpanBlanks(const char *text) { return Str_SpanClassA(text, kTrimClasses); }
inline int SpanBlanks(const wchar_t *text) { return Str_SpanClassW(text, kTrimClasses); }
// end points just past the last character and n bounds the walk back, so trimming cannot pass the
// start of the text.
inline int SpanBlanksBack(const char *end, int n) { return Str_SpanClassBackNA(end, kTrimClasses, n); }
inline int SpanBlanksBack(const wchar_t *end, int n) { return Str_SpanClassBackNW(end, kTrimClasses, n); }

template <class C>
int CopyBound(C *dest, const C *source, int size, int max)
{
    if (size <= 0)
        return 0;
    // One place is held back for the terminator: "abcdef" with size 4 gives "abc" and 3.
    const int count = LenBound(source, max < size - 1 ? max : size - 1);
    MoveChars(dest, source, count);
    dest[count] = 0;
    return count;
}

template <class C>
int CatBound(C *buffer, const C *text, int size, int max)
{
    if (size <= 0)
        return 0;
    const int current = LenBound(buffer, size);
    // No terminator within size: nothing is written, and size is returned, which a completed
    // append cannot reach.
    if (current >= size)
        return size;
    // The remaining room includes the terminator: "abc" in a size of 8 leaves 5, so at most 4
    // characters are added.
    return current + CopyBound(buffer + current, text, size - current, max);
}

template <class C>
int TrimCopyBound(C *dest, const C *text, int size)
{
    if (size <= 0)
        return 0;
    // Leading blanks are skipped before measuring, so they use up none of the size.
    const C *start = text + SpanBlanks(text);
    int length = LenBound(start, size - 1);
    // Trimming the end after the cut also removes a blank the cut exposed: "ab cd" with size 4 is
    // cut to "ab " and ends as "ab".
    length -= SpanBlanksBack(start + length, length);
    MoveChars(dest, start, length);
    dest[length] = 0;
    return length;
}

template <class C>
int PrependBound(C *buffer, const C *text, int size)
{
    if (size < 1)
        return 0;
    const int textLength = LenBound(text, INT_MAX);
    // The new text alone fills the buffer, so none of the old text is kept.
    if (textLength >= size)
        return CopyBound(buffer, text, size, INT_MAX);
    int kept = LenBound(buffer, size);
    // The old text loses its end, not the new one: "abc" before "vwxyz" in size 8 keeps 4
    // characters and gives "abcvwxy".
    if (textLength + kept >= size)
        kept = size - textLength - 1;
    // Moving the buffer's text right leaves its first characters in place, so
    // a text that is the buffer itself is still intact afterwards.
    MoveChars(buffer + textLength, buffer, kept);
    MoveChars(buffer, text, textLength);
    buffer[textLength + kept] = 0;
    return textLength + kept;
}

// Replaces count characters at pos by at most textMax characters of text. The range is first
// clamped to the current text, then an overlapping text is copied aside, and last the tail is
// shifted and the text written. When room runs out, the tail is cut before the inserted text is.
template <class C>
int Splice(C *buffer, int pos, int count, int bufferMax, const C *text, int size, int textMax)
{
    if (size <= 0)
        return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    const int cap = size - 1;
    int ins = LenBound(text, textMax);
    // A buffer without a terminator in reach counts as full up to the smaller bound.
    const int cur = LenBound(buffer, bufferMax < cap ? bufferMax : cap);

    // A position past the end appends and removes nothing.
    if (pos > cur) {
        pos = cur;
        count = 0;
    } else {
        // A count of INT_MAX means "to the end": no sum of pos and count
        // may overflow, so the bounds are compared by differences.
        if (pos < 0) {
            // The part of the range before the start is dropped: pos -2 with count 5 removes the
            // first 3 characters. The test keeps count + pos from falling below INT_MIN.
            count = count < INT_MIN - pos ? 0 : count + pos;
            pos = 0;
        }
        if (count < 0)
            count = 0;
        if (count > cur - pos)
            count = cur - pos;
    }

    // Moving the tail would overwrite a text that lies inside the buffer, so
    // such a text is taken from a copy.
    std::unique_ptr<C[]> copy;
    if (ins > 0 && text < buffer + size && buffer < text + ins) {
        copy.reset(new (std::nothrow) C[ins]);
        // Nothing has been written yet, so a failed allocation leaves the buffer as it was.
        if (!copy)
            return cur;
        MoveChars(copy.get(), text, ins);
        text = copy.get();
    }

    // With equal lengths the tail stays in place. The terminator is still written, as cur may have
    // been limited by a bound and not by the text's end.
    if (ins == count) {
        MoveChars(buffer + pos, text, ins);
        buffer[cur] = 0;
        return cur;
    }
    const int tail = cur - pos - count;
    int keptTail = tail;
    int length;
    // The growth is compared with the free room.
    if (ins - count <= cap - cur) {
        length = cur + ins - count;
    } else {
        length = cap;
        if (ins <= cap - pos) {
            // The text fits but the whole tail does not: putting "XYZ" for the "c" of "abcdef" in
            // size 8 keeps 2 tail characters and gives "abXYZde".
            keptTail = cap - pos - ins;
        } else {
            // The text reaches the end of the buffer and is cut there. pos is at most cap by now,
            // so ins cannot turn negative.
            ins = cap - pos;
            keptTail = 0;
        }
    }
    // The tail must move first, because a longer text would be written over it.
    MoveChars(buffer + pos + ins, buffer + pos + count, keptTail);
    MoveChars(buffer + pos, text, ins);
    buffer[length] = 0;
    return length;
}

} // namespace

int Str_LenBoundA(const char *text, int max) { return LenBound(text, max); }
int Str_LenBoundW(const wchar_t *text, int max) { return LenBound(text, max); }

int Str_CopyBoundA(char *dest, const char *source, int size) { return CopyBound(dest, source, size, INT_MAX); }
int Str_CopyBoundW(wchar_t *dest, const wchar_t *source, int size) { return CopyBound(dest, source, size, INT_MAX); }
int Str_CopyBoundNA(char *dest, const char *source, int size, int max) { return CopyBound(dest, source, size, max); }
int Str_CopyBoundNW(wchar_t *dest, const wchar_t *source, int size, int max) { return CopyBound(dest, source, size, max); }

int Str_CatBoundA(char *buffer, const char *text, int size) { return CatBound(buffer, text, size, INT_MAX); }
int Str_CatBoundW(wchar_t *buffer, const wchar_t *text, int size) { return CatBound(buffer, text, size, INT_MAX); }
int Str_CatBoundNA(char *buffer, const char *text, int size, int max) { return CatBound(buffer, text, size, max); }
int Str_CatBoundNW(wchar_t *buffer, const wchar_t *text, int size, int max) { return CatBound(buffer, text, size, max); }

int Str_TrimCopyBoundA(char *dest, const char *text, int size) { return TrimCopyBound(dest, text, size); }
int Str_TrimCopyBoundW(wchar_t *dest, const wchar_t *text, int size) { return TrimCopyBound(dest, text, size); }
// INT_MAX sets no practical bound, so dest must have room for the trimmed text and its terminator.
int Str_TrimCopyA(char *dest, const char *text) { return TrimCopyBound(dest, text, INT_MAX); }
int Str_TrimCopyW(wchar_t *dest, const wchar_t *text) { return TrimCopyBound(dest, text, INT_MAX); }

// The unbounded forms count the terminator in their result; the Bound forms return the length
// alone.
int Str_PrependA(char *buffer, const char *text) { return PrependBound(buffer, text, INT_MAX) + 1; }
int Str_PrependW(wchar_t *buffer, const wchar_t *text) { return PrependBound(buffer, text, INT_MAX) + 1; }
int Str_PrependBoundA(char *buffer, const char *text, int size) { return PrependBound(buffer, text, size); }
int Str_PrependBoundW(wchar_t *buffer, const wchar_t *text, int size) { return PrependBound(buffer, text, size); }

int Str_SpliceA(char *buffer, int pos, int count, const char *text, int size, int textMax)
{
    // With INT_MAX as bufferMax, only size limits how far the buffer is measured.
    return Splice(buffer, pos, count, INT_MAX, text, size, textMax);
}

int Str_SpliceW(wchar_t *buffer, int pos, int count, const wchar_t *text, int size, int textMax)
{
    return Splice(buffer, pos, count, INT_MAX, text, size, textMax);
}

int Str_SpliceNA(char *buffer, int pos, int count, int bufferMax, const char *text, int size,
                 int textMax)
{
    return Splice(buffer, pos, count, bufferMax, text, size, textMax);
}

int Str_SpliceNW(wchar_t *buffer, int pos, int count, int bufferMax, const wchar_t *text,
                 int size, int textMax)
{
    return Splice(buffer, pos, count, bufferMax, text, size, textMax);
}
