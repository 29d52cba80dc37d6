// Template parameter lists, template arguments and requires-clauses in the
// C and C++ scanner's statement texts: where they begin and end, and which
// '<' and '>' are operators instead.
#pragma once

#include <string>

namespace ScanC {

// True when the '<' at `at` belongs to an operator or a comparison by the
// characters around it and opens no template arguments.
bool IsLessOperator(const std::string &text, size_t at);
// True when the group whose '(' stands at `open` is an operand's group,
// which a '<' after it compares with.
bool IsOperandGroup(const std::string &text, size_t open);
// True when the '>' at `at` belongs to the operator '>='.
bool IsGreaterOperator(const std::string &text, size_t at);

// Follows a group that opens with '(' or '<' through a text that may
// grow, so that what is appended is read only once.  Angle brackets count
// only outside parentheses and brackets ('C<(N > 1)>', 'Ptr<T[]>'), and a
// '<' of an operator opens nothing (IsLessOperator).
class GroupScan {
public:
    GroupScan(char open, size_t from) : open(open), read(from) {}

    // Reads on to the end of the text: the end of the group, npos while it
    // is still open.  A '<' that ends the text is read again once the text
    // has grown, since what follows it tells whether it opens arguments.
    size_t ReadOn(const std::string &text)
    {
        for (; read < text.size(); ++read) {
            const char c = text[read];
            // What stands above ']' (small letters, '_', braces), most of
            // a text, is none of the brackets and changes nothing.
            if ((unsigned char)c > ']')
                continue;
            if (c == '(' || c == '[') {
                if (c == '(' && groups < maxGroups)
                    groupOpens[groups] = read;
                groups += c == '(';
                ++parens;
            } else if (c == ')' || c == ']') {
                if (parens > 0)
                    --parens;
                if (c == ')') {
                    closedOpen = groups > 0 && groups <= maxGroups ? groupOpens[groups - 1] : std::string::npos;
                    groups -= groups > 0;
                }
            } else if (c == '<' && open == '<' && parens == 0) {
                if (read + 1 == text.size())
                    return std::string::npos;
                const bool afterOperand = read > 0 && text[read - 1] == ')' &&
                                          closedOpen != std::string::npos && IsOperandGroup(text, closedOpen);
                if (!IsLessOperator(text, read) && !afterOperand)
                    ++depth;
            } else if (c == '>' && open == '<' && parens == 0) {
                if (!IsGreaterOperator(text, read))
                    --depth;
            }
            if ((open == '(' ? parens : depth) == 0)
                return read + 1;
        }
        return std::string::npos;
    }

private:
    char open;
    size_t read;
    int depth = 0, parens = 0;
    // Where the open parentheses begin, the innermost last (the first
    // maxGroups of them), and where the group closed last began: a '<'
    // after it compares when it is an operand's group.
    static const int maxGroups = 16;
    size_t groupOpens[maxGroups];
    int groups = 0;
    size_t closedOpen = std::string::npos;
};

// Start of a name that ends at `end`, with its template arguments.
size_t NameStart(const std::string &text, size_t end);
// End of the group that opens at `from` ('(' or '<'), npos while it is open.
size_t GroupEnd(const std::string &text, size_t from);
// End of the template parameter lists at `from`, npos while one is open.
size_t TemplatePrefixEnd(const std::string &head, size_t from);
// End of the requires-clause at `from`, npos while it is open.
size_t RequiresClauseEnd(const std::string &head, size_t from);
// The '<' of template arguments that a head ends inside, npos for none.
size_t OpenTemplateArguments(const std::string &head);

} // namespace ScanC
