/*
 * Compiles a search pattern into tokens and matches them against UTF-8 text, starting at the
 * text's first byte. Compile fills m_tokens and m_sets through ParseEscape and ParseSet. Match
 * then runs MatchFrom over the tokens; at a star it hands the rest to MatchStar, which calls
 * MatchFrom again for each place the star could end. Match resets the shared table m_failed for
 * patterns with stars, so one compiled pattern must not be matched by two threads at once.
 */
#include "Editor/Search/SearchPattern.h"

#include "TextLib/CharClass.h"
#include "TextLib/Literal.h"
#include "TextLib/Utf.h"

#include <cstring>
#include <utility>

namespace {

const unsigned char kNumberClass = 1;
const unsigned char kLetterClass = 2;
const unsigned kLastTableChar = 0xFF;

uint32_t CharClassOf(unsigned ch)
{
    // The class table ends at 0xFF; characters beyond it belong to CC_OTHER alone.
    return ch <= kLastTableChar ? CharClassTable[ch] : CC_OTHER;
}

bool IsBlank(unsigned ch)
{
    return ch == ' ' || ch == '\t';
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An escaped character outside the tokens: C escapes decode, any other
// character stands for itself.
unsigned DecodeEscaped(const char *p, const char *end, int &used)
{
    const char next = p[1];
    const bool cEscape = strchr("abtnvfr01234567xX", next) != nullptr;
    // strchr also finds the terminator of its list, so a zero byte has to be ruled out separately.
    if (cEscape && next) {
        const unsigned value = (unsigned)Lit_DecodeEscapeA(p, &used);
        return value & 0xFF;
    }
    unsigned ch = 0;
    // The count includes the backslash: an escaped two-byte character uses 3 bytes.
    used = 1 + Pattern_DecodeAt(p + 1, (int)(end - p - 1), 0, ch);
    return ch;
}

} // namespace

// Decodes the character at `pos` and returns its bytes, 0 only at the end of the text. A byte that
// starts no longer sequence comes back as its own value with length 1, so loops that add the
// result move forward.
int Pattern_DecodeAt(const char *text, int length, int pos, unsigned &ch)
{
    if (pos >= length) {
        ch = 0;
        return 0;
    }
    const int n = Utf8_SequenceLengthN(text + pos, length - pos);
    if (n <= 1) {
        ch = (unsigned char)text[pos];
        return 1;
    }
    Utf8_Decode(text + pos, ch);
    return n;
}

// What a single Match call hands down through the recursion. It only refers to the text and
// tables, which must stay alive until the call returns.
struct SearchPattern::Context {
    const char *text;
    int length;
    int flags;
    const PatternTables &tables;
    // Per star token, the last range of start positions from which the
    // rest of the pattern was found not to match: a later try from inside it
    // covers only positions already tried, so it fails at once.
    std::vector<std::pair<int, int>> &failed;

    // Characters above 0xFF all take the class of the table's last entry, unlike in CharClassOf.
    unsigned char ClassOf(unsigned ch) const { return tables.classes[ch > kLastTableChar ? kLastTableChar : ch]; }
    bool IsWord(unsigned ch) const { return (ClassOf(ch) & (kNumberClass | kLetterClass)) != 0; }
    unsigned Fold(unsigned ch) const
    {
        // Case is folded only up to 0xFF; characters above it must match exactly.
        return (flags & PATTERN_IGNORE_CASE) && ch <= kLastTableChar ? tables.upper[ch] : ch;
    }
    bool WordBefore(int pos) const
    {
        // The text before the start is not visible here, so the caller tells by flag whether a
        // word character precedes it.
        if (pos == 0)
            return (flags & PATTERN_AFTER_WORD) != 0;
        unsigned ch = 0;
        Utf8_DecodePrev(text, text + pos, ch);
        return IsWord(ch);
    }
    bool WordAt(int pos) const
    {
        unsigned ch = 0;
        return Pattern_DecodeAt(text, length, pos, ch) && IsWord(ch);
    }
    bool LineStart(int pos) const { return pos == 0 && !(flags & PATTERN_NOT_LINE_START); }
    // Characters of '\w' and '\z' runs.
    bool IsNameChar(unsigned ch) const
    {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' ||
               (ClassOf(ch) & kLetterClass);
    }
};

// Collects the members up to the closing character into m_sets, which all sets share; the token
// keeps only its first index and count. An escaped closing character is a member: `\[a\]]` is the
// set of `a` and `]`. Without a closing character no token is added and the result is false.
bool SearchPattern::ParseSet(const char *&p, const char *end, char close, Kind kind)
{
    Token t = {kind, 0, (int)m_sets.size(), 0};
    while (p < end && *p != close) {
        int used = 0;
        unsigned ch = 0;
        if (*p == '\\' && p + 1 < end)
            ch = DecodeEscaped(p, end, used);
        else
            used = Pattern_DecodeAt(p, (int)(end - p), 0, ch);
        m_sets.push_back(ch);
        p += used;
    }
    if (p >= end)
        return false;
    ++p; // the closing character
    t.setCount = (int)m_sets.size() - t.setFirst;
    m_tokens.push_back(t);
    return true;
}

// Tries the single-letter tokens first, then the bracketed forms, and takes the rest as an escaped
// character. So `\a` and `\f` are tokens here, while inside a set they decode as C escapes.
bool SearchPattern::ParseEscape(const char *p, const char *end, const char *&next)
{
    const char c = p[1];
    const char *q = p + 2;
    struct Simple {
        char letter;
        Kind kind;
    };
    static const Simple kSimple[] = {{'.', T_BLANKS}, {'_', T_BLANKS_ONE}, {'a', T_LINE_START}, {'e', T_TEXT_END},
                                     {'f', T_WORD_END}, {'g', T_WORD_START}, {'m', T_LETTER}, {'o', T_ALNUM},
                                     {'p', T_DIGIT},  {'w', T_WORD},       {'z', T_NUMBER}};
    for (const Simple &s : kSimple) {
        if (c == s.letter) {
            m_tokens.push_back(Token{s.kind, 0, 0, 0});
            next = q;
            return true;
        }
    }
    struct Bracketed {
        char open, close;
        Kind kind;
        bool mask;
    };
    static const Bracketed kBracketed[] = {
        {'#', '#', T_CLASS_RUN, true}, {'$', '$', T_CLASS_OPT, true},     {'&', '&', T_CLASS_ONE, true},
        {'(', ')', T_SET_OPT, false},  {'[', ']', T_SET_ONE, false},      {'{', '}', T_NOT_SET_ONE, false},
        {'<', '>', T_SET_RUN, false},  {'|', '|', T_BAR_RUN, false},
    };
    for (const Bracketed &b : kBracketed) {
        if (c != b.open)
            continue;
        if (!b.mask) {
            if (!ParseSet(q, end, b.close, b.kind)) {
                m_error = PATTERN_OPEN_SET;
                return false;
            }
            next = q;
            return true;
        }
        unsigned mask = 0;
        int digits = 0;
        // Up to 8 hex digits make a 32-bit mask: `1F` gives 1 * 16 + 15 = 31. A hex digit that
        // follows directly is read as part of the mask.
        for (; q < end && IsHex(*q) && digits < 8; ++q, ++digits)
            mask = mask * 16 + (unsigned)(*q <= '9' ? *q - '0' : (*q | 0x20) - 'a' + 10);
        if (!digits) {
            m_error = PATTERN_NO_MASK;
            return false;
        }
        // The closing character may be left out; the mask then ends at the first character that is
        // no hex digit.
        if (q < end && *q == b.close)
            ++q;
        m_tokens.push_back(Token{b.kind, mask, 0, 0});
        next = q;
        return true;
    }
    int used = 0;
    const unsigned ch = DecodeEscaped(p, end, used);
    m_tokens.push_back(Token{T_CHAR, ch, 0, 0});
    next = p + used;
    return true;
}

// Turns the pattern into tokens, replacing what an earlier call left. A null or empty pattern
// compiles to no tokens and matches the empty text at the start.
bool SearchPattern::Compile(const char *pattern, int length, int flags)
{
    m_tokens.clear();
    m_sets.clear();
    m_error = PATTERN_OK;
    m_toEnd = m_startsWithStar = m_hasStars = false;
    // A copy with a terminator: escapes never read past it.
    std::string source(pattern ? pattern : "", pattern && length > 0 ? (size_t)length : 0);
    if ((flags & PATTERN_DROP_DOT_STAR) && source.size() >= 2 && source.compare(source.size() - 2, 2, ".*") == 0)
        source.resize(source.size() - 2);
    // Taken before the trailing stars go, so that a pattern of stars alone
    // is tried at word starts like any other pattern that starts with one.
    m_startsWithStar = !source.empty() && source[0] == '*';
    // Trailing stars (not escaped ones) make a match run to the text's end.
    while (!source.empty() && source.back() == '*') {
        // Counts the backslashes before the last star. In `a\*` there is one, so the star is a
        // literal and stays; in `a\\*` the two form an escaped backslash, and the star is removed.
        size_t slashes = 0;
        while (slashes + 1 < source.size() && source[source.size() - 2 - slashes] == '\\')
            ++slashes;
        if (slashes & 1)
            break;
        source.pop_back();
        m_toEnd = true;
    }
    const char *p = source.c_str();
    const char *end = p + source.size();
    while (p < end) {
        if (*p == '\\') {
            if (p + 1 >= end) {
                m_error = PATTERN_LONE_ESCAPE;
                break;
            }
            // `p` goes in by value and comes back by reference, moved behind the escape only on
            // success.
            if (!ParseEscape(p, end, p))
                break;
        } else if (*p == '*') {
            Token star = {T_STAR, 0, 0, 0};
            // Neighbouring stars and question marks merge into one token whose value is the least
            // number of characters: `*?*?b` gives a star of 2 and then `b`. This also spares
            // nested retries for stars in a row.
            for (++p; p < end && (*p == '*' || *p == '?'); ++p)
                star.value += *p == '?';
            m_tokens.push_back(star);
        } else if (*p == '?') {
            m_tokens.push_back(Token{T_ANY, 0, 0, 0});
            ++p;
        } else {
            unsigned ch = 0;
            p += Pattern_DecodeAt(p, (int)(end - p), 0, ch);
            m_tokens.push_back(Token{T_CHAR, ch, 0, 0});
        }
    }
    // A faulty pattern keeps its error code but no tokens, so FirstCharacter finds nothing and
    // Match fails.
    if (m_error != PATTERN_OK) {
        m_tokens.clear();
        return false;
    }
    for (const Token &t : m_tokens)
        m_hasStars |= t.kind == T_STAR || t.kind == T_BAR_RUN;
    return true;
}

// Reports the literal every match must begin with, passing over tokens that consume no text. It is
// false when the first other token is not a literal; `ch` may be overwritten even then. The
// character is as written in the pattern, not case-folded.
bool SearchPattern::FirstCharacter(unsigned &ch) const
{
    for (const Token &t : m_tokens) {
        if (t.kind == T_LINE_START || t.kind == T_WORD_START || t.kind == T_WORD_END)
            continue;
        ch = t.value;
        return t.kind == T_CHAR;
    }
    return false;
}

// Compares with both sides folded. An empty set contains nothing, so its negated form accepts any
// one character.
bool SearchPattern::InSet(const Token &t, unsigned ch, const Context &c) const
{
    const unsigned folded = c.Fold(ch);
    for (int i = 0; i < t.setCount; ++i)
        if (c.Fold(m_sets[t.setFirst + i]) == folded)
            return true;
    return false;
}

// Tries the rest of the pattern after the shortest run first and lengthens the run by one
// character per failure. `a*b` on `axbxb` therefore ends at 3, behind the first `b`.
int SearchPattern::MatchStar(Context &c, int token, int pos) const
{
    const std::pair<int, int> &known = c.failed[token];
    if (pos >= known.first && pos <= known.second)
        return -1;
    const Token &t = m_tokens[token];
    unsigned ch = 0;
    int p = pos;
    for (unsigned need = t.value; need > 0; --need) {
        const int n = Pattern_DecodeAt(c.text, c.length, p, ch);
        if (!n)
            return -1;
        p += n;
    }
    for (;;) {
        const int end = MatchFrom(c, token + 1, p);
        if (end >= 0)
            return end;
        // A '\|set|' run passes over characters that are not in its set.
        const int n = Pattern_DecodeAt(c.text, c.length, p, ch);
        // The rest was already tried at this position, so a bar run can still end directly before
        // a character of its set.
        if (!n || (t.kind == T_BAR_RUN && InSet(t, ch, c)))
            break;
        p += n;
    }
    c.failed[token] = std::make_pair(pos, p);
    return -1;
}

// Matches the tokens from `token` on at `pos` and returns the end as a byte offset, or -1. Only
// stars and bar runs are retried; the other runs take all they can and give nothing back. So
// `\<a>a` fails on `aaa`: the run consumes all three, and no `a` is left for the literal.
int SearchPattern::MatchFrom(Context &c, int token, int pos) const
{
    const int count = (int)m_tokens.size();
    for (int i = token; i < count; ++i) {
        const Token &t = m_tokens[i];
        unsigned ch = 0;
        const int n = Pattern_DecodeAt(c.text, c.length, pos, ch);
        switch (t.kind) {
        case T_STAR:
        case T_BAR_RUN:
            // MatchStar matches all the remaining tokens itself, so its result is final.
            return MatchStar(c, i, pos);
        case T_CHAR:
            if (!n || c.Fold(ch) != c.Fold(t.value))
                return -1;
            pos += n;
            break;
        case T_ANY:
            if (!n)
                return -1;
            pos += n;
            break;
        case T_CLASS_ONE:
        case T_CLASS_OPT:
        case T_CLASS_RUN: {
            int p = pos;
            // The first pass uses the character decoded above. The single and optional forms stop
            // after one, the run goes on; only the single form then fails on none.
            for (int k = n; k && (CharClassOf(ch) & t.value); k = Pattern_DecodeAt(c.text, c.length, p, ch)) {
                p += k;
                if (t.kind != T_CLASS_RUN)
                    break;
            }
            if (t.kind == T_CLASS_ONE && p == pos)
                return -1;
            pos = p;
            break;
        }
        case T_SET_ONE:
        case T_SET_OPT:
        case T_SET_RUN: {
            int p = pos;
            for (int k = n; k && InSet(t, ch, c); k = Pattern_DecodeAt(c.text, c.length, p, ch)) {
                p += k;
                if (t.kind != T_SET_RUN)
                    break;
            }
            if (t.kind == T_SET_ONE && p == pos)
                return -1;
            pos = p;
            break;
        }
        case T_NOT_SET_ONE:
            if (!n || InSet(t, ch, c))
                return -1;
            pos += n;
            break;
        case T_BLANKS:
        case T_BLANKS_ONE: {
            const int start = pos;
            for (int k = n; k && IsBlank(ch); k = Pattern_DecodeAt(c.text, c.length, pos, ch))
                pos += k;
            // The start of the line stands in for a blank: `\_if` matches `if` there as well as an
            // indented one, but elsewhere needs at least one blank.
            if (t.kind == T_BLANKS_ONE && pos == start && !c.LineStart(start))
                return -1;
            break;
        }
        case T_LINE_START:
            if (!c.LineStart(pos))
                return -1;
            break;
        case T_TEXT_END:
            if (n)
                return -1;
            break;
        case T_WORD_END:
            if (!c.WordBefore(pos) || c.WordAt(pos))
                return -1;
            break;
        case T_WORD_START:
            if (c.WordBefore(pos) || !c.WordAt(pos))
                return -1;
            break;
        case T_LETTER:
        case T_ALNUM:
        case T_DIGIT: {
            const unsigned char want =
                t.kind == T_LETTER ? kLetterClass : t.kind == T_DIGIT ? kNumberClass : kNumberClass | kLetterClass;
            if (!n || !(c.ClassOf(ch) & want))
                return -1;
            pos += n;
            break;
        }
        case T_WORD:
        case T_NUMBER: {
            // Matches only from the start of a word and then takes all of it. A number needs a
            // digit just at its start, so `0x1F` is taken whole, all 4 characters.
            if (!n || c.WordBefore(pos) || !c.IsNameChar(ch) || (t.kind == T_NUMBER && !(ch >= '0' && ch <= '9')))
                return -1;
            for (int k = n; k && c.IsNameChar(ch); k = Pattern_DecodeAt(c.text, c.length, pos, ch))
                pos += k;
            break;
        }
        }
    }
    // The trailing stars were removed by Compile, so their effect is added here: the match reaches
    // the end of the text.
    return m_toEnd ? c.length : pos;
}

int SearchPattern::Match(const char *text, int length, int flags, const PatternTables &tables) const
{
    if (m_error != PATTERN_OK || !text || length < 0)
        return -1;
    // The range 1 to 0 contains no position, so nothing counts as failed yet. The positions belong
    // to one text, which is why each call starts afresh.
    if (m_hasStars)
        m_failed.assign(m_tokens.size(), std::make_pair(1, 0));
    Context c = {text, length, flags, tables, m_failed};
    return MatchFrom(c, 0, 0);
}

// Compiles and matches in one call, with three kinds of answer. Without a length flag it is 0 for
// a match of the whole text and 1 otherwise. PATTERN_LENGTH gives the matched bytes, with 0 for
// both a failure and an empty match; PATTERN_LENGTH_OR_FAIL tells them apart by answering -1 for
// the failure.
int MatchPatternText(const char *pattern, int patternLength, const char *text, int textLength, int flags,
                     const PatternTables &tables)
{
    SearchPattern compiled;
    const bool wantLength = (flags & (PATTERN_LENGTH | PATTERN_LENGTH_OR_FAIL)) != 0;
    const int failure = (flags & PATTERN_LENGTH_OR_FAIL) ? -1 : wantLength ? 0 : 1;
    if (!compiled.Compile(pattern, patternLength, flags))
        return failure;
    const int end = compiled.Match(text, textLength, flags, tables);
    if (end < 0)
        return failure;
    if (wantLength)
        return end;
    // A match that stops early does not count: on `abc` the pattern `ab` ends at 2 and gives 1,
    // while `ab*` ends at 3 and gives 0.
    return end == textLength ? 0 : 1;
}
