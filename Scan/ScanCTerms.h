// Terms of the C and C++ scanner's statement texts that all its parts use:
// the bounds of what it keeps, and words and names in a text.
#pragma once

#include "Scan/ScanText.h"

#include <cstring>
#include <string>

namespace ScanC {

// What Collect returns when it stopped at its limit.
const int moreText = -2;
// How much of a function's rest is read first.
const size_t firstRestLimit = 64;

const int maxOpenBodies = 64;
const int maxClassName = 63;
const int maxEntryText = 1023;
// Statement texts keep at most this many bytes; the parse reads on.
const size_t maxStatementText = 8192;

inline bool IsIdent(int c)
{
    return c >= 0 && (CharClassTable[c & 0xFF] & SCAN_IDENT) != 0;
}

inline bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Start of the identifier that ends at `end` in the text.
inline size_t IdentStart(const std::string &text, size_t end)
{
    while (end > 0 && IsIdent((unsigned char)text[end - 1]))
        --end;
    return end;
}

// True when `word` stands at `at` as a whole word.
inline bool IsWordAt(const std::string &text, size_t at, const char *word)
{
    const size_t length = std::strlen(word);
    return text.compare(at, length, word) == 0 && (at == 0 || !IsIdent((unsigned char)text[at - 1])) &&
           (at + length >= text.size() || !IsIdent((unsigned char)text[at + length]));
}

// True when the head's last word is `word`.
inline bool EndsWithWord(const std::string &head, const char *word)
{
    const size_t length = std::strlen(word);
    return head.size() >= length && IsWordAt(head, head.size() - length, word);
}

template <size_t N>
bool IsWordOf(const char *word, int length, const char *const (&words)[N])
{
    for (const char *candidate : words) {
        if ((int)std::strlen(candidate) == length && std::memcmp(word, candidate, length) == 0)
            return true;
    }
    return false;
}

// True when a word is written as macros are: capitals, digits and '_', with
// a letter among them.
inline bool IsMacroName(const std::string &word)
{
    bool letter = false;
    for (char c : word) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!(c == '_' || (c >= '0' && c <= '9')))
            return false;
    }
    return letter;
}

} // namespace ScanC
