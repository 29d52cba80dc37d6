// The case-map comparisons under one name for 8-bit and UTF-16 text, for
// units that implement one algorithm for both as a template.
#pragma once

#include "TextLib/CaseMap.h"

namespace textlib {

inline int CompareQ(const char *pattern, const char *text, int n, bool noCase)
{
    return Str_CompareQNA(pattern, text, n, noCase);
}
inline int CompareQ(const wchar_t *pattern, const wchar_t *text, int n, bool noCase)
{
    return Str_CompareQNW(pattern, text, n, noCase);
}
inline int CompareCase(const char *a, const char *b, int n, bool noCase)
{
    return Str_CompareCaseNA(a, b, n, noCase);
}
inline int CompareCase(const wchar_t *a, const wchar_t *b, int n, bool noCase)
{
    return Str_CompareCaseNW(a, b, n, noCase);
}

} // namespace textlib
