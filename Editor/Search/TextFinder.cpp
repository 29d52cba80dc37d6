/*
 * Turns a search text into a scan over stored lines. Prepare must succeed first: it keeps a copy
 * of the text and the options, compiles a pattern if one is asked for, and marks the bytes a match
 * can begin with. Find then picks the lines and the range of candidate offsets in each, FindInLine
 * walks those offsets and passes over bytes that are not marked, and MatchAt decides at one
 * offset, through CompareAt or the compiled pattern, before it applies the whole-word rule. The
 * searching methods are const and only read what Prepare left behind.
 */
#include "Editor/Search/TextFinder.h"

#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/TextEdit.h"

#include "TextLib/Utf.h"

#include <cstring>

namespace {

const unsigned char kWordClasses = 3; // scheme classes 1 (numbers) and 2 (letters)
const unsigned kLastTableChar = 0xFF;

// The character before `offset` (which is above 0) begins this many bytes earlier.
int PrevLength(const char *text, int offset)
{
    unsigned ch = 0;
    const int n = Utf8_DecodePrev(text, text + offset, ch);
    // At least 1, so that a backwards walk makes progress even when nothing could be decoded.
    return n > 0 ? n : 1;
}

// A pattern that ends in '*', '?' or a word character must end at a word
// end when whole words are searched.  An escaped last character (a token
// such as '\f' among them) counts as the backslash, which is none of these.
bool NeedsWordEnd(const std::string &pattern)
{
    const char *begin = pattern.c_str();
    unsigned last = 0;
    const int n = Utf8_DecodePrev(begin, begin + pattern.size(), last);
    const char *lead = begin + pattern.size() - n;
    int slashes = 0;
    // An odd run of backslashes escapes the last character, an even run is made of escaped
    // backslashes. In \* the star is escaped (one backslash), in \\* it is a real star after a
    // literal backslash (two).
    while (lead - slashes > begin && lead[-1 - slashes] == '\\')
        ++slashes;
    if (slashes & 1)
        return false;
    if (last == '*' || last == '?')
        return true;
    return CTextEdit::WordClass(last > kLastTableChar ? kLastTableChar : last) >= 2;
}

} // namespace

bool CTextFinder::Prepare(const char *text, int length, unsigned options, const PatternTables &tables)
{
    m_text.assign(text ? text : "", text && length > 0 ? (size_t)length : 0);
    m_options = options;
    m_tables = tables;
    // A finder can be prepared again, so marks of an earlier search text must not survive.
    memset(m_firstByte, 0, sizeof(m_firstByte));
    if (m_text.empty())
        return false;
    unsigned first = 0;
    if (options & VIEWOPT_FIND_PATTERNS) {
        // The word-end token has to be added before compiling, as it becomes part of the pattern.
        // NeedsWordEnd may look at the last character because the empty text has already returned.
        if ((options & VIEWOPT_FIND_WHOLE_WORDS) && NeedsWordEnd(m_text))
            m_text += "\\f";
        if (!m_pattern.Compile(m_text.c_str(), (int)m_text.size(), 0))
            return false;
        // A pattern that fixes its first character skips the candidates
        // that cannot begin a match, as plain text does.
        m_anyFirstByte = !m_pattern.FirstCharacter(first);
        if (m_anyFirstByte)
            return true;
        char lead[4];
        Utf8_Encode(lead, first);
        m_firstByte[(unsigned char)lead[0]] = true;
    } else {
        m_anyFirstByte = false;
        Pattern_DecodeAt(m_text.c_str(), (int)m_text.size(), 0, first);
        m_firstByte[(unsigned char)m_text[0]] = true;
    }
    // Capitals above U+00FF are compared exactly, so for them the one lead byte marked above is
    // enough.
    if ((options & VIEWOPT_FIND_IGNORE_CASE) && first <= kLastTableChar) {
        // Every character that folds to the same capital, as UTF-8 or as a
        // lone 8-bit byte.
        for (unsigned ch = 0; ch <= kLastTableChar; ++ch) {
            if (tables.upper[ch] != tables.upper[first])
                continue;
            m_firstByte[ch] = true;
            // Characters from U+0080 to U+00FF take two bytes in UTF-8, with the upper bits in the
            // first: U+00E9 gives 0xC0 | 3 = 0xC3. The line before marks 0xE9 itself for text that
            // holds the bare byte.
            if (ch >= 0x80)
                m_firstByte[0xC0 | (ch >> 6)] = true;
        }
    }
    return true;
}

bool CTextFinder::IsWordChar(unsigned ch) const
{
    return (m_tables.classes[ch > kLastTableChar ? kLastTableChar : ch] & kWordClasses) != 0;
}

bool CTextFinder::WordBefore(const char *text, int offset) const
{
    if (offset <= 0)
        return false;
    unsigned ch = 0;
    Utf8_DecodePrev(text, text + offset, ch);
    return IsWordChar(ch);
}

int CTextFinder::CompareAt(const char *text, int length, int offset) const
{
    const int size = (int)m_text.size();
    // The room left is checked before memcmp, which would otherwise read past the line's end.
    if (!(m_options & VIEWOPT_FIND_IGNORE_CASE))
        return length - offset >= size && memcmp(text + offset, m_text.data(), size) == 0 ? size : -1;
    int pos = offset;
    for (int p = 0; p < size;) {
        unsigned want = 0, have = 0;
        p += Pattern_DecodeAt(m_text.data(), size, p, want);
        const int n = Pattern_DecodeAt(text, length, pos, have);
        if (!n)
            return -1;
        if (want <= kLastTableChar)
            want = m_tables.upper[want];
        if (have <= kLastTableChar)
            have = m_tables.upper[have];
        if (want != have)
            return -1;
        pos += n;
    }
    // Counted in the text's bytes, which can differ from the search text's size: a bare byte 0xE9
    // matches a two-byte U+00E9 and gives 1, not 2.
    return pos - offset;
}

CTextFinder::TextBefore CTextFinder::Before(const char *text, int length) const
{
    return TextBefore{length <= 0, WordBefore(text, length)};
}

int CTextFinder::MatchAt(const char *text, int length, int offset) const
{
    // An offset equal to the length is allowed, since a pattern can match nothing at the line's
    // end.
    if (!text || offset < 0 || offset > length)
        return -1;
    return MatchAt(text, length, offset, Before(text, offset));
}

int CTextFinder::MatchAt(const char *text, int length, int offset, const TextBefore &before) const
{
    int matched;
    if (m_options & VIEWOPT_FIND_PATTERNS) {
        // Going forwards, a pattern that starts with a star is tried only at the first character
        // of a word. Without this it could also match from the middle of the word.
        if (m_pattern.StartsWithStar() && !Backwards()) {
            unsigned ch = 0;
            if (before.wordBefore || !Pattern_DecodeAt(text, length, offset, ch) || !IsWordChar(ch))
                return -1;
        }
        // Match is handed the text from the offset on and cannot look behind it, so the flags
        // carry what stands before.
        const int flags = ((m_options & VIEWOPT_FIND_IGNORE_CASE) ? PATTERN_IGNORE_CASE : 0) |
                          (before.lineStart ? 0 : PATTERN_NOT_LINE_START) |
                          (before.wordBefore ? PATTERN_AFTER_WORD : 0);
        matched = m_pattern.Match(text + offset, length - offset, flags, m_tables);
    } else {
        matched = CompareAt(text, length, offset);
    }
    if (matched < 0 || !(m_options & VIEWOPT_FIND_WHOLE_WORDS))
        return matched;
    // Both neighbours of the match must be no word characters; the line's end counts as a boundary
    // because nothing is decoded there. Searching "cat" in "concat" fails at offset 3, as "n"
    // stands before it.
    unsigned after = 0;
    if (before.wordBefore || (Pattern_DecodeAt(text, length, offset + matched, after) && IsWordChar(after)))
        return -1;
    return matched;
}

bool CTextFinder::FindInLineAfter(const char *text, int length, int line, int from, const TextBefore &before,
                                  TextMatch &match, const std::function<bool(const TextMatch &)> &accept) const
{
    // The given `before` serves the candidate at `from` alone. Later candidates have their
    // preceding character at or behind `from`, where the line's own text still holds.
    return !Backwards() && text && from <= length && FindInLine(text, length, line, from, length, match, accept, &before);
}

bool CTextFinder::FindInLine(const char *text, int length, int line, int first, int last, TextMatch &match,
                             const std::function<bool(const TextMatch &)> &accept,
                             const TextBefore *beforeFirst) const
{
    const bool skip = !m_anyFirstByte;
    const bool exactBytes = !(m_options & (VIEWOPT_FIND_IGNORE_CASE | VIEWOPT_FIND_PATTERNS));
    // The match is filled in before `accept` sees it, so after a refusal it holds the refused one.
    // Callers may use it only when the search returns true.
    auto tryAt = [&](int offset) {
        const int matched = beforeFirst && offset == first ? MatchAt(text, length, offset, *beforeFirst)
                                                           : MatchAt(text, length, offset);
        if (matched < 0)
            return false;
        match = TextMatch{line, offset, offset + matched};
        return !accept || accept(match);
    };
    if (!Backwards()) {
        for (int offset = first; offset <= last && offset <= length;) {
            if (skip) {
                // Skip to the next byte that can begin a match.
                const int end = last < length ? last + 1 : length;
                if (exactBytes) {
                    const void *hit = memchr(text + offset, m_text[0], (size_t)(end - offset));
                    if (!hit)
                        return false;
                    offset = (int)((const char *)hit - text);
                } else {
                    while (offset < end && !m_firstByte[(unsigned char)text[offset]])
                        ++offset;
                    if (offset >= end)
                        return false;
                }
            }
            if (tryAt(offset))
                return true;
            // The line's end has been tried as a place for an empty match; there is no character
            // left to step over.
            if (offset >= length)
                break;
            offset += Utf8_SequenceLengthN(text + offset, length - offset);
        }
        return false;
    }
    for (int offset = last < length ? last : length; offset >= first;) {
        // The offset is checked against the length before the byte is read, because the walk may
        // start at the line's end.
        if ((!skip || (offset < length && m_firstByte[(unsigned char)text[offset]])) && tryAt(offset))
            return true;
        // PrevLength needs an offset above 0.
        if (offset == 0)
            break;
        offset -= PrevLength(text, offset);
    }
    return false;
}

bool CTextFinder::Find(const CLineStore &lines, TextPos from, TextMatch &match,
                       const std::function<bool(const TextMatch &)> &accept) const
{
    const int count = lines.GetCount();
    // After a failed Compile the finder finds nothing, even if the caller ignored the result of
    // Prepare.
    if (count == 0 || m_text.empty() || m_pattern.Error() != PATTERN_OK)
        return false;
    const bool wrap = (m_options & VIEWOPT_FIND_WHOLE_TEXT) != 0;
    int length = 0;
    const char *text = nullptr;
    if (!Backwards()) {
        if (from.line >= count || from.line < 0)
            from = TextPos{0, 0};
        for (int line = from.line; line < count; ++line) {
            text = lines.GetLineText(line, &length);
            const int first = line == from.line ? from.offset : 0;
            if (FindInLine(text, length, line, first, length, match, accept))
                return true;
        }
        if (!wrap)
            return false;
        for (int line = 0; line <= from.line; ++line) {
            text = lines.GetLineText(line, &length);
            const int last = line == from.line ? from.offset - 1 : length;
            if (last >= 0 && FindInLine(text, length, line, 0, last, match, accept))
                return true;
        }
        return false;
    }
    if (from.line >= count || from.line < 0) {
        from.line = count - 1;
        lines.GetLineText(from.line, &from.offset);
        ++from.offset; // the end of the last line is a candidate too
    }
    for (int line = from.line; line >= 0; --line) {
        text = lines.GetLineText(line, &length);
        int last = length;
        if (line == from.line) {
            if (from.offset <= 0)
                continue;
            // The start itself is no candidate, so the walk begins one character earlier. An
            // offset past the end, such as the length + 1 set above, makes the line's end the
            // first candidate.
            last = from.offset > length ? length : from.offset - PrevLength(text, from.offset);
        }
        if (FindInLine(text, length, line, 0, last, match, accept))
            return true;
    }
    if (!wrap)
        return false;
    for (int line = count - 1; line >= from.line; --line) {
        text = lines.GetLineText(line, &length);
        // The part of the starting line left out by the first pass, the start included. An offset
        // past the line's end leaves nothing here, since the first pass already covered the whole
        // line.
        const int first = line == from.line ? from.offset : 0;
        if (first <= length && FindInLine(text, length, line, first, length, match, accept))
            return true;
    }
    return false;
}
