// The search pattern language of the text view.  A pattern is UTF-8 text:
// '?' is any one character, '*' the shortest run of any characters, and a
// backslash starts a token (sets, class runs, word and line positions, C
// escapes).  A pattern is compiled once and then matched at the start of
// many texts; the match length is counted in text bytes.
//
// Characters up to U+00FF take their classes and capitals from the scheme's
// tables; characters above have the classes of U+00FF and compare exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Flags of SearchPattern::Match (and CTextView::MatchPattern).
const int PATTERN_IGNORE_CASE = 0x1;
const int PATTERN_DROP_DOT_STAR = 0x2;   // compile: a trailing ".*" is left out
const int PATTERN_LENGTH = 0x4;          // answer the match length
const int PATTERN_NOT_LINE_START = 0x8;  // the text does not start a line
const int PATTERN_AFTER_WORD = 0x10;     // the character before the text is a word character
const int PATTERN_LENGTH_OR_FAIL = 0x20; // answer the match length, -1 when there is none

// The character tables a pattern is matched with: scheme classes (1 digits,
// 2 letters) and the upper-case map.
struct PatternTables {
    const unsigned char *classes; // 256 entries
    const unsigned char *upper;   // 256 entries
};

// Why a pattern cannot be compiled.
enum PatternError {
    PATTERN_OK = 0,
    PATTERN_OPEN_SET,     // a set without its closing character
    PATTERN_NO_MASK,      // a class token without hexadecimal digits
    PATTERN_LONE_ESCAPE,  // a backslash at the end
};

class SearchPattern {
public:
    // Compiles a pattern of `length` bytes; false (and the error) when it is
    // malformed, in which case it matches nothing.
    bool Compile(const char *pattern, int length, int flags = 0);
    PatternError Error() const { return m_error; }
    // Matches at the start of the text: the length of the match in bytes,
    // -1 when there is none.  `flags` are the PATTERN_ flags of the text.
    int Match(const char *text, int length, int flags, const PatternTables &tables) const;
    // True when a match can only begin with a word character, after a
    // character that is none (the pattern starts with '*').
    bool StartsWithStar() const { return m_startsWithStar; }
    // The character every match begins with, when the pattern fixes one
    // (after the positions that take no character); false otherwise.
    bool FirstCharacter(unsigned &ch) const;

private:
    enum Kind : unsigned char {
        T_CHAR,        // one character (value)
        T_ANY,         // '?'
        T_STAR,        // '*' with value = characters it needs at least
        T_BAR_RUN,     // \|set| shortest run of characters not in the set
        T_CLASS_RUN,   // \#mask#
        T_CLASS_OPT,   // \$mask$
        T_CLASS_ONE,   // \&mask&
        T_SET_OPT,     // \(set)
        T_SET_ONE,     // \[set]
        T_NOT_SET_ONE, // \{set}
        T_SET_RUN,     // \<set>
        T_BLANKS,      // \.
        T_BLANKS_ONE,  // \_
        T_LINE_START,  // \a
        T_TEXT_END,    // \e
        T_WORD_END,    // \f
        T_WORD_START,  // \g
        T_LETTER,      // \m
        T_ALNUM,       // \o
        T_DIGIT,       // \p
        T_WORD,        // \w
        T_NUMBER,      // \z
    };
    struct Token {
        Kind kind;
        unsigned value;   // character, mask or least count
        int setFirst;     // the set's characters in m_sets
        int setCount;
    };
    struct Context;

    bool ParseEscape(const char *p, const char *end, const char *&next);
    bool ParseSet(const char *&p, const char *end, char close, Kind kind);
    int MatchFrom(Context &c, int token, int pos) const;
    int MatchStar(Context &c, int token, int pos) const;
    bool InSet(const Token &t, unsigned ch, const Context &c) const;

    std::vector<Token> m_tokens;
    std::vector<unsigned> m_sets;
    mutable std::vector<std::pair<int, int>> m_failed; // scratch of Match
    bool m_toEnd = false; // trailing stars: a match runs to the end of the text
    bool m_startsWithStar = false;
    bool m_hasStars = false;
    PatternError m_error = PATTERN_OK;
};

// The character at a byte offset of a text of `length` bytes (a byte that
// starts no valid UTF-8 sequence stands for itself) and its byte count; 0 at
// the end.
int Pattern_DecodeAt(const char *text, int length, int pos, unsigned &ch);

// The one-call form: compiles and matches; the result by the flags
// (with PATTERN_LENGTH or PATTERN_LENGTH_OR_FAIL the length, without them 0
// for a match of the whole text and 1 otherwise; failure with
// PATTERN_LENGTH is 0).
int MatchPatternText(const char *pattern, int patternLength, const char *text, int textLength, int flags,
                     const PatternTables &tables);
