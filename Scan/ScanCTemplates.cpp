// Template parameter lists, template arguments and requires-clauses in the
// C and C++ scanner's statement texts.  The scanner compiles nothing, so a
// '<' is told from a comparison by what stands around it.
#include "Scan/ScanCTemplates.h"

#include "Scan/ScanCHeads.h"
#include "Scan/ScanCTerms.h"

namespace ScanC {

namespace {

// True when a number ends at `end` in the text ('2', '0x1F'): a word that
// begins with a digit.  Most words end in a letter, which is told at once.
bool IsNumberEnd(const std::string &text, size_t end)
{
    if (end == 0 || !IsIdent((unsigned char)text[end - 1]) || (text[end - 1] >= 'a' && text[end - 1] <= 'z'))
        return false;
    size_t start = end;
    while (start > 0 && IsIdent((unsigned char)text[start - 1]))
        --start;
    return start < end && text[start] >= '0' && text[start] <= '9';
}

} // namespace

// True when the group whose '(' stands at `open` is an operand's group: one
// without a name before it ('(1 + 2)'), or the group of 'sizeof',
// 'alignof' or 'noexcept' ('sizeof...(Ts)' too).  After any other name the
// group is a macro's call, which may write a template's name ('CAT(bind,
// 1)<F>').  How long the group is does not matter ('(sizeof(A) + ...) <
// 64' over lines).
bool IsOperandGroup(const std::string &text, size_t open)
{
    size_t nameEnd = open;
    while (nameEnd > 0 && text[nameEnd - 1] == ' ')
        --nameEnd;
    if (nameEnd >= 3 && text.compare(nameEnd - 3, 3, "...") == 0)
        nameEnd -= 3;
    const size_t nameStart = IdentStart(text, nameEnd);
    if (nameStart == nameEnd)
        return true;
    const std::string name = text.substr(nameStart, nameEnd - nameStart);
    return name == "sizeof" || name == "alignof" || name == "noexcept";
}

// True when the '<' at `at` belongs to an operator ('<=', '<<', '<=>'):
// no template argument list begins with '<' or '=', so such a '<' is a
// comparison or a shift and opens nothing ('trait<A>::value <= 3').  Nor
// does one follow a number, which no template's name is.  One after a
// ')' the reader tells by that group (IsOperandGroup).
bool IsLessOperator(const std::string &text, size_t at)
{
    return (at + 1 < text.size() && (text[at + 1] == '=' || text[at + 1] == '<')) ||
           (at > 0 && (text[at - 1] == '<' || IsNumberEnd(text, at)));
}

// True when the '>' at `at` belongs to the operator '>=': the statement
// texts keep a blank between a '>' that closes template arguments and a
// '=' after it ('enable_if_t<B, int> = 0' collects as 'enable_if_t<B,int>
// =0'), so a '=' right after a '>' was written right after it, which
// makes one token ('mp_size<L>::value >= 1025').
bool IsGreaterOperator(const std::string &text, size_t at)
{
    return at + 1 < text.size() && text[at + 1] == '=' && (at + 2 == text.size() || text[at + 2] != '=');
}

namespace {

// Start of the balanced template argument list '<...>' that ends at `end`
// (the character before it is '>'), or npos when none ends there.  Angle
// brackets count only outside parentheses and brackets ('fn<A,
// X<(sizeof(A) > 2)>>').
size_t TemplateArgumentsStart(const std::string &text, size_t end)
{
    int depth = 0, parens = 0;
    // A '<' right after a ')' counts once that group's '(' is met, which
    // tells whether the group is an operand's (IsOperandGroup); meanwhile
    // the parentheses count nothing else.
    size_t pending = std::string::npos;
    int pendingParens = 0;
    for (size_t i = end; i > 0; --i) {
        const char c = text[i - 1];
        // What stands above ']' (small letters, '_', braces), most of a
        // text, is none of the brackets and is passed over at once.
        if ((unsigned char)c > ']')
            continue;
        if (c == ')' || c == ']') {
            ++parens;
        } else if ((c == '(' || c == '[') && parens > 0) {
            if (--parens == pendingParens && pending != std::string::npos) {
                const size_t less = pending;
                pending = std::string::npos;
                if ((c != '(' || !IsOperandGroup(text, i - 1)) && --depth == 0)
                    return less;
            }
        } else if (parens > 0) {
            continue;
        } else if (c == '>' && !IsGreaterOperator(text, i - 1)) {
            ++depth;
        } else if (c == '<' && !IsLessOperator(text, i - 1)) {
            if (i >= 2 && text[i - 2] == ')') {
                pending = i - 1;
                pendingParens = parens;
            } else if (--depth == 0) {
                return i - 1;
            }
        }
    }
    return pending != std::string::npos && --depth == 0 ? pending : std::string::npos;
}

} // namespace

// Start of a name that ends at `end`: an identifier with the template
// arguments after it ('Hash<Key>'), or end when none ends there.
size_t NameStart(const std::string &text, size_t end)
{
    if (end > 0 && text[end - 1] == '>') {
        size_t arguments = TemplateArgumentsStart(text, end);
        if (arguments == std::string::npos)
            return end;
        size_t start = IdentStart(text, arguments);
        return start < arguments && text.compare(start, arguments - start, "operator") != 0 ? start
                                                                                          : end;
    }
    return IdentStart(text, end);
}

// End of the group that opens at `from` ('(' or '<'), npos while it is
// still open at the end of the text.  Angle brackets count only outside
// parentheses and brackets ('C<(N > 1)>', 'Ptr<T[]>').
size_t GroupEnd(const std::string &text, size_t from)
{
    GroupScan scan(text[from], from);
    return scan.ReadOn(text);
}

// End of the template parameter lists at `from` ('template<class T>',
// perhaps more than one), `from` without any, npos while the last one is
// still open.  The parentheses and brackets of default arguments are
// passed over.
size_t TemplatePrefixEnd(const std::string &head, size_t from)
{
    const char keyword[] = "template<";
    const size_t keywordLength = sizeof keyword - 1;
    size_t end = from;
    while (end != std::string::npos && head.compare(end, keywordLength, keyword) == 0)
        end = GroupEnd(head, end + keywordLength - 1);
    return end;
}

// End of the requires-clause at `from` ('requires C<T> && (sizeof(T) > 1)'),
// `from` when none begins there, npos while it is still open at the end of
// the head.  Its terms are names with qualifiers and template arguments,
// parenthesised expressions or requires-expressions, joined by "&&" and
// "||".
size_t RequiresClauseEnd(const std::string &head, size_t from)
{
    const char keyword[] = "requires";
    const size_t keywordLength = sizeof keyword - 1;
    const size_t n = head.size();
    if (head.compare(from, keywordLength, keyword) != 0 ||
        (from + keywordLength < n && IsIdent((unsigned char)head[from + keywordLength])))
        return from;
    size_t i = from + keywordLength;
    for (;;) {
        while (i < n && (head[i] == ' ' || head[i] == '!'))
            ++i;
        if (i >= n)
            return std::string::npos;
        if (IsWordAt(head, i, keyword)) {
            // A requires-expression: its parameters and its body, which the
            // head keeps as "{}".
            i += keywordLength;
            if (i < n && head[i] == '(')
                i = GroupEnd(head, i);
            if (i == std::string::npos || i >= n)
                return std::string::npos;
            if (head.compare(i, 2, "{}") != 0)
                return i;
            i += 2;
        } else if (head[i] == '(') {
            i = GroupEnd(head, i);
        } else {
            const size_t term = i;
            for (;;) {
                while (i < n && (IsIdent((unsigned char)head[i]) || head[i] == ':'))
                    ++i;
                if (i >= n || head[i] != '<')
                    break;
                i = GroupEnd(head, i);
                if (i == std::string::npos || head.compare(i, 2, "::") != 0)
                    break;
            }
            if (i == term)
                return i;
        }
        if (i == std::string::npos)
            return i;
        while (i < n && head[i] == ' ')
            ++i;
        if (head.compare(i, 2, "&&") != 0 && head.compare(i, 2, "||") != 0)
            return i;
        i += 2;
    }
}

// Where a head ends inside template arguments, as in 'class Fn<R(A...)>',
// 'class Ptr<T[]>' or 'enable_if_t<is_void<T>(), int> f': the '<' after a
// name (not the one of an operator's name, but one of the type that a
// conversion operator names) whose group is still open, npos for none.
size_t OpenTemplateArguments(const std::string &head)
{
    const size_t declared = DeclarationStart(head);
    const size_t first = declared == std::string::npos ? declared : head.find('<', declared);
    if (first == std::string::npos)
        return first;
    const size_t op = OperatorNameStart(head);
    const size_t end = op == std::string::npos || IsConversionOperator(head, op) ? head.size() : op;
    for (size_t i = first; i < end; i = head.find('<', i)) {
        if (i == 0 || !IsIdent((unsigned char)head[i - 1])) {
            ++i;
            continue;
        }
        const size_t group = i;
        i = GroupEnd(head, i);
        if (i == std::string::npos)
            return group;
    }
    return std::string::npos;
}

} // namespace ScanC
