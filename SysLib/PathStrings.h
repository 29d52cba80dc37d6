// Internal helper of the path units' CString forms: a function that fills a
// destination of a given capacity, run on a string's own buffer.
#pragma once

#include "Framework/String.h"

namespace pathstrings {

// Reserves `capacity` characters (terminator included) in `out`, lets
// `fill(buffer, capacity)` write there and sets the string's length to its
// result (an empty string for a negative result, which is returned as is).
template <typename Fill> int FillString(CString &out, int capacity, Fill fill)
{
    char *buffer = out.GetBuffer(capacity - 1);
    int n = fill(buffer, capacity);
    out.ReleaseBuffer(n > 0 ? n : 0);
    return n;
}

} // namespace pathstrings
