// Latin-1 test texts as UTF-16, so that one table of cases serves the 8-bit
// and the wide forms of a function.
#pragma once

#include <string>

inline std::wstring Widen(const std::string &latin1)
{
    std::wstring wide;
    for (unsigned char c : latin1)
        wide += wchar_t(c);
    return wide;
}
