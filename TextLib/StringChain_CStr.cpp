// CStringChain members that take or give the class library's string.
#include "TextLib/StringChain.h"

#include "Framework/String.h"

#include <stdlib.h>

int CStringChain::InsertString(const CString &text, int position, const void *userData)
{
    return InsertN(text.GetLength(), text.GetString(), position, userData);
}

int CStringChain::JoinToCString(int start, int end, CString &string, int separator) const
{
    char *block = nullptr;
    int size = Join(start, end, &block, separator);
    if (!block)
        return -1;
    // Join's size counts the terminating NUL, which the string keeps itself;
    // an empty range joins to the empty string.
    bool empty = !ClampJoinRange(start, end);
    int length = empty ? 0 : size - 1;
    string = CString(block, length);
    free(block);
    return length;
}
