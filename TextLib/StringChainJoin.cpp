// CStringChain: most-recently-used lists, splitting, joining, trimming and
// case change.
#include "TextLib/StringChain.h"

#include <stdlib.h>

namespace {

// Keeps a chain as a most-recently-used list, cuts one text into several items, joins a range of
// items into one block, and trims or changes the case of texts in place. The list methods share
// mruLimit and mruMode, which SetMruLimit stores before it removes duplicates and surplus items.
// Joined blocks come from calloc or malloc and belong to the caller, who must free them. In-place
// edits go through EditTexts, which keeps each item's stored length in step with its text.
bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int CStringChain::SetMruLimit(int limit, int mode)
{
    // A negative limit selects 16. Zero is kept as given and makes TrimToMru empty the list.
    mruLimit = limit < 0 ? 16 : limit;
    mruMode = mode;
    for (int i = 0; i < count && i < mruLimit;) {
        // Looking from i + 1 keeps the item nearer the front. With limit 3 and items a, b, a, b
        // the second a goes first; the last b then moves into the window and is removed as well,
        // which leaves a, b.
        int duplicate = FindN(GetLength(i), GetText(i), i + 1, mruLimit, mruMode);
        if (duplicate >= 0) {
            // Removing shifts a later item into the window: look again.
            RemoveAt(duplicate);
            i = 0;
        } else {
            i++;
        }
    }
    return TrimToMru();
}

int CStringChain::MoveToFront(const char *text)
{
    // Looks at the first mruLimit items under mruMode. The result is 0 when the text was found and
    // moved, and 1 when it was not there.
    int found = Find(text, 0, mruLimit, mruMode);
    if (found < 0)
        return 1;
    Move(found, 0);
    return 0;
}

int CStringChain::AddMru(const char *text, const void *userData)
{
    if (MoveToFront(text) != 0) {
        // Inserting before trimming lets the list exceed the limit by one for a moment, and the
        // trim then drops the last item. User data is used just for a new text; it is ignored when
        // the text was already listed.
        Insert(text, 0, userData);
        TrimToMru();
    }
    return count;
}

int CStringChain::TrimToMru()
{
    // With count at or below the limit there is nothing to remove, and RemoveRange gets an empty
    // or reversed range.
    RemoveRange(mruLimit, count);
    return count;
}

int CStringChain::InsertSplit(int separator, const char *text, int position,
                              const void *userData)
{
    // An empty text gives -1 here, whereas InsertSplitN with length 0 returns the clamped
    // position.
    if (!text || !*text)
        return -1;
    // Without a count the text ends at its NUL (separator 0: at the
    // double NUL), which the split finds by itself.
    return InsertSplitN(separator, INT32_MAX, text, position, userData);
}

int CStringChain::InsertSplitN(int separator, int length, const char *text, int position,
                               const void *userData)
{
    if (!text || length < 0)
        return -1;
    // Resolved once at the start, because the parts are numbered upwards from it and it is also
    // the result.
    position = ClampPosition(position);
    if (length == 0)
        return position;
    int next = position;
    char cut = (char)separator;
    // With separator ';', position 2 and "a;;b;" the parts a, empty and b go to 2, 3 and 4, and 2
    // is returned.
    for (int at = 0;;) {
        int end = at;
        // The length is tested first so that no byte beyond it is read.
        while (end < length && text[end] != '\0' && text[end] != cut)
            end++;
        // Separator 0: an empty part is the second NUL of the double NUL.
        if (separator == 0 && end == at)
            break;
        if (InsertN(end - at, text + at, next++, userData) < 0)
            return -1;
        // With separator 0 the NUL is itself the cut, so it ends a part but not the whole text.
        if (end == length || (separator != 0 && text[end] == '\0'))
            break;
        at = end + 1;
        // A separator at the very end leaves no empty last part.
        if (at == length || (separator != 0 && text[at] == '\0'))
            break;
    }
    return position;
}

// A negative end stays negative and gives an empty range here, unlike ClampRange, which takes it
// as the end of the chain.
bool CStringChain::ClampJoinRange(int &start, int &end) const
{
    if (start < 0)
        start = 0;
    if (start > count)
        start = count;
    if (end > count)
        end = count;
    return start < end;
}

int CStringChain::JoinMultiSz(int start, int end, char **result) const
{
    return Join(start, end, result, 0);
}

int CStringChain::Join(int start, int end, char **result, int separator) const
{
    *result = nullptr;
    // An empty range is no error: it still yields a block that holds just the terminators.
    if (!ClampJoinRange(start, end))
        start = end = 0;
    // A multi-string ends each text with its NUL and adds one more; a
    // separated text puts a separator between texts and a NUL at the end.
    int64_t size = separator == 0 ? 1 : 0;
    // For "ab" and "c" a ',' gives 3 + 2 = 5 bytes, "ab,c" and its NUL; separator 0 gives 1 + 3 +
    // 2 = 6, with two NULs at the end.
    for (int i = start; i < end; i++)
        size += (int64_t)ItemLength(items[i]) + 1;
    int64_t empty = separator == 0 ? 2 : 1;
    if (size < empty)
        size = empty;
    // One spare byte beyond the result, as the empty range's NUL NUL shows.
    if (size + 1 > INT32_MAX)
        return 0;
    // calloc supplies the NULs, so the loop below just steps over the places where they belong.
    char *block = (char *)calloc((size_t)size + 1, 1);
    if (!block)
        return 0;
    char *at = block;
    for (int i = start; i < end; i++) {
        int length = ItemLength(items[i]);
        memcpy(at, TextOf(items[i]), (size_t)length);
        at += length;
        if (separator != 0 && i + 1 < end)
            *at = (char)separator;
        at++;
    }
    *result = block;
    // The size includes the terminating NULs, unlike the result of JoinLines. A return of 0 means
    // failure, with *result left null.
    return (int)size;
}

int CStringChain::JoinLines(int start, int end, char **result, int byteLimit,
                            int perLine) const
{
    *result = nullptr;
    // The sign of perLine picks the line end and its magnitude the number of texts per line: -3
    // puts three texts on a line ended by "\n".
    const char *lineEnd = perLine < 0 ? "\n" : "\r\n";
    int lineEndLength = perLine < 0 ? 1 : 2;
    if (perLine < 0)
        perLine = -perLine;
    if (perLine == 0)
        perLine = 1;
    if (byteLimit == -1)
        byteLimit = 0x10000000;
    if (!ClampJoinRange(start, end))
        start = end = 0;

    // Starts at 1 for the final NUL, so byteLimit covers the terminator too.
    int64_t size = 1;
    int accepted = start;
    // Takes whole texts until one no longer fits. With limit 8, one text per line and "ab", "cd",
    // the size is 1 + 2 + 2 = 5 and then 9, so just "ab\r\n" is joined.
    for (int inGroup = 0; accepted < end; accepted++) {
        bool completes = inGroup + 1 == perLine;
        int64_t candidate = size + ItemLength(items[accepted]) + (completes ? lineEndLength : 0);
        if (candidate > byteLimit)
            break;
        size = candidate;
        inGroup = completes ? 0 : inGroup + 1;
    }
    char *block = (char *)malloc((size_t)size);
    if (!block)
        return 0;
    char *at = block;
    for (int i = start; i < accepted; i++) {
        int length = ItemLength(items[i]);
        memcpy(at, TextOf(items[i]), (size_t)length);
        at += length;
        // Must follow the same grouping as the size loop above, or the block would be too small.
        // An unfinished last group gets no line end.
        if ((i - start + 1) % perLine == 0) {
            memcpy(at, lineEnd, (size_t)lineEndLength);
            at += lineEndLength;
        }
    }
    *at = '\0';
    *result = block;
    return (int)(size - 1);
}

// Runs edit(text, length) on the texts of a range; edit returns the new length.
template <class Edit> void CStringChain::EditTexts(int start, int end, Edit edit)
{
    if (!ClampRange(start, end))
        return;
    for (int i = start; i < end; i++) {
        void *item = items[i];
        // The edit works inside the item's own memory, so it may shorten a text but not lengthen
        // it.
        int length = edit(TextOf(item), ItemLength(item));
        memcpy((char *)item - 4, &length, sizeof length);
    }
}

void CStringChain::MakeLower(int start, int end)
{
    EditTexts(start, end, [](char *text, int length) {
        // Stops at the first NUL, so anything after a NUL inside the text keeps its case. ASCII
        // letters alone are changed.
        for (char *c = text; *c; c++) {
            if (*c >= 'A' && *c <= 'Z')
                *c += 'a' - 'A';
        }
        return length;
    });
}

void CStringChain::MakeUpper(int start, int end)
{
    EditTexts(start, end, [](char *text, int length) {
        for (char *c = text; *c; c++) {
            if (*c >= 'a' && *c <= 'z')
                *c -= 'a' - 'A';
        }
        return length;
    });
}

void CStringChain::TrimLeft(int start, int end)
{
    EditTexts(start, end, [](char *text, int length) {
        int white = 0;
        while (white < length && IsWhite(text[white]))
            white++;
        // The extra byte moves the NUL along, and memmove is needed because the two areas overlap.
        // For an all-white text just the NUL moves to the front.
        memmove(text, text + white, (size_t)(length - white) + 1);
        return length - white;
    });
}

void CStringChain::TrimRight(int start, int end)
{
    EditTexts(start, end, [](char *text, int length) {
        while (length > 0 && IsWhite(text[length - 1]))
            length--;
        text[length] = '\0';
        return length;
    });
}
