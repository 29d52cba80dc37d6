/*
 * Finds words in a text and decides from the two word lists whether they are spelt correctly.
 * SpellSkipNonWord and SpellCheckWord each return a byte count, so a caller can alternate them to
 * move through the text. A word is first turned into one 8-bit character per letter, the form the
 * lists hold, and then tried in its own form, in other case forms and as a compound; the first hit
 * ends the check.
 */
#include "Editor/Spell/SpellWord.h"

#include "Editor/Spell/Dictionary.h"

#include "TextLib/Utf.h"

#include <string.h>

namespace {

const int kMaxParts = 4;

bool IsAsciiLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
// The Latin-1 letters the word reader takes (0xD7 and 0xF7 among them).
bool IsLatin1Letter(unsigned c) { return (c >= 0xC0 && c <= 0xDD) || (c >= 0xDF && c <= 0xFD); }
bool IsCapital(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC1 && c <= 0xDC); }
bool IsCapitalFirst(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD); }
bool IsSmallFirst(unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFD); }

// The umlaut or sharp s a double quote followed by `next` stands for, or 0.
unsigned char QuotedUmlaut(unsigned next)
{
    switch (next) {
    case 'A': return 0xC4;
    case 'O': return 0xD6;
    case 'U': return 0xDC;
    case 'a': return 0xE4;
    case 'o': return 0xF6;
    case 'u': return 0xFC;
    case 's': return 0xDF;
    default: return 0;
    }
}

// Decodes the UTF-8 sequence at text without reading past `available`.
unsigned DecodeBounded(const unsigned char *text, int available, int &bytes)
{
    bytes = Utf8_SequenceLengthN((const char *)text, available);
    // A length of 1 or less yields the raw byte, and bytes is at least 1 so that the reading loops
    // move on.
    if (bytes <= 1) {
        bytes = 1;
        return text[0];
    }
    // The shift strips the length bits of the lead byte: for C3 A4 the mask is 0x1F, leaving 3,
    // and 3 * 64 + 0x24 gives 0xE4.
    unsigned codePoint = text[0] & (0xFF >> (bytes + 1));
    for (int i = 1; i < bytes; ++i)
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    return codePoint;
}

bool Known(CDictionary *personal, CDictionary *main, const char *word)
{
    return DictLookup(personal, word) || DictLookup(main, word);
}

// A part of a compound, looked up in its own form or with its first letter
// in the other case (`lowerFirst`: capital to small, else small to capital).
bool KnownPart(CDictionary *personal, CDictionary *main, const unsigned char *word, int start, int end,
               bool lowerFirst)
{
    char part[SPELL_WORD_MAX + 1];
    memcpy(part, word + start, end - start);
    part[end - start] = 0;
    if (Known(personal, main, part))
        return true;
    // Lets a later part match a capitalised entry: "boot" inside "Hausboot" is also tried as
    // "Boot".
    unsigned char first = (unsigned char)part[0];
    if (lowerFirst ? !IsCapitalFirst(first) : !IsSmallFirst(first))
        return false;
    part[0] = (char)(lowerFirst ? first + 32 : first - 32);
    return Known(personal, main, part);
}

// The parts after the first: each at least 2 characters, at most four parts
// in all; true when a part ending at the word's end is reached.
bool KnownRest(CDictionary *personal, CDictionary *main, const unsigned char *word, int length, int start,
               int parts)
{
    for (int end = start + 2; end <= length; ++end) {
        if (!KnownPart(personal, main, word, start, end, false))
            continue;
        if (end == length)
            return true;
        // parts counts the pieces before this one, starting at 1. At 3 this is the fourth piece,
        // so it must reach the word's end itself. If the remainder fails, the loop goes on with a
        // longer piece.
        if (parts + 1 < kMaxParts && KnownRest(personal, main, word, length, end, parts + 1))
            return true;
    }
    return false;
}

bool KnownCompound(CDictionary *personal, CDictionary *main, const unsigned char *word, int length)
{
    // Both sides keep at least two characters, so words shorter than four are never compounds.
    for (int first = 2; first <= length - 2; ++first)
        if (KnownPart(personal, main, word, 0, first, true) && KnownRest(personal, main, word, length, first, 1))
            return true;
    return false;
}

} // namespace

int SpellSkipNonWord(const char *text, int length, int flags, int *sentenceEnd)
{
    const unsigned char *p = (const unsigned char *)text;
    int i = 0;
    while (i < length) {
        unsigned c = p[i];
        if (IsAsciiLetter(c) || IsDigit(c))
            break;
        // The quote is left in place for SpellCheckWord, which reads it together with the next
        // letter as one character.
        if (c == '"' && (flags & SPELL_QUOTE_UMLAUTS) && i + 1 < length && QuotedUmlaut(p[i + 1]))
            break;
        if (c >= 0xC1) {
            if (!(flags & SPELL_UTF8))
                break;
            int bytes = 1;
            unsigned codePoint = DecodeBounded(p + i, length - i, bytes);
            if (codePoint >= 0xC1 && codePoint <= 0xFF)
                break;
            i += bytes;
            continue;
        }
        // The flag is set but not cleared here, so resetting it is up to the caller.
        if ((c == '.' || c == ':' || c == ';') && sentenceEnd)
            *sentenceEnd = 1;
        ++i;
    }
    return i;
}

int SpellCheckWord(CDictionary *personal, CDictionary *main, const char *text, int length, int flags,
                   char out[SPELL_WORD_MAX + 1])
{
    const unsigned char *p = (const unsigned char *)text;
    unsigned char word[SPELL_WORD_MAX + 1];
    int n = 0, taken = 0, digits = 0, capitals = 0;
    // taken counts bytes and n characters, which differ for UTF-8 and quoted umlauts. A word over
    // 63 characters is cut there, and the rest is left to the next call.
    while (taken < length && n < SPELL_WORD_MAX) {
        unsigned c = p[taken];
        int bytes = 1;
        if (c == '"') {
            unsigned char umlaut =
                (flags & SPELL_QUOTE_UMLAUTS) && taken + 1 < length ? QuotedUmlaut(p[taken + 1]) : 0;
            if (!umlaut)
                break;
            c = umlaut;
            bytes = 2;
        } else if (c >= 0xC0 && (flags & SPELL_UTF8)) {
            c = DecodeBounded(p + taken, length - taken, bytes);
            if (c < 0xC0 || c > 0xFF)
                break;
        } else if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' && !IsLatin1Letter(c)) {
            break;
        }
        if (IsDigit(c))
            ++digits;
        if (IsCapital(c))
            ++capitals;
        word[n++] = (unsigned char)c;
        taken += bytes;
    }
    word[n] = 0;
    // Every early return below leaves this empty string, which reports the word as correct or
    // exempt.
    out[0] = 0;
    char *w = (char *)word;

    if (n <= 1)
        return taken;
    if (digits && (flags & SPELL_SKIP_DIGITS))
        return taken;
    if (capitals == n) {
        if (flags & SPELL_SKIP_CAPITALS)
            return taken;
        // HAUS is tried as Haus and then as haus. After that the first capital is restored, so a
        // miss is reported as Haus, not as it was written.
        for (int i = 1; i < n; ++i)
            word[i] = (unsigned char)(word[i] + 32);
        if (Known(personal, main, w))
            return taken;
        word[0] = (unsigned char)(word[0] + 32);
        if (Known(personal, main, w))
            return taken;
        word[0] = (unsigned char)(word[0] - 32);
    }
    if (Known(personal, main, w))
        return taken;
    if ((flags & SPELL_LOWER_FIRST) && IsCapitalFirst(word[0])) {
        word[0] = (unsigned char)(word[0] + 32);
        bool known = Known(personal, main, w);
        // Restored before the result is used, since the compound check and out need the capital
        // form.
        word[0] = (unsigned char)(word[0] - 32);
        if (known)
            return taken;
    }
    if ((flags & SPELL_COMPOUNDS) && KnownCompound(personal, main, word, n))
        return taken;
    memcpy(out, word, n + 1);
    return taken;
}
