// Character terms shared by the scanners.
#include "Scan/ScanText.h"

#include "TextLib/CaseMap.h"

#include <cstring>

// Checks only the keyword's bytes and what follows them; a caller must itself rule out a word
// character before `pos`.
bool Scan_IsKeywordAt(const char *text, int pos, int length, const char *keyword, bool noCase)
{
    int n = (int)std::strlen(keyword);
    // Keeps the comparison inside the unterminated line: 3 letters at 2 of 4 bytes fail, as 3 > 2.
    if (pos < 0 || n > length - pos)
        return false;
    bool same = noCase ? Str_CompareNoCaseNA(text + pos, keyword, n) == 0
                       : std::memcmp(text + pos, keyword, n) == 0;
    return same && !Scan_IsClassAt(text, pos + n, length, SCAN_WORD);
}
