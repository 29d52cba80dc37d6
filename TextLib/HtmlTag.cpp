/*
 * Scans HTML text for tags, attributes and the ends of elements without building a tree or
 * allocating memory. Every walk goes through Scan, which holds the text, its length and whether a
 * NUL ends it. FindTag runs a TagFinder over the text and, when the element's end is wanted,
 * ElementEnd runs a second one from behind the opening tag. FindAttribute walks a single tag and
 * gives the raw value range, which GetAttribute then decodes into the caller's buffer. Positions
 * are indexes into the text passed in.
 */
#include "TextLib/HtmlTag.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/StrSearchCore.h"
#include "TextLib/WebText.h"

namespace {

using textlib::FoldAsciiLetter;
using textlib::TextLength;
using textlib::Unit;

constexpr uint32_t kValueDecoding = WEBDEC_UTF8 | WEBDEC_REFERENCES;
// A character of these classes directly after a tag name means that the name goes on.
constexpr uint32_t kLetterOrDigit = CC_DIGIT | CC_UPPER | CC_LOWER | CC_LATIN1_UPPER | CC_LATIN1_LOWER;

// A UTF-16 unit above 255 has the class CC_OTHER.
inline uint32_t ClassOf(unsigned u)
{
    return u < 256 ? CharClassTable[u] : CC_OTHER;
}

inline bool IsQuote(unsigned u)
{
    return u == '"' || u == '\'';
}

// Attribute names: word characters and the '-', '.' and ':' of names such
// as "data-href" or "xlink:href", which must not match their tail.
inline bool IsNameChar(unsigned u)
{
    return (ClassOf(u) & (0x1F | CC_MINUS | CC_DOT | CC_COLON)) != 0;
}

// A '/' does not end an unquoted value, so href=a/b is read whole.
inline bool IsValueEnd(unsigned u)
{
    return u == '\t' || u == '\n' || u == '\r' || u == ' ' || IsQuote(u) || u == '<' || u == '>';
}

// The text of a scan: n characters, a NUL ending it where the flags say so.
template <class C>
struct Scan {
    const C *text;
    int n;
    bool nulEnds;

    // Makes no range check of its own; callers test EndsAt or compare with n first.
    unsigned At(int i) const { return Unit(text[i]); }
    // The length is tested before the character, so text[n] is never read.
    bool EndsAt(int i) const { return i >= n || (nulEnds && text[i] == 0); }
    // The end position: n, or the index of the NUL that ended the text.
    int Stop(int i) const { return i < n ? i : n; }
};

// Past the quoted value that opens at i: past its closing quote, else at the
// '<' or '>' that cut it short, or at the end of the text.
template <class C>
int SkipQuoted(const Scan<C> &s, int i)
{
    // Both '"' and '\'' open a value, but only the same character closes it, so an apostrophe may
    // stand within double quotes.
    const unsigned quote = s.At(i);
    for (++i; !s.EndsAt(i); ++i) {
        const unsigned u = s.At(i);
        if (u == quote)
            return i + 1;
        // The bracket is not consumed, so that the caller still sees the '>' that ends the tag.
        if (u == '<' || u == '>')
            return i;
    }
    return s.Stop(i);
}

template <class C>
bool IsCommentAt(const Scan<C> &s, int i)
{
    return i + 3 < s.n && s.At(i + 1) == '!' && s.At(i + 2) == '-' && s.At(i + 3) == '-';
}

// Past the "-->" of the comment that starts at i, else the end of the text.
template <class C>
int CommentEnd(const Scan<C> &s, int i)
{
    // Starts right behind "<!--", but the tests look back two characters, so the opening dashes
    // can serve as the closing ones: "<!-->" is a whole comment of 5 characters.
    for (i += 4; !s.EndsAt(i); ++i)
        if (s.At(i) == '>' && s.At(i - 1) == '-' && s.At(i - 2) == '-')
            return i + 1;
    return s.Stop(i);
}

// Past the '>' that ends the tag, walking from i; quoted values are passed
// over whole only when their closing quote comes before any '<' or '>' if
// `guarded`, else up to their closing quote whatever they hold.
template <class C>
int TagEnd(const Scan<C> &s, int i, bool guarded)
{
    while (!s.EndsAt(i)) {
        const unsigned u = s.At(i);
        if (u == '>')
            return i + 1;
        if (!IsQuote(u)) {
            ++i;
        } else if (guarded) {
            // In <a title="x> the quote is cut short at the '>', which then ends the tag. Without
            // the guard the walk would look for the next quote far beyond the tag.
            i = SkipQuoted(s, i);
        } else {
            const unsigned quote = u;
            for (++i; !s.EndsAt(i) && s.At(i) != quote; ++i) {
            }
            if (!s.EndsAt(i))
                ++i;
        }
    }
    return s.Stop(i);
}

// A comment is recognised before the start is checked and ends at its own "-->", not at the first
// '>'. Without HTMLTAG_MUST_START the text may also begin in the middle of a tag.
template <class C>
int TagEndN(int n, const C *text, uint32_t flags)
{
    const Scan<C> s{text, n, (flags & HTMLTAG_NUL_ENDS) != 0};
    if (s.EndsAt(0))
        return s.Stop(0);
    if (s.At(0) == '<' && IsCommentAt(s, 0))
        return CommentEnd(s, 0);
    if ((flags & HTMLTAG_MUST_START) && s.At(0) != '<')
        return 0;
    return TagEnd(s, 0, false);
}

// Does not check lengths; the caller has made sure that the text holds length characters.
template <class C>
bool SameFolded(const C *text, const C *name, int length)
{
    for (int k = 0; k < length; ++k)
        if (FoldAsciiLetter(Unit(text[k])) != FoldAsciiLetter(Unit(name[k])))
            return false;
    return true;
}

// --- Attributes -----------------------------------------------------------------

struct AttributeValue {
    // -1 means not found. A length of 0 cannot say that, because an attribute may have an empty
    // value.
    int start = -1;
    int length = 0;
    int tagEnd = 0;
};

// Where the value after the '=' at i - 1 lies; `after` receives the position
// past it (past its closing quote).
template <class C>
void ValueAt(const Scan<C> &s, int i, int &start, int &length, int &after)
{
    if (!s.EndsAt(i) && IsQuote(s.At(i))) {
        start = i + 1;
        after = SkipQuoted(s, i);
        // Comparing after with start keeps the opening quote from passing for the closing one when
        // the value is cut off at once. For "ab" in quotes at 0, start is 1, after is 4 and the
        // length is 3 - 1 = 2.
        const bool closed = after > start && s.At(after - 1) == s.At(i);
        length = (closed ? after - 1 : after) - start;
        return;
    }
    start = i;
    while (!s.EndsAt(i) && !IsValueEnd(s.At(i)))
        ++i;
    length = i - start;
    after = i;
}

// Reads every value as a unit, so that text within a value such as alt="src=x" is not taken for an
// attribute. The walk goes on after a match, since the caller also gets the end of the tag.
template <class C>
AttributeValue FindAttribute(const C *tag, int n, const C *name)
{
    const Scan<C> s{tag, n, false};
    const int nameLength = TextLength(name);
    AttributeValue found;
    int i = 0;
    while (!s.EndsAt(i)) {
        const unsigned u = s.At(i);
        if (u == '>') {
            found.tagEnd = i + 1;
            return found;
        }
        // A quoted string that belongs to no name is passed over, so that its words are not read
        // as names.
        if (IsQuote(u)) {
            i = SkipQuoted(s, i);
            continue;
        }
        if (!IsNameChar(u)) {
            ++i;
            continue;
        }
        const int nameStart = i;
        while (!s.EndsAt(i) && IsNameChar(s.At(i)))
            ++i;
        // Only a name directly followed by '=' has a value; any other, the tag's own name
        // included, is left behind.
        if (s.EndsAt(i) || s.At(i) != '=')
            continue;
        int start, length, after;
        ValueAt(s, i + 1, start, length, after);
        // The test of start lets the first of several equal attributes win. Comparing lengths
        // first rejects names that merely begin alike, and an empty name matches nothing.
        if (found.start < 0 && i - nameStart == nameLength &&
            SameFolded(tag + nameStart, name, nameLength)) {
            found.start = start;
            found.length = length;
        }
        i = after;
    }
    found.tagEnd = s.Stop(i);
    return found;
}

// The length is set to 0 for a missing attribute, so only the returned -1 tells it from an empty
// one.
template <class C>
int FindAttributeN(const C *tag, int n, const C *name, int *valueLength, int *tagEnd)
{
    const AttributeValue found = FindAttribute(tag, n, name);
    if (valueLength)
        *valueLength = found.start >= 0 ? found.length : 0;
    if (tagEnd)
        *tagEnd = found.tagEnd;
    return found.start;
}

inline int DecodeValue(const char *text, int length, char *dest, int size)
{
    return Web_DecodeA(text, length, dest, size, kValueDecoding, nullptr);
}
inline int DecodeValue(const wchar_t *text, int length, wchar_t *dest, int size)
{
    return Web_DecodeW(text, length, dest, size, kValueDecoding, nullptr);
}

// A missing attribute leaves an empty string, written only if dest has room for the terminator.
// Callers that must know whether the attribute exists should use Html_FindAttribute.
template <class C>
int GetAttribute(const C *tag, int n, C *dest, int size, const C *name)
{
    const AttributeValue found = FindAttribute(tag, n, name);
    if (found.start < 0) {
        if (size >= 1)
            dest[0] = 0;
        return 0;
    }
    return DecodeValue(tag + found.start, found.length, dest, size);
}

// --- Tags -------------------------------------------------------------------------

template <class C>
class TagFinder {
public:
    // Keeps only pointers to the text and the name, so both must outlive the finder. The name is
    // measured by nameLength and needs no terminator.
    TagFinder(const C *text, int n, const C *name, int nameLength, uint32_t flags)
        : m_s{text, n, (flags & HTMLTAG_NUL_ENDS) != 0}, m_name(name), m_nameLength(nameLength),
          m_flags(flags)
    {
    }

    // Index of the matching tag or -1; tagEnd receives the index past its
    // '>', or where the walk ended.
    int Find(bool positionsWanted, int &tagEnd)
    {
        const bool closing = (m_flags & HTMLTAG_CLOSING) != 0;
        const bool nested = (m_flags & HTMLTAG_NESTED) != 0;
        // Starting at -1 lets one opening tag of the name go uncounted. In <b>x<b>y</b>z</b> the
        // depth runs 0, 1, 0, and the last </b> is the result.
        int depth = (m_flags & HTMLTAG_INSIDE) ? -1 : 0;
        int i = 0;
        // A match needs room for '<' and the name; the walk can therefore end a few characters
        // before n.
        while (m_s.n - i >= m_nameLength + 1 && !m_s.EndsAt(i)) {
            if (m_s.At(i) != '<') {
                ++i;
                continue;
            }
            if (IsCommentAt(m_s, i)) {
                i = CommentEnd(m_s, i);
                continue;
            }
            const bool isClose = i + 1 < m_s.n && m_s.At(i + 1) == '/';
            // Tags of other names are passed over as a whole, so that a '<' inside their quoted
            // values is not taken for a tag. With nesting, closing tags of the name go on to the
            // steps below.
            if ((isClose && !closing && !nested) || !NameAt(i + 1 + (isClose ? 1 : 0))) {
                i = TagEnd(m_s, i + 1, true);
                continue;
            }
            // With nesting a closing tag is the result only at depth 0 or
            // below, so it can be returned at once only there.
            const bool wantedKind = closing == isClose && !(nested && closing && depth > 0);
            // Saves the walk to the '>' when the caller wants no positions; tagEnd is then only
            // the start of the tag.
            if (!positionsWanted && wantedKind) {
                tagEnd = i;
                return i;
            }
            const int end = TagEnd(m_s, i + 1, true);
            bool result;
            if (!closing)
                result = !isClose;
            else if (!nested)
                result = isClose;
            else if (!isClose) {
                // A self-closed tag such as <div/> has no closing tag to wait for, so it must not
                // raise the depth.
                if (!IsSelfClosed(i, end))
                    ++depth;
                result = false;
            } else if (depth <= 0) {
                result = true;
            } else {
                --depth;
                result = false;
            }
            if (result) {
                tagEnd = end;
                return i;
            }
            i = end;
        }
        tagEnd = m_s.Stop(i);
        return -1;
    }

    // Needs the end that TagEnd gave: a tag cut off by the end of the text has no '>' there and
    // does not count.
    bool IsSelfClosed(int start, int end) const
    {
        return end - start >= 2 && m_s.At(end - 1) == '>' && m_s.At(end - 2) == '/';
    }

private:
    bool NameAt(int at) const
    {
        if (at + m_nameLength > m_s.n || !SameFolded(m_s.text + at, m_name, m_nameLength))
            return false;
        const int after = at + m_nameLength;
        // Keeps "b" from matching <br> or <body>, while a blank, '/', '>' or the end of the text
        // may follow.
        return after >= m_s.n || !(ClassOf(m_s.At(after)) & kLetterOrDigit);
    }

    Scan<C> m_s;
    const C *m_name;
    int m_nameLength;
    uint32_t m_flags;
};

// The element's end for a tag at `at` whose '>' ends at `end`.
template <class C>
int ElementEnd(const C *text, int n, const C *name, int nameLength, uint32_t flags, int at,
               int end, bool selfClosed)
{
    int position = end, closingLength = 0;
    if (flags & HTMLTAG_CLOSING) {
        closingLength = end - at;
    } else if (!selfClosed) {
        // HTMLTAG_INSIDE is not handed on: this search starts behind the opening tag, so the depth
        // has to begin at 0.
        const uint32_t closeFlags =
            HTMLTAG_CLOSING | (flags & (HTMLTAG_NUL_ENDS | HTMLTAG_NESTED));
        TagFinder<C> finder(text + end, n - end, name, nameLength, closeFlags);
        int closeEnd;
        const int closeAt = finder.Find(true, closeEnd);
        if (closeAt >= 0) {
            // Positions of the second search count from end. For <b>hi</b>, end is 3 and the
            // closing tag lies at 2 to 6, so the element ends at 9, or at 5 with
            // HTMLTAG_END_AT_CLOSING.
            position = end + ((flags & HTMLTAG_END_AT_CLOSING) ? closeAt : closeEnd);
            closingLength = closeEnd - closeAt;
        } else {
            // Without a closing tag the element reaches as far as the search walked, and the
            // closing length stays 0.
            position = end + closeEnd;
        }
    }
    if (!(flags & HTMLTAG_PACKED_END))
        return position;
    // Larger positions would not fit in an int once shifted by 8 bits. A position of 9 with a
    // closing tag of 4 characters packs to 9 * 256 + 4 = 2308; lengths above 255 are stored as
    // 255.
    if (position > 0x7FFFFF)
        return -1;
    return (position << 8) | (closingLength < 255 ? closingLength : 255);
}

// A name length in the flags allows a name that is not terminated; 0 there means that the name is
// measured. An empty name finds nothing.
template <class C>
int FindTag(const C *text, int n, const C *name, int *tagEnd, int *elementEnd, uint32_t flags)
{
    int nameLength = int(flags & HTMLTAG_NAME_LENGTH_MASK);
    if (nameLength == 0)
        nameLength = TextLength(name);
    if (nameLength == 0) {
        if (tagEnd)
            *tagEnd = 0;
        return -1;
    }
    TagFinder<C> finder(text, n, name, nameLength, flags);
    int end;
    const int at = finder.Find(tagEnd || elementEnd, end);
    if (tagEnd)
        *tagEnd = end;
    // Without a match elementEnd is left as it was, so the caller must test the returned index
    // before using it.
    if (at >= 0 && elementEnd)
        *elementEnd = ElementEnd(text, n, name, nameLength, flags, at, end,
                                 finder.IsSelfClosed(at, end));
    return at;
}

} // namespace

// A result of 0 means an empty text, or with HTMLTAG_MUST_START one that does not begin with '<'.
int Html_TagEndNA(int n, const char *text, uint32_t flags) { return TagEndN(n, text, flags); }
int Html_TagEndNW(int n, const wchar_t *text, uint32_t flags) { return TagEndN(n, text, flags); }
int Html_FindAttributeA(const char *tag, int n, const char *name, int *valueLength, int *tagEnd)
{
    return FindAttributeN(tag, n, name, valueLength, tagEnd);
}
int Html_FindAttributeW(const wchar_t *tag, int n, const wchar_t *name, int *valueLength,
                        int *tagEnd)
{
    return FindAttributeN(tag, n, name, valueLength, tagEnd);
}
int Html_GetAttributeA(const char *tag, int n, char *dest, int size, const char *name)
{
    return GetAttribute(tag, n, dest, size, name);
}
int Html_GetAttributeW(const wchar_t *tag, int n, wchar_t *dest, int size, const wchar_t *name)
{
    return GetAttribute(tag, n, dest, size, name);
}
int Html_FindTagA(const char *text, int n, const char *name, int *tagEnd, int *elementEnd,
                  uint32_t flags)
{
    return FindTag(text, n, name, tagEnd, elementEnd, flags);
}
int Html_FindTagW(const wchar_t *text, int n, const wchar_t *name, int *tagEnd, int *elementEnd,
                  uint32_t flags)
{
    return FindTag(text, n, name, tagEnd, elementEnd, flags);
}
