// Finding a search text in the lines of a line store: plain text with or
// without case, whole words, or the pattern language, forwards or
// backwards from a position, wrapping once over the whole text.  Positions
// are byte offsets of the lines' UTF-8 text; a match never spans lines.
#pragma once

#include "Editor/Search/SearchPattern.h"

#include <functional>
#include <string>

class CLineStore;

// Option bits of the search in ViewOptions.
const unsigned VIEWOPT_FIND_IGNORE_CASE = 0x10;
const unsigned VIEWOPT_FIND_BACKWARDS = 0x20;
const unsigned VIEWOPT_FIND_WHOLE_TEXT = 0x40;
const unsigned VIEWOPT_FIND_WHOLE_WORDS = 0x80;
const unsigned VIEWOPT_FIND_PATTERNS = 0x100;
const unsigned VIEWOPT_FIND_BITS = 0x1F0;
const unsigned VIEWOPT_REPLACE_IN_SELECTION = 0x10000; // replace dialog default
const unsigned VIEWOPT_FIND_MARK_WORD = 0x20000;       // mark the found word

struct TextMatch {
    int line;
    int start; // byte offsets of the match in its line
    int end;
};

// A position of the text: line, then byte offset.
struct TextPos {
    int line;
    int offset;
    bool operator<(const TextPos &o) const { return line < o.line || (line == o.line && offset < o.offset); }
    bool operator<=(const TextPos &o) const { return !(o < *this); }
};

class CTextFinder {
public:
    // Takes the search text (UTF-8) and the VIEWOPT_FIND_ bits; false for an
    // empty text or a malformed pattern (Error() tells which).
    bool Prepare(const char *text, int length, unsigned options, const PatternTables &tables);
    PatternError Error() const { return m_pattern.Error(); }
    bool Backwards() const { return (m_options & VIEWOPT_FIND_BACKWARDS) != 0; }

    // The first match whose start is a candidate: forwards from `from`
    // (included), backwards from the character before `from`.  With whole
    // text the search wraps once and stops where it started.  `accept` (may
    // be empty) can refuse a match; the search then goes on.
    bool Find(const CLineStore &lines, TextPos from, TextMatch &match,
              const std::function<bool(const TextMatch &)> &accept = nullptr) const;

    // What a match at a position sees of the text before it.
    struct TextBefore {
        bool lineStart;  // no text before it on its line
        bool wordBefore; // the character before it is a word character
    };
    // What stands before the end of a text (a line's text built anew).
    TextBefore Before(const char *text, int length) const;

    // The first match forwards in one line's text from `from` to the line's
    // end, where the text before `from` is taken to be what `before` tells
    // (a run of replacements builds the line anew: its text before `from`
    // is no longer the line's).  The rest of the line is only read.
    bool FindInLineAfter(const char *text, int length, int line, int from, const TextBefore &before,
                         TextMatch &match, const std::function<bool(const TextMatch &)> &accept) const;

    // The length in bytes of a match at `offset` of a line's text, -1 when
    // none starts there.
    int MatchAt(const char *text, int length, int offset) const;

private:
    int MatchAt(const char *text, int length, int offset, const TextBefore &before) const;
    bool FindInLine(const char *text, int length, int line, int first, int last, TextMatch &match,
                    const std::function<bool(const TextMatch &)> &accept,
                    const TextBefore *beforeFirst = nullptr) const;
    int CompareAt(const char *text, int length, int offset) const;
    bool IsWordChar(unsigned ch) const;
    bool WordBefore(const char *text, int offset) const;

    std::string m_text;
    unsigned m_options = 0;
    PatternTables m_tables = {};
    SearchPattern m_pattern;
    bool m_firstByte[256] = {}; // bytes that can begin a match
    bool m_anyFirstByte = true;  // a pattern that may begin with any character
};
